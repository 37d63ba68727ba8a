/*
 * Turns 8-bit bands into 1-bit dots by comparing pixels with a tiled threshold matrix, inside a
 * window that may be narrower than the bands. setUp fixes the window before the first band; for
 * each band locate then cuts it to the window and addresses the output, addressInput8 addresses
 * the input and processLines8 sets the bits. m_currentLine, the next window line due, links the
 * bands: they must come top to bottom without gaps, each spanning the full window width.
 */
#include "halftone/HalftonerBase.h"

#include "framework/Parameter.h"

#include <algorithm>
#include <cstring>

namespace {

// Value i of a named parameter; a missing parameter leaves the holder empty and reading it throws
// BasicError_OutOfRange.
int32_t integerOf(IParameterSet& set, const char* name, uint32_t i)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    set.GetParameter(name, p);
    return p->GetInteger(i);
}

} // namespace

int HalftonerBase::clearOutput(IRasterBuffer& output)
{
    if (output.GetBitsPerComponent() != 1)
        return 0;
    if (output.GetData() && output.GetLength() > 0)
        std::memset(output.GetData(), 0, static_cast<size_t>(output.GetLength()));
    return 1;
}

int HalftonerBase::setUp(IParameterSet& parameters, IRasterBuffer& band)
{
    const int planes = band.GetComponents();
    if (planes < 1 || planes > m_maxInks)
        return 0;
    m_planes = static_cast<uint8_t>(planes);
    m_format = static_cast<uint8_t>(band.GetFormatCode());
    m_bitsPerPixel = static_cast<uint8_t>(band.GetBitsPerComponent());
    m_originLine = integerOf(parameters, "InputSpaceOriginInDeviceSpace", 0);
    m_originPixel = integerOf(parameters, "InputSpaceOriginInDeviceSpace", 1);
    m_userWindow = static_cast<uint8_t>(integerOf(parameters, "UserDefinedDestinationWindow", 0));
    if (m_userWindow != 0) {
        m_top = integerOf(parameters, "DestinationWindow_TLP", 0);
        m_left = integerOf(parameters, "DestinationWindow_TLP", 1);
        m_bottom = integerOf(parameters, "DestinationWindow_BRP", 0);
        m_right = integerOf(parameters, "DestinationWindow_BRP", 1);
        // Both corners belong to the window: left 0 and right 48000 make 48001 pixels. Formed in
        // 64 bits because two corners can lie further apart than an int32_t holds.
        const int64_t width = static_cast<int64_t>(m_right) - m_left + 1;
        if (width < 1 || width > INT32_MAX)
            return 0;
        m_windowWidth = static_cast<int32_t>(width);
    } else {
        // Without a user window the first band gives top, left and width: origin pixel 10, x 5 and
        // 100 pixels make columns 15 to 114, which later bands must cover too.
        int x = 0, y = 0;
        band.GetPosition(&x, &y);
        m_top = m_originLine + y;
        m_left = m_originPixel + x;
        m_windowWidth = band.GetPixelsPerLine();
        if (m_windowWidth < 1)
            return 0;
        m_right = m_left + m_windowWidth - 1;
    }
    m_currentLine = m_top;
    return 1;
}

HalftonerBase::Located HalftonerBase::locate(IRasterBuffer& band, IRasterBuffer& output, Addressing& a)
{
    if (band.GetBitsPerComponent() != m_bitsPerPixel || band.GetFormatCode() != m_format
        || band.GetComponents() != m_planes)
        return Located::Refused;
    int x = 0, y = 0;
    band.GetPosition(&x, &y);
    const int64_t firstLine = static_cast<int64_t>(y) + m_originLine;
    const int64_t firstPixel = static_cast<int64_t>(x) + m_originPixel;
    const int64_t lastLine = firstLine + band.GetLines() - 1;
    const int64_t lastPixel = firstPixel + band.GetPixelsPerLine() - 1;
    const int64_t from = std::max<int64_t>(firstLine, m_currentLine), to = std::min<int64_t>(lastLine, m_bottom);
    const int64_t lo = std::max<int64_t>(firstPixel, m_left), hi = std::min<int64_t>(lastPixel, m_right);
    if (from > to || lo > hi)
        return Located::Outside;
    // Starting below the line due would leave a gap in the page, and a band without all window
    // columns would be read past the end of its lines.
    if (from > m_currentLine || hi - lo + 1 < m_windowWidth)
        return Located::Refused;
    m_pixelOffset = static_cast<int32_t>(lo - firstPixel);
    m_firstLineInBand = static_cast<int32_t>(from - firstLine);
    m_lineCount = static_cast<int32_t>(to - from + 1);
    m_firstWord = m_pixelOffset >> 5;
    m_firstBit = m_pixelOffset - (m_firstWord << 5);
    const int32_t e = m_pixelOffset + m_windowWidth - 1;
    m_lastWord = e >> 5;
    m_lastBit = e - (m_lastWord << 5);
    // The output must hold every produced line and the window's last word in each plane.
    uint8_t* data = output.GetData();
    // The planes follow one another within each output line: 64 bytes for 4 planes are 16 words a
    // line and 4 a plane, room for 128 pixels.
    const int64_t outBytes = output.GetBytesPerLine();
    const int64_t planeWords = outBytes / m_planes / 4;
    if (!data || output.GetLines() < m_firstLineInBand + m_lineCount || planeWords <= m_lastWord
        || static_cast<int64_t>(output.GetLength()) < outBytes * output.GetLines())
        return Located::Refused;
    a.outLineWords = outBytes / 4;
    auto* base = reinterpret_cast<uint32_t*>(data) + m_firstLineInBand * a.outLineWords;
    for (int k = 0; k < m_planes; ++k)
        a.out[k] = base + k * planeWords;
    return Located::Inside;
}

// Needs locate to have run for this band, as m_firstLineInBand comes from there. Organisation 1
// interleaves the planes by pixel, 2 by line, and 3 stores whole planes in turn. A line or buffer
// too short for the band also gives false.
bool HalftonerBase::addressInput8(IRasterBuffer& band, int organisation, Addressing& a)
{
    uint8_t* data = band.GetData();
    const int64_t bpl = band.GetBytesPerLine(), lines = band.GetLines(), ppl = band.GetPixelsPerLine();
    if (!data)
        return false;
    int64_t planeStep = 0;
    switch (organisation) {
    case 1:
        m_stride = m_planes;
        a.inLineStep = bpl;
        planeStep = 1;
        if (bpl < ppl * m_planes)
            return false;
        break;
    case 2:
        m_stride = 1;
        a.inLineStep = bpl;
        planeStep = bpl / m_planes;
        if (planeStep < ppl)
            return false;
        break;
    case 3:
        m_stride = 1;
        a.inLineStep = bpl / m_planes;
        planeStep = a.inLineStep * lines;
        if (a.inLineStep < ppl)
            return false;
        break;
    default: return false;
    }
    if (static_cast<int64_t>(band.GetLength()) < bpl * lines)
        return false;
    const uint8_t* first = data + m_firstLineInBand * a.inLineStep;
    for (int k = 0; k < m_planes; ++k)
        a.in[k] = first + k * planeStep;
    return true;
}

// Keeps the matrix pointers without copying, so the matrices must stay alive while bands are
// processed. The inking arguments are ignored, and mode 0 is refused.
int MaskBasedHalftoner::initialise(int mode, const uint16_t* const*, uint8_t, uint16_t, const uint8_t* const* matrices,
    uint8_t matrixInks, uint16_t matrixHeight, uint16_t matrixWidth)
{
    m_maxInks = MaxPlanes;
    m_matrices = matrices;
    if (!matrices)
        return 0;
    for (int k = 0; k < std::min<int>(matrixInks, MaxPlanes); ++k)
        if (!matrices[k])
            return 0;
    m_matrixInks = matrixInks;
    m_matrixHeight = matrixHeight;
    m_matrixWidth = matrixWidth;
    m_mode = mode;
    return mode != 0 ? 1 : 0;
}

int MaskBasedHalftoner::setUp(IParameterSet& parameters, IRasterBuffer& band)
{
    // Every plane needs its own matrix, and an empty matrix tiles nothing.
    if (band.GetComponents() > m_matrixInks || m_matrixHeight == 0 || m_matrixWidth == 0)
        return 0;
    return HalftonerBase::setUp(parameters, band);
}

int MaskBasedHalftoner::processBand(IRasterBuffer& band, IRasterBuffer& output)
{
    Addressing a;
    const Located where = locate(band, output, a);
    if (where == Located::Outside)
        return clearOutput(output);
    if (where == Located::Refused || band.GetBitsPerComponent() != 8)
        return 0;
    // setBit only turns bits on, so the raster must start at 0; this also blanks whatever lies
    // outside the window. locate has checked the buffer's length.
    std::memset(output.GetData(), 0, static_cast<size_t>(output.GetBytesPerLine()) * output.GetLines());
    if (!addressInput8(band, band.GetOrganisation(), a))
        return 0;
    processLines8(a);
    return 1;
}

void MaskBasedHalftoner::processLines8(Addressing& a)
{
    for (int32_t n = 0; n < m_lineCount; ++n) {
        // The row runs on across bands and restarts only in reset: with 128 matrix rows, a band
        // that follows 100 produced lines begins at row 100.
        const uint32_t row = m_rowCounter % m_matrixHeight;
        for (int j = 0; j < m_planes; ++j) {
            const uint8_t* m = m_matrices[j] + static_cast<size_t>(row) * m_matrixWidth;
            const uint8_t* p = a.in[j] + static_cast<int64_t>(m_pixelOffset) * m_stride;
            uint32_t col = 0;
            for (int32_t k = 0; k < m_windowWidth; ++k, p += m_stride) {
                // A dot needs a value above the threshold: 128 against 127 sets it, 127 against
                // 127 does not, so value 0 never does.
                if (m[col] < *p)
                    setBit(a.out[j], outputBit(k));
                if (++col == m_matrixWidth)
                    col = 0;
            }
            a.in[j] += a.inLineStep;
            a.out[j] += a.outLineWords;
        }
        ++m_rowCounter;
        ++m_currentLine;
    }
}
