#!/usr/bin/env bash
# Installs what is needed, builds the system and runs its main job on the
# default platform root (QEL_PLATFORM_ROOT, else $XDG_DATA_HOME/qelkpx2, else
# ~/.local/share/qelkpx2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh main
# A configured tree re-runs CMake by itself when a build file changed.
if [ ! -f build/build.ninja ]; then
  bash scripts/configure.sh release build >/dev/null
fi
cmake --build build --parallel "$(nproc)"
bash scripts/main-job.sh build/bin
