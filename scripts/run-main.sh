#!/usr/bin/env bash
# Installs what is needed, builds the system and runs its main job on the
# default platform root (QEL_PLATFORM_ROOT, else ~/.local/share/qelkpx2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/configure.sh release build >/dev/null
cmake --build build --parallel "$(nproc)"
bash scripts/main-job.sh build/bin
