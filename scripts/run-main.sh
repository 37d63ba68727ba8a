#!/usr/bin/env bash
# Installs what is needed, builds the system and runs its main job on the
# default platform root (QEL_PLATFORM_ROOT, else ~/.local/share/qelkpx2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)"
bash scripts/main-job.sh build/bin
