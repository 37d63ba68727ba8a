qelui_dialog_library(qelui_lengthwin FOLDERS lengthwin
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ColorManagementPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CutSizePresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LegendPositionWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LengthWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PositioningWindowPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowFrame.cpp
  LIBS qelui_presenter
  TEST_LIBS qelui_dialogwindows)
