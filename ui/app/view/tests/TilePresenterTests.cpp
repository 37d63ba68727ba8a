// Tile texts and icons against the data model of shipped printers and the shipped English and
// German language documents: simple settings, settings forced away from the requested value,
// settings not applicable now, media sources, composed tiles and the destination tile's items.
#include "ViewTestSupport.h"

#include "DataModelFixture.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "device/Feeder.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "settings/ModelGroups.h"
#include "view/MorvuiTilePresenter.h"

#include <algorithm>

namespace {

using ui_test::DataModelPrinter;
using view_test::LogRecorder;

bool TrySet(SettingStrategy* strategy, int value)
{
    if (!strategy)
        return false;
    try {
        strategy->SetValue(value);
        return strategy->GetComputedValue() == value;
    } catch (const vexa::InvalidValue&) {
        return false;
    }
}

class TilePresenterTest : public ::testing::TestWithParam<std::wstring> {
protected:
    void SetUp() override
    {
        view_test::SharedUiFolder();
        ResourceManager::DestroyInstance();
        printer = std::make_unique<DataModelPrinter>(GetParam());
        // The user's language: English (the default index).
        PrintSettingsModel(printer->Config(), printer->NewSettings()).SetLanguage(17);
        model = std::make_unique<PrintSettingsModel>(printer->Config(), printer->NewSettings());
        ASSERT_EQ(model->GetLanguage(), 17);
        texts = ResourceManager::GetInstance(model->GetLanguage());
        ASSERT_TRUE(texts->IsBound());
    }
    void TearDown() override
    {
        model.reset();
        printer.reset();
        ResourceManager::DestroyInstance();
    }
    std::wstring Text(const std::wstring& key) const { return texts->GetText(key.c_str()); }
    // The text of "text." + setting + "." + the name of its current value; it must exist.
    std::wstring ValueText(const wchar_t* name) const
    {
        SettingStrategy* strategy = model->GetStrategy(name);
        const std::wstring key = std::wstring(L"text.") + name + L"." + strategy->ValueToText(strategy->GetComputedValue());
        const std::wstring text = Text(key);
        EXPECT_FALSE(text.empty()) << "the language document lacks " << std::string(key.begin(), key.end());
        return text;
    }
    SettingStrategy* Find(const wchar_t* name) const { return model->GetStrategy(name); }

    std::unique_ptr<DataModelPrinter> printer;
    std::unique_ptr<PrintSettingsModel> model;
    ResourceManager* texts { nullptr };
};

// Settings whose current and requested values agree show the value's text, and their icon is
// "icon." + name + "." + value name.
TEST_P(TilePresenterTest, SimpleSettingsShowTheirValuesTextAndIcon)
{
    const struct {
        const wchar_t* name;
        int value;
        const wchar_t* key;
    } rows[] = {
        { L"colorMode", 1, L"text.colorMode.GRAYSCALE" },
        { L"colorMode", 0, L"text.colorMode.COLOR" },
        { L"mirror", 1, nullptr },
        { L"collate", 0, nullptr },
        { L"printQuality", 0, nullptr },
        { L"rotation", 0, nullptr },
        { L"mediaSize", 0, nullptr },
    };
    MorvuiTilePresenter tiles(*model);
    int checked = 0;
    for (const auto& row : rows) {
        SettingStrategy* strategy = Find(row.name);
        if (!strategy || !TrySet(strategy, row.value) || strategy->GetUserValue() != row.value
            || !model->IsSettingAvailable(strategy) || strategy->SelectsDynamicValue(row.value, true))
            continue;
        ++checked;
        const std::wstring valueName = strategy->ValueToText(row.value);
        const std::wstring key = L"text." + std::wstring(row.name) + L"." + valueName;
        if (row.key) {
            EXPECT_EQ(key, row.key);
        }
        EXPECT_FALSE(Text(key).empty()) << std::string(key.begin(), key.end());
        EXPECT_EQ(tiles.GetValueText(row.name, texts), Text(key)) << std::string(key.begin(), key.end());
        if (std::wstring(row.name) != L"mediaSize") {
            EXPECT_EQ(tiles.GetValueIcon(row.name, texts),
                      texts->GetIconId((L"icon." + std::wstring(row.name) + L"." + valueName).c_str()));
        }
    }
    EXPECT_GE(checked, 3);
    if (TrySet(Find(L"colorMode"), 1)) {
        EXPECT_EQ(tiles.GetValueText(L"colorMode", texts), L"Grayscale");
        EXPECT_NE(tiles.GetValueIcon(L"colorMode", texts), 200) << "the icon table has the grayscale icon";
    }
    EXPECT_EQ(tiles.GetValueText(L"noSuchSetting", texts), L"");
    EXPECT_EQ(tiles.GetValueIcon(L"noSuchSetting", texts), 0);
}

// The media size's icon tells whether the selected size is loaded on a feeder.
TEST_P(TilePresenterTest, MediaSizeAndTypeIconsAreLoadedOrAny)
{
    MorvuiTilePresenter tiles(*model);
    for (const wchar_t* name : { L"mediaSize", L"mediaType" }) {
        if (!Find(name))
            continue;
        const unsigned short icon = tiles.GetValueIcon(name, texts);
        const std::wstring prefix = std::wstring(L"icon.") + name + L".";
        EXPECT_TRUE(icon == texts->GetIconId((prefix + L"LOADED").c_str())
                    || icon == texts->GetIconId((prefix + L"ANY").c_str()))
            << icon;
    }
}

// A setting that may not be used now shows the not-applicable text.
TEST_P(TilePresenterTest, SettingsNotApplicableShowTheNotApplicableText)
{
    MorvuiTilePresenter tiles(*model);
    TrySet(Find(L"ticketGeneration"), 0);
    TrySet(Find(L"usePrinterDefaults"), 1);
    int checked = 0;
    for (const auto& [name, strategy] : model->GetStrategies()) {
        if (model->IsSettingAvailable(strategy.get()))
            continue;
        ++checked;
        EXPECT_EQ(tiles.GetValueText(name, texts), L"Not applicable") << std::string(name.begin(), name.end());
    }
    EXPECT_GT(checked, 0);
}

TEST_P(TilePresenterTest, MediaSourceTextsNameTheFeedersMedia)
{
    MorvuiTilePresenter tiles(*model);
    EXPECT_EQ(tiles.GetMediaSourceText(texts, 0), Text(L"text.mediaSource.ANY"));
    EXPECT_EQ(tiles.GetMediaSourceText(texts, 7), Text(L"text.mediaSource.MANUAL_FEED"));
    EXPECT_FALSE(Text(L"text.mediaSource.ANY").empty());
    for (int source = 1; source <= 10; ++source) {
        if (source == 7)
            continue;
        bool exists = true;
        try {
            exists = printer->Config()->GetFeeder(source) != nullptr;
        } catch (const vexa::ObjectNotFoundInCollection&) {
            exists = false;
        }
        const std::wstring text = tiles.GetMediaSourceText(texts, source);
        if (!exists) {
            EXPECT_EQ(text, L"") << source;
            continue;
        }
        const std::wstring sourceText = Text(L"text.mediaSource." + EnumerationText(L"MEDIA_SOURCE_ENUM", source));
        EXPECT_EQ(text.rfind(sourceText + L" - ", 0), 0u) << source;
        const bool sheet = printer->Config()->GetFeeder(source)->getKind() == 1;
        const bool orientationShown = text.size() > Text(L"text.feederOrientation.PORTRAIT").size()
            && (text.ends_with(L" " + Text(L"text.feederOrientation.PORTRAIT"))
                || text.ends_with(L" " + Text(L"text.feederOrientation.LANDSCAPE")));
        EXPECT_EQ(orientationShown, sheet) << source;
    }
}

// Composed tiles: each rule against the model's values.
TEST_P(TilePresenterTest, ComposedTilesSummariseTheirSettings)
{
    MorvuiTilePresenter tiles(*model);
    auto icon = [this](const wchar_t* key) { return texts->GetIconId(key); };
    // Scaling: custom factors, none, the automatic modes.
    SettingStrategy* mode = Find(L"scaleMode");
    SettingStrategy* x = Find(L"scaleXCustom");
    SettingStrategy* y = Find(L"scaleYCustom");
    if (TrySet(mode, 0) && TrySet(x, 125000) && TrySet(y, 125000)) {
        EXPECT_EQ(tiles.GetTileTitle(L"scaling", false), L"125 %");
        EXPECT_EQ(tiles.GetTileIcon(L"scaling", false), icon(L"icon.scaling.custom"));
        if (TrySet(x, 125500) && TrySet(y, 125500)) {
            EXPECT_EQ(tiles.GetTileTitle(L"scaling", false), L"125.5 %");
        }
        if (TrySet(x, 125500) && TrySet(y, 80000)) {
            EXPECT_EQ(tiles.GetTileTitle(L"scaling", false), L"125.5 % x 80 %");
        }
        if (TrySet(x, 100000) && TrySet(y, 100000)) {
            EXPECT_EQ(tiles.GetTileTitle(L"scaling", false), Text(L"text.scaling.none"));
            EXPECT_EQ(tiles.GetTileIcon(L"scaling", false), icon(L"icon.scaling.none"));
        }
    }
    if (TrySet(mode, 1) && TrySet(x, 100000)) {
        EXPECT_EQ(tiles.GetTileTitle(L"scaling", false), L"Automatic (fit to media)");
        EXPECT_EQ(tiles.GetTileTitle(L"scaling", true), L"Automatic\r\n100.000%");
        EXPECT_EQ(tiles.GetTileIcon(L"scaling", false), icon(L"icon.scaling.auto"));
    }
    // Scaled to a page size: the size's name on one line.
    if (TrySet(mode, 2) && Find(L"scalingPageSize") && Find(L"scalingPageOrientation")) {
        const std::wstring title = tiles.GetTileTitle(L"scaling", false);
        EXPECT_FALSE(title.empty());
        EXPECT_EQ(title.find(L"<BR/>"), std::wstring::npos) << std::string(title.begin(), title.end());
        EXPECT_EQ(tiles.GetTileIcon(L"scaling", false), icon(L"icon.scaling.auto"));
    }
    // Stamping: none, centre alone, a corner with the location.
    SettingStrategy* stamp = Find(L"stampingStamp");
    SettingStrategy* position = Find(L"stampingPosition");
    SettingStrategy* location = Find(L"stampingLocation");
    if (TrySet(stamp, 0) && position && location) {
        EXPECT_EQ(tiles.GetTileTitle(L"stamping", false), L"No stamp");
        EXPECT_EQ(tiles.GetTileIcon(L"stamping", false), icon(L"icon.stamping.none"));
        if (TrySet(stamp, 1) && TrySet(position, 4)) {
            EXPECT_EQ(tiles.GetTileTitle(L"stamping", false), L"Center");
        }
        if (TrySet(stamp, 1) && TrySet(position, 1) && TrySet(location, 1)) {
            EXPECT_EQ(tiles.GetTileTitle(L"stamping", false), L"Top left - outside the page");
            EXPECT_EQ(tiles.GetTileIcon(L"stamping", false), icon(L"icon.stamp24.tlo"));
        }
        if (TrySet(stamp, 1) && TrySet(position, 2) && TrySet(location, 0)) {
            EXPECT_EQ(tiles.GetTileTitle(L"stamping", false), L"Bottom right - inside the page");
            EXPECT_EQ(tiles.GetTileIcon(L"stamping", false), icon(L"icon.stamp24.bli"));
        }
    }
    // Colour: grayscale shows the colour mode whatever the feel.
    if (TrySet(Find(L"colorMode"), 1) && Find(L"colorFeel") && Find(L"renderingIntent")) {
        EXPECT_EQ(tiles.GetTileTitle(L"colorMode", false), L"Grayscale");
        EXPECT_EQ(tiles.GetTileIcon(L"colorMode", false), icon(L"icon.colorMode.GRAYSCALE"));
    }
    // Quality: the content's or quality's text over the resolution's.
    if (Find(L"printContent") && Find(L"printQuality") && Find(L"resolution")) {
        const std::wstring title = tiles.GetTileTitle(L"quality", false);
        EXPECT_TRUE(title.ends_with(L"\r\n" + ValueText(L"resolution"))) << std::string(title.begin(), title.end());
        EXPECT_NE(tiles.GetTileIcon(L"quality", false), 0);
        // A print content with the one value NOT_APPLICABLE leaves the tile to the print quality.
        auto* content = dynamic_cast<DiscreteSettingStrategy*>(Find(L"printContent"));
        const bool contentDecides = !(content->GetAllowedValues().size() == 1 && content->GetComputedValue() == 0);
        const wchar_t* first = contentDecides ? L"printContent" : L"printQuality";
        SettingStrategy* shown = Find(first);
        const std::wstring line
            = model->IsSettingAvailable(shown) ? ValueText(first) : Text(L"text.qjtSetting.NOT_APPLICABLE");
        EXPECT_EQ(title, line + L"\r\n" + ValueText(L"resolution"));
        EXPECT_EQ(tiles.GetTileIcon(L"quality", false),
            icon(((contentDecides ? L"icon.quality." : L"icon.printQuality.")
                + shown->ValueToText(shown->GetComputedValue()))
                     .c_str()));
    }
    // Media source: the media source text of the current source.
    if (SettingStrategy* source = Find(L"mediaSource")) {
        EXPECT_EQ(tiles.GetTileTitle(L"mediaSource", false), tiles.GetMediaSourceText(texts, source->GetComputedValue()));
        EXPECT_NE(tiles.GetTileIcon(L"mediaSource", false), 0);
    }
    // Cut size: a standard cut gives the method's text and a line of strips (none on this model
    // family or the strip text).
    if (TrySet(Find(L"usePrinterDefaults"), 0) && TrySet(Find(L"cutMethod"), 0)) {
        const std::wstring title = tiles.GetTileTitle(L"cutSize", false);
        EXPECT_EQ(title.rfind(ValueText(L"cutMethod") + L"\r\n", 0), 0u) << std::string(title.begin(), title.end());
        EXPECT_EQ(tiles.GetTileIcon(L"cutSize", false),
                  icon((L"icon.cutMethod.STANDARD." + std::wstring(Find(L"leadingStrip")->GetComputedValue() ? L"LeadingEdge" : L"NoLeadingEdge")
                        + L"." + (Find(L"trailingStrip")->GetComputedValue() ? L"TrailingEdge" : L"NoTrailingEdge")).c_str()));
    }
    // Unknown names: no icon, no title, one line each.
    LogRecorder log;
    EXPECT_EQ(tiles.GetTileIcon(L"cutsize", false), 0);
    EXPECT_EQ(tiles.GetTileTitle(L"unknown", false), L"");
    EXPECT_EQ(log.Messages(L"MorvuiTilePresenter"),
        (std::vector<std::wstring> { L"Cannot create tile icon for provided composed setting",
            L"Cannot create tile title for provided composed setting" }));
}

// A custom cut length in the model's unit: whole millimetres, or inches with one decimal.
TEST_P(TilePresenterTest, CustomCutLengthInTheModelsUnit)
{
    for (bool inches : { false, true }) {
        if (inches) {
            model->SetInchUnits();
            model = std::make_unique<PrintSettingsModel>(printer->Config(), printer->NewSettings());
        }
        ASSERT_EQ(model->IsMetric(), !inches);
        MorvuiTilePresenter tiles(*model);
        if (!TrySet(Find(L"usePrinterDefaults"), 0) || !TrySet(Find(L"cutMethod"), 2)
            || !TrySet(Find(L"cutLength"), 500000))
            continue;
        const std::wstring title = tiles.GetTileTitle(L"cutSize", false);
        const std::wstring length = inches ? L"19.7 " + Text(L"text.general.inch") : L"500 " + Text(L"text.general.mm");
        EXPECT_EQ(title.rfind(length + L"\r\n", 0), 0u) << std::string(title.begin(), title.end());
    }
}

// The strip line of the cut-size tile says what the strips are: their lengths, none, or the
// printer's own strips when both strips are 0 and both are handed to the printer (whether or not
// its defaults are in use; only in that mode do the flags also clear the lengths).
TEST_P(TilePresenterTest, CutSizeStripLineFollowsTheStripsAndThePrintersDefaults)
{
    MorvuiTilePresenter tiles(*model);
    if (vexa::IsCommandProtocolModel(printer->Config()->GetPrinterModel())) {
        // This model family's tile has no strip line: the title ends with the cut part's CR LF.
        ASSERT_TRUE(TrySet(Find(L"cutMethod"), 0));
        const std::wstring title = tiles.GetTileTitle(L"cutSize", false);
        EXPECT_EQ(title,
            ResourceManager::FormatText(Text(L"text.general.cutSize.tile"), { ValueText(L"cutMethod"), L"" })
                + L"\r\n");
        return;
    }
    const std::wstring unit = Text(model->IsMetric() ? L"text.general.mm" : L"text.general.inch");
    const std::wstring lead
        = ResourceManager::FormatText(Text(L"text.leadingStrip_value"), { model->FormatLength(5000, 1), unit });
    const struct {
        int defaults, leadOn, trailOn, lead, trail;
        std::wstring line;
    } rows[] = {
        { 0, 0, 0, 0, 0, Text(L"text.printerDefaultStrip") },
        { 0, 1, 0, 0, 0, Text(L"text.noStrip") },
        { 0, 1, 1, 0, 0, Text(L"text.noStrip") },
        { 0, 0, 0, 5000, 0, lead },
        { 1, 0, 0, 0, 0, Text(L"text.printerDefaultStrip") },
        { 1, 0, 0, 5000, 7000, Text(L"text.printerDefaultStrip") },
        { 1, 1, 0, 5000, 7000, lead },
        { 1, 1, 1, 0, 0, Text(L"text.noStrip") },
        { 1, 1, 1, 5000, 7000, Text(L"text.leadingAndTailingStrips") },
    };
    int reached = 0;
    for (const auto& row : rows) {
        if (!TrySet(Find(L"usePrinterDefaults"), row.defaults) || !TrySet(Find(L"leadingStripEnabled"), row.leadOn)
            || !TrySet(Find(L"trailingStripEnabled"), row.trailOn) || !TrySet(Find(L"leadingStrip"), row.lead)
            || !TrySet(Find(L"trailingStrip"), row.trail))
            continue;
        ++reached;
        const std::wstring title = tiles.GetTileTitle(L"cutSize", false);
        EXPECT_TRUE(title.ends_with(L"\r\n" + row.line))
            << std::string(title.begin(), title.end()) << " (defaults " << row.defaults << ", flags " << row.leadOn
            << row.trailOn << ", strips " << row.lead << " " << row.trail << ")";
    }
    // The printer's own defaults (no such mode, both flags off, no strips) are among the rows.
    EXPECT_GT(reached, 0);
}

// A language with a decimal comma shows its own separator in the scale factor.
TEST_P(TilePresenterTest, ScaleFactorsUseTheLanguagesDecimalSeparator)
{
    model->SetLanguage(1);
    model = std::make_unique<PrintSettingsModel>(printer->Config(), printer->NewSettings());
    ASSERT_EQ(model->GetLanguage(), 1);
    MorvuiTilePresenter tiles(*model);
    if (TrySet(Find(L"scaleMode"), 0) && TrySet(Find(L"scaleXCustom"), 125500) && TrySet(Find(L"scaleYCustom"), 125500)) {
        const std::wstring iso = ResourceManager::GetInstance(1)->GetText(L"text.scaling.custom.iso");
        EXPECT_EQ(tiles.GetTileTitle(L"scaling", false), ResourceManager::FormatText(iso, { L"125,5" }));
    }
}

TEST_P(TilePresenterTest, DestinationItemsMarkTheCurrentDestination)
{
    SettingStrategy* destination = Find(L"docBoxDestination");
    if (!dynamic_cast<DocBoxDestinationStrategy*>(destination)) {
        EXPECT_TRUE(BuildDestinationItems(*model).empty());
        EXPECT_TRUE(BuildSecondDestinationItems(*model).empty());
        return;
    }
    const struct {
        int value;
        int marked;
    } rows[] = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } };
    for (const auto& row : rows) {
        if (!TrySet(destination, row.value))
            continue;
        const std::vector<qelan::Item> items = BuildDestinationItems(*model);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].id, 0);
        EXPECT_EQ(items[1].id, 1);
        for (const qelan::Item& item : items) {
            EXPECT_EQ(item.text, Text(L"text.docBoxDestination.DIRECTPRINT_ONLY"));
            EXPECT_EQ(item.selected, item.id == row.marked) << row.value;
            EXPECT_FALSE(item.action);
            EXPECT_TRUE(item.enabled);
        }
    }
    // The printer of the test is not connected: no password-print check box.
    EXPECT_TRUE(BuildSecondDestinationItems(*model).empty());
}

// The destination tile: with Pivtray naming the (driver-side empty) Pivtray name over the
// destination, which the inbox alone (1) leaves out; without it the destination alone.
TEST_P(TilePresenterTest, DestinationTitleFollowsThePivtrayNaming)
{
    SettingStrategy* destination = Find(L"docBoxDestination");
    MorvuiTilePresenter tiles(*model);
    if (!dynamic_cast<DocBoxDestinationStrategy*>(destination)) {
        EXPECT_EQ(tiles.GetTileTitle(L"docBoxDestination", false), L"");
        ASSERT_NE(GetParam(), L"QW7000");
        return;
    }
    const bool naming = model->GetPivtrayNaming() != 0;
    // The shipped QW7000 names the Pivtray after the logged user.
    if (GetParam() == L"QW7000") {
        ASSERT_TRUE(naming);
    }
    EXPECT_TRUE(model->GetPivtrayName().empty());
    std::vector<int> reached;
    for (int value : { 0, 1, 2, 3 }) {
        if (!TrySet(destination, value))
            continue;
        reached.push_back(value);
        const std::wstring text = ValueText(L"docBoxDestination");
        const std::wstring expected = !naming ? text : value == 1 ? L"\r\n" : L"\r\n" + text;
        for (bool softProof : { false, true }) {
            EXPECT_EQ(tiles.GetTileTitle(L"docBoxDestination", softProof), expected) << value;
        }
        EXPECT_EQ(tiles.GetTileIcon(L"docBoxDestination", false),
            texts->GetIconId((L"icon.docBoxDestination." + destination->ValueToText(value)).c_str()))
            << value;
    }
    ASSERT_FALSE(reached.empty());
    if (GetParam() == L"QW7000") {
        EXPECT_GE(reached.size(), 2u);
        EXPECT_NE(std::find(reached.begin(), reached.end(), 1), reached.end()) << "the inbox alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, TilePresenterTest, ::testing::Values(L"QW7000", L"RCX700", L"TC76"),
                         [](const ::testing::TestParamInfo<std::wstring>& info) {
                             return std::string(info.param.begin(), info.param.end());
                         });

TEST(PivtrayNameItems, OneItemPerNameTheCurrentOneMarked)
{
    const struct {
        std::vector<std::wstring> names;
        std::wstring current;
        std::vector<bool> marked;
    } rows[] = {
        { { L"Left", L"Middle", L"Right" }, L"Middle", { false, true, false } },
        { { L"Left", L"Middle", L"Right" }, L"middle", { false, false, false } },
        { { L"Same", L"Other", L"Same" }, L"Same", { true, false, true } },
        { { L"", L"Bin" }, L"", { true, false } },
        { {}, L"Bin", {} },
    };
    for (const auto& row : rows) {
        const std::vector<qelan::Item> items = BuildPivtrayNameItems(row.names, row.current);
        ASSERT_EQ(items.size(), row.names.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].id, int(i));
            EXPECT_EQ(items[i].text, row.names[i]);
            EXPECT_EQ(items[i].values, std::vector<std::uint16_t> { 0 });
            EXPECT_EQ(items[i].selected, row.marked[i]) << i;
            EXPECT_FALSE(items[i].action);
            EXPECT_TRUE(items[i].enabled && items[i].shown);
        }
    }
}

} // namespace
