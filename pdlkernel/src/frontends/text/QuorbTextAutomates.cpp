#include "frontends/text/QuorbTextAutomates.h"

#include "frontends/text/TextInterpreters.h"
#include "graphics/ExtendedVurnLight.h"
#include "kernel/include/QzPdlApi.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cmath>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr int kBytesPerCall = 1000000;

// The automate frame both languages share: the layer, the page messages, the page size and the
// settings read from the host.
template <class Interpreter, class Layer>
class TextAutomate : public QuorbAutomate, protected TextMessages {
public:
    explicit TextAutomate(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
        , m_layer(a.displayList, a.memoryManager, this)
        , m_interpreter(m_layer, *this)
    {
        // The first frame's list learns the layer's state (axes, pen) before anything is drawn.
        m_status = m_layer.attachDisplayList(a.displayList) & 0xC70000;
    }

    uint32_t checkIntegrity() override { return (inputStream() && messageRecord()) ? m_status : 2; }
    // 1 once the graphics layer's raster processor has converted raster lines.
    int32_t hasRasterContent() override { return int32_t(m_layer.rasterProcessor().kernelConverted()); }
    uint32_t setDisplayList(IDisplayList* list) override { return m_layer.attachDisplayList(list); }

    // At most 1,000,000 bytes per call, up to the first byte whose handling answers.
    uint32_t step() override
    {
        if (m_announce)
            return announce();
        for (int n = 0; n < kBytesPerCall; ++n) {
            uint8_t b = 0;
            if (inputStream()->getByte(b) != 0)
                return 1 | m_layer.flushPath();
            const uint32_t r = byte(b);
            if (r)
                return (r & (0x1 | 0x100)) ? r | m_layer.flushPath() : r;
        }
        return 0;
    }

protected:
    // The common settings: pixel size and page limits.
    void readPage(TextSettings& s)
    {
        readPixelSize(s);
        readLimits(s);
        readScaling(s);
    }
    // Each of the page's settings from its request (2, 8, 10); the request's answer.
    uint32_t readPixelSize(TextSettings& s)
    {
        float px = 0, py = 0;
        const uint32_t r = getPixelSize(px, py);
        if (r == 0 && px > 0 && py > 0)
            s.pixelSize[0] = px, s.pixelSize[1] = py;
        pageFromLimits(s);
        return r;
    }
    uint32_t readLimits(TextSettings& s)
    {
        float limits[4] = { 0, 0, 0, 0 };
        const uint32_t r = getDefaultLimits(limits);
        // The page is the rectangle from the first corner to the second; the layer clips to it.
        m_limits[0] = limits[2] - limits[0], m_limits[1] = limits[3] - limits[1];
        const bool page = r == 0 && m_limits[0] > 0 && m_limits[1] > 0;
        s.pageFrom[0] = page ? limits[0] : 0, s.pageFrom[1] = page ? limits[1] : 0;
        m_rectGiven = page;
        std::copy_n(limits, 4, m_rect);
        pageFromLimits(s);
        return r | setRect();
    }
    uint32_t readScaling(TextSettings& s)
    {
        float kx = 1, ky = 1;
        const uint32_t r = getScaling(kx, ky);
        if (r == 0 && kx > 0 && ky > 0)
            s.spacing[0] = kx, s.spacing[1] = ky;
        return r;
    }
    // The page across and along from the limits in device pixels; a host without limits gets an
    // A4 page.
    void pageFromLimits(TextSettings& s) const
    {
        s.pageMm[0] = m_limits[0] > 0 ? m_limits[0] * s.pixelSize[0] : 210.0f;
        s.pageMm[1] = m_limits[1] > 0 ? m_limits[1] * s.pixelSize[1] : 297.0f;
    }

    // The clip rectangle of request 8 to the layer, once the host gave one.
    uint32_t setRect() { return m_rectGiven ? m_layer.setRect(m_rect[0], m_rect[1], m_rect[2], m_rect[3]) : 0; }

    uint32_t start(const TextSettings& s)
    {
        m_settings = s;
        uint32_t r = m_layer.reset();
        r |= setRect();
        r |= m_interpreter.setUp(s);
        return r;
    }

    uint32_t announce()
    {
        m_announce = false;
        // The page's length, then its width.
        return postPair(int32_t(m_settings.pageMm[1] / m_settings.pixelSize[1]),
            int32_t(m_settings.pageMm[0] / m_settings.pixelSize[0]));
    }

    uint32_t endOfPage() override
    {
        m_announce = true;
        return postEndOfPage();
    }
    uint32_t endOfData() override
    {
        m_announce = true;
        return postInt(0);
    }

    // One byte of the section; a non-zero answer ends the step.
    virtual uint32_t byte(uint8_t b) = 0;

    virtual void readSettings(TextSettings& s) = 0;

    // A change of the host's settings sets the page up again; the end of the section ends the
    // page; other events are not handled.
    uint32_t handleEvent(int32_t event, bool settingsChanged)
    {
        if (settingsChanged) {
            TextSettings s = m_settings;
            readSettings(s);
            return m_interpreter.setUp(s);
        }
        return event == 70 ? m_interpreter.endOfPage() | m_layer.flushPath() : 1024;
    }

    Layer m_layer;
    Interpreter m_interpreter;
    TextSettings m_settings;
    uint32_t m_status { 0 };
    bool m_announce { true };
    float m_limits[2] { 0, 0 }; // the page across and along in device pixels (request 8)
    float m_rect[4] { 0, 0, 0, 0 }; // request 8's rectangle, when m_rectGiven
    bool m_rectGiven { false };
};

class QuorbASC final : public TextAutomate<ASCInterpreter, VurnLight> {
public:
    explicit QuorbASC(const QzAutomateArgs& a) : TextAutomate(a)
    {
        TextSettings s;
        s.typeface = 50;
        s.symbolSet = 21;
        readSettings(s);
        start(s);
    }

    uint32_t byte(uint8_t b) override
    {
        uint32_t r = 0;
        if (m_previous == 8) {
            // After a backspace only an end of data counts.
            if (b == 4)
                r = m_interpreter.endOfDataAfterBackspace();
            m_previous = 32;
            return r;
        }
        if (b >= 32 && b <= 126)
            r = m_interpreter.putChar(b);
        else if (b < 4 || b > 13)
            r = m_interpreter.otherControl(b);
        else
            r = m_interpreter.control(b);
        m_previous = b;
        return r;
    }

    // Each setting event reads its own request again (69 all of them); a request that fails is
    // answered at once, otherwise the page is set up again with the new value.
    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        TextSettings s = m_settings;
        uint32_t failed = 0;
        switch (event) {
        case 58:
            failed = readPixelSize(s);
            break;
        case 60:
            failed = readLimits(s);
            break;
        case 62:
            failed = readScaling(s);
            break;
        case 63:
            failed = readRotation(s);
            break;
        case 65:
            failed = readCorner(s);
            break;
        case 69:
            readSettings(s);
            break;
        case 73:
            failed = readLayout(s);
            break;
        default:
            return handleEvent(event, false);
        }
        if (failed)
            return failed;
        m_settings = s;
        return m_interpreter.setUp(s);
    }

private:
    void readSettings(TextSettings& s) override
    {
        readPage(s);
        readLayout(s);
        readRotation(s);
        readCorner(s);
    }
    uint32_t readLayout(TextSettings& s)
    {
        int32_t layout[9] {};
        const uint32_t r = getAsciiLayout(layout);
        if (r == 0) {
            const uint32_t w1 = uint32_t(layout[0]);
            s.tabSize = int32_t(w1 & 0xFF);
            s.fontSize = int32_t(w1 >> 16);
            s.endOfLine = layout[1];
            s.lineWrap = layout[2];
            s.penWidth = std::bit_cast<float>(layout[3]);
            for (int i = 0; i < 4; ++i)
                s.margins[i] = std::bit_cast<float>(layout[4 + i]);
        }
        if (s.fontSize <= 0)
            s.fontSize = 10;
        return r;
    }
    uint32_t readRotation(TextSettings& s)
    {
        int16_t rotation = 0;
        const uint32_t r = getAsciiFlag(rotation);
        if (r == 0)
            s.rotation = uint16_t(rotation);
        return r;
    }
    uint32_t readCorner(TextSettings& s)
    {
        int32_t corner = 0;
        const uint32_t r = getOrigin(corner);
        if (r == 0)
            s.corner = corner;
        return r;
    }

    uint8_t m_previous { 32 };
};

class QuorbText final : public TextAutomate<TextInterpreter, ExtendedVurnLight> {
public:
    explicit QuorbText(const QzAutomateArgs& a) : TextAutomate(a)
    {
        TextSettings s;
        s.typeface = 48;
        s.symbolSet = 14;
        readSettings(s);
        start(s);
        if (m_interpreter.columns() <= 0 || m_interpreter.lines() <= 0)
            m_status |= 0x40000;
        if (s.fontType == 3) {
            // The font size in points as pixels of the page.
            const int32_t pixels = int32_t(std::lround(float(s.fontSize) * 25.4f / 72.0f / s.pixelSize[1]));
            // Glyph rasters are rendered within one image line's bytes at a time.
            int32_t lineBytes = 0;
            m_status |= m_layer.createFontEngine(getMaxImageLineBytes(lineBytes) == 0 && lineBytes > 0
                    ? int32_t(std::min<int64_t>(int64_t(lineBytes) * 8, INT32_MAX))
                    : 0);
            // The text colour and the raster budget go to the display list with the font.
            m_status |= m_layer.selectFont(s.fontFile, pixels, s.vertical, s.colour, 1);
            m_interpreter.setOutline(m_layer);
        }
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        // A section of the one byte 0xFF or 0xFE: it is not a mark, and prints before the page ends.
        uint32_t lead = 0;
        if (event == 70 && m_position == 1 && m_leadingMark != 0 && m_order == 0) {
            lead = dispatch(m_leadingMark, false);
            m_leadingMark = 0;
        }
        uint32_t r = lead | handleEvent(event, event == 58 || event == 60 || event == 69 || event == 95);
        // The section's end: its last page is drawn, the font is unloaded and the engine reset.
        if (event == 70 && m_settings.fontType == 3 && m_layer.outline() && m_layer.outline()->ready())
            r |= m_layer.unloadFont() | m_layer.resetFontEngine();
        // With outline fonts the display list learns the image band budget.
        if (event == 69 && m_settings.fontType == 3)
            m_layer.setDlWord(15, m_layer.imageBandBudget());
        return r;
    }

private:
    uint32_t dispatch(uint16_t code, bool pairs)
    {
        if (m_previousCode == 8 && code == 4) {
            m_previousCode = 32;
            return m_interpreter.endOfDataAfterBackspace();
        }
        uint32_t r = 0;
        if (pairs) {
            // Every code outside the control table prints, the tilde (126) as any other.
            if (code < 4 || code > 13)
                r = m_interpreter.putChar(code);
            else
                r = m_interpreter.control(uint8_t(code));
        } else if (code >= 32 && code <= 126) {
            r = m_interpreter.putChar(code);
        } else if (code < 4 || code > 13) {
            r = m_interpreter.otherControl(code);
        } else {
            r = m_interpreter.control(uint8_t(code));
        }
        m_previousCode = code;
        return r;
    }

    // Byte order: a mark at the second and third bytes switches to pairs of bytes; so does one at
    // the first two, as files written in UTF-16 begin.
    uint32_t byte(uint8_t b) override
    {
        ++m_position;
        uint16_t code = b;
        if (m_order != 0) {
            if (!m_half) {
                m_code = m_order == 1 ? uint16_t(b << 8) : b;
                m_half = true;
                return 0;
            }
            m_code = m_order == 1 ? uint16_t(m_code | b) : uint16_t(m_code | (b << 8));
            m_half = false;
            return dispatch(m_code, true);
        }
        if (m_position == 1 && (code == 0xFF || code == 0xFE)) {
            m_leadingMark = code;
            return 0;
        }
        uint32_t lead = 0;
        if (m_position == 2 && m_leadingMark != 0) {
            if ((m_leadingMark == 0xFE && code == 0xFF) || (m_leadingMark == 0xFF && code == 0xFE)) {
                m_order = m_leadingMark == 0xFE ? 1 : 2;
                m_previousCode = code;
                return 0;
            }
            // No mark: the first byte is what it would have been on its own.
            lead = dispatch(m_leadingMark, false);
        }
        if (m_position == 2 && (code == 0xFF || code == 0xFE)) {
            m_previousCode = code;
            return lead;
        }
        uint32_t r = 0;
        if (m_position == 3) {
            if (m_previousCode == 0xFE && code == 0xFF) {
                m_order = 1;
                m_previousCode = 0xFF;
                return 0;
            }
            if (m_previousCode == 0xFF && code == 0xFE) {
                m_order = 2;
                m_previousCode = 0xFE;
                return 0;
            }
            if (m_previousCode == 0xFF || m_previousCode == 0xFE)
                r = m_interpreter.otherControl(m_previousCode);
        }
        return lead | r | dispatch(code, false);
    }

    void readSettings(TextSettings& s) override
    {
        readPage(s);
        uint8_t layout[kTextLayoutBytes] {};
        if (getTextLayout(layout) == 0) {
            QZ_TEXT_PARAMS t {};
            std::memcpy(&t, layout, std::min(sizeof t, sizeof layout));
            s.margins[0] = t.top_margin, s.margins[1] = t.bottom_margin;
            s.margins[2] = t.left_margin, s.margins[3] = t.right_margin;
            s.lineWrap = t.line_wrap;
            s.tabSize = int32_t(t.tab_size);
            s.endOfLine = t.eol_type;
            s.penWidth = t.pen_width;
            s.fontSize = t.font_size;
            s.fontType = t.font_type;
            s.alignment = t.alignment;
            // The text layout's orientation: any value but 0 lays the outline lines vertically.
            s.vertical = t.orientation != 0;
            s.colour[0] = t.red, s.colour[1] = t.green, s.colour[2] = t.blue;
            s.fontFile = t.font_file_path_name ? t.font_file_path_name : "";
            // The outline-font page gets its limits along, then across.
            if (s.fontType == 3)
                std::swap(s.pageMm[0], s.pageMm[1]);
        }
        if (s.fontSize <= 0)
            s.fontSize = 10;
    }

    int64_t m_position { 0 };
    // A first byte that may begin a byte-order mark (0xFF or 0xFE), until the second byte tells.
    uint16_t m_leadingMark { 0 };
    int m_order { 0 };
    bool m_half { false };
    uint16_t m_code { 0 };
    uint16_t m_previousCode { 32 };
};

} // namespace

QuorbAutomate* createQuorbText(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbText(args);
}

QuorbAutomate* createQuorbASC(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbASC(args);
}
