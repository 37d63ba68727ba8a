# The custom page sizes window on a printer of a shipped model: the store changed through the
# window, the right to shared data, files between two printers, the window's picture.
qel_test(qelui_custompage_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/CustomPageSizeTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_custompage qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
if(TARGET qelui_custompage_tests)
  target_include_directories(qelui_custompage_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests ${CMAKE_CURRENT_LIST_DIR}/../windows/tests)
endif()
