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
