#pragma once
// The page less its image margins, turned by the calculator's rotation mode.
#include "ab/Geometry.h"

#include <cstdint>

namespace ab {

class CutTable;

class CorrectedSize {
public:
    CorrectedSize() = default;
    // Builds the record as Compute does; a refused input leaves it empty.
    CorrectedSize(const SizeD& pageSize, const WholeMargins& margins, std::int32_t rotationMode, bool extra180,
        std::int32_t tallPageDirection, std::int32_t widePageDirection, const CutTable* cutTable,
        std::int32_t mediaSourceKind, std::int32_t mediaRequestOption);

    // False for a refused input; a rotation mode outside 150..156 throws Refusal.
    bool Compute(const SizeD& pageSize, const WholeMargins& margins, std::int32_t rotationMode, bool extra180,
        std::int32_t tallPageDirection, std::int32_t widePageDirection, const CutTable* cutTable,
        std::int32_t mediaSourceKind, std::int32_t mediaRequestOption);

    SizeD GetPageSize() const { return { m_pageWidth, m_pageHeight }; }
    SizeD GetSize() const { return { m_width, m_height }; }
    const WholeMargins& GetMargins() const { return m_margins; }
    std::int32_t GetAngle() const { return m_angle; }

private:
    double m_pageWidth { 0.0 };
    double m_pageHeight { 0.0 };
    double m_width { 0.0 };
    double m_height { 0.0 };
    std::int32_t m_angle { 0 };
    WholeMargins m_margins {};
};

} // namespace ab
