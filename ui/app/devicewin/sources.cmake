qelui_dialog_library(qelui_devicewin FOLDERS devicewin
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InkDetailsPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrintAreaWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QualityWindowPresenter.cpp
  LIBS qelui_presenter
  TEST_LIBS qelui_dialogwindows)
