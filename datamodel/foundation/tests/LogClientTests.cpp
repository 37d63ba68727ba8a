/*
 * Runs the log client inside a probe library in a temporary folder and reads back the log file.
 * The tests cover the line format, the level filter, silence without a usable logging library, and
 * its release on unload. QEL_MORVO_LOG is set and the libraries are placed before the probe loads,
 * because the client binds at load time.
 */
#include <gtest/gtest.h>
#include <optional>
#include <regex>

#include "Deliverables.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"

using namespace foundation_test;

namespace {

using testing_support::ScopedEnv;

// Passed to the probe's Log export as a plain int, so the values must agree with the numbering
// used there.
enum Kind { Plain = 0, WithNumber = 1, WithTwoNumbers = 2, WithText = 3 };

std::string LogText(const plat::test::TempRoot& root)
{
    const fs::path log = root.tmp() / "qel_kpx2.log";
    // No file reads as an empty text, so a test can search the result without caring whether a log
    // was created.
    if (!fs::exists(log))
        return {};
    // The log is UTF-16LE; converted, it can be compared with narrow strings.
    return plat::test::CaptureShell("iconv -f UTF-16LE -t UTF-8 '" + log.string() + "'");
}

// The last time field may have one to three digits: both ":7 - " and ":125 - " match.
const std::string kPrefix = R"(\d\d/\d\d/\d\d- \d\d:\d\d:\d\d:\d{1,3} - )";

} // namespace

TEST(LogClient, ComposesAndWritesThroughTheRealLibrary)
{
    plat::test::TempRoot root;
    // Locals are destroyed in reverse order, so the probe unloads before this setting and the root
    // go away.
    ScopedEnv level("QEL_MORVO_LOG", "3");
    const fs::path drv = root.path() / "drv";
    PlaceProbe(drv);
    PlaceLogLibrary(drv);
    Probe probe(drv);
    ASSERT_EQ(probe.LogClientBound(), 1);

    probe.Log(Plain, L"DataModel", L"plain", 0, 0, nullptr, 2);
    probe.Log(WithNumber, L"DataModel", L"DeviceConfig::connect() - m_dynamicDeviceConfig.connect() time=", 125, 0,
        nullptr, 2);
    // The number follows the message directly, so the minus sign comes right after the full stop:
    // "set.-7".
    probe.Log(WithNumber, L"DataModel", L"An invalid value has been set.", -7, 0, nullptr, 1);
    probe.Log(WithTwoNumbers, L"Registry", L"sizes ", 3, 4, nullptr, 3);
    probe.Log(WithText, L"XmlManager", L"file: ", 0, 0, L"a.xml", 1);
    // A null text leaves the message as it is.
    probe.Log(WithText, L"Data Model", L"no text", 0, 0, nullptr, 1);
    // A client made without arguments binds beside the same module; the line goes through the
    // static client all the same.
    EXPECT_EQ(probe.LogThroughAnotherClient(L"through another"), 1);

    // The pattern has to match the whole file, so the order of the lines is checked too, and an
    // extra line would fail.
    const std::string expected = "^" + kPrefix + R"( <DataModel> plain\r\n)" + kPrefix
        + R"( <DataModel> DeviceConfig::connect\(\) - m_dynamicDeviceConfig.connect\(\) time=125\r\n)" + kPrefix
        + R"( <DataModel> An invalid value has been set.-7\r\n)" + kPrefix + R"( <Registry> sizes 3, 4\r\n)" + kPrefix
        + R"( <XmlManager> file: a.xml\r\n)" + kPrefix + R"( <Data Model> no text\r\n)" + kPrefix
        + R"( <DataModel> through another\r\n$)";
    const std::string text = LogText(root);
    EXPECT_TRUE(std::regex_match(text, std::regex(expected))) << text;
}

TEST(LogClient, LevelsOutsideOneToThreeAreNeverWritten)
{
    // The environment value sets the library's own limit, and level is what the caller passes.
    // With "5" and 4, the client turns 4 into 0 and nothing is written; with "1" and 2, the level
    // passes the client unchanged and the library drops it.
    struct Row {
        const char* environment;
        int level;
        bool written;
    } rows[] = {
        {"-1", -1, false}, // the library itself would write level -1 here
        {"5", 4, false},
        {"5", 0, false},
        {"5", 3, true},
        {"1", 1, true},
        {"1", 2, false},
    };
    for (const auto& r : rows) {
        // A new root for each row keeps a line from an earlier row out of the search.
        plat::test::TempRoot root;
        ScopedEnv level("QEL_MORVO_LOG", r.environment);
        const fs::path drv = root.path() / "drv";
        PlaceProbe(drv);
        PlaceLogLibrary(drv);
        Probe probe(drv);
        ASSERT_EQ(probe.LogClientBound(), 1);
        probe.Log(Plain, L"DataModel", L"line", 0, 0, nullptr, r.level);
        EXPECT_EQ(LogText(root).find(" <DataModel> line\r\n") != std::string::npos, r.written)
            << r.environment << " level " << r.level;
    }
}

TEST(LogClient, SilentWithoutTheLoggingLibraryOrItsExport)
{
    struct Row {
        const char* name;
        bool placeSomething;
    } rows[] = {{"library missing", false}, {"export missing", true}};
    for (const auto& r : rows) {
        plat::test::TempRoot root;
        ScopedEnv level("QEL_MORVO_LOG", "3");
        const fs::path drv = root.path() / "drv";
        PlaceProbe(drv);
        // This library loads under the logging name but lacks Log_LogCallerLevel, so the client
        // has a module and no function.
        if (r.placeSomething)
            Place(kNamingDir / "qel_naming_sibling.so", drv, "qelkpx2log.so");
        Probe probe(drv);
        EXPECT_EQ(probe.LogClientBound(), 0) << r.name;
        // All four ways of composing must cope with an unbound client.
        for (int kind : {Plain, WithNumber, WithTwoNumbers, WithText})
            probe.Log(kind, L"DataModel", L"lost", 1, 2, L"t", 1);
        EXPECT_FALSE(fs::exists(root.tmp() / "qel_kpx2.log")) << r.name;
    }
}

TEST(LogClient, UnloadingTheLibraryReleasesTheLoggingLibrary)
{
    plat::test::TempRoot root;
    ScopedEnv level("QEL_MORVO_LOG", "1");
    const fs::path drv = root.path() / "drv";
    PlaceProbe(drv);
    const fs::path logLibrary = PlaceLogLibrary(drv);
    Probe probe(drv);
    // Nothing has been logged yet, so loading the probe alone must have brought in the logging
    // library.
    EXPECT_NE(plat::GetModuleHandleW(Wide(logLibrary).c_str()), nullptr);
    probe.Unload();
    // The static client's destructor runs as the probe unloads and drops the last hold on the
    // logging library.
    EXPECT_EQ(plat::GetModuleHandleW(Wide(logLibrary).c_str()), nullptr);
    EXPECT_EQ(plat::GetModuleHandleW(Wide(drv / "qelkpx2dm.so").c_str()), nullptr);
}
