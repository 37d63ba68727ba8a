# The dialog wrapper, tile handle and warning box on a headless screen; the tile texts and the
# tile rules against the data model of shipped printers.
qel_test(qelui_view_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ViewTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MorvuiDialogTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MorvuiTileTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/WarningDialogTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TilePresenterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TileRuleTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_view qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelui_definition_file qelkpx2kvr qel_naming_sibling)
