// Value operations: results and kinds per operand kind, the operand checks, the error texts.
#include "MachineFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace rzmu_test;

namespace {

struct UnaryCase {
    std::uint32_t code;
    operand_variant operand;
    std::string expected; // kind:value, or the error text
};

TEST(ValueOperations, UnaryTable)
{
    const UnaryCase cases[] = {
        { neg_code, 5, "int:-5" },
        { neg_code, INT_MIN, "int:-2147483648" },
        { neg_code, 2.5, "double:-2.5" },
        { neg_code, true, "Invalid operand type bool" },
        { neg_code, std::string("a"), "Invalid operand type string" },
        { abs_code, -3, "double:3" },
        { abs_code, -1.5, "double:1.5" },
        { ceil_code, 2.1, "int:3" },
        { ceil_code, 2.5, "int:3" },
        { ceil_code, 7, "int:7" },
        { floor_code, -2.1, "int:-3" },
        { floor_code, -7, "int:-7" },
        { floor_code, 1e300, "int:2147483647" },
        { sqrt_code, 4, "double:2" },
        { sqrt_code, -1.0, "double:" + value_text(std::sqrt(-1.0)) },
        { sqrt_code, false, "Invalid operand type bool" },
        { not_code, true, "bool:0" },
        { not_code, 1, "Invalid operand type int" },
        { not_code, 1.0, "Invalid operand type double" },
    };
    for (const auto& c : cases) {
        Bench b;
        b.push(c.operand);
        std::string err = error_of([&] { b.exec(c.code); });
        std::string got = err.empty() ? shown(b.top()) : err;
        EXPECT_EQ(got, c.expected) << "opcode " << c.code << " on " << shown(c.operand);
        EXPECT_EQ(b.r.SP, 2);
        if (!err.empty()) {
            EXPECT_EQ(shown(b.top()), shown(c.operand)) << "a failing operation changes nothing";
        }
        EXPECT_EQ(b.r.IP, err.empty() ? 1 : 0);
    }
}

struct BinaryCase {
    std::uint32_t code;
    operand_variant left, right;
    std::string expected;
};

TEST(ValueOperations, BinaryTable)
{
    const std::string s = "string";
    const BinaryCase cases[] = {
        { add_code, 2147483647, 1, "int:-2147483648" },
        { add_code, 1, 0.5, "double:1.5" },
        { add_code, std::string("ab"), std::string("c"), "string:abc" },
        { add_code, std::string("a"), 1, "Invalid combination of operand types ( string , int )" },
        { add_code, true, true, "Invalid combination of operand types ( bool , bool )" },
        { sub_code, INT_MIN, 1, "int:2147483647" },
        { sub_code, std::string("a"), std::string("b"),
            "Invalid combination of operand types ( string , string )" },
        { mul_code, 65536, 65536, "int:0" },
        { mul_code, 1.5, 2, "double:3" },
        { div_code, 7, 2, "int:3" },
        { div_code, -7, 2, "int:-3" },
        { div_code, 7.0, 2, "double:3.5" },
        { div_code, 1.0, 0, "double:inf" },
        { div_code, INT_MIN, -1, "int:-2147483648" },
        { div_code, 1, 0, "Integer division by zero" },
        { eq_code, 1, 1.0, "bool:1" },
        { eq_code, true, true, "bool:1" },
        { eq_code, std::string("x"), std::string("x"), "bool:1" },
        { eq_code, true, 1, "Invalid combination of operand types ( bool , int )" },
        { neq_code, std::nan(""), std::nan(""), "bool:1" },
        { eq_code, std::nan(""), 1.0, "bool:0" },
        { lt_code, std::string("abc"), std::string("abd"), "bool:1" },
        { lt_code, std::string("ab"), std::string("abc"), "bool:1" },
        { lt_code, std::string("B"), std::string("a"), "bool:1" },
        { lt_code, std::string("\xe9"), std::string("a"), "bool:0" },
        { lte_code, 2, 2.0, "bool:1" },
        { gt_code, 3, 2, "bool:1" },
        { gte_code, 1.0, 2, "bool:0" },
        { lt_code, true, false, "Invalid combination of operand types ( bool , bool )" },
        { gt_code, 1.0, std::string("a"), "Invalid combination of operand types ( double , string )" },
        { and_code, true, false, "bool:0" },
        { or_code, true, false, "bool:1" },
        { and_code, 1, 1, "Invalid combination of operand types ( int , int )" },
        { or_code, 1.0, 1, "Invalid combination of operand types ( double , int )" },
        { or_code, 1, true, "Invalid combination of operand types ( int , bool )" },
    };
    for (const auto& c : cases) {
        Bench b;
        b.push(c.left);
        b.push(c.right);
        std::string err = error_of([&] { b.exec(c.code); });
        std::string got = err.empty() ? shown(b.top()) : err;
        EXPECT_EQ(got, c.expected) << "opcode " << c.code << " on " << shown(c.left) << ", "
                                   << shown(c.right);
        EXPECT_EQ(b.r.SP, err.empty() ? 2 : 3);
        if (!err.empty()) {
            EXPECT_EQ(shown(b.cell(1)), shown(c.left)) << "a failing operation changes nothing";
        }
    }
}

TEST(ValueOperations, OperandChecks)
{
    struct Row {
        std::uint32_t code;
        std::int32_t sp;
        const char* expected;
    } rows[] = {
        { neg_code, 0, "Null address" },
        { add_code, 0, "Null address" },
        { add_code, 1, "Stack underflow access @ 2" },
        { neg_code, -1, "Stack underflow access @ 1" },
        { not_code, 1, "Invalid operand type int" }, // cell 0 is an operand at SP 1
    };
    for (const auto& row : rows) {
        Bench b;
        b.r.SP = row.sp;
        EXPECT_EQ(error_of([&] { b.exec(row.code); }), row.expected) << row.code << " at " << row.sp;
    }
    Bench b;
    b.r.SP = 2; // combines cell 0 and cell 1
    b.memory.cells[1] = 4;
    b.exec(add_code);
    EXPECT_EQ(shown(b.cell(0)), "int:4");
    EXPECT_EQ(b.r.SP, 1);
}

TEST(ValueOperations, ExceptionFieldsAndTexts)
{
    EXPECT_EQ(overflow("Heap", 12).what(), "Heap overlow access @ 12");
    EXPECT_EQ(boost::get<std::int32_t>(underflow("Stack", 2).value), 2);
    EXPECT_EQ(invalid_operand_value(7).what(), "Invalid operand value 7");
    EXPECT_EQ(invalid_index(-1).what(), "Invalid array index -1");
    EXPECT_EQ(unknown_extern_read("out").what(),
        "Unknown extern/property/parameter read access ('out')");
    EXPECT_STREQ(null_exception().what(), "null_exception");
    invalid_stack_operand_types both("int", "bool");
    EXPECT_EQ(both.first_type, "int");
    EXPECT_EQ(both.second_type, "bool");
}

TEST(ValueOperations, ConversionKeepsKindAcrossTagOrders)
{
    const argument_variant args[] = { true, std::int32_t(7), 2.5, std::string("abc") };
    for (const auto& a : args) {
        operand_variant o = to_operand(a);
        EXPECT_EQ(to_argument(o), a);
    }
    EXPECT_EQ(to_operand(argument_variant(true)).which(), 1);
    EXPECT_EQ(to_argument(operand_variant(std::int32_t(1))).which(), 1);
    EXPECT_EQ(value_text(1.0 / 3.0), "0.333333");
}

} // namespace
