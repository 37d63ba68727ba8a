// Polygons and fills: rectangles, wedges, the polygon buffer, fill types and their colours,
// screened vectors, raster fills, the anchor, transparency and merge.
#include "frontends/hp2/HP2Interpreter.h"

#include "frontend/ParameterList.h"
#include "frontends/fonts/GlyphRuns.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2InterpreterSupport.h"

#include <algorithm>
#include <cmath>

using namespace hp2interp;

namespace {

// The weights add up to 256, so white gives 0 and black gives 255. Pure red gives 255 - 76 = 179
// and is inked in patternBits, while pure green gives 255 - 149 = 106 and stays clear.
uint8_t darkness(const uint8_t* c) { return static_cast<uint8_t>(255 - ((c[0] * 77 + c[1] * 150 + c[2] * 29) >> 8)); }

// One-bit rows of a pattern: a cell darker than half is inked.
// Returns the offset of the pattern's colours in `rows` (after the bits) when it has colours
// other than black and white, else 0 (the colours are not kept).
template <class Colour>
size_t patternBits(int width, int height, Colour colourAt, std::vector<uint8_t>& rows)
{
    // Each row starts on a byte boundary: a width of 10 takes (10 + 7) / 8 = 2 bytes.
    const size_t stride = static_cast<size_t>(width + 7) / 8;
    const size_t bits = stride * static_cast<size_t>(height);
    // The zero fill also wipes whatever an earlier pattern left in the buffer, since the loop sets
    // bits but does not clear them.
    rows.assign(bits + 3 * static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool coloured = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // White is the cell's value when colourAt writes nothing, which callers rely on for
            // missing data and for uninked cells.
            uint8_t rgb[3] { 255, 255, 255 };
            colourAt(x, y, rgb);
            // The leftmost cell is the top bit of its byte: x = 10 sets 0x20 in the row's second
            // byte.
            if (darkness(rgb) >= 128)
                rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)]
                    |= static_cast<uint8_t>(0x80 >> (x & 7));
            // Greys count as colours here, so a single grey cell keeps the colour block for the
            // whole pattern.
            const bool plain
                = (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) || (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255);
            coloured = coloured || !plain;
            std::copy_n(rgb, 3,
                rows.begin()
                    + static_cast<std::ptrdiff_t>(
                        bits + 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x))));
        }
    if (!coloured)
        rows.resize(bits);
    // Zero can stand for "no colours" because callers pass sizes above zero, which make the bit
    // block at least one byte long.
    return coloured ? bits : 0;
}

} // namespace

// Takes the spacing and angle of a user-defined fill by the same route as hatching: the parameters
// after the first are copied behind a leading 3 and given to the label parser. The first parameter
// itself is not read, as the caller has already turned it into `type`.
uint32_t HP2Interpreter::userFillType(int type, const ParameterList& p)
{
    ParameterList hatch;
    hatch.command = p.command;
    hatch.addFloat(3);
    for (int16_t i = 1; i < p.count(); ++i) {
        float v = 0;
        if (p.getFloat(static_cast<uint16_t>(i), v) != 0)
            return kSyntax;
        hatch.addFloat(v);
    }
    const uint32_t r = labelcommands::setFillType(m_characters.labelState, *this, hatch);
    if (r != 0)
        return r;
    // The parser was given type 3, so the real type is written over it, and only once the
    // parameters were accepted. setFillType then reads the hatch fields, as it does for every type
    // but 4.
    m_characters.labelState.fill.type = type;
    return setFillType(m_characters.labelState.fill);
}

// The gaps are handed on whatever the current fill is. The fill type is sent again just for types
// 5 and 6, so that a fill already selected picks up the new gaps.
uint32_t HP2Interpreter::setUserFill(const float* gaps, int count)
{
    m_graphics.userFill(gaps, count);
    const int type = m_characters.labelState.fill.type;
    return type == 5 || type == 6 ? setFillType(m_characters.labelState.fill) : 0;
}

// The first corner is the current position, which stays where it is; the parameters give the
// opposite corner. A surplus parameter is reported after the rectangle has been drawn, whereas too
// few draw nothing.
uint32_t HP2Interpreter::rectangle(const ParameterList& p, bool relativeCorner, bool filled)
{
    if (p.count() < 2)
        return kMissing;
    float a = 0, b = 0;
    if (number(p, 0, a) || number(p, 1, b))
        return kSyntax;
    float x1 = 0, y1 = 0;
    userPoint(a, b, relativeCorner, x1, y1);
    // The check runs on the converted corner, and inRange also turns away NaN and infinity.
    if (!inRange(x1) || !inRange(y1))
        return kRange;
    m_graphics.rectangle(m_draw.x, m_draw.y, x1, y1, filled);
    m_draw.pageBlank = false;
    return p.count() > 2 ? kMissing : 0;
}

uint32_t HP2Interpreter::wedge(const ParameterList& p, bool filled)
{
    if (p.count() < 3)
        return kMissing;
    // The chord angle is optional and stays at 5 when the fourth parameter is absent.
    float radius = 0, start = 0, sweep = 0, chord = 5;
    if (number(p, 0, radius) || number(p, 1, start) || number(p, 2, sweep) || (p.count() > 3 && number(p, 3, chord)))
        return kSyntax;
    // The unscaled radius is tested for edged wedges only. A filled wedge with a huge or infinite
    // radius passes here and is stopped by the check on the scaled radius, with kRange instead of
    // kSyntax.
    if (!std::isfinite(start) || !std::isfinite(sweep) || !std::isfinite(chord) || (!filled && !inRange(radius)))
        return kSyntax;
    const float r = radius * m_scale.scaleFactor[0];
    if (!inRange(r))
        return kRange;
    // Angles are in user units: under a mirroring scaling both turn the other way (a negative x
    // factor is the negative radius's half turn).
    if (mirrored())
        start = -start, sweep = -sweep;
    m_graphics.wedge(r, start, sweep, std::fabs(chord), filled);
    m_draw.pageBlank = false;
    return p.count() > 4 ? kMissing : 0;
}

// Parameters are the slot number from 1 to 32, the width, the height, then one pen per cell. With
// none, all 32 slots are reset; with the slot number alone, just that one is.
uint32_t HP2Interpreter::rasterFill(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        for (int i = 0; i < 32; ++i)
            m_stores.patterns[static_cast<size_t>(i)].reset();
        return 0;
    }
    int32_t index = 0, width = 0, height = 0;
    if (p.getInt(0, index) != 0)
        return kSyntax;
    if (n == 1) {
        if (index < 1 || index > 32)
            return kRange;
        m_stores.patterns[static_cast<size_t>(index - 1)].reset();
        return 0;
    }
    if (n == 2)
        return kMissing;
    if (p.getInt(1, width) != 0 || p.getInt(2, height) != 0)
        return kSyntax;
    updatePatternOrientation();
    // The slot number is tested first, so setPatternSize is not reached with a slot outside 0 to
    // 31.
    if (index < 1 || index > 32 || !setPatternSize(width, height, index - 1))
        return kRange;
    resetPatternPhase(index - 1);
    FillPattern& f = m_stores.patterns[static_cast<size_t>(index - 1)];
    uint32_t status = 0;
    for (int i = 0; i < width * height; ++i) {
        int32_t pen = 0;
        // A missing or unreadable pen counts as 0, so a short list still fills the pattern: a 4 by
        // 2 pattern with three pens given has pen 0 in its last five cells.
        if (3 + i < n && p.getInt(static_cast<uint16_t>(3 + i), pen) != 0)
            pen = 0;
        // A pen beyond the table ends the pattern: the cells written so far stay.
        if (pen < 0 || pen > 999) {
            status = kRange;
            break;
        }
        // The cell position is kept in m_stores, not in the loop counter, so setIndex has to come
        // before stepPattern.
        f.setIndex(m_stores.patternColumn, m_stores.patternRow, static_cast<uint16_t>(pen));
        stepPattern(index - 1);
    }
    // This also runs after a pen out of range broke the loop, so no half-way position is left for
    // the next user of these members.
    m_stores.patternColumn = m_stores.patternRow = 0;
    return status | (n > 3 + width * height ? kMissing : 0);
}

// Changes the screen settings without telling the graphics side; applyFills reads them later and
// builds the colour from them.
uint32_t HP2Interpreter::screenedVectors(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n > 3)
        return kMissing;
    // Parameters left out keep these values, but most branches test n first so that an omitted one
    // leaves the earlier setting alone.
    int32_t v[3] = { 0, -1, -1 };
    for (int16_t i = 0; i < n; ++i) {
        float f = 0;
        if (number(p, static_cast<uint16_t>(i), f) || !std::isfinite(f))
            return kSyntax;
        // Clamping comes before the cast because converting a float beyond the int range is
        // undefined. Fractions are cut off, so 2.9 selects type 2.
        v[i] = static_cast<int32_t>(std::fmax(-1e6f, std::fmin(1e6f, f)));
    }
    if (n == 0) {
        m_fills.screenType = 0, m_fills.screenLevel = 100, m_fills.screenPattern = 1, m_fills.screenPenColour = 0;
        return 0;
    }
    switch (v[0]) {
    case 0:
        m_fills.screenType = 0;
        return 0;
    case 1:
        if (n > 1)
            m_fills.screenLevel = v[1] & 255;
        // Level 100 is the pen's full colour, so it is stored as type 0, solid vectors. Without a
        // level, the one set earlier decides.
        m_fills.screenType = m_fills.screenLevel == 100 ? 0 : 1;
        return 0;
    // The type and pen option are stored before the pattern number is checked, so a refused number
    // leaves type 2 selected with the earlier pattern.
    case 2:
        m_fills.screenType = 2;
        if (n > 2 && (v[2] == 0 || v[2] == 1))
            m_fills.screenPenColour = v[2];
        if (n > 1 && (v[1] < 1 || v[1] > 32))
            return kRange;
        if (n > 1)
            m_fills.screenPattern = v[1];
        return 0;
    case 21:
        if (n > 1 && (v[1] < 1 || v[1] > 6))
            return kRange;
        if (n > 1)
            loadHatchPattern(v[1]), m_fills.screenPattern = v[1];
        m_fills.screenType = 21;
        return 0;
    case 22:
        // A pattern number whose remainder is negative names no pattern: the type stays.
        if (n > 1 && v[1] % 32 < 0)
            return kRange;
        m_fills.screenType = 22;
        // Numbers wrap at 32, so 40 selects 8. The remainder takes the sign of the dividend: -5
        // was refused above, while -32 gives 0 and is accepted.
        if (n > 1)
            m_fills.screenPattern = v[1] % 32;
        return 0;
    default:
        return kRange;
    }
}

// Works out the colour or pattern for one fill or screen from the selected pen and the pattern
// stores. For a pattern, `out` points into `rows`, so the caller must keep that vector alive and
// unchanged while `out` is in use. If the pattern is absent or empty, the function returns early
// and `out` holds the pen's plain colour.
void HP2Interpreter::fillColourOf(
    int kind, float level, int record, bool usePen, HPFillColour& out, std::vector<uint8_t>& rows) const
{
    const uint8_t* own = m_vectors.penRgb[m_draw.pen < 0 ? 0 : m_draw.pen % kPenCount];
    out = HPFillColour {};
    std::copy_n(own, 3, out.rgb);
    if (kind == 1 || kind == 10) {
        // Shading lightens the pen's colour towards white.
        const int l = static_cast<int>(std::clamp(std::isfinite(level) ? level : 100.0f, 0.0f, 100.0f));
        // A black pen at level 30 gives 255 - 255 * 30 / 100 = 179 in each channel; level 100
        // gives the pen's own colour and level 0 white.
        for (int i = 0; i < 3; ++i)
            out.rgb[i] = static_cast<uint8_t>(255 - (255 - own[i]) * l / 100);
        return;
    }
    // At least two pens are assumed, because the wrapping below divides by pens - 1.
    const int pens = m_draw.pens > 1 ? m_draw.pens : 2;
    // Brings a pen number into the palette. Mode 1 wraps onto 1 to pens - 1 and so keeps clear of
    // pen 0: with 8 pens, pen 8 becomes 1, where the plain remainder makes it 0. Pen 0 itself
    // stays 0 in both modes.
    auto penRgb = [&](int p, int mode, uint8_t* rgb) {
        if (p > 0)
            p = mode == 1 ? (p - 1) % (pens - 1) + 1 : p % pens;
        std::copy_n(m_vectors.penRgb[p % kPenCount], 3, rgb);
    };
    size_t colourAt = 0;
    if (kind == 22) {
        const RtlPatterns::Pattern& r = patterns().pattern(record < 0 ? 0 : record);
        if (!r.complete || r.width <= 0 || r.height <= 0)
            return;
        colourAt = patternBits(
            r.width, r.height,
            [&](int x, int y, uint8_t* rgb) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x);
                if (r.bits == 24) {
                    // Cells past the end of the stored colours stay white instead of reading
                    // beyond the vector.
                    if (3 * i + 2 < r.colours.size())
                        std::copy_n(r.colours.begin() + static_cast<std::ptrdiff_t>(3 * i), 3, rgb);
                } else if (i < r.indices.size() && r.indices[i] != 0) {
                    // Patterns of kind 1 are a mask whose set cells are black; others look their
                    // index up in the palette. Index 0 is white either way, unlike in the branch
                    // below, where it can take pen 0's colour.
                    if (r.kind == 1)
                        rgb[0] = rgb[1] = rgb[2] = 0;
                    else
                        penRgb(r.indices[i], 0, rgb);
                }
            },
            rows);
    } else {
        // Callers subtract 1 from one-based pattern numbers, so a number of 0 arrives as -1 and
        // ends here with the pen's colour.
        if (record < 0 || record >= kPatternCount)
            return;
        const FillPattern& f = pattern(record);
        if (f.width <= 0 || f.height <= 0)
            return;
        // Patterns of pens 0 and 1 only take the selected pen for pen 1 when asked to.
        const bool twoPens = f.bitsPerPixel != 24
            && std::all_of(f.indices.begin(), f.indices.end(), [](uint16_t v) { return v <= 1; });
        colourAt = patternBits(
            f.width, f.height,
            [&](int x, int y, uint8_t* rgb) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x);
                if (f.bitsPerPixel == 24) {
                    if (3 * i + 2 < f.colours.size())
                        std::copy_n(f.colours.begin() + static_cast<std::ptrdiff_t>(3 * i), 3, rgb);
                } else if (i < f.indices.size()) {
                    // In this case cells of 1 take the selected pen and cells of 0 stay white,
                    // whatever colour pen 0 has. A single index above 1 anywhere turns this off
                    // for the whole pattern.
                    if (usePen && twoPens) {
                        if (f.indices[i] == 1)
                            std::copy_n(own, 3, rgb);
                    } else {
                        penRgb(f.indices[i], f.penMode, rgb);
                    }
                }
            },
            rows);
    }
    out.kind = 2;
    // The pointers are taken after patternBits has finished, since its resizing of `rows` could
    // invalidate earlier ones. Null tells the receiver that the pattern is black and white and has
    // bits alone.
    out.colours = colourAt ? rows.data() + colourAt : nullptr;
    out.width = kind == 22 ? patterns().pattern(record).width : pattern(record).width;
    out.height = kind == 22 ? patterns().pattern(record).height : pattern(record).height;
    out.rows = rows.data();
}

// Answers for shading (10) and patterns (11); for other fill types it returns false and leaves
// `out` and `rows` untouched. The caller supplies the buffer, so the rows behind the current area
// fill are not disturbed.
bool HP2Interpreter::characterFillColour(HPFillColour& out, std::vector<uint8_t>& rows)
{
    const FillTypeState& f = m_characters.labelState.fill;
    if (f.type != 10 && f.type != 11)
        return false;
    fillColourOf(f.type, f.shadingLevel, f.patternIndex - 1, f.type == 11 && f.patternUsesPen == 1, out, rows);
    return true;
}

// Sends the current fill colour and then the vector screen to the graphics side. Each has its own
// row buffer in m_fills, because both structures point into their rows and sharing one would
// overwrite the fill's pattern with the screen's.
void HP2Interpreter::applyFills()
{
    const FillTypeState& f = m_characters.labelState.fill;
    HPFillColour fill;
    switch (f.type) {
    case 10:
        fillColourOf(10, f.shadingLevel, 0, false, fill, m_fills.fillRows);
        break;
    // Type 11 numbers its patterns from 1, hence the subtraction; types 21 and 22 use the stored
    // index as it stands.
    case 11:
        fillColourOf(11, 0, f.patternIndex - 1, f.patternUsesPen == 1, fill, m_fills.fillRows);
        break;
    case 21:
        fillColourOf(21, 0, f.patternIndex, true, fill, m_fills.fillRows);
        break;
    case 22:
        fillColourOf(22, 0, f.patternIndex, false, fill, m_fills.fillRows);
        break;
    default:
        fillColourOf(0, 0, 0, false, fill, m_fills.fillRows);
        break;
    }
    m_graphics.fillColour(fill);
    HPFillColour screen;
    switch (m_fills.screenType) {
    case 1:
        fillColourOf(1, static_cast<float>(m_fills.screenLevel), 0, false, screen, m_fills.screenRows);
        break;
    case 2:
        fillColourOf(2, 0, m_fills.screenPattern - 1, m_fills.screenPenColour == 1, screen, m_fills.screenRows);
        break;
    // Hatch patterns 1 to 6 are read from slots 32 to 37, past the 32 slots that rasterFill can
    // write or reset.
    case 21:
        fillColourOf(21, 0, 31 + m_fills.screenPattern, true, screen, m_fills.screenRows);
        break;
    case 22:
        // The remainder is needed although screenedVectors already wraps: type 2 may have stored
        // 32, and a later type 22 without a number keeps it, giving pattern 0 here.
        fillColourOf(22, 0, m_fills.screenPattern % 32, false, screen, m_fills.screenRows);
        break;
    default:
        // Solid vectors: the seam hears of it only when a screen was shown.
        if (m_fills.screenShown)
            m_graphics.screenColour(nullptr);
        m_fills.screenShown = false;
        return;
    }
    m_graphics.screenColour(&screen);
    m_fills.screenShown = true;
}

uint32_t HP2Interpreter::setFillType(const FillTypeState& fill)
{
    // Spacings given in user units become plotter units; relative ones already are.
    const bool cross = fill.type == 4;
    const float spacing = cross ? fill.crossSpacing : fill.hatchSpacing;
    const bool relative = cross ? fill.crossRelative : fill.hatchRelative;
    m_graphics.fillType(fill.type, relative ? spacing : spacing * std::fabs(m_scale.scaleFactor[0]),
        cross ? fill.crossAngle : fill.hatchAngle);
    return 0;
}

// Without a parameter the mode goes back to 0. Integers other than 0 and 1 are ignored without an
// error, and the earlier mode stays.
uint32_t HP2Interpreter::pixelPlacementCommand(const ParameterList& p)
{
    int32_t mode = 0;
    if (p.count() > 1)
        return kMissing;
    if (p.count() > 0 && p.getInt(0, mode) != 0)
        return kSyntax;
    if (mode == 0 || mode == 1) {
        m_fills.pixelPlacement = mode;
        m_graphics.pixelPlacement(mode);
    }
    return 0;
}

// The graphics position is set before the screen settings change, and this happens even if the
// parameters are then refused.
uint32_t HP2Interpreter::screenedVectorsCommand(const ParameterList& p)
{
    m_graphics.moveTo(m_draw.x, m_draw.y);
    return screenedVectors(p);
}

// Takes both coordinates or neither; with none the anchor returns to the user origin. The member
// keeps user units, while the graphics side gets the point converted to plotter units.
uint32_t HP2Interpreter::anchorCorner(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n != 0 && n != 2)
        return kMissing;
    float ax = 0, ay = 0;
    if (n == 2 && (number(p, 0, ax) || number(p, 1, ay)))
        return kSyntax;
    if (!inRange(ax) || !inRange(ay))
        return kRange;
    m_fills.anchor[0] = ax, m_fills.anchor[1] = ay;
    float px = 0, py = 0;
    toPlotter(ax, ay, px, py);
    m_graphics.anchor(px, py);
    return 0;
}

// Without a parameter the mode is 1. A surplus parameter is reported, but the mode has been
// applied by then.
uint32_t HP2Interpreter::transparencyMode(const ParameterList& p)
{
    int32_t mode = 1;
    if (p.count() > 0 && p.getInt(0, mode) != 0)
        return kSyntax;
    if (mode < 0 || mode > 1)
        return kRange;
    m_draw.transparency = mode;
    applyDrawMode();
    return p.count() > 1 ? kMissing : 0;
}

// An omitted mode comes from the host settings.
uint32_t HP2Interpreter::mergeControl(const ParameterList& p)
{
    int32_t mode = m_hostSettings.fusion, operation = -1;
    if (p.count() > 0 && p.getInt(0, mode) != 0)
        return kSyntax;
    if (p.count() > 1 && p.getInt(1, operation) != 0)
        return kSyntax;
    // A negative operation passes this check and is treated below as not given.
    if (mode < 0 || mode > 1 || (operation >= 0 && operation > 255))
        return kRange;
    // Mode 0 overrides any operation: parameters 0,90 give 252, while 1,90 give 90 and 1 alone
    // gives 168.
    m_draw.mergeOperation = mode == 0 ? 252 : (operation >= 0 && p.count() > 1 ? operation : 168);
    applyDrawMode();
    return p.count() > 2 ? kMissing : 0;
}

// Mode 0 starts a polygon, 1 passes on to the graphics side within it, and 2 ends it. Modes 1 and
// 2 do nothing and report success when no polygon was begun.
uint32_t HP2Interpreter::polygonMode(const ParameterList& p)
{
    int32_t mode = 0;
    if (p.count() > 0 && p.getInt(0, mode) != 0)
        return kSyntax;
    if (mode < 0 || mode > 2)
        return kRange;
    if (mode == 0) {
        // The pen state is saved when the 0 is written out; a bare PM leaves the saved state as it
        // was.
        if (p.count() > 0)
            m_fills.savedPenDown = m_draw.penDown;
        m_fills.polygonStart[0] = m_draw.x, m_fills.polygonStart[1] = m_draw.y;
        m_fills.inPolygon = true;
    } else if (!m_fills.inPolygon) {
        return 0;
    }
    // The graphics side hears of the mode before the moveTo below, so the return to the start
    // comes after the polygon has ended.
    m_graphics.polygonMode(mode);
    if (mode == 2) {
        // The pen goes back to where the polygon began, up or down as it was before PM 0.
        m_fills.inPolygon = false;
        m_draw.penDown = m_fills.savedPenDown;
        m_draw.x = m_fills.polygonStart[0], m_draw.y = m_fills.polygonStart[1];
        m_graphics.moveTo(m_draw.x, m_draw.y);
    }
    return p.count() > 1 ? kMissing : 0;
}

// Draws even when given parameters and reports them afterwards, whereas fillPolygon refuses a
// surplus before drawing.
uint32_t HP2Interpreter::edgePolygon(const ParameterList& p)
{
    m_graphics.edgePolygon();
    m_draw.pageBlank = false;
    return p.count() > 0 ? kMissing : 0;
}

uint32_t HP2Interpreter::fillPolygon(const ParameterList& p)
{
    // A rule other than 1 fills even-odd.
    if (p.count() > 1)
        return kMissing;
    int32_t rule = 0;
    if (p.count() > 0 && (p.getInt(0, rule) != 0 || rule < 0))
        return kSyntax;
    m_graphics.fillPolygon(rule == 1 ? 1 : 0);
    m_draw.pageBlank = false;
    return 0;
}

// Binds each mnemonic to its method. The four rectangle commands share one method: the first flag
// makes the corner relative to the current position, the second fills instead of edging.
void HP2Interpreter::addPolygonCommands(CommandTable& t)
{
    t.add("EW", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.wedge(p, false); });
    t.add("WG", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.wedge(p, true); });
    t.add("PP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.pixelPlacementCommand(p); });
    t.add(
        "RF", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.rasterFill(p); }, true);
    t.add(
        "SV", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.screenedVectorsCommand(p); }, true);
    t.add(
        "AC", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.anchorCorner(p); }, true);
    t.add("TR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.transparencyMode(p); });
    t.add("MC", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.mergeControl(p); });
    t.add("PM", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.polygonMode(p); });
    t.add("EP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.edgePolygon(p); });
    t.add("FP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.fillPolygon(p); });
    t.add("EA", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.rectangle(p, false, false); });
    t.add("RA", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.rectangle(p, false, true); });
    t.add("ER", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.rectangle(p, true, false); });
    t.add("RR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.rectangle(p, true, true); });
    // FT goes straight to the label parser, the one userFillType also uses, so both work on the
    // same fill state in m_characters.labelState.
    t.add(
        "FT",
        [](HP2Interpreter& i, ParameterList& p) -> uint32_t {
            return labelcommands::setFillType(i.m_characters.labelState, i, p);
        },
        true);
}
