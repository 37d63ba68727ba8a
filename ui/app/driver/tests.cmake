qel_test(qelui_driver_tests THREADED
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DriverTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_driver qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file qelkpx2ui)
