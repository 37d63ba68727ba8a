#include "rzmu/OpcodeExceptions.h"
#include "rzmu/OperandValues.h"

#include <boost/variant/apply_visitor.hpp>
#include <boost/variant/static_visitor.hpp>

#include <sstream>

namespace {

template <class To> struct convert : boost::static_visitor<To> {
    template <class T> To operator()(const T& value) const { return To(value); }
};

struct text_of : boost::static_visitor<std::string> {
    std::string operator()(const std::string& value) const { return value; }
    template <class T> std::string operator()(const T& value) const
    {
        std::ostringstream out;
        out << value;
        return out.str();
    }
};

const char* const kind_names[] = { "int", "bool", "double", "string" };

} // namespace

operand_variant to_operand(const argument_variant& value)
{
    return boost::apply_visitor(convert<operand_variant>(), value);
}

argument_variant to_argument(const operand_variant& value)
{
    return boost::apply_visitor(convert<argument_variant>(), value);
}

const char* type_name(const operand_variant& value) { return kind_names[value.which()]; }

std::string value_text(const operand_variant& value) { return boost::apply_visitor(text_of(), value); }

invalid_stack_operand_type::invalid_stack_operand_type(std::string type)
    : opcode_exception("Invalid operand type " + type), type_name(std::move(type))
{
}

invalid_stack_operand_types::invalid_stack_operand_types(std::string first, std::string second)
    : opcode_exception("Invalid combination of operand types ( " + first + " , " + second + " )")
    , first_type(std::move(first)), second_type(std::move(second))
{
}

invalid_operand_value::invalid_operand_value(std::int32_t index)
    : opcode_exception("Invalid operand value " + std::to_string(index)), value(index)
{
}

underflow::underflow(const std::string& memory, std::int32_t index) : invalid_operand_value(index)
{
    message = memory + " underflow access @ " + std::to_string(index);
}

overflow::overflow(const std::string& memory, std::int32_t index) : invalid_operand_value(index)
{
    message = memory + " overlow access @ " + std::to_string(index);
}

invalid_index::invalid_index(std::int32_t index) : invalid_operand_value(index)
{
    message = "Invalid array index " + std::to_string(index);
}

unknown_extern_read::unknown_extern_read(std::string name_)
    : opcode_exception("Unknown extern/property/parameter read access ('" + name_ + "')")
    , name(std::move(name_))
{
}

throw_opcode::throw_opcode(std::string text_)
    : opcode_exception("throw opcode : " + text_), text(std::move(text_))
{
}
