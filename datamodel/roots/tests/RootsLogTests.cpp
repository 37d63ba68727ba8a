// The log lines of the roots, written through the logging library: the test program runs itself
// again under the document processor's name beside a copy of the logging library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RootsTestSupport.h"
#include "device/PrinterConfig.h"
#include "dmtest/ChildLog.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "roots/DocumentSettings.h"
#include "roots/PrintSettings.h"

namespace fs = std::filesystem;
using namespace vexa;

namespace {

// What the child run does, on the parent's platform root.
void LogEverything()
{
    // The printer goes onto the platform root that the parent test set up; the configuration built
    // here serves every step below.
    const std::wstring name = rootstest::InstallModel(L"QW4000");
    PrinterConfig config(name.c_str(), nullptr, false, false, false);

    // Each value set here comes back in one of the first four expected lines, and in this order,
    // so swapping two setter calls breaks the test.
    BoundingBox box;
    box.SetWidth(210000);
    box.SetOffsetWidth(1500);
    box.SetLength(297000);
    box.SetOffsetHeight(-20);

    // The exception is swallowed because the parent judges only the log. Should nothing be thrown,
    // the missing line shows it.
    try {
        PrintSettings refused(config, rootstest::ToBytes(rootstest::HeaderOnlyDevMode(), 1000));
    } catch (const PrintSettingsConstructionFailure&) {
    }

    PrintSettings settings(config, rootstest::HeaderOnlyBytes());
    PrintSettings::Tree tree = settings.ToPtree();
    // Without this node FromPtree fails with the expected text "No such node
    // (families.jobSettings)".
    tree.get_child(L"families").erase(L"jobSettings");
    try {
        settings.FromPtree(tree);
    } catch (const ConstructionFailure&) {
    }

    const fs::path folder = fs::temp_directory_path() / "job";
    fs::create_directories(folder);
    rootstest::WriteFile(folder / "7_1_dm.qelkpx2", rootstest::HeaderOnlyBytes());
    const std::wstring wideFolder = plat::FromUtf8(folder.string());
    DocumentSettings document(config, L"7", wideFolder.c_str(), L"");
    try {
        // This 7 is a page number and ends the expected line "not found of page:7"; the L"7" above
        // is the prefix of the file names.
        document.FindPageSettings(7);
    } catch (const ObjectNotFoundInCollection&) {
    }
    // Page 2 gets its file only after the document was built, so the failure belongs to the
    // GetPageSettings call below and its line comes last.
    rootstest::WriteFile(folder / "7_2_dm.qelkpx2", rootstest::ToBytes(rootstest::HeaderOnlyDevMode(), 2000));
    try {
        document.GetPageSettings(2);
    } catch (const PageSettingsConstructionFailure&) {
    }
}

} // namespace

TEST(RootsLog, LinesThroughTheLoggingLibrary)
{
    // The child has to leave here: going on would make it start a child of its own.
    if (std::getenv("QEL_ROOTS_LOG_CHILD")) {
        LogEverything();
        return;
    }
    plat::test::TempRoot root;
    ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
    // The last argument spells out this test's suite and name, so renaming the test means changing
    // it too.
    const std::vector<std::string> lines
        = dmtest::ChildLogLines(root, "QEL_ROOTS_LOG_CHILD=1", "RootsLog.LinesThroughTheLoggingLibrary");

    // The roots' own lines, in this order; the families and settings write theirs in between.
    const std::vector<std::string> expected {
        " <Data Model> TesselManager::Run -> BBX's width in micron:210000",
        " <Data Model> TesselManager::Run -> BBX's offset width in micron:1500",
        " <Data Model> TesselManager::Run -> BBX's length in micron:297000",
        " <Data Model> TesselManager::Run -> BBX's offset height in micron:-20",
        " <DataModel> PrintSettings: Construction of a group settings failed.",
        " <DataModel> PrintSettings \"No such node (families.jobSettings)",
        " <DataModel> DocumentSettings: Page settings not found of page:7",
        " <DataModel> Conversion from file to devmode failed.",
    };
    // Counts the expected lines found in order; other lines are skipped. If the sixth line came
    // before the fifth, it would be passed over while next is 4, the fifth would raise next to 5,
    // and the test would fail naming expected[5].
    std::size_t next = 0;
    for (const std::string& line : lines) {
        if (next < expected.size() && line == expected[next])
            ++next;
    }
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    EXPECT_EQ(next, expected.size()) << "missing from here: " << (next < expected.size() ? expected[next] : "")
                                     << "\nlog:\n" << all;
}
