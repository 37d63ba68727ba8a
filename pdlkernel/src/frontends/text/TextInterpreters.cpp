#include "frontends/text/TextInterpreters.h"

#include <cmath>

namespace {
constexpr uint8_t kBoxStandIn = 0x7F; // maps to no glyph: drawn as the box
}

TextPage::TextPage(VurnLight& layer, TextMessages& messages)
    : m_layer(layer)
    , m_messages(messages)
    , m_sink(layer)
{
}

uint32_t TextPage::setUp(const TextSettings& s)
{
    m_settings = s;
    const float px = s.pixelSize[0] > 0 ? s.pixelSize[0] : 25.4f / 300;
    const float py = s.pixelSize[1] > 0 ? s.pixelSize[1] : 25.4f / 300;
    // Glyph units to pixels: a cell of 48 x 64 units is the font size wide and 4/3 of it high.
    const float sx = float(double(s.fontSize) * 25.4 / (double(px) * 72 * 64));
    const float sy = float(double(s.fontSize) * 25.4 / (double(py) * 72 * 64));
    const float kx = s.spacing[0] > 0 ? s.spacing[0] : 1, ky = s.spacing[1] > 0 ? s.spacing[1] : 1;
    m_cellWidth = 48 * sx * kx;
    m_lineHeight = 64 * sy * ky;
    const float u = s.penWidth;
    const float width = s.pageMm[0] / px, height = s.pageMm[1] / py;
    // Usable size: the page less the margins and the pen, plus the part of the last cell that
    // its glyph leaves empty.
    const float usableWidth = 48 * sx - 34 * sx + (width - (s.margins[2] + s.margins[3] + u) / px);
    const float usableHeight = 64 * sy - 9 * sy - 38 * sy + (height - (s.margins[0] + s.margins[1] + u) / py);
    m_lineWidth = width - (s.margins[2] + s.margins[3] + u) / px;
    m_columns = m_cellWidth > 0 ? int32_t(std::max(0.0f, usableWidth / m_cellWidth)) : 0;
    m_lines = m_lineHeight > 0 ? int32_t(std::max(0.0f, usableHeight / m_lineHeight)) : 0;

    // The page in label space (x along the lines, y up) turned onto the device's axes; the
    // corner factors are turned with it about the page's centre.
    AffinMatrix turn;
    turn.setQuarterTurn(s.rotation);
    FloatPoint corner { -0.5f, -0.5f };
    switch (s.corner) {
    case 1: corner = { 0.5f, -0.5f }; break;
    case 2: corner = { 0.5f, 0.5f }; break;
    case 3: corner = { -0.5f, 0.5f }; break;
    case 4: corner = { 0, 0 }; break;
    default: break;
    }
    turn.c = 0.5f, turn.f = 0.5f;
    turn.transformPoint(FloatPoint(corner), corner);
    turn.c = 0, turn.f = 0;
    // The first line's cell top (the page's corner inside the margins), less one line: a page
    // starts with a line feed.
    FloatPoint start { width * corner.x + s.margins[2] / px, height * corner.y - s.margins[0] / py };
    start.x += u / (2 * px);
    start.y += 64 * sy - (u / (2 * py) + 38 * sy);
    FloatPoint device;
    turn.transformPoint(start, device);
    // The page's first corner, in device lines (along) and pixels (across).
    device.x += s.pageFrom[1], device.y += s.pageFrom[0];
    // User points (x along the line, y down the page) are label points with y negated; the
    // display list takes the turned points.
    AffinMatrix toDevice;
    toDevice.set(turn.a, -turn.b, 0, turn.d, -turn.e, 0);
    AffinMatrix back;
    toDevice.inverse(back);
    back.transformPoint(device, m_origin);
    m_origin.y += m_lineHeight;
    uint32_t r = m_layer.setDeviceMatrix(toDevice) | m_layer.setPhysicalMatrix(toDevice);
    r |= m_layer.setScalingPoint1({ px, py });
    FontRecord font;
    font.typeface = s.typeface;
    font.characterSet = s.symbolSet;
    font.cell[0] = sx * kx, font.cell[1] = 0, font.cell[2] = 0, font.cell[3] = -sy * ky;
    font.strokeWidth = u;
    LabelLayout layout;
    layout.matrix[0] = sx * kx, layout.matrix[1] = 0, layout.matrix[2] = 0, layout.matrix[3] = -sy * ky;
    layout.advanceUnit = 1;
    layout.lineSpacing = 1;
    r |= m_layer.setFont(font) | m_layer.setLabelLayout(layout);
    m_labels.setFont(font);
    m_labels.setLabelLayout(layout);
    m_labels.setUndefinedCharMode(1);
    m_pen = lineStart(m_line);
    m_lineX = m_pen.x;
    return r;
}

FloatPoint TextPage::lineStart(int32_t line) const
{
    if (vertical())
        return { m_origin.x + float(line) * float(m_outline->emAdvance()), m_origin.y };
    return { m_origin.x, m_origin.y + float(line) * m_lineHeight };
}

bool TextPage::vertical() const { return m_outline && m_outline->ready() && m_outline->vertical(); }

uint32_t TextPage::add(uint16_t code)
{
    uint32_t r = 0;
    if (m_pending.push(code) == CharQueue::kFull) {
        r = drawPending();
        m_pending.push(code);
    }
    return r;
}

uint32_t TextPage::drawPending()
{
    if (m_pending.count() == 0)
        return 0;
    if (m_outline && m_outline->ready()) {
        // Codes keep their 16 bits; glyphs stand on the line's baseline.
        std::vector<uint16_t> codes;
        codes.reserve(size_t(m_pending.count()));
        uint16_t code = 0;
        m_pending.rewind();
        while (m_pending.peekNext(code) == 0)
            codes.push_back(code);
        m_outline->newLine();
        if (!vertical() && (m_settings.alignment == 1 || m_settings.alignment == 2)) {
            // The run ends at the right margin, or stands in the middle between the margins.
            const int32_t width = m_outline->measure(codes);
            const float room = m_lineWidth - float(width);
            if (width != 0)
                m_pen.x = m_lineX + (m_settings.alignment == 2 ? room : room / 2);
        }
        const float limit = vertical() ? m_settings.pageMm[1] / m_settings.pixelSize[1]
                                       : m_settings.pageMm[0] / m_settings.pixelSize[0];
        const uint32_t r = m_extended->drawText(codes, m_pen.x, m_pen.y, limit);
        m_pending.init();
        return r;
    }
    // The stroke fonts draw a label of at most a token buffer's characters at a time, each where
    // the one before it ended.
    uint32_t r = 0;
    uint16_t code = 0;
    TokenBuffer text;
    while (m_pending.count() > 0) {
        text.clear();
        while (text.length() < TokenBuffer::capacity && m_pending.pop(code) == 0)
            text.push(char(code > 255 ? kBoxStandIn : uint8_t(code)));
        r |= m_layer.moveTo(m_pen);
        r |= m_labels.drawLabel(m_sink, text);
        m_pen = m_layer.userPoint();
    }
    return r & ~0x200000u;
}

uint32_t TextPage::carriageReturn()
{
    const uint32_t r = drawPending();
    if (vertical())
        m_pen.y = m_origin.y;
    else
        m_pen.x = m_lineX;
    return r;
}

uint32_t TextPage::lineFeed()
{
    const uint32_t r = drawPending();
    if (vertical())
        m_pen.x += float(m_outline->emAdvance());
    else
        m_pen.y += m_lineHeight;
    return r;
}

uint32_t TextPage::newLine()
{
    uint32_t r = drawPending();
    ++m_line;
    if (m_line < m_lines) {
        m_pen = lineStart(m_line);
        m_lineX = m_pen.x;
        return r;
    }
    r |= ejectPage();
    return r | endPageMessage();
}

uint32_t TextPage::ejectPage()
{
    uint32_t r = drawPending();
    m_column = m_line = 0;
    m_pen = lineStart(0);
    m_lineX = m_pen.x;
    return r | m_layer.flushPath();
}

uint32_t TextPage::tab()
{
    const int32_t size = m_settings.tabSize > 0 ? m_settings.tabSize : 8;
    const int32_t n = size - m_column % size;
    uint32_t r = 0;
    for (int32_t i = 0; i < n && !(r & 0x100); ++i)
        r |= putChar(' ');
    return r;
}

// Text: the last column stays empty; a line end follows the configured convention.
uint32_t TextInterpreter::putChar(uint16_t c)
{
    uint32_t r = 0;
    ++m_column;
    if (m_column < columns()) {
        r = add(c);
    } else if (m_settings.lineWrap == 1) {
        // The character opens the next line (or page).
        r = newLine();
        m_column = 1;
        r |= add(c);
    }
    m_crPending = 0;
    return r;
}

const TextInterpreter::ControlHandler TextInterpreter::kControls[kControlCodes] = {
    &TextInterpreter::onOther, // 0
    &TextInterpreter::onOther,
    &TextInterpreter::onOther,
    &TextInterpreter::onOther,
    &TextInterpreter::onEndOfData, // 4
    &TextInterpreter::onOther,
    &TextInterpreter::onOther,
    &TextInterpreter::onOther,
    &TextInterpreter::onBackspace, // 8
    &TextInterpreter::onTab,
    &TextInterpreter::onLineFeed,
    &TextInterpreter::onOther,
    &TextInterpreter::onFormFeed, // 12
    &TextInterpreter::onCarriageReturn,
    &TextInterpreter::onOther,
};

uint32_t TextInterpreter::control(uint8_t code)
{
    return code < kControlCodes ? (this->*kControls[code])(code) : otherControl(code);
}

uint32_t TextInterpreter::onBackspace(uint8_t)
{
    m_crPending = 0;
    return 0;
}

uint32_t TextInterpreter::onLineFeed(uint8_t)
{
    uint32_t r = 0;
    if (m_settings.endOfLine == 1 || (m_settings.endOfLine == 2 && m_crPending)) {
        r = newLine();
        m_column = 0;
        m_crPending = 0;
        return r;
    }
    ++m_line;
    if (m_line >= lines()) {
        r = ejectPage();
        return r | endPageMessage();
    }
    m_crPending = 0;
    return lineFeed();
}

uint32_t TextInterpreter::onFormFeed(uint8_t)
{
    const uint32_t r = ejectPage();
    m_crPending = 0;
    return r | endPageMessage();
}

uint32_t TextInterpreter::onCarriageReturn(uint8_t)
{
    uint32_t r = 0;
    if (m_settings.endOfLine != 0) {
        m_crPending = 1;
        r = carriageReturn();
    } else {
        r = newLine();
    }
    m_column = 0;
    return r;
}

uint32_t TextInterpreter::endOfData()
{
    m_crPending = 0;
    return ejectPage() | m_messages.endOfData();
}

// ASCII: a line holds every column; a line feed alone goes down without returning.
uint32_t ASCInterpreter::putChar(uint16_t c)
{
    ++m_column;
    if (m_column > columns()) {
        if (m_settings.lineWrap != 1)
            return 0;
        uint32_t r = newLine();
        m_column = 1;
        return r | add(c);
    }
    return add(c);
}

const ASCInterpreter::ControlHandler ASCInterpreter::kControls[kControlCodes] = {
    &ASCInterpreter::onOther, // 0
    &ASCInterpreter::onOther,
    &ASCInterpreter::onOther,
    &ASCInterpreter::onOther,
    &ASCInterpreter::onEndOfData, // 4
    &ASCInterpreter::onOther,
    &ASCInterpreter::onOther,
    &ASCInterpreter::onOther,
    &ASCInterpreter::onBackspace, // 8
    &ASCInterpreter::onTab,
    &ASCInterpreter::onLineFeed,
    &ASCInterpreter::onOther,
    &ASCInterpreter::onFormFeed, // 12
    &ASCInterpreter::onCarriageReturn,
    &ASCInterpreter::onOther,
};

uint32_t ASCInterpreter::control(uint8_t code)
{
    return code < kControlCodes ? (this->*kControls[code])(code) : otherControl(code);
}

uint32_t ASCInterpreter::onBackspace(uint8_t) { return 0; }

uint32_t ASCInterpreter::onLineFeed(uint8_t)
{
    if (m_settings.endOfLine == 1) {
        const uint32_t r = newLine();
        m_column = 0;
        return r;
    }
    ++m_line;
    if (m_line < lines())
        return lineFeed();
    const uint32_t r = ejectPage();
    return r | endPageMessage();
}

uint32_t ASCInterpreter::onFormFeed(uint8_t) { return ejectPage() | endPageMessage(); }

uint32_t ASCInterpreter::onCarriageReturn(uint8_t)
{
    const uint32_t r = m_settings.endOfLine != 0 ? carriageReturn() : newLine();
    m_column = 0;
    return r;
}

uint32_t ASCInterpreter::endOfData() { return ejectPage() | m_messages.endOfData(); }
