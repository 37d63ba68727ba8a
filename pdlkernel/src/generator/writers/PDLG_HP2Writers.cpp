/*
 * Turns page geometry and image strips into HP-GL/2 commands with HP RTL raster data between them.
 * preparePage sets the unit scale that beginPage multiplies by, so it has to run first; the page
 * sizes then wait in the command writer until an image triggers the job header. beginImage places
 * the pen and opens the raster, writeLines compresses each plane row into a scratch area and sends
 * it, and endImage closes the raster and drops the codecs. Codecs live across the strips of an
 * image, while the announced compression code lives across images. Results are 0 for success, and
 * several are OR-ed together, so a combined value may mix codes.
 */
#include "generator/writers/PDLG_HP2Writers.h"

#include "component/BufStream.h"
#include "component/C_QZ_Compressor.h"
#include "framework/IParameterSet.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "generator/writers/ReadOnlyBuf.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <streambuf>
#include <vector>

namespace {

constexpr char ESC = 0x1B;

std::string esc(const std::string& text) { return std::string(1, ESC) + text; }

// Output into a fixed area; a write past its end fails the stream.
struct FixedBuf : std::streambuf {
    // The base class gets just this put area and overflow is not overridden, so the default
    // reports end of file once the area is full. The memory belongs to the caller and must outlive
    // the buffer.
    FixedBuf(uint8_t* data, size_t size)
    {
        char* p = reinterpret_cast<char*>(data);
        setp(p, p + size);
    }
    size_t used() const { return static_cast<size_t>(pptr() - pbase()); }
};

// Codec results become the writer's own result codes; 256 is also what writeBytes returns without
// an output buffer. Results not listed end up as 10.
uint32_t mapCodecResult(int r)
{
    switch (r) {
    case qz::kCodecOk: return 0;
    case qz::kCodecOutputFailed: return 256;
    case qz::kCodecInputFailed: return 512;
    case qz::kCodecNoMemory: return 1;
    case qz::kCodecInvalid: return 32;
    case qz::kCodecWrongState: return 64;
    default: return 10;
    }
}

// Compression code to HP RTL method number: code 8 becomes 3 and is sent as *b3M. Adaptive (9)
// would fall to 0 here, so setRasterCompression returns before asking.
int announcedMethod(int code)
{
    switch (code) {
    case 4: return 2;
    case 8: return 3;
    case 10: return 44;
    default: return 0;
    }
}

} // namespace

// A value too long for the 64 characters gives "0.00000": 1e60 would need 61 digits, the point and
// five decimals, 67 in all.
std::string hp2Fixed(double value)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("0.00000");
}

std::string hp2Integer(long value)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room and its error code is not checked.
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

long hp2Round(double value)
{
    const double r = std::round(value);
    // Written as a negation so that NaN, which fails every ordered comparison, also lands on
    // INT32_MIN. Values beyond the range are clamped: 3e9 gives 2147483647, while -2.5 simply
    // rounds to -3.
    if (!(r >= -2147483648.0))
        return INT32_MIN;
    if (r > 2147483647.0)
        return INT32_MAX;
    return static_cast<long>(r);
}

// --- command writer ---

uint32_t PDLG_HP2CommandWriter::writeBytes(const void* data, uint32_t n)
{
    // m_output refers to the document writer's own pointer, not to a copy of it, so a buffer
    // attached after construction is seen here.
    if (!m_output)
        return 256;
    return m_output->write(data, n);
}

uint32_t PDLG_HP2CommandWriter::write(const std::string& text)
{
    return writeBytes(text.data(), static_cast<uint32_t>(text.size()));
}

// The flag is set before anything is written, so a failed header is not tried again on the same
// page. The PJL line has to come before %0B, which enters HP-GL/2, where PJL would not be
// understood.
uint32_t PDLG_HP2CommandWriter::writeJobHeader(int resolution)
{
    headerWritten = 1;
    uint32_t r = 0;
    if (resolution == 300 || resolution == 600)
        r |= writePjlResolution(resolution);
    r |= write(esc("%0B"));
    r |= write("BP5,1");
    r |= write("IN");
    r |= writeComment("Qel QZ_PDLGenerator version 1.6.11_RC2");
    // The plot size is left out unless both sides are known. A page of length 8000 and width 11000
    // gives PS8000,11000 followed by RO90, since it is wider than long.
    if (plotLength && plotWidth) {
        r |= write("PS" + hp2Integer(plotLength) + "," + hp2Integer(plotWidth));
        if (plotLength < plotWidth)
            r |= writeRotation(90);
    }
    // The two writes join to TR0, which switches transparency mode off.
    r |= write("TR");
    r |= write("0");
    return r;
}

uint32_t PDLG_HP2CommandWriter::writePjlResolution(int resolution)
{
    // The universal exit sequence puts the printer back under PJL, so that the SET line is read as
    // a job command and not as plot data.
    return write(esc("%-12345X") + "@PJL SET RESOLUTION = " + hp2Integer(static_cast<uint16_t>(resolution)) + "\n\r");
}

// The text is not escaped, so it must not contain a double quote, which would end the CO string
// early.
uint32_t PDLG_HP2CommandWriter::writeComment(const std::string& text) { return write("CO\"" + text + "\""); }

uint32_t PDLG_HP2CommandWriter::writeRotation(int angle) { return write("RO" + hp2Integer(angle)); }

uint32_t PDLG_HP2CommandWriter::writePenUpMove(long x, long y)
{
    return write("PU") | write(hp2Integer(x) + "," + hp2Integer(y));
}

uint32_t PDLG_HP2CommandWriter::setRasterCompression(int code)
{
    if (code == 9)
        return 0;
    return write(esc("*b" + hp2Integer(announcedMethod(code)) + "M"));
}

uint32_t PDLG_HP2CommandWriter::writeConfigureImageData(uint8_t mode, uint8_t bits)
{
    // The six bytes must match the count in *v6W. Mode 3 with 8 bits sends 0, 3, 8, 8, 8, 8.
    const uint8_t data[6] = { 0, mode, bits, bits, bits, bits };
    return write(esc("*v6W")) | writeBytes(data, sizeof data);
}

uint32_t PDLG_HP2CommandWriter::writeResolution(int dpi)
{
    if (dpi & 0x8000 || dpi < 0)
        return 10;
    return write(esc("*t" + hp2Integer(dpi & 0xFFFF) + "R"));
}

uint32_t PDLG_HP2CommandWriter::writeNegativeMotion(int n)
{
    return write(esc("&a" + hp2Integer(n & 0xFF) + "N"));
}

// V transfers one plane and stays on the same row; the last or sole plane has to go through
// writeRow, whose W also moves on to the next row.
uint32_t PDLG_HP2CommandWriter::writePlane(int32_t n, const uint8_t* data)
{
    if (n > 32767 || n < 0)
        return 0x80000000u;
    return write(esc("*b" + hp2Integer(n) + "V")) | writeBytes(data, static_cast<uint32_t>(n));
}

uint32_t PDLG_HP2CommandWriter::writeRow(int32_t n, const uint8_t* data)
{
    if (n < 0)
        return 0x80000000u;
    // A count of 0 is valid and still sends *b0W, which a delta row equal to its predecessor needs
    // in order to advance.
    return write(esc("*b" + hp2Integer(n) + "W")) | writeBytes(data, static_cast<uint32_t>(n));
}

uint32_t PDLG_HP2CommandWriter::writePalette(const QZ_Palette& palette)
{
    std::string text = esc("*v");
    const uint32_t count = std::min<uint32_t>(palette.count, 256);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = palette.entries[i];
        text += hp2Integer(e[0]) + "a" + hp2Integer(e[1]) + "b" + hp2Integer(e[2]) + "c" + hp2Integer(i)
            + (i + 1 == count ? "I" : "i");
    }
    return write(text);
}

// --- document writer ---

uint32_t PDLG_HP2DocumentWriter::preparePage(const QZ_PageGeometry& page)
{
    // HP-GL/2 has 1016 plotter units to the inch. beginPage multiplies by this value, so
    // preparePage has to come first.
    unitScale = 1016.0;
    // The matrix is allocated once and overwritten for later pages. pageMatrix merely points at it
    // and must not be deleted.
    if (!m_matrix) {
        m_matrix.reset(new (std::nothrow) PDLG_Matrix());
        if (!m_matrix)
            return 1;
    }
    // All six coefficients are scaled, the translation included, so that transformed points come
    // out directly in plotter units.
    const double* t = page.transform.m;
    *m_matrix = PDLG_Matrix { t[0] * 1016, t[1] * 1016, t[2] * 1016, t[3] * 1016, t[4] * 1016, t[5] * 1016 };
    pageMatrix = m_matrix.get();
    return 0;
}

uint32_t PDLG_HP2DocumentWriter::beginPage(const QZ_PageGeometry& page)
{
    // Nothing is written yet; writeJobHeader picks the sizes up later. The conversion truncates: a
    // height of 8.27 gives 8402.32, stored as 8402.
    m_commands.plotLength = static_cast<uint32_t>(page.pageHeight * unitScale);
    m_commands.plotWidth = static_cast<uint32_t>(page.pageWidth * unitScale);
    return 0;
}

uint32_t PDLG_HP2DocumentWriter::endPage()
{
    const uint32_t r = m_commands.write("PU") | m_commands.write("PG;");
    // beginImage tests this flag, so a header comes with the first image of a page and not with
    // beginPage.
    m_commands.headerWritten = 0;
    return r;
}

// --- row compressor ---

PDLG_HP2RowCompressor::~PDLG_HP2RowCompressor() { releaseHalvark(); }

// Terminate runs while the output stream still exists. m_bufStream is a plain second pointer to
// the object held by m_stream, so it is cleared along with it. Dropping the raster matters too,
// because its width belongs to the finished image.
void PDLG_HP2RowCompressor::releaseHalvark()
{
    if (m_halvark)
        m_halvark->Terminate();
    m_halvark.release();
    m_stream.release();
    m_bufStream = nullptr;
    m_raster.release();
    m_firstRowDone = false;
}

uint32_t PDLG_HP2RowCompressor::setup(int code, uint32_t bitsPerRow, uint32_t padding, uint8_t planes)
{
    m_bitsPerRow = bitsPerRow;
    m_padding = padding;
    m_planes = planes;
    if (code == 10) {
        // A live compressor is kept together with its raster and first-row state; to start afresh,
        // finishAll has to run before setup.
        if (m_halvark)
            return 0;
        m_halvark.assign(C_QZ_Compressor::create("Halvark"));
        m_bufStream = BufStream::create();
        if (!m_halvark || !m_bufStream) {
            releaseHalvark();
            return 1;
        }
        m_stream.assign(m_bufStream);
        if (m_halvark->SetOutputStream(m_stream) != 0) {
            releaseHalvark();
            return 10;
        }
        return 0;
    }
    // deltaRow has four elements, so a larger plane count would index past its end.
    if (planes > 4)
        return 10;
    const qz::LineGeometry geometry { bitsPerRow, padding };
    const qz::CompressorParams params;
    // Every row codec choice but 8 needs PackBits, and every one but 4 needs delta row, so
    // adaptive (9) passes through both blocks.
    if (code != 8) {
        const int r = packBits.createOwnBuffers(qz::kCompressionPackBits, &params, &geometry);
        if (r != qz::kCodecOk)
            return mapCodecResult(r);
        m_packBitsReady = true;
        if (code == 4)
            return 0;
    }
    // Each plane needs its own codec because a delta row is coded against the previous row of the
    // same plane; one shared codec would compare different colours.
    for (uint8_t p = 0; p < planes; ++p) {
        const int r = deltaRow[p].createOwnBuffers(qz::kCompressionSeedrow, &params, &geometry);
        if (r != qz::kCodecOk) {
            finishAll();
            return mapCodecResult(r);
        }
    }
    m_deltaRowReady = true;
    return 0;
}

void PDLG_HP2RowCompressor::finishAll()
{
    // The row codecs write nothing at their end; dropping them restarts the seed rows.
    if (m_packBitsReady)
        packBits.release();
    if (m_deltaRowReady)
        for (qz::CodecHolder& h : deltaRow)
            h.release();
    // With both flags cleared, a repeated call skips the row codecs, which happens when a failed
    // setup has already cleaned up.
    m_packBitsReady = m_deltaRowReady = false;
    releaseHalvark();
}

// Runs one row through a codec using streams laid over the caller's memory. length stays 0 unless
// the codec succeeds, so a result of 0 with length 0 means that the row really coded to nothing.
uint32_t PDLG_HP2RowCompressor::compressBuffer(qz::CodecHolder& holder, const uint8_t* row, uint8_t* out,
    uint32_t capacity, uint32_t& length)
{
    length = 0;
    if (holder.empty())
        return 10;
    std::memset(out, 0, capacity);
    // Bits are rounded up to whole bytes before the padding is added: 1001 bits and 2 bytes of
    // padding give 126 + 2 = 128. The 64-bit sum keeps the + 7 from wrapping.
    const uint32_t rowBytes = static_cast<uint32_t>((uint64_t(m_bitsPerRow) + 7) / 8) + m_padding;
    ReadOnlyBuf inBuf(row, rowBytes);
    std::istream in(&inBuf);
    FixedBuf outBuf(out, capacity);
    std::ostream os(&outBuf);
    const int r = holder.compress(&in, &os, 1);
    if (r == qz::kCodecOk)
        length = static_cast<uint32_t>(outBuf.used());
    return mapCodecResult(r);
}

uint32_t PDLG_HP2RowCompressor::compressAdaptive(const uint8_t* row, uint8_t* out, uint32_t capacity,
    uint32_t& length, int plane, int& choice)
{
    uint32_t deltaLength = 0;
    // Delta row is tried on every row, even where PackBits wins in the end, so that the seed row
    // inside the codec keeps following the image.
    const uint32_t delta = compressBuffer(deltaRow[plane], row, out, capacity, deltaLength);
    // An empty delta means the row equals its seed. Nothing can be shorter, so PackBits is not
    // tried.
    if (delta == 0 && deltaLength == 0) {
        choice = 8;
        length = 0;
        return 0;
    }
    // PackBits is about to write into the same output area, so the delta result has to be saved
    // first. If there is no memory for the copy, delta is given up and PackBits decides alone.
    std::vector<uint8_t> deltaCopy;
    bool deltaOk = delta == 0;
    if (deltaOk) {
        try {
            deltaCopy.assign(out, out + deltaLength);
        } catch (const std::bad_alloc&) {
            deltaOk = false;
        }
    }
    uint32_t packLength = 0;
    const uint32_t pack = compressBuffer(packBits, row, out, capacity, packLength);
    auto takeDelta = [&] {
        std::memcpy(out, deltaCopy.data(), deltaCopy.size());
        length = static_cast<uint32_t>(deltaCopy.size());
        choice = 8;
        return 0u;
    };
    // One failing method does not fail the row as long as the other has a result.
    if (pack != 0) {
        if (!deltaOk)
            return pack;
        return takeDelta();
    }
    // With a delta of 40 bytes and PackBits of 52, the saved delta is copied back; at 52 against
    // 52 PackBits stays, being in the output area already.
    if (deltaOk && packLength != 0 && deltaCopy.size() < packLength)
        return takeDelta();
    choice = 4;
    length = packLength;
    return 0;
}

uint32_t PDLG_HP2RowCompressor::compressHalvark(const uint8_t* row, uint8_t* out, uint32_t rowBytes,
    uint32_t padding, uint32_t capacity, uint32_t& length, int colorMode)
{
    length = 0;
    if (colorMode != 1 && colorMode != 2 && colorMode != 5)
        return 0x20000;
    if (!m_halvark || !m_bufStream)
        return 1;
    const int components = colorMode == 1 ? 1 : 3;
    try {
        // The raster is created with the first row and reused, so row size, padding and colour
        // mode must not change until finishAll. For colour, 304 bytes with 4 of padding give 300 /
        // 3 = 100 pixels.
        if (!m_raster) {
            const int pixels = static_cast<int>((rowBytes - padding) / components);
            RasterBuffer::create(m_raster, colorMode == 1 ? 11 : 1, 1, components, 8, pixels,
                static_cast<int>(rowBytes), 1);
            if (!m_raster)
                return 1;
        }
        std::memcpy(m_raster->GetData(), row, std::min<uint32_t>(rowBytes, static_cast<uint32_t>(m_raster->GetLength())));
        m_bufStream->setBuffer(out, capacity);
        // Once per compressor, before its first input, the largest line size it reports is handed
        // back to it as its output buffer size.
        if (!m_firstRowDone) {
            uint32_t size = 0;
            m_halvark->GetMaxLineSize(m_raster, size);
            PtrOf<IParameterSet> parameters;
            queryAs(*m_halvark, IParameterSet::iid(), parameters);
            if (parameters) {
                PtrOf<IParameter> p;
                Parameter::create(p);
                parameters->GetParameter("OutputBufferSize", p);
                p->SetUnsigned(0, size);
                parameters->SetParameter(p);
            }
            m_firstRowDone = true;
        }
        if (const int status = m_halvark->SetInput(m_raster))
            return static_cast<uint32_t>(status);
        // The result is tested for the bit of value 4 alone; other bits do not stop the row.
        if (m_halvark->Compress() & 4)
            return 4;
    } catch (const std::exception&) {
        return 1;
    } catch (const CBA_Exception&) {
        return 1;
    }
    // The compressed size is the stream position after Compress, which relies on setBuffer having
    // started this row at position 0.
    length = static_cast<uint32_t>(m_bufStream->Tell());
    return 0;
}

// --- image writer ---

uint32_t PDLG_HP2ImageWriter::beginImage(QZ_Image& image, const QZ_CompressionSettings&)
{
    const AttributeTable& a = image.attributes();
    const double xres = a.getDouble("XResolution");
    // One resolution command covers both axes, so differing values cannot be expressed.
    if (xres != a.getDouble("YResolution"))
        return 0xff000;
    const int mode = a.getInt("ColorMode");
    // Every image announces its first adaptive choice: its raster starts afresh.
    m_lastAdaptive = 0;
    // Only mode 4 passes its resolution on; for the others 0 suppresses the PJL line.
    if (!m_commands.headerWritten)
        m_commands.writeJobHeader(mode == 4 ? static_cast<int>(xres) : 0);
    const PDLG_Point origin { a.getDouble("XOrigin"), a.getDouble("YOrigin") };
    const PDLG_Point at = pageMatrix ? pageMatrix->transform(origin) : origin;
    if (const uint32_t r = m_commands.writePenUpMove(hp2Round(at.x), hp2Round(at.y)))
        return r;
    // %1A switches to RTL and takes over the current pen position, so the pen move has to be sent
    // before it.
    uint32_t r = m_commands.write(esc("%1A"));
    if (mode == 4)
        r |= m_commands.writeNegativeMotion(1);
    // Pushes the palette, so that the one set up for this image can be dropped again by the *p1P
    // in endImage.
    r |= m_commands.write(esc("*p0P"));
    if (r)
        return r;
    const auto width = static_cast<uint16_t>(hp2Round(a.getUInt("Width")));
    if (const uint32_t w = m_commands.write(esc("*r" + hp2Integer(width) + "S")))
        return w;
    uint32_t result = m_commands.writeResolution(static_cast<int>(hp2Round(xres)));
    if (result == 0) {
        switch (mode) {
        case 0: result |= m_commands.write(esc("*r1U")); break;
        case 1: {
            result |= m_commands.writeConfigureImageData(1, 8);
            QZ_Palette grey;
            // A grey ramp makes each 8-bit index its own grey level: index 128 prints as 128, 128,
            // 128.
            for (int i = 0; i < 256; ++i)
                grey.entries[i][0] = grey.entries[i][1] = grey.entries[i][2] = static_cast<uint8_t>(i);
            result |= m_commands.writePalette(grey);
            break;
        }
        case 2:
        case 5: result |= m_commands.writeConfigureImageData(3, 8); break;
        // Minus four selects four planes in the order black, cyan, magenta, yellow, and writeLines
        // has to send them in that order.
        case 4: result |= m_commands.write(esc("*r-4U")); break;
        default: break;
        }
    }
    result |= m_commands.write(esc("*r1A"));
    return result;
}

uint32_t PDLG_HP2ImageWriter::compressPlaneRow(const QZ_Image& image, const uint8_t* row, uint8_t* out,
    uint32_t capacity, uint32_t stride, int plane, uint32_t& length)
{
    switch (m_code) {
    case 4: return m_rows.compressBuffer(m_rows.packBits, row, out, capacity, length);
    case 8: return m_rows.compressBuffer(m_rows.deltaRow[plane], row, out, capacity, length);
    case 9: {
        int choice = 0;
        if (const uint32_t r = m_rows.compressAdaptive(row, out, capacity, length, plane, choice))
            return r;
        // A method is announced just when it differs from the previous row's, and before the
        // caller sends the row data. beginImage sets the last choice to 0, which is neither 4 nor
        // 8, so the first row announces its method.
        if (choice != m_lastAdaptive) {
            m_lastAdaptive = choice;
            return m_commands.setRasterCompression(choice);
        }
        return 0;
    }
    case 10:
        return m_rows.compressHalvark(row, out, stride, image.rowSlack(), capacity, length,
            image.attributes().getInt("ColorMode"));
    default: return 0x10000;
    }
}

uint32_t PDLG_HP2ImageWriter::writeLines(QZ_Image& image, const QZ_CompressionSettings&)
{
    const AttributeTable& a = image.attributes();
    const int mode = a.getInt("ColorMode");
    const int interleaving = a.getInt("Interleaving");
    if (mode == 3 || (mode == 4 && interleaving != 1) || ((mode == 2 || mode == 5) && interleaving != 0))
        return 0x80000000u;
    // Plane 3 is not required, because a missing black plane is derived from the other three
    // below.
    if (interleaving == 1 ? !(image.getPlane(0) && image.getPlane(1) && image.getPlane(2)) : !image.getPlane(0))
        return 1;
    const int code = a.getInt("Compression");
    if (code != 0 && code != 4 && code != 8 && code != 9 && code != 10)
        return 0x10000;
    const RowLayout layout = rowLayout(image);
    // True for the first compressed strip of an image or a change of code. Later strips skip the
    // block and keep their codecs, so delta rows continue across strip borders.
    if (code != m_code || (m_compressing == 0 && code != 0)) {
        if (const uint32_t r = m_commands.setRasterCompression(code))
            return r;
        if (code != 0) {
            if (m_compressing)
                m_rows.finishAll();
            if (const uint32_t r = m_rows.setup(code, a.getUInt("Depth") * a.getUInt("Width"), image.rowSlack(),
                    static_cast<uint8_t>(layout.planes)))
                return r;
            m_compressing = 1;
        } else if (m_compressing) {
            m_rows.finishAll();
            m_compressing = 0;
        }
        m_code = code;
    }

    const uint32_t lines = a.getUInt("StripLength");
    const uint32_t planes = layout.planes;
    uint8_t* source[4] = { image.getPlane(0), image.getPlane(1), image.getPlane(2), image.getPlane(3) };
    int order[4] = { 0, 1, 2, 3 };
    std::vector<uint8_t> black;
    try {
        if (planes == 4) {
            // Black goes first. The loop below passes its position k to the codecs, not the source
            // plane number, so deltaRow[0] holds black here; each codec still sees one colour
            // throughout.
            order[0] = 3, order[1] = 0, order[2] = 1, order[3] = 2;
            if (!source[3]) {
                black.assign(layout.stride, 0);
                source[3] = black.data();
            }
        }
        // Three times the row size leaves room for rows that grow under compression. Uncompressed
        // rows are sent from their source and need no area.
        std::vector<uint8_t> area(code != 0 ? size_t(3) * layout.stride : 0);
        const uint32_t capacity = static_cast<uint32_t>(area.size());
        for (uint32_t y = 0; y < lines; ++y) {
            // Bits set in all three colours move to black. With C 0xF0, M 0xCC and Y 0xAA, black
            // becomes 0x80 and the others 0x70, 0x4C and 0x2A. This changes the image's own
            // planes, so a second pass over the same strip would find no black.
            if (!black.empty()) {
                uint8_t* c = image.getPlane(0) + size_t(y) * layout.stride;
                uint8_t* m = image.getPlane(1) + size_t(y) * layout.stride;
                uint8_t* yl = image.getPlane(2) + size_t(y) * layout.stride;
                for (uint32_t i = 0; i < layout.stride; ++i) {
                    black[i] = c[i] & m[i] & yl[i];
                    c[i] &= static_cast<uint8_t>(~black[i]);
                    m[i] &= static_cast<uint8_t>(~black[i]);
                    yl[i] &= static_cast<uint8_t>(~black[i]);
                }
            }
            uint32_t rowResult = 0;
            for (uint32_t k = 0; k < planes && rowResult == 0; ++k) {
                const int plane = order[k];
                // The derived black buffer holds a single row, recomputed for each line, and so
                // takes no line offset.
                const uint8_t* row = plane == 3 && !black.empty() ? black.data()
                                                                  : source[plane] + size_t(y) * layout.stride;
                const uint8_t* data = row;
                uint32_t length = layout.stride;
                if (code != 0) {
                    rowResult |= compressPlaneRow(image, row, area.data(), capacity, layout.stride, static_cast<int>(k),
                        length);
                    if (rowResult)
                        break;
                    data = area.data();
                }
                rowResult |= k + 1 < planes ? m_commands.writePlane(static_cast<int32_t>(length), data)
                                            : m_commands.writeRow(static_cast<int32_t>(length), data);
            }
            if (rowResult)
                return rowResult;
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

uint32_t PDLG_HP2ImageWriter::endImage(QZ_Image&, const QZ_CompressionSettings&)
{
    // %0B returns to HP-GL/2, the language in which endPage and the next pen move are written.
    const uint32_t r = m_commands.write(esc("*rC")) | m_commands.write(esc("*p1P")) | m_commands.write(esc("%0B"));
    // The code stays the one last announced: readers keep a method across rasters, so an
    // uncompressed image after a compressed one announces method 0.
    if (m_compressing) {
        m_rows.finishAll();
        m_compressing = 0;
    }
    return r;
}
