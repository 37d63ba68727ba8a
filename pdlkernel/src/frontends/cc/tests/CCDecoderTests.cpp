// The CC decoder against a recorder: framing, opcodes, parameter encodings, errors and their
// positions, and resumption at any block size.
#include "frontends/cc/CCDecoder.h"
#include "frontends/cc/CCFuzz.h"
#include "frontends/cc/tests/BlockInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Stream = testinput::Blocks;

// Plays both roles the decoder needs, command target and plot owner, so one log shows plot starts
// and commands in the order they arrive. A command is written as its number, a colon, its
// parameters joined by commas, and a space: command 40 with 2 and 3 gives "40:2,3 ". The expected
// strings in the tests depend on this exact format, trailing space included.
class Recorder final : public CCTarget, public CCOwner {
public:
    std::ostringstream log;
    std::vector<int32_t> errors;
    // Handed out on synchronisation, so it has to be filled in before the first decode call.
    CCSettings settings;
    bool ended { false };
    uint32_t execute(ParameterList& l) override
    {
        log << l.command << ":";
        for (int16_t i = 0; i < l.count(); ++i) {
            if (i)
                log << ",";
            if (l.typeAt(uint16_t(i)) == 'S') {
                TokenBuffer t;
                l.getString(uint16_t(i), t);
                // Built from pointer and length, so a zero byte inside the string would still show
                // in the log.
                log << "'" << std::string(t.text(), t.length()) << "'";
            } else if (l.typeAt(uint16_t(i)) == 'U') {
                uint32_t u = 0;
                l.getUnsigned(uint16_t(i), u);
                // The hex setting stays on the stream, so without std::dec every later command
                // number and integer would be logged in hexadecimal.
                log << "u" << std::hex << u << std::dec;
            } else {
                int32_t v = 0;
                l.getInt(uint16_t(i), v);
                log << v;
            }
        }
        log << " ";
        return 0;
    }
    // The comma operator writes to the log first and then returns 0; the two overrides below use
    // the same form.
    uint32_t beginPlot() override { return log << "B ", 0; }
    uint32_t endPlot() override { return log << "E ", 0; }
    bool plotEnded() const override { return ended; }
    uint32_t synchronisation(CCSettings& out) override { return out = settings, 0; }
    void errorPosition(int32_t bytes) override { errors.push_back(bytes); }
};

// One message: synchronisation, base character, command bytes given as relative values.
std::string message(const std::vector<int>& relative, uint8_t base = 0x40)
{
    std::string s = "\x02";
    s += char(base);
    // The sum is cut to eight bits, so a relative value can pass 255: 0x40 + 200 is 264 and goes
    // out as byte 8. With base 0x40, relative 63 is DEL (0x7F), which is why the header 63 case
    // uses base 0x30.
    for (int d : relative)
        s += char(uint8_t(base + d));
    return s + "\x03";
}

struct Decoded {
    std::string log;
    std::vector<int32_t> errors;
    // Holds the decode answers other than 1 in order, then the answer of finish if it is not 0.
    std::vector<uint32_t> results;
};

// Feeds the input to a fresh decoder in blocks of the given size and collects what came out; block
// 0 means all at once. Settings and radix are in place before the first byte is read.
Decoded run(const std::string& input, size_t block = 0, CCSettings settings = {}, uint16_t radix = 64)
{
    Recorder rec;
    rec.settings = settings;
    Stream in;
    in.data = input;
    CCDecoder d(in, rec);
    d.setInterpreter(&rec);
    d.setRadix(radix);
    Decoded out;
    // The step is 0 only for an empty input, and then the loop below does not run at all.
    const size_t step = block ? block : input.size();
    while (in.limit < input.size()) {
        // The limit is held to the input's size because the stream indexes its data right up to
        // the limit.
        in.limit = std::min(input.size(), in.limit + step);
        // An answer of 1 means the readable bytes are used up, so decode is called until then
        // before the limit moves on.
        for (uint32_t r; (r = d.decode()) != 1;)
            out.results.push_back(r);
    }
    const uint32_t f = d.finish();
    if (f)
        out.results.push_back(f);
    out.log = rec.log.str();
    out.errors = rec.errors;
    return out;
}

TEST(CCDecoder, CommandsAndParameterEncodings)
{
    struct Case {
        const char* what;
        std::string input;
        std::string log;
    };
    // Digits are in radix 64 by default: 1, 2, 3 is 1 x 4096 + 2 x 64 + 3 = 4227. A long delta
    // joins two deltas, the first times 4096, so x from 1 and 3 is 4099 and y from 2 and 4 is
    // 8196. An odd dash count still reads whole pairs, so five elements log six values. Logs start
    // with B and have no E, as finish does not end the plot here.
    const Case cases[] = {
        { "delta of header 16, three digits each", message({ 6, 0x10, 1, 2, 3, 4, 5, 6 }), "B 6:4227,16710 " },
        { "bare header 29: negative x, no y", message({ 29, 1, 2, 3 }), "B 16:-4227,0 " },
        { "header 63: -2 digits, -1 digit", message({ 63, 1, 2, 3 }, 0x30), "B 16:-66,-3 " },
        { "header 62: +2 digits, -1 digit", message({ 62, 1, 2, 3 }), "B 16:66,-3 " },
        { "arc flags 5: command 12, one delta", message({ 12, 5, 26, 3, 4 }), "B 12:1,0,3,-4 " },
        { "arc flags 13: one long delta", message({ 12, 13, 24, 1, 2, 24, 3, 4 }), "B 12:1,0,4099,8196 " },
        { "arc flags 2: command 11, two deltas", message({ 12, 2, 24, 1, 2, 24, 3, 4 }), "B 11:0,1,1,2,3,4 " },
        { "dashes with one element", message({ 13, 1 }), "B 13:1 " },
        { "dashes with five elements read three deltas",
            message({ 13, 5, 24, 1, 2, 24, 3, 4, 24, 5, 6 }), "B 13:5,1,2,3,4,5,6 " },
        { "empty plain and nibble strings", message({ 5, 0, 8, 4, 0 }), "B 5:'' 21:'' " },
        { "plain string is the bytes as sent", message({ 5, 3, 'a' - 0x40, 'b' - 0x40, 'c' - 0x40 }),
            "B 5:'abc' " },
        { "nibble string on base 0x40", message({ 8, 8, 2, 0, 1, 0, 2 }, 0x40), "B 25:'AB' " },
        { "symbol of count 2 emits 4 then four values", message({ 14, 13, 1, 2, 2, 1, 2, 3, 4 }),
            "B 61:18,4,1,2,3,4 " },
        { "character commands take their opcode byte", message({ 14, 2, 5 }), "B 50:37 " },
        { "set selection writes its value", message({ 14, 11 }), "B 59:3 " },
        { "pixel line", message({ 14, 22, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8 }), "B 70:1,2,u12345678 " },
        { "pen definition: fifteen values",
            message({ 14, 40, 0, 0, 0, 5, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }),
            "B 88:0,5,2,1,2,3,4,5,6,7,8,9,10,11,12 " },
        { "the five-byte opcode", message({ 11, 0, 9, 11, 7, 3 }), "B 41:3 " },
        { "command 40", message({ 11, 0, 8, 11, 2, 3 }), "B 40:2,3 " },
        { "command 34: four deltas", message({ 11, 5, 15, 24, 1, 1, 24, 1, 1, 24, 1, 1, 24, 1, 1 }),
            "B 34:1,1,1,1,1,1,1,1 " },
        { "a command split over two messages", message({ 6, 0x10, 1, 2 }) + message({ 3, 4, 5, 6 }),
            "B 6:4227,16710 " },
        { "a delta header out of range drops the command, the next decodes clean",
            message({ 11, 5, 14, 10, 2 }), "B 2: " },
        { "DEL between messages' commands is skipped while the plot runs", message({ 2, 63, 3 }), "B 2: 3: " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.input).log, c.log) << c.what;
}

// Each bad opcode is followed by a good message, which has to run as if nothing had happened. The
// position is the opcode's length plus two for the synchronisation and base characters: 11 0 7
// reports 5.
TEST(CCDecoder, InvalidOpcodesReportTheirPosition)
{
    const std::vector<std::vector<int>> invalid = { { 64 }, { 8, 14 }, { 11, 0, 7 }, { 11, 1 }, { 12, 16 },
        { 14, 23 }, { 14, 45 }, { 13, 64 } };
    for (const auto& bytes : invalid) {
        const std::vector<int>& v = bytes;
        const Decoded r = run(message(bytes) + message({ 3 }));
        EXPECT_EQ(r.log, "B 3: ") << v.size();
        ASSERT_EQ(r.errors.size(), 1u);
        // The first command of a message counts from the synchronisation character.
        EXPECT_EQ(r.errors[0], int32_t(v.size()) + 2) << v[0];
        // Stops the test before an empty vector is indexed; the size check on the errors does the
        // same for the position.
        ASSERT_FALSE(r.results.empty());
        EXPECT_EQ(r.results[0], 0x20100u);
    }
}

// Which relative bytes each opcode row takes (lexer A: eleven rows of 18 byte classes) and which
// the extended opcode takes (lexer B: 46 classes); every other byte drops the command.
TEST(CCDecoder, OpcodeRowsTakeTheirBytes)
{
    // Ties the table below to the decoder's own dimensions, so changing them stops the build until
    // the rows are looked at again.
    static_assert(CCDecoder::kRows == 11 && CCDecoder::kOpcodeClasses == 18);
    static_assert(CCDecoder::kExtendedClasses == 46 && CCDecoder::kFramingModes == 5);
    struct Row {
        std::vector<int> prefix;
        // Compared exactly with the ranges found, so they must be ascending with at least one
        // dropped byte between neighbours.
        std::vector<std::pair<int, int>> taken; // ranges of bytes, both ends included
    };
    const Row rows[] = {
        { {}, { { 0, 63 } } },
        { { 8 }, { { 0, 13 } } },
        { { 11 }, { { 0, 0 }, { 5, 8 } } },
        { { 11, 0 }, { { 3, 6 }, { 8, 9 } } },
        { { 11, 0, 8 }, { { 11, 11 } } },
        { { 11, 0, 9 }, { { 11, 11 } } },
        { { 11, 0, 9, 11 }, { { 7, 7 } } },
        { { 11, 5 }, { { 14, 15 } } },
        { { 11, 7 }, { { 6, 6 } } },
        { { 12 }, { { 0, 15 } } },
        { { 13 }, { { 0, 63 } } },
        { { 14 }, { { 0, 22 }, { 24, 44 } } },
    };
    // Base 0x20: every relative byte up to 94 is a command byte (95 would be DEL).
    constexpr uint8_t base = 0x20;
    // Tries each byte after the prefix with a new decoder, so a half-read command from one byte
    // can't affect the next.
    for (const Row& row : rows) {
        std::vector<std::pair<int, int>> taken;
        for (int d = 0; d <= 94; ++d) {
            std::vector<int> bytes = row.prefix;
            bytes.push_back(d);
            // A dropped opcode fails as it is read; a taken one executes or waits for its
            // parameters (only the end of the data, not read here, would drop it).
            Recorder rec;
            Stream in;
            in.data = message(bytes, base);
            in.limit = in.data.size();
            CCDecoder decoder(in, rec);
            decoder.setInterpreter(&rec);
            bool dropped = false;
            // Reads on to the end of the input, since the drop bit 0x20000 may come in any of the
            // answers.
            for (uint32_t r; (r = decoder.decode()) != 1;)
                dropped = dropped || (r & 0x20000u) != 0;
            if (dropped)
                continue;
            // Extends the last range when the byte follows it directly, else opens a new one.
            // After prefix 14, byte 23 is dropped, so 24 starts a second range and the result is 0
            // to 22 and 24 to 44.
            if (!taken.empty() && taken.back().second == d - 1)
                taken.back().second = d;
            else
                taken.emplace_back(d, d);
        }
        // The failure text is the prefix length and its last byte run together: 39 stands for the
        // prefix 11 0 9.
        EXPECT_EQ(taken, row.taken) << row.prefix.size() << (row.prefix.empty() ? 0 : row.prefix.back());
    }
}

TEST(CCDecoder, Framing)
{
    CCSettings twoSync;
    twoSync.syncType = 2;
    // One synchronisation character opens nothing; two do, and more are absorbed.
    EXPECT_EQ(run("\x02\x40\x42\x03\x02\x02\x02\x40\x42\x03", 0, twoSync).log, "B 2: ");

    CCSettings checksum;
    checksum.checksumMode = 1;
    // The byte before the end of message is the checksum, whatever its value.
    EXPECT_EQ(run(message({ 2, 3, 2 }), 0, checksum).log, "B 2: 3: ");
    // The same bytes without checksum mode: the last 2 is now a command and runs.
    EXPECT_EQ(run(message({ 2, 3, 2 })).log, "B 2: 3: 2: ");

    // Garbage between messages: below six bytes nothing, the sixth reports position 6.
    EXPECT_TRUE(run("xxxxx" + message({ 2 })).errors.empty());
    const Decoded g = run("xxxxxx" + message({ 2 }));
    ASSERT_EQ(g.errors.size(), 1u);
    EXPECT_EQ(g.errors[0], 6);
    EXPECT_EQ(g.log, "B 2: ");
}

// Command 15 (0x4F on base 0x40) skips up to the end of its message: 254 bytes pass, 255 give one
// error, and the next message still decodes. The last literal is split because a hex escape takes
// in all hex digits after it, so 4F followed by AB would be read as a single escape.
TEST(CCDecoder, SkipToTheEndOfTheMessage)
{
    std::string skipped(254, 'A');
    EXPECT_TRUE(run("\x02\x40\x4F" + skipped + "\x03" + message({ 2 })).errors.empty());
    const Decoded r = run("\x02\x40\x4F" + skipped + "A\x03" + message({ 2 }));
    EXPECT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.log, "B 15: 2: ");
    // A byte below the base character ends skipping with an error too.
    EXPECT_EQ(run("\x02\x40\x4F" "AB\x30" "\x03").errors.size(), 1u);
}

// The wrapped value: 200, 200, 200 in radix 255 is 13056200; times 4096 that is 53478195200, less
// 12 x 2^32 leaves 1938587648, and the second half adds 1.
TEST(CCDecoder, RadixAndEndOfPlot)
{
    EXPECT_EQ(run(message({ 1, 1, 2, 3 }), 0, {}, 10).log, "B 1:123 ");
    // Radix 255: a long delta's first half times 4,096 passes 2^31 and wraps like a 32-bit word.
    EXPECT_EQ(run(message({ 12, 13, 16, 200, 200, 200, 0, 0, 0, 24, 1, 1 }), 0, {}, 255).log,
        "B 12:1,0,1938587649,1 ");
    // finish drops a half-read command and reports it.
    const Decoded r = run("\x02\x40\x46\x50\x41");
    // The header promised three digits for each coordinate and only one came, so the plot was
    // opened but no command ran.
    EXPECT_EQ(r.log, "B ");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.results.back(), 0x20100u);
}

TEST(CCDecoder, EndOfPlotAtTheEndOfTheMessage)
{
    // A target that asks for the end of the plot on command 17.
    class Plot final : public CCTarget, public CCOwner {
    public:
        CCDecoder* decoder { nullptr };
        std::string log;
        uint32_t execute(ParameterList& l) override
        {
            log += std::to_string(l.command) + " ";
            // The request takes effect at the end of the message, not at once: command 3 in the
            // same message still runs before E, and the next message opens a new plot with B.
            if (l.command == 17)
                decoder->requestEndOfPlot();
            return 0;
        }
        uint32_t beginPlot() override { return log += "B ", 0; }
        uint32_t endPlot() override { return log += "E ", 0; }
        bool plotEnded() const override { return false; }
        uint32_t synchronisation(CCSettings&) override { return 1; }
        void errorPosition(int32_t) override { }
    } plot;
    Stream in;
    in.data = message({ 2, 8, 0, 3 }) + message({ 2 });
    in.limit = in.data.size();
    CCDecoder d(in, plot);
    // The decoder is built from the target, so the pointer back can only be set afterwards, and
    // must be before command 17 is decoded.
    plot.decoder = &d;
    d.setInterpreter(&plot);
    while (d.decode() != 1) { }
    EXPECT_EQ(plot.log, "B 2 17 3 E B 2 ");
}

TEST(CCDecoder, SameResultForEveryBlockSize)
{
    // Mixes garbage, a command split over two messages, strings, an invalid opcode and a skip, so
    // that block ends fall inside each of them.
    const std::string input = "  " + message({ 6, 0x10, 1, 2, 3, 4, 5, 6 }) + message({ 12, 13, 24, 1, 2 })
        + message({ 24, 3, 4, 5, 3, 'x' - 0x40, 'y' - 0x40, 'z' - 0x40, 64 }) + "junk"
        + message({ 14, 40, 0, 0, 0, 5, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13, 3, 24, 1, 2, 24, 3, 4 })
        + "\x02\x40\x4F" + "skipped" + "\x03" + message({ 8, 8, 2, 0, 1, 0, 2, 14, 22, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8 });
    const Decoded whole = run(input);
    // Shows that the reference run reached the last message; otherwise two logs that both stopped
    // early would compare equal.
    EXPECT_NE(whole.log.find("25:'AB'"), std::string::npos) << whole.log;
    for (size_t block = 1; block <= 16; ++block) {
        const Decoded r = run(input, block);
        EXPECT_EQ(r.log, whole.log) << block;
        // Error positions count bytes of the message, so they must not shift with where a block
        // ends.
        EXPECT_EQ(r.errors, whole.errors) << block;
    }
}

TEST(CCDecoder, FuzzSmoke)
{
    // The fixed seed gives the same 400 inputs on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    for (int i = 0; i < 400; ++i) {
        // Lengths run from 0 to 599, so the decoder may also be handed an empty input.
        std::vector<uint8_t> bytes(size_t(gen() % 600));
        for (auto& b : bytes) {
            // Mostly message-shaped bytes, so commands are actually reached.
            const uint32_t k = gen() % 10;
            // Of ten draws, one gives the synchronisation byte, one the end of message, six a byte
            // from 0x40 to 0x7F and two any byte at all.
            b = uint8_t(k == 0 ? 2 : k == 1 ? 3 : k < 8 ? 0x40 + gen() % 64 : gen());
        }
        // Nothing is compared; the test passes if each call returns normally.
        cc::fuzzDecoder(bytes.data(), bytes.size());
    }
}

} // namespace
