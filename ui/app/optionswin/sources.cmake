qelui_dialog_library(qelui_optionswin FOLDERS optionswin
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AdvancedOptionsPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionsWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegionalSettingsPresenter.cpp
  LIBS qelui_driver
  TEST_LIBS qelui_dialogwindows)
