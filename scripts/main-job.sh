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
# Added as the print system adds a printer: the driver's printer event writes its defaults, a new
# unique id, and the host name from the location tag (the model has a back channel).
"$bin/qeluihost" add-printer "$printer" --data-file "$datafile" \
  --port "$src/build/demo-output.prn" --location "<O>HOSTNAME=localhost<"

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
# with the pages. Tickets are not written yet: the job holds the pages only.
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
# The application prints to a file chosen at document start: the driver's document events hand
# the name to the job's parameters, and the rendering side delivers the job there.
output=$("$bin/qeluihost" print "$printer" --output "$src/build/demo-drawing.prn" | sed -n 's/^parameters: //p')
echo "output file from the document events: $output"
"$bin/qelrenderside" --printer "$printer" --job-name 'Sample pages "A"' --ticket-generation no \
  --output "$output" "${samples[@]}"
echo "== checker"
"$bin/qeljobchecker" --printer "$printer" --since-job "$last" "${samples[@]}"
