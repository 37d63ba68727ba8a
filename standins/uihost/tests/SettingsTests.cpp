// `qeluihost settings` on the demo printer of the main job: every tile of the UI definition with
// non-empty texts, in English and in German.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "plat/test/TempRoot.h"

namespace {

const std::string kBin = QEL_BIN_DIR;
const std::string kSource = QEL_SOURCE_DIR;

int CountTiles()
{
    std::ifstream in(kSource + "/data/ui/qelkpx2uischema.xml");
    const std::string text { std::istreambuf_iterator<char>(in), {} };
    int count = 0;
    for (std::size_t at = text.find("<tile>"); at != std::string::npos; at = text.find("<tile>", at + 1))
        ++count;
    return count;
}

TEST(UiHostSettings, DemoPrinterListsEveryTileWithTexts)
{
    plat::test::TempRoot root;
    const std::string printer = "Demo Roll Printer";
    ASSERT_EQ(plat::test::RunShell("'" + kBin + "/qelplat' init >/dev/null"), 0);
    ASSERT_EQ(plat::test::RunShell("'" + kBin + "/qeluihost' add-printer '" + printer + "' --data-file '" + kSource
                  + "/data/printers/QW7000.xml' --port '" + root.path().string()
                  + "/out.prn' --location '<O>HOSTNAME=localhost<' >/dev/null"),
        0);
    const int tiles = CountTiles();
    ASSERT_GT(tiles, 0);
    for (const char* language : { "17", "1" }) {
        SCOPED_TRACE(language);
        const std::string out = plat::test::CaptureShell(
            "'" + kBin + "/qeluihost' settings '" + printer + "' --language " + language + " && echo DONE");
        ASSERT_NE(out.find("DONE"), std::string::npos) << out;
        int listed = 0;
        for (std::size_t at = out.find("\ntile "); at != std::string::npos; at = out.find("\ntile ", at + 1))
            ++listed;
        EXPECT_EQ(listed, tiles);
        EXPECT_EQ(out.find("\"\""), std::string::npos) << "a text is empty:\n" << out;
        EXPECT_EQ(out.find("(no strategy)"), std::string::npos) << out;
        // Every value and entry comes with its text key and the icon with its image id.
        EXPECT_TRUE(std::regex_search(out, std::regex("icon: icon\\.mediaType\\.[A-Z_0-9]+ [0-9]+")));
    }
    // The same key, two languages: German texts where the document has them.
    const std::string german = plat::test::CaptureShell("'" + kBin + "/qeluihost' settings '" + printer + "' --language 1");
    const std::string english = plat::test::CaptureShell("'" + kBin + "/qeluihost' settings '" + printer + "' --language 17");
    EXPECT_NE(german, english);
    EXPECT_EQ(plat::test::RunShell("'" + kBin + "/qeluihost' settings '" + printer + "' --language x 2>/dev/null"), 2);
}

} // namespace
