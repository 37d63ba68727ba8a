# The accounting and print-password windows headless; a close request comes from another thread.
qel_test(qelui_accounting_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AccountingTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_accounting qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
if(TARGET qelui_accounting_tests)
  target_include_directories(qelui_accounting_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests)
endif()
