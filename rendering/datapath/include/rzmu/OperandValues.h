#pragma once

#include "rzmu/RzmuExport.h"

#include <boost/variant/get.hpp>
#include <boost/variant/variant.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The immediate argument of an instruction: tags 0 bool, 1 int, 2 double, 3 string.
using argument_variant = boost::variant<bool, std::int32_t, double, std::string>;
// A value of the machine: tags 0 int, 1 bool, 2 double, 3 string.
using operand_variant = boost::variant<std::int32_t, bool, double, std::string>;
// The host's externs, properties and parameters, by name.
using externs_map = std::map<std::string, std::vector<operand_variant>>;

// Alternative by alternative, the value unchanged.
RZMU_API operand_variant to_operand(const argument_variant& value);
RZMU_API argument_variant to_argument(const operand_variant& value);

// "int", "bool", "double" or "string".
RZMU_API const char* type_name(const operand_variant& value);
// An int in decimal, a bool as 1 or 0, a double with 6 significant digits, a string unchanged.
RZMU_API std::string value_text(const operand_variant& value);
