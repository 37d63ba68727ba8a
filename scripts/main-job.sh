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

# A print job end to end: the rendering side's stand-in starts the document processor and hands
# it the sample pages; the job goes to the demo printer's port file, and the checker compares it
# with the pages. Ticket generation is off: the job holds the pages only.
echo "== print the sample pages"
if [ ! -e "$bin/qelkpx2bccom.so" ]; then
  # Without a back-channel library the printer configuration cannot ask the printer.
  echo "(no back-channel library beside the deliverables: the demo printer is not asked)"
  "$qelplat" data delete "$printer" HostName
fi
samples=("$src/data/samples/page-100b.hpgl" "$src/data/samples/page-64k.hpgl" "$src/data/samples/page-empty.hpgl")
large="$(dirname "$bin")/data/samples/page-4mb.hpgl"
if [ -f "$large" ]; then
  samples+=("$large")
fi
last=$("$qelplat" job list "$printer" | awk -F'\t' 'END { print $1 + 0 }')
"$bin/qelrenderside" --printer "$printer" --job-name 'Sample pages "A"' --ticket-generation no "${samples[@]}"
echo "== checker"
"$bin/qeljobchecker" --printer "$printer" --since-job "$last" "${samples[@]}"

# The same pages on a printer of the XML command protocol: the job is framed by command
# documents, and the checker lists their operations in order.
echo "== print the sample pages on a command-document printer"
commandPrinter="Demo Command Printer"
if "$qelplat" printer show "$commandPrinter" >/dev/null 2>&1; then
  "$qelplat" printer remove "$commandPrinter"
fi
"$qelplat" printer add "$commandPrinter" --driver-name "qelkpx2 Driver" \
  --driver-file "$bin/qelkpx2.so" --data-file "$src/data/printers/TC52.xml" \
  --config-file "$bin/qelkpx2mui.so" --port "$src/build/demo-command-output.prn" \
  --comment "demo printer of the XML command protocol"
"$qelplat" data set "$commandPrinter" UniqueID "$(cat /proc/sys/kernel/random/uuid)"
"$qelplat" data set "$commandPrinter" Units 0 --type dword
last=$("$qelplat" job list "$commandPrinter" | awk -F'\t' 'END { print $1 + 0 }')
"$bin/qelrenderside" --printer "$commandPrinter" --job-name 'Sample pages "B"' --ticket-generation yes \
  --soft-proof off --cut standard "${samples[@]}"
echo "== checker (command documents)"
if ! "$bin/qeljobchecker" --printer "$commandPrinter" --since-job "$last" --commands xml "${samples[@]}"; then
  echo "(no complete command-document job: see the document processor's log)"
fi
