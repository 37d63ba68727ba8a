#!/usr/bin/env bash
# Runs the wiring list over the tree and compares it with expected.txt:
#   an entry that expected.txt does not list fails the check (exit 1);
#   a line of expected.txt without a reason fails it too;
#   an entry of expected.txt that no longer appears is reported, and fails only with --strict.
# Usage: check.sh [--strict] [--root DIR] [--build DIR] [--expected FILE] [--jobs N]
# The per-unit facts are cached in $QEL_WIRING_CACHE (default: BUILD/wiring-cache).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-asan
expected=$here/expected.txt
strict=0
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --strict) strict=1 ;;
    --root) root=$2; shift ;;
    --build) build=$2; shift ;;
    --expected) expected=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    *) echo "check.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ -f "$build/compile_commands.json" ] || { echo "check.sh: no $build/compile_commands.json (configure the tree first)" >&2; exit 2; }
list=$(mktemp)
trap 'rm -f "$list"' EXIT
/usr/bin/python3 "$here/wiring.py" --root "$root" --build "$build" --jobs "$jobs" \
  --cache "${QEL_WIRING_CACHE:-$build/wiring-cache}" >"$list"
/usr/bin/python3 - "$list" "$expected" "$strict" <<'EOF'
import sys
found_path, expected_path, strict = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
found = {}
for line in open(found_path):
    kind, key, where, detail = line.rstrip("\n").split("\t")
    found["%s %s" % (kind, key)] = "%s (%s)" % (where, detail)
listed, bad = {}, []
for n, line in enumerate(open(expected_path), 1):
    line = line.rstrip("\n")
    if not line.strip() or line.startswith("#"):
        continue
    entry, sep, reason = line.partition(" | ")
    if not sep or not reason.strip():
        bad.append("%s:%d: no reason given: %s" % (expected_path, n, line))
    listed[entry.strip()] = reason.strip()
new = sorted(set(found) - set(listed))
gone = sorted(set(listed) - set(found))
for b in bad:
    print("wiring: " + b)
for e in new:
    print("wiring: new entry, not in expected.txt: %s  at %s" % (e, found[e]))
for e in gone:
    print("wiring: listed in expected.txt but no longer found (remove the line): %s" % e)
print("wiring: %d entries, %d listed, %d new, %d no longer found" % (len(found), len(listed), len(new), len(gone)))
sys.exit(1 if new or bad or (strict and gone) else 0)
EOF
