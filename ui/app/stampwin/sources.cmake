list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StampWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StampingWindowPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserAuthenticationPresenter.cpp)
