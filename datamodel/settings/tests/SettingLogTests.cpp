/*
 * Checks the exact text, order and level of the settings' log lines by running one test again in a
 * child process. The parent starts the child with an environment variable set; the child sees it,
 * runs LogEverything and returns. RunChild gathers the child's lines into one string, which the
 * parent compares for level 3 and for level 1. The expected texts follow the order of the steps in
 * LogEverything, so the two must be changed together.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Collections.h"
#include "dmtest/ChildLog.h"
#include "plat/test/TempRoot.h"
#include "settings/BackchannelService.h"
#include "settings/Cut.h"
#include "settings/ImageQualitySettings.h"
#include "settings/NumericSetting.h"
#include "settings/FoldDetails.h"
#include "device/MediaTypeObserverFromMediaSource.h"
#include "settings/XmlManager.h"
#include "DeviceFakes.h"
#include "devmode/DevMode.h"

namespace fs = std::filesystem;
using E = dm::CEnumerations;

namespace {

// What the child run does: each step that writes one line of the settings.
void LogEverything()
{
    // 7 is not listed in either construction. With 8, also unlisted, as the default there is
    // nothing to fall back to, which is logged; with 1 as the default the fallback succeeds
    // silently.
    const std::vector<int> allowed { 1, 2 };
    vexa::DiscreteSetting<int> neither(7, 8, allowed.begin(), allowed.end()); // level 2
    vexa::DiscreteSetting<int> fallback(7, 1, allowed.begin(), allowed.end()); // nothing
    vexa::NumericSetting<int> numeric(0, 0, 0, 10);
    try {
        // Only a refused computed value is logged; a refused setValue just throws. The exceptions
        // are swallowed so that the later steps still run.
        numeric.setComputedValue(11); // level 1
    } catch (const vexa::InvalidValue&) {
    }
    try {
        numeric.setValue(11); // nothing
    } catch (const vexa::InvalidValue&) {
    }
    vexa::Cut cut(E::CUT_METHOD_ENUM_STANDARD, E::CUT_METHOD_ENUM_STANDARD,
        settings_test::EnumList<dm::CCUT_METHOD_ENUMCol>(dm::CClassFactory::ClsName_CCUT_METHOD_ENUMCol, { 0 }), 5, 5,
        1, 10);
    try {
        // 11 is one above the cut length's maximum of 10. The cut length logs a text of its own,
        // so this line differs from the numeric setting's.
        cut.getCutLength()->setComputedValue(11); // level 1
    } catch (const vexa::InvalidValue&) {
    }
    vexa::Resolution resolution(E::RES_ENUM_RES_AUTO, E::RES_ENUM_RES_AUTO,
        settings_test::EnumList<dm::CRES_ENUMCol>(dm::CClassFactory::ClsName_CRES_ENUMCol, { 0 }), 0);
    // An automatic resolution can be worked out for a known print quality only; the next call,
    // with a supported quality, stays silent.
    resolution.getResolutionForQuality(E::PRINT_QUALITY_ENUM_NOT_APPLICABLE); // level 1
    resolution.getResolutionForQuality(E::PRINT_QUALITY_ENUM_QUALITY);        // nothing
    vexa::BackchannelService service;
    try {
        service.connect(L"plotter"); // no data-model library loaded: level 2
    } catch (const vexa::ConstructionFailure&) {
    }

    try {
        vexa::XmlManager manager(L"", nullptr); // no printer: level 2
    } catch (const vexa::XmlManagerConstructionFailure&) {
    }
    // A medium known by its name on a model that reports such media: level 2.
    settings_test::TestPrinterConfig printer(49);
    printer.AddFeeder(E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, L"VELLUM");
    vexa::DependencyHandler handler;
    // VELLUM has to be allowed here: no try block surrounds the observer's call, so a refusal
    // would end the child's run before the remaining steps.
    vexa::MediaType type(E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_ANY, { E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_VELLUM });
    vexa::MediaTypeObserverFromMediaSource observer(&type, &printer, &handler);
    // Calls the observer directly, without a media source, as only its log line matters here.
    observer.onValueChanged(E::MEDIA_SOURCE_ENUM_ROLL_1);

    // Value-initialised, so both fold packet sizes are 0. They are out of range and give one line
    // each when the group is built further down.
    PlotDevMode devMode {};
    try {
        vexa::FoldDetails none(nullptr, {}, devMode); // level 2
    } catch (const vexa::ConstructionFailure&) {
    }
    vexa::XmlManager folding(vexa::XmlManager::DataFile { std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/printers/QW7000.xml" });
    vexa::FoldDetails group(folding.getPrinterSettings(), { 2, true, true }, devMode); // packet size 0: level 2 twice
    boost::property_tree::wptree tree = group.defaultValuesToTree();
    // Starts from the valid default tree and spoils one entry, so loading gets past the
    // missing-node check and fails on the width.
    tree.put(L"foldPacketWidth", 1);
    // The empty tree fails at its first lookup, foldMethod; the spoilt one fails with the general
    // load message. That is the order of the last two expected lines.
    for (const auto& faulty : { boost::property_tree::wptree(), tree }) {
        try {
            group.loadFromTree(faulty); // level 2 each
        } catch (const vexa::ConstructionFailure&) {
        }
    }
}

// Ends each line with a newline, so a single string comparison covers text, order and number of
// lines. The test name passed on must match the test below, or the child would not run it.
std::string RunChild(const plat::test::TempRoot& root, int level)
{
    std::string text;
    for (const std::string& line :
        dmtest::ChildLogLines(root, "QEL_SETTINGS_LOG_CHILD=1", "SettingLog.LinesThroughTheLoggingLibrary", level))
        text += line + "\n";
    return text;
}

} // namespace

TEST(SettingLog, LinesThroughTheLoggingLibrary)
{
    // Must come before any child is started, or each child would start another. Only the
    // variable's presence counts, not its value.
    if (std::getenv("QEL_SETTINGS_LOG_CHILD")) {
        LogEverything();
        return;
    }
    plat::test::TempRoot root;
    // Level 3 lets the lines of levels 1 and 2 through; steps marked "nothing" above have no line
    // here.
    EXPECT_EQ(RunChild(root, 3),
        " <DataModel> An invalid value has been set.1\n"
        " <DataModel> An invalid computed value has been set.1\n"
        " <DataModel> An invalid cut computed value has been set.1\n"
        " <Data Model> Resolution -> is set to auto and print quality is not supported\n"
        " <DataModel> Backchannel service: Construction Failure\n"
        " <XmlManager> No settings document for this printer\n"
        " <DataModel - MediaTypeObserverFromMediaSource> This should only be seen when changing media source (BC) "
        "for iKVs.\n"
        " <DataModel> FoldDetails: A setting cannot be created correctly.1\n"
        " <DataModel> FoldDetails: the DEVMODE's foldPacketWidth is out of range; the default is used.\n"
        " <DataModel> FoldDetails: the DEVMODE's foldPacketLength is out of range; the default is used.\n"
        " <DataModel> FoldDetails \"No such node (foldMethod)\n"
        " <DataModel> FinishingSettings: load of Fold Details cannot be done.1\n");
    // Level 1 only: the refused computed values and the resolution.
    EXPECT_EQ(RunChild(root, 1),
        " <DataModel> An invalid computed value has been set.1\n"
        " <DataModel> An invalid cut computed value has been set.1\n"
        " <Data Model> Resolution -> is set to auto and print quality is not supported\n");
}
