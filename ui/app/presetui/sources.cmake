qelui_dialog_library(qelui_presetui FOLDERS presetui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PresetPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JobPresetPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImagePresetPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutPresetPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaPresetPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FinishingPresetPresenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetCard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemplatePresenter.cpp
  LIBS qelui_windows)
