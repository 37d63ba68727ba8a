#include "frontends/cc/CCInterpreter.h"

#include "frontend/QuorbAutomate.h"
#include "graphics/FontAbort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {
constexpr uint32_t kMissing = 0x10000;
constexpr uint32_t kSyntax = 0x20000;
constexpr uint32_t kRange = 0x40000;
constexpr uint32_t kNoMemory = 0x200000;
constexpr float kDegree = 0.017453292f;

bool inRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Reads the first n integer parameters; 0 or the first read error.
template <size_t N> uint32_t read(const ParameterList& list, int32_t (&out)[N], size_t n = N)
{
    for (size_t i = 0; i < n; ++i)
        if (const uint32_t r = list.getIntTruncated(uint16_t(i), out[i]))
            return r;
    return 0;
}
} // namespace

struct CCCommands {
    using I = CCInterpreter;
    using L = ParameterList;

    static uint32_t nothing(I&, const L&) { return 0; }
    static uint32_t refused(I&, const L&) { return kSyntax; }

    static uint32_t plotMode(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        uint32_t r = 0;
        if (v[0] == 9999 || v[0] == 999) {
            if (in.m_plotMode != v[0] - 1 && in.m_decoder)
                in.m_decoder->requestEndOfPlot();
        } else if (v[0] == 1) {
            if (!in.m_graphics.pageBlank())
                r |= in.endPlot();
            r |= in.resetPlotState() | in.updateTransformation();
        }
        in.m_plotMode = v[0];
        return r;
    }

    static uint32_t penDown(I& in, const L&)
    {
        uint32_t r = 0;
        if (!in.m_solidForced)
            r |= in.installLineType(in.m_currentLineType);
        in.m_graphics.lowerPen();
        return r | in.m_graphics.lineTo(in.m_graphics.userPoint());
    }

    static uint32_t penUp(I& in, const L&) { return in.m_graphics.liftPen(); }

    static uint32_t selectPen(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 1, 1000))
            return kRange;
        return in.selectPen(v[0], v[0] - 1);
    }

    static uint32_t selectPenWide(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 1, 1024))
            return kRange;
        const int32_t n = v[0] > 1000 ? 1 : v[0];
        return in.selectPen(n, (n - 1) % 999);
    }

    static uint32_t text(I& in, const L& l)
    {
        TokenBuffer t;
        if (const uint32_t r = l.getString(0, t))
            return r;
        return in.drawString(t, false);
    }

    static uint32_t sizeMode1(I& in, const L& l)
    {
        int32_t v[2];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], -16383, 16383) || !inRange(v[1], -16383, 16383))
            return kRange;
        const float a = float(v[0] < 0 ? v[0] - 1 : v[0]), b = float(v[1] < 0 ? v[1] - 1 : v[1]);
        I::TextMode& m = in.m_text[1];
        const float cell[4] = { a / 32, b / 32, -b / 32, a / 32 };
        std::copy(cell, cell + 4, m.font.cell);
        m.advance[0] = a * 15 / 16, m.advance[1] = b * 15 / 16;
        return in.setTextMode(1);
    }

    static uint32_t sizeMode0(I& in, const L& l)
    {
        int32_t v[2];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], -32767, 32767) || !inRange(v[1], -32767, 32767))
            return kRange;
        const float a = float(v[0]), b = float(v[1]);
        I::TextMode& m = in.m_text[0];
        const float cell[4] = { a / 32, b / 32, -b / 32, a / 32 };
        std::copy(cell, cell + 4, m.font.cell);
        m.advance[0] = a, m.advance[1] = b;
        return in.setTextMode(0);
    }

    // Commands 33 and 34: a size from a width and a direction, a rotation, a width factor and,
    // for 34, a slant and a spacing.
    static uint32_t sizeRotated(I& in, const L& l, bool extended)
    {
        int32_t v[8];
        if (const uint32_t r = read(l, v, extended ? 8 : 6))
            return r;
        const int32_t w = v[1], dx = v[2], dy = v[3], angle = v[4], f = v[5];
        if (!inRange(w, 0, 32767) || !inRange(dx, -32767, 32767) || !inRange(dy, -32767, 32767)
            || !inRange(angle, 0, 359) || !inRange(f, -127, 127))
            return kRange;
        if (extended && (!inRange(v[6], -127, 127) || !inRange(v[7], -127, 127)))
            return kRange;
        const float u = float(w) * float(dx) / 32768.0f / 32, s = float(w) * float(dy) / 32768.0f / 32;
        // (u, -s; s, u), then the rotation, then the width factor on x, then the slant.
        const float c = std::cos(float(angle) * kDegree), sn = std::sin(float(angle) * kDegree);
        float m00 = u * c - s * sn, m01 = -(u * sn + s * c), m10 = s * c + u * sn, m11 = u * c - s * sn;
        const float wf = float(f) / 16;
        m00 *= wf, m10 *= wf;
        if (extended) {
            const float t = std::tan(float(v[6]) * 45.0f / 128.0f * kDegree);
            m01 += t * m00, m11 += t * m10;
        }
        I::TextMode& m = in.m_text[0];
        m.font.cell[0] = m00, m.font.cell[1] = m10, m.font.cell[2] = m01, m.font.cell[3] = m11;
        m.advance[0] = m.advance[1] = 0;
        if (extended) {
            const int32_t p = v[7];
            const int32_t k = p * w / 16 - (p < 0 ? 1 : 0);
            m.advance[0] = float(int64_t(k) * dx / 32768);
            m.advance[1] = float(int64_t(k) * dy / 32768);
        }
        return in.setTextMode(0);
    }
    static uint32_t size33(I& in, const L& l) { return sizeRotated(in, l, false); }
    static uint32_t size34(I& in, const L& l) { return sizeRotated(in, l, true); }

    static uint32_t radix(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 1, 254))
            return kRange;
        if (in.m_decoder)
            in.m_decoder->setRadix(uint16_t(v[0] + 1));
        return 0;
    }

    static uint32_t scale(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        in.m_scaleFactor = v[0] == 0 ? 1.0f : float(v[0]);
        return in.updateTransformation();
    }

    static uint32_t arc(I& in, const L& l)
    {
        int32_t v[6];
        if (const uint32_t r = read(l, v))
            return r;
        const FloatPoint c { float(v[2]), float(v[3]) }, e { float(v[4]), float(v[5]) };
        return in.arc(v[0], v[1], c, &e);
    }

    static uint32_t circle(I& in, const L& l)
    {
        int32_t v[4];
        if (const uint32_t r = read(l, v))
            return r;
        return in.arc(v[0], v[1], { float(v[2]), float(v[3]) }, nullptr);
    }

    static uint32_t dashes(I& in, const L& l)
    {
        int32_t n = 0;
        if (const uint32_t r = l.getIntTruncated(0, n))
            return r;
        if (n > 16 || n < 0)
            return kRange;
        if (n == 0) {
            in.m_graphics.setAttributeRecord(in.m_lineTypes[4]);
            in.m_solidForced = 0;
            return 0;
        }
        if (n == 1) {
            if (!in.m_solidForced) {
                in.m_lineTypes[4].copy(*in.m_graphics.attributeRecord());
                in.m_graphics.attributeRecord()->init();
                in.m_solidForced = 1;
            }
            return 0;
        }
        int32_t lengths[16];
        for (int32_t i = 0; i < n; ++i)
            if (const uint32_t r = l.getIntTruncated(uint16_t(i + 1), lengths[i]))
                return r;
        // Negative lengths are drawn parts, positive ones gaps; the list starts with a drawn
        // part of length 0 and a 0 ends it (a first 0 is skipped, a second one is refused).
        I::DashList list;
        list.count = 1;
        bool drawn = true;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = lengths[i];
            if (x == 0) {
                if (i == 0)
                    continue;
                if (i == 1)
                    return kRange;
                break;
            }
            const float len = float(std::abs(x)) * in.m_unitLength;
            const bool wantDrawn = x < 0;
            if (wantDrawn == drawn) {
                list.elements[list.count - 1] += len;
            } else if (list.count < 35) {
                list.elements[list.count++] = len;
                drawn = wantDrawn;
            }
            list.total += len;
        }
        const uint32_t r = in.defineLineType(list);
        in.m_lineTypes[4].copy(in.m_lineTypes[in.m_currentLineType]);
        in.m_solidForced = 0;
        return r | in.installLineType(4);
    }

    static uint32_t relativePlot(I& in, const L& l)
    {
        int32_t v[2];
        if (const uint32_t r = read(l, v))
            return r;
        const FloatPoint p { in.m_graphics.userPoint().x + float(v[0]), in.m_graphics.userPoint().y + float(v[1]) };
        uint32_t r = in.penDown() ? in.m_graphics.lineTo(p) : in.m_graphics.moveTo(p);
        r |= in.countElement();
        return r;
    }

    static uint32_t endOfPlot(I& in, const L&)
    {
        if (!in.m_graphics.pageBlank() && in.m_decoder)
            in.m_decoder->requestEndOfPlot();
        return 0;
    }

    static uint32_t plotNotEnded(I& in, const L&) { return in.m_plotEnded = 0, 0; }

    static uint32_t newPlot(I& in, const L&)
    {
        if (in.m_graphics.pageBlank())
            return 0;
        return in.endPlot() | in.resetPlotState() | in.updateTransformation();
    }

    static uint32_t chord(I& in, const L& l)
    {
        int32_t v[2];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 0, 9) || !inRange(v[1], 0, 9))
            return kRange;
        static constexpr float kAngles[10] = { 45, 30, 22.5f, 15, 10, 5, 2, 1, 0.5f, 0.25f };
        in.m_chordAngle = kAngles[v[0]];
        return 0;
    }

    static uint32_t font(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 0, 10))
            return kRange;
        in.m_characterFont = v[0];
        if (v[0] == 3 && in.m_japaneseFont3) {
            in.m_text[0].font.characterSet = 1643;
            in.m_graphics.setTwoByteMode(1);
        }
        return in.setTextMode(0);
    }

    static uint32_t lineTypeSelect(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (v[0] == 0) {
            in.m_lineTypes[4].copy(*in.m_graphics.attributeRecord());
            in.m_graphics.attributeRecord()->init();
            in.m_solidForced = 1;
            return 0;
        }
        if (v[0] == 1 || v[0] == 3 || v[0] == 5 || v[0] == 7) {
            in.m_solidForced = 0;
            in.m_currentLineType = uint16_t(v[0] / 2);
            in.m_lineTypes[4].copy(in.m_lineTypes[in.m_currentLineType]);
            return in.installLineType(4);
        }
        return kRange;
    }

    static uint32_t character(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 0, 95))
            return kRange;
        return in.drawIndex(uint32_t(in.m_characterSet * 96 + v[0]), true);
    }

    static uint32_t characterSet(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        in.m_characterSet = std::clamp(v[0], 0, 4);
        return in.setTextMode(1);
    }

    static uint32_t glyphIndex(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 0, 479))
            return kRange;
        return in.drawIndex(uint32_t(v[0]), true);
    }

    // Command 61: a symbol of sets 3 and 4 from pairs of grid points (0 to 15); g = 15 lifts the
    // pen (h > 0 also sets the end point, h = 15 the middle and no advance).
    static uint32_t defineSymbol(I& in, const L& l)
    {
        int32_t v = 0, count = 0;
        if (const uint32_t r = l.getIntTruncated(0, v) | l.getIntTruncated(1, count))
            return r & (kMissing | kSyntax);
        if (!inRange(v, 0, 95) || !inRange(count, 1, 1660))
            return kRange;
        if (in.m_characterSet != 3 && in.m_characterSet != 4)
            return 0;
        // The array holds L + 4 bytes at most; without the memory the definition is refused.
        std::vector<uint8_t> bytes;
        try {
            bytes.reserve(size_t(count) + 4);
        } catch (const std::bad_alloc&) {
            return kNoMemory;
        }
        bytes.push_back(0), bytes.push_back(1);
        int32_t c = 0, d = 0, e = 0, a = 0, b = 0;
        for (int32_t i = 0; i + 1 < count + 1; i += 2) {
            int32_t g = 0, h = 0;
            if (l.getIntTruncated(uint16_t(2 + i), g) || l.getIntTruncated(uint16_t(3 + i), h))
                return kMissing;
            if (!inRange(g, 0, 15) || !inRange(h, 0, 15))
                return kRange;
            if (g < 15) {
                bytes.push_back(uint8_t((g - c + 32) * 2));
                bytes.push_back(uint8_t((h - d + 32) * 2 + e));
                e = 128, c = g, d = h;
            } else if (h > 0) {
                a = 0, b = h;
                if (h == 15) {
                    bytes[1] = 0;
                    a = b = h = 7;
                }
                bytes.push_back(uint8_t(64 - 2 * a));
                bytes.push_back(uint8_t(64 - 2 * h));
                e = 0;
            } else {
                e = 0;
            }
        }
        bytes.push_back(uint8_t(2 * a - 2 * c + 64));
        bytes.push_back(uint8_t(2 * b - 2 * d + 64));
        bytes[0] = uint8_t(bytes.size());
        in.m_symbols[size_t(v + 96 * in.m_characterSet - 288)] = std::move(bytes);
        return 0;
    }

    static uint32_t releaseSymbols(I& in, const L&)
    {
        if (in.m_characterSet == 3 || in.m_characterSet == 4)
            for (int i = 0; i < 96; ++i)
                in.m_symbols[size_t(96 * (in.m_characterSet - 3) + i)].clear();
        return 0;
    }

    static uint32_t penDensity(I& in, const L& l)
    {
        int32_t v[3];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 1, 16) || !inRange(v[1], 1, 16) || !inRange(v[2], 1, 999))
            return kRange;
        PenState& p = in.m_pens[size_t(v[2] - 1)];
        p.width = float(v[1]) * in.m_pixelSize[0];
        // Until a full definition the pen keeps this fill whenever it is selected: the grey
        // pattern of the density, or with the vector-language flag an intensity.
        CCPenDefinition& d = in.m_patterns.pen(v[2]);
        if (in.m_vectorLanguageFlag == 0) {
            d.density = uint16_t(239 + 16 / v[0]);
            d.ownRecord = 0;
        } else {
            p.colorModel = 1;
            p.color[0] = uint8_t(std::min(255, (16 / v[0]) * 16));
            d.density = 0;
            d.ownRecord = 1;
        }
        if (v[2] == in.m_currentPen)
            return in.installPen(v[2], v[2] - 1);
        return 0;
    }

    static uint32_t fontKind(I&, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        return (v[0] == 0 || v[0] == 1) ? 0 : kSyntax;
    }

    static uint32_t countedFigure(I& in, const L& l)
    {
        int32_t v[2];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 0, 256))
            return kRange;
        if (v[0] == 0) {
            in.m_fillPen.type = 3;
            return 0;
        }
        return in.startFigure(2, v[0], v[1]);
    }

    static uint32_t countedFigureWide(I& in, const L& l)
    {
        int32_t v[2];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 1, 1025) || v[1] <= 0)
            return kRange;
        return in.startFigure(2, v[0], v[1]);
    }

    static uint32_t openFigure(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (in.m_figureMode == 1)
            return in.endFigure();
        uint32_t r = in.endFigure();
        if (!inRange(v[0], 1, 1025))
            return r | kRange;
        return r | in.startFigure(1, v[0], 0);
    }

    static uint32_t patternRow(I& in, const L& l, int first, int last)
    {
        int32_t v[2];
        uint32_t line = 0;
        if (const uint32_t r = read(l, v))
            return r;
        if (const uint32_t r = l.getUnsigned(2, line))
            return r;
        if (!inRange(v[0], first, last))
            return kRange;
        const int size = v[0] <= 97 ? 32 : 16;
        if (!inRange(v[1], 0, size - 1))
            return kRange;
        const uint8_t bytes[4] = { uint8_t(line >> (size == 32 ? 24 : 8)), uint8_t(line >> (size == 32 ? 16 : 0)),
            uint8_t(line >> 8), uint8_t(line) };
        return in.storePatternRow(v[0] + 15, v[1] + 1, bytes, size);
    }
    static uint32_t patternRow33(I& in, const L& l) { return patternRow(in, l, 1, 33); }
    static uint32_t patternRow224(I& in, const L& l) { return patternRow(in, l, 1, 224); }

    static uint32_t copies(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (v[0] == 1)
            return 0;
        if (!inRange(v[0], 2, 62))
            return kRange;
        return in.m_owner.postValue100(v[0] - 1);
    }

    static uint32_t axes(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        static constexpr uint16_t kCodes[4] = { 0, 0xFC00, 63, 960 };
        if (!inRange(v[0], 0, 3))
            return kRange;
        in.m_axisCode = kCodes[v[0]];
        return in.updateTransformation();
    }

    static uint32_t window(I& in, const L& l)
    {
        int32_t v[2];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 0, 1) || !inRange(v[1], 0, 1))
            return kRange;
        const FloatPoint p = in.m_graphics.userPoint();
        if (v[1] == 0 && v[0] == 0 && in.m_windowState != 1) {
            in.m_windowState = 1;
            in.m_windowCorners[0] = p.x, in.m_windowCorners[1] = p.y;
        } else if (v[1] == 1 && v[0] == 0 && in.m_windowState == 1) {
            in.m_windowCorners[2] = p.x, in.m_windowCorners[3] = p.y;
            const float* c = in.m_windowCorners;
            if (std::lround(c[0]) == std::lround(c[2]) && std::lround(c[1]) == std::lround(c[3])) {
                in.m_windowState = 0;
                return in.m_graphics.clearTransformedRect();
            }
            in.m_windowState = 2;
            return in.m_graphics.setTransformedRect(c[0], c[1], c[2], c[3]);
        } else if (v[1] == 1 && v[0] == 1) {
            return in.m_graphics.clearTransformedRect();
        }
        return 0;
    }

    static uint32_t rotation(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 0, 359))
            return kRange;
        in.m_rotationAngle = v[0];
        return in.updateTransformation();
    }

    static uint32_t colour(I& in, const L& l)
    {
        int32_t v[5];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 1, 1025))
            return kRange;
        for (int i = 1; i < 5; ++i)
            if (!inRange(v[i], 0, 256))
                return kRange;
        I::Colour& c = in.m_colours[size_t(v[0] - 1)];
        c.component[0] = uint16_t(v[3]), c.component[1] = uint16_t(v[2]), c.component[2] = uint16_t(v[1]);
        c.extra = uint16_t(v[4]);
        c.defined = 1;
        return 0;
    }

    static uint32_t mergeSelect(I& in, const L& l)
    {
        int32_t v[1];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 1, 255) || v[0] == in.m_currentMergeMode)
            return 0;
        const uint8_t e = uint8_t(v[0]);
        in.m_currentMergeMode = e;
        const uint8_t mode = in.m_mergeModes[e].mode;
        uint32_t r = in.m_graphics.setDlOption129(e, e - 1, 0) | in.m_graphics.setDrawMode(mode);
        return r | in.m_graphics.setDlOption109((mode == 1 || mode == 8) ? 240 : mode == 3 ? 255 : 168);
    }

    static uint32_t penDefinition(I& in, const L& l)
    {
        if (l.count() != 15)
            return kMissing;
        int32_t q[15];
        if (const uint32_t r = read(l, q))
            return r;
        if (q[0] != 0 || !inRange(q[1], 1, 1000) || !inRange(q[2], 1, 16))
            return kRange;
        uint16_t index[4];
        for (int i = 0; i < 4; ++i) {
            const int32_t a = q[3 + i], b = q[7 + i];
            if (a == 0)
                index[i] = 0;
            else if (inRange(a, 1, 16) && inRange(b, a, 16))
                index[i] = uint16_t(239 + 16 * a / b);
            else
                return kRange;
        }
        const uint16_t k = index[0], c1 = index[1], c2 = index[2], c3 = index[3];
        // The definition keeps K, C1, C2 and C3 as black, cyan, magenta and yellow.
        CCPenDefinition& d = in.m_patterns.pen(q[1]);
        d.black = k, d.cyan = c1, d.magenta = c2, d.yellow = c3, d.userDefined = 1, d.density = 0;
        PenState& p = in.m_pens[size_t((q[1] - 1) % 999)];
        p.width = float(q[2]) * in.m_pixelSize[0];
        auto level = [](uint16_t i) { return uint8_t(((i + 17) * -16) & 0xFF); };
        d.ownRecord = in.m_vectorLanguageFlag == 1 ? 1 : 0;
        if (d.ownRecord) {
            p.colorModel = 0;
            p.color[0] = level(std::max(c3, c2));
            p.color[1] = level(std::max(c3, c1));
            p.color[2] = level(std::max(c3, k));
        }
        // Otherwise the patterns by the output type (definedPenFill), whenever the pen is installed.
        if (q[1] == in.m_currentPen)
            return in.installPen(q[1], q[1] - 1);
        return 0;
    }

    static uint32_t mergeDefine(I& in, const L& l)
    {
        int32_t v[2];
        if (const uint32_t r = read(l, v))
            return r;
        if (!inRange(v[0], 1, 255) || !inRange(v[1], 0, 2))
            return kRange;
        I::MergeModeEntry& e = in.m_mergeModes[size_t(v[0])];
        if (!e.defined) {
            static constexpr uint8_t kModes[3] = { 0, 3, 8 };
            e.mode = kModes[v[1]];
            e.defined = 1;
        }
        return 0;
    }

    static const std::array<I::Handler, CCInterpreter::kCommands>& table()
    {
        static const std::array<I::Handler, CCInterpreter::kCommands> t = [] {
            std::array<I::Handler, CCInterpreter::kCommands> a;
            a.fill(&nothing);
            for (int c : { 8, 14, 31, 32, 39, 45, 46, 47, 93 })
                a[size_t(c)] = &refused;
            a[1] = &plotMode, a[2] = &penDown, a[3] = &penUp, a[4] = &selectPen, a[5] = &text;
            a[6] = &sizeMode1, a[7] = &radix, a[9] = &scale, a[11] = &arc, a[12] = &circle;
            a[13] = &dashes, a[16] = &relativePlot, a[17] = &endOfPlot, a[26] = &plotNotEnded;
            a[33] = &size33, a[34] = &size34, a[38] = &newPlot, a[40] = &chord, a[41] = &font;
            a[43] = &sizeMode0, a[44] = &lineTypeSelect;
            for (int c = 48; c <= 53; ++c)
                a[size_t(c)] = &character;
            for (int c = 56; c <= 60; ++c)
                a[size_t(c)] = &characterSet;
            a[61] = &defineSymbol, a[62] = &releaseSymbols, a[63] = &glyphIndex, a[66] = &penDensity, a[67] = &fontKind, a[69] = &countedFigure;
            a[70] = &patternRow33, a[75] = &copies, a[77] = &axes, a[78] = &window, a[79] = &rotation;
            a[80] = &selectPenWide, a[81] = &countedFigureWide, a[82] = &patternRow224, a[83] = &colour;
            a[86] = &mergeSelect, a[88] = &penDefinition, a[89] = &mergeDefine, a[92] = &openFigure;
            return a;
        }();
        return t;
    }
};

CCInterpreter::CCInterpreter(CCVurn& graphics, QuorbAutomate& owner)
    : m_graphics(graphics)
    , m_owner(owner)
    , m_pens(1000)
    , m_colours(1025)
    , m_sink(graphics)
{
    for (auto& l : m_lineTypes)
        l.init();
    m_fillPen.spacing = m_fillPen.crossSpacing = 1.0f;
    m_status = beginPlot();
}

void CCInterpreter::setDecoder(CCDecoder* decoder)
{
    m_decoder = decoder;
    if (decoder)
        decoder->setRadix(64);
}

uint32_t CCInterpreter::execute(ParameterList& list)
{
    if (list.command < 0 || list.command >= kCommands)
        return kSyntax;
    return CCCommands::table()[size_t(list.command)](*this, list) & ~kRange;
}

uint32_t CCInterpreter::beginPlot() { return resetPlotState() | updateTransformation(); }

uint32_t CCInterpreter::endPlot()
{
    m_plotEnded = 1;
    m_plotMode = 0;
    uint32_t r = endFigure();
    if (r & deferred::kPending) {
        // The figure's queued outline and hatching belong to this plot's page: they run now,
        // while the polygon is still there, and not after the page has ended.
        r &= ~deferred::kPending;
        for (;;) {
            const uint32_t s = m_graphics.stack().step();
            if (s & deferred::kFinished)
                break;
            r |= s & ~deferred::kPending;
        }
    }
    r |= m_graphics.flushPath();
    m_graphics.polygonBuffer().reset();
    m_graphics.markPageBlank();
    return r | m_owner.postInt(m_decoder ? m_decoder->messageByteCount() : 0);
}

uint32_t CCInterpreter::readPixelSize()
{
    float px = m_pixelSize[0], py = m_pixelSize[1];
    if (m_owner.getPixelSize(px, py) == 0 && px > 0 && py > 0)
        m_pixelSize[0] = px, m_pixelSize[1] = py;
    return m_graphics.setScalingPoint1({ m_pixelSize[0], m_pixelSize[1] });
}

uint32_t CCInterpreter::readScaling()
{
    float sx = 1, sy = 1;
    if (m_owner.getScaling(sx, sy) == 0 && sx > 0 && sy > 0)
        m_scaling[0] = sx, m_scaling[1] = sy;
    return m_graphics.setScalingPoint2({ m_scaling[0], m_scaling[1] });
}

void CCInterpreter::readRotation()
{
    int16_t rotation = 0;
    if (m_owner.getAsciiFlag(rotation) == 0)
        m_rotationCode = uint16_t(rotation & 3);
}

void CCInterpreter::readMirror()
{
    uint16_t mirror = 0;
    if (m_owner.getReservedFlag(mirror) == 0)
        m_mirrorCode = mirror;
}

void CCInterpreter::readOrigin()
{
    int32_t origin = 3;
    if (m_owner.getOrigin(origin) == 0)
        m_originCode = origin;
}

uint32_t CCInterpreter::readLimits()
{
    // Device pixels: the first corner, then the second, each along the medium, then across it.
    float limits[4] = { 0, 0, 0, 0 };
    m_owner.getDefaultLimits(limits);
    // The page is built across, then along. A host without limits would give a page of no size
    // and the plot would be lost: it gets an A4 page.
    m_pageMm[0] = limits[3] > 0 ? limits[3] * m_pixelSize[0] : 210.0f;
    m_pageMm[1] = limits[2] > 0 ? limits[2] * m_pixelSize[1] : 297.0f;
    m_pageWidth = int32_t(m_pageMm[0] / m_pixelSize[0]);
    m_pageLength = int32_t(m_pageMm[1] / m_pixelSize[1]);
    if (!(limits[2] > 0 && limits[3] > 0))
        limits[0] = limits[1] = 0, limits[2] = float(m_pageLength), limits[3] = float(m_pageWidth);
    std::copy(limits, limits + 4, m_limits);
    return m_graphics.setRect(m_limits[0], m_limits[1], m_limits[2], m_limits[3]);
}

uint32_t CCInterpreter::readSettings()
{
    uint32_t r = readPixelSize();
    float step = 0;
    if (m_owner.getStep(step) == 0 && step > 0)
        m_unitLength = 25.4f / step;
    r |= readScaling();
    readRotation();
    readMirror();
    readOrigin();
    r |= readLimits();
    int32_t colourMode = 1;
    if (m_owner.getColourMode(colourMode) == 0)
        m_colourMode = colourMode;
    readVectorLanguageFlag();
    // The pen priority (request 29) and with priority 0 the host's pen and pattern tables.
    r |= m_graphics.refreshPenTables();
    r |= m_graphics.setupRasterProcessor();
    int32_t merge = 0;
    if (m_hostWords && m_hostWords->hostWord(16, merge) == 0) {
        m_mergeMode = uint8_t(merge);
        r |= m_graphics.setDrawMode(m_mergeMode);
        r |= m_graphics.setDlOption109(m_mergeMode == 1 || m_mergeMode == 8 ? 240 : (m_mergeMode == 3 ? 255 : 168));
    }
    return r;
}

void CCInterpreter::readVectorLanguageFlag()
{
    int32_t flag = 0;
    if (m_owner.getVectorLanguageFlag(flag) == 0) {
        m_vectorLanguageFlag = flag;
        m_graphics.setVectorLanguageFlag(flag);
    }
}

uint32_t CCInterpreter::updateTransformation()
{
    // The page is built with x across and y up from its lower edge; the origin fractions count
    // columns and rows down the page.
    static constexpr float kOrigins[5][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0.5f, 0.5f } };
    const float* fraction = kOrigins[(m_originCode >= 1 && m_originCode <= 4) ? m_originCode : 0];
    // The page matrix: the host's quarter turns, then its mirror negates columns of the turn.
    AffinMatrix page;
    page.setQuarterTurn(m_rotationCode & 3);
    if (m_mirrorCode == 63 || m_mirrorCode == 960)
        page.b = -page.b, page.e = -page.e;
    if (m_mirrorCode == 960 || m_mirrorCode == 0xFC00)
        page.a = -page.a, page.d = -page.d;
    // The origin corner turns and mirrors with the page, about the page's centre.
    page.c = 0.5f, page.f = 0.5f;
    FloatPoint o { fraction[0] - 0.5f, 0.5f - fraction[1] };
    page.transformPoint(FloatPoint(o), o);
    page.scale({ m_scaling[0], m_scaling[1] });
    // The translation from the limits: the sums of the corners' coordinates times the fractions.
    const float across = m_limits[1] + m_limits[3], along = m_limits[0] + m_limits[2];
    page.c = across * o.x, page.f = along * o.y;

    // The user matrix: plot rotation and axes, in device pixels.
    float angle = float(m_rotationAngle) + (m_axisCode == 960 ? 90.0f : 0.0f);
    if (angle >= 360)
        angle -= 360;
    const float c = std::cos(angle * kDegree), s = std::sin(angle * kDegree);
    AffinMatrix user;
    user.set(c, -s, 0, s, c, 0);
    if (m_axisCode == 63 || m_axisCode == 960)
        user.b = -user.b, user.e = -user.e;
    else if (m_axisCode == 0xFC00)
        user.a = -user.a, user.d = -user.d;
    user.scale({ m_unitLength / m_pixelSize[0] * m_scaleFactor, m_unitLength / m_pixelSize[1] * m_scaleFactor });

    AffinMatrix device;
    page.compose(user, device);
    // The display list takes points as (row, column): rows run down from the page's top edge.
    AffinMatrix m;
    m.set(-device.d, -device.e, along - device.f, device.a, device.b, device.c);
    return m_graphics.setDeviceMatrix(m) | m_graphics.setPhysicalMatrix(m);
}

uint32_t CCInterpreter::resetPlotState()
{
    m_patterns.releaseUserPatterns();
    initPenPatterns();
    buildGreyPatterns();
    for (auto& c : m_colours)
        c = Colour {};
    m_plotEnded = 1;
    m_plotMode = 0;
    uint32_t r = readSettings();
    r |= initPenColours(m_pens.size());
    // The default dashes: a drawn part and a gap of 256 steps each.
    DashList dashes;
    dashes.add(256 * m_unitLength);
    dashes.add(256 * m_unitLength);
    r |= defineLineType(dashes);
    m_currentLineType = 0;
    m_lineTypes[4].copy(m_lineTypes[0]);
    m_graphics.attributeRecord()->init();
    m_characterSet = 0, m_characterFont = 1, m_characterMode = 1;
    for (TextMode& t : m_text) {
        t = TextMode {};
        t.font.typeface = 48;
        std::fill(t.font.cell, t.font.cell + 4, 0.0f);
        t.font.strokeWidth = 0;
        t.layout.lineFeedDirection = -1;
        std::fill(t.layout.matrix, t.layout.matrix + 4, 0.0f);
        t.layout.advanceUnit = 1.0f / 48;
        t.layout.lineSpacing = 1.0f / 64;
    }
    m_graphics.setTwoByteMode(0);
    r |= setTextMode(1);
    m_figureMode = m_figureElements = 0;
    for (auto& symbol : m_symbols)
        symbol.clear();
    m_windowState = 0;
    r |= m_graphics.clearTransformedRect();
    m_scaleFactor = 1, m_rotationAngle = 0, m_axisCode = 0, m_solidForced = 1;
    m_mergeModes.fill(MergeModeEntry {});
    m_currentMergeMode = 0;
    m_currentPen = 1, m_currentEntry = 0;
    // Pen 1's record goes to the layer as pen number 0.
    r |= buildPenFill(1, m_pens[0]);
    r |= m_graphics.setPen(&m_pens[0], 0);
    m_graphics.liftPen();
    m_chordAngle = 1.0f;
    r |= m_graphics.setDlOption128(6) | m_graphics.setDlOption112(4);
    r |= m_graphics.moveTo({ 0, 0 });
    return r;
}

uint32_t CCInterpreter::settingChanged(int32_t event)
{
    // Each page setting is read again alone, then the transformation is rebuilt.
    switch (event) {
    case 58:
        return readPixelSize() | updateTransformation();
    case 60:
        return readLimits() | updateTransformation();
    case 62:
        return readScaling() | updateTransformation();
    case 63:
        return readRotation(), updateTransformation();
    case 64:
        return readMirror(), updateTransformation();
    case 65:
        return readOrigin(), updateTransformation();
    case 69:
        return readSettings() | updateTransformation();
    case 70: return endPlot() | beginPlot();
    case 93:
        return readVectorLanguageFlag(), 0;
    case 87: {
        int32_t v = 0;
        return (m_hostWords && m_hostWords->hostWord(47, v) == 0) ? m_graphics.setWidthScaleMode(v) : 0;
    }
    case 90: {
        int32_t v = 0;
        if (m_hostWords && m_hostWords->hostWord(49, v) == 0)
            m_graphics.setKanjiFontStandard(v);
        return 0;
    }
    // The host's pen table applies: pen n is its entry n mod 1,000 (pen 0 exists) from now on.
    case 82: return m_graphics.enablePenZero();
    case 91: {
        int32_t on = 0;
        if (m_owner.getFont3IsJapanese(on) == 0)
            m_japaneseFont3 = on;
        return 0;
    }
    default: return 1024;
    }
}

uint32_t CCInterpreter::endFigure()
{
    uint32_t r = 0;
    if (m_figureMode == 1 || m_figureMode == 2) {
        r |= m_graphics.addCurrentPoint();
        r |= m_graphics.leavePolygonMode();
        r |= m_graphics.moveToPopped();
        r |= m_graphics.fillFigure();
        r |= m_graphics.edgePolygon();
        r |= deferred::kPending;
    }
    m_figureMode = m_figureElements = 0;
    return r;
}

uint32_t CCInterpreter::startFigure(int mode, int32_t fillIndex, int32_t count)
{
    uint32_t r = endFigure();
    // A display-list fill in the colour of the fill index.
    m_fillIndex = fillIndex;
    PenState colour;
    r |= fillColour(fillIndex, colour);
    m_fillPen.type = 11;
    m_fillPen.colorModel = colour.colorModel;
    std::memcpy(m_fillPen.color, colour.color, 4);
    m_fillPen.colorExtra = int32_t(colour.colorExtra);
    r |= m_graphics.setFillTypeRecord(m_fillPen);
    r |= m_graphics.enterPolygonMode();
    m_figureMode = mode;
    m_figureElements = count;
    return r;
}

// Fill index v (1 to 1,025): a colour defined by command 83 as its red, green and blue levels
// (256 is full), an ink level on the grey outputs (types 0 and 3); an undefined colour is that
// of pen v (indexes above 1,000 as pen 1), pattern included.
uint32_t CCInterpreter::fillColour(int32_t index, PenState& out)
{
    const Colour& c = m_colours[size_t(std::clamp(index, 1, 1025) - 1)];
    if (!c.defined) {
        const int32_t number = index > 1000 ? 1 : index;
        out = m_pens[size_t(number - 1)];
        return buildPenFill(number, out);
    }
    // The entry holds the first component last.
    const uint8_t rgb[3] = { uint8_t(std::min<int>(c.component[2], 255)), uint8_t(std::min<int>(c.component[1], 255)),
        uint8_t(std::min<int>(c.component[0], 255)) };
    const int32_t type = m_graphics.rasterProcessor().mode();
    out.colorExtra = 0;
    out.color[3] = 0;
    if (type == 0 || type == 3) {
        out.colorModel = 1;
        out.color[0] = uint8_t(255 - (77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) / 256);
        out.color[1] = out.color[2] = 0;
    } else {
        out.colorModel = 0;
        std::copy(rgb, rgb + 3, out.color);
    }
    return 0;
}

uint32_t CCInterpreter::countElement()
{
    if (m_figureMode != 2)
        return 0;
    if (--m_figureElements > 0)
        return 0;
    return endFigure();
}

uint32_t CCInterpreter::selectPen(int32_t number, int32_t entry)
{
    m_currentPen = number, m_currentEntry = entry;
    const uint32_t r = installPen(number, entry);
    m_graphics.liftPen();
    return r;
}

uint32_t CCInterpreter::initPenPatterns()
{
    m_patterns.initPenPatterns();
    return 0;
}

uint32_t CCInterpreter::buildGreyPatterns()
{
    m_patterns.buildGreyPatterns();
    return 0;
}

uint32_t CCInterpreter::initPenColours(size_t count)
{
    CCPatterns::initPenColours(m_pens, count, m_colourMode, m_pixelSize[0]);
    return 0;
}

const CCPattern& CCInterpreter::lookUpPattern(int index) const { return m_patterns.lookUp(index); }

uint32_t CCInterpreter::mergePatterns(const CCPattern& a, const CCPattern& b, CCPattern& out)
{
    try {
        out = CCPatterns::merge(a, b);
    } catch (const std::bad_alloc&) {
        out = CCPattern {};
        return 2;
    }
    return 0;
}

uint32_t CCInterpreter::mergePatterns3(const CCPattern& a, const CCPattern& b, const CCPattern& c, CCPattern& out)
{
    CCPattern ab;
    const uint32_t r = mergePatterns(a, b, ab);
    return r ? r : mergePatterns(ab, c, out);
}

uint32_t CCInterpreter::mergePatterns4(
    const CCPattern& a, const CCPattern& b, const CCPattern& c, const CCPattern& d, CCPattern& out)
{
    CCPattern abc;
    const uint32_t r = mergePatterns3(a, b, c, abc);
    return r ? r : mergePatterns(abc, d, out);
}

uint32_t CCInterpreter::mergeWithBlack(const CCPattern& c, const CCPattern& m, const CCPattern& y, const CCPattern& k,
    CCPattern& outC, CCPattern& outM, CCPattern& outY)
{
    // Each output may be its own colour input: k is merged into copies of the inputs first.
    CCPattern merged[3];
    uint32_t r = mergePatterns(c, k, merged[0]) | mergePatterns(m, k, merged[1]) | mergePatterns(y, k, merged[2]);
    if (r)
        return r;
    outC = std::move(merged[0]), outM = std::move(merged[1]), outY = std::move(merged[2]);
    return 0;
}

uint32_t CCInterpreter::storePatternRow(int index, int n, const uint8_t* row, int s)
{
    return m_patterns.storePatternRow(index, n, row, s);
}

void CCInterpreter::penLevel(int32_t number, PenState& out)
{
    out.colorModel = 1;
    out.color[0] = uint8_t(number - 16);
    out.color[1] = out.color[2] = out.color[3] = 0, out.colorExtra = 0;
}

uint32_t CCInterpreter::resendPen()
{
    // The layer keeps its fill patterns under their numbers for the new list, so the record built
    // again names the patterns the list now holds.
    uint16_t number = m_graphics.currentPenNumber();
    if (m_currentPen < 1 || m_currentPen > 1000)
        m_currentPen = 1, m_currentEntry = 0, number = 1;
    PenState& pen = m_pens[size_t(m_currentEntry)];
    uint32_t r = buildPenFill(m_currentPen, pen);
    r |= m_graphics.selectPen(&pen, number);
    if (m_fillPen.type == 11) {
        PenState colour;
        r |= fillColour(m_fillIndex, colour);
        m_fillPen.colorModel = colour.colorModel;
        std::memcpy(m_fillPen.color, colour.color, 4);
        m_fillPen.colorExtra = int32_t(colour.colorExtra);
    }
    return r | m_graphics.setFillTypeRecord(m_fillPen);
}

uint32_t CCInterpreter::installPen(int32_t number, int32_t entry)
{
    PenState& pen = m_pens[size_t(entry)];
    const uint32_t r = buildPenFill(number, pen);
    return r | m_graphics.setPen(&pen, uint16_t(number));
}

// A pen of one pattern: fill kind 2 with the pattern's display-list number (kind 6 through
// operation 139 with the pattern flag).
uint32_t CCInterpreter::patternPen(const CCPattern& pattern, PenState& out)
{
    uint32_t r = 0;
    const uint16_t n = m_patternFlag
        ? m_graphics.forwardedPatternNumber(139, pattern.rows.data(), pattern.width, pattern.height, r)
        : m_graphics.fillPatternNumber(pattern.rows.data(), pattern.width, pattern.height, r);
    if (n == 0)
        return r;
    out.colorModel = m_patternFlag ? 6 : 2;
    std::memcpy(out.color, &n, 2);
    out.color[2] = out.color[3] = 0;
    return r;
}

// A pen the job defined (command 88) by the raster processor's output type: type 1 fill kind 3
// with the patterns of C2, C1 and K, type 2 kind 4 with C2, C1, K and C3, any other type kind 2
// with one pattern: K when C1 is below it, else C1 when C2 is below that, else the larger of C2
// and C3.
uint32_t CCInterpreter::definedPenFill(const CCPenDefinition& d, PenState& out)
{
    const uint16_t k = d.black, c1 = d.cyan, c2 = d.magenta, c3 = d.yellow;
    const int32_t type = m_graphics.rasterProcessor().mode();
    if (type == 1 || type == 2) {
        const uint16_t planes[4] = { c2, c1, k, c3 };
        uint16_t slots[4] {};
        uint32_t r = 0;
        for (int p = 0; p < (type == 1 ? 3 : 4); ++p) {
            const CCPattern& pattern = lookUpPattern(planes[p]);
            slots[p] = m_graphics.fillPatternNumber(pattern.rows.data(), pattern.width, pattern.height, r);
            if (slots[p] == 0)
                return r;
        }
        out.colorModel = type == 1 ? 3 : 4;
        std::memcpy(out.color, slots, 4);
        std::memcpy(&out.colorExtra, slots + 2, 4);
        return r;
    }
    const uint16_t chosen = c1 < k ? k : (c2 < c1 ? c1 : std::max(c2, c3));
    return patternPen(lookUpPattern(chosen), out);
}

// A pen's fill when it is installed: the grey pattern of a density (command 66) and a pen the
// job defined (command 88) as above. The built-in pens on a one-plane page (raster processor
// mode 0) draw with their black pattern (pens below 256 and pen 1024); with the pattern flag a
// defined pen draws with the union of its patterns; other pens are the ink level of their number
// less 16. On pages of several planes (modes 1 to 4) see buildPlanePenFill.
uint32_t CCInterpreter::buildPenFill(int32_t number, PenState& out)
{
    if (number < 0 || number >= CCPatterns::kPens || m_patterns.pen(number).ownRecord)
        return 0;
    const CCPenDefinition& d = m_patterns.pen(number);
    if (d.density)
        return patternPen(lookUpPattern(d.density), out);
    if (d.userDefined && !m_patternFlag)
        return definedPenFill(d, out);
    if (m_graphics.rasterProcessor().mode() != 0)
        return buildPlanePenFill(number, out);
    // Pens of black and colour patterns that the job did not define, of black alone above 255
    // (but 1024), of colour patterns alone the job did not define and of no pattern: the ink
    // level of the pen number less 16.
    const bool colours = d.cyan || d.magenta || d.yellow;
    CCPattern merged;
    uint32_t r = 0;
    if (d.black && colours && d.userDefined) {
        r = mergePatterns4(
            lookUpPattern(d.cyan), lookUpPattern(d.magenta), lookUpPattern(d.yellow), lookUpPattern(d.black), merged);
    } else if (d.black && !colours && (number < 256 || number == 1024)) {
        return patternPen(lookUpPattern(d.black), out);
    } else if (!d.black && colours && d.userDefined) {
        r = mergePatterns3(lookUpPattern(d.cyan), lookUpPattern(d.magenta), lookUpPattern(d.yellow), merged);
    } else {
        penLevel(number, out);
        return 0;
    }
    if (r)
        return r;
    return patternPen(merged, out);
}

// The built-in pens (and with the pattern flag the defined ones) on pages of several planes, by
// raster processor mode: 1 and 2 a one-bit pattern per ink
// plane (fill kind 3: C, M, Y with black merged into each in mode 1; kind 4: C, M, Y, K in mode 2),
// 3 and 4 the black pattern expanded to ink bytes and placed as fill rasters (kind 8 one raster of
// full ink, kind 9 C, M, Y rasters of the low bytes of the colour indices); pens of colour patterns alone become flat
// colours in modes 3 and 4. Pattern numbers go into the record's 16-bit slots from byte 4.
uint32_t CCInterpreter::buildPlanePenFill(int32_t number, PenState& out)
{
    const int32_t mode = m_graphics.rasterProcessor().mode();
    const CCPenDefinition& d = m_patterns.pen(number);
    const bool colours = d.cyan || d.magenta || d.yellow;
    uint32_t r = 0;
    uint16_t slots[4] {};
    auto record = [&](int32_t kind) {
        out.colorModel = kind;
        std::memcpy(out.color, slots, 4);
        std::memcpy(&out.colorExtra, slots + 2, 4);
        return r;
    };
    // With the pattern flag a pattern goes through operation 139 (one) or through 116, 131, 172
    // and 110 (slots 1 to 4 of a pen of four).
    static constexpr uint16_t kFourOperations[4] { 116, 131, 172, 110 };
    auto defineAs = [&](int slot, const CCPattern& p, bool ofFour) {
        slots[slot] = !m_patternFlag ? m_graphics.fillPatternNumber(p.rows.data(), p.width, p.height, r)
                                     : m_graphics.forwardedPatternNumber(
                                         ofFour ? kFourOperations[slot] : 139, p.rows.data(), p.width, p.height, r);
        return slots[slot] != 0;
    };
    auto define = [&](int slot, const CCPattern& p) { return defineAs(slot, p, false); };
    // Three or four patterns of the planes: fill kind 3 or 4, or with the pattern flag four
    // through the four operations (an empty 8 x 8 pattern fourth) as fill kind 7.
    auto definePlanes = [&](const CCPattern* const(&planes)[4], int count) {
        const int n = m_patternFlag ? 4 : count;
        for (int p = 0; p < n; ++p)
            if (!defineAs(p, *planes[p], true))
                return r;
        return record(m_patternFlag ? 7 : (count == 3 ? 3 : 4));
    };
    // The pattern flag on a colour page: a pen above 15 the job did not define is a flat colour.
    if (m_patternFlag && !d.userDefined && number > 15) {
        if (d.black) {
            out.colorModel = 1;
            out.color[0] = uint8_t(d.black * 16 + 15);
            out.color[1] = out.color[2] = out.color[3] = 0;
        } else {
            auto level = [](uint16_t i) { return uint8_t(i == 0 ? 255 : (240 - 16 * (i % 16)) % 256); };
            out.colorModel = 0;
            out.color[0] = level(d.cyan), out.color[1] = level(d.magenta), out.color[2] = level(d.yellow);
            out.color[3] = 0;
        }
        out.colorExtra = 0;
        return 0;
    }
    // The black pattern expanded to one ink byte per pixel (`value` where a bit is set) once per
    // plane, placed as the pen's fill raster: one plane through placeRasterBand, three (C, M, Y)
    // through placeRaster.
    auto placeExpanded = [&](const CCPattern& p, std::initializer_list<uint8_t> values) {
        const PatternTableEntry entry { p.width, p.height, {}, p.rows.data() };
        const size_t plane = size_t(p.width) * p.height;
        std::vector<uint8_t> pixels(plane * values.size());
        size_t at = 0;
        for (const uint8_t value : values) {
            uint16_t w = p.width, h = p.height;
            if (Vurn::expandPattern(entry, w, h, pixels.data() + at, value) != 0)
                return false;
            at += plane;
        }
        slots[0] = m_graphics.placedRasterNumber(pixels.data(), p.width, p.height, int(values.size()), r);
        return slots[0] != 0;
    };
    const CCPattern& k = lookUpPattern(d.black);
    if (d.black && (colours || (mode >= 3 && (number < 256 || number == 1024)))) {
        if (mode == 1 || mode == 2) {
            // The patterns are not copied: without memory only the merge can fail.
            const CCPattern* planes[4]
                = { &lookUpPattern(d.cyan), &lookUpPattern(d.magenta), &lookUpPattern(d.yellow), &k };
            CCPattern merged[3];
            if (mode == 1) {
                if (const uint32_t m
                    = mergeWithBlack(*planes[0], *planes[1], *planes[2], k, merged[0], merged[1], merged[2]))
                    return m;
                planes[0] = &merged[0], planes[1] = &merged[1], planes[2] = &merged[2], planes[3] = &lookUpPattern(0);
            }
            return definePlanes(planes, mode == 1 ? 3 : 4);
        }
        // Grey pages and pens of black alone: the black pattern's pixels take full ink (on grey
        // pages the colour patterns have no plane).
        if (mode == 3 || !colours)
            return placeExpanded(k, { 255 }) ? record(8) : r;
        return placeExpanded(k, { uint8_t(d.cyan & 0xFF), uint8_t(d.magenta & 0xFF), uint8_t(d.yellow & 0xFF) })
            ? record(9)
            : r;
    }
    if (d.black && !colours && mode <= 2)
        return define(0, k) ? record(m_patternFlag ? 6 : 2) : r;
    if (!d.black && (mode == 1 || mode == 2)) {
        const CCPattern* const planes[4]
            = { &lookUpPattern(d.cyan), &lookUpPattern(d.magenta), &lookUpPattern(d.yellow), &lookUpPattern(0) };
        return definePlanes(planes, mode == 1 ? 3 : 4);
    }
    if (!d.black) {
        // Modes 3 and 4: the inverted low bytes of the colour indices as R, G, B.
        out.colorModel = 0;
        out.color[0] = uint8_t(~d.cyan), out.color[1] = uint8_t(~d.magenta), out.color[2] = uint8_t(~d.yellow);
        out.color[3] = 0, out.colorExtra = 0;
        return 0;
    }
    // Pens 256 and above of a black pattern alone in modes 3 and 4: an ink level.
    penLevel(number, out);
    return 0;
}

uint32_t CCInterpreter::arc(int32_t direction, int32_t outline, const FloatPoint& c, const FloatPoint* e)
{
    const FloatPoint start = m_graphics.userPoint();
    const FloatPoint centre { start.x + c.x, start.y + c.y };
    float sweep = 0;
    if (e) {
        const float a0 = std::atan2(-c.y, -c.x), a1 = std::atan2(e->y, e->x);
        sweep = (a1 - a0) / kDegree;
        if (direction == 0 && sweep >= 0)
            sweep -= 360;
        else if (direction == 1 && sweep <= 0)
            sweep += 360;
        sweep = std::trunc(sweep / m_chordAngle) * m_chordAngle;
    } else {
        sweep = direction == 1 ? 360.0f : -360.0f;
    }
    const FloatPoint end = e ? FloatPoint { centre.x + e->x, centre.y + e->y } : start;
    // Queued last first, run by the front-end between two commands: the chords, the line type
    // as it was, the pen as it was, the move to the end point and, for an arc, its count as an
    // element of a counted figure. The count comes last because the arc that completes a
    // figure ends it: its chords must be in the figure's polygon before that is filled and
    // outlined.
    uint32_t r = 0;
    if (e && m_figureMode == 2)
        r |= m_graphics.stack().pushCall(countQueuedElement, int64_t(reinterpret_cast<intptr_t>(this)));
    r |= m_graphics.addPoint(end);
    r |= m_graphics.pushMoveToPopped();
    r |= m_graphics.pushPenRestore();
    if (outline == 1) {
        r |= m_graphics.pushPopAttributes();
        r |= m_graphics.pushAttributes(*m_graphics.attributeRecord());
        m_graphics.attributeRecord()->init();
    }
    m_graphics.lowerPen();
    m_graphics.setChordToleranceMode(1);
    m_graphics.setChord(1, m_chordAngle);
    r |= m_graphics.arc(centre, sweep, m_chordAngle);
    return r | deferred::kPending;
}

uint32_t CCInterpreter::countQueuedElement(DeferredTarget&, int64_t self)
{
    return reinterpret_cast<CCInterpreter*>(intptr_t(self))->countElement();
}

uint32_t CCInterpreter::defineLineType(const DashList& list)
{
    // Form 0: the list made odd-length; form 2: every element a dot followed by that gap; forms
    // 1 and 3: the same with half the first element moved to the end (fitted).
    auto toPattern = [](const std::vector<float>& v) {
        LineTypePattern p;
        p.count = uint16_t(std::min<size_t>(v.size(), 35));
        for (size_t i = 0; i < p.count; ++i)
            p.elements[i] = v[i], p.periodLength += v[i];
        return p;
    };
    std::vector<float> f0(list.elements, list.elements + list.count);
    if (f0.size() % 2 == 0)
        f0.push_back(0);
    std::vector<float> f2;
    for (const float* e = list.elements; e != list.elements + list.count; ++e)
        f2.push_back(0), f2.push_back(*e);
    f2.push_back(0);
    std::vector<float> f1 = f0;
    if (!f1.empty() && f1[0] != 0 && list.count >= 2) {
        const float h = f1[0] / 2;
        f1[0] -= h, f1.back() += h;
    } else if (!f1.empty() && f1[0] == 0 && list.count >= 3) {
        if (f1.size() == 3)
            f1.push_back(0), f1.push_back(0);
        const float h = f1[1] / 2;
        f1[1] -= h, f1[f1.size() - 2] += h;
    }
    std::vector<float> f3;
    for (float e : f1) {
        if (e != 0)
            f3.push_back(0);
        f3.push_back(e);
    }
    if (f3.size() % 2 == 0)
        f3.push_back(0);
    const FloatPoint scale { m_pixelSize[0], m_pixelSize[1] };
    m_lineTypes[0].setPattern(0, scale, toPattern(f0));
    m_lineTypes[1].setPattern(2, scale, toPattern(f1));
    m_lineTypes[2].setPattern(0, scale, toPattern(f2));
    m_lineTypes[3].setPattern(2, scale, toPattern(f3));
    return 0;
}

uint32_t CCInterpreter::installLineType(int form) { return m_graphics.setAttributeRecord(m_lineTypes[size_t(form)]); }

uint32_t CCInterpreter::setTextMode(int mode)
{
    m_characterMode = mode;
    TextMode& t = m_text[size_t(mode)];
    std::copy(t.font.cell, t.font.cell + 4, t.layout.matrix);
    return m_graphics.setFont(t.font) | m_graphics.setLabelLayout(t.layout) | m_labels.setFont(t.font);
}

uint32_t CCInterpreter::drawIndex(uint32_t index, bool single)
{
    if (index > 479)
        return kRange;
    TextMode& t = m_text[size_t(m_characterMode)];
    m_labels.setFont(t.font);
    uint32_t r = 0;
    const FloatPoint start = m_graphics.userPoint();
    // A single character is drawn solid under dashes, as strings are (drawString clears the
    // line type for the whole string).
    LineTypeState saved;
    const bool solid = single && !m_solidForced;
    if (solid) {
        saved.copy(*m_graphics.attributeRecord());
        m_graphics.attributeRecord()->init();
    }
    // Sets 1 and 2 draw the glyphs of set 0 at the same positions.
    bool advances = true;
    if (index < 288) {
        const uint32_t position = index % 96;
        if (position < 95)
            r |= m_labels.drawGlyphData(m_sink, m_labels.glyph(position));
    } else {
        const std::vector<uint8_t>& strokes = m_symbols[index - 288];
        r |= drawSymbol(strokes, t.font.cell);
        advances = strokes.size() < 2 || strokes[1] != 0;
    }
    if (solid)
        m_graphics.setAttributeRecord(saved);
    // A single character (commands 48 to 53 and 63) advances by the mode-1 advance in either
    // character mode; a string's characters by their mode's.
    const float* advance = single ? m_text[1].advance : t.advance;
    if (advances)
        r |= m_graphics.moveTo({ start.x + advance[0], start.y + advance[1] });
    else
        r |= m_graphics.moveTo(start);
    if (single) {
        m_graphics.liftPen();
        if (m_figureMode == 2)
            r |= m_graphics.polygonPenUp();
    }
    return r;
}

// Pairs of bytes from byte 2 on: (dx + 32) * 2 and (dy + 32) * 2, the second with 128 for a
// drawn stroke; a grid step is two glyph units.
uint32_t CCInterpreter::drawSymbol(const std::vector<uint8_t>& strokes, const float (&cell)[4])
{
    uint32_t r = 0;
    for (size_t i = 2; i + 1 < strokes.size(); i += 2) {
        const float dx = float(strokes[i] / 2) - 32, dy = float((strokes[i + 1] & 127) / 2) - 32;
        const FloatPoint v { 2 * (dx * cell[0] + dy * cell[2]), 2 * (dx * cell[1] + dy * cell[3]) };
        r |= (strokes[i + 1] & 128) ? m_sink.drawRelative(v) : m_sink.moveRelative(v);
    }
    return r;
}

// Font 3's Japanese strings are drawn from an outline font, not as a label of the graphics
// layer's text state: the label's two-byte character sets have no stroke glyphs, so every
// character of a label would come out as the same box and the text would be lost. The codes,
// the cell, the advance and the pen and figure handling are those of a label.
uint32_t CCInterpreter::drawJapanese(const TokenBuffer& text)
{
    if (!m_japanese)
        m_japanese = std::make_unique<CCJapaneseText>(QEL_JAPANESE_FONT_FILE, &m_owner);
    const TextMode& t = m_text[0];
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.text());
    // Each byte becomes its value relative to the base character, plus 33; two make a character
    // (a lone last byte is dropped). Inside a figure the characters only advance.
    auto code = [&](int i) {
        return uint8_t((m_decoder ? m_decoder->relativeValue(uint8_t(bytes[i] + 1)) : int32_t(bytes[i]) + 1) + 32);
    };
    uint32_t r = 0;
    for (int i = 0; i + 1 < text.length(); i += 2) {
        const FloatPoint start = m_graphics.userPoint();
        if (!m_graphics.polygonMode()) {
            // A font that cannot be used refuses the string; its characters still advance.
            const uint32_t d = m_japanese->draw(m_graphics, code(i), code(i + 1), t.font.cell);
            r |= (d & OutlineFont::kFailed) ? (d & ~OutlineFont::kFailed) | kRange : d;
        }
        if (r & ~(0x200u | kRange | fontabort::kMemoryRefused))
            break;
        r |= m_graphics.moveTo({ start.x + t.advance[0], start.y + t.advance[1] });
    }
    m_graphics.liftPen();
    if (m_figureMode == 2)
        r |= m_graphics.polygonPenUp();
    return r;
}

uint32_t CCInterpreter::drawString(const TokenBuffer& text, bool single)
{
    if (m_characterMode == 0 && m_characterFont == 3 && m_japaneseFont3)
        return drawJapanese(text);
    uint32_t r = 0;
    LineTypeState saved;
    saved.copy(*m_graphics.attributeRecord());
    if (!m_solidForced)
        m_graphics.attributeRecord()->init();
    for (uint16_t i = 0; i < text.length(); ++i) {
        const uint8_t c = uint8_t(text.text()[i]);
        uint32_t index = (uint32_t(c) - 32) & 0xFFFF;
        if (m_characterMode == 1)
            index += uint32_t(96 * m_characterSet);
        if (index > 479) {
            r |= kRange;
            break;
        }
        const uint32_t d = drawIndex(index, false);
        if (d) {
            r |= d;
            break;
        }
    }
    if (!m_solidForced)
        m_graphics.setAttributeRecord(saved);
    m_graphics.liftPen();
    if (m_figureMode == 2 && !single)
        r |= m_graphics.polygonPenUp();
    return r;
}
