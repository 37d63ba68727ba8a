// The RTL hand-over: escape E, the RTL escapes and their data, raster rows, the palette, text
// printing, and the return to HP-GL/2.
#include "frontends/hp2/HP2Interpreter.h"

#include "frontend/ParameterList.h"
#include "frontends/fonts/GlyphRuns.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2InterpreterSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace hp2interp;

void HP2Interpreter::resetRtlState()
{
    m_rtl.reset();
    m_rtl.setUnitsPerInch(nativeResolution());
    m_rtlState.reset();
}

uint32_t HP2Interpreter::resetByEscapeE()
{
    // A raster in progress ends before the page state is reset.
    m_rtl.reset();
    m_rtlState.rasterActive = false;
    ParameterList none;
    uint32_t status = initialize(none);
    m_rtlState.compression = 0;
    m_rtlState.dataKind = kNoData;
    resetRtlState();
    // A page with drawing ends here.
    return status | finishPage(0, false);
}

void HP2Interpreter::setTransparentColour(int16_t red, int16_t green, int16_t blue)
{
    const int16_t in[3] { red, green, blue };
    // A colour with any component outside 0..255 is none.
    const bool some = std::all_of(in, in + 3, [](int16_t v) { return v >= 0 && v <= 255; });
    for (int k = 0; k < 3; ++k)
        m_rtlState.transparentColour[k] = some ? in[k] : int16_t(-1);
}

void HP2Interpreter::mapTransparentIndex()
{
    const int16_t* t = m_rtlState.transparentColour;
    if (t[0] < 0 || t[1] < 0 || t[2] < 0)
        return;
    Palette& palette = m_rtlState.palette;
    const uint8_t index = Palette::greyOf(uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]));
    // Lowering index 0 would wrap to full ink: the neighbour above it instead.
    const uint8_t other = index > 0 ? uint8_t(index - 1) : uint8_t(1);
    for (int i = 0; i < palette.count(); ++i) {
        const uint8_t* e = palette.entry(i);
        if (palette.grey(i) == index && (e[0] != t[0] || e[1] != t[1] || e[2] != t[2]))
            palette.setGrey(i, other);
    }
}

void HP2Interpreter::RtlState::resetPalette()
{
    palette.reset();
    palette.setSize(2);
    palette.setEntry(0, 255, 255, 255);
    palette.setEntry(1, 0, 0, 0);
    encoding = 0;
    bitsPerIndex = 1;
    simpleColour = false;
    for (int i = 0; i < 3; ++i)
        component[i] = 0;
}

namespace {
// Black, red, green, yellow, blue, magenta, cyan, white.
constexpr uint8_t kRgb[8][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 }, { 0, 0, 255 },
    { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 } };
} // namespace

void HP2Interpreter::simplePalette(int kind)
{
    auto set = [&](int i, int rgb) { m_rtlState.palette.setEntry(i, kRgb[rgb][0], kRgb[rgb][1], kRgb[rgb][2]); };
    m_rtlState.simpleColour = true;
    m_rtlState.encoding = 0;
    if (kind == 1) {
        m_rtlState.palette.setSize(2);
        set(0, 7), set(1, 0);
    } else if (kind == 3) {
        m_rtlState.palette.setSize(8);
        for (int i = 0; i < 8; ++i)
            set(i, i);
    } else if (kind == -3) {
        m_rtlState.palette.setSize(8);
        for (int i = 0; i < 8; ++i)
            set(i, 7 - i);
    } else {
        m_rtlState.palette.setSize(16);
        for (int i = 0; i < 16; ++i)
            set(i, 0);
        // white, black, cyan, magenta, blue, yellow, green, red at 0, 1, 2, 4, 6, 8, 10, 12.
        set(0, 7), set(2, 6), set(4, 5), set(6, 4), set(8, 3), set(10, 2), set(12, 1);
    }
}

void HP2Interpreter::applyConfiguration()
{
    const uint8_t* b = m_rtlState.configuration;
    if (b[1] > 4)
        return;
    m_rtlState.encoding = b[1];
    int n = b[2] == 0 ? 1 : b[2];
    n = n > 8 ? 8 : n;
    m_rtlState.bitsPerIndex = n;
    m_rtlState.simpleColour = false;
    const int oldSize = m_rtlState.palette.count();
    m_rtlState.palette.setSize(uint16_t(1 << n));
    // The default colours, unless a direct encoding finds a palette at least as large.
    if (!((m_rtlState.encoding == 2 || m_rtlState.encoding == 3) && oldSize >= m_rtlState.palette.count())) {
        auto set = [&](int i, int rgb) { m_rtlState.palette.setEntry(i, kRgb[rgb][0], kRgb[rgb][1], kRgb[rgb][2]); };
        if (n == 1) {
            set(0, 7), set(1, 0);
        } else if (n == 2) {
            set(0, 0), set(1, 1), set(2, 2), set(3, 7);
        } else {
            for (int i = 0; i < m_rtlState.palette.count(); ++i)
                set(i, i < 8 ? i : 0);
        }
    }
    if (m_rtlState.configurationWanted == 6) {
        int32_t white[3];
        for (int i = 0; i < 3; ++i)
            white[i] = (1 << (b[3 + i] > 16 ? 16 : b[3 + i])) - 1;
        m_rtlState.palette.setColorRange(white[0], white[1], white[2], 0, 0, 0);
    } else {
        // White references at bytes 6, 8, 10, black ones at 12, 14, 16 (16-bit, big-endian).
        uint16_t words[6];
        for (int i = 0; i < 6; ++i)
            words[i] = uint16_t((b[6 + 2 * i] << 8) | b[7 + 2 * i]);
        m_rtlState.palette.setColorRangeUnsigned(words);
    }
}

uint32_t HP2Interpreter::escape(const HP2Escape& c)
{
    m_rtlState.dataKind = kNoData;
    const int value = c.hasValue && std::isfinite(c.value)
        ? static_cast<int>(std::lround(std::fmax(-1e9f, std::fmin(1e9f, c.value))))
        : 0;
    m_rtl.setDeviceResolution(
        static_cast<int32_t>(std::lround(25.4f / std::fmax(m_hostSettings.pixelSize[0], m_hostSettings.pixelSize[1]))));
    if (c.group == '&' && c.letter == 'a' && c.parameter == 'N') {
        if (value == 0 || value == 1) {
            m_rtlState.rasterActive = false;
            const uint32_t status = m_rtl.end();
            m_rtlState.negativeMotion = value == 0;
            return status;
        }
        return 0;
    }
    if (c.group == '&' && c.letter == 'p' && c.parameter == 'X') {
        m_rtlState.dataKind = value >= 0 && value <= 32767 && m_rtlState.textPrinting ? kPrint : kDiscard;
        return 0;
    }
    if (c.group == '(' && c.letter == 0 && c.parameter == 'X') {
        if (value >= 0 && value <= 32767)
            m_rtlState.selectedFont = value;
        return 0;
    }
    // The font identifier and character code: of the text printed in RTL, and of the soft-font
    // downloads whose header or character data follow.
    if (c.group == '*' && c.letter == 'c' && (c.parameter == 'D' || c.parameter == 'E')) {
        if (c.parameter == 'D') {
            m_rtlState.fontId = value >= 0 && value <= 32767 ? value : 0;
            m_rtlState.textPrinting = true;
            m_characters.softFonts.setFontId(value);
        } else {
            if (value >= 0 && value <= 65535)
                m_rtlState.characterCode = value;
            m_characters.softFonts.setCharacterCode(value);
        }
        return 0;
    }
    // A Y offset inside raster data: blank rows, or the rows that follow placed further back.
    if (c.group == '*' && c.letter == 'b' && c.parameter == 'Y' && m_rtl.active())
        return skipRasterRows(value);
    if (m_rtl.escape(c, value, c.hasValue && std::isfinite(c.value) ? std::fmax(-1e9f, std::fmin(1e9f, c.value)) : 0.0))
        return 0;
    // Soft-font downloads: header or character data.
    if ((c.group == ')' || c.group == '(') && c.letter == 's' && c.parameter == 'W') {
        m_rtlState.dataKind = c.group == ')' ? kFontHeader : kCharacter;
        if (c.group == ')')
            m_characters.softFonts.beginHeader();
        else
            m_characters.softFonts.beginCharacter();
        return 0;
    }
    if (c.group == '*' && c.letter == 'c' && c.parameter == 'W') {
        m_rtlState.dataKind = kPattern;
        m_rtlState.patternAnnounced = size_t(value > 0 ? value : 0);
        updatePatternOrientation();
        m_rtl.patterns().restart(patternOrientation());
        return 0;
    }
    if (c.group == '%' && m_rtlState.rasterActive) {
        m_rtlState.rasterActive = false;
        m_rtl.end();
    }
    // Only a change of language exchanges the positions: escape % A inside RTL and escape % B
    // outside it leave cursor and pen alone.
    if (c.group == '%' && (c.parameter == 'A' || c.parameter == 'B') && value >= 0 && (value & 1)
        && m_rtlState.inRtl == (c.parameter == 'B'))
        exchangeCursor(c.parameter == 'A');
    uint32_t status = 0;
    if (c.group == '%' && c.parameter == 'A') {
        if (!m_rtlState.inRtl && m_hostSettings.paletteMode == 1)
            paletteFromPens();
        // The host hears of raster data on a page that no PS sized.
        if (!m_rtlState.inRtl && m_page.plotSize[0] == 0 && m_host)
            status |= m_host->reply(hp2host::kRtlWithoutPlotSize, nullptr, 0, nullptr);
        m_rtlState.inRtl = true;
        m_rtl.enter();
    } else if (c.group == '%' && c.parameter == 'B') {
        const bool wasInRtl = m_rtlState.inRtl;
        if (m_rtlState.inRtl && m_hostSettings.paletteMode == 1)
            status |= pensFromPalette();
        m_rtlState.inRtl = false;
        m_rtl.leave();
        // Escape % -1 B begins a new plot; a page with drawing ends there.
        if (wasInRtl && value < 0) {
            const bool drawn = !m_draw.pageBlank;
            Empty bp("BP");
            status |= beginPlot(bp.list);
            if (drawn)
                status |= finishPage(0, true);
        }
    } else if (c.group == '%' && c.parameter == 'X' && value == -12345) {
        // The universal exit ends a page with drawing.
        m_rtl.setCursor(0, m_rtl.cursorY());
        status |= finishPage(0, false);
    }
    if (c.group == '*' && c.letter == 'r') {
        if (c.parameter == 'A') {
            m_rtlState.rasterActive = true;
            // The raster takes its colours from the palette now: the transparent colour's index
            // is made its own first, as for a raster its first row starts.
            if (m_rtlState.transparentColour[0] >= 0)
                mapTransparentIndex();
            // The page's extent for a scaled raster without a destination size; outside RTL a
            // raster without a width takes the room right of its start.
            double roomX = 0, roomY = 0;
            rtlRoom(roomX, roomY);
            m_rtl.begin(
                value >= 0 && value <= 3 ? value : 0, *this, m_rtlState.compression, roomX, roomY, !m_rtlState.inRtl);
        } else if (c.parameter == 'C' || c.parameter == 'B') {
            m_rtlState.rasterActive = false;
            m_rtl.end();
        } else if (c.parameter == 'U' && (value == 1 || value == 3 || value == -3 || value == -4)) {
            simplePalette(value);
        }
    } else if (c.group == '*' && c.letter == 'b') {
        if (c.parameter == 'M')
            m_rtlState.compression = (value >= 0 && value <= 8) || value == 10 || value == 44 ? value : 0;
        if (c.parameter == 'M')
            m_rtl.setMethod(m_rtlState.compression);
        else if (c.parameter == 'W' || c.parameter == 'V') {
            m_rtlState.row.clear();
            m_rtlState.rowTooLong = false;
            m_rtlState.dataKind = kRow;
            if (m_rtlState.transparentColour[0] >= 0)
                mapTransparentIndex();
            if (!m_rtlState.rasterActive) {
                m_rtlState.rasterActive = true;
                double roomX = 0, roomY = 0;
                rtlRoom(roomX, roomY);
                m_rtl.begin(0, *this, m_rtlState.compression, roomX, roomY, !m_rtlState.inRtl);
            }
            m_rtlState.rowLastPlane = c.parameter == 'W';
            if (value <= 0)
                m_rtl.rowData(nullptr, 0, m_rtlState.rowLastPlane);
        }
    } else if (c.group == '*' && c.letter == 'v') {
        const int clamped = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
        switch (c.parameter) {
        case 'W':
            // 6 or 18 bytes configure; every announced byte is read either way.
            m_rtlState.configurationBytes = 0;
            m_rtlState.configurationWanted = value == 6 ? 6 : (value > 17 ? 18 : 0);
            m_rtlState.dataKind = m_rtlState.rasterActive ? kDiscard : kConfiguration;
            break;
        case 'A':
        case 'B':
        case 'C':
            if (!m_rtlState.rasterActive && !m_rtlState.simpleColour)
                m_rtlState.component[c.parameter - 'A'] = clamped;
            break;
        case 'I':
            // An index beyond the palette stores nothing; the components are cleared either way.
            m_rtlState.palette.setEntryInRange(value, int16_t(m_rtlState.component[0]),
                int16_t(m_rtlState.component[1]), int16_t(m_rtlState.component[2]));
            for (int32_t& component : m_rtlState.component)
                component = 0;
            break;
        case 'S':
            m_rtlState.colourIndex = value < 0 ? 0 : (value > 255 ? 255 : value);
            break;
        case 'P':
            std::copy_n(m_rtlState.palette.entry(m_rtlState.colourIndex), 3, m_rtlState.textColour);
            m_rtlState.hasTextColour = true;
            break;
        default:
            break;
        }
    } else if (c.group == '*' && c.letter == 'p' && c.parameter == 'P' && !m_rtlState.rasterActive) {
        if (value == 0 && m_rtlState.paletteStack.size() < 19) {
            PaletteRecord r {};
            r.palette = m_rtlState.palette;
            r.encoding = m_rtlState.encoding, r.bits = m_rtlState.bitsPerIndex;
            r.transparent = m_rtl.transparent();
            m_rtlState.paletteStack.push_back(r);
        } else if (value == 1 && !m_rtlState.paletteStack.empty()) {
            const PaletteRecord& r = m_rtlState.paletteStack.back();
            m_rtlState.palette = r.palette;
            m_rtlState.encoding = r.encoding, m_rtlState.bitsPerIndex = r.bits;
            m_rtl.setTransparent(r.transparent);
            m_rtlState.paletteStack.pop_back();
        }
    } else if (c.parameter == 'W' || (c.group == '*' && c.letter == 'b' && c.parameter == 'V')) {
        m_rtlState.dataKind = kDiscard;
    }
    return status;
}

// Modes 1 and 3 of entering and leaving RTL carry the position across: the cursor sits where the
// pen is drawn on the device (rows along its lines), whatever the plot's rotation, origin,
// margins or mirror, and the pen comes back to the cursor's spot.
void HP2Interpreter::clearRasterCursor() { m_rtl.setCursorAnywhere(0, m_rtl.cursorY()); }

void HP2Interpreter::exchangeCursor(bool toRtl)
{
    if (toRtl) {
        double column = 0, row = 0;
        if (m_graphics.rtlCursorAt(m_draw.x, m_draw.y, column, row))
            m_rtl.setCursorAnywhere(column, row);
    } else if (m_graphics.plotterAtRtlCursor(m_rtl.cursorX(), m_rtl.cursorY(), m_draw.x, m_draw.y)) {
        m_graphics.moveTo(m_draw.x, m_draw.y);
    }
}

void HP2Interpreter::rtlRoom(double& x, double& y)
{
    // The hard clip's far sides in cursor units, taken as the cursor exchange takes them.
    x = y = 0;
    for (int corner = 0; corner < 4; ++corner) {
        double column = 0, row = 0;
        if (!m_graphics.rtlCursorAt(
                m_page.hardClip[corner & 1 ? 2 : 0], m_page.hardClip[corner & 2 ? 3 : 1], column, row)) {
            constexpr double kPerPlotterUnit = RtlRaster::kUnit / 1016.0;
            x = m_page.hardClip[2] * kPerPlotterUnit, y = m_page.hardClip[3] * kPerPlotterUnit;
            return;
        }
        x = std::max(x, column), y = std::max(y, row);
    }
}

uint32_t HP2Interpreter::patternData(size_t announced, size_t size, const uint8_t* block)
{
    if (size > 0 && !block)
        return kRange;
    m_rtl.patterns().data(block, size, announced);
    return 0;
}

void HP2Interpreter::invertBytes(uint8_t* buffer, size_t length)
{
    if (!buffer)
        return;
    size_t i = 0;
    for (; i < length && reinterpret_cast<uintptr_t>(buffer + i) % alignof(uint32_t) != 0; ++i)
        buffer[i] = uint8_t(~buffer[i]);
    for (; i + sizeof(uint32_t) <= length; i += sizeof(uint32_t)) {
        uint32_t word;
        std::memcpy(&word, buffer + i, sizeof word);
        word = ~word;
        std::memcpy(buffer + i, &word, sizeof word);
    }
    for (; i < length; ++i)
        buffer[i] = uint8_t(~buffer[i]);
}

uint32_t HP2Interpreter::escapeData(const uint8_t* data, size_t size, bool last)
{
    uint32_t status = 0;
    if (m_rtlState.dataKind == kRow) {
        if (m_rtlState.row.size() + size > kMaxRow)
            m_rtlState.rowTooLong = true;
        else
            m_rtlState.row.insert(m_rtlState.row.end(), data, data + size);
        if (last) {
            if (m_rtlState.rowTooLong)
                status = kRange;
            else {
                status |= m_rtl.rowData(m_rtlState.row.data(), m_rtlState.row.size(), m_rtlState.rowLastPlane);
                m_draw.pageBlank = m_draw.pageBlank && m_rtl.sourceWidth() == 0;
            }
            m_rtlState.row.clear();
        }
    } else if (m_rtlState.dataKind == kPrint) {
        for (size_t i = 0; i < size; ++i)
            status |= printByte(data[i]);
    } else if (m_rtlState.dataKind == kPattern) {
        status |= patternData(m_rtlState.patternAnnounced, size, data);
    } else if (m_rtlState.dataKind == kFontHeader) {
        m_characters.softFonts.downloadFontHeader(data, size, last, m_rtl.resolution());
    } else if (m_rtlState.dataKind == kCharacter) {
        m_characters.softFonts.downloadCharacterData(data, size, last);
    } else if (m_rtlState.dataKind == kConfiguration) {
        // The configuration is the first 6 or 18 bytes; any further ones are read and dropped.
        for (size_t i = 0; i < size && m_rtlState.configurationBytes < m_rtlState.configurationWanted; ++i)
            m_rtlState.configuration[m_rtlState.configurationBytes++] = data[i];
        if (last && m_rtlState.configurationWanted > 0
            && m_rtlState.configurationBytes == m_rtlState.configurationWanted)
            applyConfiguration();
    }
    if (last)
        m_rtlState.dataKind = kNoData;
    return status;
}

uint32_t HP2Interpreter::escapeFinish()
{
    m_rtlState.rasterActive = false;
    return m_rtl.end();
}

uint32_t HP2Interpreter::printByte(uint8_t byte)
{
    RtlCharacter c;
    c.code = byte;
    c.fontId = m_rtlState.fontId;
    c.selectedFont = m_rtlState.selectedFont;
    c.x = m_rtl.cursorX();
    c.y = m_rtl.cursorY();
    // The font of escape * c D, else the one escape ( X selected; neither downloaded: no glyph.
    const SoftFonts::Font* font = m_characters.softFonts.font(m_rtlState.fontId);
    if (!font)
        font = m_characters.softFonts.font(m_rtlState.selectedFont);
    if (!font)
        return m_graphics.rtlCharacter(c);
    // The cursor is in 1/7200 inch; a code the font lacks moves it on by the font's pitch.
    c.dotX = RtlRaster::kUnit / font->xResolution, c.dotY = RtlRaster::kUnit / font->yResolution;
    const auto found = font->characters.find(byte);
    if (found == font->characters.end()) {
        m_rtl.setCursor(c.x + font->pitch / 4.0 * c.dotX, c.y);
        return m_graphics.rtlCharacter(c);
    }
    const SoftFonts::Character& g = found->second;
    // Rows that were not sent are blank: only those sent are drawn.
    const size_t rowBytes = size_t(g.rowBytes());
    const int32_t sent = rowBytes
        ? static_cast<int32_t>(std::min<size_t>(size_t(g.height), (g.bits.size() + rowBytes - 1) / rowBytes))
        : 0;
    std::vector<uint8_t> rows(size_t(std::max(sent, 0)) * rowBytes, 0);
    std::copy(g.bits.begin(), g.bits.end(), rows.begin());
    c.bits = rows.data(), c.rowBytes = g.rowBytes(), c.width = g.width, c.rows = g.width > 0 ? sent : 0;
    c.left = c.x + g.left * c.dotX, c.top = c.y - g.top * c.dotY;
    uint32_t status = 0;
    if (c.rows > 0) {
        // Solid dots on the grid's squares, in the colour escape * v P gave, if any.
        const int p = std::clamp(pen(), 0, kPenCount - 1);
        if (m_rtlState.hasTextColour)
            m_graphics.penColour(p, m_rtlState.textColour[0], m_rtlState.textColour[1], m_rtlState.textColour[2]);
        const int32_t type = m_characters.labelState.fill.type;
        m_characters.labelState.fill.type = 1;
        setFillType(m_characters.labelState.fill);
        applyFills();
        m_graphics.pixelPlacement(1);
        status = m_graphics.rtlCharacter(c);
        m_graphics.pixelPlacement(m_fills.pixelPlacement);
        m_characters.labelState.fill.type = type;
        setFillType(m_characters.labelState.fill);
        applyFills();
        if (m_rtlState.hasTextColour)
            m_graphics.penColour(p, m_vectors.penRgb[p][0], m_vectors.penRgb[p][1], m_vectors.penRgb[p][2]);
        m_graphics.moveTo(m_draw.x, m_draw.y);
    } else {
        status = m_graphics.rtlCharacter(c);
    }
    m_rtl.setCursor(c.x + g.deltaX / 4.0 * c.dotX, c.y);
    return status;
}

uint32_t HP2Interpreter::strayByte(uint32_t bytes)
{
    const float v = static_cast<float>(bytes);
    return m_events ? m_events->reply(hp2host::kStrayBytes, &v, 1, nullptr) : 0;
}

void HP2Interpreter::paletteFromPens()
{
    m_rtlState.palette.setSize(uint16_t(m_draw.pens < 2 ? 2 : (m_draw.pens > 256 ? 256 : m_draw.pens)));
    for (int i = 0; i < m_rtlState.palette.count(); ++i)
        m_rtlState.palette.setEntry(i, m_vectors.penRgb[i][0], m_vectors.penRgb[i][1], m_vectors.penRgb[i][2]);
    // Colours given later in RTL are read in the pens' colour range.
    int32_t white[3], black[3];
    for (int k = 0; k < 3; ++k) {
        const float b = m_vectors.range[2 * k], w = m_vectors.range[2 * k + 1];
        black[k] = std::fabs(b) <= 32768 ? static_cast<int32_t>(b) : 0;
        white[k] = std::fabs(w) <= 32768 ? static_cast<int32_t>(w) : 255;
    }
    m_rtlState.palette.setColorRange(white[0], white[1], white[2], black[0], black[1], black[2]);
    m_rtlState.simpleColour = false;
}

uint32_t HP2Interpreter::pensFromPalette()
{
    const int size = m_rtlState.palette.count();
    uint32_t status = runCommand("NP", { static_cast<float>(size) });
    for (int i = 0; i < size && i < kPenCount; ++i)
        setPenRgb(i, m_rtlState.palette.entry(i)[0], m_rtlState.palette.entry(i)[1], m_rtlState.palette.entry(i)[2]);
    if (m_vectors.askedPen >= 0)
        status |= runCommand("SP", { static_cast<float>(m_vectors.askedPen) });
    m_graphics.selectPen(m_draw.pen < 0 ? 0 : m_draw.pen);
    applyFills();
    // The references as CR would take them: white above black, else the default range.
    int32_t range[6];
    m_rtlState.palette.givenColorRange(range);
    for (int k = 0; k < 3; ++k) {
        const bool ordered = range[k] > range[3 + k];
        m_vectors.range[2 * k] = ordered ? static_cast<float>(range[3 + k]) : 0.0f;
        m_vectors.range[2 * k + 1] = ordered ? static_cast<float>(range[k]) : 255.0f;
    }
    return status;
}
