# The callbacks against recording widgets, a recording log and the platform's recorded shell.
qel_test(qelui_callback_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/CallbackTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/EditBoxCallbackTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LinkAndHelpTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ListCallbackTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SubMenuTests.cpp
  LIBS qel_uitestkit_app qel_uitestkit qelui_callbacks
  DEPENDS qelkpx2kvr qel_naming_sibling)
target_include_directories(qelui_callback_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests)
