# The soft-proof window over the settings of a shipped printer, with pages and a page model of
# the test's own; thumbnails arrive from another thread.
qel_test(qelui_softproof_view_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/SoftProofTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_proofview qelui_proofmodel qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
if(TARGET qelui_softproof_view_tests)
  target_include_directories(qelui_softproof_view_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tests
    ${CMAKE_CURRENT_LIST_DIR}/../../accountingwin/tests ${CMAKE_CURRENT_LIST_DIR}/../../windows/tests)
endif()
# The soft-proof window when an allocation fails (the program's allocation functions replaced).
qel_test(qelui_softproof_allocation_tests THREADED
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/NavigationAllocationTests.cpp
  LIBS qel_failing_allocations qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_proofview qelui_proofmodel
    qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
