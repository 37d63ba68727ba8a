# The callbacks against recording widgets, a recording log and the platform's recorded shell.
qel_test(qelui_callback_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/CallbackTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/EditBoxCallbackTests.cpp
  LIBS qelui_dialog)
