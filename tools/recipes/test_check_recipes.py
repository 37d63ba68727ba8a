#!/usr/bin/env python3
"""The recipe check on small planted documents and on the project's own docs/CHANGING.md."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_recipes.py")
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))


def run(doc, root):
    return subprocess.run([sys.executable, CHECK, doc, "--root", root], capture_output=True, text=True)


class RecipeCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        os.makedirs(os.path.join(self.root, "src/widgets"))
        with open(os.path.join(self.root, "src/widgets/Knob.cpp"), "w") as f:
            f.write("void MakeKnob() {}\n")
        with open(os.path.join(self.root, "src/widgets/Table.inc"), "w") as f:
            f.write("ROW(kDial, L\"dial\")\n")

    def tearDown(self):
        self.dir.cleanup()

    def check(self, body):
        doc = os.path.join(self.root, "CHANGING.md")
        with open(doc, "w") as f:
            f.write("# Changes\n\n## A new widget\n\nExample: `knob`.\n\n" + body)
        return run(doc, self.root)

    def test_planted_cases(self):
        cases = [
            ("a step without a fact stands for the example", "1. `src/widgets/Knob.cpp`: the maker.\n", 0, ""),
            ("a file that is gone", "1. `src/widgets/Gone.cpp`: the maker.\n", 1, "`src/widgets/Gone.cpp` does not exist"),
            ("a file that no longer holds the example", "1. `src/widgets/Table.inc`: the row.\n", 1,
             "`src/widgets/Table.inc` does not hold the example `knob`"),
            ("the fact its step gives", "1. `src/widgets/Table.inc`: the row (`kDial`).\n", 0, ""),
            ("another name of the step does not stand in for the fact",
             "1. `src/widgets/Table.inc`: the knob's row (`kKnob`, beside `kDial`).\n", 1,
             "`src/widgets/Table.inc` does not hold `kKnob`"),
            ("a fact is searched as it is written", "1. `src/widgets/Knob.cpp`: the maker (`MakeKNOB`).\n", 1,
             "does not hold `MakeKNOB`"),
            ("paths written together share the fact after them",
             "1. `src/widgets/Table.inc`, `src/widgets/Knob.cpp`: the row (`kDial`).\n", 1,
             "`src/widgets/Knob.cpp` does not hold `kDial`"),
            ("each path has the fact that follows it",
             "1. `src/widgets/Table.inc` (`kDial`) and `src/widgets/Knob.cpp` (`MakeKnob`).\n", 0, ""),
            ("a placeholder in a fact stands for any text", "1. `src/widgets/Table.inc`: `ROW(<name>, L\"dial\")`.\n", 0, ""),
            ("a bare file name is not a fact", "1. `src/widgets/Knob.cpp` (made into `Knob.o`): `MakeKnob`.\n", 0, ""),
            ("a folder holds what a file below it holds", "1. `src/widgets/`: the row (`kDial`).\n", 0, ""),
            ("a placeholder path is not checked", "1. `src/<Family>/X.cpp`.\n", 0, ""),
        ]
        for what, body, status, message in cases:
            with self.subTest(what):
                result = self.check(body)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)

    def test_the_projects_recipes_hold(self):
        result = run(os.path.join(ROOT, "docs", "CHANGING.md"), ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
