// Input documents attached to the file writer: their page trees and images resolved through
// the cross-reference sections, objects copied into an output file, and damaged files.
#include "PdfTestSupport.h"
#include "generator/pdf/PDFCrossReferenceTable.h"
#include "generator/pdf/PDFReader.h"

#include <map>
#include <random>
#include <set>
#include <zlib.h>

namespace {

using namespace qzpdf;
using namespace pdftest;
using pktest::run;
using pktest::tempDir;

// A file laid out by hand: the objects and a correct cross-reference table.
std::string buildPdf(const std::vector<std::pair<uint32_t, std::string>>& objects, const std::string& trailer)
{
    std::string f = "%PDF-1.3\n";
    std::map<uint32_t, size_t> offsets;
    uint32_t highest = 0;
    for (const auto& [n, body] : objects) {
        offsets[n] = f.size();
        f += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
        highest = std::max(highest, n);
    }
    const size_t xref = f.size();
    f += "xref\n0 " + std::to_string(highest + 1) + "\n";
    for (uint32_t n = 0; n <= highest; ++n) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu %05u %c \n", offsets.count(n) ? offsets[n] : 0, n ? 0 : 65535,
            offsets.count(n) ? 'n' : 'f');
        f += line;
    }
    return f + "trailer\n<< /Size " + std::to_string(highest + 1) + " " + trailer + " >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// All decoded bytes of a stream, at most limit.
uint32_t readAll(PDFStream& stream, std::string& out, size_t limit = 1 << 24)
{
    uint8_t buffer[700];
    uint32_t r = 0;
    for (;;) {
        uint32_t n = sizeof buffer;
        r |= stream.read(buffer, n);
        out.append(reinterpret_cast<char*>(buffer), n);
        if (n == 0 || r || out.size() >= limit)
            return r;
    }
}

struct ImageSeen {
    int page;
    uint32_t object;
    int32_t width, height, bits;
    std::string filter;
    size_t decoded;
    bool operator<(const ImageSeen& o) const { return std::tie(page, object) < std::tie(o.page, o.object); }
};

struct Walk {
    int pages { 0 };
    std::vector<ImageSeen> images;
    uint32_t status { 0 };
};

int32_t integer(const ObjRef& o)
{
    uint32_t s = 0;
    const ObjRef r = resolveFully(o, s);
    const auto* i = dynamic_cast<const PDFInteger*>(r.get());
    return i ? i->value : -1;
}

// Pages and image XObjects below a pages node, as far as they can be read; a damaged tree
// stops the walk, it never loops.
void walkNode(PDFPagesTree& node, Walk& walk, int depth)
{
    uint32_t status = 0;
    const ObjRef kidsObject = resolveFully(node.slots["Kids"], status);
    auto* kids = dynamic_cast<PDFArray*>(kidsObject.get());
    if (!kids || depth > 16) {
        walk.status |= kPdfSyntax;
        return;
    }
    for (uint32_t i = 0; i < kids->itemCount() && walk.pages < 2000; ++i) {
        const ObjRef kid = resolveFully(kids->item(i), status);
        if (auto* child = dynamic_cast<PDFPagesTree*>(kid.get())) {
            walkNode(*child, walk, depth + 1);
            continue;
        }
        auto* page = dynamic_cast<PDFPage*>(kid.get());
        if (!page) {
            walk.status |= kPdfSyntax;
            continue;
        }
        ++walk.pages;
        const ObjRef resources = page->inheritedResources();
        auto* r = dynamic_cast<PDFResources*>(resources.get());
        const ObjRef xobjects = r ? resolveFully(r->slots["XObject"], status) : ObjRef();
        auto* list = dynamic_cast<PDFDictionary*>(xobjects.get());
        for (size_t k = 0; list && k < list->entries().size(); ++k) {
            const ObjRef x = resolveFully(list->entries()[k].second, status);
            auto* image = dynamic_cast<PDFImageXObject*>(x.get());
            if (!image)
                continue;
            const ObjRef filter = resolveFully(image->slots["Filter"], status);
            const auto* name = dynamic_cast<const PDFName*>(filter.get());
            std::string data;
            status |= readAll(*image, data);
            walk.images.push_back({ walk.pages, image->inputNumber, integer(image->imageSlots["Width"]),
                integer(image->imageSlots["Height"]), integer(image->imageSlots["BitsPerComponent"]),
                name ? name->text() : "", data.size() });
        }
    }
    walk.status |= status;
}

// Opens w on out and attaches in.
uint32_t openWithInput(PDFCrossReferenceTable& w, std::ostream& out, std::istream& in)
{
    const uint32_t r = w.open(&out);
    return r ? r : w.attachInput(&in);
}

PDFRef<PDFPagesTree> inputPages(PDFCrossReferenceTable& w)
{
    PDFTrailer* trailer = w.inputTrailer();
    PDFRef<PDFCatalog> catalog = trailer ? trailer->root() : PDFRef<PDFCatalog>();
    return catalog ? catalog->pages() : PDFRef<PDFPagesTree>();
}

// pdfimages -list rows: page, object number and the columns that describe the image data.
std::vector<std::vector<std::string>> imageList(const std::string& path, bool withObject, const std::string& options = "")
{
    const auto [status, text] = run("pdfimages -list " + options + path);
    EXPECT_EQ(status, 0) << text;
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    for (int k = 0; std::getline(lines, line); ++k) {
        if (k < 2)
            continue;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;)
            f.push_back(x);
        if (f.size() < 16)
            continue;
        if (!withObject)
            f.erase(f.begin() + 10, f.begin() + 12); // object and generation
        f.erase(f.begin() + 1);                      // running image number
        rows.push_back(f);
    }
    return rows;
}

std::string gridRaster(uint32_t stride, uint32_t height)
{
    std::string r(size_t(stride) * height, '\0');
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<char>((i * 7 + i / stride * 13) & 0xFF);
    return r;
}

// One page with one image of our own writer.
void writeOurs(const std::string& path, int colorMode, int compression, uint32_t width, uint32_t height)
{
    ImageShape s;
    s.colorMode = colorMode;
    s.depth = colorMode == 0 ? 1 : 8;
    s.compression = compression;
    s.width = width, s.height = height, s.strip = 8;
    Raster raster;
    raster.stride = colorMode == 0 ? (width + 7) / 8 : width;
    const std::string bytes = gridRaster(raster.stride, height);
    raster.planes.emplace_back(bytes.begin(), bytes.end());
    ASSERT_EQ(writeDocument(path, s, raster), 0u);
}

// Input files of several producers: ours, qpdf (QDF with indirect lengths, a merged document
// of twelve pages), libtiff's tiff2pdf and cairo.
struct Producer {
    const char* name;
    const char* command; // from ours.pdf / g4.tif in the folder to in.pdf
};
const Producer kProducers[] = {
    { "Ours", "cp ours.pdf in.pdf" },
    { "QpdfQdf", "qpdf --qdf --object-streams=disable ours.pdf in.pdf" },
    { "QpdfMerged", "qpdf --object-streams=disable --empty --pages ours.pdf ours.pdf ours.pdf ours.pdf ours.pdf "
                    "ours.pdf ours.pdf ours.pdf ours.pdf ours.pdf ours.pdf ours.pdf -- in.pdf" },
    { "Tiff2pdf", "tiff2pdf -o in.pdf g4.tif" },
    { "Cairo", "pdftocairo -pdf ours.pdf in.pdf" },
};

class PdfInputFiles : public ::testing::TestWithParam<Producer> {
protected:
    void SetUp() override
    {
        dir = tempDir();
        writeOurs(dir + "/ours.pdf", 1, 5, 40, 24);
        std::string pbm = "P4\n37 21\n" + gridRaster(5, 21);
        writeFile(dir + "/x.pbm", pbm);
        ASSERT_EQ(run("cd " + dir + " && pnmtotiff -g4 x.pbm > g4.tif").first, 0);
        const auto [status, text] = run(std::string("cd ") + dir + " && " + GetParam().command);
        ASSERT_EQ(status, 0) << text;
        input = dir + "/in.pdf";
    }
    std::string dir, input;
};

// The page tree and every image of the file as pdfimages and qpdf see them; decodable image
// data have the size their dimensions give.
TEST_P(PdfInputFiles, PagesAndImagesResolve)
{
    std::ifstream in(input, std::ios::binary);
    std::ostringstream sink;
    PDFCrossReferenceTable w;
    ASSERT_EQ(openWithInput(w, sink, in), 0u);
    PDFRef<PDFPagesTree> root = inputPages(w);
    ASSERT_TRUE(root);
    Walk walk;
    walkNode(*root, walk, 0);
    EXPECT_EQ(walk.status, 0u);
    EXPECT_EQ(std::to_string(walk.pages) + "\n", run("qpdf --show-npages " + input).second);
    EXPECT_EQ(root->count(), walk.pages);

    std::vector<std::vector<std::string>> seen;
    for (const ImageSeen& image : walk.images) {
        seen.push_back({ std::to_string(image.page), std::to_string(image.width), std::to_string(image.height),
            std::to_string(image.bits), std::to_string(image.object) });
        const size_t raw = size_t((image.width * image.bits + 7) / 8) * image.height;
        if (image.filter.empty() || image.filter == "FlateDecode") {
            EXPECT_EQ(image.decoded, raw) << image.object;
        }
    }
    std::vector<std::vector<std::string>> listed;
    for (const auto& row : imageList(input, true))
        listed.push_back({ row[0], row[2], row[3], row[6], row[9] });
    EXPECT_EQ(seen, listed);
    EXPECT_FALSE(listed.empty());
}

// The whole page tree copied into a file of our writer, plain and encrypted: qpdf finds it
// sound, pdfimages lists the same images with the same data sizes, and the pages render alike.
TEST_P(PdfInputFiles, PageTreeCopiesIntoOutput)
{
    for (const bool encrypt : { false, true }) {
        const std::string out = dir + (encrypt ? "/copy-enc.pdf" : "/copy.pdf");
        {
            std::ifstream in(input, std::ios::binary);
            std::ofstream file(out, std::ios::binary);
            PDFCrossReferenceTable w;
            ASSERT_EQ(w.open(&file), 0u);
            if (encrypt) {
                ASSERT_EQ(w.setEncryption("user", "owner", -4), 0u);
            }
            ASSERT_EQ(w.attachInput(&in), 0u);
            PDFRef<PDFPagesTree> root = inputPages(w);
            ASSERT_TRUE(root);
            // The input's root has no Parent: its copy becomes our catalog's Pages.
            ASSERT_EQ(root->copyToOutput(w), 0u);
            ASSERT_EQ(w.close(), 0u);
        }
        const std::string password = encrypt ? " --password=user" : "";
        const auto [status, text] = run("qpdf --check" + password + " " + out);
        EXPECT_EQ(status, 0) << text;
        EXPECT_TRUE(contains(text, "No syntax or stream encoding errors")) << text;
        const std::string upw = encrypt ? " -upw user" : "";
        EXPECT_EQ(imageList(out, false, upw + " "), imageList(input, false));
        ASSERT_EQ(run("pdftoppm -r 20 -gray -f 1 -l 1" + upw + " " + out + " " + out).first, 0);
        ASSERT_EQ(run("pdftoppm -r 20 -gray -f 1 -l 1 " + input + " " + input).first, 0);
        const auto pgm = [](const std::string& prefix) {
            for (const char* suffix : { "-1.pgm", "-01.pgm", "-001.pgm" })
                if (std::ifstream(prefix + suffix))
                    return readText(prefix + suffix);
            return std::string();
        };
        EXPECT_FALSE(pgm(input).empty());
        EXPECT_EQ(pgm(out), pgm(input)) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Producers, PdfInputFiles, ::testing::ValuesIn(kProducers),
    [](const ::testing::TestParamInfo<Producer>& p) { return std::string(p.param.name); });

// References that loop: a Parent chain, references naming references, an object naming
// itself, a stream whose Length names itself, a page and its annotation naming each other.
TEST(PdfInput, ReferenceCyclesEnd)
{
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] /Contents 4 0 R /Annots [5 0 R] >>";
    const std::string file = buildPdf(
        {
            { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
            { 2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>" },
            { 3, page },
            { 4, "<< /Length 8 >>\nstream\n0 0 m S \nendstream" },
            { 5, "<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /P 3 0 R /Contents (hi) >>" },
            { 6, "<< /Type /Pages /Kids [7 0 R] /Count 1 /Parent 6 0 R >>" },
            { 7, "<< /Type /Page /Parent 6 0 R >>" },
            { 8, "9 0 R" },
            { 9, "8 0 R" },
            { 10, "<< /Self 10 0 R /Loop [8 0 R] >>" },
            { 11, "<< /Self 11 0 R /List [11 0 R 12 0 R] >>" },
            { 12, "<< /Back 11 0 R >>" },
            { 13, "<< /Length 13 0 R >>\nstream\nabc\nendstream" },
            { 14, "<< /Type /Page /MediaBox [0 0 9 9] >>" },
        },
        "/Root 1 0 R");
    std::istringstream in(file);
    std::ostringstream outText;
    PDFCrossReferenceTable w;
    ASSERT_EQ(openWithInput(w, outText, in), 0u);
    uint32_t status = 0;

    // A Parent naming itself: inheritance climbs a bounded way and finds nothing.
    auto loopPage = PDFRef<PDFPage>::share(dynamic_cast<PDFPage*>(w.resolveInput(7, PDFReadKind::Page, status).get()));
    ASSERT_TRUE(loopPage);
    EXPECT_FALSE(loopPage->inheritedMediaBox());

    // 8 and 9 name each other: nothing to resolve, and nothing copied.
    const ObjRef chain = w.resolveInput(8, PDFReadKind::Any, status);
    EXPECT_FALSE(resolveFully(chain, status));
    EXPECT_EQ(status & kPdfSyntax, kPdfSyntax);
    ObjRef ten = w.resolveInput(10, PDFReadKind::Any, status);
    EXPECT_EQ(ten->copyToOutput(w), kPdfSyntax);

    // Objects naming themselves and each other are copied once, the names following the copies.
    ObjRef eleven = w.resolveInput(11, PDFReadKind::Any, status);
    ASSERT_EQ(eleven->copyToOutput(w), 0u);
    const uint32_t copy = eleven->number;

    // A Length naming itself is no length: the stream is neither read nor copied.
    auto stream = PDFRef<PDFStream>::share(dynamic_cast<PDFStream*>(w.resolveInput(13, PDFReadKind::Any, status).get()));
    ASSERT_TRUE(stream);
    std::string data;
    EXPECT_NE(readAll(*stream, data), 0u);
    EXPECT_TRUE(data.empty());
    EXPECT_NE(stream->copyToOutput(w), 0u);

    // A page without Parent is refused; its number still names an object.
    ObjRef orphan = w.resolveInput(14, PDFReadKind::Any, status);
    EXPECT_EQ(orphan->copyToOutput(w), kPdfMissing);

    // The page tree with the annotation that names its page.
    PDFRef<PDFPagesTree> root = inputPages(w);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->copyToOutput(w), 0u);
    ASSERT_EQ(w.close(), 0u);
    const std::string text = outText.str();
    const std::string self = "/Self " + std::to_string(copy) + " 0 R";
    EXPECT_TRUE(contains(text, self + " /List [" + std::to_string(copy) + " 0 R ")) << text;
    EXPECT_TRUE(contains(text, "/Back " + std::to_string(copy) + " 0 R")) << text;

    const std::string path = tempDir() + "/cycles.pdf";
    writeFile(path, text);
    const auto [checked, report] = run("qpdf --check " + path);
    EXPECT_EQ(checked, 0) << report << text;

    // Read back: the annotation's P names the copied page.
    std::istringstream back(text);
    std::ostringstream sink;
    PDFCrossReferenceTable r;
    ASSERT_EQ(openWithInput(r, sink, back), 0u);
    PDFRef<PDFPagesTree> copiedRoot = inputPages(r);
    ASSERT_TRUE(copiedRoot);
    auto* kids = dynamic_cast<PDFArray*>(copiedRoot->slots["Kids"].get());
    ASSERT_TRUE(kids);
    const ObjRef copiedPage = kids->first();
    ASSERT_TRUE(dynamic_cast<PDFPage*>(copiedPage.get()));
    const ObjRef annots = resolveFully(static_cast<PDFPage*>(copiedPage.get())->slots["Annots"], status);
    ASSERT_TRUE(dynamic_cast<PDFArray*>(annots.get()));
    const ObjRef annot = static_cast<PDFArray*>(annots.get())->first();
    ASSERT_TRUE(dynamic_cast<PDFDictionary*>(annot.get()));
    const auto entries = static_cast<PDFDictionary*>(annot.get())->entries();
    const auto p = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.first == "P"; });
    ASSERT_NE(p, entries.end());
    EXPECT_EQ(p->second->number, copiedPage->number);
}

// Attaching files that are no readable input: errors, never a crash or a loop.
TEST(PdfInput, BrokenCrossReferencesRefused)
{
    const std::string good = buildPdf({ { 1, "<< /Type /Catalog /Pages 2 0 R >>" }, { 2, "<< /Type /Pages /Kids [] /Count 0 >>" } },
        "/Root 1 0 R");
    const size_t xref = good.find("xref");
    struct Row {
        const char* name;
        std::string file;
        uint32_t result;
    };
    std::string selfPrev = good;
    selfPrev.replace(selfPrev.find("/Root"), 0, "/Prev " + std::to_string(xref) + " ");
    std::string farOffset = good;
    farOffset.replace(farOffset.rfind(std::to_string(xref)), std::to_string(xref).size(), "999999");
    std::string hugeCount = good;
    hugeCount.replace(hugeCount.find("0 3\n"), 4, "0 99999999\n");
    const Row rows[] = {
        { "Good", good, 0 },
        { "Empty", "", kPdfSyntax },
        { "NoStartxref", good.substr(0, good.find("startxref")), kPdfSyntax },
        { "PrevToItself", selfPrev, kPdfSyntax },
        { "OffsetBeyondEnd", farOffset, kPdfSyntax },
        { "CountBeyondLimit", hugeCount, kPdfSyntax },
        { "Encrypted", buildPdf({ { 1, "<< >>" } }, "/Encrypt << /Filter /Standard >>"), kPdfMissing },
    };
    for (const Row& row : rows) {
        std::istringstream in(row.file);
        std::ostringstream out;
        PDFCrossReferenceTable w;
        EXPECT_EQ(openWithInput(w, out, in), row.result) << row.name;
        EXPECT_EQ(w.hasInput(), row.result == 0) << row.name;
    }
}

// Everything a reader does with a file, bounded; the result is only a code.
uint32_t readEverything(const std::string& file)
{
    std::istringstream in(file);
    std::ostringstream out;
    PDFCrossReferenceTable w;
    if (const uint32_t r = openWithInput(w, out, in))
        return r;
    PDFRef<PDFPagesTree> root = inputPages(w);
    if (!root)
        return kPdfMissing;
    Walk walk;
    walkNode(*root, walk, 0);
    uint32_t r = walk.status | root->copyToOutput(w);
    for (uint32_t n = 1; n < 40; ++n) {
        uint32_t status = 0;
        const ObjRef o = w.resolveInput(n, PDFReadKind::Dictionary, status);
        if (auto* s = dynamic_cast<PDFStream*>(o.get())) {
            std::string data;
            r |= readAll(*s, data, 1 << 20);
        }
    }
    return r | w.close();
}

// Every truncation and a few thousand mutations of small files of three producers.
TEST(PdfInput, DamagedFilesGiveCodes)
{
    const std::string dir = tempDir();
    writeOurs(dir + "/ours.pdf", 1, 5, 16, 8);
    ASSERT_EQ(run("cd " + dir + " && qpdf --qdf --object-streams=disable ours.pdf qdf.pdf").first, 0);
    ASSERT_EQ(run("cd " + dir + " && qpdf --object-streams=disable --stream-data=preserve ours.pdf plain.pdf").first, 0);
    std::mt19937 random(1234);
    const std::string interesting = "0123456789 \n<>[]()/%R";
    for (const char* name : { "ours.pdf", "qdf.pdf", "plain.pdf" }) {
        const std::string file = readText(dir + "/" + name);
        ASSERT_EQ(readEverything(file), 0u) << name;
        int refused = 0;
        for (size_t cut = 0; cut < file.size(); ++cut)
            refused += readEverything(file.substr(0, cut)) != 0;
        // Every cut loses at least the end of the trailer or "%%EOF": no cut reads cleanly
        // but those that only drop line ends after "%%EOF".
        EXPECT_GE(refused, static_cast<int>(file.size()) - 8) << name;
        for (int k = 0; k < 1500; ++k) {
            std::string damaged = file;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = random() % damaged.size();
                const char c = (random() & 1) ? interesting[random() % interesting.size()] : static_cast<char>(random());
                if (random() % 3 == 0)
                    damaged.insert(at, 1, c);
                else
                    damaged[at] = c;
            }
            readEverything(damaged);
        }
    }
}

std::string deflate(const std::string& data)
{
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    out.resize(size);
    return out;
}

// Stream data through decoder chains, read in small pieces; a Length that does not fit the
// file reads nothing.
TEST(PdfInput, StreamDataDecoded)
{
    std::string big(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); i += 4099)
        big[i] = static_cast<char>(i);
    const std::string twice = deflate(deflate(big));
    std::string hex;
    for (const unsigned char c : deflate("hello, hello, hello"))
        hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    hex += ">";
    struct Row {
        const char* name;
        std::string dictionary;
        std::string data;
        std::string want;
        uint32_t status;
    };
    const Row rows[] = {
        { "Plain", "", "abc", "abc", 0 },
        { "TwoFlateLayers", "/Filter [/FlateDecode /FlateDecode]", twice, big, 0 },
        { "HexThenFlate", "/Filter [/ASCIIHexDecode /FlateDecode]", hex, "hello, hello, hello", 0 },
        { "NoDecoderFromLzw", "/Filter [/ASCIIHexDecode /LZWDecode]", "41>", "A", 0 },
        { "IndirectLength", "", "xyz", "xyz", 0 },
        { "LengthBeyondFile", "", "abc", "", kPdfSyntax },
        { "NegativeLength", "", "abc", "", kPdfSyntax },
        { "LengthNotANumber", "", "abc", "", kPdfMissing },
    };
    for (const Row& row : rows) {
        const std::string name = row.name;
        std::string length = std::to_string(row.data.size());
        if (name == "IndirectLength")
            length = "2 0 R";
        else if (name == "LengthBeyondFile")
            length = "99999";
        else if (name == "NegativeLength")
            length = "-3";
        else if (name == "LengthNotANumber")
            length = "(3)";
        const std::string file = buildPdf({ { 1, "<< /Length " + length + " " + row.dictionary + " >>\nstream\n" + row.data
                                                      + "\nendstream" },
                                              { 2, std::to_string(row.data.size()) } },
            "");
        std::istringstream in(file);
        std::ostringstream sink;
        PDFCrossReferenceTable w;
        ASSERT_EQ(openWithInput(w, sink, in), 0u) << row.name;
        uint32_t status = 0;
        const ObjRef o = w.resolveInput(1, PDFReadKind::Any, status);
        auto* stream = dynamic_cast<PDFStream*>(o.get());
        ASSERT_TRUE(stream) << row.name;
        std::string data;
        EXPECT_EQ(readAll(*stream, data), row.status) << row.name;
        EXPECT_TRUE(data == row.want) << row.name << ": " << data.size() << " bytes";
    }
}

// A reference into the input that was never copied names no output object: it is written as
// null and reported. A page's Parent is not copied with the page.
TEST(PdfInput, UncopiedReferencesWrittenAsNull)
{
    const std::string file = buildPdf({ { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
                                          { 2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>" },
                                          { 3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5 5] >>" } },
        "/Root 1 0 R");
    std::istringstream in(file);
    std::ostringstream out;
    PDFCrossReferenceTable w;
    ASSERT_EQ(openWithInput(w, out, in), 0u);
    uint32_t status = 0;
    ObjRef page = w.resolveInput(3, PDFReadKind::Any, status);
    ASSERT_TRUE(dynamic_cast<PDFPage*>(page.get()));
    EXPECT_EQ(page->copyToOutput(w), 0u);
    EXPECT_EQ(w.inputStatus(), kPdfMissing);
    // An input object put into an output object without being copied.
    auto holder = pdfNew<PDFDictionary>();
    holder->add("Node", w.resolveInput(2, PDFReadKind::Any, status));
    holder->add("Page", page);
    ASSERT_EQ(holder->writeIndirect(w), 0u);
    w.close();
    EXPECT_TRUE(contains(out.str(), "/Parent null")) << out.str();
    EXPECT_TRUE(contains(out.str(), "/Node null /Page " + std::to_string(page->number) + " 0 R")) << out.str();
    // The file's Type fills the slot the class sets: written once.
    const std::string text = out.str();
    EXPECT_EQ(text.find("/Type /Page"), text.rfind("/Type /Page")) << text;
}

// The references to the pages below an input node, in page order.
void pageReferences(PDFPagesTree& node, std::vector<ObjRef>& out, int depth)
{
    uint32_t status = 0;
    const ObjRef kidsObject = resolveFully(node.slots["Kids"], status);
    auto* kids = dynamic_cast<PDFArray*>(kidsObject.get());
    for (uint32_t i = 0; kids && depth < 16 && i < kids->itemCount(); ++i) {
        const ObjRef kid = resolveFully(kids->item(i), status);
        if (auto* child = dynamic_cast<PDFPagesTree*>(kid.get()))
            pageReferences(*child, out, depth + 1);
        else
            out.push_back(kids->item(i));
    }
}

// One page of a file rendered as a grey PGM.
std::string renderPage(const std::string& path, int page)
{
    const std::string prefix = path + "-page" + std::to_string(page);
    const auto [status, text] = run("pdftoppm -r 72 -gray -singlefile -f " + std::to_string(page) + " -l "
        + std::to_string(page) + " " + path + " " + prefix);
    EXPECT_EQ(status, 0) << text;
    return readText(prefix + ".pgm");
}

// Pages picked from a twelve-page input, out of order, join the root node of our own tree:
// each copy names our node as Parent, and they render as the input's pages did.
TEST(PdfInput, PickedPagesJoinOurTree)
{
    const std::string dir = tempDir();
    std::string pages;
    for (uint32_t k = 1; k <= 12; ++k) {
        const std::string name = "p" + std::to_string(k) + ".pdf";
        writeOurs(dir + "/" + name, 1, 5, 32 + 4 * k, 20 + k);
        pages += " " + name;
    }
    const auto [merged, mergeText] = run("cd " + dir + " && qpdf --object-streams=disable --empty --pages" + pages + " -- in.pdf");
    ASSERT_EQ(merged, 0) << mergeText;
    const std::string input = dir + "/in.pdf", out = dir + "/picked.pdf";
    const int picked[] = { 3, 1, 7 };
    uint32_t rootNumber = 0;
    {
        std::ifstream in(input, std::ios::binary);
        std::ofstream file(out, std::ios::binary);
        PDFCrossReferenceTable w;
        ASSERT_EQ(openWithInput(w, file, in), 0u);
        PDFRef<PDFPagesTree> inputRoot = inputPages(w);
        ASSERT_TRUE(inputRoot);
        std::vector<ObjRef> references;
        pageReferences(*inputRoot, references, 0);
        ASSERT_EQ(references.size(), 12u);
        auto root = pdfNew<PDFPagesTree>();
        ASSERT_EQ(root->reset(0), 0u);
        ASSERT_EQ(root->registerObject(w, 0), 0u);
        for (const int k : picked) {
            ASSERT_EQ(root->appendKid(references[k - 1]), 0u) << k;
        }
        EXPECT_EQ(root->count(), 3);
        ASSERT_EQ(root->writeIndirect(w), 0u);
        ASSERT_EQ(w.close(), 0u);
        EXPECT_EQ(w.inputStatus(), 0u);
        rootNumber = root->number;
    }
    const auto [status, text] = run("qpdf --check " + out);
    EXPECT_EQ(status, 0) << text;
    EXPECT_TRUE(contains(text, "No syntax or stream encoding errors")) << text;
    EXPECT_EQ(run("qpdf --show-npages " + out).second, "3\n");
    std::set<std::string> distinct;
    for (size_t i = 0; i < std::size(picked); ++i) {
        const std::string want = renderPage(input, picked[i]);
        EXPECT_FALSE(want.empty());
        distinct.insert(want);
        EXPECT_EQ(renderPage(out, int(i) + 1), want) << "page " << i + 1;
    }
    EXPECT_EQ(distinct.size(), std::size(picked));
    // qpdf's page list names each page object; each names our root as Parent.
    std::istringstream listed(run("qpdf --show-pages " + out).second);
    int seen = 0;
    for (std::string line; std::getline(listed, line);) {
        if (line.rfind("page ", 0) != 0)
            continue;
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string object = line.substr(colon + 2, line.find(' ', colon + 2) - colon - 2);
        const std::string shown = run("qpdf --show-object=" + object + " " + out).second;
        EXPECT_TRUE(contains(shown, "/Parent " + std::to_string(rootNumber) + " 0 R")) << shown;
        ++seen;
    }
    EXPECT_EQ(seen, 3);
}

// appendKid's edges: a null reference changes nothing; a reference that names no page counts 1
// and is not copied (the node then writes it as null and reports it); one that cannot be read
// fails and changes nothing; Count grows up a two-level chain; a page that inherited its boxes,
// resources and rotation in the input keeps them under our node.
TEST(PdfInput, AppendKidEdges)
{
    const std::string file = buildPdf(
        {
            { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
            { 2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 60 40] /Rotate 90 /Resources 6 0 R >>" },
            { 3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>" },
            { 4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 30 30] /Contents 5 0 R >>" },
            { 5, "<< /Length 24 >>\nstream\n0 0 0 rg 5 5 20 10 re f \nendstream" },
            { 6, "<< /ProcSet [/PDF] >>" },
        },
        "/Root 1 0 R");
    const std::string path = tempDir() + "/edges.pdf";
    std::istringstream in(file);
    std::ostringstream outText;
    PDFCrossReferenceTable w;
    ASSERT_EQ(openWithInput(w, outText, in), 0u);
    const auto reference = [&w](uint32_t n) -> ObjRef { return pdfNew<PDFIndirectReference>(n, PDFReadKind::Any, &w); };
    const auto kidCount = [](PDFPagesTree& node) {
        auto* kids = dynamic_cast<PDFArray*>(node.slots["Kids"].get());
        return kids ? kids->itemCount() : 0u;
    };

    // Our root R over a node M: R gets a page of its own, M the picked pages.
    auto root = pdfNew<PDFPagesTree>();
    auto middle = pdfNew<PDFPagesTree>();
    ASSERT_EQ(root->reset(0), 0u);
    ASSERT_EQ(root->registerObject(w, 0), 0u);
    ASSERT_EQ(middle->registerObject(w, 0) | root->addKid(middle, w), 0u);

    EXPECT_EQ(middle->appendKid(ObjRef()), 0u);
    EXPECT_EQ(kidCount(*middle), 0u);
    EXPECT_EQ(middle->count(), 0);

    EXPECT_NE(middle->appendKid(reference(99)), 0u);
    EXPECT_EQ(kidCount(*middle), 0u);
    EXPECT_EQ(middle->count(), 0);
    const uint32_t readingErrors = w.inputStatus();

    ASSERT_EQ(middle->appendKid(reference(3)), 0u);
    ASSERT_EQ(middle->appendKid(reference(4)), 0u);
    EXPECT_EQ(middle->count(), 2);
    EXPECT_EQ(root->count(), 2);

    // A pages node read through the reference is no page: it weighs 1 and stays in the input.
    ASSERT_EQ(middle->appendKid(reference(2)), 0u);
    EXPECT_EQ(kidCount(*middle), 3u);
    EXPECT_EQ(middle->count(), 3);
    EXPECT_EQ(root->count(), 3);
    EXPECT_EQ(w.copiedNumber(2), 0u);
    EXPECT_EQ(w.inputStatus(), readingErrors);
    ASSERT_EQ(middle->writeIndirect(w), 0u);
    EXPECT_EQ(w.inputStatus(), readingErrors | kPdfMissing);

    ASSERT_EQ(root->writeIndirect(w), 0u);
    ASSERT_EQ(w.close(), 0u);
    const std::string text = outText.str();
    writeFile(path, text);
    const uint32_t page3 = w.copiedNumber(3);
    ASSERT_NE(page3, 0u);
    const std::string parent = "/Parent " + std::to_string(middle->number) + " 0 R";
    const std::string shown = run("qpdf --show-object=" + std::to_string(page3) + " " + path).second;
    EXPECT_TRUE(contains(shown, parent)) << shown;
    EXPECT_TRUE(contains(shown, "/MediaBox [ 0 0 60 40 ]")) << shown;
    EXPECT_TRUE(contains(shown, "/Rotate 90")) << shown;
    EXPECT_TRUE(contains(shown, "/Resources " + std::to_string(w.copiedNumber(6)) + " 0 R")) << shown;
    EXPECT_TRUE(contains(text, "/Kids [" + std::to_string(page3) + " 0 R " + std::to_string(w.copiedNumber(4)) + " 0 R null]"))
        << text;
    EXPECT_TRUE(contains(text, "/Count 3")) << text;
    // The input page 4 keeps its own MediaBox; page 3 renders 40 wide, 60 high (rotated).
    const Pnm rendered = [&] {
        renderPage(path, 1);
        return readPnm(path + "-page1.pgm");
    }();
    EXPECT_EQ(rendered.width, 40u);
    EXPECT_EQ(rendered.height, 60u);
}

// Deep nesting and long tokens: bounded, reported, and the reader goes on.
TEST(PdfInput, DeepAndLongValuesBounded)
{
    struct Row {
        const char* name;
        std::string input;
    };
    const Row rows[] = {
        { "Arrays", std::string(100000, '[') },
        { "Dictionaries", [] {
             std::string s;
             for (int i = 0; i < 50000; ++i)
                 s += "<</A ";
             return s;
         }() },
        { "LongString", "(" + std::string(3 << 20, 'x') },
        { "HugeReference", "99999999999 0 R" },
        { "GenerationTooLarge", "5 70000 R" },
    };
    for (const Row& row : rows) {
        std::istringstream in(row.input);
        TokenReader reader(in);
        uint32_t status = 0;
        const ObjRef o = parseObject(reader, status);
        EXPECT_TRUE(o) << row.name;
        EXPECT_EQ(status & kPdfSyntax, kPdfSyntax) << row.name;
    }
}

} // namespace
