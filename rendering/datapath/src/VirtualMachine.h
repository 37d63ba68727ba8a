/*
 * Holds the state of one interpreter: a borrowed instruction vector, plus the memory, registers
 * and error state that Prepare renews before each run. An error exists exactly when error_text is
 * non-empty, so a failure is recorded by filling that string. The logger is optional, and the
 * trace helpers test for it themselves.
 */
#pragma once

#include "rzmu/VirtualMachine.h"

#include <memory>
#include <string>

// The machine behind VirtualMachineInterface.
class RZMU_API VirtualMachine final : public virtual VirtualMachineInterface {
public:
    VirtualMachine(const std::vector<instruction>* code, std::int32_t memory_size);
    ~VirtualMachine() override;

    void Prepare(externs_map* externs) override;
    void SetLogger(quorb::logging::ILogger* logger) override;
    bool Execute(std::int32_t address, externs_map* externs, operand_variant* result) override;
    bool Run(std::int32_t address, const std::vector<operand_variant>& arguments,
        externs_map* externs, operand_variant* result) override;
    void Debug(std::int32_t unused, externs_map* externs) override;
    void DumpSymbols(const boost::spirit::qi::symbols<char, std::int32_t>& table) override;
    void DumpExterns() override;
    void ListCode() override;
    // The pointer is good only until error_text changes, as the next Prepare does.
    const char* GetError() const override { return error_text.c_str(); }
    std::int32_t GetErrorLine() const override { return error_line; }
    bool HasError() const override { return !error_text.empty(); }

    // One step of the run loop: trace, execute the instruction at IP, trace.
    void Step();

    std::int32_t memory_size;
    // Null until Prepare gets an externs table or Debug starts.
    std::unique_ptr<vm_memory> memory;
    vm_registers registers;
    std::string error_text;
    // Stays 0 when no source line is known.
    std::int32_t error_line { 0 };
    const std::vector<instruction>* code;
    std::uint32_t executed_count { 0 };
    std::uint32_t max_run_opcodes { 100000 };
    quorb::logging::ILogger* logger { nullptr };

private:
    void trace(const std::string& text, const char* source = "RZMU machine");
    void trace_registers();
    std::int32_t code_size() const { return static_cast<std::int32_t>(code->size()); }

    // Stands in for a missing externs table while stepping by hand.
    externs_map m_no_externs;
};
