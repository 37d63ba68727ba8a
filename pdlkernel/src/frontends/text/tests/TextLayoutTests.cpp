// The text and ASCII automates in this process: where lines and characters land, how lines
// wrap and end, and the page messages.
#include "frontends/cc/tests/AutomateHarness.h"
#include "frontends/text/QuorbTextAutomates.h"
#include "frontends/text/TextInterpreters.h"

#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <set>
#include <sstream>

namespace {

// The baselines (rows) of the drawn glyph strokes' lowest points, one per text line.
std::set<int> rowsWithInk(const harness::Bitmap& b)
{
    std::set<int> rows;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y)) {
                rows.insert(y);
                break;
            }
    return rows;
}

// Text lines: groups of rows with ink separated by empty rows.
int textLines(const harness::Bitmap& b)
{
    const std::set<int> rows = rowsWithInk(b);
    int lines = 0, previous = -10;
    for (int y : rows) {
        if (y > previous + 1)
            ++lines;
        previous = y;
    }
    return lines;
}

// The kernel answers an ASCII or stroke-text section's limits across, then along.
harness::Run runText(
    QzAutomateFactory factory, const std::string& data, harness::HostSettings settings = {}, size_t block = 0)
{
    settings.acrossFirst = true;
    return harness::run(factory, data, settings, block);
}

// The kernel answers an ASCII section's rotation request with 1, the upright page.
harness::HostSettings asciiHost()
{
    harness::HostSettings s;
    s.rotation = 1;
    return s;
}

int rightmostInk(const harness::Bitmap& b)
{
    int right = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = b.width - 1; x > right; --x)
            if (b.at(x, y))
                right = x;
    return right;
}

TEST(TextLayout, PageIsLaidOutInCells)
{
    const auto r = runText(createQuorbText, "HELLO, TEXT PAGE\r\nSecond line\tafter a tab\r\n\x07 bell\r\n\x04");
    const harness::Bitmap b = harness::drawPage(r);
    harness::keepPng(b, "text-page");
    EXPECT_EQ(textLines(b), 3);
    // The left margin: 10 mm and half the pen are 39.9 pixels; capitals stand on the first
    // baseline 10 mm down plus the glyph height above it.
    int left = b.width, top = b.height;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y))
                left = std::min(left, x), top = std::min(top, y);
    EXPECT_NEAR(left, 40, 2);
    EXPECT_NEAR(top, 40, 3);
    // The message at the end of the data is 113.
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back(), 113);
}

TEST(TextLayout, AsciiPageStartsAtItsRectanglesFirstCorner)
{
    // The page of request 8 from (100, 60): 100 pixels right and 60 lower than from (0, 0), and
    // its lines 100 pixels shorter.
    const std::string line71(71, 'x');
    harness::HostSettings from = asciiHost();
    from.limitsFrom[0] = 100, from.limitsFrom[1] = 60;
    const auto corner = [](const harness::Bitmap& b) {
        int left = b.width, top = b.height;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.at(x, y))
                    left = std::min(left, x), top = std::min(top, y);
        return std::make_pair(left, top);
    };
    const harness::Bitmap origin = harness::drawPage(runText(createQuorbASC, "A\r\n", asciiHost()));
    const harness::Bitmap moved = harness::drawPage(runText(createQuorbASC, "A\r\n", from));
    EXPECT_EQ(corner(moved).first, corner(origin).first + 100);
    EXPECT_EQ(corner(moved).second, corner(origin).second + 60);
    // 71 cells on the full width (see below); 100 pixels fewer hold fewer, and the line wraps.
    EXPECT_EQ(textLines(harness::drawPage(runText(createQuorbASC, line71, asciiHost()))), 1);
    EXPECT_EQ(textLines(harness::drawPage(runText(createQuorbASC, line71, from))), 2);
}

// The host's scale pair (request 10) enlarges the glyphs and their cells along and across the
// lines; the page's first cell stays where the margins put it.
TEST(TextLayout, AsciiScaleEnlargesGlyphsAndCellsFromTheSameCorner)
{
    struct Box {
        int left, top, right, bottom;
    };
    const auto box = [](const harness::Bitmap& b) {
        Box r { b.width, b.height, -1, -1 };
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.at(x, y))
                    r.left = std::min(r.left, x), r.top = std::min(r.top, y), r.right = std::max(r.right, x),
                    r.bottom = std::max(r.bottom, y);
        return r;
    };
    const std::string text = "HH\r\nHH\r\n";
    const harness::Bitmap plain = harness::drawPage(runText(createQuorbASC, text, asciiHost()));
    harness::HostSettings scaled = asciiHost();
    scaled.scale[0] = 2, scaled.scale[1] = 3;
    const harness::Bitmap big = harness::drawPage(runText(createQuorbASC, text, scaled));
    harness::keepPng(big, "ascii-scaled");
    const Box p = box(plain), b = box(big);
    ASSERT_GE(p.right, 0);
    ASSERT_GE(b.right, 0);
    // The same first corner (within the pen's width and rounding).
    EXPECT_NEAR(b.left, p.left, 2);
    // Two cells and two lines: twice as wide, three times as high.
    EXPECT_NEAR(double(b.right - b.left), 2.0 * (p.right - p.left), 4.0);
    EXPECT_NEAR(double(b.bottom - b.top), 3.0 * (p.bottom - p.top), 6.0);
}

// The columns of a line and the lines of a page are counted in scaled cells: a scale pair of
// (2, 3) fits half the columns and a third of the lines (truncated) the plain page holds.
TEST(TextLayout, AsciiScaleCountsColumnsAndLinesInScaledCells)
{
    // The first line count whose last line end fills the page (message 140).
    const auto linesPerPage = [](const harness::HostSettings& settings) {
        int low = 1, high = 400;
        while (low < high) {
            const int n = (low + high) / 2;
            std::string page;
            for (int i = 0; i < n; ++i)
                page += "l\r\n";
            const auto messages = runText(createQuorbASC, page, settings).messages;
            if (std::find(messages.begin(), messages.end(), 140) != messages.end())
                high = n;
            else
                low = n + 1;
        }
        return low;
    };
    harness::HostSettings scaled = asciiHost();
    scaled.scale[0] = 2, scaled.scale[1] = 3;
    // 71 columns on the plain page (see above): 35.5 to 36 scaled cells, so 35 fit.
    EXPECT_EQ(textLines(harness::drawPage(runText(createQuorbASC, std::string(35, 'x'), scaled))), 1);
    EXPECT_EQ(textLines(harness::drawPage(runText(createQuorbASC, std::string(36, 'x'), scaled))), 2);
    const int plain = linesPerPage(asciiHost()), big = linesPerPage(scaled);
    ASSERT_GT(plain, 6);
    EXPECT_GE(big, plain / 3);
    EXPECT_LE(big, (plain + 1) / 3);
}

TEST(TextLayout, WrapAndLineEnds)
{
    harness::HostSettings noWrap = asciiHost();
    noWrap.lineWrap = 0;
    harness::HostSettings crEnds;
    crEnds.endOfLine = 0;
    harness::HostSettings crLf;
    crLf.endOfLine = 2;
    const std::string line71(71, 'x');
    struct Case {
        const char* what;
        QzAutomateFactory factory;
        std::string data;
        harness::HostSettings settings;
        int lines;
    };
    const Case cases[] = {
        { "text: 71 cells hold 70 characters, the 71st wraps", createQuorbText, line71, {}, 2 },
        { "text: 70 characters stay on one line", createQuorbText, std::string(70, 'x'), {}, 1 },
        { "ascii: 71 characters fill the line", createQuorbASC, line71, asciiHost(), 1 },
        { "ascii: the 72nd wraps", createQuorbASC, line71 + "x", asciiHost(), 2 },
        { "ascii: without wrap the rest of the line is dropped", createQuorbASC, line71 + "yyyy\r\nz", noWrap, 2 },
        { "text: CR then LF is one line break", createQuorbText, "a\r\nb", {}, 2 },
        { "text: LF alone breaks the line", createQuorbText, "a\nb", {}, 2 },
        { "text: CR alone returns on the same line", createQuorbText, "aaaa\rb", {}, 1 },
        { "text: with LF ends after CR, LF alone only counts a line", createQuorbText, "a\nb\r\nc", crLf, 3 },
        { "text: with CR ends, CR breaks the line", createQuorbText, "a\rb", crEnds, 2 },
        { "ascii: LF alone goes down a line", createQuorbASC, "a\r\n\nb", asciiHost(), 2 },
    };
    for (const Case& c : cases) {
        const auto r = runText(c.factory, c.data, c.settings);
        EXPECT_EQ(textLines(harness::drawPage(r)), c.lines) << c.what;
    }
    // Without wrap the dropped characters never reach the right margin.
    const auto r = runText(createQuorbASC, line71 + std::string(20, 'y'), noWrap);
    EXPECT_LT(rightmostInk(harness::drawPage(r)), 826 - 39);
}

TEST(TextLayout, TabsAndControlCodes)
{
    // A tab at column 5 puts three spaces: the character after it sits in cell 9.
    const auto tab = harness::drawPage(runText(createQuorbASC, "abcde\tI", asciiHost()));
    const auto spaces = harness::drawPage(runText(createQuorbASC, "abcde   I", asciiHost()));
    EXPECT_EQ(tab.ink, spaces.ink);
    // Control codes without an entry of their own in the control table (4 end of data, 8
    // backspace, 9 tab, 10 line feed, 12 form feed, 13 carriage return) print an asterisk in
    // both languages, inside the table's 15 codes and beyond it.
    static_assert(TextInterpreter::kControlCodes == 15 && ASCInterpreter::kControlCodes == 15);
    for (QzAutomateFactory f : { createQuorbASC, createQuorbText }) {
        const auto star = harness::drawPage(runText(f, "*", asciiHost()));
        for (int code : { 0, 1, 2, 3, 5, 6, 7, 11, 14, 15, 27, 31 }) {
            const auto drawn = harness::drawPage(runText(f, std::string(1, char(code)), asciiHost()));
            EXPECT_EQ(drawn.ink, star.ink) << code;
        }
    }
}

TEST(TextLayout, PageMessages)
{
    // 78 lines fill the page: the 78th line end posts 140; a form feed posts 140 even on an
    // empty page; end of data posts 113.
    std::string page;
    for (int i = 0; i < 78; ++i)
        page += "l\r\n";
    EXPECT_EQ(runText(createQuorbText, page).messages, (std::vector<int32_t> { 140 }));
    EXPECT_EQ(runText(createQuorbASC, "\x0c\x0c\x04", asciiHost()).messages, (std::vector<int32_t> { 140, 140, 113 }));
    // Only a 4 after a backspace counts.
    EXPECT_EQ(runText(createQuorbASC, "\x08\x0c\x08\x04", asciiHost()).messages, (std::vector<int32_t> { 113 }));
}

TEST(TextLayout, SameDrawingForEveryBlockSize)
{
    const std::string data = std::string("A\xfe\xff", 3) + std::string("\0T\0e\0x\0t\0\r\0\n\0\t\0!", 16);
    const auto whole = runText(createQuorbText, data);
    EXPECT_EQ(textLines(harness::drawPage(whole)), 2);
    for (size_t block = 1; block <= 16; ++block)
        EXPECT_EQ(runText(createQuorbText, data, {}, block).elements, whole.elements) << block;
}

// The ink box of the drawn strokes in display-list coordinates (row, column), unclipped.
struct Box {
    float r0 { 1e9f }, c0 { 1e9f }, r1 { -1e9f }, c1 { -1e9f };
    float row() const { return (r0 + r1) / 2; }
    float column() const { return (c0 + c1) / 2; }
};

Box inkBox(const harness::Run& r)
{
    Box b;
    for (const auto& stroke : r.strokes)
        for (const auto& p : stroke)
            b.r0 = std::min(b.r0, p.first), b.r1 = std::max(b.r1, p.first), b.c0 = std::min(b.c0, p.second),
            b.c1 = std::max(b.c1, p.second);
    return b;
}

TEST(AsciiPage, EveryQuarterTurnOrientsLinesAndGlyphs)
{
    // Where a line runs and where its glyphs' tops point, as (row, column) steps.
    struct Case {
        uint16_t rotation;
        int along[2], up[2];
    } const cases[] = {
        { 0, { 1, 0 }, { 0, 1 } },
        { 1, { 0, 1 }, { -1, 0 } }, // the upright page
        { 2, { -1, 0 }, { 0, -1 } },
        { 3, { 0, -1 }, { 1, 0 } }, // upside down
    };
    for (const Case& c : cases) {
        harness::HostSettings s = asciiHost();
        s.rotation = c.rotation;
        const Box one = inkBox(runText(createQuorbASC, "I", s));
        const Box line = inkBox(runText(createQuorbASC, "IIIIIIIIII", s));
        const Box below = inkBox(runText(createQuorbASC, "\r\nI", s));
        // Ten cells of 10.42 pixels: the line's middle is four and a half cells further on.
        EXPECT_NEAR(line.row() - one.row(), 46.875f * float(c.along[0]), 0.5f) << c.rotation;
        EXPECT_NEAR(line.column() - one.column(), 46.875f * float(c.along[1]), 0.5f) << c.rotation;
        // The next line is one line (13.89 pixels) against the glyphs' up direction.
        EXPECT_NEAR(below.row() - one.row(), -13.89f * float(c.up[0]), 0.5f) << c.rotation;
        EXPECT_NEAR(below.column() - one.column(), -13.89f * float(c.up[1]), 0.5f) << c.rotation;
    }
}

// The host's answers, each request asked noted; one request may be made to fail.
struct ProbeHost {
    harness::HostSettings settings;
    int32_t failing { -1 };
    std::vector<int32_t> asked;
};

uint32_t probeAnswer(void* user, HostRequest* r, intptr_t a, intptr_t b)
{
    auto& h = *static_cast<ProbeHost*>(user);
    h.asked.push_back(r->code);
    return r->code == h.failing ? 0x1000000 : harness::answer(&h.settings, r, a, b);
}

// An ASCII setting event asks its own request again (and no other of the page's settings); a
// request that fails is answered at once.
TEST(AsciiPage, SettingEventsReadTheirRequestAgain)
{
    const struct {
        int32_t event, request;
    } cases[] = { { 58, 2 }, { 60, 8 }, { 62, 10 }, { 63, 11 }, { 65, 13 }, { 73, 28 } };
    const std::set<int32_t> settingRequests { 2, 8, 10, 11, 13, 28 };
    for (const auto& c : cases)
        for (const bool fail : { false, true }) {
            SCOPED_TRACE("event " + std::to_string(c.event) + (fail ? ", request failing" : ""));
            automatetest::ListHeap heap(64 << 20, 8 << 20, 1000000);
            ProbeHost host;
            host.settings = asciiHost();
            host.settings.acrossFirst = true;
            harness::InputBytes in;
            QzMessageRecord record;
            std::unique_ptr<QuorbAutomate> automate(
                createQuorbASC(heap.args(&in, probeAnswer, &record, &host, nullptr)));
            automate->setHostCallback(probeAnswer);
            automate->setDisplayList(heap.list);
            host.failing = fail ? c.request : -1;
            host.asked.clear();
            const uint32_t r = automate->notify(c.event, 0, 0);
            std::vector<int32_t> asked;
            for (int32_t code : host.asked)
                if (settingRequests.count(code))
                    asked.push_back(code);
            EXPECT_EQ(asked, (std::vector<int32_t> { c.request }));
            if (fail) {
                EXPECT_EQ(r, 0x1000000u);
            } else {
                EXPECT_EQ(r & 0xC70000u, 0u);
            }
        }
}

TEST(AsciiPage, CornerCodesPlaceTheFirstCell)
{
    // Without margins and pen the first cell's top-left corner (in the text's own frame) is the
    // clip rectangle's corner or middle, turned with the page. The page is 826 x 1169 pixels.
    struct Case {
        uint16_t rotation;
        int32_t corner;
        float row, column; // the glyph's corner: least along the line, most upwards
    } const cases[] = {
        { 1, 3, 0, 0 }, // the kernel's answers: the upright page from its top-left corner
        { 1, 4, -584.5f, 413 }, // the middle of the clip rectangle
        { 0, 4, 413, 584.5f },
        { 2, 4, -413, -584.5f },
        { 0, 3, 0, 1169 },
        { 1, 0, 0, 826 }, // the default corner: the upright page's right edge
    };
    for (const Case& c : cases) {
        harness::HostSettings s = asciiHost();
        s.rotation = c.rotation;
        s.ccOrigin = c.corner;
        s.penWidth = 0;
        for (float& m : s.margins)
            m = 0;
        const auto r = runText(createQuorbASC, "E", s);
        const Box b = inkBox(r);
        AffinMatrix turn;
        turn.setQuarterTurn(c.rotation);
        // The box's side on each axis: least along the line, or most upwards.
        auto side = [](float along, float up, float low, float high) {
            return (along > 0 || up < 0) ? low : high;
        };
        const float row = side(turn.a, turn.b, b.r0, b.r1);
        const float column = side(turn.d, turn.e, b.c0, b.c1);
        // The stroke font's "E" starts at its cell's left edge and stands 38 of 64 units high
        // with its top at the cell's top.
        EXPECT_NEAR(row, c.row, 2.5f) << c.rotation << " " << c.corner;
        EXPECT_NEAR(column, c.column, 2.5f) << c.rotation << " " << c.corner;
    }
}

// The automate's answer to the kernel's integrity check, which bypasses a section unless 0.
uint32_t integrity(QzAutomateFactory factory, harness::HostSettings s)
{
    automatetest::ListHeap heap(16 << 20, 4 << 20, 1000000);
    harness::InputBytes in;
    QzMessageRecord record;
    std::unique_ptr<QuorbAutomate> automate(factory(heap.args(&in, harness::answer, &record, &s, nullptr)));
    return automate->checkIntegrity();
}

TEST(AsciiPage, ClipSmallerThanACellEjectsAtEveryLine)
{
    harness::HostSettings s = asciiHost();
    s.widthPixels = 5, s.lengthPixels = 5;
    // The section runs (the text language refuses such a page).
    EXPECT_EQ(integrity(createQuorbASC, s), 0u);
    EXPECT_EQ(integrity(createQuorbText, s), 0x40000u);
    // No column and no line: every character starts a new line, and so does every line end;
    // each one ends the page.
    EXPECT_EQ(runText(createQuorbASC, "ab\r\n", s).messages, (std::vector<int32_t> { 140, 140, 140 }));
}

// The columns of the points an ASCII section draws for "I" after the host changed its answers
// and sent the event.
std::pair<float, float> columnsAfterEvent(int32_t event, const harness::HostSettings& changed)
{
    automatetest::ListHeap heap(16 << 20, 4 << 20, 1000000);
    harness::HostSettings s = asciiHost();
    harness::InputBytes in;
    in.data = "I";
    QzMessageRecord record;
    {
        std::unique_ptr<QuorbAutomate> automate(createQuorbASC(heap.args(&in, harness::answer, &record, &s, nullptr)));
        s = changed;
        automate->notify(event, 0, 0);
        in.limit = in.data.size();
        for (int guard = 0; guard < 100 && !(automate->step() & 1); ++guard) { }
        automate->notify(70, 0, 0);
    }
    float c0 = 1e9f, c1 = -1e9f;
    std::istringstream words(heap.list->elementText());
    for (std::string w; words >> w;) {
        if (w != "M" && w != "D")
            continue;
        std::string xy;
        words >> xy;
        const float column = std::strtof(xy.c_str() + xy.find(',') + 1, nullptr);
        c0 = std::min(c0, column), c1 = std::max(c1, column);
    }
    return { c0, c1 };
}

TEST(AsciiPage, SettingEventsSetThePageUpAgain)
{
    // The host turns the page upside down (its lines now run to the left, from far left of the
    // device's columns); the rotation's event and the event of all settings read it again.
    harness::HostSettings turned = asciiHost();
    turned.rotation = 3;
    for (int32_t event : { 63, 69 }) {
        const auto [c0, c1] = columnsAfterEvent(event, turned);
        EXPECT_LT(c1, 0) << event;
    }
    // The events of the other settings, and other events, leave the page as it was: upright from
    // the left margin.
    for (int32_t event : { 58, 60, 62, 64, 65, 73 }) {
        const auto [c0, c1] = columnsAfterEvent(event, turned);
        EXPECT_NEAR(c0, 40, 3) << event;
    }
}

TEST(AsciiPage, FullTokenBufferContinuesTheLine)
{
    // A page 2000 pixels wide with 2-point characters holds more than the 512-byte buffer on
    // one line: the buffer is drawn when full and the line goes on where it stopped.
    harness::HostSettings s = asciiHost();
    s.widthPixels = 2000;
    s.fontSize = 2;
    const auto r = runText(createQuorbASC, std::string(600, 'E'), s);
    const Box b = inkBox(r);
    const float cell = 48 * 2 * 25.4f / (0.254f * 72 * 64);
    EXPECT_NEAR(b.c1 - b.c0, 599 * cell + 34 * cell / 48, 1.5f);
    EXPECT_LT(b.r1 - b.r0, 64 * cell / 48);
}

TEST(AsciiPage, FullCharacterQueueDrawsAndTakesTheNextCode)
{
    // A line longer than the pending queue (3,072 codes): the queue is drawn when full and the
    // code that found it full starts the next run, so every character lands in its own cell.
    harness::HostSettings s = asciiHost();
    s.widthPixels = 14000;
    s.fontSize = 2;
    const float cell = 48 * 2 * 25.4f / (0.254f * 72 * 64);
    for (const int n : { 3071, 3072, 3073, 6144, 6145, 6500 }) {
        SCOPED_TRACE(n);
        const Box b = inkBox(runText(createQuorbASC, std::string(size_t(n), 'E'), s));
        EXPECT_NEAR(b.c1 - b.c0, float(n - 1) * cell + 34 * cell / 48, 2.0f);
    }
}

} // namespace


// Text in pairs of bytes: a byte-order mark at the start (as iconv and text editors write
// UTF-16) or after one leading byte reads the pairs in its order, drawing what the same text in
// single bytes draws; a lone 0xFF or 0xFE at the start is an asterisk as before.
TEST(TextLayout, ByteOrderMarksReadPairs)
{
    const std::string text = "Hello pairs\r\nLine two\r\n";
    auto pairs = [&](bool highFirst) {
        std::string s;
        for (char c : text)
            s += highFirst ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        return s;
    };
    const auto single = harness::drawPage(runText(createQuorbText, text));
    struct Case {
        const char* name;
        std::string data;
        std::string same; // the single-byte text drawn the same
    } cases[] = {
        { "mark FF FE at the start", "\xFF\xFE" + pairs(false), text },
        { "mark FE FF at the start", "\xFE\xFF" + pairs(true), text },
        // The leading byte is read on its own.
        { "mark after a leading byte", "x\xFE\xFF" + pairs(true), "x" + text },
    };
    for (const Case& c : cases)
        EXPECT_EQ(harness::drawPage(runText(createQuorbText, c.data)).ink,
            harness::drawPage(runText(createQuorbText, c.same)).ink)
            << c.name;
    EXPECT_EQ(harness::drawPage(runText(createQuorbText,
                                    "\xFF"
                                    "A"))
                  .ink,
        harness::drawPage(runText(createQuorbText, "*A")).ink);
    EXPECT_EQ(
        harness::drawPage(runText(createQuorbText, "\xFE")).ink, harness::drawPage(runText(createQuorbText, "*")).ink);
    // The file iconv writes.
    plat::test::TempRoot root;
    const std::string file = (root.path() / "utf16.txt").string();
    ASSERT_EQ(plat::test::RunShell("printf 'Hello pairs\\r\\nLine two\\r\\n' | iconv -f utf-8 -t UTF-16 > " + file), 0);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(written.size(), 2 + 2 * text.size());
    EXPECT_EQ(harness::drawPage(runText(createQuorbText, written)).ink, single.ink);
}

// Read as pairs, every printable character prints as it does in single bytes, the tilde too.
TEST(TextLayout, PairsPrintWhatSingleBytesPrint)
{
    const std::string text = "~/notes ~ a~b {|}\r\n";
    plat::test::TempRoot root;
    for (const char* encoding : { "UTF-16", "UTF-16BE" }) {
        // iconv writes its mark for UTF-16 only; the high-byte-first file gets one written before.
        const std::string file = (root.path() / (std::string(encoding) + ".txt")).string();
        const std::string mark = std::string(encoding) == "UTF-16BE" ? "printf '\\376\\377' > " + file + "; " : "";
        const std::string write = "printf '~/notes ~ a~b {|}\\r\\n' | iconv -f utf-8 -t " + std::string(encoding);
        ASSERT_EQ(plat::test::RunShell(mark + write + " >> " + file), 0);
        std::ifstream in(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(written.size(), 2 + 2 * text.size()) << encoding;
        EXPECT_EQ(harness::drawPage(runText(createQuorbText, written)).ink,
            harness::drawPage(runText(createQuorbText, text)).ink)
            << encoding;
    }
}
