/*
 * Stores size rules keyed by length and finds the X or Y value that applies to a length. AddRule
 * sorts each rule into one of three lists, open, plain or grouped, and Rule picks the list to
 * search from the range option and the media source kind. Covers asks just whether a length is
 * within reach of the rules. Lookups rely on the order that Insert maintains.
 */
#include "ab/SizeRuleTable.h"

#include "ab/Codes.h"

#include <cmath>

#include <new>

namespace ab {
namespace {

// Near match first, then the first rule with a larger key (or key 0). Of the open rules
// the second kind of match may not be the list's first rule.
const SizeRule* Match(const GrowArray<SizeRule>& list, double length, double tolerance, bool open, const std::int32_t* group)
{
    // The near match runs over the whole list first, so a rule slightly below the length beats the
    // next larger one. With keys 100 and 200 and a tolerance of 5, length 103 finds 100 and length
    // 150 finds 200.
    for (const SizeRule& r : list) {
        if (group && r.group != *group)
            continue;
        if (std::fabs(r.key - length) <= tolerance)
            return &r;
    }
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const SizeRule& r = list[i];
        if (group && r.group != *group)
            continue;
        // For open rules a length below the first key lies outside the range: with keys 100 and
        // 200, length 50 finds nothing.
        if (r.key > length || r.key == 0)
            return open && i == 0 ? nullptr : &r;
    }
    return nullptr;
}

} // namespace

bool SizeRuleTable::AddRule(std::int32_t key, std::int32_t valueY, std::int32_t valueX, std::int32_t group, std::int32_t option)
{
    if (key < 0 || valueY < 0 || valueX < 0)
        return false;
    const SizeRule rule { key, valueY, valueX, group };
    // Open rules are appended in order of arrival, with duplicates allowed and the group not used
    // in lookups. As the first larger key wins, they have to be added in ascending order for the
    // nearest one to be found.
    if (option == code::kRangeOptionOpen) {
        m_openRules.Append(rule);
        return true;
    }
    if (group == 0)
        return Insert(m_plainRules, rule, false);
    return Insert(m_groupedRules, rule, true);
}

bool SizeRuleTable::Clear()
{
    try {
        m_groupedRules.Clear();
        m_plainRules.Clear();
        m_openRules.Clear();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Keeps the keys of a group ascending and unique, which makes the first larger key in Match the
// nearest one. Adding 200 to 100 and 300 gives 100, 200, 300; adding 0 to that leaves just 0. The
// plain list is treated as one group.
bool SizeRuleTable::Insert(GrowArray<SizeRule>& list, const SizeRule& rule, bool grouped)
{
    auto sameGroup = [&](const SizeRule& r) { return !grouped || r.group == rule.group; };
    for (const SizeRule& r : list) {
        if (sameGroup(r) && r.key == rule.key)
            return false;
    }
    GrowArray<SizeRule> rebuilt;
    bool placed = false;
    for (const SizeRule& r : list) {
        if (rule.key == 0) {
            // Key 0 matches every longer length: the rules of its group give way to it.
            if (sameGroup(r)) {
                if (!placed)
                    rebuilt.Append(rule);
                placed = true;
                continue;
            }
        } else if (!placed && sameGroup(r) && r.key > rule.key) {
            rebuilt.Append(rule);
            placed = true;
        }
        rebuilt.Append(r);
    }
    if (!placed)
        rebuilt.Append(rule);
    // The list is replaced at the very end, so an exception while copying leaves the old rules in
    // place.
    list = std::move(rebuilt);
    return true;
}

// Returns -1 when no rule applies, including combinations of option and source kind not handled
// here. Plain rules differ: an empty list gives -1, but a list without a match gives 0.
std::int32_t SizeRuleTable::Rule(double length, std::int32_t lengthRangeOption, std::int32_t mediaSourceKind,
    std::int32_t group, bool xAxis) const
{
    const double tolerance = m_tolerance;
    const SizeRule* rule = nullptr;
    if (lengthRangeOption == code::kRangeOptionOpen && mediaSourceKind == code::kSourceGrouped) {
        rule = Match(m_openRules, length, tolerance, true, nullptr);
    } else if (lengthRangeOption == code::kRangeOptionPlain && mediaSourceKind == code::kSourceGrouped) {
        rule = Match(m_groupedRules, length, tolerance, false, &group);
    } else if (lengthRangeOption == code::kRangeOptionPlain && mediaSourceKind == code::kSourceRuled) {
        if (m_plainRules.Empty())
            return -1;
        rule = Match(m_plainRules, length, tolerance, false, nullptr);
        if (!rule)
            return 0;
    }
    if (!rule)
        return -1;
    return xAxis ? rule->valueX : rule->valueY;
}

std::int32_t SizeRuleTable::RuleX(double length, std::int32_t lengthRangeOption, std::int32_t mediaSourceKind, std::int32_t group) const
{
    return Rule(length, lengthRangeOption, mediaSourceKind, group, true);
}

std::int32_t SizeRuleTable::RuleY(double length, std::int32_t lengthRangeOption, std::int32_t mediaSourceKind, std::int32_t group) const
{
    return Rule(length, lengthRangeOption, mediaSourceKind, group, false);
}

// Open rules cover a length near a key or between two keys: 100 and 300 cover 200 but, beyond the
// tolerance, not 400. The group counts for the plain option alone.
bool SizeRuleTable::Covers(std::int32_t length, std::int32_t group, std::int32_t lengthRangeOption) const
{
    if (lengthRangeOption == code::kRangeOptionOpen) {
        bool smaller = false;
        bool larger = false;
        for (const SizeRule& r : m_openRules) {
            // Widened to 64 bits, so that the subtraction cannot overflow.
            if (std::abs(std::int64_t(r.key) - length) <= m_tolerance)
                return true;
            smaller = smaller || r.key < length;
            larger = larger || r.key > length;
        }
        return smaller && larger;
    }
    if (lengthRangeOption == code::kRangeOptionPlain) {
        for (const SizeRule& r : m_groupedRules) {
            if (r.group == group && (std::abs(std::int64_t(r.key) - length) <= m_tolerance || r.key > length))
                return true;
        }
    }
    return false;
}

} // namespace ab
