# The gateway interface of the user-interface library (header only), for the library and its
# callers.
add_library(qel_uigateway_api INTERFACE)
target_include_directories(qel_uigateway_api INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(qel_uigateway_api INTERFACE qelplat_core)

# The user-interface library bin/qelkpx2ui.so: the dialogs behind the gateway. Its exports are
# GetClass and GetColorFromResource, nothing else (exports.map).
qel_shared_library(qelkpx2ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Exports.cpp
  LIBS qelui_gateway qel_uigateway_api qeldm_modulenaming)
# Stays mapped once loaded: the drawing libraries it brings (Cairo, Pango, GLib, fontconfig)
# keep process-wide state that does not survive being unloaded, and its callers load and free
# it once per dialog.
target_link_options(qelkpx2ui PRIVATE -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map
  -Wl,--undefined=GetColorFromResource -Wl,-z,nodelete)
set_property(TARGET qelkpx2ui APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/exports.map)

# The library's skin pack and UI definition lie beside it.
add_custom_command(OUTPUT ${QEL_BIN_DIR}/qelkpx2ui.so.res
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/ui/qelkpx2ui.so.res
          ${QEL_BIN_DIR}/qelkpx2ui.so.res
  DEPENDS ${CMAKE_SOURCE_DIR}/data/ui/qelkpx2ui.so.res
  COMMENT "Placing qelkpx2ui.so.res"
  VERBATIM)
add_custom_target(qelui_skin_file ALL DEPENDS ${QEL_BIN_DIR}/qelkpx2ui.so.res)
add_dependencies(qelkpx2ui qelui_skin_file qelui_definition_file)
