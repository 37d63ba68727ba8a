/*
 * Turns label bytes into pen strokes and measures the width of such text without drawing. setFont
 * picks the glyph table and code map, pick turns a byte or pair into a glyph record, and two
 * decoders walk the record and send relative moves and draws to the sink through the font's cell
 * matrix. drawLabel and labelWidth run parallel loops over control codes and pair parity, so a
 * change in one usually has to be matched in the other. m_lastAdvance carries over between
 * characters and calls, and m_crPoint is the device point a carriage return goes back to.
 */
#include "frontends/fonts/LabelRenderer.h"

#include "frontends/fonts/StrokeFontData.h"

#include <cmath>
#include <cstring>

namespace {

// A record starts with its total length and its advance, so this one has no strokes and no width.
constexpr uint8_t kEmptyRecord[2] { 2, 0 };

// Row vector times matrix: m[0] and m[1] are the image of the x unit, m[2] and m[3] that of the y
// unit.
FloatPoint mapped(const float (&m)[4], float x, float y) { return { x * m[0] + y * m[2], x * m[1] + y * m[3] }; }

// The two-byte sets have no stroke glyphs of their own: every pair is the box substitute.
const uint16_t* twoByteMap()
{
    // Built on first use and kept until the program ends, so the returned pointer stays valid.
    static const std::vector<uint16_t> table(65536, strokefontdata::kBoxGlyph);
    return table.data();
}

// Codes 33 to 126 take slots 0 to 93; all other codes share slot 94.
int downloadSlot(uint32_t code) { return code >= 33 && code <= 126 ? static_cast<int>(code) - 33 : 94; }

// Walks the data bytes of one record. Past the end next answers 0, so a vector cut short is
// completed with zeros and the loops on more still end.
struct Reader {
    const uint8_t* p;
    int i, end;
    bool more() const { return i < end; }
    uint8_t next() { return i < end ? p[i++] : 0; }
};

// Each nibble is biased by 8, giving -8 to 7: 0x9A is (1, 2).
FloatPoint shortVector(uint8_t v) { return { float((v >> 4) - 8), float((v & 0x0F) - 8) }; }

// A curve or arc vector: long (two bytes, no pen bit) or short (one byte of nibbles).
FloatPoint codedVector(Reader& r, bool isLong)
{
    if (!isLong)
        return shortVector(r.next());
    // Separate statements fix the order of the two reads, x before y.
    const int x = r.next() - 64;
    const int y = r.next() - 64;
    return { float(x), float(y) };
}

// acos alone covers only 0 to pi, so the sign of y selects the lower half. A zero vector answers 0
// instead of dividing by zero.
float angleOf(const FloatPoint& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len == 0)
        return 0;
    const float a = std::acos(v.x / len);
    return v.y < 0 ? -a : a;
}

} // namespace

LabelRenderer::LabelRenderer() { reset(); }

uint32_t LabelRenderer::reset()
{
    m_twoByteMode = 0;
    m_mapVariant = 0;
    m_fixedFirstByte = 0;
    m_drawUndefinedAsSpace = 0;
    for (auto& slot : m_downloadedChars)
        slot.clear();
    // Must follow the reset of m_mapVariant, which setFont reads when it chooses the code map.
    setFont(FontRecord {});
    setLabelLayout(LabelLayout {});
    return 0;
}

uint32_t LabelRenderer::setFont(const FontRecord& font)
{
    m_font = font;
    using namespace strokefontdata;
    if (font.typeface == 50) {
        m_glyphData = kTypeface50Data;
        m_glyphOffsets = kTypeface50Offsets;
    } else {
        m_glyphData = kTypeface48Data;
        m_glyphOffsets = kTypeface48Offsets;
    }
    m_downloaded = false;
    const int32_t set = font.characterSet;
    // Set 531 draws from the downloaded slots, so no code map is used; mapCode and glyph both
    // branch on m_downloaded.
    if (set == 531) {
        m_downloaded = true;
        m_charMap = nullptr;
        m_twoByteMap = false;
        return 0;
    }
    if (set == 101 || set == 1643 || set == 1611) {
        // With any other variant the map chosen by an earlier call stays in force.
        if (m_mapVariant == 0 || m_mapVariant == 1) {
            m_charMap = twoByteMap();
            m_twoByteMap = true;
        }
        return 0;
    }
    // The first map serves set numbers that the table does not list.
    m_charMap = kSetMaps[0];
    m_twoByteMap = false;
    for (int k = 1; k < kSetCount; ++k)
        if (kSetNumbers[k] == set)
            m_charMap = kSetMaps[k];
    return 0;
}

uint32_t LabelRenderer::setLabelLayout(const LabelLayout& layout) { return m_layout = layout, 0; }

// The result is a slot number under the downloaded set and a glyph index otherwise, so it is
// meaningful only to glyph called with the same font still set.
uint16_t LabelRenderer::mapCode(uint32_t code) const
{
    if (m_downloaded)
        return static_cast<uint16_t>(downloadSlot(code & 0xFF));
    if (!m_charMap)
        return strokefontdata::kEmptyGlyph;
    return m_twoByteMap ? m_charMap[code & 0xFFFF] : m_charMap[code & 0xFF];
}

const uint8_t* LabelRenderer::glyph(uint32_t index) const
{
    if (m_downloaded) {
        // Indices past the end fall on the last slot, which defineChar never fills.
        const auto& slot = m_downloadedChars[index < kDownloadSlots ? index : kDownloadSlots - 1];
        return slot.empty() ? kEmptyRecord : slot.data();
    }
    if (index >= static_cast<uint32_t>(strokefontdata::kGlyphCount))
        return kEmptyRecord;
    return m_glyphData + m_glyphOffsets[index];
}

// Decodes a full-size record, starting in long mode: two bytes a vector, with the pen bit in the
// second. 0x81 switches to short mode, one byte a vector. 0x88 introduces curves, an arc or, with
// any other byte after it, a return to long mode. The vectors are relative, so their order is the
// shape.
uint32_t LabelRenderer::drawGlyph(LabelSink& sink, const uint8_t* record, const float (&cell)[4])
{
    uint32_t flags = 0;
    Reader r { record, 2, record[0] };
    bool shortMode = false;
    bool afterZero = false;
    auto stroke = [&](const FloatPoint& v, bool draw) {
        const FloatPoint m = mapped(cell, v.x, v.y);
        flags |= draw ? sink.drawRelative(m) : sink.moveRelative(m);
    };
    while (r.more()) {
        uint8_t b = r.next();
        if (b == 0x88) {
            const uint8_t e = r.next();
            if (e & 0x80) {
                // The low six bits count the curves that follow: 0x83 announces three.
                const int curves = e & 0x3F;
                for (int k = 0; k < curves; ++k) {
                    const uint8_t f = r.next();
                    // Bits 1, 2 and 4 of f choose the long form for each vector separately. The
                    // vectors are chained, each starting where the one before ends.
                    const FloatPoint v1 = codedVector(r, f & 1), v2 = codedVector(r, f & 2), v3 = codedVector(r, f & 4);
                    const FloatPoint p1 = v1, p2 { v1.x + v2.x, v1.y + v2.y }, p3 { p2.x + v3.x, p2.y + v3.y };
                    // Longer curves get more segments: an end point of (3, 4) is 5 away and gives
                    // 8.
                    const unsigned n = static_cast<unsigned>(std::sqrt(p3.x * p3.x + p3.y * p3.y) + 3);
                    FloatPoint prev;
                    for (unsigned i = 1; n > 1 && i < n; ++i) {
                        // Cubic Bezier whose start point is the origin, so the term in u cubed
                        // drops out.
                        const float t = float(i) / float(n), u = 1 - t;
                        const FloatPoint b3 { 3 * p1.x * t * u * u + 3 * p2.x * t * t * u + p3.x * t * t * t,
                            3 * p1.y * t * u * u + 3 * p2.y * t * t * u + p3.y * t * t * t };
                        stroke({ b3.x - prev.x, b3.y - prev.y }, true);
                        prev = b3;
                    }
                    // The last segment goes to the end point itself, so rounding in the steps does
                    // not displace the strokes that follow.
                    stroke({ p3.x - prev.x, p3.y - prev.y }, true);
                }
                shortMode = true;
                afterZero = false;
                continue;
            }
            if (e == 0) {
                const uint8_t f = r.next();
                const FloatPoint a = codedVector(r, f & 1), bc = codedVector(r, f & 2), c = codedVector(r, f & 4);
                // The second vector is the arc's centre; the start and end are taken relative to
                // it, and the radius comes from the start alone.
                const FloatPoint ra { a.x - bc.x, a.y - bc.y }, rc { c.x - bc.x, c.y - bc.y };
                const float radius = std::sqrt(ra.x * ra.x + ra.y * ra.y);
                const float t0 = angleOf(ra);
                float sweep = angleOf(rc) - t0;
                // Bit 0x80 turns the sweep negative. From 0 to 90 degrees it is -270 with the bit
                // and +90 without; equal angles give a full circle.
                if (f & 0x80) {
                    if (sweep >= 0)
                        sweep -= 6.283185307f;
                } else if (sweep <= 0) {
                    sweep += 6.283185307f;
                }
                // Segments span at most about 5 degrees: a sweep of 92 gives ceil(18.4) = 19.
                const int n = static_cast<int>(std::ceil(std::fabs(sweep * 180 / 3.1415926535f) / 5));
                FloatPoint prev { radius * std::cos(t0), radius * std::sin(t0) };
                for (int i = 1; i <= n; ++i) {
                    const float t = t0 + sweep * float(i) / float(n);
                    const FloatPoint p { radius * std::cos(t), radius * std::sin(t) };
                    stroke({ p.x - prev.x, p.y - prev.y }, true);
                    prev = p;
                }
                shortMode = true;
                afterZero = false;
                continue;
            }
            shortMode = false;
            b = e; // first byte of a long pair
        } else if (!shortMode && b == 0x81) {
            shortMode = true;
            afterZero = false;
            continue;
        }
        if (shortMode) {
            // A zero byte is no vector; it lifts the pen for the next one only.
            if (b == 0) {
                afterZero = true;
                continue;
            }
            stroke(shortVector(b), !afterZero);
            afterZero = false;
            continue;
        }
        // The bytes 0x50 and 0xC1 draw (16, 1): 80 - 64, then 65 - 64 with the top bit as pen
        // down.
        const uint8_t y = r.next();
        stroke({ float(b - 64), float((y & 0x7F) - 64) }, (y & 0x80) != 0);
    }
    return flags;
}

// Decodes records at half scale. Curves and arcs are not known here: 0x88 only affects the mode,
// and the byte after it is read as ordinary data.
uint32_t LabelRenderer::drawGlyphHalf(LabelSink& sink, const uint8_t* record, const float (&cell)[4])
{
    uint32_t flags = 0;
    Reader r { record, 2, record[0] };
    bool shortMode = false;
    auto stroke = [&](float x, float y, bool draw) {
        const FloatPoint m = mapped(cell, x * 0.5f, y * 0.5f);
        flags |= draw ? sink.drawRelative(m) : sink.moveRelative(m);
    };
    while (r.more()) {
        uint8_t b = r.next();
        if (b == 0x88) {
            const uint8_t e = r.next();
            if (!(e & 0x80))
                shortMode = false;
            b = e; // read as data of the current mode
        } else if (!shortMode && b == 0x81) {
            shortMode = true;
            continue;
        }
        if (shortMode) {
            // The vector of a pen-up move is taken at once, so no flag has to survive into the
            // next turn as in drawGlyph.
            if (b == 0) {
                const FloatPoint v = shortVector(r.next());
                stroke(v.x, v.y, false);
            } else {
                const FloatPoint v = shortVector(b);
                stroke(v.x, v.y, true);
            }
            continue;
        }
        const uint8_t y = r.next();
        stroke(float(b - 64), float((y & 0x7F) - 64), (y & 0x80) != 0);
    }
    return flags;
}

// The form travels with the record because the same bytes decode and advance differently: records
// reached through two-byte codes are half size. A font of kind 2 reads single bytes and supplies
// the fixed first byte itself.
LabelRenderer::Pick LabelRenderer::pick(uint8_t prev, uint8_t c, bool pairMode) const
{
    if (pairMode)
        return { glyph(mapCode(prev * 256u + c)), Form::Half };
    if (m_font.kind == 2)
        return { glyph(mapCode(m_fixedFirstByte * 256u + c)), Form::Half };
    return { glyph(mapCode(c)), Form::Builtin };
}

float LabelRenderer::advanceOf(const Pick& p) { return p.form == Form::Half ? p.record[1] * 0.5f : p.record[1]; }

uint32_t LabelRenderer::drawPicked(LabelSink& sink, const Pick& p)
{
    // A length of 2 is the header alone, so there is nothing to stroke.
    if (p.record[0] <= 2)
        return 0;
    return p.form == Form::Half ? drawGlyphHalf(sink, p.record, m_font.cell) : drawGlyph(sink, p.record, m_font.cell);
}

// Control bytes act in single-byte text always, in pair text only as the second byte after 0.
bool LabelRenderer::controlApplies(bool first, uint8_t prev) const
{
    return !m_layout.transparentData && (!m_twoByteMode || (!first && prev == 0));
}

// Where this answers false, a space goes through the glyph path like a printable code, as in
// single-byte text with a font of kind 2.
bool LabelRenderer::spaceApplies(bool pairs, bool first, uint8_t prev) const
{
    return (!pairs && m_font.kind == 0) || (pairs && !first && prev == 0);
}

FloatPoint LabelRenderer::labelVector(float x, float y) const { return mapped(m_layout.matrix, x, y); }

// Proportional text adds a gap of 10 units to the glyph's own advance; fixed text ignores that
// advance. With a unit of 1 and a glyph of 30 the steps are 40 and 48. The step is remembered for
// a backspace.
uint32_t LabelRenderer::advance(LabelSink& sink, float a)
{
    m_lastAdvance = m_layout.proportional ? m_layout.advanceUnit * 10 + a : m_layout.advanceUnit * 48;
    return sink.moveRelative(labelVector(m_lastAdvance, 0));
}

uint32_t LabelRenderer::drawLabel(LabelSink& sink, const TokenBuffer& text)
{
    uint32_t flags = sink.beginStrokes(m_font.strokeWidth);
    const auto* s = reinterpret_cast<const uint8_t*>(text.text());
    const int len = text.length();
    const bool pairs = m_twoByteMode || m_font.kind == 1;
    int taken = 0; // bytes counted toward the pair parity
    for (int i = 0; i < len; ++i) {
        const uint8_t c = s[i];
        const uint8_t p = i > 0 ? s[i - 1] : 0;
        // Parity comes from taken, not from i, because handled controls may be left out of the
        // count.
        const bool first = pairs && taken % 2 == 0;
        if (controlApplies(first, p)) {
            bool handled = true;
            switch (c) {
            case 8:
                flags |= sink.moveRelative(labelVector(-m_lastAdvance, 0));
                break;
            case 9:
                m_lastAdvance = m_layout.advanceUnit * 240;
                flags |= sink.moveRelative(labelVector(m_lastAdvance, 0));
                break;
            case 10: {
                const FloatPoint v = labelVector(0, m_layout.lineFeedDirection * m_layout.lineSpacing * 64);
                flags |= sink.moveRelative(v);
                const FloatPoint d = sink.physicalLinear(v);
                // The return point moves by the same distance in device space, so a later carriage
                // return lands at the start of the new line.
                m_crPoint.x += d.x;
                m_crPoint.y += d.y;
                break;
            }
            case 13:
                flags |= sink.moveToDevice(m_crPoint);
                // After a return there is no character to step back over, so a backspace stays in
                // place.
                m_lastAdvance = 0;
                break;
            case 14:
            case 15:
                break;
            case 32:
                handled = spaceApplies(pairs, first, p);
                if (handled) {
                    m_lastAdvance = m_layout.advanceUnit * 48;
                    flags |= sink.moveRelative(labelVector(m_lastAdvance, 0));
                }
                break;
            default:
                handled = false;
            }
            if (handled) {
                // When outsidePairs answers true, the control leaves the pair parity as it was.
                if (!outsidePairs())
                    ++taken;
                continue;
            }
        }
        ++taken;
        if (pairs && first)
            continue; // the first byte of a pair waits
        const Pick g = pick(p, c, pairs);
        const float a = advanceOf(g);
        flags |= drawPicked(sink, g);
        // A glyph without width does not move the pen, except in transparent data set to 1, where
        // fixed spacing still gives it a full step.
        if (std::fabs(a) > 0.000001f || m_layout.transparentData == 1)
            flags |= advance(sink, a);
        if (m_drawUndefinedAsSpace == 1 && a == 0 && c >= 32) {
            // The built-in box, also under the downloaded set (whose slots are not glyph indices).
            const uint8_t* box = m_glyphData + m_glyphOffsets[strokefontdata::kBoxGlyph];
            flags |= drawGlyph(sink, box, m_font.cell);
            flags |= advance(sink, box[1]);
        }
    }
    return flags | sink.endStrokes();
}

// Starts a new measurement. labelWidth continues from these members, so one line can be measured
// over several calls.
void LabelRenderer::resetLabelMetrics()
{
    m_lastAdvance = m_pendingSpace = m_labelPosition = m_maxLineWidth = 0;
    m_charCount = m_charCountAtMax = 0;
}

// Returns the change in position over this text, not the widest line: a carriage return inside it
// sets the position to 0. The widest position since the last reset is kept in m_maxLineWidth.
float LabelRenderer::labelWidth(const TokenBuffer& text)
{
    const float s0 = m_labelPosition;
    const auto* s = reinterpret_cast<const uint8_t*>(text.text());
    const int len = text.length();
    const bool pairs = m_twoByteMode || m_font.kind == 1;
    int taken = 0;
    auto character = [&](float a) {
        ++m_charCount;
        m_lastAdvance = a;
        // The gap after a character counts only once another follows. With fixed spacing and a
        // unit of 1, two glyphs of 30 measure 30 + 18 + 30 = 78, without a trailing gap.
        m_labelPosition += m_pendingSpace + a;
        m_pendingSpace = m_layout.proportional ? m_layout.advanceUnit * 10 : m_layout.advanceUnit * 48 - a;
    };
    for (int i = 0; i < len; ++i) {
        const uint8_t c = s[i];
        const uint8_t p = i > 0 ? s[i - 1] : 0;
        const bool first = pairs && taken % 2 == 0;
        bool handled = controlApplies(first, p);
        if (handled) {
            switch (c) {
            case 8:
                --m_charCount;
                // Takes back the last character and the gap before it, which has the same size
                // under fixed spacing: 78 - (18 + 30) = 30.
                m_labelPosition -= m_pendingSpace + m_lastAdvance;
                break;
            case 9:
                m_labelPosition += m_layout.advanceUnit * 240;
                break;
            case 13:
                m_pendingSpace = m_labelPosition = 0;
                m_charCount = 0;
                break;
            case 10:
            case 14:
            case 15:
                break;
            case 32:
                handled = spaceApplies(pairs, first, p);
                if (handled)
                    character(32);
                break;
            default:
                handled = false;
            }
        }
        if (handled) {
            if (!outsidePairs())
                ++taken;
        } else {
            ++taken;
            if (!(pairs && first)) {
                const Pick g = pick(p, c, pairs);
                const float a = advanceOf(g);
                if (std::fabs(a) > 0.000001f || m_layout.transparentData == 1)
                    character(a);
                else if (m_drawUndefinedAsSpace == 1 && c >= 32)
                    character(30);
            }
        }
        // Backspaces can run past the start, so the position and the count stop at 0.
        if (m_labelPosition < 0)
            m_labelPosition = 0;
        if (m_charCount < 0)
            m_charCount = 0;
        if (m_labelPosition > m_maxLineWidth) {
            m_maxLineWidth = m_labelPosition;
            m_charCountAtMax = m_charCount;
        }
    }
    return m_labelPosition - s0;
}

// Moves the return point by a label-space vector through the linear part of the device mapping and
// answers its new y.
float LabelRenderer::offsetCrPoint(const LabelSink& sink, const FloatPoint& v)
{
    const FloatPoint d = sink.physicalLinear(v);
    m_crPoint.x += d.x;
    m_crPoint.y += d.y;
    return m_crPoint.y;
}

// Draws one character shifted by -16 on both axes and then takes the shift back. There is no
// advance, and m_lastAdvance keeps its value. In single-byte text b1 is unused.
uint32_t LabelRenderer::drawSymbol(LabelSink& sink, uint8_t b0, uint8_t b1)
{
    uint32_t flags = sink.beginStrokes(m_font.strokeWidth);
    flags |= sink.moveRelative(labelVector(-16, -16));
    Pick g { nullptr, Form::Builtin };
    if (m_twoByteMode || m_font.kind == 1)
        g = { glyph(mapCode(b0 * 256u + b1)), Form::Half };
    else
        g = pick(0, b0, false);
    flags |= drawPicked(sink, g);
    flags |= sink.moveRelative(labelVector(16, 16));
    return flags | sink.endStrokes();
}

// Strokes a record supplied by the caller, whose first byte must be its true length; null or a
// bare header draws nothing.
uint32_t LabelRenderer::drawGlyphData(LabelSink& sink, const uint8_t* record)
{
    return record && record[0] > 2 ? drawGlyph(sink, record, m_font.cell) : 0;
}

uint32_t LabelRenderer::defineChar(uint8_t code, const uint8_t* record)
{
    // Only codes 33-126 have slots of their own; the shared marker slot stays empty.
    if (!record || code < 33 || code > 126)
        return 0;
    // Copies as many bytes as the record's first byte says, so the caller keeps its own buffer. An
    // earlier definition of the code is replaced.
    m_downloadedChars[downloadSlot(code)].assign(record, record + record[0]);
    return 0;
}

// An emptied slot makes glyph answer the empty record, so the code draws nothing and has no width
// of its own.
uint32_t LabelRenderer::undefineChar(uint8_t code)
{
    if (code >= 33 && code <= 126)
        m_downloadedChars[downloadSlot(code)].clear();
    return 0;
}
