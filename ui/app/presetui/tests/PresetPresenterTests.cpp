// The preset presenters of the five families over the preset models of a shipped printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "PresetUiFixture.h"
#include "device/Feeder.h"
#include "plat/Text.h"
#include "presetui/FinishingPresetPresenter.h"
#include "presetui/ImagePresetPresenter.h"
#include "presetui/JobPresetPresenter.h"
#include "presetui/LayoutPresetPresenter.h"
#include "presetui/MediaPresetPresenter.h"
#include "settings/IPrinterConfig.h"

namespace {

using preset_test::kEnglish;
using preset_test::LogLines;
using preset_test::PresetUi;

// Maps a family name to its presenter and answers null if the model has no such family. The
// presenter works on a preset model found in the given model, so the model must outlive it. The
// job presenter alone gets no model.
std::unique_ptr<PresetPresenter> MakePresenter(const std::wstring& family, Model& model)
{
    PresetModel* presets = model.FindPredefinedPreset(family);
    if (!presets)
        return nullptr;
    if (family == L"jobPreset")
        return std::make_unique<JobPresetPresenter>(presets, kEnglish);
    if (family == L"mediaPreset")
        return std::make_unique<MediaPresetPresenter>(presets, kEnglish, &model);
    if (family == L"layoutPreset")
        return std::make_unique<LayoutPresetPresenter>(presets, kEnglish, &model);
    if (family == L"imagePreset")
        return std::make_unique<ImagePresetPresenter>(presets, kEnglish, &model);
    // Any family the model knows but the tests above do not name ends up here, so a further family
    // needs a branch of its own before this line.
    return std::make_unique<FinishingPresetPresenter>(presets, kEnglish, &model);
}

// Reads the list afresh, so a call after saving or deleting sees the new state. It also leaves the
// presenter with an up-to-date list for the queries that follow.
std::vector<int> CustomEntries(PresetPresenter& presenter)
{
    std::vector<int> custom;
    for (int id : presenter.GetEntries())
        if (presenter.IsCustomEntry(id))
            custom.push_back(id);
    return custom;
}

// Each name serves both as the model's key and as a part of text and icon keys, such as
// "text.jobPreset".
const wchar_t* const kFamilies[] = { L"jobPreset", L"mediaPreset", L"layoutPreset", L"imagePreset", L"finishingPreset" };

// Takes one custom preset through its whole life in each family. The steps build on each other:
// the entry id found after saving is used to check the selection and finally to look up the name
// to delete.
TEST(PresetPresenters, CustomPresetSavedAppliedAndDeletedInEveryFamily)
{
    PresetUi ui;
    // With the printer's defaults in use and a fixed rotation every family offers a custom preset
    // of these values.
    ui.model().GetStrategy(L"usePrinterDefaults")->SetValue(1);
    // The rotation goes through the model's update, whereas the printer defaults are set on the
    // strategy directly.
    ui.model().UpdateSettingValue(L"rotation", 0);
    for (const wchar_t* family : kFamilies) {
        SCOPED_TRACE(plat::ToUtf8(family));
        std::unique_ptr<PresetPresenter> presenter = MakePresenter(family, ui.model());
        ASSERT_NE(presenter, nullptr);
        PresetModel* presets = ui.model().FindPredefinedPreset(family);
        EXPECT_EQ(presenter->GetTitle(), PresetUi::Text((L"text." + std::wstring(family)).c_str()));
        EXPECT_FALSE(presenter->GetTitle().empty());
        // Starting without custom presets is what allows the last entry to be taken for the saved
        // one further down.
        ASSERT_TRUE(CustomEntries(*presenter).empty());

        // Saved: listed after the other entries, deletable, with the custom picture.
        const std::wstring name = presenter->MakeUniqueCustomName(L"Plans");
        // The name is free, so it comes back unchanged and without a number.
        EXPECT_EQ(name, L"Plans");
        // The preset is saved through the model and not through the presenter, which learns of it
        // when its list is next built.
        ASSERT_TRUE(ui.model().SaveCustomPreset(family, name));
        const std::vector<int> entries = presenter->GetEntries();
        ASSERT_EQ(CustomEntries(*presenter).size(), 1u);
        // Custom presets come last, and there is exactly one, so the last id is the saved preset.
        const int custom = entries.back();
        EXPECT_TRUE(presenter->IsCustomEntry(custom));
        EXPECT_EQ(presenter->GetEntryCaption(custom), L"Plans");
        EXPECT_EQ(presenter->GetEntryCustomName(custom), L"Plans");
        EXPECT_TRUE(presenter->IsEntryDeletable(custom));
        EXPECT_TRUE(presenter->IsEntryEnabled(custom));
        // Custom presets of a family have the same value, which is why the name has to be passed
        // along when one is applied or deleted.
        EXPECT_EQ(presenter->GetEntryValue(custom), presets->GetCustomValue());
        EXPECT_EQ(presenter->GetEntryIcon(custom),
            PresetUi::Icon(L"icon." + std::wstring(family) + L".entry." + presets->ValueToName(presets->GetCustomValue())));
        for (int id : entries)
            if (id != custom) {
                EXPECT_FALSE(presenter->IsEntryDeletable(id)) << id;
                EXPECT_FALSE(presenter->GetEntryCaption(id).empty()) << id;
            }

        // Applied: the card names it and only its line is selected; nothing to save.
        ui.model().UpdatePredefinedPreset(family, presets->GetCustomValue(), name, true);
        // If the settings also match a listed dynamic entry, as with a loaded medium, the card is
        // named after that entry, so the custom name is expected only otherwise.
        if (!presenter->SelectsDynamicPreset()) {
            EXPECT_EQ(presenter->GetCardCaption(), L"Plans");
        }
        presenter->GetEntries();
        // Checks each line and not just the custom one, so a second line that is selected by
        // mistake fails too.
        for (int id : entries)
            EXPECT_EQ(presenter->IsEntrySelected(id), id == custom) << id;
        EXPECT_FALSE(presenter->CanSaveCustomPreset());

        // Deleted: gone from the list.
        ASSERT_TRUE(ui.model().DeleteCustomPreset(family, presenter->GetEntryCustomName(custom).c_str()));
        // The list is built again here, so the deleted preset must be missing from a fresh list
        // and not merely be marked.
        EXPECT_TRUE(CustomEntries(*presenter).empty());
    }
}

TEST(PresetPresenters, ANameEqualToAPredefinedCaptionIsNumberedPastTheCustomPresets)
{
    PresetUi ui;
    JobPresetPresenter job(ui.model().FindPredefinedPreset(L"jobPreset"), kEnglish);
    // The text is looked up and not written out, because the clash is with the caption as shown in
    // the language in use.
    const std::wstring taken = PresetUi::Text(L"text.jobPreset.SORT_BY_SET");
    ASSERT_FALSE(taken.empty());
    job.GetEntries();
    EXPECT_EQ(job.MakeUniqueCustomName(taken), taken + L"(1)");
    ASSERT_TRUE(ui.model().SaveCustomPreset(L"jobPreset", taken + L"(1)"));
    ASSERT_TRUE(ui.model().SaveCustomPreset(L"jobPreset", taken + L"(2)"));
    // The list is rebuilt after the two saves, before the next name is asked for.
    job.GetEntries();
    // The bare name is a predefined caption, and (1) and (2) are custom presets by now, so the
    // first free number is 3.
    EXPECT_EQ(job.MakeUniqueCustomName(taken), taken + L"(3)");
    // Case matters, and a custom preset of the proposed name does not count.
    EXPECT_EQ(job.MakeUniqueCustomName(L"sort BY SET"), L"sort BY SET");
    ASSERT_TRUE(ui.model().SaveCustomPreset(L"jobPreset", L"Mine"));
    EXPECT_EQ(job.MakeUniqueCustomName(L"Mine"), L"Mine");
    // Together with the line after the loop this removes the three presets the test saved.
    for (const wchar_t* name : { L"(1)", L"(2)" })
        ui.model().DeleteCustomPreset(L"jobPreset", (taken + name).c_str());
    ui.model().DeleteCustomPreset(L"jobPreset", L"Mine");
}

TEST(PresetPresenters, JobCardFollowsTheSettingsAndOffersSavingACustomCombination)
{
    PresetUi ui;
    Model& model = ui.model();
    PresetModel* presets = model.FindPredefinedPreset(L"jobPreset");
    JobPresetPresenter job(presets, kEnglish);
    // Starts from a known preset, so that the later change of collation and page order surely
    // leads away from it.
    model.UpdatePredefinedPreset(L"jobPreset", 0, L"", true); // SORT_BY_SET
    EXPECT_EQ(job.GetCardCaption(), PresetUi::Text(L"text.jobPreset.SORT_BY_SET"));
    EXPECT_EQ(job.GetCardIcons(), std::vector<std::uint16_t> { PresetUi::Icon(L"icon.jobPreset.card.SORT_BY_SET") });
    EXPECT_FALSE(job.CanSaveCustomPreset());

    // Collation and page order changed by hand: the combination matches no preset.
    const int collate = model.GetStrategy(L"collate")->GetComputedValue();
    // Flips whatever the preset had set. With the page order reversed as well, neither setting
    // keeps the combination of a predefined preset.
    model.UpdateSettingValue(L"collate", collate ? 0 : 1);
    model.UpdateSettingValue(L"reverseOrder", 1);
    // Asked for only after both changes. The copy keeps the match unaffected by the update that is
    // given its id and name.
    const DynamicValue match = presets->GetMatchingPreset();
    model.UpdatePredefinedPreset(L"jobPreset", match.id, match.name, false);
    ASSERT_EQ(presets->GetCurrentValue(), presets->GetCustomValue());
    EXPECT_EQ(job.GetCardCaption(), PresetUi::Text(L"text.jobPreset.CUSTOM"));
    // The key names the state after the flip: if collation was on before, it is off now and the
    // key ends in OFF.BACK_TO_FRONT.
    const std::wstring key = std::wstring(L"icon.jobPreset.card.CUSTOM.") + (collate ? L"OFF" : L"ON") + L".BACK_TO_FRONT";
    EXPECT_EQ(job.GetCardIcons(), std::vector<std::uint16_t> { PresetUi::Icon(key) });
    // An id of 200 stands for a key outside the table. Without this check the comparison above
    // could hold for two keys that are equally unknown.
    EXPECT_NE(PresetUi::Icon(key), 200) << "a key of the icon table";
    EXPECT_TRUE(job.CanSaveCustomPreset());
    // The custom value without a name has no line in the list, so no entry may be selected.
    for (int id : job.GetEntries())
        EXPECT_FALSE(job.IsEntrySelected(id)) << id;
}

TEST(PresetPresenters, AnOfferedPresetTheDataModelCannotFindIsLeftOutAndLogged)
{
    PresetUi ui;
    // Set up before the list is built, since building it is what writes the message.
    LogLines log;
    PresetModel* presets = ui.model().FindPredefinedPreset(L"imagePreset");
    ImagePresetPresenter image(presets, kEnglish, &ui.model());
    std::vector<int> listed;
    for (int id : image.GetEntries())
        listed.push_back(image.GetEntryValue(id));
    // QW7000 offers BW_STAMP_AS_DRAFT (4) without a preset behind it.
    const std::vector<int> offered = presets->GetSupportedValues();
    // Makes sure the printer still offers the value, as its absence from the list would otherwise
    // prove nothing.
    ASSERT_EQ(std::count(offered.begin(), offered.end(), 4), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 4), 0);
    // With six values offered, four are listed: the custom value never appears by itself, and
    // value 4 is dropped.
    EXPECT_EQ(listed.size(), offered.size() - 2) << "all but the custom value and the one without preset";
    // At least one, since the message may be written again whenever the list is built.
    EXPECT_GE(log.Count(L"Preset not found"), 1);
}

} // namespace
