#!/usr/bin/env bash
# Installs what is needed, builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# Tests that read untrusted binary layouts also run under AddressSanitizer.
asan_tests=(qel_devmode_tests qel_units_tests qel_dmtables_tests qel_dmregistry_tests qel_dmsettings_tests qel_dmschema_tests
  qel_dmfamilies_tests qel_dmobservers_tests qel_dmroots_tests qel_dm_library_tests qel_abmodule_tests)
asan_flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_WERROR=ON -DQEL_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS="$asan_flags" -DCMAKE_EXE_LINKER_FLAGS="$asan_flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$asan_flags" >/dev/null
cmake --build build-asan --parallel "$jobs" --target "${asan_tests[@]}"
for t in "${asan_tests[@]}"; do
  echo "== $t (AddressSanitizer)"
  ASAN_OPTIONS=detect_leaks=1 build-asan/tests/"$t" --gtest_brief=1
done

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_WERROR=ON -DQEL_BUILD_TESTS=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs" --no-tests=error
