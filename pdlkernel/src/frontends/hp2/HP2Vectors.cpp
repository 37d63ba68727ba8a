// Vectors, pens and lines: plotting, arcs, circles, curves, pen selection, widths and colours,
// line types.
#include "frontends/hp2/HP2Interpreter.h"

#include "frontend/ParameterList.h"
#include "frontends/fonts/GlyphRuns.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2InterpreterSupport.h"

#include <algorithm>
#include <cmath>

using namespace hp2interp;

// Turns the parameters of HP-GL/2 drawing and pen commands into calls on m_graphics, and keeps
// m_draw (position, pen state, blank-page flag) and m_vectors (widths, colours, ranges, line type)
// in step with them. addVectorCommands binds the command names to the methods. A drawing method
// reads its numbers, converts them with userPoint, checks the range, then draws if the pen is down
// or only moves if it is up. Order between commands matters: SP reduces its number by the count NP
// set, PC scales by the range CR set, and WU resets the widths PW gave. The RTL hand-over reads
// and writes the same pen colours and range.
uint32_t HP2Interpreter::plot(const ParameterList& p, bool absolute, int penMode)
{
    // PU and PD pass 0 or 1 and set the pen state before their points are read, so it stays
    // changed even if a later parameter fails. PA and PR pass -1 and leave it alone.
    if (penMode >= 0)
        m_draw.penDown = penMode == 1;
    // Only PA and PR choose the coordinate mode. PU and PD also arrive with absolute false, but
    // their penMode of 0 or more keeps the mode as it was.
    if (absolute)
        m_vectors.relative = false;
    else if (penMode < 0)
        m_vectors.relative = true;
    const int16_t n = p.count();
    uint32_t status = 0;
    if (n == 0 && penMode == 0)
        m_graphics.polygonPenUp();
    if (n == 0 && penMode == 1) {
        // The pen lowered where it stands: a dot.
        m_graphics.lineTo(m_draw.x, m_draw.y);
        m_draw.pageBlank = false;
    }
    for (int16_t i = 0; i + 1 < n; i += 2) {
        float dx = 0, dy = 0;
        // Each pair is drawn before the next is read, so an error here leaves the earlier segments
        // on the page and the pen at the last good point.
        if (number(p, static_cast<uint16_t>(i), dx) || number(p, static_cast<uint16_t>(i + 1), dy))
            return kSyntax;
        float nx = 0, ny = 0;
        userPoint(dx, dy, m_vectors.relative, nx, ny);
        if (!inRange(nx) || !inRange(ny))
            return kRange;
        m_draw.x = nx;
        m_draw.y = ny;
        if (m_draw.penDown) {
            m_graphics.lineTo(m_draw.x, m_draw.y);
            m_draw.pageBlank = false;
        } else {
            m_graphics.moveTo(m_draw.x, m_draw.y);
        }
        if (m_label.symbolMode)
            status |= drawSymbolCharacter();
    }
    // An odd last coordinate is reported only after the complete pairs are drawn: five numbers
    // give two points and kMissing.
    if (n & 1)
        status |= kMissing;
    return status;
}

uint32_t HP2Interpreter::arc(const ParameterList& p, bool relativeCentre)
{
    if (p.count() < 3)
        return kMissing;
    float a = 0, b = 0, sweep = 0, chord = 5;
    if (number(p, 0, a) || number(p, 1, b) || number(p, 2, sweep) || (p.count() > 3 && number(p, 3, chord)))
        return kSyntax;
    float cx = 0, cy = 0;
    userPoint(a, b, relativeCentre, cx, cy);
    if (!inRange(cx) || !inRange(cy) || !std::isfinite(sweep) || !std::isfinite(chord))
        return kRange;
    // The sweep turns in user units: a scaling that mirrors turns it the other way on the plotter.
    if (mirrored())
        sweep = -sweep;
    // The end point is the pen position rotated about the centre, in double precision. With the
    // pen at (1000, 0), centre (0, 0) and a sweep of 90, dx is 1000 and dy is 0, which gives an
    // end at (0, 1000) apart from rounding.
    const double t = static_cast<double>(sweep) * 3.14159265358979323846 / 180.0;
    const double dx = m_draw.x - cx, dy = m_draw.y - cy;
    float ex = static_cast<float>(cx + dx * std::cos(t) - dy * std::sin(t));
    float ey = static_cast<float>(cy + dx * std::sin(t) + dy * std::cos(t));
    // Whole turns end where they began; rounding should not move the pen.
    if (std::fabs(std::remainder(static_cast<double>(sweep), 360.0)) < 1e-9)
        ex = m_draw.x, ey = m_draw.y;
    // The cosine of 90 degrees comes out as a tiny non-zero number. Such residues are set to
    // exactly zero before the end is stored, as later moves start from it.
    ex = std::fabs(ex) < 1e-3f ? 0.0f : ex;
    ey = std::fabs(ey) < 1e-3f ? 0.0f : ey;
    if (m_draw.penDown) {
        m_graphics.arc(cx, cy, sweep, chord, ex, ey);
        m_draw.pageBlank = false;
    } else {
        m_graphics.moveTo(ex, ey);
    }
    m_draw.x = ex;
    m_draw.y = ey;
    return p.count() > 4 ? kSyntax : 0;
}

uint32_t HP2Interpreter::arcThrough(const ParameterList& p, bool relative)
{
    if (p.count() < 4)
        return kMissing;
    float v[4];
    for (uint16_t i = 0; i < 4; ++i)
        if (number(p, i, v[i]))
            return kSyntax;
    float chord = 5;
    if (p.count() > 4) {
        if (number(p, 4, chord))
            return kSyntax;
        // The negated test also catches a chord that is not a number. A chord of 40000 becomes
        // 32767 after CT 1, where it is a distance, and 5 degrees after CT 0. The sign kept here
        // is dropped again when the arc is drawn.
        if (!(chord > -32768 && chord < 32768))
            chord = m_vectors.chordMode == 1 ? std::copysign(32767.0f, chord) : 5.0f;
    }
    // Absolute coordinates are checked as given as well as after conversion. Relative ones are
    // offsets, so only the points they lead to are checked.
    if (!relative)
        for (float c : v)
            if (!inRange(c))
                return kRange;
    float mx = 0, my = 0, ex = 0, ey = 0;
    // Both points are converted before the pen moves, so with RT the end point is an offset from
    // the arc's start and not from the intermediate point.
    userPoint(v[0], v[1], relative, mx, my);
    userPoint(v[2], v[3], relative, ex, ey);
    if (!inRange(mx) || !inRange(my) || !inRange(ex) || !inRange(ey))
        return kRange;
    if (m_draw.penDown) {
        m_graphics.arcThrough(mx, my, ex, ey, std::fabs(chord));
        m_draw.pageBlank = false;
    } else {
        m_graphics.moveTo(ex, ey);
    }
    m_draw.x = ex, m_draw.y = ey;
    return p.count() > 5 ? kMissing : 0;
}

// The pen must be 0 or above, as the tables are indexed by pen - 1. Pen 0 is white whatever the
// settings. In colour mode 2, pen 8 gives (8 - 1) % 7 = 0, black again, and pen 9 is red; at level
// 13 pen 9 stays black.
void HP2Interpreter::defaultColour(int pen)
{
    static constexpr uint8_t kCycle[7][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 }, { 0, 0, 255 },
        { 255, 0, 255 }, { 0, 255, 255 } };
    if (pen == 0) {
        setPenRgb(0, 255, 255, 255);
        return;
    }
    // Level 13 names pens 1 to 7 and leaves the others black; otherwise colour pages cycle the
    // pens through the seven colours and monochrome pages draw them all black.
    const uint8_t* c = m_hostSettings.emulationLevel == 13
        ? (pen <= 7 ? kCycle[pen - 1] : kCycle[0])
        : (m_hostSettings.colourMode == 2 ? kCycle[(pen - 1) % 7] : kCycle[0]);
    setPenRgb(pen, c[0], c[1], c[2]);
}

// The table keeps what paletteFromPens and printByte read back later, and holds kPenCount pens.
// The graphics layer is told the colour even for a pen number outside the table.
void HP2Interpreter::setPenRgb(int pen, uint8_t r, uint8_t g, uint8_t b)
{
    if (pen >= 0 && pen < kPenCount)
        m_vectors.penRgb[pen][0] = r, m_vectors.penRgb[pen][1] = g, m_vectors.penRgb[pen][2] = b;
    m_graphics.penColour(pen, r, g, b);
}

uint32_t HP2Interpreter::penColour(const ParameterList& p)
{
    if (m_hostSettings.colourMode == 0)
        return 0;
    const int16_t n = p.count();
    if (n == 0) {
        // All 1000 numbers that NP can make available are reset, not just the current m_draw.pens,
        // so a later, larger NP finds default colours there.
        for (int pen = 0; pen < 1000; ++pen)
            defaultColour(pen);
        m_graphics.selectPen(m_draw.pen < 0 ? 0 : m_draw.pen);
        return 0;
    }
    int32_t pen = 0;
    if (p.getInt(0, pen) != 0)
        return kSyntax;
    if (pen < 0 || pen >= m_draw.pens)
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
        const float black = m_vectors.range[2 * i], white = m_vectors.range[2 * i + 1];
        // Written as a negated test so that a value that is not a number fails it too. The pen is
        // still coloured: non-finite values and those below the range become black, finite ones
        // above it white, and kRange is reported.
        if (!(c >= black && c <= white)) {
            status |= kRange;
            c = c < black || !std::isfinite(c) ? black : white;
        }
        // The component is scaled to 0..255 and truncated: in a range of 0 to 100, 50 gives 127.5
        // and is stored as 127. The division relies on white lying above black, which colourRange
        // and pensFromPalette both ensure.
        rgb[i] = static_cast<uint8_t>((c - black) / (white - black) * 255.0f);
    }
    setPenRgb(pen, rgb[0], rgb[1], rgb[2]);
    return status;
}

// The ends follow the selected pen's width, so callers store the new pen or width first. A width
// of exactly 0.5 still counts as narrow. Nothing is sent when the wanted pair equals the one last
// recorded as sent.
void HP2Interpreter::applyPenLineEnds()
{
    const bool wide = selectedPenWidth() > 0.5f;
    const int32_t end = wide ? wideCap() : 4, join = wide ? wideJoin() : 6;
    if (end != m_vectors.sentEnd || join != m_vectors.sentJoin)
        setLineEndJoin(end, join);
}

// Switches only the graphics layer to type 0 and leaves m_vectors.lineType untouched, because the
// call with false restores the pattern from it. With type 0 selected there is nothing to swap.
void HP2Interpreter::solidStrokes(bool on)
{
    if (m_vectors.lineType == 0)
        return;
    if (on) {
        m_graphics.lineType(0, m_vectors.lineLength, nullptr, 0);
    } else {
        const HPLineType& d = lineTypeDefinition(m_vectors.lineType);
        m_graphics.lineType(m_vectors.lineType, m_vectors.lineLength, d.elements, d.count);
    }
}

uint32_t HP2Interpreter::selectPen(const ParameterList& p)
{
    int32_t pen = 0;
    if (p.count() > 0 && p.getInt(0, pen) != 0)
        return kSyntax;
    if (pen < 0)
        return kRange;
    uint32_t status = 0;
    // The number is kept as asked, before the reduction below, so that pensFromPalette can run SP
    // again with it once the pen count has changed.
    m_vectors.askedPen = pen;
    if (pen == 0) {
        m_draw.pen = 0;
        if (!m_draw.pageBlank && m_events) {
            const float one = 1;
            status = m_events->reply(hp2host::kPenZero, &one, 1, nullptr);
        }
    } else {
        // Numbers past the palette wrap around pens 1 and up, never reaching pen 0. With 8 pens,
        // SP 7 stays 7, SP 8 gives 7 % 7 + 1 = 1 and SP 9 gives 2. The test on the count avoids a
        // modulo by zero.
        m_draw.pen = m_draw.pens > 1 ? (pen - 1) % (m_draw.pens - 1) + 1 : 1;
    }
    m_graphics.selectPen(m_draw.pen);
    m_vectors.penWidth = m_vectors.penWidths[static_cast<size_t>(m_draw.pen % kPenCount)];
    applyPenLineEnds();
    return status | (p.count() > 1 ? kMissing : 0);
}

uint32_t HP2Interpreter::numberOfPens(const ParameterList& p)
{
    if (m_hostSettings.colourMode == 0)
        return 0;
    int32_t n = m_hostSettings.colourMode == 2 ? 8 : 1000;
    if (p.count() > 0 && p.getInt(0, n) != 0)
        return kSyntax;
    if (n < 2)
        return kRange;
    // The count is rounded up to a power of two and capped at 1000: 5 gives 8, while 600 passes
    // 512, reaches 1024 and becomes 1000. The selected pen is not reduced again here; that takes
    // another SP.
    int pens = 2;
    while (pens < n && pens < 1000)
        pens *= 2;
    m_draw.pens = pens > 1000 ? 1000 : pens;
    return 0;
}

uint32_t HP2Interpreter::colourRange(const ParameterList& p)
{
    if (m_hostSettings.colourMode == 0)
        return 0;
    if (p.count() == 0) {
        const float d[6] = { 0, 255, 0, 255, 0, 255 };
        for (int i = 0; i < 6; ++i)
            m_vectors.range[i] = d[i];
        return 0;
    }
    if (p.count() != 6)
        return kMissing;
    float v[6];
    for (uint16_t i = 0; i < 6; ++i)
        if (number(p, i, v[i]))
            return kSyntax;
    // The values come as black and white pairs for each component. White must be strictly above
    // black, since penColour divides by the difference. The stored range changes only once all
    // three pairs pass, so a refused CR leaves the old one in force.
    for (int i = 0; i < 6; i += 2)
        if (!(v[i + 1] > v[i]))
            return kRange;
    for (int i = 0; i < 6; ++i)
        m_vectors.range[i] = v[i];
    return 0;
}

uint32_t HP2Interpreter::penWidthCommand(const ParameterList& p)
{
    float w = 0.35f;
    int32_t pen = -1;
    if (p.count() > 0 && number(p, 0, w))
        return kSyntax;
    if (p.count() > 1 && p.getInt(1, pen) != 0)
        return kSyntax;
    if (!std::isfinite(w) || w < 0 || w > 1000)
        return kRange;
    // Widths are stored in millimetres, whichever unit WU chose. With P1 and P2 20000 plotter
    // units apart, the relative default of 0.1 percent is 0.001 * 20000 * 0.025 = 0.5 mm, and PW 1
    // gives 5 mm. The range check above applies to the number as given, before this conversion.
    if (p.count() == 0)
        w = m_vectors.widthUnit == 0 ? 0.35f : 0.001f * scalingPointDistance() * 0.025f;
    else if (m_vectors.widthUnit == 1)
        w = w / 100.0f * scalingPointDistance() * 0.025f;
    m_graphics.penWidth(pen, w);
    // A pen past the palette keeps its width too (files give widths for pens 1 to n after NP n).
    if (pen < 0)
        m_vectors.penWidths.fill(w);
    else if (pen < kPenCount)
        m_vectors.penWidths[static_cast<size_t>(pen)] = w;
    if (pen < 0 || pen == m_draw.pen)
        m_vectors.penWidth = w;
    applyPenLineEnds();
    return p.count() > 2 ? kMissing : 0;
}

// Only stores the length; the graphics layer gets it with the next lineType call. On a diagonal of
// 20000 plotter units, 4 percent gives 20 mm.
void HP2Interpreter::setPatternLength(float percent)
{
    m_vectors.lineLength = percent / 100.0f * scalingPointDistance() * 0.025f;
}

uint32_t HP2Interpreter::lineTypeCommand(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        // LT without parameters puts the current type aside for LT 99. The pattern length is left
        // as it is, so the type comes back with the same length.
        m_vectors.lineTypeSaved = m_vectors.lineType;
        m_vectors.lineType = 0;
        m_graphics.lineType(0, m_vectors.lineLength, nullptr, 0);
        return 0;
    }
    int32_t type = 0, mode = 0;
    float length = 4.0f;
    if (p.getInt(0, type) != 0 || (n > 1 && number(p, 1, length)) || (n > 2 && p.getInt(2, mode) != 0))
        return kSyntax;
    // This must come before the range check, which would refuse 99. A length or mode given with it
    // is parsed but not used.
    if (type == 99) {
        m_vectors.lineType = m_vectors.lineTypeSaved;
        const HPLineType& d = lineTypeDefinition(m_vectors.lineType);
        m_graphics.lineType(m_vectors.lineType, m_vectors.lineLength, d.elements, d.count);
        return n > 1 ? kMissing : 0;
    }
    if (type < -8 || type > 8 || !(length > 0.0f) || !std::isfinite(length) || mode < 0 || mode > 1)
        return kRange;
    // The pattern length in millimetres: given, or percent of the P1-P2 diagonal.
    const float lengthMm = mode == 1 ? length : length / 100.0f * scalingPointDistance() * 0.025f;
    m_vectors.lineType = type;
    m_vectors.lineLength = lengthMm;
    m_vectors.lineTypeSaved = type;
    const HPLineType& d = lineTypeDefinition(type);
    m_graphics.lineType(type, lengthMm, d.elements, d.count);
    return n > 3 ? kMissing : 0;
}

uint32_t HP2Interpreter::circle(const ParameterList& p)
{
    float r = 0, chord = 5;
    if (p.count() < 1)
        return kMissing;
    if (number(p, 0, r))
        return kSyntax;
    if (!inRange(r))
        return kRange;
    // The chord angle, 5 degrees when absent; its absolute value.
    if (p.count() > 1 && (number(p, 1, chord) || !std::isfinite(chord)))
        return kSyntax;
    // The circle is drawn whether the pen is up or down, and the pen stays at the centre. The
    // absolute value removes the sign of the radius and of a mirrored X scale: radius 500 at a
    // factor of -2 gives 1000.
    m_graphics.circle(m_draw.x, m_draw.y, std::fabs(r * m_scale.scaleFactor[0]), std::fabs(chord));
    m_draw.pageBlank = false;
    return p.count() > 2 ? kMissing : 0;
}

uint32_t HP2Interpreter::chordTolerance(const ParameterList& p)
{
    int32_t mode = 0;
    if (p.count() > 0 && p.getInt(0, mode) != 0)
        return kSyntax;
    if (mode < 0 || mode > 1)
        return kSyntax;
    // The mode is kept in the numbering of CT, which arcThrough consults for chords out of range.
    m_vectors.chordMode = mode;
    // CT 0 gives the layer chord angles (its mode 1), CT 1 deviation distances (its mode 0).
    m_graphics.chordMode(mode == 1 ? 0 : 1);
    return p.count() > 1 ? kMissing : 0;
}

uint32_t HP2Interpreter::widthUnitCommand(const ParameterList& p)
{
    int32_t unit = 0;
    if (p.count() > 0 && p.getInt(0, unit) != 0)
        return p.count() > 1 ? kSyntax | kMissing : kSyntax;
    if (unit < 0 || unit > 1)
        return kRange;
    m_vectors.widthUnit = unit;
    // Changing the unit discards every pen's earlier width in favour of the new unit's default, so
    // PW has to follow WU to have a lasting effect.
    m_vectors.penWidth = unit == 0 ? 0.35f : 0.001f * scalingPointDistance() * 0.025f;
    m_graphics.penWidth(-1, m_vectors.penWidth);
    m_vectors.penWidths.fill(m_vectors.penWidth);
    applyPenLineEnds();
    return p.count() > 1 ? kMissing : 0;
}

uint32_t HP2Interpreter::bezier(const ParameterList& p, bool relative)
{
    // Each complete group of six draws; a group left incomplete adds 0x10000.
    const int16_t n = p.count();
    if (n < 6)
        return kMissing;
    for (int16_t i = 0; i + 6 <= n; i += 6) {
        float v[6];
        for (int k = 0; k < 6; ++k)
            if (number(p, static_cast<uint16_t>(i + k), v[k]))
                return kSyntax;
        // The three points of a group are converted before the pen moves, so with BR they are all
        // offsets from the group's start. The next group starts from this one's end.
        for (int k = 0; k < 6; k += 2) {
            userPoint(v[k], v[k + 1], relative, v[k], v[k + 1]);
            if (!inRange(v[k]) || !inRange(v[k + 1]))
                return kRange;
        }
        if (m_draw.penDown) {
            m_graphics.curve(v[0], v[1], v[2], v[3], v[4], v[5]);
            m_draw.pageBlank = false;
        } else {
            // With the pen up the control points have no effect; only the end of the curve is
            // taken over as the new position.
            m_graphics.moveTo(v[4], v[5]);
        }
        m_draw.x = v[4], m_draw.y = v[5];
    }
    return n % 6 ? kMissing : 0;
}

void HP2Interpreter::addVectorCommands(CommandTable& t)
{
    t.add("PA", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.plot(p, true, -1); });
    t.add("PR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.plot(p, false, -1); });
    t.add("PU", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.plot(p, false, 0); });
    t.add("PD", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.plot(p, false, 1); });
    t.add(
        "SP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.selectPen(p); }, true);
    t.add(
        "NP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.numberOfPens(p); }, true);
    t.add("CR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.colourRange(p); });
    t.add(
        "PC", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.penColour(p); }, true);
    t.add("PW", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.penWidthCommand(p); });
    t.add("LT", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.lineTypeCommand(p); });
    t.add("CI", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.circle(p); });
    t.add("AT", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.arcThrough(p, false); });
    t.add("RT", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.arcThrough(p, true); });
    t.add("CT", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.chordTolerance(p); });
    t.add("UL", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.defineLineType(p); });
    t.add("WU", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.widthUnitCommand(p); });
    t.add("AA", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.arc(p, false); });
    t.add("AR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.arc(p, true); });
    t.add("BZ", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.bezier(p, false); });
    t.add("BR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.bezier(p, true); });
    t.add("LA", [](HP2Interpreter& i, ParameterList& p) -> uint32_t {
        return labelcommands::setLineAttributes(i.m_characters.labelState, i, p);
    });
    t.add("PE", [](HP2Interpreter&, ParameterList&) -> uint32_t { return kSyntax; });
}
