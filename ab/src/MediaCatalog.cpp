#include "ab/MediaCatalog.h"

#include "ab/Codes.h"
#include "ab/EngineErrors.h"

#include <algorithm>
#include <cmath>

namespace ab {

bool MediaCatalog::SetDeviceMargins(const Margins& margins, bool use)
{
    for (double m : { margins.top, margins.bottom, margins.left, margins.right }) {
        if (!(m >= 0.0))
            return false;
    }
    m_deviceMargins = margins;
    m_useDeviceMargins = use;
    return true;
}

bool MediaCatalog::SetLengthRange(std::int32_t shortest, std::int32_t longest)
{
    if (shortest < 1 || shortest > longest)
        return false;
    m_minLength = shortest;
    m_maxLength = longest;
    for (MediaEntry& e : m_entries) {
        if (e.IsRoll()) {
            e.SetLengthRange(shortest, longest);
            e.usable = true;
        } else if (e.IsSheet()) {
            // Only the shortest length counts for sheets already present.
            e.usable = e.minLength >= shortest;
        }
    }
    return true;
}

bool MediaCatalog::AddRoll(std::int32_t width, const MediaKey& key)
{
    if (width < 1 || key.key3 < 1)
        return false;
    m_entries.Append({ width, m_minLength, m_maxLength, key, MediaEntry::kRoll, true });
    return true;
}

bool MediaCatalog::AddSheet(std::int32_t width, std::int32_t length, const MediaKey& key)
{
    if (width < 1 || length < 1 || key.key3 < 1)
        return false;
    m_entries.Append({ width, length, length, key, MediaEntry::kSheet, LengthAllowed(length) });
    return true;
}

bool MediaCatalog::AddOrientedSheet(std::int32_t a, std::int32_t b, std::int32_t orientation, const MediaKey& key)
{
    if (a <= 0 || b <= 0 || key.key3 <= 0 || (orientation != code::kWide && orientation != code::kTall))
        return false;
    const std::int32_t smaller = std::min(a, b);
    const std::int32_t larger = std::max(a, b);
    const std::int32_t width = orientation == code::kTall ? smaller : larger;
    const std::int32_t length = orientation == code::kTall ? larger : smaller;
    m_entries.Append({ width, length, length, key, MediaEntry::kSheet, LengthAllowed(length) });
    return true;
}

void MediaCatalog::SetSizeRules(SizeRuleTable&& table) { m_sizeRules = std::move(table); }

bool MediaCatalog::ClearSizeRules() { return m_sizeRules.Clear(); }

void MediaCatalog::SetLengthRanges(LengthRangeTable&& table)
{
    // Restoring needs a saved copy: entries that the ranges never changed stay as they are.
    if (m_rangesEnabled)
        RestoreEntries();
    m_rangesEnabled = true;
    m_lengthRanges = std::move(table);
}

void MediaCatalog::ClearLengthRanges()
{
    // Only entries the ranges changed are restored: a catalog whose ranges were never applied
    // keeps its entries.
    RestoreEntries();
    m_rangesEnabled = false;
    m_lengthRanges = LengthRangeTable();
}

bool MediaCatalog::ApplyLengthRanges(std::int32_t mediaSourceKind, std::int32_t option)
{
    if (!m_rangesEnabled)
        return false;
    // Always from the entries as added, so that applying twice does not narrow twice.
    RestoreEntries();
    m_savedEntries = m_entries;
    m_rangesApplied = true;
    for (MediaEntry& e : m_entries) {
        const std::int32_t value = e.key.key3;
        const std::int32_t limit = mediaSourceKind == code::kSourceRuled ? m_lengthRanges.Lookup(value)
                                                                          : m_lengthRanges.LookupKeyed(option, value);
        if (limit == -1) {
            e.usable = false;
        } else if (e.IsRoll()) {
            if (e.minLength <= limit && limit <= e.maxLength) {
                e.SetLengthRange(e.minLength, limit);
                e.usable = true;
            } else {
                e.usable = e.minLength <= limit;
            }
        } else {
            e.usable = e.maxLength <= limit;
        }
    }
    return true;
}

void MediaCatalog::RestoreEntries()
{
    if (m_rangesApplied) {
        m_entries = m_savedEntries;
        m_rangesApplied = false;
    }
}

bool MediaCatalog::HasNoUsableEntry() const
{
    return std::none_of(m_entries.begin(), m_entries.end(), [](const MediaEntry& e) { return e.usable; });
}

GrowArray<MediaEntry> MediaCatalog::FilterEntries(const MediaKey& key, bool ignoreKey3) const
{
    GrowArray<MediaEntry> list;
    if (key.key3 < 1)
        return list;
    for (const MediaEntry& e : m_entries) {
        if (e.usable && KeysMatch(e.key, key, ignoreKey3))
            list.Append(e);
    }
    return list;
}

GrowArray<MediaEntry> MediaCatalog::EntriesOfWidth(std::int32_t width, const MediaKey& key, bool ignoreKey3) const
{
    GrowArray<MediaEntry> list;
    for (const MediaEntry& e : FilterEntries(key, ignoreKey3)) {
        if (e.width == width)
            list.Append(e);
    }
    if (list.Empty())
        throw Refusal {};
    return list;
}

std::int32_t MediaCatalog::NextWiderWidth(std::int32_t width, const MediaKey& key, bool ignoreKey3) const
{
    bool found = false;
    std::int32_t best = 0;
    for (const MediaEntry& e : FilterEntries(key, ignoreKey3)) {
        if (e.width > width && (!found || e.width < best)) {
            best = e.width;
            found = true;
        }
    }
    if (!found)
        throw Refusal {};
    return best;
}

bool MediaCatalog::HasWidth(std::int32_t width, const MediaKey& key, bool ignoreKey3) const
{
    const GrowArray<MediaEntry> list = FilterEntries(key, ignoreKey3);
    return std::any_of(list.begin(), list.end(), [&](const MediaEntry& e) { return e.width == width; });
}

} // namespace ab
