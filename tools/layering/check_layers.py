#!/usr/bin/env python3
"""Fails when a product file of a top folder includes a header that only a higher folder holds.

The layers file lists the folders, lowest first, one a line ('#' starts a comment). An include
with a folder part ("a/b.h", <a/b.h>) is looked up by its path among the headers of all listed
folders: held by the including folder or a lower one, it is fine; held only by higher ones, it is
named. Files under a tests, test, testsupport, bench or fuzz folder are not product files.

    check_layers.py ROOT LAYERS_FILE
"""
import os
import re
import sys

HEADER = re.compile(r"\.(h|hh|hpp|inc|def)$")
SOURCE = re.compile(r"\.(h|hh|hpp|inc|def|c|cc|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+/[^">]+)[">]')
NOT_PRODUCT = {"tests", "test", "testsupport", "bench", "fuzz"}


def read_layers(path):
    layers = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            name = line.split("#", 1)[0].strip()
            if name:
                if name in layers:
                    raise SystemExit(f"check_layers: {name} is listed twice")
                layers.append(name)
    return layers


def walk(root, folder):
    base = os.path.join(root, folder)
    if not os.path.isdir(base):
        raise SystemExit(f"check_layers: {base} is no folder")
    for here, dirs, files in os.walk(base):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            yield os.path.relpath(os.path.join(here, name), base)


def upward_includes(root, layers):
    rank = {folder: i for i, folder in enumerate(layers)}
    holders = {}
    files = {}
    for folder in layers:
        files[folder] = []
        for rel in walk(root, folder):
            parts = rel.split(os.sep)
            if HEADER.search(rel):
                for i in range(len(parts) - 1):
                    holders.setdefault("/".join(parts[i:]), set()).add(folder)
            if SOURCE.search(rel) and not NOT_PRODUCT.intersection(parts[:-1]):
                files[folder].append(rel)
    found = []
    for folder in layers:
        for rel in files[folder]:
            with open(os.path.join(root, folder, rel), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    owners = holders.get(m.group(1))
                    if not owners or min(rank[o] for o in owners) <= rank[folder]:
                        continue
                    above = ", ".join(sorted(owners, key=rank.get))
                    found.append(f"  {folder}/{rel}: {m.group(1)} ({above})")
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    layers = read_layers(argv[2])
    found = upward_includes(argv[1], layers)
    if found:
        print("Includes of headers only a higher folder holds:")
        print("\n".join(found))
        return 1
    print(f"check_layers: {len(layers)} folders, no include of a higher one")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
