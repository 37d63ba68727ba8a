qelui_dialog_library(qelui_driver FOLDERS driver
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DriverModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageSetupList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionsSubMenu.cpp
  LIBS qelui_presenter
  TEST_LIBS qelui_dialogwindows)
