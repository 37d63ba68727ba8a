// The virtual machine: runs, errors, the step limit, tracing, dumps and console stepping.
#include "MachineFixture.h"

#include "VirtualMachine.h"
#include "rzmu/DatapathInfo.h"

#include "../../framework/tests/CaptureLogger.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

using namespace rzmu_test;

namespace {

// A datapath whose one function (address 2) is the given code.
struct Program {
    // A new datapath_info already holds two boot instructions, a call at 0 and a jump back to 0 at
    // 1, so the first instruction added gets address 2.
    datapath_info info;
    explicit Program(std::initializer_list<instruction> body)
    {
        for (const auto& i : body)
            info.code.push_back(i);
    }
    // The machine keeps a pointer to info.code, so the Program must outlive it, and later edits of
    // the code show in the next run.
    std::unique_ptr<VirtualMachine> machine(std::int32_t cells = 4096)
    {
        return std::make_unique<VirtualMachine>(&info.code, cells);
    }
};

instruction op(std::uint32_t code, std::int32_t arg = 0, std::int32_t line = 1)
{
    return instruction({ line, 1 }, code, arg);
}
instruction push(const operand_variant& v, std::int32_t line = 1)
{
    return instruction({ line, 1 }, push_code, v);
}

TEST(VirtualMachine, FunctionReturnsString)
{
    // The call frame takes cells 1 and 2 (return address 1 and the old FP), so the function starts
    // with SP 3. ret puts the result in cell 1 and leaves SP at 2.
    Program p { op(adj_code), push(std::string("fast")), op(ret_code) };
    auto vm = p.machine();
    externs_map externs;
    operand_variant result = 0;
    ASSERT_TRUE(vm->Execute(2, &externs, &result)) << vm->GetError();
    EXPECT_EQ(shown(result), "string:fast");
    EXPECT_EQ(vm->registers.SP, 2);
    EXPECT_EQ(shown(vm->memory->cells[1]), "string:fast");
    EXPECT_FALSE(vm->HasError());
    EXPECT_EQ(vm->executed_count, 4u); // adj, push, ret, jump -1
}

TEST(VirtualMachine, ArgumentsAndFrames)
{
    // f(a, b) = a - b through a local variable
    Program p { op(adj_code, 1), push(0), push(0), push(-4), push(0), op(load_code), push(-3),
        push(0), op(load_code), op(sub_code), op(store_code), push(0), push(0), op(load_code),
        op(ret_code, 2) };
    auto vm = p.machine();
    externs_map externs;
    operand_variant result;
    // Run puts 50 and 8 into cells 1 and 2 and the frame takes 3 and 4, so FP is 5: a is at FP -
    // 4, b at FP - 3 and the local at FP + 0. ret 2 removes both arguments and leaves 42 in cell
    // 1.
    ASSERT_TRUE(vm->Run(2, { 50, 8 }, &externs, &result)) << vm->GetError();
    EXPECT_EQ(shown(result), "int:42");
    EXPECT_EQ(vm->registers.SP, 2);
}

TEST(VirtualMachine, AddressOutsideCodeRunsBootCode)
{
    // Two boot instructions plus these two make four, so 4 is the first address past the end. Such
    // a run is no error: it succeeds after one step with IP at 0.
    Program p { push(1), op(ret_code) };
    for (std::int32_t address : { -1, 4, 100 }) {
        auto vm = p.machine();
        externs_map externs;
        operand_variant result = std::string("untouched");
        EXPECT_TRUE(vm->Execute(address, &externs, &result));
        EXPECT_EQ(vm->executed_count, 1u);
        EXPECT_EQ(vm->registers.IP, 0);
    }
}

TEST(VirtualMachine, StepLimit)
{
    // A jump by 0 repeats itself until the limit stops the run. That error carries no source line,
    // so GetErrorLine gives 0 and not 7, and the caller's result is left alone.
    Program loop { op(jump_code, 0, 7) };
    auto vm = loop.machine();
    externs_map externs;
    operand_variant result = std::string("kept");
    EXPECT_FALSE(vm->Execute(2, &externs, &result));
    EXPECT_STREQ(vm->GetError(), "Code seems looping: Max run opcodes reached!");
    EXPECT_EQ(vm->GetErrorLine(), 0);
    EXPECT_EQ(vm->executed_count, 100000u);
    EXPECT_EQ(shown(result), "string:kept");

    // ends after exactly 100000 steps: 99997 nops, push, ret, then the jump at 1
    Program exact {};
    for (int i = 0; i < 99997; ++i)
        exact.info.code.push_back(op(nop_code));
    exact.info.code.push_back(push(1));
    exact.info.code.push_back(op(ret_code));
    auto vm2 = exact.machine();
    EXPECT_FALSE(vm2->Execute(2, &externs, nullptr));
    EXPECT_STREQ(vm2->GetError(), "Code seems looping: Max run opcodes reached!");
    // Removes one nop just behind the boot code. Reaching step 100000 is already an error, even if
    // that step would have ended the program.
    exact.info.code.erase(exact.info.code.begin() + 2);
    EXPECT_TRUE(vm2->Execute(2, &externs, nullptr)) << "99999 steps are fine";
}

TEST(VirtualMachine, ErrorsCarryTheirLine)
{
    struct Row {
        Program* program;
        const char* text;
        std::int32_t line;
    };
    Program unknown { push(std::string("missing"), 3), push(0, 3), op(load_code, 0, 4), op(ret_code) };
    Program divide { push(1, 2), push(0, 5), op(div_code, 0, 6), op(ret_code) };
    Program thrown { push(std::string("bad input"), 8), op(throw_code, 0, 9) };
    // Each call takes two cells, so SP runs 1, 3, 5 and so on to 4095. The next call needs cells
    // 4095 and 4096, and 4096 is out of range. That takes about 2000 steps, well below the step
    // limit.
    Program deep { op(call_code, 2, 11) }; // recursion without end
    const Row rows[] = {
        { &unknown, "Unknown extern/property/parameter read access ('missing')", 4 },
        { &divide, "Integer division by zero", 6 },
        { &thrown, "throw opcode : bad input", 9 },
        { &deep, "Stack overlow access @ 4096", 11 },
    };
    for (const auto& row : rows) {
        auto vm = row.program->machine();
        externs_map externs;
        operand_variant result = 5;
        EXPECT_FALSE(vm->Execute(2, &externs, &result));
        EXPECT_TRUE(vm->HasError());
        EXPECT_STREQ(vm->GetError(), row.text);
        EXPECT_EQ(vm->GetErrorLine(), row.line);
        EXPECT_EQ(shown(result), "int:5");
    }
}

TEST(VirtualMachine, RunsStartFreshAndExternsPersist)
{
    // first run: store "seen" into the extern out and a local cell; second run reads both
    Program p { op(adj_code, 1), push(std::string("out")), push(0), push(std::string("seen")),
        op(store_code), push(0), push(0), op(load_code), op(ret_code) };
    auto vm = p.machine();
    externs_map externs;
    operand_variant result;
    ASSERT_TRUE(vm->Execute(2, &externs, &result));
    EXPECT_EQ(shown(externs["out"][0]), "string:seen");
    // FP is 3, so this is the local that the function loads at address 0. The next run must return
    // int 0 and not stale, because the cells are reset, while the externs belong to the caller and
    // keep their contents.
    vm->memory->cells[3] = std::string("stale"); // the local cell
    ASSERT_TRUE(vm->Execute(2, &externs, &result));
    EXPECT_EQ(shown(result), "int:0");
    // A null externs map is not reported through GetError but thrown as a const char*.
    EXPECT_THROW(vm->Execute(2, nullptr, &result), const char*);
}

TEST(VirtualMachine, CreateAndDestroy)
{
    datapath_info info;
    EXPECT_EQ(CreateVirtualMachine(nullptr, 10), nullptr);
    EXPECT_EQ(CreateVirtualMachine(&info.code, 0), nullptr);
    DestroyVirtualMachine(nullptr);
    VirtualMachineInterface* vm = CreateVirtualMachine(&info.code, 4096);
    ASSERT_NE(vm, nullptr);
    // The machine takes over its logger: setting another discards the previous one, and destroying
    // the machine discards the last, so the counter goes 1, 2.
    std::atomic<int> discards { 0 };
    quorb_test::CaptureLogger first(&discards), second(&discards);
    vm->SetLogger(&first);
    vm->SetLogger(&second);
    EXPECT_EQ(discards, 1);
    DestroyVirtualMachine(vm);
    EXPECT_EQ(discards, 2);
}

// Keeps the log order within one category, so that step traces and instruction listings from the
// same log can be checked apart.
std::vector<std::string> texts(const quorb_test::CaptureLogger& logger, const char* category)
{
    std::vector<std::string> out;
    for (const auto& r : logger.records)
        if (r.category == category)
            out.push_back(r.text);
    return out;
}

TEST(VirtualMachine, TraceOfSteps)
{
    Program p { op(adj_code), push(1), push(2), push(3), push(4), push(5), op(ret_code) };
    auto vm = p.machine();
    std::atomic<int> discards { 0 };
    quorb_test::CaptureLogger logger(&discards);
    vm->SetLogger(&logger);
    externs_map externs;
    ASSERT_TRUE(vm->Execute(2, &externs, nullptr));
    const auto machine = texts(logger, "RZMU machine");
    ASSERT_GE(machine.size(), 4u);
    // SP is 3 before the first step because the call frame is already in place. The stack line
    // runs from the top down and stops after four values, so 1 is missing once 5 is pushed.
    EXPECT_EQ(machine[0], "IP = 2  SP = 3");
    EXPECT_EQ(machine[1], "\n");
    EXPECT_EQ(machine[2], " => ");
    EXPECT_EQ(machine[3], "IP = 3  SP = 3");
    EXPECT_EQ(machine[4], " ST: 1 (0), 1 (0), ..."); // saved FP and return address
    EXPECT_NE(std::find(machine.begin(), machine.end(), " ST: 5 (0), 4 (0), 3 (0), 2 (0), ..."),
        machine.end());
    EXPECT_EQ(machine.back(), "\n");
    const auto listing = texts(logger, "Machine opcode");
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing[0], "   0 adj    0        ");
    // vm was declared before logger and so is destroyed after it; it has to let go of the logger
    // while that still exists.
    vm->SetLogger(nullptr);
}

TEST(VirtualMachine, ListingAndDumps)
{
    Program p { push(std::string("x")), op(ret_code) };
    auto vm = p.machine(8);
    std::atomic<int> discards { 0 };
    quorb_test::CaptureLogger logger(&discards);
    vm->SetLogger(&logger);
    vm->ListCode();
    const auto listing = texts(logger, "Machine opcode");
    ASSERT_EQ(listing.size(), 4u);
    EXPECT_EQ(listing[0], "(   0,  0)    0 call   0        \n");
    EXPECT_EQ(listing[1], "(   0,  0)    1 jump   off -1   \n");

    externs_map externs { { "b", { 5, std::string("s") } }, { "a", { true, 1.5 } } };
    vm->Prepare(&externs);
    vm->memory->cells[2] = std::string("two");
    logger.records.clear();
    vm->DumpExterns();
    EXPECT_EQ(texts(logger, "RZMU machine"),
        (std::vector<std::string> { "a : 1 (bool) 1.5 (float) \n", "b : 5 (int) s (string) \n" }));

    name_table<std::int32_t> names;
    // Each symbol maps a name to a cell number. With 8 cells, b at 9 and neg at -1 have no cell
    // and are left out of the dump.
    names.add("ab", 2)("abc", 1)("b", 9)("a", 0)("neg", -1);
    vm->DumpSymbols(names);
    EXPECT_EQ(texts(logger, "VM symbol"),
        (std::vector<std::string> { "abc : 0\n", "ab : two\n", "a : 0\n" }));
    vm->SetLogger(nullptr);
}

TEST(VirtualMachine, ConsoleStepping)
{
    Program p { op(adj_code), push(7), op(ret_code) };
    auto vm = p.machine();
    externs_map externs;
    vm->Prepare(&externs);
    vm->registers.IP = 2;
    vm->registers.SP = 3; // as after a call from 0
    vm->memory->cells[1] = 1;
    vm->memory->cells[2] = 1;
    vm->registers.FP = 3;

    // Standard input is replaced by a pipe from which Debug reads its commands; saved keeps the
    // real descriptor 0 for restoring it.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(0);
    ASSERT_EQ(write(fds[1], "n n .", 5), 5);
    // With the write end closed, a read past the five bytes meets end of file instead of waiting.
    // std::cin is cleared before and after, since a leftover end-of-file flag would make it refuse
    // input.
    close(fds[1]);
    dup2(fds[0], 0);
    close(fds[0]);
    std::cin.clear();
    vm->Debug(0, &externs);
    dup2(saved, 0);
    close(saved);
    std::cin.clear();
    // adj, push, ret: the "." step was the third; the fresh memory held return address 0
    EXPECT_EQ(vm->registers.IP, 0);
    EXPECT_EQ(shown(vm->memory->cells[1]), "int:7");
    EXPECT_EQ(vm->executed_count, 3u);
    EXPECT_FALSE(vm->HasError());
}

} // namespace
