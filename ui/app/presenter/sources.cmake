qelui_dialog_library(qelui_presenter FOLDERS presenter
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresenterWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TileBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingChanges.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DependentChangeHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrinterInfoPane.cpp
  LIBS qelui_callbacks qelui_presetui qelui_windows
  TEST_LIBS qelui_dialogwindows)
