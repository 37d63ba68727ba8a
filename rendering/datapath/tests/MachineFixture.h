#pragma once
// Registers and a small memory to execute single instructions on.
#include "rzmu/OpcodeExceptions.h"
#include "rzmu/VirtualMachine.h"

#include <boost/variant.hpp>

#include <functional>
#include <string>

namespace rzmu_test {

struct Bench {
    externs_map externs;
    vm_memory memory { 16, &externs };
    vm_registers r;

    void push(const operand_variant& v) { memory.cells[static_cast<std::size_t>(r.SP++)] = v; }
    void exec(std::uint32_t code, std::int32_t argument = 0)
    {
        instruction({ 3, 4 }, code, argument).execute(r, memory);
    }
    const operand_variant& top() const { return memory.cells[static_cast<std::size_t>(r.SP - 1)]; }
    const operand_variant& cell(int i) const { return memory.cells[static_cast<std::size_t>(i)]; }
};

// The message of the opcode_exception an action raises, or "" when it raises none.
inline std::string error_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const opcode_exception& e) {
        return e.what();
    }
    return {};
}

inline std::string shown(const operand_variant& v)
{
    return std::string(type_name(v)) + ":" + value_text(v);
}

} // namespace rzmu_test
