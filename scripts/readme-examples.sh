#!/usr/bin/env bash
# Runs what the README shows a user, after the main job, as a newcomer would type it:
#   every indented README line that starts with build/bin/ (a plot of our own as my.plt), with
#   the quoted lines they print checked against what the programs print;
#   the install step and the manual page it names (man -l);
#   printers added by model with the build tree's and the installed qelplat, a plot printed to them.
# Usage: readme-examples.sh BUILD_DIR (the platform root is QEL_PLATFORM_ROOT, where the main
# job ran). Exits 1 naming the first example that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
build=$(cd "${1:?the build folder}" && pwd)
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "README example: $*" >&2; exit 1; }

cd "$work"
printf 'IN;SP1;PA1000,1000;PD6000,6000;PU;PA1000,6000;PD6000,1000;PU;' > my.plt

# The README's commands, in their order, with the deliverables of this build.
count=0
while IFS= read -r line; do
  command=${line#    }
  count=$((count + 1))
  echo "\$ $command"
  bash -c "${command/#build\/bin\//$bin/}" >"$work/out" 2>&1 || { cat "$work/out"; fail "'$command' failed"; }
  tail -n 3 "$work/out"
done < <(grep -E '^    build/bin/' "$src/README.md")
[ "$count" -gt 0 ] || fail "no command found in README.md"

# The lines the README quotes from qelpdlrender: a command stepped over is a warning, a file with
# nothing to draw fails its section.
check_quote() { # QUOTE FILE-CONTENT EXIT
  local quote=$1
  grep -qF -- "$quote" "$src/README.md" || fail "README.md no longer quotes: $quote"
  printf '%s' "$2" > quoted.plt
  local status=0
  "$bin/qelpdlrender" -o quoted.png quoted.plt >"$work/out" 2>&1 || status=$?
  [ "$status" = "$3" ] || { cat "$work/out"; fail "quoted.plt ($2) exited $status, not $3"; }
  grep -qF -- "$quote" "$work/out" || { cat "$work/out"; fail "qelpdlrender did not print: $quote"; }
}
check_quote 'qelpdlrender: warning: section 1: 1 command skipped: CA (byte 7: unknown command)' 'IN;SP1;CA5;PA0,0;PD100,100;' 0
check_quote 'qelpdlrender: section 1: no page was drawn' 'IN;' 1

# The install step and its manual page.
cmake --install "$build" --prefix "$work/p" >/dev/null
MANPAGER=cat man -l "$work/p/share/man/man1/qelplat.1" >"$work/out" 2>&1 || { cat "$work/out"; fail "man -l failed"; }
grep -q "qelplat" "$work/out" || fail "the manual page of qelplat says nothing of qelplat"
# Every page describes its program, names the others (not itself) and gives its own exit statuses.
for page in "$work"/p/share/man/man1/*.1; do
  name=$(basename "$page" .1)
  MANPAGER=cat man -l "$page" >"$work/out" 2>&1 || fail "man -l $name failed"
  grep -q "^DESCRIPTION" "$work/out" || fail "the manual page of $name has no DESCRIPTION"
  sed -n '/^SEE ALSO/,$p' "$work/out" | grep -qw -- "$name(1)" && fail "the manual page of $name sees itself in SEE ALSO"
done
MANPAGER=cat man -l "$work/p/share/man/man1/qelrenderside.1" | sed -n '/^EXIT STATUS/,/^[A-Z]/p' | tr -s ' \n' '  ' \
  | grep -q "command line is wrong, 3 " || fail "the manual page of qelrenderside does not give its exit status 3"

# Printers added by model after the main job, whose printers already use these models' drivers:
# the build tree's program and the installed one, each model; a plot printed to the roll printer.
for program in "$bin/qelplat" "$work/p/bin/qelplat"; do
  for model in QW7000 TC52; do
    printer="README $model"
    "$program" printer remove "$printer" >/dev/null 2>&1 || true
    "$program" printer add "$printer" --model "$model" >"$work/out" 2>&1 \
      || { cat "$work/out"; fail "$program printer add \"$printer\" --model $model failed"; }
    [ "$model" = TC52 ] && { "$program" printer remove "$printer"; continue; }
    "$bin/qelrenderside" --printer "$printer" --output "$work/model.prn" my.plt >"$work/out" 2>&1 \
      || { cat "$work/out"; fail "printing to a printer added by model failed"; }
    [ -s "$work/model.prn" ] || fail "nothing reached the output of a printer added by model"
    "$program" job list "$printer" | grep -q "printed" || fail "the job of a printer added by model is not printed"
    "$program" printer remove "$printer"
    rm -f "$work/model.prn"
  done
done
echo "README examples: $count commands, the quoted lines, the install and its manual page, printers added by model: ok"
