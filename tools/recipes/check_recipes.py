#!/usr/bin/env python3
"""Checks that the recipes of docs/CHANGING.md still name real files that hold their facts.

Each recipe is a "## " section with an "Example:" line. Every file or folder a step names in
backticks must exist and hold the step's fact for it: the first name in backticks that follows the
path (or the run of paths written together, `A.h`, `A.cpp`: ...) before the next path of the step,
searched as it is written (case counts, as grep's does); a step that gives no name after the path
stands for the example, searched in any case. A bare file name (`Strategies.cpp`) or a top folder
(`docproc/`) is neither: a file to check is written from the repository's top. A folder holds a fact when a file below it holds it
or a file's path below it contains it. A `<placeholder>` in a fact stands for any text; a path with
a placeholder is skipped, a wildcard is expanded and every match checked. A file that is not text
(a golden picture) only has to exist. Prints each stale entry and exits 1 if there is one;
`--list` prints each path with the fact it is checked for.

Usage: check_recipes.py [DOC] [--root DIR] [--list]
"""
import argparse
import glob
import os
import re
import sys

TICKED = re.compile(r"`([^`]+)`")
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
            pending = []  # paths written together, waiting for the name that follows them
            for token in tokens:
                if is_path(token):
                    pending.append(token)
                elif token.endswith("/") or token.startswith(".") or FILE.match(token):
                    continue  # a top folder or a bare file name: neither a path nor a fact
                elif pending:
                    entries += [(path, token) for path in pending]
                    pending = []
            entries += [(path, None) for path in pending]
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
    return data.decode("utf-8", errors="replace")


def pattern_of(fact):
    """The fact as a search: a `<placeholder>` stands for any text on one line."""
    parts = re.split(r"<[^<>]+>", fact)
    return re.compile(r"[^\n]*?".join(re.escape(p) for p in parts))


def holds(path, fact, example):
    """True when a text file at or below `path` holds the fact (the example, in any case, where
    the step gives no fact); a path with no text file (a picture) holds whatever it is."""
    if fact is None:
        search = re.compile(re.escape(example.lower()))
        fold = str.lower
    else:
        search = pattern_of(fact)
        fold = str
    files = [path]
    if os.path.isdir(path):
        files = [os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs]
        if any(search.search(fold(os.path.relpath(f, path))) for f in files):
            return True
    texts = [t for t in (text_of(name) for name in files) if t is not None]
    if not texts:
        return True
    return any(search.search(fold(text)) for text in texts)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("doc", nargs="?", default="docs/CHANGING.md")
    parser.add_argument("--root", default=".")
    parser.add_argument("--list", action="store_true", help="print each path with its fact")
    args = parser.parse_args()
    with open(args.doc, encoding="utf-8") as f:
        text = f.read()
    stale = []
    checked = 0
    for title, examples, entries in recipes(text):
        if not examples:
            stale.append(f"{title}: the Example line names no example in backticks")
            continue
        for path, fact in entries:
            if args.list:
                print(f"{title}: {path} -> {fact if fact is not None else examples[0] + ' (the example)'}")
            if "<" in path:
                continue
            full = os.path.join(args.root, path)
            matches = sorted(glob.glob(full)) if any(c in path for c in "*?[") else [full]
            if not matches or not all(os.path.exists(m) for m in matches):
                stale.append(f"{title}: `{path}` does not exist")
                continue
            for match in matches:
                checked += 1
                if not holds(match, fact, examples[0]):
                    shown = os.path.relpath(match, args.root)
                    wanted = f"`{fact}`" if fact is not None else f"the example `{examples[0]}`"
                    stale.append(f"{title}: `{shown}` does not hold {wanted}")
    for line in stale:
        print(f"recipes: {line}", file=sys.stderr)
    if stale:
        print(f"recipes: {len(stale)} stale entries in {args.doc} (mend the list with the change)", file=sys.stderr)
        return 1
    print(f"recipes: {checked} files named by {args.doc} hold their steps' facts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
