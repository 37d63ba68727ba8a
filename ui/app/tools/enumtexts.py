#!/usr/bin/env python3
"""Writes the texts of the settings schema's enumerations as C++ rows, for the strategies'
value texts: {L"NAME", {L"T0", L"T1", ...}},

Usage: enumtexts.py SCHEMA_TABLE OUT.inc
"""
import shlex
import sys


def read(path):
    enums = []
    current = None
    in_class = False
    for line in open(path, encoding="utf-8"):
        tokens = shlex.split(line, comments=True)
        if not tokens:
            continue
        if current is not None:
            if tokens == ["}"]:
                enums.append(current)
                current = None
            else:
                number, text = int(tokens[0]), tokens[1]
                if number != len(current[1]):
                    sys.exit(f"{current[0]}: value {number} out of order")
                current[1].append(text)
            continue
        if tokens[0] == "class":
            in_class = True
        elif tokens[0] == "end":
            in_class = False
        elif tokens[0] == "enum" and not in_class:
            if tokens[-1] == "{":
                current = (tokens[1], [])
            else:
                enums.append((tokens[1], tokens[2:]))
    return enums


def main():
    enums = read(sys.argv[1])
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("// Generated from the settings schema table; do not edit.\n")
        for name, texts in enums:
            f.write('{ L"%s", { %s } },\n' % (name, ", ".join('L"%s"' % t for t in texts)))


if __name__ == "__main__":
    main()
