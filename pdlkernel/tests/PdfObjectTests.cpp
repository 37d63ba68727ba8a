#include "PdfTestSupport.h"
#include "generator/pdf/PDFCrossReferenceTable.h"
#include "generator/pdf/PDFDocumentStructure.h"
#include "generator/pdf/PDFStream.h"
#include "generator/pdf/PDLG_PDFWriters.h"
#include "generator/pdf/QZ_PDFHolders.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using namespace qzpdf;
using namespace pdftest;
using pktest::run;
using pktest::tempDir;

// The bytes a writing step puts into a file after its 15-byte header.
std::string written(const std::function<void(PDFCrossReferenceTable&)>& step)
{
    std::ostringstream out;
    PDFCrossReferenceTable w;
    EXPECT_EQ(w.open(&out), 0u);
    step(w);
    w.writeString("|");
    w.close();
    const std::string s = out.str();
    return s.substr(15, s.find('|') - 15);
}

std::string valueOf(PDFObject& o)
{
    return written([&](PDFCrossReferenceTable& w) { o.writeValue(w); });
}

// The points as one block of a polyline path (no block when there is no point).
uint32_t polyline(PDLG_GeometricShapeWriter& shapes, const std::vector<PDLG_Point>& points)
{
    const PDLG_PointBlock block { nullptr, points.data() };
    const auto n = static_cast<uint16_t>(points.size());
    PDLG_PolylinePath path(n, n ? uint16_t(n - 1) : 0, n ? &block : nullptr);
    return shapes.drawPolyline(path);
}

TEST(PdfObjects, DirectForms)
{
    struct Row {
        ObjRef object;
        const char* text;
    };
    auto name = [](const char* t) { return ObjRef(pdfNew<PDFName>(t)); };
    auto real = [](float v) { return ObjRef(pdfNew<PDFNumber>(v)); };
    auto literal = [](const std::string& bytes, bool hexForm) {
        auto s = pdfNew<PDFString>(bytes);
        s->setHexForm(hexForm);
        return ObjRef(s);
    };
    const Row rows[] = {
        { pdfNew<PDFObject>(), "null" },
        { pdfNew<PDFBoolean>(1), "true" },
        { pdfNew<PDFInteger>(-12), "-12" },
        { real(2), "2" },
        { real(-0.5f), "-0.5" },
        { real(1.0f / 3), "0.33333" },
        { real(100), "100" },
        { real(0.1f), "0.1" },
        { real(-0.000001f), "-0" },
        { name("A B"), "/A#20B" },
        { name("a!b"), "/a#21b" },
        { name("caf\xE9"), "/caf#e9" },
        { name(""), "/" },
        { literal("a(b)\\c\nd", false), "(a\\(b\\)\\\\c\nd)" },
        { literal("\r\n", false), "(\\r\n)" },
        { literal("a(b)\\c", true), "<612862295c63>" },
        { literal(std::string("\x01\x02\0\x04", 4), true), "<01020004>" },
        { literal("", false), "()" },
        { literal("", true), "<>" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(valueOf(*row.object), row.text);

    auto array = pdfNew<PDFArray>();
    EXPECT_EQ(valueOf(*array), "[]");
    array->setFourNumbers(0, 0, 612, 792.5f);
    EXPECT_EQ(valueOf(*array), "[0 0 612 792.5]");
    auto dictionary = pdfNew<PDFDictionary>();
    dictionary->add("Kids", pdfNew<PDFArray>());
    dictionary->addInteger("Count", 0);
    dictionary->addInteger("Count", 1); // added twice, written twice
    EXPECT_EQ(valueOf(*dictionary), "<<\n/Kids [] /Count 0 /Count 1 >>");
}

// A value that writes "bad" and reports a failed output.
class FailingValue : public PDFObject {
public:
    uint32_t writeValue(PDFCrossReferenceTable& writer) override
    {
        writer.writeString("bad");
        return kPdfOutput;
    }
};

// A failing value ends an array or a dictionary: an array whose first item fails is not closed,
// a later failure still closes it; a dictionary always writes ">>". The failure is reported.
TEST(PdfObjects, WritingStopsAtAFailingValue)
{
    auto array = [](std::initializer_list<ObjRef> items) {
        auto a = pdfNew<PDFArray>();
        for (const ObjRef& item : items)
            a->append(item);
        return ObjRef(a);
    };
    auto dictionary = [](std::initializer_list<std::pair<const char*, ObjRef>> entries) {
        auto d = pdfNew<PDFDictionary>();
        for (const auto& [key, value] : entries)
            d->add(key, value);
        return ObjRef(d);
    };
    auto bad = [] { return ObjRef(pdfNew<FailingValue>()); };
    auto one = [] { return ObjRef(pdfNew<PDFInteger>(1)); };
    struct Row {
        ObjRef object;
        const char* text;
    };
    const Row rows[] = {
        { array({ bad(), one() }), "[bad" },
        { array({ one(), bad(), one() }), "[1 bad]" },
        { dictionary({ { "A", bad() }, { "B", one() } }), "<<\n/A bad>>" },
        { dictionary({ { "A", one() }, { "B", bad() } }), "<<\n/A 1 /B bad>>" },
    };
    for (const Row& row : rows) {
        uint32_t result = 0;
        const std::string text = written([&](PDFCrossReferenceTable& w) { result = row.object->writeValue(w); });
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(result, kPdfOutput) << row.text;
    }
    // The null object reports success even on a file whose output has failed.
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    PDFCrossReferenceTable w;
    w.open(&broken);
    EXPECT_EQ(PDFObject().writeValue(w), 0u);
}

TEST(PdfObjects, ArraysAndNames)
{
    auto names = pdfNew<PDFArray>();
    names->appendNameOnce("PDF");
    names->appendNameOnce("ImageB");
    names->appendNameOnce("PDF");
    EXPECT_EQ(valueOf(*names), "[/PDF /ImageB]");
    auto numbers = pdfNew<PDFArray>();
    numbers->appendInteger(5);
    numbers->appendNameOnce("PDF"); // an integer answers "equal" to every name
    EXPECT_EQ(valueOf(*numbers), "[5]");

    // A numbered object appended twice in a row leaves a reference to its old number first.
    const std::string text = written([](PDFCrossReferenceTable& w) {
        auto object = pdfNew<PDFInteger>(7);
        object->registerObject(w, 0);
        auto array = pdfNew<PDFArray>();
        array->append(object);
        array->append(object);
        array->writeValue(w);
    });
    EXPECT_EQ(text, "[1 0 R 7]");
}

// A one-page document: objects in the order they are begun, a cross-reference entry per object
// at its offset, and a trailer naming the catalog and the Info dictionary.
TEST(PdfLayout, OnePageDocument)
{
    const std::string dir = tempDir(), pdf = dir + "/one.pdf";
    ImageShape s;
    Raster raster;
    raster.stride = s.width;
    raster.planes.emplace_back(size_t(s.width) * s.height, 0x80);
    ASSERT_EQ(writeDocument(pdf, s, raster), 0u);
    const std::string text = readText(pdf);
    EXPECT_EQ(text.substr(0, 15), "%PDF-1.3\n%\xE2\xE3\xCF\xD3\n");
    std::vector<int> order;
    std::vector<size_t> offsets(10, 0);
    for (size_t at = text.find(" 0 obj\n"); at != std::string::npos; at = text.find(" 0 obj\n", at + 1)) {
        size_t start = text.rfind('\n', at) + 1;
        const int n = std::stoi(text.substr(start, at - start));
        order.push_back(n);
        if (n < 10)
            offsets[size_t(n)] = start;
    }
    EXPECT_EQ(order, (std::vector<int> { 2, 3, 1, 4, 5, 6, 7, 8 }));
    std::string xref = "xref\n0 9\n0000000000 65535 f \n";
    for (int n = 1; n <= 8; ++n) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[size_t(n)]);
        xref += entry;
    }
    EXPECT_TRUE(contains(text, xref)) << text.substr(text.find("xref"));
    EXPECT_TRUE(contains(text, "trailer\n<<\n/Size 9\n/Root 8 0 R\n/Info 7 0 R\n>>\nstartxref\n"
            + std::to_string(text.find("xref\n")) + "\n%%EOF\n"));
    EXPECT_TRUE(contains(text, "/Type /Pages\n/Kids [5 0 R]\n/Count 1\n"));
    EXPECT_TRUE(contains(text, "/Resources <<\n/XObject <<\n/Im0 2 0 R >>\n/ProcSet [/PDF /ImageB]\n>>\n/Contents 1 0 R\n"));
    EXPECT_TRUE(contains(text, "q\n64.00000 0 0 48.00000 0.00000 0.00000 cm\n/Im0 Do\nQ\n"));
}

// Pages hang at one depth under nodes of at most ten kids; readers count every page.
TEST(PdfLayout, PagesTree)
{
    for (const int pages : { 10, 11, 101 }) {
        const std::string dir = tempDir(), pdf = dir + "/pages.pdf";
        {
            std::ofstream out(pdf, std::ios::binary);
            QZ_PDLGenerator g;
            QZ_Page page(&g);
            set(g, QZ_Attribute("Language", int32_t(1)));
            set(page, QZ_Attribute("PageWidth", 2.0));
            set(page, QZ_Attribute("PageHeight", 1.0));
            ASSERT_EQ(g.beginDocument(&out), 0u);
            for (int p = 0; p < pages; ++p) {
                ASSERT_EQ(page.beginPage(), 0u);
                ASSERT_EQ(page.endPage(), 0u);
            }
            ASSERT_EQ(g.endDocument(), 0u);
        }
        const auto [checkStatus, check] = run("qpdf --check " + pdf);
        EXPECT_EQ(checkStatus, 0) << check;
        const auto [infoStatus, info] = run("pdfinfo " + pdf);
        EXPECT_TRUE(contains(info, "Pages:           " + std::to_string(pages) + "\n")) << info;
        const std::string text = readText(pdf);
        EXPECT_TRUE(contains(text, "/Count " + std::to_string(pages) + "\n"));
        const size_t nodes = [&] {
            size_t n = 0;
            for (size_t at = text.find("/Type /Pages"); at != std::string::npos; at = text.find("/Type /Pages", at + 1))
                ++n;
            return n;
        }();
        EXPECT_EQ(nodes, pages == 10 ? 1u : pages == 11 ? 3u : 14u) << pages;
    }
}

// Page, shape and text writers: the content stream that a reader renders, with a second content
// stream once an image has begun in between.
TEST(PdfWriters, ShapesTextAndImages)
{
    const std::string dir = tempDir(), pdf = dir + "/shapes.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        QZ_Image image;
        set(g, QZ_Attribute("Language", int32_t(1)));
        set(page, QZ_Attribute("PageWidth", 4.0));
        set(page, QZ_Attribute("PageHeight", 3.0));
        ASSERT_EQ(g.beginDocument(&out), 0u);
        ASSERT_EQ(page.beginPage(), 0u);
        auto* pageWriter = dynamic_cast<PDLG_PDFPageWriter*>(g.pageWriter());
        auto* shapes = dynamic_cast<PDLG_PDFGeometricShapeWriter*>(g.shapeWriter());
        auto* texts = dynamic_cast<PDLG_PDFTextWriter*>(g.textWriter());
        ASSERT_TRUE(pageWriter && shapes && texts);
        EXPECT_EQ(pageWriter->setStrokeColor({ 0, 1, 0, 0 }), 0u);
        EXPECT_EQ(pageWriter->setLineWidth(1.0 / 36), 0u);
        PDLG_DashRecord dash;
        dash.count = 21; // out of range: a solid line
        EXPECT_EQ(pageWriter->setDashPattern(dash), 0u);
        EXPECT_EQ(shapes->drawCircle(0.5, { 1, 1.5 }), 0u);
        shapes->paintMode = 1;
        EXPECT_EQ(shapes->rurorPath(), 0u);
        EXPECT_EQ(pageWriter->setFillColor({ 0, 0, 0, 1 }), 0u);
        EXPECT_EQ(shapes->drawRectangle({ 2.5, 0.5 }, { 3.5, 1.0 }), 0u);
        shapes->paintMode = 2;
        EXPECT_EQ(shapes->rurorPath(), 0u);
        EXPECT_EQ(polyline(*shapes, {}), 0u);
        QZ_Text text;
        text.fontSize = 0.25;
        text.position = { 0.25, 2.5 };
        text.text = "a(b)\\c";
        EXPECT_EQ(texts->drawText(text), 0u);

        const ImageShape s;
        Raster raster;
        raster.stride = s.width;
        raster.planes.emplace_back(size_t(s.width) * s.height, 0x40);
        for (const auto& [name, value] : { std::pair { "ColorMode", 1 }, { "Interleaving", 0 }, { "Compression", 5 } })
            set(image, QZ_Attribute(name, int32_t(value)));
        set(image, QZ_Attribute("Width", s.width));
        set(image, QZ_Attribute("Length", s.height));
        set(image, QZ_Attribute("Depth", uint8_t(8)));
        set(image, QZ_Attribute("XResolution", 72.0));
        set(image, QZ_Attribute("XOrigin", 2.5));
        set(image, QZ_Attribute("YOrigin", 2.75));
        image.setLines(s.height, s.height * s.width, raster.planes[0].data(), nullptr, nullptr, nullptr);
        ASSERT_EQ(page.addImage(image), 0u);
        ASSERT_EQ(page.endPage(), 0u);
        ASSERT_EQ(g.endDocument(), 0u);
    }
    const std::string text = readText(pdf);
    EXPECT_TRUE(contains(text, "(a\\(b\\)\\\\c) Tj\n"));
    EXPECT_TRUE(contains(text, "[\n] 0.00000 d\n"));
    EXPECT_TRUE(contains(text, " 108.00000 108.00000 m\n"));
    EXPECT_TRUE(contains(text, "/Contents [1 0 R 5 0 R]"));
    EXPECT_TRUE(contains(text, "/ProcSet [/Text /PDF /ImageB]"));
    EXPECT_TRUE(contains(text, "/F1 <<\n/Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    const auto [checkStatus, check] = run("qpdf --check " + pdf);
    EXPECT_EQ(checkStatus, 0) << check;
    const auto [textStatus, shown] = run("pdftotext " + pdf + " -");
    EXPECT_TRUE(contains(shown, "a(b)\\c")) << shown;
    const auto [renderStatus, render] = run("pdftoppm -png -r 50 " + pdf + " " + dir + "/shapes");
    EXPECT_EQ(renderStatus, 0) << render;
    if (const char* keep = std::getenv("QEL_KEEP_RENDER"))
        run("cp " + dir + "/shapes-1.png " + keep);
}

// The numbers of every content-stream line that ends with the given operator.
std::vector<std::vector<double>> operands(const std::string& text, const std::string& op)
{
    std::vector<std::vector<double>> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < op.size() + 1 || line.compare(line.size() - op.size() - 1, op.size() + 1, " " + op) != 0)
            continue;
        std::istringstream words(line.substr(0, line.size() - op.size()));
        std::vector<double> numbers;
        for (double v; words >> v;)
            numbers.push_back(v);
        found.push_back(numbers);
    }
    return found;
}

struct ArcCase {
    const char* name;
    QZ_Matrix transform; // a, c, e, b, d, f in inches
    double sweep;
    PDLG_Point turned; // the current point after the arc, device units
};

class PdfArcs : public testing::TestWithParam<ArcCase> { };

// An arc is four curves on the circle about the mapped centre, ending where the writer's current
// point now lies on the page; a mirroring page transform turns the current point the other way.
TEST_P(PdfArcs, CurvesEndAtTheTurnedCurrentPoint)
{
    const ArcCase& c = GetParam();
    std::ostringstream out;
    QZ_PDLGenerator g;
    QZ_Page page(&g);
    set(g, QZ_Attribute("Language", int32_t(1)));
    set(page, QZ_Attribute("PageWidth", 3.0));
    set(page, QZ_Attribute("PageHeight", 3.0));
    set(page, QZ_Attribute("Transform", c.transform));
    ASSERT_EQ(g.beginDocument(&out), 0u);
    ASSERT_EQ(page.beginPage(), 0u);
    auto* shapes = dynamic_cast<PDLG_PDFGeometricShapeWriter*>(g.shapeWriter());
    ASSERT_TRUE(shapes);
    const PDLG_Point centre { 1.5, 1 }, from { 1, 1 };
    shapes->currentPoint = from;
    EXPECT_EQ(shapes->drawArc(centre, c.sweep), 0u);
    EXPECT_NEAR(shapes->currentPoint.x, c.turned.x, 1e-9);
    EXPECT_NEAR(shapes->currentPoint.y, c.turned.y, 1e-9);
    const PDLG_Point turned = shapes->currentPoint;
    ASSERT_EQ(page.endPage(), 0u);
    ASSERT_EQ(g.endDocument(), 0u);

    auto map = [&](const PDLG_Point& p) {
        const double* m = c.transform.m;
        return PDLG_Point { 72 * (m[0] * p.x + m[1] * p.y + m[2]), 72 * (m[3] * p.x + m[4] * p.y + m[5]) };
    };
    const PDLG_Point centrePoints = map(centre);
    const std::vector<std::vector<double>> curves = operands(out.str(), "c");
    ASSERT_EQ(curves.size(), 4u) << out.str();
    PDLG_Point start = map(from);
    const double radius = std::hypot(start.x - centrePoints.x, start.y - centrePoints.y);
    for (const std::vector<double>& k : curves) {
        ASSERT_EQ(k.size(), 6u);
        const double x[4] = { start.x, k[0], k[2], k[4] }, y[4] = { start.y, k[1], k[3], k[5] };
        // The end and the middle of each curve lie on the circle.
        for (const double t : { 0.5, 1.0 }) {
            const double u = 1 - t;
            const double bx = u * u * u * x[0] + 3 * u * u * t * x[1] + 3 * u * t * t * x[2] + t * t * t * x[3];
            const double by = u * u * u * y[0] + 3 * u * u * t * y[1] + 3 * u * t * t * y[2] + t * t * t * y[3];
            EXPECT_NEAR(std::hypot(bx - centrePoints.x, by - centrePoints.y), radius, 0.01) << t;
        }
        start = { k[4], k[5] };
    }
    const PDLG_Point end = map(turned);
    EXPECT_NEAR(start.x, end.x, 0.001);
    EXPECT_NEAR(start.y, end.y, 0.001);
    const auto [checkStatus, check] = [&] {
        const std::string dir = tempDir();
        std::ofstream(dir + "/arc.pdf", std::ios::binary) << out.str();
        return run("qpdf --check " + dir + "/arc.pdf");
    }();
    EXPECT_EQ(checkStatus, 0) << check;
}

const ArcCase kArcCases[] = {
    { "QuarterTurn", { { 1, 0, 0, 0, 1, 0 } }, M_PI / 2, { 1.5, 0.5 } },
    { "QuarterTurnMirrored", { { 1, 0, 0, 0, -1, 3 } }, M_PI / 2, { 1.5, 1.5 } },
    { "BackwardsScaled", { { 2, 0, -1, 0, 2, -1 } }, -M_PI / 2, { 1.5, 1.5 } },
    { "ZeroSweepIsAFullCircle", { { 1, 0, 0, 0, 1, 0 } }, 0, { 1, 1 } },
};

INSTANTIATE_TEST_SUITE_P(Pdf, PdfArcs, testing::ValuesIn(kArcCases),
    [](const testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

// Curves, the move to the start point and rectangles map every point through the page transform;
// a rectangle's size is the mapped vector between its corners.
TEST(PdfWriters, PointsThroughThePageTransform)
{
    std::ostringstream out;
    QZ_PDLGenerator g;
    QZ_Page page(&g);
    set(g, QZ_Attribute("Language", int32_t(1)));
    set(page, QZ_Attribute("PageWidth", 3.0));
    set(page, QZ_Attribute("PageHeight", 3.0));
    set(page, QZ_Attribute("Transform", QZ_Matrix { { 0, -1, 3, 1, 0, 0 } })); // a quarter turn
    ASSERT_EQ(g.beginDocument(&out), 0u);
    ASSERT_EQ(page.beginPage(), 0u);
    auto* shapes = dynamic_cast<PDLG_PDFGeometricShapeWriter*>(g.shapeWriter());
    ASSERT_TRUE(shapes);
    shapes->figureStart = { 1, 0.5 };
    EXPECT_EQ(shapes->moveToStart(), 0u);
    EXPECT_EQ(shapes->drawBezier({ 0, 0 }, { 1, 1 }, { 2, 0.25 }), 0u);
    EXPECT_EQ(shapes->drawRectangle({ 1, 1 }, { 2, 1.5 }), 0u);
    EXPECT_EQ(polyline(*shapes, { { 0.5, 0.5 }, { 1, 2 } }), 0u);
    EXPECT_EQ(shapes->currentPoint.x, 1);
    EXPECT_EQ(shapes->currentPoint.y, 2);
    ASSERT_EQ(page.endPage(), 0u);
    ASSERT_EQ(g.endDocument(), 0u);
    const std::string text = out.str();
    EXPECT_TRUE(contains(text, "\n 180.00000 72.00000 m\n")) << text;
    EXPECT_TRUE(contains(text, "\n 216.00000 0.00000 144.00000 72.00000 198.00000 144.00000 c\n")) << text;
    EXPECT_TRUE(contains(text, "\n144.00000 72.00000 -36.00000 72.00000 re\n")) << text;
    EXPECT_TRUE(contains(text, "\n 180.00000 36.00000 l\n 72.00000 72.00000 l\n")) << text;
}

// Before a page begins, the holder has no stream: shape and text operations answer a failed
// write, the page writer 1; a polyline without points and an unknown paint type write nothing.
TEST(PdfWriters, OperationsWithoutAPageStream)
{
    std::ostringstream out;
    QZ_PDLGenerator g;
    set(g, QZ_Attribute("Language", int32_t(1)));
    ASSERT_EQ(g.beginDocument(&out), 0u);
    auto* pageWriter = dynamic_cast<PDLG_PDFPageWriter*>(g.pageWriter());
    auto* shapes = dynamic_cast<PDLG_PDFGeometricShapeWriter*>(g.shapeWriter());
    auto* texts = dynamic_cast<PDLG_PDFTextWriter*>(g.textWriter());
    ASSERT_TRUE(pageWriter && shapes && texts);
    QZ_Text text;
    text.text = "x";
    struct Row {
        const char* name;
        std::function<uint32_t()> call;
        uint32_t result;
    };
    const Row rows[] = {
        { "stroke", [&] { return shapes->paintMode = 1, shapes->rurorPath(); }, 256 },
        { "unknown paint", [&] { return shapes->paintMode = 9, shapes->rurorPath(); }, 0 },
        { "move to start", [&] { return shapes->moveToStart(); }, 256 },
        { "polyline",
            [&] {
                return polyline(*shapes, { { 1, 1 } });
            },
            256 },
        { "empty polyline", [&] { return polyline(*shapes, {}); }, 0 },
        { "rectangle",
            [&] {
                return shapes->drawRectangle({ 0, 0 }, { 1, 1 });
            },
            256 },
        { "circle",
            [&] {
                return shapes->drawCircle(1, { 1, 1 });
            },
            256 },
        { "arc",
            [&] {
                return shapes->currentPoint = { 0, 0 }, shapes->drawArc({ 1, 1 }, 1);
            },
            256 },
        { "curve",
            [&] {
                return shapes->drawBezier({ 0, 0 }, { 1, 1 }, { 2, 2 });
            },
            256 },
        { "text", [&] { return texts->drawText(text); }, 256 },
        { "fill colour", [&] { return pageWriter->setFillColor({}); }, 1 },
        { "line width", [&] { return pageWriter->setLineWidth(1); }, 1 },
        { "dash", [&] { return pageWriter->setDashPattern({}); }, 1 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.call(), row.result) << row.name;
    EXPECT_EQ(g.endDocument(), 0u);
    EXPECT_FALSE(contains(out.str(), " m\n"));
}

} // namespace

namespace {

TEST(PdfStructure, PagesCatalogAndTrailerRules)
{
    std::ostringstream out;
    PDFCrossReferenceTable w;
    ASSERT_EQ(w.open(&out), 0u);
    auto page = pdfNew<PDFPage>();
    EXPECT_EQ(page->writeIndirect(w), kPdfMissing); // never added to a tree
    EXPECT_EQ(page->number, 0u);
    EXPECT_EQ(page->setRotation(5), 0u);
    EXPECT_EQ(valueOf(*page->slots["Rotate"]), "0");
    PDFRef<PDFCatalog> catalog = w.trailer()->root();
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->setPageLayout(0), 0u);
    EXPECT_FALSE(catalog->slots["PageLayout"]);
    catalog->setPageMode(1);
    EXPECT_EQ(valueOf(*catalog->slots["PageMode"]), "/UseOutlines");
    catalog->setPageMode(7);
    EXPECT_FALSE(catalog->slots["PageMode"]);
    // Plain mode: no marks, no metadata.
    EXPECT_EQ(catalog->setMarked(), 0u);
    EXPECT_EQ(catalog->setMetadata(w, "<x/>"), 0u);
    EXPECT_FALSE(catalog->slots["MarkInfo"]);
    EXPECT_FALSE(catalog->slots["Metadata"]);
    w.trailer()->slots["Prev"] = pdfNew<PDFInteger>(99);
    // The page's own boxes: an array given replaces the one there, null empties the slot.
    auto media = pdfNew<PDFArray>();
    ASSERT_EQ(media->setFourNumbers(0, 0, 612, 792), 0u);
    EXPECT_EQ(page->setMediaBox(media), 0u);
    EXPECT_EQ(page->inheritedMediaBox().get(), media.get());
    auto crop = pdfNew<PDFArray>();
    ASSERT_EQ(crop->setFourNumbers(10, 10, 600, 780), 0u);
    EXPECT_EQ(page->setCropBox(crop), 0u);
    EXPECT_EQ(valueOf(*page->inheritedCropBox()), "[10 10 600 780]");
    EXPECT_EQ(page->setCropBox({}), 0u);
    EXPECT_FALSE(page->inheritedCropBox());
    // The trailer's Size and Encrypt: Size as prepared, then as set; no Encrypt without security.
    PDFTrailer* trailer = w.trailer();
    EXPECT_FALSE(trailer->encrypt());
    EXPECT_EQ(trailer->setSize(42), 0u);
    EXPECT_EQ(trailer->size(), 42u);
    EXPECT_EQ(PDFTrailer().size(), 0u);
    ASSERT_EQ(w.close(), 0u);
    EXPECT_FALSE(contains(out.str(), "/Prev"));
    EXPECT_EQ(trailer->size(), 2u) << "Size at close: the highest object number in use plus one";
    // An image's colour kind: grey (1) until a space is set, then the space's.
    auto image = pdfNew<PDFImageXObject>();
    EXPECT_EQ(image->colourKind(), 1);
    ASSERT_EQ(image->setColourSpace(2, 0, nullptr), 0u);
    EXPECT_EQ(image->colourKind(), 2);
    // The kind of a space object: a name by its text, an array by its first item, an ICC-based
    // space in plain mode by its profile's N; a page's named spaces first.
    auto icc = [](ObjRef n) {
        auto profile = pdfNew<PDFStream>();
        if (n) {
            profile->slots["N"] = n;
        }
        auto array = pdfNew<PDFArray>();
        array->append(pdfNew<PDFName>("ICCBased"));
        array->append(profile);
        return ObjRef(array);
    };
    auto indexed = pdfNew<PDFArray>();
    indexed->append(pdfNew<PDFName>("Indexed"));
    indexed->append(pdfNew<PDFName>("DeviceRGB"));
    const std::pair<ObjRef, int> kinds[]
        = { { pdfNew<PDFName>("DeviceCMYK"), 3 }, { pdfNew<PDFName>("Lab"), 7 }, { pdfNew<PDFName>("DeviceN"), 14 },
              { pdfNew<PDFName>("ICCBasedRGB"), 0 }, { pdfNew<PDFName>("Gray"), 0 }, { indexed, 11 },
              { icc(pdfNew<PDFInteger>(1)), 1 }, { icc(pdfNew<PDFInteger>(3)), 2 }, { icc(pdfNew<PDFNumber>(3.5f)), 3 },
              { icc(pdfNew<PDFInteger>(2)), 0 }, { icc({}), 0 }, { pdfNew<PDFInteger>(1), 0 } };
    for (const auto& [space, kind] : kinds) {
        EXPECT_EQ(space->colourKind(), kind) << valueOf(*space);
    }
    EXPECT_EQ(colourKindOfName("Separation"), 13);
    EXPECT_EQ(colourKindOfName("ICCBasedGray"), 0) << "PDF/A mode only";
    auto resources = pdfNew<PDFResources>();
    auto named = pdfNew<PDFDictionary>();
    named->add("CS0", icc(pdfNew<PDFInteger>(4)));
    resources->slots["ColorSpace"] = named;
    EXPECT_EQ(resources->colourKindOf("CS0"), 3);
    EXPECT_EQ(resources->colourKindOf("DeviceGray"), 1);
    EXPECT_EQ(resources->colourKindOf("CS1"), 0);
    // Placing through the page-contents holder needs a stream and an image.
    QZ_PDFPageContents noStream;
    QZ_PDFImageXObject noImage;
    EXPECT_EQ(noStream.placeImage(0, 0, 72, 72, noImage), kPdfMissing);
}

// Kind tests compare the type name; the subtype is the dictionary's Subtype entry or the
// stream class's own; a key is found by its prefix, the last key without one.
TEST(PdfObjects, KindAndKeyQueries)
{
    struct Kind {
        ObjRef object;
        const char* type;
        const char* subtype;
        bool page, pages;
    };
    auto dictionary = pdfNew<PDFDictionary>();
    dictionary->add("Type", pdfNew<PDFName>("Page"));
    dictionary->add("Subtype", pdfNew<PDFName>("Form"));
    const Kind kinds[] = {
        { pdfNew<PDFObject>(), "null", "", false, false },
        { dictionary, "Page", "Form", true, false },
        { pdfNew<PDFDictionary>(), "Dictionary", "", false, false },
        { pdfNew<PDFPage>(), "Page", "", true, false },
        { pdfNew<PDFPagesTree>(), "Pages", "", false, true },
        { pdfNew<PDFImageXObject>(), "XObject", "Image", false, false },
        { pdfNew<PDFFormXObject>(), "XObject", "Form", false, false },
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.type);
        EXPECT_EQ(k.object->subtypeName(), k.subtype);
        EXPECT_TRUE(k.object->hasTypeName(k.type));
        EXPECT_FALSE(k.object->hasTypeName("Catalog"));
        EXPECT_EQ(k.object->isPage(), k.page);
        EXPECT_EQ(k.object->isPages(), k.pages);
    }

    auto resources = pdfNew<PDFDictionary>();
    EXPECT_EQ(resources->findKeyWithPrefix("Im"), "");
    EXPECT_EQ(resources->findKeyWithPrefix(nullptr), "");
    resources->addInteger("Im1", 1);
    resources->addInteger("Fm2", 2);
    resources->addInteger("Im3", 3);
    struct Key {
        const char* prefix;
        const char* key;
    };
    for (const Key& k : { Key { "Im", "Im1" }, Key { "Fm", "Fm2" }, Key { "", "Im1" }, Key { nullptr, "Im3" },
             Key { "X", "" }, Key { "Im1x", "" } })
        EXPECT_EQ(resources->findKeyWithPrefix(k.prefix), k.key) << (k.prefix ? k.prefix : "(none)");
}

// The Info setters put their string objects into the keys' slots; the trailer's Root and Info
// take what they are given, its ID only in PDF/A mode.
TEST(PdfStructure, InfoAndTrailerSetters)
{
    using Setter = uint32_t (PDFInfo::*)(const PDFRef<PDFString>&);
    struct Row {
        Setter set;
        const char* key;
    };
    const Row rows[] = { { &PDFInfo::setAuthor, "Author" }, { &PDFInfo::setCreationDate, "CreationDate" },
        { &PDFInfo::setCreator, "Creator" }, { &PDFInfo::setProducer, "Producer" }, { &PDFInfo::setTitle, "Title" },
        { &PDFInfo::setSubject, "Subject" }, { &PDFInfo::setKeywords, "Keywords" } };
    auto info = pdfNew<PDFInfo>();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        auto text = pdfNew<PDFString>(std::string("v-") + r.key);
        EXPECT_EQ(((*info).*r.set)(text), 0u);
        EXPECT_EQ(info->slots[r.key].get(), text.get());
        EXPECT_EQ(((*info).*r.set)(PDFRef<PDFString>()), kPdfAlloc);
        EXPECT_EQ(info->slots[r.key].get(), text.get());
    }
    const std::string written = valueOf(*info);
    EXPECT_TRUE(contains(written, "/Author (v-Author)")) << written;
    EXPECT_TRUE(contains(written, "/Keywords (v-Keywords)")) << written;
    EXPECT_FALSE(info->slots["ModDate"]);

    PDFTrailer trailer;
    auto catalog = pdfNew<PDFCatalog>();
    EXPECT_EQ(trailer.setRoot(catalog), 0u);
    EXPECT_EQ(trailer.setInfo(info), 0u);
    EXPECT_EQ(trailer.root().get(), catalog.get());
    EXPECT_EQ(trailer.info().get(), info.get());
    EXPECT_EQ(trailer.setInfo(PDFRef<PDFInfo>()), 0u);
    EXPECT_FALSE(trailer.info());

    auto ids = pdfNew<PDFArray>();
    const int standard = pdfStandard();
    setPdfStandard(0);
    EXPECT_EQ(trailer.setID(ids), 0u);
    EXPECT_FALSE(trailer.slots["ID"]);
    setPdfStandard(1);
    EXPECT_EQ(trailer.setID(ids), 0u);
    EXPECT_EQ(trailer.slots["ID"].get(), ids.get());
    setPdfStandard(standard);
}

// A free number below the highest one in use shows as a free entry; the section then has one
// entry more, for the first free number above, whose next-free number reads 0.
TEST(PdfLayout, FreeEntriesInTheCrossReferenceSection)
{
    std::ostringstream out;
    PDFCrossReferenceTable w;
    ASSERT_EQ(w.open(&out), 0u);
    auto object = pdfNew<PDFInteger>(5);
    object->number = 3;
    ASSERT_EQ(object->writeIndirect(w), 0u);
    const uint32_t offset = w.offsetOf(3);
    // The catalog takes number 1, the first free one.
    ASSERT_EQ(w.close(), 0u);
    const std::string text = out.str();
    char objectEntry[24];
    std::snprintf(objectEntry, sizeof objectEntry, "%010u 00000 n \n", offset);
    const std::string want = std::string("xref\n0 5\n0000000002 65535 f \n") + "0000000000 00000 n \n" + "0000000004 00000 f \n"
        + objectEntry + "0000000000 00000 f \n";
    const std::string section = text.substr(text.find("xref\n"), want.size());
    // Entry 1 is the catalog, written at its own offset.
    EXPECT_EQ(section.substr(0, 30), want.substr(0, 30));
    EXPECT_EQ(section.substr(50), want.substr(50)) << section;
    EXPECT_TRUE(contains(text, "/Size 4\n"));
}

// The buffer lent to a stream's filters: what was written before is in the file, the filters get
// the whole buffer as their work area and the file's stream; a failed stream shows in the status.
TEST(PdfLayout, TakeBufferFlushesAndLendsTheWholeBuffer)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    {
        PDFCrossReferenceTable unopened;
        EXPECT_EQ(unopened.takeBuffer(start, end), nullptr);
        EXPECT_EQ(start, nullptr);
        EXPECT_EQ(end, nullptr);
        EXPECT_EQ(unopened.status(), 16u);
    }

    std::ostringstream out;
    PDFCrossReferenceTable w;
    ASSERT_EQ(w.open(&out), 0u);
    ASSERT_EQ(w.writeString("1 0 obj\n"), 0u);
    // Still in the buffer.
    EXPECT_EQ(out.str().size(), 0u);
    const int64_t before = w.currentPosition();
    EXPECT_EQ(w.takeBuffer(start, end), &out);
    EXPECT_EQ(w.status(), 0u);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(end - start, 1024);
    EXPECT_EQ(static_cast<int64_t>(out.str().size()), before);
    EXPECT_TRUE(out.str().ends_with("1 0 obj\n"));
    EXPECT_EQ(w.currentPosition(), before);
    // The whole area is free for the filters, and the writer's own output goes on after it.
    std::memset(start, 'x', static_cast<size_t>(end - start));
    ASSERT_EQ(w.writeString("endobj"), 0u);
    ASSERT_EQ(w.takeBuffer(start, end), &out);
    EXPECT_TRUE(out.str().ends_with("1 0 obj\nendobj"));

    std::ostringstream failing;
    PDFCrossReferenceTable f;
    ASSERT_EQ(f.open(&failing), 0u);
    failing.setstate(std::ios::badbit);
    EXPECT_EQ(f.takeBuffer(start, end), &failing);
    EXPECT_EQ(f.status(), 16u);
}

// With a two-character line end, lines end with CR LF, cross-reference entries too.
TEST(PdfLayout, CarriageReturnLineEnds)
{
    const std::string dir = tempDir(), pdf = dir + "/crlf.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        QZ_PDFCrossReferenceTable file;
        ASSERT_EQ(file.open(&out, "\r\n"), 0u);
        QZ_PDFPagesTree pages;
        ASSERT_EQ(pages.attach(file), 0u);
        QZ_PDFPage page;
        ASSERT_EQ(page.create(), 0u);
        ASSERT_EQ(page.setMediaBox(0, 0, 100, 50), 0u);
        QZ_PDFPageContents contents;
        ASSERT_EQ(contents.create(file, page), 0u);
        ASSERT_EQ(contents.contents()->writeLine("0 0 10 10 re f"), 0u);
        ASSERT_EQ(pages.addPage(page.page()), 0u);
        ASSERT_EQ(page.write(file), 0u);
        ASSERT_EQ(pages.finish(), 0u);
        ASSERT_EQ(file.close(), 0u);
    }
    const std::string text = readText(pdf);
    EXPECT_EQ(text.substr(0, 10), "%PDF-1.3\r\n");
    EXPECT_TRUE(contains(text, "xref\r\n0 6\r\n0000000000 65535 f\r\n"));
    EXPECT_TRUE(contains(text, "stream\r\n0 0 10 10 re f\r\n\r\nendstream\r\n"));
    const auto [checkStatus, check] = run("qpdf --check " + pdf);
    EXPECT_EQ(checkStatus, 0) << check;
}

} // namespace

namespace {

// More than a hundred objects still make one subsection from 0; every entry in use points at
// its object's first line, and the trailer's Size counts the objects.
TEST(PdfLayout, OneSubsectionForManyObjects)
{
    const std::string dir = tempDir(), pdf = dir + "/many.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        set(g, QZ_Attribute("Language", int32_t(1)));
        set(page, QZ_Attribute("PageWidth", 2.0));
        set(page, QZ_Attribute("PageHeight", 1.0));
        ASSERT_EQ(g.beginDocument(&out), 0u);
        for (int p = 0; p < 120; ++p) {
            ASSERT_EQ(page.beginPage(), 0u);
            ASSERT_EQ(page.endPage(), 0u);
        }
        ASSERT_EQ(g.endDocument(), 0u);
    }
    const std::string text = readText(pdf);
    const size_t xref = text.rfind("\nxref\n");
    ASSERT_NE(xref, std::string::npos);
    size_t at = xref + 6;
    ASSERT_EQ(text.compare(at, 2, "0 "), 0);
    const size_t headerEnd = text.find('\n', at);
    const uint32_t count = static_cast<uint32_t>(std::stoul(text.substr(at + 2, headerEnd - at - 2)));
    EXPECT_GT(count, 120u);
    at = headerEnd + 1;
    uint32_t inUse = 0;
    for (uint32_t n = 0; n < count; ++n, at += 20) {
        const std::string entry = text.substr(at, 20);
        ASSERT_EQ(entry.size(), 20u);
        ASSERT_EQ(entry.substr(18), " \n") << n;
        if (entry[17] != 'n')
            continue;
        ++inUse;
        const size_t offset = std::stoul(entry.substr(0, 10));
        const std::string head = std::to_string(n) + " 0 obj";
        EXPECT_EQ(text.compare(offset, head.size(), head), 0) << "object " << n << " at " << offset;
    }
    EXPECT_EQ(text.compare(at, 8, "trailer\n"), 0) << "a second subsection or a short section";
    EXPECT_EQ(inUse, count - 1);
    EXPECT_TRUE(contains(text, "/Size " + std::to_string(count) + "\n"));
    const auto [status, check] = run("qpdf --check " + pdf);
    EXPECT_EQ(status, 0) << check;
}

} // namespace
