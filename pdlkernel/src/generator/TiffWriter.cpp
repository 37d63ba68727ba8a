/*
 * Writes images to a seekable stream as a TIFF file, in one growing strip, fixed strips or tiles,
 * with one directory per image. PDLG_TIFFImageWriter copies an image's attributes into plain
 * settings and forwards them to the document writer, which keeps the directories in memory until
 * endDocument links them and writes the final header. prepareFile must come first, since it sets
 * the stream and the directory writer; each image then takes beginImage, writeLines for its strips
 * and endImage. With directoryAhead a directory is written before its image data and overwritten
 * in place at the end, so its size must not change in between.
 */
#include "generator/TiffWriter.h"

#include "codec/CodecHolder.h"
#include "generator/QZ_Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <sstream>

namespace qz {

namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kAscii = 2;
constexpr uint16_t kRational = 5;
constexpr int kEntrySlots = 30;
// The size is the same however many entries are used, which lets a directory be rewritten over
// itself.
constexpr size_t kIfdSize = 2 + 12 * kEntrySlots + 4; // 366 bytes

// Appends 16- and 32-bit values in the file's byte order.
struct Bytes {
    bool big { false };
    std::vector<uint8_t> b;

    // Only the low 16 bits of the argument are kept.
    void u16(uint32_t v)
    {
        if (big) {
            b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v));
        } else {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    // The value 0x00012345 becomes 00 01 23 45 in big-endian order and 45 23 01 00 in
    // little-endian order.
    void u32(uint32_t v)
    {
        if (big) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    }
};

// Values of 256 and above are reduced to their upper part and smaller ones are moved up by 100000:
// 512 gives 2, 515 also gives 2, and 5 gives 100005.
uint32_t encodePrivate(int v)
{
    return (v >> 8) != 0 ? static_cast<uint32_t>(v >> 8) : static_cast<uint32_t>(100000 + v);
}

std::string firstChars(const std::string& s, size_t n)
{
    return s.substr(0, std::min(n, s.size()));
}

} // namespace

// One directory entry before it is laid out as bytes. The count follows TIFF's meaning, not the
// size of the vector: text counts its closing zero, and a RATIONAL has count 1 but two values.
struct TiffEntry {
    uint16_t tag { 0 };
    uint16_t type { 0 };
    uint32_t count { 0 };
    std::vector<uint32_t> values; // SHORT, LONG, RATIONAL (numerator, denominator)
    std::string text;             // ASCII without its zero
    bool optionalText { false };  // dropped first when more than 30 entries are due
};

// The directory of one image as plain values. beginImage fills it, writeLines and endImage add
// offsets, byte counts and lines, and entries() turns it into tags.
struct TiffIfd {
    uint32_t width { 0 }, length { 0 };
    std::vector<uint16_t> bitsPerSample;
    uint16_t compression { 0 }, photometric { 1 }, samples { 1 }, orientation { 1 };
    uint16_t threshholding { 0 }, cellWidth { 0 }, cellLength { 0 };
    std::string make, model, software, dateTime, artist, hostComputer, targetPrinter;
    std::string s50215, s50216, s50217, s50220;
    bool hasPrivate1 { false }, hasPrivate2 { false };
    uint32_t p50218 { 0 }, p50219 { 0 }, p50221 { 0 };
    bool strips { false }, tiles { false };
    uint32_t rowsPerStrip { 0 };
    std::vector<uint32_t> offsets, byteCounts;
    // Index of the next strip or tile to be recorded in offsets and byteCounts; organisation 0
    // leaves it at 0.
    uint32_t nextPiece { 0 };
    uint32_t tileWidth { 0 }, tileLength { 0 }, tilesAcross { 0 };
    uint32_t xResolution { 0 }, yResolution { 0 };
    std::vector<uint16_t> colorMap;
    bool t4 { false }, t6 { false };
    uint32_t t4Options { 0 };
    uint16_t predictor { 0 };
    uint32_t nextIfd { 0 };
    // Stays -1 until the first write. Afterwards neither position changes, so other directories
    // can point to this one before its final contents are written.
    int64_t ifdOffset { -1 };
    int64_t dataStart { -1 };

    std::vector<TiffEntry> entries() const;
};

// Builds the tag list in ascending order, as TIFF requires, so a new tag must be inserted at its
// numeric place. At most 23 entries are not optional, with tiles, halftone cells, a colour map and
// one compression tag all present; the ten optional texts can bring the list to 33, and dropping
// texts always gets it back to 30.
std::vector<TiffEntry> TiffIfd::entries() const
{
    std::vector<TiffEntry> e;
    auto shortEntry = [&](uint16_t tag, uint32_t v) { e.push_back({ tag, kShort, 1, { v }, {}, false }); };
    auto longEntry = [&](uint16_t tag, uint32_t v) { e.push_back({ tag, kLong, 1, { v }, {}, false }); };
    // An empty text produces no entry, except for tag 306, which is always written.
    auto text = [&](uint16_t tag, const std::string& s, bool optional) {
        if (!s.empty() || tag == 306)
            e.push_back({ tag, kAscii, static_cast<uint32_t>(s.size() + 1), {}, s, optional });
    };
    longEntry(256, width);
    longEntry(257, length);
    if (!bitsPerSample.empty())
        e.push_back({ 258, kShort, static_cast<uint32_t>(bitsPerSample.size()),
            std::vector<uint32_t>(bitsPerSample.begin(), bitsPerSample.end()), {}, false });
    shortEntry(259, compression);
    shortEntry(262, photometric);
    if (threshholding) {
        shortEntry(263, threshholding);
        if (cellWidth) {
            shortEntry(264, cellWidth);
            shortEntry(265, cellLength);
        }
    }
    text(271, make, true);
    text(272, model, true);
    if (strips)
        e.push_back({ 273, kLong, static_cast<uint32_t>(offsets.size()), offsets, {}, false });
    shortEntry(274, orientation);
    shortEntry(277, samples);
    if (strips) {
        longEntry(278, rowsPerStrip);
        e.push_back({ 279, kLong, static_cast<uint32_t>(byteCounts.size()), byteCounts, {}, false });
    }
    // Resolutions are whole numbers over a denominator of 1, counted per inch by the unit 2 in tag
    // 296.
    e.push_back({ 282, kRational, 1, { xResolution, 1 }, {}, false });
    e.push_back({ 283, kRational, 1, { yResolution, 1 }, {}, false });
    if (t4)
        longEntry(292, t4Options);
    if (t6)
        longEntry(293, 0);
    shortEntry(296, 2);
    text(305, software, true);
    text(306, dateTime, false);
    text(315, artist, true);
    text(316, hostComputer, true);
    if (predictor)
        shortEntry(317, predictor);
    if (!colorMap.empty())
        e.push_back({ 320, kShort, static_cast<uint32_t>(colorMap.size()),
            std::vector<uint32_t>(colorMap.begin(), colorMap.end()), {}, false });
    if (tiles) {
        longEntry(322, tileWidth);
        longEntry(323, tileLength);
        e.push_back({ 324, kLong, static_cast<uint32_t>(offsets.size()), offsets, {}, false });
        e.push_back({ 325, kLong, static_cast<uint32_t>(byteCounts.size()), byteCounts, {}, false });
    }
    text(337, targetPrinter, true);
    text(50215, s50215, true);
    text(50216, s50216, true);
    text(50217, s50217, true);
    if (hasPrivate1) {
        longEntry(50218, p50218);
        longEntry(50219, p50219);
    }
    text(50220, s50220, true);
    if (hasPrivate2)
        longEntry(50221, p50221);
    // Never more entries than slots: the optional texts go first, from the last tag down.
    for (size_t i = e.size(); i-- > 0 && e.size() > kEntrySlots;)
        if (e[i].optionalText)
            e.erase(e.begin() + static_cast<std::ptrdiff_t>(i));
    return e;
}

// Writes directories: out-of-line data, then the 366-byte IFD.
class TiffIfdWriter {
public:
    explicit TiffIfdWriter(bool big) : m_big(big) { }

    // Lays the directory out in memory, then writes its out-of-line data and the directory itself
    // in one run. The first call takes the current stream position as its place; a later call
    // seeks back there and overwrites. That works only because the number and length of the
    // out-of-line values are the same both times. The offset of the first directory ever written
    // is stored in firstIfd if that is still 0.
    uint32_t write(TiffIfd& ifd, std::ostream& out, uint32_t& firstIfd)
    {
        if (ifd.dataStart < 0)
            ifd.dataStart = static_cast<int64_t>(out.tellp());
        else
            out.seekp(ifd.dataStart);
        if (!out.good())
            return kTiffStreamFailed;
        const std::vector<TiffEntry> entries = ifd.entries();
        Bytes data { m_big, {} };
        // Holds the stream position of each out-of-line value, and stays 0 for entries that fit
        // their own field.
        std::vector<uint32_t> where(entries.size(), 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            const TiffEntry& e = entries[i];
            // The bits per sample go before the IFD even when they fit their entry.
            if (e.tag == 258 && fitsInline(e)) {
                // The entry itself still carries the value inline, so a depth of 8 is written
                // twice, once here and once in the directory.
                for (uint32_t v : e.values)
                    data.u16(v);
                continue;
            }
            if (fitsInline(e))
                continue;
            where[i] = static_cast<uint32_t>(ifd.dataStart) + static_cast<uint32_t>(data.b.size());
            if (e.type == kAscii) {
                data.b.insert(data.b.end(), e.text.begin(), e.text.end());
                data.b.push_back(0);
            } else {
                for (uint32_t v : e.values)
                    e.type == kShort ? data.u16(v) : data.u32(v);
            }
        }
        // The IFD begins on a word boundary, as TIFF 6.0 asks; the data start is even already.
        if (data.b.size() % 2)
            data.b.push_back(0);
        // The position is fixed on the first write only. When directories are written last to
        // first, firstIfd receives the last image's offset here, and endDocument replaces it.
        if (ifd.ifdOffset < 0) {
            ifd.ifdOffset = ifd.dataStart + static_cast<int64_t>(data.b.size());
            if (firstIfd == 0)
                firstIfd = static_cast<uint32_t>(ifd.ifdOffset);
        }
        Bytes d { m_big, {} };
        d.u16(static_cast<uint32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            const TiffEntry& e = entries[i];
            d.u16(e.tag);
            d.u16(e.type);
            d.u32(e.count);
            if (!fitsInline(e)) {
                d.u32(where[i]);
            } else if (e.type == kAscii) {
                // Inline text has at most three characters, because the count includes the closing
                // zero; the zeroed array supplies that zero and the padding.
                char inlineText[4] = {};
                std::memcpy(inlineText, e.text.data(), e.text.size());
                d.b.insert(d.b.end(), inlineText, inlineText + 4);
            } else if (e.type == kShort) {
                // SHORT values fill the field from the front in both byte orders, and a lone one
                // is followed by two zero bytes.
                d.u16(e.values[0]);
                d.u16(e.values.size() > 1 ? e.values[1] : 0);
            } else {
                d.u32(e.values[0]);
            }
        }
        // The link to the next directory must follow the last entry in use, not the last slot.
        // With 20 entries it ends at byte 246 and 120 zero bytes follow.
        d.u32(ifd.nextIfd);
        d.b.resize(kIfdSize, 0);
        out.write(reinterpret_cast<const char*>(data.b.data()), static_cast<std::streamsize>(data.b.size()));
        out.write(reinterpret_cast<const char*>(d.b.data()), static_cast<std::streamsize>(d.b.size()));
        return out.good() ? kTiffOk : kTiffStreamFailed;
    }

private:
    // An entry has four bytes for its value: four characters with the zero, two SHORTs or one
    // LONG. A RATIONAL takes eight and always goes outside.
    static bool fitsInline(const TiffEntry& e)
    {
        switch (e.type) {
        case kAscii: return e.count <= 4;
        case kShort: return e.count <= 2;
        case kLong: return e.count <= 1;
        default: return false;
        }
    }

    bool m_big;
};

PDLG_TIFFDocumentWriter::PDLG_TIFFDocumentWriter() = default;
PDLG_TIFFDocumentWriter::~PDLG_TIFFDocumentWriter() = default;

uint32_t PDLG_TIFFDocumentWriter::writeRaw(const void* data, size_t size)
{
    m_stream->write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return m_stream->good() ? kTiffOk : kTiffStreamFailed;
}

// Adds one zero byte when the position is odd, so that what follows begins on a word boundary:
// from 367 the stream moves to 368.
uint32_t PDLG_TIFFDocumentWriter::makeEven()
{
    const std::streamoff pos = m_stream->tellp();
    if (pos < 0)
        return kTiffStreamFailed;
    if (pos % 2) {
        const char zero = 0;
        return writeRaw(&zero, 1);
    }
    return kTiffOk;
}

// Copies the generator's attributes into a plain structure. The two document resolutions are not
// among them and keep their defaults, which beginImage falls back on.
TiffDocumentSettings tiffDocumentSettings(const AttributeTable& s)
{
    TiffDocumentSettings t;
    // Any ByteOrder other than 0 and 1 reaches the writer, which refuses it.
    t.byteOrder = static_cast<uint32_t>(s.getInt("ByteOrder"));
    t.directoryAhead = s.getBool("ImageFileDirectoryAhead");
    t.headerAtEnd = s.getBool("ImageFileHeaderAtEnd");
    t.imageOrganization = static_cast<uint32_t>(s.getInt("ImageOrganization"));
    t.stripLength = s.getUInt("StripLength");
    t.tileWidth = s.getUInt("TileWidth");
    t.tileLength = s.getUInt("TileLength");
    t.dateYear = s.getInt("DateYear");
    t.dateMonth = s.getInt("DateMonth");
    t.dateDay = s.getInt("DateDay");
    t.timeHour = s.getInt("TimeHour");
    t.timeMinute = s.getInt("TimeMinute");
    t.timeSecond = s.getInt("TimeSecond");
    t.scanTagVersion = s.getInt("ScanTagVersion");
    t.scannerManufacturer = s.getString("ScanTagScannerManufacturer");
    t.scannerModel = s.getString("ScanTagScannerModel");
    t.scannerVersion = s.getString("ScanTagScannerVersion");
    t.targetPrinter = s.getString("ScanTagTargetPrinter");
    t.artist = s.getString("Artist");
    t.hostComputer = s.getString("HostComputer");
    t.jobDescription = s.getString("ScanJobDescription");
    t.applicationSelector = s.getString("ApplicationSelectorString");
    t.identificationNumber = s.getString("IdentificationNumberString");
    t.mediaMaterial = s.getString("ScanTagMediaMaterial");
    t.halftoneMethod = s.getInt("ScanTagHalftoneMethod");
    t.printerProfile = s.getInt("ScanTagPrinterProfile");
    t.originalType = s.getInt("ScanTagOriginalType");
    t.qualityMode = s.getInt("ScanTagQualityMode");
    return t;
}

// Rereads the settings so that organisation, texts and date can differ from page to page. Byte
// order and the placement of directories and header are restored from the file's own settings,
// because prepareFile has already written a header and built the directory writer with them.
// Without settings the earlier values stay.
uint32_t PDLG_TIFFDocumentWriter::beginPage(const QZ_PageGeometry&)
{
    if (!settings)
        return 0;
    const TiffDocumentSettings file = m_settings;
    m_settings = tiffDocumentSettings(*settings);
    m_settings.byteOrder = file.byteOrder;
    m_settings.directoryAhead = file.directoryAhead;
    m_settings.headerAtEnd = file.headerAtEnd;
    return 0;
}

// Writes eight bytes wherever the stream stands, so the caller must seek first. In little-endian
// order a first directory at 16 gives 49 49 2A 00 10 00 00 00.
uint32_t PDLG_TIFFDocumentWriter::writeHeader()
{
    Bytes h { m_settings.byteOrder == 1, {} };
    h.b = { static_cast<uint8_t>(h.big ? 'M' : 'I'), static_cast<uint8_t>(h.big ? 'M' : 'I') };
    h.u16(42);
    h.u32(m_firstIfd);
    return writeRaw(h.b.data(), h.b.size());
}

// Starts a new file and forgets the directories of an earlier one. The stream must be able to
// report its position, since each offset in the file comes from tellp. The header written here has
// offset 0 and holds the place until endDocument knows the first directory.
uint32_t PDLG_TIFFDocumentWriter::prepareFile(const TiffDocumentSettings& settings, std::ostream& stream)
{
    // A negative attribute became a large unsigned number on conversion, so this test catches it
    // too.
    if (settings.byteOrder > 1)
        return kTiffAttributeError;
    m_settings = settings;
    m_stream = &stream;
    m_ifdWriter = std::make_unique<TiffIfdWriter>(settings.byteOrder == 1);
    m_ifds.clear();
    m_firstIfd = 0;
    m_fileStart = stream.tellp();
    if (m_fileStart < 0)
        return kTiffStreamFailed;
    uint32_t r = writeHeader();
    if (r == kTiffOk && settings.headerAtEnd) {
        // The mark takes eight bytes, so the first image or directory then begins 16 bytes after
        // the start of the file.
        Bytes mark { settings.byteOrder == 1, { 'Q', 'e', 'l', 0 } };
        mark.u16(1);
        mark.u16(1);
        r = writeRaw(mark.b.data(), mark.b.size());
    }
    return r;
}

// Checks the image against the document's organisation, builds its directory and prepares the
// buffers. The geometry refusals all come before the directory joins the list, so they leave no
// entry behind. The settings passed in are copied to m_image, which writeLines and the codec
// set-up read until the next image.
uint32_t PDLG_TIFFDocumentWriter::beginImage(const TiffImageSettings& image)
{
    if (!m_stream)
        return kTiffNoMemory;
    m_image = image;
    m_linesWritten = 0;
    auto ifd = std::make_unique<TiffIfd>();
    const TiffDocumentSettings& s = m_settings;
    // Colour mode 4 takes separate one-bit planes, which packCmyk joins into four-bit pixels.
    if (image.colorMode == 4 && (image.interleaving != 1 || image.depth != 1))
        return kTiffGeometry;
    if (image.colorMode == 4) {
        m_image.palette.clear();
        // Replaces the image's palette with one matching the pixels of packCmyk, where 8 is black,
        // 4 cyan, 2 magenta and 1 yellow. Index 5, cyan with yellow, gives red 0, green 255 and
        // blue 0; each index from 8 up is black.
        for (int i = 0; i < 16; ++i) {
            const bool black = i >= 8;
            m_image.palette.push_back(black || (i & 4) ? 0 : 255);
            m_image.palette.push_back(black || (i & 2) ? 0 : 255);
            m_image.palette.push_back(black || (i & 1) ? 0 : 255);
        }
    }
    ifd->width = image.width;
    // Truncated as the image gives them; an image without a resolution keeps the document's 300.
    ifd->xResolution = static_cast<uint32_t>(image.xResolution >= 1 && image.xResolution < 4294967296.0
            ? image.xResolution : s.xResolution);
    ifd->yResolution = static_cast<uint32_t>(image.yResolution >= 1 && image.yResolution < 4294967296.0
            ? image.yResolution : s.yResolution);
    char date[32];
    std::snprintf(date, sizeof date, "%04d:%02d:%02d %02d:%02d:%02d", s.dateYear, s.dateMonth, s.dateDay, s.timeHour,
        s.timeMinute, s.timeSecond);
    // The TIFF date form has 19 characters plus its zero; longer numbers are cut so that the count
    // stays 20.
    ifd->dateTime = std::string(date).substr(0, 19);
    // The versions build on each other: version 3 also writes the tags of versions 1 and 2.
    if (s.scanTagVersion >= 1) {
        ifd->make = s.scannerManufacturer.empty() ? "Qel" : s.scannerManufacturer;
        switch (s.halftoneMethod) {
        case 1: ifd->threshholding = 3; break;
        case 2: ifd->threshholding = 2, ifd->cellWidth = 4, ifd->cellLength = 4; break;
        case 3: ifd->threshholding = 2, ifd->cellWidth = 8, ifd->cellLength = 8; break;
        default: break;
        }
        ifd->hasPrivate1 = true;
        ifd->p50218 = encodePrivate(s.printerProfile);
        ifd->p50219 = encodePrivate(s.originalType);
        ifd->model = firstChars(s.scannerModel, 20);
        ifd->software = firstChars(s.scannerVersion, 20);
        ifd->targetPrinter = firstChars(s.targetPrinter, 20);
    }
    if (s.scanTagVersion >= 2) {
        ifd->s50220 = firstChars(s.mediaMaterial, 20);
        ifd->hasPrivate2 = true;
        ifd->p50221 = encodePrivate(s.qualityMode);
    }
    if (s.scanTagVersion >= 3) {
        ifd->artist = firstChars(s.artist, 20);
        ifd->hostComputer = firstChars(s.hostComputer, 20);
        ifd->s50215 = firstChars(s.jobDescription, 40);
        ifd->s50216 = firstChars(s.applicationSelector, 8);
        ifd->s50217 = firstChars(s.identificationNumber, 15);
    }
    // Translates the kernel's compression numbers into TIFF codes. startCompressor switches on the
    // same kernel numbers, so both places must agree on a method.
    switch (image.compression) {
    case 0: ifd->compression = 1; break;
    case 1:
        ifd->compression = 3;
        ifd->t4 = true;
        // Bit 2 declares byte-aligned end-of-line codes and bit 0 two-dimensional coding. A ccittK
        // of 4 gives 5, and a ccittK of 1 gives 4; startCompressor picks the codec's mode by the
        // same test.
        ifd->t4Options = 4 + (image.ccittK > 1 ? 1 : 0);
        break;
    case 2:
        ifd->compression = 4;
        ifd->t6 = true;
        break;
    case 3:
        ifd->compression = 5;
        ifd->predictor = image.lzwPredictor == 1 ? 2 : 0;
        break;
    case 4: ifd->compression = 32773; break;
    case 5: ifd->compression = 32946; break;
    case 7: ifd->compression = 2; break;
    default: ifd->compression = 0; break;
    }
    ifd->orientation = static_cast<uint16_t>(image.orientation == 0 ? 1 : image.orientation);
    switch (s.imageOrganization) {
    case 0:
        ifd->strips = true;
        // A single strip holds the whole image. Its length and rows per strip start at 0 and grow
        // with each writeLines call, so the total need not be known yet.
        ifd->offsets.assign(1, 0);
        ifd->byteCounts.assign(1, 0);
        break;
    case 1:
        // The strip length must equal the image's own, because the image writer hands over that
        // many lines in each call.
        if (s.stripLength == 0 || s.stripLength > image.length || s.stripLength != image.stripLength)
            return kTiffGeometry;
        ifd->strips = true;
        ifd->length = image.length;
        ifd->rowsPerStrip = s.stripLength;
        // Rounds up: 1000 lines in strips of 300 need 4 entries. The vectors get their final size
        // here, before a directory written ahead reserves its space, and later calls only fill
        // them in.
        ifd->offsets.assign((image.length + s.stripLength - 1) / s.stripLength, 0);
        ifd->byteCounts.assign(ifd->offsets.size(), 0);
        break;
    case 2: {
        if (image.length == 0 || s.tileWidth == 0 || s.tileWidth % 16 || s.tileLength == 0 || s.tileLength % 16)
            return kTiffGeometry;
        ifd->tiles = true;
        ifd->length = image.length;
        ifd->tileWidth = s.tileWidth;
        ifd->tileLength = s.tileLength;
        // A width of 1000 with tiles of 256 takes 4 columns, and 600 lines with tiles of 256 take
        // 3 rows, so 12 pieces are reserved. They are filled row by row, left to right.
        ifd->tilesAcross = (image.width + s.tileWidth - 1) / s.tileWidth;
        const uint32_t down = (image.length + s.tileLength - 1) / s.tileLength;
        ifd->offsets.assign(size_t(ifd->tilesAcross) * down, 0);
        ifd->byteCounts.assign(ifd->offsets.size(), 0);
        break;
    }
    default: break;
    }
    switch (image.colorMode) {
    case 0:
    case 1:
        // Value 0 means that a zero sample is white, and value 1 that it is black.
        ifd->photometric = image.blackIsOne ? 0 : 1;
        ifd->bitsPerSample = { static_cast<uint16_t>(image.depth) };
        break;
    case 3:
    case 4: {
        ifd->photometric = 3;
        const uint32_t bits = image.colorMode == 4 ? 4 : image.depth;
        ifd->bitsPerSample = { static_cast<uint16_t>(bits) };
        const uint32_t count = 1u << bits;
        ifd->colorMap.assign(3 * count, 0);
        // TIFF stores the map as all reds, then all greens, then all blues, while the palette
        // holds three bytes per colour. Multiplying by 257 stretches 8 bits to 16, so 255 becomes
        // 65535. Colours beyond the end of the palette are black.
        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < count; ++i) {
                const size_t at = 3 * size_t(i) + c;
                const uint8_t b = at < m_image.palette.size() ? m_image.palette[at] : 0;
                ifd->colorMap[c * count + i] = static_cast<uint16_t>(b * 257);
            }
        break;
    }
    case 2:
    case 5:
        ifd->photometric = 2;
        ifd->samples = 3;
        // Colour modes 2 and 5 are written as three 8-bit samples whatever depth the image gives,
        // in step with bitsPerPixel.
        ifd->bitsPerSample = { 8, 8, 8 };
        break;
    default: break;
    }
    // Room for one call of writeLines at four bits per pixel: 1001 pixels need 501 bytes a row,
    // times the longer of strip and tile.
    if (image.colorMode == 4)
        m_packed.assign(size_t((4 * image.width + 7) / 8) * std::max<uint32_t>(1, std::max(s.stripLength, s.tileLength)), 0);
    m_ifds.push_back(std::move(ifd));
    // Reserves the place in front of the image data with offsets that are still 0; endDocument
    // writes the final values over it.
    if (s.directoryAhead) {
        const uint32_t r = m_ifdWriter->write(*m_ifds.back(), *m_stream, m_firstIfd);
        if (r)
            return r;
    }
    if (image.compression == 10)
        return kTiffNoMemory;
    if (m_ifds.back()->tiles) {
        // One full tile is held at a time, at the depth bitsPerPixel would give. The buffer only
        // grows here and is emptied by endImage.
        const size_t size = size_t((s.tileWidth * uint64_t(m_image.colorMode == 4 ? 4 : m_image.colorMode == 5 || m_image.colorMode == 2 ? 24 : m_image.depth) + 7) / 8) * s.tileLength;
        if (m_tileBuffer.size() < size)
            m_tileBuffer.resize(size);
    }
    return kTiffOk;
}

// Sets up the codec for lines of bitsPerLine bits followed by padding unused bytes. The G4 and
// PackBits codecs get their own buffers; the others first report how much work memory they need,
// and m_work then supplies it. Uncompressed data never comes here, and a method without a case
// ends as kTiffNoMemory.
uint32_t PDLG_TIFFDocumentWriter::startCompressor(uint32_t bitsPerLine, uint32_t padding)
{
    CompressorParams p;
    int type = 0;
    bool own = false;
    const TiffIfd& ifd = *m_ifds.back();
    switch (m_image.compression) {
    case 1:
        type = kCompressionG3;
        p.word[0] = m_image.ccittK > 1 ? 2 : 1;
        p.word[1] = 8;
        break;
    case 2: type = kCompressionG4, own = true; break;
    case 3:
        type = kCompressionLZW;
        p.word[0] = m_image.lzwPredictor == 1 ? 2 : 1;
        // The codec must be told the sample count and depth that the directory declares, or a
        // reader would undo the predictor wrongly.
        p.word[1] = ifd.samples;
        p.word[2] = ifd.bitsPerSample.empty() ? 8 : ifd.bitsPerSample[0];
        p.word[3] = 1;
        p.word[4] = 4096;
        break;
    case 4: type = kCompressionPackBits, own = true; break;
    case 5:
        type = kCompressionZLib;
        p.word[0] = static_cast<uint32_t>(m_image.flateLevel);
        // At least 16384, and more when one line with its padding is longer: 6000 pixels of 24
        // bits give 18000.
        p.word[1] = std::max<uint32_t>((bitsPerLine + 7) / 8 + padding, 16384);
        p.word[2] = 8 | (15u << 16);
        p.word[3] = 3;
        break;
    case 7: type = kCompressionCCITTRLE; break;
    default: return kTiffNoMemory;
    }
    const LineGeometry geometry { bitsPerLine, padding };
    if (own)
        return m_holder.createOwnBuffers(type, &p, &geometry) == kCodecOk ? kTiffOk : kTiffNoMemory;
    uint32_t size = 0;
    if (m_holder.createWithWorkMemory(type, &p, &geometry, size) != kCodecOk)
        return kTiffNoMemory;
    try {
        // The holder must be released when memory runs out, since writeChunk takes a non-empty
        // holder for a codec already running.
        m_work.assign(size, 0);
    } catch (const std::bad_alloc&) {
        m_holder.release();
        return kTiffNoMemory;
    }
    return m_holder.setWorkMemory(m_work.data(), size) == kCodecOk ? kTiffOk : kTiffNoMemory;
}

// Lets the codec write what it still holds, then frees it even if that failed. The holder is
// released before its work memory, which it may use until then. With no codec running this does
// nothing, so endImage can call it after strips that were finished one by one.
uint32_t PDLG_TIFFDocumentWriter::finishCompressor()
{
    if (m_holder.empty())
        return kTiffOk;
    const int r = m_holder.finish(m_stream);
    m_holder.release();
    m_work.clear();
    m_work.shrink_to_fit();
    return r == kCodecOk ? kTiffOk : kTiffStreamFailed;
}

// Depth of the pixels as written, not as delivered: colour mode 4 arrives in one-bit planes but
// counts as 4.
uint32_t PDLG_TIFFDocumentWriter::bitsPerPixel() const
{
    if (m_image.colorMode == 4)
        return 4;
    if (m_image.colorMode == 2 || m_image.colorMode == 5)
        return 24;
    return m_image.depth;
}

// Writes a block of lines as one strip, one tile or a part of the growing strip. rowStride may
// exceed the bytes a line needs; the surplus is skipped when writing raw and declared to the codec
// as padding otherwise. finish closes the compressed data, so that the piece can be decoded alone.
uint32_t PDLG_TIFFDocumentWriter::writeChunk(const uint8_t* data, uint32_t bitsPerLine, size_t rowStride,
    uint32_t lines, bool startCodec, bool finish)
{
    const size_t rowBytes = (size_t(bitsPerLine) + 7) / 8;
    if (m_image.compression == 0) {
        if (rowStride == rowBytes)
            return writeRaw(data, rowBytes * lines);
        for (uint32_t y = 0; y < lines; ++y)
            if (const uint32_t r = writeRaw(data + y * rowStride, rowBytes))
                return r;
        return kTiffOk;
    }
    // The growing strip passes false, so its first call starts the codec and later calls go on
    // with the same one.
    if (startCodec || m_holder.empty())
        if (const uint32_t r = startCompressor(bitsPerLine, static_cast<uint32_t>(rowStride - rowBytes)))
            return r;
    // The holder reads from a stream, so the lines are copied into one, padding included.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), rowStride * lines));
    const int r = m_holder.compress(&in, m_stream, lines);
    if (r == kCodecOutputFailed)
        return kTiffStreamFailed;
    if (r == kCodecInputFailed)
        return kTiffCompressorInput;
    if (r != kCodecOk)
        return kTiffNoMemory;
    return finish ? finishCompressor() : kTiffOk;
}

// Joins three or four one-bit planes into four-bit pixels in m_packed. The first three planes are
// required and the black one is optional. The output must fit the size beginImage chose, so a
// larger number of lines is refused.
uint32_t PDLG_TIFFDocumentWriter::packCmyk(uint32_t lines, const uint8_t* const* planes)
{
    if (!planes || !planes[0] || !planes[1] || !planes[2])
        return kTiffMissingPlane;
    const uint32_t width = m_image.width;
    const size_t outRow = (4 * size_t(width) + 7) / 8;
    const size_t inRow = (width + 7) / 8 + m_image.rowPadding;
    if (m_packed.size() < outRow * lines)
        return kTiffNoMemory;
    std::fill(m_packed.begin(), m_packed.begin() + static_cast<std::ptrdiff_t>(outRow * lines), 0);
    for (uint32_t y = 0; y < lines; ++y) {
        uint8_t* out = m_packed.data() + y * outRow;
        for (uint32_t x = 0; x < width; ++x) {
            const size_t byte = y * inRow + x / 8;
            const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
            const int c = (planes[0][byte] & mask) != 0;
            const int m = (planes[1][byte] & mask) != 0;
            const int yy = (planes[2][byte] & mask) != 0;
            // Without a black plane, black is set where the other three inks meet; such a pixel
            // becomes 15, which the palette shows as black.
            const int k = planes[3] ? (planes[3][byte] & mask) != 0 : (c & m & yy);
            const uint8_t nibble = static_cast<uint8_t>(k * 8 + c * 4 + m * 2 + yy);
            // Even pixels take the high half of the byte: cyan with yellow (5) followed by black
            // (8) gives 0x58. The halves are combined by OR, so the buffer must be zeroed
            // beforehand.
            out[x / 2] |= x % 2 ? nibble : static_cast<uint8_t>(nibble << 4);
        }
    }
    return kTiffOk;
}

// Writes one call's worth of lines: an addition to the growing strip, one fixed strip, or one full
// row of tiles. Offsets and byte counts go into the current directory, and m_linesWritten moves on
// only when everything was written.
uint32_t PDLG_TIFFDocumentWriter::writeLines(uint32_t lines, const uint8_t* const* planes)
{
    if (m_ifds.empty() || !m_stream)
        return kTiffNoMemory;
    TiffIfd& ifd = *m_ifds.back();
    const uint32_t organisation = m_settings.imageOrganization;
    if (organisation == 1 || organisation == 2) {
        const uint32_t s = organisation == 1 ? m_settings.stripLength : m_settings.tileLength;
        // A short block is accepted only as the last one. With 1000 lines in strips of 300, 100
        // lines pass once 900 are written and are refused before that.
        if (lines > s || (lines != s && m_linesWritten < s * (m_image.length / s)))
            return kTiffGeometry;
        if (m_linesWritten + lines > m_image.length || ifd.nextPiece >= ifd.offsets.size())
            return kTiffGeometry;
    }
    const uint8_t* data = planes ? planes[0] : nullptr;
    // Distance between rows in the image's buffer, including its padding. Packed colour has none,
    // so mode 4 replaces it below.
    size_t stride = (size_t(bitsPerPixel()) * m_image.width + 7) / 8 + m_image.rowPadding;
    if (m_image.colorMode == 4) {
        if (const uint32_t r = packCmyk(lines, planes))
            return r;
        data = m_packed.data();
        stride = (4 * size_t(m_image.width) + 7) / 8;
    } else if (!data) {
        return kTiffMissingPlane;
    }
    const uint32_t lineBits = bitsPerPixel() * m_image.width;
    if (organisation == 0 || organisation == 1) {
        const std::streamoff position = m_stream->tellp();
        // Fixed strips start and finish the codec each time, so each one decodes without its
        // neighbours.
        const bool finish = organisation == 1;
        const uint32_t r = writeChunk(data, lineBits, stride, lines, finish, finish);
        // A write failure on a stream that could not report its position is answered as
        // kTiffNoPosition.
        if (r)
            return r == kTiffStreamFailed && position < 0 ? kTiffNoPosition : r;
        const uint32_t written = static_cast<uint32_t>(m_stream->tellp() - position);
        if (organisation == 0) {
            // The offset is taken from the first call only; later calls just add to the byte count
            // and the lines.
            if (m_linesWritten == 0)
                ifd.offsets[0] = static_cast<uint32_t>(position);
            ifd.byteCounts[0] += written;
            ifd.rowsPerStrip += lines;
            ifd.length += lines;
        } else {
            ifd.offsets[ifd.nextPiece] = static_cast<uint32_t>(position);
            ifd.byteCounts[ifd.nextPiece] = written;
            ++ifd.nextPiece;
            // The filling byte comes after the count is stored, so it is not part of the strip.
            if (const uint32_t e = makeEven())
                return e;
        }
        m_linesWritten += lines;
        return kTiffOk;
    }
    if (organisation == 2) {
        const uint32_t bpp = bitsPerPixel();
        const size_t tileRow = (size_t(ifd.tileWidth) * bpp + 7) / 8;
        for (uint32_t column = 0; column < ifd.tilesAcross; ++column) {
            // Tiles at the right and bottom edges are written in full size, and zeroing keeps the
            // previous tile's pixels out of the unused part.
            std::fill(m_tileBuffer.begin(), m_tileBuffer.end(), 0);
            const uint64_t firstBit = uint64_t(column) * ifd.tileWidth * bpp;
            // Cuts the last column at the image's edge. At 1000 pixels of 8 bits and tiles of 256,
            // column 3 copies 232 bytes and leaves 24 at zero.
            const uint64_t lastBit = std::min<uint64_t>(uint64_t(column + 1) * ifd.tileWidth * bpp, lineBits);
            for (uint32_t y = 0; y < lines; ++y) {
                const uint8_t* row = data + y * stride;
                uint8_t* out = m_tileBuffer.data() + y * tileRow;
                // Tile widths are multiples of 16, so a tile starts on a byte for every depth used.
                const size_t bytes = static_cast<size_t>((lastBit - firstBit + 7) / 8);
                std::memcpy(out, row + firstBit / 8, bytes);
                // Clears the row's padding bits behind the last pixel: with 5 bits left the mask
                // is 0xF8, which keeps the top five.
                if ((lastBit - firstBit) % 8)
                    out[bytes - 1] &= static_cast<uint8_t>(0xFF00u >> ((lastBit - firstBit) % 8));
            }
            // Alignment comes before the position is read, so the recorded offset is that of the
            // tile and not of the filling byte.
            if (const uint32_t e = makeEven())
                return e;
            const std::streamoff position = m_stream->tellp();
            // The codec always gets the full tile length, even when fewer lines were delivered.
            const uint32_t r = writeChunk(m_tileBuffer.data(), ifd.tileWidth * bpp, tileRow, ifd.tileLength, true, true);
            if (r)
                return r == kTiffStreamFailed && position < 0 ? kTiffNoPosition : r;
            ifd.offsets[ifd.nextPiece] = static_cast<uint32_t>(position);
            ifd.byteCounts[ifd.nextPiece] = static_cast<uint32_t>(m_stream->tellp() - position);
            ++ifd.nextPiece;
        }
        m_linesWritten += lines;
        return kTiffOk;
    }
    return kTiffOk;
}

uint32_t PDLG_TIFFDocumentWriter::endImage()
{
    // The one growing strip also holds what the codec writes when it finishes.
    const std::streamoff before = m_stream ? std::streamoff(m_stream->tellp()) : std::streamoff(-1);
    // Only the growing strip can still have a codec running after successful calls; fixed strips
    // and tiles closed theirs in writeChunk.
    uint32_t r = finishCompressor();
    if (r == kTiffOk && !m_ifds.empty() && m_settings.imageOrganization == 0 && before >= 0)
        m_ifds.back()->byteCounts[0] += static_cast<uint32_t>(m_stream->tellp() - before);
    m_tileBuffer.clear();
    m_packed.clear();
    if (r)
        return r;
    // Leaves the stream at an even position, which the next image's data or directory relies on.
    r = makeEven();
    return r ? kTiffStreamFailed : kTiffOk;
}

// Links the directories and writes them with their final values, then the header. Directories
// written ahead already have their places and are overwritten in order; the others are appended
// now. A document without images gets a header with offset 0.
uint32_t PDLG_TIFFDocumentWriter::endDocument()
{
    if (!m_stream)
        return kTiffNoMemory;
    uint32_t r = kTiffOk;
    if (m_settings.directoryAhead) {
        // This header must be written before the directories, while the stream still stands behind
        // the last image. Its offset is known, as the first directory was placed by beginImage.
        if (m_settings.headerAtEnd && (r = writeHeader()))
            return r;
        for (size_t i = 0; i < m_ifds.size(); ++i) {
            m_ifds[i]->nextIfd = i + 1 < m_ifds.size() ? static_cast<uint32_t>(m_ifds[i + 1]->ifdOffset) : 0;
            if ((r = m_ifdWriter->write(*m_ifds[i], *m_stream, m_firstIfd)))
                return r;
        }
        m_stream->seekp(m_fileStart);
        return writeHeader();
    }
    m_stream->seekp(0, std::ios::end);
    // Runs from the last image to the first, because each directory needs its successor's
    // position, and that is known only after the successor is written.
    for (size_t i = m_ifds.size(); i-- > 0;) {
        m_ifds[i]->nextIfd = i + 1 < m_ifds.size() ? static_cast<uint32_t>(m_ifds[i + 1]->ifdOffset) : 0;
        if ((r = m_ifdWriter->write(*m_ifds[i], *m_stream, m_firstIfd)))
            return r;
    }
    // The writer noted the directory it wrote first, which belongs to the last image, so the true
    // first one is set here.
    m_firstIfd = m_ifds.empty() ? 0 : static_cast<uint32_t>(m_ifds.front()->ifdOffset);
    // With headerAtEnd the header follows the last directory written, and the one at the start
    // keeps offset 0.
    if (!m_settings.headerAtEnd)
        m_stream->seekp(m_fileStart);
    r = writeHeader();
    m_stream->flush();
    return r == kTiffOk && m_stream->good() ? kTiffOk : kTiffStreamFailed;
}

// Gathers the image's attributes and the compression settings into one structure for the document
// writer. The compression comes from the settings argument, not from the image's attribute.
uint32_t PDLG_TIFFImageWriter::beginImage(QZ_Image& image, const QZ_CompressionSettings& settings)
{
    const AttributeTable& a = image.attributes();
    TiffImageSettings s;
    s.width = a.getUInt("Width");
    s.length = a.getUInt("Length");
    s.stripLength = a.getUInt("StripLength");
    s.depth = a.getUInt("Depth");
    s.colorMode = a.getInt("ColorMode");
    s.blackIsOne = a.getBool("BlackIsOne");
    s.compression = settings.compression;
    s.interleaving = a.getInt("Interleaving");
    s.ccittK = settings.ccittK;
    s.lzwPredictor = settings.lzwPredictor ? 1 : 0;
    s.flateLevel = settings.flateLevel;
    // The parameter hides the member of the same name, so the document's settings need this->;
    // without them the orientation is 1.
    s.orientation = this->settings ? this->settings->getInt("Orientation") : 1;
    s.rowPadding = image.rowSlack();
    s.xResolution = a.getDouble("XResolution");
    s.yResolution = a.getDouble("YResolution");
    const QZ_Palette palette = image.getPalette();
    // The colours are copied as one run of bytes, three per colour, the layout beginImage indexes
    // as 3 * i + c.
    s.palette.assign(&palette.entries[0][0], &palette.entries[0][0] + sizeof palette.entries);
    return m_document.beginImage(s);
}

uint32_t PDLG_TIFFImageWriter::writeLines(QZ_Image& image, const QZ_CompressionSettings&)
{
    const uint8_t* planes[4] = { image.getPlane(0), image.getPlane(1), image.getPlane(2), image.getPlane(3) };
    // StripLength is read anew for each call, so the image can announce a shorter last strip.
    // Planes other than the first are used only in colour mode 4.
    return m_document.writeLines(image.attributes().getUInt("StripLength"), planes);
}

uint32_t PDLG_TIFFImageWriter::endImage(QZ_Image&, const QZ_CompressionSettings&)
{
    return m_document.endImage();
}

} // namespace qz
