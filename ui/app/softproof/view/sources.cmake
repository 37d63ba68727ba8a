list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ProofModelPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoftProofDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoftProofPresenter.cpp)
