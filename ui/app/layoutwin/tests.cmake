# The folding and scaling windows on a shipped printer, run modally on the headless window system.
qel_test(qelui_layoutwin_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/LayoutTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ScalingWindowTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FoldingWindowTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_layoutwin qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
if(TARGET qelui_layoutwin_tests)
  target_include_directories(qelui_layoutwin_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests ${CMAKE_CURRENT_LIST_DIR}/../windows/tests)
endif()
