#include "HP2Interpreter.h"

#include "HP2Commands.h"
#include "ParameterList.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kMissing = 0x10000;
constexpr uint32_t kSyntax = 0x20000;
constexpr uint32_t kRange = 0x40000;
constexpr uint32_t kFull = 0x200000;
constexpr uint32_t kNotHandled = 0x400;

constexpr uint16_t code(char a, char b) { return static_cast<uint16_t>(static_cast<uint8_t>(a) * 256 + static_cast<uint8_t>(b)); }

bool inRange(float v) { return std::isfinite(v) && v >= -HP2Interpreter::kCoordinateLimit && v <= HP2Interpreter::kCoordinateLimit; }

// Reads value i as a float; the getter's status when it is missing or no number.
uint32_t number(const ParameterList& p, uint16_t i, float& out)
{
    const uint32_t status = p.getFloat(i, out);
    return status ? kSyntax : 0;
}

} // namespace

HP2Interpreter::HP2Interpreter(HP2Graphics& graphics, HP2LabelDrawer* labels)
    : m_graphics(graphics)
    , m_labels(labels)
{
    ParameterList none;
    initialize(none);
    m_pen = 0;
    penColour(none);
    m_graphics.selectPen(0);
}

void HP2Interpreter::noteError(uint32_t status)
{
    if (m_errorNumber == 0) {
        if (status & kSyntax)
            m_errorNumber = 1;
        else if (status & kMissing)
            m_errorNumber = 2;
        else if (status & kRange)
            m_errorNumber = 3;
        else if (status & kFull)
            m_errorNumber = 7;
    }
    if (status & (kSyntax | kMissing | kRange | kFull))
        m_statusByte |= 32;
}

uint32_t HP2Interpreter::defaults(const ParameterList& p)
{
    if (p.count() > 0)
        return kMissing;
    m_labelTerminator = 3;
    m_terminatorMode = 1;
    m_twoByteLabels = false;
    m_relative = false;
    m_scaleType = -1;
    updateScale();
    m_lineType = m_lineTypeSaved = 0;
    m_lineLength = 4.0f;
    m_graphics.lineType(0, 4.0f);
    return 0;
}

uint32_t HP2Interpreter::initialize(const ParameterList& p)
{
    if (p.count() > 1)
        return kMissing;
    int32_t n = 0;
    if (p.count() == 1 && p.getInt(0, n) != 0)
        return kSyntax;
    m_penDown = false;
    ParameterList none;
    defaults(none);
    for (int i = 0; i < 4; ++i)
        m_p1p2[i] = m_hardClip[i];
    updateScale();
    m_x = m_y = 0;
    m_graphics.moveTo(0, 0);
    m_graphics.penWidth(-1, 0.35f);
    m_errorNumber = 0;
    m_statusByte = static_cast<uint8_t>((m_statusByte & 32) | 26);
    return 0;
}

uint32_t HP2Interpreter::resetByEscapeE()
{
    m_rtl.reset();
    if (m_rasterActive) {
        m_graphics.rasterEnd();
        m_rasterActive = false;
    }
    ParameterList none;
    const uint32_t status = initialize(none);
    m_compression = 0;
    m_dataKind = kNoData;
    resetPalette();
    m_paletteStack.clear();
    return status;
}

uint32_t HP2Interpreter::plot(const ParameterList& p, bool absolute, int penMode)
{
    if (penMode >= 0)
        m_penDown = penMode == 1;
    if (absolute)
        m_relative = false;
    else if (penMode < 0)
        m_relative = true;
    const int16_t n = p.count();
    uint32_t status = 0;
    for (int16_t i = 0; i + 1 < n; i += 2) {
        float dx = 0, dy = 0;
        if (number(p, static_cast<uint16_t>(i), dx) || number(p, static_cast<uint16_t>(i + 1), dy))
            return kSyntax;
        const float nx = m_relative ? m_x + dx * m_sx : dx * m_sx + m_ox;
        const float ny = m_relative ? m_y + dy * m_sy : dy * m_sy + m_oy;
        if (!inRange(nx) || !inRange(ny))
            return kRange;
        m_x = nx;
        m_y = ny;
        if (m_penDown) {
            m_graphics.lineTo(m_x, m_y);
            m_pageBlank = false;
        } else {
            m_graphics.moveTo(m_x, m_y);
        }
    }
    if (n & 1)
        status |= kMissing;
    return status;
}

uint32_t HP2Interpreter::rectangle(const ParameterList& p, bool relativeCorner, bool filled)
{
    if (p.count() < 2)
        return kMissing;
    float a = 0, b = 0;
    if (number(p, 0, a) || number(p, 1, b))
        return kSyntax;
    const float x1 = relativeCorner ? m_x + a * m_sx : a * m_sx + m_ox;
    const float y1 = relativeCorner ? m_y + b * m_sy : b * m_sy + m_oy;
    if (!inRange(x1) || !inRange(y1))
        return kRange;
    m_graphics.rectangle(m_x, m_y, x1, y1, filled);
    m_pageBlank = false;
    return p.count() > 2 ? kMissing : 0;
}

uint32_t HP2Interpreter::arc(const ParameterList& p, bool relativeCentre)
{
    if (p.count() < 3)
        return kMissing;
    float a = 0, b = 0, sweep = 0, chord = 5;
    if (number(p, 0, a) || number(p, 1, b) || number(p, 2, sweep) || (p.count() > 3 && number(p, 3, chord)))
        return kSyntax;
    const float cx = relativeCentre ? m_x + a * m_sx : a * m_sx + m_ox;
    const float cy = relativeCentre ? m_y + b * m_sy : b * m_sy + m_oy;
    if (!inRange(cx) || !inRange(cy) || !std::isfinite(sweep) || !std::isfinite(chord))
        return kRange;
    const double t = static_cast<double>(sweep) * 3.14159265358979323846 / 180.0;
    const double dx = m_x - cx, dy = m_y - cy;
    float ex = static_cast<float>(cx + dx * std::cos(t) - dy * std::sin(t));
    float ey = static_cast<float>(cy + dx * std::sin(t) + dy * std::cos(t));
    // Whole turns end where they began; rounding should not move the pen.
    if (std::fabs(std::remainder(static_cast<double>(sweep), 360.0)) < 1e-9)
        ex = m_x, ey = m_y;
    ex = std::fabs(ex) < 1e-3f ? 0.0f : ex;
    ey = std::fabs(ey) < 1e-3f ? 0.0f : ey;
    if (m_penDown) {
        m_graphics.arc(cx, cy, sweep, chord, ex, ey);
        m_pageBlank = false;
    } else {
        m_graphics.moveTo(ex, ey);
    }
    m_x = ex;
    m_y = ey;
    return p.count() > 4 ? kSyntax : 0;
}

uint32_t HP2Interpreter::reply(int32_t code, const float* values, int count, const TokenBuffer* text, bool extra)
{
    const uint32_t status = m_events ? m_events->reply(code, values, count, text) : 0x100;
    return status | (extra ? kMissing : 0);
}

void HP2Interpreter::setHardClip(float x0, float y0, float x1, float y1)
{
    m_hardClip[0] = x0, m_hardClip[1] = y0, m_hardClip[2] = x1, m_hardClip[3] = y1;
    m_p1p2[0] = x0, m_p1p2[1] = y0, m_p1p2[2] = x1, m_p1p2[3] = y1;
    updateScale();
}

uint32_t HP2Interpreter::inputP1P2(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        m_p1p2[0] = m_hardClip[0], m_p1p2[1] = m_hardClip[1], m_p1p2[2] = m_hardClip[2], m_p1p2[3] = m_hardClip[3];
    } else if (n == 2 || n == 4) {
        float v[4];
        for (int16_t i = 0; i < n; ++i)
            if (number(p, static_cast<uint16_t>(i), v[i]))
                return kSyntax;
        for (int16_t i = 0; i < n; ++i)
            if (!inRange(v[i]))
                return kRange;
        if (n == 2) {
            v[2] = m_p1p2[2] + v[0] - m_p1p2[0];
            v[3] = m_p1p2[3] + v[1] - m_p1p2[1];
        } else {
            v[2] += v[2] == v[0] ? 1.0f : 0.0f;
            v[3] += v[3] == v[1] ? 1.0f : 0.0f;
        }
        for (int i = 0; i < 4; ++i)
            m_p1p2[i] = v[i];
    } else {
        return kMissing;
    }
    m_statusByte |= 2;
    updateScale();
    return 0;
}

uint32_t HP2Interpreter::scale(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        m_scaleType = -1;
        updateScale();
        return 0;
    }
    if (n != 4 && n != 5 && n != 7)
        return kMissing;
    float v[7] = { 0, 0, 0, 0, 0, 50, 50 };
    for (int16_t i = 0; i < n; ++i)
        if (number(p, static_cast<uint16_t>(i), v[i]) || !std::isfinite(v[i]))
            return kSyntax;
    const int type = static_cast<int>(v[4]);
    if (type < 0 || type > 2 || v[4] != static_cast<float>(type))
        return kRange;
    if (n == 7 && type != 1)
        return kMissing;
    if (type != 2 && (v[0] == v[1] || v[2] == v[3]))
        return kSyntax;
    if (type == 2 && (v[1] == 0 || v[3] == 0))
        return kSyntax;
    if (n == 7 && (v[5] < 0 || v[5] > 100 || v[6] < 0 || v[6] > 100))
        return kRange;
    for (int i = 0; i < 7; ++i)
        m_scale[i] = v[i];
    m_scaleType = type;
    updateScale();
    return 0;
}

void HP2Interpreter::updateScale()
{
    m_sx = m_sy = 1.0f;
    m_ox = m_oy = 0.0f;
    if (m_scaleType < 0)
        return;
    const float* s = m_scale;
    const float w = m_p1p2[2] - m_p1p2[0], h = m_p1p2[3] - m_p1p2[1];
    if (m_scaleType == 2) {
        m_sx = s[1], m_sy = s[3];
    } else {
        m_sx = w / (s[1] - s[0]);
        m_sy = h / (s[3] - s[2]);
    }
    float left = 0, bottom = 0;
    if (m_scaleType == 1) {
        // Isotropic: the smaller factor on both axes, the spare room shared by the fractions.
        const float f = std::fmin(std::fabs(m_sx), std::fabs(m_sy));
        const float ux = std::copysign(f, m_sx), uy = std::copysign(f, m_sy);
        left = (w - ux * (s[1] - s[0])) * s[5] / 100.0f;
        bottom = (h - uy * (s[3] - s[2])) * s[6] / 100.0f;
        m_sx = ux, m_sy = uy;
    }
    m_ox = m_p1p2[0] + left - s[0] * m_sx;
    m_oy = m_p1p2[1] + bottom - s[2] * m_sy;
}

void HP2Interpreter::defaultColour(int pen)
{
    static constexpr uint8_t kCycle[7][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 },
        { 0, 0, 255 }, { 255, 0, 255 }, { 0, 255, 255 } };
    if (pen == 0) {
        m_graphics.penColour(0, 255, 255, 255);
        return;
    }
    const uint8_t* c = m_colourMode == 2 ? kCycle[(pen - 1) % 7] : kCycle[0];
    m_graphics.penColour(pen, c[0], c[1], c[2]);
}

uint32_t HP2Interpreter::penColour(const ParameterList& p)
{
    if (m_colourMode == 0)
        return 0;
    const int16_t n = p.count();
    if (n == 0) {
        for (int pen = 0; pen < 1000; ++pen)
            defaultColour(pen);
        m_graphics.selectPen(m_pen < 0 ? 0 : m_pen);
        return 0;
    }
    int32_t pen = 0;
    if (p.getInt(0, pen) != 0)
        return kSyntax;
    if (pen < 0 || pen >= m_pens)
        return kRange;
    if (n == 1) {
        defaultColour(pen);
        return 0;
    }
    if (n < 4)
        return kMissing;
    uint32_t status = n > 4 ? kMissing : 0;
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        float c = 0;
        if (number(p, static_cast<uint16_t>(i + 1), c))
            return kSyntax;
        const float black = m_range[2 * i], white = m_range[2 * i + 1];
        if (!(c >= black && c <= white)) {
            status |= kRange;
            c = c < black || !std::isfinite(c) ? black : white;
        }
        rgb[i] = static_cast<uint8_t>((c - black) / (white - black) * 255.0f);
    }
    m_graphics.penColour(pen, rgb[0], rgb[1], rgb[2]);
    return status;
}

uint32_t HP2Interpreter::execute(ParameterList& p)
{
    const char* name = hp2::mnemonicAt(p.command);
    if (name[0] == 0)
        return kSyntax;
    switch (code(name[0], name[1])) {
    case code('I', 'N'):
        return initialize(p);
    case code('D', 'F'):
        return defaults(p);
    case code('P', 'A'):
        return plot(p, true, -1);
    case code('P', 'R'):
        return plot(p, false, -1);
    case code('P', 'U'):
        return plot(p, false, 0);
    case code('P', 'D'):
        return plot(p, false, 1);
    case code('S', 'P'): {
        int32_t pen = 0;
        if (p.count() > 0 && p.getInt(0, pen) != 0)
            return kSyntax;
        if (pen < 0)
            return kRange;
        uint32_t status = 0;
        if (pen == 0) {
            m_pen = 0;
            if (!m_pageBlank && m_events) {
                const float one = 1;
                status = m_events->reply(102, &one, 1, nullptr);
            }
        } else {
            m_pen = m_pens > 1 ? (pen - 1) % (m_pens - 1) + 1 : 1;
        }
        m_graphics.selectPen(m_pen);
        return status | (p.count() > 1 ? kMissing : 0);
    }
    case code('N', 'P'): {
        if (m_colourMode == 0)
            return 0;
        int32_t n = 8;
        if (p.count() > 0 && p.getInt(0, n) != 0)
            return kSyntax;
        if (n < 2)
            return kRange;
        int pens = 2;
        while (pens < n && pens < 1000)
            pens *= 2;
        m_pens = pens > 1000 ? 1000 : pens;
        return 0;
    }
    case code('C', 'R'): {
        if (m_colourMode == 0)
            return 0;
        if (p.count() == 0) {
            const float d[6] = { 0, 255, 0, 255, 0, 255 };
            for (int i = 0; i < 6; ++i)
                m_range[i] = d[i];
            return 0;
        }
        if (p.count() != 6)
            return kMissing;
        float v[6];
        for (uint16_t i = 0; i < 6; ++i)
            if (number(p, i, v[i]))
                return kSyntax;
        for (int i = 0; i < 6; i += 2)
            if (!(v[i + 1] > v[i]))
                return kRange;
        for (int i = 0; i < 6; ++i)
            m_range[i] = v[i];
        return 0;
    }
    case code('P', 'C'):
        return penColour(p);
    case code('P', 'W'): {
        float w = 0.35f;
        int32_t pen = -1;
        if (p.count() > 0 && number(p, 0, w))
            return kSyntax;
        if (p.count() > 1 && p.getInt(1, pen) != 0)
            return kSyntax;
        if (!std::isfinite(w) || w < 0 || w > 1000)
            return kRange;
        m_graphics.penWidth(pen, w);
        return p.count() > 2 ? kMissing : 0;
    }
    case code('L', 'T'): {
        const int16_t n = p.count();
        if (n == 0) {
            m_lineTypeSaved = m_lineType;
            m_lineType = 0;
            m_graphics.lineType(0, m_lineLength);
            return 0;
        }
        int32_t type = 0, mode = 0;
        float length = 4.0f;
        if (p.getInt(0, type) != 0 || (n > 1 && number(p, 1, length)) || (n > 2 && p.getInt(2, mode) != 0))
            return kSyntax;
        if (type == 99) {
            m_lineType = m_lineTypeSaved;
            m_graphics.lineType(m_lineType, m_lineLength);
            return n > 1 ? kMissing : 0;
        }
        if (type < -8 || type > 8 || !(length > 0.0f) || !std::isfinite(length) || mode < 0 || mode > 1)
            return kRange;
        // The pattern length in millimetres: given, or percent of the P1-P2 diagonal.
        const float dx = m_p1p2[2] - m_p1p2[0], dy = m_p1p2[3] - m_p1p2[1];
        const float lengthMm = mode == 1 ? length : length / 100.0f * std::sqrt(dx * dx + dy * dy) * 0.025f;
        m_lineType = type;
        m_lineLength = lengthMm;
        m_lineTypeSaved = type;
        m_graphics.lineType(type, lengthMm);
        return n > 3 ? kMissing : 0;
    }
    case code('C', 'I'): {
        float r = 0;
        if (p.count() < 1)
            return kMissing;
        if (number(p, 0, r))
            return kSyntax;
        if (!inRange(r))
            return kRange;
        m_graphics.circle(m_x, m_y, std::fabs(r * m_sx));
        m_pageBlank = false;
        return p.count() > 2 ? kMissing : 0;
    }
    case code('A', 'A'):
        return arc(p, false);
    case code('A', 'R'):
        return arc(p, true);
    case code('P', 'M'): {
        int32_t mode = 0;
        if (p.count() > 0 && p.getInt(0, mode) != 0)
            return kSyntax;
        if (mode < 0 || mode > 2)
            return kRange;
        if (mode == 0) {
            m_polygonStart[0] = m_x, m_polygonStart[1] = m_y;
            m_inPolygon = true;
        } else if (!m_inPolygon) {
            return 0;
        }
        m_graphics.polygonMode(mode);
        if (mode == 2) {
            // The pen goes back to where the polygon began.
            m_inPolygon = false;
            m_x = m_polygonStart[0], m_y = m_polygonStart[1];
            m_graphics.moveTo(m_x, m_y);
        }
        return p.count() > 1 ? kMissing : 0;
    }
    case code('E', 'P'):
        m_graphics.edgePolygon();
        m_pageBlank = false;
        return p.count() > 0 ? kMissing : 0;
    case code('F', 'P'): {
        int32_t rule = 0;
        if (p.count() > 0 && p.getInt(0, rule) != 0)
            return kSyntax;
        if (rule < 0 || rule > 1)
            return kRange;
        m_graphics.fillPolygon(rule);
        m_pageBlank = false;
        return p.count() > 1 ? kMissing : 0;
    }
    case code('B', 'Z'):
    case code('B', 'R'): {
        const bool relative = name[1] == 'R';
        const int16_t n = p.count();
        if (n % 6 != 0)
            return kMissing;
        for (int16_t i = 0; i < n; i += 6) {
            float v[6];
            for (int k = 0; k < 6; ++k)
                if (number(p, static_cast<uint16_t>(i + k), v[k]))
                    return kSyntax;
            for (int k = 0; k < 6; k += 2) {
                v[k] = v[k] * m_sx + (relative ? m_x : m_ox);
                v[k + 1] = v[k + 1] * m_sy + (relative ? m_y : m_oy);
                if (!inRange(v[k]) || !inRange(v[k + 1]))
                    return kRange;
            }
            if (m_penDown) {
                m_graphics.curve(v[0], v[1], v[2], v[3], v[4], v[5]);
                m_pageBlank = false;
            } else {
                m_graphics.moveTo(v[4], v[5]);
            }
            m_x = v[4], m_y = v[5];
        }
        return 0;
    }
    case code('I', 'P'):
        return inputP1P2(p);
    case code('S', 'C'):
        return scale(p);
    case code('O', 'E'): {
        const float v = static_cast<float>(m_errorNumber);
        m_errorNumber = 0;
        m_statusByte = static_cast<uint8_t>(m_statusByte & ~16);
        return reply(99, &v, 1, nullptr, p.count() > 0);
    }
    case code('O', 'S'): {
        m_statusByte = static_cast<uint8_t>(m_penDown ? (m_statusByte & ~1) : (m_statusByte | 1));
        const float v = m_statusByte;
        m_statusByte = static_cast<uint8_t>(m_statusByte & ~8);
        return reply(101, &v, 1, nullptr, p.count() > 0);
    }
    case code('O', 'H'):
        return reply(114, m_hardClip, 4, nullptr, p.count() > 0);
    case code('O', 'P'):
        m_statusByte = static_cast<uint8_t>(m_statusByte & ~2);
        return reply(116, m_p1p2, 4, nullptr, p.count() > 0);
    case code('O', 'I'): {
        TokenBuffer id;
        id.assign("7596A");
        return reply(97, nullptr, 0, &id, p.count() > 0);
    }
    case code('M', 'G'): {
        TokenBuffer text;
        if (p.count() > 0 && p.getString(0, text) != 0)
            return kSyntax;
        return reply(96, nullptr, 0, &text, false);
    }
    case code('N', 'R'): {
        float t = 0;
        if (p.count() > 1)
            return kMissing;
        if (p.count() == 0)
            return 0;
        if (number(p, 0, t))
            return kSyntax;
        if (t < 0)
            return kRange;
        return reply(111, &t, 1, nullptr, false);
    }
    case code('R', 'P'): {
        int32_t n = 1;
        if (p.count() > 0 && p.getInt(0, n) != 0)
            return kSyntax;
        if (n <= 0 || m_emptyAtPG)
            return 0;
        const float v = static_cast<float>(n);
        return reply(156, &v, 1, nullptr, false);
    }
    case code('E', 'A'):
        return rectangle(p, false, false);
    case code('R', 'A'):
        return rectangle(p, false, true);
    case code('E', 'R'):
        return rectangle(p, true, false);
    case code('R', 'R'):
        return rectangle(p, true, true);
    case code('P', 'G'): {
        if (p.count() > 1)
            return kMissing;
        m_emptyAtPG = m_pageBlank;
        uint32_t status = 0;
        if (!m_pageBlank) {
            m_graphics.pageAdvance();
            if (m_events)
                status = m_events->pageEnded();
        }
        m_pageBlank = true;
        return status;
    }
    case code('D', 'T'): {
        char t = 3;
        int32_t mode = 1;
        if (p.count() > 0 && p.getChar(0, t) != 0)
            return kSyntax;
        if (p.count() > 1 && p.getInt(1, mode) != 0)
            return kSyntax;
        if (t == 0 || t == 5 || t == 27 || t == ';')
            return kRange;
        m_labelTerminator = static_cast<uint8_t>(t);
        m_terminatorMode = mode == 0 ? 0 : 1;
        return 0;
    }
    case code('L', 'M'): {
        int32_t mode = 0;
        if (p.count() > 0 && p.getInt(0, mode) != 0)
            return kSyntax;
        m_twoByteLabels = mode != 0;
        return 0;
    }
    case code('L', 'B'): {
        TokenBuffer text;
        if (p.getString(0, text) != 0)
            return kSyntax;
        m_pageBlank = false;
        return m_labels ? m_labels->drawLabel(text.text(), text.length(), m_twoByteLabels, m_x, m_y) : 0;
    }
    case code('P', 'E'):
        return kSyntax;
    case code('F', 'I'):
    case code('F', 'N'):
    case code('S', 'B'):
        return kNotHandled;
    default:
        return 0;
    }
}

void HP2Interpreter::resetPalette()
{
    m_paletteSize = 2;
    m_palette[0] = { { 255, 255, 255 } };
    m_palette[1] = { { 0, 0, 0 } };
    m_encoding = 0;
    m_bitsPerIndex = 1;
    m_simpleColour = false;
    for (int i = 0; i < 3; ++i)
        m_white[i] = 255, m_black[i] = 0, m_component[i] = 0;
}

void HP2Interpreter::simplePalette(int kind)
{
    static constexpr int32_t kRgb[8][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 }, { 0, 0, 255 },
        { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 } };
    auto set = [&](int i, int rgb) { m_palette[i] = { { kRgb[rgb][0], kRgb[rgb][1], kRgb[rgb][2] } }; };
    m_simpleColour = true;
    m_encoding = 0;
    if (kind == 1) {
        m_paletteSize = 2;
        set(0, 7), set(1, 0);
    } else if (kind == 3) {
        m_paletteSize = 8;
        for (int i = 0; i < 8; ++i)
            set(i, i);
    } else if (kind == -3) {
        m_paletteSize = 8;
        for (int i = 0; i < 8; ++i)
            set(i, 7 - i);
    } else {
        m_paletteSize = 16;
        for (int i = 0; i < 16; ++i)
            set(i, 0);
        // white, black, cyan, magenta, blue, yellow, green, red at 0, 1, 2, 4, 6, 8, 10, 12.
        set(0, 7), set(2, 6), set(4, 5), set(6, 4), set(8, 3), set(10, 2), set(12, 1);
    }
}

void HP2Interpreter::applyConfiguration()
{
    const uint8_t* b = m_configuration;
    if (b[1] > 4)
        return;
    m_encoding = b[1];
    int n = b[2] == 0 ? 1 : b[2];
    n = n > 8 ? 8 : n;
    m_bitsPerIndex = n;
    m_simpleColour = false;
    m_paletteSize = 1 << n;
    if (m_configurationWanted == 6) {
        for (int i = 0; i < 3; ++i) {
            const int bits = b[3 + i] > 16 ? 16 : b[3 + i];
            m_white[i] = (1 << bits) - 1, m_black[i] = 0;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            m_white[i] = (b[6 + 2 * i] << 8) | b[7 + 2 * i];
            m_black[i] = (b[12 + 2 * i] << 8) | b[13 + 2 * i];
        }
    }
}

uint32_t HP2Interpreter::escape(const HP2Escape& c)
{
    m_dataKind = kNoData;
    const int value = c.hasValue && std::isfinite(c.value) ? static_cast<int>(std::lround(std::fmax(-1e9f, std::fmin(1e9f, c.value)))) : 0;
    if (m_rtl.escape(c, value, c.hasValue && std::isfinite(c.value) ? std::fmax(-1e9f, std::fmin(1e9f, c.value)) : 0.0))
        return 0;
    if (c.group == '*' && c.letter == 'c' && c.parameter == 'W') {
        m_dataKind = kPattern;
        m_patternAnnounced = size_t(value > 0 ? value : 0);
        m_rtl.patterns().restart();
        return 0;
    }
    if (c.group == '%' && m_rasterActive) {
        m_graphics.rasterEnd();
        m_rasterActive = false;
        m_rtl.end();
    }
    if (c.group == '%' && (c.parameter == 'A' || c.parameter == 'B') && value >= 0 && (value & 1))
        exchangeCursor(c.parameter == 'A');
    if (c.group == '%' && c.parameter == 'A')
        m_rtl.enter();
    else if (c.group == '%' && c.parameter == 'B')
        m_rtl.leave();
    if (c.group == '*' && c.letter == 'r') {
        if (c.parameter == 'A') {
            if (!m_rasterActive)
                m_graphics.rasterBegin();
            m_rasterActive = true;
            m_rtl.begin(value >= 0 && value <= 3 ? value : 0, *this, m_compression);
        } else if (c.parameter == 'C' || c.parameter == 'B') {
            if (m_rasterActive)
                m_graphics.rasterEnd();
            m_rasterActive = false;
            m_rtl.end();
        } else if (c.parameter == 'U' && (value == 1 || value == 3 || value == -3 || value == -4)) {
            simplePalette(value);
        }
    } else if (c.group == '*' && c.letter == 'b') {
        if (c.parameter == 'M')
            m_compression = (value >= 0 && value <= 8) || value == 10 || value == 44 ? value : 0;
        if (c.parameter == 'M')
            m_rtl.setMethod(m_compression);
        else if (c.parameter == 'W' || c.parameter == 'V') {
            m_row.clear();
            m_rowTooLong = false;
            m_dataKind = kRow;
            if (!m_rasterActive) {
                m_graphics.rasterBegin();
                m_rasterActive = true;
                m_rtl.begin(0, *this, m_compression);
            }
            m_rowLastPlane = c.parameter == 'W';
            if (value <= 0) {
                m_graphics.rasterRow(m_compression, nullptr, 0);
                m_rtl.rowData(nullptr, 0, m_rowLastPlane);
            }
        }
    } else if (c.group == '*' && c.letter == 'v') {
        const int clamped = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
        switch (c.parameter) {
        case 'W':
            // 6 or 18 bytes configure; every announced byte is read either way.
            m_configurationBytes = 0;
            m_configurationWanted = value == 6 ? 6 : (value > 17 ? 18 : 0);
            m_dataKind = m_rasterActive ? kDiscard : kConfiguration;
            break;
        case 'A':
        case 'B':
        case 'C':
            if (!m_rasterActive && !m_simpleColour)
                m_component[c.parameter - 'A'] = clamped;
            break;
        case 'I': {
            PaletteEntry& e = m_palette[value & 255];
            for (int i = 0; i < 3; ++i) {
                const int32_t range = m_white[i] - m_black[i];
                const int32_t v = range != 0 ? (m_component[i] - m_black[i]) * 255 / range : 0;
                e.c[i] = v < 0 ? 0 : (v > 255 ? 255 : v);
                m_component[i] = 0;
            }
            break;
        }
        case 'S':
            m_colourIndex = value < 0 ? 0 : (value > 255 ? 255 : value);
            break;
        default:
            break;
        }
    } else if (c.group == '*' && c.letter == 'p' && c.parameter == 'P' && !m_rasterActive) {
        if (value == 0 && m_paletteStack.size() < 19) {
            PaletteRecord r {};
            std::copy(m_palette, m_palette + 256, r.entries);
            r.size = m_paletteSize, r.encoding = m_encoding, r.bits = m_bitsPerIndex;
            m_paletteStack.push_back(r);
        } else if (value == 1 && !m_paletteStack.empty()) {
            const PaletteRecord& r = m_paletteStack.back();
            std::copy(r.entries, r.entries + 256, m_palette);
            m_paletteSize = r.size, m_encoding = r.encoding, m_bitsPerIndex = r.bits;
            m_paletteStack.pop_back();
        }
    } else if (c.parameter == 'W' || (c.group == '*' && c.letter == 'b' && c.parameter == 'V')) {
        m_dataKind = kDiscard;
    }
    return 0;
}

// Modes 1 and 3 of entering and leaving RTL carry the position across: plotter x runs down the
// page (the RTL rows), plotter y across it from the far edge of the width (the RTL columns).
void HP2Interpreter::exchangeCursor(bool toRtl)
{
    constexpr double kPerPlotterUnit = RtlRaster::kUnit / 1016.0;
    const double across = m_hardClip[2];
    if (toRtl) {
        m_rtl.setCursor((across - m_y) * kPerPlotterUnit, m_x * kPerPlotterUnit);
    } else {
        m_x = float(m_rtl.cursorY() / kPerPlotterUnit);
        m_y = float(across - m_rtl.cursorX() / kPerPlotterUnit);
        m_graphics.moveTo(m_x, m_y);
    }
}

uint32_t HP2Interpreter::escapeData(const uint8_t* data, size_t size, bool last)
{
    uint32_t status = 0;
    if (m_dataKind == kRow) {
        if (m_row.size() + size > kMaxRow)
            m_rowTooLong = true;
        else
            m_row.insert(m_row.end(), data, data + size);
        if (last) {
            if (m_rowTooLong)
                status = kRange;
            else
            {
                m_graphics.rasterRow(m_compression, m_row.data(), m_row.size());
                status |= m_rtl.rowData(m_row.data(), m_row.size(), m_rowLastPlane);
                m_pageBlank = m_pageBlank && m_rtl.sourceWidth() == 0;
            }
            m_row.clear();
        }
    } else if (m_dataKind == kPattern) {
        m_rtl.patterns().data(data, size, m_patternAnnounced);
    } else if (m_dataKind == kConfiguration) {
        // The configuration is the first 6 or 18 bytes; any further ones are read and dropped.
        for (size_t i = 0; i < size && m_configurationBytes < m_configurationWanted; ++i)
            m_configuration[m_configurationBytes++] = data[i];
        if (last && m_configurationWanted > 0 && m_configurationBytes == m_configurationWanted)
            applyConfiguration();
    }
    if (last)
        m_dataKind = kNoData;
    return status;
}

uint32_t HP2Interpreter::escapeFinish()
{
    if (m_rasterActive)
        m_graphics.rasterEnd();
    m_rasterActive = false;
    return m_rtl.end();
}
