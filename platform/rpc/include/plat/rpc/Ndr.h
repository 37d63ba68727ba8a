#pragma once
// NDR 2.0 (little-endian) for the parameter kinds of interpreted procedures: longs, reference
// pointers to longs, top-level conformant arrays of short/long/byte and of two- and
// three-long structures sized by a parameter or by the product of two, and 20-byte context
// handles. A procedure is described by a notation such as "p1 ioL, p2 L, p3 S[p2]"; the
// description is parsed at compile time, so a bad table does not build.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace plat::rpc {

enum class Kind : std::uint8_t { Long, Shorts, Longs, Bytes, T2, T3, T2s, T3s, Context };

struct ParamDesc {
    Kind kind { Kind::Long };
    bool in { true };
    bool out { false };
    std::int8_t sizeA { -1 }; // 0-based index of the size parameter
    std::int8_t sizeB { -1 }; // second factor of a product, or -1
};

inline constexpr std::size_t MAX_PARAMS = 32;

struct ProcDesc {
    std::uint16_t opnum { 0 };
    std::string_view name;
    std::uint8_t count { 0 };
    std::array<ParamDesc, MAX_PARAMS> params {};
    bool valid { false }; // notation parsed and every size parameter is an [in] long before use
};

namespace detail {
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr int Number(std::string_view s, std::size_t& i)
{
    int v = 0;
    if (i >= s.size() || !IsDigit(s[i]))
        return -1;
    while (i < s.size() && IsDigit(s[i]))
        v = v * 10 + (s[i++] - '0');
    return v;
}
constexpr bool Expect(std::string_view s, std::size_t& i, std::string_view what)
{
    if (s.substr(i, what.size()) != what)
        return false;
    i += what.size();
    return true;
}
} // namespace detail

// Parses "p1 ioL, p2 L, p3 S[p2], p4 oA[p9*p7], p5 oCTX, p6 oT2, p7 oT3[p6]".
constexpr ProcDesc ParseProcedure(std::uint16_t opnum, std::string_view name, std::string_view notation)
{
    using namespace detail;
    ProcDesc d;
    d.opnum = opnum;
    d.name = name;
    std::size_t i = 0;
    while (i < notation.size()) {
        if (d.count >= MAX_PARAMS)
            return d;
        if (!Expect(notation, i, "p") || Number(notation, i) != d.count + 1 || !Expect(notation, i, " "))
            return d;
        ParamDesc p;
        if (Expect(notation, i, "io")) {
            p.out = true;
        } else if (Expect(notation, i, "o")) {
            p.in = false;
            p.out = true;
        }
        bool array = true;
        if (Expect(notation, i, "CTX")) {
            p.kind = Kind::Context;
            array = false;
        } else if (Expect(notation, i, "T2")) {
            p.kind = Kind::T2;
            array = false;
        } else if (Expect(notation, i, "T3")) {
            p.kind = Kind::T3;
            array = false;
        } else if (Expect(notation, i, "L")) {
            p.kind = Kind::Long;
            array = false;
        } else if (Expect(notation, i, "S")) {
            p.kind = Kind::Shorts;
        } else if (Expect(notation, i, "A")) {
            p.kind = Kind::Longs;
        } else if (Expect(notation, i, "B")) {
            p.kind = Kind::Bytes;
        } else {
            return d;
        }
        bool sized = Expect(notation, i, "[");
        if (array && !sized)
            return d;
        if (sized) {
            if (p.kind == Kind::T2)
                p.kind = Kind::T2s;
            else if (p.kind == Kind::T3)
                p.kind = Kind::T3s;
            else if (!array)
                return d;
            if (!Expect(notation, i, "p"))
                return d;
            int a = Number(notation, i);
            int b = 0;
            if (Expect(notation, i, "*p"))
                b = Number(notation, i);
            if (a < 1 || b < 0 || !Expect(notation, i, "]"))
                return d;
            p.sizeA = static_cast<std::int8_t>(a - 1);
            p.sizeB = static_cast<std::int8_t>(b - 1);
        }
        d.params[d.count++] = p;
        if (i < notation.size() && !Expect(notation, i, ", "))
            return d;
    }
    for (std::size_t k = 0; k < d.count; ++k) {
        const auto& p = d.params[k];
        for (int s : { static_cast<int>(p.sizeA), static_cast<int>(p.sizeB) }) {
            if (s < 0)
                continue;
            if (s >= d.count || d.params[static_cast<std::size_t>(s)].kind != Kind::Long ||
                !d.params[static_cast<std::size_t>(s)].in)
                return d;
        }
    }
    d.valid = true;
    return d;
}

// One argument of a call. Longs and single structures use `longs` (1, 2 or 3 values);
// arrays of structures keep their longs flattened.
struct Value {
    std::int32_t l { 0 };
    std::vector<std::int32_t> longs;
    std::vector<std::uint16_t> shorts;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 20> context {};

    static Value Long(std::int32_t v) { Value x; x.l = v; return x; }
    static Value Text(std::u16string_view text); // with terminator
    static Value Array(std::vector<std::int32_t> v) { Value x; x.longs = std::move(v); return x; }
};

// Element count of an array parameter from the values of its size parameters; -1 when a
// size is negative or the product overflows.
std::int64_t ArrayCount(const ProcDesc& d, const ParamDesc& p, std::span<const Value> values);

// Client side. MarshalIn throws RpcError(RPC_X_BAD_STUB_DATA) when an [in] array holds fewer
// elements than its size says (the extra ones are not sent); UnmarshalOut throws the same when
// the reply's conformance differs from the size the call gave or the reply is short.
std::vector<std::uint8_t> MarshalIn(const ProcDesc& d, std::span<const Value> values);
std::int32_t UnmarshalOut(const ProcDesc& d, std::span<const std::uint8_t> stub, std::span<Value> values);
// The length of the reply stub to a call with these [in] values: every [out] array's size is
// known before the call. SIZE_MAX when a size is negative.
std::size_t ReplySize(const ProcDesc& d, std::span<const Value> values);

// Server side. UnmarshalIn fills `values` (count entries) and sizes the [out]-only arrays;
// false when the request does not match the description.
bool UnmarshalIn(const ProcDesc& d, std::span<const std::uint8_t> stub, std::vector<Value>& values);
// Marshals the [out] parameters and the result; arrays are cut or zero-padded to their size.
std::vector<std::uint8_t> MarshalOut(const ProcDesc& d, std::span<const Value> values, std::int32_t result);

} // namespace plat::rpc
