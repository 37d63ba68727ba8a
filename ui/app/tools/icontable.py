#!/usr/bin/env python3
"""Turns the icon table file into C++ rows: {L"key", id}, in the file's order.

Usage: icontable.py TABLE OUT.inc
Checks: every key starts with "icon.", is unique and differs from every other key in more than
letter case; every id is a 16-bit number; the offsets are "-" or digits 0 to 5.
"""
import sys


def read(path):
    rows = []
    seen = {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        parts = line.split()
        if len(parts) < 3:
            sys.exit(f"{path}:{number}: expected key, id and offsets")
        key, ident, offsets = parts[0], parts[1], parts[2:]
        if not key.startswith("icon."):
            sys.exit(f"{path}:{number}: key {key} does not start with icon.")
        if key.lower() in seen:
            sys.exit(f"{path}:{number}: key {key} repeats line {seen[key.lower()]} (letter case aside)")
        seen[key.lower()] = number
        value = int(ident)
        if not 0 < value < 65536:
            sys.exit(f"{path}:{number}: id {ident} is not a 16-bit id")
        if offsets != ["-"] and not all(o in "012345" and len(o) == 1 for o in offsets):
            sys.exit(f"{path}:{number}: offsets must be - or digits 0 to 5")
        rows.append((key, value, offsets))
    return rows


def main():
    table, out = sys.argv[1], sys.argv[2]
    rows = read(table)
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Generated from the icon table file; do not edit.\n")
        for key, value, offsets in rows:
            mask = 0 if offsets == ["-"] else sum(1 << int(o) for o in offsets)
            f.write(f'{{ L"{key}", {value}, 0x{mask:02x} }},\n')


if __name__ == "__main__":
    main()
