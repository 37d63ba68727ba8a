/*
 * Keeps the admitted groups in a map that the constructors fill, IsAdmitted reads and SetAdmitted
 * changes.
 */
#include "units/PageSizeFiltering.h"

namespace vexa {

namespace {
constexpr std::int32_t kGroupCount = static_cast<std::int32_t>(PageSizeFilterGroupNames.size());
constexpr std::int32_t kIsoA = 0;
constexpr std::int32_t kIsoB = 1;
} // namespace

PageSizeFiltering::PageSizeFiltering()
{
    for (std::int32_t group = 0; group < kGroupCount; ++group)
        m_admitted[group] = false;
}

PageSizeFiltering::PageSizeFiltering(const GroupFieldReader& readGroupField)
{
    bool anyOn = false;
    for (std::int32_t group = 0; group < kGroupCount; ++group) {
        // An empty reader counts as a failing first field, which leads to the ISO A and ISO B
        // default.
        const std::optional<bool> on = readGroupField ? readGroupField(PageSizeFilterGroupNames[group]) : std::nullopt;
        if (!on)
            break; // groups after a failing field stay without an entry
        m_admitted[group] = *on;
        anyOn = anyOn || *on;
    }
    // This can override fields read as off: groups 0 and 1 off and group 2 failing still turns
    // both on.
    if (!anyOn) {
        m_admitted[kIsoA] = true;
        m_admitted[kIsoB] = true;
    }
}

bool PageSizeFiltering::IsAdmitted(std::int32_t group) const
{
    auto it = m_admitted.find(group);
    return it != m_admitted.end() && it->second;
}

void PageSizeFiltering::SetAdmitted(std::int32_t group, bool admitted) { m_admitted[group] = admitted; }

} // namespace vexa
