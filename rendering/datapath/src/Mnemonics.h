#pragma once

// The operation classes of the machine, their value visitors and functors.

#include "rzmu/OpcodeExceptions.h"
#include "rzmu/VirtualMachine.h"

#include <boost/variant/apply_visitor.hpp>
#include <boost/variant/static_visitor.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

namespace rzmu_detail {

template <class T> constexpr const char* kind_name()
{
    if constexpr (std::is_same_v<T, std::int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else
        return "string";
}

// 32-bit two's complement arithmetic without signed overflow.
inline std::int32_t wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
inline std::int32_t wrapping_add(std::int32_t a, std::int32_t b)
{
    return wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// What a program may make the machine allocate: a string's characters and an extern array's
// elements. Past them the run ends with an opcode_exception.
constexpr std::size_t kMaxStringLength = std::size_t(1) << 20;
constexpr std::size_t kMaxArrayLength = std::size_t(1) << 20;

// String concatenation within kMaxStringLength.
struct string_plus {
    std::string operator()(const std::string& a, const std::string& b) const
    {
        if (a.size() + b.size() > kMaxStringLength)
            throw opcode_exception("String longer than " + std::to_string(kMaxStringLength) + " characters");
        return a + b;
    }
};

// Truncation toward zero, saturated at the ends of the range; NaN gives 0.
std::int32_t saturating_int(double value);

// Operand check for n values: null address at SP 0, stack underflow below n; an SP beyond
// the memory is refused as a stack overflow.
void check(const vm_registers& r, const vm_memory& m, std::int32_t n);
// Lowers SP by one and checks the new SP.
void pop_check(vm_registers& r, const vm_memory& m);
// Writes a value at SP and raises SP; refuses a full stack.
void push_value(vm_registers& r, vm_memory& m, operand_variant value);

// Integer forms of the standard functors, wrapping instead of overflowing; integer division
// by zero is a run error.
struct int_negate {
    std::int32_t operator()(std::int32_t a) const { return wrap(0u - static_cast<std::uint32_t>(a)); }
};
struct int_plus {
    std::int32_t operator()(std::int32_t a, std::int32_t b) const { return wrapping_add(a, b); }
};
struct int_minus {
    std::int32_t operator()(std::int32_t a, std::int32_t b) const
    {
        return wrap(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    }
};
struct int_multiplies {
    std::int32_t operator()(std::int32_t a, std::int32_t b) const
    {
        return wrap(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
    }
};
struct int_divides {
    std::int32_t operator()(std::int32_t a, std::int32_t b) const
    {
        if (b == 0)
            throw opcode_exception("Integer division by zero");
        if (b == -1)
            return int_negate()(a);
        return a / b;
    }
};

struct abs_functor {
    double operator()(std::int32_t a) const { return std::fabs(static_cast<double>(a)); }
    double operator()(double a) const { return std::fabs(a); }
};
struct ceil_functor {
    std::int32_t operator()(std::int32_t a) const { return a; }
    std::int32_t operator()(double a) const { return saturating_int(std::ceil(a)); }
};
struct floor_functor {
    std::int32_t operator()(std::int32_t a) const { return a; }
    std::int32_t operator()(double a) const { return saturating_int(std::floor(a)); }
};
struct sqrt_functor {
    double operator()(std::int32_t a) const { return std::sqrt(static_cast<double>(a)); }
    double operator()(double a) const { return std::sqrt(a); }
};

// One-value visitor: FD serves doubles, FI ints, FB bools; void rejects the kind.
template <class V, class FD, class FI, class FB = void>
struct UnaryVisitor : boost::static_visitor<V> {
    V operator()(double a) const
    {
        if constexpr (std::is_void_v<FD>)
            throw invalid_stack_operand_type("double");
        else
            return V(FD()(a));
    }
    V operator()(std::int32_t a) const
    {
        if constexpr (std::is_void_v<FI>)
            throw invalid_stack_operand_type("int");
        else
            return V(FI()(a));
    }
    V operator()(bool a) const
    {
        if constexpr (std::is_void_v<FB>)
            throw invalid_stack_operand_type("bool");
        else
            return V(FB()(a));
    }
    V operator()(const std::string&) const { throw invalid_stack_operand_type("string"); }
};

template <class V, class FD, class FI> using NumericUnaryVisitor = UnaryVisitor<V, FD, FI>;
template <class V, class FB> using BooleanUnaryVisitor = UnaryVisitor<V, void, void, FB>;

// Two-value visitor: a mixed int and double pair uses FD on the int made double.
template <class V, class FD, class FI, class FS = void, class FB = void>
struct BinaryVisitor : boost::static_visitor<V> {
    V operator()(std::int32_t a, std::int32_t b) const { return numeric<FI>(a, b, "int", "int"); }
    V operator()(std::int32_t a, double b) const { return numeric<FD>(a, b, "int", "double"); }
    V operator()(double a, std::int32_t b) const { return numeric<FD>(a, b, "double", "int"); }
    V operator()(double a, double b) const { return numeric<FD>(a, b, "double", "double"); }
    V operator()(const std::string& a, const std::string& b) const
    {
        if constexpr (std::is_void_v<FS>)
            throw invalid_stack_operand_types("string", "string");
        else
            return V(FS()(a, b));
    }
    V operator()(bool a, bool b) const
    {
        if constexpr (std::is_void_v<FB>)
            throw invalid_stack_operand_types("bool", "bool");
        else
            return V(FB()(a, b));
    }
    template <class L, class R> V operator()(const L&, const R&) const
    {
        throw invalid_stack_operand_types(kind_name<L>(), kind_name<R>());
    }

private:
    template <class F, class A, class B>
    static V numeric(A a, B b, const char* left, const char* right)
    {
        if constexpr (std::is_void_v<F>)
            throw invalid_stack_operand_types(left, right);
        else if constexpr (std::is_same_v<F, FD>)
            return V(F()(static_cast<double>(a), static_cast<double>(b)));
        else
            return V(F()(a, b));
    }
};

template <class V, class FD, class FI> using NumericBinaryVisitor = BinaryVisitor<V, FD, FI>;
template <class V, class FD, class FI, class FS>
using NumericStringVisitor = BinaryVisitor<V, FD, FI, FS>;
template <class V, class FD, class FI, class FS, class FB>
using EqualatorVisitor = BinaryVisitor<V, FD, FI, FS, FB>;
template <class V, class FB> using BooleanBinaryVisitor = BinaryVisitor<V, void, void, void, FB>;

template <std::uint32_t N> class ZeroaryMnemonic : public Mnemonic {
public:
    ZeroaryMnemonic() : Mnemonic(N) {}
};

template <class Visitor, std::uint32_t N> class UnaryMnemonic final : public Mnemonic {
public:
    UnaryMnemonic() : Mnemonic(N) {}
    void execute(vm_registers& r, vm_memory& m) override
    {
        check(r, m, 1);
        operand_variant& top = m.cells[r.SP - 1];
        top = boost::apply_visitor(Visitor(), top);
        r.IP = wrapping_add(r.IP, 1);
    }
};

template <class Visitor, std::uint32_t N> class BinaryMnemonic final : public Mnemonic {
public:
    BinaryMnemonic() : Mnemonic(N) {}
    void execute(vm_registers& r, vm_memory& m) override
    {
        check(r, m, 1);
        check(r, m, 2);
        operand_variant& left = m.cells[r.SP - 2];
        Visitor visitor;
        left = boost::apply_visitor(visitor, left, m.cells[r.SP - 1]);
        --r.SP;
        r.IP = wrapping_add(r.IP, 1);
    }
};

#define RZMU_ZEROARY(name, code)                                                                  \
    class name##Mnemonic final : public ZeroaryMnemonic<code> {                                   \
    public:                                                                                       \
        void execute(vm_registers& r, vm_memory& m) override;                                     \
    };
RZMU_ZEROARY(nop, nop_code)
RZMU_ZEROARY(push, push_code)
RZMU_ZEROARY(load, load_code)
RZMU_ZEROARY(store, store_code)
RZMU_ZEROARY(dupref, dupref_code)
RZMU_ZEROARY(dup, dup_code)
RZMU_ZEROARY(jump, jump_code)
RZMU_ZEROARY(jumpif, jumpif_code)
RZMU_ZEROARY(ret, ret_code)
RZMU_ZEROARY(call, call_code)
RZMU_ZEROARY(adj, adj_code)
RZMU_ZEROARY(throw, throw_code)
RZMU_ZEROARY(exist, exist_code)
RZMU_ZEROARY(undef, undef_code)
RZMU_ZEROARY(type, type_code)
RZMU_ZEROARY(warn, warn_code)
#undef RZMU_ZEROARY

using V = operand_variant;
using std::string;
using negMnemonic = UnaryMnemonic<NumericUnaryVisitor<V, std::negate<double>, int_negate>, neg_code>;
using addMnemonic = BinaryMnemonic<
    NumericStringVisitor<V, std::plus<double>, int_plus, string_plus>, add_code>;
using subMnemonic = BinaryMnemonic<NumericBinaryVisitor<V, std::minus<double>, int_minus>, sub_code>;
using mulMnemonic
    = BinaryMnemonic<NumericBinaryVisitor<V, std::multiplies<double>, int_multiplies>, mul_code>;
using divMnemonic = BinaryMnemonic<NumericBinaryVisitor<V, std::divides<double>, int_divides>, div_code>;
using notMnemonic = UnaryMnemonic<BooleanUnaryVisitor<V, std::logical_not<bool>>, not_code>;
template <template <class> class F, std::uint32_t N>
using EqualityMnemonic = BinaryMnemonic<
    EqualatorVisitor<V, F<double>, F<std::int32_t>, F<string>, F<bool>>, N>;
template <template <class> class F, std::uint32_t N>
using ComparisonMnemonic
    = BinaryMnemonic<NumericStringVisitor<V, F<double>, F<std::int32_t>, F<string>>, N>;
using eqMnemonic = EqualityMnemonic<std::equal_to, eq_code>;
using neqMnemonic = EqualityMnemonic<std::not_equal_to, neq_code>;
using ltMnemonic = ComparisonMnemonic<std::less, lt_code>;
using lteMnemonic = ComparisonMnemonic<std::less_equal, lte_code>;
using gtMnemonic = ComparisonMnemonic<std::greater, gt_code>;
using gteMnemonic = ComparisonMnemonic<std::greater_equal, gte_code>;
using andMnemonic = BinaryMnemonic<BooleanBinaryVisitor<V, std::logical_and<bool>>, and_code>;
using orMnemonic = BinaryMnemonic<BooleanBinaryVisitor<V, std::logical_or<bool>>, or_code>;
using absMnemonic = UnaryMnemonic<NumericUnaryVisitor<V, abs_functor, abs_functor>, abs_code>;
using ceilMnemonic = UnaryMnemonic<NumericUnaryVisitor<V, ceil_functor, ceil_functor>, ceil_code>;
using floorMnemonic = UnaryMnemonic<NumericUnaryVisitor<V, floor_functor, floor_functor>, floor_code>;
using sqrtMnemonic = UnaryMnemonic<NumericUnaryVisitor<V, sqrt_functor, sqrt_functor>, sqrt_code>;

} // namespace rzmu_detail
