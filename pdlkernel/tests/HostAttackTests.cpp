// Page files written to break the kernel, run by qelpdlrender (the kernel library in the stand-in
// host) in a process of its own under a time limit, so that a hang fails the test instead of
// holding it: every file ends, draws what it can and says what went wrong.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::string tiff(const std::vector<Tag>& tags, const std::string& strip)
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
    put32(s, 0);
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
    // would stray again for ever. Each case ends, writes its page and reports a syntax error.
    const std::string cases[] = {
        "\x1b%1A\x1b*r8S\x1b*r1A\x1b*b>W\x00\xe0" "9"s,
        "\x1b%1A\x1b*r1A\x1b*b2W\xff\x00\x1b&l:W1IN;PA0,0;PD100,100;"s,
        "IN;SP1;PA0,0;PD400,400;\x1b%0A\x1b*r1A\x1b)s>W\x1b&a>W PU;"s,
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const HostRun r = section("emulation=5 resolution=100", cases[i]);
        ASSERT_NE(r.status, 124) << "the run did not end\n" << r.trace;
        EXPECT_NE(r.trace.find("page 1 written"), std::string::npos) << r.trace;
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

} // namespace
