// The settings thumbnail record: defaults and the printer's flags on a model without strategies,
// then the groups read through the strategies of a shipped printer's real settings.
#include "softproof/preview/ThumbnailSettings.h"

#include "PreviewTestSupport.h"
#include "ToolkitTestSupport.h"
#include "UiTestSupport.h"
#include "presenter/MorvuiPresenter.h"
#include "view/MorvuiDialog.h"
#include "view/MorvuiTile.h"
#include "softproof/preview/PagePreviewComposer.h"

#include "DataModelFixture.h"
#include "uimodel/Model.h"
#include "uimodel/SettingStrategy.h"
#include "uimodel/Strategies.h"

#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"

#include "plat/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

using namespace qelui::preview;

class Pages final : public ThumbnailPageSource {
public:
    int current { 2 };
    std::array<bool, 4> flags { true, false, true, false };
    bool sheetFed { false }, landscape { false }, flagA { false }, flagB { false };
    int topCode { 0 };
    std::vector<int> asked; // the page index of every page question

    int GetCurrentPageIndex() override { return current; }
    std::array<bool, 4> GetPageFlags(int page) override { return asked.push_back(page), flags; }
    std::int32_t GetInkedAreaWidth(int page) override { return asked.push_back(page), 123000; }
    std::int32_t GetInkedAreaLength(int page) override { return asked.push_back(page), 456000; }
    std::int32_t GetPageMediaWidth(int page) override { return asked.push_back(page), 914000; }
    bool GetPagePageSize(int page, bool userDefined, std::pair<double, double>& size) override
    {
        asked.push_back(page);
        size = userDefined ? std::pair { 300000.0, 700000.0 } : std::pair { 250000.0, 500000.0 };
        return true;
    }
    bool IsPageSheetFed(int page) override { return asked.push_back(page), sheetFed; }
    bool IsPageLandscape(int page) override { return asked.push_back(page), landscape; }
    int GetPageTopCode(int page) override { return asked.push_back(page), topCode; }
    bool GetFolderFlagA() override { return flagA; }
    bool GetFolderFlagB() override { return flagB; }
};

class Printer final : public vexa::IPrinterConfig {
public:
    int model { 12 };
    bool flagA { false }, flagB { false };
    int GetPrinterModel() override { return model; }
    bool GetFolderFlagA() const override { return flagA; }
    bool GetFolderFlagB() const override { return flagB; }
    vexa::IFeeder* GetFeeder(int) override { throw vexa::ObjectNotFoundInCollection(); }
};

class NoStrategies final : public Model {
public:
    explicit NoStrategies(vexa::IPrinterConfig* config)
        : Model(config)
    {
    }
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
};

// A setting with a list of allowed values; a pointer setting also takes null (no entry).
template <class T, class Interface>
class ListSetting final : public Interface {
public:
    ListSetting(T value, std::vector<T> allowed) : m_value(value), m_allowed(std::move(allowed)) { }
    T getComputedValue() const override { return m_value; }
    T getPreviousValue() const override { return m_value; }
    T getValue() const override { return m_value; }
    void setValue(T value) override
    {
        if (std::find(m_allowed.begin(), m_allowed.end(), value) == m_allowed.end() && value != T {})
            throw vexa::InvalidValue();
        m_value = value;
    }
    void setComputedValue(T value) override { setValue(value); }
    T getDefaultValue() const override { return m_allowed.front(); }
    void resetToDefault() override { setValue(m_allowed.front()); }
    void restorePrevious() override { }
    const std::vector<T>& getAllowedValues() const override { return m_allowed; }

private:
    T m_value;
    std::vector<T> m_allowed;
};

class ReportedSize final : public vexa::IDynamicMediaSizeDescription {
public:
    ReportedSize(const wchar_t* name, int width, int length) : m_name(name), m_width(width), m_length(length) { }
    const wchar_t* getName() const override { return m_name; }
    const wchar_t* getQjtName() const override { return m_name; }
    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getLength() const override { return m_length; }
    std::int32_t getIndex() const override { return 0; }
    const std::vector<std::int32_t>& getStandardCutLengths() const override { return m_cuts; }
    bool equals(const IDynamicMediaSizeDescription& other) const override { return &other == this; }

private:
    const wchar_t* m_name;
    int m_width, m_length;
    std::vector<std::int32_t> m_cuts;
};

using E = dm::CEnumerations;

// A model whose only setting is the media size, with two sizes the printer reported.
class ReportedSizes final : public Model {
public:
    explicit ReportedSizes(vexa::IPrinterConfig* config) : Model(config)
    {
        auto strategy
            = std::make_unique<MediaSizeStrategy>(L"mediaSize", StrategyTraits {}, &size, &dynamic, &defaults, nullptr);
        mediaSize = strategy.get();
        File(std::move(strategy));
    }
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }

    ReportedSize roll36 { L"36 in roll", 914400, 0 };
    ReportedSize a0 { L"A0 sheet", 841000, 1189000 };
    ListSetting<E::FORMAT_ID_ENUM, vexa::IDiscreteSetting<E::FORMAT_ID_ENUM>> size { E::FORMAT_ID_ENUM(3),
        { E::FORMAT_ID_ENUM(0), E::FORMAT_ID_ENUM(1), E::FORMAT_ID_ENUM(2), E::FORMAT_ID_ENUM(3) } };
    ListSetting<vexa::IDynamicMediaSizeDescription*, vexa::IDynamicMediaSize> dynamic { nullptr, { &roll36, &a0 } };
    ListSetting<bool, vexa::IDiscreteSetting<bool>> defaults { false, { false, true } };
    MediaSizeStrategy* mediaSize { nullptr };
};

// A printer-reported media size: its length along, the page's media width across; the format's
// first dimension once a standard size is chosen again.
TEST(ThumbnailSettings, PrinterReportedMediaSize)
{
    Printer printer;
    ReportedSizes model(&printer);
    Pages pages;
    const auto fill = [&] {
        ThumbnailSettings s;
        ThumbnailSettingsBuilder(nullptr, &model, &pages).Fill(s, false);
        return std::make_tuple(s.mediaWidth, s.mediaLength);
    };
    ASSERT_EQ(model.mediaSize->GetDynamicValues().size(), 2u);
    model.mediaSize->SetValue(2);
    model.mediaSize->SetDynamicValue({ 2, L"" });
    ASSERT_EQ(model.dynamic.getValue(), &model.a0);
    ASSERT_TRUE(model.mediaSize->SelectsDynamicValue(model.mediaSize->GetComputedValue(), false));
    EXPECT_EQ(fill(), std::make_tuple(914000, 1189000));
    model.mediaSize->SetValue(3); // A0: 841 x 1189 mm
    EXPECT_EQ(fill(), std::make_tuple(914000, 841000));
}

TEST(ThumbnailSettings, DefaultsWithoutStrategies)
{
    Printer printer;
    NoStrategies model(&printer);
    Pages pages;
    pages.topCode = 1;
    ThumbnailSettings s;
    s.mediaWidth = 5, s.scaleX = 1.0f, s.rotation = 0, s.foldPackageLength = 1; // overwritten
    ThumbnailSettingsBuilder(nullptr, &model, &pages).Fill(s, false);
    EXPECT_EQ(std::make_tuple(s.mediaWidth, s.mediaLength, s.printAreaWidth, s.printAreaLength), std::make_tuple(0, 0, 0, 0));
    EXPECT_EQ(std::make_tuple(s.scaleX, s.scaleY), std::make_tuple(100.0f, 100.0f));
    EXPECT_EQ(std::make_tuple(s.alignment, s.rotation, s.mirror, s.sheetFed), std::make_tuple(4, 4, false, false));
    EXPECT_EQ(std::make_tuple(s.shiftHorizontal, s.shiftVertical, s.leadingStrip, s.trailingStrip),
              std::make_tuple(0, 0, 0, 0));
    EXPECT_EQ(std::make_tuple(s.foldPackageWidth, s.foldPackageLength), std::make_tuple(210000, 297000));
    EXPECT_EQ(s.pageFlags, pages.flags);
    EXPECT_FALSE(s.foldingOn);
    EXPECT_FALSE(s.legendOn);
    EXPECT_FALSE(s.modelGroupFlag);
    // Neither folder flag: the position follows the page's media, and the flag is set.
    EXPECT_EQ(s.topOfPacketPosition, 0);
    EXPECT_TRUE(s.topOfPacketFlag);
    for (int page : pages.asked)
        EXPECT_EQ(page, 2); // every page question is about the current page
}

TEST(ThumbnailSettings, ModelGroupFlag)
{
    struct Case {
        int code;
        bool group;
    } cases[] = { { 47, false }, { 48, true }, { 50, true }, { 51, false }, { 53, false },
                  { 54, true },  { 69, true }, { 70, false } };
    for (const Case& c : cases) {
        Printer printer;
        printer.model = c.code;
        NoStrategies model(&printer);
        Pages pages;
        ThumbnailSettings s;
        ThumbnailSettingsBuilder(nullptr, &model, &pages).Fill(s, false);
        EXPECT_EQ(s.modelGroupFlag, c.group) << c.code;
    }
}

TEST(ThumbnailSettings, TopOfFoldedPacket)
{
    struct Case {
        bool a, b;
        int topCode;
        int position;
        bool flag; // legend is off on this model
    } cases[] = { { true, false, 1, 0, false }, { false, true, 1, 3, false }, { true, true, 0, 0, false },
                  { false, false, 1, 0, true }, { false, false, 0, 1, true },  { false, false, 2, 1, true } };
    for (const Case& c : cases) {
        Printer printer;
        NoStrategies model(&printer);
        Pages pages;
        pages.flagA = c.a, pages.flagB = c.b, pages.topCode = c.topCode;
        ThumbnailSettings s;
        ThumbnailSettingsBuilder(nullptr, &model, &pages).Fill(s, false);
        EXPECT_EQ(s.topOfPacketPosition, c.position) << c.a << c.b << c.topCode;
        EXPECT_EQ(s.topOfPacketFlag, c.flag) << c.a << c.b << c.topCode;
    }
}

// The soft proof's page source: the top code is its model's page's, the folder flags its
// model's printer configuration's (none without one).
TEST(ThumbnailSettings, SoftProofPagesAnswerWithTheModelsPrinter)
{
    struct ProofModel {
        vexa::IPrinterConfig* config { nullptr };
        int topCode { 0 };
        std::uint32_t GetCurrentPage() const { return 1; }
        std::int32_t GetInkedWidth() { return 0; }
        std::int32_t GetInkedLength() { return 0; }
        void GetClipping(bool&, bool&, bool&, bool&) { }
        std::int32_t GetPageMediaWidth() { return 0; }
        bool GetPageSize(bool, std::pair<double, double>&) { return false; }
        bool IsPageSheetFed() { return false; }
        bool IsPageLandscape() { return false; }
        int GetPageTopCode() { return topCode; }
        vexa::IPrinterConfig* GetPrinterConfig() const { return config; }
    };
    struct Case {
        bool printer, a, b;
        int topCode;
        int position;
        bool flag; // legend is off on this model
    } cases[] = { { false, true, true, 1, 0, true }, { false, true, true, 2, 1, true }, { true, true, false, 2, 0, false },
                  { true, false, true, 1, 3, false }, { true, false, false, 1, 0, true }, { true, false, false, 0, 1, true } };
    for (const Case& c : cases) {
        Printer printer;
        printer.flagA = c.a, printer.flagB = c.b;
        NoStrategies model(&printer);
        ProofModel proof { c.printer ? &printer : nullptr, c.topCode };
        SoftProofThumbnailPages<ProofModel> pages(proof);
        ThumbnailSettings s;
        ThumbnailSettingsBuilder(nullptr, &model, &pages).Fill(s, false);
        EXPECT_EQ(s.topOfPacketPosition, c.position) << c.printer << c.a << c.b << c.topCode;
        EXPECT_EQ(s.topOfPacketFlag, c.flag) << c.printer << c.a << c.b << c.topCode;
    }
}

TEST(ThumbnailSettings, ChainRunsInItsOrder)
{
    Printer printer;
    NoStrategies model(&printer);
    ThumbnailSettingsBuilder builder(nullptr, &model, nullptr);
    const auto& chain = builder.Chain();
    ASSERT_EQ(chain.size(), 11u);
    EXPECT_NE(dynamic_cast<thumbnailMediaSource*>(chain.front()), nullptr);
    EXPECT_NE(dynamic_cast<thumbnailMediaSize*>(chain[1]), nullptr);
    EXPECT_NE(dynamic_cast<thumbnailTopOfFoldedPacketDrawingPosition*>(chain.back()), nullptr);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        EXPECT_EQ(chain[i]->Next(), chain[i + 1]);
    EXPECT_EQ(chain.back()->Next(), nullptr);
    // The base object zeroes the record; the groups after it write their own fields only.
    thumbnailSettingsBase base(nullptr, &model, nullptr);
    ThumbnailSettings s;
    base.Fill(s, false);
    EXPECT_EQ(std::make_tuple(s.scaleX, s.alignment, s.rotation, s.foldPackageWidth, s.topOfPacketPosition),
              std::make_tuple(0.0f, 0, 0, 0, 0));
}

// The groups on a shipped printer's settings, values set through the strategies.
class ThumbnailStrategies : public ::testing::Test {
protected:
    ThumbnailStrategies()
        : printer(L"QW7000"), settings(printer.NewSettings()), model(printer.Config(), settings)
    {
    }
    void Set(const wchar_t* name, int value)
    {
        SettingStrategy* s = model.GetStrategy(name);
        ASSERT_NE(s, nullptr) << plat::ToUtf8(name);
        try {
            s->SetValue(value);
        } catch (const std::exception& e) {
            FAIL() << plat::ToUtf8(name) << " " << value << ": " << e.what();
        }
        ASSERT_EQ(s->GetComputedValue(), value) << plat::ToUtf8(name);
    }
    ThumbnailSettings Fill()
    {
        ThumbnailSettings s;
        ThumbnailSettingsBuilder(nullptr, &model, &pages).Fill(s, false);
        return s;
    }
    ui_test::DataModelPrinter printer;
    vexa::IPrintSettings* settings;
    PrintSettingsModel model;
    Pages pages;
};

TEST_F(ThumbnailStrategies, SimpleGroupsReadTheirSettings)
{
    Set(L"alignment", 2);
    Set(L"rotation", 1);
    Set(L"mirror", 1);
    ThumbnailSettings s = Fill();
    EXPECT_EQ(s.alignment, 2);
    EXPECT_EQ(s.rotation, 1);
    EXPECT_TRUE(s.mirror);
    EXPECT_EQ(s.scaleX, 100.0f);
    EXPECT_EQ(s.foldPackageWidth, model.GetStrategy(L"foldPackageWidth")
                                      ? model.GetStrategy(L"foldPackageWidth")->GetComputedValue()
                                      : 210000);
}

TEST_F(ThumbnailStrategies, MediaFromSourceAndSize)
{
    // Any source on a printer without cut-sheet feeders: a roll, the page's media width across,
    // the format's first dimension (its width) along.
    Set(L"mediaSource", 0);
    Set(L"mediaSize", 7); // A4: 210 x 297 mm
    ThumbnailSettings roll = Fill();
    EXPECT_FALSE(roll.sheetFed);
    EXPECT_EQ(roll.mediaWidth, 914000);
    EXPECT_EQ(roll.mediaLength, 210000);
    // Manual feed is a sheet without asking the printer; a source that is not a landscape feeder
    // has its sides swapped: the second dimension across, the first along.
    Set(L"mediaSource", 7);
    Set(L"mediaSize", 7);
    ThumbnailSettings sheet = Fill();
    EXPECT_TRUE(sheet.sheetFed);
    EXPECT_EQ(sheet.mediaWidth, 297000);
    EXPECT_EQ(sheet.mediaLength, 210000);
}

TEST_F(ThumbnailStrategies, PrintArea)
{
    Set(L"printArea", 1);
    ThumbnailSettings inked = Fill();
    EXPECT_EQ(std::make_tuple(inked.printAreaWidth, inked.printAreaLength), std::make_tuple(123000, 456000));
    Set(L"printArea", 0);
    // Portrait: the size's second dimension is the width, the first the length; landscape the
    // other way round. The page's own custom size (250 x 500 mm) follows the same rule.
    struct Case {
        int pageSize, orientation, width, length;
    } cases[] = { { 7, 0, 297000, 210000 }, { 7, 1, 210000, 297000 }, { 3, 0, 1189000, 841000 },
        { 3, 1, 841000, 1189000 }, { 2, 0, 500000, 250000 }, { 2, 1, 250000, 500000 } };
    for (const Case& c : cases) {
        Set(L"pageSize", c.pageSize);
        Set(L"pageOrientation", c.orientation);
        ThumbnailSettings s = Fill();
        EXPECT_EQ(std::make_tuple(s.printAreaWidth, s.printAreaLength), std::make_tuple(c.width, c.length))
            << c.pageSize << " " << c.orientation;
    }
}

// The drawing's placement of the record: what came from a format or the page size turns a
// quarter, the inked area and paper of any size stay.
TEST_F(ThumbnailStrategies, PlacedAsLaidOut)
{
    const struct Case {
        int source, size, printArea;
        std::tuple<int, int, int, int> record, placed; // media width, length; area width, length
    } cases[] = {
        // A roll's piece of A4 is its length; a portrait A4 page is 210 mm across.
        { 0, 7, 0, { 914000, 210000, 297000, 210000 }, { 914000, 297000, 210000, 297000 } },
        // A manual-feed A4 sheet, the inked area.
        { 7, 7, 1, { 297000, 210000, 123000, 456000 }, { 210000, 297000, 123000, 456000 } },
        // Any size: no paper size, only the printed area turns.
        { 0, 1, 0, { 0, 0, 297000, 210000 }, { 0, 0, 210000, 297000 } },
    };
    Set(L"pageSize", 7);
    Set(L"pageOrientation", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " " + std::to_string(c.size) + " " + std::to_string(c.printArea));
        Set(L"mediaSource", c.source);
        Set(L"mediaSize", c.size);
        Set(L"printArea", c.printArea);
        ThumbnailSettings s = Fill();
        EXPECT_EQ(std::make_tuple(s.mediaWidth, s.mediaLength, s.printAreaWidth, s.printAreaLength), c.record);
        PlaceAsLaidOut(s, &model);
        EXPECT_EQ(std::make_tuple(s.mediaWidth, s.mediaLength, s.printAreaWidth, s.printAreaLength), c.placed);
    }
}

// A sheet tray's media on a printer whose device configuration reports one (RCX700 connected
// through the back-channel stand-in): a cut-sheet feeder is sheet media, and its orientation
// decides which of the format's dimensions lies across; any source on a printer with a tray
// takes the page's media and, for a sheet, the page's orientation.
TEST(ThumbnailTray, SheetsOfATray)
{
    const std::filesystem::path fixtures
        = std::filesystem::temp_directory_path() / ("qel-thumbnail-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fixtures);
    // The feeder's variant as the printer reports it: 1 portrait, 2 landscape.
    for (int orientation : { 0, 1 })
        std::ofstream(fixtures / ("tray-" + std::to_string(orientation) + ".printer"))
            << "printerState=2\nmedia=plain|plain-75|Plain paper 75 g|17|1|1|A0|A0 roll|84100|0||\n"
               "media=sheet|sheet-80|Sheet paper|18|0|5|A4|A4 sheet|21000|29700||\n"
               "feeder=1,1,1,0,0,1,plain\nfeeder=2,"
            << orientation + 1 << ",3,0,5,0,sheet\n";
    ::setenv("QEL_BCCOM_STANDIN_FIXTURES", fixtures.c_str(), 1);
    for (int orientation : { 0, 1 }) {
        SCOPED_TRACE(orientation);
        ui_test::DataModelPrinter printer(L"RCX700", L"tray-" + std::to_wstring(orientation));
        PrintSettingsModel model(printer.Config(), printer.NewSettings());
        Pages pages;
        const auto fill = [&] {
            ThumbnailSettings s;
            ThumbnailSettingsBuilder(nullptr, &model, &pages).Fill(s, false);
            return s;
        };
        vexa::IPrinterConfig* config = model.GetPrinterConfig();
        ASSERT_EQ(config->GetCutSheetFeederCount(), 1);
        int tray = -1;
        for (const auto& feeder : config->GetDynamicDeviceConfig()->getFeeders())
            if (feeder->getKind() == 1)
                tray = feeder->getMediaSource();
        ASSERT_EQ(config->GetFeeder(tray)->getOrientation(), orientation);
        model.UpdateSettingValue(L"mediaSize", 7); // A4: 210 x 297 mm
        model.UpdateSettingValue(L"mediaSource", tray);
        ASSERT_EQ(model.GetStrategy(L"mediaSource")->GetComputedValue(), tray);
        ASSERT_EQ(model.GetStrategy(L"mediaSize")->GetComputedValue(), 7);
        ThumbnailSettings sheet = fill();
        EXPECT_TRUE(sheet.sheetFed);
        // A landscape feeder: the first dimension across; otherwise the second.
        EXPECT_EQ(std::make_tuple(sheet.mediaWidth, sheet.mediaLength),
            orientation == 1 ? std::make_tuple(210000, 297000) : std::make_tuple(297000, 210000));

        model.UpdateSettingValue(L"mediaSource", 0);
        ASSERT_EQ(model.GetStrategy(L"mediaSource")->GetComputedValue(), 0);
        for (bool sheetFed : { true, false })
            for (bool landscape : { true, false }) {
                SCOPED_TRACE(std::to_string(sheetFed) + " " + std::to_string(landscape));
                pages.sheetFed = sheetFed;
                pages.landscape = landscape;
                ThumbnailSettings any = fill();
                EXPECT_EQ(any.sheetFed, sheetFed);
                const auto expected = !sheetFed ? std::make_tuple(914000, 210000)
                    : landscape                 ? std::make_tuple(210000, 297000)
                                                : std::make_tuple(297000, 210000);
                EXPECT_EQ(std::make_tuple(any.mediaWidth, any.mediaLength), expected);
            }
    }
    ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
    std::filesystem::remove_all(fixtures);
}

// The presenter of a main dialog over a model: its tiles only.
class TilesHost final : public MorvuiPresenter {
public:
    TilesHost(Model* model, MorvuiDialog* dialog) : MorvuiPresenter(model, dialog, 0)
    {
        CreateSubPresenters();
        BuildMainView(model, dialog, this);
    }
    ~TilesHost() override { DeleteSubPresenters(); }
    int Run() override { return 0; }
    void SelectPreset(const std::wstring&, int, Anchor) override { }
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override { }
    void OnChangesApplied() override { }
};

class NoAction final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override { return 0; }
};

class ThumbnailCutSize : public qelan::test::ToolkitTest { };

// Any source on a printer with a tray: the main dialog's cut-size tile is usable exactly when the
// page's media is a roll; the tray chosen itself, and any source on a printer without a tray,
// leave it alone.
TEST_F(ThumbnailCutSize, TheTileFollowsThePagesMedia)
{
    const std::filesystem::path fixtures = m_root.path() / "fixtures";
    std::filesystem::create_directories(fixtures);
    std::ofstream(fixtures / "tray.printer")
        << "printerState=2\nmedia=plain|plain-75|Plain paper 75 g|17|1|1|A0|A0 roll|84100|0||\n"
           "media=sheet|sheet-80|Sheet paper|18|0|5|A4|A4 sheet|21000|29700||\n"
           "feeder=1,1,1,0,0,1,plain\nfeeder=2,1,3,0,5,0,sheet\n";
    std::ofstream(fixtures / "roll.printer")
        << "printerState=2\nmedia=plain|plain-75|Plain paper 75 g|17|1|1|A0|A0 roll|84100|0||\n"
           "feeder=1,1,1,0,0,1,plain\n";
    ::setenv("QEL_BCCOM_STANDIN_FIXTURES", fixtures.c_str(), 1);
    // The dialog's definition and texts beside the module.
    ui_test::UiFolder folder(true);
    for (const char* file : { "qelkpx2langEN_US.xml", "qelkpx2uischema.xml" })
        std::filesystem::copy_file(std::filesystem::path(QEL_BIN_DIR) / file, folder.path() / file);
    NoAction action;
    const struct {
        const wchar_t* host;
        int source; // -1: the tray
        bool pageSheetFed;
        bool touched, enabled;
    } cases[] = {
        { L"tray", 0, true, true, false },
        { L"tray", 0, false, true, true },
        { L"tray", -1, false, false, false },
        { L"roll", 0, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.host) + " " + std::to_string(c.source) + " " + std::to_string(c.pageSheetFed));
        ui_test::DataModelPrinter printer(L"RCX700", c.host);
        PrintSettingsModel model(printer.Config(), printer.NewSettings());
        MorvuiDialog dialog(L"Thumbnails", L"", L"", 0, &action, nullptr, &action, false, false, &action, nullptr, 0);
        TilesHost host(&model, &dialog);
        MorvuiTile* tile = host.FindTile(L"cutSize");
        ASSERT_NE(tile, nullptr);
        int source = c.source;
        for (const auto& feeder : printer.Config()->GetDynamicDeviceConfig()->getFeeders())
            if (source < 0 && feeder->getKind() == 1)
                source = feeder->getMediaSource();
        model.UpdateSettingValue(L"mediaSource", source);
        ASSERT_EQ(model.GetStrategy(L"mediaSource")->GetComputedValue(), source);
        // A state the fill would never give, to see whether it is touched.
        const bool before = !c.enabled;
        tile->SetEnabled(before);
        ASSERT_EQ(tile->IsEnabled(), before);
        Pages pages;
        pages.sheetFed = c.pageSheetFed;
        ThumbnailSettings s;
        ThumbnailSettingsBuilder(&host, &model, &pages).Fill(s, false);
        EXPECT_EQ(tile->IsEnabled(), c.touched ? c.enabled : before);
    }
    ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
}

class Port final : public SoftProofModelPort {
public:
    explicit Port(Model& model) : m_model(model) {}
    Model* GetSettingsModel() override { return &m_model; }
    void SelectPage(std::uint32_t) override {}
    std::uint32_t GetCurrentPage() override { return 2; }
    bool HasWarning(int) override { return false; }
    void EvaluateWarnings() override {}
    std::map<std::wstring, int> GetValueIds() override { return {}; }
    std::map<std::wstring, std::wstring> GetValueTexts() override { return {}; }
    int GetPrinterWidth() override { return 914000; }
    int GetInkedWidth() override { return 123000; }
    int GetInkedLength() override { return 456000; }

private:
    Model& m_model;
};

TEST(ThumbnailSettings, PreviewRecordOfTheSettings)
{
    ThumbnailSettings s;
    s.mediaWidth = 1, s.mediaLength = 2, s.scaleX = 3, s.scaleY = 4, s.alignment = 5, s.rotation = 6, s.mirror = true;
    s.shiftHorizontal = 7, s.shiftVertical = 8, s.leadingStrip = 9, s.trailingStrip = 10, s.sheetFed = true;
    s.printAreaWidth = 11, s.printAreaLength = 12, s.pageFlags = { true, false, false, true }, s.foldingOn = true;
    s.foldPackageWidth = 13, s.foldPackageLength = 14, s.topOfPacketPosition = 3, s.topOfPacketFlag = true;
    PagePreviewRecord r = PagePreviewRecordOf(s);
    EXPECT_EQ(std::make_tuple(r.mediaWidth, r.mediaLength, r.scaleX, r.scaleY, r.alignment, r.rotation, r.mirror),
              std::make_tuple(1, 2, 3.0f, 4.0f, 5, 6, true));
    EXPECT_EQ(std::make_tuple(r.shiftX, r.shiftY, r.leadingStrip, r.trailingStrip, r.sheetMedia),
              std::make_tuple(7, 8, 9, 10, true));
    EXPECT_EQ(std::make_tuple(r.imageWidth, r.imageLength), std::make_tuple(11, 12));
    EXPECT_EQ(std::make_tuple(r.clipLeadingEdge, r.clipTrailingEdge, r.clipFirstSide, r.clipSecondSide),
              std::make_tuple(true, false, false, true));
    EXPECT_EQ(std::make_tuple(r.foldActive, r.packetWidth, r.packetLength, r.packetCorner, r.packetVisible),
              std::make_tuple(true, 13, 14, 3, true));
}

// The window's composer draws the page from the current settings: the inked area as the image
// on a roll as wide as the page's media.
TEST_F(ThumbnailStrategies, ComposerDrawsThePageOfTheSettings)
{
    Set(L"mediaSource", 0);
    Set(L"mediaSize", 7);
    Set(L"printArea", 1);
    Port port(model);
    PagePreviewComposer composer(nullptr, port, pages, 0);
    preview_test::RecordingImage image;
    preview_test::RecordingWarning warning;
    composer.Clear(image, &warning, false);
    composer.Compose(image, &warning, L"/nonexistent/page.tif", ProofPreviewDescription {}, 914000, true, false);
    composer.Draw(image, &warning, false);
    const PagePreviewRecord& r = composer.LastRecord();
    EXPECT_EQ(std::make_tuple(r.mediaWidth, r.mediaLength, r.imageWidth, r.imageLength),
        std::make_tuple(914000, 297000, 123000, 456000))
        << "the drawing's roll piece of A4 is its length: the page as the layout decision places it";
    EXPECT_EQ(std::make_tuple(r.clipLeadingEdge, r.clipFirstSide), std::make_tuple(true, true));
    ASSERT_FALSE(image.calls.empty());
    EXPECT_EQ(image.calls.front(), "clear");
    EXPECT_EQ(image.calls.back(), "redraw");
    // The roll's paper and its top and bottom outline reach back to the printer.
    EXPECT_EQ(image.Starting("rect 14,").size(), 3u);
    // The window's warning area: hidden with the old page, anchored at the far top corner of the
    // paper piece (the paper drawn from the printer's edge, 32 pixels longer than the piece), given
    // the picture's size (none laid out here) and laid out over the picture once it is drawn.
    const std::vector<std::string> paper = image.Starting("rect 14,");
    ASSERT_FALSE(paper.empty());
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(paper.front().c_str(), "rect %d,%d,%d,%d", &left, &top, &right, &bottom), 4);
    const std::vector<std::string> expected { "visible 0",
        "anchor " + std::to_string(right) + "," + std::to_string(top), "areaWidth 0", "areaHeight 0", "refresh" };
    EXPECT_EQ(warning.calls, expected);
}

// Paper of any size is the page's: a roll as wide as the page's media cut to the printed length,
// a sheet as large as the printed area (a quarter turn exchanges its sides).
TEST_F(ThumbnailStrategies, ComposerGivesPaperOfAnySizeThePagesExtent)
{
    const struct Case {
        int source, rotation, width, length;
    } cases[]
        = { { 0, 0, 914000, 456000 }, { 0, 1, 914000, 123000 }, { 7, 0, 123000, 456000 }, { 7, 1, 456000, 123000 } };
    Set(L"mediaSize", 1); // any size
    Set(L"printArea", 1); // the inked area: 123 x 456 mm
    Port port(model);
    PagePreviewComposer composer(nullptr, port, pages, 0);
    preview_test::RecordingImage image;
    for (const Case& c : cases) {
        Set(L"mediaSource", c.source);
        Set(L"rotation", c.rotation);
        composer.Compose(image, nullptr, L"/nonexistent/page.tif", ProofPreviewDescription {}, 914000, true, false);
        const PagePreviewRecord& r = composer.LastRecord();
        EXPECT_EQ(std::make_tuple(r.mediaWidth, r.mediaLength), std::make_tuple(c.width, c.length))
            << "source " << c.source << ", rotation " << c.rotation;
    }
}

} // namespace
