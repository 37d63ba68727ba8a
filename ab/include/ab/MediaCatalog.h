#pragma once
// The media the printer can use for the page: rolls and sheet sizes, each usable or not
// against the shortest and longest length, with the device margins, the size rules and
// the length ranges. Entries keep the order in which they were added.
#include "ab/Geometry.h"
#include "ab/GrowArray.h"
#include "ab/LengthRangeTable.h"
#include "ab/MediaKey.h"
#include "ab/SizeRuleTable.h"

#include <cstdint>

namespace ab {

class MediaCatalog {
public:
    // Refused when a margin is negative or not a number.
    bool SetDeviceMargins(const Margins& margins, bool use);
    // Refused unless 1 <= shortest <= longest. Rolls take the range; a sheet is usable
    // unless it is shorter than the shortest length.
    bool SetLengthRange(std::int32_t shortest, std::int32_t longest);
    bool AddRoll(std::int32_t width, const MediaKey& key);
    bool AddSheet(std::int32_t width, std::int32_t length, const MediaKey& key);
    // A sheet of sides a and b laid by the orientation: 89 (tall) makes the smaller side the
    // width, 88 (wide) the larger. Refused unless a, b and key3 are above 0 and the
    // orientation is 88 or 89.
    bool AddOrientedSheet(std::int32_t a, std::int32_t b, std::int32_t orientation, const MediaKey& key);

    void SetSizeRules(SizeRuleTable&& table);
    // Empties the size rules' lists; false when memory runs out.
    bool ClearSizeRules();
    void SetLengthRanges(LengthRangeTable&& table);
    // The entries as they were before the ranges changed them, the ranges off and empty.
    void ClearLengthRanges();

    // Used by the media calculator on its own copy.
    bool ApplyLengthRanges(std::int32_t mediaSourceKind, std::int32_t option);
    void RestoreEntries();
    bool HasNoUsableEntry() const;
    GrowArray<MediaEntry> FilterEntries(const MediaKey& key, bool ignoreKey3) const;
    // Both throw Refusal when nothing qualifies.
    GrowArray<MediaEntry> EntriesOfWidth(std::int32_t width, const MediaKey& key, bool ignoreKey3) const;
    std::int32_t NextWiderWidth(std::int32_t width, const MediaKey& key, bool ignoreKey3) const;
    bool HasWidth(std::int32_t width, const MediaKey& key, bool ignoreKey3) const;

    SizeRuleTable CopySizeRules() const { return m_sizeRules; }
    LengthRangeTable CopyLengthRanges() const { return m_lengthRanges; }
    const SizeRuleTable& SizeRules() const { return m_sizeRules; }
    const Margins& GetDeviceMargins() const { return m_deviceMargins; }
    std::int32_t GetMinLength() const { return m_minLength; }
    std::int32_t GetMaxLength() const { return m_maxLength; }
    bool UsesDeviceMargins() const { return m_useDeviceMargins; }
    bool RangesEnabled() const { return m_rangesEnabled; }
    bool RangesApplied() const { return m_rangesApplied; }
    const GrowArray<MediaEntry>& Entries() const { return m_entries; }

private:
    bool LengthAllowed(std::int32_t length) const { return m_minLength <= length && length <= m_maxLength; }

    GrowArray<MediaEntry> m_entries;
    GrowArray<MediaEntry> m_savedEntries;
    std::int32_t m_minLength { 0 };
    std::int32_t m_maxLength { 0 };
    Margins m_deviceMargins {};
    bool m_rangesApplied { false };
    bool m_useDeviceMargins { false };
    SizeRuleTable m_sizeRules;
    LengthRangeTable m_lengthRanges;
    bool m_rangesEnabled { false };
};

} // namespace ab
