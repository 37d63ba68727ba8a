# The stamp, support and switch-user windows on a shipped printer, run headless.
qel_test(qelui_stampwin_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/StampTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/StampWindowTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SupportWindowTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UserAuthenticationTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UserAuthenticationAllocationTests.cpp
  LIBS qel_failing_allocations qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_stampwin qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
if(TARGET qelui_stampwin_tests)
  target_include_directories(qelui_stampwin_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
    ${CMAKE_CURRENT_LIST_DIR}/../windows/tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests)
endif()
