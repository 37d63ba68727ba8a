qelui_dialog_library(qelui_layoutwin FOLDERS layoutwin
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FoldingPresenterCallback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FoldingSecondaryWindowPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScalingWindowPresenter.cpp
  LIBS qelui_driver
  TEST_LIBS qelui_dialogwindows)
