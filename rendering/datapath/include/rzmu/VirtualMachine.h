#pragma once

#include "rzmu/Instruction.h"

#include <boost/spirit/home/qi/string/symbols.hpp>

#include <vector>

// The machine's memory: operand stack and frames in one array of cells; cell 0 is the null
// address.
struct RZMU_API vm_memory {
    vm_memory(std::int32_t size, externs_map* table);
    vm_memory(const vm_memory&) = delete;
    vm_memory& operator=(const vm_memory&) = delete;

    std::vector<operand_variant> cells;
    vm_memory& heap;
    externs_map* externs;
};

class RZMU_API VirtualMachineInterface {
public:
    virtual void Prepare(externs_map* externs) = 0;
    virtual ~VirtualMachineInterface() = default;
    virtual void SetLogger(quorb::logging::ILogger* logger) = 0;
    virtual bool Execute(std::int32_t address, externs_map* externs, operand_variant* result) = 0;
    virtual bool Run(std::int32_t address, const std::vector<operand_variant>& arguments,
        externs_map* externs, operand_variant* result) = 0;
    virtual void Debug(std::int32_t unused, externs_map* externs) = 0;
    virtual void DumpSymbols(const boost::spirit::qi::symbols<char, std::int32_t>& table) = 0;
    virtual void DumpExterns() = 0;
    virtual void ListCode() = 0;
    virtual const char* GetError() const = 0;
    virtual std::int32_t GetErrorLine() const = 0;
    virtual bool HasError() const = 0;
};

// A machine over a code vector that must outlive it; null when none can be made (also for a
// null code vector or a memory size below 1).
extern "C" RZMU_API VirtualMachineInterface* CreateVirtualMachine(
    const std::vector<instruction>* code, std::int32_t memory_size);
extern "C" RZMU_API void DestroyVirtualMachine(VirtualMachineInterface* machine);
