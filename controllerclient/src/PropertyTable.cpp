// Property tables: counts, reads with the result fetch, code lists.
#include <algorithm>
#include <cstring>
#include "VrtCore.h"
#include "plat/Text.h"
#include "plat/rpc/Status.h"

namespace vrt {

using plat::rpc::RpcError;
using plat::rpc::Value;

namespace {

std::size_t TextLimit(std::int32_t id) { return id >= 30000 ? 1024 : 128; }

// One call on the session's binding; RPC failures become 11 or 2.
template <typename F>
std::int32_t OnSession(std::uint32_t session, F call)
{
    auto s = FindSession(session);
    if (!s)
        return 4;
    try {
        return call(*s->connection->binding);
    } catch (const RpcError& e) {
        return MapRpcFailure(e.Status());
    } catch (const std::bad_alloc&) {
        return 21;
    }
}

} // namespace

std::int32_t CountObjects(std::uint32_t session, int cls, int index, std::int32_t* count)
{
    if (!count)
        return 10;
    return OnSession(session, [&](plat::rpc::Binding& b) {
        std::vector<Value> v { Value::Long(static_cast<std::int32_t>(session)), Value::Long(cls), Value::Long(index), {} };
        std::int32_t rc = b.Call(Describe(Proc::SrvPropertyCount), v);
        if (rc == 0)
            *count = v[3].l;
        return rc;
    });
}

std::int32_t GetCodeList(std::uint32_t session, int cls, int index, std::int32_t* count, std::int32_t* first,
                         std::int32_t* second)
{
    if (!count || *count <= 0 || !first || (cls == 9 && !second))
        return 10;
    std::int32_t capacity = *count;
    return OnSession(session, [&](plat::rpc::Binding& b) {
        std::vector<Value> v { Value::Long(static_cast<std::int32_t>(session)), Value::Long(cls), Value::Long(index),
                               Value::Long(capacity), {}, Value::Long(cls == 9 ? capacity : 0), {}, {} };
        std::int32_t rc = b.Call(Describe(Proc::SrvDeviceCodeList), v);
        if (rc != 0)
            return rc;
        std::int32_t held = v[7].l;
        std::size_t copy = static_cast<std::size_t>(std::clamp(held, 0, capacity));
        std::copy_n(v[4].longs.begin(), copy, first);
        if (cls == 9)
            std::copy_n(v[6].longs.begin(), copy, second);
        *count = held;
        return 0;
    });
}

std::int32_t GetProperties(std::uint32_t session, int cls, const std::vector<std::int32_t>& indexValues, int n,
                           const std::int32_t* ids, int objects, int selector, void** values, std::int32_t* statuses)
{
    if (!values || !statuses || !ids || n <= 0 || objects <= 0)
        return 10;
    auto total = static_cast<std::size_t>(n) * static_cast<std::size_t>(objects);
    std::fill_n(statuses, total, 2);
    std::vector<std::int32_t> intReq, textReq;
    int ni = 0, nt = 0;
    for (int i = 0; i < n; ++i)
        (ids[i] < 20000 ? ni : nt)++;
    if (ni) {
        intReq = indexValues;
        for (int i = 0; i < n; ++i)
            if (ids[i] < 20000)
                intReq.push_back(ids[i]);
    }
    if (nt) {
        textReq = indexValues;
        for (int i = 0; i < n; ++i)
            if (ids[i] >= 20000)
                textReq.push_back(ids[i]);
    }
    return OnSession(session, [&](plat::rpc::Binding& b) -> std::int32_t {
        auto sid = static_cast<std::int32_t>(session);
        std::vector<Value> start { Value::Long(sid), Value::Long(cls), Value::Long(static_cast<std::int32_t>(indexValues.size())),
                                   Value::Long(1), Value::Long(selector), Value::Long(static_cast<std::int32_t>(intReq.size())),
                                   Value::Array(intReq), Value::Long(static_cast<std::int32_t>(textReq.size())),
                                   Value::Array(textReq), Value::Long(objects), {}, {}, {}, {}, {}, {} };
        std::int32_t rc = b.Call(Describe(Proc::SrvPropertyGetStart), start);
        if (rc != 0)
            return rc;
        std::int32_t units = start[10].l;
        // t5, t1, t2, t3, t4 as returned; the fetch takes t1..t5.
        std::int32_t t[5] = { start[12].l, start[13].l, start[14].l, start[15].l, start[11].l };
        // Every text fits its limit, so more units than that is a lie: refuse before allocating.
        std::size_t maxUnits = 0;
        for (int i = 0; i < n; ++i)
            if (ids[i] >= 20000)
                maxUnits += TextLimit(ids[i]);
        maxUnits *= static_cast<std::size_t>(objects);
        if (units < 0 || static_cast<std::size_t>(units) > maxUnits)
            return 2;
        bool legacy = Global().legacyServer != 0;
        std::vector<Value> f { Value::Long(sid), Value::Long(t[0]), Value::Long(t[1]), Value::Long(t[2]), Value::Long(t[3]),
                               Value::Long(t[4]), Value::Long(objects), Value::Long(ni), Value::Long(nt), Value::Long(units) };
        if (!legacy) {
            f.push_back(Value::Long(objects * ni));
            f.push_back(Value::Long(objects * nt));
        }
        f.resize(f.size() + 5);
        rc = b.Call(Describe(legacy ? Proc::SrvResultFetch : Proc::SrvResultFetchEx), f);
        if (rc != 0)
            return rc;
        std::size_t o = legacy ? 10 : 12;
        const auto& lengths = f[o].longs;
        const auto& intStatus = f[o + 1].longs;
        const auto& textStatus = f[o + 2].longs;
        const auto& intValues = f[o + 3].longs;
        const auto& text = f[o + 4].shorts;

        std::size_t ip = 0, tp = 0, offset = 0;
        bool textsTrusted = true; // false after a length that does not fit: later offsets are unknown
        bool partial = false;
        for (int r = 0; r < objects; ++r) {
            for (int i = 0; i < n; ++i) {
                std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
                if (ids[i] < 20000) {
                    statuses[k] = intStatus[ip];
                    if (statuses[k] == 0 && values[k])
                        *static_cast<std::int32_t*>(values[k]) = intValues[ip];
                    ++ip;
                } else {
                    statuses[k] = textStatus[tp];
                    if (statuses[k] == 0) {
                        std::int32_t len = lengths[tp];
                        bool fits = textsTrusted && len >= 1 && static_cast<std::size_t>(len) <= TextLimit(ids[i]) &&
                                    offset + static_cast<std::size_t>(len) <= text.size() &&
                                    text[offset + static_cast<std::size_t>(len) - 1] == 0;
                        if (!fits) {
                            textsTrusted = false;
                            statuses[k] = 2;
                        } else {
                            std::u16string s(text.begin() + static_cast<std::ptrdiff_t>(offset),
                                             text.begin() + static_cast<std::ptrdiff_t>(offset) + len - 1);
                            s.resize(std::char_traits<char16_t>::length(s.c_str()));
                            std::wstring w = plat::FromUtf16(s);
                            if (values[k]) {
                                auto* dst = static_cast<wchar_t*>(values[k]);
                                std::size_t m = std::min(w.size(), TextLimit(ids[i]) - 1);
                                std::copy_n(w.begin(), m, dst);
                                dst[m] = 0;
                            }
                            offset += static_cast<std::size_t>(len);
                        }
                    }
                    ++tp;
                }
                if (statuses[k] != 0)
                    partial = true;
            }
        }
        return partial ? 26 : 0;
    });
}

std::int32_t SetProperties(std::uint32_t session, int cls, const std::vector<std::int32_t>& indexValues, int n,
                           const std::int32_t* ids, int objects, void** values, std::int32_t* statuses)
{
    if (!values || !statuses || !ids || n <= 0 || objects <= 0)
        return 10;
    auto total = static_cast<std::size_t>(n) * static_cast<std::size_t>(objects);
    std::fill_n(statuses, total, 2);
    std::vector<std::int32_t> intReq, textReq, intValues, lengths, textStatus;
    std::vector<std::uint16_t> text;
    int ni = 0, nt = 0;
    for (int i = 0; i < n; ++i)
        (ids[i] < 20000 ? ni : nt)++;
    if (ni) {
        intReq = indexValues;
        for (int i = 0; i < n; ++i)
            if (ids[i] < 20000)
                intReq.push_back(ids[i]);
    }
    if (nt) {
        textReq = indexValues;
        for (int i = 0; i < n; ++i)
            if (ids[i] >= 20000)
                textReq.push_back(ids[i]);
    }
    for (int r = 0; r < objects; ++r) {
        for (int i = 0; i < n; ++i) {
            void* v = values[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
            if (!v)
                return 10;
            if (ids[i] < 20000) {
                intValues.push_back(*static_cast<const std::int32_t*>(v));
                continue;
            }
            // A text too long for its id is cut to the limit less the terminator, marked 19.
            std::u16string t = Wire(static_cast<const wchar_t*>(v));
            std::size_t limit = TextLimit(ids[i]) - 1;
            textStatus.push_back(t.size() > limit ? 19 : 0);
            if (t.size() > limit)
                t.resize(limit);
            text.insert(text.end(), t.begin(), t.end());
            text.push_back(0);
            lengths.push_back(static_cast<std::int32_t>(t.size() + 1));
        }
    }
    return OnSession(session, [&](plat::rpc::Binding& b) -> std::int32_t {
        auto sid = static_cast<std::int32_t>(session);
        auto L = [](std::size_t x) { return Value::Long(static_cast<std::int32_t>(x)); };
        std::vector<Value> v { Value::Long(sid), Value::Long(cls), L(indexValues.size()), Value::Long(1), L(intReq.size()),
                               Value::Array(intReq), L(textReq.size()), Value::Array(textReq), Value::Long(objects) };
        bool legacy = Global().legacyServer != 0;
        Value textValue;
        textValue.shorts = text;
        Value statusIn = Value::Array(textStatus);
        std::size_t intStatusAt, textStatusAt;
        if (legacy) {
            v.insert(v.end(), { Value::Long(ni), Value::Array(intValues), L(text.size()), textValue, Value::Long(nt),
                                Value::Array(lengths), {}, statusIn });
            intStatusAt = 15;
            textStatusAt = 16;
        } else {
            v.insert(v.end(), { L(intValues.size()), L(lengths.size()), Value::Long(ni), Value::Array(intValues),
                                L(text.size()), textValue, Value::Long(nt), Value::Array(lengths), {}, statusIn });
            intStatusAt = 17;
            textStatusAt = 18;
        }
        std::int32_t rc = b.Call(Describe(legacy ? Proc::SrvPropertySet : Proc::SrvPropertySetEx), v);
        if (rc != 0)
            return rc;
        std::size_t ip = 0, tp = 0;
        bool partial = false;
        for (std::size_t k = 0; k < total; ++k) {
            std::int32_t id = ids[k % static_cast<std::size_t>(n)];
            statuses[k] = id < 20000 ? v[intStatusAt].longs[ip++] : v[textStatusAt].longs[tp++];
            partial |= statuses[k] != 0;
        }
        return partial ? 26 : 0;
    });
}

} // namespace vrt
