// The compiler: code emitted per layer, error reports, modes, logging and the call parser.
#include "CompilerFixture.h"
#include "MachineFixture.h"

#include "../../framework/tests/CaptureLogger.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>

using namespace rzmu_test;

namespace {

using Code = std::vector<std::string>;

// Each row pairs a mode 1 source with the listing that follows the two boot instructions. Operands
// come before their operator, so the order of the lines shows precedence and grouping without
// running the code.
TEST(ExpressionLayer, EmitsPostfixCode)
{
    // Precedence differs from C: && and || share one level, read left to right, and bind tighter
    // than comparisons, so "1 < 2 && 3" emits and before lt. "-5" is one literal, while "- 5" is 5
    // followed by neg. In the selectwith row, counting from its first push as 0, both matching
    // arms jump back to address 3, whose jump of 17 leads to 20, the end.
    struct Row {
        const char* source;
        Code code;
    } rows[] = {
        { "1 + 2 * 3", { "push 1", "push 2", "push 3", "mul", "add" } },
        { "(1 + 2) * 3", { "push 1", "push 2", "add", "push 3", "mul" } },
        { "1 - 2 - 3", { "push 1", "push 2", "sub", "push 3", "sub" } },
        { "1 / 2 * 3", { "push 1", "push 2", "div", "push 3", "mul" } },
        { "1 == 2 != 3", { "push 1", "push 2", "eq", "push 3", "neq" } },
        { "1 < 2 && 3", { "push 1", "push 2", "push 3", "and", "lt" } },
        { "(1 < 2) && 3", { "push 1", "push 2", "lt", "push 3", "and" } },
        { "1 || 2 && 3", { "push 1", "push 2", "or", "push 3", "and" } },
        { "1 <= 2", { "push 1", "push 2", "lte" } },
        { "1 >= 2 > 3", { "push 1", "push 2", "gte", "push 3", "gt" } },
        { "-5", { "push -5" } },
        { "- 5", { "push 5", "neg" } },
        { "--5", { "push -5", "neg" } },
        { "+2", { "push 2" } },
        { "!true", { "push 1", "not" } },
        { "((7))", { "push 7" } },
        { "extern(\"a\")", { "push a", "push 0", "load" } },
        { "parameter(\"a\")", { "push a", "push 0", "load" } },
        { "property ( \"a\" ) [ 2 ]", { "push a", "push 2", "load" } },
        { "abs /* c */ (1)", { "push 1", "abs" } },
        { "sqrt(4.0)", { "push 4", "sqrt" } },
        { "exist(\"x\")", { "push x", "exist" } },
        { "typeof(1)", { "push 1", "type -1" } },
        { "string(1)", { "push 1", "type 3" } },
        { "int(1.5)", { "push 1.5", "type 0" } },
        { "\"a b\"", { "push a b" } },
        { "selectwith (1 ? < 0 : -1, == 0 : 0 : 1)",
            { "push 1", "dup", "jump off 2", "jump off 17", "push 0", "lt", "jz off 4", "adj -1",
                "push -1", "jump off -6", "dup", "push 0", "eq", "jz off 4", "adj -1", "push 0",
                "jump off -13", "dup", "adj -2", "push 1" } },
    };
    for (const auto& row : rows) {
        Compiled c = compile(1, row.source);
        // Doesn't stop the loop, so one failing row still lets the others report.
        EXPECT_TRUE(c.ok) << row.source << "\n" << c.output;
        EXPECT_EQ(code_of(c.info), row.code) << row.source;
    }
}

// An operator's instruction carries the position of the operator or function name, although it is
// emitted after its operands: abs stands at 2:9, its argument at 2:13. The tab before the 2
// advances to column 5.
TEST(ExpressionLayer, PositionsOfOperators)
{
    Compiled c = compile(1, "1 +\n\t2 * abs(3)");
    ASSERT_TRUE(c.ok);
    // push 1 (1,1), push 2 (2,5), push 3 (2,13), abs (2,9), mul (2,7), add (1,3)
    const std::pair<int, int> expected[] = { { 1, 1 }, { 2, 5 }, { 2, 13 }, { 2, 9 }, { 2, 7 }, { 1, 3 } };
    // Two boot instructions plus six for the expression. The assertion must stop the test on a
    // mismatch, since the loop indexes up to 7.
    ASSERT_EQ(c.info.code.size(), 8u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(c.info.code[i + 2].position().line, expected[i].first) << i;
        EXPECT_EQ(c.info.code[i + 2].position().column, expected[i].second) << i;
    }
}

// Function f(a) with the given body: the code between its adj and the closing push 0, ret 1.
Code body_code(const std::string& body, const std::string& before = "")
{
    // Mode 3 compiles functions. before is put in front of f, so declarations in it are visible to
    // the body, but they also move f's address.
    Compiled c = compile(3, before + "function f(a) {" + body + "}");
    EXPECT_TRUE(c.ok) << body << "\n" << c.output;
    const function_info* f = c.info.functions.find("f");
    // Returns a marker line so that the caller's comparison fails with a readable text instead of
    // dereferencing null.
    if (!f)
        return { "no f" };
    // Starting one past the function's address leaves out the adj that reserves its locals.
    Code code = code_of(c.info, static_cast<std::size_t>(f->address()) + 1);
    EXPECT_GE(code.size(), 2u);
    // Removes the push 0 and ret 1 that end the function even when the body has its own return.
    code.resize(code.size() - 2);
    return code;
}

// With one argument, a lives in slot -3 and the first local in slot 0. A reference is two pushes,
// the slot or extern name and then an index, so reading a is push -3, push 0, load.
TEST(StatementLayer, EmitsCode)
{
    // Offsets count from the jump's own place. In "while (true) f(1);" the final jump of -5 goes
    // from 5 back to 0, the condition. "call 2" is f calling itself, since it follows the boot
    // code directly. Constants and enumerations emit nothing where they are declared; their values
    // appear as literals where they are used.
    struct Row {
        const char* body;
        Code code;
    } rows[] = {
        { "var x = 1;", { "push 0", "push 0", "push 1", "store" } },
        { "var { x = 1, y = x, }", { "push 0", "push 0", "push 1", "store", "push 1", "push 0",
                                       "push 0", "push 0", "load", "store" } },
        { "var { }", {} },
        { "var x = 1; x = 2;", { "push 0", "push 0", "push 1", "store", "push 0", "push 0",
                                   "push 2", "nop", "store" } },
        { "a += 2;", { "push -3", "push 0", "dupref", "load", "push 2", "add", "store" } },
        { "a /= 2;", { "push -3", "push 0", "dupref", "load", "push 2", "div", "store" } },
        { "extern(\"o\")[1] = a;", { "push o", "push 1", "push -3", "push 0", "load", "nop", "store" } },
        { "while (true) ;", { "push 1", "jz off 2", "jump off -2" } },
        { "while (true) f(1);", { "push 1", "jz off 5", "push 1", "call 2", "adj -1", "jump off -5" } },
        { "if (true) ;", { "push 1", "jz off 1" } },
        { "if (true) return 1; else ;", { "push 1", "jz off 4", "push 1", "ret 1", "jump off 1" } },
        { "if (true) ; else return 2;", { "push 1", "jz off 2", "jump off 3", "push 2", "ret 1" } },
        { "switch (1) { }", { "push 1", "jump off 2", "jump off 1", "adj -1" } },
        { "switch (1) { default: ; }", { "push 1", "jump off 2", "jump off 1", "adj -1" } },
        { "switch (1) { case == 1 : ; }", { "push 1", "jump off 2", "jump off 6", "dup", "push 1",
                                              "eq", "jz off 2", "jump off -5", "adj -1" } },
        { "throw(\"x\");", { "push x", "throw" } },
        { "f(1);", { "push 1", "call 2", "adj -1" } },
        { "return a;", { "push -3", "push 0", "load", "ret 1" } },
        { "{ ; { } }", {} },
        { "const c = 2; return c;", { "push 2", "ret 1" } },
        { "enum { A, B = 10, C } return C + A;", { "push 11", "push 0", "add", "ret 1" } },
        { "enum E { A = -1, B } return B;", { "push 0", "ret 1" } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(body_code(row.body), row.code) << row.body;
}

// The three positions of a compound assignment differ: the loading of the old value and the
// arithmetic belong to the operator, the store to the target. The operator and its right side are
// on separate lines so that a mix-up would show.
TEST(StatementLayer, AssignmentPositions)
{
    Compiled c = compile(3, "function f(a) {\n  a  -=\n 4 ;}");
    ASSERT_TRUE(c.ok) << c.output;
    // adj, push -3, push 0, dupref, load, push 4, sub, store
    const auto& code = c.info.code;
    // Indexes include the two boot instructions and the adj, so 5 is the fourth instruction after
    // the boot code.
    EXPECT_EQ(code[5].position().line, 2); // dupref at the operator
    EXPECT_EQ(code[5].position().column, 6);
    EXPECT_EQ(code[8].position().column, 6); // sub
    EXPECT_EQ(code[9].position().line, 2);   // store at the target
    EXPECT_EQ(code[9].position().column, 3);
}

// Covers the frame layout, the entry call and a real run. The stray semicolons between functions
// must be accepted without shifting any address.
TEST(FunctionLayer, FramesAndEntry)
{
    Compiled c = compile(3, "; function g() { var x = 1, y = 2, z = 3; } ;\n"
                            "function f(a, b, c) { var l = 0; }\nfunction main() { return g(); } ;");
    ASSERT_TRUE(c.ok) << c.output;
    // The pointers are looked up after compiling and used from the assertion on, so a missing
    // function has to end the test there.
    const function_info* g = c.info.functions.find("g");
    const function_info* f = c.info.functions.find("f");
    const function_info* m = c.info.functions.find("main");
    ASSERT_TRUE(g && f && m);
    // The boot code occupies addresses 0 and 1, so the first function starts at 2.
    EXPECT_EQ(g->address(), 2);
    // g has three locals and no arguments, so its adj reserves three slots.
    EXPECT_EQ(collapsed(c.info.code[2]), "adj 3");
    EXPECT_EQ(f->nb_args(), 3);
    // Arguments sit below the return and frame slots, the last one nearest: with three arguments
    // the first is at 0 - 3 - 2 = -5 and the last at 2 - 3 - 2 = -3. Locals count up from 0.
    EXPECT_EQ(*f->locals.find("a"), -5);
    EXPECT_EQ(*f->locals.find("b"), -4);
    EXPECT_EQ(*f->locals.find("c"), -3);
    EXPECT_EQ(*f->locals.find("@ret"), -2);
    EXPECT_EQ(*f->locals.find("@frame"), -1);
    EXPECT_EQ(*f->locals.find("l"), 0);
    // The call at address 0 is aimed at main, although main is the last function in the source.
    EXPECT_EQ(collapsed(c.info.code[0]), "call " + std::to_string(m->address()));

    // Without main the compile still succeeds and the boot call keeps target 0. An empty function
    // still gets adj 0 and a default result of 0.
    Compiled none = compile(3, "function f() { }");
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(code_of(none.info), (Code { "adj 0", "push 0", "ret 0" }));
    EXPECT_EQ(collapsed(none.info.code[0]), "call 0");

    // runs: main returns g's default 0, then a call with arguments
    Compiled run = compile(3, "function sub(a, b) { return a - b; } function main() { return sub(50, 8); }");
    ASSERT_TRUE(run.ok);
    // The machine comes from a factory, so the pointer needs the matching destroy function in
    // place of delete.
    std::unique_ptr<VirtualMachineInterface, void (*)(VirtualMachineInterface*)> vm(
        CreateVirtualMachine(&run.info.code, 4096), DestroyVirtualMachine);
    externs_map externs;
    operand_variant result;
    // 50 - 8 gives 42, whereas swapped arguments would give -42, so the run also proves the
    // argument order.
    ASSERT_TRUE(vm->Execute(0, &externs, &result)) << vm->GetError();
    EXPECT_EQ(value_text(result), "42");
}

// One mode 6 source with a pipeline, global constants, two processors and an enumeration. The
// pipeline comes first and names processors that are declared later, so its names can't be
// resolved while it is being read.
TEST(ScopedLayers, ProcessorsConstantsAndPipeline)
{
    std::atomic<int> discards { 0 };
    quorb_test::CaptureLogger logger(&discards);
    Compiled c = compile(6,
        "pipeline = B > A > X > A;\n"
        "const g = 1.5, t = true, s = \"s\";\n"
        "processor A { uuid = \"id-a\"; name = \"Alpha\"; const k = 7;\n"
        "  function input() { return k; } function output() { return g; } }\n"
        "processor B { ; ; }\n"
        "enum { E0, E1 };",
        &logger);
    ASSERT_TRUE(c.ok) << c.output;
    // The logger's discard count rises exactly once per compile.
    EXPECT_EQ(discards, 1);
    // Entries are indexes into processor_list in order of declaration: A is 0 and B is 1, so B > A
    // > X > A becomes 1, 0, 0. The unknown X is left out and doesn't fail the compile.
    EXPECT_EQ(c.info.pipeline, (std::vector<std::int32_t> { 1, 0, 0 }));
    ASSERT_EQ(c.info.processor_list.size(), 2u);
    const processor_info& a = c.info.processor_list[0];
    EXPECT_EQ(a.name(), "Alpha");
    EXPECT_EQ(a.id(), "id-a");
    // A nonzero address means the processor has the function. 0 can stand for "absent" because the
    // boot code is there and no function can start at it.
    EXPECT_NE(a.input, 0);
    EXPECT_NE(a.output, 0);
    EXPECT_EQ(a.enabler, 0);
    EXPECT_EQ(a.functions.find("input")->address(), a.input);
    // A processor's constants stay in its own table and don't reach the global one.
    EXPECT_NE(a.consts.find("k"), nullptr);
    EXPECT_EQ(c.info.consts.find("k"), nullptr);
    // shown() prefixes the kind, so a constant stored with the right value but the wrong type
    // fails too.
    EXPECT_EQ(shown(*c.info.consts.find("g")), "double:1.5");
    EXPECT_EQ(shown(*c.info.consts.find("t")), "bool:1");
    EXPECT_EQ(shown(*c.info.consts.find("s")), "string:s");
    EXPECT_EQ(shown(*c.info.consts.find("E1")), "int:1");
    // Searches all records instead of a fixed place, so other messages around this one don't
    // matter.
    bool logged = false;
    for (const auto& r : logger.records)
        logged |= r.text == "error: Processor symbol not found : X\n" && r.level == 0;
    EXPECT_TRUE(logged);

    // Mode 5 takes a single processor and no pipeline; here the enabler is the function that is
    // found.
    Compiled p = compile(5, "processor P { const k = 1; function enabler() { return k; } }");
    ASSERT_TRUE(p.ok) << p.output;
    EXPECT_NE(p.info.processor_list.at(0).enabler, 0);
    EXPECT_TRUE(compile(4, "enum { A }").ok);
    // Mode 4 takes one declaration, so the second enumeration is left over and fails the compile.
    EXPECT_FALSE(compile(4, "enum { A } enum { B }").ok);
}

// The constant rules: a function may not redeclare a visible constant, while the code
// generator itself keeps constants of inner scopes apart.
TEST(ScopedLayers, InnerScopeConstants)
{
    Compiled c = compile(3, "function f() { const a = 1; const a = 2; }");
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.output.find("expecting"), std::string::npos);

    // A function in a processor can read a global constant declared ahead of that processor.
    Compiled inner = compile(6, "pipeline = P; const a = 1; processor P { function f() { return a; } }");
    ASSERT_TRUE(inner.ok) << inner.output;
}

struct ErrorRow {
    int mode;
    const char* source;
    const char* report;
};

// The reports are compared in full, down to the blanks before the caret.
TEST(ErrorReports, LineColumnAndCaret)
{
    // One mistake can yield several reports, the innermost first: in "(1 && )" the missing operand
    // is reported at column 6, then the enclosing parenthesis at column 2, where its expression
    // should have begun.
    const ErrorRow rows[] = {
        { 1, "1 ==", "Error (1:5) : expecting <relational expression>\n1 ==\n    ^---\n" },
        { 1, "(1 && )", "Error (1:6) : expecting <additive-expression>\n(1 && )\n     ^---\n"
                        "Error (1:2) : expecting <expression>\n(1 && )\n ^---\n" },
        // the position is that of the next token: the missing element's parser skips first
        { 1, "sqrt 2", "Error (1:6) : expecting \"(\"\nsqrt 2\n     ^---\n" },
        { 3, "function f() {\n var x;\n}",
            "Error (2:7) : expecting \"=\"\n var x;\n      ^---\n" },
    };
    for (const auto& row : rows) {
        Compiled c = compile(row.mode, row.source);
        EXPECT_FALSE(c.ok) << row.source;
        // Compares the start of the output alone, since enclosing rules may add reports after the
        // listed ones.
        EXPECT_EQ(c.output.substr(0, std::string(row.report).size()), row.report) << row.source;
    }
}

// Pins down which rule gives up first and how the failure travels outwards, using the names the
// grammar rules were given. Renaming or restructuring a rule changes these texts.
TEST(ErrorReports, DeclarationLayers)
{
    // A name already taken shows up differently by place. If it is the first in a var list, no
    // definition matches and the whole alternative is expected. If it is the second, as in "var a
    // = 1, f = 2", the list ends after the first definition and a semicolon is expected at the
    // comma.
    struct Row {
        int mode;
        const char* source;
        std::vector<std::string> expecting; // the "expecting" parts of the reports, in order
    } rows[] = {
        { 6, "pipeline = A; // only\n", { "<datapath element>" } },
        { 6, "pipeline = A > ;", { "\";\"" } },
        { 6, "pipeline = A; processor A { }", { "<processor body>", "<datapath element>" } },
        { 6, "pipeline = A; processor A { ; } processor A { ; }",
            { "<new processor identifier>", "<eoi>" } },
        { 6, "pipeline = A; const a = 1; processor A { const a = 2; }",
            { "<alternative><constant block><const definition list>", "<processor body>", "<eoi>" } },
        { 3, "function f() { } function f() { }", { "<function identifier>" } },
        { 3, "function f(a) { } function g() { return f(); }",
            { "<semantic-predicate>", "<expression>", "\"}\"", "<function definition>" } },
        { 3, "function f() { var x = 1; x; }", { "<r-value>" } },
        { 3, "function f() { return; }", { "<expression>" } },
        { 3, "function f(a) { a + = 1; }", { "<r-value>" } },
        { 3, "function f(a) { a %= 1; }", { "<r-value>" } },
        { 3, "function f(a) { a == 1; }", { "<expression>", "\"}\"" } },
        { 3, "function f(a) { a = a = 1; }", { "\";\"" } },
        { 3, "function f() { var a = 1; var a = 2; }",
            { "<alternative><variable block><variable definitionlist>" } },
        { 3, "function f() { var a = 1, f = 2; }", { "\";\"" } },
        { 3, "function f() { if (1) }",
            { "<sequence><statement><expect_operator><sequence><iter_pos><'else'><statement>" } },
        { 3, "function f() { switch (1) { default: ; case == 1: ; } }", { "\"}\"" } },
        { 3, "function f() { enum E A }", { "<sequence>\"{\"<list><enum value>\",\"" } },
        { 1, "selectwith (1 ? : 1)", { "<sequence>\"?\"<iter_pos><list><selector>\",\"" } },
    };
    for (const auto& row : rows) {
        Compiled c = compile(row.mode, row.source);
        EXPECT_FALSE(c.ok) << row.source;
        std::vector<std::string> expecting;
        std::istringstream lines(c.output);
        std::string line;
        // Source lines and carets are in the output too, so a line counts only if it starts with
        // "Error (" and contains the expecting part.
        while (std::getline(lines, line)) {
            const auto at = line.find(" expecting ");
            // 11 is the length of " expecting " with both its blanks.
            if (line.rfind("Error (", 0) == 0 && at != std::string::npos)
                expecting.push_back(line.substr(at + 11));
        }
        ASSERT_FALSE(expecting.empty()) << row.source;
        // Cuts off reports beyond those listed in the row. With fewer reports than listed, the
        // lengths differ and the comparison fails.
        expecting.resize(std::min(expecting.size(), row.expecting.size()));
        EXPECT_EQ(expecting, row.expecting) << row.source << "\n" << c.output;
    }
}

// White space, comments, tabs and line ends as the position of the first token sees them.
TEST(Skipper, CommentsTabsAndLineEnds)
{
    struct Row {
        const char* source;
        bool ok;
        int line, column;
    } rows[] = {
        { "\t1", true, 1, 5 },
        { "  \t1", true, 1, 5 },
        { "    \t1", true, 1, 9 },
        { "\r\n1", true, 2, 1 },
        { "\r1", true, 2, 1 },
        { "\n\r1", true, 3, 1 },
        { "/* a\n b */ 1", true, 2, 7 },
        { "/**/1", true, 1, 5 },
        { "// c\r\n 1", true, 2, 2 },
        { "/* // */ 1 // x\n", true, 1, 10 },
        { "\v\f1", true, 1, 3 },
        { "/* /* */ 1", true, 1, 10 },
        { "/* \x01\xff */ 1", true, 1, 10 },
        { "1 // no line break", false, 0, 0 },
        { "1 /* open", false, 0, 0 },
        { "/* */ */ 1", false, 0, 0 },
        { "\xa0 1", false, 0, 0 },
    };
    for (const auto& row : rows) {
        Compiled c = compile(1, row.source);
        EXPECT_EQ(c.ok, row.ok) << row.source;
        // Refused sources carry zeros for line and column, which aren't compared. The size test
        // keeps index 2 within the code.
        if (row.ok && c.info.code.size() > 2) {
            EXPECT_EQ(c.info.code[2].position().line, row.line) << row.source;
            EXPECT_EQ(c.info.code[2].position().column, row.column) << row.source;
        }
    }
}

// Covers what reaches the logger. Its discard count must rise once on every path, including the
// early refusal of a mode.
TEST(Modes, LoggingAndInvalidModes)
{
    // Valid modes are 1 to 6. Any of these values is refused before anything is logged, so no
    // "Compiling" record appears.
    for (int mode : { 0, 7, -1 }) {
        std::atomic<int> discards { 0 };
        quorb_test::CaptureLogger logger(&discards);
        Compiled c = compile(mode, "1", &logger);
        EXPECT_FALSE(c.ok);
        EXPECT_TRUE(logger.records.empty());
        EXPECT_EQ(discards, 1);
    }
    // The first record names the grammar. Mode 5 shows the same name as mode 4 because the
    // processor layer leaves the name set by the layer below it. "var x = 1;" outside a function
    // raises an exception, which is logged between the opening record and the failure.
    struct Row {
        int mode;
        const char* source;
        bool ok;
        std::vector<std::string> log;
    } rows[] = {
        { 1, "1 + 2", true, { "\nCompiling expression--------------\n", " \nParsing succeeded\n" } },
        { 2, "; ;", true, { "\nCompiling statement--------------\n", " \nParsing succeeded\n" } },
        { 2, "var x = 1;", false, { "\nCompiling statement--------------\n",
                                     "Exception caught null_exception sent @ line 1 column 1",
                                     "\nParsing failed\n" } },
        { 3, "function main() { } // end\n", true, { "\nCompiling function--------------\n",
                                                    " \nParsing succeeded\n" } },
        { 3, "function main() { } x", false, { "\nCompiling function--------------\n",
                                               "\nParsing failed\n" } },
        { 4, ";", true, { "\nCompiling function,const or enum--------------\n", " \nParsing succeeded\n" } },
        { 5, "processor P { ; }", true,
            { "\nCompiling function,const or enum--------------\n", " \nParsing succeeded\n" } },
        { 6, " /* nothing */ ", false, { "\nCompiling datapath--------------\n", "\nParsing failed\n" } },
    };
    for (const auto& row : rows) {
        std::atomic<int> discards { 0 };
        quorb_test::CaptureLogger logger(&discards);
        Compiled c = compile(row.mode, row.source, &logger);
        EXPECT_EQ(c.ok, row.ok) << row.source << c.output;
        std::vector<std::string> texts;
        for (const auto& r : logger.records)
            texts.push_back(r.text);
        EXPECT_EQ(texts, row.log) << row.source;
        // Has to stop the test on a mismatch, because front() and back() below need a record to
        // exist.
        ASSERT_EQ(logger.records.size(), row.log.size());
        EXPECT_EQ(logger.records.front().level, 200);
        // The closing record has level 200 on success and 300 on failure; the opening one has 200
        // either way.
        EXPECT_EQ(logger.records.back().level, row.ok ? 200 : 300);
        EXPECT_EQ(logger.records.back().category, "RZMU compiler");
        EXPECT_EQ(discards, 1);
    }
}

// Uses the call parser to see literal values directly, without emitting code.
TEST(Literals, CallParserKindsAndValues)
{
    std::string name;
    std::vector<operand_variant> args;
    // Puts each literal form in one argument list. 010 is octal and gives 8, while 08 is decimal
    // 8. 0XFFFFFFFF wraps to -1, 15e0 is a double for its exponent alone, and NaN and infinity are
    // accepted in several spellings.
    ASSERT_TRUE(RZMUCompiler::ParseFunctionCall(
        "call_1 ( 010, 08, 0, 0x1F, 0XFFFFFFFF, 42, -7, 42.0, .5, 1e3, 15e0, true, false, "
        "\"a\\nb\", \"\\x\", \"  lead trail \", NaN, -inf, Infinity, nan(123) )",
        name, args));
    EXPECT_EQ(name, "call_1");
    std::vector<std::string> shown_args;
    for (const auto& a : args)
        shown_args.push_back(shown(a));
    EXPECT_EQ(shown_args,
        (std::vector<std::string> { "int:8", "int:8", "int:0", "int:31", "int:-1", "int:42", "int:-7",
            "double:42", "double:0.5", "double:1000", "double:15", "bool:1", "bool:0", "string:a\nb",
            "string:\\x", "string:lead trail ", "double:nan", "double:-inf", "double:inf", "double:nan" }));

    // Whole keywords and type names are refused as function names, longer names starting with them
    // are not, and case matters: "True" is free. 2147483648 is one more than a 32-bit integer
    // holds, so the call is rejected rather than wrapped.
    struct Row {
        const char* text;
        bool ok;
    } rows[] = { { "f()", true }, { "f", false }, { "f() x", false }, { "if()", false },
        { "iffy()", true }, { "integer()", true }, { "int()", false }, { "_x()", true },
        { "while_()", true }, { "True()", true }, { "f(2147483648)", false }, { "f(0x)", false },
        { "f(1,)", false }, { "f(1 2)", false }, { "f(\"open)", false } };
    for (const auto& row : rows) {
        // A fresh vector for each row, because the parser adds to what is already there.
        std::vector<operand_variant> values;
        EXPECT_EQ(RZMUCompiler::ParseFunctionCall(row.text, name, values), row.ok) << row.text;
    }
    // The second call appends to the first one's result, which leaves two values. A caller that
    // reuses the vector must clear it.
    std::vector<operand_variant> twice;
    ASSERT_TRUE(RZMUCompiler::ParseFunctionCall("f(1)", name, twice));
    ASSERT_TRUE(RZMUCompiler::ParseFunctionCall("g(2)", name, twice));
    EXPECT_EQ(twice.size(), 2u);
}

// Keywords end where a name character would go on; each id and extern keyword has its spellings.
TEST(Literals, KeywordSpellingsAndBoundaries)
{
    // All four spellings fill the same id field of the processor.
    for (const char* id : { "class", "uuid", "dll", "clsid" }) {
        Compiled c = compile(5, std::string("processor P { ") + id + " = \"x\"; function input() { return 1; } }");
        ASSERT_TRUE(c.ok) << id << "\n" << c.output;
        EXPECT_EQ(c.info.processor_list.at(0).id(), "x") << id;
    }
    // Compiles and also runs each spelling, so it is shown to read the extern value and not merely
    // to parse.
    for (const char* word : { "property", "parameter", "extern" }) {
        Compiled c = compile(3, std::string("function main() { return ") + word + "(\"v\")[0]; }");
        ASSERT_TRUE(c.ok) << word << "\n" << c.output;
        // The extern v holds a list with one string, which index 0 selects.
        externs_map externs { { "v", { std::string("read") } } };
        VirtualMachineInterface* vm = CreateVirtualMachine(&c.info.code, 64);
        // Starts as an integer, so a run that left the result alone couldn't pass for the expected
        // string.
        operand_variant result = std::int32_t { 0 };
        EXPECT_TRUE(vm->Execute(0, &externs, &result)) << word << ": " << vm->GetError();
        EXPECT_EQ(shown(result), "string:read") << word;
        DestroyVirtualMachine(vm);
    }
    // Names that begin with a keyword, a type or a builtin function are usable as variables, but
    // the bare keywords are not, including clsid, which is one of the id spellings.
    struct Row {
        const char* source;
        bool ok;
    } rows[] = {
        { "function main() { var whilex = 1; var while_ = 2; return whilex + while_; }", true },
        { "function main() { var integer = 1; var absolute = 2; return integer + absolute; }", true },
        { "function main() { var while = 1; return while; }", false },
        { "function main() { var clsid = 1; return clsid; }", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(compile(3, row.source).ok, row.ok) << row.source;

    // 0x with no hexadecimal digit: the report names the unsigned-integer rule.
    Compiled hex = compile(3, "function main() { return 0x; }");
    EXPECT_FALSE(hex.ok);
    EXPECT_NE(hex.output.find("expecting <unsigned-integer>"), std::string::npos) << hex.output;
}

// The double rule agrees with strtod within one unit in the last place.
TEST(Literals, DoublesAgreeWithStrtod)
{
    // The fixed seed makes each run produce the same sequence, so a failure can be repeated.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // The low end reaches subnormal numbers. At the high end the value stays below 10 * 10^307 =
    // 1e308, which is still finite.
    std::uniform_int_distribution<int> exponent(-320, 307);
    const char* formats[] = { "%.17e", "%.6e", "%.17g", "%.3f" };
    for (int i = 0; i < 2000; ++i) {
        char text[64];
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        // The formats take turns: long and short exponents, shortest style and fixed point. A
        // large value in fixed point has more than 63 digits and is cut by snprintf; the rest is
        // still a valid, smaller number.
        std::snprintf(text, sizeof text, formats[i % 4], value);
        std::string t = text;
        // Text without a dot or exponent would be read as an integer, and fetching a double from
        // that argument would throw. Cut fixed-point numbers end up here.
        if (t.find_first_of(".e") == std::string::npos)
            t += ".0";
        std::string name;
        std::vector<operand_variant> args;
        ASSERT_TRUE(RZMUCompiler::ParseFunctionCall("f(" + t + ")", name, args)) << t;
        const double ours = boost::get<double>(args.at(0));
        const double expected = std::strtod(t.c_str(), nullptr);
        // Accepts equality or a neighbouring double, stepping from either side towards the other.
        EXPECT_TRUE(ours == expected || std::nextafter(ours, expected) == expected
            || std::nextafter(expected, ours) == ours)
            << t << " gives " << ours << " against " << expected;
    }
}

} // namespace

namespace {

// Sources past the compiler's bounds are refused before parsing with an error that names the
// bound; sources just within them compile.
TEST(Bounds, NestingNamesAndSizeAreBounded)
{
    // Builds the long inputs, which would be unreadable if written out.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Which bound answers depends on length: 10,000 times "if(1)" is 50,000 characters, below
    // 65536, so the nesting bound speaks. 20,000 times "if (1) " is 140,000, so the size bound
    // does. The accepted rows with 200 brackets or a 300-character word have them inside strings
    // or comments, where they count neither as nesting nor as names.
    struct Row {
        const char* what;
        int mode;
        std::string source;
        const char* error; // empty: compiles
    } rows[] = {
        { "3,000 nested parentheses", 1, repeat("(", 3000) + "1" + repeat(")", 3000),
            "nesting deeper than 100 levels" },
        { "20,000 nested blocks", 3, "function f() { " + repeat("{", 20000) + repeat("}", 20000) + " }",
            "nesting deeper than 100 levels" },
        { "10,000 nested ifs", 3, "function f() { " + repeat("if(1)", 10000) + "; }",
            "nesting deeper than 100 levels" },
        { "20,000 nested ifs", 3, "function f() { " + repeat("if (1) ", 20000) + "; }",
            "the source is longer than 65536 bytes" },
        { "a 300-character name", 3, "function " + std::string(300, 'n') + "() { }",
            "a name is longer than 255 characters" },
        { "a 1,000,000-character name", 3, "function " + std::string(1000000, 'n') + "() { }",
            "the source is longer than 65536 bytes" },
        { "200,000 terms", 1, "1" + repeat(" + 1", 200000), "the source is longer than 65536 bytes" },
        { "90 nested parentheses", 1, repeat("(", 90) + "1" + repeat(")", 90), "" },
        { "a chain of 40 else-ifs", 3, "function f(x) { " + repeat("if (x == 1) return 1; else ", 40) + "return 0; }",
            "" },
        // The bound reads comments and strings as the parser does: a line comment ends at a lone
        // carriage return, and a string's text ends at a line break, with the closing quote after it.
        { "nesting after a comment ended by a carriage return", 1,
            "// deep\r" + repeat("(", 3000) + "1" + repeat(")", 3000), "nesting deeper than 100 levels" },
        { "nesting after a string broken by a line feed", 3,
            "function f() { var s = \"abc\n\"; return " + repeat("(", 3000) + "1" + repeat(")", 3000) + "; }",
            "nesting deeper than 100 levels" },
        { "nesting after a string opened by a comment over two lines", 3,
            "function f() { var s = \"/* \n */ x\"; return " + repeat("(", 3000) + "1" + repeat(")", 3000) + "; }",
            "nesting deeper than 100 levels" },
        { "nesting after a string that opens like a comment", 1,
            "\"/*\" * " + repeat("(", 3000) + "1" + repeat(")", 3000), "nesting deeper than 100 levels" },
        { "a string of brackets broken by a carriage return", 3,
            "function f() { var s = \"" + repeat("(", 200) + "\r\"; return s; }", "" },
        { "brackets and names inside strings and comments", 1,
            "\"" + repeat("(", 200) + "\" + 1 // " + repeat("{", 200) + "\n/* " + std::string(300, 'n') + " */", "" },
    };
    for (const Row& row : rows) {
        const Compiled c = compile(row.mode, row.source);
        // An empty error text marks a source that must compile.
        if (*row.error) {
            EXPECT_FALSE(c.ok) << row.what;
            // The searched text begins with the end of the position prefix, so the bound's message
            // must directly follow the line and column. The failure output is cut to 300
            // characters because these sources can be huge.
            EXPECT_NE(c.output.find(std::string(") : ") + row.error), std::string::npos) << row.what << "\n" << c.output.substr(0, 300);
        } else {
            EXPECT_TRUE(c.ok) << row.what << "\n" << c.output.substr(0, 300);
        }
    }
}

} // namespace
