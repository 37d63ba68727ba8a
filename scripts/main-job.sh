#!/usr/bin/env bash
# The main job on the platform root: set up a demo printer and show its data.
set -euo pipefail
bin=${1:-build/bin}
echo "main job: nothing to run yet"
