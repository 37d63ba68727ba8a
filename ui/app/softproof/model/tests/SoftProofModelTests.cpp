#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <atomic>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DataModelFixture.h"
#include "FakeLayoutModule.h"
#include "UiTestSupport.h"
#include "core/MorvuiException.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "device/Feeder.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Cut.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "softproof/model/AutobehaviourManager.h"
#include "softproof/model/SoftProofModel.h"
#include "families/IFinishingSettings.h"

namespace {

namespace fs = std::filesystem;
using ui_test::LogRecorder;

const fs::path kFakeLayout = fs::path(QEL_TEST_BIN_DIR) / "fakelayout" / "qelkpx2ab.so";
const fs::path kRealLayout = fs::path(QEL_BIN_DIR) / "qelkpx2ab.so";
const unsigned kAllWarningBits = 1 | 2 | 4 | 8 | 16 | 32;

long Count(const LogRecorder& log, const std::wstring& source, const std::wstring& message)
{
    const std::vector<std::wstring> messages = log.Messages(source);
    return std::count(messages.begin(), messages.end(), message);
}

// The UI library's folder with a layout decision library beside it (none for an empty path).
// With the fake library, the folder holds its own reference and hands the library the script.
class LayoutFolder {
public:
    explicit LayoutFolder(const fs::path& library)
    {
        if (library.empty())
            return;
        fs::copy_file(library, Library());
        if (library == kFakeLayout) {
            m_own = plat::LoadLibraryExW(Path().c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
            if (!m_own)
                throw std::runtime_error("the fake layout library did not load");
            reinterpret_cast<UseScriptFunction>(plat::GetProcAddress(m_own, "UseScript"))(&script);
        }
    }
    ~LayoutFolder() { DropOwnReference(); }

    fs::path Library() const { return m_ui.path() / "qelkpx2ab.so"; }
    std::wstring Path() const { return plat::FromUtf8(Library().string()); }
    bool IsLoaded() const { return plat::GetModuleHandleW(Path().c_str()) != nullptr; }
    // Frees the folder's reference: the library stays loaded only while someone else holds it.
    void DropOwnReference()
    {
        if (m_own)
            plat::FreeLibrary(m_own);
        m_own = nullptr;
    }

    FakeLayoutScript script;

private:
    ui_test::UiFolder m_ui { false };
    plat::HMODULE m_own { nullptr };
};

// A page of the test's own: only its warning set is used by the module binding.
class WarningPage final : public vexa::IPageSettings {
public:
    vexa::ILayoutSettings* GetLayoutSettings() override { return nullptr; }
    vexa::ILayoutSettings* GetLayoutSettings() const override { return nullptr; }
    vexa::IMediaSettings* GetMediaSettings() override { return nullptr; }
    vexa::IMediaSettings* GetMediaSettings() const override { return nullptr; }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
    vexa::IOriginalSettings* GetOriginalSettings() const override { return nullptr; }
    vexa::IImageSettings* GetImageSettings() override { return nullptr; }
    vexa::IImageSettings* GetImageSettings() const override { return nullptr; }
    vexa::IFinishingSettings* GetFinishingSettings() override { return nullptr; }
    vexa::IFinishingSettings* GetFinishingSettings() const override { return nullptr; }
    vexa::IWarning* GetWarnings() override { return &warnings; }
    const vexa::IWarning* GetWarnings() const override { return &warnings; }
    vexa::IBoundingBox* GetBoundingBox() override { return nullptr; }
    const vexa::IBoundingBox* GetBoundingBox() const override { return nullptr; }
    vexa::IClippingInformation* GetClippingInformation() override { return nullptr; }
    const vexa::IClippingInformation* GetClippingInformation() const override { return nullptr; }
    void ResetToDefaults() override { }
    vexa::DependencyHandler* GetDependencyHandler() const override { return nullptr; }
    int GetPageValue() const override { return 0; }
    void SetPageValue(int) override { }
    bool HasPageOrientation() const override { return false; }
    void SetHasPageOrientation(bool) override { }
    int GetPageOrientation() const override { return 0; }
    void SetPageOrientation(int) override { }

    vexa::Warning warnings;
};

vexa::IPrinterConfig* FakeConfig(std::uintptr_t n) { return reinterpret_cast<vexa::IPrinterConfig*>(n * 16); }

TEST(AutobehaviourManager, RunsTheModuleAndNamesThePagesWarning)
{
    struct Case {
        unsigned flags;
        std::int32_t kind;
    };
    // Priority: empty page, clipped, scale, media request type (16) before size (8), legend.
    const Case cases[] = { { 2 | 1, 0 }, { 1, 1 }, { 4 | 8, 2 }, { 16 | 8, 3 }, { 8 | 32, 4 }, { 32, 5 }, { 0, 6 },
        { 64, 6 }, { kAllWarningBits, 0 } };
    LayoutFolder folder(kFakeLayout);
    AutobehaviourManager manager;
    std::uintptr_t config = 1;
    for (const Case& c : cases) {
        folder.script.flags = c.flags;
        WarningPage page;
        EXPECT_EQ(manager.Run(&page, FakeConfig(config++)), c.kind) << "flags " << c.flags;
        EXPECT_TRUE(page.warnings.hasAll(c.flags));
    }
    // Only the first run hands over the printer configuration.
    EXPECT_EQ(folder.script.configs, std::vector<vexa::IPrinterConfig*> { FakeConfig(1) });
    EXPECT_EQ(folder.script.computes, static_cast<int>(std::size(cases)));

    // The module's exceptions reach the caller unchanged.
    folder.script.failure = "no layout";
    WarningPage page;
    try {
        manager.Evaluate(&page, FakeConfig(99));
        ADD_FAILURE() << "the module's failure was not passed on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no layout");
    }
    EXPECT_EQ(folder.script.configs.size(), 1u);
}

TEST(AutobehaviourManager, ReleaseFreesTheModuleAndTheLibraryOnce)
{
    LayoutFolder folder(kFakeLayout);
    {
        AutobehaviourManager manager;
        EXPECT_TRUE(manager.IsLoaded());
        manager.Release();
        manager.Release();
        EXPECT_FALSE(manager.IsLoaded());
        EXPECT_EQ(folder.script.releases, 1);
        // The folder's own reference is the only one left.
        EXPECT_TRUE(folder.IsLoaded());
    }
    EXPECT_EQ(folder.script.releases, 1);
    folder.DropOwnReference();
    EXPECT_FALSE(folder.IsLoaded());
}

TEST(AutobehaviourManager, NoModuleNoManager)
{
    struct Case {
        const char* name;
        bool uiFolder;
        fs::path library;
        bool noObject;
    };
    const Case cases[] = {
        { "UI library not loaded", false, {}, false },
        { "layout library missing", true, {}, false },
        { "no GetClass export", true, fs::path(QEL_TEST_BIN_DIR) / "naming" / "qel_naming_sibling.so", false },
        { "GetClass gives no object", true, kFakeLayout, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<LayoutFolder> folder;
        if (c.uiFolder)
            folder.emplace(c.library);
        if (folder)
            folder->script.noObject = c.noObject;
        LogRecorder log;
        try {
            AutobehaviourManager manager;
            ADD_FAILURE() << "a manager without a module";
        } catch (const MorvuiException& e) {
            EXPECT_STREQ(e.what(), "Cannot initialize IXOR");
        }
        EXPECT_EQ(Count(log, L"AutobehaviourManager", L"Cannot launch IXOR"), 1);
        EXPECT_EQ(log.Lines().size(), 1u);
        if (folder && !c.library.empty()) {
            // The manager gave its reference back.
            folder->DropOwnReference();
            EXPECT_FALSE(folder->IsLoaded());
        }
    }
}

// A printer of a shipped model and a document of three pages of its default settings, with the
// given layout decision library beside the UI library. The printer's platform root is made last,
// so it is the one in force.
class SoftProofModelTest : public ::testing::Test {
protected:
    LayoutFolder& Start(const fs::path& library, const wchar_t* printer = L"QW7000")
    {
        m_folder.emplace(library);
        m_printer.emplace(printer);
        m_document = m_printer->NewDocument(fs::temp_directory_path() / "job", 3);
        return *m_folder;
    }
    vexa::IPrinterConfig* Config() const { return m_printer->Config(); }
    vexa::IPageSettings* Page(unsigned number) { return m_document->GetPageSettings(number); }
    unsigned Bits(unsigned number) const
    {
        unsigned bits = 0;
        for (unsigned bit = 1; bit <= 32; bit <<= 1)
            if (m_document->FindPageSettings(number)->GetWarnings()->hasAll(bit))
                bits |= bit;
        return bits;
    }

    std::optional<LayoutFolder> m_folder;
    std::optional<ui_test::DataModelPrinter> m_printer;
    vexa::IDocumentSettings* m_document { nullptr };
};

TEST_F(SoftProofModelTest, FollowsTheSelectedPage)
{
    Start(kFakeLayout);
    LogRecorder log;
    SoftProofModel model(m_document, Config());
    EXPECT_EQ(model.GetCurrentPage(), 1u);
    EXPECT_THROW(m_document->FindPageSettings(2), vexa::ObjectNotFoundInCollection);

    Page(1)->GetBoundingBox()->SetWidth(210000);
    Page(1)->GetBoundingBox()->SetLength(297000);
    Page(2)->GetBoundingBox()->SetWidth(420000);
    Page(2)->GetClippingInformation()->SetClipLeft(true);
    Page(2)->GetWarnings()->setFlags(8);

    EXPECT_EQ(model.GetInkedWidth(), 210000);
    EXPECT_EQ(model.GetInkedLength(), 297000);
    EXPECT_FALSE(model.HasWarning(kWarningMediaRequestSize));
    model.SelectPage(3);
    EXPECT_NO_THROW(m_document->FindPageSettings(3));
    model.SelectPage(2);
    EXPECT_EQ(model.GetCurrentPage(), 2u);
    EXPECT_EQ(model.GetInkedWidth(), 420000);
    EXPECT_EQ(model.GetInkedLength(), 0);
    bool top = true, bottom = true, left = false, right = true;
    model.GetClipping(top, bottom, left, right);
    EXPECT_EQ((std::vector<bool> { top, bottom, left, right }), (std::vector<bool> { false, false, true, false }));
    EXPECT_TRUE(model.HasWarning(kWarningMediaRequestSize));
    EXPECT_EQ(Count(log, L"Soft Proof Model", L"Constructing the Soft Proof Model"), 3);

    // The strategies are those of the document's job and the page's families, rebuilt per page.
    const std::map<std::wstring, int> ids = model.GetValueIds();
    const std::map<std::wstring, std::wstring> texts = model.GetValueTexts();
    for (const wchar_t* name : { L"copies", L"mediaType", L"scaleMode", L"folding" })
        EXPECT_TRUE(ids.count(name)) << plat::ToUtf8(name);
    EXPECT_EQ(ids.size(), texts.size());
    EXPECT_EQ(ids.size(), model.GetStrategies().size());
    EXPECT_EQ(model.GetOriginalSettings(), Page(2)->GetOriginalSettings());
    EXPECT_EQ(model.GetCutLength(), Page(2)->GetLayoutSettings()->getCut()->getCutLength()->getComputedValue());
}

// The media deposits that decide the window's finishing card are the first page's, whichever
// page is shown: the built-in folder alone on the test printer, several on a shipped one; the
// window's view of the model passes them on.
TEST_F(SoftProofModelTest, TheFirstPagesMediaDepositsWhicheverPageIsShown)
{
    for (const wchar_t* printer : { L"TestPrinter", L"QW7000" }) {
        SCOPED_TRACE(plat::ToUtf8(printer));
        Start(kFakeLayout, printer);
        SoftProofModel model(m_document, Config());
        std::vector<int> expected;
        for (auto deposit : Page(1)->GetFinishingSettings()->getMediaDeposit()->getAllowedValues())
            expected.push_back(static_cast<int>(deposit));
        if (std::wstring(printer) == L"TestPrinter") {
            EXPECT_EQ(expected, std::vector<int> { 3 });
        } else {
            EXPECT_GT(expected.size(), 1u);
        }
        model.SelectPage(2);
        EXPECT_EQ(model.GetFirstPageMediaDeposits(), expected);
        m_printer.reset();
        m_folder.reset();
    }
}

TEST_F(SoftProofModelTest, EvaluatingLeavesTheWinningWarningOnly)
{
    struct Case {
        const char* name;
        unsigned before;
        unsigned computed;
        const char* failure;
        unsigned after;
    };
    const Case cases[] = {
        { "type before size", 0, 16 | 8, nullptr, 16 },
        { "empty page before clipped", 0, 2 | 1, nullptr, 2 },
        { "old bits go", 32, 4, nullptr, 4 },
        { "legend", 0, 32, nullptr, 32 },
        { "none", 1, 0, nullptr, 0 },
        // A failing decision keeps whatever the page holds at that point.
        { "failure", 4, 16 | 8, "layout failed", 16 | 8 },
    };
    LayoutFolder& folder = Start(kFakeLayout);
    SoftProofModel model(m_document, Config());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        vexa::IWarning* warnings = Page(1)->GetWarnings();
        warnings->clearAll();
        warnings->setFlags(c.before);
        folder.script.flags = c.computed;
        folder.script.failure = c.failure ? c.failure : "";
        model.EvaluateWarnings();
        EXPECT_EQ(Bits(1), c.after);
        for (std::int32_t kind = 0; kind <= 5; ++kind)
            EXPECT_EQ(model.HasWarning(kind), (c.after & ProofWarningBit(kind)) != 0) << "kind " << kind;
        EXPECT_EQ(Count(log, L"SoftProofModel", L"Cannot write back requested warning type"), c.computed == 0 ? 1 : 0);
        if (c.failure) {
            EXPECT_EQ(Count(log, L"SoftProofModel [IXOR]", L"IXOR Could not treat the requested operation."), 1);
            EXPECT_EQ(Count(log, L"[IXOR]", L"layout failed"), 1);
        }
    }
    for (std::int32_t kind : { 6, 7, -1 })
        EXPECT_FALSE(model.HasWarning(kind));
    // The printer configuration went to the module once, at the first evaluation.
    EXPECT_EQ(folder.script.configs, std::vector<vexa::IPrinterConfig*> { Config() });
}

TEST_F(SoftProofModelTest, TheShippedLayoutLibraryDecidesThePage)
{
    LayoutFolder& folder = Start(kRealLayout);
    LogRecorder log;
    {
        SoftProofModel model(m_document, Config());
        Page(1)->GetBoundingBox()->SetWidth(200000);
        Page(1)->GetBoundingBox()->SetLength(300000);
        model.EvaluateWarnings();
        EXPECT_EQ(Count(log, L"SoftProofModel [IXOR]", L"IXOR Could not treat the requested operation."), 0);
        const unsigned bits = Bits(1);
        // At most one warning remains, and it is the one the model answers for.
        EXPECT_TRUE(bits == 0 || (bits & (bits - 1)) == 0) << bits;
        EXPECT_EQ(bits & ~kAllWarningBits, 0u);
        EXPECT_GT(model.GetPrinterWidth(), 0);
    }
    EXPECT_FALSE(folder.IsLoaded());
}

TEST_F(SoftProofModelTest, WithoutTheLayoutLibraryThereIsNoModel)
{
    Start({});
    LogRecorder log;
    try {
        SoftProofModel model(m_document, Config());
        ADD_FAILURE() << "a model without its layout decision";
    } catch (const MorvuiException& e) {
        EXPECT_STREQ(e.what(), "Cannot initialize IXOR");
    }
    EXPECT_EQ(Count(log, L"AutobehaviourManager", L"Cannot launch IXOR"), 1);
}

// A printer configuration that answers only its supported media sizes.
class MediaSizesConfig final : public vexa::IPrinterConfig {
public:
    IntList GetSupportedMediaSizes(int filter) override
    {
        filters.push_back(filter);
        return sizes;
    }
    int GetPrinterModel() override { return 0; }
    vexa::IFeeder* GetFeeder(int source) override
    {
        const auto found = feeders.find(source);
        if (found == feeders.end())
            throw vexa::ObjectNotFoundInCollection();
        return &found->second;
    }

    IntList sizes;
    std::vector<int> filters;
    std::map<int, vexa::Feeder> feeders;
};

TEST_F(SoftProofModelTest, ThePrinterIsAsWideAsItsWidestKnownFormat)
{
    struct Case {
        const char* name;
        vexa::IPrinterConfig::IntList sizes;
        std::int32_t width;
    };
    // 3 is A0 (841 x 1189 mm), 4 A1, 7 A4; 9999 and -5 are no formats.
    const Case cases[] = {
        { "widest wins", { 7, 3, 4 }, 841000 },
        { "unknown ids skipped", { 9999, 7, -5 }, 210000 },
        { "all unknown", { 9999, -5 }, 0 },
        { "none", {}, 0 },
    };
    Start(kFakeLayout);
    MediaSizesConfig config;
    SoftProofModel model(m_document, &config);
    for (const Case& c : cases) {
        config.sizes = c.sizes;
        EXPECT_EQ(model.GetPrinterWidth(), c.width) << c.name;
    }
    EXPECT_EQ(config.filters, std::vector<int>(std::size(cases), 0));
}

// The page's media: the roll it is printed from, its own page sizes, the sheet the layout
// decision chose.
TEST_F(SoftProofModelTest, ThePageMediaFollowsThePageSettings)
{
    struct Case {
        const char* name;
        std::int32_t source;
        std::int32_t rollWidth; // of roll 1; -1: roll 1 is not in the device configuration
        std::int32_t width;
        int mediaSize = 0; // the page's media size (a format id; 0 any)
    };
    // The printer's widest format is A0 (841 mm).
    const Case cases[] = {
        { "roll with its media", 1, 610000, 610000 },
        { "roll without a width", 1, 0, 841000 },
        { "roll not configured", 1, -1, 841000 },
        { "any source", 0, 610000, 841000 },
        { "manual feed", 7, 610000, 841000 },
        { "any source, on the 880 mm roll the layout decision chose", 0, 610000, 880000, 38 },
    };
    Start(kFakeLayout);
    MediaSizesConfig config;
    config.sizes = { 7, 3 };
    SoftProofModel model(m_document, &config);
    model.SelectPage(2);
    using E = dm::CEnumerations;
    auto* source
        = const_cast<vexa::IDiscreteSetting<E::MEDIA_SOURCE_ENUM>*>(Page(2)->GetMediaSettings()->getMediaSource());
    for (const Case& c : cases) {
        config.feeders.clear();
        if (c.rollWidth >= 0)
            config.feeders.emplace(1, vexa::Feeder(0, 1)).first->second.setMediaSizeWidth(c.rollWidth);
        source->setComputedValue(static_cast<E::MEDIA_SOURCE_ENUM>(c.source));
        Page(2)->GetMediaSettings()->getMediaSize()->setComputedValue(static_cast<E::FORMAT_ID_ENUM>(c.mediaSize));
        EXPECT_EQ(model.GetPageMediaWidth(), c.width) << c.name;
    }

    vexa::IOriginalSettings* original = Page(2)->GetOriginalSettings();
    original->getCustomPageSize()->SetWidth(500000.5);
    original->getCustomPageSize()->SetLength(700000);
    original->getUserDefinedPageSize()->SetWidth(300000);
    original->getUserDefinedPageSize()->SetLength(400000);
    std::pair<double, double> size;
    ASSERT_TRUE(model.GetPageSize(false, size));
    EXPECT_EQ(size, (std::pair<double, double> { 500000.5, 700000 }));
    ASSERT_TRUE(model.GetPageSize(true, size));
    EXPECT_EQ(size, (std::pair<double, double> { 300000, 400000 }));

    struct Sheet {
        bool chosen;
        int orientation;
        bool sheetFed;
        bool landscape;
    };
    // The orientation means something only when a tray sheet was chosen.
    for (const Sheet& sheet : { Sheet { false, 0, false, false }, Sheet { false, 1, false, false },
             Sheet { true, 0, true, false }, Sheet { true, 1, true, true } }) {
        SCOPED_TRACE(std::to_string(sheet.chosen) + " " + std::to_string(sheet.orientation));
        Page(2)->SetHasPageOrientation(sheet.chosen);
        Page(2)->SetPageOrientation(sheet.orientation);
        EXPECT_EQ(model.IsPageSheetFed(), sheet.sheetFed);
        EXPECT_EQ(model.IsPageLandscape(), sheet.landscape);
    }
    // The fold indicator the layout decision left is the page's top code.
    for (const int indicator : { 1, 2, 0 }) {
        Page(2)->SetPageValue(indicator);
        EXPECT_EQ(model.GetPageTopCode(), indicator);
    }
    Page(2)->SetPageValue(2);
    // Page 1 keeps its own.
    model.SelectPage(1);
    EXPECT_FALSE(model.IsPageSheetFed());
    EXPECT_EQ(model.GetPageTopCode(), 0);
}

// The window's thread switches pages while the communication thread asks what the preview needs.
TEST_F(SoftProofModelTest, TwoThreadsShareTheModel)
{
    Start(kFakeLayout);
    SoftProofModel model(m_document, Config());
    for (unsigned page = 1; page <= 3; ++page)
        Page(page)->GetBoundingBox()->SetWidth(static_cast<std::int32_t>(page * 1000));
    std::atomic<bool> stop { false };
    std::thread window([&] {
        for (int round = 0; round < 20; ++round)
            model.SelectPage(static_cast<std::uint32_t>(round % 3 + 1));
        stop = true;
    });
    while (!stop) {
        const std::int32_t width = model.GetInkedWidth();
        EXPECT_TRUE(width == 1000 || width == 2000 || width == 3000) << width;
        EXPECT_FALSE(model.GetValueIds().empty());
        model.EvaluateWarnings();
        (void)model.HasWarning(kWarningClipped);
        (void)model.GetCurrentPage();
    }
    window.join();
}

} // namespace
