# The colour, cut-size, positioning and legend-position windows on shipped printers, driven
# headless and compared with the goldens in tests/golden.
qel_test(qelui_lengthwin_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/LengthWindowSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LengthWindowTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ColorLegendTests.cpp
  LIBS qel_failing_allocations qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_lengthwin qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
if(TARGET qelui_lengthwin_tests)
  target_include_directories(qelui_lengthwin_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
    ${CMAKE_CURRENT_LIST_DIR}/../windows/tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests)
endif()
