#!/usr/bin/env bash
# Installs what is needed, checks the format of the lines changed since .clang-format came in,
# builds everything and runs all tests:
#   every test under AddressSanitizer + UBSan (build-asan, clang),
#   the wiring list of the ASan tree against tools/wiring/expected.txt (tools/wiring/check.sh),
#   the suites labelled "threaded" also under ThreadSanitizer (build-tsan),
#   every fuzz target for a short fixed time from its seed corpus (build-fuzz, clang),
#   the optimised deliverables and the benchmarks warning-free, with the main job as a smoke
#   run and the README's examples after it (build),
#   the README's main command in a fresh Debian 12 minbase system (scripts/fresh-machine.sh).
# On fewer than four cores the ThreadSanitizer stage, the timed fuzz runs, the benchmarks and the
# fresh-machine stage are skipped, each with a line saying so (the fuzz corpora still run as tests under
# AddressSanitizer); QEL_FULL_TESTS=1 runs them anyway.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
jobs=$(nproc)
full=0
if [ "$jobs" -ge 4 ] || [ "${QEL_FULL_TESTS:-0}" = 1 ]; then full=1; fi
skipped() { echo "== $1: skipped on $jobs cores (QEL_FULL_TESTS=1 bash scripts/test.sh runs it)"; }
# Each stage's heading says how long the command has run.
stage() { printf '== %s (at %dm%02ds)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }
trap 'printf "== done (at %dm%02ds)\n" $((SECONDS / 60)) $((SECONDS % 60))' EXIT
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
src=$(pwd)

stage "Format of the changed lines, the change recipes' file lists"
bash scripts/check-format.sh
python3 tools/recipes/check_recipes.py docs/CHANGING.md

stage "AddressSanitizer + UBSan: all tests"
bash scripts/configure.sh asan >/dev/null
cmake --build build-asan --parallel "$jobs"
ASAN_OPTIONS="detect_leaks=1" \
LSAN_OPTIONS="suppressions=$src/scripts/lsan.supp" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --no-tests=error

# Over the ASan tree's compile commands; its per-unit facts are kept beside the compiler cache.
stage "Wiring list: unreached functions, null callbacks, empty hooks against tools/wiring/expected.txt"
QEL_WIRING_CACHE=${QEL_WIRING_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qel-wiring} \
  bash tools/wiring/check.sh --build build-asan --jobs "$jobs"

fuzz_stage() {
  stage "Fuzz targets: ${QEL_FUZZ_SECONDS:=20} s each from the seed corpus, any finding fails"
  bash scripts/configure.sh fuzz >/dev/null
  cmake --build build-fuzz --parallel "$jobs" --target qel_fuzz_targets
  fuzzwork=$(mktemp -d)
  # A target reads its committed corpus and adds what it finds to a scratch folder (the first one
  # named); a crash, a leak, an input running over 20 s or over 2 GB ends it with a failure. A fixed
  # seed makes a run repeat the one before it as far as the time lets it go.
  fuzz_one() {
    local name=$1 corpus=${2#-} dir=$fuzzwork/$1
    mkdir -p "$dir/new"
    if ! ASAN_OPTIONS="detect_leaks=1" \
         UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
         "build-fuzz/fuzz/$name" -seed=1 -max_total_time="$QEL_FUZZ_SECONDS" -timeout=20 -rss_limit_mb=2048 \
         -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$dir/" "$dir/new" ${corpus:+"$corpus"} >"$dir/log" 2>&1; then
      tail -n 60 "$dir/log"; echo "fuzz target $name: finding kept in $dir" >&2; return 1
    fi
    echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/log" | grep -o '[0-9]*$') runs, clean"
  }
  export -f fuzz_one
  export fuzzwork QEL_FUZZ_SECONDS
  xargs -P "$jobs" -L 1 bash -c 'fuzz_one "$0" "$1"' < build-fuzz/fuzz/targets.txt
  rm -rf "$fuzzwork"
}

tsan_stage() {
  stage "ThreadSanitizer: threaded suites"
  bash scripts/configure.sh tsan >/dev/null
  cmake --build build-tsan --parallel "$jobs" --target qel_threaded_tests
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$src/scripts/tsan.supp" \
    ctest --test-dir build-tsan -L threaded --output-on-failure --parallel "$jobs" --no-tests=error
}

if [ "$full" = 1 ]; then fuzz_stage; else skipped "Fuzz targets (timed runs)"; fi
if [ "$full" = 1 ]; then tsan_stage; else skipped "ThreadSanitizer: threaded suites"; fi

# The benchmarks are built (not run) where every stage runs.
if [ "$full" = 1 ]; then bench=ON; else bench=OFF; fi
stage "Release deliverables, the benchmarks (built, not run: $bench) and the main job"
bash scripts/configure.sh release build >/dev/null
cmake -S . -B build -DQEL_BUILD_BENCH=$bench >/dev/null
# The cache keys this tree by the compiler's content, not its install time, so that the
# fresh-machine stage below (its own compiler, installed anew) finds these objects.
CCACHE_COMPILERCHECK=content cmake --build build --parallel "$jobs"
root=$(mktemp -d)
trap 'rm -rf "$root"; printf "== done (at %dm%02ds)\n" $((SECONDS / 60)) $((SECONDS % 60))' EXIT
QEL_PLATFORM_ROOT="$root" bash scripts/main-job.sh build/bin >/dev/null
echo "main job: ok"
QEL_PLATFORM_ROOT="$root" bash scripts/readme-examples.sh build | tail -n 1

# Last, so that the compiler cache it binds in already holds the release tree.
stage "The README's main command on a fresh machine"
if [ "$full" = 1 ]; then
  status=0
  bash scripts/fresh-machine.sh || status=$?
  # 3: the stage could not run here (it said why); anything else non-zero is a failure.
  [ "$status" = 0 ] || [ "$status" = 3 ] || exit "$status"
else
  skipped "The README's main command on a fresh machine"
fi
