# Writes PCH.sum: what the precompiled header PCH was made of, without the tree's path, for the
# compiler cache to hash in place of the header (which holds absolute paths, so that a clone in
# another folder would miss the cache for every unit that uses it). It covers the compiler, the
# options the header records (language, target, search paths, macros) and the content of every
# file the header was read from.
# cmake -DPCH=<file> -DCOMPILER=<clang++> -DROOTS=<dir>;<dir> -P PchChecksum.cmake
execute_process(COMMAND ${COMPILER} --version OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${COMPILER} -cc1 -module-file-info ${PCH}
  OUTPUT_VARIABLE info COMMAND_ERROR_IS_FATAL ANY)
set(text "${version}")
string(REPLACE "\n" ";" lines "${info}")
foreach(line IN LISTS lines)
  if(line MATCHES "^Information for module file")
    continue()
  endif()
  if(line MATCHES "^ *Input file: (.*)$")
    string(REGEX REPLACE " \\[System\\]$" "" input "${CMAKE_MATCH_1}")
    if(NOT EXISTS ${input})
      message(FATAL_ERROR "${PCH}: input ${input} is gone")
    endif()
    file(SHA256 ${input} hash)
    string(APPEND line " ${hash}")
  endif()
  set(index 0)
  foreach(root IN LISTS ROOTS)
    string(REPLACE "${root}" "<root${index}>" line "${line}")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND text "${line}\n")
endforeach()
string(SHA256 sum "${text}")
file(WRITE ${PCH}.sum "${sum}\n")
