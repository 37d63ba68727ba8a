#!/usr/bin/python3
"""Runs the wiring list over a small planted tree and checks what it finds and what it leaves."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "wiring.py")
CHECK = os.path.join(HERE, "..", "check.sh")
FIXTURE = os.path.join(HERE, "fixture")
UNITS = ["lib/Widget.cpp", "app/Main.cpp", "lib/tests/WidgetTests.cpp"]

CONNECT = "fx::Widget::Connect(std::function<void ()>, fx::Listener *, int)"
RUN = "fx::Run(fx::Base &, fx::Sink &)"
ATTACH = "fx::Widget::Attach(fx::Widget *, bool, int)"
# (kind, key, listed?, what the row shows)
CASES = [
    ("uncalled", "fx::Widget::OnlyTests()", True, "a product function only a test calls"),
    ("uncalled", "fx::Widget::Nobody()", True, "a product function nothing calls"),
    ("uncalled", "fx::Widget::Unused(T)", True, "a member template never instantiated"),
    ("uncalled", "fx::Base::Scale(int)", True, "a virtual nobody calls"),
    ("uncalled", "fx::Impl::Scale(int)", True, "the override of a virtual nobody calls"),
    ("uncalled", "fx::Widget::Count()", False, "an accessor: one statement that calls nothing"),
    ("uncalled", "fx::Widget::Used()", False, "called from product code"),
    ("uncalled", "fx::AddressTaken()", False, "its address is passed on"),
    ("uncalled", "fx::InTable()", False, "it sits in a table"),
    ("uncalled", "fx::ThroughMacro()", False, "a macro calls it"),
    ("uncalled", "fx::ColourLookup()", False, "a macro wrote it from a pasted name"),
    ("uncalled", "fx::Impl::Work()", False, "overrides a virtual called through the base"),
    ("uncalled", "fx::Printer::OnEvent(int)", False, "overrides a pure virtual called through the interface"),
    ("uncalled", "fx::Doubled::Work()", False, "overrides a virtual of a dependent base"),
    ("uncalled", "fx::Widget::Twice(T)", False, "a template instantiated by its caller"),
    ("uncalled", "fx::Widget::Dependent()", False, "called from a template body through a dependent name"),
    ("uncalled", "fx::(anonymous)::Helper()", False, "a file-local function its file calls"),
    ("uncalled", "fx_exported_entry()", False, "an extern \"C\" export"),
    ("uncalled", "fx::(anonymous)::OnLoad()", False, "the loader runs it"),
    ("uncalled", "fx::Register(void (*)())", False, "called"),
    ("null-callback", RUN + " -> " + CONNECT + " [onClick]", True, "an empty std::function as a callback"),
    ("null-callback", RUN + " -> " + CONNECT + " [listener]", True, "nullptr as a listener"),
    ("null-callback", RUN + " -> fx::Widget::SetHandler(void (*)(int)) [handler]", True,
     "NULL through a macro as a function pointer"),
    ("null-callback", RUN + " -> " + CONNECT + " [count]", False, "0 for a parameter that is no callback"),
    ("empty-virtual", "fx::Listener::Unhooked()", True, "an empty hook nobody overrides"),
    ("empty-virtual", "fx::Sink::Flush()", True, "a pure virtual whose every override is empty"),
    ("empty-virtual", "fx::Base::NeverCalled()", True, "every body returns the same default"),
    ("empty-virtual", "fx::Base::Kind()", False, "the overrides return different values"),
    ("empty-virtual", "fx::Base::Work()", False, "its override does work"),
    ("empty-virtual", "fx::Listener::OnEvent(int)", False, "its override stores the code"),
    ("empty-virtual", "fx::IQueue::Push(const T &)", False, "its override in a class template does work"),
    ("constant-argument", ATTACH + " [parent]", True, "a pointer every call passes as null"),
    ("constant-argument", ATTACH + " [visible]", True, "a flag always true, once spelled and once by its default"),
    ("constant-argument", ATTACH + " [depth]", False, "one call passes another value than the default"),
    ("constant-argument", "fx::Widget::Resize(int, bool) [keep]", False, "the default fills it where no call varies it"
     " but one call passes true"),
    ("constant-argument", "fx::Widget::Resize(int, bool) [width]", False, "a value that varies"),
    ("constant-argument", "fx::Widget::Paint(fx::Colour, int) [colour]", True, "always the same enumerator"),
    ("constant-argument", "fx::Widget::Paint(fx::Colour, int) [layers]", True, "always the same named constant"),
    ("constant-argument", "fx::Panel::Panel(fx::Listener *) [warning]", True, "null through make_unique"),
    ("constant-argument", "fx::Stepped(int) [step]", False, "its address is taken: callers unknown"),
    ("constant-argument", "fx::Named(const char *) [name]", False,
     "a file-local constant of one name and another value in each calling file"),
    ("constant-argument", "fx::Shape::Shape(fx::Listener *) [owner]", False,
     "null at its one direct call, another value through a derived class's inherited constructor"),
]


def write_commands(root, build, units):
    commands = [{"directory": build, "file": os.path.join(root, u),
                 "command": "clang++ -std=c++20 -I%s/lib -o %d.o -c %s" % (root, i, os.path.join(root, u))}
                for i, u in enumerate(units)]
    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump(commands, f)


def run_tool(root, build, cache=None):
    args = [sys.executable, TOOL, "--root", root, "--build", build, "--jobs", "2"]
    if cache:
        args += ["--cache", cache]
    return subprocess.run(args, capture_output=True, text=True)


def entries(output):
    found = {}
    for line in output.splitlines():
        kind, key, where, detail = line.split("\t")
        found[(kind, key)] = (where, detail)
    return found


class PlantedTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = tempfile.mkdtemp()
        write_commands(FIXTURE, cls.build, UNITS)
        cls.cache = os.path.join(cls.build, "cache")
        cls.result = run_tool(FIXTURE, cls.build, cls.cache)
        cls.found = entries(cls.result.stdout)

    def test_planted_cases(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        for kind, key, listed, why in CASES:
            with self.subTest(key=key, kind=kind, why=why):
                self.assertEqual((kind, key) in self.found, listed, "\n" + self.result.stdout)

    def test_constant_argument_detail(self):
        self.assertEqual(self.found[("constant-argument", ATTACH + " [parent]")], ("lib/Widget.h:110", "2 calls, nullptr"))
        self.assertEqual(self.found[("constant-argument", "fx::Widget::Paint(fx::Colour, int) [layers]")][1],
                         "2 calls, fx::kLayers")

    def test_test_only_callers_are_told_apart(self):
        self.assertEqual(self.found[("uncalled", "fx::Widget::OnlyTests()")], ("lib/Widget.cpp:12", "tests"))
        self.assertEqual(self.found[("uncalled", "fx::Widget::Nobody()")], ("lib/Widget.cpp:13", "none"))

    def test_cached_run_gives_the_same_list_and_an_edit_is_seen(self):
        again = run_tool(FIXTURE, self.build, self.cache)
        self.assertEqual(again.stdout, self.result.stdout)
        # A copy of the tree in which the test-only function gets a product caller.
        root = tempfile.mkdtemp()
        subprocess.run(["cp", "-r", FIXTURE + "/.", root], check=True)
        build = tempfile.mkdtemp()
        write_commands(root, build, UNITS)
        cache = os.path.join(build, "cache")
        self.assertIn(("uncalled", "fx::Widget::OnlyTests()"), entries(run_tool(root, build, cache).stdout))
        with open(os.path.join(root, "app/Main.cpp"), "a") as f:
            f.write("void Extra() { fx::Widget w; w.OnlyTests(); }\n")
        edited = entries(run_tool(root, build, cache).stdout)
        self.assertNotIn(("uncalled", "fx::Widget::OnlyTests()"), edited)
        self.assertIn(("uncalled", "Extra()"), edited)

    def test_a_unit_that_does_not_compile_fails_the_run(self):
        root = tempfile.mkdtemp()
        with open(os.path.join(root, "Broken.cpp"), "w") as f:
            f.write("void F() { undeclared(); }\n")
        build = tempfile.mkdtemp()
        write_commands(root, build, ["Broken.cpp"])
        result = run_tool(root, build)
        self.assertEqual(result.returncode, 2)
        self.assertIn("undeclared", result.stderr)


class Check(unittest.TestCase):
    """check.sh against expected lists written for the planted tree."""

    @classmethod
    def setUpClass(cls):
        cls.build = tempfile.mkdtemp()
        write_commands(FIXTURE, cls.build, UNITS)
        cls.found = entries(run_tool(FIXTURE, cls.build).stdout)

    def check(self, lines, *extra):
        expected = os.path.join(self.build, "expected.txt")
        with open(expected, "w") as f:
            f.write("# planted\n" + "".join(line + "\n" for line in lines))
        return subprocess.run(["bash", CHECK, "--root", FIXTURE, "--build", self.build, "--expected", expected,
                               "--jobs", "2", *extra], capture_output=True, text=True)

    def test_expected_list(self):
        every = ["%s %s | planted" % k for k in sorted(self.found)]
        def without(part):
            return [line for line in every if part not in line]

        rows = [
            # lines, extra arguments, exit code, text the output must hold
            (every, [], 0, "0 new, 0 no longer found"),
            (without("Nobody"), [], 1, "new entry, not in expected.txt: uncalled fx::Widget::Nobody()  at lib/Widget.cpp:13"),
            (without("OnlyTests"), [], 1, "new entry, not in expected.txt: uncalled fx::Widget::OnlyTests()  at lib/Widget.cpp:12"),
            (without("[listener]"), [], 1,
             "new entry, not in expected.txt: null-callback %s -> %s [listener]  at app/Main.cpp:31" % (RUN, CONNECT)),
            (without("[parent]"), [], 1,
             "new entry, not in expected.txt: constant-argument %s [parent]  at lib/Widget.h:110" % ATTACH),
            (every + ["uncalled fx::Gone() | mended"], [], 0, "no longer found (remove the line): uncalled fx::Gone()"),
            (every + ["uncalled fx::Gone() | mended"], ["--strict"], 1, "1 no longer found"),
            ([line.split(" | ")[0] if "Nobody" in line else line for line in every], [], 1, "no reason given"),
        ]
        for lines, extra, code, text in rows:
            with self.subTest(code=code, text=text):
                result = self.check(lines, *extra)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                self.assertIn(text, result.stdout)


if __name__ == "__main__":
    unittest.main()
