qelui_dialog_library(qelui_callbacks FOLDERS callbacks
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DestinationCallbacks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DiscreteSettingChangeCallback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayReady.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditBoxCallbacks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpSubMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HyperlinkCallback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinkAddress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiCheckBoxCallback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiComboBoxCallback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiRadioCallbackEx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionsMenuWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SubMenuCallbacks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TileCallbacks.cpp
  LIBS qelui_windows qelplat_net)
