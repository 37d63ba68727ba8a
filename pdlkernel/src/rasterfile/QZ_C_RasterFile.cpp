/*
 * Reads and writes TIFF files of 1-bit ink planes, one band of lines at a time. process() opens
 * the file on its first call, by the OpenMode parameter, and then either fills the caller's buffer
 * through TiffRasterFileReader or passes the band to RasterFileWriter, which gathers lines into
 * strips for the generator. m_state ties the calls together: 0 is closed, 1 reading, 2 writing.
 * The query methods open a file for reading in the same way, so parameters and stream have to be
 * set before the first of them. After the last band or a failed one, process() calls reset(),
 * which closes the file and restores the default parameters.
 */
#include "rasterfile/QZ_C_RasterFile.h"

#include "framework/Parameter.h"
#include "generator/QZ_Image.h"
#include "generator/QZ_PDLGenerator.h"
#include "generator/QZ_Page.h"
#include "generator/TiffDirectoryReader.h"
#include "rasterfile/RegionCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <istream>
#include <new>
#include <ostream>

// The id is a function-local static, built on the first call, so code that runs during static
// initialisation can use it without depending on the order in which source files are initialised.
// The other id functions work alike.
const CBA_UUID& IProcessing::iid()
{
    static const CBA_UUID id("e22c6dc0-5736-11d4-8040-000629ee2d57");
    return id;
}

const CBA_UUID& QZ_I_RasterFile::iid()
{
    static const CBA_UUID id("e246b865-ab40-407f-a5aa-f019e4840521");
    return id;
}

const CBA_UUID& IBitmapRead::iid()
{
    static const CBA_UUID id("9a49176b-8633-421e-885a-7e1e01fa78d2");
    return id;
}

const CBA_UUID& QZ_C_RasterFile::classId()
{
    static const CBA_UUID id("d1ccb7d9-b1e8-47ac-87ce-594b95cb1df9");
    return id;
}

namespace {

// Band flags carried in a band buffer's state.
constexpr int kFirstBand = 1;
// The two flags are tested as bits: readBand() marks a lone band 5, which is 1 | 4, and a middle
// band 2, which matches neither flag.
constexpr int kLastBand = 4;

} // namespace

// Writes the bands of one image through the generator: strips (or rows of tiles) of the strip or
// tile height, the last one shorter.
class RasterFileWriter {
public:
    // Calls run begin(), write() for each band including the first, then finish(). Each answers 1
    // on success and 0 on failure; begin() and write() answer 6 for a band that is not 1 bit per
    // component.
    uint32_t begin(IParameterSet& params, std::ostream* out, IRasterBuffer& first);
    uint32_t write(IRasterBuffer& band);
    uint32_t finish();

private:
    uint32_t flush(uint32_t rows);

    std::unique_ptr<QZ_PDLGenerator> m_generator;
    std::unique_ptr<QZ_Page> m_page;
    std::unique_ptr<QZ_Image> m_image;
    // Holds one strip of m_rowsPerStrip lines, each with all its planes. m_rows counts the lines
    // filled so far and stays below m_rowsPerStrip between calls, because a full strip is flushed
    // at once.
    std::vector<uint8_t> m_strip;
    uint32_t m_rowsPerStrip { 0 };
    uint32_t m_rows { 0 };
    uint32_t m_bytesPerLine { 0 };
    int m_planes { 1 };
};

namespace {

// A missing parameter and one without text both give an empty string, so callers need only compare
// the result with the values they accept.
std::string textOf(IParameterSet& set, const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (set.GetParameter(name, p) != 1 || !p->GetString(0))
        return {};
    return p->GetString(0);
}

// A parameter of type 1 is read as an integer and cast, so a negative value would wrap to a large
// unsigned one; other types are read as unsigned.
uint32_t numberOf(IParameterSet& set, const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    set.GetParameter(name, p);
    // A missing parameter has no value: reading it raises the range error.
    return p->GetType() == 1 ? static_cast<uint32_t>(p->GetInteger(0)) : p->GetUnsigned(0);
}

} // namespace

uint32_t RasterFileWriter::begin(IParameterSet& params, std::ostream* out, IRasterBuffer& first)
{
    // Dropping the old generator first means that a rejected format, layout or size leaves none
    // behind, and write() and finish() then answer 0.
    m_generator.reset();
    if (textOf(params, "Format") != "TIFF" || !out)
        return 0;
    const std::string organisation = textOf(params, "Organization");
    const int layout = organisation == "Stripped" ? 1 : organisation == "Tiled" ? 2 : 0;
    if (!layout)
        return 0;
    const int code = first.GetFormatCode();
    if (first.GetBitsPerComponent() != 1)
        return 6;
    if (code != 3 && code != 4 && code != 12)
        return 0;
    // Code 12 stands for a single plane, while 3 and 4 are themselves the plane count. The
    // reader's pixelType() gives back the same codes.
    m_planes = code == 12 ? 1 : code;
    const uint32_t width = numberOf(params, "Width");
    const uint32_t height = numberOf(params, "Height");
    m_rowsPerStrip = layout == 1 ? numberOf(params, "StripHeight") : numberOf(params, "TileHeight");
    // This is the length of a line over all its planes, taken from the first band. The strip
    // buffer is laid out by it, so write() refuses a later band with another line length.
    m_bytesPerLine = static_cast<uint32_t>(first.GetBytesPerLine());
    // With a strip height of 0 the buffer would be empty and the row count, raised before it is
    // compared, would not match it to trigger a flush.
    if (m_rowsPerStrip == 0 || width == 0)
        return 0;
    m_generator = std::make_unique<QZ_PDLGenerator>();
    m_page = std::make_unique<QZ_Page>(m_generator.get());
    m_image = std::make_unique<QZ_Image>();
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    QZ_AttributeList doc;
    doc.addInt("Language", 3, true);
    doc.addInt("ImageOrganization", layout, true);
    if (layout == 1) {
        doc.addUInt("StripLength", m_rowsPerStrip, true);
    } else {
        doc.addUInt("TileWidth", numberOf(params, "TileWidth"), true);
        doc.addUInt("TileLength", m_rowsPerStrip, true);
    }
    // The C library counts years from 1900 and months from 0, so tm_year 100 becomes 2000 and
    // tm_mon 0 becomes month 1.
    doc.addShort("DateYear", static_cast<int16_t>(local.tm_year + 1900), true);
    doc.addShort("DateMonth", static_cast<int16_t>(local.tm_mon + 1), true);
    doc.addShort("DateDay", static_cast<int16_t>(local.tm_mday), true);
    doc.addShort("TimeHour", static_cast<int16_t>(local.tm_hour), true);
    doc.addShort("TimeMinute", static_cast<int16_t>(local.tm_min), true);
    doc.addShort("TimeSecond", static_cast<int16_t>(local.tm_sec), true);
    doc.addString("ScanTagScannerModel", m_planes == 1 ? "B&W Encoding" : m_planes == 3 ? "CMY3 Encoding" : "CMYK4 Encoding", true);
    doc.addUChar("ScanTagVersion", 3, true);
    doc.addString("ScanTagScannerVersion", "QZ_C_RasterFile", true);
    QZ_AttributeList img;
    img.addInt("Compression", 0, true);
    img.addUInt("Width", width, true);
    img.addUInt("Length", height, true);
    img.addUChar("Depth", 1, true);
    img.addInt("Interleaving", m_planes == 1 ? 0 : 1, true);
    img.addInt("ColorMode", m_planes == 1 ? 0 : 4, true);
    img.addUInt("RowPitch", m_bytesPerLine, true);
    if (m_generator->setAttributes(doc) || m_image->setAttributes(img))
        return 0;
    if (m_generator->beginDocument(out) || m_page->beginPage())
        return 0;
    // The height is widened to size_t before the multiplication, so a large strip does not wrap in
    // 32 bits.
    m_strip.assign(size_t(m_rowsPerStrip) * m_bytesPerLine, 0);
    m_rows = 0;
    return 1;
}

// Lines are interleaved by plane, so each plane starts one plane row after the one before it: with
// 4 planes and 40 bytes per line the pointers lie at offsets 0, 10, 20 and 30, and the next line
// begins at 40. Pointers of absent planes stay null. The row count is passed separately because
// the last strip may be shorter than the buffer.
uint32_t RasterFileWriter::flush(uint32_t rows)
{
    uint8_t* planes[4] = {};
    const uint32_t planeRow = m_bytesPerLine / static_cast<uint32_t>(m_planes);
    for (int k = 0; k < m_planes; ++k)
        planes[k] = m_strip.data() + size_t(k) * planeRow;
    m_image->setLines(rows, rows * m_bytesPerLine, planes[0], planes[1], planes[2], planes[3]);
    m_rows = 0;
    return m_page->addImage(*m_image) == 0 ? 1 : 0;
}

// Bands and strips need not line up. With strips of 8 lines and bands of 3, the third band
// completes a strip with its second line, and its last line becomes row 0 of the next strip.
uint32_t RasterFileWriter::write(IRasterBuffer& band)
{
    if (!m_generator)
        return 0;
    if (band.GetBitsPerComponent() != 1)
        return 6;
    if (static_cast<uint32_t>(band.GetBytesPerLine()) != m_bytesPerLine)
        return 0;
    const uint8_t* data = band.GetData();
    for (int line = 0; line < band.GetLines(); ++line) {
        std::memcpy(m_strip.data() + size_t(m_rows) * m_bytesPerLine, data + size_t(line) * m_bytesPerLine, m_bytesPerLine);
        if (++m_rows == m_rowsPerStrip && !flush(m_rows))
            return 0;
    }
    return 1;
}

uint32_t RasterFileWriter::finish()
{
    if (!m_generator)
        return 0;
    // Lines left over form a shorter last strip. If the height is a multiple of the strip height,
    // m_rows is 0 here and no empty strip is written.
    if (m_rows && !flush(m_rows))
        return 0;
    // The document is finished only if the page ended without error, as the second call is skipped
    // otherwise.
    const bool ok = m_page->endPage() == 0 && m_generator->finishDocument() == 0;
    // The page was built with a pointer to the generator, so it is released before the generator
    // is.
    m_page.reset();
    m_image.reset();
    m_generator.reset();
    return ok ? 1 : 0;
}

// Reads back the raster files written: uncompressed strips or tiles of one 1-bit plane or of a
// 4-bit palette of inks, delivered as line-interleaved 1-bit planes.
class TiffRasterFileReader {
public:
    int open(IParameterSet& params, std::istream& in);
    int readBand(IRasterBuffer& buffer);
    int seekLine(int line);

    int pixelType() const { return m_planes == 1 ? 12 : m_planes; }
    int components() const { return static_cast<int>(m_planes); }
    int width() const { return static_cast<int>(m_width); }
    int height() const { return static_cast<int>(m_height); }
    int interleaving() const { return m_interleaving; }
    int bytesPerRow() const { return static_cast<int>(alignedRow() * static_cast<uint32_t>(m_planes)); }

private:
    // Bytes of one unpacked plane row, rounded up to the alignment in bits: a width of 100 at
    // alignment 32 gives 128 bits, or 16 bytes, and at alignment 8 it gives 13 bytes.
    uint32_t alignedRow() const { return (m_width + m_alignment - 1) / m_alignment * m_alignment / 8; }
    // Bytes of one row as the file packs it, without the BitAlignment padding: 100 pixels take 13
    // bytes at 1 bit and 50 bytes at 4 bits.
    uint32_t storedRowBytes() const { return (m_width * m_bits + 7) / 8; }
    // Rows [row, row + count) as stored, a row of storedRowBytes() after the other: of each row
    // the bytes [first, end) (tiles wholly outside are not read), one read per strip or tile.
    bool storedRows(uint32_t row, uint32_t count, uint32_t first, uint32_t end, uint8_t* out);
    // Pixels [x0, x1) of a stored row into the line-interleaved planes of `out`.
    void unpackRow(const uint8_t* stored, uint8_t* out, uint32_t planeRow, uint32_t x0, uint32_t x1) const;
    void loadPieceOffsets(
        const qz::TiffDirectoryReader::PieceOffsets& pieces, std::istream& in, int order, uint32_t pieceCount);

public:
    int readWindow(IRasterBuffer& target, int lines, int firstColumn, int firstLine, int columns);

    // Not owned: the stream belongs to the component or its caller and has to outlive the reader's
    // use of it.
    std::istream* m_in { nullptr };
    uint32_t m_width { 0 }, m_height { 0 }, m_bits { 1 }, m_planes { 1 };
    // A non-zero m_rowsPerStrip means the file is in strips; with 0 the tile fields apply. m_first
    // is the file offset of the first strip or tile.
    uint32_t m_rowsPerStrip { 0 }, m_tileWidth { 0 }, m_tileLength { 0 }, m_first { 0 };
    // The offsets of the strips (tiles), read from the file's array once: each piece is read where
    // the file says it is, since a writer may pad between pieces. Pieces past the array (or all
    // but the first, without one) follow each other.
    std::vector<uint32_t> m_offsets;
    uint64_t pieceOffset(uint32_t index, uint64_t pieceBytes) const;
    std::vector<uint8_t> m_piece;
    uint32_t m_bandLines { 1 }, m_alignment { 8 };
    int m_interleaving { 2 };
    // The line the next readBand() starts at. Only open(), seekLine() and a successful readBand()
    // change it; readWindow() leaves it alone.
    uint32_t m_next { 0 };
    // The line buffer: the rows of the last run read, unpacked into planes of full rows, of which
    // the pixels [m_keptX0, m_keptX1) hold the file's; the next window takes what it covers from
    // it before reading.
    std::vector<uint8_t> m_kept;
    uint32_t m_keptFirst { 0 }, m_keptRows { 0 }, m_keptX0 { 0 }, m_keptX1 { 0 };
    // The data pointer is moved by whole bytes, so m_keptX0 has to be a multiple of 8.
    // readWindow() ensures this by rounding its first column down.
    rasterfile::Raster1b keptRaster()
    {
        return rasterfile::Raster1b { m_kept.data() + m_keptX0 / 8, static_cast<int32_t>(m_keptX0),
            static_cast<int32_t>(m_keptFirst), static_cast<int32_t>(m_keptX1 - m_keptX0),
            static_cast<int32_t>(m_keptRows), static_cast<int32_t>(alignedRow() * m_planes) };
    }
};

int TiffRasterFileReader::open(IParameterSet& params, std::istream& in)
{
    m_in = &in;
    char header[8];
    if (!in.seekg(0) || !in.read(header, 8))
        return 0;
    int order;
    // The first two bytes give the byte order, II for little-endian and MM for big-endian, and the
    // number 42 has to follow in that order. The order value chosen here also governs the
    // directory and the offset array.
    if (header[0] == 'I' && header[1] == 'I' && header[2] == 42 && header[3] == 0)
        order = 0;
    else if (header[0] == 'M' && header[1] == 'M' && header[2] == 0 && header[3] == 42)
        order = 1;
    else
        return 0;
    const auto b = reinterpret_cast<const uint8_t*>(header) + 4;
    // The byte that lands in the top position is widened to uint32_t first, since shifting a
    // promoted int by 24 could run into its sign bit. In an II file the bytes 8, 0, 0, 0 give
    // offset 8.
    const uint32_t ifd = order ? uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]
                               : b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
    if (!in.seekg(ifd))
        return 0;
    qz::TiffDirectoryReader::TagTable table {};
    qz::TiffDirectoryReader::Pieces pieces;
    if (!qz::TiffDirectoryReader::readDirectory(table, in, order, &pieces)
        || !qz::TiffDirectoryReader::validateDirectory(table))
        return 0;
    // The value starts at 0, so a tag for which nothing is delivered reads as 0, and the tests
    // below treat 0 as absent.
    auto tag = [&table](uint32_t t) {
        uint32_t v = 0;
        qz::TiffDirectoryReader::getTag(table, t, v);
        return v;
    };
    m_width = tag(256);
    m_height = tag(257);
    m_bits = tag(258);
    m_planes = tag(272) == 1 ? 1 : tag(272);
    m_rowsPerStrip = tag(278);
    m_tileWidth = tag(322);
    m_tileLength = tag(323);
    m_first = m_rowsPerStrip ? tag(273) : tag(324);
    if (tag(259) > 1) // compressed data is not read back here
        return 0;
    // Worked out in 64 bits so that rounding up cannot wrap. An image of 100 x 130 pixels in tiles
    // of 64 x 64 has 2 across and 3 down, so 6 pieces.
    uint64_t count = 0;
    if (m_rowsPerStrip)
        count = (uint64_t(m_height) + m_rowsPerStrip - 1) / m_rowsPerStrip;
    else
        count = (uint64_t(m_width) + m_tileWidth - 1) / m_tileWidth
            * ((uint64_t(m_height) + m_tileLength - 1) / m_tileLength);
    loadPieceOffsets(m_rowsPerStrip ? pieces.strips : pieces.tiles, in, order,
        static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX)));
    // A band has at least one line; with 0 readBand() would deliver empty bands and not advance.
    m_bandLines = std::max<uint32_t>(1, numberOf(params, "StripHeight"));
    const uint32_t bits = numberOf(params, "BitAlignment");
    // Rounded down to whole bytes with a minimum of 8 bits: 20 becomes 16, and 0 becomes 8.
    m_alignment = std::max<uint32_t>(8, bits / 8 * 8);
    const std::string type = textOf(params, "InterleavingType");
    // An unknown name gives 0, which interleaving() reports as it is, while the buffers are then
    // set up with 2, the value for line interleaving.
    m_interleaving = type == "Line" ? 2 : type == "Pixel" ? 1 : type == "Plane" ? 3 : 0;
    m_next = 0;
    // Lines kept from an earlier file must not be served for this one.
    m_keptRows = 0;
    return 1;
}

// Fills m_offsets with as many entries as can be read, possibly none. This is not an error,
// because pieceOffset() works out the position of any piece beyond the array.
void TiffRasterFileReader::loadPieceOffsets(
    const qz::TiffDirectoryReader::PieceOffsets& pieces, std::istream& in, int order, uint32_t pieceCount)
{
    m_offsets.clear();
    if (pieces.arrayOffset == 0)
        return;
    // An earlier read may have run into the end of the stream, and a failed state would make the
    // seek fail too.
    in.clear();
    const std::streamoff size = in.seekg(0, std::ios::end) ? std::streamoff(in.tellg()) : -1;
    in.clear();
    if (size < 0 || pieces.arrayOffset >= static_cast<uint64_t>(size))
        return;
    // No more entries than the file holds: a count the file cannot back allocates nothing.
    const uint64_t stored = (static_cast<uint64_t>(size) - pieces.arrayOffset) / 4;
    // Three limits apply: the count in the directory, the pieces the image needs and the entries
    // that fit before the end of the file. A directory claiming a million entries with 400 bytes
    // left gives 100.
    const uint64_t n = std::min<uint64_t>({ pieces.count, pieceCount, stored });
    std::vector<uint8_t> bytes(size_t(n) * 4);
    in.seekg(std::streamoff(pieces.arrayOffset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // After a short read only whole entries count: 10 bytes received give 2 offsets.
    const size_t complete = in ? bytes.size() / 4 : static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())) / 4;
    in.clear();
    m_offsets.resize(complete);
    for (size_t i = 0; i < complete; ++i) {
        const uint8_t* b = bytes.data() + 4 * i;
        m_offsets[i] = order ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                             : b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
}

// With several planes the bits are ORed in, so the caller has to pass zeroed output. With one
// plane whole bytes are copied, so x0 should be a multiple of 8, and bits after x1 in the last
// byte come along.
void TiffRasterFileReader::unpackRow(
    const uint8_t* stored, uint8_t* out, uint32_t planeRow, uint32_t x0, uint32_t x1) const
{
    if (m_planes == 1) {
        const uint32_t first = x0 / 8, end = std::min(storedRowBytes(), (x1 + 7) / 8);
        std::memcpy(out + first, stored + first, end - first);
        return;
    }
    // Nibble k*8 + c*4 + m*2 + y back into the ink planes.
    for (uint32_t x = x0; x < x1; ++x) {
        // The even pixel sits in the high half of the byte. Pixel 5 is the low half of byte 2 and
        // sets mask 0x04 in byte 0 of its planes.
        const uint8_t nibble = static_cast<uint8_t>((stored[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
        // Reorders the nibble's bits to planes c, m, y, k: a value of 9 sets planes 2 and 3. With
        // three planes the loop stops before the k bit.
        const int bits[4] = { nibble & 4, nibble & 2, nibble & 1, nibble & 8 };
        for (uint32_t k = 0; k < m_planes; ++k)
            if (bits[k])
                out[k * planeRow + x / 8] |= mask;
    }
}

// Delivers any rectangle of the image, first from the kept lines and then from the file. Answers 1
// on success and 0 for a window outside the image or a failed read; if the buffer refuses the
// geometry, its own answer is returned.
int TiffRasterFileReader::readWindow(IRasterBuffer& target, int lines, int firstColumn, int firstLine, int columns)
{
    // The signs are checked before the casts, and the sums are formed in 64 bits, so a huge column
    // or line cannot wrap past the limits.
    if (lines <= 0 || columns <= 0 || firstColumn < 0 || firstLine < 0
        || static_cast<uint64_t>(firstColumn) + static_cast<uint64_t>(columns) > m_width
        || static_cast<uint64_t>(firstLine) + static_cast<uint64_t>(lines) > m_height)
        return 0;
    const uint32_t planeRow = alignedRow();
    const uint32_t targetRow = (static_cast<uint32_t>(columns) + m_alignment - 1) / m_alignment * m_alignment / 8;
    // One component per ink plane: a reader of the band (the rotator/mirror) turns each plane.
    const int r = target.SetGeometry(lines, static_cast<int>(m_planes), 1, columns, static_cast<int>(targetRow * m_planes),
        m_interleaving ? m_interleaving : 2);
    if (r != 1)
        return r;
    rasterfile::Raster1b destination { target.GetData(), firstColumn, firstLine, columns, lines,
        static_cast<int32_t>(targetRow * m_planes) };
    // The region still missing: what the line buffer holds of it first, then each run read fills
    // its part and is taken off it.
    int32_t x = firstColumn, y = firstLine, width = columns, rows = lines;
    if (m_keptRows > 0) {
        const rasterfile::Raster1b kept = keptRaster();
        const rasterfile::Overlap held = rasterfile::overlap(kept, destination);
        if (held.rows > 0 && held.width > 0) {
            rasterfile::copyOverlap(kept, destination, static_cast<int>(m_planes));
            // Taken off only from the top (all pixels) or the left (all lines): what is left
            // is then one region still.
            if ((held.width == width && held.y == y) || (held.rows == rows && held.x == x))
                rasterfile::shrinkRegion(held, x, y, width, rows);
        }
    }
    // Only the stored bytes of the window's columns (from the byte its first pixel lies in) are
    // read, in runs of rows.
    const uint32_t x0 = static_cast<uint32_t>(firstColumn) / 8 * 8, x1 = static_cast<uint32_t>(firstColumn + columns);
    const uint32_t first = x0 * m_bits / 8, end = std::min(storedRowBytes(), (x1 * m_bits + 7) / 8);
    const uint32_t rowBytes = storedRowBytes();
    // A run is a strip or a row of tiles (a window's part of it), of at most some 4 MB.
    const uint32_t run = std::max<uint32_t>(1,
        std::min({ static_cast<uint32_t>(lines), m_rowsPerStrip ? m_rowsPerStrip : m_tileLength,
            (4u << 20) / std::max<uint32_t>(1, rowBytes) }));
    std::vector<uint8_t> stored;
    while (rows > 0 && width > 0) {
        const uint32_t row = static_cast<uint32_t>(y);
        // y moves down as the region shrinks, so the last run is cut at the window's lower edge.
        const uint32_t runRows = std::min(run, static_cast<uint32_t>(firstLine) + static_cast<uint32_t>(lines) - row);
        stored.resize(size_t(runRows) * rowBytes);
        // The line buffer counts as empty until the new run is unpacked, so a failed read leaves
        // nothing for the next window to take from it.
        m_keptRows = 0;
        if (!storedRows(row, runRows, first, end, stored.data()))
            return 0;
        m_kept.assign(size_t(runRows) * planeRow * m_planes, 0);
        for (uint32_t r = 0; r < runRows; ++r)
            unpackRow(stored.data() + size_t(r) * rowBytes, m_kept.data() + size_t(r) * planeRow * m_planes, planeRow,
                x0, x1);
        m_keptFirst = row, m_keptRows = runRows, m_keptX0 = x0, m_keptX1 = x1;
        const rasterfile::Raster1b source = keptRaster();
        const rasterfile::Overlap copied = rasterfile::overlap(source, destination);
        // A run that covers nothing of the missing region would not shrink it, and the loop would
        // go on forever.
        if (copied.rows <= 0 || copied.width <= 0)
            return 0;
        rasterfile::copyOverlap(source, destination, static_cast<int>(m_planes));
        rasterfile::shrinkRegion(copied, x, y, width, rows);
    }
    target.SetFormatCode(pixelType());
    target.SetPosition(firstColumn, firstLine);
    return 1;
}

// Without an offset array, a first piece at 8 and pieces of 1000 bytes put piece 3 at 3008.
uint64_t TiffRasterFileReader::pieceOffset(uint32_t index, uint64_t pieceBytes) const
{
    if (index == 0)
        return m_first;
    if (index < m_offsets.size())
        return m_offsets[index];
    return uint64_t(m_first) + uint64_t(index) * pieceBytes;
}

// Copies rows into `out` in the file's own packing, whatever pieces they are spread over. For
// strips the byte range matters only when it is empty, as whole rows are read; for tiles it
// selects which ones are read, and the skipped parts stay zero.
bool TiffRasterFileReader::storedRows(uint32_t row, uint32_t count, uint32_t first, uint32_t end, uint8_t* out)
{
    const uint32_t rowBytes = storedRowBytes();
    std::memset(out, 0, size_t(count) * rowBytes);
    if (first >= end)
        return true;
    const auto readAt = [this](uint64_t at, uint8_t* to, uint64_t n) {
        // A read that hit the end leaves the stream in a failed state, in which later seeks and
        // reads would fail as well.
        m_in->clear();
        m_in->seekg(std::streamoff(at));
        return static_cast<bool>(m_in->read(reinterpret_cast<char*>(to), std::streamsize(n)));
    };
    if (m_rowsPerStrip) {
        // The rows of a strip follow each other: one read for the run's rows in the strip.
        for (uint32_t done = 0; done < count;) {
            const uint32_t r = row + done, strip = r / m_rowsPerStrip;
            // Stops at the end of the strip: with 8 rows per strip, 5 rows from row 6 are read as
            // 2 from strip 0 and 3 from strip 1.
            const uint32_t n = std::min(count - done, m_rowsPerStrip - r % m_rowsPerStrip);
            const uint64_t at
                = pieceOffset(strip, uint64_t(m_rowsPerStrip) * rowBytes) + uint64_t(r % m_rowsPerStrip) * rowBytes;
            if (!readAt(at, out + size_t(done) * rowBytes, uint64_t(n) * rowBytes))
                return false;
            done += n;
        }
        return true;
    }
    const uint32_t across = (m_width + m_tileWidth - 1) / m_tileWidth;
    const uint32_t tileRow = m_tileWidth * m_bits / 8;
    const uint64_t tileBytes = uint64_t(tileRow) * m_tileLength;
    for (uint32_t done = 0; done < count;) {
        const uint32_t r = row + done, within = r % m_tileLength;
        const uint32_t n = std::min(count - done, m_tileLength - within);
        // Picks the tiles that touch the byte range. With 32 bytes per tile row and the range 40
        // to 70, these are tiles 1 and 2.
        for (uint32_t t = first / tileRow; t < across && t * tileRow < end; ++t) {
            const uint64_t tile = uint64_t(r / m_tileLength) * across + t;
            const uint32_t at = t * tileRow;
            // The tile at the right edge is stored at full width, but only its bytes inside the
            // row are wanted: of a 100-byte row, the tile starting at byte 96 supplies 4.
            const uint32_t bytes = std::min(tileRow, rowBytes - at);
            // The tile's rows of the run in one read: whole tile rows, the last one up to its bytes.
            m_piece.resize(size_t(n - 1) * tileRow + bytes);
            if (!readAt(pieceOffset(uint32_t(tile), tileBytes) + uint64_t(within) * tileRow, m_piece.data(),
                    m_piece.size()))
                return false;
            for (uint32_t k = 0; k < n; ++k)
                std::memcpy(out + size_t(done + k) * rowBytes + at, m_piece.data() + size_t(k) * tileRow, bytes);
        }
        done += n;
    }
    return true;
}

// Delivers the next band at full width. It answers 0 both at the end of the image and on failure,
// and m_next advances only after a complete read, so a failed band is not skipped.
int TiffRasterFileReader::readBand(IRasterBuffer& buffer)
{
    if (m_next >= m_height)
        return 0;
    const uint32_t lines = std::min(m_bandLines, m_height - m_next);
    const uint32_t planeRow = alignedRow();
    if (buffer.SetGeometry(static_cast<int>(lines), static_cast<int>(m_planes), 1, static_cast<int>(m_width),
            static_cast<int>(planeRow * m_planes), m_interleaving ? m_interleaving : 2) != 1)
        return 0;
    uint8_t* data = buffer.GetData();
    // unpackRow() only sets bits when there are several planes, and the alignment padding is not
    // written at all, so the buffer has to start at zero.
    std::memset(data, 0, size_t(lines) * planeRow * m_planes);
    const uint32_t rowBytes = storedRowBytes();
    std::vector<uint8_t> stored(size_t(lines) * rowBytes);
    if (!storedRows(m_next, lines, 0, rowBytes, stored.data()))
        return 0;
    for (uint32_t l = 0; l < lines; ++l)
        unpackRow(stored.data() + size_t(l) * rowBytes, data + size_t(l) * planeRow * m_planes, planeRow, 0, m_width);
    const bool first = m_next == 0;
    m_next += lines;
    const bool last = m_next >= m_height;
    buffer.SetFormatCode(pixelType());
    buffer.SetState(first && last ? 5 : first ? 1 : last ? 4 : 2);
    buffer.SetPosition(0, static_cast<int>(m_next - lines));
    return 1;
}

// Moves the start of the next band to exactly this line, without rounding to a multiple of the
// band height. A line outside the image leaves the position as it was.
int TiffRasterFileReader::seekLine(int line)
{
    if (line < 0 || static_cast<uint32_t>(line) >= m_height)
        return 0;
    m_next = static_cast<uint32_t>(line);
    return 1;
}

// ---- the component

QZ_C_RasterFile::QZ_C_RasterFile() : m_writer(std::make_unique<RasterFileWriter>())
{
    RegisterInterface(QZ_I_RasterFile::iid(), static_cast<QZ_I_RasterFile*>(this), "QZ_I_RasterFile");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
    RegisterInterface(IBitmapRead::iid(), static_cast<IBitmapRead*>(this), "IBitmapRead");
    reset();
}

QZ_C_RasterFile::~QZ_C_RasterFile()
{
    reset();
}

// The answer 1 stands for a matching class id. The result of QueryInterface() is not passed on, so
// the caller has to look at `out` to see whether the interface was delivered.
int QZ_C_RasterFile::CreateInstance(const CBA_UUID& id, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
{
    if (id != classId())
        return 0;
    auto* c = new (std::nothrow) QZ_C_RasterFile();
    PtrOf<CBA_IBase> held(c ? static_cast<CBA_BaseComponent*>(c) : nullptr);
    held.get()->QueryInterface(interfaceId, out);
    return 1;
}

// Brings the component back to its closed state with a fresh parameter set, so settings made for
// one file do not carry over to the next. An own file is closed by destroying it, while a caller's
// stream is only forgotten.
void QZ_C_RasterFile::reset()
{
    m_set = ParameterSet::create();
    m_parameters.assign(m_set);
    if (m_set) {
        struct Default {
            const char* name;
            const char* text; // null: an unsigned number
            uint32_t number;
        };
        // Width and Height start at 0, and begin() refuses a zero width, so a writer has to set
        // them. The default strip height of 1 also makes reading deliver single lines.
        static constexpr Default kDefaults[] = { { "FileName", "", 0 }, { "OpenMode", "Read", 0 },
            { "StripHeight", nullptr, 1 }, { "InterleavingType", "Line", 0 }, { "BitAlignment", nullptr, 8 },
            { "Format", "TIFF", 0 }, { "Compression", "None", 0 }, { "Width", nullptr, 0 }, { "Height", nullptr, 0 },
            { "Organization", "Stripped", 0 }, { "TileWidth", nullptr, 64 }, { "TileHeight", nullptr, 64 } };
        for (const Default& d : kDefaults) {
            PtrOf<IParameter> p;
            Parameter::create(p);
            p->Init(d.name, 1, 1);
            if (d.text)
                p->SetString(0, d.text);
            else
                p->SetUnsigned(0, d.number);
            m_set->addParameter(p);
        }
    }
    m_state = 0;
    if (m_ownedFile) {
        m_ownedFile.reset();
        m_stream = nullptr;
    }
    m_stream = nullptr;
    m_reader.reset();
}

std::string QZ_C_RasterFile::text(const char* name)
{
    if (!m_parameters)
        throw BasicError_OutOfRange();
    return textOf(*m_parameters, name);
}

// Ignored while the component has its own file open; otherwise the caller's stream is used until
// reset(), unless open() finds a FileName.
void QZ_C_RasterFile::SetStream(std::iostream* stream)
{
    if (!m_ownedFile)
        m_stream = stream;
}

// A non-empty FileName takes precedence over a stream set by the caller. If the mode is unknown,
// there is no stream or the TIFF cannot be read, m_state keeps its value, normally 0, so the next
// call tries again.
void QZ_C_RasterFile::open()
{
    const std::string mode = text("OpenMode");
    const std::string file = text("FileName");
    text("Format");
    if (m_ownedFile) {
        m_ownedFile.reset();
        m_stream = nullptr;
    }
    m_reader.reset();
    if (mode == "Read") {
        m_reader = std::make_unique<TiffRasterFileReader>();
        if (!file.empty()) {
            m_ownedFile = std::make_unique<std::fstream>(file, std::ios::in | std::ios::binary);
            m_stream = m_ownedFile.get();
        }
        if (m_stream && m_reader->open(*m_parameters, *m_stream) == 1)
            m_state = 1;
    } else if (mode == "Write") {
        if (!file.empty()) {
            m_ownedFile = std::make_unique<std::fstream>(file, std::ios::out | std::ios::binary | std::ios::trunc);
            m_stream = m_ownedFile.get();
        }
        if (m_stream)
            m_state = 2;
    }
}

// Opens the file on demand. It is false while writing, so the query methods then answer 0 without
// touching the output.
bool QZ_C_RasterFile::reading()
{
    if (m_state == 0)
        open();
    return m_state == 1 && m_reader;
}

// When reading, `input` is the buffer to fill and is also handed back as `output`. When writing, a
// middle band answers 1 and leaves `output` untouched; it is set on the last band or on failure.
uint32_t QZ_C_RasterFile::process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> third)
{
    third.release();
    if (m_state == 0)
        open();
    // Every failure ends here: the buffer is handed back and the component closed, so the next
    // call starts over with default parameters.
    auto passThrough = [&](uint32_t answer) {
        output = input;
        reset();
        return answer;
    };
    if (m_state == 0)
        return passThrough(0);
    if (m_state == 1) {
        const int r = input ? m_reader->readBand(*input) : 0;
        if (r == 1) {
            // Closing now is possible because the band's lines are already in the caller's buffer.
            if (input->GetState() & kLastBand)
                reset();
            output = input;
            return 1;
        }
        return passThrough(static_cast<uint32_t>(r));
    }
    if (!input)
        return passThrough(0);
    const int flags = input->GetState();
    // Only a band marked as first starts a document. Without one the writer has no generator, and
    // write() fails.
    if (flags & kFirstBand) {
        const uint32_t r = m_writer->begin(*m_parameters, m_stream, *input);
        if (r != 1)
            return passThrough(r);
    }
    const uint32_t w = m_writer->write(*input);
    if (w != 1)
        return passThrough(w);
    if (flags & kLastBand) {
        const uint32_t f = m_writer->finish();
        // The flush has to come before reset(), which drops the stream.
        if (m_stream)
            m_stream->flush();
        output = input;
        reset();
        return f;
    }
    return 1;
}

// Estimates a buffer size as the larger of a strip and a tiled need; a parameter of 0 takes its
// default. With all defaults the strip needs 100000 x 8 = 800000. For tiles the width is rounded
// up to 100032 and the sum is 512 + 800256 + 100032 = 900800, which is the answer.
int QZ_C_RasterFile::GetRequiredMemory(PtrOf<IParameterSet> parameters)
{
    if (!parameters)
        throw BasicError_OutOfRange();
    uint32_t l = numberOf(*parameters, "MaxNumberOfLines");
    uint32_t p = numberOf(*parameters, "MaxNumberOfPixelsPerLine");
    uint32_t i = numberOf(*parameters, "MaxNumberOfInks");
    uint32_t t = numberOf(*parameters, "MaxTileSize");
    uint32_t b = numberOf(*parameters, "MaxBitsPerComponent");
    l = l ? l : 8;
    p = p ? p : 100000;
    i = i ? i : 1;
    t = t ? t : 64;
    b = b == 8 ? 8 : 1;
    const uint32_t strip = ((p + b - 1) / b) * i * l;
    const uint32_t rounded = ((p + t - 1) / t) * t;
    const uint32_t w = (rounded + b - 1) * b;
    const uint32_t tiled = ((b * t * t * i) >> 3) + ((w * t * i) >> 3) + ((w * i * l) >> 3);
    return static_cast<int>(std::max(strip, tiled));
}

int QZ_C_RasterFile::GetPixelType() { return reading() ? m_reader->pixelType() : 0; }
// A file with 4 bits per pixel also reports 1, since its inks are delivered as separate 1-bit
// planes.
int QZ_C_RasterFile::GetBitsPerComponent() { return reading() ? 1 : 0; }
int QZ_C_RasterFile::GetHeight() { return reading() ? m_reader->height() : 0; }
int QZ_C_RasterFile::GetInterleaving() { return reading() ? m_reader->interleaving() : 0; }
int QZ_C_RasterFile::ReadBand(PtrOf<IRasterBuffer> buffer) { return reading() && buffer ? m_reader->readBand(*buffer) : 0; }
// The encoding components (1, 3 or 4 one-bit planes): what readers of a band size it by.
int QZ_C_RasterFile::GetColorMode() { return reading() ? m_reader->components() : 0; }
// Takes its own position, so it can be mixed with ReadBand() without disturbing the sequence of
// bands.
int QZ_C_RasterFile::ReadLines(PtrOf<IRasterBuffer> buffer, int lines, int firstColumn, int firstLine, int columns)
{
    return reading() && buffer ? m_reader->readWindow(*buffer, lines, firstColumn, firstLine, columns) : 0;
}
int QZ_C_RasterFile::GetBytesPerRow() { return reading() ? m_reader->bytesPerRow() : 0; }
int QZ_C_RasterFile::GetWidth() { return reading() ? m_reader->width() : 0; }
int QZ_C_RasterFile::SeekLine(int line) { return reading() ? m_reader->seekLine(line) : 0; }
