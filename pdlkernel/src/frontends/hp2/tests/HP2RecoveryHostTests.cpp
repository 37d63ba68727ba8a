// Errors at the start of an HP-GL/2 section, rendered by qelpdlrender: the decoder reads the first
// 16 bytes of a section (and of the commands after a PJL line) ahead, looking for a prologue, and
// decodes them again from its own copy. A command that fails among them is read again from its
// second byte like anywhere else, so the page is the one the same bytes give with 16 blanks in
// front, and the warning names the byte where the failed command stands.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"
#include "support/PbmPage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The commands the trace says were skipped, each with the byte it names.
std::vector<std::pair<std::string, int>> skipped(const std::vector<std::string>& trace)
{
    std::vector<std::pair<std::string, int>> out;
    const std::string mark = "skipped ";
    for (const std::string& line : trace) {
        const size_t at = line.find(mark);
        if (at == std::string::npos)
            continue;
        const size_t name = at + mark.size(), byte = line.find(" at byte ", name);
        if (byte == std::string::npos)
            continue;
        out.emplace_back(line.substr(name, byte - name), std::stoi(line.substr(byte + 9)));
    }
    return out;
}

pbmpage::Pbm render(const plat::test::TempRoot& root, const std::string& data, std::vector<std::string>& trace)
{
    int status = -1;
    std::filesystem::remove(root.path() / "page-1.pbm");
    trace = hostrender::renderSection(
        root.path(), "plot.plt", data + "PG;", "emulation=5 pens=1 resolution=50 width=100 length=100", status);
    EXPECT_EQ(status, 0);
    return pbmpage::readPbm(root.path() / "page-1.pbm");
}

TEST(HP2Recovery, ErrorsAmongTheBytesReadAheadAreReadAgainFromTheirSecondByte)
{
    struct Case {
        const char* body;
        std::vector<std::pair<std::string, int>> warnings; // command and its byte in the body
    } cases[] = {
        // XY and then YP are unknown; PA is read from the P.
        { "IN;XYPA100,100;PD2000,1500;", { { "XY", 3 } } },
        // IM is no command here: M0 fails after it, then SP1 is read.
        { "IN;IM0;SP1;PA100,100;PD2000,1500;", { { "IM", 3 } } },
        { "QQ;SP1;PA100,100;PD2000,1500;", { { "QQ", 0 } } },
        // A sign followed by a comma.
        { "PA+,10;SP1;PA100,100;PD2000,1500;", { { "PA", 0 } } },
        // An odd count: the point is plotted and the command reported.
        { "PA1,1,2;SP1;PA100,100;PD2000,1500;", { { "PA", 0 } } },
        { "PA100,100;ZZPD2000,1500;", { { "ZZ", 10 } } },
    };
    // Where the body stands: the section's start, after a PJL line, after commands that end
    // inside the bytes read ahead (the failed command runs past them), and after all of them.
    const std::string pjl = "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\n";
    const std::string fronts[] = { "", pjl, "IN;SP1;PU;", "IN;SP1;PU;PU;PU;PU;PU;" };
    plat::test::TempRoot root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::vector<std::string> trace;
        const pbmpage::Pbm padded = render(root, std::string(16, ' ') + c.body, trace);
        ASSERT_GT(padded.width, 0u);
        for (const std::string& front : fronts) {
            SCOPED_TRACE("after \"" + (front == pjl ? std::string("PJL line") : front) + "\"");
            const pbmpage::Pbm page = render(root, front + c.body, trace);
            EXPECT_TRUE(page == padded) << "the page differs from the padded one";
            std::vector<std::pair<std::string, int>> expected;
            for (const auto& [name, byte] : c.warnings)
                expected.emplace_back(name, byte + int(front.size()));
            EXPECT_EQ(skipped(trace), expected);
        }
    }
}

} // namespace
