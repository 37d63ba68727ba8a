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
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialog qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelui_definition_file qelkpx2kvr qel_naming_sibling)

# The view includes nothing of the dialog library's folders above it (every other folder of
# QELUI_DIALOG_FOLDERS).
set(qelui_view_upper ${QELUI_DIALOG_FOLDERS})
list(REMOVE_ITEM qelui_view_upper view)
add_test(NAME qelui_view_layering
  COMMAND ${CMAKE_COMMAND} -DVIEW_DIR=${CMAKE_CURRENT_LIST_DIR} -DAPP_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          "-DUPPER_FOLDERS=${qelui_view_upper}" -P ${CMAKE_CURRENT_LIST_DIR}/CheckViewIncludes.cmake)
set_tests_properties(qelui_view_layering PROPERTIES LABELS unit TIMEOUT 60)
