# The setting windows: list choices against the data model, the window frame rendered headless.
qel_test(qelui_windows_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/WindowTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UiFolderEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PresenterBaseTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ListWindowChoicesTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SettingWindowHelperTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DependencyVerifierTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ContradictionCheckTests.cpp
  LIBS qel_failing_allocations qel_uitestkit_app qel_uitestkit qelui_windows qelplat_store_testsupport qelplat_store
  DEPENDS qelkpx2dm qelkpx2log qelkpx2kvr qel_naming_sibling qelui_definition_file)
if(TARGET qelui_windows_tests)
  target_include_directories(qelui_windows_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests
    ${CMAKE_SOURCE_DIR}/ui/toolkit/tests)
endif()
