qelui_dialog_library(qelui_windows FOLDERS windows
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ComposedWindowTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContradictionCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DependencyVerifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DynamicPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpCallback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListWindowChoices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Narration.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingWindowHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowOpeners.cpp
  LIBS qelui_view qelui_app qelan_toolkit qel_units)
