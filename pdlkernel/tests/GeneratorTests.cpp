/*
 * Drives the PDL generator the way a caller does: attributes first, then document, page, image
 * strips, and the two ends in reverse order, checking statuses, states and the output. The
 * generator makes the writers for its Language when a document begins, a page is bound to that
 * generator, and an image is handed to the page strip by strip. TIFF results are judged by running
 * tiffinfo or tiffdump on a file in a temporary directory, so the stream has to be closed before
 * the tool starts. The writer-frame tests go without a generator and put small derived writers
 * under the base classes instead.
 */
#include "TiffTestFiles.h"
#include "generator/QZ_Image.h"
#include "generator/QZ_PDLGenerator.h"
#include "generator/QZ_Page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <typeinfo>

namespace {

using namespace pktest;

// The attributes of a one-bit image of one plane, width x height pixels.
QZ_AttributeList bilevelImage(uint32_t width, uint32_t height)
{
    // The C++ type of every value counts, not just its name: Depth goes in as an unsigned char,
    // Width and Length as unsigned ints, the rest as signed ints. A known name under another type
    // is answered with 32, as the Language rows further down show. Resolution is left out, so an
    // image made from this list keeps its default of 0.
    QZ_AttributeList img;
    img.addUInt("Width", width, true);
    img.addUInt("Length", height, true);
    img.addUChar("Depth", 1, true);
    img.addInt("Interleaving", 0, true);
    img.addInt("ColorMode", 0, true);
    return img;
}

// A TIFF document (language 3) of images in strips of `stripLength` lines.
QZ_AttributeList stripDocument(uint32_t stripLength)
{
    // The strip length has to fit the way the lines are handed over later. With 64 and a page of
    // 200 rows the caller passes 64, 64, 64 and then 8 lines; with 16 and a page of 16 rows the
    // whole image is one strip.
    QZ_AttributeList doc;
    doc.addInt("Language", 3, true);
    doc.addInt("ImageOrganization", 1, true);
    doc.addUInt("StripLength", stripLength, true);
    return doc;
}

// Gives the image its colour mode, depth, width and interleaving, each from an attribute that is
// gone once the image has taken it.
void describe(QZ_Image& image, int32_t colourMode, uint8_t depth, uint32_t width, int32_t interleaving)
{
    // Dereferencing the unique_ptr gives an lvalue whose object dies at the end of the statement.
    // An image that kept a pointer to the attribute, instead of holding on to its value, would
    // read freed memory as soon as it is validated.
    image.setAttribute(*std::make_unique<QZ_Attribute>("ColorMode", colourMode));
    image.setAttribute(*std::make_unique<QZ_Attribute>("Depth", depth));
    image.setAttribute(*std::make_unique<QZ_Attribute>("Width", width));
    image.setAttribute(*std::make_unique<QZ_Attribute>("Interleaving", interleaving));
}

// Adds the whole one-bit page `bits` (width a multiple of 8) to the page as the image's lines.
uint32_t addLines(QZ_Page& page, QZ_Image& image, uint32_t width, uint32_t height, const std::vector<uint8_t>& bits)
{
    // A 64 x 8 page gives 8 * 8 = 64 bytes. The division rounds down, so a width of 300 would
    // count 37 bytes a row and lose the last four pixels; the three-plane test below therefore
    // works out its own stride. The cast is needed because setLines takes writable pointers, and a
    // strip in colour mode 5 is in fact rewritten in place.
    image.setLines(height, height * (width / 8), const_cast<uint8_t*>(bits.data()), nullptr, nullptr, nullptr);
    return page.addImage(image);
}

TEST(Attributes, ListsSharingAndReads)
{
    // With false as the last argument a name may be listed twice, so two Language entries give a
    // count of 2. With true, a Width of another type is answered with 32 and not added, which is
    // why the last entry still reads 5.
    QZ_AttributeList list;
    EXPECT_EQ(list.addInt("Language", 3, false), 0);
    EXPECT_EQ(list.addInt("Language", 2, false), 0);
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.addInt("Width", 5, true), 0);
    EXPECT_EQ(list.addUInt("Width", 6, true), 32); // the int stays
    EXPECT_EQ(list.attributes().back().getInt(), 5);

    QZ_PDLGenerator g;
    // A result other than 0 does not mean that nothing was taken: both Language entries were
    // applied in list order, 3 and then 2, although the call as a whole answers Width's 16.
    EXPECT_EQ(g.setAttributes(list), 16u); // Width is no document attribute
    EXPECT_EQ(g.settings().getInt("Language"), 2); // the later one wins

    const uint8_t bytes[] = { 1, 2, 3 };
    QZ_AttributeValueT<uint8_t> three(QZ_TYPE_UCHAR, { bytes, bytes + 3 });
    // Nine is the length of no value here, so a getData that forgot to write its count would be
    // noticed. An empty value answers a null pointer and a count of 0, and the string counts its
    // four characters without a terminating zero.
    uint32_t n = 9;
    three.getData(n);
    EXPECT_EQ(n, 3u);
    QZ_AttributeValueT<int32_t> none(QZ_TYPE_INT, {});
    EXPECT_EQ(none.getData(n), nullptr);
    EXPECT_EQ(n, 0u);
    QZ_Attribute text("Model", std::string("TIFF"));
    text.value()->getData(n);
    EXPECT_EQ(n, 4u);

    QZ_Attribute d("x", 2.5);
    // Reading a double as an int is reported as std::bad_alloc, not as a cast error, so callers
    // have to catch that type. The wording of what() differs between standard libraries, so the
    // text checked below pins the message as well as the type.
    EXPECT_THROW(d.getInt(), std::bad_alloc);
    try {
        d.getInt();
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    // Both statuses are set inside one capture. The single expected line shows that the invalid
    // type is reported on stdout while the unrecognised name stays silent.
    testing::internal::CaptureStdout();
    d.setStatus(QZ_ATTRIBUTE_INVALID_TYPE);
    d.setStatus(QZ_ATTRIBUTE_UNRECOGNISED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning QZ_Attribute::setStatus QZ_ATTRIBUTE_INVALID_TYPE\n");
}

// Attributes share their values: copies and assignments take a reference, the last one to go
// frees the value. Reads of values that are empty, or of another class under the right code,
// give zeros (a double array read of the wrong class is a bad cast).
TEST(Attributes, SharedValuesAndOddReads)
{
    struct Watched : QZ_AttributeValueT<int32_t> {
        // The destructor raises a flag that lives outside the value, because the moment of
        // deletion can't be read from the value itself once it is gone.
        explicit Watched(bool& gone) : QZ_AttributeValueT<int32_t>(QZ_TYPE_INT, { 7 }), gone(gone) { }
        ~Watched() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    {
        QZ_AttributeList list;
        {
            QZ_Attribute a("Width", int32_t(0));
            // The attribute takes over the first reference of the new value, and the count can be
            // followed from there: 1 in a, 2 with the copy b, 3 with the list's entry, 4 once c
            // has been assigned. Leaving the inner scope drops a, b and c, so the list is left
            // with 1, and the value goes when the list does.
            a.setValue(new Watched(gone));
            QZ_Attribute b(a);
            EXPECT_EQ(b.value(), a.value());
            EXPECT_EQ(a.value()->m_refs, 2);
            ASSERT_EQ(list.add(a, false), 0);
            EXPECT_EQ(a.value()->m_refs, 3);
            QZ_Attribute c("Height", int32_t(4));
            // Assignment brings the name along with the value: c was Height with 4 and becomes
            // Width with 7.
            c.assign(a);
            EXPECT_EQ(c.name(), "Width");
            EXPECT_EQ(c.getInt(), 7);
            EXPECT_EQ(a.value()->m_refs, 4);
        }
        EXPECT_FALSE(gone) << "the list still holds the value";
        EXPECT_EQ(list.attributes().front().value()->m_refs, 1);
        EXPECT_EQ(list.attributes().front().getInt(), 7);
    }
    EXPECT_TRUE(gone);

    QZ_Attribute odd("x", 1.0);
    // The type code and the class of a value are given separately and can disagree. Here the code
    // says double while the elements are floats. A check of the code alone would go on to read the
    // float's bytes as a double; the answer of 0.0 shows that the class is checked too.
    odd.setValue(new QZ_AttributeValueT<float>(QZ_TYPE_DOUBLE, { 2.0f }));
    EXPECT_EQ(odd.getDouble(), 0.0);
    EXPECT_THROW(odd.getDoubles(), std::bad_cast);
    try {
        odd.getDoubles();
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ(e.what(), "bad cast");
    }
    QZ_Attribute colour("c", QZ_RGBColor { 0.25, 0.5, 1.0 });
    EXPECT_EQ(colour.getRGBColor().green, 0.5);
    EXPECT_EQ(colour.getRGBColor().blue, 1.0);
    colour.setValue(new QZ_AttributeValueT<double>(QZ_TYPE_COLOR, { 1.0 }));
    EXPECT_EQ(colour.getRGBColor().red, 0.0); // the colour code on another class: all zero
    QZ_Attribute empty("m", QZ_Matrix {});
    // A value without elements has no first matrix to hand out, so the read has to come back as
    // zeros instead of touching an empty array. The double below behaves alike: an empty array for
    // getDoubles and 0.0 for getDouble.
    empty.setValue(new QZ_AttributeValueT<QZ_Matrix>(QZ_TYPE_MATRIX, {}));
    for (double v : empty.getMatrix().m)
        EXPECT_EQ(v, 0.0);
    empty.setValue(new QZ_AttributeValueT<double>(QZ_TYPE_DOUBLE, {}));
    EXPECT_TRUE(empty.getDoubles().empty());
    EXPECT_EQ(empty.getDouble(), 0.0);
    // An attribute made without a name or value answers type 0, and reading it as a string throws
    // instead of giving an empty string. Code that may meet one has to look at the type first.
    QZ_Attribute none;
    EXPECT_EQ(none.getType(), 0);
    EXPECT_THROW(none.getString(), std::bad_alloc);
}

TEST(Generator, DefaultsAndAttributeChecks)
{
    QZ_PDLGenerator g;
    const AttributeTable& s = g.settings();
    EXPECT_EQ(s.getInt("Language"), 0);
    EXPECT_EQ(s.getUInt("AccessRights"), 0xFFFFFFFCu);
    EXPECT_TRUE(s.getBool("ImageFileDirectoryAhead"));
    EXPECT_EQ(s.getInt("ScanTagPrinterProfile"), 1);
    EXPECT_EQ(s.getString("Artist"), "anonymous");
    EXPECT_EQ(s.getString("SourceDocId"), "NONE");
    EXPECT_EQ(s.getString("ScanTagScannerManufacturer"), "Qel");

    const std::string invalidValue = "Warning QZ_Attribute::setStatus QZ_ATTRIBUTE_INVALID_VALUE\n";
    const std::string invalidType = "Warning QZ_Attribute::setStatus QZ_ATTRIBUTE_INVALID_TYPE\n";
    // A row holds the three separate answers to one setAttribute call: the returned bits, the
    // status left in the attribute and the text on stdout. An unknown name returns 16, a known
    // name of the wrong type 32, and a value out of range 64.
    struct Row {
        QZ_Attribute attribute;
        uint32_t result;
        int32_t status;
        std::string printed;
    };
    // The rows run in order on one generator. The third sets Language to 6, and the wrong type and
    // the lower-case name after it are refused, so the 6 read at the end shows that a refusal
    // leaves the setting alone. ScanTagVersion keeps its 3 in the same way when 4 is turned down.
    // Reordering the rows would change both final values.
    Row rows[] = {
        { QZ_Attribute("Language", int32_t(7)), 64, QZ_ATTRIBUTE_INVALID_VALUE, invalidValue },
        { QZ_Attribute("Language", int32_t(-1)), 64, QZ_ATTRIBUTE_INVALID_VALUE, invalidValue },
        { QZ_Attribute("Language", int32_t(6)), 0, QZ_ATTRIBUTE_VALID, "" },
        { QZ_Attribute("Language", uint32_t(3)), 32, QZ_ATTRIBUTE_INVALID_TYPE, invalidType },
        { QZ_Attribute("language", int32_t(3)), 16, QZ_ATTRIBUTE_UNRECOGNISED, "" },
        { QZ_Attribute("ScanTagVersion", uint8_t(3)), 0, QZ_ATTRIBUTE_VALID, "" },
        { QZ_Attribute("ScanTagVersion", uint8_t(4)), 64, QZ_ATTRIBUTE_INVALID_VALUE, invalidValue },
    };
    // The reference is not const because setAttribute writes its verdict back into the attribute.
    // The output is captured row by row, so one row's warning can't be counted for another.
    for (Row& row : rows) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(g.setAttribute(row.attribute), row.result) << row.attribute.name();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed) << row.attribute.name();
        EXPECT_EQ(row.attribute.status(), row.status) << row.attribute.name();
    }
    EXPECT_EQ(g.settings().getInt("ScanTagVersion"), 3);
    EXPECT_EQ(g.settings().getInt("Language"), 6);
    // getAttribute works through its argument: the attribute goes in with the right name and a
    // value of 0 and comes back holding the stored 6.
    QZ_Attribute read("Language", int32_t(0));
    EXPECT_EQ(g.getAttribute(read), 0u);
    EXPECT_EQ(read.getInt(), 6);

    // A new generator has Language 0, for which beginDocument creates no writers and answers 8.
    // The failed call has to leave the state idle and the writer null, just as if it had not been
    // made.
    QZ_PDLGenerator none;
    std::ostringstream out;
    EXPECT_EQ(none.beginDocument(&out), 8u);
    EXPECT_EQ(none.documentWriter(), nullptr);
    EXPECT_EQ(none.state(), QZ_PDLGenerator::kIdle);
}

// Each language gets its own writer family; the raster families have no shape or text writer,
// and a document begun after an ended one gets a fresh family.
TEST(Generator, EachLanguageCreatesItsFamily)
{
    struct Row {
        int32_t language;
        bool shapesAndText;
    };
    for (const Row row :
        { Row { 1, true }, Row { 2, true }, Row { 3, false }, Row { 4, false }, Row { 5, false }, Row { 6, false } }) {
        SCOPED_TRACE(row.language);
        QZ_PDLGenerator g;
        QZ_Attribute language("Language", row.language);
        ASSERT_EQ(g.setAttribute(language), 0u);
        std::ostringstream out;
        ASSERT_EQ(g.beginDocument(&out), 0u);
        EXPECT_EQ(g.state(), QZ_PDLGenerator::kDocumentOpen);
        const PDLG_DocumentWriter* first = g.documentWriter();
        ASSERT_NE(first, nullptr);
        EXPECT_NE(g.pageWriter(), nullptr);
        EXPECT_NE(g.imageWriter(), nullptr);
        EXPECT_EQ(g.shapeWriter() != nullptr, row.shapesAndText);
        EXPECT_EQ(g.textWriter() != nullptr, row.shapesAndText);
        // The type is noted while the first writer is alive, since ending the document takes that
        // writer away. The type_info itself lasts until the program ends, so comparing it later is
        // valid. Comparing the two pointers would prove nothing, as a new writer may land at the
        // old address.
        const std::type_info& family = typeid(*first);
        // A document is open: a second begin is refused and keeps it.
        EXPECT_NE(g.beginDocument(&out), 0u);
        EXPECT_EQ(g.documentWriter(), first);

        g.endDocument();
        EXPECT_EQ(g.state(), QZ_PDLGenerator::kIdle);
        EXPECT_EQ(g.documentWriter(), nullptr);
        EXPECT_EQ(g.shapeWriter(), nullptr);
        EXPECT_EQ(g.textWriter(), nullptr);
        std::ostringstream again;
        ASSERT_EQ(g.beginDocument(&again), 0u);
        const PDLG_DocumentWriter* second = g.documentWriter();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(typeid(*second), family);
        EXPECT_NE(g.pageWriter(), nullptr);
        EXPECT_NE(g.imageWriter(), nullptr);
        // The kernel frame's finishing ends it the same way.
        EXPECT_EQ(g.finishDocument(), 0u);
        EXPECT_EQ(g.state(), QZ_PDLGenerator::kIdle);
        EXPECT_EQ(g.documentWriter(), nullptr);
        EXPECT_EQ(g.pageWriter(), nullptr);
    }
}

// The page-style, shape and text operations are those of the family bases: a caller holding the
// generator's writers draws through them in either vector family, each in its own commands.
TEST(Generator, VectorFamiliesDrawThroughTheFrameBases)
{
    struct Row {
        int32_t language;
        std::vector<std::string> expected;
    };
    // Both lists describe the same drawing on different scales. One page unit is 72 in language 1
    // and 1016 in language 2, so the point (1, 0.5) comes out as 72, 36 and as 1016, 508. The line
    // width 1/36 becomes 72 / 36 = 2 in the first and 25.4 / 36 = 0.70556 in the second. The
    // colour's 0.5 is written as it is in the first and as 127.5 rounded to 128 in the second.
    const Row rows[] = {
        { 1,
            { "1.00000 0.50000 0.00000 RG\n", "2.00000 w\n", " 72.00000 36.00000 m\n", " 144.00000 108.00000 l\n",
                "f*\n", "(Hi) Tj\n" } },
        { 2,
            { "PC1,255,128,0", "PW0.70556", "PU1016,508PMPE", "PM2SP2FPSP1", "PM1PU1016,1016CI508.00000",
                "PU508,1270LBHi\x03" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        QZ_Attribute language("Language", row.language);
        ASSERT_EQ(g.setAttribute(language), 0u);
        for (const char* name : { "PageWidth", "PageHeight" }) {
            QZ_Attribute size(name, 4.0);
            ASSERT_EQ(page.setAttribute(size), 0u);
        }
        std::ostringstream out;
        ASSERT_EQ(g.beginDocument(&out), 0u);
        ASSERT_EQ(page.beginPage(), 0u);
        PDLG_PageWriter* style = g.pageWriter();
        PDLG_GeometricShapeWriter* shapes = g.shapeWriter();
        PDLG_TextWriter* texts = g.textWriter();
        ASSERT_TRUE(style && shapes && texts);
        EXPECT_EQ(style->setStrokeColor({ 0, 1, 0.5, 0 }), 0u);
        EXPECT_EQ(style->setLineWidth(1.0 / 36), 0u);
        // The paint mode and the start point are plain members that the calls after them read, so
        // they have to be set first. The figure is then built in a fixed order: begin the path,
        // move to the start, draw, and end the path, which puts out the paint command.
        shapes->paintMode = PDLG_GeometricShapeWriter::kFill;
        shapes->figureStart = { 1, 0.5 };
        EXPECT_EQ(shapes->beginPath(), 0u);
        EXPECT_EQ(shapes->moveToStart(), 0u);
        // The path points to the block and the block to the corner array, and none of them owns
        // the next. Both locals have to live until drawPolyline returns. Afterwards the current
        // point is the last corner, x = 2.
        const PDLG_Point corner[] = { { 2, 1.5 } };
        const PDLG_PointBlock block { nullptr, corner };
        PDLG_PolylinePath path(1, 0, &block);
        EXPECT_EQ(shapes->drawPolyline(path), 0u);
        EXPECT_EQ(shapes->currentPoint.x, 2);
        EXPECT_EQ(shapes->rurorPath(), 0u);
        if (row.language == 2) {
            EXPECT_EQ(shapes->drawCircle(0.5, { 1, 1 }), 0u);
        }
        EXPECT_EQ(texts->drawText(QZ_Text(0.25, { 0.5, 1.25 }, "Hi")), 0u);
        ASSERT_EQ(page.endPage(), 0u);
        ASSERT_EQ(g.endDocument(), 0u);
        // The text is taken after endDocument because the writers' output buffer may hold back up
        // to a block of 4096 bytes, and this drawing is far smaller than that.
        const std::string text = out.str();
        for (const std::string& piece : row.expected) {
            EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
        }
    }
}

TEST(Image, Validation)
{
    QZ_Image image;
    uint8_t data[400] = {};
    image.setLines(1, sizeof data, data, nullptr, nullptr, nullptr);
    // The problems are collected as bits and answered together: an image that has lines but no
    // description reports three of them in one call.
    EXPECT_EQ(image.validate(), 0x40000u | 0x2000u | 0x1000u);

    auto set = [&](QZ_Attribute a) { return image.setAttribute(a); };
    set(QZ_Attribute("ColorMode", int32_t(2)));
    set(QZ_Attribute("Depth", uint8_t(24)));
    set(QZ_Attribute("Width", uint32_t(100)));
    set(QZ_Attribute("Interleaving", int32_t(0)));
    set(QZ_Attribute("RowPitch", uint32_t(299)));
    // A row of 100 pixels at 24 bits takes 300 bytes, so a pitch of 299 is one byte short and
    // refused. A pitch of 310 is accepted and leaves 310 - 300 = 10 bytes of slack after each row.
    EXPECT_EQ(image.validate(), 0x8000u);
    set(QZ_Attribute("RowPitch", uint32_t(310)));
    EXPECT_EQ(image.validate(), 0u);
    EXPECT_EQ(image.rowSlack(), 10u);

    QZ_Image inks;
    // With interleaving 1 every ink comes in its own buffer. Mode 4 needs the first three: two of
    // them give 0x4000, while a null fourth is accepted.
    describe(inks, 4, 1, 8, 1);
    inks.setLines(1, 1, data, data + 1, nullptr, nullptr);
    EXPECT_EQ(inks.validate(), 0x4000u);
    inks.setLines(1, 1, data, data + 1, data + 2, nullptr);
    EXPECT_EQ(inks.validate(), 0u);

    QZ_Image ycc;
    // For mode 5 validate is no mere check: it converts the caller's pixels in place. The grey
    // 128, 128, 128 stays as it is. For 0, 128, 255 red is 0 + 1.402 * (255 - 128), which is 178,
    // green falls below zero and is held at 0, and blue is 0.
    describe(ycc, 5, 24, 2, 0);
    uint8_t pixels[6] = { 128, 128, 128, 0, 128, 255 };
    ycc.setLines(1, 6, pixels, nullptr, nullptr, nullptr);
    EXPECT_EQ(ycc.validate(), 0u);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 6), (std::vector<uint8_t> { 128, 128, 128, 178, 0, 0 }));
    // A strip whose buffer is shorter than its pixels is refused, not converted past its end.
    std::vector<uint8_t> shortStrip { 0, 128, 255, 0, 128 };
    ycc.setLines(1, static_cast<uint32_t>(shortStrip.size()), shortStrip.data(), nullptr, nullptr, nullptr);
    EXPECT_EQ(ycc.validate(), 0x8000u);
    EXPECT_EQ(shortStrip, (std::vector<uint8_t> { 0, 128, 255, 0, 128 }));
    // A converted strip that is still refused (its row pitch is short) reports its bits to the page
    // that offers it, without a second conversion of the caller's pixels.
    QZ_PDLGenerator sun;
    QZ_Attribute language("Language", int32_t(6));
    ASSERT_EQ(sun.setAttribute(language), 0u);
    // Neither a document nor a page has been begun here, and still the answer is the image's own
    // 0x8000, so addImage looks at the image before anything else.
    QZ_Page page(&sun);
    QZ_Attribute pitch("RowPitch", uint32_t(5));
    ASSERT_EQ(ycc.setAttribute(pitch), 0u);
    // Two pixels need 6 bytes and the pitch is 5, so the strip is refused after its conversion.
    // Running the same formula again over 178, 0, 0 would give 0, 255, 0, so the bytes compared
    // below tell one conversion from two.
    uint8_t offered[6] = { 0, 128, 255, 0, 128, 255 };
    ycc.setLines(1, 6, offered, nullptr, nullptr, nullptr);
    EXPECT_EQ(page.addImage(ycc), 0x8000u);
    EXPECT_EQ(page.addImage(ycc), 0x8000u);
    EXPECT_EQ(std::vector<uint8_t>(offered, offered + 6), (std::vector<uint8_t> { 178, 0, 0, 178, 0, 0 }));

    // The values lie on both sides of the limits: 4 and 96 are refused, 5 and 95 taken. Google
    // Test allows one stdout capture at a time, so each has to be closed before the next round
    // opens another.
    for (const uint8_t q : { uint8_t(4), uint8_t(96) }) {
        QZ_Attribute quality("JPEGQuality", q);
        testing::internal::CaptureStdout();
        EXPECT_EQ(image.setAttribute(quality), 64u) << int(q);
        testing::internal::GetCapturedStdout();
    }
    for (const uint8_t q : { uint8_t(5), uint8_t(95) }) {
        QZ_Attribute ok("JPEGQuality", q);
        EXPECT_EQ(image.setAttribute(ok), 0u) << int(q);
    }

    const QZ_Image fresh;
    const AttributeTable& d = fresh.attributes();
    // The -1 marks a colour mode or interleaving that has not been given, as 0 is a usable value
    // for both. JPEGQuality is set as an unsigned char yet read with getInt, so the table's int
    // read takes small types too.
    EXPECT_EQ(d.getInt("ColorMode"), -1);
    EXPECT_EQ(d.getInt("Interleaving"), -1);
    EXPECT_EQ(d.getInt("CCITTK"), 1);
    EXPECT_EQ(d.getInt("FlateLevel"), 6);
    EXPECT_EQ(d.getInt("JPEGQuality"), 75);
    EXPECT_TRUE(d.getBool("BlackIsOne"));
    EXPECT_FALSE(d.getBool("XMirroring"));
    EXPECT_EQ(d.getInt("Compression"), 0);
    EXPECT_EQ(d.getDouble("XResolution"), 0.0);
}

TEST(Page, AttributesAndStates)
{
    QZ_Page detached;
    QZ_Image image;
    EXPECT_EQ(detached.beginPage(), 0u);
    EXPECT_EQ(detached.endPage(), 0u);

    // The pattern has 25 entries, 20 are kept and the call still answers 0. The cut is silent, and
    // a caller sees it only by reading the attribute back, where the single 0.0 has been replaced
    // by the 20 stored values.
    std::vector<double> dashes(25, 1.5);
    QZ_Attribute pattern("StrokeDashPattern", 25u, dashes.data());
    EXPECT_EQ(detached.setAttribute(pattern), 0u);
    QZ_Attribute read("StrokeDashPattern", 0.0);
    detached.getAttribute(read);
    EXPECT_EQ(read.getDoubles().size(), 20u);
    testing::internal::CaptureStdout();
    // The returned bits and the status can differ: a FillColor of the wrong type answers 0 and
    // shows the problem in its status alone, whereas FillType answers 32. Checking the return
    // value is not enough for the page's colours.
    QZ_Attribute fill("FillColor", 1.0);
    EXPECT_EQ(detached.setAttribute(fill), 0u);
    EXPECT_EQ(fill.status(), QZ_ATTRIBUTE_INVALID_TYPE);
    QZ_Attribute type("FillType", 1.0);
    EXPECT_EQ(detached.setAttribute(type), 32u);
    testing::internal::GetCapturedStdout();
}

// The raster-file component's calling order: a TIFF of three 1-bit planes in 64-row strips.
TEST(Generator, RasterFileOrderWritesATiff)
{
    const uint32_t width = 300, height = 200, strip = 64;
    const std::vector<uint8_t> c = bilevelPage(width, height, 1), m = bilevelPage(width, height, 2),
                               y = bilevelPage(width, height, 3);
    const std::string dir = tempDir();
    {
        // The stream is declared before the generator, so it outlives the object that writes to
        // it, and the end of the block closes the file before tiffinfo opens it.
        std::ofstream out(dir + "/band.tif", std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        QZ_Image image;
        QZ_AttributeList doc = stripDocument(strip);
        doc.addShort("DateYear", 2026, true);
        doc.addShort("DateMonth", 12, true);
        doc.addShort("DateDay", 17, true);
        doc.addString("ScanTagScannerModel", "CMY3 Encoding", true);
        doc.addUChar("ScanTagVersion", 3, true);
        doc.addString("ScanTagScannerVersion", "QZ_C_RasterFile", true);
        ASSERT_EQ(g.setAttributes(doc), 0u);
        QZ_AttributeList img;
        img.addInt("Compression", 0, true);
        img.addUInt("Width", width, true);
        img.addUInt("Length", height, true);
        img.addUChar("Depth", 1, true);
        img.addInt("Interleaving", 1, true);
        img.addInt("ColorMode", 4, true);
        ASSERT_EQ(image.setAttributes(img), 0u);
        ASSERT_EQ(g.beginDocument(&out), 0u);
        ASSERT_EQ(page.beginPage(), 0u);
        // The width of 300 is no multiple of 8, so a row is rounded up to 38 bytes. The strips
        // start at rows 0, 64, 128 and 192; the last has 8 lines, starts at byte 7296 and ends at
        // 7600, exactly the size of a plane.
        const uint32_t stride = (width + 7) / 8;
        for (uint32_t row = 0; row < height; row += strip) {
            const uint32_t n = std::min(strip, height - row);
            image.setLines(n, n * stride, const_cast<uint8_t*>(c.data()) + row * stride,
                const_cast<uint8_t*>(m.data()) + row * stride, const_cast<uint8_t*>(y.data()) + row * stride, nullptr);
            ASSERT_EQ(page.addImage(image), 0u) << row;
        }
        ASSERT_EQ(page.endPage(), 0u);
        ASSERT_EQ(g.endDocument(), 0u);
    }
    const auto [s, info] = run("tiffinfo -D " + dir + "/band.tif");
    EXPECT_EQ(s, 0) << info;
    EXPECT_NE(info.find("CMY3 Encoding"), std::string::npos) << info;
    EXPECT_NE(info.find("2026:12:17"), std::string::npos) << info;
    EXPECT_NE(info.find("palette"), std::string::npos) << info;
    const auto [s2, dump] = run("tiffdump " + dir + "/band.tif");
    // Two hundred rows in strips of 64 make four strips, hence four offsets in the directory.
    EXPECT_NE(dump.find("StripOffsets (273) LONG (4) 4<"), std::string::npos) << dump;
}

// The writers read their own copy of the document settings, taken at document and page begin: a
// change between pages reaches the next page's directory, a change while a page is open waits.
TEST(Generator, SettingsReachTheWritersAtPageBegin)
{
    const uint32_t width = 64, height = 8;
    const std::vector<uint8_t> bits = bilevelPage(width, height, 5);
    const std::string path = tempDir() + "/pages.tif";
    {
        std::ofstream out(path, std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        QZ_AttributeList doc;
        doc.addInt("Language", 3, true);
        doc.addUChar("ScanTagVersion", 3, true);
        doc.addString("Artist", "at the start", true);
        ASSERT_EQ(g.setAttributes(doc), 0u);
        QZ_Image image;
        QZ_AttributeList img = bilevelImage(width, height);
        ASSERT_EQ(image.setAttributes(img), 0u);
        ASSERT_EQ(g.beginDocument(&out), 0u);
        // An ASSERT inside a lambda leaves the lambda, not the test, so a failure here is recorded
        // but the pages go on being written.
        auto artist = [&](const char* name) {
            QZ_Attribute a("Artist", std::string(name));
            ASSERT_EQ(g.setAttribute(a), 0u);
        };
        for (const char* name : { "first page", "second page" }) {
            // The name set before beginPage is the one the page's directory gets. The text set
            // while the page is open would reach the next page, but for the first page it is
            // replaced in time by the second name, and after the second page no other begins. So
            // it must not turn up in the file at all.
            artist(name);
            ASSERT_EQ(page.beginPage(), 0u);
            artist("while the page is open");
            ASSERT_EQ(addLines(page, image, width, height, bits), 0u);
            ASSERT_EQ(page.endPage(), 0u);
        }
        ASSERT_EQ(g.endDocument(), 0u);
    }
    const auto [s, info] = run("tiffinfo " + path);
    ASSERT_EQ(s, 0) << info;
    const size_t first = info.find("Artist: first page");
    const size_t second = info.find("Artist: second page");
    EXPECT_NE(first, std::string::npos) << info;
    EXPECT_NE(second, std::string::npos) << info;
    EXPECT_LT(first, second) << info;
    EXPECT_EQ(info.find("while the page is open"), std::string::npos) << info;
}

// The image's resolution reaches the TIFF directory, each value truncated; an image that gives
// none keeps 300 dpi.
TEST(Generator, TiffResolutionIsTheImages)
{
    struct Row {
        double x, y;
        const char* xTag;
        const char* yTag;
    };
    // The 0 of the second row is also what a new image holds as its resolution, so this row stands
    // for an image that was given none.
    const Row rows[] = {
        { 600, 400.7, "XResolution (282) RATIONAL (5) 1<600>", "YResolution (283) RATIONAL (5) 1<400>" },
        { 0, 0, "XResolution (282) RATIONAL (5) 1<300>", "YResolution (283) RATIONAL (5) 1<300>" },
    };
    for (const Row& row : rows) {
        const std::string dir = tempDir();
        const std::vector<uint8_t> bits = bilevelPage(64, 16, 4);
        {
            std::ofstream out(dir + "/r.tif", std::ios::binary);
            QZ_PDLGenerator g;
            QZ_Page page(&g);
            QZ_Image image;
            QZ_AttributeList doc = stripDocument(16);
            ASSERT_EQ(g.setAttributes(doc), 0u);
            QZ_AttributeList img = bilevelImage(64, 16);
            img.add(QZ_Attribute("XResolution", row.x), true);
            img.add(QZ_Attribute("YResolution", row.y), true);
            ASSERT_EQ(image.setAttributes(img), 0u);
            ASSERT_EQ(g.beginDocument(&out), 0u);
            ASSERT_EQ(page.beginPage(), 0u);
            ASSERT_EQ(addLines(page, image, 64, 16, bits), 0u);
            ASSERT_EQ(page.endPage(), 0u);
            ASSERT_EQ(g.endDocument(), 0u);
        }
        const auto [s, dump] = run("tiffdump " + dir + "/r.tif");
        EXPECT_NE(dump.find(row.xTag), std::string::npos) << dump;
        EXPECT_NE(dump.find(row.yTag), std::string::npos) << dump;
    }
}

} // namespace

#include "generator/PDLG_Writer.h"

namespace {

TEST(WriterFrame, OutputBufferBlocks)
{
    std::ostringstream sink;
    PDLG_OutputBuffer buffer(&sink);
    std::vector<uint8_t> data(10000, 7);
    EXPECT_EQ(buffer.write(data.data(), 4096), 0u);
    EXPECT_EQ(sink.str().size(), 0u); // exactly one block stays buffered
    EXPECT_EQ(buffer.write(data.data(), 904), 0u);
    EXPECT_EQ(sink.str().size(), 4096u);
    EXPECT_EQ(buffer.fill(), 904u);

    std::ostringstream direct;
    PDLG_OutputBuffer big(&direct);
    EXPECT_EQ(big.write(data.data(), 10000), 0u);
    EXPECT_EQ(direct.str().size(), 10000u); // 4096, then the remaining 5904 directly
    EXPECT_EQ(big.fill(), 0u);

    // openStream a second time rebinds the buffer: what it holds goes to the new stream.
    struct Family : PDLG_DocumentWriter {
        // Stubs that answer 0 fill in what the base leaves open, so the test sees the base's own
        // work: openStream with its buffer, and the identity matrix that preparePage asks for.
        uint32_t beginDocument(const AttributeTable&) override { return 0; }
        uint32_t endDocument() override { return 0; }
        uint32_t beginPage(const QZ_PageGeometry&) override { return 0; }
        uint32_t endPage() override { return 0; }
        uint32_t preparePage(const QZ_PageGeometry&) override { return prepareIdentityPage(); }
    } family;
    std::ostringstream first, second;
    // The writers keep this pointer, so the second openStream has to answer the same buffer and
    // merely change its target. The three bytes are far below a block and still unsent, which is
    // why they appear in the second stream and not in the first.
    PDLG_OutputBuffer* out = family.openStream(&first);
    out->write("abc", 3);
    EXPECT_EQ(family.openStream(&second), out);
    out->flush();
    EXPECT_EQ(first.str(), "");
    EXPECT_EQ(second.str(), "abc");
    EXPECT_EQ(family.preparePage({}), 0u);
    EXPECT_EQ(family.pageMatrix->isMirrored(), 0);
    PDLG_Matrix flipped;
    // Changing the sign of one diagonal element flips a single axis and makes the determinant
    // negative, which is what counts as mirrored.
    flipped.d = -1;
    EXPECT_EQ(flipped.isMirrored(), 1);
}

// The image-writing driver: begin once, lines per call, end when Length lines are there.
TEST(WriterFrame, WriteImageDriver)
{
    struct Counting : PDLG_ImageWriter {
        int begins = 0, writes = 0, ends = 0;
        // The status that the next beginImage answers, so the test can make a begin fail and then
        // let it succeed.
        uint32_t failBegin = 0;
        uint32_t beginImage(QZ_Image&, const QZ_CompressionSettings&) override
        {
            ++begins;
            return failBegin;
        }
        uint32_t writeLines(QZ_Image&, const QZ_CompressionSettings&) override
        {
            ++writes;
            return 0;
        }
        uint32_t endImage(QZ_Image&, const QZ_CompressionSettings&) override
        {
            ++ends;
            return 0;
        }
    } writer;
    QZ_Image image;
    auto set = [&](QZ_Attribute a) { image.setAttribute(a); };
    set(QZ_Attribute("ColorMode", int32_t(1)));
    set(QZ_Attribute("Depth", uint8_t(8)));
    set(QZ_Attribute("Width", uint32_t(4)));
    set(QZ_Attribute("Interleaving", int32_t(0)));
    set(QZ_Attribute("Length", uint32_t(6)));
    uint8_t rows[24] = {};
    const QZ_CompressionSettings settings;
    writer.failBegin = 1;
    image.setLines(3, 12, rows, nullptr, nullptr, nullptr);
    EXPECT_EQ(writer.writeImage(image, settings), 1u); // not counted: the next call begins again
    writer.failBegin = 0;
    EXPECT_EQ(writer.writeImage(image, settings), 0u);
    image.setLines(3, 12, rows, nullptr, nullptr, nullptr);
    EXPECT_EQ(writer.writeImage(image, settings), 0u);
    // The failed call began once and wrote nothing. The next call began again and wrote 3 lines,
    // and the last wrote 3 more, reaching the Length of 6 and ending the image. That gives two
    // begins, two writes and one end.
    EXPECT_EQ(writer.begins, 2);
    EXPECT_EQ(writer.writes, 2);
    EXPECT_EQ(writer.ends, 1);

    const PDLG_ImageWriter::RowLayout layout = PDLG_ImageWriter::rowLayout(image);
    EXPECT_EQ(layout.planes, 1u);
    EXPECT_EQ(layout.planeBytes, 4u);
    EXPECT_EQ(layout.stride, 4u);
}

// The row layout of every colour mode: planes per row, bytes of one plane row and the distance
// between rows in the caller's buffers, with and without row padding (Width 10).
TEST(WriterFrame, RowLayoutOfEachColourMode)
{
    // The last three fields are the expected layout. Ten pixels at depth 1 are 10 bits, rounded up
    // to 2 bytes; at depth 2 they are 20 bits, so 3 bytes, and at depth 4 exactly 5. A pitch of 0
    // means rows without padding. The last row has an unknown mode: no plane bytes, and the
    // padding 12 - 10 = 2 is all that remains of the stride.
    struct Row {
        int32_t mode, interleaving;
        uint8_t depth;
        uint32_t pitch;
        uint32_t planes, planeBytes, stride;
    } const rows[] = {
        { 0, 0, 1, 0, 1, 2, 2 },
        { 0, 0, 1, 5, 1, 2, 5 },
        { 1, 0, 8, 12, 1, 10, 12 },
        { 2, 0, 24, 32, 1, 30, 32 },
        { 2, 1, 24, 32, 1, 30, 4 },
        { 3, 1, 4, 0, 4, 2, 2 },
        { 3, 0, 2, 0, 1, 3, 3 },
        { 3, 0, 4, 6, 1, 5, 6 },
        { 3, 0, 8, 0, 1, 10, 10 },
        { 3, 0, 1, 0, 1, 2, 2 },
        { 4, 0, 4, 0, 1, 5, 5 },
        { 4, 1, 1, 3, 4, 5, 3 },
        { 5, 0, 24, 0, 1, 30, 30 },
        { -1, 0, 8, 12, 1, 0, 2 },
    };
    for (const Row& r : rows) {
        QZ_Image image;
        auto set = [&](QZ_Attribute a) { ASSERT_EQ(image.setAttribute(a), 0u) << a.name(); };
        set(QZ_Attribute("Width", uint32_t(10)));
        set(QZ_Attribute("ColorMode", r.mode));
        set(QZ_Attribute("Interleaving", r.interleaving));
        set(QZ_Attribute("Depth", r.depth));
        set(QZ_Attribute("RowPitch", r.pitch));
        image.validate(); // derives the row padding
        const PDLG_ImageWriter::RowLayout layout = PDLG_ImageWriter::rowLayout(image);
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " interleaving " << r.interleaving << " depth "
                                        << int(r.depth) << " pitch " << r.pitch);
        EXPECT_EQ(layout.planes, r.planes);
        EXPECT_EQ(layout.planeBytes, r.planeBytes);
        EXPECT_EQ(layout.stride, r.stride);
    }
}

} // namespace

namespace {

// Finishing a document answers the document writer's end status and leaves the generator without
// writers and idle; a generator destroyed with a page open releases its writers without finishing.
TEST(Generator, FinishingAndReleasingTheWriters)
{
    const uint32_t width = 64, height = 8;
    const std::vector<uint8_t> bits = bilevelPage(width, height, 4);
    // The image and both attribute lists are locals of this lambda and are gone when it returns.
    // The endDocument calls further down therefore run without the image, and ending a document
    // must not reach back to it.
    auto start = [&](QZ_PDLGenerator& g, QZ_Page& page, std::ostream& out) {
        QZ_AttributeList doc;
        doc.addInt("Language", 3, true);
        ASSERT_EQ(g.setAttributes(doc), 0u);
        QZ_Image image;
        QZ_AttributeList img = bilevelImage(width, height);
        ASSERT_EQ(image.setAttributes(img), 0u);
        ASSERT_EQ(g.beginDocument(&out), 0u);
        ASSERT_EQ(page.beginPage(), 0u);
        ASSERT_EQ(addLines(page, image, width, height, bits), 0u);
        ASSERT_EQ(page.endPage(), 0u);
    };
    for (const bool failing : { false, true }) {
        SCOPED_TRACE(failing ? "failing stream" : "good stream");
        const std::string path = tempDir() + "/finished.tif";
        std::ofstream out(path, std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        start(g, page, out);
        // The stream breaks after the page has been written, so the failure can come only from
        // what endDocument itself still writes. The status has to report it, and the writers have
        // to be released all the same.
        if (failing)
            out.setstate(std::ios::badbit);
        const uint32_t r = g.endDocument();
        EXPECT_EQ(r != 0, failing) << r;
        EXPECT_EQ(g.state(), QZ_PDLGenerator::kIdle);
        EXPECT_EQ(g.documentWriter(), nullptr);
        EXPECT_EQ(g.pageWriter(), nullptr);
        EXPECT_EQ(g.imageWriter(), nullptr);
        EXPECT_EQ(g.endDocument(), 0u); // nothing left to finish
        out.close();
        if (!failing) {
            const auto [s, info] = run("tiffinfo " + path);
            EXPECT_EQ(s, 0) << info;
        }
    }

    std::ostringstream unfinished;
    std::streamoff written = 0;
    {
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        start(g, page, unfinished);
        ASSERT_EQ(page.beginPage(), 0u);
        // The length is noted with the second page open, and the block then destroys the page and
        // the generator. Equal lengths afterwards mean that destruction wrote nothing, neither
        // buffered bytes nor a directory. The stream is declared outside the block so it can still
        // be read.
        written = static_cast<std::streamoff>(unfinished.str().size());
    }
    EXPECT_EQ(static_cast<std::streamoff>(unfinished.str().size()), written);
}

} // namespace
