// The front-end frame: parameter lists, output messages, the automate's host requests and memory.
#include "framework/CBA_BaseComponent.h"
#include "frontend/Decoder.h"
#include "frontend/ParameterList.h"
#include "frontend/QuorbAutomate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TEST(ParameterList, GettersConvertAsTheTypeAllows)
{
    ParameterList list;
    // 99 is a marker: a getter that finds no value must leave the caller's variable alone.
    int32_t i = 99;
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.typeAt(0), ' ');
    EXPECT_EQ(list.getInt(0, i), ParameterList::kMissing);
    EXPECT_EQ(i, 99);

    // The order of these calls fixes the indexes 0 to 6 that the table below refers to; index 7 is
    // the first one past the end.
    list.addFloat(2.5f);
    list.addFloat(-2.5f);
    list.addFloat(-2.7f);
    list.addInt(-3);
    list.addUnsigned(4294967295u);
    list.addDefault();
    list.addChar('x');
    struct Row {
        uint16_t index;
        const char* getter;
        uint32_t status;
        double value;
    };
    // getInt rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3, while the truncating
    // getters cut -2.7 to -2, which reads as 4294967294 when unsigned. The unsigned 4294967295
    // comes back from getInt as -1 with the same bits, and from getFloat as 4294967296, the
    // nearest float. Defaults and characters are no numbers and give kWrongType.
    const Row rows[] = {
        { 0, "int", 0, 3 },
        { 1, "int", 0, -3 },
        { 2, "trunc", 0, -2 },
        { 3, "float", 0, -3.0 },
        { 4, "int", 0, -1 },
        { 4, "float", 0, 4294967296.0 },
        { 2, "utrunc", 0, 4294967294.0 },
        { 5, "int", ParameterList::kWrongType, 0 },
        { 6, "float", ParameterList::kWrongType, 0 },
        { 7, "int", ParameterList::kMissing, 0 },
    };
    for (const Row& r : rows) {
        int32_t iv = 0;
        float fv = 0;
        uint32_t uv = 0;
        uint32_t s = 0;
        // Held as double because it represents every int32_t, uint32_t and float exactly, so one
        // comparison serves all getters.
        double got = 0;
        if (!std::strcmp(r.getter, "int"))
            s = list.getInt(r.index, iv), got = iv;
        else if (!std::strcmp(r.getter, "trunc"))
            s = list.getIntTruncated(r.index, iv), got = iv;
        else if (!std::strcmp(r.getter, "float"))
            s = list.getFloat(r.index, fv), got = fv;
        else
            s = list.getUnsignedTruncated(r.index, uv), got = uv;
        EXPECT_EQ(s, r.status) << r.index << " " << r.getter;
        // The value column means something only for a successful call; the failing rows carry a
        // filler 0.
        if (s == 0) {
            EXPECT_EQ(got, r.value) << r.index << " " << r.getter;
        }
    }
    EXPECT_EQ(list.typeAt(5), 'D');
    char c = 0;
    EXPECT_EQ(list.getChar(6, c), 0u);
    EXPECT_EQ(c, 'x');
}

TEST(ParameterList, SecondBlockAndStrings)
{
    ParameterList list;
    // A hundred integers occupy the indexes 0 to 99, so the string lands at 100 and the character
    // at 101.
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(list.addInt(n), 0u);
    TokenBuffer text;
    text.assign("label");
    ASSERT_EQ(list.addString(text), 0u);
    ASSERT_EQ(list.addChar('z'), 0u);
    EXPECT_EQ(list.count(), 102);
    TokenBuffer out;
    ASSERT_EQ(list.getString(100, out), 0u);
    EXPECT_EQ(std::string(out.text(), out.length()), "label");
    // An integer is not turned into text: the string getter accepts string entries only, at least
    // as far as numbers go.
    EXPECT_EQ(list.getString(99, out), ParameterList::kWrongType);
    char c = 0;
    EXPECT_EQ(list.getChar(101, c), 0u);
    EXPECT_EQ(c, 'z');
    // Clearing also puts command back to -1, so a list can be used again for the next command
    // without a stale one.
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.command, -1);
    EXPECT_EQ(std::string(out.text(), out.length()), "label"); // the copy handed out stays
}

// Values past the first block and values of other types are read back as the first block's;
// the quick float goes to the block with room as addFloat does.
TEST(ParameterList, FloatsInEveryBlockAndOfEveryType)
{
    ParameterList list;
    // Mixes three ways of adding by index: 3, 10, 17 and so on are negative integers, other odd
    // indexes use addFloat and other even ones addFloatQuick. Index 3 thus reads back as -3, index
    // 4 as 4.5 and index 5 as 5.5. The half is exact in a float, which allows plain equality.
    for (int n = 0; n < 250; ++n) {
        const float v = float(n) + 0.5f;
        ASSERT_EQ(n % 7 == 3 ? list.addInt(-n) : (n % 2 ? list.addFloat(v) : list.addFloatQuick(v)), 0u);
    }
    ASSERT_EQ(list.addDefault(), 0u);
    EXPECT_EQ(list.count(), 251);
    for (uint16_t n = 0; n < 250; ++n) {
        float v = -1;
        ASSERT_EQ(list.getFloat(n, v), 0u) << n;
        EXPECT_EQ(v, n % 7 == 3 ? -float(n) : float(n) + 0.5f) << n;
    }
    // One marker for all three failing reads: neither a wrong type nor an index at or far beyond
    // the end may write to it.
    float v = 42;
    EXPECT_EQ(list.getFloat(250, v), ParameterList::kWrongType);
    EXPECT_EQ(list.getFloat(251, v), ParameterList::kMissing);
    EXPECT_EQ(list.getFloat(400, v), ParameterList::kMissing);
    EXPECT_EQ(v, 42);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.getFloat(0, v), ParameterList::kMissing);
    // The quick form is tried as the very first entry after a clear, where it has to set up
    // position and count by itself just as it does later on.
    ASSERT_EQ(list.addFloatQuick(3.25f), 0u);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.getFloat(0, v), 0u);
    EXPECT_EQ(v, 3.25f);
    EXPECT_EQ(list.getFloat(1, v), ParameterList::kMissing);
}

TEST(OutputMessage, PostsFillTheRecord)
{
    QzMessageRecord record;
    // The message writes straight into the caller's record and posts nothing by itself; each check
    // below reads what the latest call left there, so the order of calls and checks matters.
    OutputMessage m(&record);
    EXPECT_EQ(record.documentInfo.value[0], 1);
    // The number is stored in the status field and again in the first payload word.
    EXPECT_EQ(m.postIntTwice(7), 0x100u);
    EXPECT_EQ(record.code, 157);
    EXPECT_EQ(record.status, 7);
    EXPECT_EQ(record.payloadWord(0), 7);
    EXPECT_EQ(m.postPenSelect(1), 0x100u);
    EXPECT_EQ(record.code, 102);
    EXPECT_EQ(record.status, 1);
    // Limits are cut towards zero: 1.9 gives 1 and -1.9 gives -1, where rounding would give 2 and
    // -2.
    EXPECT_EQ(m.postHardClipLimits(1.9f, -1.9f, 0.0f, 3.0f), 0x100u);
    EXPECT_EQ(record.payloadWord(0), 1);
    EXPECT_EQ(record.payloadWord(1), -1);
    EXPECT_EQ(m.postOrientation(2, 63), 0x100u);
    // Orientation packs two 16-bit numbers into the payload instead of one per 32-bit word, hence
    // the copy into halves.
    int16_t halves[2] {};
    std::memcpy(halves, record.payload(), sizeof halves);
    EXPECT_EQ(halves[0], 2);
    EXPECT_EQ(halves[1], 63);
    // A denial answers with another status than the 0x100 of the posts above.
    EXPECT_EQ(m.postDisplayListDenied(), 0x2000u);
    EXPECT_EQ(record.code, 171);

    struct Row {
        int32_t photometric, a, b, kind;
    };
    // With a first argument of 2, two equal depths of 8 give kind 4, but 8 and 16 give 3. The
    // fourth and fifth arguments are stored as they are, while the sixth is stored plus one, so 5
    // becomes 6. The 15-character name is cut to 10.
    for (const Row& r : { Row { 2, 8, 8, 4 }, Row { 2, 8, 16, 3 }, Row { 3, 1, 1, 2 }, Row { 0, 8, 8, 0 } }) {
        m.setImageInfo(r.photometric, r.a, r.b, 9, 0, 5, "fifteen-chars!!", "b");
        EXPECT_EQ(record.documentInfo.value[0], r.kind);
        EXPECT_EQ(record.documentInfo.value[1], 9);
        EXPECT_EQ(record.documentInfo.value[2], 0);
        EXPECT_EQ(record.documentInfo.value[3], 6);
        EXPECT_STREQ(record.documentInfo.text[0], "fifteen-ch");
    }
    TokenBuffer text;
    text.assign("reply");
    m.setReplyText(2, text);
    // A reply item holds its length as a 16-bit number at byte 4 and the terminated text from byte
    // 6.
    uint16_t n = 0;
    std::memcpy(&n, record.items[2] + 4, 2);
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.items[2] + 6), "reply");
}

// An automate whose host answers from a table and counts drains.
struct TestHost {
    // The members up to emulation are the values sent for requests 0, 10 and 37; a test changes
    // them between calls to steer the next answer.
    int32_t colourMode { 2 };
    float scaling[2] { 1, 1 };
    int drains { 0 };
    int emulation { 0 }; // 0: not answered
    bool refuse { false }; // the named requests below: not answered
    // Extra arguments of the latest request answered word by word. -1 marks that none has arrived,
    // since the requests tested send 0 or more.
    intptr_t first { -1 }, second { -1 };
};

// Requests answered word by word: word n holds code * 100 + n (request 14: floats n + 0.5;
// request 7: three values after the count).
bool answerWords(TestHost& h, HostRequest* r, intptr_t first, intptr_t second)
{
    // Only these codes get patterned words; for others the function returns before touching the
    // host's fields, and answer() decides.
    static const int32_t kCodes[] = { 7, 9, 14, 16, 18, 27, 28, 38, 44, 45, 47, 48, 49, 50, 51, 54, 172, 174 };
    if (std::find(std::begin(kCodes), std::end(kCodes), r->code) == std::end(kCodes))
        return false;
    h.first = first, h.second = second;
    // Word 2 of request 18 becomes 1802, so a value tells both the request and the word it was
    // copied from. The loop goes up to 22 because the text layout, at 88 bytes, takes that many
    // words.
    for (int n = 1; n <= 22; ++n)
        r->code == 14 ? r->setFloatWord(n, float(n) + 0.5f) : r->setWord(n, r->code * 100 + n);
    // Must follow the general fill, which would put 701 where the count belongs. The values are 16
    // bits wide and lie side by side from byte 8 of the answer area.
    if (r->code == 7) {
        r->setWord(1, 3);
        const uint16_t values[3] = { 11, 12, 13 };
        std::memcpy(r->answer + 8, values, sizeof values);
    }
    return true;
}

uint32_t answer(void* user, HostRequest* r, intptr_t first, intptr_t second)
{
    auto* h = static_cast<TestHost*>(user);
    // The words are written even when the request is then refused, so an accessor that copied them
    // without looking at the status would be caught.
    if (answerWords(*h, r, first, second))
        return h->refuse ? 0x1000000 : 0;
    switch (r->code) {
    case 0:
        r->setWord(1, h->colourMode);
        return 0;
    case 10:
        r->setFloatWord(1, h->scaling[0]), r->setFloatWord(2, h->scaling[1]);
        return 0;
    case 37:
        // Returns without writing a word, which leaves the automate to supply its own level.
        if (!h->emulation)
            return 0x1000000;
        r->setWord(1, h->emulation);
        return 0;
    default:
        return 0x1000000; // nothing written, as the kernel does for request 55
    }
}

uint32_t drain(void* user)
{
    ++static_cast<TestHost*>(user)->drains;
    return 0;
}

// The smallest concrete automate: its requests go to answer() and its drains to drain(). Both
// constructors hand over the host's address as the user pointer, which those two functions cast
// back to TestHost, so no other type may be passed there.
class StepAutomate final : public QuorbAutomate {
public:
    StepAutomate(TestHost& host, PtrOf<IMemoryManager> mm, QzMessageRecord& record)
        : QuorbAutomate(nullptr, std::move(mm), answer, &record, &host, drain)
    {
    }
    StepAutomate(TestHost& host, QzSeekableInputStream& file, QzMessageRecord& record)
        : QuorbAutomate(file, PtrOf<IMemoryManager>(), answer, &record, &host, drain)
    {
    }
    // Reports 0x100 on exactly the step numbered stopAt. The test is for equality, so stopAt has
    // to be set above the steps already made or the run will not be ended by it.
    uint32_t step() override { return ++steps == stopAt ? 0x100 : 0; }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 0x400; }
    int steps { 0 };
    int stopAt { 1000 };
};

// A memory manager that refuses everything.
class NoMemory final : public CBA_BaseComponent, public IMemoryManager {
public:
    // Registered under the interface's own identifier, so a query for IMemoryManager finds this
    // object.
    NoMemory() { RegisterInterface(IMemoryManager::iid(), static_cast<IMemoryManager*>(this), "IMemoryManager"); }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    // Both overloads count into the same field, so asked is the total whichever one the automate
    // uses.
    void* allocate(int, int32_t) override { return ++asked, nullptr; }
    void* allocate(int32_t) override { return ++asked, nullptr; }
    void deallocate(int, void*) override { }
    void deallocate(void*) override { }
    int32_t getAvailableSize(int) override { return 0; }
    int32_t getAvailableSize() override { return 0; }
    int asked { 0 };
};

TEST(QuorbAutomate, RequestsReadAClearedAnswerArea)
{
    TestHost host;
    QzMessageRecord record;
    // The raw pointer is kept to read the counter later. It stays valid because the automate holds
    // the reference through its counted pointer.
    auto* mm = new NoMemory;
    StepAutomate a(host, PtrOf<IMemoryManager>(static_cast<IMemoryManager*>(mm)), record);
    int32_t v = 0;
    EXPECT_EQ(a.getColourMode(v), 0u);
    EXPECT_EQ(v, 2);
    // Request 55 is not answered: the caller reads zero, not the 2 the request before left.
    v = -1;
    EXPECT_EQ(a.getValue55(v), 0x1000000u);
    EXPECT_EQ(v, 0);

    float x = 0, y = 0;
    // One zero factor is enough to reject the pair: the valid 5 is dropped too, both become 1, and
    // the status tells the caller.
    host.scaling[0] = 0, host.scaling[1] = 5;
    EXPECT_EQ(a.getScaling(x, y), 0x40000u);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    // Without an answer the level falls back to 12, yet the refusal is still reported as the
    // status.
    EXPECT_EQ(a.getEmulationLevel(v), 0x1000000u);
    EXPECT_EQ(v, 12);
    host.emulation = 13;
    a.getEmulationLevel(v);
    EXPECT_EQ(v, 13);
    void* p = &host;
    // A new automate gives back null in place of the pointer passed in.
    a.exchangePointer(p);
    EXPECT_EQ(p, nullptr);

    // One drain and one retry per allocation.
    EXPECT_EQ(a.allocate(16), nullptr);
    EXPECT_EQ(host.drains, 1);
    EXPECT_EQ(mm->asked, 2);
}

// Each named request sends its code and extra arguments and copies its words only when
// answered (the text layout whatever the status).
TEST(QuorbAutomate, NamedRequestsCopyTheirWords)
{
    using Values = std::vector<double>;
    // Each row names the code and extra arguments the host should see, a call that makes the
    // request, and the values expected if it is answered. The lambdas capture nothing, so they
    // convert to plain function pointers; each fills its variables with a marker first and returns
    // them as doubles, whatever their type.
    struct Row {
        int32_t code;
        intptr_t first, second;
        Values (*ask)(QuorbAutomate& a, uint32_t& status);
        Values answered;
    };
    auto words = [](std::initializer_list<int32_t> v) { return Values(v.begin(), v.end()); };
    const Row rows[] = {
        { 7, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                // Starts with one entry to show that the answer is appended to the list and does
                // not replace it.
                std::vector<uint16_t> list { 9 };
                s = a.getValueList(list);
                return Values(list.begin(), list.end());
            },
            { 9, 11, 12, 13 } },
        { 9, 5, 6,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t x = -1, y = -1;
                s = a.getPair(x, y, 5, 6);
                return Values { double(x), double(y) };
            },
            words({ 901, 902 }) },
        { 14, 7, 8,
            [](QuorbAutomate& a, uint32_t& s) {
                float l[4] = { -1, -1, -1, -1 };
                s = a.getDefaultLimitsAt(l, 7, 8);
                return Values(l, l + 4);
            },
            { 1.5, 2.5, 3.5, 4.5 } },
        { 16, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                // Only the low byte of the word is kept: 1601 is 6 * 256 + 65, so 65 is expected.
                // The marker is 255 here because a uint8_t cannot hold -1.
                uint8_t m = 255;
                s = a.getMergeMode(m);
                return Values { double(m) };
            },
            { (1601 & 0xFF) } },
        { 18, 3, 4,
            [](QuorbAutomate& a, uint32_t& s) {
                // The pair comes from words 2 and 3; word 1, which would be 1801, is passed over.
                int32_t r[2] = { -1, -1 };
                s = a.getPair18(r, 3, 4);
                return Values(r, r + 2);
            },
            words({ 1802, 1803 }) },
        { 28, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t l[9];
                // An initialiser of { -1 } would set the first element only and leave the others
                // at zero, so the markers are filled in by a call.
                std::fill(std::begin(l), std::end(l), -1);
                s = a.getAsciiLayout(l);
                return Values(l, l + 9);
            },
            words({ 2801, 2802, 2803, 2804, 2805, 2806, 2807, 2808, 2809 }) },
        { 38, 1, 2,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getValue38(v, 1, 2);
                return Values { double(v) };
            },
            words({ 3801 }) },
        { 44, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getPhotometricInterpretation(v);
                return Values { double(v) };
            },
            words({ 4401 }) },
        { 45, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getSupportOrientation(v);
                return Values { double(v) };
            },
            words({ 4501 }) },
        { 47, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getValue47(v);
                return Values { double(v) };
            },
            words({ 4701 }) },
        { 48, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getSharedPalette(v);
                return Values { double(v) };
            },
            words({ 4801 }) },
        { 49, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getKanjiFontStandard(v);
                return Values { double(v) };
            },
            words({ 4901 }) },
        { 50, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getFont3IsJapanese(v);
                return Values { double(v) };
            },
            words({ 5001 }) },
        { 51, 0, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getPatternRotationSupported(v);
                return Values { double(v) };
            },
            words({ 5101 }) },
        { 172, 1024, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                // The caller gives no extra argument; the 1024 in this row, as in the next, is
                // added by the accessor itself.
                int32_t v = -1;
                s = a.getReversePageOrder(v);
                return Values { double(v) };
            },
            words({ 17201 }) },
        { 174, 1024, 0,
            [](QuorbAutomate& a, uint32_t& s) {
                int32_t v = -1;
                s = a.getDwfRenderFlag(v);
                return Values { double(v) };
            },
            words({ 17401 }) },
    };
    TestHost host;
    QzMessageRecord record;
    StepAutomate a(host, PtrOf<IMemoryManager>(static_cast<IMemoryManager*>(new NoMemory)), record);
    // The same automate serves both rounds. In the refused round the host still writes its words,
    // so only the status can keep them from the caller.
    for (bool refuse : { false, true }) {
        host.refuse = refuse;
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "request " << row.code << (refuse ? " refused" : ""));
            // Reset before each row, so arguments left by the row before cannot satisfy the
            // checks.
            host.first = host.second = -1;
            // A value no request answers with, so a row whose status was not assigned fails.
            uint32_t status = 99;
            const Values got = row.ask(a, status);
            EXPECT_EQ(status, refuse ? 0x1000000u : 0u);
            EXPECT_EQ(host.first, row.first);
            EXPECT_EQ(host.second, row.second);
            // Refused: the caller's values as they were (the list keeps its first entry).
            const Values kept = row.code == 7 ? Values { 9 } : Values(row.answered.size(), row.code == 16 ? 255 : -1);
            EXPECT_EQ(got, refuse ? kept : row.answered);
        }
        // The text layout: 88 bytes of the answer area, also when the request is refused.
        uint8_t layout[QuorbAutomate::kTextLayoutBytes] {};
        EXPECT_EQ(a.getTextLayout(layout), refuse ? 0x1000000u : 0u);
        int32_t last = 0;
        // Byte 84 is where word 22 starts, as word 1 is at byte 0: 54 * 100 + 22 = 5422. The
        // layout is zeroed anew in each round, so the refused round cannot pass on leftovers.
        std::memcpy(&last, layout + 84, 4);
        EXPECT_EQ(last, 5422);
    }
}

TEST(QuorbAutomate, RunStepsCountsSteps)
{
    TestHost host;
    QzMessageRecord record;
    StepAutomate a(host, PtrOf<IMemoryManager>(), record);
    // The argument is an upper limit on the steps, reached here with status 0 because stopAt is
    // far away.
    EXPECT_EQ(a.runSteps(1), 0u);
    EXPECT_EQ(a.steps, 1);
    a.stopAt = 5;
    // Continues from the one step already made, so four more lead to step 5 and its 0x100.
    EXPECT_EQ(a.runSteps(0), 0x100u); // 0 runs like run
    EXPECT_EQ(a.steps, 5);
    void* none = nullptr;
    a.deallocate(none); // nothing to free: no memory manager needed
    void* some = &host;
    // With no memory manager set the call throws before anything is freed, which is why the
    // address of a local object can be used here.
    EXPECT_THROW(a.deallocate(some), CBA_NullObject);
}

// A file that holds nothing: only its identity matters here.
class EmptyFile final : public QzSeekableInputStream {
public:
    // The answers are constants and no position is kept; getByte leaves its argument unwritten and
    // seek gives a status that the decoder test below lists among the error classes.
    int getByte(uint8_t&) override { return 1; }
    int32_t available(int32_t) override { return -1; }
    int pushBack(int32_t) override { return 1; }
    uint32_t seek(int64_t, int) override { return 0x40000; }
    int64_t tell() override { return 0; }
    const uint8_t* bufferPosition() override { return nullptr; }
    void skip(int32_t) override { }
    void setSeekListener(SeekListener*) override { }
};

// The file form reads the file and has no block list; the block-list form has no file.
TEST(QuorbAutomate, InputStreamsOfTheTwoForms)
{
    TestHost host;
    QzMessageRecord record;
    EmptyFile file;
    // The file is passed by reference, and the accessors return that same address, not a copy.
    StepAutomate fromFile(host, file, record);
    EXPECT_EQ(fromFile.fileInputStream(), &file);
    EXPECT_EQ(fromFile.inputStream(), &file);
    StepAutomate fromBlocks(host, PtrOf<IMemoryManager>(), record);
    // Both accessors answer null when neither a file nor a block list was given, so a caller has
    // to check before reading.
    EXPECT_EQ(fromBlocks.fileInputStream(), nullptr);
    EXPECT_EQ(fromBlocks.inputStream(), nullptr);
}

// A decoder that has read `bytes` bytes of its command and then meets `result`.
class CountingDecoder final : public Decoder {
public:
    uint32_t decode() override { return 1; }
    uint32_t finish() override { return 0; }
    uint32_t restart() override { return 0; }
    // Sets the protected byte count and runs the base class's error handling, which may change
    // result and calls errorPosition() when it sees an error class.
    uint32_t report(uint32_t bytes, uint32_t& result)
    {
        m_bytesSinceCommand = bytes;
        return reportError(result);
    }
    void keep(uint32_t bytes, uint32_t result)
    {
        m_bytesSinceCommand = bytes;
        resetCountUnlessError(result);
    }
    // Collects the reported counts, so a test can tell one report from none or several.
    void errorPosition(int32_t bytes) override { positions.push_back(bytes); }
    std::vector<int32_t> positions;
};

// An error class reports the bytes of the failed command and starts the count again; any other
// result leaves both. The count restarts after a command unless it failed.
TEST(Decoder, ErrorsReportTheFailedCommandsBytes)
{
    struct Row {
        uint32_t result;
        uint32_t reported, after, keptCount;
    };
    // An error class comes back with 0x100 added, as 0x10000 becomes 0x10100. 0x200000, the token
    // buffer's overflow status, is not one of them: nothing is reported and the result stays as it
    // was.
    const Row rows[] = {
        { 0x10000, 1, 0x10100, 7 },
        { 0x20000, 1, 0x20100, 7 },
        { 0x40000, 1, 0x40100, 7 },
        { 0x800000, 1, 0x800100, 7 },
        { 0x400000, 1, 0x400100, 7 },
        { 0x200000, 0, 0x200000, 0 },
        { 0x100, 0, 0x100, 0 },
        { 0x1, 0, 0x1, 0 },
        { 0, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.result);
        // A new decoder for each row, since positions accumulates and would carry earlier reports
        // along.
        CountingDecoder d;
        Decoder& base = d;
        EXPECT_EQ(base.ready(), 1u);
        // A copy, because the call changes it in place while the original value is needed again
        // for keep().
        uint32_t result = row.result;
        EXPECT_EQ(d.report(7, result), row.reported);
        EXPECT_EQ(result, row.after);
        EXPECT_EQ(d.positions, row.reported ? std::vector<int32_t> { 7 } : std::vector<int32_t> {});
        // A reported error has set the count to 0; otherwise the 7 bytes are still there.
        EXPECT_EQ(d.bytesSinceCommand(), row.reported ? 0u : 7u);
        // Sets the count to 7 again first, as the report may have cleared it. Here the roles are
        // reversed: an error keeps the 7 and any other result clears it.
        d.keep(7, row.result);
        EXPECT_EQ(d.bytesSinceCommand(), row.keptCount);
    }
}

TEST(FloatPoint, AnglesAndTransforms)
{
    // The zero vector has no direction and is given the angle 0. The other two show a signed
    // range: the negative x axis is at pi, the negative y axis at -pi/2 and not 3*pi/2.
    EXPECT_EQ(fp::angle({ 0, 0 }), 0.0f);
    EXPECT_FLOAT_EQ(fp::angle({ -1, 0 }), float(M_PI));
    EXPECT_FLOAT_EQ(fp::angle({ 0, -1 }), float(-M_PI / 2));
    // The six numbers are two rows of three, the third being the shift: x = 1*1 + 2*2 + 3 = 8 and
    // y = 4*1 + 5*2 + 6 = 20.
    const FloatPoint t = fp::transform({ 1, 2 }, AffinMatrix { 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(t.x, 8.0f);
    EXPECT_EQ(t.y, 20.0f);
    // A NaN is unequal to itself, so a point with one is not equal even to an identical point.
    EXPECT_FALSE(fp::equals({ NAN, 0 }, { NAN, 0 }));
    // Component-wise and scalar arithmetic, new points and in place.
    const FloatPoint c { 6, -4 };
    EXPECT_TRUE(fp::equals(fp::subtract(c, { 1, 1 }), { 5, -5 }));
    EXPECT_TRUE(fp::equals(fp::multiply(c, { 2, 3 }), { 12, -12 }));
    EXPECT_TRUE(fp::equals(fp::divide(c, { 2, -4 }), { 3, 1 }));
    EXPECT_TRUE(fp::equals(fp::scale(c, 0.5f), { 3, -2 }));
    EXPECT_TRUE(fp::equals(fp::divideBy(c, 4), { 1.5f, -1 }));
    // These overloads change p itself: (6, -4) becomes (5, -6), then (5.5, -6).
    FloatPoint p = c;
    fp::subtract(p, { 1, 2 });
    fp::add(p, { 0.5f, 0 });
    EXPECT_TRUE(fp::equals(p, { 5.5f, -6 }));
    const FloatPoint z = fp::negate({ 0, 1 });
    // Negating 0 must give -0, which compares equal to 0, so only the sign bit shows it; computing
    // 0 - x would give +0.
    EXPECT_TRUE(std::signbit(z.x));
}

} // namespace
