qel_test(qelui_driver_tests THREADED
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DriverTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_driver qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file qelkpx2ui
    qelkpx2bccom_standin)
target_include_directories(qelui_driver_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../accountingwin/tests
  ${CMAKE_CURRENT_LIST_DIR}/../windows/tests)
# The options menu beside the help menu on a headless main dialog, with the callbacks' test support;
# the stamp folder's support window registered, the options menu's windows not, so that their
# entries log that they are missing (the program above registers every window folder's windows).
qel_test(qelui_driver_menu_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../callbacks/tests/CallbackTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SubMenuTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_stampwin qelui_driver
  DEPENDS qelkpx2kvr qel_naming_sibling)
target_include_directories(qelui_driver_menu_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
  ${CMAKE_CURRENT_LIST_DIR}/../callbacks/tests)
# The page-setup list when an allocation fails (the program's allocation functions replaced).
qel_test(qelui_driver_allocation_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PageSetupAllocationTests.cpp
  LIBS qel_failing_allocations qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_driver
    qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
