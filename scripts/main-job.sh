#!/usr/bin/env bash
# The main job on the platform root: set up a demo printer and show its data.
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
qelplat="$bin/qelplat"
printer="Demo Roll Printer"

echo "== platform root: ${QEL_PLATFORM_ROOT:-$HOME/.local/share/qelkpx2}"
"$qelplat" init

# The printer model's settings document: a monochrome roll printer with a folder.
datafile="$src/data/printers/QW7000.xml"

if "$qelplat" printer show "$printer" >/dev/null 2>&1; then
  "$qelplat" printer remove "$printer"
fi
"$qelplat" printer add "$printer" --driver-name "qelkpx2 Driver" \
  --driver-file "$bin/qelkpx2.so" --data-file "$datafile" \
  --config-file "$bin/qelkpx2mui.so" --port "$src/build/demo-output.prn" \
  --comment "demo printer of the main job"
"$qelplat" data set "$printer" UniqueID "$(cat /proc/sys/kernel/random/uuid)"
"$qelplat" data set "$printer" HostName "localhost"
"$qelplat" data set "$printer" Units 0 --type dword

echo "== printers"
"$qelplat" printer list
echo "== printer"
"$qelplat" printer show "$printer"
echo "== printer data"
"$qelplat" data list "$printer"

# The data-model library as its callers use it: the printer configuration and the print
# settings from the driver's default DEVMODE, three copies, the DEVMODE written back.
echo "== data model"
devmode="$src/build/demo.devmode"
"$bin/qeldmcaller" --printer "$printer" --devmode-out "$devmode" --copies 3
