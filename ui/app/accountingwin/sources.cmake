# The print password's digest: OpenSSL's crypto library.
qelui_dialog_library(qelui_accounting FOLDERS accountingwin
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WindowCloseGuard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JobWindowFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AccountingDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AccountingPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AccountingWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasswordPrintPresenter.cpp
  LIBS qelui_presenter
  PRIVATE_LIBS ${OPENSSL_CRYPTO_LIBRARY}
  TEST_LIBS qelui_dialogwindows)
