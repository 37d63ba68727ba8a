// RTL raster input through the decoder: the rectangle each raster reports, the RTL cursor, and
// the page's drawn flag, on page files read through the buffered reader.
#include <gtest/gtest.h>

#include "RecordingInterpreter.h"
#include "plat/test/TempRoot.h"
#include "redaz/hp2/BoundingBox.h"
#include "redaz/hp2/RtlRasterInput.h"

namespace rip::test {
namespace {

using namespace result;

class Graphics final : public IRasterGraphics {
public:
    // The y extent of 9952 is the room a row has when no width is declared, and so the extentY
    // expected in those rasters.
    FloatRect page { 0.0f, 0.0f, 14000.0f, 9952.0f };
    FloatPoint point {};
    bool drawnNothing { true };
    std::vector<RasterImageRecord> images;
    int plots { 0 };
    int initializations { 0 };
    BoundingBox box;

    FloatRect pageRect() const override { return page; }
    FloatPoint currentDevicePoint() const override { return point; }
    double frameStart() const override { return 0.0; }
    bool nothingDrawn() const override { return drawnNothing; }
    // The raster input changes the flag through this setter. beginPlot below does not touch it, so
    // a flag that is true again after leaving RTL was set from there.
    void setNothingDrawn(bool value) override { drawnNothing = value; }
    // Clears the nothing-drawn flag, keeps the record for the test and passes it on to the real
    // BoundingBox, whose result word goes back to the raster input.
    std::uint32_t drawImage(const RasterImageRecord& image) override
    {
        drawnNothing = false;
        images.push_back(image);
        return box.AddImage(image);
    }
    // Answers 0x100 on each call, yet leaving RTL on an empty page is expected to give 0; the word
    // must not simply be passed through.
    std::uint32_t beginPlot() override
    {
        ++plots;
        return 0x100;
    }
    std::uint32_t initialize() override
    {
        ++initializations;
        return 0;
    }
    void refreshDrawMode(std::uint8_t) override { }
};

// The recording interpreter with the real raster input behind its RTL operations.
class RasterInterpreter final : public RecordingInterpreter {
public:
    // The raster input works on the given graphics object, which has to outlive this interpreter;
    // 600 is the device resolution that the expected scales below are worked out from.
    explicit RasterInterpreter(Graphics& graphics) : raster(graphics, 600) { }
    RtlRasterInput raster;
    std::vector<std::uint32_t> rtlResults;

    // The overrides bypass the base class, so resets, RTL operations and rows leave no line in
    // log. What stays there comes from HP-GL/2 commands and plot mode changes, and RTL words are
    // kept in rtlResults instead.
    std::uint32_t escReset() override { return raster.escReset(); }
    std::uint32_t rtl(RtlOp op, std::int32_t value, char sign) override
    {
        const std::uint32_t r = raster.rtl(op, value, sign);
        rtlResults.push_back(r);
        return r;
    }
    std::uint32_t transferRow(std::int32_t n, std::int32_t& consumed) override { return raster.transferRow(n, consumed); }
    std::uint32_t configureImage(const std::uint8_t* bytes, std::int32_t count) override
    {
        return raster.configureImage(bytes, count);
    }
    bool fontIdFlag() const override { return raster.fontIdFlag(); }
};

const std::string E(1, 27);

// Each row announces ten bytes: five digits, the escape and the four characters *rB9. A decoder
// that miscounted the data would take its second half for a command.
std::string Rows(int n)
{
    std::string rows;
    for (int i = 0; i < n; ++i)
        rows += E + "*b10W" + "01234" + E + "*rB9"; // ten data bytes, an escape among them
    return rows;
}

class RasterTest : public ::testing::Test {
protected:
    // Holds copies of all that a test checks, because the graphics, interpreter, decoder and file
    // are gone when Analyse returns.
    struct Run {
        std::vector<RasterImageRecord> images;
        std::int32_t cursorX { 0 };
        std::int32_t cursorY { 0 };
        bool nothingDrawn { true };
        IntRect box;
        std::uint32_t last { 0 };
        int plots { 0 };
        std::vector<std::uint32_t> rtlResults;
        std::vector<std::string> log;
    };

    Run Analyse(const std::string& escapes, FloatPoint point = {})
    {
        const std::string bytes = std::string(16, ' ') + escapes;
        PageFile file(m_root.path(), bytes);
        Graphics graphics;
        graphics.point = point;
        // Construction order matters: the interpreter uses the graphics, and the decoder uses the
        // interpreter and the stream. They are destroyed in the reverse order.
        RasterInterpreter interpreter(graphics);
        HP2Decoder decoder(interpreter, file.stream());
        Run run;
        // The limit grows with the page: 24 bytes allow 4 * 24 + 64 = 160 calls. A decoder that
        // stops making progress then fails a check instead of hanging the test.
        run.last = RunDecoder(decoder, 4 * bytes.size() + 64).last;
        run.images = graphics.images;
        run.cursorX = interpreter.raster.cursorX();
        run.cursorY = interpreter.raster.cursorY();
        run.nothingDrawn = graphics.drawnNothing;
        graphics.box.GetBox(run.box);
        run.plots = graphics.plots;
        run.rtlResults = interpreter.rtlResults;
        run.log = interpreter.log;
        return run;
    }

    plat::test::TempRoot m_root;
};

TEST_F(RasterTest, RastersReportOneRectangleWhenTheyEnd)
{
    struct Row {
        const char* name;
        std::string input;
        // The axes are exchanged: device x is the direction in which rows advance. A cursor at x
        // 30, y 40 therefore gives originX 40 and originY 30.
        std::int32_t originX, originY;
        // Device dots per source pixel: 600 / 300 = 2 for a 300 dpi raster, and 9952 / 100 = 99.52
        // when 100 pixels fill the room. A destination of 720 decipoints is 600 dots, which over
        // 100 pixels gives 6.
        float scaleX, scaleY;
        // extentY is the width of a row in pixels and extentX the number of rows. A declared
        // height wins over the rows sent: 100 with three rows gives 100. With line path 1, startX
        // is minus the row count.
        std::int32_t startX, extentY, extentX;
        // The cursor ends past the scaled rows: 50 * 99.52 = 4976 for the raster scaled to the
        // room, 40 + 2 = 42 from a cursor at 40, and 100 - 3 = 97 with line path 1.
        std::int32_t cursorY;
    };
    const Row rows[] = {
        // Width from the room left on the page (pageRect.y1 = 9952); three rows.
        { "rows counted", E + "*r0A" + Rows(3) + E + "*rC", 0, 0, 1.0f, 1.0f, 0, 9952, 3, 3 },
        { "declared height", E + "*r100T" + E + "*r0A" + Rows(3) + E + "*rC", 0, 0, 1.0f, 1.0f, 0, 9952, 100, 100 },
        { "300 dpi raster", E + "*t300R" + E + "*r0A" + Rows(3) + E + "*rC", 0, 0, 2.0f, 2.0f, 0, 9952, 3, 6 },
        { "scaled to the room", E + "*r100s50T" + E + "*r2A" + Rows(1) + E + "*rC", 0, 0, 99.52f, 99.52f, 0, 100, 50, 4976 },
        { "destination size", E + "*r100s50T" + E + "*t720h360V" + E + "*r3A" + E + "*rC", 0, 0, 6.0f, 6.0f, 0, 100, 50, 300 },
        // Rows advance towards decreasing y: the image lies before the cursor.
        { "line path 1", E + "*p100Y" + E + "*b1L" + E + "*r1A" + Rows(3) + E + "*rC", 100, 0, 1.0f, 1.0f, -3, 9952, 3, 97 },
        { "cursor", E + "*p30x40Y" + E + "*r100S" + E + "*r1A" + Rows(2) + E + "*rC", 40, 30, 1.0f, 1.0f, 0, 100, 2, 42 },
        { "mode 0 returns to the left edge", E + "*p30X" + E + "*r100S" + E + "*r0A" + E + "*rC", 0, 0, 1.0f, 1.0f, 0, 100, 0, 0 },
        { "zero width", E + "*r0S" + E + "*r1A" + Rows(1) + E + "*rC", 0, 0, 1.0f, 1.0f, 0, 0, 1, 1 },
        { "compression only stored", E + "*r100S" + E + "*b44M" + E + "*r1A" + Rows(1) + E + "*rC", 0, 0, 1.0f, 1.0f, 0, 100, 1, 1 },
        { "negative offset inside a raster", E + "*r0A" + Rows(2) + E + "*b5y-1Y" + Rows(1) + E + "*rC", 0, 0, 1.0f, 1.0f, 0, 9952, 3, 3 },
        { "cursor move ends the raster", E + "*r0A" + Rows(2) + E + "*p0Y", 0, 0, 1.0f, 1.0f, 0, 9952, 2, 0 },
    };
    for (const Row& row : rows) {
        const Run run = Analyse(row.input);
        // Has to be fatal, since images[0] is read next; a wrong count in one row also leaves the
        // later rows unchecked.
        ASSERT_EQ(run.images.size(), 1u) << row.name;
        const RasterImageRecord& image = run.images[0];
        EXPECT_EQ(image.originX, row.originX) << row.name;
        EXPECT_EQ(image.originY, row.originY) << row.name;
        EXPECT_FLOAT_EQ(image.scaleX, row.scaleX) << row.name;
        EXPECT_FLOAT_EQ(image.scaleY, row.scaleY) << row.name;
        EXPECT_EQ(image.startX, row.startX) << row.name;
        EXPECT_EQ(image.startY, 0) << row.name;
        EXPECT_EQ(image.extentY, row.extentY) << row.name;
        EXPECT_EQ(image.extentX, row.extentX) << row.name;
        EXPECT_EQ(run.cursorY, row.cursorY) << row.name;
        EXPECT_FALSE(run.nothingDrawn) << row.name;
    }
}

TEST_F(RasterTest, LinePathOneInkLiesBeforeTheCursor)
{
    // The width of 100 is declared here, so the box ends at 101 in y instead of reaching across
    // the page.
    const Run run = Analyse(E + "*p100Y" + E + "*b1L" + E + "*r100S" + E + "*r1A" + Rows(3) + E + "*rC");
    // Device x from 100 - 3 to 100, y along the 100 pixels of the row.
    EXPECT_EQ(run.box, (IntRect { 97, 0, 101, 101 }));
}

TEST_F(RasterTest, CursorMovesOutsideARaster)
{
    struct Row {
        const char* name;
        std::string input;
        std::int32_t cursorX, cursorY;
    };
    // Offsets count rows of the raster's resolution: 5 rows at 300 dpi move 10 dots, at the device
    // resolution 5. Line path 1 subtracts, 50 - 5 = 45, and 720 decipoints at 600 dpi are 600
    // dots.
    const Row rows[] = {
        { "rows at the raster resolution", E + "*t300R" + E + "*b5Y", 0, 10 },
        { "rows at the device resolution", E + "*b5Y", 0, 5 },
        { "line path 1 moves up", E + "*p50Y" + E + "*b1L" + E + "*b5Y", 0, 45 },
        { "relative PCL units", E + "*p10x+5X", 15, 0 },
        { "decipoints", E + "&a720H", 600, 0 },
        { "scaled raster ignores offsets", E + "*r10s10T" + E + "*r2A" + E + "*b5Y", 0, 0 },
        { "reset", E + "*p10x20Y" + E + "E", 0, 0 },
    };
    for (const Row& row : rows) {
        const Run run = Analyse(row.input);
        EXPECT_EQ(run.cursorX, row.cursorX) << row.name;
        EXPECT_EQ(run.cursorY, row.cursorY) << row.name;
    }
    // Entering RTL with option 1 takes the cursor from the pen: device x is the row direction.
    const Run entered = Analyse(E + "%1A", { 30.4f, 50.6f });
    // The pen's y of 50.6 becomes cursor x and is rounded to 51; cutting the fraction off would
    // give 50. Its x of 30.4 becomes cursor y, 30.
    EXPECT_EQ(entered.cursorX, 51);
    EXPECT_EQ(entered.cursorY, 30);
}

TEST_F(RasterTest, DrawnFlagAndLeavingRtl)
{
    // A raster never ended adds no rectangle but marks the page.
    const Run open = Analyse(E + "*r0A" + Rows(2));
    EXPECT_TRUE(open.images.empty());
    EXPECT_FALSE(open.nothingDrawn);
    // ESC%-1B runs BP; 0x100 only when something was drawn, which BP then clears.
    const Run empty = Analyse(E + "%0A" + E + "%-1BPA1;");
    EXPECT_EQ(empty.plots, 1);
    // One word for entering and one for leaving RTL; both are 0 although the plot was begun.
    EXPECT_EQ(empty.rtlResults, (std::vector<std::uint32_t> { 0, 0 }));
    const Run drawn = Analyse(E + "%0A" + E + "*r0A" + Rows(1) + E + "*rC" + E + "%-1B");
    EXPECT_EQ(drawn.plots, 1);
    EXPECT_EQ(drawn.rtlResults.back(), kCommandDone);
    EXPECT_TRUE(drawn.nothingDrawn);
    // Without ESC%#A the leave does nothing but return to HP-GL/2.
    const Run never = Analyse(E + "%-1BPA1;");
    EXPECT_EQ(never.plots, 0);
    // The command after the escape reached the interpreter, which shows that the decoder is
    // reading HP-GL/2 again.
    EXPECT_EQ(never.log.back(), "PA 1");
    // The universal exit reports a drawn page with 0x100 and ends an open raster.
    const Run exit = Analyse(E + "*r0A" + Rows(1) + E + "%-12345X@PA1;");
    // The raster has no end command of its own, so its one rectangle comes from the exit; the same
    // kind of open raster above, cut off by the end of input, reported none.
    EXPECT_EQ(exit.images.size(), 1u);
    EXPECT_EQ(exit.rtlResults.back(), kCommandDone);
    EXPECT_EQ(exit.log.back(), "PA 1");
}

TEST_F(RasterTest, TruncatedRasterPagesEndTheRun)
{
    // The last transfer announces 900000 bytes but two follow, so even the whole page ends inside
    // a row.
    const std::string page = E + "%1A" + E + "*t300R" + E + "*r100s3T" + E + "*r1A" + Rows(3) + E + "*b1L"
        + E + "*rC" + E + "*v6Wabcdef" + E + "*b900000W" + "xx";
    // Tries each prefix from the empty page to the full one, so the input also ends inside
    // escapes, numbers and row data. The last word must equal kEndOfInput exactly; an extra error
    // bit would fail the test.
    for (std::size_t n = 0; n <= page.size(); ++n) {
        const Run run = Analyse(page.substr(0, n));
        EXPECT_EQ(run.last, kEndOfInput) << n;
    }
}

// Methods 10 and 44 need a source width: with the width defaulted they become 0.
TEST(RtlRasterInput, CompressionNeedsAWidthForMethodsTenAndFortyFour)
{
    const struct {
        bool width;
        std::int32_t method, kept;
    } cases[]
        = { { false, 2, 2 }, { false, 10, 0 }, { false, 44, 0 }, { true, 10, 10 }, { true, 44, 44 }, { true, 3, 3 } };
    for (const auto& c : cases) {
        Graphics graphics;
        RtlRasterInput raster(graphics, 600);
        // The width has to be set before the method, because setCompression decides with the width
        // known at that moment. A new raster in each pass keeps one case's width out of the next.
        if (c.width)
            raster.rtl(RtlOp::SourceWidth, 100, ' ');
        // Answers 0 even when the method is replaced, so the kept value is the one sign of the
        // change: 44 without a width becomes 0, while 2 stays 2.
        EXPECT_EQ(raster.setCompression(c.method), 0u);
        EXPECT_EQ(raster.compressionMethod(), c.kept) << c.width << " " << c.method;
    }
}

} // namespace
} // namespace rip::test
