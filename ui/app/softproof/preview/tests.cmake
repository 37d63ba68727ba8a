# The page preview: its element tree against a recording picture and the real composed image
# drawn headless against goldens; the thumbnail file check; the settings thumbnail chain, on a
# model without strategies and on a shipped printer's settings.
qel_test(qelui_preview_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/PreviewTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PreviewElementTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PreviewGoldenTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ThumbnailSettingsTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_dialogwindows qelui_preview qelplat_store_testsupport qelplat_store TIFF::TIFF
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qelkvr_languages qelui_definition_file qelkpx2bccom_standin)
if(TARGET qelui_preview_tests)
  target_include_directories(qelui_preview_tests PRIVATE ${CMAKE_SOURCE_DIR}/ui/toolkit/tests
    ${CMAKE_CURRENT_LIST_DIR}/../../tests ${CMAKE_CURRENT_LIST_DIR}/tests)
endif()
