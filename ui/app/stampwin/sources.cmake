qelui_dialog_library(qelui_stampwin FOLDERS stampwin
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StampWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StampingWindowPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupportWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserAuthenticationPresenter.cpp
  LIBS qelui_presenter
  TEST_LIBS qelui_dialogwindows)
