/*
 * Defines the error values thrown while code runs, each carrying its finished message, with the
 * offending types, value or name beside it where there is one. The run-time errors share
 * opcode_exception as base, which is not a std::exception, so a handler for std::exception does
 * not catch them. null_exception is the reverse: it belongs to code generation and is missed by a
 * handler for opcode_exception.
 */
#pragma once

#include "rzmu/OperandValues.h"

#include <exception>
#include <string>

// Run-time errors of the machine. Plain classes thrown by value; the run loop catches
// opcode_exception and keeps its message.
class RZMU_API opcode_exception {
public:
    explicit opcode_exception(std::string text = {}) : message(std::move(text)) {}
    // Not virtual: derived classes pass their text to the base and do not override this.
    const std::string& what() const { return message; }

    std::string message;
};

class RZMU_API null_address : public opcode_exception {
public:
    null_address() : opcode_exception("Null address") {}
};

class RZMU_API invalid_stack_operand_type : public opcode_exception {
public:
    explicit invalid_stack_operand_type(std::string type);
    std::string type_name;
};

class RZMU_API invalid_stack_operand_types : public opcode_exception {
public:
    invalid_stack_operand_types(std::string first, std::string second);
    std::string first_type;
    std::string second_type;
};

// Base of the stack and index errors, so one handler can take all three; the int index is kept as
// an operand value.
class RZMU_API invalid_operand_value : public opcode_exception {
public:
    explicit invalid_operand_value(std::int32_t index);
    operand_variant value;
};

class RZMU_API underflow : public invalid_operand_value {
public:
    underflow(const std::string& memory, std::int32_t index);
};

class RZMU_API overflow : public invalid_operand_value {
public:
    overflow(const std::string& memory, std::int32_t index);
};

class RZMU_API invalid_index : public invalid_operand_value {
public:
    explicit invalid_index(std::int32_t index);
};

class RZMU_API unknown_extern_read : public opcode_exception {
public:
    explicit unknown_extern_read(std::string name);
    std::string name;
};

class RZMU_API throw_opcode : public opcode_exception {
public:
    explicit throw_opcode(std::string text);
    std::string text;
};

// The code generator has no datapath to emit into.
class RZMU_API null_exception : public std::exception {
public:
    const char* what() const noexcept override { return "null_exception"; }
};
