// Instruction records, the opcode table, listing lines, and the control, memory and extern
// instructions.
#include "MachineFixture.h"

#include "../../framework/tests/CaptureLogger.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rzmu_test;

namespace {

// Such a code still builds a usable instruction: it becomes opcode 0, leaves the operand 9 out of
// its listing, survives copying and, when executed, moves IP from 0 to 1 without touching the
// stack.
TEST(Instruction, OpcodesWithoutOperationAreNops)
{
    for (std::uint32_t code : { 6u, 59u, 1000u, static_cast<std::uint32_t>(-1), 20u, 45u }) {
        instruction i({ 1, 1 }, code, 9);
        EXPECT_EQ(i.operation()->opcode, 0u) << code;
        EXPECT_EQ(i.listing(0, false), "   0 nop             ") << code;
        instruction copy(i);
        EXPECT_EQ(copy.operation()->opcode, 0u);
        Bench b;
        i.execute(b.r, b.memory);
        EXPECT_EQ(b.r.IP, 1);
        EXPECT_EQ(b.r.SP, 1);
    }
    // The mnemonic table is separate from the operations: 6 has a name although it executes as a
    // nop, while 1000 falls back to the nop text.
    EXPECT_STREQ(mnemonic_pattern(6), "mod             ");
    EXPECT_STREQ(mnemonic_pattern(1000), "nop             ");
}

TEST(Instruction, CopiesAreDeepAndBackPatching)
{
    instruction push({ 2, 3 }, push_code, operand_variant(std::string("abc")));
    instruction copy(push);
    // Writing through the copy must not reach push, since each instruction has its own operation.
    // The assignment below then replaces xyz with a separate copy of abc.
    boost::get<std::string>(copy.operation()->argument) = "xyz";
    EXPECT_EQ(boost::get<std::string>(push.operation()->argument), "abc");
    EXPECT_EQ(copy.position().line, 2);
    EXPECT_EQ(copy.position().column, 3);
    copy = push;
    EXPECT_EQ(boost::get<std::string>(copy.operation()->argument), "abc");
    EXPECT_NE(copy.operation(), push.operation());

    // Patching may change the operand's type, here from string to int. add_to_operand adds to an
    // int already there, 3 + 2 = 5, so it throws on a double and leaves 1.5 in place.
    push.set_operand(5);
    EXPECT_EQ(push.operation()->argument, argument_variant(std::int32_t(5)));
    instruction jump({ 0, 0 }, jump_code, 3);
    jump.add_to_operand(2);
    EXPECT_EQ(jump.operation()->argument, argument_variant(std::int32_t(5)));
    instruction dbl({ 0, 0 }, push_code, operand_variant(1.5));
    EXPECT_THROW(dbl.add_to_operand(2), boost::bad_get);
    EXPECT_EQ(dbl.operation()->argument, argument_variant(1.5));
}

TEST(Instruction, ListingLines)
{
    // The position flag controls both the (line, column) prefix and the trailing newline. The
    // index is padded to four characters but not cut, so 10000 takes five and shifts the rest.
    struct Row {
        instruction ins;
        std::uint32_t index;
        bool position;
        std::string expected;
    } rows[] = {
        { { { 12, 5 }, push_code, 7 }, 3, true, "(  12,  5)    3 push   7        \n" },
        { { { 12, 5 }, push_code, 7 }, 3, false, "   3 push   7        " },
        { { { 1, 1 }, nop_code }, 0, true, "(   1,  1)    0 nop             \n" },
        { { { 1, 1 }, push_code, operand_variant(true) }, 1, false, "   1 push   1        " },
        { { { 1, 1 }, push_code, operand_variant(std::string("abcdef")) }, 1, false,
            "   1 push   abcdef     " },
        { { { 1, 1 }, jumpif_code, -4 }, 10, false, "  10 jz     off -4   " },
        { { { 1, 1 }, throw_code }, 10, false, "  10 throw\t        " },
        { { { -1, 0 }, warn_code }, 10000, true, "(  -1,  0) 10000 warn         \n" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.ins.listing(row.index, row.position), row.expected);

    quorb_test::CaptureLogger logger;
    rows[0].ins.print(&logger, 3, true);
    ASSERT_EQ(logger.records.size(), 1u);
    EXPECT_EQ(logger.records[0].category, "Machine opcode");
    EXPECT_EQ(logger.records[0].text, rows[0].expected);
}

TEST(ControlInstructions, FrameAddressing)
{
    Bench b;
    // With FP at 5, address -3 means cell 5 - 3 = 2. load pops address and index and pushes the
    // value, so SP goes 6, 8, 7.
    b.r.FP = 5;
    b.r.SP = 6;
    b.memory.cells[2] = std::string("two");
    b.push(-3);
    b.push(0);
    b.exec(load_code);
    EXPECT_EQ(shown(b.top()), "string:two");
    EXPECT_EQ(b.r.SP, 7);

    // Adding FP 5 gives the cell: -5 is cell 0, which counts as null, -6 is cell -1, and 11 is
    // cell 16, one past the last of the 16 cells.
    struct Row {
        std::int32_t address;
        const char* expected;
    } rows[] = { { -5, "Null address" }, { -6, "Heap underflow access @ -1" },
        { 11, "Heap overlow access @ 16" } };
    for (const auto& row : rows) {
        for (std::uint32_t code : { load_code, store_code }) {
            Bench c;
            c.r.FP = 5;
            c.r.SP = 6;
            c.push(row.address);
            c.push(0);
            if (code == store_code)
                c.push(1);
            EXPECT_EQ(error_of([&] { c.exec(code); }), row.expected) << row.address;
        }
    }
    // store into the frame, then read it back
    b.push(2);
    b.push(0);
    b.push(42);
    b.exec(store_code);
    // Cell 7 = FP 5 + 2 is also where the address operand was pushed. With all three operands
    // popped SP is 7 again, so the next push overwrites the 42.
    EXPECT_EQ(shown(b.cell(7)), "int:42");
    EXPECT_EQ(b.r.SP, 7);
    // an address that is a double is its own value
    b.push(2.5);
    b.push(0);
    b.exec(load_code);
    EXPECT_EQ(shown(b.top()), "double:2.5");
}

TEST(ControlInstructions, Externs)
{
    Bench b;
    // A string address names an extern instead of a cell. Storing at index 2 creates the missing
    // array and fills the skipped elements with int 0, giving 0, 0, 7.
    b.push(std::string("out"));
    b.push(2);
    b.push(7);
    b.exec(store_code);
    ASSERT_EQ(b.externs["out"].size(), 3u);
    EXPECT_EQ(shown(b.externs["out"][0]), "int:0");
    EXPECT_EQ(shown(b.externs["out"][2]), "int:7");
    EXPECT_EQ(b.r.SP, 1);

    b.push(std::string("out"));
    b.exec(exist_code);
    EXPECT_EQ(shown(b.top()), "bool:1");
    // exist leaves its answer on the stack, so SP is put back by hand.
    b.r.SP = 1;
    b.push(std::string("out"));
    b.exec(undef_code);
    EXPECT_EQ(b.externs.count("out"), 0u);
    b.push(std::string("out"));
    b.push(0);
    EXPECT_EQ(error_of([&] { b.exec(load_code); }),
        "Unknown extern/property/parameter read access ('out')");

    // Reading does not grow an array, so index 1 fails with one element. A store with a negative
    // index is refused without creating the extern, so new stays absent.
    b.externs["one"] = { 1 };
    b.r.SP = 1;
    b.push(std::string("one"));
    b.push(1);
    EXPECT_EQ(error_of([&] { b.exec(load_code); }), "Invalid array index 1");
    b.r.SP = 1;
    b.push(std::string("new"));
    b.push(-1);
    b.push(3);
    EXPECT_EQ(error_of([&] { b.exec(store_code); }), "Invalid array index -1");
    EXPECT_EQ(b.externs.count("new"), 0u);
    // the index must be an int
    b.r.SP = 1;
    b.push(std::string("one"));
    b.push(1.0);
    EXPECT_EQ(error_of([&] { b.exec(load_code); }),
        "Invalid operand type boost::bad_get: failed value get using boost::get");
}

TEST(ControlInstructions, CallAndReturn)
{
    Bench b;
    // call stores the return address 7 + 1 = 8 in cell 4 and the old FP in cell 5, then sets FP to
    // the new SP, 6. ret 2 restores IP and FP, drops the argument cells 2 and 3 and puts the
    // result in cell 2, hence SP 3.
    b.r.IP = 7;
    b.r.SP = 4;
    b.r.FP = 1;
    b.exec(call_code, 100);
    EXPECT_EQ(shown(b.cell(4)), "int:8");
    EXPECT_EQ(shown(b.cell(5)), "int:1");
    EXPECT_EQ(b.r.IP, 100);
    EXPECT_EQ(b.r.SP, 6);
    EXPECT_EQ(b.r.FP, 6);
    b.push(std::string("result"));
    b.exec(ret_code, 2);
    EXPECT_EQ(b.r.IP, 8);
    EXPECT_EQ(b.r.FP, 1);
    EXPECT_EQ(shown(b.cell(2)), "string:result");
    EXPECT_EQ(b.r.SP, 3);
}

TEST(ControlInstructions, JumpsAndStackMoves)
{
    for (bool condition : { true, false }) {
        Bench b;
        // The jump is taken on false and counts from the instruction itself: 10 + 5 = 15. The
        // condition is popped either way and must be a bool; the int 1 below is refused.
        b.r.IP = 10;
        b.push(condition);
        b.exec(jumpif_code, 5);
        EXPECT_EQ(b.r.IP, condition ? 11 : 15);
        EXPECT_EQ(b.r.SP, 1);
    }
    Bench b;
    b.push(1);
    EXPECT_EQ(error_of([&] { b.exec(jumpif_code, 5); }),
        "Invalid operand type boost::bad_get: failed value get using boost::get");
    Bench d;
    EXPECT_EQ(error_of([&] { d.exec(dupref_code); }), "Stack underflow access @ 2");
    d.push(std::string("a"));
    d.push(3);
    d.exec(dupref_code);
    EXPECT_EQ(d.r.SP, 5);
    EXPECT_EQ(shown(d.cell(3)), "string:a");
    EXPECT_EQ(shown(d.cell(4)), "int:3");
    d.exec(dup_code);
    EXPECT_EQ(shown(d.cell(5)), "int:3");
    d.exec(adj_code, -5);
    EXPECT_EQ(d.r.SP, 1);
    d.exec(warn_code);
    EXPECT_EQ(d.r.SP, 0);
    EXPECT_EQ(error_of([&] { d.exec(undef_code); }), "Stack underflow access @ 0");
}

TEST(ControlInstructions, StackEndIsGuarded)
{
    Bench b; // 16 cells
    // SP starts at 1, so 15 pushes fill cells 1 to 15 and leave SP at 16. That is a legal SP but
    // not a writable cell: adj 15 may reach it, while adj 16 would give 17 and fails.
    for (int i = 1; i < 16; ++i)
        b.exec(push_code, i);
    EXPECT_EQ(error_of([&] { b.exec(push_code, 99); }), "Stack overlow access @ 16");
    EXPECT_EQ(error_of([&] { b.exec(dup_code); }), "Stack overlow access @ 16");
    EXPECT_EQ(error_of([&] { b.exec(call_code, 3); }), "Stack overlow access @ 16");
    Bench c;
    EXPECT_EQ(error_of([&] { c.exec(adj_code, 16); }), "Stack overlow access @ 17");
    c.exec(adj_code, 15);
    EXPECT_EQ(c.r.SP, 16);
    // a frame pointer stored by the program is checked before ret reads through it
    Bench d;
    d.r.FP = 1000;
    d.push(1);
    EXPECT_EQ(error_of([&] { d.exec(ret_code, 0); }), "Stack overlow access @ 999");
}

TEST(ControlInstructions, TypeConversionsAndThrow)
{
    // As the rows show, target 0 is int, 1 bool, 2 double and 3 string, while 7 leaves the value
    // alone. Target -1 gives a string's length but cuts a double to int. Text is parsed up to the
    // first character that does not fit, so 12ab is 12 and 0x10 is 0, and a too large int is
    // clamped to 2147483647.
    struct Row {
        operand_variant value;
        std::int32_t to;
        std::string expected;
    } rows[] = {
        { std::string("abc"), -1, "int:3" },
        { 2.5, -1, "int:2" },
        { std::string("12ab"), 0, "int:12" },
        { std::string("  -4"), 0, "int:-4" },
        { std::string("abc"), 0, "int:0" },
        { std::string("99999999999"), 0, "int:2147483647" },
        { -2.7, 0, "int:-2" },
        { true, 0, "int:1" },
        { 0.0, 1, "bool:0" },
        { std::nan(""), 1, "bool:1" },
        { std::string(""), 1, "bool:0" },
        { 5, 1, "bool:1" },
        { 2.5, 2, "double:2.5" },
        { std::string(" 1.5e2x"), 2, "double:150" },
        { std::string("0x10"), 2, "double:0" },
        { std::string("inf"), 2, "double:0" },
        { -3, 2, "double:-3" },
        { true, 3, "string:1" },
        { -12, 3, "string:-12" },
        { 1e20, 3, "string:1e+20" },
        { 0.5, 3, "string:0.5" },
        { 1.0, 7, "double:1" },
    };
    for (const auto& row : rows) {
        Bench b;
        b.push(row.value);
        b.exec(type_code, row.to);
        EXPECT_EQ(shown(b.top()), row.expected) << shown(row.value) << " to " << row.to;
    }
    Bench empty;
    empty.r.SP = 0;
    EXPECT_EQ(error_of([&] { empty.exec(type_code, 7); }), ""); // no check at all
    Bench t;
    // throw pops its value before raising, so SP falls from 2 to 1, while IP stays on the throwing
    // instruction.
    t.push(42);
    EXPECT_EQ(error_of([&] { t.exec(throw_code); }), "throw opcode : 42");
    EXPECT_EQ(t.r.SP, 1);
    EXPECT_EQ(t.r.IP, 0);
}

} // namespace
