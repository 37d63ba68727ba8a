#!/usr/bin/env bash
# The main job on the platform root: set up a demo printer and show its data.
set -eEuo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
qelplat="$bin/qelplat"
printer="Demo Roll Printer"

# The tools the job runs beside its own programs, with the Debian package of each (all in the main
# set of scripts/install-deps.sh).
missing=()
for tool in awk:mawk sed:sed grep:grep iconv:libc-bin head:coreutils tr:coreutils id:coreutils \
    unshare:util-linux ip:iproute2 tiffinfo:libtiff-tools; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool%%:*} (package ${tool#*:})")
done
if [ ${#missing[@]} -gt 0 ]; then
  printf 'main-job: missing: %s\n' "${missing[@]}" >&2
  echo "main-job: install them with: bash scripts/install-deps.sh main" >&2
  exit 1
fi
for program in qelplat qeluihost qeldmcaller qelrenderside qeljobchecker qelpdlrender qeltruxprinter; do
  if [ ! -x "$bin/$program" ]; then
    echo "main-job: $bin/$program is missing: build the tree first (bash scripts/run-main.sh)" >&2
    exit 1
  fi
done

# What the job wrote, listed at the end; a failed step names itself and lists what was written
# before it.
step="set-up"
written=()
wrote() { written+=("$1"$'\t'"$2"); }
section() { step=$1; echo "== $1"; }
list_written() {
  for entry in "${written[@]}"; do
    printf '%s: %s\n' "${entry%%$'\t'*}" "${entry#*$'\t'}"
  done
}
failed() {
  local status=$?
  echo "main-job: FAILED in \"$step\" (exit status $status)" >&2
  if [ ${#written[@]} -gt 0 ]; then
    echo "== files written before it" >&2
    list_written >&2
  fi
  exit "$status"
}
trap failed ERR

root=${QEL_PLATFORM_ROOT:-}
if [ -z "$root" ]; then
  case "${XDG_DATA_HOME:-}" in
    /*) root="$XDG_DATA_HOME/qelkpx2" ;;
    *) root="$HOME/.local/share/qelkpx2" ;;
  esac
fi
section "platform root: $root"
"$qelplat" init
# What the job writes goes into a folder of the root, listed at the end.
out="$root/main-job"
mkdir -p "$out"

# A demo printer (name, model's settings document, port file, comment), made anew.
add_printer() {
  if "$qelplat" printer show "$1" >/dev/null 2>&1; then
    "$qelplat" printer remove "$1"
  fi
  "$qelplat" printer add "$1" --driver-name "qelkpx2 Driver $(basename "$2" .xml)" \
    --driver-file "$bin/qelkpx2.so" --data-file "$2" \
    --config-file "$bin/qelkpx2mui.so" --port "$3" --comment "$4"
  "$qelplat" data set "$1" UniqueID "$(cat /proc/sys/kernel/random/uuid)"
  "$qelplat" data set "$1" Units 0 --type dword
}

# The roll printer is added as the print system adds a printer: the driver's printer event writes
# its defaults, a new unique id, and the host name from the location tag (the model, a monochrome
# roll printer with a folder, has a back channel).
if "$qelplat" printer show "$printer" >/dev/null 2>&1; then
  "$qelplat" printer remove "$printer"
fi
"$bin/qeluihost" add-printer "$printer" --data-file "$src/data/printers/QW7000.xml" \
  --port "$out/demo-output.prn" --location "<O>HOSTNAME=localhost<"

section "printers"
"$qelplat" printer list
section "printer"
"$qelplat" printer show "$printer"
section "printer data"
"$qelplat" data list "$printer"

# The data-model library as its callers use it: the printer configuration and the print
# settings from the driver's default DEVMODE, three copies, the DEVMODE written back.
section "data model"
devmode="$out/demo.devmode"
"$bin/qeldmcaller" --printer "$printer" --devmode-out "$devmode" --copies 3
wrote "$devmode" "DEVMODE of the roll printer written back by the data model (3 copies)"

# The printing preferences of the roll printer, headless: the real dialog of the UI library,
# driven by a script (the tiles opened, copies raised by two, a media type picked from the media
# type tile's list, OK); its picture goes to the job's folder and the settings the dialog changed
# are read back from the DEVMODE through the data model. With QEL_UI_BACKEND=x11 and no script
# a person gets the window.
section "printing preferences (scripted dialog)"
prefs="$out/preferences.script"
up='movepart 25857 50 60\npump\nawait 25859 5\nclickpart 25859 50 25\npump\n' # the copies tile's up arrow, shown once the pointer rests on the tile
printf "clickpart 22 5 95\\npump\\n$up$up"'clickpart 22 30 50\npump\nclickid 51716\npump\nclickpart 3000 50 40\npump\npng %s\nclickpart 21 84 51\n' \
  "$out/preferences.png" > "$prefs"
# The printer does not answer yet, and the connection notice before the dialog would wait for a
# person: the host name is set aside while the dialog runs.
host=$("$qelplat" data get "$printer" HostName 2>/dev/null || true)
[ -z "$host" ] || "$qelplat" data delete "$printer" HostName
"$bin/qeluihost" preferences "$printer" --script "$prefs" --output "$out/preferences.devmode"
[ -z "$host" ] || "$qelplat" data set "$printer" HostName "$host" --type sz
wrote "$out/preferences.png" "the printing preferences dialog of the roll printer before OK (copies 3, media type picked)"
wrote "$out/preferences.devmode" "DEVMODE written back by the preferences dialog"

# A print job end to end: the rendering side's stand-in starts the document processor and hands
# it the sample pages; the job goes to the output file chosen at document start, with its job
# ticket in the printer's text language, and the checker compares the framed pages with the page
# files and writes out the ticket, whose head is shown decoded.
section "print the sample pages"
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
output=$("$bin/qeluihost" print "$printer" --output "$out/demo-drawing.prn" | sed -n 's/^parameters: //p')
echo "output file from the document events: $output"
"$bin/qelrenderside" --printer "$printer" --job-name 'Sample pages "A"' --ticket-generation yes \
  --soft-proof off --output "$output" "${samples[@]}"
section "checker"
ticket="$out/demo-ticket.utf16"
"$bin/qeljobchecker" --printer "$printer" --since-job "$last" --framing text --ticket-out "$ticket" "${samples[@]}"
section "the job ticket's head (UTF-16LE decoded)"
iconv -f UTF-16LE -t UTF-8 "$ticket" | head -n 12
wrote "$output" "the sample pages' job, delivered to the output file chosen at document start"
wrote "$ticket" "its job ticket in the printer's text language (UTF-16LE)"

# The same pages printed with the soft proof: the document processor opens the preview of the UI
# library, which follows the pages as they arrive; a script waits for the status line to say the
# document is complete (on one page as on three), takes the window's picture (the first page,
# headless) and submits the job with OK.
section "print the sample pages with the soft proof (scripted window)"
proof="$out/soft-proof.script"
printf 'awaittext 1004 (complete)\npng %s\nclickid 1\n' "$out/soft-proof.png" > "$proof"
last=$("$qelplat" job list "$printer" | awk -F'\t' 'END { print $1 + 0 }')
QEL_UI_SCRIPT="$proof" "$bin/qelrenderside" --printer "$printer" --job-name 'Sample pages "P"' \
  --ticket-generation yes --soft-proof always --output "$out/soft-proof-drawing.prn" "${samples[@]:0:3}"
"$bin/qeljobchecker" --printer "$printer" --since-job "$last" --framing text "${samples[@]:0:3}"
wrote "$out/soft-proof.png" "the soft-proof window of that job, its first page, before OK"
wrote "$out/soft-proof-drawing.prn" "the job submitted from the soft proof"

# The same pages on a printer of the XML command protocol: the job is framed by command
# documents, and the checker lists their operations in order.
section "print the sample pages on a command-document printer"
commandPrinter="Demo Command Printer"
add_printer "$commandPrinter" "$src/data/printers/TC52.xml" "$out/demo-command-output.prn" \
  "demo printer of the XML command protocol"
last=$("$qelplat" job list "$commandPrinter" | awk -F'\t' 'END { print $1 + 0 }')
"$bin/qelrenderside" --printer "$commandPrinter" --job-name 'Sample pages "B"' --ticket-generation yes \
  --soft-proof off --cut standard "${samples[@]}"
section "checker (command documents)"
"$bin/qeljobchecker" --printer "$commandPrinter" --since-job "$last" --commands xml "${samples[@]}"
wrote "$out/demo-command-output.prn" "the same pages framed by command documents, at the command printer's port"

# The command printer asked through the data-model library as the driver asks it: its host is
# the command-protocol printer stand-in, serving its fixture on port 80 of a loopback address in a
# network namespace of the job's own (never on the host's network).
section "ask the command printer (the stand-in printer in a network namespace)"
truxHost=127.0.0.52
"$qelplat" data set "$commandPrinter" HostName "$truxHost"
"$qelplat" data set "$commandPrinter" Language 11 --type binary # English media names
if [ "$(id -u)" = 0 ]; then netns=(unshare -n); else netns=(unshare -rn); fi
if ! command -v ip >/dev/null 2>&1; then
  echo "(no ip command (package iproute2): the command printer is not asked)"
elif "${netns[@]}" true 2>/dev/null; then
  "${netns[@]}" bash -c 'set -e; ip link set lo up
    exec 3< <("$0/qeltruxprinter" --fixture "$1" --address "$2"); read -r line <&3; echo "$line"
    status=0; "$0/qeldmcaller" --printer "$3" --ask-printer || status=$?
    kill $!; cat <&3; exit $status' \
    "$bin" "$src/standins/printer/trux/fixtures/tc52.txt" "$truxHost" "$commandPrinter"
else
  echo "(no network namespace can be made here: the command printer is not asked)"
fi

# One page printed by its inked area: the tessel manager analyses the page and the data model
# logs the analysed box in micrometres. The log of this print alone (level 2) goes to a folder
# of the job's own, with the page files the rendering side hands over.
section "print one sample page by its inked area"
inkedLog="$out/inked-area-log"
rm -rf "$inkedLog"
mkdir -m 700 "$inkedLog"
inkedPage="$src/data/samples/page-inked.hpgl"
last=$("$qelplat" job list "$printer" | awk -F'\t' 'END { print $1 + 0 }')
QEL_MORVO_LOG=2 TMPDIR="$inkedLog" "$bin/qelrenderside" --printer "$printer" --job-name 'Sample page "C"' \
  --ticket-generation yes --soft-proof off --print-area inked --output "$out/inked-page.prn" "$inkedPage"
"$bin/qeljobchecker" --printer "$printer" --since-job "$last" --framing text --data-path "$inkedLog" \
  --ticket-out "$out/inked-ticket.utf16" "$inkedPage"
section "the analysed box (data-model log) and the ticket's size"
box=$(iconv -f UTF-16LE -t UTF-8 "$inkedLog/qel_kpx2.log" | tr -d '\r' | grep -a "BBX's" | sed 's/.*-> //') || true
if [ -z "$box" ]; then
  echo "main-job: no analysed box in $inkedLog/qel_kpx2.log" >&2
  exit 1
fi
# The log's four lines (micrometres) in words; the log's own names in brackets.
awk -F: '
  /width in micron/ && !/offset/ { w = $2 } /length in micron/ { l = $2 }
  /offset width in micron/ { x = $2 } /offset height in micron/ { y = $2 }
  END { printf "inked area: %.1f x %.1f mm, offset %.1f mm across the width and %.1f mm along the length [BBX width %d, length %d, offsets %d, %d micrometres]\n", w / 1000, l / 1000, x / 1000, y / 1000, w, l, x, y }' <<<"$box"
echo "job ticket: $(iconv -f UTF-16LE -t UTF-8 "$out/inked-ticket.utf16" | tr -d '\r' | grep -a "^Size " | sed 's/^Size boundingbox$/the size of the bounding box [Size boundingbox]/')"
wrote "$out/inked-page.prn" "the sample page printed by its inked area"
wrote "$out/inked-ticket.utf16" "its job ticket (UTF-16LE), size by bounding box"
wrote "$inkedLog/qel_kpx2.log" "the driver libraries' log of that print (UTF-16LE), with the analysed box"
if [ -e "$inkedLog/qel_backchannel_kpx2.log" ]; then
  wrote "$inkedLog/qel_backchannel_kpx2.log" "the back channel's log of that print"
fi

# The kernel's main road: the sample page file (PJL prologue, HP-GL/2 vectors and an RTL raster)
# rendered by the stand-in host in 256-line strips to a group 4 TIFF in the platform root.
section "render the sample HP-GL/2 page with RTL raster"
renderScript="$out/sample-page.script"
printf 'strip 256\noutput %s\nsection emulation=5 pens=1 resolution=300 width=594 length=420\ndata-file %s\n' \
  "$out/sample-drawing.tif" "$src/data/samples/drawing-rtl.plt" > "$renderScript"
"$bin/qelpdlrender" "$renderScript" "$out/sample-page.trace"
tiffinfo "$out/sample-drawing.tif"
wrote "$out/sample-drawing.tif" "the sample HP-GL/2 page rendered by the kernel (group 4 TIFF)"
wrote "$out/sample-page.trace" "the kernel host's trace of that rendering"
# The same page as a picture to look at, rendered straight from the file (its language found from
# its first bytes) and scaled down to fit 1200 x 1200 pixels.
"$bin/qelpdlrender" --page-size 594x420 --fit 1200x1200 -o "$out/sample-drawing.png" \
  "$src/data/samples/drawing-rtl.plt" 2>&1 | tail -n 1
wrote "$out/sample-drawing.png" "that page as a grey preview of 1200 pixels across (qelpdlrender -o)"

section "files written"
list_written
