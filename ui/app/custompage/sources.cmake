qelui_dialog_library(qelui_custompage FOLDERS custompage
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CustomPageSizeCallbacks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CustomPageSizeView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CustomPageSizePresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CustomPageWindows.cpp
  LIBS qelui_driver
  TEST_LIBS qelui_dialogwindows)
