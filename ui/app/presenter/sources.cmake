list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MorvuiPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PresenterWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingChanges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DependentChangeHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrinterInfoPane.cpp)
