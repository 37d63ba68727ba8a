list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CustomPageSizeCallbacks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CustomPageSizeView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CustomPageSizePresenter.cpp)
