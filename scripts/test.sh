#!/usr/bin/env bash
# Installs what is needed, builds everything and runs all tests:
#   every test under AddressSanitizer + UBSan (build-asan),
#   the suites labelled "threaded" also under ThreadSanitizer (build-tsan),
#   the optimised deliverables and the benchmarks warning-free, with the main job as a smoke
#   run (build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
jobs=$(nproc)
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
src=$(pwd)

echo "== AddressSanitizer + UBSan: all tests"
bash scripts/configure.sh asan >/dev/null
cmake --build build-asan --parallel "$jobs"
ASAN_OPTIONS="detect_leaks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --no-tests=error

echo "== ThreadSanitizer: threaded suites"
bash scripts/configure.sh tsan >/dev/null
cmake --build build-tsan --parallel "$jobs" --target qel_threaded_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$src/scripts/tsan.supp" \
  ctest --test-dir build-tsan -L threaded --output-on-failure --parallel "$jobs" --no-tests=error

echo "== Release deliverables, the benchmarks (built, not run) and the main job"
bash scripts/configure.sh release build >/dev/null
cmake -S . -B build -DQEL_BUILD_BENCH=ON >/dev/null
cmake --build build --parallel "$jobs"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
QEL_PLATFORM_ROOT="$root" bash scripts/main-job.sh build/bin >/dev/null
echo "main job: ok"
