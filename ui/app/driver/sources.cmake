list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DriverModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DriverActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DestinationCallbacks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DriverDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DriverPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageSetupList.cpp)
