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
        ResultSet set;
        set.sessionId = session;
        set.propertyIds.assign(ids, ids + n);
        set.rowCount = objects;
        // t5, t1, t2, t3, t4 as returned; the fetch takes t1..t5.
        FetchTokens tokens { start[10].l, { start[12].l, start[13].l, start[14].l, start[15].l, start[11].l } };
        rc = FetchResults(b, set, tokens);
        if (rc != 0)
            return rc;
        bool partial = false;
        for (int r = 0; r < objects; ++r) {
            auto at = static_cast<std::size_t>(r) * static_cast<std::size_t>(n);
            partial |= CopyRow(set, r, values + at, statuses + at, false) != 0;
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
