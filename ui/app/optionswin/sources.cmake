list(APPEND QELUI_DIALOG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AdvancedOptionsPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegionalSettingsPresenter.cpp)
