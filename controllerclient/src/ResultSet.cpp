// Result sets: the fetch of a multi-value read or enumeration, copying rows to the caller, and
// the list of open enumerations.
#include <algorithm>
#include "VrtCore.h"
#include "plat/Text.h"

namespace vrt {

using plat::rpc::Value;

namespace {
std::size_t TextLimit(std::int32_t id) { return id >= 30000 ? 1024 : 128; }
} // namespace

std::int32_t FetchResults(plat::rpc::Binding& b, ResultSet& set, const FetchTokens& tokens)
{
    const auto& ids = set.propertyIds;
    std::int32_t rows = set.rowCount, ni = 0, nt = 0;
    std::size_t maxUnits = 0;
    for (std::int32_t id : ids) {
        if (id < 20000) {
            ++ni;
        } else {
            ++nt;
            maxUnits += TextLimit(id);
        }
    }
    auto cells = static_cast<std::size_t>(rows) * ids.size();
    set.statuses.assign(cells, 2);
    set.valueLocations.assign(cells, 0);
    // Every text fits its limit, so more units than that is a lie: refuse before allocating.
    maxUnits *= static_cast<std::size_t>(rows);
    if (rows < 0 || rows > 0x100000 || tokens.units < 0 || static_cast<std::size_t>(tokens.units) > maxUnits)
        return 2;
    auto sid = static_cast<std::int32_t>(set.sessionId);
    bool legacy = Global().legacyServer != 0;
    std::vector<Value> f { Value::Long(sid),       Value::Long(tokens.t[0]), Value::Long(tokens.t[1]),
                           Value::Long(tokens.t[2]), Value::Long(tokens.t[3]), Value::Long(tokens.t[4]),
                           Value::Long(rows),      Value::Long(ni),          Value::Long(nt),
                           Value::Long(tokens.units) };
    if (!legacy) {
        f.push_back(Value::Long(rows * ni));
        f.push_back(Value::Long(rows * nt));
    }
    f.resize(f.size() + 5);
    std::int32_t rc = b.Call(Describe(legacy ? Proc::SrvResultFetch : Proc::SrvResultFetchEx), f);
    if (rc != 0)
        return rc;
    std::size_t o = legacy ? 10 : 12;
    const auto& lengths = f[o].longs;
    const auto& intStatus = f[o + 1].longs;
    const auto& textStatus = f[o + 2].longs;
    set.integerValues = std::move(f[o + 3].longs);
    set.textBuffer = std::move(f[o + 4].shorts);
    const auto& text = set.textBuffer;

    std::size_t ip = 0, tp = 0, offset = 0;
    bool textsTrusted = true; // false after a length that does not fit: later offsets are unknown
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::size_t k = static_cast<std::size_t>(r) * ids.size() + i;
            if (ids[i] < 20000) {
                set.statuses[k] = intStatus[ip];
                set.valueLocations[k] = ip++;
                continue;
            }
            set.statuses[k] = textStatus[tp];
            if (set.statuses[k] == 0) {
                std::int32_t len = lengths[tp];
                bool fits = textsTrusted && len >= 1 && static_cast<std::size_t>(len) <= TextLimit(ids[i]) &&
                            offset + static_cast<std::size_t>(len) <= text.size() &&
                            text[offset + static_cast<std::size_t>(len) - 1] == 0;
                if (!fits) {
                    textsTrusted = false;
                    set.statuses[k] = 2;
                } else {
                    set.valueLocations[k] = offset;
                    offset += static_cast<std::size_t>(len);
                }
            }
            ++tp;
        }
    }
    return 0;
}

std::int32_t CopyRow(const ResultSet& set, std::int32_t row, void** values, std::int32_t* statuses, bool missingIsTen,
                     std::int32_t alsoFine)
{
    const auto& ids = set.propertyIds;
    bool partial = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::size_t k = static_cast<std::size_t>(row) * ids.size() + i;
        std::int32_t status = set.statuses[k];
        if (!values[i] && missingIsTen)
            status = 10;
        statuses[i] = status;
        if (status == 0 && values[i]) {
            if (ids[i] < 20000) {
                *static_cast<std::int32_t*>(values[i]) = set.integerValues[set.valueLocations[k]];
            } else {
                const auto* begin = set.textBuffer.data() + set.valueLocations[k];
                std::u16string s;
                for (const auto* p = begin; p < set.textBuffer.data() + set.textBuffer.size() && *p; ++p)
                    s.push_back(static_cast<char16_t>(*p));
                std::wstring w = plat::FromUtf16(s);
                auto* dst = static_cast<wchar_t*>(values[i]);
                std::size_t m = std::min(w.size(), TextLimit(ids[i]) - 1);
                std::copy_n(w.begin(), m, dst);
                dst[m] = 0;
            }
        }
        partial |= status != 0 && status != alsoFine;
    }
    return partial ? 26 : 0;
}

std::uint32_t NextEnumerationId() { return NextId(EnumerationIdLock, Global().enumerationCounter); }

std::int32_t ListResultSet(std::shared_ptr<ResultSet> set)
{
    std::lock_guard lock(Lock(ResultSetList));
    return Global().resultSets.Append(std::move(set)) == 0 ? 0 : 21;
}

std::shared_ptr<ResultSet> FindResultSet(std::uint32_t enumerationId)
{
    std::lock_guard lock(Lock(ResultSetList));
    auto* n = Global().resultSets.Find([&](const auto& s) { return s->enumerationId == enumerationId; });
    return n ? n->item : nullptr;
}

bool RemoveResultSet(std::uint32_t enumerationId)
{
    std::lock_guard lock(Lock(ResultSetList));
    return Global().resultSets.RemoveIf([&](const auto& s) { return s->enumerationId == enumerationId; });
}

void DropResultSets(std::uint32_t sessionId)
{
    std::lock_guard lock(Lock(ResultSetList));
    while (Global().resultSets.RemoveIf([&](const auto& s) { return s->sessionId == sessionId; })) {
    }
}

} // namespace vrt
