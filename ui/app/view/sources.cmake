qelui_dialog_library(qelui_view FOLDERS view
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiTile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiTilePresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiWarningDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaperSizeText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueIcons.cpp
  LIBS qelui_app qelan_toolkit qel_units)
