/*
 * Tests the reading of PDF syntax from the bottom up: tokens, objects, dictionaries with fixed
 * slots, decode filters and finally whole files. The tests up to the filters are largely tables of
 * an input, the result and the status, where 64 marks malformed input that still yields a value.
 * Parsed objects are compared by writing them back as text through textOf, so a mismatch can come
 * from the writer as well as from the parser. The last test writes a document with the generator,
 * has qpdf rewrite it and reads both files, so it needs the qpdf command.
 */
#include "PdfTestSupport.h"
#include "generator/pdf/PDFDecodeFilter.h"
#include "generator/pdf/PDFDocumentStructure.h"
#include "generator/pdf/PDFReader.h"
#include "generator/pdf/PDLG_PDFWriters.h"
#include "support/FailingAllocations.h"

#include <zlib.h>

namespace {

using namespace qzpdf;
using namespace pdftest;
using pktest::run;
using pktest::tempDir;

TEST(PdfReader, Tokens)
{
    // The input leaves out optional spaces on purpose: a slash, a bracket or a parenthesis has to
    // end the token before it, as in R(a(b)c), which gives R and then the whole string with its
    // nested pair. The comment runs to the newline and stays one token.
    std::istringstream in("<</Type/Page>> % note\n[1 0 R(a(b)c)<4142>]{}");
    TokenReader reader(in);
    std::vector<std::string> tokens { reader.token() };
    // The constructor has already loaded the first token, so the list starts with token() and the
    // loop advances before it reads. An empty token means the end of the input.
    while (!reader.nextToken().empty())
        tokens.push_back(reader.token());
    const std::vector<std::string> want { "<<", "/Type", "/Page", ">>", "% note", "[", "1", "0", "R", "(a(b)c)",
        "<4142>", "]", "{", "}" };
    EXPECT_EQ(tokens, want);
}

// Writes an object through a table opened on a string and cuts its text out of the result. The
// first 15 characters are what open puts before the value, and the bar marks where the value ends,
// whatever close may add. A value that itself holds a bar would be cut short there.
std::string textOf(const ObjRef& o)
{
    std::ostringstream out;
    PDFCrossReferenceTable w;
    w.open(&out);
    o->writeValue(w);
    w.writeString("|");
    w.close();
    const std::string s = out.str();
    return s.substr(15, s.find('|') - 15);
}

TEST(PdfReader, ObjectsOfEachKind)
{
    struct Row {
        std::string input;
        const char* written; // the object written back
        uint32_t status;
    };
    // Some results are less obvious. In /A#2 one digit is too few for an escape, so the # is kept
    // as a character and written as #23, followed by the 2. The digits of <41 4 2 3> pair up
    // across spaces as 41, 42 and 3, and the odd last one gets a zero: 414230. Numbers that cannot
    // be used whole keep a usable start (5x gives 5) or become 0. The dictionary without its end
    // keeps the entries read so far and reports 64.
    const Row rows[] = {
        { "null", "null", 0 },
        { "true", "true", 0 },
        { "-5", "-5", 0 },
        { "+17", "17", 0 },
        { "5x", "5", 64 },
        { "-0.5", "-0.5", 0 },
        { ".5", "0.5", 0 },
        { "+", "0", 64 },
        { "1.2.3", "0", 64 },
        { "1e400", "1", 64 },
        { "nan", "0", 64 },
        { "1" + std::string(60, '0') + ".0", "0", 64 },
        { "/A#20B", "/A#20B", 0 },
        { "/A#2", "/A#232", 0 },
        { "(a\\tb)", "(a\tb)", 0 },
        { "(\\101\\061)", "(A1)", 0 },
        { "(one\\\ntwo)", "(onetwo)", 0 },
        { "(\\(x\\))", "(\\(x\\))", 0 },
        { "<41 4 2 3>", "<414230>", 0 },
        { "<4G>", "<40>", 64 },
        { "[1 2 0 R /N (s)]", "[1 2 0 R /N (s)]", 0 },
        { "<</Kids [3 0 R] /Count 1>>", "<<\n/Kids [3 0 R] /Count 1 >>", 0 },
        { "<</Kids [] /Count 0", "<<\n/Kids [] /Count 0 >>", 64 },
        // Comments inside objects, as cairo writes them, are skipped.
        { "<< /Type /Page % 1\n /Rotate [90 %x\n 1] >>", "<<\n/Type /Page /Rotate [90 1] >>", 0 },
    };
    for (const Row& row : rows) {
        std::istringstream in(row.input);
        TokenReader reader(in);
        // parseObject reports through this reference, so it starts at 0 for each row and one row's
        // 64 cannot show up in the next.
        uint32_t status = 0;
        const ObjRef o = parseObject(reader, status);
        EXPECT_EQ(textOf(o), row.written) << row.input;
        EXPECT_EQ(status, row.status) << row.input;
    }
}

// A dictionary read into a class's fixed slots: a key named twice fills its slot once, and the
// second occurrence is kept as a key the class does not know, as is any unknown key.
TEST(PdfReader, KeyNamedTwiceFillsItsSlotOnce)
{
    struct Row {
        PDFReadKind kind;
        const char* input;
        std::vector<std::string> slots; // key and value of each slot asked for
        std::vector<std::string> entries; // the general entries, in order
    };
    // The first value wins: in the Page row Rotate stays 90 in its slot, while Rotate 180 goes to
    // the general entries in input order. Repeating the same value, as the Catalog row does with
    // Type, makes no difference.
    const Row rows[] = {
        { PDFReadKind::Page, "<< /Type /Page /Rotate 90 /Type /Pages /Rotate 180 /Extra 1 >>",
            { "Type /Page", "Rotate 90" }, { "Type /Pages", "Rotate 180", "Extra 1" } },
        { PDFReadKind::Catalog, "<< /Type /Catalog /PageMode /UseNone /Type /Catalog >>",
            { "Type /Catalog", "PageMode /UseNone" }, { "Type /Catalog" } },
        { PDFReadKind::Info, "<< /Title (one) /Title (two) >>", { "Title (one)" }, { "Title (two)" } },
    };
    for (const Row& row : rows) {
        std::istringstream in(row.input);
        TokenReader reader(in);
        uint32_t status = 0;
        const ObjRef o = readValue(reader, row.kind, status, nullptr);
        EXPECT_EQ(status, 0u) << row.input;
        // Each class has a slots member of its own, so the concrete type must be found before the
        // slots can be reached. If readValue returns some other type, the pointer stays null and
        // the assertion below ends the test.
        PDFSlots* slots = nullptr;
        if (auto* page = dynamic_cast<PDFPage*>(o.get()))
            slots = &page->slots;
        else if (auto* catalog = dynamic_cast<PDFCatalog*>(o.get()))
            slots = &catalog->slots;
        else if (auto* info = dynamic_cast<PDFInfo*>(o.get()))
            slots = &info->slots;
        ASSERT_TRUE(slots) << row.input;
        for (const std::string& want : row.slots) {
            // The text before the first space is the key and the rest is the value as textOf
            // writes it: "PageMode /UseNone" asks slot PageMode for /UseNone.
            const std::string key = want.substr(0, want.find(' '));
            const ObjRef& v = (*slots)[key.c_str()];
            // An empty slot is reported by name, because textOf would dereference a null object.
            EXPECT_EQ(v ? key + " " + textOf(v) : key + " (empty)", want) << row.input;
        }
        std::vector<std::string> entries;
        for (const auto& [key, value] : static_cast<PDFDictionary*>(o.get())->entries())
            entries.push_back(key + " " + textOf(value));
        EXPECT_EQ(entries, row.entries) << row.input;
    }
}

TEST(PdfReader, Decoders)
{
    struct Row {
        int kind;
        std::vector<std::string> pieces;
        std::string bytes;
        uint32_t status;
    };
    // The pieces are cut at awkward places: 1A is split between two pushes, and so is the ~> that
    // ends ASCII85 data, so a decoder must carry its state from call to call. An odd last hex
    // digit counts as the high half, so 414 gives 41 40, or A@. In ASCII85 z stands for four zero
    // bytes and a final group of two characters, 5l, gives one byte, A. The character v lies
    // beyond the last digit u, so that row yields nothing but status 64.
    const Row rows[] = {
        { 0, { "00 ff1", "A>" }, std::string("\x00\xFF\x1A", 3), 0 },
        { 0, { "414>" }, "A@", 0 },
        { 0, { "4x1>" }, "A", 64 },
        { 1, { "z5l~>" }, std::string("\0\0\0\0A", 5), 0 },
        { 1, { "9jqo^Blb", "D-~", ">" }, "Man is d", 0 },
        { 1, { "87cURD]i,\"Ebo80~>" }, "Hello World!", 0 },
        { 1, { "!!!!!~>" }, std::string(4, '\0'), 0 },
        { 1, { "vv~>" }, "", 64 },
    };
    for (const Row& row : rows) {
        auto decoder = PDFDecodeFilter::makeDecoder(row.kind);
        ASSERT_TRUE(decoder);
        std::string out;
        uint32_t status = 0;
        for (const std::string& piece : row.pieces)
            status |= decoder->pushInput(reinterpret_cast<const uint8_t*>(piece.data()), uint32_t(piece.size()));
        uint8_t buffer[64];
        // The count goes in as the room in the buffer and comes back as the number of bytes
        // delivered.
        uint32_t n = sizeof buffer;
        decoder->read(buffer, n);
        out.assign(reinterpret_cast<char*>(buffer), n);
        EXPECT_EQ(out, row.bytes) << row.pieces[0];
        EXPECT_EQ(status, row.status) << row.pieces[0];
    }
    EXPECT_FALSE(PDFDecodeFilter::makeDecoder(2));

    // The factory on a chain: 1 for a kind without a decoder, 32 when refused, each decoder
    // taking the data after the ones before it.
    PDFDecoderChain chain;
    // Kind 0, the hex decoder, goes in first and so takes the raw input; the refused kinds that
    // follow must leave the chain as it is.
    EXPECT_EQ(PDFDecodeFilter::makeDecoder(0, chain), 0u);
    for (const int kind : { 2, 3, 4, 5, 7, -1 })
        EXPECT_EQ(PDFDecodeFilter::makeDecoder(kind, chain), 1u) << kind;
    {
        // Refuses the allocation of the Flate decoder by its size. The block ends the refusal, so
        // the same request succeeds right after it.
        qeltest::FailingAllocations refuse(sizeof(PDFFlateDecodeFilter));
        EXPECT_EQ(PDFDecodeFilter::makeDecoder(6, chain), 32u);
    }
    EXPECT_EQ(PDFDecodeFilter::makeDecoder(6, chain), 0u);
    const std::string text = "abc abc abc";
    // compressBound gives the largest size the packed data can have. compress then lowers size to
    // the real length, and the loop below must use that instead of packed.size().
    uLongf size = compressBound(text.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        // The cast comes before the shift because char may be signed: a byte such as 0x9C would
        // otherwise give a negative index.
        hex += "0123456789ABCDEF"[static_cast<uint8_t>(packed[i]) >> 4];
        hex += "0123456789ABCDEF"[static_cast<uint8_t>(packed[i]) & 15];
    }
    hex += ">";
    EXPECT_EQ(chain.pushInput(reinterpret_cast<const uint8_t*>(hex.data()), static_cast<uint32_t>(hex.size())), 0u);
    uint8_t buffer[64];
    uint32_t n = sizeof buffer;
    // The data passes through both decoders here, hex digits to deflated bytes to text, so the
    // result is right only if they run in the order they were added.
    chain.read(buffer, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), text);
}

// Objects and filtered streams of a file that qpdf rewrote read back as written: the page's
// boxes and the content text through an ASCII85 and Flate chain.
TEST(PdfReader, FilesRewrittenByQpdf)
{
    const std::string dir = tempDir(), pdf = dir + "/ours.pdf", theirs = dir + "/theirs.pdf";
    std::string content;
    {
        // The block closes the stream at its end, so the file is complete on disk before qpdf
        // opens it.
        std::ofstream out(pdf, std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        set(g, QZ_Attribute("Language", int32_t(1)));
        set(page, QZ_Attribute("PageWidth", 3.0));
        set(page, QZ_Attribute("PageHeight", 2.0));
        ASSERT_EQ(g.beginDocument(&out), 0u);
        ASSERT_EQ(page.beginPage(), 0u);
        // The cast holds only while Language 1, set above, selects the PDF writer.
        PDFPageContents* stream = static_cast<PDLG_PDFDocumentWriter*>(g.documentWriter())->contents()->contents();
        // The filters are added in the order in which a reader undoes them, which is the order of
        // the Filter array checked below: ASCII85 outside, deflate inside.
        ASSERT_EQ(stream->addFilter(1, nullptr), 0u);
        ASSERT_EQ(stream->addFilter(6, nullptr), 0u);
        for (int i = 0; i < 300; ++i) {
            const std::string line = fmt5(i * 0.25) + " 10 5 5 re f";
            // writeLine ends the line itself, so the expected text gets a newline that the
            // argument does not have.
            content += line + "\n";
            ASSERT_EQ(stream->writeLine(line), 0u);
        }
        ASSERT_EQ(page.endPage(), 0u);
        ASSERT_EQ(g.endDocument(), 0u);
    }
    // Without object streams each object stands in the file as plain "n 0 obj" text, which the
    // scan below relies on.
    const auto [status, text] = run("qpdf --object-streams=disable --decode-level=none " + pdf + " " + theirs);
    ASSERT_EQ(status, 0) << text;

    // Both files: ours keeps the filter chain; qpdf keeps the deflate layer.
    for (const std::string& path : { pdf, theirs }) {
        std::ifstream in(path, std::ios::binary);
        // Offsets are found in this copy of the file and used in the stream, so both must be read
        // in binary mode to agree.
        const std::string file = readText(path);
        TokenReader reader(in);
        // Finds an object by its number. The newline in the search keeps "2 0 obj" from matching
        // inside "12 0 obj", and the 1 added steps over it. seek loads the number as the current
        // token; three more steps pass the generation and obj and stop at the value, where
        // parseObject begins.
        auto objectAt = [&](uint32_t n) {
            uint32_t s = 0;
            reader.seek(static_cast<int64_t>(file.find("\n" + std::to_string(n) + " 0 obj") + 1));
            reader.nextToken();
            reader.nextToken();
            reader.nextToken();
            return parseObject(reader, s);
        };
        bool sawPage = false, sawContent = false;
        for (size_t at = file.find(" 0 obj"); at != std::string::npos; at = file.find(" 0 obj", at + 1)) {
            // " 0 obj" is six characters long, so this lands just behind it. The position comes
            // from the text search, so it does not matter that objectAt moves the same reader.
            reader.seek(static_cast<int64_t>(at + 6));
            uint32_t parseStatus = 0;
            const ObjRef o = parseObject(reader, parseStatus);
            if (o->typeName() == "Page") {
                sawPage = true;
                // The page of 3 by 2 inches gives 216 by 144 points at 72 to the inch.
                EXPECT_EQ(textOf(static_cast<PDFDictionary*>(o.get())->lookup("MediaBox")), "[0 0 216 144]");
            }
            auto* s = dynamic_cast<PDFStream*>(o.get());
            if (!s || !s->slots["Filter"])
                continue;
            sawContent = true;
            if (path == pdf) {
                EXPECT_EQ(textOf(s->slots["Filter"]), "[/ASCII85Decode /FlateDecode]");
            }
            // A length given as a reference is replaced by the number it points to before the
            // stream is read.
            if (auto* length = dynamic_cast<PDFIndirectReference*>(s->slots["Length"].get()))
                s->slots["Length"] = objectAt(length->number);
            std::string data;
            // n starts at 1 only to enter the loop; a read that delivers 0 bytes ends it, as does
            // a failure. The content is far longer than 333 bytes, so the decoders have to resume
            // between reads.
            for (uint32_t r = 0, n = 1; n > 0 && r == 0;) {
                uint8_t piece[333];
                n = sizeof piece;
                r = s->read(piece, n);
                EXPECT_EQ(r, 0u);
                data.append(reinterpret_cast<char*>(piece), n);
            }
            EXPECT_EQ(data, content) << path;
        }
        // Without these two checks a file in which the scan found no page or no filtered stream
        // would pass.
        EXPECT_TRUE(sawPage) << path;
        EXPECT_TRUE(sawContent) << path;
    }
}

} // namespace
