// The resource manager: texts through the text manager beside the UI library, placeholders,
// the icon table, and the life of the process-wide instance.
#include <gtest/gtest.h>

#include <cwctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "UiTestSupport.h"
#include "core/MorvuiException.h"
#include "resources/IconTable.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"

namespace {

using ui_test::UiFolder;

struct Destroy {
    ~Destroy() { ResourceManager::DestroyInstance(); }
};

// The texts come from beside the first UI library the process holds: a test that reads the
// documents of a folder of its own skips when one stayed from an earlier test.
bool UiLibraryLoaded() { return plat::GetModuleHandleW(L"qelkpx2ui.dll") != nullptr; }

const char* const kOwnProcess
    = "a UI library folder is loaded already: run this test in a process of its own (as ctest does)";

// The text manager reads the documents beside the first text manager the process holds, and
// where it was built by GCC an earlier test's copy may stay loaded after its last FreeLibrary.
bool TextManagerLoaded() { return plat::GetModuleHandleW(L"qelkpx2kvr.so") != nullptr; }

const char* const kTextManagerLoaded
    = "the text manager is loaded already: run this test in a process of its own (as ctest does)";

TEST(ResourceManager, TextsFollowTheLanguageAndMissingKeysAreEmpty)
{
    if (UiLibraryLoaded())
        GTEST_SKIP() << kOwnProcess;
    if (TextManagerLoaded())
        GTEST_SKIP() << kTextManagerLoaded;
    UiFolder folder(true);
    Destroy destroy;
    folder.WriteLanguage("FR_FR", { { "text.general.units", "Unites" } });
    folder.WriteLanguage("EN_US", { { "text.general.units", "Units" }, { "text.page", "{0} of {1}" } });
    ResourceManager* rm = ResourceManager::GetInstance(5);
    ASSERT_TRUE(rm->IsBound());
    EXPECT_EQ(rm->Text(L"text.general.units"), L"Unites");
    ui_test::LogRecorder log;
    EXPECT_EQ(rm->Text(L"text.page"), L"") << "a key the document lacks gives the empty text, not the key";
    // Callers probe keys that may be missing (a list header of a setting's own): nothing is logged.
    EXPECT_TRUE(log.Lines().empty());
    // The same language again asks the text manager for nothing: the table, and the texts it
    // handed out, stay (a new table would free the old one's texts).
    const wchar_t* kept = rm->GetText(L"text.general.units");
    EXPECT_EQ(ResourceManager::GetInstance(5), rm);
    EXPECT_STREQ(kept, L"Unites");
    EXPECT_EQ(ResourceManager::GetInstance(17)->Text(L"text.general.units"), L"Units");
    EXPECT_EQ(rm->GetLanguage(), 17);
    EXPECT_EQ(ResourceManager::GetInstance(16)->Text(L"text.general.units"), L"Units");
    // A language whose document is missing: no texts until another is selected.
    EXPECT_EQ(ResourceManager::GetInstance(1)->Text(L"text.general.units"), L"");
    EXPECT_STREQ(rm->GetText(L"text.general.units"), L"");
    EXPECT_EQ(ResourceManager::GetInstance(5)->Text(L"text.general.units"), L"Unites");
}

TEST(ResourceManager, DestroyedInstanceIsMadeAgainWithItsIconTable)
{
    if (UiLibraryLoaded())
        GTEST_SKIP() << kOwnProcess;
    if (TextManagerLoaded())
        GTEST_SKIP() << kTextManagerLoaded;
    UiFolder folder(true);
    Destroy destroy;
    folder.WriteLanguage("EN_US", { { "text.general.units", "Units" } });
    ResourceManager::GetInstance(17);
    ResourceManager::DestroyInstance();
    ResourceManager::DestroyInstance(); // nothing to destroy
    ResourceManager* again = ResourceManager::GetInstance(17);
    EXPECT_EQ(again->Text(L"text.general.units"), L"Units");
    EXPECT_EQ(again->GetIconId(L"icon.rotation.RO_90"), 5114);
}

TEST(ResourceManager, WithoutTheUiLibraryFolderTheInstanceWorksWithoutTexts)
{
    Destroy destroy;
    if (UiLibraryLoaded())
        GTEST_SKIP() << kOwnProcess;
    ResourceManager* rm = ResourceManager::GetInstance(3);
    EXPECT_FALSE(rm->IsBound());
    EXPECT_EQ(rm->GetLanguage(), 3);
    EXPECT_STREQ(rm->GetText(L"text.general.units"), L"");
    EXPECT_EQ(rm->GetIconId(L"icon.printerImage"), 5000);
}

TEST(ResourceManager, AnUnloadableTextManagerThrowsAndTheNextCallTriesAgain)
{
    Destroy destroy;
    if (UiLibraryLoaded())
        GTEST_SKIP() << kOwnProcess;
    if (TextManagerLoaded())
        GTEST_SKIP() << kTextManagerLoaded;
    UiFolder folder(false);
    {
        std::ofstream bad(folder.path() / "qelkpx2kvr.so");
        bad << "not a library";
    }
    try {
        ResourceManager::GetInstance(17);
        FAIL() << "no exception";
    } catch (const MorvuiException& e) {
        EXPECT_STREQ(e.what(), "FATAL: KVR could not be created.");
    }
    std::filesystem::copy_file(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2kvr.so", folder.path() / "qelkpx2kvr.so",
        std::filesystem::copy_options::overwrite_existing);
    folder.WriteLanguage("EN_US", { { "text.general.units", "Units" } });
    EXPECT_EQ(ResourceManager::GetInstance(17)->Text(L"text.general.units"), L"Units");
}

TEST(ResourceManager, DestroyWaitsForAnotherThreadsLease)
{
    if (UiLibraryLoaded())
        GTEST_SKIP() << kOwnProcess;
    if (TextManagerLoaded())
        GTEST_SKIP() << kTextManagerLoaded;
    UiFolder folder(true);
    Destroy destroy;
    folder.WriteLanguage("EN_US", { { "text.general.units", "Units" } });
    folder.WriteLanguage("DE_DE", { { "text.general.units", "Einheiten" } });
    std::thread user([] {
        for (int i = 0; i < 200; ++i) {
            ResourceManager::Lease resources(i % 2 ? 1 : 17);
            const std::wstring text = resources.Text(L"text.general.units");
            EXPECT_EQ(text, i % 2 ? L"Einheiten" : L"Units");
            EXPECT_EQ(resources->GetIconId(L"icon.rotation.RO_90"), 5114);
        }
    });
    for (int i = 0; i < 50; ++i) {
        ResourceManager::GetInstance(17);
        ResourceManager::DestroyInstance();
    }
    user.join();
    // A lease outliving the destruction keeps its instance; a new one is made for the next call.
    ResourceManager::Lease held(17);
    ResourceManager::DestroyInstance();
    EXPECT_EQ(held.Text(L"text.general.units"), L"Units");
    EXPECT_NE(ResourceManager::GetInstance(17), &*held);
}

TEST(ResourceManager, FormatTextFillsTheFirstOccurrenceOfEachPlaceholder)
{
    struct Row {
        const wchar_t* text;
        std::vector<std::wstring> args;
        const wchar_t* expected;
    };
    const Row rows[] = {
        { L"{0} of {1}", { L"3", L"7" }, L"3 of 7" },
        { L"{0}-{0}", { L"a" }, L"a-{0}" },
        { L"{1}", { L"x" }, L"{1}" },
        { L"{0}", { L"{1}", L"y" }, L"y" },
        { L"{0} and {1}", {}, L"{0} and {1}" },
        { L"{10} {1} {0}", { L"a", L"b" }, L"{10} b a" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResourceManager::FormatText(row.text, row.args), row.expected) << row.text;
}

TEST(ResourceManager, StringEndsWith)
{
    EXPECT_TRUE(StringEndsWith(L"12.0", L".0"));
    EXPECT_FALSE(StringEndsWith(L"0", L".0"));
    EXPECT_TRUE(StringEndsWith(L"", L""));
    EXPECT_TRUE(StringEndsWith(L"50.0%", L".0%"));
    EXPECT_FALSE(StringEndsWith(L"12.5", L".0"));
}

TEST(IconTable, KeysGiveTheirBlocks)
{
    Destroy destroy;
    ResourceManager* rm = ResourceManager::GetInstance(17);
    struct Row {
        const wchar_t* key;
        unsigned id;
    };
    const Row rows[] = {
        { L"icon.printerImage", 5000 },
        { L"icon.rotation.RO_90", 5114 },
        { L"ICON.ROTATION.RO_90", 5114 },
        { L"icon.rotation.RO_0", 5108 },
        { L"icon.printQuality.Ips12coarse", 8251 },
        { L"icon.printQuality.Ips12Coarse", 8251 },
        { L"icon.legendPosition.topRigh", 8461 },
        { L"icon.legendPosition.topRight", 200 },
        { L"", 200 },
        { L"icon.rotation.RO_45", 200 },
        { L"icon.mediaSize.ANY", 5006 },
        { L"icon.mediaPreset.entry.FROM_CATALOG", 5006 },
        { L"icon.resolution.3", 5054 },
        { L"icon.rotation.RO_AUTO", 5132 },
        { L"icon.rotation.RO_MEDIA_SAVING", 5132 },
        { L"icon.jobPreset.entry.CUSTOM", 5468 },
        { L"icon.finishingPreset.entry.CUSTOM", 5468 },
        { L"icon.stamp32.bli", 5888 },
        { L"icon.stamping.bottom-inside", 5889 },
        { L"icon.cutMethod.STANDARD.LeadingEdge.NoTrailingEdge", 8040 },
        { L"icon.qjtSetting.NOT_APPLICABLE", 8953 },
        { L"icon.mediaSource.TRAY_3.PORTRAITS", 8979 },
        { L"icon.mediaSource.TRAY_2.LANDSCAPES", 8981 },
        { L"icon.mediaType.LOADED", 8983 },
        { L"icon.mediaSize.LOADED", 8985 },
        { L"icon.mirror.PrinterDefault", 9062 },
        { L"icon.layoutPreset.entry.PRINTER_DEFAULT", 9104 },
        { L"icon.status.printer.ssl.enabled", 10224 },
        { L"icon.status.printer.ssl.disabled", 10230 },
        { L"icon.application.icon", 5330 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(rm->GetIconId(row.key), row.id) << std::string(row.key, row.key + std::wcslen(row.key));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(rm->GetIconId((L"icon.mediaSource.ROLL_" + std::to_wstring(i) + L"S").c_str()), 8977);
}

TEST(IconTable, TableIsWholeAndItsBlocksDoNotOverlap)
{
    auto rows = ui_icons::IconRows();
    // With the legend positions, the half-size layout, the default job preset and the trays of
    // unknown orientation also under their values' names.
    EXPECT_EQ(rows.size(), 663u);
    std::set<std::wstring> folded;
    std::map<unsigned, std::uint8_t> blocks;
    int models = 0;
    for (const auto& row : rows) {
        std::wstring key = row.key;
        for (auto& c : key)
            c = static_cast<wchar_t>(std::towlower(c));
        EXPECT_TRUE(folded.insert(key).second) << "keys differ only in case";
        EXPECT_GE(row.id, 5000);
        EXPECT_LE(row.id, 10230);
        if (std::wstring_view(row.key).starts_with(L"icon.printerModel.")) {
            ++models;
            EXPECT_GE(row.id, 8359);
            EXPECT_LE(row.id, 9690);
        }
        blocks[row.id] |= row.offsets;
    }
    EXPECT_EQ(models, 64);
    // A key's block may lie inside another block only as one of that block's images (the stamp
    // positions show the second image of the stamp blocks). The media images from 8977 to 8986
    // are blocks of two.
    unsigned previous = 0;
    std::uint8_t previousOffsets = 0;
    for (const auto& [id, offsets] : blocks) {
        const unsigned width = previous >= 8977 && previous <= 8986 ? 2 : 6;
        if (previous && id < previous + width) {
            EXPECT_TRUE(previousOffsets & (1u << (id - previous))) << id << " falls inside block " << previous;
            continue;
        }
        previous = id;
        previousOffsets = offsets;
    }
}

TEST(UiConstants, MapsAndNames)
{
    EXPECT_EQ(ui_const::FoldingTextKey(L"text.folding.3"), L"text.finishingPreset.FOLD_DELIVERED");
    EXPECT_EQ(ui_const::FoldingTextKey(L"text.folding.5"), L"text.folding.5");
    EXPECT_STREQ(ui_const::kFolding, L"folding");
    EXPECT_EQ(ui_const::kStampFonts[7], L"Hangul Round Gothic Medium");
}

// The setting-name table: 87 rows in their declared order, "folding" twice (the composed
// tile's name without an id, then the setting's), "printPriority" without an id, 77 ids.
TEST(UiConstants, SettingNameTable)
{
    const auto& rows = ui_const::kSettingNames;
    ASSERT_EQ(std::size(rows), 87u);
    EXPECT_EQ(rows[0].name, L"alignmentEnabled");
    EXPECT_EQ(rows[86].name, L"usePrinterDefaults");
    std::vector<std::size_t> folding;
    std::size_t withId = 0;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].name == L"folding")
            folding.push_back(i);
        withId += rows[i].id != 0 ? 1 : 0;
    }
    EXPECT_EQ(folding, (std::vector<std::size_t> { 10, 23 }));
    EXPECT_EQ(rows[10].id, 0);
    EXPECT_EQ(rows[23].id, 603);
    EXPECT_EQ(withId, 77u);
    EXPECT_EQ(rows[54].name, L"printPriority");
    EXPECT_EQ(rows[54].id, 0);
    EXPECT_EQ(std::wstring(ui_const::kFoldingComposed), ui_const::kFolding);
    EXPECT_STREQ(ui_const::kEmptySettingName, L"");
}

} // namespace

namespace {

// The text keys the constants name are in the English language document.
TEST(UiConstants, TextKeysAreInTheEnglishDocument)
{
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/languages/qelkpx2langEN_US.xml");
    const std::string document { std::istreambuf_iterator<char>(in), {} };
    std::vector<std::wstring> keys;
    for (const auto& [from, to] : ui_const::kFoldingTexts) {
        keys.push_back(from);
        keys.push_back(to);
    }
    for (const std::wstring& key : keys) {
        const std::string id = "ID=\"" + std::string(key.begin(), key.end()) + "\"";
        EXPECT_NE(document.find(id), std::string::npos) << id;
    }
}

} // namespace
