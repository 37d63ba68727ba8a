# The preset presenters and the preset list's lines against the data model of shipped printers,
# with the built text manager and the English texts; the finishing presets of a printer connected
# through the back-channel stand-in; the template model over a printer's template store.
qel_test(qelui_presetui_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/PresetUiFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PresetPresenterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MediaPresetPresenterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PresetRulesTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FinishingPresetTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateModelTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_presetui qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qelkvr_languages qel_naming_sibling qelui_definition_file
    qelkpx2bccom_standin)
target_include_directories(qelui_presetui_tests PRIVATE ${CMAKE_SOURCE_DIR}/ui/app/tests
  ${CMAKE_SOURCE_DIR}/ui/toolkit/tests)
