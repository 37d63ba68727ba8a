#pragma once
// Long figures drawn in bounded steps: a stack of deferred calls and sub-automates (circle and
// arc chords, polygon outlines, hatch fills) that the front-end steps until it answers empty.
#include "graphics/PolygonBuffer.h"

#include <cstdint>
#include <vector>

namespace deferred {
constexpr uint32_t kFinished = 0x20000000;
constexpr uint32_t kPending = 0x10000000;
constexpr uint32_t kOutOfRange = 0x40000;
} // namespace deferred

// The graphics-layer operations the automates draw with.
class DeferredTarget {
public:
    virtual uint32_t lineTo(const FloatPoint& user) = 0;
    virtual uint32_t moveToDevice(const FloatPoint& device) = 0;
    virtual uint32_t lineToDeviceContinuing(const FloatPoint& device) = 0;
    virtual uint32_t moveToDeviceRestartingPattern(const FloatPoint& device, const FloatPoint& phase, bool odd,
        bool forward) = 0;
    // The device area (x0, y0, x1, y1) outside which drawing leaves no mark; false when the
    // target has none.
    virtual bool deviceClip(float (&rect)[4]) const
    {
        (void)rect;
        return false;
    }
    // True when only the extent of what is drawn matters (a measuring target) and lines are
    // solid: a hatch then draws only the lines that can bound its extent.
    virtual bool extentOnly() const { return false; }

protected:
    ~DeferredTarget() = default;
};

class Automate {
public:
    explicit Automate(DeferredTarget* target = nullptr) : m_target(target) { }
    virtual ~Automate() = default;
    virtual uint32_t step() = 0;

protected:
    DeferredTarget* m_target;
};

class StackAutomate final : public Automate {
public:
    static constexpr int kEntries = 10;
    using Call = uint32_t (*)(DeferredTarget& target, int64_t extra);

    using Automate::Automate;
    // 0, or 0x40000 when the stack is full (nothing pushed).
    uint32_t pushCall(Call call, int64_t extra);
    uint32_t pushAutomate(Automate* automate);
    uint32_t step() override;
    void copy(const StackAutomate& other);
    uint16_t depth() const { return m_depth; }

private:
    struct Entry {
        int32_t kind { 0 }; // 1 a call, 0 a sub-automate
        Call call { nullptr };
        Automate* automate { nullptr };
        int64_t extra { 0 };
    };
    Entry m_entries[kEntries];
    uint16_t m_depth { 0 };
};

class CircleAutomate final : public Automate {
public:
    using Automate::Automate;
    void setup(DeferredTarget* target, const FloatPoint& centre, float radius, float startDegrees, float sweepDegrees,
        float chordDegrees);
    uint32_t step() override;
    uint16_t steps() const { return m_steps; }

private:
    FloatPoint m_centre;
    float m_radius { 0 }, m_start { 0 }, m_sweep { 0 }, m_chord { 0 };
    uint16_t m_steps { 0 }, m_done { 0 };
    struct UnitPoint {
        double cos, sin;
    };
    std::vector<UnitPoint> m_unit;
    float m_unitStart { 0 }, m_unitSweep { 0 };
    uint16_t m_unitSteps { 0 };
};

class PolygonEdgeAutomate final : public Automate {
public:
    using Automate::Automate;
    uint32_t setup(DeferredTarget* target, const PolygonBuffer* polygon);
    uint32_t step() override;

private:
    const PolygonBuffer* m_polygon { nullptr };
    uint16_t m_subPath { 0 }, m_vertex { 0 };
};

class PolygonFillAutomate : public Automate {
public:
    using Automate::Automate;
    void setup(DeferredTarget* target, const PolygonBuffer* polygon, const LinearPart& linear, const FloatPoint& origin,
        float angleDegrees, float spacing);
    uint32_t step() override;

protected:
    struct Edge {
        float x0, y0, x1, y1;
    };
    // Draws the hatch line at position y (line index units); odd selects the pattern phase.
    uint32_t drawLine(float y, bool odd);
    void dropEnded(float y);
    // The line after `line`: the next one, or for an extent-only target the next line that can
    // bound the extent (every crossing moves linearly between an edge's first and last line).
    int32_t nextLine(int32_t line) const;

    std::vector<Edge> m_edges;
    std::vector<int32_t> m_boundingLines;
    std::vector<uint16_t> m_active;
    std::vector<float> m_crossings;
    uint16_t m_nextEdge { 0 };
    int32_t m_line { 0 }, m_firstLine { 0 }, m_endLine { 0 };
    FloatPoint m_direction, m_lineStep, m_origin;
};

class PolygonFillWithGapsAutomate final : public PolygonFillAutomate {
public:
    void setup(DeferredTarget* target, const PolygonBuffer* polygon, const LinearPart& linear, const FloatPoint& origin,
        float angleDegrees, float spacing, int gapCount, const float* gaps);
    uint32_t step() override;

private:
    // In double: far from the anchor a float step of a fraction of a line would not move.
    double m_position { 0 }, m_cycle { 0 };
    float m_fractions[20] {};
    uint8_t m_count { 1 }, m_at { 0 };
    int32_t m_parity { 0 };
};
