// The preset models of the five families against the data model of a printer whose custom
// presets live in the registry store of the test's own root.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "DataModelFixture.h"
#include "definition/XMLManager.h"
#include "roots/IPrintSettings.h"
#include "settings/DependencyHandler.h"
#include "uimodel/Model.h"
#include "settings/Exceptions.h"
#include "plat/Text.h"

namespace {

using ui_test::DataModelPrinter;

const wchar_t* const kFamilies[] = { L"jobPreset", L"mediaPreset", L"layoutPreset", L"imagePreset", L"finishingPreset" };

TEST(PresetModels, ListMatchSaveAndDeleteInEveryFamily)
{
    DataModelPrinter printer(L"QW7000");
    for (const wchar_t* family : kFamilies) {
        SCOPED_TRACE(plat::ToUtf8(family));
        {
            PrintSettingsModel model(printer.Config(), printer.NewSettings());
            PresetModel* presets = model.FindPredefinedPreset(family);
            ASSERT_NE(presets, nullptr);
            const std::vector<int> offered = presets->GetSupportedValues();
            ASSERT_FALSE(offered.empty());
            for (int id : offered)
                EXPECT_FALSE(presets->ValueToName(id).empty()) << id;
            EXPECT_FALSE(presets->GetCurrentValueName().empty());
            // The matching preset is an offered one or the family's custom id.
            const DynamicValue match = presets->GetMatchingPreset();
            EXPECT_TRUE(std::count(offered.begin(), offered.end(), match.id) == 1 || match.id == presets->GetCustomValue())
                << match.id;
            EXPECT_TRUE(presets->GetCustomPresets().empty());

            ASSERT_TRUE(model.SaveCustomPreset(family, L"Plans"));
            ASSERT_TRUE(model.SaveCustomPreset(family, L"Plans"));
            ASSERT_TRUE(model.SaveCustomPreset(family, L"Plans"));
            // The finishing family numbers no names: saving again replaces the preset.
            const bool numbered = std::wstring(family) != L"finishingPreset";
            const std::map<std::wstring, bool> expected = numbered
                ? std::map<std::wstring, bool> { { L"Plans", true }, { L"Plans(1)", true }, { L"Plans(2)", true } }
                : std::map<std::wstring, bool> { { L"Plans", true } };
            EXPECT_EQ(presets->GetCustomPresets(), expected);
            if (numbered) {
                EXPECT_TRUE(model.DeleteCustomPreset(family, L"Plans(1)"));
                EXPECT_EQ(presets->GetCustomPresets().count(L"Plans(1)"), 0u);
            }
        }
        // A new model reads the custom presets back from the store.
        PrintSettingsModel again(printer.Config(), printer.NewSettings());
        PresetModel* presets = again.FindPredefinedPreset(family);
        ASSERT_NE(presets, nullptr);
        std::vector<std::wstring> names;
        for (const auto& [name, valid] : presets->GetCustomPresets())
            names.push_back(name);
        if (std::wstring(family) == L"finishingPreset") {
            EXPECT_EQ(names, (std::vector<std::wstring> { L"Plans" }));
            again.DeleteCustomPreset(family, L"Plans");
            continue;
        }
        EXPECT_EQ(names, (std::vector<std::wstring> { L"Plans", L"Plans(2)" }));
        again.DeleteCustomPreset(family, L"Plans");
        again.DeleteCustomPreset(family, L"Plans(2)");
    }
}

TEST(PresetModels, ApplyingAPresetSetsItsValuesAndMatchesIt)
{
    DataModelPrinter printer(L"QW7000");
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    PresetModel* job = model.FindPredefinedPreset(L"jobPreset");
    ASSERT_NE(job, nullptr);
    const std::map<std::wstring, int> before = job->GetComputedValues();
    for (int id : job->GetSupportedValues()) {
        if (id == job->GetCustomValue())
            continue;
        SCOPED_TRACE(id);
        model.UpdatePredefinedPreset(L"jobPreset", id, L"", true);
        EXPECT_EQ(job->GetCurrentValue(), id);
        EXPECT_EQ(job->GetMatchingPreset().id, id);
    }
    // The snapshot taken before is a copy.
    EXPECT_EQ(before.size(), job->GetComputedValues().size());
    EXPECT_EQ(before.size(), 2u);
}

// A snapshot is the values of its moment: a setting changed between two calls shows in the
// second snapshot only.
TEST(PresetModels, SnapshotsKeepTheValuesOfTheirMoment)
{
    DataModelPrinter printer(L"QW7000");
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    PresetModel* job = model.FindPredefinedPreset(L"jobPreset");
    SettingStrategy* collate = model.GetStrategy(L"collate");
    ASSERT_NE(job, nullptr);
    ASSERT_NE(collate, nullptr);
    const int computed = collate->GetComputedValue();
    const int user = collate->GetUserValue();
    const std::map<std::wstring, int> computedBefore = job->GetComputedValues();
    const std::map<std::wstring, int> valuesBefore = job->GetValues();
    model.UpdateSettingValue(L"collate", computed ? 0 : 1);
    ASSERT_NE(collate->GetComputedValue(), computed);
    EXPECT_EQ(computedBefore.at(L"collate"), computed);
    EXPECT_EQ(valuesBefore.at(L"collate"), user);
    const std::map<std::wstring, int> computedAfter = job->GetComputedValues();
    EXPECT_EQ(computedAfter.at(L"collate"), collate->GetComputedValue());
    EXPECT_EQ(job->GetValues().at(L"collate"), collate->GetUserValue());
    EXPECT_EQ(computedAfter.size(), computedBefore.size());
}

// Every family: each available predefined preset applied becomes the current one and sets the
// values the family tracks to those its preset holds; a custom preset saved from changed values
// and applied later gives those values back.
TEST(PresetModels, ApplyingPredefinedAndCustomPresetsInEveryFamily)
{
    DataModelPrinter printer(L"QW7000");
    for (const wchar_t* family : kFamilies) {
        SCOPED_TRACE(plat::ToUtf8(family));
        PrintSettingsModel model(printer.Config(), printer.NewSettings());
        PresetModel* presets = model.FindPredefinedPreset(family);
        ASSERT_NE(presets, nullptr);
        int applied = 0;
        std::map<int, std::map<std::wstring, int>> valuesOf;
        for (int id : presets->GetSupportedValues()) {
            if (id == presets->GetCustomValue() || id == presets->GetDynamicValue() || !presets->IsValueAvailable(id))
                continue;
            SCOPED_TRACE(plat::ToUtf8(presets->ValueToName(id)));
            model.UpdatePredefinedPreset(family, id, L"", true);
            EXPECT_EQ(presets->GetCurrentValue(), id);
            valuesOf[id] = presets->GetComputedValues();
            ++applied;
        }
        EXPECT_GE(applied, 1);
        // Applying again after another preset gives the same values: the preset's, not left-overs.
        for (const auto& [id, values] : valuesOf) {
            model.UpdatePredefinedPreset(family, id, L"", true);
            EXPECT_EQ(presets->GetComputedValues(), values) << plat::ToUtf8(presets->ValueToName(id));
        }

        // A custom preset: the values of the last predefined preset with one tracked value changed.
        std::map<std::wstring, int> changed;
        for (const auto& [name, value] : presets->GetComputedValues()) {
            auto* discrete = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(name));
            if (!discrete || discrete->BypassesPresetTracking())
                continue;
            for (int other : discrete->GetAllowedValues())
                if (other != value && changed.empty()) {
                    try {
                        discrete->SetValue(other);
                        if (discrete->GetComputedValue() == other)
                            changed = presets->GetComputedValues();
                    } catch (const vexa::InvalidValue&) {
                    }
                }
        }
        if (changed.empty())
            continue; // a family whose tracked values the data model keeps fixed
        ASSERT_TRUE(model.SaveCustomPreset(family, L"Mine"));
        // Away to a predefined preset with other values, then back to the custom one.
        auto other = std::find_if(valuesOf.begin(), valuesOf.end(), [&](const auto& entry) { return entry.second != changed; });
        ASSERT_NE(other, valuesOf.end());
        model.UpdatePredefinedPreset(family, other->first, L"", true);
        ASSERT_EQ(presets->GetComputedValues(), other->second);
        model.UpdatePredefinedPreset(family, presets->GetCustomValue(), L"Mine", true);
        EXPECT_EQ(presets->GetComputedValues(), changed);
        EXPECT_TRUE(model.DeleteCustomPreset(family, L"Mine"));
        EXPECT_EQ(presets->GetCustomPresets().count(L"Mine"), 0u);
    }
}

// The image family offers BW_STAMP_AS_DRAFT (4), which the data model knows in no preset of its
// own: not available, and no exception for the caller.
TEST(PresetModels, AnOfferedPresetTheDataModelDoesNotKnowIsNotAvailable)
{
    DataModelPrinter printer(L"QW7000");
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    PresetModel* image = model.FindPredefinedPreset(L"imagePreset");
    ASSERT_NE(image, nullptr);
    const std::vector<int> offered = image->GetSupportedValues();
    ASSERT_NE(std::find(offered.begin(), offered.end(), 4), offered.end());
    bool available = true;
    EXPECT_NO_THROW(available = image->IsValueAvailable(4));
    EXPECT_FALSE(available);
}

// Each family snapshots the settings its presets are made of, and only those: the job family not
// the copies, the image family not the raster, line or stamp-behaviour settings, the layout family
// not the extra and automatic rotations, the finishing family not the printer-default package
// size. A setting the printer does not have is not tracked.
TEST(PresetModels, EachFamilyTracksTheSettingsOfItsPresets)
{
    const std::map<std::wstring, std::set<std::wstring>> tracked = {
        { L"jobPreset", { L"collate", L"reverseOrder" } },
        { L"mediaPreset", { L"mediaSize", L"mediaType", L"mediaSource" } },
        { L"layoutPreset",
            { L"usePrinterDefaults", L"rotation", L"scaleXCustom", L"scaleYCustom", L"alignment", L"alignmentEnabled",
                L"cutMethod", L"cutLength", L"leadingStrip", L"leadingStripEnabled", L"trailingStrip",
                L"trailingStripEnabled", L"shiftVertical", L"shiftHorizontal", L"shiftEnabled", L"scaleMode" } },
        { L"imagePreset",
            { L"resolution", L"printContent", L"printQuality", L"colorMode", L"colorFeel", L"RGBprofile",
                L"renderingIntent", L"mirror", L"useDefaultMirror", L"stampingStamp", L"stampingFontName",
                L"stampingFontSize", L"stampingFontColor", L"stampingLocation", L"stampingPosition",
                L"stampingText" } },
        { L"finishingPreset",
            { L"outputDelivery", L"folding", L"foldMethod", L"foldOption", L"foldDeposit", L"binding", L"bindingEdge",
                L"bindingEdgeForPunch", L"foldPackageWidth", L"foldPackageLength" } },
    };
    for (const wchar_t* printerModel : { L"QW7000", L"TC76" }) {
        DataModelPrinter printer(printerModel);
        PrintSettingsModel model(printer.Config(), printer.NewSettings());
        for (const auto& [family, names] : tracked) {
            SCOPED_TRACE(plat::ToUtf8(std::wstring(printerModel) + L" " + family));
            PresetModel* presets = model.FindPredefinedPreset(family);
            ASSERT_NE(presets, nullptr);
            std::set<std::wstring> expected, seen;
            for (const std::wstring& name : names)
                if (model.GetStrategy(name))
                    expected.insert(name);
            for (const auto& [name, strategy] : presets->GetSettingStrategies()) {
                if (!strategy)
                    continue;
                seen.insert(name);
                EXPECT_EQ(strategy, model.GetStrategy(name)) << plat::ToUtf8(name) << ": the registered strategy";
            }
            EXPECT_EQ(seen, expected);
        }
    }
}

TEST(PresetModels, UnknownFamiliesAndTheCustomEntry)
{
    DataModelPrinter printer(L"QW7000");
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    EXPECT_EQ(model.FindPredefinedPreset(L"noPreset"), nullptr);
    EXPECT_FALSE(model.SaveCustomPreset(L"noPreset", L"Plans"));
    EXPECT_THROW(model.DeleteCustomPreset(L"noPreset", L"Plans"), std::out_of_range);
    model.UpdatePredefinedPreset(L"noPreset", 1, L"", true); // logged, nothing changes
    EXPECT_EQ(model.FindPredefinedPreset(L"jobPreset")->GetCustomValue(), 3);
    EXPECT_EQ(model.FindPredefinedPreset(L"imagePreset")->GetCustomValue(), 0);
    EXPECT_EQ(model.FindPredefinedPreset(L"layoutPreset")->GetCustomValue(), 4);
    EXPECT_EQ(model.FindPredefinedPreset(L"mediaPreset")->GetCustomValue(), 3);
    EXPECT_EQ(model.FindPredefinedPreset(L"mediaPreset")->GetDynamicValue(), 2);
    EXPECT_EQ(model.FindPredefinedPreset(L"mediaPreset")->GetCurrentDynamicName(), L"");
    // The media family offers "ANY_LOADED" only without printer defaults.
    PresetModel* media = model.FindPredefinedPreset(L"mediaPreset");
    SettingStrategy* defaults = model.GetStrategy(L"usePrinterDefaults");
    ASSERT_NE(defaults, nullptr);
    for (int on : { 0, 1 }) {
        try {
            defaults->SetValue(on);
        } catch (const vexa::InvalidValue&) {
            continue;
        }
        const auto ids = media->GetSupportedValues();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 0) == 0, defaults->GetComputedValue() == 1) << on;
    }
}

// On every shipped printer, a media or finishing preset leaves each setting of its family that it
// changed marked in the dependency handler of the settings the model shows, so the changes the
// model collects afterwards name them (the dialog refreshes their tiles from those).
TEST(PresetModels, MediaAndFinishingPresetChangesAreMarked)
{
    for (const std::wstring& name : DataModelPrinter::ShippedModels()) {
        SCOPED_TRACE(plat::ToUtf8(name));
        DataModelPrinter printer(name);
        vexa::IPrintSettings* settings = printer.NewSettings();
        PrintSettingsModel model(printer.Config(), settings);
        vexa::IDependencyHandler* handler = settings->GetDependencyHandler();
        ASSERT_NE(handler, nullptr);
        for (const wchar_t* family : { L"mediaPreset", L"finishingPreset" }) {
            SCOPED_TRACE(plat::ToUtf8(family));
            PresetModel* presets = model.FindPredefinedPreset(family);
            ASSERT_NE(presets, nullptr);
            std::vector<int> ids;
            for (int id : presets->GetSupportedValues())
                if (id != presets->GetCustomValue() && id != presets->GetDynamicValue()
                    && presets->IsValueAvailable(id))
                    ids.push_back(id);
            // Each preset twice, so that each meets the values of another; a medium of the
            // user's own before each.
            for (int round = 0; round < 2; ++round) {
                for (int id : ids) {
                    SCOPED_TRACE(plat::ToUtf8(presets->ValueToName(id)));
                    if (auto* type = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"mediaType"))) {
                        const std::vector<int> types = type->GetAllowedValues();
                        if (types.size() > 2)
                            model.UpdateSettingValue(L"mediaType", types[2]);
                    }
                    const std::map<std::wstring, int> before = presets->GetValues();
                    handler->ClearMarks();
                    model.UpdatePredefinedPreset(family, id, L"", true);
                    for (const auto& [setting, value] : presets->GetValues()) {
                        if (before.at(setting) == value)
                            continue;
                        const std::wstring marked = XMLManager::GetMediaSettingName(setting);
                        EXPECT_EQ(handler->GetMarks().count(marked.empty() ? setting : marked), 1u)
                            << plat::ToUtf8(setting);
                    }
                }
            }
        }
    }
}

} // namespace
