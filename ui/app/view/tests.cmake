# The dialog wrapper, tile handle and warning box on a headless screen; the tile texts against
# the data model of shipped printers.
qel_test(qelui_view_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ViewTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/UiTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MorvuiDialogTests.cpp
  LIBS qelui_dialog
  DEPENDS qelkpx2kvr qel_naming_sibling)
