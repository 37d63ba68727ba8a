# The dialog libraries' graph: each library's folders and the dialog libraries it reaches through
# its links. A cycle between them fails the configuration; with tests on, NAME_layering fails when
# a file of NAME's folders (tests included) includes a header of a dialog folder NAME does not
# reach (its tests may also reach their TEST_LIBS).

# The dialog libraries that lib links, directly or through them, into ${out}.
function(qelui_dialog_reach lib out)
  get_property(libraries GLOBAL PROPERTY QELUI_DIALOG_LIBRARIES)
  set(reached)
  set(pending ${lib})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link ${links})
      if(link IN_LIST libraries AND NOT link IN_LIST reached)
        list(APPEND reached ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# The folders of the dialog libraries libs into ${out}.
function(qelui_dialog_folders out)
  set(folders)
  foreach(lib ${ARGN})
    get_target_property(own ${lib} QELUI_FOLDERS)
    list(APPEND folders ${own})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

get_property(qelui_dialog_libraries GLOBAL PROPERTY QELUI_DIALOG_LIBRARIES)
set(qelui_dialog_owned)
foreach(lib ${qelui_dialog_libraries})
  qelui_dialog_reach(${lib} reached)
  if(lib IN_LIST reached)
    message(FATAL_ERROR "The dialog library ${lib} links itself through ${reached}")
  endif()
  qelui_dialog_folders(own ${lib})
  list(APPEND qelui_dialog_owned ${own})
  qelui_dialog_folders(below ${reached})
  get_target_property(testLibs ${lib} QELUI_TEST_LIBS)
  set(testReached ${testLibs})
  foreach(testLib ${testLibs})
    qelui_dialog_reach(${testLib} more)
    list(APPEND testReached ${more})
  endforeach()
  qelui_dialog_folders(testBelow ${testReached})
  set(upper ${QELUI_DIALOG_FOLDERS})
  list(REMOVE_ITEM upper ${own} ${below})
  set(testUpper ${upper})
  if(testBelow)
    list(REMOVE_ITEM testUpper ${testBelow})
  endif()
  if(QEL_BUILD_TESTS AND upper)
    list(TRANSFORM own PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE dirs)
    add_test(NAME ${lib}_layering
      COMMAND ${CMAKE_COMMAND} "-DDIRS=${dirs}" -DAPP_DIR=${CMAKE_CURRENT_SOURCE_DIR}
              "-DUPPER_FOLDERS=${upper}" "-DTEST_UPPER_FOLDERS=${testUpper}"
              -P ${CMAKE_CURRENT_SOURCE_DIR}/dialog/CheckLayering.cmake)
    set_tests_properties(${lib}_layering PROPERTIES LABELS unit TIMEOUT 60)
  endif()
endforeach()
foreach(dir ${QELUI_DIALOG_FOLDERS})
  if(NOT dir IN_LIST qelui_dialog_owned)
    message(FATAL_ERROR "The dialog folder ${dir} belongs to no dialog library")
  endif()
endforeach()

# The check itself, on a folder of its own: the source's include of an upper folder is named, the
# lower folder's and the test's (whose tests may include every folder) are not.
if(QEL_BUILD_TESTS)
  add_test(NAME qelui_layering_check
    COMMAND ${CMAKE_COMMAND} -DDIRS=${CMAKE_CURRENT_SOURCE_DIR}/dialog/tests/upward
            -DAPP_DIR=${CMAKE_CURRENT_SOURCE_DIR} "-DUPPER_FOLDERS=presenter;windows" -DTEST_UPPER_FOLDERS=
            -P ${CMAKE_CURRENT_SOURCE_DIR}/dialog/CheckLayering.cmake)
  set_tests_properties(qelui_layering_check PROPERTIES LABELS unit TIMEOUT 60
    PASS_REGULAR_EXPRESSION "Upward.h: presenter/MorvuiPresenter.h \\(presenter/\\)"
    FAIL_REGULAR_EXPRESSION "MorvuiDialog|UpwardTest")
endif()
