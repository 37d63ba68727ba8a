qelui_dialog_library(qelui_gateway FOLDERS gateway
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Gate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommunicationChannel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JobWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiDisplayManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MorvuiCommuncationManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrintCancelledWarning.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMorvui.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIManager.cpp
  LIBS qelui_preview qelui_proofview qelui_proofmodel qelui_dialogwindows qelui_optionswin qelui_custompage qelui_accounting
    qelui_devicewin qelui_stampwin qelui_layoutwin qelui_lengthwin qelui_driver qel_uigateway_api)
