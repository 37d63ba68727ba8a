qelui_dialog_library(qelui_dialogwindows FOLDERS dialogwindows
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogWindows.cpp
  LIBS qelui_optionswin qelui_custompage qelui_accounting qelui_devicewin qelui_stampwin qelui_layoutwin
    qelui_lengthwin qelui_presenter)
