#include "frontends/hp2/RtlRaster.h"

#include "frontends/hp2/HP2Graphics.h"
#include "frontends/hp2/HP2Interpreter.h"
#include "graphics/RasterProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Index of pixel x in a row of packed indexes of 1 to 8 bits, high bits first; an index may run
// over into the next byte of the row.
unsigned packedIndexAt(const uint8_t* row, uint32_t x, int bits)
{
    const size_t bit = size_t(x) * size_t(bits);
    const size_t at = bit >> 3;
    const int shift = int(bit & 7);
    const unsigned window = unsigned(row[at]) << 8 | (shift + bits > 8 ? row[at + 1] : 0u);
    return (window >> (16 - bits - shift)) & ((1u << bits) - 1u);
}
} // namespace

RtlRaster::RtlRaster(HP2Graphics& graphics, KernelRawBuffer* input, KernelRasterBuffer* row)
    : m_graphics(graphics), m_intake(input, row)
{
}

RtlRaster::~RtlRaster() = default;

void RtlRaster::reset()
{
    if (m_active)
        end();
    m_x = m_y = 0;
    m_unitsPerInch = 300;
    m_resolution = 300;
    m_width = m_height = 0;
    m_implied = false;
    m_destWidth = m_destHeight = 0;
    m_scaling = false;
    m_direction = 1;
    m_merge = 252;
    m_transparent = true;
}

uint8_t RtlRaster::drawMode(uint8_t merge, bool transparent)
{
    const int a = merge & 15;
    if (a == 8)
        return 0;
    if (transparent)
        return a == 12 ? 2 : 4;
    return a == 12 ? 1 : 5;
}

void RtlRaster::applyRtlDrawMode() { m_graphics.rtlDrawMode(drawMode(m_merge, m_transparent), m_merge); }

void RtlRaster::leave() { m_graphics.rtlDrawMode(0, m_merge); }

bool RtlRaster::escape(const HP2Escape& c, int value, double exact)
{
    // A signed value moves relative to the cursor (the sign was part of the value).
    const bool relative = c.hasValue && c.sign;
    auto move = [&](double& at, double by) {
        at = relative ? at + by : by;
        at = std::clamp(at, 0.0, 1e9);
    };
    if (c.group == '*' && c.letter == 'p' && (c.parameter == 'X' || c.parameter == 'Y')) {
        move(c.parameter == 'X' ? m_x : m_y, std::clamp(exact, -355000.0, 355000.0) * kUnit / m_unitsPerInch);
        return true;
    }
    if (c.group == '&' && c.letter == 'a' && (c.parameter == 'H' || c.parameter == 'V')) {
        move(c.parameter == 'H' ? m_x : m_y, std::clamp(exact, -32767.0, 32767.0) * 10.0);
        return true;
    }
    if (c.group == '*' && c.letter == 'r' && (c.parameter == 'S' || c.parameter == 'T')) {
        if (!m_active && !m_scaling)
            (c.parameter == 'S' ? m_width : m_height) = std::clamp(value, 0, 355000);
        return true;
    }
    if (c.group == '*' && c.letter == 't' && (c.parameter == 'H' || c.parameter == 'V')) {
        // Decipoints, fractions kept; a negative size counts as none.
        if (!m_scaling)
            (c.parameter == 'H' ? m_destWidth : m_destHeight) = std::clamp(exact, 0.0, 1e9);
        return true;
    }
    if (c.group == '*' && c.letter == 't' && c.parameter == 'R') {
        // 0 takes the device's.
        if (!m_active)
            m_resolution = value == 0 ? m_deviceResolution : (value < 0 || value > 32767 ? 32767 : value);
        return true;
    }
    if ((c.group == '*' && c.letter == 'l' && c.parameter == 'O') || (c.group == '*' && c.letter == 'v' && c.parameter == 'N')) {
        if (c.letter == 'l' && value >= 0 && value <= 255)
            m_merge = uint8_t(value);
        else if (c.letter == 'v')
            m_transparent = value <= 0;
        applyRtlDrawMode();
        return true;
    }
    if (c.group == '*' && c.letter == 'c' && (c.parameter == 'G' || c.parameter == 'Q')) {
        if (c.parameter == 'G' && value >= 0 && value <= 32767)
            m_patterns.select(value);
        else if (c.parameter == 'Q')
            m_patterns.remove(value);
        return true;
    }
    if (c.group == '*' && c.letter == 'b' && c.parameter == 'L') {
        if (!m_active && (value == 0 || value == 1))
            m_direction = value == 0 ? 1 : -1;
        return true;
    }
    if (c.group == '*' && c.letter == 'b' && c.parameter == 'Y') {
        const int rows = std::clamp(value, -32767, 32767);
        if (m_active)
            skipRows(rows);
        else
            m_y = std::clamp(m_y + m_direction * rows * kUnit / m_resolution, 0.0, 1e9);
        return true;
    }
    return false;
}

uint32_t RtlRaster::skipRows(int32_t rows)
{
    if (!m_active || m_scaling) // the rows of a scaled raster are all its own
        return 0;
    rows = std::clamp(rows, -32767, 32767);
    if (rows > 0)
        return m_intake.blankRows(uint32_t(rows), *this);
    if (rows < 0)
        return stepBack(-rows);
    return 0;
}

void RtlRaster::inkTable(const HP2Interpreter& p)
{
    auto dark = [](int r, int g, int b) { return (30 * r + 59 * g + 11 * b) / 100 < 128; };
    auto cmy = [this](int i, int r, int g, int b) {
        m_cmy[i][0] = uint8_t(255 - std::clamp(r, 0, 255));
        m_cmy[i][1] = uint8_t(255 - std::clamp(g, 0, 255));
        m_cmy[i][2] = uint8_t(255 - std::clamp(b, 0, 255));
    };
    for (int i = 0; i < 256; ++i) {
        const HP2Interpreter::PaletteEntry e = p.paletteEntry(i);
        m_ink[i] = dark(e.c[0], e.c[1], e.c[2]) ? 1 : 0;
        cmy(i, e.c[0], e.c[1], e.c[2]);
    }
    if (m_direct) // index bits are red, green and blue
        for (int i = 0; i < 8; ++i) {
            m_ink[i] = dark(i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 0) ? 1 : 0;
            cmy(i, i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 0);
        }
}

bool RtlRaster::blackAndWhite(int planes, int bits) const
{
    if (bits == 24)
        return false;
    const int indexes = bits == 1 ? 1 << std::min(planes, 8) : 1 << std::min(bits, 8);
    for (int i = 0; i < indexes; ++i) {
        const uint8_t* c = m_cmy[i];
        if (!(c[0] == c[1] && c[1] == c[2] && (c[0] == 0 || c[0] == 255)))
            return false;
    }
    return true;
}

int32_t RtlRaster::impliedWidthFor(double x, double roomX, int32_t resolution)
{
    const double pixels = (roomX - x) * resolution / kUnit;
    if (!(pixels > 0))
        return 0;
    return int32_t(std::min(std::ceil(pixels - 1e-9), 355000.0));
}

uint32_t RtlRaster::begin(int mode, const HP2Interpreter& colours, int method, double roomX, double roomY,
    bool impliedWidth)
{
    if (m_active)
        return 0;
    m_active = true;
    if (mode == 0 || mode == 2)
        m_x = 0;
    // Scaling needs the width the job gave; an implied one does not scale.
    m_scaling = (mode == 2 || mode == 3) && m_width > 0 && m_height > 0;
    m_implied = impliedWidth && m_width == 0;
    if (m_implied)
        m_width = impliedWidthFor(m_x, roomX, m_resolution);
    method = rasterMethod(method);
    m_columnUnits = m_rowUnits = kUnit / m_resolution;
    if (m_scaling) {
        // A pixel's size: the destination over the source; one size given serves both ways;
        // none fits the raster into the room left on the page.
        const double across = m_destWidth > 0 ? m_destWidth * 10.0 / m_width : 0;
        const double down = m_destHeight > 0 ? m_destHeight * 10.0 / m_height : 0;
        if (across > 0 || down > 0) {
            m_columnUnits = across > 0 ? across : down;
            m_rowUnits = down > 0 ? down : across;
        } else {
            const double fit = std::min(std::max(roomY - m_y, 0.0) / m_height, std::max(roomX - m_x, 0.0) / m_width);
            if (fit > 0)
                m_columnUnits = m_rowUnits = fit;
        }
    }
    int planes = 1, bits = 1;
    m_direct = false;
    if (colours.simpleColour()) {
        planes = colours.paletteSize() >= 16 ? 4 : (colours.paletteSize() >= 8 ? 3 : 1);
    } else {
        switch (colours.encoding()) {
        case 0:
            planes = colours.bitsPerIndex();
            break;
        case 2:
            planes = 3;
            m_direct = true;
            break;
        case 3:
            bits = 24;
            break;
        default:
            bits = colours.bitsPerIndex();
            break;
        }
    }
    inkTable(colours);
    const Palette& palette = colours.palette();
    m_graphics.rtlPatternOption(151, palette.hasColor(), 0);
    m_processor = m_graphics.rasterProcessor();
    m_imageOption = colours.rasterImageOption();
    // Colour rasters keep their colours on colour pages. Elsewhere a black-and-white palette of
    // one plane gives its ink bit by bit; other rasters become grey ink, halftoned here unless
    // the raster is scaled or the host takes contone images (24-bit rows always go on in
    // contone), by luminance where there is no raster processor.
    const bool contone = bits == 24 || (m_scaling && !m_direct) || colours.ditherAtInterpretation() == 0;
    // An indexed palette of greys only, some between black and white, goes on as grey ink in
    // contone, colour page or not.
    const bool greyIndexes = !colours.simpleColour() && !m_direct && bits <= 8 && palette.classify() == 2;
    m_colour = colours.colourMode() == 2 && !blackAndWhite(planes, bits) && !(contone && greyIndexes);
    m_outPlanes = 1;
    m_fallbackHeight = std::max(colours.plotSizeLength(), 0);
    m_plotRendering = colours.colourPlotRendering() != 0;
    // Halftoning here takes the raster processor's threshold matrices; a page without them (a
    // contone RGB page) takes the colours as they are.
    uint8_t matrices = 0;
    uint16_t matrixHeight = 0, matrixWidth = 0;
    if (m_processor)
        m_processor->matrixGeometry(matrices, matrixHeight, matrixWidth, m_processor->mode());
    const bool screens = m_processor && matrices > 0 && matrixHeight > 0 && matrixWidth > 0;
    if (m_colour && colours.simpleColour() && planes >= 3 && m_processor) {
        // Three planes are red, green, blue (or, with white first, their complements); four are
        // black, cyan, magenta, yellow: black folded into the others on a three-ink device.
        if (planes == 3) {
            m_convert = colours.paletteEntry(0).c[0] == 255 ? Convert::CopyPlanes : Convert::InvertPlanes;
            m_pixelType = 3, m_outPlanes = 3;
        } else if (m_processor->mode() == RasterProcessor::Cmy) {
            m_convert = Convert::FoldBlack, m_pixelType = 3, m_outPlanes = 3;
        } else {
            m_convert = Convert::ReorderPlanes, m_pixelType = 4, m_outPlanes = 4;
        }
        m_graphics.rtlPatternOption(150, 1, 0);
    } else if (m_colour && m_direct && m_processor) {
        // Red, green and blue bits: their complements are the C, M, Y planes.
        m_convert = Convert::InvertPlanes, m_pixelType = 3, m_outPlanes = 3;
    } else if (m_colour && !contone && bits <= 8 && screens) {
        // Indexes halftoned here: on a three-ink page the eight colours of the default palette
        // are the index bits themselves, any other palette is screened index by index; a
        // four-ink page takes the same C, M, Y planes and an empty black one.
        const bool threeInks = m_processor->mode() == RasterProcessor::Cmy;
        if (bits > 1 || planes == 1)
            m_convert = Convert::PackedCmy;
        else
            m_convert = threeInks && palette.isDefaultRgb8() ? Convert::InvertPlanes : Convert::IndexedCmy;
        m_pixelType = threeInks ? 3 : 4, m_outPlanes = threeInks ? 3 : 4;
    } else if (m_colour) {
        m_convert = Convert::ColourAmounts, m_pixelType = 0, m_outPlanes = 3;
    } else if (planes == 1 && bits == 1 && palette.classify() == 0) {
        m_convert = Convert::Bilevel, m_pixelType = 2;
        m_inversion = palette.planeInversion(0);
        m_graphics.rtlPatternOption(150, 1, 0);
    } else if (!m_processor) {
        m_convert = Convert::Luminance, m_pixelType = 2;
    } else {
        m_convert = Convert::Grey;
        m_pixelType = contone ? 1 : 2;
    }
    if (m_processor) {
        if (!m_table)
            m_table = std::make_unique<ColourTable>();
        palette.toColourTable(*m_table);
        for (int i = 0; i < 256; ++i) {
            uint8_t* rgb = m_table->bytes + 3 * i;
            if (m_direct || i >= palette.count()) {
                // Index bits are red, green and blue; past the palette, the ink table's colours.
                for (int k = 0; k < 3; ++k)
                    rgb[k] = uint8_t(255 - m_cmy[i][k]);
                m_table->bytes[768 + i] = Palette::greyOf(rgb[0], rgb[1], rgb[2]);
            }
        }
    }
    m_originX = m_x;
    m_originY = m_y;
    m_rowsDone = 0;
    m_rowsBefore = 0;
    m_bandFirst = 0;
    m_bandRowsHeld = 0;
    m_firstBand = true;
    m_planes = planes;
    m_bits = bits;
    layOut();
    return m_intake.start(uint32_t(m_width), planes, bits, method);
}

void RtlRaster::layOut()
{
    // Bytes per row of one plane: a byte per pixel for 8-bit planes, a bit for one-bit ones.
    const bool oneBit = m_pixelType >= 2;
    m_outBytes = oneBit ? (size_t(m_width) + 7) / 8 : size_t(m_width);
    const size_t rowBytes = size_t(m_outPlanes) * m_outBytes;
    bool shortBand = false;
    const int32_t rowsLeft = m_height > 0 ? std::max(m_height - m_rowsBefore, 1) : 0;
    // Colour plot rendering takes one-bit ink a byte a pixel: its bands hold that many rows.
    const size_t budgetRow = m_plotRendering && m_pixelType == 2 ? size_t(m_width) : m_outBytes;
    m_bandRowsMax = bandRows(m_graphics.rtlBandBudget(), budgetRow, oneBit, rowsLeft, shortBand);
    if (shortBand)
        m_graphics.rtlPatternOption(160, 0, 0);
    m_band.assign(rowBytes * size_t(m_bandRowsMax), 0);
}

uint32_t RtlRaster::changeWidth(int32_t width)
{
    uint32_t status = flush();
    m_originY = std::clamp(m_originY + m_direction * m_rowsDone * m_rowUnits, 0.0, 1e9);
    m_rowsBefore += m_rowsDone;
    m_rowsDone = 0;
    m_bandFirst = 0;
    m_firstBand = true;
    m_width = width;
    layOut();
    status |= m_intake.start(uint32_t(m_width), m_planes, m_bits, m_intake.method());
    return status;
}

int32_t RtlRaster::bandRows(int64_t budget, size_t rowBytes, bool oneBit, int32_t rowsLeft, bool& shortBand)
{
    shortBand = false;
    if (rowBytes == 0 || budget <= 0)
        return 0;
    int64_t rows = std::min<int64_t>(budget / int64_t(rowBytes), rowsLeft > 0 ? rowsLeft : kBandRows);
    if (rows >= 8) {
        if (oneBit)
            rows -= rows % 8;
    } else if (rows >= 1) {
        if (8 * int64_t(rowBytes) <= budget)
            rows = 8;
        else
            shortBand = true;
    }
    return int32_t(rows);
}

uint32_t RtlRaster::rowData(const uint8_t* data, size_t size, bool lastPlane)
{
    if (!m_active)
        return 0;
    const int method = m_intake.method();
    if (m_implied && (method == 6 || method == 7 || method == 8) && data && size >= 4) {
        const int64_t width = int64_t(data[0]) << 24 | int64_t(data[1]) << 16 | int64_t(data[2]) << 8 | data[3];
        data += 4, size -= 4;
        if (width != m_width && width > 0 && width <= 355000)
            if (const uint32_t status = changeWidth(int32_t(width)))
                return status;
    }
    if (m_width == 0) {
        // Nothing to draw: a row only moves the cursor.
        if (lastPlane)
            m_y = std::clamp(m_y + m_direction * m_rowUnits, 0.0, 1e9);
        return 0;
    }
    return m_intake.transfer(data, size, lastPlane, *this);
}

uint32_t RtlRaster::row(const uint8_t* const* planes, int planeCount)
{
    if (m_outBytes == 0)
        return 0;
    if (m_height > 0 && m_rowsBefore + m_rowsDone >= m_height)
        return 0; // rows beyond the announced height are not drawn
    if (m_bandRowsMax == 0) {
        ++m_rowsDone; // no band: a row wider than the budget is not drawn
        return 0;
    }
    uint8_t* out = m_band.data() + size_t(m_bandRowsHeld) * m_outBytes;
    const uint32_t width = uint32_t(m_width);
    const int bits = m_intake.bitsPerPixel();
    if (m_convert == Convert::Grey || (m_convert == Convert::Bilevel && m_processor && !(bits == 1 && planeCount == 1))) {
        greyRow(planes, planeCount, bits, out);
    } else if (m_convert >= Convert::CopyPlanes && (bits == 1 || m_convert == Convert::PackedCmy)) {
        planesRow(planes, planeCount, out);
    } else if (m_convert == Convert::ColourAmounts && bits == 1 && m_processor && m_table) {
        // Index bit k from plane k, the planes one after another; each index's C, M, Y amounts.
        const size_t rowBytes = m_intake.rowBytes();
        m_scratch.resize(rowBytes * size_t(planeCount));
        for (int k = 0; k < planeCount; ++k)
            std::memcpy(m_scratch.data() + size_t(k) * rowBytes, planes[k], rowBytes);
        RasterBand src, dst;
        src.width = dst.width = width;
        src.rows = dst.rows = 1;
        src.bytesPerRow = uint32_t(rowBytes);
        src.planes[0] = m_scratch.data();
        dst.bytesPerRow = uint32_t(m_outBytes);
        for (int k = 0; k < 3; ++k)
            dst.planes[k] = out + size_t(k) * m_outBytes * size_t(m_bandRowsMax);
        m_processor->indexedPlanesToCmy8(*m_table, uint8_t(std::min(planeCount, 8)), src, dst);
    } else if (m_convert == Convert::ColourAmounts) {
        const size_t plane = m_outBytes * size_t(m_bandRowsMax);
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* c;
            uint8_t direct[3];
            if (bits == 24) {
                const uint8_t* p = planes[0] + 3 * size_t(x);
                for (int k = 0; k < 3; ++k)
                    direct[k] = uint8_t(255 - p[k]);
                c = direct;
            } else if (bits == 1) {
                int index = 0;
                for (int k = 0; k < planeCount; ++k)
                    index |= ((planes[k][x >> 3] >> (7 - (x & 7))) & 1) << k;
                c = m_cmy[index & 255];
            } else {
                c = m_cmy[packedIndexAt(planes[0], x, bits)];
            }
            for (int k = 0; k < 3; ++k)
                out[size_t(k) * plane + x] = c[k];
        }
    } else if (bits == 1 && planeCount == 1) {
        // Black under 0 and white under 1 complements the rows, the opposite copies them; a
        // palette of one colour under both indexes inks all or nothing.
        const int inversion = m_convert == Convert::Bilevel ? m_inversion : 0;
        const uint8_t zero = inversion & 0x80 ? 0xFF : (inversion & 0x40 ? 0 : (m_ink[0] ? 0xFF : 0));
        const uint8_t one = inversion & 0x80 ? 0 : (inversion & 0x40 ? 0xFF : (m_ink[1] ? 0xFF : 0));
        for (size_t i = 0; i < m_outBytes; ++i)
            out[i] = uint8_t((planes[0][i] & one) | (~planes[0][i] & zero));
    } else {
        std::memset(out, 0, m_outBytes);
        for (uint32_t x = 0; x < width; ++x) {
            bool ink;
            if (bits == 24) {
                const uint8_t* p = planes[0] + 3 * size_t(x);
                ink = (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100 < 128;
            } else if (bits == 1) {
                int index = 0;
                for (int k = 0; k < planeCount; ++k)
                    index |= ((planes[k][x >> 3] >> (7 - (x & 7))) & 1) << k;
                ink = m_ink[index & 255];
            } else {
                ink = m_ink[packedIndexAt(planes[0], x, bits)];
            }
            if (ink)
                out[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    // Padding pixels of the last byte carry no ink.
    if ((width & 7) && m_pixelType >= 2)
        for (int k = 0; k < m_outPlanes; ++k)
            out[size_t(k) * m_outBytes * size_t(m_bandRowsMax) + m_outBytes - 1] &= uint8_t(0xFF00 >> (width & 7));
    ++m_rowsDone;
    if (++m_bandRowsHeld == m_bandRowsMax)
        return flush();
    return 0;
}

void RtlRaster::greyRow(const uint8_t* const* planes, int planeCount, int bits, uint8_t* out)
{
    RasterBand src, dst;
    src.width = dst.width = uint32_t(m_width);
    src.rows = 1;
    // The halftone phase follows the raster's rows.
    dst.yOffset = uint32_t(m_rowsDone);
    dst.bytesPerRow = uint32_t(m_outBytes);
    dst.planes[0] = out;
    const bool halftoned = m_pixelType == 2;
    const size_t rowBytes = m_intake.rowBytes();
    if (bits == 24) {
        src.planes[0] = const_cast<uint8_t*>(planes[0]);
        src.bytesPerRow = uint32_t(rowBytes);
        halftoned ? m_processor->halftoneRgbToGrey1(8, 0, src, dst) : m_processor->interleavedToGrey8Lsb(24, src, dst);
    } else if (bits == 1) {
        // Index bit k from plane k: the planes of the row one after another.
        m_scratch.resize(rowBytes * size_t(planeCount));
        for (int k = 0; k < planeCount; ++k)
            std::memcpy(m_scratch.data() + size_t(k) * rowBytes, planes[k], rowBytes);
        src.planes[0] = m_scratch.data();
        src.bytesPerRow = uint32_t(rowBytes);
        const auto n = uint8_t(std::min(planeCount, 8));
        halftoned ? m_processor->indexedPlanesToGrey1(*m_table, n, src, dst) : m_processor->indexedPlanesToGrey8(*m_table, n, src, dst);
    } else {
        src.planes[0] = const_cast<uint8_t*>(planes[0]);
        src.bytesPerRow = uint32_t(rowBytes);
        const uint8_t kernelBits = kernelIndexes(planes[0], bits, src);
        halftoned ? m_processor->packedIndexToGrey1(*m_table, kernelBits, src, dst)
                  : m_processor->packedIndexToGrey8(*m_table, kernelBits, src, dst);
    }
}

uint8_t RtlRaster::kernelIndexes(const uint8_t* row, int bits, RasterBand& src)
{
    if (bits == 1 || bits == 2 || bits == 4 || bits == 8)
        return uint8_t(bits);
    // Index sizes the kernels do not read (3, 5, 6, 7 bits) as a byte each.
    m_indexes.resize(size_t(m_width));
    for (uint32_t x = 0; x < uint32_t(m_width); ++x)
        m_indexes[x] = uint8_t(packedIndexAt(row, x, bits));
    src.planes[0] = m_indexes.data();
    src.bytesPerRow = uint32_t(m_width);
    return 8;
}

void RtlRaster::planesRow(const uint8_t* const* planes, int planeCount, uint8_t* out)
{
    const size_t rowBytes = m_intake.rowBytes();
    m_scratch.resize(rowBytes * size_t(planeCount));
    for (int k = 0; k < planeCount; ++k)
        std::memcpy(m_scratch.data() + size_t(k) * rowBytes, planes[k], rowBytes);
    RasterBand src, dst;
    src.width = dst.width = uint32_t(m_width);
    src.rows = 1;
    src.bytesPerRow = uint32_t(rowBytes);
    src.planes[0] = m_scratch.data();
    dst.bytesPerRow = uint32_t(m_outBytes);
    for (int k = 0; k < m_outPlanes; ++k) {
        dst.planes[k] = out + size_t(k) * m_outBytes * size_t(m_bandRowsMax);
        std::memset(dst.planes[k], 0, m_outBytes);
    }
    const auto n = uint8_t(planeCount);
    switch (m_convert) {
    case Convert::CopyPlanes: m_processor->copyBitPlanes(n, src, dst); break;
    case Convert::InvertPlanes: m_processor->invertRgbBitPlanes(n, src, dst); break;
    case Convert::FoldBlack: m_processor->foldBlackBitPlanes(n, src, dst); break;
    case Convert::IndexedCmy:
        // The halftone phase follows the raster's rows.
        dst.yOffset = uint32_t(m_rowsDone);
        m_processor->indexedPlanesToCmy1(*m_table, n, src, dst);
        break;
    case Convert::PackedCmy: {
        dst.yOffset = uint32_t(m_rowsDone);
        const uint8_t kernelBits = kernelIndexes(planes[0], m_intake.bitsPerPixel(), src);
        m_processor->packedIndexToCmy1(*m_table, kernelBits, src, dst);
        break;
    }
    default: m_processor->reorderBitPlanes(n, src, dst); break;
    }
}

uint32_t RtlRaster::stepBack(int32_t rows)
{
    const uint32_t status = flush();
    // Under delta-row compression the seed row starts again from zeros.
    m_intake.blankRows(0, *this);
    m_bandFirst = std::max(m_bandFirst - rows, 0);
    m_rowsDone = m_bandFirst;
    return status;
}

uint32_t RtlRaster::flush()
{
    if (m_bandRowsHeld == 0)
        return 0;
    RtlBand band;
    band.x = m_originX;
    band.y = m_originY;
    band.resolution = m_resolution;
    band.columnUnits = m_columnUnits;
    band.rowUnits = m_rowUnits;
    band.sourceWidth = m_width;
    band.placedHeight = m_height > 0 ? std::max(m_height - m_rowsBefore, 0) : m_fallbackHeight;
    band.firstRow = m_bandFirst;
    band.rows = m_bandRowsHeld;
    band.bytesPerRow = int32_t(m_outBytes);
    band.bits = m_band.data();
    band.first = m_firstBand;
    const int planes = m_outPlanes;
    band.pixelType = m_pixelType;
    // Colour planes close up to the rows held.
    const size_t held = m_outBytes * size_t(m_bandRowsHeld);
    for (int k = 1; k < planes; ++k)
        std::memmove(m_band.data() + size_t(k) * held, m_band.data() + size_t(k) * m_outBytes * size_t(m_bandRowsMax), held);
    if (m_direction < 0) {
        // Upward rows: the band is turned upside down, its last row at the top. With the
        // raster's height known the image is placed once, its last row at the cursor, and each
        // band fills its rows from the bottom up; without it each band is an image of its own
        // (the image's top is not known before its last row).
        for (int k = 0; k < planes; ++k) {
            const auto plane = m_band.begin() + ptrdiff_t(size_t(k) * held);
            for (int32_t a = 0, b = m_bandRowsHeld - 1; a < b; ++a, --b)
                std::swap_ranges(plane + ptrdiff_t(size_t(a) * m_outBytes), plane + ptrdiff_t(size_t(a + 1) * m_outBytes),
                    plane + ptrdiff_t(size_t(b) * m_outBytes));
        }
        if (m_height > 0) {
            const int32_t height = std::max(m_height - m_rowsBefore, m_bandFirst + m_bandRowsHeld);
            band.placedHeight = height;
            band.firstRow = height - (m_bandFirst + m_bandRowsHeld);
            band.y = m_originY - (height - 1) * m_rowUnits;
        } else {
            band.first = true;
            band.placedHeight = m_bandRowsHeld;
            band.firstRow = 0;
            band.y = m_originY - (m_bandFirst + m_bandRowsHeld - 1) * m_rowUnits;
        }
    }
    if (band.first && m_firstBand && m_imageOption)
        m_graphics.rtlPatternOption(125, 1, 0);
    m_firstBand = false;
    m_bandFirst += m_bandRowsHeld;
    m_bandRowsHeld = 0;
    return m_graphics.rasterBand(band);
}

uint32_t RtlRaster::end()
{
    if (!m_active)
        return 0;
    const uint32_t status = flush();
    m_intake.end();
    m_active = false;
    // The cursor moves past the rows received (up the page for upward rows), as tall as drawn.
    m_y = std::clamp(m_originY + m_direction * m_rowsDone * m_rowUnits, 0.0, 1e9);
    m_scaling = false;
    if (m_implied)
        m_width = 0; // the job gave no width
    m_implied = false;
    return status;
}
