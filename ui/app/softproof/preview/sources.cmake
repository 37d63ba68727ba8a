list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PreviewElements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PagePreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PagePreviewComposer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThumbnailFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThumbnailSettings.cpp)
# The thumbnail check reads TIFF headers; the library target exists once this directory is read.
find_package(TIFF REQUIRED)
cmake_language(DEFER CALL target_link_libraries qelui_dialog PRIVATE TIFF::TIFF)
