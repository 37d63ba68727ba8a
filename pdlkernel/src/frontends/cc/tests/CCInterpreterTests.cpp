// The CC interpreter behind the decoder over our display list: plot ends, pens, radix and
// figures, command by command.
#include "frontends/cc/CCInterpreter.h"
#include "frontends/cc/CCPatterns.h"
#include "frontends/cc/QuorbCC.h"
#include "frontends/cc/tests/AutomateHarness.h"
#include "frontends/cc/tests/CCPlotBytes.h"
#include "support/FailingAllocations.h"
#include "support/ForwardingList.h"

#include <plat/test/FailingAllocations.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using ccplot::Plot;

class Owner final : public QuorbAutomate, public CCOwner, public CCHostWords {
public:
    uint32_t hostWord(int32_t request, int32_t& out) override { return wordRequest(request, out); }
    Owner(PtrOf<IMemoryManager> mm, QzMessageRecord& record, harness::HostSettings& settings)
        : QuorbAutomate(nullptr, std::move(mm), harness::answer, &record, &settings, nullptr)
    {
    }
    uint32_t step() override { return 0; }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 1024; }
    uint32_t synchronisation(CCSettings&) override { return 1; }
    void errorPosition(int32_t) override { }
};

class CCInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<Owner>(heap.mm, record, settings);
        vurn = std::make_unique<CCVurn>(list, heap.mm, owner.get());
        vurn->initialise();
        interpreter = std::make_unique<CCInterpreter>(*vurn, *owner);
        interpreter->setHostWords(owner.get());
        decoder = std::make_unique<CCDecoder>(in, *owner);
        interpreter->setDecoder(decoder.get());
        decoder->setInterpreter(interpreter.get());
    }
    void TearDown() override
    {
        decoder.reset();
        interpreter.reset();
        vurn.reset();
        owner.reset();
    }
    // Decodes the messages; the answers other than "more input" and the message codes posted.
    std::vector<uint32_t> feed(const std::string& bytes)
    {
        in.data += bytes;
        in.limit = in.data.size();
        std::vector<uint32_t> answers;
        for (uint32_t r; (r = decoder->decode()) != 1;) {
            answers.push_back(r);
            if (r & 0x100)
                messages.push_back(record.code);
            if (r & deferred::kPending)
                vurn->runDeferred();
        }
        vurn->flushPath();
        return answers;
    }

    // Runs one command with integer parameters through the command table.
    uint32_t command(int16_t number, std::initializer_list<int32_t> values)
    {
        ParameterList l;
        l.command = number;
        for (const int32_t v : values)
            EXPECT_EQ(l.addInt(v), 0u);
        return interpreter->execute(l);
    }

    harness::HostSettings settings;
    automatetest::ListHeap heap { 16 << 20, 4 << 20, 1000000 };
    IDisplayList* const list { heap.list };
    QzMessageRecord record;
    std::unique_ptr<Owner> owner;
    std::unique_ptr<CCVurn> vurn;
    std::unique_ptr<CCInterpreter> interpreter;
    harness::InputBytes in;
    std::unique_ptr<CCDecoder> decoder;
    std::vector<int32_t> messages;
};

TEST_F(CCInterpreterTest, PlotModeAsksForTheEndOfAPlotOnce)
{
    // 9999 asks; 9998 then 9999 does not ask again.
    feed(Plot().bytes({ 2, 1, 2, 28, 15 }).message());
    EXPECT_EQ(messages, (std::vector<int32_t> { 113 }));
    feed(Plot().bytes({ 1, 2, 28, 14 }).message() + Plot().bytes({ 1, 2, 28, 15 }).message());
    EXPECT_EQ(messages, (std::vector<int32_t> { 113 }));
    EXPECT_EQ(interpreter->plotMode(), 9999);
    // 1 on a blank page starts a new plot without a message; after drawing it ends the plot.
    feed(Plot().bytes({ 1, 0, 0, 1 }).message());
    EXPECT_EQ(messages, (std::vector<int32_t> { 113 }));
    feed(Plot().bytes({ 2, 1, 0, 0, 1 }).message());
    EXPECT_EQ(messages, (std::vector<int32_t> { 113, 113 }));
}

// Events 63 and 64 read the page's rotation and mirror again: the plot's origin corner and
// axes follow (display-list points are (row, column); the page is 1169 rows by 826 columns).
TEST_F(CCInterpreterTest, Events63And64TurnAndMirrorThePage)
{
    auto land = [&](float x, float y) {
        FloatPoint out;
        vurn->deviceMatrix().transformPoint(FloatPoint { x, y }, out);
        return out;
    };
    const float step = 1000 * 0.025f / 0.254f;
    struct Row {
        const char* name;
        int32_t event, rotation, mirror;
        float row, column; // where (0, 0) lands
        float xRow, xColumn; // where (1000, 0) lands
    };
    const Row rows[] = {
        { "upright", 0, 0, -1, 1169, 0, 1169, step },
        { "a quarter turn", 63, 1, -1, 1169, 826, 1169 - step, 826 },
        { "and mirrored", 64, 1, 63, 1169, 0, 1169 - step, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        settings.rotation = row.rotation, settings.mirror = row.mirror;
        if (row.event) {
            EXPECT_EQ(interpreter->settingChanged(row.event) & ~0x1000000u, 0u);
        }
        const FloatPoint o = land(0, 0), x = land(1000, 0);
        EXPECT_NEAR(o.x, row.row, 1.5f);
        EXPECT_NEAR(o.y, row.column, 1.5f);
        EXPECT_NEAR(x.x, row.xRow, 1.5f);
        EXPECT_NEAR(x.y, row.xColumn, 1.5f);
    }
}

// Command codes index a table of 94 handlers: a code outside it is unrecognised without a look
// into the table, and a handler's out-of-range answer (bit 18) is not passed on.
TEST_F(CCInterpreterTest, CommandCodesOutsideTheTableAreUnrecognised)
{
    struct Row {
        int16_t command;
        std::vector<int32_t> values;
        uint32_t result;
    };
    const Row rows[] = {
        { 94, {}, 0x20000 },
        { 200, {}, 0x20000 },
        { -2, {}, 0x20000 },
        { 8, {}, 0x20000 }, // in the table, refused
        { 91, {}, 0 },      // in the table, nothing to do
        { 4, { 0 }, 0 },    // pen 0 is out of range: answered without bit 18
    };
    for (const Row& row : rows) {
        ParameterList l;
        l.command = row.command;
        for (int32_t v : row.values)
            ASSERT_EQ(l.addInt(v), 0u);
        EXPECT_EQ(interpreter->execute(l), row.result) << row.command;
    }
}

TEST_F(CCInterpreterTest, RadixAndPens)
{
    feed(Plot().bytes({ 7, 63 }).message());
    EXPECT_EQ(decoder->radix(), 64);
    feed(Plot().bytes({ 7, 255 - 0x40 + 0x40 }).message());
    EXPECT_EQ(decoder->radix(), 64);
    feed(Plot().bytes({ 7, 9 }).message());
    EXPECT_EQ(decoder->radix(), 10);
    // Pen 1000: command 80 takes entry 0, command 4 entry 999 (radix 10: three digits 1, 0, 0
    // give 100; the pen numbers below use radix 64 again).
    feed(Plot().bytes({ 7, 63 }).message());
    feed(Plot().bytes({ 14, 32, 0, 15, 40 }).message()); // 15 * 64 + 40 = 1000
    EXPECT_EQ(interpreter->currentPen(), 1000);
    EXPECT_EQ(vurn->currentPen(), interpreter->penRecord(0));
    feed(Plot().bytes({ 4, 9 }).message());
    EXPECT_EQ(interpreter->currentPen(), 9);
    EXPECT_EQ(vurn->currentPen(), interpreter->penRecord(8));
    // Out of range: nothing changes and nothing is reported.
    feed(Plot().bytes({ 14, 32, 0, 16, 1 }).message()); // 1025
    EXPECT_EQ(interpreter->currentPen(), 9);
    EXPECT_TRUE(messages.empty());
}

// Pens on colour pages by the pattern flag: set, pens above 15 the job did not define are flat
// colours (the levels of their colour patterns), and pattern pens
// go through the display list's pattern operations (139 for one pattern, 116, 131, 172 and 110
// for the four planes); unset, through its pattern definitions.
TEST_F(CCInterpreterTest, PatternFlagMakesFlatColoursAndForwardsPatterns)
{
    struct Case {
        const char* what;
        int32_t mode, flag, pen;
        int32_t kind;
        int colour[3]; // -1: a pattern number
        uint16_t operation; // the operation that took the pattern, 0 none
    };
    const Case cases[] = {
        { "yellow grey level 4 is flat", 2, 1, 20, 0, { 255, 255, 176 }, 0 },
        { "three levels are flat", 1, 1, 300, 0, { 224, 112, 112 }, 0 },
        { "pen 1000 is flat", 2, 1, 1000, 0, { 80, 160, 112 }, 0 },
        { "black pattern pen 5 goes through 139", 2, 1, 5, 6, { -1, -1, 0 }, 139 },
        { "a defined pen has four planes", 2, 1, -20, 7, { -1, -1, -1 }, 110 },
        { "three planes take an empty fourth", 1, 1, -20, 7, { -1, -1, -1 }, 110 },
        { "unset: a defined pen's three planes", 1, 0, -20, 3, { -1, -1, -1 }, 0 },
        { "unset: four planes are defined", 2, 0, 20, 4, { -1, -1, -1 }, 0 },
        { "unset: the black pattern is defined", 1, 0, 5, 2, { -1, -1, 0 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        feed(Plot().bytes({ 7, 63 }).message());
        HalftoneSet set {};
        set.outputType = c.mode;
        ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
        interpreter->setPatternFlag(c.flag);
        // The list outlives the cases: an empty record marks the operations as not given.
        for (const uint16_t operation : { 139, 116, 131, 172, 110 })
            list->setOption(operation, DlOption {});
        // A negative pen is defined by the job first (colour densities 8, 4 and 2 out of 16).
        const int number = c.pen < 0 ? -c.pen : c.pen;
        if (c.pen < 0)
            feed(Plot()
                     .bytes({ 14, 40, 0, 0, number / 64, number % 64, 2, 0, 8, 4, 2, 16, 16, 16, 16, 0, 0, 0, 0 })
                     .message());
        feed(Plot().bytes({ 14, 32, 0, number / 64, number % 64 }).message());
        ASSERT_EQ(interpreter->currentPen(), number);
        const PenState& pen = *vurn->currentPen();
        EXPECT_EQ(pen.colorModel, c.kind);
        uint16_t slot1 = 0;
        std::memcpy(&slot1, pen.color, 2);
        if (c.colour[0] >= 0) {
            EXPECT_EQ(pen.color[0], c.colour[0]);
            EXPECT_EQ(pen.color[1], c.colour[1]);
            EXPECT_EQ(pen.color[2], c.colour[2]);
        } else {
            EXPECT_GE(slot1, Vurn::kFirstFillPattern);
        }
        for (const uint16_t operation : { 139, 116, 131, 172, 110 }) {
            DlOption o;
            const bool sent = list->lastOption(operation, o) && o.words[0] != 0;
            const bool expected = operation == c.operation || (c.operation == 110 && operation != 139);
            EXPECT_EQ(sent, expected) << operation;
            if (sent && operation == (c.operation == 110 ? 116 : 139)) {
                EXPECT_EQ(o.words[2], slot1);
                EXPECT_EQ(o.words[1], 0);
                const auto* record = reinterpret_cast<const PatternTableEntry*>(o.words[0]);
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(record->width % 8, 0);
                EXPECT_NE(record->rows, nullptr);
            }
        }
    }
}

TEST_F(CCInterpreterTest, PenTableAppliesFromEvent82)
{
    // Entry i of the host's table has width i + 1 mm.
    std::vector<PenTableEntry> table(Vurn::kPenTableEntries);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = PenTableEntry { float(i + 1), 1, 0, 255, 0, 0 };
    struct Case {
        const char* what;
        int32_t priority;
        bool event82;
        int pen;
        float width;
    };
    const Case cases[] = {
        { "before the event pen 1 is entry 0", 0, false, 1, 1 },
        { "before the event pen 999 is entry 998", 0, false, 999, 999 },
        { "after the event pen 1 is entry 1", 0, true, 1, 2 },
        { "after the event pen 999 is entry 999", 0, true, 999, 1000 },
        { "after the event pen 1000 is entry 0", 0, true, 1000, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        settings.penPriority = c.priority;
        settings.penTable = table.data();
        SetUp();
        if (c.event82) {
            EXPECT_EQ(interpreter->settingChanged(82), 0u);
        }
        feed(Plot().bytes({ 14, 32, 0, c.pen / 64, c.pen % 64 }).message());
        ASSERT_EQ(interpreter->currentPen(), c.pen);
        EXPECT_FLOAT_EQ(vurn->currentPen()->width, c.width);
    }
    // Without the host's table (pen priority 1) the event changes nothing: pens keep their own
    // records.
    TearDown();
    settings.penPriority = 1;
    SetUp();
    const float own = interpreter->penRecord(0)->width;
    EXPECT_EQ(interpreter->settingChanged(82), 0u);
    feed(Plot().bytes({ 14, 32, 0, 0, 1 }).message());
    EXPECT_FLOAT_EQ(vurn->currentPen()->width, own);
}

TEST_F(CCInterpreterTest, JapaneseCharactersAreJisX0208)
{
    // Rows and cells against the standard's code points; outside 0x21-0x7E or unassigned: none.
    const struct {
        uint8_t row, cell;
        uint32_t unicode;
    } rows[] = {
        { 0x24, 0x22, 0x3042 }, { 0x34, 0x41, 0x6F22 }, { 0x21, 0x21, 0x3000 }, { 0x23, 0x30, 0xFF10 },
        { 0x29, 0x21, 0 }, { 0x7F, 0x21, 0 }, { 0x24, 0x20, 0 },
    };
    for (const auto& r : rows)
        EXPECT_EQ(CCJapaneseText::unicodeOf(r.row, r.cell), r.unicode) << int(r.row) << " " << int(r.cell);
    // A font that cannot be opened draws nothing and leaves the point where it was.
    CCJapaneseText missing("/nonexistent/font.ttf", owner.get());
    const float cell[4] = { 10, 0, 0, 10 };
    vurn->moveTo({ 100, 200 });
    EXPECT_EQ(missing.draw(*vurn, 0x34, 0x41, cell), OutlineFont::kFailed);
    EXPECT_EQ(missing.draw(*vurn, 0x34, 0x41, cell), OutlineFont::kFailed);
    EXPECT_FLOAT_EQ(vurn->userPoint().x, 100);
    EXPECT_FLOAT_EQ(vurn->userPoint().y, 200);
}

TEST_F(CCInterpreterTest, CountedFigureEndsByItself)
{
    // Command 69: fill index 1, two elements; the second relative draw ends the figure and asks
    // for the queued outline.
    const auto answers = feed(Plot().bytes({ 14, 21, 1, 0, 2 }).bytes({ 2 }).delta(400, 0).delta(0, 400).message());
    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(answers.back() & deferred::kPending);
    const std::string elements = list->elementText();
    EXPECT_NE(elements.find("polygon"), std::string::npos) << elements;
}

// Arcs (11) and circles (12) are queued: the chords, the line type and pen as they were and the
// move to the end run between two commands, on the answer's "pending" bit.
TEST_F(CCInterpreterTest, ArcsAndCirclesAreQueuedWorkWithTheirLineType)
{
    auto runStack = [&](bool solidWhileChords) {
        // Every chord of an outline arc is drawn while the line type is solid.
        for (int guard = 0; guard < 10000; ++guard) {
            const bool chordsLeft = vurn->stack().depth() > 3;
            if (solidWhileChords && chordsLeft) {
                EXPECT_EQ(vurn->attributeRecord()->mode, 0);
            }
            if (vurn->stack().step() & deferred::kFinished)
                return;
        }
        ADD_FAILURE() << "the stack did not empty";
    };
    const struct {
        const char* what;
        int16_t command;
        std::vector<int32_t> values;
        FloatPoint end;
    } rows[] = {
        { "arc", 11, { 1, 1, 100, 0, 100, 0 }, { 1200, 1000 } },
        { "circle", 12, { 0, 1, 100, 0 }, { 1000, 1000 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        // Dashes on, the pen up at (1000, 1000).
        EXPECT_EQ(command(13, { 2, -10, 5 }), 0u);
        ASSERT_EQ(vurn->attributeRecord()->mode, 1);
        vurn->moveTo({ 1000, 1000 });
        ParameterList l;
        l.command = row.command;
        for (const int32_t v : row.values)
            ASSERT_EQ(l.addInt(v), 0u);
        const uint32_t r = interpreter->execute(l);
        EXPECT_NE(r & deferred::kPending, 0u);
        // Outline flag 1: solid until the queued work has run, then the dashes again, the pen
        // up again and the point at the arc's end.
        EXPECT_EQ(vurn->attributeRecord()->mode, 0);
        EXPECT_GT(vurn->stack().depth(), 0);
        runStack(true);
        EXPECT_EQ(vurn->attributeRecord()->mode, 1);
        EXPECT_FALSE(vurn->penIsDown());
        EXPECT_NEAR(vurn->userPoint().x, row.end.x, 0.01f);
        EXPECT_NEAR(vurn->userPoint().y, row.end.y, 0.01f);
        // The next line is dashed: its path has more than one drawn piece.
        vurn->flushPath();
        const size_t before = list->elementText().size();
        EXPECT_EQ(command(2, {}), 0u);
        EXPECT_EQ(command(16, { 400, 0 }) & ~deferred::kPending, 0u);
        vurn->flushPath();
        const std::string line = list->elementText().substr(before);
        EXPECT_GT(std::count(line.begin(), line.end(), 'M'), 2) << line;
    }
}

// An arc that completes a counted figure ends it after its chords: the figure's polygon holds
// them.
TEST_F(CCInterpreterTest, AnArcEndingACountedFigureFillsWithItsChords)
{
    EXPECT_EQ(command(40, { 3, 0 }), 0u); // chords of 15 degrees
    vurn->moveTo({ 1000, 1000 });
    EXPECT_EQ(command(69, { 1, 2 }) & ~deferred::kPending, 0u);
    EXPECT_EQ(command(16, { 0, 200 }) & ~deferred::kPending, 0u);
    ASSERT_TRUE(vurn->polygonMode());
    // A half circle: centre 100 to the right, end 100 right of the centre.
    EXPECT_NE(command(11, { 1, 0, 100, 0, 100, 0 }) & deferred::kPending, 0u);
    ASSERT_TRUE(vurn->polygonMode()); // nothing ends before the chords are drawn
    ASSERT_EQ(vurn->runDeferred() & ~0x1000000u, 0u);
    EXPECT_FALSE(vurn->polygonMode());
    vurn->flushPath();
    const std::string text = list->elementText();
    const size_t at = text.find("polygon");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string polygon = text.substr(at, text.find('\n', at) - at);
    // The 12 chords of the half circle.
    EXPECT_GE(std::count(polygon.begin(), polygon.end(), 'D'), 12) << polygon;
}

TEST_F(CCInterpreterTest, GlyphIndexes)
{
    // Index 480 is out of range and draws nothing; 33 (an A) draws.
    feed(Plot().delta(400, 0, true).bytes({ 14, 15, 30, 0 }).message()); // 480
    EXPECT_EQ(list->elementText().find(" D "), std::string::npos);
    feed(Plot().bytes({ 14, 15, 2, 1 }).message()); // 33
    EXPECT_NE(list->elementText().find(" D "), std::string::npos);
}

// Mode-1 size 320 (advance 300 across), then the mode-0 size 100 (advance 100): a single
// character advances by the mode-1 advance in either mode, a string's characters by their mode's.
TEST_F(CCInterpreterTest, SingleCharactersAdvanceByTheModeOneAdvance)
{
    struct Case {
        const char* what;
        bool modeZero;
        std::string draw;
        float advance;
    };
    const Case cases[] = {
        { "single character, mode 1", false, Plot().bytes({ 14, 15, 2, 1 }).message(), 300 },
        { "single character, mode 0", true, Plot().bytes({ 14, 15, 2, 1 }).message(), 300 },
        { "string, mode 0", true, Plot().text("A").message(), 100 },
        { "string, mode 1", false, Plot().text("A").message(), 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Plot size;
        size.delta(100, 0).bytes({ 11, 7, 6 }).delta(100, 0).delta(320, 0, true);
        if (c.modeZero)
            size.bytes({ 11, 7, 6 }).delta(100, 0);
        feed(size.message());
        const FloatPoint start = vurn->userPoint();
        feed(c.draw);
        EXPECT_FLOAT_EQ(vurn->userPoint().x - start.x, c.advance);
        EXPECT_FLOAT_EQ(vurn->userPoint().y, start.y);
    }
}

TEST_F(CCInterpreterTest, DownloadedSymbols)
{
    // Set 3, symbol 12 from the grid points (2, 3) and (4, 5): a move, a draw, and the way back.
    feed(Plot().delta(400, 0, true).bytes({ 14, 11, 14, 13, 0, 12, 2, 2, 3, 4, 5 }).message());
    EXPECT_EQ(interpreter->symbol(12), (std::vector<uint8_t> { 8, 1, 68, 70, 68, 196, 56, 54 }));
    // Index 300 draws it; a point out of the grid abandons a definition.
    feed(Plot().bytes({ 14, 15, 18, 12 }).message());
    EXPECT_NE(list->elementText().find(" D "), std::string::npos);
    feed(Plot().bytes({ 14, 13, 0, 13, 1, 16, 0 }).message());
    EXPECT_TRUE(interpreter->symbol(13).empty());
    // Command 62 frees the set's symbols; outside sets 3 and 4 definitions are ignored.
    feed(Plot().bytes({ 14, 14 }).message());
    EXPECT_TRUE(interpreter->symbol(12).empty());
    feed(Plot().bytes({ 14, 8, 14, 13, 0, 12, 1, 2, 3 }).message());
    EXPECT_TRUE(interpreter->symbol(12).empty());
}

// A symbol whose array cannot be had is refused with the memory answer, the set's earlier
// symbol under that index kept.
TEST_F(CCInterpreterTest, ASymbolWithoutMemoryIsRefused)
{
    feed(Plot().delta(400, 0, true).bytes({ 14, 11, 14, 13, 0, 12, 2, 2, 3, 4, 5 }).message());
    const std::vector<uint8_t> before = interpreter->symbol(12);
    ASSERT_FALSE(before.empty());
    {
        qeltest::FailingAllocations refuse(1024);
        EXPECT_EQ(command(61, { 12, 1600, 2, 3 }), 0x200000u);
        EXPECT_GE(refuse.refused(), 1u);
    }
    EXPECT_EQ(interpreter->symbol(12), before);
}

// Each page-setting event asks the host for its own setting only; 69 reads them all.
TEST_F(CCInterpreterTest, SettingEventsAskForTheirOwnRequest)
{
    settings.words = { { 16, 0 }, { 47, 1 }, { 49, 2 }, { 50, 1 }, { 52, 1 } };
    const struct {
        int32_t event;
        std::vector<int32_t> asked;
    } rows[] = {
        { 58, { 2 } },
        { 60, { 8 } },
        { 62, { 10 } },
        { 63, { 11 } },
        { 64, { 12 } },
        { 65, { 13 } },
        { 87, { 47 } },
        { 90, { 49 } },
        { 91, { 50 } },
        { 93, { 52 } },
        { 82, {} },
        { 67, {} },
        { 68, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        settings.asked.clear();
        interpreter->settingChanged(row.event);
        EXPECT_EQ(settings.asked, row.asked);
    }
    EXPECT_EQ(interpreter->settingChanged(67), 1024u);
    EXPECT_EQ(interpreter->settingChanged(68), 1024u);
    settings.asked.clear();
    interpreter->settingChanged(69);
    for (const int32_t request : { 2, 4, 10, 11, 12, 13, 8, 29, 16, 52 })
        EXPECT_NE(std::find(settings.asked.begin(), settings.asked.end(), request), settings.asked.end()) << request;
}

// A drawing mode chosen by command 86 stays in force when a page setting such as the limits
// (event 60) changes; event 69 brings back the host's merge mode.
TEST_F(CCInterpreterTest, PageSettingEventsKeepTheSelectedDrawingMode)
{
    auto option109 = [&] {
        DlOption o;
        return list->lastOption(109, o) ? int(o.words[0]) : -1;
    };
    settings.words[16] = 0;
    interpreter->settingChanged(69);
    EXPECT_EQ(option109(), 168);
    // Entry 5 as mode 1 (drawing mode 3), then selected.
    feed(Plot().bytes({ 14, 41, 0, 5, 1 }).bytes({ 14, 38, 0, 5 }).message());
    EXPECT_EQ(option109(), 255);
    for (const int32_t event : { 58, 60, 62, 63, 64, 65 }) {
        SCOPED_TRACE(event);
        interpreter->settingChanged(event);
        EXPECT_EQ(option109(), 255);
    }
    interpreter->settingChanged(69);
    EXPECT_EQ(option109(), 168);
}

// The character-set standard (request 49) and the vector-language flag (request 52) are the
// graphics layer's; the pen priority is read again with the settings (event 69).
TEST_F(CCInterpreterTest, HostSettingsReachTheGraphicsLayer)
{
    settings.words = { { 49, 3 }, { 52, 1 } };
    EXPECT_EQ(interpreter->settingChanged(90), 0u);
    EXPECT_EQ(vurn->kanjiFontStandard(), 3);
    EXPECT_EQ(interpreter->settingChanged(93), 0u);
    EXPECT_EQ(vurn->vectorLanguageFlag(), 1);

    std::vector<PenTableEntry> table(Vurn::kPenTableEntries, PenTableEntry { 3, 1, 0, 255, 0, 0 });
    EXPECT_EQ(vurn->penTableMode(), 1);
    settings.penPriority = 0;
    settings.penTable = table.data();
    EXPECT_EQ(interpreter->settingChanged(69) & 0x40000u, 0u);
    EXPECT_EQ(vurn->penTableMode(), 0);
    feed(Plot().bytes({ 4, 2 }).message());
    EXPECT_FLOAT_EQ(vurn->currentPen()->width, 3);
    // A priority other than 0 and 1 is out of range.
    settings.penPriority = 2;
    EXPECT_NE(interpreter->settingChanged(69) & 0x40000u, 0u);
}

// A host's change of pixel size (58), zoom (62) or width scale mode (87) reaches the next line's
// width at once: the pen the plot selected is drawn at the new scale without a new selection.
TEST_F(CCInterpreterTest, ScaleChangesReachTheSelectedPensWidthAtOnce)
{
    struct Row {
        int32_t event;
        void (*setUp)(harness::HostSettings&);
        void (*change)(harness::HostSettings&);
        float widthFactor;
    };
    static const Row kRows[] = {
        { 87, [](harness::HostSettings& h) { h.scale[0] = h.scale[1] = 2; },
            [](harness::HostSettings& h) { h.words[47] = 1; }, 2 },
        { 62, [](harness::HostSettings& h) { h.words[47] = 1; },
            [](harness::HostSettings& h) { h.scale[0] = h.scale[1] = 2; }, 2 },
        { 58, [](harness::HostSettings&) {}, [](harness::HostSettings& h) { h.pixelSize = 0.127f; }, 2 },
    };
    const std::vector<PenTableEntry> table(Vurn::kPenTableEntries, PenTableEntry { 3, 1, 0, 255, 0, 0 });
    // The width of the last path sent.
    auto lastWidth = [&] {
        vurn->flushPath();
        const std::string text = list->elementText();
        const size_t at = text.rfind("path w=");
        return at == std::string::npos ? 0.0f : std::stof(text.substr(at + 7));
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.event);
        TearDown();
        settings = harness::HostSettings {};
        settings.penPriority = 0;
        settings.penTable = table.data();
        row.setUp(settings);
        SetUp();
        interpreter->settingChanged(87);
        interpreter->settingChanged(62);
        feed(Plot().bytes({ 4, 2 }).message());
        EXPECT_EQ(command(2, {}), 0u);
        EXPECT_EQ(command(16, { 400, 0 }) & ~deferred::kPending, 0u);
        const float before = lastWidth();
        ASSERT_GT(before, 0.0f);
        row.change(settings);
        EXPECT_EQ(interpreter->settingChanged(row.event), 0u);
        EXPECT_EQ(command(16, { 0, 400 }) & ~deferred::kPending, 0u);
        EXPECT_NEAR(lastWidth(), before * row.widthFactor, 0.01f);
    }
}

// A plot starts with pen 1's record in the layer as pen number 0: with the host's pen table in
// force that is the record, not the table's entry of pen 1.
TEST_F(CCInterpreterTest, APlotStartsWithPenOneAsNumberZero)
{
    std::vector<PenTableEntry> table(Vurn::kPenTableEntries, PenTableEntry { 3, 1, 0, 255, 0, 0 });
    TearDown();
    settings.penPriority = 0;
    settings.penTable = table.data();
    SetUp();
    EXPECT_EQ(interpreter->currentPen(), 1);
    EXPECT_EQ(vurn->currentPenNumber(), 0);
    EXPECT_EQ(vurn->currentPen(), interpreter->penRecord(0));
    EXPECT_FLOAT_EQ(vurn->currentPen()->width, 2 * 0.254f);
    // Selected by number, pen 1 is the table's.
    feed(Plot().bytes({ 4, 1 }).message());
    EXPECT_EQ(vurn->currentPenNumber(), 1);
    EXPECT_FLOAT_EQ(vurn->currentPen()->width, 3);
}

// Font 3 as a Japanese font (request 50) sets the mode-0 character set 1,643 and the layer's
// two-byte text flag; the next plot clears both.
TEST_F(CCInterpreterTest, JapaneseFontThreeSetsTheTwoByteFlag)
{
    feed(Plot().bytes({ 11, 0, 9, 11, 7, 3 }).message());
    EXPECT_EQ(vurn->twoByteMode(), 0);
    interpreter->setJapaneseFont3(1);
    feed(Plot().bytes({ 11, 0, 9, 11, 7, 2 }).message());
    EXPECT_EQ(vurn->twoByteMode(), 0);
    feed(Plot().bytes({ 11, 0, 9, 11, 7, 3 }).message());
    EXPECT_EQ(vurn->twoByteMode(), 1);
    EXPECT_EQ(vurn->font().characterSet, 1643);
    feed(Plot().bytes({ 1, 0, 0, 1 }).message());
    EXPECT_EQ(vurn->twoByteMode(), 0);
}

// Pens from densities (command 66) and full definitions (command 88): without the vector-language
// flag the grey patterns of the densities, one chosen pattern or one per plane by the output
// type; with it an intensity or three colour bytes.
TEST_F(CCInterpreterTest, PenFormsFollowTheFlagAndTheOutputType)
{
    const CCPatterns patterns;
    struct Case {
        const char* what;
        int32_t flag, type;
        std::vector<int> bytes; // the command
        int pen;
        int32_t kind;
        std::vector<int> value; // colour bytes (flag 1), else the pattern indexes of the slots
    };
    // Command 88 for pen 7 of width 2 with densities K, C1, C2, C3 over 16.
    auto define = [](int k, int c1, int c2, int c3) {
        return std::vector<int> { 14, 40, 0, 0, 0, 7, 2, k, c1, c2, c3, 16, 16, 16, 16, 0, 0, 0, 0 };
    };
    const Case cases[] = {
        { "density 8 is grey 241", 0, 0, { 14, 18, 8, 1, 7 }, 7, 2, { 241 } },
        { "density 3 is grey 244 on every output", 0, 4, { 14, 18, 3, 1, 7 }, 7, 2, { 244 } },
        { "density 8 with the flag is intensity 32", 1, 0, { 14, 18, 8, 1, 7 }, 7, 1, { 32 } },
        { "density 1 with the flag is full", 1, 0, { 14, 18, 1, 1, 7 }, 7, 1, { 255 } },
        // K 241, C1 247, C2 243, C3 none.
        { "type 0: C1, as C2 is below it", 0, 0, define(2, 8, 4, 0), 7, 2, { 247 } },
        { "type 3: K, as C1 is below it", 0, 3, define(8, 2, 4, 0), 7, 2, { 247 } },
        { "type 4: the larger of C2 and C3", 0, 4, define(0, 2, 4, 8), 7, 2, { 247 } },
        { "type 1: C2, C1, K", 0, 1, define(2, 8, 4, 16), 7, 3, { 243, 247, 241 } },
        { "type 2: C2, C1, K, C3", 0, 2, define(2, 8, 4, 16), 7, 4, { 243, 247, 241, 255 } },
        { "no index is the empty pattern", 0, 2, define(2, 0, 4, 0), 7, 4, { 243, 0, 241, 0 } },
        { "flag: 255 gives 0, 247 128, none 240", 1, 2, define(0, 16, 8, 0), 7, 0, { 128, 0, 240 } },
        { "flag: C3 raises all three", 1, 0, define(2, 4, 4, 16), 7, 0, { 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        settings.words[52] = c.flag;
        SetUp();
        feed(Plot().bytes({ 7, 63 }).message());
        HalftoneSet set {};
        set.outputType = c.type;
        ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
        Plot p;
        for (const int b : c.bytes)
            p.bytes({ b });
        feed(p.bytes({ 4, c.pen }).message());
        const PenState& pen = *vurn->currentPen();
        EXPECT_EQ(pen.colorModel, c.kind);
        if (pen.colorModel != c.kind)
            continue;
        if (c.kind == 0 || c.kind == 1) {
            for (size_t i = 0; i < c.value.size(); ++i)
                EXPECT_EQ(pen.color[i], c.value[i]) << i;
            continue;
        }
        uint16_t slots[4] {};
        std::memcpy(slots, pen.color, 4);
        std::memcpy(slots + 2, &pen.colorExtra, 4);
        // The layer keeps one number per distinct pattern: asking for the expected pattern gives
        // the slot's number back.
        for (size_t i = 0; i < c.value.size(); ++i) {
            const CCPattern& want = patterns.lookUp(c.value[i]);
            uint32_t status = 0;
            EXPECT_EQ(slots[i], vurn->fillPatternNumber(want.rows.data(), want.width, want.height, status)) << i;
        }
    }
}

// Commands 9 (scale), 77 (axes) and 79 (rotation) rebuild the transformation: a user point lands
// where another one landed before; values out of range change nothing.
TEST_F(CCInterpreterTest, ScaleAxesAndRotationMoveTheUserAxes)
{
    struct Row {
        const char* what;
        int16_t command;
        int32_t value;
        FloatPoint user, before; // `user` lands where `before` did
    };
    const Row rows[] = {
        { "scale 2", 9, 2, { 1000, 0 }, { 2000, 0 } },
        { "scale 0 is 1", 9, 0, { 1000, 0 }, { 1000, 0 } },
        { "rotation 90", 79, 90, { 1000, 0 }, { 0, 1000 } },
        { "rotation 30", 79, 30, { 1000, 0 }, { 866.025f, 500 } },
        { "rotation 360 is out of range", 79, 360, { 1000, 0 }, { 1000, 0 } },
        { "axes 1 turns x", 77, 1, { 1000, 500 }, { -1000, 500 } },
        { "axes 2 turns y", 77, 2, { 1000, 500 }, { 1000, -500 } },
        { "axes 3 turns a quarter and y", 77, 3, { 1000, 500 }, { 500, 1000 } },
        { "axes 4 is out of range", 77, 4, { 1000, 500 }, { 1000, 500 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        const AffinMatrix before = vurn->deviceMatrix();
        EXPECT_EQ(command(row.command, { row.value }), 0u);
        FloatPoint now, then;
        vurn->deviceMatrix().transformPoint(row.user, now);
        before.transformPoint(row.before, then);
        EXPECT_NEAR(now.x, then.x, 0.05f);
        EXPECT_NEAR(now.y, then.y, 0.05f);
    }
}

// Command 13 builds a dash list of drawn parts (negative lengths) and gaps, and the four forms of
// it that command 44 selects; 13 with 1 and 44 with 0 switch dashes off, 13 with 0 back on.
TEST_F(CCInterpreterTest, DashListsAndTheirFourForms)
{
    const float u = 25.4f / 1016;
    struct Form {
        int32_t kind;
        std::vector<float> elements; // in steps
    };
    auto expectForm = [&](const Form& f) {
        const LineTypeState& l = *vurn->attributeRecord();
        EXPECT_EQ(l.mode, 1);
        EXPECT_EQ(l.patternKind, f.kind);
        ASSERT_EQ(l.elementCount, f.elements.size());
        for (size_t i = 0; i < f.elements.size(); ++i)
            EXPECT_NEAR(l.elements[i], f.elements[i] * u, 1e-5f) << i;
    };
    struct Row {
        const char* what;
        std::vector<int32_t> lengths;
        Form forms[4];
    };
    const Row rows[] = {
        // Drawn 10, gap 5; the 0 ends the list and the 7 is left.
        { "drawn first", { -10, 5, 0, 7 },
            { { 0, { 10, 5, 0 } }, { 2, { 5, 5, 5 } }, { 0, { 0, 10, 0, 5, 0 } }, { 2, { 0, 5, 0, 5, 0, 5, 0 } } } },
        // Drawn 0, gap 10, drawn 5: half the gap moves to the end.
        { "gap first", { 10, -5 },
            { { 0, { 0, 10, 5 } }, { 2, { 0, 5, 5, 5, 0 } }, { 0, { 0, 0, 0, 10, 0, 5, 0 } },
                { 2, { 0, 0, 5, 0, 5, 0, 5, 0, 0 } } } },
        // Lengths of one kind add up; a first 0 is skipped.
        { "runs add up", { 0, -3, -4, 6, 2 },
            { { 0, { 7, 8, 0 } }, { 2, { 3.5f, 8, 3.5f } }, { 0, { 0, 7, 0, 8, 0 } },
                { 2, { 0, 3.5f, 0, 8, 0, 3.5f, 0 } } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        ParameterList l;
        l.command = 13;
        ASSERT_EQ(l.addInt(int32_t(row.lengths.size())), 0u);
        for (const int32_t v : row.lengths)
            ASSERT_EQ(l.addInt(v), 0u);
        EXPECT_EQ(interpreter->execute(l), 0u);
        expectForm(row.forms[0]);
        for (const int32_t form : { 1, 2, 3, 0 }) {
            SCOPED_TRACE(form);
            EXPECT_EQ(command(44, { 2 * form + 1 }), 0u);
            expectForm(row.forms[form]);
        }
    }
    // Off and on again: 13 with 1 keeps the form for 13 with 0; 44 with 0 the same.
    EXPECT_EQ(command(44, { 5 }), 0u);
    EXPECT_EQ(command(13, { 1 }), 0u);
    EXPECT_EQ(vurn->attributeRecord()->mode, 0);
    EXPECT_EQ(command(13, { 0 }), 0u);
    expectForm(rows[2].forms[2]);
    EXPECT_EQ(command(44, { 0 }), 0u);
    EXPECT_EQ(vurn->attributeRecord()->mode, 0);
    EXPECT_EQ(command(13, { 0 }), 0u);
    expectForm(rows[2].forms[2]);
    // Out of range: more than 16 lengths, a 0 as the second length, form 2 of command 44.
    EXPECT_EQ(command(13, { 17 }), 0u);
    EXPECT_EQ(command(13, { 2, -4, 0 }), 0u);
    EXPECT_EQ(command(44, { 2 }), 0u);
    expectForm(rows[2].forms[2]);
}

// Command 40 takes the chord angle from its table; 38 ends a drawn plot and starts the next; 26
// keeps the plot open; 75 posts the copies; 78 sets and clears the window; event 87 hands request
// 47 to the width-scale mode.
TEST_F(CCInterpreterTest, ChordPlotWindowCopiesAndWidthScale)
{
    const struct {
        int32_t a;
        float angle;
    } chords[] = { { 0, 45 }, { 3, 15 }, { 9, 0.25f } };
    for (const auto& c : chords) {
        EXPECT_EQ(command(40, { c.a, 0 }), 0u);
        EXPECT_FLOAT_EQ(interpreter->chordAngle(), c.angle);
    }
    EXPECT_EQ(command(40, { 10, 0 }), 0u);
    EXPECT_EQ(command(40, { 1, 10 }), 0u);
    EXPECT_FLOAT_EQ(interpreter->chordAngle(), 0.25f);

    // 38 on a blank page does nothing; after a draw it ends the plot (message 113) and starts a
    // new one (pen 1, scale 1).
    record.code = 0;
    EXPECT_EQ(command(38, {}), 0u);
    EXPECT_EQ(record.code, 0);
    EXPECT_TRUE(interpreter->plotEnded());
    EXPECT_EQ(command(26, {}), 0u);
    EXPECT_FALSE(interpreter->plotEnded());
    EXPECT_EQ(command(4, { 5 }), 0u);
    EXPECT_EQ(command(9, { 3 }), 0u);
    EXPECT_EQ(command(2, {}), 0u);
    EXPECT_EQ(command(16, { 400, 0 }) & 0x100u, 0u);
    vurn->flushPath();
    ASSERT_FALSE(vurn->pageBlank());
    EXPECT_NE(command(38, {}) & 0x100u, 0u);
    EXPECT_EQ(record.code, 113);
    EXPECT_TRUE(interpreter->plotEnded());
    EXPECT_EQ(interpreter->currentPen(), 1);

    // 75: 2 to 62 post v - 1 as message 100; 1 and 63 nothing.
    record.code = 0;
    EXPECT_EQ(command(75, { 1 }), 0u);
    EXPECT_EQ(command(75, { 63 }), 0u);
    EXPECT_EQ(record.code, 0);
    EXPECT_NE(command(75, { 5 }) & 0x100u, 0u);
    EXPECT_EQ(record.code, 100);
    int32_t copies = 0;
    std::memcpy(&copies, record.payload(), 4);
    EXPECT_EQ(copies, 4);

    // 78: first corner, then the second; corners on the same integers clear the window; 1, 1
    // clears it whatever the state.
    const struct {
        FloatPoint at;
        int32_t a, b;
        bool active;
    } window[] = {
        { { 100, 100 }, 0, 0, false }, { { 100.4f, 99.6f }, 0, 1, false }, // the same integers: no window
        { { 100, 100 }, 0, 0, false }, { { 500, 400 }, 0, 1, true },
        { { 500, 400 }, 0, 1, true }, // not after a first corner: nothing
        { { 500, 400 }, 1, 1, false }, { { 500, 400 }, 1, 0, false }, // nothing
    };
    for (const auto& w : window) {
        vurn->moveTo(w.at);
        EXPECT_EQ(command(78, { w.a, w.b }), 0u);
        EXPECT_EQ(vurn->transformedRectActive(), w.active) << w.at.x << " " << w.a << w.b;
    }

    settings.words[47] = 2;
    EXPECT_EQ(interpreter->settingChanged(87), 0u);
    EXPECT_EQ(vurn->widthScaleMode(), 2);
}

// Command 89 defines a merge entry once per plot; 86 selects an entry other than the current one
// (display-list option 129 with the entry and the entry less 1, its drawing mode and option 109).
TEST_F(CCInterpreterTest, MergeEntriesAreDefinedOncePerPlot)
{
    auto option = [&](uint16_t n) {
        DlOption o;
        return list->lastOption(n, o) ? std::make_pair(int(o.words[0]), int(o.words[1])) : std::make_pair(-1, -1);
    };
    EXPECT_EQ(command(89, { 5, 1 }), 0u);
    EXPECT_EQ(command(86, { 5 }), 0u);
    EXPECT_EQ(option(129), std::make_pair(5, 4));
    EXPECT_EQ(option(109).first, 255);
    // The current entry again: nothing is sent.
    list->setOption(129, DlOption {});
    EXPECT_EQ(command(86, { 5 }), 0u);
    EXPECT_EQ(option(129), std::make_pair(0, 0));
    // Defined in this plot: left as mode 3.
    EXPECT_EQ(command(89, { 5, 2 }), 0u);
    EXPECT_EQ(command(86, { 6 }), 0u);
    EXPECT_EQ(option(109).first, 168);
    EXPECT_EQ(command(86, { 5 }), 0u);
    EXPECT_EQ(option(109).first, 255);
    // Out of range: nothing.
    EXPECT_EQ(command(89, { 7, 3 }), 0u);
    EXPECT_EQ(command(89, { 256, 1 }), 0u);
    EXPECT_EQ(command(86, { 7 }), 0u);
    EXPECT_EQ(option(109).first, 168);
    // A new plot: defined again as mode 8.
    EXPECT_EQ(command(1, { 1 }), 0u);
    EXPECT_EQ(command(89, { 5, 2 }), 0u);
    EXPECT_EQ(command(86, { 5 }), 0u);
    EXPECT_EQ(option(109).first, 240);
}

// A figure's fill is a display-list fill (type 11) in the colour of its fill index: a colour of
// command 83 as its levels (an ink level on grey outputs), else the colour of the pen of that
// number; command 69 with index 0 starts no figure.
TEST_F(CCInterpreterTest, FiguresTakeTheFillColourOfTheirIndex)
{
    struct Case {
        const char* what;
        int32_t type;
        std::vector<int32_t> colour; // command 83 for the index first: R, G, B
        int16_t command;
        int32_t index;
        int32_t kind;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        { "RGB levels on RGB pages", 4, { 256, 128, 0 }, 81, 5, 0, { 255, 128, 0 } },
        { "three planes", 1, { 0, 64, 256 }, 92, 1025, 0, { 0, 64, 255 } },
        // 255 - (77 x 255 + 150 x 128 + 29 x 0) / 256.
        { "an ink level on grey pages", 3, { 256, 128, 0 }, 69, 5, 1, { 104 } },
        { "one-bit grey", 0, { 0, 0, 0 }, 69, 5, 1, { 255 } },
        { "undefined: the pen's flat colour", 4, {}, 81, 33, 0, {} },
        { "undefined: the pen's pattern", 0, {}, 69, 2, 2, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        feed(Plot().bytes({ 7, 63 }).message());
        HalftoneSet set {};
        set.outputType = c.type;
        ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
        if (!c.colour.empty()) {
            EXPECT_EQ(command(83, { c.index, c.colour[0], c.colour[1], c.colour[2], 0 }), 0u);
        }
        if (c.command == 92) {
            EXPECT_EQ(command(92, { c.index }), 0u);
        } else {
            EXPECT_EQ(command(c.command, { c.index, 2 }), 0u);
        }
        ASSERT_TRUE(vurn->polygonMode());
        const FillRecord& f = vurn->fillRecord();
        EXPECT_EQ(f.type, 11);
        EXPECT_EQ(f.colorModel, c.kind);
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(f.color[i], c.bytes[i]) << i;
        if (c.colour.empty()) {
            // The pen's own colour words.
            EXPECT_EQ(command(80, { c.index }), 0u);
            const PenState& pen = *vurn->currentPen();
            EXPECT_EQ(pen.colorModel, f.colorModel);
            EXPECT_EQ(std::memcmp(pen.color, f.color, 4), 0);
        }
    }
    // Two indexes, two fills.
    TearDown();
    SetUp();
    EXPECT_EQ(command(69, { 2, 1 }) & 0x10000000u, 0u);
    const FillRecord two = vurn->fillRecord();
    EXPECT_NE(command(16, { 100, 0 }) & 0x10000000u, 0u);
    EXPECT_EQ(command(69, { 4, 1 }), 0u);
    EXPECT_NE(std::memcmp(two.color, vurn->fillRecord().color, 4), 0);
    EXPECT_NE(command(16, { 100, 0 }) & 0x10000000u, 0u);
    // Index 0 of command 69: no figure.
    EXPECT_EQ(command(69, { 0, 2 }), 0u);
    EXPECT_FALSE(vurn->polygonMode());
}

// The limits of request 8 (first corner, then second, along then across) are the layer's page
// rectangle, and the origin is placed by the sums of their coordinates: with origin code 4 user
// (0, 0) lands in the middle of the limits (display-list points are (row, column)).
TEST_F(CCInterpreterTest, LimitsPlaceTheOriginAndThePageRectangle)
{
    const struct {
        float from[2];
        float rect[4];
        float row, column;
    } rows[] = {
        { { 0, 0 }, { 0, 0, 1169, 826 }, 584.5f, 413 },
        { { 100, 60 }, { 100, 60, 1169, 826 }, 634.5f, 443 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.from[0]);
        settings.ccOrigin = 4;
        settings.limitsFrom[0] = r.from[0], settings.limitsFrom[1] = r.from[1];
        EXPECT_EQ(interpreter->settingChanged(65) & ~0x1000000u, 0u);
        EXPECT_EQ(interpreter->settingChanged(60) & ~0x1000000u, 0u);
        float rect[4];
        ASSERT_TRUE(vurn->deviceClip(rect));
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(rect[i], r.rect[i]) << i;
        FloatPoint o;
        vurn->deviceMatrix().transformPoint(FloatPoint { 0, 0 }, o);
        EXPECT_NEAR(o.x, r.row, 0.01f);
        EXPECT_NEAR(o.y, r.column, 0.01f);
    }
}

// Commands 33 and 34: the mode-0 size from a width and a direction, turned by the angle, the
// width factor on x and (34) a slant; 34's spacing gives the advance, divisions truncating toward
// zero. The cell is the width vector, then the height vector.
TEST_F(CCInterpreterTest, RotatedCharacterSizes)
{
    const float t = std::tan(22.5f * 0.017453292f);
    struct Row {
        const char* what;
        int16_t command;
        std::vector<int32_t> values; // n, w, dx, dy, angle, f (, slant, spacing)
        float cell[4];
        float advance;
    };
    const Row rows[] = {
        { "size 256", 33, { 0, 16384, 16384, 0, 0, 16 }, { 256, 0, 0, 256 }, 0 },
        { "turned 90", 33, { 0, 16384, 16384, 0, 90, 16 }, { 0, 256, -256, 0 }, 0 },
        { "half as wide", 33, { 0, 16384, 16384, 0, 0, 8 }, { 128, 0, 0, 256 }, 0 },
        { "slanted", 34, { 0, 16384, 16384, 0, 0, 16, 64, 16 }, { 256, 0, 256 * t, 256 }, 8192 },
        { "negative spacing", 34, { 0, 16384, 16384, 0, 0, 16, 0, -16 }, { 256, 0, 0, 256 }, -8192 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ParameterList l;
        l.command = row.command;
        for (const int32_t v : row.values)
            ASSERT_EQ(l.addInt(v), 0u);
        EXPECT_EQ(interpreter->execute(l), 0u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(vurn->font().cell[i], row.cell[i], 0.01f) << i;
        vurn->moveTo({ 0, 0 });
        feed(Plot().text("A").message());
        EXPECT_NEAR(vurn->userPoint().x, row.advance, 0.01f);
        EXPECT_NEAR(vurn->userPoint().y, 0, 0.01f);
    }
    // Out of range: nothing changes.
    const std::vector<std::vector<int32_t>> refused = { { 0, 32768, 1, 0, 0, 16 }, { 0, 16384, 1, 0, 360, 16 },
        { 0, 16384, 1, 0, 0, 128 }, { 0, 16384, 1, 0, 0, 16, 128, 0 }, { 0, 16384, 1, 0, 0, 16, 0, -128 } };
    for (const auto& values : refused) {
        ParameterList l;
        l.command = int16_t(values.size() == 6 ? 33 : 34);
        for (const int32_t v : values)
            ASSERT_EQ(l.addInt(v), 0u);
        EXPECT_EQ(interpreter->execute(l), 0u);
        EXPECT_NEAR(vurn->font().cell[0], 256, 0.01f);
        EXPECT_NEAR(vurn->font().cell[2], 0, 0.01f);
    }
}

} // namespace

namespace {

// Whether pixel (row, column) of a merge of `inputs` is set: any input's pixel where it repeats
// (inputs narrower than 8 pixels add nothing).
bool unionBit(const std::vector<const CCPattern*>& inputs, int row, int column)
{
    for (const CCPattern* p : inputs)
        if (p->width >= 8 && p->bit(row % p->width, column % p->width))
            return true;
    return false;
}

void expectUnion(const CCPattern& out, const std::vector<const CCPattern*>& inputs)
{
    uint16_t side = 0;
    for (const CCPattern* p : inputs)
        side = std::max(side, p->width);
    ASSERT_EQ(out.width, side);
    ASSERT_EQ(out.height, side);
    ASSERT_EQ(out.rows.size(), size_t(side) * (side / 8));
    int wrong = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            wrong += out.bit(r, c) != unionBit(inputs, r, c);
    EXPECT_EQ(wrong, 0);
}

} // namespace

// The interpreter's merges of two, three and four patterns and with black: the union of the
// inputs tiled to the widest, and 2 when the result cannot be allocated (a 32 x 32 result is 128
// bytes).
TEST_F(CCInterpreterTest, MergesTileTheirInputsAndAnswer2WithoutMemory)
{
    const CCPattern& bars = interpreter->lookUpPattern(2); // 8 x 8
    const CCPattern& ring = interpreter->lookUpPattern(6); // 16 x 16
    const CCPattern& corners = interpreter->lookUpPattern(14); // 32 x 32
    const CCPattern& diagonal = interpreter->lookUpPattern(10); // 8 x 8
    const CCPattern& grey = interpreter->lookUpPattern(244); // 32 x 32
    const CCPattern narrow {};
    struct Case {
        const char* what;
        std::function<uint32_t(CCPattern (&)[3])> merge;
        std::vector<std::vector<const CCPattern*>> inputs; // of each result
        bool big; // a result of 32 x 32
    };
    using M = CCInterpreter;
    const Case cases[] = {
        { "two of 8 and 32", [&](CCPattern(&o)[3]) { return M::mergePatterns(bars, corners, o[0]); },
            { { &bars, &corners } }, true },
        { "two of 8", [&](CCPattern(&o)[3]) { return M::mergePatterns(bars, diagonal, o[0]); },
            { { &bars, &diagonal } }, false },
        { "a narrow input adds nothing", [&](CCPattern(&o)[3]) { return M::mergePatterns(narrow, ring, o[0]); },
            { { &ring } }, false },
        { "three", [&](CCPattern(&o)[3]) { return M::mergePatterns3(bars, ring, corners, o[0]); },
            { { &bars, &ring, &corners } }, true },
        { "four", [&](CCPattern(&o)[3]) { return M::mergePatterns4(diagonal, ring, bars, grey, o[0]); },
            { { &diagonal, &ring, &bars, &grey } }, true },
        { "with black",
            [&](CCPattern(&o)[3]) { return M::mergeWithBlack(bars, ring, diagonal, grey, o[0], o[1], o[2]); },
            { { &bars, &grey }, { &ring, &grey }, { &diagonal, &grey } }, true },
    };
    using plat::test::FailingAllocations;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCPattern out[3];
        EXPECT_EQ(c.merge(out), 0u);
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            SCOPED_TRACE(i);
            expectUnion(out[i], c.inputs[i]);
        }
        CCPattern refused[3];
        {
            FailingAllocations failing(FailingAllocations::Rule { 128, 128 });
            EXPECT_EQ(c.merge(refused), c.big ? 2u : 0u);
        }
        if (c.big) {
            EXPECT_EQ(refused[0].width, 0);
        }
    }
    // The outputs of a merge with black may be its inputs.
    CCPattern c = bars, m = ring, y = diagonal;
    EXPECT_EQ(CCInterpreter::mergeWithBlack(c, m, y, grey, c, m, y), 0u);
    expectUnion(c, { &bars, &grey });
    expectUnion(m, { &ring, &grey });
    expectUnion(y, { &diagonal, &grey });
}

// A pen the job defined, drawn with the pattern flag: one-plane pages merge its patterns into one,
// three-plane pages merge black into each colour; without memory for the merge the answer has 2
// and the pen record stays as it was.
TEST_F(CCInterpreterTest, APenWhosePatternsCannotBeMergedAnswers2)
{
    using plat::test::FailingAllocations;
    struct Case {
        const char* what;
        int32_t mode;
        std::vector<int> densities; // K, C1, C2, C3 out of 16
        int32_t kind;
    };
    const Case cases[] = {
        { "one plane: black and colours", 0, { 8, 4, 2, 0 }, 6 },
        { "one plane: colours alone", 0, { 0, 4, 2, 16 }, 6 },
        { "three planes: black into each", 1, { 8, 4, 2, 16 }, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        feed(Plot().bytes({ 7, 63 }).message());
        HalftoneSet set {};
        set.outputType = c.mode;
        ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
        interpreter->setPatternFlag(1);
        const auto& q = c.densities;
        feed(Plot().bytes({ 14, 40, 0, 0, 0, 7, 2, q[0], q[1], q[2], q[3], 16, 16, 16, 16, 0, 0, 0, 0 }).message());
        PenState pen;
        pen.colorModel = 5;
        {
            FailingAllocations failing(FailingAllocations::Rule { 128, 128 });
            EXPECT_EQ(interpreter->buildPenFill(7, pen) & 2u, 2u);
            EXPECT_GT(failing.refused(), 0u);
        }
        EXPECT_EQ(pen.colorModel, 5);
        EXPECT_EQ(interpreter->buildPenFill(7, pen) & 2u, 0u);
        EXPECT_EQ(pen.colorModel, c.kind);
    }
}

// On one-plane pages (raster processor mode 0) a built-in pen draws with its black pattern when it
// has one alone (pens below 256 and pen 1024); every other pen is the ink level of its number less
// 16 (modulo 256), whatever its record held before.
TEST_F(CCInterpreterTest, OnePlanePensWithoutABlackPatternAreTheirNumberLess16)
{
    struct Case {
        int pen;
        bool selected; // by command 80, else built directly (above 1000)
        int32_t kind;
        int byte; // kind 1
    };
    const Case cases[] = {
        { 20, true, 1, 4 }, // a yellow grey
        { 44, true, 1, 28 }, // magenta and yellow greys
        { 300, true, 1, 28 }, // three greys
        { 999, true, 1, 215 }, // cyan and yellow greys
        { 1000, true, 1, 216 }, { 5, true, 2, -1 }, // its black pattern
        { 1012, false, 1, 228 }, // black grey 240 above 255
        { 1023, false, 1, 239 }, // solid black above 255
        { 1024, false, 2, -1 }, // solid black, drawn
    };
    feed(Plot().bytes({ 7, 63 }).message());
    HalftoneSet set {};
    set.outputType = 0;
    ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen);
        PenState built = *interpreter->penRecord(0);
        const PenState* pen = &built;
        if (c.selected) {
            feed(Plot().bytes({ 14, 32, 0, c.pen / 64, c.pen % 64 }).message());
            ASSERT_EQ(interpreter->currentPen(), c.pen);
            pen = vurn->currentPen();
        } else {
            EXPECT_EQ(interpreter->buildPenFill(c.pen, built), 0u);
        }
        EXPECT_EQ(pen->colorModel, c.kind);
        if (c.kind == 1) {
            EXPECT_EQ(pen->color[0], c.byte);
            EXPECT_EQ(pen->color[1] | pen->color[2] | pen->color[3], 0);
        } else {
            uint16_t slot1 = 0;
            std::memcpy(&slot1, pen->color, 2);
            const CCPattern& black = interpreter->lookUpPattern(c.pen == 5 ? 5 : 255);
            uint32_t status = 0;
            EXPECT_EQ(slot1, vurn->fillPatternNumber(black.rows.data(), black.width, black.height, status));
        }
    }
}

// The pen re-sent (as after a new display list): the current pen is built again for the raster
// processor's mode and selected, and an open figure's fill rebuilt for its fill index.
TEST_F(CCInterpreterTest, ResendPenBuildsThePenAndTheFigureFillAgain)
{
    feed(Plot().bytes({ 7, 63 }).message());
    HalftoneSet set {};
    set.outputType = 4;
    ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
    // Pen 1000 by command 4 is record 999; a figure in the colour of pen 33.
    EXPECT_EQ(command(4, { 1000 }), 0u);
    ASSERT_EQ(interpreter->currentPen(), 1000);
    ASSERT_EQ(vurn->currentPen(), interpreter->penRecord(999));
    EXPECT_EQ(command(69, { 33, 5 }), 0u);
    ASSERT_TRUE(vurn->polygonMode());
    EXPECT_EQ(vurn->currentPen()->colorModel, 0);
    EXPECT_EQ(vurn->fillRecord().colorModel, 0);
    set.outputType = 0;
    ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
    EXPECT_EQ(interpreter->resendPen(), 0u);
    EXPECT_EQ(vurn->currentPen(), interpreter->penRecord(999));
    EXPECT_EQ(vurn->currentPenNumber(), 1000);
    EXPECT_EQ(vurn->currentPen()->colorModel, 1);
    EXPECT_EQ(vurn->currentPen()->color[0], 1000 - 16 - 768);
    EXPECT_EQ(vurn->fillRecord().type, 11);
    EXPECT_EQ(vurn->fillRecord().colorModel, 1);
    EXPECT_EQ(vurn->fillRecord().color[0], 33 - 16);
}

namespace {

// A display list that keeps a copy of every raster placed through operations 124 and 113.
class RasterRecordingList final : public qeltest::ForwardingList {
public:
    using ForwardingList::ForwardingList;
    struct Placed {
        uint16_t operation;
        intptr_t number, whole, lowNumber;
        uint16_t width, height;
        std::vector<std::vector<uint8_t>> planes;
    };
    uint32_t setOption(uint16_t number, const DlOption& args) override
    {
        if (number == 124 || number == 113) {
            Placed p { number, args.words[3], args.words[number == 124 ? 2 : 4], number == 124 ? args.words[1] : -1, 0,
                0, {} };
            for (int k = 0; k < (number == 124 ? 1 : 3); ++k) {
                const auto* raster = reinterpret_cast<const DlRaster*>(args.words[k]);
                if (!raster || !raster->pixels) {
                    p.planes.emplace_back();
                    continue;
                }
                p.width = raster->width, p.height = raster->height;
                p.planes.emplace_back(raster->pixels, raster->pixels + size_t(raster->width) * raster->height);
            }
            placed.push_back(std::move(p));
        }
        return ForwardingList::setOption(number, args);
    }
    std::vector<Placed> placed;
};

// The last stroke's fill kind and fill pattern as the list holds them.
struct HeldFill {
    int32_t kind { -1 };
    uint16_t width { 0 }, height { 0 };
    uint8_t components { 0 };
    std::vector<uint8_t> pixels;
};

HeldFill lastStrokeFill(IDisplayList& list)
{
    HeldFill held;
    list.visitVectorPaths(
        [](void* any, int32_t, const int32_t*, const int32_t*, int32_t, uint8_t, uint32_t, const DlStroke& s) {
            auto* out = static_cast<HeldFill*>(any);
            std::memcpy(&out->kind, s.fill, 4);
            out->width = s.patternWidth, out->height = s.patternHeight, out->components = s.patternComponents;
            out->pixels.clear();
            if (s.pattern)
                out->pixels.assign(
                    s.pattern, s.pattern + size_t(s.patternWidth) * s.patternHeight * s.patternComponents);
        },
        &held);
    return held;
}

} // namespace

// Grey and RGB pages (raster processor modes 3 and 4): a pen's black pattern is expanded to one ink
// byte per pixel and placed as its fill raster, through operation 124 (one raster of full ink:
// grey pages, and pens of black alone) as fill kind 8, or through operation 113 (three rasters
// inked by the low bytes of the colour indices) as fill kind 9; the list draws the pen's strokes
// with the placed raster, and a new list gets the raster again under its number.
TEST_F(CCInterpreterTest, GreyAndRgbPensPlaceTheirBlackPatternAsFillRasters)
{
    struct Case {
        const char* what;
        int32_t mode, flag, pen;
        int32_t kind;
        uint16_t operation; // 0: nothing placed
    };
    const Case cases[] = {
        { "grey page, black pattern 2 alone", 3, 0, 2, 8, 124 },
        { "RGB page, black pattern 2 alone", 4, 0, 2, 8, 124 },
        { "RGB page, the 32 x 32 pattern of pen 15", 4, 0, 15, 8, 124 },
        { "grey page, black and colours inks black", 3, 1, -7, 8, 124 },
        { "RGB page, black and colours in three planes", 4, 1, -7, 9, 113 },
        { "RGB page, black alone above 255 is an ink level", 4, 0, 1012, 1, 0 },
        { "RGB page, colours alone are a flat colour", 4, 0, 33, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RasterRecordingList recorder(*list);
        vurn->attachDisplayList(&recorder);
        feed(Plot().bytes({ 7, 63 }).message());
        HalftoneSet set {};
        set.outputType = c.mode;
        ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
        interpreter->setPatternFlag(c.flag);
        const int number = c.pen < 0 ? -c.pen : c.pen;
        // A negative pen is defined by the job first, of black and colour densities.
        if (c.pen < 0)
            feed(Plot()
                     .bytes({ 14, 40, 0, 0, number / 64, number % 64, 2, 8, 4, 2, 16, 16, 16, 16, 16, 0, 0, 0, 0 })
                     .message());
        PenState pen = *interpreter->penRecord(0);
        if (number > 1000) {
            EXPECT_EQ(interpreter->buildPenFill(number, pen), 0u);
        } else {
            recorder.placed.clear();
            feed(Plot().bytes({ 14, 32, 0, number / 64, number % 64 }).message());
            ASSERT_EQ(interpreter->currentPen(), number);
            pen = *vurn->currentPen();
        }
        EXPECT_EQ(pen.colorModel, c.kind);
        if (c.operation == 0) {
            EXPECT_TRUE(recorder.placed.empty());
            continue;
        }
        ASSERT_EQ(recorder.placed.size(), 1u);
        const RasterRecordingList::Placed& placed = recorder.placed[0];
        EXPECT_EQ(placed.operation, c.operation);
        uint16_t slot1 = 0;
        std::memcpy(&slot1, pen.color, 2);
        EXPECT_GE(slot1, Vurn::kFirstFillPattern);
        EXPECT_EQ(placed.number, slot1);
        EXPECT_EQ(placed.whole, 1);
        if (c.operation == 124) {
            EXPECT_EQ(placed.lowNumber, 0);
        }
        // Each plane: the black pattern's set bits take the plane's value, the others 0.
        const CCPenDefinition& d = interpreter->patterns().pen(number);
        if (c.pen < 0) {
            EXPECT_TRUE(d.black && d.cyan && d.magenta && d.yellow);
        }
        const CCPattern& black = interpreter->lookUpPattern(d.black);
        ASSERT_EQ(placed.width, black.width);
        ASSERT_EQ(placed.height, black.height);
        const uint8_t values[3] { uint8_t(d.cyan), uint8_t(d.magenta), uint8_t(d.yellow) };
        ASSERT_EQ(placed.planes.size(), c.operation == 124 ? 1u : 3u);
        std::vector<uint8_t> expected;
        for (size_t k = 0; k < placed.planes.size(); ++k) {
            const uint8_t value = c.operation == 124 ? 255 : values[k];
            EXPECT_NE(value, 0);
            int wrong = 0;
            for (int y = 0; y < black.height; ++y)
                for (int x = 0; x < black.width; ++x) {
                    const uint8_t want = black.bit(y, x) ? value : 0;
                    expected.push_back(want);
                    wrong += placed.planes[k][size_t(y) * black.width + x] != want;
                }
            EXPECT_EQ(wrong, 0) << k;
        }
        // A stroke in the pen fills with the placed raster.
        feed(Plot().bytes({ 2 }).delta(100, 100).message());
        const HeldFill held = lastStrokeFill(*list);
        EXPECT_EQ(held.kind, c.kind);
        EXPECT_EQ(held.components, c.operation == 124 ? 1 : 3);
        EXPECT_EQ(held.width, black.width);
        EXPECT_EQ(held.height, black.height);
        EXPECT_EQ(held.pixels, expected);
        // A new list gets the raster again under the same number.
        RasterRecordingList next(*list);
        vurn->attachDisplayList(&next);
        bool again = false;
        for (const auto& p : next.placed)
            again |= p.operation == c.operation && p.number == slot1 && p.planes == placed.planes;
        EXPECT_TRUE(again);
        vurn->attachDisplayList(list);
    }
}

namespace {

// A display list that remembers the pen width and the pen-colour record the interpreter sent last
// (and counts the colour records), passing both on to the list it wraps.
class PenRecordingList final : public qeltest::ForwardingList {
public:
    using ForwardingList::ForwardingList;
    uint32_t setPenColour(const uint8_t (&record)[12]) override
    {
        std::memcpy(colour, record, 12);
        ++colours;
        return ForwardingList::setPenColour(record);
    }
    uint32_t setPenWidth(float x, float y) override
    {
        width[0] = x, width[1] = y;
        return ForwardingList::setPenWidth(x, y);
    }
    uint8_t colour[12] {};
    int colours { 0 };
    float width[2] { -1, -1 };
};

} // namespace

// A new display list given to the automate gets the pen the previous one was drawing with: its
// width and fill record, those of the host's pen table too; after the settings changed the raster
// processor's mode (event 69), the pen as the new mode makes it.
TEST(CCDisplayLists, ANewListGetsTheCurrentPen)
{
    std::vector<PenTableEntry> table(Vurn::kPenTableEntries);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = PenTableEntry { float(i % 7 + 1), 1, 0, uint8_t(100 + i % 100), 0, 0 };
    struct Case {
        const char* what;
        bool hostTable;
        std::vector<int> select;
        int pen; // the current pen afterwards
        int32_t modeBefore, modeAfter; // the raster processor's
        int32_t kind; // of the new list's record, -1 that of the old list
        int byte; // its byte 4 (kind 1) or 6 (a table pen)
    };
    const Case cases[] = {
        { "the host's table", true, { 4, 5 }, 5, 0, 0, 1, 104 },
        { "the host's table, a pen above 64", true, { 14, 32, 0, 2, 3 }, 131, 0, 0, 1, 130 },
        { "the pen's own pattern", false, { 4, 5 }, 5, 0, 0, -1, 0 },
        { "the pen's ink level", false, { 14, 32, 0, 0, 40 }, 40, 0, 0, -1, 0 },
        { "pen 1001 is pen 1", false, { 14, 32, 0, 15, 41 }, 1, 0, 0, -1, 0 },
        { "a flat colour becomes an ink level", false, { 14, 32, 0, 0, 33 }, 33, 4, 0, 1, 17 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        automatetest::ListHeap heap(64 << 20, 8 << 20, 1000000);
        harness::HostSettings settings;
        if (c.hostTable)
            settings.penPriority = 0, settings.penTable = table.data();
        HalftoneSet halftone {};
        halftone.outputType = c.modeBefore;
        settings.halftone = &halftone;
        harness::InputBytes in;
        QzMessageRecord record;
        std::unique_ptr<QuorbAutomate> automate(
            createQuorbCC(heap.args(&in, harness::answer, &record, &settings, nullptr)));
        ASSERT_NE(automate, nullptr);
        automate->setHostCallback(harness::answer);
        PenRecordingList first(*heap.list);
        automate->setDisplayList(&first);
        Plot p;
        p.bytes({ 7, 63 });
        for (const int b : c.select)
            p.bytes({ b });
        in.data = p.bytes({ 2 }).delta(100, 100).message();
        in.limit = in.data.size();
        for (int guard = 0; guard < 100000; ++guard)
            if (automate->step() & 1)
                break;
        ASSERT_GT(first.colours, 1);
        if (c.modeAfter != c.modeBefore) {
            halftone.outputType = c.modeAfter;
            automate->notify(69, 0, 0);
        }
        PenRecordingList second(*heap.list);
        EXPECT_EQ(automate->setDisplayList(&second) & ~0x1000000u, 0u);
        ASSERT_GT(second.colours, 0);
        EXPECT_FLOAT_EQ(second.width[0], first.width[0]);
        EXPECT_FLOAT_EQ(second.width[1], first.width[1]);
        if (c.kind < 0) {
            EXPECT_EQ(std::memcmp(second.colour, first.colour, 12), 0);
        } else {
            int32_t kind = 0;
            std::memcpy(&kind, second.colour, 4);
            EXPECT_EQ(kind, c.kind);
            EXPECT_EQ(second.colour[c.hostTable ? 6 : 4], c.byte);
        }
        automate->setDisplayList(heap.list);
        automate->notify(70, 0, 0);
    }
}
