# Target helpers shared by every module.

function(qel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${QEL_COMPILER_WARNING_OPTIONS})
  if(QEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Static library compiled into several deliverables.
function(qel_static_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_INCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  qel_warnings(${name})
  qel_use_precompiled_header(${name} qel_library_pch)
endfunction()

# Deliverable shared library or plug-in: NAME.so in bin/, siblings found through $ORIGIN.
function(qel_shared_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${QEL_BIN_DIR}
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  qel_warnings(${name})
  qel_use_precompiled_header(${name} qel_library_pch)
  set_property(GLOBAL APPEND PROPERTY QEL_INSTALLED_LIBRARIES ${name})
endfunction()

# Programs export the platform's process-wide variables (last error, handle tables), so the
# libraries they load share them.
set(QEL_PROGRAM_EXPORTS -Wl,--export-dynamic-symbol=qelplat_last_error
  -Wl,--export-dynamic-symbol=qelplat_process_objects)

# Deliverable program: NAME in bin/ (BUILD_TOOL: a program the build runs, not installed).
function(qel_program name)
  cmake_parse_arguments(A "BUILD_TOOL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QEL_BIN_DIR}
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE ${QEL_PROGRAM_EXPORTS})
  qel_warnings(${name})
  # Programs that play an outside party or make data at build time are not installed.
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/standins/" standin)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/tools/" tool)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "/tools/" ownTool)
  if(standin EQUAL -1 AND tool EQUAL -1 AND ownTool EQUAL -1 AND NOT A_BUILD_TOOL)
    set_property(GLOBAL APPEND PROPERTY QEL_INSTALLED_PROGRAMS ${name})
  endif()
endfunction()

# The tree's folders as run-time values (QEL_SOURCE_DIR, QEL_BUILD_DIR, QEL_BIN_DIR,
# QEL_TEST_BIN_DIR from plat/test/TestPaths.h, included first in every C++ unit): no absolute path
# is compiled into a test unit, so the compiler cache serves a clone in any folder.
function(qel_test_paths target)
  if(QEL_BUILD_TESTS)
    target_link_libraries(${target} PRIVATE qel_testsupport)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include plat/test/TestPaths.h>")
  else()
    # A tree without tests (the benchmarks' support libraries): the folders are compiled in.
    target_compile_definitions(${target} PRIVATE QEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      QEL_BUILD_DIR="${CMAKE_BINARY_DIR}" QEL_BIN_DIR="${QEL_BIN_DIR}" QEL_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests")
  endif()
endfunction()

# A path of the tree as a C++ expression for a test unit's definitions: under the build tree or the
# checkout it is that folder's run-time value plus the rest, so the unit stays free of absolute paths.
function(qel_tree_path_expr out path)
  file(RELATIVE_PATH inBuild ${CMAKE_BINARY_DIR} ${path})
  file(RELATIVE_PATH inSource ${CMAKE_SOURCE_DIR} ${path})
  if(NOT inBuild MATCHES "^\\.\\./")
    set(${out} "(std::string(QEL_BUILD_DIR)+\"/${inBuild}\")" PARENT_SCOPE)
  elseif(NOT inSource MATCHES "^\\.\\./")
    set(${out} "(std::string(QEL_SOURCE_DIR)+\"/${inSource}\")" PARENT_SCOPE)
  else()
    set(${out} "\"${path}\"" PARENT_SCOPE)
  endif()
endfunction()

# GoogleTest executable; each test runs in its own process under CTest.
# Test binaries live in tests/ of the build tree, not among the deliverables.
# THREADED: the suite starts threads or processes; it carries the label "threaded" and also
# runs in the ThreadSanitizer tree (target qel_threaded_tests builds all such suites).
# SERIAL: the suite's tests share fixed resources (a loopback address and port): CTest runs them
# one at a time, beside the other suites. LOCK NAME: the same for every suite naming NAME.
function(qel_test name)
  if(NOT QEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "THREADED;SERIAL" "LOCK" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE qel_testsupport GTest::gtest GTest::gmock GTest::gtest_main ${A_LIBS})
  target_link_options(${name} PRIVATE ${QEL_PROGRAM_EXPORTS})
  qel_test_paths(${name})
  qel_use_precompiled_header(${name} qel_test_pch)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  qel_warnings(${name})
  set(labels unit)
  if(A_THREADED)
    set(labels threaded)
    add_dependencies(qel_threaded_tests ${name})
  endif()
  # The time-out guards against a hang; the slowest rendering tests take minutes under
  # AddressSanitizer on a machine the whole suite keeps busy.
  set(properties TIMEOUT 900 LABELS "${labels}")
  # Suites that run one test at a time start first (a cost above every other test's), so that
  # their chain runs beside the rest rather than after it where CTest has no times of its own yet.
  if(A_SERIAL)
    list(APPEND properties RESOURCE_LOCK ${name} COST 1000)
  elseif(A_LOCK)
    list(APPEND properties RESOURCE_LOCK ${A_LOCK} COST 1000)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# A precompiled header NAME over HEADERS (angle-bracket includes) for clang trees with tests, built
# by an object library NAME from SOURCE with OPTIONS and the usage requirements of LIBS. Its users
# take it with qel_use_precompiled_header. Clang refuses such a header where its language options
# (position independence, visibility) differ from a user's, or a macro it holds is defined otherwise
# on the user's command line.
function(qel_precompiled_header name)
  cmake_parse_arguments(A "" "SOURCE" "HEADERS;OPTIONS;LIBS" ${ARGN})
  add_library(${name} OBJECT ${A_SOURCE})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  # No time stamp in the header, so that the compiler cache can hash it.
  target_compile_options(${name} PRIVATE ${A_OPTIONS} -Xclang -fno-pch-timestamp)
  set(headers)
  foreach(header ${A_HEADERS})
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
  endforeach()
  target_precompile_headers(${name} PRIVATE ${headers})
  qel_warnings(${name})
  # The header holds the tree's absolute path: the compiler cache hashes a path-free summary of it
  # instead (CCACHE_PCH_EXTSUM), written beside it before any unit uses it.
  set(pch ${CMAKE_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.pch)
  add_custom_command(OUTPUT ${pch}.sum
    COMMAND ${CMAKE_COMMAND} -DPCH=${pch} -DCOMPILER=${CMAKE_CXX_COMPILER}
            "-DROOTS=${CMAKE_BINARY_DIR};${CMAKE_SOURCE_DIR}" -P ${CMAKE_SOURCE_DIR}/cmake/PchChecksum.cmake
    DEPENDS ${pch} ${CMAKE_SOURCE_DIR}/cmake/PchChecksum.cmake
    COMMENT "Summing the precompiled header ${name}"
    VERBATIM)
  add_custom_target(${name}_sum DEPENDS ${pch}.sum)
  add_dependencies(${name}_sum ${name})
endfunction()

# target's C++ units take the precompiled header NAME, where the tree has it.
function(qel_use_precompiled_header target name)
  if(TARGET ${name})
    target_precompile_headers(${target} REUSE_FROM ${name})
    add_dependencies(${target} ${name}_sum)
  endif()
endfunction()

# Clang trees with tests: precompiled headers that take a third to a half of the parsing off each
# unit. Test programs share one over GoogleTest and gmock (about 1.5 s a unit); libraries one over
# the standard headers most of their units include. Called once GoogleTest and POCO are found.
function(qel_shared_precompiled_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  # POCO's definitions (_XOPEN_SOURCE=500 among them) are its users' command line: the header
  # holds them too, or its own glibc value of _XOPEN_SOURCE would clash with theirs. Units without
  # them see the same glibc macros, since the compiler's _GNU_SOURCE overrides them. Compiled as the
  # programs' units are: position-independent for an executable.
  qel_precompiled_header(qel_test_pch SOURCE ${CMAKE_SOURCE_DIR}/cmake/TestPrecompiled.cpp
    HEADERS gtest/gtest.h gmock/gmock.h OPTIONS -fPIE LIBS GTest::gtest GTest::gmock Poco::Foundation)
  set_target_properties(qel_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  # Compiled as the libraries' units are (position-independent, hidden symbols), with POCO's
  # definitions as the test header is. Of the command lines' macros, the standard headers test only
  # glibc's feature macros, which the compiler's _GNU_SOURCE settles.
  qel_precompiled_header(qel_library_pch SOURCE ${CMAKE_SOURCE_DIR}/cmake/LibraryPrecompiled.cpp
    HEADERS algorithm array atomic cstdint cstdio cstdlib cstring functional map memory mutex optional
      ostream sstream stdexcept string string_view system_error tuple unordered_map utility vector
    LIBS Poco::Foundation)
  # Its users name the header file alone: the cache rewrites that path relative to the tree, where
  # the header's source named as well would stay absolute.
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE> PARENT_SCOPE)
endfunction()

# Adds each listed sub-folder that has a CMakeLists.txt.
macro(qel_add_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()
