// The decoder over real page files read through the buffered reader: what it executes for
// hand-written HP-GL/2, encoded polylines, labels, job headers and RTL escapes, how it
// resynchronises, and that every file ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "RecordingInterpreter.h"
#include "plat/test/TempRoot.h"

namespace rip::test {
namespace {

using Log = std::vector<std::string>;
using namespace result;

constexpr char ESC = 27;

// The rows' commands start after the 16 bytes of the header skip: pad them.
std::string Padded(std::string text)
{
    if (text.size() < 16)
        text.append(16 - text.size(), ' ');
    return text;
}

struct Decoded {
    Log log;
    DecodeRun run;
    std::vector<int> errors;
    int resets { 0 };
    std::uint32_t dropped { 0 };
};

class DecoderTest : public ::testing::Test {
protected:
    Decoded Decode(const std::string& bytes, int plotMode = 0, std::map<std::string, std::uint32_t> answers = {})
    {
        PageFile file(m_root.path(), bytes);
        RecordingInterpreter interpreter;
        interpreter.mode = plotMode;
        interpreter.answers = std::move(answers);
        HP2Decoder decoder(interpreter, file.stream());
        Decoded d;
        d.run = RunDecoder(decoder, 4 * bytes.size() + 64);
        d.log = interpreter.log;
        d.errors = interpreter.errors;
        d.resets = interpreter.resets;
        d.dropped = decoder.droppedLabelCharacters();
        return d;
    }

    plat::test::TempRoot m_root;
};

struct Row {
    const char* name;
    std::string input;
    Log expected;
};

TEST_F(DecoderTest, CommandsAndParameters)
{
    const std::vector<Row> rows = {
        { "two numbers", "PA10,20;", { "PA 10,20" } },
        { "doubled separator", "PA10,,20;", { "PA 10,20" } },
        { "point without digits", "PA-.5;", { "PA -0.5" } },
        { "fraction digits", "PA1.25 -3;", { "PA 1.25,-3" } },
        { "comma after a sign", "PA+,1;", {} },
        { "letter ends a command", "PU1,2PD3,4;", { "PU 1,2", "PD 3,4" } },
        { "lower case mnemonics", "pa1;sp2;", { "PA 1", "SP 2" } },
        { "no parameters", "IN;PU;", { "IN", "PU" } },
        { "sign row drops a letter", "PA1+AD2;", { "PD 2" } },
        { "unknown mnemonic resynchronises", "ZZ1,2;PA1;", { "PA 1" } },
        { "extra parameters are the handler's", "PA1,2,3;", { "PA 1,2,3" } },
        { "stray bytes cost one byte each", "P#A1;PA7;", { "PA 7" } },
        { "control bytes are ignored", "PA1\r\n,2;", { "PA 1,2" } },
        { "end of file inside a command", "PA10,20", {} },
        { "quoted string of BP", "BP1,\"name\";", { "BP 1,\"name\"" } },
        { "quote only where allowed", "PA\"x\";PA2;", { "PA 2" } },
        { "single character of SM", "SM*;SM;;", { "SM '*'", "SM ';'" } },
        { "label to ETX", "LBtext\x03PA1;", { "LB \"text\"", "PA 1" } },
        { "printed terminator", "DT*,0;LBab*PA1;", { "DT '*',0", "LB \"ab*\"", "PA 1" } },
    };
    for (const Row& row : rows) {
        const Decoded d = Decode(Padded(row.input));
        EXPECT_EQ(d.log, row.expected) << row.name;
        EXPECT_EQ(d.run.last, kEndOfInput) << row.name;
    }
}

// Every mnemonic of the command table is found by the lookup and reaches the interpreter (PE,
// LB, SM, DT and RP change the decoder's mode and have their own cases).
TEST_F(DecoderTest, EveryMnemonicIsExecuted)
{
    const char* const names[] = { "ER", "RO", "SD", "FT", "BZ", "CO", "IR", "MG", "MT", "ES", "SR", "XA", "CP", "PM",
        "OH", "DR", "IN", "FI", "SS", "XB", "PA", "DF", "LT", "AA", "RR", "BP", "ST", "CR", "PC", "IP", "RF", "CF",
        "PP", "UL", "AC", "EW", "RT", "BR", "SV", "PD", "CT", "DI", "DV", "AD", "OP", "PR", "AR", "FN", "OD", "CI",
        "PS", "NP", "WG", "OE", "PG", "LM", "DL", "EA", "AT", "FP", "OS", "LA", "PU", "MC", "VS", "NR", "SA", "WU",
        "XE", "LO", "EC", "EP", "IW", "SB", "FR", "TD", "SI", "PW", "SL", "QL", "RA", "SC", "OI", "SP", "TR", "DC",
        "DP" };
    for (const char* name : names) {
        const Decoded d = Decode(Padded(std::string(name) + ";"));
        EXPECT_EQ(d.log, (Log { name })) << name;
        EXPECT_TRUE(d.errors.empty()) << name;
    }
    // Lower case is the same command; a pair not in the table is unknown.
    EXPECT_EQ(Decode(Padded("pa;")).log, (Log { "PA" }));
    const Decoded unknown = Decode(Padded("PF;"));
    EXPECT_TRUE(unknown.log.empty());
    ASSERT_FALSE(unknown.errors.empty());
    EXPECT_EQ(unknown.errors.front(), 1);
}

TEST_F(DecoderTest, ErrorsAreCountedAndReported)
{
    const Decoded unknown = Decode(Padded("ZZ;"));
    ASSERT_FALSE(unknown.errors.empty());
    EXPECT_EQ(unknown.errors.front(), 1);
    // A handler's range error steps the input back over the failed command (its bytes are then
    // stray bytes); the next command runs.
    const Decoded range = Decode(Padded("SP2000;PA1;"), 0, { { "SP", kOutOfRange } });
    EXPECT_EQ(range.log, (Log { "SP 2000", "PA 1" }));
    ASSERT_FALSE(range.errors.empty());
    EXPECT_EQ(range.errors.front(), 3);
}

TEST_F(DecoderTest, ReplotRunsPageAdvanceAtOnce)
{
    const Decoded d = Decode(Padded("PD5,5;RP;PA1;"), 0, { { "PG", kEndOfPage | kCommandDone } });
    EXPECT_EQ(d.log, (Log { "PD 5,5", "PG" }));
    EXPECT_EQ(d.run.last, kEndOfPage | kCommandDone);
}

TEST_F(DecoderTest, OverlongTokens)
{
    // Numbers and strings over 512 characters fail the analysis.
    const Decoded number = Decode("PA" + std::string(513, '1') + ";");
    EXPECT_EQ(number.run.last, kBufferFull);
    EXPECT_TRUE(number.log.empty());
    const Decoded exact = Decode("PA" + std::string(512, '0') + "1;");
    EXPECT_EQ(exact.run.last, kBufferFull);
    const Decoded string = Decode("BP1,\"" + std::string(600, 'x') + "\";");
    EXPECT_EQ(string.run.last, kBufferFull);
    const Decoded encoded = Decode("PE" + std::string(513, '?') + "\xC0;", 1);
    EXPECT_EQ(encoded.run.last, kBufferFull);
    // A label is cut at 512 characters and the rest dropped up to its terminator.
    const Decoded label = Decode("LB" + std::string(600, 'y') + "\x03PA1;");
    EXPECT_EQ(label.run.last, kEndOfInput);
    ASSERT_EQ(label.log.size(), 2u);
    EXPECT_EQ(label.log[0], "LB \"" + std::string(512, 'y') + "\"");
    EXPECT_EQ(label.log[1], "PA 1");
    EXPECT_EQ(label.dropped, 88u);
}

TEST_F(DecoderTest, EncodedPolylines)
{
    struct PeRow {
        const char* name;
        std::string input;
        int plotMode;
        Log expected;
    };
    const PeRow rows[] = {
        // Base 32: '_' digit 0 (value 0), 'a' digit 2 (value 1); pen up, absolute.
        { "base 32 absolute pen up", "PE7<=_a;", 0, { "PR", "mode0", "PU 0,1", "mode1", "mode0" } },
        { "digits 3 and 4", "PE7bc;", 0, { "PR", "PD -1,2", "mode0" } },
        { "relative plotting is kept", "PE7bc;", 1, { "PD -1,2" } },
        // Base 64: '?' digit 0 then terminating 0xC0 digit 1: 0 + 1 x 64 = 64 -> 32.
        { "base 64 two digits", std::string("PE?\xC0\xC1;", 6), 1, { "PD 32,1" } },
        { "fraction bits 1", "PE7>abc;", 1, { "PD -0.5,1" } },
        { "fraction bits 16 leave PE mode", "PE7>?`;PA1;", 1, { "PA 1" } },
        { "pen number", "PE7:b;", 1, { "SP -1" } },
        { "rectangle", "PE79bcbc;", 1, { "PU -1,2", "RR -1,2", "PU" } },
        { "flag flushes pending coordinates", "PE7bc<bc;", 1, { "PD -1,2", "PU -1,2" } },
        { "stray byte resynchronises at ';'", "PE7b!xx;PA1;", 1, { "PD -1", "PA 1" } },
    };
    for (const PeRow& row : rows) {
        const Decoded d = Decode(Padded(row.input), row.plotMode);
        EXPECT_EQ(d.log, row.expected) << row.name;
        EXPECT_EQ(d.run.last, kEndOfInput) << row.name;
    }
    // 0x40000 from the fraction bits is reported as out of range.
    const Decoded bits = Decode(Padded("PE7>?`;"), 1);
    ASSERT_FALSE(bits.errors.empty());
    EXPECT_EQ(bits.errors.front(), 3);
}

TEST_F(DecoderTest, EncodedValuesWrapInThirtyTwoBits)
{
    // Twelve base-64 digits of 63 reach 2^72: the weights beyond 2^32 vanish, the sum wraps.
    std::string input = "PE";
    input.append(11, static_cast<char>(126));
    input += static_cast<char>(254);
    input += static_cast<char>(191);
    input += ";";
    const Decoded d = Decode(Padded(input), 1);
    ASSERT_EQ(d.log.size(), 1u);
    // 63 x (1 + 64 + ... + 64^5) mod 2^32 = 2^32 - 1 (odd): -(2^32 - 2) / 2.
    EXPECT_EQ(d.log[0], "PD " + FormatNumber(-2147483647.0f) + ",0");
    // More PE values than the record holds are drawn in blocks of 2049 pairs.
    std::string many = "PE7";
    for (int i = 0; i < 2050; ++i)
        many += "bc";
    many += ";";
    const Decoded blocks = Decode(many, 1);
    ASSERT_EQ(blocks.log.size(), 2u);
    EXPECT_EQ(std::count(blocks.log[0].begin(), blocks.log[0].end(), ','), 4097);
    EXPECT_EQ(blocks.log[1], "PD -1,2");
}

TEST_F(DecoderTest, JobHeaderIsSkipped)
{
    const std::string body = "IN;PA1,2;PD3,4;SP1;";
    const Log expected { "IN", "PA 1,2", "PD 3,4", "SP 1" };
    struct HeaderRow {
        const char* name;
        std::string header;
        Log expected;
    };
    const HeaderRow rows[] = {
        { "none", "", expected },
        { "PJL lines", std::string(1, ESC) + "%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=HPGL2\r\n", expected },
        { "configuration block", std::string(1, ESC) + "*o5W\x01\x02\x03", expected },
        // Zero bytes after the block are read with it, up to the first other byte.
        { "configuration block with zeros", std::string(1, ESC) + std::string("*o5W\x01\x02\x00\x00\x00", 9) + "X",
            expected },
    };
    for (const HeaderRow& row : rows) {
        const Decoded d = Decode(row.header + body);
        EXPECT_EQ(d.log, row.expected) << row.name;
    }
    // Parsing starts 16 bytes before 16 ordinary bytes: ordinary bytes before the commands count.
    const Decoded junk = Decode(std::string(1, ESC) + "%-12345X@PJL\n" + "ZZ;" + body);
    EXPECT_EQ(junk.log, expected);
    // A page file shorter than 16 bytes is parsed when its input ends, after a PJL header too.
    const Decoded shortFile = Decode("IN;PD1,1;");
    EXPECT_EQ(shortFile.log, (Log { "IN", "PD 1,1" }));
    EXPECT_EQ(shortFile.run.last, kEndOfInput);
    const Decoded shortAfterPjl = Decode(std::string(1, ESC) + "%-12345X@PJL ENTER LANGUAGE=HPGL2\nIN;PD1,1;");
    EXPECT_EQ(shortAfterPjl.log, (Log { "IN", "PD 1,1" }));
    // ESC E in the header resets once per decode call; parsed again, it resets twice more.
    const std::string resets = std::string(1, ESC) + "E" + ESC + "E" + body;
    EXPECT_EQ(Decode(resets).resets, 3);
    // End of input inside a PJL line or the configuration block.
    EXPECT_EQ(Decode("@PJL SET X=1").run.last, kEndOfInput);
    EXPECT_EQ(Decode(std::string(1, ESC) + "*o5W\x01").run.last, kEndOfInput);
}

TEST_F(DecoderTest, RtlEscapes)
{
    const std::string e(1, ESC);
    const std::string row10 = e + "*b10W" + "ab" + e + "*rC" + "wxyz"; // 10 data bytes with an escape
    const std::vector<Row> rows = {
        { "raster with rows", e + "*r0A" + row10 + row10 + row10 + e + "*rC",
            { "StartRaster=0", "row 10", "row 10", "row 10", "EndRaster=0u" } },
        { "declared height", e + "*r100T", { "SourceHeight=100" } },
        { "raster resolution", e + "*t300R", { "RasterResolution=300" } },
        { "line path", e + "*b1L" + e + "*b2L", { "LinePath=1" } },
        { "continued sequence", e + "*r2a100s50T", { "StartRaster=2", "SourceWidth=100", "SourceHeight=50" } },
        { "compression", e + "*b44m9m3M", { "Compression=44", "Compression=0", "Compression=3" } },
        { "cursor limits keep the sign", e + "*p-400000x+5Y", { "CursorX=-355000-", "CursorY=5+" } },
        { "real value with a point", e + "*t1.5h-3V", { "DestinationWidth=2", "DestinationHeight=0-" } },
        // Digits of a real value wrap in 32 bits: 99999999999 mod 2^32.
        { "long real value", e + "*t99999999999H", { "DestinationWidth=1215752191" } },
        { "decipoints", e + "&a720H", { "CursorDecipoints=720" } },
        { "image configuration", e + "*v20W" + "ABCDEFGHIJKLMNOPQRxy", { "configure ABCDEFGHIJKLMNOPQR" } },
        { "six configuration bytes", e + "*v6Wabcdef", { "configure abcdef" } },
        { "ignored configuration", e + "*v10W" + e + "%0BPA1;", { "LeaveRtl=0", "PA 1" } },
        { "enter and leave", e + "%0A" + e + "%-1BPA1;", { "EnterRtl=0", "LeaveRtl=-1-", "PA 1" } },
        { "plain byte leaves escape mode", e + "*rCIN;PA1;", { "EndRaster=0u", "PA 1" } },
        { "plane data skipped uncounted", e + "*b5V" + "vw" + e + "yz" + e + "%0BPA1;", { "LeaveRtl=0", "PA 1" } },
        { "font download skipped", e + "(s3W" + e + "E!" + e + ")s2W" + e + "E" + e + "%0BPA1;",
            { "LeaveRtl=0", "PA 1" } },
        { "unknown escapes", e + "*rB" + e + "(8UPA1;", { "PA 1" } },
        // The '%' parameters are upper case only: a, b and x are unknown characters.
        { "lower-case percent parameters", e + "%0a" + e + "%0b" + e + "%-12345xPA1;", { "PA 1" } },
        { "reset", e + "E" + e + "%1BPA1;", { "ESC E", "LeaveRtl=1", "PA 1" } },
    };
    // Sixteen blanks first, so that the header skip is over before the escapes.
    const std::string blanks(16, ' ');
    for (const Row& row : rows) {
        const Decoded d = Decode(blanks + row.input);
        EXPECT_EQ(d.log, row.expected) << row.name;
    }
    // After ESC*c#D plain bytes stay in escape mode.
    const Decoded font = Decode(Padded(e + "*c5D" + e + "*rCIN;" + e + "%0BPA1;"));
    EXPECT_EQ(font.log, (Log { "FontId=5", "EndRaster=0u", "LeaveRtl=0", "PA 1" }));
    // Universal exit: the byte after it is consumed.
    const Decoded exit = Decode(Padded(e + "%-12345X@PA1;"));
    EXPECT_EQ(exit.log, (Log { "UniversalExit=-12345-", "PA 1" }));
    // A data block longer than the file ends the input.
    const Decoded longBlock = Decode(Padded(e + "*b2000000000WPA1;"));
    EXPECT_EQ(longBlock.log, (Log { "row 2000000000" }));
    EXPECT_EQ(longBlock.run.last, kEndOfInput);
}

TEST_F(DecoderTest, SeeksCrossTheReadBuffer)
{
    // Data blocks and step-backs around the 4096-byte buffer boundary.
    const std::string e(1, ESC);
    std::string page = std::string(4090, ' ') + "ZZ;PA1;" + e + "*b5000W" + std::string(5000, 'Q') + e + "%0BPA2;";
    const Decoded d = Decode(page);
    EXPECT_EQ(d.log, (Log { "PA 1", "row 5000", "LeaveRtl=0", "PA 2" }));
}

// Reset through the decoder base: an encoded polyline cut off goes back to command mode; in an
// escape sequence the decoder stays in escape mode, its states from the idle one.
TEST_F(DecoderTest, ResetGoesBackToCommandModeOrTheIdleEscapeState)
{
    const std::string e(1, ESC);
    const struct {
        const char* name;
        std::string input;
        HP2Decoder::Mode before, after;
    } rows[] = {
        { "encoded polyline", std::string(16, ' ') + "PE7<=", HP2Decoder::Mode::Encoded, HP2Decoder::Mode::Command },
        { "escape group", std::string(16, ' ') + e + "*r", HP2Decoder::Mode::Escape, HP2Decoder::Mode::Escape },
        { "label", std::string(16, ' ') + "LBab", HP2Decoder::Mode::Label, HP2Decoder::Mode::Command },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PageFile file(m_root.path(), row.input);
        RecordingInterpreter interpreter;
        HP2Decoder decoder(interpreter, file.stream());
        Decoder& base = decoder;
        RunDecoder(decoder, 4 * row.input.size() + 64);
        EXPECT_EQ(decoder.mode(), row.before);
        EXPECT_EQ(base.reset(), 0u);
        EXPECT_EQ(decoder.mode(), row.after);
        EXPECT_EQ(base.decode(), result::kEndOfInput);
    }
}

TEST_F(DecoderTest, EveryFileEndsTheRun)
{
    const std::string e(1, ESC);
    const std::string sample = e + "%-12345X@PJL ENTER LANGUAGE=HPGL2\r\n" + e + "E" + e + "%0BIN;BP1,\"x\";PS1000,2000;"
        + "SP1;PA10,20;PD30,40,50,60;PE7<=_abc;LBhello\x03" + "DT*,0;LB" + std::string(700, 'z') + "*"
        + e + "%1A" + e + "*t300R" + e + "*r100s2T" + e + "*r1A" + e + "*b3W" + "abc" + e + "*b1L" + e + "*rC"
        + e + "*v6Wabcdef" + e + "%0BRP;PG;" + e + "%-12345X";
    // Every truncation.
    for (std::size_t n = 0; n <= sample.size(); ++n) {
        const Decoded d = Decode(sample.substr(0, n));
        EXPECT_TRUE(d.run.last == kEndOfInput || d.run.last == kBufferFull) << n << ": " << std::hex << d.run.last;
    }
    // Random bytes, and random bytes drawn from the language's own alphabet.
    std::mt19937 random(40);
    const std::string alphabet = std::string("PAEDURSILBT0123456789.,;+-\"\x03*%&()bcrtvWXY7<=>:9_`abc?") + e;
    for (int i = 0; i < 60; ++i) {
        std::string bytes(static_cast<std::size_t>(random() % 6000), '\0');
        for (char& c : bytes)
            c = i % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
        const Decoded d = Decode(bytes);
        EXPECT_TRUE(d.run.last == kEndOfInput || d.run.last == kBufferFull) << i << ": " << std::hex << d.run.last;
        EXPECT_LT(d.run.calls, 4 * bytes.size() + 64) << i;
    }
}

} // namespace
} // namespace rip::test

namespace rip::test {
namespace {

TEST(CommandRecord, RefusesParametersBeyondItsBound)
{
    CommandRecord record;
    for (std::size_t i = 0; i < CommandRecord::kMaxParameters; ++i)
        ASSERT_EQ(record.addNumber(1.0f), 0u);
    EXPECT_EQ(record.addNumber(1.0f), result::kBufferFull);
    EXPECT_EQ(record.addString("x"), result::kBufferFull);
    record.clear();
    const std::string text(512, 't');
    std::size_t strings = 0;
    while (record.addString(text) == 0)
        ++strings;
    EXPECT_EQ(strings, CommandRecord::kMaxText / 512);
}

} // namespace
} // namespace rip::test
