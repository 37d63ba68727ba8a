# Fuzz targets of the readers that take outside input.
#
# qel_fuzz(NAME SOURCES ... [LIBS ...] [DEFINITIONS ...] [CORPUS DIR])
#   SOURCES define LLVMFuzzerTestOneInput. With QEL_BUILD_FUZZ (clang) NAME is a libFuzzer program
#   in fuzz/ of the build tree, listed with its seed corpus in fuzz/targets.txt (what
#   scripts/test.sh runs). With tests on, NAME_corpus is a registered test that runs every file of
#   the seed corpus through the same function, one test per file.
option(QEL_BUILD_FUZZ "Build the libFuzzer targets (clang; the whole tree gets the fuzzer's coverage)" OFF)
set(QEL_FUZZ_MANIFEST ${CMAKE_BINARY_DIR}/fuzz/targets.txt)
if(QEL_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QEL_BUILD_FUZZ needs clang (configure.sh fuzz)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link -Wno-unknown-warning-option)
  file(WRITE ${QEL_FUZZ_MANIFEST} "")
  add_custom_target(qel_fuzz_targets)
endif()

function(qel_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  if(A_CORPUS)
    get_filename_component(corpus ${A_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(QEL_BUILD_FUZZ)
    add_executable(${name} ${A_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
      BUILD_RPATH "${QEL_BIN_DIR}")
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    target_compile_definitions(${name} PRIVATE ${A_DEFINITIONS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/fuzz)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer ${QEL_PROGRAM_EXPORTS})
    qel_warnings(${name})
    add_dependencies(qel_fuzz_targets ${name})
    # One line per target: its name and seed corpus ("-": none).
    if(corpus)
      file(APPEND ${QEL_FUZZ_MANIFEST} "${name} ${corpus}\n")
    else()
      file(APPEND ${QEL_FUZZ_MANIFEST} "${name} -\n")
    endif()
  endif()
  if(QEL_BUILD_TESTS AND corpus)
    qel_tree_path_expr(corpusExpr ${corpus})
    qel_test(${name}_corpus SOURCES ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tools/fuzz/CorpusTest.cpp
      LIBS ${A_LIBS})
    target_compile_definitions(${name}_corpus PRIVATE ${A_DEFINITIONS} QEL_FUZZ_CORPUS=${corpusExpr}
      QEL_FUZZ_TARGET=${name})
    target_include_directories(${name}_corpus PRIVATE ${CMAKE_SOURCE_DIR}/tools/fuzz)
  endif()
endfunction()
