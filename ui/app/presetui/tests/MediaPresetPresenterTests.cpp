// The media preset presenter's entries of loaded media, their captions and selection, and the
// card, over a shipped printer whose feeders the test loads.
#include <gtest/gtest.h>

#include <algorithm>

#include "PresetUiFixture.h"
#include "uimodel/Strategies.h"
#include "presetui/MediaPresetPresenter.h"

namespace {

using preset_test::kEnglish;
using preset_test::PresetUi;

// Feeder kinds as the second argument of Load takes them. Rolls and sheets yield entries, while a
// manual feeder does not.
constexpr int kRoll = 0, kSheet = 1, kManual = 2;
constexpr int kA0 = 3, kA1 = 4, kA4 = 7; // FORMAT_ID_ENUM

// Declaration order matters here: ui is built first, since presets points into its model. That
// pointer is not owned and is valid only as long as ui lives.
struct Media {
    // Collects the media types the printer allows, in the order the strategy lists them, so that
    // the tests pick types this printer knows instead of fixed numbers. For allowed values 0, 1,
    // 2, 5 standardTypes becomes 2, 5.
    explicit Media(const std::wstring& printer) : ui(printer, true)
    {
        presets = ui.model().FindPredefinedPreset(L"mediaPreset");
        auto* types = dynamic_cast<DiscreteSettingStrategy*>(ui.model().GetStrategy(L"mediaType"));
        for (int type : types->GetAllowedValues())
            if (type > 1) // neither ANY nor CUSTOM
                standardTypes.push_back(type);
    }
    // Asks the presenter for its list anew on each call, so the result follows feeders loaded or
    // settings changed since the last one. The ids keep their list order, which the tests rely on
    // when they index the result.
    std::vector<int> Dynamic(MediaPresetPresenter& presenter)
    {
        std::vector<int> ids;
        for (int id : presenter.GetEntries())
            if (presenter.IsDynamicEntry(id))
                ids.push_back(id);
        return ids;
    }
    // Builds the expected text from the enumeration name of the value, not from the presenter, so
    // a caption is checked against an independent lookup.
    std::wstring TypeText(int type)
    {
        return PresetUi::Text((L"text.mediaType." + EnumerationText(L"MEDIA_TYPE_ENUM", type)).c_str());
    }
    std::wstring SizeText(int size)
    {
        return PresetUi::Text((L"text.mediaSize." + EnumerationText(L"FORMAT_ID_ENUM", size)).c_str());
    }

    // Holds the printer, its model and the feeders that the tests load.
    PresetUi ui;
    PresetModel* presets { nullptr };
    std::vector<int> standardTypes;
};

TEST(MediaPresetPresenter, OneEntryPerDistinctLoadedMediumOfTheRollsAndTrays)
{
    Media media(L"RCX700"); // rolls 1 to 4 and tray 8
    // Two different types are needed, because with a single one the entries for paper and film
    // would merge. The assertion also guards the access to index 1 below.
    ASSERT_GE(media.standardTypes.size(), 2u);
    const int paper = media.standardTypes[0];
    const int film = media.standardTypes[1];
    auto& feeders = media.ui.feeders();
    feeders.Load(1, kRoll, kA0, paper);
    feeders.Load(2, kRoll, kA0, paper); // the same medium: no second entry
    feeders.Load(3, kRoll, kA0, film);
    feeders.Load(4, kManual, kA1, paper); // a manual feeder: never listed
    // The last two arguments are the feeder's state and the orientation of its sheet, here state 0
    // and orientation 1.
    feeders.Load(8, kSheet, kA4, film, 0, 1);
    MediaPresetPresenter presenter(media.presets, kEnglish, &media.ui.model());

    const std::vector<int> entries = presenter.GetEntries();
    const std::vector<int> dynamic = media.Dynamic(presenter);
    // Five feeders are loaded and three entries remain: roll 2 repeats roll 1, and feeder 4 is
    // manual.
    ASSERT_EQ(dynamic.size(), 3u);
    // Ids are dense: the predefined entries, then these, then custom ones.
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i], static_cast<int>(i));
    // No custom preset is saved here, so the three loaded media end the list. With seven entries
    // they would have the ids 4, 5 and 6.
    EXPECT_EQ(dynamic.front(), static_cast<int>(entries.size() - 3));

    struct Row {
        int size, type;
    };
    // The order is that of the feeders: roll 1, roll 3, then tray 8. Size and type together make a
    // medium distinct, so A0 paper and A0 film both stay, as do A0 film and A4 film.
    const Row expected[] = { { kA0, paper }, { kA0, film }, { kA4, film } };
    for (std::size_t i = 0; i < 3; ++i) {
        const int id = dynamic[i];
        SCOPED_TRACE(id);
        const std::map<std::wstring, int> values = presenter.GetEntryComputedValues(id);
        // The source is 0, any source, although the medium was found in a particular feeder. This
        // is what lets rolls 1 and 2 share one entry.
        EXPECT_EQ(values, (std::map<std::wstring, int> { { L"mediaSize", expected[i].size },
                              { L"mediaType", expected[i].type }, { L"mediaSource", 0 } }));
        EXPECT_EQ(presenter.GetEntryCaption(id), media.SizeText(expected[i].size) + L" " + media.TypeText(expected[i].type));
        // The caption above is compared with a text from the same table, so this makes sure that
        // the table really has a text for the size.
        EXPECT_FALSE(media.SizeText(expected[i].size).empty());
        // All loaded media share the family's dynamic value. Only the entry id tells them apart,
        // so code that needs the medium must go by the id.
        EXPECT_EQ(presenter.GetEntryValue(id), media.presets->GetDynamicValue());
        EXPECT_EQ(presenter.GetEntryIcon(id), PresetUi::Icon(L"icon.mediaPreset.entry.DYNAMIC"));
        EXPECT_FALSE(presenter.IsEntryDeletable(id));
        int value = 0;
        std::wstring name;
        EXPECT_FALSE(presenter.GetEntryMediaType(id, value, name)) << "no printer-named medium";
        EXPECT_FALSE(presenter.GetEntryMediaSize(id, value, name));
    }
}

TEST(MediaPresetPresenter, AnEmptyRollIsLeftOutOnlyWhileEmptyFeedersAreExcluded)
{
    Media media(L"RCX700");
    const int paper = media.standardTypes[0];
    media.ui.feeders().Load(1, kRoll, kA0, paper);
    media.ui.feeders().Load(2, kRoll, kA1, paper, 3); // state 3: empty
    MediaPresetPresenter presenter(media.presets, kEnglish, &media.ui.model());
    // One presenter serves all three rounds. The way back to false shows that the empty roll
    // returns, so nothing of the shorter list is kept: the counts are 2, 1, 2.
    for (bool exclude : { false, true, false }) {
        media.ui.model().SetExcludeEmptyFeeders(exclude);
        EXPECT_EQ(media.Dynamic(presenter).size(), exclude ? 1u : 2u) << exclude;
    }
}

TEST(MediaPresetPresenter, AppliedLoadedMediumIsSelectedAndNamedOnTheCard)
{
    Media media(L"RCX700");
    const int paper = media.standardTypes[0];
    media.ui.feeders().Load(1, kRoll, kA0, paper);
    media.ui.feeders().Load(2, kRoll, kA1, paper);
    // A loaded medium counts as selected only while the printer offers its size with its type, so
    // both sizes are offered before anything is applied.
    media.ui.feeders().Offer(paper, { kA0, kA1 });
    Model& model = media.ui.model();
    MediaPresetPresenter presenter(media.presets, kEnglish, &model);
    const std::vector<int> dynamic = media.Dynamic(presenter);
    ASSERT_EQ(dynamic.size(), 2u);

    // Applied as the presenter core applies a dynamic entry.
    // The entry's values, then the preset: DYNAMIC, or CUSTOM on a printer that does not offer it.
    model.UpdateSettingValues(presenter.GetEntryComputedValues(dynamic[1]), {});
    // Whether the family offers DYNAMIC depends on the printer, so the branch below goes by the
    // supported values.
    const std::vector<int> offered = media.presets->GetSupportedValues();
    if (std::count(offered.begin(), offered.end(), media.presets->GetDynamicValue()) == 1)
        model.UpdateDynamicPreset(L"mediaPreset", {}, {}, false);
    else
        model.UpdatePredefinedPreset(L"mediaPreset", media.presets->GetCustomValue(), L"", false);
    // Kept for the icon key and for the last caption check, as it may be either of the two values.
    const int current = media.presets->GetCurrentValue();
    ASSERT_TRUE(current == media.presets->GetDynamicValue() || current == media.presets->GetCustomValue()) << current;
    // Rebuilds the list after the settings changed, before the selection is asked for.
    presenter.GetEntries();
    EXPECT_FALSE(presenter.IsEntrySelected(dynamic[0]));
    EXPECT_TRUE(presenter.IsEntrySelected(dynamic[1]));
    EXPECT_EQ(presenter.GetCardCaption(), media.SizeText(kA1) + L" " + media.TypeText(paper));
    EXPECT_TRUE(presenter.SelectsDynamicPreset());
    // Saving is not offered even if the current value is CUSTOM, because the settings are those of
    // a listed medium.
    EXPECT_FALSE(presenter.CanSaveCustomPreset());
    EXPECT_EQ(presenter.GetCardIcons(), std::vector<std::uint16_t> { PresetUi::Icon(
                                            L"icon.mediaPreset.card." + media.presets->ValueToName(current)) });

    // Type ANY is never a combination the printer offers.
    media.ui.feeders().Offer(0, { kA0, kA1 });
    // The call above offers type 0 with this very size, so the refusal comes from the type itself
    // and not from a missing offer.
    EXPECT_FALSE(presenter.IsMediaCombinationSupported(kA1, 0));
    EXPECT_TRUE(presenter.IsMediaCombinationSupported(kA1, paper));

    // The same medium from roll 1 rather than from any source: the family's own caption.
    model.UpdateSettingValue(L"mediaSource", 1);
    // Makes sure the model accepted the source, as the checks below would otherwise run on the old
    // one.
    ASSERT_EQ(model.GetStrategy(L"mediaSource")->GetComputedValue(), 1);
    // The entry's values include source 0, so source 1 no longer matches them although size and
    // type are unchanged.
    EXPECT_FALSE(presenter.SelectsDynamicPreset());
    EXPECT_EQ(presenter.GetCardCaption(),
        PresetUi::Text((L"text.mediaPreset." + media.presets->GetCurrentValueName()).c_str()));
    // Back to any source, so that the next block fails to match for the withdrawn size alone.
    model.UpdateSettingValue(L"mediaSource", 0);

    // The printer no longer offers the size with the type: the family's own caption.
    media.ui.feeders().Offer(paper, { kA0 });
    EXPECT_FALSE(presenter.SelectsDynamicPreset());
    EXPECT_EQ(presenter.GetCardCaption(),
        PresetUi::Text((L"text.mediaPreset." + media.presets->ValueToName(current)).c_str()));
}

TEST(MediaPresetPresenter, CardPictureFollowsTheMediaSource)
{
    Media media(L"RCX700");
    const int paper = media.standardTypes[0];
    auto& feeders = media.ui.feeders();
    feeders.Load(1, kRoll, kA0, paper);
    feeders.Load(8, kSheet, kA4, paper, 0, 1);
    Model& model = media.ui.model();
    MediaPresetPresenter presenter(media.presets, kEnglish, &model);
    // Taken before the loop touches the source, as the picture expected wherever no sheet picture
    // applies.
    const std::uint16_t base = PresetUi::Icon(L"icon.mediaPreset.card." + media.presets->GetCurrentValueName());
    struct Row {
        int source;
        int orientation;
        const wchar_t* key; // null: the family's own picture
    };
    // Only a source that holds sheets changes the picture. Sources 0, 1 and 2 keep the family's
    // own, even though tray 8 is loaded throughout.
    const Row rows[] = {
        { 0, 0, nullptr },
        { 1, 0, nullptr },
        { 2, 0, nullptr }, // no feeder at that source
        { 8, 1, L"icon.mediaPreset.card.sheet.LANDSCAPE" },
        { 8, 0, L"icon.mediaPreset.card.sheet.PORTRAIT" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        // The orientation belongs to the loaded sheet, not to a setting, so tray 8 is loaded again
        // for each row before the source is chosen.
        feeders.Load(8, kSheet, kA4, paper, 0, row.orientation);
        model.UpdateSettingValue(L"mediaSource", row.source);
        ASSERT_EQ(model.GetStrategy(L"mediaSource")->GetComputedValue(), row.source);
        const std::uint16_t icon = row.key ? PresetUi::Icon(row.key) : base;
        EXPECT_EQ(presenter.GetCardIcons(), std::vector<std::uint16_t> { icon });
    }
}

TEST(MediaPresetPresenter, ManualFeedShowsTheSheet)
{
    Media media(L"RMX1050"); // rolls 1 to 4 and the manual feed 7
    media.ui.feeders().Load(7, kManual, kA4, media.standardTypes[0]);
    MediaPresetPresenter presenter(media.presets, kEnglish, &media.ui.model());
    // The manual feeder is the only one loaded, so no loaded medium is listed at all. Its sheet
    // still shows on the card once source 7 is chosen.
    EXPECT_TRUE(media.Dynamic(presenter).empty());
    media.ui.model().UpdateSettingValue(L"mediaSource", 7);
    ASSERT_EQ(media.ui.model().GetStrategy(L"mediaSource")->GetComputedValue(), 7);
    // The load gave no orientation, and the key is the plain sheet picture without a LANDSCAPE or
    // PORTRAIT suffix.
    EXPECT_EQ(presenter.GetCardIcons(), std::vector<std::uint16_t> { PresetUi::Icon(L"icon.mediaPreset.card.sheet") });
}

} // namespace
