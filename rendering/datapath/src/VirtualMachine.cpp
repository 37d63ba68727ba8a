/*
 * Runs instruction code on a stack of cells, one instruction per Step, until the instruction
 * pointer leaves the code or comes back to 0, an instruction throws, or the step limit is reached.
 * Run prepares fresh memory and registers, pushes the arguments, enters the function through a
 * call instruction and then loops over Step; Execute is Run without arguments. Debug drives the
 * same Step from keys typed on standard input. Failures of instructions end up as text in
 * error_text, which HasError tests.
 */
#include "VirtualMachine.h"

#include "Mnemonics.h"

#include "quorb/logging/Logging.h"

#include <iostream>
#include <new>
#include <sstream>

namespace {
constexpr const char* no_memory = "No memory in virtual machine";
}

// A size below zero gives an empty memory, since the cast alone would turn it into a huge count;
// each cell starts as integer 0.
vm_memory::vm_memory(std::int32_t size, externs_map* table)
    : cells(static_cast<std::size_t>(size > 0 ? size : 0), operand_variant(std::int32_t { 0 }))
    , heap(*this), externs(table)
{
}

VirtualMachine::VirtualMachine(const std::vector<instruction>* code_, std::int32_t size)
    : memory_size(size), code(code_)
{
}

VirtualMachine::~VirtualMachine()
{
    if (logger)
        logger->Discard();
}

void VirtualMachine::Prepare(externs_map* externs)
{
    memory.reset();
    // A null table leaves the machine without memory, which Run answers by throwing no_memory.
    if (externs)
        memory = std::make_unique<vm_memory>(memory_size, externs);
    registers = vm_registers {};
    error_text.clear();
    error_line = 0;
    executed_count = 0;
}

void VirtualMachine::SetLogger(quorb::logging::ILogger* new_logger)
{
    if (logger)
        logger->Discard();
    logger = new_logger;
}

bool VirtualMachine::Execute(std::int32_t address, externs_map* externs, operand_variant* result)
{
    return Run(address, {}, externs, result);
}

bool VirtualMachine::Run(std::int32_t address, const std::vector<operand_variant>& arguments,
    externs_map* externs, operand_variant* result)
{
    Prepare(externs);
    // This throws a plain string ahead of the try block, so it reaches the caller and is not
    // stored in error_text.
    if (!memory)
        throw no_memory;
    bool failed = false;
    try {
        // The pushes follow list order, so the last argument ends on top, and they do not count
        // toward the step limit.
        for (const operand_variant& value : arguments)
            instruction({ 0, 0 }, push_code, value).execute(registers, *memory);
        registers.IP = 0;
        // An address outside the code skips the call, and the loop then starts at instruction 0:
        // with 50 instructions, 49 is called while 50 or -1 is not.
        if (address >= 0 && address < code_size())
            instruction({ 0, 0 }, call_code, address).execute(registers, *memory);
        trace_registers();
        for (;;) {
            if (HasError() || registers.IP < 0 || registers.IP >= code_size()
                || executed_count >= max_run_opcodes)
                break;
            Step();
            // Tested after Step, so that a run may begin at instruction 0 and still end once an
            // instruction sets IP back to 0.
            if (registers.IP <= 0)
                break;
        }
    } catch (const opcode_exception& e) {
        error_text = e.what();
        error_line = registers.IP >= 0 && registers.IP < code_size()
            ? (*code)[static_cast<std::size_t>(registers.IP)].position().line
            : 0;
        failed = true;
    }
    if (!failed && executed_count >= max_run_opcodes) {
        error_text = "Code seems looping: Max run opcodes reached!";
        error_line = 0;
    }
    const bool answer = !HasError();
    trace("\n");
    // SP is one past the top cell, so SP 3 returns cell 2. With an empty stack the result stays as
    // the caller set it, though the run still answers true.
    if (answer && result && registers.SP >= 1
        && registers.SP - 1 < static_cast<std::int32_t>(memory->cells.size()))
        *result = memory->cells[static_cast<std::size_t>(registers.SP - 1)];
    return answer;
}

void VirtualMachine::trace(const std::string& text, const char* source)
{
    if (logger)
        logger->Log(0, source, text.c_str());
}

void VirtualMachine::trace_registers()
{
    if (logger)
        trace("IP = " + std::to_string(registers.IP) + "  SP = " + std::to_string(registers.SP));
}

void VirtualMachine::Step()
{
    if (!memory)
        throw no_memory;
    trace("\n");
    // Counted before execution, so an instruction that throws is included.
    const std::uint32_t index = executed_count++;
    const instruction& current = (*code)[static_cast<std::size_t>(registers.IP)];
    current.print(logger, index, false);
    trace(" => ");
    current.execute(registers, *memory);
    if (!logger)
        return;
    trace_registers();
    std::ostringstream stack;
    stack << " ST: ";
    const auto cells = static_cast<std::int32_t>(memory->cells.size());
    // Lists up to four cells from the top down: SP 10 shows cells 9 to 6, SP 3 shows 2 and 1, and
    // cell 0 is left out.
    for (std::int32_t i = registers.SP - 1; i > 0 && i > registers.SP - 5; --i) {
        if (i >= cells)
            continue;
        const operand_variant& cell = memory->cells[static_cast<std::size_t>(i)];
        stack << value_text(cell) << " (" << cell.which() << "), ";
    }
    stack << "...";
    trace(stack.str());
}

void VirtualMachine::ListCode()
{
    for (std::size_t i = 0; i < code->size(); ++i)
        (*code)[i].print(logger, static_cast<std::uint32_t>(i), true);
}

void VirtualMachine::DumpSymbols(const boost::spirit::qi::symbols<char, std::int32_t>& table)
{
    if (!memory)
        return;
    const auto cells = static_cast<std::int32_t>(memory->cells.size());
    table.for_each([&](const std::string& name, std::int32_t index) {
        if (index >= 0 && index < cells)
            trace(name + " : " + value_text(memory->cells[static_cast<std::size_t>(index)]) + "\n",
                "VM symbol");
    });
}

void VirtualMachine::DumpExterns()
{
    if (!memory || !memory->externs)
        return;
    // Indexed by which(), so the order must follow the alternatives of operand_variant.
    static const char* const kinds[] = { "int", "bool", "float", "string" };
    for (const auto& [name, values] : *memory->externs) {
        std::string text = name + " : ";
        for (const operand_variant& v : values) {
            const int which = v.which();
            text += value_text(v) + " (" + (which >= 0 && which < 4 ? kinds[which] : "invalid") + ") ";
        }
        trace(text + "\n");
    }
}

void VirtualMachine::Debug(std::int32_t, externs_map* externs)
{
    // Prepare is not called here: the memory is new, but stepping starts at the IP already in
    // registers.
    memory = std::make_unique<vm_memory>(memory_size, externs ? externs : &m_no_externs);
    char typed = 0;
    try {
        while (typed != '.' && registers.IP >= 0 && registers.IP < code_size()) {
            const instruction& current = (*code)[static_cast<std::size_t>(registers.IP)];
            const std::int32_t column = current.position().column;
            // Column 0 (the boot code) puts the caret at the start.
            std::string caret(static_cast<std::size_t>(column > 1 ? column - 1 : 0), ' ');
            current.print(logger, 0, false);
            trace(caret + "^\n");
            if (!(std::cin >> typed))
                typed = '.'; // end of input ends the stepping after this step
            Step();
        }
    } catch (const opcode_exception& e) {
        error_text = e.what();
    }
}

VirtualMachineInterface* CreateVirtualMachine(const std::vector<instruction>* code, std::int32_t memory_size)
{
    // The machine keeps only the pointer to the code, so the vector must outlive it. Null also
    // comes back when the allocation fails.
    if (!code || memory_size < 1)
        return nullptr;
    return new (std::nothrow) VirtualMachine(code, memory_size);
}

void DestroyVirtualMachine(VirtualMachineInterface* machine) { delete machine; }
