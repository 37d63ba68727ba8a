# A layout decision library of the tests' own, copied beside a stand-in UI library by the tests.
add_library(qelui_fake_layout_module SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/FakeLayoutModule.cpp)
target_link_libraries(qelui_fake_layout_module PRIVATE qel_abmodule qel_dmroots)
set_target_properties(qelui_fake_layout_module PROPERTIES OUTPUT_NAME qelkpx2ab PREFIX "" NO_SONAME ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fakelayout)

# The pages manager, and the model's binding against the layout library of the tests' own and the
# shipped one on a document of a shipped printer.
qel_test(qelui_proofmodel_tests THREADED
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/PagesManagerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SoftProofModelTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_proofmodel qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2ab qel_naming_sibling qelui_definition_file qelui_fake_layout_module)
target_include_directories(qelui_proofmodel_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tests
  $<TARGET_PROPERTY:qel_abmodule,INTERFACE_INCLUDE_DIRECTORIES>)
