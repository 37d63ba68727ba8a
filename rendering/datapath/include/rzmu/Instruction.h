#pragma once

#include "rzmu/OperandValues.h"

#include <cstdint>

namespace quorb::logging {
class ILogger;
}

// Opcode numbers; only the named ones have an operation.
enum mnemonic_codes : std::uint32_t {
    nop_code = 0, neg_code = 1, add_code = 2, sub_code = 3, mul_code = 4, div_code = 5,
    mod_code = 6, not_code = 7, eq_code = 8, neq_code = 9, lt_code = 10, lte_code = 11,
    gt_code = 12, gte_code = 13, and_code = 14, or_code = 15, push_code = 25, load_code = 26,
    store_code = 27, dupref_code = 30, dup_code = 31, jump_code = 40, jumpif_code = 41,
    ret_code = 42, call_code = 43, adj_code = 44, throw_code = 50, exist_code = 51,
    undef_code = 52, type_code = 53, abs_code = 54, ceil_code = 55, floor_code = 56,
    sqrt_code = 57, warn_code = 58,
};
inline constexpr std::uint32_t mnemonic_table_size = 59;

// Line and column of the source text an instruction comes from.
struct code_position {
    std::int32_t line { 0 };
    std::int32_t column { 0 };
};

struct vm_registers {
    std::int32_t IP { 0 };
    std::int32_t SP { 1 };
    std::int32_t FP { 1 };
};

struct vm_memory;

// The operation object of an instruction.
class RZMU_API Mnemonic {
public:
    explicit Mnemonic(std::uint32_t code);
    // Virtual, unlike a bare operation record: objects are deleted through this class.
    virtual ~Mnemonic() = default;
    virtual void execute(vm_registers& registers, vm_memory& memory) = 0;

    argument_variant argument { std::int32_t { 0 } };
    const char* pattern;
    std::uint32_t opcode;
};

using mnemonic_factory_function = Mnemonic* (*)();
// The factory of an opcode; nop for numbers above 58 and for numbers without an operation.
RZMU_API mnemonic_factory_function mnemonic_factory(std::uint32_t code);
RZMU_API const char* mnemonic_pattern(std::uint32_t code);

// Element of the code vector: owns its operation object; copies are deep.
class RZMU_API instruction {
public:
    instruction(code_position position, std::uint32_t code);
    instruction(code_position position, std::uint32_t code, std::int32_t argument);
    instruction(code_position position, std::uint32_t code, const operand_variant& argument);
    instruction(const instruction& other);
    instruction(instruction&& other) noexcept;
    instruction& operator=(const instruction& other);
    instruction& operator=(instruction&& other) noexcept;
    ~instruction();

    void set_operand(std::int32_t value);
    // Throws boost::bad_get when the argument is not an int.
    void add_to_operand(std::int32_t delta);
    void print(quorb::logging::ILogger* logger, std::uint32_t index, bool with_position) const;
    // Turns boost::bad_get into invalid_stack_operand_type.
    void execute(vm_registers& registers, vm_memory& memory) const;
    // The listing line that print hands to the logger.
    std::string listing(std::uint32_t index, bool with_position) const;

    Mnemonic* operation() const { return m_operation; }
    const code_position& position() const { return m_position; }

private:
    Mnemonic* m_operation { nullptr };
    code_position m_position;
};
