#!/usr/bin/env python3
"""The layering check on a planted tree: the base source's include of the top folder's header is
named; its header's include that both folders hold, its unknown and system includes, its test's
include of the top folder and the top folder's includes are not."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PLANTED = os.path.join(HERE, "tests", "planted")


def run(root, layers):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("# lowest first\n" + "\n".join(layers) + "\n")
    try:
        return subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), root, f.name],
            capture_output=True, text=True, timeout=120)
    finally:
        os.unlink(f.name)


def main():
    failures = []
    upward = run(PLANTED, ["base", "top"])
    lines = [l for l in upward.stdout.splitlines() if l.startswith("  ")]
    if upward.returncode != 1 or lines != ["  base/src/Base.cpp: top/Top.h (top)"]:
        failures.append(f"base below top: exit {upward.returncode}, {lines}")
    # The other way round, the top folder's includes of base/ are the upward ones.
    reversed_ = run(PLANTED, ["top", "base"])
    lines = sorted(l.strip() for l in reversed_.stdout.splitlines() if l.startswith("  "))
    if reversed_.returncode != 1 or lines != ["top/include/top/Top.h: base/Base.h (base)"]:
        failures.append(f"top below base: exit {reversed_.returncode}, {lines}")
    twice = run(PLANTED, ["base", "base"])
    if twice.returncode == 0:
        failures.append("a folder listed twice passed")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
