# The presenter against the data-model library of a shipped printer and a headless main dialog;
# the status-update thread sends to the dialog from its own thread. Its window operations run with
# the setting windows' texts and printer (windows/tests), the preset cards and the template window
# on the presets' printer fixture (presetui/tests).
qel_test(qelui_presenter_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/PresenterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PresenterWindowsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DestinationTileTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PresetCardTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TemplatePresenterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../windows/tests/WindowTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../presetui/tests/PresetUiFixture.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_presenter qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qelkvr_languages qel_naming_sibling qelui_definition_file qelkpx2ui
    qelkpx2bccom_standin)
target_include_directories(qelui_presenter_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
  ${CMAKE_SOURCE_DIR}/ui/toolkit/tests ${CMAKE_CURRENT_LIST_DIR}/../windows/tests
  ${CMAKE_CURRENT_LIST_DIR}/../presetui/tests)
