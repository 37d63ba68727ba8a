/*
 * Checks the HP-GL/2 text that the page, text and shape writers produce, mostly as exact strings
 * and once as a rendered picture. In the string tests one Family joins three writers to a shared
 * buffer and matrix, and written() takes what the calls since the last one added. The rendering
 * test goes through the generator and a page instead, begun and ended in nested order, then lets
 * hp2xx draw the stream and counts ink. The shape writer's current point links its calls:
 * polylines are encoded as differences from it, and arcs move it.
 */
#include "TiffTestFiles.h"
#include "WriterTestSupport.h"
#include "generator/QZ_PDLGenerator.h"
#include "generator/QZ_Page.h"
#include "generator/writers/PDLG_HP2VectorWriters.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace pktest;

// Takes ints so that bytes above 127, such as 197, can be listed without a narrowing error where
// char is signed.
std::string bytesText(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// A page writer, text writer and shape writer on one stream, with the plotter-unit matrix.
struct Family {
    // Members are built in this order, so the stream exists before the buffer takes its address.
    std::ostringstream out;
    PDLG_OutputBuffer buffer { &out };
    PDLG_Matrix matrix { 1016, 0, 0, 0, 1016, 0 };
    PDLG_HP2PageWriter page;
    PDLG_HP2TextWriter text;
    PDLG_HP2GeometricShapeWriter shape;
    Family()
    {
        // The writers hold pointers to the buffer and matrix, so a test that assigns to f.matrix
        // later changes the scaling of all three.
        for (PDLG_Writer* w : std::initializer_list<PDLG_Writer*> { &page, &text, &shape }) {
            w->output = &buffer;
            w->pageMatrix = &matrix;
            w->unitScale = 1016;
        }
    }
    std::string written()
    {
        // Flushing first brings buffered text into the stream; clearing it afterwards makes the
        // next call return only newer output.
        buffer.flush();
        std::string s = out.str();
        out.str("");
        return s;
    }
};

TEST(HP2VectorWriters, EncodedPolylines)
{
    // A value is doubled, plus 1 if negative, then split into base-64 digits, lowest first. The
    // last digit is offset by 191, earlier ones by 63: 3 gives 6 and so 197, -2 gives 5 and so
    // 196, and 100 gives 200 = 3 * 64 + 8, so 71 then 194.
    EXPECT_EQ(PDLG_HP2GeometricShapeWriter::encodeCoordinate(3), bytesText({ 197 }));
    EXPECT_EQ(PDLG_HP2GeometricShapeWriter::encodeCoordinate(-2), bytesText({ 196 }));
    EXPECT_EQ(PDLG_HP2GeometricShapeWriter::encodeCoordinate(100), bytesText({ 71, 194 }));
    EXPECT_EQ(PDLG_HP2GeometricShapeWriter::encodeCoordinate(0), bytesText({ 191 }));

    Family f;
    f.matrix = PDLG_Matrix(); // plotter units as given
    const PDLG_Point first[] = { { 3, -2 }, { 103, -2 } };
    const PDLG_Point last[] = { { 103, 98 } };
    PDLG_PointBlock tail { nullptr, last };
    // The blocks are chained head to tail, and the differences carry on across the join: (3,-2)
    // from the origin, then (100,0), then (0,100).
    PDLG_PointBlock head { &tail, first };
    PDLG_PolylinePath path { 2, 0, &head };
    EXPECT_EQ(f.shape.drawPolyline(path), 0u);
    EXPECT_EQ(f.written(), "PE" + bytesText({ 197, 196, 71, 194, 191, 191, 71, 194 }) + ";");
    EXPECT_EQ(f.shape.currentPoint.x, 103);
    EXPECT_EQ(f.shape.currentPoint.y, 98);
    PDLG_PolylinePath empty;
    // An empty path succeeds without writing even a bare PE instruction.
    EXPECT_EQ(f.shape.drawPolyline(empty), 0u);
    EXPECT_EQ(f.written(), "");
}

TEST(HP2VectorWriters, PenAttributesAndLabels)
{
    Family f;
    QZ_PageGeometry geometry;
    geometry.pageWidth = 30;
    geometry.pageHeight = 40; // c = 0.04 * 50 = 2
    f.page.setPage(geometry);
    // With c = 2 the lengths 1, 0.5 and 2 become 0.5, 0.25 and 1, and a fourth value equal to the
    // third makes the count even. The pattern length 1 + 0.5 + 2 + 2 = 5.5 is 11 percent of the
    // page diagonal of 50, hence LT1,11.
    PDLG_DashRecord three;
    three.count = 3;
    three.lengths[0] = 1, three.lengths[1] = 0.5, three.lengths[2] = 2;
    PDLG_DashRecord none, tooMany;
    // More dashes than the writer takes give the same bare LT, a solid line, as no dashes.
    tooMany.count = 21;
    PDLG_ColorRecord other { 1, 1, 1, 1 }, orange { 0, 1.0, 0.5, 0 };

    struct Row {
        const char* what;
        std::function<uint32_t()> call;
        std::string expected;
    };
    // The rows run in order on the same writers. Positions scale by 1016, so 1.25 becomes 1270; a
    // colour part of 0.5 is 127.5 of 255 and rounds to 128. Fill colour goes to pen 2 and stroke
    // colour to pen 1. The label ends with the ETX character, the HP-GL/2 default terminator.
    const Row rows[] = {
        { "dashes", [&] { return f.page.setDashPattern(three); }, "UL1,0.50000 0.25000 1.00000 1.00000 ;LT1,11.00000" },
        { "no dashes", [&] { return f.page.setDashPattern(none); }, "LT" },
        { "21 dashes", [&] { return f.page.setDashPattern(tooMany); }, "LT" },
        { "fill kind 1", [&] { return f.page.setFillColor(other); }, "" },
        { "fill", [&] { return f.page.setFillColor(orange); }, "PC2,255,128,0" },
        { "stroke", [&] { return f.page.setStrokeColor(orange); }, "PC1,255,128,0" },
        { "width", [&] { return f.page.setLineWidth(0.01); }, "PW0.25400" },
        { "text size",
            [&] {
                return f.text.setTextSize({ 0.254, { 0, 0 }, "" });
            },
            "SI0.10000,0.10000" },
        { "label",
            [&] {
                return f.text.drawText({ 1, { 0.5, 1.25 }, "Hi" });
            },
            "PU508,1270LBHi\x03" },
        { "stroke mode", [&] { return f.shape.rurorPath(); }, "" },
        { "circle",
            [&] {
                return f.shape.drawCircle(0.5, { 1, 1 });
            },
            "PU1016,1016CI508.00000" },
        { "bezier",
            [&] {
                return f.shape.drawBezier({ 0, 0 }, { 1, 0.5 }, { -1, 2 });
            },
            "BZ0,0,1016,508,-1016,2032" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.call(), 0u) << row.what;
        EXPECT_EQ(f.written(), row.expected) << row.what;
    }

    f.shape.paintMode = PDLG_HP2GeometricShapeWriter::kFillAndStroke;
    // In fill-and-stroke mode the first shape moves the pen before PM opens the polygon, since the
    // pen position at that moment is its first vertex. Only prefixes are compared, as encoded
    // coordinates follow.
    f.shape.beginPath();
    f.shape.drawRectangle({ 1, 1 }, { 2, 3 });
    EXPECT_EQ(f.written().substr(0, 14), "PU1016,1016PMP");
    // A second shape in the same path starts with PM1, which closes the first subpolygon and keeps
    // the polygon open.
    f.shape.drawRectangle({ 1, 1 }, { 2, 3 });
    EXPECT_EQ(f.written().substr(0, 16), "PM1PU1016,1016PE");
    // PM2 closes the polygon, then it is filled with pen 2 and edged with pen 1, matching the pens
    // that the colour setters use.
    f.shape.rurorPath();
    EXPECT_EQ(f.written(), "PM2SP2FPSP1EP");

    // A label on a failed stream still answers 0.
    std::ostringstream dead;
    dead.setstate(std::ios::badbit);
    PDLG_OutputBuffer failing(&dead);
    std::string big(5000, 'x');
    f.text.output = &failing;
    // Only the return value is checked: a caller cannot learn from it that the label was lost.
    EXPECT_EQ(f.text.drawText({ 1, { 0, 0 }, big.c_str() }), 0u);
}

// Shapes through the generator's HP-GL/2 family, rendered by hp2xx.
TEST(HP2VectorWriters, ShapesRenderedByHp2xx)
{
    QZ_PDLGenerator g;
    QZ_Attribute lang("Language", int32_t(2));
    g.setAttribute(lang);
    std::stringstream out;
    ASSERT_EQ(g.beginDocument(&out), 0u);
    QZ_Page page(&g);
    QZ_Attribute w("PageWidth", 4.0), h("PageHeight", 4.0);
    page.setAttribute(w);
    page.setAttribute(h);
    ASSERT_EQ(page.beginPage(), 0u);
    out << "IN;SP1;"; // a page of shapes only carries no job header
    // The casts reach members of the HP-GL/2 writers and also prove that the Language attribute
    // chose this family; a null result stops the test before use.
    auto* shapes = dynamic_cast<PDLG_HP2GeometricShapeWriter*>(g.shapeWriter());
    auto* pens = dynamic_cast<PDLG_HP2PageWriter*>(g.pageWriter());
    ASSERT_TRUE(shapes && pens);
    pens->setLineWidth(0.02);
    shapes->drawRectangle({ 0.5, 0.5 }, { 3.5, 3.5 });
    shapes->drawCircle(1.0, { 2, 2 });
    // The circle leaves the pen elsewhere, and polyline moves are relative, so the pen itself must
    // first be brought to the triangle's start. The tracked current point set below has to agree
    // with it.
    shapes->figureStart = { 1, 1 };
    shapes->moveToStart();
    const PDLG_Point triangle[] = { { 1, 1 }, { 3, 1 }, { 2, 3 }, { 1, 1 } };
    PDLG_PointBlock block { nullptr, triangle };
    PDLG_PolylinePath path { 4, 3, &block };
    shapes->currentPoint = { 1, 1 }; // the encoded moves are drawn from here
    shapes->drawPolyline(path);
    ASSERT_EQ(page.endPage(), 0u);
    ASSERT_EQ(g.endDocument(), 0u);

    const std::string file = writeTemp("shapes.hpgl", out.str());
    const std::string pbm = file + ".pbm";
    const auto [status, log] = run("hp2xx -q -m pbm -d 50 -f " + pbm + " " + file);
    ASSERT_EQ(status, 0) << log;
    run("convert " + pbm + " " + file + ".png");
    // Uncompressed PBM is plain text with a P1 header, so the pixels can be read as separate
    // numbers, where 1 is ink.
    const auto [s2, text] = run("convert " + pbm + " -compress none pbm:-");
    std::istringstream in(text);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    ASSERT_EQ(magic, "P1");
    std::vector<int> pixels(size_t(width) * height);
    for (int& p : pixels)
        in >> p;
    // The square spans the whole drawing; count ink on its four sides, inside the circle's ring
    // and on the triangle's base.
    auto inkInRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < width; ++x)
            n += pixels[size_t(y) * width + x];
        return n;
    };
    // Two rows are added together, so the edge line may fall on either of them.
    EXPECT_GT(inkInRow(0) + inkInRow(1), width / 2) << "top edge";
    EXPECT_GT(inkInRow(height - 1) + inkInRow(height - 2), width / 2) << "bottom edge";
    int middleCrossings = 0;
    const int mid = height / 2;
    // Counts changes from blank to ink, so a thick line counts once, and ink already present in
    // column 0 is not counted. At height 2 the square is crossed at x = 0.5 and 3.5, the circle at
    // 1 and 3, and the triangle at 1.5 and 2.5.
    for (int x = 1; x < width; ++x)
        middleCrossings += pixels[size_t(mid) * width + x] && !pixels[size_t(mid) * width + x - 1];
    EXPECT_GE(middleCrossings, 4) << "square sides and the circle"; // plus the triangle's sides
}

} // namespace

// An arc is drawn from the current point about its centre; the current point then moves round
// the centre by the angle (the other way on a mirrored page), as the next polyline shows.
TEST(HP2VectorWriters, ArcsMoveTheCurrentPointRoundTheCentre)
{
    struct Case {
        const char* name;
        PDLG_Matrix matrix;
        double endX, endY; // the current point after a quarter turn from (2, 1) about (1, 1)
    };
    const Case cases[] = {
        { "upright", PDLG_Matrix { 1016, 0, 0, 0, 1016, 0 }, 1, 2 },
        { "mirrored", PDLG_Matrix { 1016, 0, 0, 0, -1016, 0 }, 1, 0 },
    };
    for (const Case& c : cases) {
        Family f;
        f.matrix = c.matrix;
        f.shape.currentPoint = { 2, 1 };
        // The angle is half of pi in float precision; the error is far below the 1e-6 tolerance
        // and vanishes in the five printed decimals.
        EXPECT_EQ(f.shape.drawArc({ 1, 1 }, 3.1415927410125732 / 2), 0u) << c.name;
        // The negative d puts the centre at -1016 while the angle stays 90. Going counterclockwise
        // in plotter units is then clockwise on the page, so (2,1) ends at (1,0) instead of (1,2).
        const int32_t centreY = c.matrix.d > 0 ? 1016 : -1016;
        EXPECT_EQ(f.written(), "PDAA1016," + std::to_string(centreY) + ",90.00000") << c.name;
        EXPECT_NEAR(f.shape.currentPoint.x, c.endX, 1e-6) << c.name;
        EXPECT_NEAR(f.shape.currentPoint.y, c.endY, 1e-6) << c.name;
        // Nothing else moves it: a Bezier leaves it where the arc ended.
        f.shape.drawBezier({ 0, 0 }, { 0, 0 }, { 0, 0 });
        f.written();
        EXPECT_NEAR(f.shape.currentPoint.x, c.endX, 1e-6) << c.name;
    }
}
