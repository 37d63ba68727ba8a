#pragma once
// Three short rule lists keyed by a length; each rule gives a value per axis. A media
// catalog carries one; the corner check and the length ranges of the grouped and
// ruled media sources read it.
#include "ab/GrowArray.h"

#include <cstdint>

namespace ab {

struct SizeRule {
    std::int32_t key { 0 }; // a length; 0 matches any larger length
    std::int32_t valueY { 0 };
    std::int32_t valueX { 0 };
    std::int32_t group { 0 };
};

class SizeRuleTable {
public:
    // Option 41 appends an open rule; otherwise group 0 inserts a plain rule, any other
    // group a grouped rule (sorted by key within its group).
    bool AddRule(std::int32_t key, std::int32_t valueY, std::int32_t valueX, std::int32_t group, std::int32_t option);
    void SetTolerance(std::int32_t value) { m_tolerance = value; }
    // Empties the three lists, each back to room for 64 rules; the tolerance stays. False when
    // memory runs out.
    bool Clear();
    std::int32_t GetTolerance() const { return m_tolerance; }

    // valueX / valueY of the rule that matches the length, or the "no match" answer.
    std::int32_t RuleX(double length, std::int32_t lengthRangeOption, std::int32_t mediaSourceKind, std::int32_t group) const;
    std::int32_t RuleY(double length, std::int32_t lengthRangeOption, std::int32_t mediaSourceKind, std::int32_t group) const;
    bool Covers(std::int32_t length, std::int32_t group, std::int32_t lengthRangeOption) const;

    const GrowArray<SizeRule>& GroupedRules() const { return m_groupedRules; }
    const GrowArray<SizeRule>& PlainRules() const { return m_plainRules; }
    const GrowArray<SizeRule>& OpenRules() const { return m_openRules; }

private:
    std::int32_t Rule(double length, std::int32_t lengthRangeOption, std::int32_t mediaSourceKind, std::int32_t group,
        bool xAxis) const;
    static bool Insert(GrowArray<SizeRule>& list, const SizeRule& rule, bool grouped);

    GrowArray<SizeRule> m_groupedRules;
    GrowArray<SizeRule> m_plainRules;
    GrowArray<SizeRule> m_openRules;
    std::int32_t m_tolerance { 1 };
};

} // namespace ab
