// The HP-GL decoder against a recorder: mnemonics, numbers, labels, packed polylines, device
// control, page ends and resumption at any block size.
#include "frontends/cc/tests/BlockInput.h"
#include "frontends/hpgl/HPCommands.h"
#include "frontends/hpgl/HPDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Stream = testinput::Blocks;

class Recorder final : public HPTarget {
public:
    std::ostringstream log;
    bool blank { true }, relative { false };
    int32_t error { 0 }, deviceError { 0 }, twoByte { 0 };
    std::vector<int32_t> pageEnds, positions;
    uint32_t dispatch(ParameterList& l) override
    {
        const uint16_t key = hpgl::keyAt(l.command);
        log << char(key >> 8) << char(key & 0xFF) << ":";
        for (int16_t i = 0; i < l.count(); ++i) {
            if (i)
                log << ",";
            const char t = l.typeAt(uint16_t(i));
            if (t == 'S') {
                TokenBuffer s;
                l.getString(uint16_t(i), s);
                log << "'" << std::string(s.text(), s.length()) << "'";
            } else if (t == 'D') {
                log << "_";
            } else if (t == 'C') {
                char c = 0;
                l.getChar(uint16_t(i), c);
                log << "c" << int(uint8_t(c));
            } else {
                float f = 0;
                l.getFloat(uint16_t(i), f);
                log << f;
            }
        }
        log << " ";
        // Drawing makes the page not blank; a page advance makes it blank again.
        if (key == ('P' << 8 | 'D'))
            blank = false;
        if (key == ('P' << 8 | 'G'))
            blank = true;
        return 0;
    }
    bool pageBlank() const override { return blank; }
    bool relativePlotting() const override { return relative; }
    int32_t errorNumber() const override { return error; }
    void setErrorNumber(int32_t n) override { error = n; }
    uint8_t labelTerminator() const override { return 3; }
    int32_t terminatorMode() const override { return 0; }
    int32_t twoByteFlag() const override { return twoByte; }
    int32_t setDeviceControlError(int32_t code) override
    {
        const int32_t old = deviceError;
        if (deviceError == 0)
            deviceError = code;
        return old;
    }
    uint32_t pageEnd(int32_t bytes) override
    {
        pageEnds.push_back(bytes);
        return 0;
    }
    void errorPosition(int32_t bytes) override { positions.push_back(bytes); }
};

struct Decoded {
    std::string log;
    std::vector<uint32_t> results;
    Recorder rec;
};

void run(Decoded& out, const std::string& input, size_t block = 0, bool relative = false)
{
    out.rec.relative = relative;
    Stream in;
    in.data = input;
    HPDecoder d(in, out.rec);
    const size_t step = block ? block : std::max<size_t>(input.size(), 1);
    do {
        in.limit = std::min(input.size(), in.limit + step);
        for (uint32_t r; (r = d.decode()) != 1;)
            out.results.push_back(r);
    } while (in.limit < input.size());
    if (const uint32_t f = d.finish())
        out.results.push_back(f);
    out.log = out.rec.log.str();
}

std::string log(const std::string& input, bool relative = false)
{
    Decoded d;
    run(d, input, 0, relative);
    return d.log;
}

// A packed value: twice the magnitude (plus one when negative), base 64, least significant
// digit first, the last digit marked.
std::string packed(int v)
{
    unsigned a = v < 0 ? unsigned(-v) * 2 + 1 : unsigned(v) * 2;
    std::string s;
    while (a >= 64) {
        s += char(63 + a % 64);
        a /= 64;
    }
    return s + char(uint8_t(191 + a));
}

TEST(HPCommands, EveryMnemonicIsFoundInItsSlot)
{
    int secondProbe = 0;
    for (int slot = 0; slot < 256; ++slot) {
        const uint16_t key = hpgl::keyAt(slot);
        if (!key)
            continue;
        EXPECT_EQ(hpgl::lookup(uint8_t(key >> 8), uint8_t(key)), slot) << char(key >> 8) << char(key);
        const uint32_t s1 = ((uint32_t(key) * 335469u) >> 14) & 0xFF;
        secondProbe += s1 != uint32_t(slot) ? 1 : 0;
    }
    EXPECT_EQ(secondProbe, 8);
    EXPECT_EQ(hpgl::lookup('Q', 'Q'), -1);
}

TEST(HPDecoder, Commands)
{
    struct Case {
        const char* what;
        std::string input;
        std::string log;
        bool relative;
    };
    const Case cases[] = {
        { "semicolon ends a command", "PA10,20;", "PA:10,20 ", false },
        { "the next mnemonic ends one", "PA10,20PD", "PA:10,20 PD: ", false },
        { "spaces between the letters", "P A10;", "PA:10 ", false },
        { "signs and fractions", "PR-1.5,+2-3;", "PR:-1.5,2,-3 ", false },
        { "lower case letters", "pa1;", "PA:1 ", false },
        { "unknown mnemonic resynchronises on its second letter", "QQPA1;", "PA:1 ", false },
        { "a letter after a sign drops the command", "PA-PU;", "PU: ", false },
        { "a label up to its terminator", "LBabc\x03PU;", "LB:'abc\x03' PU: ", false },
        { "a quoted string", "DL\"x;y\";", "DL:'x;y' ", false },
        { "one character of DT", "DT*;", "DT:c42 ", false },
        { "packed flags: pen up, absolute, restores relative plotting", "PE<=" + packed(10) + packed(20) + ";",
            "PU: PA:10,20 PR: ", true },
        { "packed relative draws, then absolute again", "PE" + packed(5) + packed(-7) + packed(1) + packed(2) + ";",
            "PD: PR:5,-7,1,2 PA: ", false },
        { "packed pen select", "PE:" + packed(2) + packed(1) + packed(1) + ";", "SP:2 PD: PR:1,1 PA: ", false },
        { "packed fraction bits divide", "PE>" + packed(2) + packed(8) + packed(-4) + ";", "PD: PR:2,-1 PA: ", false },
        { "ESC . Y and ESC . ( change nothing", "PA1\x1b.Y,2\x1b.(;", "PA:1,2 ", false },
        { "device control with omitted parameters", "\x1b.M5;;13:PU;", ".M:5,_,13 PU: ", false },
        { "an unterminated command runs at the end", "PA10,20", "PA:10,20 ", false },
        { "an unterminated label keeps its text at the end", "LBabc", "LB:'abc' ", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(log(c.input, c.relative), c.log) << c.what;
}

// The lexer's state after each byte: commands walk the 10-state table (a separator leads to state
// 9), device-control parameters the 9-state one (first and later parameters, before and in
// their digits).
TEST(HPDecoder, LexerStatesFollowTheTables)
{
    struct Case {
        std::string input;
        std::vector<std::pair<int32_t, int32_t>> modeAndState; // after each byte
        int32_t error;
    };
    const Case cases[] = {
        { "PA10,-2.5;",
            { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 3 }, { 0, 9 }, { 0, 4 }, { 0, 3 }, { 0, 5 }, { 0, 5 }, { 0, 0 } }, 0 },
        { "DL\"a\" 7;", { { 0, 1 }, { 0, 2 }, { 0, 8 }, { 0, 8 }, { 0, 7 }, { 0, 9 }, { 0, 3 }, { 0, 0 } }, 0 },
        { "DT*,1;", { { 0, 1 }, { 1, 0 }, { 0, 7 }, { 0, 9 }, { 0, 3 }, { 0, 0 } }, 0 },
        { "\x1b.M12;;3:", { { 4, 0 }, { 4, 4 }, { 4, 5 }, { 4, 6 }, { 4, 6 }, { 4, 7 }, { 4, 7 }, { 4, 8 }, { 0, 0 } },
            0 },
        // HP-GL has no ESC % B: the letter is a syntax error (error 1).
        { "\x1b%-1B", { { 4, 0 }, { 4, 1 }, { 4, 2 }, { 4, 3 }, { 0, 0 } }, 1 },
    };
    for (const Case& c : cases) {
        Recorder rec;
        Stream in;
        in.data = c.input;
        HPDecoder d(in, rec);
        std::vector<std::pair<int32_t, int32_t>> seen;
        for (size_t i = 0; i < c.input.size(); ++i) {
            in.limit = i + 1;
            while (d.decode() != 1) { }
            seen.emplace_back(d.mode(), d.state());
            if (d.mode() == 0) {
                EXPECT_LT(d.state(), HPDecoder::kNormalStates);
            } else if (d.mode() == 4) {
                EXPECT_LT(d.state(), HPDecoder::kDeviceStates);
            }
        }
        EXPECT_EQ(seen, c.modeAndState) << c.input;
        EXPECT_EQ(rec.error, c.error) << c.input;
    }
    static_assert(HPDecoder::kNormalStates == 10 && HPDecoder::kNormalClasses == 8);
    static_assert(HPDecoder::kDeviceStates == 9 && HPDecoder::kDeviceClasses == 6);
}

// With a two-byte set active (flag 2) the terminator of DT is still one byte, the symbol of SM a
// byte pair; parsing goes on after either.
TEST(HPDecoder, SingleCharacterParametersOfATwoByteSet)
{
    struct Case {
        const char* what;
        std::string input;
        std::string log;
    };
    const Case cases[] = {
        { "DT takes one byte", "DT@;PA1,2;", "DT:c64 PA:1,2 " },
        { "DT after SM takes one byte", "SMab;DT@;PA1;", "SM:c97,c98 DT:c64 PA:1 " },
        { "SM takes a byte pair", "SMab;PA1;", "SM:c97,c98 PA:1 " },
        { "SM after DT takes a byte pair", "DT#;SMab;PA1;", "DT:c35 SM:c97,c98 PA:1 " },
        { "a control byte ends SM at once", "SM\x05;PA1;", "SM:c5 PA:1 " },
    };
    for (const Case& c : cases) {
        Decoded d;
        d.rec.twoByte = 2;
        run(d, c.input);
        EXPECT_EQ(d.log, c.log) << c.what;
    }
}

TEST(HPDecoder, ErrorsAndTheirPositions)
{
    Decoded d;
    run(d, "QQ5;");
    EXPECT_EQ(d.log, "");
    EXPECT_EQ(d.rec.error, 1);
    ASSERT_FALSE(d.rec.positions.empty());
    EXPECT_EQ(d.rec.positions[0], 2);

    Decoded sign;
    run(sign, "PA-;PU;");
    EXPECT_EQ(sign.log, "PU: ");
    ASSERT_FALSE(sign.results.empty());
    EXPECT_EQ(sign.results[0], 0x20100u);

    Decoded dc;
    run(dc, "\x1b.XPU;");
    EXPECT_EQ(dc.rec.deviceError, 11);
    EXPECT_EQ(dc.log, "PU: ");
}

TEST(HPDecoder, PackedCommandsAreBounded)
{
    std::string pairs;
    for (int i = 0; i < 2100; ++i)
        pairs += packed(0) + packed(0);
    const std::string l = log("PE" + pairs + ";");
    // The values go out in commands of at most 4,098.
    std::vector<std::string> commands;
    std::istringstream words(l);
    for (std::string w; words >> w;)
        commands.push_back(w.substr(0, 3) + std::to_string(w.size() > 3 ? std::count(w.begin(), w.end(), ',') + 1 : 0));
    EXPECT_EQ(commands, (std::vector<std::string> { "PD:0", "PR:4098", "PD:102", "PA:0" }));
}

TEST(HPDecoder, EndOfPageIsPostedBeforeTheNextCommand)
{
    Decoded d;
    run(d, "PD1,1;PG;PA2,2;PG;PG;");
    // The page with drawing ends when PA begins: two bytes of it are read.
    EXPECT_EQ(d.rec.pageEnds, (std::vector<int32_t> { 2 }));
    EXPECT_EQ(d.log, "PD:1,1 PG: PA:2,2 PG: PG: ");
}

TEST(HPDecoder, SameResultForEveryBlockSize)
{
    const std::string input = "IN;SP1;PA10,20PD30.5,-40;LBlabel\x03" "DT#;PE<=" + packed(100) + packed(-300) + packed(7)
        + packed(8) + ";\x1b.M5;;13:\x1b.Y PR1,1;PG;PU0,0;DL\"a b\";PA1";
    Decoded whole;
    run(whole, input);
    EXPECT_NE(whole.log.find("LB:'label\x03'"), std::string::npos) << whole.log;
    for (size_t block = 1; block <= 16; ++block) {
        Decoded d;
        run(d, input, block);
        EXPECT_EQ(d.log, whole.log) << block;
        EXPECT_EQ(d.rec.pageEnds, whole.rec.pageEnds) << block;
    }
}

TEST(HPDecoder, ArbitraryBytesStayBounded)
{
    // Command-shaped noise: letters, digits, separators, escapes, packed data and labels.
    const std::string alphabet = "PAPDPUPELBSMDTIN0123456789,;.-+\"\x1b%.:@()<=>7\x03 \x7f\xbf\xc5\x50\x10";
    std::mt19937 gen(11);
    for (int i = 0; i < 300; ++i) {
        std::string input(size_t(gen() % 700), ' ');
        for (char& c : input)
            c = gen() % 8 ? alphabet[gen() % alphabet.size()] : char(gen());
        Decoded d;
        run(d, input, 1 + gen() % 16, gen() % 2);
    }
}

} // namespace
