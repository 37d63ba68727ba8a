# The options windows on shipped printers with the driver dialog's model and presenter, run
# modally on the headless window system and compared with the goldens in tests/golden; one test
# starts the stand-in print server.
qel_test(qelui_optionswin_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/OptionsTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/AdvancedOptionsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RegionalSettingsTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_optionswin qelplat_store_testsupport qelplat_store qel_printserver_testsupport
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file qel_printserver_standin qelplat)
if(TARGET qelui_optionswin_tests)
  target_include_directories(qelui_optionswin_tests PRIVATE ${CMAKE_SOURCE_DIR}/ui/app/tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests ${CMAKE_SOURCE_DIR}/ui/app/windows/tests)
endif()
