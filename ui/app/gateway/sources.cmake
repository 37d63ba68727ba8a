list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Gate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommunicationChannel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JobWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvuiDisplayManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvuiCommuncationManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintCancelledWarning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMorvui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIManager.cpp)
