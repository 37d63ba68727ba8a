#!/usr/bin/env python3
"""Checks that the recipes of docs/CHANGING.md still name real files that hold their example.

Each recipe is a "## " section with an "Example:" line. Every file or folder the recipe names in
backticks must exist and hold the example's name (any case), or a name that the same list item
gives it in backticks (`MakeMirror`, `isIkvModel`). Paths with a placeholder (`<Family>`) are
skipped; a wildcard is expanded and every match checked. Prints each stale entry and exits 1 if
there is one.

Usage: check_recipes.py [DOC] [--root DIR]
"""
import argparse
import glob
import os
import re
import sys

TICKED = re.compile(r"`([^`]+)`")
IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*(\(\))?$")
FILE = re.compile(r"^[A-Za-z0-9_.-]+\.[A-Za-z0-9]+$")


def is_path(token):
    """A path from the repository's top: at least two parts (`fuzz/` alone is a folder of the
    folder just named, not checked)."""
    if " " in token or token.startswith("-"):
        return False
    if token.endswith("/"):
        return "/" in token[:-1]
    return "/" in token and re.search(r"\.[A-Za-z0-9]+$", token) is not None


def recipes(text):
    """(title, example names, [(path, hint names)]) per recipe."""
    sections = re.split(r"^## ", text, flags=re.M)[1:]
    for section in sections:
        title, _, body = section.partition("\n")
        lines = body.splitlines()
        start = next((i for i, l in enumerate(lines) if l.startswith("Example:")), None)
        if start is None:
            continue
        # The example's paragraph, to its blank line.
        paragraph = []
        for line in lines[start:]:
            if not line.strip():
                break
            paragraph.append(line)
        examples = [t for t in TICKED.findall(" ".join(paragraph)) if not is_path(t)]
        # List items: a numbered line and the lines indented under it; other paragraphs alone.
        items, current = [], []
        for line in body.splitlines():
            if re.match(r"^\d+\. ", line) or not line.strip() or not line.startswith(" "):
                if current:
                    items.append(" ".join(current))
                current = [line] if line.strip() else []
            else:
                current.append(line.strip())
        if current:
            items.append(" ".join(current))
        entries = []
        for item in items:
            tokens = TICKED.findall(item)
            hints = [t.rstrip("()") for t in tokens if IDENT.match(t) or (FILE.match(t) and "/" not in t)]
            for token in tokens:
                if is_path(token):
                    entries.append((token, hints))
        yield title.strip(), examples, entries


def text_of(name):
    """The file's text in lower case, or None for a binary file (a picture, a library)."""
    try:
        with open(name, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if b"\0" in data[:8192]:
        return None
    return data.decode("utf-8", errors="replace").lower()


def holds(path, names):
    """True when a text file at or below `path` holds one of the names; a path with no text file
    (a picture) holds whatever it is."""
    lowered = [n.lower() for n in names]
    files = [path]
    if os.path.isdir(path):
        files = [os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs]
        # In a folder, a file or folder named after the example counts (a corpus folder `jfif`).
        if any(n in os.path.relpath(f, path).lower() for f in files for n in lowered):
            return True
    texts = [t for t in (text_of(name) for name in files) if t is not None]
    if not texts:
        return True
    return any(n in text for text in texts for n in lowered)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("doc", nargs="?", default="docs/CHANGING.md")
    parser.add_argument("--root", default=".")
    args = parser.parse_args()
    with open(args.doc, encoding="utf-8") as f:
        text = f.read()
    stale = []
    checked = 0
    for title, examples, entries in recipes(text):
        if not examples:
            stale.append(f"{title}: the Example line names no example in backticks")
            continue
        for path, hints in entries:
            if "<" in path:
                continue
            full = os.path.join(args.root, path)
            matches = sorted(glob.glob(full)) if any(c in path for c in "*?[") else [full]
            if not matches or not all(os.path.exists(m) for m in matches):
                stale.append(f"{title}: `{path}` does not exist")
                continue
            for match in matches:
                checked += 1
                if not holds(match, examples + hints):
                    shown = os.path.relpath(match, args.root)
                    stale.append(f"{title}: `{shown}` holds neither {', '.join(examples)} nor a name its step gives")
    for line in stale:
        print(f"recipes: {line}", file=sys.stderr)
    if stale:
        print(f"recipes: {len(stale)} stale entries in {args.doc} (mend the list with the change)", file=sys.stderr)
        return 1
    print(f"recipes: {checked} files named by {args.doc} hold their recipe's example")
    return 0


if __name__ == "__main__":
    sys.exit(main())
