list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WindowCloseGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JobWindowFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccountingDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccountingPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccountingWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PasswordPrintPresenter.cpp)
# The print password's digest; linked once the library exists.
cmake_language(DEFER CALL target_link_libraries qelui_dialog PUBLIC ${OPENSSL_CRYPTO_LIBRARY})
