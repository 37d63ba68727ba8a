// Instances, attributes, snapshots, instance enumerations and events of the client core.
//
// Parameters whose meaning the procedure signatures do not fix are used as follows (the stand-in controller
// answers the same way):
// - a start (SrvEnumStart, SrvEnumStartEx, SrvGetAttributes) answers ten values d0..d9: d0 the
//   total string characters, d1..d9 handed unchanged to SrvEnumFetch;
// - SrvEnumFetch(session, d1..d4, characters, triples, pairs, integers, strings, triples, pairs,
//   d5..d9, rows, integers per row, strings per row, triples per row, then the arrays);
// - 64-bit values travel as their low and high halves;
// - SrvEnumStartEx(session, class, class, value low, value high, rows out, filter entries, ids,
//   filter codes, filter integers, filter characters, filter triples, filter pairs, d0..d9);
// - SrvGetEventSizes answers the ids and the numbers of integers, strings, characters, triples
//   and pairs; SrvGetEventData(session, integers, strings, subscription, event, characters,
//   triples, pairs, 0 x5, then the arrays).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "ClientCore.h"

namespace vrt {

using plat::rpc::Binding;
using plat::rpc::Value;

namespace {

enum class AttrClass { Integer, Text, Triple, Pair };

AttrClass ClassOf(std::uint32_t id)
{
    if (id < 20000 || id >= 60000)
        return AttrClass::Integer;
    if (id < 40000)
        return AttrClass::Text;
    return id < 50000 ? AttrClass::Triple : AttrClass::Pair;
}

std::int32_t& IntSlot(AttributeValue& v, std::uint32_t id) { return id >= 60000 ? v.high : v.low; }
std::int32_t IntSlot(const AttributeValue& v, std::uint32_t id) { return id >= 60000 ? v.high : v.low; }
std::size_t WriteLimit(std::uint32_t id) { return id < 30000 ? 127 : 1023; }

std::u16string TextOf(const AttributeValue& v)
{
    std::u16string s;
    for (std::size_t i = 0; i < 1024 && v.text[i]; ++i)
        s.push_back(static_cast<char16_t>(v.text[i]));
    return s;
}

// How many requested ids fall into each class.
struct ClassCounts {
    std::int32_t integers { 0 }, strings { 0 }, triples { 0 }, pairs { 0 };
};

ClassCounts Count(const std::vector<std::uint32_t>& ids)
{
    ClassCounts c;
    for (auto id : ids) {
        switch (ClassOf(id)) {
        case AttrClass::Integer: ++c.integers; break;
        case AttrClass::Text: ++c.strings; break;
        case AttrClass::Triple: ++c.triples; break;
        case AttrClass::Pair: ++c.pairs; break;
        }
    }
    return c;
}

Value Sid(std::uint32_t session) { return Value::Long(static_cast<std::int32_t>(session)); }
Value L(std::int64_t n) { return Value::Long(static_cast<std::int32_t>(n)); }

// The packed values of a fetch or an event, by class.
struct Packed {
    const std::vector<std::int32_t>* ints;
    const std::vector<std::int32_t>* intStatus; // null: no statuses
    const std::vector<std::uint16_t>* chars;
    const std::vector<std::int32_t>* lengths;
    const std::vector<std::int32_t>* stringStatus;
    const std::vector<std::array<std::int32_t, 3>>* triples;
    const std::vector<std::int32_t>* tripleStatus;
    const std::vector<std::array<std::int32_t, 2>>* pairs;
    const std::vector<std::int32_t>* pairStatus;
};

// Distributes packed values over the snapshot, row by row, column by column. A string length
// that leaves the character buffer marks that value 2 and every later string of the read.
void Unpack(CSnapshotParameters& s, const Packed& p)
{
    std::size_t ii = 0, si = 0, ti = 0, pi = 0, offset = 0;
    bool stringsTrusted = true;
    auto status = [](const std::vector<std::int32_t>* v, std::size_t i) { return v ? (*v)[i] : 0; };
    for (std::uint32_t r = 0; r < s.rows; ++r) {
        for (std::uint32_t c = 0; c < s.columns; ++c) {
            std::size_t k = static_cast<std::size_t>(r) * s.columns + c;
            std::uint32_t id = s.ids[c];
            AttributeValue& v = s.values[k];
            switch (ClassOf(id)) {
            case AttrClass::Integer:
                IntSlot(v, id) = (*p.ints)[ii];
                s.statuses[k] = status(p.intStatus, ii++);
                break;
            case AttrClass::Text: {
                auto len = static_cast<std::size_t>(std::max((*p.lengths)[si], 0));
                s.statuses[k] = status(p.stringStatus, si++);
                if (!stringsTrusted || offset + len > p.chars->size()) {
                    stringsTrusted = false;
                    s.statuses[k] = 2;
                    break;
                }
                for (std::size_t i = 0; i < len && i < 1023 && (*p.chars)[offset + i]; ++i)
                    v.text[i] = (*p.chars)[offset + i];
                offset += len;
                break;
            }
            case AttrClass::Triple:
                std::copy_n((*p.triples)[ti].begin(), 3, v.triple);
                s.statuses[k] = status(p.tripleStatus, ti++);
                break;
            case AttrClass::Pair:
                std::copy_n((*p.pairs)[pi].begin(), 2, v.pair);
                s.statuses[k] = status(p.pairStatus, pi++);
                break;
            }
        }
    }
}

std::vector<std::array<std::int32_t, 3>> Triples(const Value& v)
{
    std::vector<std::array<std::int32_t, 3>> out(v.longs.size() / 3);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = { v.longs[3 * i], v.longs[3 * i + 1], v.longs[3 * i + 2] };
    return out;
}

std::vector<std::array<std::int32_t, 2>> Pairs(const Value& v)
{
    std::vector<std::array<std::int32_t, 2>> out(v.longs.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = { v.longs[2 * i], v.longs[2 * i + 1] };
    return out;
}

constexpr std::size_t kMaxCells = 1u << 20; // rows x columns a controller may announce

// The bulk fetch of all rows into the snapshot.
std::int32_t Fetch(Binding& b, CSnapshotParameters& s, const std::array<std::int32_t, 10>& d)
{
    auto cc = Count(s.ids);
    std::int64_t rows = s.rows;
    std::int32_t chars = d[0];
    if (chars < 0 || static_cast<std::int64_t>(chars) > rows * cc.strings * 1024)
        return 2;
    std::vector<Value> v { Sid(s.sessionId), L(d[1]), L(d[2]), L(d[3]), L(d[4]), L(chars), L(rows * cc.triples),
                           L(rows * cc.pairs), L(rows * cc.integers), L(rows * cc.strings), L(rows * cc.triples),
                           L(rows * cc.pairs), L(d[5]), L(d[6]), L(d[7]), L(d[8]), L(d[9]), L(rows), L(cc.integers),
                           L(cc.strings), L(cc.triples) };
    v.resize(30);
    std::int32_t rc = b.Call(Describe(Proc::SrvEnumFetch), v);
    if (rc != 0)
        return rc;
    auto triples = Triples(v[26]);
    auto pairs = Pairs(v[28]);
    Unpack(s, { &v[21].longs, &v[22].longs, &v[23].shorts, &v[24].longs, &v[25].longs, &triples, &v[27].longs, &pairs,
                &v[29].longs });
    return 0;
}

std::array<std::int32_t, 10> Description(const std::vector<Value>& v, std::size_t at)
{
    std::array<std::int32_t, 10> d {};
    for (std::size_t i = 0; i < 10; ++i)
        d[i] = v[at + i].l;
    return d;
}

Value Ids(std::int32_t count, const std::uint32_t* ids)
{
    std::vector<std::int32_t> out(ids, ids + count);
    return Value::Array(out);
}

// The string form of a filter: entries in id order, strings each with its zero.
struct ValueFilter {
    std::vector<std::int32_t> integers, triples, pairs;
    std::vector<std::uint16_t> strings;
};

ValueFilter MakeFilter(std::int32_t count, const std::uint32_t* ids, const AttributeValue* values)
{
    ValueFilter f;
    for (std::int32_t i = 0; i < count; ++i) {
        const AttributeValue& v = values[i];
        switch (ClassOf(ids[i])) {
        case AttrClass::Integer: f.integers.push_back(IntSlot(v, ids[i])); break;
        case AttrClass::Text: {
            auto t = TextOf(v);
            f.strings.insert(f.strings.end(), t.begin(), t.end());
            f.strings.push_back(0);
            break;
        }
        case AttrClass::Triple: f.triples.insert(f.triples.end(), v.triple, v.triple + 3); break;
        case AttrClass::Pair: f.pairs.insert(f.pairs.end(), v.pair, v.pair + 2); break;
        }
    }
    return f;
}

std::int32_t EnumStartAny(CVrtR3Dll& core, std::uint32_t session, std::uint32_t* snapshotId, std::int32_t classFirst,
                          std::int32_t classSecond, const std::int32_t* zero, std::int32_t mode, std::int32_t count,
                          const std::uint32_t* ids, bool ex, std::int64_t value, const std::int32_t* filterCodes,
                          const AttributeValue* filterValues)
{
    if (!snapshotId || !zero || !ids || (filterCodes && !filterValues))
        return 10;
    if (mode != 1338 || *zero != 0)
        return 22;
    if (count <= 0)
        return -1025;
    if (!FindSession(session))
        return 4;
    std::vector<Value> v;
    std::size_t rowsAt = 0, describedAt = 0;
    if (!ex) {
        v = { Sid(session), L(classFirst), L(classSecond), {}, L(count), Ids(count, ids) };
        rowsAt = 3;
    } else {
        ValueFilter f;
        std::vector<std::int32_t> codes;
        if (filterCodes) {
            f = MakeFilter(count, ids, filterValues);
            codes.assign(filterCodes, filterCodes + count);
        }
        Value chars;
        chars.shorts = f.strings;
        v = { Sid(session), L(classFirst), L(classSecond), L(static_cast<std::int32_t>(value & 0xffffffff)),
              L(static_cast<std::int32_t>(static_cast<std::uint64_t>(value) >> 32)), {}, L(filterCodes ? count : 0),
              L(count), Ids(count, ids), L(codes.size()), Value::Array(codes), L(f.integers.size()),
              Value::Array(f.integers), L(f.strings.size()), chars, L(f.triples.size()), Value::Array(f.triples),
              L(f.pairs.size()), Value::Array(f.pairs) };
        rowsAt = 5;
    }
    describedAt = v.size();
    v.resize(v.size() + 10);
    std::int32_t rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(ex ? Proc::SrvEnumStartEx : Proc::SrvEnumStart), v); });
    if (rc != 0)
        return rc;
    std::int32_t rows = v[rowsAt].l;
    if (rows < 0 || static_cast<std::size_t>(rows) * static_cast<std::size_t>(count) > kMaxCells)
        return 2;
    std::uint32_t id = 0;
    if ((rc = core.CreateSnapshot(session, classFirst, classSecond, static_cast<std::uint32_t>(rows),
                                  static_cast<std::uint32_t>(count), ids, id)) != 0)
        return rc;
    *snapshotId = id; // also when the fetch fails: the caller ends it
    auto snap = core.FindSnapshot(id);
    if (!snap)
        return 16;
    if (rows == 0)
        return 0;
    auto d = Description(v, describedAt);
    return core.OnSession(session, [&](Binding& b) { return Fetch(b, *snap, d); });
}

// Reads `instances` instances from `key` on into values[instance * count + id].
std::int32_t GetInstancesAttributes(CVrtR3Dll& core, std::uint32_t session, const InstanceKey& key, std::int32_t& instances,
                                    std::int32_t count, const std::uint32_t* ids, AttributeValue* values,
                                    std::int32_t* statuses)
{
    std::size_t cells = static_cast<std::size_t>(std::max(instances, 0)) * static_cast<std::size_t>(std::max(count, 0));
    if (statuses)
        std::fill_n(statuses, cells, 2);
    if (values)
        std::fill_n(values, cells, AttributeValue {});
    if (count == 0)
        return -1025;
    if (!ids || !values || !statuses || count < 0 || instances < 1)
        return 10;
    std::int32_t asked = instances;
    std::vector<Value> v { Sid(session), L(key.first), L(key.second), L(key.third), L(instances), L(count), Ids(count, ids) };
    v.resize(v.size() + 10);
    std::int32_t rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvGetAttributes), v); });
    if (rc != 0 && rc != 26 && rc != 32 && rc != -1036)
        return rc;
    // The server may lower the count, never raise it: the caller's arrays hold what was asked.
    instances = v[4].l;
    if (instances < 0 || instances > asked)
        return 2;
    std::uint32_t id = 0;
    if ((rc = core.CreateSnapshot(session, key.first, key.second, static_cast<std::uint32_t>(instances),
                                  static_cast<std::uint32_t>(count), ids, id)) != 0)
        return rc;
    auto snap = core.FindSnapshot(id);
    auto d = Description(v, 7);
    rc = snap ? (instances ? core.OnSession(session, [&](Binding& b) { return Fetch(b, *snap, d); }) : 0) : 16;
    bool any32 = false, anyOther = false;
    if (rc == 0) {
        std::copy(snap->values.begin(), snap->values.end(), values);
        std::copy(snap->statuses.begin(), snap->statuses.end(), statuses);
        for (auto st : snap->statuses) {
            any32 |= st == 32;
            anyOther |= st != 0;
        }
    }
    std::int32_t deleted = core.DeleteSnapshot(id);
    if (rc != 0)
        return rc;
    return any32 ? -1036 : anyOther ? 26 : deleted;
}

std::int32_t GetEvent(CVrtR3Dll& core, std::uint32_t session, std::int32_t subscription, std::int32_t eventId,
                      EventRecord* record)
{
    if (!record)
        return 10;
    std::vector<Value> h { Sid(session), L(subscription), L(eventId), {}, {}, {}, {} };
    std::int32_t rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvGetEventHeader), h); });
    if (rc != 0)
        return rc;
    std::int32_t count = h[6].l;
    if (count < 0 || count > 4096)
        return 2;
    *record = EventRecord {};
    record->eventId = eventId;
    record->value = h[3].l;
    record->subscriptionId = subscription;
    record->values[0] = h[4].longs[0];
    record->values[1] = h[4].longs[1];
    record->instance = { h[5].longs[0], h[5].longs[1], h[5].longs[2] };
    record->attributeCount = count;
    if (count == 0)
        return 0;
    std::vector<Value> z { Sid(session), L(subscription), L(eventId), L(count), {}, {}, {}, {}, {}, {}, {} };
    rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvGetEventSizes), z); });
    if (rc != 0)
        return rc;
    std::vector<std::uint32_t> ids(z[4].longs.begin(), z[4].longs.end());
    auto cc = Count(ids);
    std::int32_t chars = z[7].l;
    if (z[5].l != cc.integers || z[6].l != cc.strings || z[8].l != cc.triples || z[9].l != cc.pairs || chars < 0 ||
        chars > cc.strings * 1024)
        return 2;
    std::uint32_t snapId = 0;
    if ((rc = core.CreateSnapshot(session, 0, 0, 1, static_cast<std::uint32_t>(count), ids.data(), snapId)) != 0)
        return rc;
    auto snap = core.FindSnapshot(snapId);
    std::vector<Value> d { Sid(session), L(cc.integers), L(cc.strings), L(subscription), L(eventId), L(chars),
                           L(cc.triples), L(cc.pairs), L(0), L(0), L(0), L(0), L(0), {}, {}, {}, {}, {} };
    rc = snap ? core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvGetEventData), d); }) : 16;
    if (rc == 0) {
        auto triples = Triples(d[16]);
        auto pairs = Pairs(d[17]);
        Unpack(*snap, { &d[13].longs, nullptr, &d[14].shorts, &d[15].longs, nullptr, &triples, nullptr, &pairs, nullptr });
        auto* outIds = static_cast<std::uint32_t*>(std::malloc(ids.size() * sizeof(std::uint32_t)));
        auto* outValues = static_cast<AttributeValue*>(std::calloc(ids.size(), sizeof(AttributeValue)));
        if (!outIds || !outValues) {
            std::free(outIds);
            std::free(outValues);
            rc = 21;
        } else {
            std::copy(ids.begin(), ids.end(), outIds);
            std::copy(snap->values.begin(), snap->values.end(), outValues);
            record->attributeIds = outIds;
            record->attributeValues = outValues;
        }
    }
    core.DeleteSnapshot(snapId);
    return rc;
}

} // namespace

} // namespace vrt

using namespace vrt;

std::int32_t VrtAddInstance(std::uint32_t session, std::int32_t first, std::int32_t second, InstanceKey* key)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!key)
            return 10;
        std::vector<Value> v { Sid(session), L(first), L(second), {} };
        std::int32_t rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvAddInstance), v); });
        if (rc == 0)
            *key = { first, second, v[3].l };
        return rc;
    });
}

std::int32_t VrtRemoveInstance(std::uint32_t session, const InstanceKey* key)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!key)
            return 10;
        std::vector<Value> v { Sid(session), L(key->first), L(key->second), L(key->third) };
        return core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvRemoveInstance), v); });
    });
}

std::int32_t VrtGetInstanceCount(std::uint32_t session, std::int64_t classValue, std::int32_t* count)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!count)
            return 10;
        std::vector<Value> v { Sid(session), L(static_cast<std::int32_t>(classValue & 0xffffffff)),
                               L(static_cast<std::int32_t>(static_cast<std::uint64_t>(classValue) >> 32)), {} };
        std::int32_t rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvGetInstanceCount), v); });
        if (rc == 0)
            *count = v[3].l;
        return rc;
    });
}

std::int32_t VrtGetAttributes(std::uint32_t session, const InstanceKey* key, std::int32_t count, const std::uint32_t* ids,
                              AttributeValue* values, std::int32_t* statuses)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!key)
            return 10;
        std::int32_t one = 1;
        std::int32_t rc = GetInstancesAttributes(core, session, *key, one, count, ids, values, statuses);
        if (statuses)
            std::replace(statuses, statuses + std::max(count, 0), 32, 2);
        return rc == -1036 ? 32 : rc;
    });
}

std::int32_t VrtGetMultipleInstances(std::uint32_t session, const InstanceKey* first, std::int32_t instances,
                                     std::int32_t count, const std::uint32_t* ids, AttributeValue** values,
                                     std::int32_t** statuses)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!first || !values || !statuses || instances < 1 || count < 0)
            return 10;
        for (std::int32_t i = 0; i < instances; ++i)
            if (!values[i] || !statuses[i])
                return 10;
        auto n = static_cast<std::size_t>(count);
        std::vector<AttributeValue> block(static_cast<std::size_t>(instances) * n);
        std::vector<std::int32_t> st(block.size(), 2);
        std::int32_t got = instances;
        std::int32_t rc = GetInstancesAttributes(core, session, *first, got, count, ids, block.data(), st.data());
        for (std::size_t i = 0; i < static_cast<std::size_t>(instances); ++i) {
            std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(i * n), n, values[i]);
            std::copy_n(st.begin() + static_cast<std::ptrdiff_t>(i * n), n, statuses[i]);
        }
        return rc;
    });
}

std::int32_t VrtGetOneAttribute(std::uint32_t session, const InstanceKey* key, std::uint32_t id, AttributeValue* value)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!key || !value)
            return 10;
        *value = AttributeValue {};
        std::vector<Value> v { Sid(session), L(key->first), L(key->second), L(key->third), L(id) };
        Proc proc = Proc::SrvGetOneAttributeInt;
        switch (ClassOf(id)) {
        case AttrClass::Integer: v.resize(6); break;
        case AttrClass::Text:
            proc = Proc::SrvGetOneAttributeStr;
            v.push_back(L(1024));
            v.emplace_back();
            break;
        case AttrClass::Triple: proc = Proc::SrvGetOneAttributeTriple; v.resize(8); break;
        case AttrClass::Pair: proc = Proc::SrvGetOneAttributePair; v.resize(7); break;
        }
        std::int32_t rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(proc), v); });
        if (rc != 0)
            return rc;
        switch (ClassOf(id)) {
        case AttrClass::Integer: IntSlot(*value, id) = v[5].l; break;
        case AttrClass::Text:
            for (std::size_t i = 0; i < 1023 && i < v[6].shorts.size() && v[6].shorts[i]; ++i)
                value->text[i] = v[6].shorts[i];
            break;
        case AttrClass::Triple: value->triple[0] = v[5].l, value->triple[1] = v[6].l, value->triple[2] = v[7].l; break;
        case AttrClass::Pair: value->pair[0] = v[5].l, value->pair[1] = v[6].l; break;
        }
        return 0;
    });
}

std::int32_t VrtSetOneAttribute(std::uint32_t session, const InstanceKey* key, std::uint32_t id, const AttributeValue* value)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!key || !value)
            return 10;
        std::vector<Value> v { Sid(session), L(key->first), L(key->second), L(key->third), L(id) };
        Proc proc = Proc::SrvSetOneAttributeInt;
        switch (ClassOf(id)) {
        case AttrClass::Integer: v.push_back(L(IntSlot(*value, id))); break;
        case AttrClass::Text: {
            auto t = TextOf(*value);
            t.resize(std::min(t.size(), WriteLimit(id))); // cut without a status
            proc = Proc::SrvSetOneAttributeStr;
            v.push_back(L(t.size() + 1));
            v.push_back(Value::Text(t));
            break;
        }
        case AttrClass::Triple:
            proc = Proc::SrvSetOneAttributeTriple;
            v.insert(v.end(), { L(value->triple[0]), L(value->triple[1]), L(value->triple[2]) });
            break;
        case AttrClass::Pair:
            proc = Proc::SrvSetOneAttributePair;
            v.insert(v.end(), { L(value->pair[0]), L(value->pair[1]) });
            break;
        }
        return core.OnSession(session, [&](Binding& b) { return b.Call(Describe(proc), v); });
    });
}

std::int32_t VrtSetAttributes(std::uint32_t session, const InstanceKey* key, std::int32_t count, const std::uint32_t* ids,
                              const AttributeValue* values, std::int32_t* statuses)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (count == 0)
            return -1025;
        if (!key || !ids || !values || !statuses || count < 0)
            return 10;
        std::fill_n(statuses, count, 2);
        std::vector<std::int32_t> intIds, intValues, textIds, lengths, textStatus;
        std::vector<std::uint16_t> chars;
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint32_t id = ids[i];
            if (ClassOf(id) == AttrClass::Integer) {
                intIds.push_back(static_cast<std::int32_t>(id));
                intValues.push_back(IntSlot(values[i], id));
            } else if (ClassOf(id) == AttrClass::Text) {
                auto t = TextOf(values[i]);
                textStatus.push_back(t.size() > WriteLimit(id) ? 19 : 0);
                t.resize(std::min(t.size(), WriteLimit(id)));
                textIds.push_back(static_cast<std::int32_t>(id));
                chars.insert(chars.end(), t.begin(), t.end());
                chars.push_back(0);
                lengths.push_back(static_cast<std::int32_t>(t.size() + 1));
            }
        }
        Value text;
        text.shorts = chars;
        std::vector<Value> v { Sid(session),       L(key->first),          L(key->second),
                               L(key->third),      L(intIds.size() + textIds.size()), L(intIds.size()),
                               Value::Array(intIds), Value::Array(intValues), L(textIds.size()),
                               Value::Array(textIds), Value::Array(lengths), L(chars.size()),
                               text,               {},                     Value::Array(textStatus) };
        std::int32_t rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvSetAttributes), v); });
        if (rc == 11 || (rc == 2 && v[13].longs.size() != intIds.size()))
            return rc; // the call did not complete: the statuses keep their 2
        std::size_t ip = 0, tp = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            switch (ClassOf(ids[i])) {
            case AttrClass::Integer: statuses[i] = v[13].longs[ip++]; break;
            case AttrClass::Text: statuses[i] = v[14].longs[tp++]; break;
            default: statuses[i] = 12; break;
            }
        }
        return rc;
    });
}

std::int32_t VrtEnumStart(std::uint32_t session, std::uint32_t* snapshotId, std::int32_t classFirst, std::int32_t classSecond,
                          const std::int32_t* zero, std::int32_t mode, std::int32_t count, const std::uint32_t* ids)
{
    return Core([&](CVrtR3Dll& core) {
        return EnumStartAny(core, session, snapshotId, classFirst, classSecond, zero, mode, count, ids, false, 0, nullptr,
                            nullptr);
    });
}

std::int32_t VrtEnumStartEx(std::uint32_t session, std::uint32_t* snapshotId, std::int32_t classFirst,
                            std::int32_t classSecond, const std::int32_t* zero, std::int32_t mode, std::int32_t count,
                            const std::uint32_t* ids, std::int64_t value)
{
    return Core([&](CVrtR3Dll& core) {
        return EnumStartAny(core, session, snapshotId, classFirst, classSecond, zero, mode, count, ids, true, value, nullptr,
                            nullptr);
    });
}

std::int32_t VrtEnumFilteringStartEx(std::uint32_t session, std::uint32_t* snapshotId, std::int32_t classFirst,
                                     std::int32_t classSecond, const std::int32_t* zero, std::int32_t mode,
                                     std::int32_t count, const std::uint32_t* ids, std::int64_t value,
                                     const std::int32_t* filterCodes, const AttributeValue* filterValues)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!filterCodes || !filterValues)
            return 10;
        return EnumStartAny(core, session, snapshotId, classFirst, classSecond, zero, mode, count, ids, true, value,
                            filterCodes, filterValues);
    });
}

std::int32_t VrtEnumNext(std::uint32_t session, std::uint32_t snapshotId, AttributeValue* values, std::int32_t* statuses)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!values || !statuses)
            return 10;
        if (!FindSession(session))
            return 4;
        auto snap = core.FindSnapshot(snapshotId);
        if (!snap)
            return 16;
        if (snap->cursor >= snap->rows)
            return 1;
        std::size_t at = static_cast<std::size_t>(snap->cursor) * snap->columns;
        std::copy_n(snap->values.begin() + static_cast<std::ptrdiff_t>(at), snap->columns, values);
        std::copy_n(snap->statuses.begin() + static_cast<std::ptrdiff_t>(at), snap->columns, statuses);
        ++snap->cursor;
        return std::any_of(statuses, statuses + snap->columns, [](std::int32_t s) { return s != 0; }) ? 26 : 0;
    });
}

std::int32_t VrtEnumEnd(std::uint32_t session, std::uint32_t snapshotId)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!FindSession(session))
            return 4;
        if (!core.FindSnapshot(snapshotId))
            return 16;
        return core.DeleteSnapshot(snapshotId);
    });
}

std::int32_t VrtEventSubscribe(std::uint32_t session, std::int32_t* subscriptionId, std::int32_t first, std::int32_t second,
                               std::int64_t value, std::int32_t instanceThird, std::int32_t count, const std::uint32_t* ids)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!subscriptionId || (!ids && (count != 0 || second != 0)) || count < 0)
            return 10;
        if (second != 0 && count == 0)
            return -1025;
        std::vector<std::int32_t> list;
        if (ids)
            list.assign(ids, ids + count);
        std::vector<Value> v { Sid(session), {}, L(first), L(second), L(static_cast<std::int32_t>(value & 0xffffffff)),
                               L(static_cast<std::int32_t>(static_cast<std::uint64_t>(value) >> 32)), L(instanceThird),
                               L(count), Value::Array(list) };
        std::int32_t rc = core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvEventSubscribe), v); });
        if (rc == 0)
            *subscriptionId = v[1].l;
        return rc;
    });
}

std::int32_t VrtEventUnSubscribe(std::uint32_t session, std::int32_t subscriptionId)
{
    return Core([&](CVrtR3Dll& core) {
        std::vector<Value> v { Sid(session), L(subscriptionId) };
        return core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvEventUnSubscribe), v); });
    });
}

std::int32_t VrtEventAcknowledge(std::uint32_t session, std::int32_t first, std::int32_t second)
{
    return Core([&](CVrtR3Dll& core) {
        std::vector<Value> v { Sid(session), L(first), L(second) };
        return core.OnSession(session, [&](Binding& b) { return b.Call(Describe(Proc::SrvEventAcknowledge), v); });
    });
}

std::int32_t VrtGetEvent(std::uint32_t session, std::int32_t subscriptionId, std::int32_t eventId, EventRecord* record)
{
    return Core([&](CVrtR3Dll& core) { return GetEvent(core, session, subscriptionId, eventId, record); });
}

std::int32_t VrtEventWait(std::uint32_t session, std::int32_t subscriptionId, std::int32_t value, EventRecord* record)
{
    return Core([&](CVrtR3Dll& core) -> std::int32_t {
        if (!record)
            return 10;
        std::vector<Value> v { Sid(session), L(subscriptionId), L(value), {} };
        std::int32_t rc = core.OnSession(
            session, [&](Binding& b) { return b.Call(Describe(Proc::SrvEventWait), v); }, true);
        if (rc != 0 && rc != -1041)
            return rc;
        std::int32_t read = GetEvent(core, session, subscriptionId, v[3].l, record);
        return read != 0 ? read : rc;
    });
}
