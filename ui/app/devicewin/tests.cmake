# The device windows against the data model of shipped printers whose device configuration the
# back-channel stand-in reports from the fixture printers in tests/printers.
qel_test(qelui_devicewin_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/DeviceTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PrinterInfoPaneTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DeviceWindowTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_devicewin qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file qelkpx2bccom_standin)
if(TARGET qelui_devicewin_tests)
  target_include_directories(qelui_devicewin_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests)
endif()

# The printer information pane through the real back channel, against the command-protocol
# printer stand-in on loopback addresses (threads: the stand-in's and the back channel's).
qel_test(qelui_printerinfo_network_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/DeviceTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PrinterInfoNetworkTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_devicewin qelplat_store_testsupport qelplat_store
    qel_trux_printer_standin
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file qelkpx2bccom qelkpx2bcnet)
if(TARGET qelui_printerinfo_network_tests)
  target_include_directories(qelui_printerinfo_network_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests)
  target_compile_definitions(qelui_printerinfo_network_tests PRIVATE QEL_DEVICE_TEST_NETWORK=1)
endif()
