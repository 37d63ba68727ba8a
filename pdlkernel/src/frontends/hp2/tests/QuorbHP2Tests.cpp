// The HP-GL/2 automate over our display list in the test's own process: what the display list
// learns of the media and the plot size, and the host's answer to a digitize request (the HP-GL
// automate's too).
#include "frontend/OutputMessage.h"
#include "frontends/hp2/QuorbHP2.h"
#include "frontends/hpgl/QuorbHP.h"
#include "graphics/RasterProcessor.h"
#include "graphics/Vurn.h"

#include "support/AutomateSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The section's bytes; more may be added between steps.
class MemoryInput final : public QzInputStream {
public:
    void add(const std::string& text) { m_data.insert(m_data.end(), text.begin(), text.end()); }
    bool drained() const { return m_pos == m_data.size(); }
    int getByte(uint8_t& b) override
    {
        if (m_pos >= m_data.size())
            return 1;
        b = m_data[m_pos++];
        return 0;
    }
    int32_t available(int32_t n) override
    {
        return m_pos < m_data.size() ? static_cast<int32_t>(std::min<size_t>(size_t(n), m_data.size() - m_pos)) : 0;
    }
    int pushBack(int32_t count) override
    {
        if (count < 0 || size_t(count) > m_pos)
            return 1;
        m_pos -= size_t(count);
        return 0;
    }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos { 0 };
};

struct Host {
    IDisplayList* list { nullptr };
    // The default limits in millimetres: length, then width across the page.
    float length { 297 }, width { 210 };
    // A colour page (request 0) of three inks (the halftone description, request 32), images
    // halftoned while they are read (request 43); none of them answered when unset.
    bool colour { false };
    HalftoneSet halftone {};
    // The page's quarter turns (request 11) and mirror code (request 12); -1: not answered.
    int32_t rotation { -1 }, mirror { -1 };
    // The answer of request 43 on a colour page: 1 halftones images while they are read.
    int32_t dither { 1 };
    // The zoom (request 10), the width scale mode (47), the kanji font standard (49), the pen
    // priority (29) with its pen table (15), the second default limits (14); unset: not answered.
    float zoom { 0 };
    int32_t widthScaleMode { -1 }, kanjiStandard { -1 }, penPriority { -1 };
    std::vector<PenTableEntry> pens;
    bool limitsAt { false };
    // The pixel size (request 2); 0: not answered.
    float pixelSize { 0 };
    // Whether the device turns patterns (request 51) and line attributes are taken (42); -1: not
    // answered.
    int32_t patternRotation { -1 }, lineAttributes { -1 };
    // Every request asked, in order.
    std::vector<int32_t> asked;
};

uint32_t answer(void* user, HostRequest* r, intptr_t, intptr_t)
{
    auto* h = static_cast<Host*>(user);
    h->asked.push_back(r->code);
    auto word = [r](int32_t v) {
        if (v < 0)
            return 0x1000000u;
        r->setWord(1, v);
        return 0u;
    };
    switch (r->code) {
    case 10:
        if (h->zoom == 0)
            return 0x1000000;
        r->setFloatWord(1, h->zoom), r->setFloatWord(2, h->zoom);
        return 0;
    case 14:
        if (!h->limitsAt)
            return 0x1000000;
        r->setFloatWord(1, 7), r->setFloatWord(2, 7), r->setFloatWord(3, 50), r->setFloatWord(4, 50);
        return 0;
    case 15:
        if (h->pens.empty())
            return 0x1000000;
        r->setPointer(h->pens.data());
        return 0;
    case 29:
        return word(h->penPriority);
    case 42:
        return word(h->lineAttributes);
    case 51:
        return word(h->patternRotation);
    case 47:
        return word(h->widthScaleMode);
    case 49:
        return word(h->kanjiStandard);
    case 52:
        return word(1);
    case 19:
    case 20:
        r->setWord(1, 300);
        return 0;
    case 2:
        if (h->pixelSize == 0)
            return 0x1000000;
        r->setFloatWord(1, h->pixelSize), r->setFloatWord(2, h->pixelSize);
        return 0;
    case 8:
        r->setFloatWord(1, 0), r->setFloatWord(2, 0), r->setFloatWord(3, h->length), r->setFloatWord(4, h->width);
        return 0;
    case 11:
    case 12: {
        const int32_t v = r->code == 11 ? h->rotation : h->mirror;
        if (v < 0)
            return 0x1000000;
        r->setWord(1, v);
        return 0;
    }
    case 0:
    case 32:
    case 43:
        if (!h->colour)
            return 0x1000000;
        if (r->code == 32)
            r->setPointer(&h->halftone);
        else
            r->setWord(1, r->code == 0 ? 2 : r->code == 43 ? h->dither : 1);
        return 0;
    default:
        return 0x1000000;
    }
}

uint32_t drainList(void* user) { return static_cast<Host*>(user)->list->compact() ? 0 : 0x80000; }

class QuorbHP2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(heap.created, 1);
        host.list = heap.list;
    }

    std::unique_ptr<QuorbAutomate> create(QuorbAutomate* (*factory)(const QzAutomateArgs&) = createQuorbHP2)
    {
        std::unique_ptr<QuorbAutomate> a(factory(heap.args(&input, answer, &record, &host, drainList)));
        if (a)
            a->setDisplayList(heap.list);
        return a;
    }

    // Adds the bytes and steps until they are read; a digitize request (message 104) is answered
    // with event 71, as the kernel does. Answers the messages posted.
    std::vector<int32_t> feed(QuorbAutomate& automate, const std::string& bytes)
    {
        input.add(bytes);
        std::vector<int32_t> messages;
        int idle = 0;
        for (int guard = 0; guard < 1000; ++guard) {
            const uint32_t r = automate.step();
            if (r & 0x100) {
                messages.push_back(record.code);
                if (record.code == 106) {
                    point.assign({ record.payloadWord(0), record.payloadWord(1), record.payloadWord(2) });
                    pointText = replyText();
                }
                if (record.code == 101) {
                    statusByte = record.payload()[0];
                    statusText = replyText();
                }
                if (record.code == 104)
                    automate.notify(71, 0, 0);
            }
            // Every byte read and carried out (the step after the last byte may still carry out
            // the last command), or a failed command.
            idle = (r & qzstep::kMoreInput) && input.drained() ? idle + 1 : 0;
            if (idle == 2 || (r & qzstep::kErrorMask))
                break;
        }
        return messages;
    }

    DlOption option(uint16_t number)
    {
        DlOption o {};
        EXPECT_TRUE(heap.list->lastOption(number, o)) << number;
        return o;
    }

    automatetest::ListHeap heap { 64 << 20, 32 << 20, 48 << 20 };
    Host host;
    MemoryInput input;
    QzMessageRecord record;
    // A text reply (HP-GL): its length in two bytes, then its characters.
    std::string replyText()
    {
        uint16_t n = 0;
        std::memcpy(&n, record.payload(), 2);
        return std::string(reinterpret_cast<const char*>(record.payload()) + 2, std::min<uint16_t>(n, 200));
    }

    std::vector<int32_t> point;
    int statusByte { -1 };
    std::string pointText, statusText;
};

TEST_F(QuorbHP2Test, LongMediaIsToldToTheDisplayListAndToEveryNewOne)
{
    struct Row {
        const char* name;
        float length, width;
        intptr_t expected;
    };
    // The kernel's x runs along the paper: media longer than twice its width is long.
    const Row rows[] = {
        { "A4 portrait", 297, 210, 0 },
        { "a roll three times as long as wide", 300, 100, 1 },
        { "a sheet three times as wide as long", 100, 300, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.length = row.length, host.width = row.width;
        // A value no road sends: what the automate sends replaces it.
        DlOption mark {};
        mark.words[0] = 42;
        heap.list->setOption(130, mark);
        auto automate = create();
        ASSERT_TRUE(automate);
        EXPECT_EQ(option(130).words[0], 0);
        feed(*automate, "IN;");
        EXPECT_EQ(option(130).words[0], row.expected);
        heap.list->setOption(130, mark);
        automate->setDisplayList(heap.list);
        EXPECT_EQ(option(130).words[0], row.expected);
    }
}

TEST_F(QuorbHP2Test, PlotSizeSetsTheDisplayListsPlotRectangleAndPsWithoutOneClearsIt)
{
    auto automate = create();
    ASSERT_TRUE(automate);
    // More than the 16 bytes the decoder holds back to look for a prologue.
    feed(*automate, "IN;SP1;PA0,0;PU0,0;");
    DlOption none {};
    EXPECT_FALSE(heap.list->lastOption(118, none)) << "no plot size yet";
    // 4000 by 2000 plotter units are 100 by 50 mm: 1181.1 by 590.55 pixels at 300 dpi, the
    // length along the paper. The display list takes the rectangle as it takes the media's, in
    // rows along the paper from its leading edge, then columns: first row, first column, last
    // row, last column.
    struct Row {
        const char* name;
        const char* commands;
        float rect[4];
    };
    const float a4Width = 210 / 25.4f * 300;
    const Row rows[] = {
        { "length and width", "PS4000,2000;", { 0, 0, 1181.1f, 590.55f } },
        // Larger than the media: the rectangle keeps the size the command gave.
        { "larger than the media", "PS40000,20000;", { 0, 0, 11811.0f, 5905.5f } },
        // No width: the media's extent on that axis.
        { "a length only", "PS4000;", { 0, 0, 1181.1f, a4Width } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        feed(*automate, row.commands);
        const DlOption o = option(118);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(o.values[i], row.rect[i], 0.5f) << i;
    }
    DlOption mark {};
    mark.words[0] = 42;
    heap.list->setOption(177, mark);
    feed(*automate, "PS;");
    EXPECT_EQ(option(177).words[0], 0) << "PS without a size clears the rectangle";
}

// Entering RTL on a page that no PS sized tells the host (message 160); a sized page, or escape
// % A again while in RTL, does not.
TEST_F(QuorbHP2Test, RtlOnAPageWithoutPlotSizeTellsTheHost)
{
    struct Row {
        const char* name;
        const char* data;
        long count;
    };
    const Row rows[] = {
        { "no plot size", "IN;SP1;PA0,0;PA0,0;\x1b%0A", 1 },
        { "plot size", "IN;PS4000,3000;PA0,0;\x1b%0A", 0 },
        { "twice in RTL", "IN;SP1;PA0,0;PA0,0;\x1b%0A\x1b%0A", 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto automate = create(createQuorbHP2);
        ASSERT_TRUE(automate);
        const std::vector<int32_t> messages = feed(*automate, row.data);
        EXPECT_EQ(std::count(messages.begin(), messages.end(), 160), row.count) << testing::PrintToString(messages);
    }
}

TEST_F(QuorbHP2Test, TheHostsAnswerToDigitizeRecordsThePenAndClearsTheRequest)
{
    struct Row {
        const char* name;
        QuorbAutomate* (*factory)(const QzAutomateArgs&);
        const char* commands;
        int flag; // value OD reports last: 1 when the pen was down at the digitized point
        bool text; // HP-GL answers OS and OD in text
    };
    const Row rows[] = {
        { "pen up", createQuorbHP2, "IN;PA100,100;DP;OS;OD;", 0, false },
        { "pen down", createQuorbHP2, "IN;PA100,100;PD;DP;OS;OD;", 1, false },
        { "HP-GL, pen up", createQuorbHP, "IN;PA100,100;DP;OS;OD;", 0, true },
        { "HP-GL, pen down", createQuorbHP, "IN;PA100,100;PD;DP;OS;OD;", 1, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        statusByte = -1, point.clear(), pointText.clear(), statusText.clear();
        auto automate = create(row.factory);
        ASSERT_TRUE(automate);
        const std::vector<int32_t> messages = feed(*automate, row.commands);
        ASSERT_NE(std::find(messages.begin(), messages.end(), 104), messages.end());
        // The status no longer asks for a point (bit 2): the host gave it.
        if (row.text) {
            ASSERT_FALSE(statusText.empty());
            EXPECT_EQ(std::stoi(statusText) & 4, 0) << statusText;
            const std::size_t comma = pointText.rfind(',');
            ASSERT_NE(comma, std::string::npos) << pointText;
            EXPECT_EQ(std::stoi(pointText.substr(comma + 1)), row.flag) << pointText;
        } else {
            EXPECT_EQ(statusByte & 4, 0);
            ASSERT_EQ(point.size(), 3u);
            EXPECT_EQ(point[0], row.flag);
        }
    }
}

TEST_F(QuorbHP2Test, IndexedRastersOnAThreeInkPageAreHalftonedAsTheyAreRead)
{
    host.colour = true;
    host.halftone.sharedCells = 1;
    host.halftone.outputType = 1;
    for (const HalftoneCell*& c : host.halftone.cells)
        c = &RasterProcessor::builtInCell();
    // Eight colours of three planes (the default ones, or entry 1 a light grey); two rows of 8
    // pixels, entries 1 and 6 in turn. One-bit bands of C, M and Y, not ink amounts.
    std::string rows;
    for (int y = 0; y < 2; ++y)
        rows += std::string("\x1b*b1V\xaa\x1b*b1V\x55\x1b*b1W\x55", 18);
    struct Row {
        const char* name;
        const char* palette;
        int bits; // of the image's bands
        int32_t screened;
    };
    const Row cases[] = {
        { "the default palette", "", 1, 0 },
        { "another palette", "\x1b*v200a200b200c1I", 1, 1 },
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        auto automate = create();
        ASSERT_TRUE(automate);
        EXPECT_EQ(automate->hasRasterContent(), 0);
        feed(*automate,
            "IN;SP1;PA0,0;PU0,0;" + std::string("\x1b%0A\x1b*v6W\x00\x00\x03\x08\x08\x08", 15) + row.palette
                + "\x1b*r8S\x1b*r2T\x1b*r1A\x1b*b0M" + rows + "\x1b*rC\x1b%0B");
        // Raster content once the raster processor screened rows: the default palette's index
        // bits are the planes themselves, any other palette is screened index by index.
        EXPECT_EQ(automate->hasRasterContent(), row.screened);
        struct Seen {
            int bands { 0 }, bits { 0 }, components { 0 };
        } seen;
        heap.list->visitImageBands(
            [](void* context, const DlImageBand& b) {
                auto* s = static_cast<Seen*>(context);
                if (s->bands++ == 0)
                    s->bits = b.bits, s->components = b.components;
            },
            &seen);
        ASSERT_GE(seen.bands, 1);
        EXPECT_EQ(seen.bits, row.bits);
        EXPECT_EQ(seen.components, 3);
    }
}

// Event 84 reads request 43 again: an image after it is kept in ink amounts, not halftoned.
TEST_F(QuorbHP2Test, EventEightyFourReadsTheDitheringAgain)
{
    host.colour = true;
    host.halftone.sharedCells = 1;
    host.halftone.outputType = 1;
    for (const HalftoneCell*& c : host.halftone.cells)
        c = &RasterProcessor::builtInCell();
    auto automate = create();
    ASSERT_TRUE(automate);
    feed(*automate, "IN;SP1;PA0,0;PU0,0;");
    host.dither = 0;
    EXPECT_EQ(automate->notify(84, 0, 0) & 0x400u, 0u);
    std::string rows;
    for (int y = 0; y < 2; ++y)
        rows += std::string("\x1b*b1V\xaa\x1b*b1V\x55\x1b*b1W\x55", 18);
    feed(*automate,
        std::string("\x1b%0A\x1b*v6W\x00\x00\x03\x08\x08\x08", 15) + "\x1b*r8S\x1b*r2T\x1b*r1A\x1b*b0M" + rows
            + "\x1b*rC\x1b%0B");
    int bands = 0, bits = 0;
    struct Seen {
        int* bands;
        int* bits;
    } seen { &bands, &bits };
    heap.list->visitImageBands(
        [](void* context, const DlImageBand& b) {
            auto* s = static_cast<Seen*>(context);
            if ((*s->bands)++ == 0)
                *s->bits = b.bits;
        },
        &seen);
    ASSERT_GE(bands, 1);
    EXPECT_EQ(bits, 8);
}

// The pen width (first value of "w=") and the points of the last stroke drawn, from its last move.
std::pair<float, std::string> lastPath(const std::string& elements)
{
    const size_t at = elements.rfind("path w=");
    if (at == std::string::npos)
        return { 0.0f, "" };
    const size_t end = elements.find('\n', at);
    const std::string line = elements.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return { std::stof(line.substr(7)), line.substr(line.rfind(" M ")) };
}

// Setting events read their request again in the middle of a section; the graphics layer takes
// the new answer: the pen table's widths (82), widths scaled with the zoom (87). The second
// default limits (66) do not move the plot: P1/P2 in device pixels are computed again.
TEST_F(QuorbHP2Test, SettingEventsReadTheirRequestAgain)
{
    struct Row {
        int32_t event;
        void (*change)(Host&);
        int32_t request; // asked again after the event
        float widthFactor; // the pen's width after the event over the one before
    };
    static const Row kRows[] = {
        { 66, [](Host& h) { h.limitsAt = true; }, 14, 1 },
        { 82,
            [](Host& h) {
                h.penPriority = 0;
                h.pens.assign(1000, PenTableEntry { 1.4f, 0, 0, 0, 0, 0 });
            },
            15, 4 },
        { 87, [](Host& h) { h.widthScaleMode = 1; }, 47, 2 },
        { 90, [](Host& h) { h.kanjiStandard = 2; }, 49, 1 },
        { 93, [](Host&) {}, 52, 1 },
    };
    for (auto factory : { createQuorbHP2, createQuorbHP })
        for (const Row& row : kRows) {
            SCOPED_TRACE(std::string(factory == createQuorbHP ? "HP-GL " : "HP-GL/2 ") + std::to_string(row.event));
            host = Host {};
            host.list = heap.list;
            host.zoom = 2;
            auto automate = create(factory);
            ASSERT_TRUE(automate);
            feed(*automate, "IN;SP1;PU0,0;PD1000,0,0,1000;PU;");
            automate->notify(70, 0, 0);
            const auto before = lastPath(heap.list->elementText());
            ASSERT_GT(before.first, 0.0f);
            row.change(host);
            host.asked.clear();
            EXPECT_EQ(automate->notify(row.event, 0, 0) & 0x400u, 0u);
            EXPECT_NE(std::find(host.asked.begin(), host.asked.end(), row.request), host.asked.end());
            feed(*automate, "SP1;PU0,0;PD1000,0,0,1000;PU;");
            automate->notify(70, 0, 0);
            const auto after = lastPath(heap.list->elementText());
            EXPECT_NEAR(after.first, before.first * row.widthFactor, 0.01f);
            EXPECT_EQ(after.second, before.second);
        }
}

// A new width scale reaches the lines that follow at once: the pen selected before the event is
// drawn at the new scale without being selected again. Event 87 changes the scale mode, 62 the
// zoom (the second reference pair, which mode 1 reads), 58 the pixel size (the first pair).
TEST_F(QuorbHP2Test, WidthScaleTakesEffectWithoutAPenSelection)
{
    struct Row {
        int32_t event;
        void (*setUp)(Host&);
        void (*change)(Host&);
        float widthFactor; // the line's width after the event over the one before
    };
    static const Row kRows[] = {
        { 87, [](Host&) {}, [](Host& h) { h.widthScaleMode = 1; }, 2 },
        { 62, [](Host& h) { h.widthScaleMode = 1; }, [](Host& h) { h.zoom = 4; }, 2 },
        { 58, [](Host& h) { h.pixelSize = 0.1f; }, [](Host& h) { h.pixelSize = 0.05f; }, 2 },
        // The zoom outside mode 1 leaves the width as it was.
        { 62, [](Host&) {}, [](Host& h) { h.zoom = 4; }, 1 },
    };
    // The pen's own width, also after a label drawn with a stroke width of its own.
    static const char* const kPens[] = { "SP1;", "SP1;PW0.7;", "SP1;PW0.7;LBAB\x03;" };
    for (auto factory : { createQuorbHP2, createQuorbHP })
        for (const Row& row : kRows)
            for (const char* pen : kPens) {
                const bool hpgl = factory == createQuorbHP;
                // HP-GL has no PW.
                if (hpgl && std::string(pen) != "SP1;")
                    continue;
                SCOPED_TRACE(std::string(hpgl ? "HP-GL " : "HP-GL/2 ") + std::to_string(row.event) + " " + pen);
                host = Host {};
                host.list = heap.list;
                host.zoom = 2;
                row.setUp(host);
                auto automate = create(factory);
                ASSERT_TRUE(automate);
                // The scale mode the host starts with is read at its event.
                feed(*automate, "IN;");
                automate->notify(87, 0, 0);
                feed(*automate, std::string(pen) + "PU0,0;PD1000,0,0,1000;PU;");
                automate->notify(70, 0, 0);
                const auto before = lastPath(heap.list->elementText());
                ASSERT_GT(before.first, 0.0f);
                row.change(host);
                EXPECT_EQ(automate->notify(row.event, 0, 0) & 0x400u, 0u);
                feed(*automate, "PU0,0;PD1000,0,0,1000;PU;");
                automate->notify(70, 0, 0);
                const auto after = lastPath(heap.list->elementText());
                EXPECT_NEAR(after.first, before.first * row.widthFactor, 0.01f);
            }
}

// The dithering (84) and palette mode (89) events reach the kernel of HP-GL/2 only; a setting
// event of both (pattern rotation 92, fusion 78) reaches either kernel. A started automate asks the event's
// request again when it passes the event on.
TEST_F(QuorbHP2Test, EachAutomatePassesItsOwnSettingEvents)
{
    struct Row {
        const char* name;
        QuorbAutomate* (*factory)(const QzAutomateArgs&);
        int32_t event;
        int32_t request;
        bool passed;
    };
    static const Row kRows[] = {
        { "HP-GL/2 dithering", createQuorbHP2, 84, 43, true },
        { "HP-GL/2 palette mode", createQuorbHP2, 89, 48, true },
        { "HP-GL/2 pattern rotation", createQuorbHP2, 92, 51, true },
        { "HP-GL dithering", createQuorbHP, 84, 43, false },
        { "HP-GL palette mode", createQuorbHP, 89, 48, false },
        { "HP-GL pattern rotation", createQuorbHP, 92, 51, true },
        { "HP-GL/2 fusion", createQuorbHP2, 78, 35, true },
        { "HP-GL fusion", createQuorbHP, 78, 35, true },
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        host = Host {};
        host.list = heap.list;
        auto automate = create(row.factory);
        ASSERT_TRUE(automate);
        feed(*automate, "IN;SP1;PU0,0;PD1000,0;PU;");
        host.asked.clear();
        automate->notify(row.event, 0, 0);
        EXPECT_EQ(std::count(host.asked.begin(), host.asked.end(), row.request) > 0, row.passed);
        automate->notify(70, 0, 0);
    }
}

// The host's pattern-rotation setting goes to the display list (operation 143) when the section
// starts and again at event 92, in both automates.
TEST_F(QuorbHP2Test, ThePatternRotationSettingGoesToTheDisplayList)
{
    for (auto factory : { createQuorbHP2, createQuorbHP }) {
        SCOPED_TRACE(factory == createQuorbHP ? "HP-GL" : "HP-GL/2");
        host = Host {};
        host.list = heap.list;
        host.patternRotation = 1;
        DlOption mark {};
        mark.words[0] = 42;
        heap.list->setOption(143, mark);
        auto automate = create(factory);
        ASSERT_TRUE(automate);
        feed(*automate, "IN;SP1;PU0,0;PU0,0;");
        EXPECT_EQ(option(143).words[0], 1);
        host.patternRotation = 0;
        automate->notify(92, 0, 0);
        EXPECT_EQ(option(143).words[0], 0);
        automate->notify(70, 0, 0);
    }
}

// A symbol is drawn with round ends and no joins; then a selected pen wider than 0.5 mm gets
// LA's ends and joins back. While the graphics layer draws from the host's pen table, the
// table's width decides: pen 1 is its first entry (a table of 999 pens).
TEST_F(QuorbHP2Test, SymbolsGiveWidePensTheirEndsAgainByTheHostsPenTable)
{
    struct Row {
        const char* name;
        float first, others; // widths of the table's first entry and of the others
        int32_t end, join; // the last ends and joins the display list got
    };
    const Row rows[] = {
        { "pen 1 wide in the table", 1.4f, 0.3f, 2, 3 },
        { "pen 1 thin in the table", 0.3f, 1.4f, 4, 6 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host = Host {};
        host.list = heap.list;
        host.penPriority = 0;
        host.lineAttributes = 1;
        host.pens.assign(1000, PenTableEntry { row.others, 0, 0, 0, 0, 0 });
        host.pens[0].width = row.first;
        auto automate = create();
        ASSERT_TRUE(automate);
        feed(*automate, "IN;LA1,2,2,3;SP1;SMA;PA100,100;PU;PU;");
        EXPECT_EQ(option(112).words[0], row.end);
        EXPECT_EQ(option(128).words[0], row.join);
        automate->notify(70, 0, 0);
    }
}

// Where a drawn L lands on the page as a person sees it: plotter (0, 0), (1000, 0) and (0, 1000)
// of the path, in display-list (row, column) points, as fractions of the page and directions.
struct PageL {
    float originColumn, originRow; // 0 left or top, 1 right or bottom
    int xColumn, xRow; // direction of plotter x: column +1 right, row +1 down
    int yColumn, yRow; // direction of plotter y
};

// The points of the last stroke drawn (a move and the lines from it) in display-list order.
std::vector<std::pair<float, float>> lastStroke(const std::string& elements)
{
    std::vector<std::pair<float, float>> last, stroke;
    auto end = [&] {
        if (stroke.size() > 1)
            last = stroke;
        stroke.clear();
    };
    std::istringstream lines(elements);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("path", 0) != 0)
            continue;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            if (w != "M" && w != "D")
                continue;
            std::string xy;
            words >> xy;
            const size_t comma = xy.find(',');
            if (w == "M")
                end();
            stroke.emplace_back(std::stof(xy.substr(0, comma)), std::stof(xy.substr(comma + 1)));
        }
        end();
    }
    return last;
}

void expectL(const std::vector<std::pair<float, float>>& points, const PageL& l, float columns, float rows, float step)
{
    ASSERT_EQ(points.size(), 3u) << ::testing::PrintToString(points);
    const float row0 = l.originRow * rows, column0 = l.originColumn * columns;
    EXPECT_NEAR(points[0].first, row0, 1.0f);
    EXPECT_NEAR(points[0].second, column0, 1.0f);
    EXPECT_NEAR(points[1].first, row0 + step * float(l.xRow), 1.0f);
    EXPECT_NEAR(points[1].second, column0 + step * float(l.xColumn), 1.0f);
    EXPECT_NEAR(points[2].first, row0 + step * float(l.yRow), 1.0f);
    EXPECT_NEAR(points[2].second, column0 + step * float(l.yColumn), 1.0f);
}

// The host's page rotation and mirror turn the plot and its origin corner: the plot stays on
// the page. A4 at 300 dpi; 1000 plotter units are 295.3 pixels.
struct TurnCase {
    int32_t rotation, mirror;
    PageL l;
};
constexpr TurnCase kTurns[] = {
    // Plotter x along the paper from its leading edge (rows), y across it (columns).
    { 0, 0, { 0, 0, 0, 1, 1, 0 } },
    { 0, 63, { 0, 1, 0, -1, 1, 0 } },
    { 0, 960, { 1, 1, 0, -1, -1, 0 } },
    { 0, 0xFC00, { 1, 0, 0, 1, -1, 0 } },
    { 1, 0, { 0, 1, 1, 0, 0, -1 } },
    { 1, 63, { 0, 0, 1, 0, 0, 1 } },
    { 1, 960, { 1, 0, -1, 0, 0, 1 } },
    { 1, 0xFC00, { 1, 1, -1, 0, 0, -1 } },
    { 2, 0, { 1, 1, 0, -1, -1, 0 } },
    { 2, 63, { 1, 0, 0, 1, -1, 0 } },
    { 2, 960, { 0, 0, 0, 1, 1, 0 } },
    { 2, 0xFC00, { 0, 1, 0, -1, 1, 0 } },
    { 3, 0, { 1, 0, -1, 0, 0, 1 } },
    { 3, 63, { 1, 1, -1, 0, 0, -1 } },
    { 3, 960, { 0, 1, 1, 0, 0, -1 } },
    { 3, 0xFC00, { 0, 0, 1, 0, 0, 1 } },
    // Another mirror code is none; the rotation counts in quarter turns modulo 4.
    { 5, 17, { 0, 1, 1, 0, 0, -1 } },
};
constexpr float kA4Columns = 210 / 25.4f * 300, kA4Rows = 297 / 25.4f * 300, kStep = 1000 * 0.025f / 25.4f * 300;

TEST_F(QuorbHP2Test, TheHostsPageRotationAndMirrorPlaceThePlot)
{
    for (auto factory : { createQuorbHP2, createQuorbHP })
        for (const TurnCase& c : kTurns) {
            SCOPED_TRACE(std::string(factory == createQuorbHP ? "HP-GL " : "HP-GL/2 ") + std::to_string(c.rotation)
                + " " + std::to_string(c.mirror));
            host.rotation = c.rotation, host.mirror = c.mirror;
            auto automate = create(factory);
            ASSERT_TRUE(automate);
            feed(*automate, "IN;SP1;PU0,0;PD1000,0,0,1000;PU;");
            automate->notify(70, 0, 0);
            expectL(lastStroke(heap.list->elementText()), c.l, kA4Columns, kA4Rows, kStep);
        }
}

// Events 63 and 64 read the two settings again; the next lines follow them.
TEST_F(QuorbHP2Test, EventsReadTheRotationAndMirrorAgain)
{
    host.rotation = 0, host.mirror = 0;
    auto automate = create();
    ASSERT_TRUE(automate);
    feed(*automate, "IN;SP1;PU0,0;PU0,0;");
    host.rotation = 1;
    automate->notify(63, 0, 0);
    feed(*automate, "PU0,0;PD1000,0,0,1000;PU;");
    automate->notify(70, 0, 0);
    expectL(lastStroke(heap.list->elementText()), kTurns[4].l, kA4Columns, kA4Rows, kStep);
    host.mirror = 63;
    automate->notify(64, 0, 0);
    feed(*automate, "PU0,0;PD1000,0,0,1000;PU;");
    automate->notify(70, 0, 0);
    expectL(lastStroke(heap.list->elementText()), kTurns[5].l, kA4Columns, kA4Rows, kStep);
}

} // namespace
