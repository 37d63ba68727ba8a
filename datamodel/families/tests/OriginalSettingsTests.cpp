// The original family on every shipped printer model: page sizes (standard, custom from the
// printer's store, user-defined), the page-size filter, DEVMODE and tree round trips, and the
// tree reader's effects on the stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/FamilyExceptions.h"
#include "families/JobDevMode.h"
#include "families/OriginalSettings.h"
#include "families/Utf8Text.h"
#include "modeltest/AllowedValues.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"
#include "plat/Text.h"
#include "units/FormatService.h"

using namespace vexa;
using modeltest::AllowedOrDefault;
using modeltest::SetAllowed;
using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;

namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 11;

PageSizeFiltering Filter(std::initializer_list<int> shown)
{
    PageSizeFiltering filter;
    for (int group : shown)
        filter.SetAdmitted(group, true);
    return filter;
}

PageSizeFiltering AllGroups()
{
    PageSizeFiltering filter;
    for (int group = 0; group < kGroups; ++group)
        filter.SetAdmitted(group, true);
    return filter;
}

std::string Shown(PrinterConfig& config)
{
    std::string text;
    const PageSizeFiltering& filter = config.GetUserConfig()->GetPageSizeFilter();
    for (int group = 0; group < kGroups; ++group)
        text += filter.IsAdmitted(group) ? '1' : '0';
    return text;
}

std::string StoreContents(PrinterConfig& config)
{
    CustomPageSizeConfig& store = config.GetUserConfig()->GetCustomPageSizeConfig();
    std::ostringstream out;
    for (const auto& names : { store.GetLocalNames(), store.GetSharedNames() })
        for (const std::wstring& name : names) {
            const ICustomPageSize* entry = store.GetCustomPageSize(name.c_str());
            out << plat::ToUtf8(name) << '=' << entry->GetWidth() << 'x' << entry->GetLength() << '#'
                << entry->GetIndex() << (entry->IsShared() ? "s" : "") << ';';
        }
    return out.str();
}

void AddCustom(PrinterConfig& config, const wchar_t* name, double width, double length)
{
    config.GetUserConfig()->GetCustomPageSizeConfig().Add(name, &width, &length);
}

// Every value of the family; custom and user-defined sizes where the page size names them.
std::string Snapshot(const OriginalSettings& o)
{
    std::ostringstream out;
    auto size = [&out](const char* label, int format, const ICustomPageSize* custom, const IUserDefinedPageSize* free) {
        out << label << '=' << format;
        if (format == E::FORMAT_ID_ENUM_CUSTOM)
            out << '(' << plat::ToUtf8(custom->GetName()) << ' ' << custom->GetWidth() << 'x' << custom->GetLength()
                << '#' << custom->GetIndex() << ')';
        if (format == E::FORMAT_ID_ENUM_USER_DEFINED)
            out << '(' << plat::ToUtf8(free->GetName()) << ' ' << free->GetWidth() << 'x' << free->GetLength() << ')';
        out << ' ';
    };
    size("page", o.getPageSize()->getComputedValue(), o.getCustomPageSize(), o.getUserDefinedPageSize());
    size("scaling", o.getScalingPageSize()->getComputedValue(), o.getCustomScalingPageSize(),
        o.getUserDefinedScalingPageSize());
    out << "orientation=" << o.getPageOrientation()->getComputedValue()
        << " scalingOrientation=" << o.getScalingPageOrientation()->getComputedValue()
        << " printArea=" << o.getPrintArea()->getComputedValue()
        << " margins=" << o.getApplyMarginsInApplication()->getComputedValue()
        << " legend=" << o.getLegendPosition()->getComputedValue()
        << " border=" << o.getPreserveBorder()->getComputedValue();
    return out.str();
}

struct CustomEntry {
    const wchar_t* name;
    double width;
    double length;
};

// Two entries of the store, within every shipped model's limits.
const CustomEntry kCustomEntries[] = { { L"Poster 60", 600000, 2000000 }, { L"Façade", 300000, 450000 } };

class OriginalTest : public modeltest::ModelTest {
protected:
    // A shipped model, or one whose document also offers USER_DEFINED page sizes.
    PrinterConfig& Open(const std::wstring& model, bool userDefined = false)
    {
        PrinterConfig& config = userDefined ? OpenEdited(model) : OpenModel(model);
        config.GetUserConfig()->SetPageSizeFilter(AllGroups());
        for (const CustomEntry& entry : kCustomEntries)
            AddCustom(config, entry.name, entry.width, entry.length);
        return config;
    }

    PrinterConfig& OpenEdited(const std::wstring& model)
    {
        const fs::path source = modeltest::ModelDocument(model);
        std::ifstream in(source, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t original = text.find("<original>");
        const std::size_t pageSize = text.find("<pageSizeID>", original);
        const std::size_t custom = text.find("<supportedValue>CUSTOM</supportedValue>", pageSize);
        EXPECT_NE(custom, std::string::npos);
        text.insert(custom, "<supportedValue>USER_DEFINED</supportedValue>");
        const fs::path edited = fs::temp_directory_path() / (plat::ToUtf8(model) + "-user-defined.xml");
        std::ofstream(edited, std::ios::binary) << text;

        const std::wstring name = L"Edited " + model;
        EXPECT_EQ(modeltest::InstallPrinter(name, L"QEL Edited Driver " + model, edited), plat::ERROR_SUCCESS);
        m_config = modeltest::OpenConfig(name);
        return *m_config;
    }
};

class OriginalModelTest : public OriginalTest, public ::testing::WithParamInterface<std::wstring> {
};

// Combination i: every allowed page size in turn (custom ones from the store, user-defined ones
// of their own), both orientations, and the other settings' allowed values.
void Combine(PrinterConfig& config, OriginalSettings& o, std::size_t i)
{
    auto choose = [&config](IPageSize* setting, ICustomPageSize* custom, IUserDefinedPageSize* free, std::size_t k) {
        const auto& allowed = setting->getAllowedValues();
        const E::FORMAT_ID_ENUM format = allowed[k % allowed.size()];
        if (format == E::FORMAT_ID_ENUM_CUSTOM) {
            const CustomEntry& entry = kCustomEntries[k % 2];
            const ICustomPageSize* stored
                = config.GetUserConfig()->GetCustomPageSizeConfig().GetCustomPageSize(entry.name);
            custom->SetName(stored->GetName());
            custom->SetWidth(stored->GetWidth());
            custom->SetLength(stored->GetLength());
            custom->SetIndex(stored->GetIndex());
        }
        if (format == E::FORMAT_ID_ENUM_USER_DEFINED) {
            free->SetName((L"Free " + std::to_wstring(k)).c_str());
            free->SetWidth(150000.0 + 1000.0 * static_cast<double>(k));
            free->SetLength(2500000.0 - 1000.0 * static_cast<double>(k));
        }
        setting->setValue(format);
    };
    choose(o.getPageSize(), o.getCustomPageSize(), o.getUserDefinedPageSize(), i);
    choose(o.getScalingPageSize(), o.getCustomScalingPageSize(), o.getUserDefinedScalingPageSize(), i * 7 + 3);
    SetAllowed(o.getPageOrientation(), i);
    SetAllowed(o.getScalingPageOrientation(), i / 2 + 1);
    SetAllowed(o.getPrintArea(), i / 3);
    SetAllowed(o.getApplyMarginsInApplication(), i / 2);
    SetAllowed(o.getLegendPosition(), i);
    SetAllowed(o.getPreserveBorder(), i + 1);
}

void RoundTrips(PrinterConfig& config)
{
    const PlotDevMode header = modeltest::HeaderOnlyDevMode();
    const std::size_t rounds = OriginalSettings(config, header).getPageSize()->getAllowedValues().size() * 2;
    for (std::size_t i = 0; i < rounds; ++i) {
        SCOPED_TRACE(i);
        OriginalSettings original(config, header);
        Combine(config, original, i);
        const std::string store = StoreContents(config);

        std::vector<std::byte> bytes = modeltest::ToBytes(header);
        Converter({ .original = &original, .config = &config }).toDevMode(bytes);
        const OriginalSettings fromDevMode(config, std::span<const std::byte>(bytes));
        EXPECT_EQ(Snapshot(fromDevMode), Snapshot(original));

        // A user-defined size travels in a tree as a custom page size of the same name and size.
        const Tree tree = original.toTree();
        OriginalSettings fromTree(config, header);
        fromTree.fromTree(tree);
        EXPECT_EQ(fromTree.toTree(), tree);
        const bool userDefined
            = original.getPageSize()->getComputedValue() == E::FORMAT_ID_ENUM_USER_DEFINED
            || original.getScalingPageSize()->getComputedValue() == E::FORMAT_ID_ENUM_USER_DEFINED;
        if (!userDefined) {
            EXPECT_EQ(Snapshot(fromTree), Snapshot(original));
            EXPECT_EQ(StoreContents(config), store);
        }
    }
}

} // namespace

TEST_P(OriginalModelTest, CombinationsSurviveTheDevModeAndTheTree)
{
    RoundTrips(Open(GetParam()));
}

TEST_P(OriginalModelTest, UserDefinedSizesSurviveTheDevModeAndTheTree)
{
    RoundTrips(Open(GetParam(), true));
}

TEST_P(OriginalModelTest, FuzzedDevModesStayWithinTheRules)
{
    PrinterConfig& config = Open(GetParam());
    config.GetUserConfig()->SetPageSizeFilter(Filter({ 0, 2 }));
    std::mt19937 random(20261217);
    int built = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        PlotDevMode dm = modeltest::FuzzedDevMode(random, 12);
        // Paper numbers of every kind, the valid ones most often.
        const std::int16_t numbers[] = { 0, 256, 265, 300, 500, 1023, 9, 258, 3100, -1 };
        dm.dmPublic.dmPaperSize = numbers[random() % 6 == 0 ? random() % 10 : random() % 6];
        dm.scalingPaperSize = numbers[random() % 6 == 0 ? random() % 10 : random() % 6];
        dm.dmPublic.dmOrientation = static_cast<plat::SHORT>(random() % 4);

        std::optional<OriginalSettings> original;
        try {
            original.emplace(config, dm);
        } catch (const OriginalSettingsConstructionFailure&) {
            continue;
        }
        ++built;
        EXPECT_TRUE(AllowedOrDefault(original->getPageSize()));
        EXPECT_TRUE(AllowedOrDefault(original->getScalingPageSize()));
        EXPECT_TRUE(AllowedOrDefault(original->getPageOrientation()));
        EXPECT_TRUE(AllowedOrDefault(original->getScalingPageOrientation()));
        EXPECT_TRUE(AllowedOrDefault(original->getPrintArea()));
        EXPECT_TRUE(AllowedOrDefault(original->getApplyMarginsInApplication()));
        EXPECT_TRUE(AllowedOrDefault(original->getLegendPosition()));
        EXPECT_TRUE(AllowedOrDefault(original->getPreserveBorder()));

        PlotDevMode again = dm;
        Converter({ .original = &*original, .config = &config }).toDevMode(again);
        const OriginalSettings reread(config, again);
        EXPECT_EQ(reread.toTree(), original->toTree());
    }
    EXPECT_GT(built, 100);
}

TEST_P(OriginalModelTest, ShortAndForeignDevModesAreRefused)
{
    PrinterConfig& config = Open(GetParam());
    for (const auto& bytes : modeltest::ShortOrSpoiltCopies(modeltest::HeaderOnlyDevMode(), 11, 50))
        EXPECT_THROW(OriginalSettings(config, std::span<const std::byte>(bytes)), OriginalSettingsConstructionFailure);
}

// The page width and length defaults as xmllint reads them from the shipped document.
TEST_P(OriginalModelTest, ACustomPageSizeResetsToTheDocumentsPageDefaults)
{
    PrinterConfig& config = Open(GetParam());
    auto defaultOf = [](const char* element) {
        const std::string text = plat::test::CaptureShell("xmllint --xpath 'string(//*[local-name()=\"editableSettings\"]"
            "/*[local-name()=\"original\"]/*[local-name()=\""
            + std::string(element) + "\"]/*[local-name()=\"defaultValue\"])' '"
            + modeltest::ModelDocument(GetParam()).string() + "'");
        return std::stod(text);
    };
    CustomPageSize entry(L"Mine", 1.5, 2.5, 345);
    entry.ResetToPrinterDefaults(config);
    EXPECT_STREQ(entry.GetName(), L"");
    EXPECT_EQ(entry.GetWidth(), defaultOf("pageWidthInMicrons"));
    EXPECT_EQ(entry.GetLength(), defaultOf("pageLengthInMicrons"));
    EXPECT_EQ(entry.GetIndex(), 345);
    EXPECT_EQ(entry.GetFormatId(), 2);

    // A printer configuration without a document changes nothing.
    struct NoDocument : IPrinterConfig {
        int GetPrinterModel() override { return 0; }
        IFeeder* GetFeeder(int) override { return nullptr; }
    } bare;
    CustomPageSize kept(L"Kept", 1.5, 2.5);
    EXPECT_THROW(kept.ResetToPrinterDefaults(bare), ConstructionFailure);
    EXPECT_STREQ(kept.GetName(), L"Kept");
    EXPECT_EQ(kept.GetWidth(), 1.5);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, OriginalModelTest, ::testing::ValuesIn(modeltest::ShippedModels()),
    [](const auto& info) { return plat::ToUtf8(info.param); });

TEST(OriginalPageSizes, FilterDropsHiddenGroupsAndMovesTheDefault)
{
    const int a0 = 3;
    const int a4 = 7;
    const int groupA = FormatService::GetFormat(a0).GetGroup();
    int other = -1; // a format of another group
    for (int id = 3; id <= 80 && other < 0; ++id)
        if (FormatService::GetFormat(id).GetGroup() != groupA)
            other = id;
    ASSERT_GT(other, 0);
    const int otherGroup = FormatService::GetFormat(other).GetGroup();
    const std::vector<std::int32_t> supported { a0, other, 2, a4, 81, 0 };

    struct Row {
        PageSizeFiltering filter;
        std::int32_t documentDefault;
        std::vector<E::FORMAT_ID_ENUM> values;
        E::FORMAT_ID_ENUM defaultValue;
    };
    using F = E::FORMAT_ID_ENUM;
    const Row rows[] = {
        { AllGroups(), a4, { F(a0), F(other), F(2), F(a4), F(81), F(0) }, F(a4) },
        // The default's group hidden: the first shown format takes its place.
        { Filter({ otherGroup }), a4, { F(other), F(2), F(81), F(0) }, F(other) },
        // Nothing shown: unknown ids stay, the first of them is the default.
        { Filter({}), a4, { F(2), F(81), F(0) }, F(2) },
        { Filter({ groupA }), 81, { F(a0), F(2), F(a4), F(81), F(0) }, F(81) },
    };
    for (const Row& r : rows) {
        const auto allowed = OriginalSettings::buildAllowedPageSizes(supported, r.documentDefault, r.filter);
        EXPECT_EQ(allowed.values, r.values);
        EXPECT_EQ(allowed.defaultValue, r.defaultValue);
    }
    // An empty list keeps the document's default.
    EXPECT_EQ(OriginalSettings::buildAllowedPageSizes({ a0 }, a4, Filter({})).defaultValue, F(a4));
    EXPECT_TRUE(OriginalSettings::isShownFormat(Filter({ groupA }), a4));
    EXPECT_FALSE(OriginalSettings::isShownFormat(Filter({ otherGroup }), a4));
    EXPECT_FALSE(OriginalSettings::isShownFormat(AllGroups(), 2));
}

namespace {

class OriginalRulesTest : public OriginalTest {
protected:
    static PlotDevMode PaperDevMode(std::int16_t paper, std::int16_t scalingPaper)
    {
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.dmPublic.dmPaperSize = paper;
        dm.scalingPaperSize = scalingPaper;
        writeTextField(dm.dmPublic.dmFormName, L"Form");
        writeTextField(dm.scalingFormName, L"Scaling form");
        dm.pageWidth = 420000;
        dm.pageLength = 594000;
        dm.scalingPaperWidth = 250000;
        dm.scalingPaperLength = 350000;
        return dm;
    }
};

} // namespace

TEST_F(OriginalRulesTest, PaperNumbersOfEveryKind)
{
    PrinterConfig& config = Open(L"QW7000", true);
    const auto a4 = E::FORMAT_ID_ENUM(7);

    const OriginalSettings custom(config, PaperDevMode(500, 265));
    EXPECT_EQ(custom.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);
    EXPECT_STREQ(custom.getCustomPageSize()->GetName(), L"Form");
    EXPECT_EQ(custom.getCustomPageSize()->GetWidth(), 420000);
    EXPECT_EQ(custom.getCustomPageSize()->GetLength(), 594000);
    EXPECT_EQ(custom.getCustomPageSize()->GetIndex(), 242);
    EXPECT_EQ(custom.getScalingPageSize()->getComputedValue(), a4);
    EXPECT_EQ(custom.getCustomScalingPageSize()->GetWidth(), 250000);
    EXPECT_EQ(custom.getCustomScalingPageSize()->GetLength(), 350000);

    for (std::int16_t userDefined : { 0, 256 }) {
        const OriginalSettings o(config, PaperDevMode(userDefined, userDefined));
        EXPECT_EQ(o.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_USER_DEFINED);
        EXPECT_EQ(o.getScalingPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_USER_DEFINED);
        EXPECT_STREQ(o.getUserDefinedPageSize()->GetName(), L"Form");
        EXPECT_EQ(o.getUserDefinedPageSize()->GetWidth(), 420000);
        EXPECT_EQ(o.getUserDefinedPageSize()->GetLength(), 594000);
        EXPECT_STREQ(o.getUserDefinedScalingPageSize()->GetName(), L"Scaling form");
        EXPECT_EQ(o.getUserDefinedScalingPageSize()->GetWidth(), 250000);
    }

    // Windows papers and invalid numbers, on either page size, fail the construction.
    for (auto [paper, scaling] : { std::pair<int, int> { 9, 265 }, { 265, 9 }, { 258, 265 }, { 265, 3100 } })
        EXPECT_THROW(OriginalSettings(config, PaperDevMode(paper, scaling)), OriginalSettingsConstructionFailure)
            << paper << ' ' << scaling;

    // A standard format index the map lacks is ANY, which the document does not offer.
    const OriginalSettings unknown(config, PaperDevMode(457, 457));
    EXPECT_EQ(unknown.getPageSize()->getComputedValue(), a4);

    // The document's own scaling default plays no part.
    const OriginalSettings shipped(OpenModel(L"QW4000"), PaperDevMode(264, 264));
    EXPECT_EQ(shipped.getScalingPageSize()->getAllowedValues(), shipped.getPageSize()->getAllowedValues());
}

TEST_F(OriginalRulesTest, FlagsAndOrientations)
{
    PrinterConfig& config = Open(L"RMX1050");
    struct Row {
        std::int16_t orientation;
        plat::DWORD fullSize;
        plat::DWORD margins;
        E::ORIENTATION_ENUM pageOrientation;
        E::PRINT_AREA_ENUM printArea;
        bool applyMargins;
    };
    const Row rows[] = {
        { 1, 0, 1, E::ORIENTATION_ENUM_PORTRAIT, E::PRINT_AREA_ENUM_INKED_AREA, true },
        { 2, 1, 0, E::ORIENTATION_ENUM_LANDSCAPE, E::PRINT_AREA_ENUM_FULL_SIZE, false },
        { 0, 5, 2, E::ORIENTATION_ENUM_LANDSCAPE, E::PRINT_AREA_ENUM_FULL_SIZE, false },
    };
    for (const Row& r : rows) {
        PlotDevMode dm = PaperDevMode(265, 265);
        dm.dmPublic.dmOrientation = r.orientation;
        dm.scalingOrientation = r.orientation;
        dm.printAreaFullSize = r.fullSize;
        dm.applyMarginsInApplication = r.margins;
        dm.legendPosition = 3;
        dm.preserveBorder = 1;
        const OriginalSettings o(config, dm);
        EXPECT_EQ(o.getPageOrientation()->getComputedValue(), r.pageOrientation);
        EXPECT_EQ(o.getScalingPageOrientation()->getComputedValue(), r.pageOrientation);
        EXPECT_EQ(o.getPrintArea()->getComputedValue(), r.printArea);
        EXPECT_EQ(o.getApplyMarginsInApplication()->getComputedValue(), r.applyMargins);
        EXPECT_EQ(o.getLegendPosition()->getComputedValue(), E::LEGEND_POSITION_ENUM_TOP_RIGHT);
        EXPECT_EQ(o.getPreserveBorder()->getComputedValue(), E::YES_NO_NA_ENUM_YES);
        EXPECT_EQ(o.getPrinterModel(), SettingsFamily::kNotApplicableModel);
    }
}

TEST_F(OriginalRulesTest, FilterAndStoreNarrowThePageSizes)
{
    PrinterConfig& config = Open(L"QW7000");
    const auto a4 = E::FORMAT_ID_ENUM(7);
    const int isoB = FormatService::GetFormat(E::FORMAT_ID_ENUM_B1).GetGroup();

    // ISO A hidden: its formats leave the list and the default moves to the first shown format.
    config.GetUserConfig()->SetPageSizeFilter(Filter({ isoB }));
    OriginalSettings o(config, PaperDevMode(265, 265));
    EXPECT_EQ(o.getPageSize()->getDefaultValue(), E::FORMAT_ID_ENUM_B1);
    EXPECT_EQ(o.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_B1);
    const auto& allowed = o.getPageSize()->getAllowedValues();
    EXPECT_EQ(std::count(allowed.begin(), allowed.end(), a4), 0);

    config.GetUserConfig()->SetPageSizeFilter(AllGroups());
    o.refreshPageSizes();
    EXPECT_EQ(o.getPageSize()->getDefaultValue(), a4);
    o.getPageSize()->setValue(a4);
    config.GetUserConfig()->SetPageSizeFilter(Filter({ isoB }));
    o.refreshPageSizes();
    EXPECT_EQ(o.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_B1);

    // A custom page size deleted from the store resets a CUSTOM page size.
    o.getPageSize()->setValue(E::FORMAT_ID_ENUM_CUSTOM);
    o.getCustomPageSize()->SetName(L"Poster 60");
    o.getScalingPageSize()->setValue(E::FORMAT_ID_ENUM_CUSTOM);
    o.getCustomScalingPageSize()->SetName(L"Façade");
    o.refreshPageSizes();
    EXPECT_EQ(o.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);
    config.GetUserConfig()->GetCustomPageSizeConfig().DeleteLocal({ L"Poster 60" });
    o.refreshPageSizes();
    EXPECT_EQ(o.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_B1);
    EXPECT_EQ(o.getScalingPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);
}

// What the dialogs ask of the family through its interface once the user narrowed the filter or
// deleted custom page sizes: each of the two page sizes is checked on its own, a standard format
// outside the filter and a custom page size gone from the store fall back to the new default,
// everything the filter and the store still offer is kept.
TEST_F(OriginalRulesTest, ValidatePageSizesRefusesWhatTheFilterOrTheStoreNoLongerOffers)
{
    PrinterConfig& config = Open(L"QW7000");
    const auto a4 = E::FORMAT_ID_ENUM(7);
    const auto custom = E::FORMAT_ID_ENUM_CUSTOM;
    const int isoA = FormatService::GetFormat(a4).GetGroup();
    const int isoB = FormatService::GetFormat(E::FORMAT_ID_ENUM_B1).GetGroup();
    struct Row {
        const char* what;
        E::FORMAT_ID_ENUM page, scaling; // before
        std::set<int> shown; // the filter then
        const wchar_t* deleted; // a custom page size then deleted, or null
        E::FORMAT_ID_ENUM pageAfter, scalingAfter;
    } rows[] = {
        { "filter unchanged", a4, a4, { isoA, isoB }, nullptr, a4, a4 },
        { "ISO A hidden", a4, E::FORMAT_ID_ENUM_B1, { isoB }, nullptr, E::FORMAT_ID_ENUM_B1, E::FORMAT_ID_ENUM_B1 },
        { "custom sizes kept", custom, custom, { isoB }, nullptr, custom, custom },
        { "page's custom size deleted", custom, custom, { isoB }, L"Poster 60", E::FORMAT_ID_ENUM_B1, custom },
        { "scaling's custom size deleted", custom, custom, { isoB }, L"Façade", custom, E::FORMAT_ID_ENUM_B1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        config.GetUserConfig()->SetPageSizeFilter(AllGroups());
        OriginalSettings family(config, PaperDevMode(265, 265));
        family.getPageSize()->setValue(row.page);
        family.getCustomPageSize()->SetName(L"Poster 60");
        family.getScalingPageSize()->setValue(row.scaling);
        family.getCustomScalingPageSize()->SetName(L"Façade");
        PageSizeFiltering filter;
        for (int group : row.shown)
            filter.SetAdmitted(group, true);
        config.GetUserConfig()->SetPageSizeFilter(filter);
        if (row.deleted)
            config.GetUserConfig()->GetCustomPageSizeConfig().DeleteLocal({ row.deleted });

        IOriginalSettings& original = family;
        original.ValidatePageSizes();
        EXPECT_EQ(original.getPageSize()->getComputedValue(), row.pageAfter);
        EXPECT_EQ(original.getScalingPageSize()->getComputedValue(), row.scalingAfter);
        const auto& allowed = original.getPageSize()->getAllowedValues();
        EXPECT_EQ(std::count(allowed.begin(), allowed.end(), a4), row.shown.count(isoA) ? 1 : 0);
        EXPECT_EQ(original.getScalingPageSize()->getAllowedValues(), allowed);
        for (const CustomEntry& entry : kCustomEntries)
            if (row.deleted && std::wstring(row.deleted) == entry.name)
                AddCustom(config, entry.name, entry.width, entry.length);
    }
}

TEST_F(OriginalRulesTest, ResetAndTreesOfDefaults)
{
    PrinterConfig& config = Open(L"TC76");
    OriginalSettings o(config, PaperDevMode(0, 500));
    o.resetToDefaults();
    EXPECT_STREQ(o.getCustomPageSize()->GetName(), L"");
    EXPECT_EQ(o.getCustomPageSize()->GetWidth(), 210000);
    EXPECT_EQ(o.getCustomPageSize()->GetLength(), 297000);
    EXPECT_STREQ(o.getCustomScalingPageSize()->GetName(), L"");
    EXPECT_STREQ(o.getUserDefinedPageSize()->GetName(), L"Form"); // left as it was
    EXPECT_EQ(o.toTree(), o.defaultsToTree());

    const Tree defaults = o.defaultsToTree();
    EXPECT_EQ(defaults.get<std::wstring>(L"settings.pageSizeID"), L"A4");
    EXPECT_EQ(defaults.get<std::wstring>(L"settings.customPageSize.name"), L"0");
    EXPECT_EQ(defaults.get<std::wstring>(L"settings.customScalingPageSize.name"), L"0");
    EXPECT_EQ(defaults.get<std::wstring>(L"settings.applyMarginsInApplication"), L"false");
    EXPECT_EQ(defaults.get<std::wstring>(L"settings.preserveBorder"), L"NO");
    // The names a stored template or preset holds the original settings under.
    std::vector<std::wstring> names;
    for (const auto& [name, value] : defaults.get_child(L"settings"))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (std::vector<std::wstring> { L"applyMarginsInApplication", L"customPageSize", L"customScalingPageSize",
            L"legendPosition", L"pageOrientation", L"pageSizeID", L"preserveBorder", L"printArea",
            L"scalingPageOrientation", L"scalingPageSizeID" }));
}

TEST_F(OriginalRulesTest, UserDefinedSizeIsWrittenAsACustomPageSize)
{
    PrinterConfig& config = Open(L"RCX700", true);
    OriginalSettings o(config, PaperDevMode(0, 265));
    o.getUserDefinedPageSize()->SetName(L"Plan é");
    o.getUserDefinedPageSize()->SetWidth(512000);
    o.getUserDefinedPageSize()->SetLength(777000.5);
    const Tree tree = o.toTree();
    EXPECT_EQ(tree.get<std::wstring>(L"settings.pageSizeID"), L"CUSTOM");
    EXPECT_EQ(tree.get<std::wstring>(L"settings.customPageSize.name"), L"Plan \u00C3\u00A9");
    EXPECT_EQ(tree.get<std::wstring>(L"settings.customPageSize.width"), L"512000");
    EXPECT_EQ(tree.get<std::wstring>(L"settings.customPageSize.length"), L"777000.5");

    OriginalSettings reader(config, PaperDevMode(265, 265));
    reader.fromTree(tree);
    EXPECT_EQ(reader.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);
    const ICustomPageSize* stored = config.GetUserConfig()->GetCustomPageSizeConfig().GetCustomPageSize(L"Plan é");
    EXPECT_EQ(stored->GetLength(), 777000.5);
    EXPECT_STREQ(reader.getCustomPageSize()->GetName(), L"Plan é");
    EXPECT_EQ(reader.getCustomPageSize()->GetIndex(), stored->GetIndex());
}

// Reading a tree changes the printer's store and filter only for what the tree names, and only
// once the whole tree loads.
TEST_F(OriginalRulesTest, TreesChangeNoStoreUnlessTheyLoad)
{
    PrinterConfig& config = Open(L"QW7000");
    const int isoB = FormatService::GetFormat(E::FORMAT_ID_ENUM_B1).GetGroup();
    PageSizeFiltering narrow = AllGroups();
    narrow.SetAdmitted(isoB, false);
    config.GetUserConfig()->SetPageSizeFilter(narrow);
    OriginalSettings o(config, PaperDevMode(265, 265));
    const Tree base = o.toTree();

    auto with = [&base](std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values) {
        Tree tree = base;
        for (const auto& [path, text] : values)
            tree.put(path, std::wstring(text));
        return tree;
    };
    const std::string filter = Shown(config);
    const std::string store = StoreContents(config);
    const std::string family = Snapshot(o);

    struct Row {
        const char* what;
        Tree tree;
    };
    const Row refused[] = {
        { "unknown print area", with({ { L"settings.printArea", L"EVERYWHERE" }, { L"settings.pageSizeID", L"B1" } }) },
        { "custom size out of range",
            with({ { L"settings.pageSizeID", L"CUSTOM" }, { L"settings.customPageSize.name", L"Huge" },
                { L"settings.customPageSize.width", L"99000000" }, { L"settings.scalingPageSizeID", L"B2" } }) },
        { "custom size without a name",
            with({ { L"settings.pageSizeID", L"CUSTOM" }, { L"settings.customPageSize.name", L"" } }) },
        { "custom size named as a format",
            with({ { L"settings.pageSizeID", L"CUSTOM" }, { L"settings.customPageSize.name", L"A3 (297x420 mm)" } }) },
        { "legend the printer lacks",
            with({ { L"settings.legendPosition", L"NOT_APPLICABLE" }, { L"settings.pageSizeID", L"B1" } }) },
        { "page size the document lacks", with({ { L"settings.pageSizeID", L"JIS_B1" } }) },
    };
    for (const Row& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_ANY_THROW(o.fromTree(r.tree));
        EXPECT_EQ(Shown(config), filter);
        EXPECT_EQ(StoreContents(config), store);
        EXPECT_EQ(Snapshot(o), family);
    }

    // No page size in the tree: nothing is widened.
    Tree noPage = base;
    noPage.get_child(L"settings").erase(L"pageSizeID");
    o.fromTree(noPage);
    EXPECT_EQ(Shown(config), filter);

    // A CUSTOM page size with a standard scaling page size stores the page's entry only.
    const std::wstring facade = encodeUtf8Text(L"Façade");
    o.fromTree(with({ { L"settings.pageSizeID", L"CUSTOM" }, { L"settings.customPageSize.name", facade.c_str() },
        { L"settings.customPageSize.width", L"300000" }, { L"settings.customPageSize.length", L"450000" } }));
    EXPECT_EQ(StoreContents(config), store);
    EXPECT_FALSE(config.GetUserConfig()->GetCustomPageSizeConfig().Exists(L"0"));
    EXPECT_EQ(o.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);

    // A format of a hidden group shows its group, once the tree loads.
    o.fromTree(with({ { L"settings.pageSizeID", L"B1" }, { L"settings.legendPosition", L"NO_SUCH_PLACE" } }));
    EXPECT_EQ(o.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_B1);
    EXPECT_TRUE(config.GetUserConfig()->GetPageSizeFilter().IsAdmitted(isoB));
    EXPECT_EQ(o.getLegendPosition()->getComputedValue(), E::LEGEND_POSITION_ENUM_DONT_CARE);

    // A CUSTOM scaling page size is stored and copied, whatever the page size.
    o.fromTree(with({ { L"settings.scalingPageSizeID", L"CUSTOM" }, { L"settings.customScalingPageSize.name", L"New" },
        { L"settings.customScalingPageSize.width", L"400000" },
        { L"settings.customScalingPageSize.length", L"5e5" } }));
    EXPECT_EQ(o.getScalingPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);
    EXPECT_STREQ(o.getCustomScalingPageSize()->GetName(), L"New");
    EXPECT_EQ(o.getCustomScalingPageSize()->GetLength(), 500000);
    EXPECT_TRUE(config.GetUserConfig()->GetCustomPageSizeConfig().Exists(L"New"));
}

// "0" is a name a user can give a custom page size: beside CUSTOM it stays that name, while beside a
// standard format it is still the empty name older trees wrote; an empty name beside CUSTOM is written
// as the empty text, and still refused.
TEST_F(OriginalRulesTest, ACustomPageSizeNamedZeroTravelsThroughATree)
{
    PrinterConfig& config = Open(L"QW7000", true);
    ICustomPageSizeConfig& store = config.GetUserConfig()->GetCustomPageSizeConfig();
    struct Row {
        const char* what;
        std::int16_t paper, scalingPaper;
        const wchar_t* path;
        double width;
    };
    const Row rows[] = {
        { "page", 500, 265, L"settings.customPageSize.name", 420000 },
        { "scaling page", 265, 500, L"settings.customScalingPageSize.name", 250000 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        store.DeleteLocal({ L"0" });
        PlotDevMode dm = PaperDevMode(r.paper, r.scalingPaper);
        writeTextField(dm.dmPublic.dmFormName, L"0");
        writeTextField(dm.scalingFormName, L"0");
        const Tree tree = OriginalSettings(config, dm).toTree();
        EXPECT_EQ(tree.get<std::wstring>(r.path), L"0");

        OriginalSettings reader(config, PaperDevMode(265, 265));
        ASSERT_NO_THROW(reader.fromTree(tree));
        ASSERT_TRUE(store.Exists(L"0"));
        EXPECT_EQ(store.GetCustomPageSize(L"0")->GetWidth(), r.width);
        EXPECT_EQ(reader.toTree(), tree);
    }

    // Beside a standard format the empty name is "0", as older trees have it, and reads as no name.
    const OriginalSettings standard(config, PaperDevMode(265, 265));
    EXPECT_EQ(standard.toTree().get<std::wstring>(L"settings.customPageSize.name"), L"0");

    // A CUSTOM page size whose name is empty writes the empty text, which loads no entry.
    PlotDevMode unnamed = PaperDevMode(500, 265);
    writeTextField(unnamed.dmPublic.dmFormName, L"");
    const Tree empty = OriginalSettings(config, unnamed).toTree();
    EXPECT_EQ(empty.get<std::wstring>(L"settings.customPageSize.name"), L"");
    OriginalSettings reader(config, PaperDevMode(265, 265));
    EXPECT_THROW(reader.fromTree(empty), ConstructionFailure);
}

// A user-defined size without a name (an application's own paper size) is named after its size in
// a tree, so that the tree loads again and brings the size into the printer's store.
TEST_F(OriginalRulesTest, AnUnnamedUserDefinedSizeIsNamedAfterItsSize)
{
    PrinterConfig& config = Open(L"QW7000", true);
    ICustomPageSizeConfig& store = config.GetUserConfig()->GetCustomPageSizeConfig();
    struct Row {
        const char* what;
        const wchar_t* formName;
        std::int32_t width, length;
        const wchar_t* name;
    };
    const Row rows[] = {
        { "empty", L"", 420000, 594000, L"420 x 594 mm" },
        { "blanks", L"  ", 420000, 594000, L"420 x 594 mm" },
        { "tenths", L"", 609600, 914400, L"609.6 x 914.4 mm" },
        { "rounded to a tenth", L"", 420049, 594051, L"420 x 594.1 mm" },
        { "named", L"Poster", 420000, 594000, L"Poster" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlotDevMode dm = PaperDevMode(256, 265);
        writeTextField(dm.dmPublic.dmFormName, r.formName);
        dm.pageWidth = r.width;
        dm.pageLength = r.length;
        const OriginalSettings written(config, dm);
        ASSERT_EQ(written.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_USER_DEFINED);
        const Tree tree = written.toTree();
        EXPECT_EQ(tree.get<std::wstring>(L"settings.pageSizeID"), L"CUSTOM");
        EXPECT_EQ(tree.get<std::wstring>(L"settings.customPageSize.name"), r.name);

        OriginalSettings reader(config, PaperDevMode(265, 265));
        ASSERT_NO_THROW(reader.fromTree(tree));
        EXPECT_EQ(reader.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);
        EXPECT_STREQ(reader.getCustomPageSize()->GetName(), r.name);
        ASSERT_TRUE(store.Exists(r.name));
        EXPECT_EQ(store.GetCustomPageSize(r.name)->GetWidth(), r.width);
        EXPECT_EQ(store.GetCustomPageSize(r.name)->GetLength(), r.length);
        store.DeleteLocal({ r.name });
    }
}

// A value refused while the tree's values are set (here by an observer of the page size) fails
// the load after the custom page sizes were written: they are taken back, a new entry deleted and
// a changed one restored.
TEST_F(OriginalRulesTest, AValueRefusedWhileSettingLeavesTheStoreAsItWas)
{
    struct Refuse : ObserverBase<E::FORMAT_ID_ENUM> {
        void onValueChanged(E::FORMAT_ID_ENUM) override { throw InvalidValue(); }
    } refuse;
    PrinterConfig& config = Open(L"QW7000");
    OriginalSettings o(config, PaperDevMode(265, 265));
    ASSERT_NE(o.getPageSize()->getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);
    Tree tree = o.toTree();
    tree.put(L"settings.pageSizeID", std::wstring(L"CUSTOM"));
    tree.put(L"settings.customPageSize.name", std::wstring(L"Refused"));
    tree.put(L"settings.customPageSize.width", 300000);
    tree.put(L"settings.customPageSize.length", 450000);
    tree.put(L"settings.scalingPageSizeID", std::wstring(L"CUSTOM"));
    tree.put(L"settings.customScalingPageSize.name", std::wstring(L"Poster 60"));
    tree.put(L"settings.customScalingPageSize.width", 500000);
    tree.put(L"settings.customScalingPageSize.length", 1000000);
    const std::string store = StoreContents(config);

    dynamic_cast<Setting<E::FORMAT_ID_ENUM>&>(*o.getPageSize()).addObserver(&refuse);
    EXPECT_ANY_THROW(o.fromTree(tree));
    EXPECT_EQ(StoreContents(config), store);
    EXPECT_FALSE(config.GetUserConfig()->GetCustomPageSizeConfig().Exists(L"Refused"));

    // The same tree loads once nothing refuses it.
    dynamic_cast<Setting<E::FORMAT_ID_ENUM>&>(*o.getPageSize()).removeObserver(&refuse);
    o.fromTree(tree);
    EXPECT_TRUE(config.GetUserConfig()->GetCustomPageSizeConfig().Exists(L"Refused"));
    EXPECT_EQ(config.GetUserConfig()->GetCustomPageSizeConfig().GetCustomPageSize(L"Poster 60")->GetWidth(), 500000);
}

TEST_F(OriginalRulesTest, TreeNumbersThatDoNotConvertGiveTheCurrentSize)
{
    PrinterConfig& config = Open(L"TC52");
    OriginalSettings o(config, PaperDevMode(500, 265));
    Tree tree = o.toTree();
    tree.put(L"settings.customPageSize.name", std::wstring(L"Sized"));
    tree.put(L"settings.customPageSize.width", std::wstring(L"abc"));
    tree.put(L"settings.customPageSize.length", std::wstring(L"500000mm"));
    o.fromTree(tree);
    const ICustomPageSize* stored = config.GetUserConfig()->GetCustomPageSizeConfig().GetCustomPageSize(L"Sized");
    EXPECT_EQ(stored->GetWidth(), 420000);
    EXPECT_EQ(stored->GetLength(), 594000);
}
