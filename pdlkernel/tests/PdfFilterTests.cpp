#include "PdfTestSupport.h"
#include "generator/pdf/PDFFilter.h"
#include "generator/pdf/PDLG_PDFWriters.h"
#include "support/FailingAllocations.h"

#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>
#include <zlib.h>

namespace {

using namespace qzpdf;
using namespace pdftest;
using pktest::run;
using pktest::tempDir;

// Starts a PDF document writing to `out`, its user password `password` unless empty, and its
// page of `width` x `height` inches: the document's writer in `document`.
void openPdfPage(QZ_PDLGenerator& g, QZ_Page& page, std::ostream& out, double width, double height,
    PDLG_PDFDocumentWriter*& document, const std::string& password = "")
{
    set(g, QZ_Attribute("Language", int32_t(1)));
    if (!password.empty())
        set(g, QZ_Attribute("UserPassword", password));
    set(page, QZ_Attribute("PageWidth", width));
    set(page, QZ_Attribute("PageHeight", height));
    ASSERT_EQ(g.beginDocument(&out), 0u);
    ASSERT_EQ(page.beginPage(), 0u);
    document = static_cast<PDLG_PDFDocumentWriter*>(g.documentWriter());
}

// The file side of a filter: an output stream and the 1,024-byte area a file writer lends.
struct FileSide {
    std::ostringstream out;
    uint8_t area[1024] {};
    uint32_t attach(PDFFilter& f, const qz::CompressorParams* params, uint32_t bitsPerRow)
    {
        return f.attach(nullptr, &out, area, area + sizeof area, nullptr, params, nullptr, bitsPerRow);
    }
    std::string bytes() const { return out.str(); }
};

struct Encoded {
    std::string bytes;
    uint32_t result { 0 };
};

Encoded encode(int kind, const std::string& data, const qz::CompressorParams* params = nullptr, uint32_t bitsPerRow = 0,
    size_t pieces = 1)
{
    Encoded e;
    auto filter = PDFFilter::makeEncoder(kind);
    EXPECT_TRUE(filter);
    FileSide side;
    e.result = side.attach(*filter, params, bitsPerRow);
    const size_t step = (data.size() + pieces - 1) / std::max<size_t>(pieces, 1);
    for (size_t at = 0; at < data.size() && e.result == 0; at += step)
        e.result = filter->write(reinterpret_cast<const uint8_t*>(data.data()) + at,
            static_cast<uint32_t>(std::min(step, data.size() - at)));
    e.result |= filter->finish();
    e.bytes = side.bytes();
    return e;
}

TEST(PdfFilters, AsciiEncodings)
{
    struct Row {
        int kind;
        std::string data;
        const char* text;
    };
    const Row rows[] = {
        { 0, std::string("\x00\xFF\x1A", 3), "00FF1A>" },
        { 0, "", ">" },
        { 1, std::string("\0\0\0\0A", 5), "z5l~>" },
        { 1, "", "~>" },
        // Four zero bytes left for the last group are its five digits, not "z".
        { 1, std::string(4, '\0'), "!!!!!~>" },
        { 1, std::string(8, '\0'), "zz~>" },
        { 1, std::string("\0\0\0", 3), "!!!!~>" },
        { 1, "Man is d", "9jqo^BlbD-~>" },
    };
    for (const Row& row : rows)
        for (const size_t pieces : { size_t(1), size_t(3) }) {
            const Encoded e = encode(row.kind, row.data, nullptr, 0, pieces);
            EXPECT_EQ(e.result, 0u);
            EXPECT_EQ(e.bytes, row.text) << row.kind << " " << pieces;
        }
    const char* const names[] = { "ASCIIHexDecode", "ASCII85Decode", "LZWDecode", "RunLengthDecode", "CCITTFaxDecode",
        "DCTDecode", "FlateDecode" };
    for (int kind = 0; kind < 7; ++kind) {
        EXPECT_EQ(PDFFilter::kindOfName(names[kind]), kind);
    }
    for (const char* other : { "JBIG2Decode", "flatedecode", "FlateDecode ", "" }) {
        EXPECT_EQ(PDFFilter::kindOfName(other), 7) << other;
    }
    EXPECT_FALSE(PDFFilter::makeEncoder(7));
}

// DCT data is what the JPEG holder writes for the same settings and rows, also at a quality
// whose tables a baseline coder would clip, in pieces of any size; djpeg reads it back. Settings
// the holder refuses refuse the filter.
TEST(PdfFilters, DctThroughTheJpegHolder)
{
    const int width = 37, height = 21;
    for (const auto& [colourType, quality, progressive] :
        { std::tuple { 0, 75, 0 }, std::tuple { 1, 5, 0 }, std::tuple { 1, 90, 1 } }) {
        SCOPED_TRACE("colour " + std::to_string(colourType) + " quality " + std::to_string(quality));
        const int components = colourType == 0 ? 1 : 3;
        std::string rows(size_t(width) * components * height, '\0');
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<char>((i * 7 + i / 41 * 13) % 256);
        JpegEncodeSettings settings;
        settings.colourType = colourType;
        JpegEncodeSettings::setDefaults(settings);
        settings.width = width;
        settings.height = height;
        settings.lineStride = width * components;
        settings.quality = quality;
        settings.progressive = progressive;
        settings.densityX = settings.densityY = 150;

        std::ostringstream expected;
        JpegWriteSequencer holder;
        uint32_t needed = 0, written = 0;
        ASSERT_EQ(holder.open(settings, &expected, needed), 0u);
        std::vector<uint8_t> memory(needed);
        ASSERT_EQ(holder.start(memory.data(), needed), 0u);
        ASSERT_EQ(holder.writeLines(reinterpret_cast<const uint8_t*>(rows.data()), height, written), 2u);
        ASSERT_EQ(holder.finish(written), 0u);

        for (size_t pieces : { size_t(1), size_t(5) }) {
            auto filter = PDFFilter::makeEncoder(5);
            FileSide side;
            ASSERT_EQ(filter->attach(nullptr, &side.out, side.area, side.area + sizeof side.area, nullptr, nullptr,
                          &settings, uint32_t(width * components * 8)),
                0u);
            const size_t step = (rows.size() + pieces - 1) / pieces;
            for (size_t at = 0; at < rows.size(); at += step) {
                ASSERT_EQ(filter->write(reinterpret_cast<const uint8_t*>(rows.data()) + at,
                              static_cast<uint32_t>(std::min(step, rows.size() - at))),
                    0u);
            }
            ASSERT_EQ(filter->finish(), 0u);
            EXPECT_TRUE(side.bytes() == expected.str()) << pieces << " pieces";
        }
        const std::string path = tempDir() + "/dct.jpg";
        {
            std::ofstream f(path, std::ios::binary);
            f << expected.str();
        }
        const auto [status, out] = run("djpeg -pnm -outfile /dev/null " + path);
        EXPECT_EQ(status, 0) << out;
    }

    JpegEncodeSettings bad;
    bad.colourType = 1;
    JpegEncodeSettings::setDefaults(bad);
    bad.width = 10;
    bad.height = 10;
    bad.lineStride = 30;
    bad.quality = 101;
    FileSide side;
    EXPECT_NE(PDFFilter::makeEncoder(5)->attach(
                  nullptr, &side.out, side.area, side.area + sizeof side.area, nullptr, nullptr, &bad, 30 * 8),
        0u);
    EXPECT_EQ(PDFFilter::makeEncoder(5)->attach(
                  nullptr, &side.out, side.area, side.area + sizeof side.area, nullptr, nullptr, nullptr, 30 * 8),
        128u);
}

// The deflate filter wraps raw deflate in the zlib format: header by window size, Adler-32 last.
TEST(PdfFilters, FlateInZlibFormat)
{
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += static_cast<char>((i * i) % 251);
    for (const auto& [windowBits, header] : { std::pair { 15u, "\x78\x9C" }, std::pair { 12u, "\x48\x89" } }) {
        qz::CompressorParams p {};
        p.word[0] = 6, p.word[1] = 16000, p.word[2] = 8 | (windowBits << 16), p.word[3] = 3;
        const Encoded e = encode(6, data, &p, 100 * 8, 7);
        ASSERT_EQ(e.result, 0u);
        EXPECT_EQ(e.bytes.substr(0, 2), header);
        std::vector<uint8_t> back(data.size());
        uLongf size = static_cast<uLongf>(back.size());
        ASSERT_EQ(uncompress(back.data(), &size, reinterpret_cast<const Bytef*>(e.bytes.data()), e.bytes.size()), Z_OK);
        EXPECT_EQ(std::string(back.begin(), back.begin() + static_cast<long>(size)), data);
    }
    EXPECT_EQ(encode(6, data, nullptr, 800).result, 128u);
}

// Run length ends with its end-of-data byte; a partial row waits for the rest.
TEST(PdfFilters, RowsAndEndMarkers)
{
    const std::string row(16, 'a');
    const Encoded whole = encode(3, row + row, nullptr, 16 * 8);
    ASSERT_EQ(whole.result, 0u);
    EXPECT_EQ(static_cast<uint8_t>(whole.bytes.back()), 0x80);

    FileSide side;
    auto filter = PDFFilter::makeEncoder(3);
    ASSERT_EQ(side.attach(*filter, nullptr, 16 * 8), 0u);
    const std::string rows = row + row;
    ASSERT_EQ(filter->write(reinterpret_cast<const uint8_t*>(rows.data()), 24), 0u);
    const size_t afterOneRow = side.bytes().size();
    EXPECT_GT(afterOneRow, 0u);
    ASSERT_EQ(filter->write(reinterpret_cast<const uint8_t*>(rows.data()) + 24, 8), 0u);
    EXPECT_GT(side.bytes().size(), afterOneRow);
    ASSERT_EQ(filter->finish(), 0u);
    EXPECT_EQ(side.bytes(), whole.bytes);
}

// Memory the compressor filter cannot have is a result, never an exception: the codec's work
// memory at attach and the row buffer at the first partial row answer 32. Once the row buffer
// exists, rows go to the codec straight from the caller's bytes (nothing of their size is
// allocated), and the output equals an unhindered run.
TEST(PdfFilters, CompressorFilterMemory)
{
    qz::CompressorParams flate {};
    flate.word[0] = 6, flate.word[1] = 16000, flate.word[2] = 8 | (15u << 16), flate.word[3] = 3;
    qz::CompressorParams g3 {};
    qz::CompressorParams lzw {};
    lzw.word[0] = 1, lzw.word[1] = 1, lzw.word[2] = 8, lzw.word[3] = 1, lzw.word[4] = 4096;
    const std::tuple<int, const qz::CompressorParams*, uint32_t> withWork[] = {
        { 2, &lzw, 2048 * 8 }, // LZW
        { 4, &g3, 2048 * 8 }, // CCITT G3 (K 0)
        { 6, &flate, 2048 * 8 }, // deflate
    };
    for (const auto& [kind, params, bits] : withWork) {
        SCOPED_TRACE(kind);
        auto filter = PDFFilter::makeEncoder(kind);
        FileSide side;
        uint32_t r = 0;
        {
            qeltest::FailingAllocations refuse(1024);
            EXPECT_NO_THROW(r = side.attach(*filter, params, bits));
        }
        EXPECT_EQ(r, 32u);
    }

    const uint32_t rowBytes = 200000;
    std::string data(3 * rowBytes, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i / 7) % 3 == 0 ? 0x55 : i % 251);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    {
        auto filter = PDFFilter::makeEncoder(3);
        FileSide side;
        ASSERT_EQ(side.attach(*filter, nullptr, rowBytes * 8), 0u);
        uint32_t r = 0;
        {
            qeltest::FailingAllocations refuse(rowBytes / 2);
            EXPECT_NO_THROW(r = filter->write(bytes, 100));
        }
        EXPECT_EQ(r, 32u);
    }
    const Encoded whole = encode(3, data, nullptr, rowBytes * 8);
    ASSERT_EQ(whole.result, 0u);
    auto filter = PDFFilter::makeEncoder(3);
    FileSide side;
    side.out.str(std::string(whole.bytes.size() + 16, '\0')); // room for the whole output
    side.out.seekp(0);
    ASSERT_EQ(side.attach(*filter, nullptr, rowBytes * 8), 0u);
    ASSERT_EQ(filter->write(bytes, 100), 0u); // the row buffer is made here
    uint32_t r = 1;
    {
        qeltest::FailingAllocations refuse(rowBytes / 2);
        EXPECT_NO_THROW(r = filter->write(bytes + 100, static_cast<uint32_t>(data.size() - 100)));
    }
    EXPECT_EQ(r, 0u);
    ASSERT_EQ(filter->finish(), 0u);
    EXPECT_TRUE(side.bytes().substr(0, whole.bytes.size()) == whole.bytes);
}

// The filter next to the file writes through the area it is lent: without a stream, with a
// failed one or without an area it refuses (16); a chained filter needs neither.
TEST(PdfFilters, TheFileSideNeedsAStreamAndTheLentArea)
{
    uint8_t area[16] {};
    std::ostringstream good, failed;
    failed.setstate(std::ios::badbit);
    for (int kind : { 0, 1, 3 }) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(
            PDFFilter::makeEncoder(kind)->attach(nullptr, nullptr, area, area + 16, nullptr, nullptr, nullptr, 8), 16u);
        EXPECT_EQ(
            PDFFilter::makeEncoder(kind)->attach(nullptr, &failed, area, area + 16, nullptr, nullptr, nullptr, 8), 16u);
        EXPECT_EQ(PDFFilter::makeEncoder(kind)->attach(nullptr, &good, area, area, nullptr, nullptr, nullptr, 8), 16u);
        auto last = PDFFilter::makeEncoder(0);
        EXPECT_EQ(
            PDFFilter::makeEncoder(kind)->attach(last.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8),
            0u);
    }
    // A 16-byte area carries any amount: the text goes out in pieces of the area.
    auto hex = PDFFilter::makeEncoder(0);
    ASSERT_EQ(hex->attach(nullptr, &good, area, area + 16, nullptr, nullptr, nullptr, 8), 0u);
    const std::string data(100, '\x5A');
    ASSERT_EQ(hex->write(reinterpret_cast<const uint8_t*>(data.data()), 100), 0u);
    ASSERT_EQ(hex->finish(), 0u);
    std::string want;
    for (int i = 0; i < 100; ++i)
        want += "5A";
    EXPECT_EQ(good.str(), want + ">");
}

// Output into a fixed buffer (writing allocates nothing).
class FixedOut : public std::streambuf {
public:
    explicit FixedOut(std::string& bytes) { setp(bytes.data(), bytes.data() + bytes.size()); }
    std::string text() const { return std::string(pbase(), pptr()); }
};

// The ASCII encoders collect their bytes in the lent area behind the reserve their text needs
// (half the area and a byte for hexadecimal, a quarter for base 85, none for the others) and
// make the text there, in front of the bytes not yet read: the area holds the last text, and
// nothing is allocated on the way.
TEST(PdfFilters, AsciiEncodersWorkInTheLentArea)
{
    for (uint32_t n : { 1u, 16u, 17u, 1024u }) {
        EXPECT_EQ(PDFFilter::makeEncoder(0)->reserveFor(n), (n + 1) / 2 + 1);
        EXPECT_EQ(PDFFilter::makeEncoder(1)->reserveFor(n), n / 4);
        EXPECT_EQ(PDFFilter::makeEncoder(6)->reserveFor(n), 0u);
    }
    uint8_t area[16] {};
    std::ostringstream out;
    auto hex = PDFFilter::makeEncoder(0);
    ASSERT_EQ(hex->attach(nullptr, &out, area, area + 16, nullptr, nullptr, nullptr, 8, "\r\n"), 0u);
    ASSERT_EQ(hex->write(reinterpret_cast<const uint8_t*>("\x01\x23\xAB"), 3), 0u);
    ASSERT_EQ(hex->finish(), 0u);
    EXPECT_EQ(out.str(), "0123AB>");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(area), 6), "0123AB");

    // Base 85 through a 1,024-byte area in pieces, a group of zeros first: what a filter writing
    // into a fixed output makes allocates nothing.
    std::string data(10000, '\0');
    for (size_t i = 4; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + i / 7);
    std::string expected;
    {
        auto a85 = PDFFilter::makeEncoder(1);
        std::ostringstream plain;
        uint8_t lent[1024];
        ASSERT_EQ(a85->attach(nullptr, &plain, lent, lent + sizeof lent, nullptr, nullptr, nullptr, 8), 0u);
        ASSERT_EQ(a85->write(reinterpret_cast<const uint8_t*>(data.data()), 4999), 0u);
        ASSERT_EQ(a85->write(reinterpret_cast<const uint8_t*>(data.data()) + 4999, 5001), 0u);
        ASSERT_EQ(a85->finish(), 0u);
        expected = plain.str();
    }
    EXPECT_EQ(expected.substr(0, 1), "z");
    EXPECT_EQ(expected.size(), 1 + 2499 * 5 + 2u);
    std::string bytes(expected.size() + 16, '\0');
    FixedOut fixed(bytes);
    std::ostream stream(&fixed);
    uint8_t lent[1024];
    auto a85 = PDFFilter::makeEncoder(1);
    ASSERT_EQ(a85->attach(nullptr, &stream, lent, lent + sizeof lent, nullptr, nullptr, nullptr, 8), 0u);
    {
        qeltest::FailingAllocations refuse(64);
        ASSERT_EQ(a85->write(reinterpret_cast<const uint8_t*>(data.data()), 10000), 0u);
        ASSERT_EQ(a85->finish(), 0u);
        EXPECT_EQ(refuse.refused(), 0u);
    }
    EXPECT_EQ(fixed.text(), expected);
}

// Filters chained on a page's content stream: qpdf decodes each chain back to the content text.
TEST(PdfFilters, ChainsOnContentStreams)
{
    struct Row {
        std::vector<int> kinds;
        const char* filter;
    };
    const Row rows[] = {
        { { 0 }, "/Filter /ASCIIHexDecode" },
        { { 1 }, "/Filter /ASCII85Decode" },
        { { 6 }, "/Filter /FlateDecode" },
        { { 3 }, "/Filter /RunLengthDecode" },
        { { 2 }, "/Filter /LZWDecode" },
        { { 1, 6 }, "/Filter [/ASCII85Decode /FlateDecode]" },
        { { 0, 2 }, "/Filter [/ASCIIHexDecode /LZWDecode]" },
    };
    for (const bool encrypted : { false, true })
        for (const Row& row : rows) {
            const std::string dir = tempDir(), pdf = dir + "/chain.pdf";
            std::string content;
            {
                std::ofstream out(pdf, std::ios::binary);
                QZ_PDLGenerator g;
                QZ_Page page(&g);
                PDLG_PDFDocumentWriter* document = nullptr;
                ASSERT_NO_FATAL_FAILURE(openPdfPage(g, page, out, 2.0, 2.0, document, encrypted ? "pw" : ""));
                PDFPageContents* stream = document->contents()->contents();
                for (const int kind : row.kinds)
                    ASSERT_EQ(stream->addFilter(kind, nullptr), 0u);
                for (int i = 0; i < 200; ++i) {
                    const std::string line = fmt5(i % 100) + " " + fmt5(i % 37) + " 20 10 re f";
                    content += line + "\n";
                    ASSERT_EQ(stream->writeLine(line), 0u);
                }
                ASSERT_EQ(page.endPage(), 0u);
                ASSERT_EQ(g.endDocument(), 0u);
            }
            const std::string text = readText(pdf);
            EXPECT_TRUE(contains(text, row.filter)) << row.filter;
            const std::string password = encrypted ? " --password=pw " : " ";
            const auto [checkStatus, check] = run("qpdf --check" + password + pdf);
            EXPECT_EQ(checkStatus, 0) << row.filter << "\n" << check;
            const auto [showStatus, shown] = run("qpdf --show-object=1 --filtered-stream-data" + password + pdf);
            EXPECT_TRUE(shown == content) << row.filter << " encrypted " << encrypted << "\n" << shown.substr(0, 200);
        }
}

// The filters write straight to the file's stream: one that has failed by the time the filtered
// data begin fails their first write, even while the file writer's buffer has room.
TEST(PdfFilters, FilteredDataOnAFailedStreamFailAtOnce)
{
    for (const int kind : { 0, 6 }) {
        SCOPED_TRACE(kind);
        std::ostringstream out;
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        PDLG_PDFDocumentWriter* document = nullptr;
        ASSERT_NO_FATAL_FAILURE(openPdfPage(g, page, out, 2.0, 2.0, document));
        PDFPageContents* stream = document->contents()->contents();
        ASSERT_EQ(stream->addFilter(kind, nullptr), 0u);
        out.setstate(std::ios::badbit);
        EXPECT_EQ(stream->writeLine("0 0 1 1 re f"), 16u);
    }
}

// The encoder factory puts each new filter at the chain's head; a kind without an encoder
// answers 1 and a filter that cannot be allocated 32, and a stream whose filter cannot be made
// fails its data with 32, not as an unknown filter.
TEST(PdfFilters, EncoderFactoryOnAChain)
{
    PDFFilter::Chain chain;
    EXPECT_EQ(PDFFilter::makeEncoder(0, chain), 0u);
    EXPECT_EQ(PDFFilter::makeEncoder(3, chain), 0u);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_NE(dynamic_cast<PDFCompressorFilter*>(chain.back().get()), nullptr);
    for (const int kind : { 7, -1, 99 })
        EXPECT_EQ(PDFFilter::makeEncoder(kind, chain), 1u);
    {
        qeltest::FailingAllocations refuse(sizeof(PDFASCII85EncodeFilter));
        EXPECT_EQ(PDFFilter::makeEncoder(1, chain), 32u);
    }
    EXPECT_EQ(chain.size(), 2u);

    for (const auto& [kind, size] :
        { std::pair { 0, sizeof(PDFASCIIHexEncodeFilter) }, std::pair { 3, sizeof(PDFCompressorFilter) } }) {
        SCOPED_TRACE(kind);
        std::ostringstream out;
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        PDLG_PDFDocumentWriter* document = nullptr;
        ASSERT_NO_FATAL_FAILURE(openPdfPage(g, page, out, 2.0, 2.0, document));
        PDFPageContents* stream = document->contents()->contents();
        ASSERT_EQ(stream->addFilter(kind, nullptr), 0u);
        uint32_t r = 0;
        {
            qeltest::FailingAllocations refuse(size);
            r = stream->writeLine("0 0 1 1 re f");
        }
        EXPECT_EQ(r, 32u);
        // Later data never reach the file without the filter the dictionary names.
        const std::string before = out.str();
        EXPECT_EQ(stream->writeLine("0 0 2 2 re f"), 32u);
        EXPECT_EQ(out.str(), before);
    }
}

// Stream data larger than the file writer's buffer go straight to the file; while the file is
// encrypted they are encrypted in pieces of the buffer, so writing them allocates nothing of
// their size, and qpdf decrypts them to the data written.
TEST(PdfSecurity, LargeEncryptedDataNeedNoCopy)
{
    std::string data;
    for (int i = 0; data.size() < (1u << 20); ++i)
        data += fmt5(i % 100) + " " + fmt5(i % 37) + " 20 10 re f\n";
    const std::string dir = tempDir(), pdf = dir + "/large.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        PDLG_PDFDocumentWriter* document = nullptr;
        ASSERT_NO_FATAL_FAILURE(openPdfPage(g, page, out, 2.0, 2.0, document, "pw"));
        PDFPageContents* stream = document->contents()->contents();
        ASSERT_EQ(stream->writeLine("0 0 1 1 re f"), 0u);
        uint32_t r = 1;
        {
            qeltest::FailingAllocations refuse(data.size() / 4);
            EXPECT_NO_THROW(
                r = stream->write(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size())));
        }
        EXPECT_EQ(r, 0u);
        ASSERT_EQ(page.endPage(), 0u);
        ASSERT_EQ(g.endDocument(), 0u);
    }
    const auto [checkStatus, check] = run("qpdf --check --password=pw " + pdf);
    EXPECT_EQ(checkStatus, 0) << check;
    const auto [showStatus, shown] = run("qpdf --show-object=1 --filtered-stream-data --password=pw " + pdf);
    EXPECT_TRUE(shown == "0 0 1 1 re f\n" + data) << shown.size() << " bytes";
}

} // namespace

namespace {

// Grey images whose data pass the ASCII encoders, alone or after a compressor: poppler renders
// the source samples.
TEST(PdfFilters, AsciiEncodedImagesRender)
{
    const std::vector<std::vector<int>> chains { { 0 }, { 1 }, { 1, 6 }, { 0, 3 } };
    const uint32_t w = 40, h = 30;
    std::vector<uint8_t> samples(size_t(w) * h);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>((i % w) * 5 + (i / w) * 2);
    for (const auto& chain : chains) {
        const std::string dir = tempDir(), pdf = dir + "/ascii.pdf";
        {
            std::ofstream out(pdf, std::ios::binary);
            QZ_PDLGenerator g;
            QZ_Page page(&g);
            PDLG_PDFDocumentWriter* document = nullptr;
            ASSERT_NO_FATAL_FAILURE(openPdfPage(g, page, out, w / 72.0, h / 72.0, document));
            QZ_PDFImageXObject image;
            ASSERT_EQ(image.create(*document->file()), 0u);
            ASSERT_EQ(image.describe(w, h, 8, kDeviceGray, 0, nullptr), 0u);
            qz::CompressorParams flate {};
            flate.word[0] = 6, flate.word[1] = 16000, flate.word[2] = 8 | (15u << 16), flate.word[3] = 3;
            for (const int kind : chain)
                ASSERT_EQ(image.setFilter(kind, kind == 6 ? &flate : nullptr, nullptr), 0u);
            for (uint32_t row = 0; row < h; row += 7)
                ASSERT_EQ(image.write(samples.data() + size_t(row) * w, std::min(7u, h - row) * w), 0u);
            ASSERT_EQ(document->contents()->contents()->placeImage(0, 0, 72, 72, *image.image()), 0u);
            ASSERT_EQ(page.endPage(), 0u);
            ASSERT_EQ(g.endDocument(), 0u);
        }
        const auto [checkStatus, check] = run("qpdf --check " + pdf);
        EXPECT_EQ(checkStatus, 0) << check;
        const auto [renderStatus, render] = run("pdftoppm -gray -r 288 " + pdf + " " + dir + "/page");
        ASSERT_EQ(renderStatus, 0) << render;
        const Pnm shown = readPnm(dir + "/page-1.pgm");
        ASSERT_EQ(shown.width, 4 * w);
        int wrong = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                wrong += shown.data[size_t(4 * y + 2) * shown.width + 4 * x + 2] != samples[size_t(y) * w + x];
        EXPECT_EQ(wrong, 0) << chain.size() << " " << chain[0];
    }
}

} // namespace

namespace {

// Data whose Adler-32 is 0 still get their zlib trailer, also when more data follow in a later
// write.
TEST(PdfFilters, ZeroChecksumStillEndsTheZlibStream)
{
    std::string zero(70000, '\0');
    zero[35080] = '\xFF';
    for (size_t i = 69744; i < 69999; ++i)
        zero[i] = '\xFF';
    zero[69999] = '\xF0';
    ASSERT_EQ(adler32(1, reinterpret_cast<const Bytef*>(zero.data()), static_cast<uInt>(zero.size())), 0u);
    qz::CompressorParams p {};
    p.word[0] = 6, p.word[1] = 16000, p.word[2] = 8 | (15u << 16), p.word[3] = 3;
    for (const std::string& tail : { std::string(), std::string(100, 't') }) {
        SCOPED_TRACE(tail.size());
        FileSide side;
        auto filter = PDFFilter::makeEncoder(6);
        ASSERT_EQ(side.attach(*filter, &p, 100 * 8), 0u);
        for (const std::string* piece : { &std::as_const(zero), &tail }) {
            if (!piece->empty()) {
                ASSERT_EQ(filter->write(
                              reinterpret_cast<const uint8_t*>(piece->data()), static_cast<uint32_t>(piece->size())),
                    0u);
            }
        }
        ASSERT_EQ(filter->finish(), 0u);
        const std::string out = side.bytes();
        const std::string data = zero + tail;
        const auto want = static_cast<uint32_t>(
            adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        ASSERT_GE(out.size(), 6u);
        const auto* end = reinterpret_cast<const uint8_t*>(out.data() + out.size() - 4);
        EXPECT_EQ(uint32_t(end[0]) << 24 | uint32_t(end[1]) << 16 | uint32_t(end[2]) << 8 | end[3], want);
        std::vector<uint8_t> back(data.size());
        uLongf size = static_cast<uLongf>(back.size());
        EXPECT_EQ(uncompress(back.data(), &size, reinterpret_cast<const Bytef*>(out.data()), out.size()), Z_OK);
        EXPECT_TRUE(std::string(back.begin(), back.end()) == data);
    }
}

} // namespace
