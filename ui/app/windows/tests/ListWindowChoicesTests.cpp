// The choices of the list windows: on the shipped printers through the data model, and the
// custom media rules on strategies of the test's own over a shipped printer's configuration.
#include <gtest/gtest.h>

#include <algorithm>

#include "DataModelFixture.h"
#include "WindowTestSupport.h"

#include "core/MorvuiException.h"
#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "windows/ListWindowChoices.h"

#include "plat/Text.h"

namespace {

using ui_test::DataModelPrinter;
using namespace windows_test;

// The index of the first match, or -1 when the value is not in the list. Item ids are this index
// added to kFirstListItemId, so callers make sure first that the value is present.
int PositionOf(const std::vector<int>& values, int value)
{
    auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

// The first choice with the value, or null. Several choices can share one value, as the entries
// behind the custom value do. The pointer belongs to the list and is valid only as long as the
// list is.
const DiscreteChoice* ChoiceOfValue(const DiscreteChoices& choices, int value)
{
    for (const auto& choice : choices)
        if (choice->value == value)
            return choice.get();
    return nullptr;
}

// Holds the process-wide resource manager for one test. The destructor destroys that shared
// instance, so two of these must not live at the same time, and nothing may use the manager
// afterwards.
struct Resources {
    Resources() : manager(*ResourceManager::GetInstance(17)) { }
    ~Resources() { ResourceManager::DestroyInstance(); }
    std::uint16_t Icon(const std::wstring& key) const { return manager.GetIconId(key.c_str()); }
    ResourceManager& manager;
};

// The parameter is the name of a shipped printer model; the test runs once for each.
class ShippedPrinters : public ::testing::TestWithParam<std::wstring> {};

// Every listed value: id 9000 + its position, its own icon and text, selected exactly when it
// is the current value; custom values are left out, each with a log line, but keep their position.
TEST_P(ShippedPrinters, ValueListsOfEveryDiscreteSetting)
{
    DataModelPrinter printer(GetParam());
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    Resources resources;
    int lists = 0;
    std::size_t customValues = 0;
    for (const auto& [name, owned] : model.GetStrategies()) {
        // The model also holds strategies that are not discrete, such as the one for the copies.
        // They have no value list and are skipped.
        auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(owned.get());
        if (!strategy)
            continue;
        ++lists;
        // Made anew for each setting, so the lines counted below belong to this list alone.
        LogCapture log;
        DiscreteChoices choices = BuildValueListChoices(model, resources.manager, name);
        // (position, value) of the values listed.
        std::vector<std::pair<int, int>> listed;
        // Derives the expected list from the strategy itself. The position is taken before custom
        // values are left out: with three allowed values of which the second is custom, the listed
        // ones keep positions 0 and 2 and so get the ids 9000 and 9002.
        std::vector<int> allowed = strategy->GetAllowedValues();
        for (std::size_t p = 0; p < allowed.size(); ++p)
            if (!strategy->SelectsDynamicValue(allowed[p], false))
                listed.emplace_back(static_cast<int>(p), allowed[p]);
        // Has to hold before the loop below, which reads the expected entries by the index of the
        // choices.
        ASSERT_EQ(choices.size(), listed.size()) << plat::ToUtf8(name);
        // One line for each custom value left out.
        const std::size_t custom = allowed.size() - listed.size();
        customValues += custom;
        std::size_t lines = 0;
        for (const auto& line : log.Lines())
            if (line.message == L"Discrete setting - dynamic strategy value not hanfdled !!!") {
                ++lines;
                EXPECT_EQ(line.level, 2);
            }
        EXPECT_EQ(lines, custom) << plat::ToUtf8(name);
        for (std::size_t i = 0; i < choices.size(); ++i) {
            const auto& choice = choices[i];
            SCOPED_TRACE(plat::ToUtf8(name) + " " + std::to_string(choice->value));
            EXPECT_EQ(choice->value, listed[i].second);
            EXPECT_EQ(choice->item->id, kFirstListItemId + listed[i].first);
            std::wstring valueName = strategy->ValueToText(choice->value);
            EXPECT_EQ(choice->item->values, std::vector<std::uint16_t> { ValueIconId(resources.manager, name, valueName) });
            EXPECT_EQ(choice->item->selected, choice->value == strategy->GetComputedValue());
            // An override value of -1 means there is none, and the effective value is then the
            // choice's own value.
            EXPECT_EQ(choice->overrideValue, -1);
            EXPECT_EQ(choice->EffectiveValue(), choice->value);
        }
    }
    // These two totals keep the test from passing on nothing: each model must offer more than ten
    // lists, and at least one custom value must have been left out.
    EXPECT_GT(lists, 10);
    EXPECT_GT(customValues, 0u);
}

// GoogleTest builds the test's name from this text, so a model name has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Models, ShippedPrinters, ::testing::ValuesIn(DataModelPrinter::ShippedModels()),
                         [](const auto& info) { return plat::ToUtf8(info.param); });

// Value 1 of the media size is "any loaded". With the manual feed (source 7) it is missing from
// the choices, yet the values after it keep their ids: if it stands at position 1, the value at
// position 2 still gets 9002.
TEST(DiscreteSettingChoices, ManualFeedLeavesAnyLoadedOutButCountsIt)
{
    DataModelPrinter printer(L"QW4000");
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    Resources resources;
    auto* size = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"mediaSize"));
    SettingStrategy* source = model.GetStrategy(L"mediaSource");
    ASSERT_NE(size, nullptr);
    ASSERT_NE(source, nullptr);
    // Custom sizes would put additional entries between the values and shift the ids behind them,
    // so the plain formula below holds only without them.
    ASSERT_TRUE(size->GetDynamicValues().empty()) << "ids below assume no custom sizes before a value";
    std::vector<int> allowed = size->GetAllowedValues();
    ASSERT_NE(PositionOf(allowed, 1), -1);

    for (int mediaSource : { 0, 7 }) {
        source->SetValue(mediaSource);
        // Makes sure that the source really took the value; a source the printer turned down would
        // make the manual feed case meaningless.
        ASSERT_EQ(source->GetComputedValue(), mediaSource);
        DiscreteChoices choices = BuildDiscreteSettingChoices(model, resources.manager, L"mediaSize");
        EXPECT_EQ(ChoiceOfValue(choices, 1) != nullptr, mediaSource != 7) << "media source " << mediaSource;
        for (const auto& choice : choices) {
            // Value 2 is the custom size, whose id does not follow the position formula.
            if (choice->value != 2) {
                EXPECT_EQ(choice->item->id, kFirstListItemId + PositionOf(allowed, choice->value))
                    << "media source " << mediaSource << " value " << choice->value;
            }
        }
    }
}

TEST(DiscreteSettingChoices, LoadedMediaAreMarked)
{
    DataModelPrinter printer(L"QW7000");
    // The model reads its configuration through the overlay, so the loaded sizes and types set
    // further down are seen when the choices are built.
    ConfigOverlay config(printer.Config());
    PrintSettingsModel model(&config, printer.NewSettings());
    Resources resources;
    auto* size = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"mediaSize"));
    auto* type = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"mediaType"));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(type, nullptr);
    std::vector<int> sizes = size->GetAllowedValues(), types = type->GetAllowedValues();
    // Enough entries are needed for the last and the next-to-last value to differ from each other
    // and from the special values at the front, which have rows of their own.
    ASSERT_GE(sizes.size(), 5u);
    ASSERT_GE(types.size(), 3u);
    // Printers list "any loaded" among the loaded sizes too: it keeps the plain icon.
    int loadedSize = sizes.back(), loadedType = types.back();
    config.loadedSizes = vexa::IPrinterConfig::IntList { 1, loadedSize };
    config.loadedTypes = vexa::IPrinterConfig::IntList { loadedType };

    struct Row {
        const wchar_t* setting;
        int value;
        const wchar_t* icon;
    };
    const Row rows[] = {
        { L"mediaSize", loadedSize, L"icon.mediaSize.LOADED" },
        { L"mediaSize", 1, L"icon.mediaSize.ANY" },
        { L"mediaSize", 0, L"icon.mediaSize.ANY" },
        { L"mediaSize", sizes[sizes.size() - 2], L"icon.mediaSize.ANY" },
        { L"mediaType", loadedType, L"icon.mediaType.LOADED" },
        { L"mediaType", 0, L"icon.mediaType.ANY" },
        { L"mediaType", types[types.size() - 2], L"icon.mediaType.ANY" },
    };
    // If both keys led to the same icon, the rows could not tell a loaded size from one that is
    // not loaded.
    ASSERT_NE(resources.Icon(L"icon.mediaSize.LOADED"), resources.Icon(L"icon.mediaSize.ANY"));
    for (const Row& row : rows) {
        // Built again for each row. Only the loaded size and the loaded type may carry the LOADED
        // icon; their neighbours in the list keep the plain one.
        DiscreteChoices choices = BuildDiscreteSettingChoices(model, resources.manager, row.setting);
        const DiscreteChoice* choice = ChoiceOfValue(choices, row.value);
        ASSERT_NE(choice, nullptr) << plat::ToUtf8(row.setting) << " " << row.value;
        EXPECT_EQ(choice->item->values, std::vector<std::uint16_t> { resources.Icon(row.icon) })
            << plat::ToUtf8(row.setting) << " " << row.value;
    }
}

// State 3 adds ".empty" and suppresses the "S" that condition 2 adds otherwise. The orientation
// counts only for the tray: a roll with orientation 1 gets no suffix for it. Tray 8 with state 1,
// condition 2 and orientation 0 gives "TRAY_1.PORTRAITS".
TEST(MediaSourceChoices, IconKeysFollowTheFeeder)
{
    DataModelPrinter printer(L"TC76");
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    // The feeders a connection to the printer would report: a roll and a sheet tray.
    vexa::IDynamicDeviceConfig* device = printer.Config()->GetDynamicDeviceConfig();
    ASSERT_NE(device, nullptr);
    vexa::IFeeder* roll = device->addFeeder(0);
    vexa::IFeeder* tray = device->addFeeder(1);
    roll->setMediaSource(1);
    tray->setMediaSource(8);
    // A feeder is looked up by its media source and not by the index it was added under: source 8
    // finds the tray added as feeder 1.
    ASSERT_EQ(printer.Config()->GetFeeder(1), roll);
    ASSERT_EQ(printer.Config()->GetFeeder(8), tray);
    struct Row {
        int source;
        int state, condition, orientation;
        const wchar_t* key;
    };
    const Row rows[] = {
        { 1, 1, 0, 0, L"icon.mediaSource.ROLL_1" },
        { 1, 1, 2, 0, L"icon.mediaSource.ROLL_1S" },
        { 1, 3, 2, 1, L"icon.mediaSource.ROLL_1.empty" },
        { 8, 1, 0, 0, L"icon.mediaSource.TRAY_1.PORTRAIT" },
        { 8, 1, 2, 0, L"icon.mediaSource.TRAY_1.PORTRAITS" },
        { 8, 1, 0, 1, L"icon.mediaSource.TRAY_1.LANDSCAPE" },
        { 8, 3, 2, 1, L"icon.mediaSource.TRAY_1.LANDSCAPE.empty" },
        { 3, 1, 2, 1, L"icon.mediaSource.ROLL_3" }, // no such feeder
    };
    for (const Row& row : rows) {
        // Source 3 has no feeder to set up. Its row carries condition 2 and orientation 1 all the
        // same, and the expected key shows neither.
        if (row.source == 1 || row.source == 8) {
            vexa::IFeeder* feeder = row.source == 1 ? roll : tray;
            feeder->setState(row.state);
            feeder->setCondition(row.condition);
            feeder->setOrientation(row.orientation);
        }
        std::wstring name = model.GetStrategy(L"mediaSource")->ValueToText(row.source);
        EXPECT_EQ(MediaSourceIconKey(model, row.source, name), row.key);
    }
}

TEST(MediaSourceChoices, SourcesWithoutTextAreLeftOut)
{
    DataModelPrinter printer(L"RCX700");
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    Resources resources;
    SettingStrategy* source = model.GetStrategy(L"mediaSource");
    std::vector<int> allowed = dynamic_cast<DiscreteSettingStrategy*>(source)->GetAllowedValues();
    ASSERT_GE(allowed.size(), 3u);
    // Hides the second source and not the last, so that sources follow the gap and an id that
    // slipped would show.
    int hidden = allowed[1];
    // The function supplies each source's text, and an empty text takes the source out of the
    // list.
    DiscreteChoices choices = BuildMediaSourceChoices(model, resources.manager, [hidden](int v) {
        return v == hidden ? std::wstring() : L"source " + std::to_wstring(v);
    });
    ASSERT_EQ(choices.size(), allowed.size() - 1);
    for (const auto& choice : choices) {
        EXPECT_NE(choice->value, hidden);
        // The id is built from the value here, not from the position as in the other lists: source
        // 8 would get 9008 wherever it stands. Leaving a source out therefore moves no id.
        EXPECT_EQ(choice->item->id, kFirstListItemId + choice->value);
        EXPECT_EQ(choice->item->text, L"source " + std::to_wstring(choice->value));
        EXPECT_EQ(choice->item->selected, choice->value == source->GetComputedValue());
    }
}

// The custom media entries behind the custom value, merged with what the printer reports.
TEST(DiscreteSettingChoices, CustomMediaSizesMergeWithThePrintersSizes)
{
    // Has to come first: the texts must be in place before the printer, the model or the resource
    // manager reads one.
    UiFolderWithTexts();
    DataModelPrinter printer(L"QW4000");
    ConfigOverlay config(printer.Config());
    // The third size has a text key for a name, which must appear as the text behind the key, "any
    // size".
    NamedSize banner(L"Banner"), wide(L"Wide"), keyed(L"text.mediaSize.ANY");
    config.dynamicSizes = vexa::IPrinterConfig::DynamicMediaSizes { &banner, &wide, &keyed };
    NamedMedia posterMedia(L"Poster");
    config.dynamicTypes = vexa::IPrinterConfig::DynamicMediaTypes { &posterMedia };
    // Nothing counts as loaded, so the plain values keep the ANY icon. The LOADED icon in the rows
    // below then comes only from the printer reporting a custom entry.
    config.loadedSizes = vexa::IPrinterConfig::IntList {};
    StrategyModel model(&config);
    // The strategy lists "any", the custom value and A4; the last argument makes 2 the custom
    // value that the entries stand behind.
    auto* size = model.Add(std::make_unique<ListStrategy>(
        L"mediaSize", std::vector<std::pair<int, std::wstring>> { { 0, L"ANY" }, { 2, L"CUSTOM" }, { 5, L"A4" } }, 2));
    size->entries = { { 1, L"Poster" }, { 2, L"Banner" }, { 3, L"Tiny" }, { 4, L"x text.mediaSize.ANY" } };
    // Six choices share the current value 2, so the value alone cannot decide the selection. The
    // chosen entry does: only Banner is expected to be selected.
    size->chosen = { 2, L"Banner" };
    size->current = 2;
    Resources resources;
    const std::wstring anyText = resources.manager.Text(L"text.mediaSize.ANY");

    DiscreteChoices choices = BuildDiscreteSettingChoices(model, resources.manager, L"mediaSize");
    struct Row {
        int id;
        std::wstring text;
        const wchar_t* icon;
        bool selected;
        int value;
    };
    // A reported size takes the id of the strategy's entry of the same name, as Banner takes 2;
    // Wide, which has no such entry, gets 1. A4 is at position 2 in the strategy with six custom
    // entries before it, so its id is 9000 + 2 + 6 = 9008.
    const std::vector<Row> rows = {
        { 9000, resources.manager.Text(L"text.mediaSize.ANY"), L"icon.mediaSize.ANY", false, 0 },
        { 2, L"Banner", L"icon.mediaSize.LOADED", true, 2 },           // the printer's order first
        { 1, L"Wide", L"icon.mediaSize.LOADED", false, 2 },            // unknown to the strategy
        { 1, anyText, L"icon.mediaSize.LOADED", false, 2 },            // a text key as name
        { 1, L"Poster", L"icon.mediaSize.LOADED", false, 2 },          // a printer media type's name
        { 3, L"Tiny", L"icon.mediaSize.0", false, 2 },
        { 4, L"x text.mediaSize.ANY", L"icon.mediaSize.0", false, 2 }, // the prefix not at the start
        { 9000 + 8, resources.manager.Text(L"text.mediaSize.A4"), L"icon.mediaSize.ANY", false, 5 },
    };
    ASSERT_EQ(choices.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(choices[i]->item->id, rows[i].id);
        EXPECT_EQ(choices[i]->item->text, rows[i].text);
        EXPECT_EQ(choices[i]->item->values, std::vector<std::uint16_t> { resources.Icon(rows[i].icon) });
        EXPECT_EQ(choices[i]->item->selected, rows[i].selected);
        EXPECT_EQ(choices[i]->value, rows[i].value);
        EXPECT_EQ(choices[i]->overrideValue, -1);
    }
    // Confirms that the key led to a real text. If the lookup had failed, the rows using this text
    // could agree with the choices by accident.
    EXPECT_EQ(anyText, L"any size");
}

// Two ways to have no discrete strategy: "copies" exists but is of another kind, "noSuchSetting"
// does not exist. Both builders have to refuse both with the same exception and the same two log
// lines.
TEST(DiscreteSettingChoices, ASettingWithoutDiscreteStrategyIsRefusedAndLogged)
{
    DataModelPrinter printer(L"QW4000");
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    Resources resources;
    using Build = DiscreteChoices (*)(Model&, ResourceManager&, const std::wstring&);
    for (Build build : { &BuildValueListChoices, &BuildDiscreteSettingChoices }) {
        for (const wchar_t* name : { L"copies", L"noSuchSetting" }) {
            LogCapture log;
            try {
                build(model, resources.manager, name);
                // Reached only when the builder returns normally, which is a failure here.
                ADD_FAILURE() << "no exception for " << plat::ToUtf8(name);
            } catch (const MorvuiException& e) {
                EXPECT_STREQ(e.what(),
                             "Discrete setting information could not be retrieved or resource manager creation failed");
            }
            // The count must be right before the lines are read by index. The first line is
            // written before the strategy is looked at, so it appears for a refused setting too.
            ASSERT_EQ(log.Lines().size(), 2u);
            EXPECT_EQ(log.Lines()[0].message, L"Creating discrete setting window");
            EXPECT_EQ(log.Lines()[0].level, 3);
            EXPECT_EQ(log.Lines()[1].message, L"Discrete setting info/resource manager creation failed");
            EXPECT_EQ(log.Lines()[1].level, 1) << "UI level 0 is written at level 1";
        }
    }
}

} // namespace
