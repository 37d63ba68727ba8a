# The thumbnail check reads TIFF headers.
find_package(TIFF REQUIRED)
qelui_dialog_library(qelui_preview FOLDERS softproof/preview
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PreviewElements.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PagePreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PagePreviewComposer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThumbnailFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThumbnailSettings.cpp
  LIBS qelui_proofview qelui_presenter
  PRIVATE_LIBS TIFF::TIFF
  TEST_LIBS qelui_dialogwindows)
