qelui_dialog_library(qelui_proofview FOLDERS softproof/view
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SoftProofDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoftProofPresenter.cpp
  LIBS qelui_accounting qelui_driver
  TEST_LIBS qelui_proofmodel qelui_dialogwindows)
