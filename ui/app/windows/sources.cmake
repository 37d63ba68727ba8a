list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ComposedWindowTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContradictionCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DependencyVerifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DynamicPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListWindowChoices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PresenterWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingWindowHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowOpeners.cpp)
