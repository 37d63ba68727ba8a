#!/usr/bin/env bash
# Configures a build tree of one of the project's shapes:
#   asan     clang, AddressSanitizer + UBSan, tests on (every test runs here)
#   tsan     ThreadSanitizer, tests on (the suites labelled "threaded" run here)
#   release  optimised deliverables, no tests (the main job runs from here)
#   fuzz     clang, AddressSanitizer + UBSan and the fuzzer's coverage, no tests: the libFuzzer
#            targets (build with --target qel_fuzz_targets; they land in fuzz/)
# Line tables only (-g1): full debug information costs a third of the compile time. The
# AddressSanitizer tree is not optimised (code generation dominates its compile time, and its
# tests are short) and is built by clang, which compiles it two to five times as fast as GCC; the
# release and ThreadSanitizer trees keep GCC.
# Usage: configure.sh SHAPE [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
shape=${1:?shape: asan, tsan or release}
dir=${2:-build-$shape}
case "$shape" in
  asan) args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O0 -g1"
              -DQEL_SANITIZE=address -DQEL_BUILD_TESTS=ON) ;;
  tsan) args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
              -DQEL_SANITIZE=thread -DQEL_BUILD_TESTS=ON) ;;
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DQEL_BUILD_TESTS=OFF) ;;
  fuzz) args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
              "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
              -DQEL_SANITIZE=address -DQEL_BUILD_FUZZ=ON -DQEL_BUILD_TESTS=OFF -DQEL_WERROR=OFF) ;;
  *) echo "unknown shape: $shape" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja -DQEL_WERROR=ON "${args[@]}" >/dev/null
echo "$dir"
