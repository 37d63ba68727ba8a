// Page files written to break the kernel, run by qelpdlrender (the kernel library in the stand-in
// host) in a process of its own under a time limit, so that a hang fails the test instead of
// holding it: every file ends, draws what it can and says what went wrong.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// What one run left: the exit status (124 when the time limit ended it), the trace and the lines
// on standard error.
struct HostRun {
    int status { -1 };
    std::string trace;
    std::string errors;
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A little-endian TIFF of one directory: `tags` (one value each; SHORT values fit 16 bits, the
// value kStrip is replaced by the strip's offset) and one strip of data after the directory.
struct Tag {
    uint16_t tag;
    uint32_t value;
    uint16_t type { 3 };
};
constexpr uint32_t kStrip = 0xFFFFFFFF;

void put16(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
void put32(std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); }

std::string tiff(const std::vector<Tag>& tags, const std::string& strip, uint32_t nextDirectory = 0)
{
    std::string s = "II*"s + '\0';
    put32(s, 8);
    put16(s, uint32_t(tags.size()));
    const uint32_t stripAt = 8 + 2 + 12 * uint32_t(tags.size()) + 4;
    for (const Tag& t : tags) {
        put16(s, t.tag), put16(s, t.type), put32(s, 1);
        const uint32_t v = t.value == kStrip ? stripAt : t.value;
        if (t.type == 3)
            put16(s, v), put16(s, 0);
        else
            put32(s, v);
    }
    put32(s, nextDirectory);
    return s + strip;
}

// A one-strip bilevel or grey image of `compression`, with further tags after the usual ones.
std::string tiffImage(uint32_t width, uint32_t length, uint32_t bits, uint32_t compression, const std::string& strip,
    std::vector<Tag> more = {})
{
    std::vector<Tag> tags = { { 256, width, 4 }, { 257, length, 4 }, { 258, bits }, { 259, compression },
        { 262, bits == 1 ? 0u : 1u }, { 273, kStrip, 4 }, { 277, 1 }, { 278, length, 4 },
        { 279, uint32_t(strip.size()), 4 } };
    tags.insert(tags.end(), more.begin(), more.end());
    std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.tag < b.tag; });
    return tiff(tags, strip);
}

// A chain of `n` directories of three entries each, every one pointing to the next.
std::string directoryChain(uint32_t n)
{
    std::string s = "II*"s + '\0';
    put32(s, 8);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t at = uint32_t(s.size());
        put16(s, 3);
        for (uint16_t tag : { 254, 256, 257 })
            put16(s, tag), put16(s, 4), put32(s, 1), put32(s, tag == 254 ? 0 : 1);
        put32(s, i + 1 < n ? at + 2 + 36 + 4 : 0);
    }
    return s;
}

// The lines of a text, without empty ones.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (end > at)
            lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The kernel's error bits the trace reports at the end of the section (0 when none).
uint32_t reportedErrors(const std::string& trace)
{
    const size_t at = trace.rfind("\nerror 0x");
    return at == std::string::npos ? 0 : uint32_t(std::stoul(trace.substr(at + 9), nullptr, 16));
}

bool sanitizerSpoke(const std::string& errors)
{
    return errors.find("Sanitizer") != std::string::npos || errors.find("runtime error") != std::string::npos;
}

class HostAttack : public ::testing::Test {
protected:
    // Runs `script` (with `data` as the file "data.bin" beside it) for at most `seconds`.
    HostRun run(const std::string& script, const std::string& data = "", int seconds = 60)
    {
        const fs::path dir = root.path();
        std::ofstream(dir / "data.bin", std::ios::binary) << data;
        std::ofstream(dir / "script.txt") << script;
        HostRun r;
        r.status = plat::test::RunShell("timeout -k 5 " + std::to_string(seconds) + " " + std::string(QEL_BIN_DIR)
            + "/qelpdlrender " + (dir / "script.txt").string() + " " + (dir / "trace.txt").string() + " 2>"
            + (dir / "stderr.txt").string());
        r.trace = readAll(dir / "trace.txt");
        r.errors = readAll(dir / "stderr.txt");
        return r;
    }

    // One section of `keys` over data.bin, pages to page-N.pbm.
    HostRun section(const std::string& keys, const std::string& data, const std::string& head = "")
    {
        return run(head + "output " + (root.path() / "page-%d.pbm").string() + "\nsection " + keys
                + "\ndata-file data.bin\n",
            data);
    }

    plat::test::TempRoot root;
};

TEST_F(HostAttack, StrayBytesInBrokenRtlEscapesEndAndThePageIsDrawnWithAnError)
{
    // A printable byte after an escape sequence that breaks off: stepped back over, the same bytes
    // would stray again for ever. Each case ends, writes its page when it drew on it (the first
    // draws nothing: no page) and reports a syntax error.
    const std::string cases[] = {
        "\x1b%1A\x1b*r8S\x1b*r1A\x1b*b>W\x00\xe0" "9"s,
        "\x1b%1A\x1b*r1A\x1b*b2W\xff\x00\x1b&l:W1IN;PA0,0;PD100,100;"s,
        "IN;SP1;PA0,0;PD400,400;\x1b%0A\x1b*r1A\x1b)s>W\x1b&a>W PU;"s,
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const HostRun r = section("emulation=5 resolution=100", cases[i]);
        ASSERT_NE(r.status, 124) << "the run did not end\n" << r.trace;
        EXPECT_EQ(r.trace.find("page 1 written") != std::string::npos, i != 0) << r.trace;
        EXPECT_NE(r.trace.find("error 0x4"), std::string::npos) << r.trace;
        EXPECT_NE(r.trace.find("end of section"), std::string::npos) << r.trace;
    }
}

TEST_F(HostAttack, TwoDimensionalFirstLineOfAGroup3StripReadsAWhiteLineOfItsWidth)
{
    // 64 x 2, T4Options 1, one strip: an EOL whose tag says the first line is coded 2-D, then V0
    // codes. Read against a reference line of width 0 this reads past the line's end.
    const HostRun r = section("emulation=7 resolution=100", tiffImage(64, 2, 1, 3, "\x00\x17\xff\xff"s, { { 292, 1, 4 } }));
    ASSERT_NE(r.status, 124) << r.trace;
    EXPECT_FALSE(sanitizerSpoke(r.errors)) << r.errors;
    EXPECT_NE(r.trace.find("end of section"), std::string::npos) << r.trace;
}

TEST_F(HostAttack, PageSizesPastTheDeviceCoordinatesAreRefused)
{
    // PS past 2^29 device pixels (at 600 dpi) is refused as FR is: the drawing lands on the
    // default A4 page and the range error is reported, in HP-GL/2 and HP-GL alike.
    for (const char* emulation : { "5", "6" }) {
        SCOPED_TRACE(emulation);
        const HostRun r = section("emulation="s + emulation + " resolution=600",
            "IN;PS2147483647,2147483647;SP1;PA0,0;PD1000,1000;PG;");
        ASSERT_NE(r.status, 124) << r.trace;
        EXPECT_FALSE(sanitizerSpoke(r.errors)) << r.errors;
        EXPECT_NE(r.trace.find("image=4960x7015"), std::string::npos) << r.trace;
        EXPECT_NE(r.trace.find("page 1 written"), std::string::npos) << r.trace;
        EXPECT_NE(reportedErrors(r.trace) & 0x2, 0u) << r.trace;
    }
    // A page the kernel takes but no host could hold (some 10^13 pixels) is refused by the host
    // with a line on standard error, not allocated.
    const HostRun r = section("emulation=5 resolution=600", "IN;PS20000000,20000000;SP1;PA0,0;PD1000,1000;PG;");
    ASSERT_NE(r.status, 124) << r.trace;
    EXPECT_EQ(r.status, 1) << r.trace;
    EXPECT_FALSE(sanitizerSpoke(r.errors)) << r.errors;
    EXPECT_NE(r.errors.find("more than the host holds"), std::string::npos) << r.errors;
    EXPECT_EQ(r.trace.find("page 1 written"), std::string::npos) << r.trace;
}

TEST_F(HostAttack, CommandsOfMoreValuesThanHandlersCountAreRefused)
{
    // 300,000 values in one DL: counted in 16 bits they would wrap. The command is refused (the
    // buffer-full error) and the drawing after it is still made.
    std::string dl = "IN;DL1";
    for (int i = 0; i < 300000; ++i)
        dl += ",1";
    for (int emulation : { 5, 6 }) {
        SCOPED_TRACE(emulation);
        const HostRun r = section("emulation=" + std::to_string(emulation) + " resolution=100", dl + ";SP1;PA0,0;PD1000,1000;PG;");
        ASSERT_NE(r.status, 124) << r.trace;
        EXPECT_FALSE(sanitizerSpoke(r.errors)) << r.errors;
        EXPECT_NE(r.trace.find("page 1 written"), std::string::npos) << r.trace;
        EXPECT_NE(reportedErrors(r.trace) & 0x40, 0u) << r.trace;
    }
}

TEST_F(HostAttack, SectionsThatFailSayWhyOnStandardErrorAndTheExitStatusShowsIt)
{
    std::string header = "srcdocid: NONE";
    header.resize(128, ' ');
    header += "\r\nrtype: 1\r\nrpelcnt: 150,90\r\n";
    header.push_back(char(26));
    // A CALS header (records of 128 bytes) declaring 70,900,040 lines of 750 pixels, then one
    // white line (V0) and the end of the block: the lines the data leaves out are not drawn one by
    // one, the host refuses the page at once.
    std::string longCals;
    for (const char* record : { "srcdocid: NONE", "rtype: 1", "rpelcnt: 000750,70900040", "rdensty: 0200" })
        longCals += std::string(record) + std::string(128 - std::strlen(record), ' ');
    longCals.resize(2048, ' ');
    longCals += "\x80\x08\x00\x80"s;
    const std::string hpgl2 = "IN;SP1;PA0,0;PD1000,1000;PG;";
    // A JPEG (written by ImageMagick) cut in half.
    const fs::path jpeg = root.path() / "whole.jpg";
    ASSERT_EQ(plat::test::RunShell("convert -size 64x64 gradient: " + jpeg.string()), 0);
    const std::string whole = readAll(jpeg);
    struct Case {
        const char* what;
        std::string section; // keys
        std::string data;
        const char* reason;  // in the stderr line
    };
    const Case cases[] = {
        { "self-pointing directory", "emulation=7", tiff({ { 256, 8, 4 }, { 257, 8, 4 }, { 258, 1 } }, "", 8), "" },
        { "5,000 directories", "emulation=7", directoryChain(5000), "" },
        { "header-only TIFF", "emulation=7", "II*"s + '\0' + "\x08\0\0\0"s, "" },
        { "header-only CALS", "emulation=1", header, "" },
        { "CALS of 70,900,040 lines", "emulation=4", longCals, "more than the host holds" },
        // Its data ends (the end-of-block code) after one line: a data error, not 70 million
        // blank lines.
        { "TIFF of 70,900,040 lines", "emulation=7", tiffImage(750, 70900040, 1, 4, "\x80\x08\x00\x80"s),
            "TIFF: damaged data in strip 0 at row 1" },
        { "1 MB of NUL as CC", "emulation=0", std::string(1 << 20, '\0'), "" },
        { "HP-GL/2 given as TIFF", "emulation=7", hpgl2, "" },
        { "unknown emulation", "emulation=99", hpgl2, "no interpreter" },
        { "Deflate", "emulation=7", tiffImage(8, 8, 8, 8, std::string(64, 'x')), "Deflate compression is not supported" },
        { "JPEG", "emulation=7", tiffImage(8, 8, 8, 7, std::string(64, 'x')), "JPEG compression is not supported" },
        { "planar configuration 2", "emulation=7", tiffImage(8, 8, 8, 1, std::string(64, 'x'), { { 284, 2 } }),
            "planar configuration 2" },
        { "floating-point samples", "emulation=7", tiffImage(8, 8, 32, 1, std::string(256, 'x'), { { 339, 3 } }),
            "floating-point samples are not supported" },
        { "JPEG cut in half", "emulation=15", whole.substr(0, whole.size() / 2), "the image data ends before the image" },
        { "truncated strip", "emulation=7", tiffImage(64, 64, 8, 1, std::string(4096, '\x40')).substr(0, 2000),
            "the image data ends before the image" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An older page of the same name is no result of this run.
        std::ofstream(root.path() / "page-1.pbm") << "P4\n8 8\n";
        const HostRun r = section(c.section + " resolution=100", c.data);
        ASSERT_NE(r.status, 124) << r.trace;
        EXPECT_FALSE(sanitizerSpoke(r.errors)) << r.errors;
        EXPECT_EQ(r.status, 1) << r.trace;
        const auto lines = linesOf(r.errors);
        ASSERT_EQ(lines.size(), 1u) << r.errors;
        EXPECT_EQ(lines[0].rfind("qelpdlrender: section 1: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        if (r.trace.find("page 1 written") == std::string::npos) {
            EXPECT_FALSE(fs::exists(root.path() / "page-1.pbm"));
        }
    }
    // A page that cannot be written (its folder is missing) says so; a good section says nothing.
    HostRun r = run("output " + (root.path() / "missing" / "page-%d.pbm").string() + "\nsection emulation=5\ndata " + hpgl2
        + "\n");
    EXPECT_EQ(r.status, 1) << r.trace;
    EXPECT_NE(r.errors.find("could not be written to " + (root.path() / "missing").string()), std::string::npos) << r.errors;
    r = section("emulation=5 resolution=100", hpgl2);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
}

} // namespace

// The program's own command line: --help, wrong words named, readers by name as by number.
TEST_F(HostAttack, TheCommandLineAndReaderNames)
{
    const std::string program = std::string(QEL_BIN_DIR) + "/qelpdlrender";
    const fs::path out = root.path() / "out.txt";
    struct Case {
        std::string arguments;
        int status;
        std::string said;
    };
    const Case cases[] = {
        { "--help", 0, "usage: qelpdlrender [options] -o PAGE.png|PAGE.tif|PAGE.pbm FILE...\n       qelpdlrender SCRIPT [TRACE]\n" },
        { "", 2, "qelpdlrender: no script given\nusage:" },
        { "a b c", 2, "unexpected argument c" },
        { "--frobnicate s", 2, "unknown option --frobnicate" },
        { (root.path() / "missing.txt").string(), 1, "cannot read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(plat::test::RunShell(program + " " + c.arguments + " >" + out.string() + " 2>&1"), c.status);
        EXPECT_NE(readAll(out).find(c.said), std::string::npos) << readAll(out);
    }

    const std::string page = "IN;SP1;PA100,100;PD2000,1500;PU;";
    const std::string keys = " resolution=100 width=100 length=100";
    const HostRun byNumber = section("emulation=5" + keys, page);
    ASSERT_EQ(byNumber.status, 0) << byNumber.errors;
    const std::string numbered = readAll(root.path() / "page-1.pbm");
    const HostRun byName = section("emulation=hpgl2" + keys, page);
    ASSERT_EQ(byName.status, 0) << byName.errors;
    EXPECT_FALSE(numbered.empty());
    EXPECT_EQ(readAll(root.path() / "page-1.pbm"), numbered);
    const HostRun unknown = section("emulation=klingon" + keys, page);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.errors.find("cc, cals, ascii, c4, cals2, hpgl2, hpgl, tiff, text, jfif or dwf"), std::string::npos)
        << unknown.errors;
}
