#!/usr/bin/env bash
# Checks that the lines of C and C++ sources changed since .clang-format came in follow it
# (git clang-format formats only the changed lines, so older hand-formatted code stays as it is).
#   check-format.sh        prints what would change and fails if anything would
#   check-format.sh --fix  formats those lines in the working tree
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format check: skipped (not a git checkout)"; exit 0
fi
base=$(git log --diff-filter=A --format=%H -1 -- .clang-format)
if [ -z "$base" ]; then
  echo "format check: skipped (.clang-format is not committed yet)"; exit 0
fi
args=(--binary clang-format --extensions c,cc,cpp,h,hpp "$base")
if [ "${1:-}" = --fix ]; then
  git clang-format --force "${args[@]}"
  exit 0
fi
out=$(git clang-format --diff "${args[@]}")
case "$out" in
  "no modified files to format"|"clang-format did not modify any files"|"")
    echo "format check: the lines changed since $(git rev-parse --short "$base") follow .clang-format" ;;
  *)
    printf '%s\n' "$out"
    echo "format check: the lines above do not follow .clang-format (scripts/check-format.sh --fix formats them)" >&2
    exit 1 ;;
esac
