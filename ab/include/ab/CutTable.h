#pragma once
// Per-medium corner decisions: for a page of a given size, the corner code of the
// best-fitting medium when the page lies upright and when it lies on its side.
#include "ab/Geometry.h"
#include "ab/GrowArray.h"

#include <cstdint>

namespace ab {

struct CutEntry {
    std::int32_t width { -1 };  // the smaller size limit
    std::int32_t length { -1 }; // the larger one; 0 for no limit along the length (a roll)
    std::int32_t portraitCorner { -1 };
    std::int32_t landscapeCorner { -1 };
    std::int32_t key { -1 };
    std::int32_t group { -1 };
    std::int32_t option { -1 };
};

class CutTable {
public:
    void SetTolerance(double value) { m_tolerance = value; }
    double GetTolerance() const { return m_tolerance; }

    bool AddCutEntry(std::int32_t width, std::int32_t length, std::int32_t portraitCorner, std::int32_t landscapeCorner,
        std::int32_t key, std::int32_t group, std::int32_t option);

    // The corner of the best entry for the size less the tolerance; -1 when none fits.
    std::int32_t PortraitCorner(const SizeD& size, std::int32_t key) const;
    std::int32_t LandscapeCorner(const SizeD& size, std::int32_t key) const;

    // The best entry for (w, h) and the key; every field -1 when none fits. Throws
    // Refusal on an empty table.
    CutEntry BestEntry(double w, double h, std::int32_t key) const;

    const GrowArray<CutEntry>& Entries() const { return m_entries; }

private:
    double m_tolerance { 0.0 };
    GrowArray<CutEntry> m_entries;
};

} // namespace ab
