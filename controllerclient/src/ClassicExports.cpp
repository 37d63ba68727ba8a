// The classic multi-value reads, enumerations, jobs, data locations, notifications, settings
// transactions, media requests, users and network-setting values.
#include <algorithm>
#include <cwchar>
#include "VrtCore.h"
#include "vrt/VrtApi.h"

using namespace vrt;
using plat::rpc::Binding;
using plat::rpc::Value;

namespace {

Value L(std::size_t n) { return Value::Long(static_cast<std::int32_t>(n)); }
Value Sid(std::uint32_t session) { return Value::Long(static_cast<std::int32_t>(session)); }
// A text argument: its length with the terminator, then the units.
std::vector<Value> TextArgs(const wchar_t* text)
{
    auto t = Wire(text);
    return { L(t.size() + 1), TextValue(t) };
}

// A start procedure (session, selectors, integer ids, text ids, [rows], units, t5, t1..t4) and the
// result fetch into `set` when there are rows.
std::int32_t StartRead(Binding& b, Proc proc, const std::vector<Value>& selectors, bool enumeration, ResultSet& set)
{
    std::vector<std::int32_t> ints, texts;
    for (std::int32_t id : set.propertyIds)
        (id < 20000 ? ints : texts).push_back(id);
    std::vector<Value> v { Sid(set.sessionId) };
    v.insert(v.end(), selectors.begin(), selectors.end());
    v.insert(v.end(), { L(ints.size()), Value::Array(ints), L(texts.size()), Value::Array(texts) });
    std::size_t o = v.size();
    v.resize(o + (enumeration ? 7 : 6));
    std::int32_t rc = b.Call(Describe(proc), v);
    if (rc != 0)
        return rc;
    set.rowCount = enumeration ? v[o++].l : 1;
    if (set.rowCount < 0)
        return 2;
    FetchTokens tokens { v[o].l, { v[o + 2].l, v[o + 3].l, v[o + 4].l, v[o + 5].l, v[o + 1].l } };
    return set.rowCount == 0 ? 0 : FetchResults(b, set, tokens);
}

std::int32_t EnumStart(std::uint32_t session, std::uint32_t* enumerationId, Proc proc, const std::vector<Value>& selectors,
                       std::int32_t count, const std::int32_t* ids)
{
    auto set = std::make_shared<ResultSet>();
    set->sessionId = session;
    set->enumerationId = NextEnumerationId();
    set->propertyIds.assign(ids, ids + count);
    std::int32_t rc = OnSession(session, [&](Binding& b) { return StartRead(b, proc, selectors, true, *set); });
    if (rc != 0)
        return rc;
    if (ListResultSet(set) != 0)
        return 21;
    *enumerationId = set->enumerationId;
    return 0;
}

std::int32_t NextRow(std::uint32_t session, std::uint32_t enumerationId, void** values, std::int32_t* statuses)
{
    auto set = FindResultSet(enumerationId);
    if (!set)
        return 16;
    if (set->currentRow >= set->rowCount)
        return 1;
    if (set->sessionId != session)
        return 4;
    std::int32_t rc = CopyRow(*set, set->currentRow, values, statuses, true, 238);
    ++set->currentRow;
    return rc;
}

std::int32_t NextRowByPointer(std::uint32_t session, const std::uint32_t* enumerationId, void** values,
                              std::int32_t* statuses)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!enumerationId || !values || !statuses)
            return 10;
        return NextRow(session, *enumerationId, values, statuses);
    });
}

std::int32_t EnumEnd(std::uint32_t session, std::uint32_t enumerationId)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!FindSession(session))
            return 4;
        return RemoveResultSet(enumerationId) ? 0 : 16;
    });
}

bool IdsOk(std::int32_t count, const std::int32_t* ids) { return count >= 1 && ids; }

// A read of one row that is never listed; `missingIsTen` as the next-row copy.
std::int32_t OneRow(std::uint32_t session, Proc proc, const std::vector<Value>& selectors, std::int32_t count,
                    const std::int32_t* ids, void** values, std::int32_t* statuses, bool missingIsTen = true)
{
    if (!Initialised())
        return 3;
    if (!IdsOk(count, ids) || !values || !statuses)
        return 10;
    std::fill_n(statuses, count, 2);
    ResultSet set;
    set.sessionId = session;
    set.propertyIds.assign(ids, ids + count);
    std::int32_t rc = OnSession(session, [&](Binding& b) { return StartRead(b, proc, selectors, false, set); });
    if (rc != 0)
        return rc;
    return CopyRow(set, 0, values, statuses, missingIsTen, 238);
}

// A single remote call on a session with plain arguments after the session id.
std::int32_t Simple(std::uint32_t session, Proc proc, std::vector<Value> args)
{
    return OnSession(session, [&](Binding& b) {
        args.insert(args.begin(), Sid(session));
        return b.Call(Describe(proc), args);
    });
}

std::int32_t GetInt(std::uint32_t session, Proc proc, std::vector<Value> args, std::int32_t* value)
{
    if (!Initialised())
        return 3;
    if (!value)
        return 10;
    return OnSession(session, [&](Binding& b) {
        args.insert(args.begin(), Sid(session));
        args.emplace_back();
        std::int32_t rc = b.Call(Describe(proc), args);
        if (rc == 0)
            *value = args.back().l;
        return rc;
    });
}

std::int32_t GetText(std::uint32_t session, Proc proc, std::vector<Value> args, wchar_t* value)
{
    if (!Initialised())
        return 3;
    if (!value)
        return 10;
    return OnSession(session, [&](Binding& b) {
        args.insert(args.begin(), Sid(session));
        args.push_back(Value::Long(128));
        args.emplace_back();
        std::int32_t rc = b.Call(Describe(proc), args);
        if (rc == 0)
            CopyText(args.back(), value);
        return rc;
    });
}

} // namespace

std::int32_t VrtSessIdInfo(std::uint32_t session, std::int32_t count, VrtIds ids, VrtValues values, VrtStatuses statuses)
{
    return Guard([&] { return OneRow(session, Proc::SrvSessIdInfoStart, {}, count, ids, values, statuses); });
}

namespace {
std::int32_t StartChecked(std::uint32_t session, std::uint32_t* enumerationId, Proc proc, std::vector<Value> selectors,
                          std::int32_t count, VrtIds ids)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!enumerationId || !IdsOk(count, ids))
            return 10;
        return EnumStart(session, enumerationId, proc, selectors, count, ids);
    });
}
} // namespace

std::int32_t VrtJobEnumStart(std::uint32_t session, std::uint32_t* enumerationId, std::int32_t selector, std::int32_t count,
                             VrtIds ids)
{
    return StartChecked(session, enumerationId, Proc::SrvJobEnumStart, { Value::Long(selector) }, count, ids);
}

std::int32_t VrtJobSegmentEnumStart(std::uint32_t session, std::uint32_t* enumerationId, std::int32_t job,
                                    std::int32_t count, VrtIds ids)
{
    return StartChecked(session, enumerationId, Proc::SrvJobSegmentEnumStart, { Value::Long(job) }, count, ids);
}

std::int32_t VrtNetworkEnumStart(std::uint32_t session, std::uint32_t* enumerationId, std::int32_t networkKind,
                                 std::int32_t count, VrtIds ids)
{
    return StartChecked(session, enumerationId, Proc::SrvNetworkEnumStart, { Value::Long(networkKind) }, count, ids);
}

std::int32_t VrtDataEnumStart(std::uint32_t session, std::uint32_t* enumerationId, const wchar_t* location,
                              std::int32_t count, VrtIds ids)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!enumerationId || !TextOk(location) || !IdsOk(count, ids))
            return 10;
        return EnumStart(session, enumerationId, Proc::SrvDataGetStart, TextArgs(location), count, ids);
    });
}

std::int32_t VrtUserEnumStart(std::uint32_t session, std::uint32_t* enumerationId, std::int32_t count, VrtIds ids)
{
    return StartChecked(session, enumerationId, Proc::SrvUserEnumStart, {}, count, ids);
}

std::int32_t VrtJobEnumNextElement(std::uint32_t s, const std::uint32_t* id, VrtValues v, VrtStatuses st)
{
    return NextRowByPointer(s, id, v, st);
}
std::int32_t VrtJobSegmentEnumNext(std::uint32_t s, const std::uint32_t* id, VrtValues v, VrtStatuses st)
{
    return NextRowByPointer(s, id, v, st);
}
std::int32_t VrtNetworkEnumNextElement(std::uint32_t s, const std::uint32_t* id, VrtValues v, VrtStatuses st)
{
    return NextRowByPointer(s, id, v, st);
}
std::int32_t VrtUserEnumNextElement(std::uint32_t s, const std::uint32_t* id, VrtValues v, VrtStatuses st)
{
    return NextRowByPointer(s, id, v, st);
}

std::int32_t VrtDataEnumNext(std::uint32_t session, std::uint32_t enumerationId, VrtValues values, VrtStatuses statuses)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!enumerationId || !values || !statuses)
            return 10;
        return NextRow(session, enumerationId, values, statuses);
    });
}

std::int32_t VrtJobEnumEnd(std::uint32_t s, std::uint32_t id) { return EnumEnd(s, id); }
std::int32_t VrtJobSegmentEnumEnd(std::uint32_t s, std::uint32_t id) { return EnumEnd(s, id); }
std::int32_t VrtNetworkEnumEnd(std::uint32_t s, std::uint32_t id) { return EnumEnd(s, id); }
std::int32_t VrtUserEnumEnd(std::uint32_t s, std::uint32_t id) { return EnumEnd(s, id); }
std::int32_t VrtDataEnumEnd(std::uint32_t s, std::uint32_t id) { return EnumEnd(s, id); }

std::int32_t VrtJobGetInfo(std::uint32_t session, std::int32_t job, std::int32_t count, VrtIds ids, VrtValues values,
                           VrtStatuses statuses)
{
    return Guard([&] { return OneRow(session, Proc::SrvJobGetInfoStart, { Value::Long(job) }, count, ids, values, statuses); });
}

std::int32_t VrtJobSegmentGetInfo(std::uint32_t session, std::int32_t job, std::int32_t segment, std::int32_t count,
                                  VrtIds ids, VrtValues values, VrtStatuses statuses)
{
    return Guard([&] {
        return OneRow(session, Proc::SrvJobSegmentGetInfoStart, { Value::Long(job), Value::Long(segment) }, count, ids,
                      values, statuses);
    });
}

std::int32_t VrtJobGetInfoInt(std::uint32_t session, std::int32_t job, std::int32_t property, std::int32_t* value)
{
    return Guard([&] { return GetInt(session, Proc::SrvJobGetInfoInt, { Value::Long(job), Value::Long(property) }, value); });
}

std::int32_t VrtJobGetInfoStr(std::uint32_t session, std::int32_t job, std::int32_t property, wchar_t* value)
{
    return Guard([&] { return GetText(session, Proc::SrvJobGetInfoStr, { Value::Long(job), Value::Long(property) }, value); });
}

std::int32_t VrtJobSetInfoInt(std::uint32_t session, std::int32_t job, std::int32_t property, std::int32_t value)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return Simple(session, Proc::SrvJobSetInfoInt, { Value::Long(job), Value::Long(property), Value::Long(value) });
    });
}

std::int32_t VrtJobSetInfoStr(std::uint32_t session, std::int32_t job, std::int32_t property, const wchar_t* value)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!TextOk(value))
            return 10;
        auto text = TextArgs(value);
        return Simple(session, Proc::SrvJobSetInfoStr, { Value::Long(job), Value::Long(property), text[0], text[1] });
    });
}

std::int32_t VrtJobSetInfo(std::uint32_t session, std::int32_t job, std::int32_t count, VrtIds ids, VrtValues values,
                           VrtStatuses statuses)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!IdsOk(count, ids) || !values || !statuses)
            return 10;
        for (std::int32_t i = 0; i < count; ++i)
            if (ids[i] >= 20000 && values[i] && !TextOk(static_cast<const wchar_t*>(values[i])))
                return 10;
        std::vector<std::int32_t> intIds, intValues, intStatus, textIds, lengths, textStatus;
        std::vector<std::uint16_t> text;
        for (std::int32_t i = 0; i < count; ++i) {
            if (ids[i] < 20000) {
                intIds.push_back(ids[i]);
                intValues.push_back(values[i] ? *static_cast<const std::int32_t*>(values[i]) : 0);
                intStatus.push_back(values[i] ? 27 : 10);
                continue;
            }
            textIds.push_back(ids[i]);
            if (!values[i]) {
                lengths.push_back(0);
                textStatus.push_back(10);
                continue;
            }
            // Each text occupies a slot of 128 units.
            auto t = Wire(static_cast<const wchar_t*>(values[i]));
            std::size_t slot = text.size();
            text.resize(slot + 128, 0);
            std::copy(t.begin(), t.end(), text.begin() + static_cast<std::ptrdiff_t>(slot));
            lengths.push_back(static_cast<std::int32_t>(t.size() + 1));
            textStatus.push_back(27);
        }
        return OnSession(session, [&](Binding& b) -> std::int32_t {
            Value textValue;
            textValue.shorts = text;
            std::vector<Value> v { Sid(session),          Value::Long(job),       L(intIds.size()),       Value::Array(intIds),
                                   Value::Array(intValues), Value::Array(intStatus), L(textIds.size()),   L(text.size()),
                                   Value::Array(textIds), Value::Array(lengths), textValue,              Value::Array(textStatus) };
            std::int32_t rc = b.Call(Describe(Proc::SrvJobSetInfo), v);
            if (rc != 0)
                return rc;
            std::size_t ip = 0, tp = 0;
            bool partial = false;
            for (std::int32_t i = 0; i < count; ++i) {
                statuses[i] = ids[i] < 20000 ? v[5].longs[ip++] : v[11].longs[tp++];
                partial |= statuses[i] != 0;
            }
            return partial ? 26 : 0;
        });
    });
}

namespace {
// Job calls with a reserved argument that must be 0, sent as an empty text.
std::int32_t Reserved(std::uint32_t session, Proc proc, std::int32_t value, std::int32_t reserved)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (reserved != 0)
            return 10;
        return Simple(session, proc, { Value::Long(value), Value::Long(0), Value {} });
    });
}
} // namespace

std::int32_t VrtJobDelete(std::uint32_t s, std::int32_t job, std::int32_t reserved)
{
    return Reserved(s, Proc::SrvJobDelete, job, reserved);
}
std::int32_t VrtJobDeleteAll(std::uint32_t s, std::int32_t selector, std::int32_t reserved)
{
    return Reserved(s, Proc::SrvJobDeleteAll, selector, reserved);
}
std::int32_t VrtStartInternalJob(std::uint32_t s, std::int32_t selector, std::int32_t reserved)
{
    return Reserved(s, Proc::SrvStartInternalJob, selector, reserved);
}

std::int32_t VrtJobMoveTo(std::uint32_t session, std::int32_t option, std::int32_t count, const std::int32_t* jobs)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!IdsOk(count, jobs))
            return 10;
        if (!FindSession(session))
            return 4;
        if (option != 0)
            return 22;
        return Simple(session, Proc::SrvJobMoveTo,
                      { Value::Long(option), Value::Long(count), Value::Array(std::vector<std::int32_t>(jobs, jobs + count)) });
    });
}

std::int32_t VrtDataGetLocationAttributes(std::uint32_t session, const wchar_t* location, std::int32_t count, VrtIds ids,
                                          VrtValues values, VrtStatuses statuses)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!TextOk(location) || !IdsOk(count, ids) || !values || !statuses)
            return 10;
        std::fill_n(statuses, count, 2);
        ResultSet set;
        set.sessionId = session;
        set.propertyIds.push_back(0); // asked first, not handed out
        set.propertyIds.insert(set.propertyIds.end(), ids, ids + count);
        std::int32_t rc = OnSession(session, [&](Binding& b) {
            return StartRead(b, Proc::SrvDataGetStart, TextArgs(location), true, set);
        });
        if (rc != 0 || set.rowCount < 1)
            return rc;
        std::vector<void*> v(static_cast<std::size_t>(count) + 1, nullptr);
        std::vector<std::int32_t> st(v.size(), 2);
        std::copy_n(values, count, v.begin() + 1);
        CopyRow(set, 0, v.data(), st.data(), true);
        std::copy(st.begin() + 1, st.end(), statuses);
        return 0;
    });
}

namespace {
std::int32_t OnLocation(std::uint32_t session, Proc proc, const wchar_t* location, std::vector<Value> more = {})
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!TextOk(location))
            return 10;
        auto args = TextArgs(location);
        args.insert(args.end(), more.begin(), more.end());
        return Simple(session, proc, std::move(args));
    });
}
} // namespace

std::int32_t VrtDataCheckLocation(std::uint32_t s, const wchar_t* location)
{
    return OnLocation(s, Proc::SrvDataCheckLocation, location);
}
std::int32_t VrtDataCreateLocation(std::uint32_t s, const wchar_t* location, std::int32_t value)
{
    return OnLocation(s, Proc::SrvDataCreateLocation, location, { Value::Long(value) });
}
std::int32_t VrtDataRemoveLocation(std::uint32_t s, const wchar_t* location)
{
    return OnLocation(s, Proc::SrvDataRemoveLocation, location);
}
std::int32_t VrtDataDelete(std::uint32_t s, const wchar_t* location) { return OnLocation(s, Proc::SrvDataDelete, location); }

std::int32_t VrtDataOpen(std::uint32_t session, const wchar_t* location, std::int32_t value, std::uint32_t* dataHandle)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!TextOk(location) || !dataHandle)
            return 10;
        *dataHandle = 0;
        return OnSession(session, [&](Binding& b) {
            auto v = TextArgs(location);
            v.insert(v.begin(), Sid(session));
            v.insert(v.end(), { Value::Long(value), Value {} });
            std::int32_t rc = b.Call(Describe(Proc::SrvDataOpen), v);
            *dataHandle = static_cast<std::uint32_t>(v[4].l);
            return rc;
        });
    });
}

namespace {
// The bytes transferred, kept within what the caller asked for.
std::int32_t Transferred(std::int32_t reported, std::int32_t asked) { return std::clamp(reported, 0, asked); }
} // namespace

std::int32_t VrtDataRead(std::uint32_t session, std::uint32_t dataHandle, std::int32_t* size, std::uint8_t* bytes)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!size || *size <= 0 || !bytes)
            return 10;
        std::int32_t asked = *size;
        *size = 0;
        return OnSession(session, [&](Binding& b) {
            std::vector<Value> v { Sid(session), Value::Long(static_cast<std::int32_t>(dataHandle)), Value::Long(asked), {}, {} };
            std::int32_t rc = b.Call(Describe(Proc::SrvDataRead), v);
            *size = Transferred(v[4].l, asked);
            std::copy_n(v[3].bytes.begin(), std::min<std::size_t>(static_cast<std::size_t>(*size), v[3].bytes.size()), bytes);
            return rc;
        });
    });
}

std::int32_t VrtDataWrite(std::uint32_t session, std::uint32_t dataHandle, std::int32_t* size, const std::uint8_t* bytes)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!size || *size <= 0 || !bytes)
            return 10;
        std::int32_t asked = *size;
        *size = 0;
        return OnSession(session, [&](Binding& b) {
            Value data;
            data.bytes.assign(bytes, bytes + asked);
            std::vector<Value> v { Sid(session), Value::Long(static_cast<std::int32_t>(dataHandle)), Value::Long(asked), data, {} };
            std::int32_t rc = b.Call(Describe(Proc::SrvDataWrite), v);
            *size = Transferred(v[4].l, asked);
            return rc;
        });
    });
}

std::int32_t VrtDataClose(std::uint32_t session, std::uint32_t dataHandle)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return Simple(session, Proc::SrvDataClose, { Value::Long(static_cast<std::int32_t>(dataHandle)) });
    });
}

namespace {
std::int32_t OneValue(std::uint32_t session, Proc proc, std::int32_t value, bool ok)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!ok)
            return 10;
        return Simple(session, proc, { Value::Long(value) });
    });
}
} // namespace

std::int32_t VrtNotificationSubscribe(std::uint32_t s, std::int32_t n)
{
    return OneValue(s, Proc::SrvNotificationSubscribe, n, true);
}
std::int32_t VrtNotificationUnSubscribe(std::uint32_t s, std::int32_t n)
{
    return OneValue(s, Proc::SrvNotificationUnSubscribe, n, true);
}
std::int32_t VrtSettingsSession(std::uint32_t s, std::int32_t step)
{
    return OneValue(s, Proc::SrvSettingsSession, step, step == 1500 || step == 1501);
}
std::int32_t VrtSettingsTransaction(std::uint32_t s, std::int32_t step)
{
    return OneValue(s, Proc::SrvSettingsTransaction, step, step >= 1502 && step <= 1505);
}

std::int32_t VrtNotificationWait(std::uint32_t connectionId, std::int32_t timeout, std::int32_t* first,
                                 std::int32_t* second, std::int32_t* third, std::int32_t* fourth)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        auto c = FindConnection(connectionId);
        if (!c)
            return 3;
        if (!first || !second || !third || !fourth)
            return 10;
        std::int32_t slices = timeout == -1 ? 10000 : timeout / 600;
        std::int32_t last = timeout == -1 ? 0 : timeout % 600;
        std::int32_t rc = 1;
        try {
            for (std::int32_t i = 0; i <= slices && rc == 1; ++i) {
                std::vector<Value> v { Value::Long(static_cast<std::int32_t>(connectionId)),
                                       Value::Long(i < slices ? 600 : last), {}, {}, {}, {} };
                rc = c->binding->Call(Describe(Proc::SrvNotificationWait), v);
                *first = v[2].l;
                *second = v[3].l;
                *third = v[4].l;
                *fourth = v[5].l;
            }
        } catch (const plat::rpc::RpcError& e) {
            return e.Status() == plat::rpc::RPC_S_CALL_FAILED ? 11 : MapRpcFailure(e.Status());
        }
        return rc;
    });
}

std::int32_t VrtGetMediaRequestInfo(std::uint32_t session, std::int32_t kind, std::int32_t index, std::int32_t count,
                                    VrtIds ids, VrtValues values, VrtStatuses statuses)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!IdsOk(count, ids) || !values || !statuses || std::find(values, values + count, nullptr) != values + count)
            return 10;
        if (!FindSession(session))
            return 4;
        std::fill_n(statuses, count, 2);
        if (kind == 3100) {
            std::int32_t devices = 0;
            if (std::int32_t rc = VrtGetDeviceCount(session, &devices); rc != 0)
                return rc;
            if (index < 0 || index >= devices)
                return 5;
            std::int32_t type = 0, typeStatus = 2, typeId = 10823;
            void* typeValue = &type;
            std::int32_t rc = VrtGetDeviceInfo(session, index, 1, &typeId, &typeValue, &typeStatus);
            if ((rc != 0 && rc != 26) || typeStatus != 0 || type != 802)
                return 5;
        } else if (kind == 3101) {
            if (index < 0)
                return 13;
        } else {
            return 10;
        }
        return OnSession(session, [&](Binding& b) {
            std::vector<Value> v { Sid(session), Value::Long(kind), Value::Long(index), Value::Long(count),
                                   Value::Array(std::vector<std::int32_t>(ids, ids + count)), {}, {} };
            std::int32_t rc = b.Call(Describe(Proc::SrvGetMediaRequestInfo), v);
            for (std::int32_t i = 0; i < count; ++i) {
                *static_cast<std::int32_t*>(values[i]) = v[5].longs[static_cast<std::size_t>(i)];
                statuses[i] = v[6].longs[static_cast<std::size_t>(i)];
            }
            return rc;
        });
    });
}

// Users.

std::int32_t VrtUserByName(std::uint32_t session, const wchar_t* name, std::int32_t* userId)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!TextOk(name) || !userId)
            return 10;
        return GetInt(session, Proc::SrvUserByName, TextArgs(name), userId);
    });
}

std::int32_t VrtUserCheckPassword(std::uint32_t session, const wchar_t* name, const wchar_t* password)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!TextOk(name) || !TextOk(password))
            return 10;
        auto args = TextArgs(name);
        auto pw = TextArgs(password);
        args.insert(args.end(), pw.begin(), pw.end());
        return Simple(session, Proc::SrvUserCheckPassword, std::move(args));
    });
}

std::int32_t VrtUserGetInfoInt(std::uint32_t session, std::int32_t user, std::int32_t property, std::int32_t* value)
{
    return Guard([&] { return GetInt(session, Proc::SrvUserGetInfoInt, { Value::Long(user), Value::Long(property) }, value); });
}

std::int32_t VrtUserGetInfoStr(std::uint32_t session, std::int32_t user, std::int32_t property, wchar_t* value)
{
    return Guard([&] { return GetText(session, Proc::SrvUserGetInfoStr, { Value::Long(user), Value::Long(property) }, value); });
}

std::int32_t VrtUserGetInfo(std::uint32_t session, std::int32_t user, std::int32_t count, VrtIds ids, VrtValues values,
                            VrtStatuses statuses)
{
    return Guard([&] {
        return OneRow(session, Proc::SrvUserGetInfoStart, { Value::Long(user) }, count, ids, values, statuses, false);
    });
}

std::int32_t VrtUserGetSessIdList(std::uint32_t session, std::int32_t user, std::int32_t count, std::int32_t* sessionIds)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (count < 1 || !sessionIds)
            return 10;
        return OnSession(session, [&](Binding& b) -> std::int32_t {
            std::vector<Value> v { Sid(session), Value::Long(user), Value::Long(count), {}, {} };
            std::int32_t rc = b.Call(Describe(Proc::SrvUserGetSessIdList), v);
            if (rc != 0)
                return rc;
            // The server answers how many ids it holds and the token of their fetch.
            ResultSet set;
            set.sessionId = session;
            set.propertyIds = { 0 };
            set.rowCount = std::clamp(v[3].l, 0, count);
            if (set.rowCount == 0)
                return 0;
            rc = FetchResults(b, set, FetchTokens { 0, { v[4].l, 0, 0, 0, 0 } });
            if (rc != 0)
                return rc;
            for (std::int32_t r = 0; r < set.rowCount; ++r)
                if (set.statuses[static_cast<std::size_t>(r)] == 0)
                    sessionIds[r] = set.integerValues[set.valueLocations[static_cast<std::size_t>(r)]];
            return 0;
        });
    });
}

// Network-setting values by code.
namespace {

struct NetworkCode {
    std::int32_t kind, property;
};

// 22 for a code listed as not available, 14 for an unknown one, else 0 with kind and property.
std::int32_t TranslateNetworkCode(std::int32_t code, NetworkCode& out)
{
    switch (code) {
    case 2567: case 2568: case 12563: case 12564: case 22561: case 22562: case 22565:
        out = { 2507, code };
        return 0;
    case 9052: case 9054: out = { 2507, 12520 }; return 0;
    case 9055: out = { 2507, 12521 }; return 0;
    case 9056: out = { 2507, 12522 }; return 0;
    case 9059: out = { 2503, 12520 }; return 0;
    case 9062: out = { 2502, 12520 }; return 0;
    case 9067: out = { 2506, 12520 }; return 0;
    case 9075: out = { 2505, 12520 }; return 0;
    case 9076: out = { 2505, 2600 }; return 0;
    case 9057: case 9060: case 9061: case 9077: case 9078: case 12575: case 12576: case 22560: case 22595:
    case 29053: case 29058: case 29066:
        return 22;
    default: break;
    }
    if ((code >= 9063 && code <= 9065) || (code >= 9068 && code <= 9074) || (code >= 22552 && code <= 22554) ||
        (code >= 22585 && code <= 22589))
        return 22;
    return 14;
}

std::int32_t GetNetworkSettingValue(std::uint32_t session, std::int32_t code, void* value)
{
    if (!Initialised())
        return 3;
    if (!value)
        return 10;
    if (!FindSession(session))
        return 4;
    NetworkCode n {};
    if (std::int32_t rc = TranslateNetworkCode(code, n); rc != 0)
        return rc;
    std::int32_t status = 2;
    std::int32_t rc = VrtGetNetworkSetting(session, n.kind, 1, 1, &n.property, &value, &status);
    return rc != 0 && rc != 26 ? rc : status;
}

} // namespace

std::int32_t VrtGetNetworkSettingInt(std::uint32_t session, std::int32_t code, void* value)
{
    return Guard([&] { return GetNetworkSettingValue(session, code, value); });
}

std::int32_t VrtGetNetworkSettingStr(std::uint32_t session, std::int32_t code, void* value)
{
    return Guard([&] { return GetNetworkSettingValue(session, code, value); });
}

// Network settings are not written by code: known sessions get "not supported", the server is
// never asked.
std::int32_t VrtSetNetworkSettingInt(std::uint32_t session, std::int32_t, std::int32_t)
{
    return Guard([&] {
        if (!Initialised())
            return 3;
        return FindSession(session) ? 22 : 4;
    });
}

std::int32_t VrtSetNetworkSettingStr(std::uint32_t session, std::int32_t, const wchar_t* value)
{
    return Guard([&] {
        if (!Initialised())
            return 3;
        if (!TextOk(value))
            return 10;
        return FindSession(session) ? 22 : 4;
    });
}
