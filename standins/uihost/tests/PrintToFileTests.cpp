// Print to file with real processes: the host adds the printer through the printer event and
// prints with an output file chosen at document start; the job's parameters carry the name to
// the rendering side, whose job lands in that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;

// The single quotes keep a build path with spaces as one word once the result is joined into a
// shell command.
std::string Bin(const std::string& name)
{
    return "'" + (fs::path(QEL_BIN_DIR) / name).string() + "'";
}

// Returns what follows the first occurrence of the key, up to the end of that line; the key may
// stand anywhere in a line. "parameters: /tmp/a.plt\n" gives "/tmp/a.plt", and a missing key gives
// an empty string.
std::string Line(const std::string& output, const std::string& key)
{
    const auto at = output.find(key);
    if (at == std::string::npos)
        return {};
    const auto end = output.find('\n', at);
    // With no newline after the key, `end` is npos; the count is then still at least as long as
    // the rest, and substr stops at the end of the text.
    return output.substr(at + key.size(), end - at - key.size());
}

TEST(PrintToFileTest, NameFromDocumentStartReachesTheDeliveredFile)
{
    plat::test::TempRoot root;
    const std::string page = (fs::path(QEL_SOURCE_DIR) / "data" / "samples" / "page-100b.hpgl").string();
    const fs::path target = root.path() / "out" / "drawing.plt";
    // Only the folder is made here, so the file found at the end comes from the programs run
    // below.
    fs::create_directories(target.parent_path());
    ASSERT_EQ(plat::test::CaptureShell(Bin("qeluihost") + " add-printer Demo --data-file '"
                  + std::string(QEL_SOURCE_DIR) + "/data/printers/QW4000.xml'"),
        "printer added: Demo, set up by the driver [DrvPrtEvent INITIALIZE: 1]\n");
    const std::string printed
        = plat::test::CaptureShell(Bin("qeluihost") + " print Demo --output '" + target.string() + "'");
    const std::string parameters = Line(printed, "parameters: ");
    // Fatal, because the value goes into the next command: an empty one would render to no name at
    // all.
    ASSERT_EQ(parameters, target.string()) << printed;

    const std::string rendered = plat::test::CaptureShell(Bin("qelrenderside") + " --printer Demo --output '"
        + parameters + "' --soft-proof off --ticket-generation no --timeout 60 '" + page + "' 2>&1");
    EXPECT_NE(rendered.find("processor: ended (exit code 0)"), std::string::npos) << rendered;
    ASSERT_TRUE(fs::exists(target)) << rendered;
    // Compares byte counts only: a truncated or wrapped job fails, changed content of equal length
    // does not.
    EXPECT_EQ(fs::file_size(target), fs::file_size(page));
    const std::string checked = plat::test::CaptureShell(Bin("qeljobchecker") + " --printer Demo '" + page + "'");
    EXPECT_NE(checked.find("result: OK"), std::string::npos) << checked;
}

} // namespace

// A printer is added only with files that exist, and not over another printer's driver files
// unless asked; the root then holds only what succeeded.
TEST(AddPrinterTest, RefusesMissingFilesAndAnotherPrintersDriver)
{
    plat::test::TempRoot root;
    const std::string host = Bin("qeluihost") + " add-printer ";
    const std::string models = std::string(QEL_SOURCE_DIR) + "/data/printers/";
    ASSERT_EQ(plat::test::CaptureShell(host + "First --data-file '" + models + "QW4000.xml'"),
        "printer added: First, set up by the driver [DrvPrtEvent INITIALIZE: 1]\n");
    struct Case {
        std::string arguments;
        int exit;
        std::string said;
    };
    // Both rows run while "First" exists. The second names a data file of another model, so the
    // refusal comes from the driver already in use.
    const Case cases[] = {
        { "Second --data-file '" + models + "NoSuchModel.xml'", 1, "NoSuchModel.xml: no such file" },
        { "Second --data-file '" + models + "QW7000.xml'", 1,
            "printer of that driver (\"First\"): not added; give --replace-driver" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The command runs once for its exit code and again for its message; a refusal must leave
        // nothing behind for both runs to meet the same state.
        EXPECT_EQ(plat::test::RunShell(host + c.arguments + " 2>/dev/null"), c.exit);
        EXPECT_NE(plat::test::CaptureShell(host + c.arguments + " 2>&1").find(c.said), std::string::npos);
        EXPECT_EQ(plat::test::CaptureShell(Bin("qelplat") + " printer list | cut -f1"), "First\n");
    }
    // The data file refused above is accepted under a driver name of its own, without
    // --replace-driver.
    ASSERT_EQ(plat::test::RunShell(host + "Second --data-file '" + models + "QW7000.xml' --driver-name 'qelkpx2 Driver QW7000'"
                  + " >/dev/null"),
        0);
    EXPECT_EQ(plat::test::CaptureShell(Bin("qelplat") + " printer list | cut -f1"), "First\nSecond\n");
}
