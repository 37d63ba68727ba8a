qelui_dialog_library(qelui_proofmodel FOLDERS softproof/model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PagesManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutobehaviourManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoftProofModel.cpp
  LIBS qelui_app qel_units)
# The layout decision module's interface; the module itself is loaded at run time.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/AutobehaviourManager.cpp APPEND PROPERTY INCLUDE_DIRECTORIES
  $<TARGET_PROPERTY:qel_abmodule,INTERFACE_INCLUDE_DIRECTORIES>)
