qel_test(qelui_gateway_tests THREADED
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/GatewayTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_gateway qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2ui qelkpx2dm qelkpx2log qelkpx2ab qelkpx2kvr qel_naming_sibling qelui_definition_file)
