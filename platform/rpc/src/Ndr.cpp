#include "plat/rpc/Ndr.h"
#include "plat/rpc/Status.h"
#include <cstring>
#include <limits>

namespace plat::rpc {

namespace {

class Writer {
public:
    void Align(std::size_t n) { while (m_b.size() % n) m_b.push_back(0); }
    void U16(std::uint16_t v) { m_b.push_back(static_cast<std::uint8_t>(v)); m_b.push_back(static_cast<std::uint8_t>(v >> 8)); }
    void U32(std::uint32_t v) { Align(4); U16(static_cast<std::uint16_t>(v)); U16(static_cast<std::uint16_t>(v >> 16)); }
    void Raw(const std::uint8_t* p, std::size_t n) { m_b.insert(m_b.end(), p, p + n); }
    std::vector<std::uint8_t> Take() { return std::move(m_b); }

private:
    std::vector<std::uint8_t> m_b;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : m_b(b) { }
    bool Ok() const { return m_ok; }
    std::size_t Left() const { return m_ok ? m_b.size() - m_pos : 0; }
    void Align(std::size_t n)
    {
        std::size_t pad = (n - m_pos % n) % n;
        if (Left() < pad)
            m_ok = false;
        else
            m_pos += pad;
    }
    std::uint16_t U16()
    {
        if (Left() < 2) { m_ok = false; return 0; }
        std::uint16_t v = static_cast<std::uint16_t>(m_b[m_pos] | (m_b[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    std::uint32_t U32()
    {
        Align(4);
        std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    void Raw(std::uint8_t* p, std::size_t n)
    {
        if (Left() < n) { m_ok = false; return; }
        std::memcpy(p, m_b.data() + m_pos, n);
        m_pos += n;
    }

private:
    std::span<const std::uint8_t> m_b;
    std::size_t m_pos { 0 };
    bool m_ok { true };
};

std::size_t StructLongs(Kind k) { return k == Kind::T2 || k == Kind::T2s ? 2 : 3; }

// Writes one parameter; `count` is the element count of an array parameter.
void Put(Writer& w, const ParamDesc& p, const Value& v, std::int64_t count)
{
    switch (p.kind) {
    case Kind::Long: w.U32(static_cast<std::uint32_t>(v.l)); return;
    case Kind::Context: w.Align(4); w.Raw(v.context.data(), v.context.size()); return;
    case Kind::T2:
    case Kind::T3:
        for (std::size_t i = 0; i < StructLongs(p.kind); ++i)
            w.U32(static_cast<std::uint32_t>(i < v.longs.size() ? v.longs[i] : 0));
        return;
    default: break;
    }
    auto n = static_cast<std::size_t>(count);
    w.U32(static_cast<std::uint32_t>(n));
    switch (p.kind) {
    case Kind::Shorts:
        for (std::size_t i = 0; i < n; ++i)
            w.U16(i < v.shorts.size() ? v.shorts[i] : 0);
        break;
    case Kind::Bytes:
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t b = i < v.bytes.size() ? v.bytes[i] : 0;
            w.Raw(&b, 1);
        }
        break;
    default: {
        std::size_t per = p.kind == Kind::Longs ? 1 : StructLongs(p.kind);
        for (std::size_t i = 0; i < n * per; ++i)
            w.U32(static_cast<std::uint32_t>(i < v.longs.size() ? v.longs[i] : 0));
    }
    }
}

// Reads one parameter; for arrays the conformance must equal `count`.
bool Get(Reader& r, const ParamDesc& p, Value& v, std::int64_t count)
{
    switch (p.kind) {
    case Kind::Long: v.l = static_cast<std::int32_t>(r.U32()); return r.Ok();
    case Kind::Context: r.Align(4); r.Raw(v.context.data(), v.context.size()); return r.Ok();
    case Kind::T2:
    case Kind::T3:
        v.longs.resize(StructLongs(p.kind));
        for (auto& l : v.longs)
            l = static_cast<std::int32_t>(r.U32());
        return r.Ok();
    default: break;
    }
    std::uint32_t conformance = r.U32();
    if (!r.Ok() || count < 0 || conformance != static_cast<std::uint64_t>(count))
        return false;
    std::size_t n = conformance;
    std::size_t unit = p.kind == Kind::Shorts ? 2 : p.kind == Kind::Bytes ? 1 : p.kind == Kind::Longs ? 4 : 4 * StructLongs(p.kind);
    if (r.Left() / unit < n) // refuse before allocating
        return false;
    switch (p.kind) {
    case Kind::Shorts:
        v.shorts.resize(n);
        for (auto& s : v.shorts)
            s = r.U16();
        break;
    case Kind::Bytes:
        v.bytes.resize(n);
        if (n)
            r.Raw(v.bytes.data(), n);
        break;
    default:
        v.longs.resize(n * (unit / 4));
        for (auto& l : v.longs)
            l = static_cast<std::int32_t>(r.U32());
    }
    return r.Ok();
}

bool IsArray(Kind k) { return k == Kind::Shorts || k == Kind::Longs || k == Kind::Bytes || k == Kind::T2s || k == Kind::T3s; }

std::size_t HeldElements(const ParamDesc& p, const Value& v)
{
    switch (p.kind) {
    case Kind::Shorts: return v.shorts.size();
    case Kind::Bytes: return v.bytes.size();
    case Kind::Longs: return v.longs.size();
    default: return v.longs.size() / StructLongs(p.kind);
    }
}

} // namespace

Value Value::Text(std::u16string_view text)
{
    Value x;
    x.shorts.assign(text.begin(), text.end());
    x.shorts.push_back(0);
    return x;
}

std::int64_t ArrayCount(const ProcDesc&, const ParamDesc& p, std::span<const Value> values)
{
    if (p.sizeA < 0 || static_cast<std::size_t>(p.sizeA) >= values.size())
        return -1;
    std::int64_t n = values[static_cast<std::size_t>(p.sizeA)].l;
    if (p.sizeB >= 0) {
        if (static_cast<std::size_t>(p.sizeB) >= values.size())
            return -1;
        n *= values[static_cast<std::size_t>(p.sizeB)].l;
    }
    if (n < 0 || n > std::numeric_limits<std::int32_t>::max())
        return -1;
    return n;
}

std::vector<std::uint8_t> MarshalIn(const ProcDesc& d, std::span<const Value> values)
{
    if (!d.valid || values.size() < d.count)
        throw RpcError(RPC_X_BAD_STUB_DATA, std::string(d.name) + ": arguments do not match the procedure");
    Writer w;
    for (std::size_t i = 0; i < d.count; ++i) {
        const auto& p = d.params[i];
        if (!p.in)
            continue;
        std::int64_t n = 0;
        if (IsArray(p.kind)) {
            n = ArrayCount(d, p, values);
            if (n < 0 || HeldElements(p, values[i]) < static_cast<std::size_t>(n))
                throw RpcError(RPC_X_BAD_STUB_DATA, std::string(d.name) + ": array argument shorter than its size");
        }
        Put(w, p, values[i], n);
    }
    return w.Take();
}

std::int32_t UnmarshalOut(const ProcDesc& d, std::span<const std::uint8_t> stub, std::span<Value> values)
{
    Reader r(stub);
    for (std::size_t i = 0; i < d.count; ++i) {
        const auto& p = d.params[i];
        if (!p.out)
            continue;
        std::int64_t n = IsArray(p.kind) ? ArrayCount(d, p, values) : 0;
        if (!Get(r, p, values[i], n))
            throw RpcError(RPC_X_BAD_STUB_DATA, std::string(d.name) + ": reply does not match the procedure");
    }
    auto result = static_cast<std::int32_t>(r.U32());
    if (!r.Ok())
        throw RpcError(RPC_X_BAD_STUB_DATA, std::string(d.name) + ": reply without result");
    return result;
}

std::size_t ReplySize(const ProcDesc& d, std::span<const Value> values)
{
    std::size_t size = 0;
    auto align4 = [&] { size = (size + 3) & ~std::size_t { 3 }; };
    for (std::size_t i = 0; i < d.count; ++i) {
        const auto& p = d.params[i];
        if (!p.out)
            continue;
        align4();
        switch (p.kind) {
        case Kind::Long: size += 4; continue;
        case Kind::Context: size += 20; continue;
        case Kind::T2:
        case Kind::T3: size += 4 * StructLongs(p.kind); continue;
        default: break;
        }
        std::int64_t n = ArrayCount(d, p, values);
        if (n < 0)
            return std::numeric_limits<std::size_t>::max();
        std::size_t unit = p.kind == Kind::Shorts ? 2 : p.kind == Kind::Bytes ? 1 : p.kind == Kind::Longs ? 4 : 4 * StructLongs(p.kind);
        size += 4 + static_cast<std::size_t>(n) * unit;
    }
    align4();
    return size + 4;
}

bool UnmarshalIn(const ProcDesc& d, std::span<const std::uint8_t> stub, std::vector<Value>& values)
{
    if (!d.valid)
        return false;
    values.assign(d.count, Value {});
    Reader r(stub);
    for (std::size_t i = 0; i < d.count; ++i) {
        const auto& p = d.params[i];
        if (!p.in)
            continue;
        std::int64_t n = IsArray(p.kind) ? ArrayCount(d, p, values) : 0;
        if (!Get(r, p, values[i], n))
            return false;
    }
    // Out-only arrays are sized now that every size parameter is known.
    for (std::size_t i = 0; i < d.count; ++i) {
        const auto& p = d.params[i];
        if (p.in || !IsArray(p.kind))
            continue;
        std::int64_t n = ArrayCount(d, p, values);
        if (n < 0 || n > (1 << 24)) // no reply of this interface comes near 16M elements
            return false;
        auto count = static_cast<std::size_t>(n);
        if (p.kind == Kind::Shorts)
            values[i].shorts.assign(count, 0);
        else if (p.kind == Kind::Bytes)
            values[i].bytes.assign(count, 0);
        else
            values[i].longs.assign(count * (p.kind == Kind::Longs ? 1 : StructLongs(p.kind)), 0);
    }
    return true;
}

std::vector<std::uint8_t> MarshalOut(const ProcDesc& d, std::span<const Value> values, std::int32_t result)
{
    Writer w;
    for (std::size_t i = 0; i < d.count && i < values.size(); ++i) {
        const auto& p = d.params[i];
        if (p.out)
            Put(w, p, values[i], IsArray(p.kind) ? std::max<std::int64_t>(0, ArrayCount(d, p, values)) : 0);
    }
    w.U32(static_cast<std::uint32_t>(result));
    return w.Take();
}

} // namespace plat::rpc
