// The presenters' own rules over a preset model of the test's making: the entry list, captions,
// selection and saving of the base, and the card pictures of the image, job and layout families.
#include <gtest/gtest.h>

#include <memory>

#include "PresetUiFixture.h"
#include "plat/Text.h"
#include "presetui/FinishingPresetPresenter.h"
#include "presetui/ImagePresetPresenter.h"
#include "presetui/JobPresetPresenter.h"
#include "presetui/LayoutPresetPresenter.h"
#include "presetui/PresetList.h"

namespace {

using preset_test::kEnglish;
using preset_test::LogLines;
using preset_test::PresetUi;

// A setting of a fixed value; its texts are those of a data-model enumeration.
class FixedStrategy final : public SettingStrategy {
public:
    // A null enumeration means that the value has no name and its text is the plain number, as for
    // a switch or a length.
    FixedStrategy(std::wstring name, const wchar_t* enumeration, int value)
        : SettingStrategy(std::move(name), StrategyTraits {}), m_enumeration(enumeration), m_value(value)
    {
    }
    int GetComputedValue() override { return m_value; }
    // The previous value is the present one, so a fixed setting never looks changed and there is
    // nothing to restore.
    int GetPreviousValue() override { return m_value; }
    void RestorePreviousValue() override { }
    int GetUserValue() override { return m_value; }
    void SetValue(int value) override { m_value = value; }
    std::wstring ValueToText(int value) override
    {
        // With PAGEORDER_ENUM the value 1 reads BACK_TO_FRONT, and without an enumeration it reads
        // "1". Icon keys built from setting names therefore need the right enumeration here.
        return m_enumeration ? EnumerationText(m_enumeration, value) : std::to_wstring(value);
    }

private:
    // Only the pointer is kept, so the name must outlive the strategy. The tests pass string
    // literals.
    const wchar_t* m_enumeration;
    int m_value;
};

// A family over fixed settings: values 0..n of an enumeration, custom value `custom`.
class FakeFamily final : public PresetModel {
public:
    // The base gets no model and no settings. What the presenter is to find must be added with Set
    // and AddCustom, and a setting that was not added serves to test the missing case.
    FakeFamily(const wchar_t* enumeration, int custom, std::vector<int> supported)
        : PresetModel(nullptr, {}), m_enumeration(enumeration), m_custom(custom), m_supported(std::move(supported))
    {
    }
    // The strategy is owned by m_owned, while the map of the base gets a plain pointer to it.
    // Setting a name twice makes the map point to the newer one, and the older stays alive until
    // the family goes.
    void Set(const std::wstring& name, const wchar_t* enumeration, int value)
    {
        m_owned.push_back(std::make_unique<FixedStrategy>(name, enumeration, value));
        m_settingStrategies[name] = m_owned.back().get();
    }
    // The flag tells whether the preset is valid. An invalid one is still listed.
    void AddCustom(const std::wstring& name, bool valid) { m_customPresets[name] = valid; }

    int GetCurrentValue() override { return current; }
    std::wstring ValueToName(int id) override { return EnumerationText(m_enumeration, id); }
    const wchar_t* GetCustomPresetName() override { return customName.c_str(); }
    std::vector<int> GetSupportedValues() override { return m_supported; }
    int GetCustomValue() const override { return m_custom; }
    // A family without a dynamic value answers its custom value instead, so the two coincide
    // unless a test sets dynamicValue.
    int GetDynamicValue() const override { return dynamicValue < 0 ? m_custom : dynamicValue; }
    std::wstring GetCurrentDynamicName() override { return dynamicName; }
    void SetValue(int id) override { current = id; }
    void SetCustomPresetName(const std::wstring& name) override { customName = name; }
    void ApplyPreset() override { }
    bool SaveCustomPreset(const std::wstring&) override { return false; }
    bool IsSaveBlocked() override { return saveBlocked; }
    // Answers an empty match, as these tests set the current value by hand and do not search for
    // it.
    const DynamicValue& GetMatchingPreset() override { return m_match; }
    void DeleteCustomPreset(const wchar_t*) override { }
    // With the default of -1 each preset value from 0 up is available. A test can take away one
    // value at a time.
    bool IsValueAvailable(int id) override { return id != unavailable; }
    bool IsCustomPresetAvailable(const wchar_t*) override { return true; }

    // These fields are open so that a test can change the family under a presenter that already
    // exists, which shows that the presenter reads them anew on each call.
    int current { 0 };
    std::wstring customName;
    std::wstring dynamicName;
    int dynamicValue { -1 };
    bool saveBlocked { false };
    int unavailable { -1 };

private:
    const wchar_t* m_enumeration;
    int m_custom;
    std::vector<int> m_supported;
    DynamicValue m_match;
    std::vector<std::unique_ptr<FixedStrategy>> m_owned;
};

// Keeps the order of the keys. Card pictures are compared as a sequence, so a layer at the wrong
// place fails just as a missing one does.
std::vector<std::uint16_t> Icons(std::initializer_list<const wchar_t*> keys)
{
    std::vector<std::uint16_t> ids;
    for (const wchar_t* key : keys)
        ids.push_back(PresetUi::Icon(key));
    return ids;
}

// Each test gets a fresh fixture. Most tests need it just for texts and icons, while the finishing
// test also passes its model to the presenter.
class PresetRules : public ::testing::Test {
protected:
    PresetUi ui; // the texts and icons
};

TEST_F(PresetRules, EntriesAreDenseAndCustomPresetsFollowInNameOrder)
{
    // JOB_PRESET_ENUM: 0 SORT_BY_SET, 1 SORT_BY_PAGE, 2 IKV_DEFAULT, 3 CUSTOM.
    FakeFamily job(L"JOB_PRESET_ENUM", 3, { 0, 3, 1, 2 });
    // Value 1 stays among the supported ones but cannot be used, so it must be left out without
    // leaving a gap in the ids.
    job.unavailable = 1;
    job.AddCustom(L"b", true);
    job.AddCustom(L"A", false);
    job.AddCustom(L"a", true);
    // By UTF-16 code units a name beyond U+FFFF comes before one of U+E000 to U+FFFF.
    job.AddCustom(L"\uFF5E", true);
    // In UTF-16 this character starts with the unit D83D, which is below FF5E, so it sorts first.
    // Comparing whole code points, 1F600 against FF5E, would reverse the two.
    job.AddCustom(L"\U0001F600", true);
    JobPresetPresenter presenter(&job, kEnglish);
    // Of the supported values 0, 3, 1, 2 the custom value 3 and the unavailable 1 drop out. Two
    // predefined entries and five custom presets give the ids 0 to 6.
    EXPECT_EQ(presenter.GetEntries(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));
    std::vector<std::wstring> captions;
    for (int id : presenter.GetEntries())
        captions.push_back(presenter.GetEntryCaption(id));
    // The names are ordered by code unit and not by language rules, so capital A comes before a
    // and b, although the presets were added in another order.
    EXPECT_EQ(captions,
        (std::vector<std::wstring> { PresetUi::Text(L"text.jobPreset.SORT_BY_SET"),
            PresetUi::Text(L"text.jobPreset.IKV_DEFAULT"), L"A", L"a", L"b", L"\U0001F600", L"\uFF5E" }));
    // An invalid custom preset is shown disabled but can be deleted; predefined ones cannot.
    EXPECT_FALSE(presenter.IsEntryValid(2));
    // Entry 2 is the custom preset "A", the one added as invalid.
    EXPECT_FALSE(presenter.IsEntryEnabled(2));
    EXPECT_TRUE(presenter.IsEntryDeletable(2));
    EXPECT_TRUE(presenter.IsEntryValid(0));
    EXPECT_FALSE(presenter.IsEntryDeletable(0));
    // An entry id is a place in the list and not a preset value: since value 1 is left out, entry
    // 1 stands for value 2.
    EXPECT_EQ(presenter.GetEntryValue(1), 2);
    EXPECT_EQ(presenter.GetEntryValue(3), 3);
    EXPECT_EQ(presenter.GetEntryCustomName(4), L"b");
    EXPECT_EQ(presenter.GetEntryCustomName(0), L"");

    // Only the custom and dynamic values and no custom preset: no entries, a caption all the same.
    FakeFamily bare(L"JOB_PRESET_ENUM", 3, { 3 });
    // The custom value is current but has no line, so the caption has to come from the family and
    // not from an entry.
    bare.current = 3;
    JobPresetPresenter empty(&bare, kEnglish);
    EXPECT_TRUE(empty.GetEntries().empty());
    EXPECT_EQ(empty.GetCardCaption(), PresetUi::Text(L"text.jobPreset.CUSTOM"));
}

TEST_F(PresetRules, AnUnknownEntryIsLoggedOnceAndAnswersItsFallback)
{
    // Two values give the entries 0 and 1, so 7 is no entry at all.
    FakeFamily job(L"JOB_PRESET_ENUM", 3, { 0, 1 });
    JobPresetPresenter presenter(&job, kEnglish);
    presenter.GetEntries();
    // Starts collecting only after the list is built, so that the counts below cover nothing but
    // the queries for entry 7.
    LogLines log;
    EXPECT_EQ(presenter.GetEntryCaption(7), L"");
    EXPECT_EQ(log.Count(L" Preset presenter|<MORVUI> List value caption cannot be built"), 1);
    EXPECT_EQ(presenter.GetEntryIcon(7), 0);
    EXPECT_EQ(log.Count(L"List icon cannot be built"), 1);
    EXPECT_FALSE(presenter.IsEntrySelected(7));
    // This and the selection query each write the same message once, which makes the two lines
    // counted below.
    EXPECT_EQ(presenter.GetEntryValue(7), 0);
    // The line is the message as it stands, nothing appended.
    EXPECT_EQ(log.Count(L" Preset presenter|<MORVUI> Value selection failed"), 2);
    // Taken after the last count, as it goes through the collected lines one by one.
    for (const std::wstring& line : log.Take()) {
        if (line.find(L"Value selection failed") != std::wstring::npos) {
            // The message is 22 characters long, so the last 22 of the line must be exactly that
            // text.
            EXPECT_TRUE(line.size() >= 22 && line.compare(line.size() - 22, 22, L"Value selection failed") == 0)
                << plat::ToUtf8(line);
        }
    }
    // An unknown entry counts as valid, unlike the other queries, whose fallbacks are empty, zero
    // or false.
    EXPECT_TRUE(presenter.IsEntryValid(7));
}

TEST_F(PresetRules, CardCaptionAndSaving)
{
    FakeFamily job(L"JOB_PRESET_ENUM", 3, { 0, 1, 3 });
    JobPresetPresenter presenter(&job, kEnglish);
    // The text belongs to the finishing family but is expected from a job presenter, since the
    // rule sits in what the families share.
    const std::wstring fold = PresetUi::Text(L"text.finishingPreset.DEFAULTFOLDTEMPLATE");
    // An empty text would make the row for the template meaningless.
    ASSERT_FALSE(fold.empty());
    struct Row {
        int current;
        const wchar_t* customName;
        const wchar_t* dynamicName;
        bool blocked;
        std::wstring caption;
        bool saveable;
    };
    // The rows show which name wins. The template's id beats the predefined caption, a custom name
    // counts only with the custom value 3, and saving needs that value, no name and no block. The
    // id with an added x shows that it must match in full.
    const Row rows[] = {
        { 0, L"", L"", false, PresetUi::Text(L"text.jobPreset.SORT_BY_SET"), false },
        // The custom value without a name: the custom caption; saving offered unless blocked.
        { 3, L"", L"", false, PresetUi::Text(L"text.jobPreset.CUSTOM"), true },
        { 3, L"", L"", true, PresetUi::Text(L"text.jobPreset.CUSTOM"), false },
        { 3, L"Mine", L"", false, L"Mine", false },
        // A name left over from a custom preset does not name a predefined one.
        { 1, L"Mine", L"", false, PresetUi::Text(L"text.jobPreset.SORT_BY_PAGE"), false },
        // The device's default fold template has a text of its own, in every family.
        { 0, L"", L"95a162ff-4aef-4655-8ae6-4b749851cc5d", false, fold, false },
        { 0, L"", L"95a162ff-4aef-4655-8ae6-4b749851cc5dx", false, PresetUi::Text(L"text.jobPreset.SORT_BY_SET"), false },
    };
    // One presenter serves all rows, so a caption kept from an earlier row would show up as a
    // failure.
    for (const Row& row : rows) {
        job.current = row.current;
        job.customName = row.customName;
        job.dynamicName = row.dynamicName;
        job.saveBlocked = row.blocked;
        SCOPED_TRACE(row.current);
        EXPECT_EQ(presenter.GetCardCaption(), row.caption);
        EXPECT_EQ(presenter.CanSaveCustomPreset(), row.saveable);
    }
}

TEST_F(PresetRules, JobCardPictures)
{
    FakeFamily job(L"JOB_PRESET_ENUM", 3, { 0, 1, 3 });
    // Collation has no enumeration, so its part of the key, ON or OFF, must come from the number.
    // The page order below is named by its enumeration.
    job.Set(L"collate", nullptr, 0);
    job.Set(L"reverseOrder", L"PAGEORDER_ENUM", 1);
    JobPresetPresenter presenter(&job, kEnglish);
    job.current = 3;
    EXPECT_EQ(presenter.GetCardIcons(), Icons({ L"icon.jobPreset.card.CUSTOM.OFF.BACK_TO_FRONT" }));
    // With a predefined preset the picture follows its name, and the settings, still off and back
    // to front, play no part.
    job.current = 1;
    EXPECT_EQ(presenter.GetCardIcons(), Icons({ L"icon.jobPreset.card.SORT_BY_PAGE" }));
    // Without the settings: the family's picture, logged.
    FakeFamily bare(L"JOB_PRESET_ENUM", 3, { 0, 3 });
    bare.current = 3;
    JobPresetPresenter plain(&bare, kEnglish);
    // Collects from here on, after the presenter is made and before its icons are asked for.
    LogLines log;
    EXPECT_EQ(plain.GetCardIcons(), Icons({ L"icon.jobPreset.card.CUSTOM" }));
    // Both settings are missing, yet there is one message: the first failure ends the attempt.
    EXPECT_EQ(log.Count(L" Job preset presenter|<MORVUI> Setting value retrieval failed"), 1);
}

TEST_F(PresetRules, ImageCardPictures)
{
    // The numbers are settings of the family, and the keys are the layers of the card from the
    // first to the last.
    struct Row {
        int content, quality, colorMode, mirror, stamp;
        std::vector<const wchar_t*> keys;
    };
    // The suffix On or Off follows mirror. Row one has content 0, so quality 8 names the picture,
    // with a colour layer for colour mode 0. Row two has content 8, which goes before the quality.
    // A stamp adds its layer before a closing printer default, and with content and quality both 0
    // the default picture is used.
    const Row rows[] = {
        { 0, 8, 0, 1, 0,
            { L"icon.imagePreset.card.print.quality.EXPRESS_PLUS.On", L"icon.imagePreset.card.print.quality.color.EXPRESS_PLUS.On",
                L"icon.imagePreset.card.plus" } },
        { 8, 1, 1, 0, 1,
            { L"icon.imagePreset.card.print.content.PRINTER_DEFAULT.Off", L"icon.imagePreset.card.print.quality.auto",
                L"icon.imagePreset.card.stamp", L"icon.imagePreset.card.print.quality.printerdefault" } },
        { 0, 0, 0, 0, 1, { L"icon.imagePreset.card.default", L"icon.imagePreset.card.stamp" } },
        { 5, 0, 1, 0, 0, { L"icon.imagePreset.card.print.content.STANDARD_FINE_RASTER.Off", L"icon.imagePreset.card.fineraster" } },
        { 0, 13, 1, 0, 0, { L"icon.imagePreset.card.print.quality.HIGH_SPEED.Off", L"icon.imagePreset.card.highspeed" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.content) + "/" + std::to_string(row.quality));
        // A new family for each row, so that no setting of the row before remains.
        FakeFamily image(L"IMAGE_PRESET_ENUM", 0, { 0, 1 });
        image.Set(L"printContent", L"PRINT_CONTENT_ENUM", row.content);
        image.Set(L"printQuality", L"PRINT_QUALITY_ENUM", row.quality);
        image.Set(L"colorMode", L"COLOR_MODE_ENUM", row.colorMode);
        image.Set(L"mirror", nullptr, row.mirror);
        image.Set(L"stampingStamp", nullptr, row.stamp);
        // No model is passed, so the pictures must be made from the family's settings alone.
        ImagePresetPresenter presenter(&image, kEnglish, nullptr);
        std::vector<std::uint16_t> expected;
        for (const wchar_t* key : row.keys) {
            expected.push_back(PresetUi::Icon(key));
            // Guards against a misspelt key in the table above, which could otherwise match a
            // misspelt key in the presenter.
            EXPECT_NE(expected.back(), 200) << plat::ToUtf8(key) << " is a key of the icon table";
        }
        EXPECT_EQ(presenter.GetCardIcons(), expected);
    }
}

TEST_F(PresetRules, LayoutCardPictures)
{
    struct Row {
        // Holds only what differs from the defaults, so each row shows which settings cause its
        // layers.
        std::map<std::wstring, int> changed;
        std::vector<const wchar_t*> parts; // after "icon.layoutPreset.card."
    };
    // Defaults: no strips, cut STANDARD, alignment TOP_LEFT enabled, rotation RO_0, no shift,
    // scale 100 %, shift enabled.
    const Row rows[] = {
        { {}, { L"engine", L"paper", L"cut", L"align.top", L"align.left", L"image", L"scalebox", L"scale.100" } },
        { { { L"alignment", 4 }, { L"alignmentEnabled", 0 } },
            { L"engine", L"paper", L"cut", L"scale.printerdefault", L"image", L"scalebox", L"scale.100" } },
        { { { L"usePrinterDefaults", 1 }, { L"alignmentEnabled", 0 } },
            { L"engine", L"paper", L"cut", L"scale.printerdefault", L"image", L"scalebox", L"scale.100" } },
        { { { L"leadingStrip", 5 }, { L"trailingStrip", 5 }, { L"cutMethod", 3 } },
            { L"paper.strip", L"engine.trailing.printerdefaultcut", L"align.top", L"align.left", L"image", L"scalebox",
                L"scale.100" } },
        { { { L"rotation", 2 }, { L"shiftHorizontal", 5 }, { L"shiftVertical", -1 } },
            { L"engine", L"paper", L"cut", L"align.top", L"align.left", L"image.rotated", L"rotate.180", L"shift",
                L"scalebox", L"scale.100" } },
        { { { L"shiftHorizontal", -1 }, { L"shiftVertical", 0 }, { L"scaleXCustom", 50000 }, { L"scaleYCustom", 70000 } },
            { L"engine", L"paper", L"cut", L"align.top", L"align.left", L"image", L"scalebox", L"scale.anisotropic" } },
        { { { L"scaleXCustom", 50000 }, { L"scaleYCustom", 50000 } },
            { L"engine", L"paper", L"cut", L"align.top", L"align.left", L"image", L"scalebox", L"scale.any" } },
        { { { L"scaleMode", 2 } }, { L"engine", L"paper", L"cut", L"align.top", L"align.left", L"image", L"scalebox" } },
        // Automatic rotation without the productive behaviour saves media.
        { { { L"rotation", 4 } },
            { L"engine", L"paper", L"cut", L"align.top", L"align.left", L"image.mediasaving", L"mediasaving", L"scalebox",
                L"scale.100" } },
        { { { L"rotation", 7 } },
            { L"engine", L"paper", L"cut", L"align.top", L"align.left", L"image.mediasaving", L"mediasaving", L"scalebox",
                L"scale.100" } },
        { { { L"rotation", 9 }, { L"alignment", 8 } },
            { L"engine", L"paper", L"cut", L"align.bottom", L"align.right", L"image", L"rotate.printerdefault",
                L"scalebox", L"scale.100" } },
        { { { L"scaleMode", 3 }, { L"shiftEnabled", 0 } },
            { L"engine", L"paper", L"cut", L"align.top", L"align.left", L"image", L"scale.printerdefault",
                L"scale.printerdefault" } },
    };
    // A scale of 100000 is 100 %, and the negative vertical scale does not make it uneven: 100000
    // with -1000 still gives scale.100. Two values of 50000 give scale.any, and 50000 with 70000
    // gives scale.anisotropic. A shift shows if one direction is above zero, as with 5 and -1, but
    // not with -1 and 0.
    const std::map<std::wstring, int> defaults = { { L"usePrinterDefaults", 0 }, { L"leadingStrip", 0 },
        { L"leadingStripEnabled", 1 }, { L"trailingStrip", 0 }, { L"trailingStripEnabled", 1 }, { L"cutMethod", 0 },
        { L"alignmentEnabled", 1 }, { L"alignment", 0 }, { L"rotation", 0 }, { L"shiftHorizontal", 0 },
        { L"shiftVertical", 0 }, { L"scaleMode", 0 }, { L"scaleXCustom", 100000 }, { L"scaleYCustom", -1000 },
        { L"shiftEnabled", 1 } };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        FakeFamily layout(L"LAYOUT_PRESET_ENUM", 4, { 0, 4 });
        // Works on a copy, since the defaults are needed unchanged by the next row and by the last
        // check.
        std::map<std::wstring, int> values = defaults;
        for (const auto& [name, value] : rows[i].changed)
            values[name] = value;
        // The settings get no enumeration, so the layout pictures have to follow from the numbers
        // alone.
        for (const auto& [name, value] : values)
            layout.Set(name, nullptr, value);
        LayoutPresetPresenter presenter(&layout, kEnglish, nullptr);
        // Built from the short names in drawing order. The last row expects the printer default
        // layer twice, once for the scale and once for the disabled shift, so equal layers must
        // not be merged.
        std::vector<std::uint16_t> expected;
        for (const wchar_t* part : rows[i].parts)
            expected.push_back(PresetUi::Icon(std::wstring(L"icon.layoutPreset.card.") + part));
        EXPECT_EQ(presenter.GetCardIcons(), expected);
    }
    // A family without "cutMethod": the default picture, logged once.
    FakeFamily layout(L"LAYOUT_PRESET_ENUM", 4, { 0, 4 });
    // Leaves out just one setting, and the others are complete.
    for (const auto& [name, value] : defaults)
        if (name != L"cutMethod")
            layout.Set(name, nullptr, value);
    LayoutPresetPresenter presenter(&layout, kEnglish, nullptr);
    LogLines log;
    // A single missing setting gives up the whole layered picture: none of the layers that could
    // still be built may appear beside the default.
    EXPECT_EQ(presenter.GetCardIcons(), Icons({ L"icon.layoutPreset.card.default" }));
    EXPECT_EQ(log.Count(L"Setting value retrieval failed"), 1);
}

TEST(PresetListLines, ALineIsFoundByItsItemTheLastEqualLineWinning)
{
    // Makes a line on the heap that the test has to delete itself. The flag after the text is the
    // selection mark, here false, and the one after that tells whether the line can be deleted.
    auto line = [](int id, const wchar_t* text, bool deletable, int entry) {
        return new ChoiceEntry(qelan::Item(id, 5, text, false, deletable, true), entry);
    };
    // The last two lines have equal items and differ only in their entry, 1 and 2, which puts the
    // rule for duplicates to the test.
    PresetListEntries entries { line(9000, L"Sort by set", false, 0), line(9001, L"Plans", true, 1),
        line(9001, L"Plans", true, 2) };
    struct Row {
        qelan::Item item;
        int entry;
    };
    qelan::Item selected(9000, 5, L"Sort by set", true, false, true); // the selection mark does not count
    // Same id as the first line but another text, so the id alone is not enough to find a line.
    qelan::Item otherText(9000, 5, L"Sort by page", false, false, true);
    // Differs from the Plans lines in the deletable flag alone, and that is enough not to match.
    qelan::Item notDeletable(9001, 5, L"Plans", false, false, true);
    const Row rows[] = { { selected, 0 }, { *entries[1]->item, 2 }, { otherText, 0 }, { notDeletable, 0 } };
    for (const Row& row : rows)
        EXPECT_EQ(FindPresetListEntry(entries, row.item), row.entry) << plat::ToUtf8(row.item.text);
    // The list holds plain pointers and does not free them, so each line is deleted here after the
    // last lookup.
    for (ChoiceEntry* entry : entries)
        delete entry;
}

// The finishing family's own captions and pictures: on a printer whose list offers folded
// delivery but no top delivery every other delivery reads "flat, no folding"; a fold program
// that is the preset names the card; the default fold template is named by its text.
TEST_F(PresetRules, FinishingCaptionsAndPictures)
{
    const std::wstring guid = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";
    // A text key, or a caption as it stands.
    const auto shown = [](const std::wstring& key) {
        // Lets a row hold either kind: "text.finishingPreset.FOLD_DELIVERED" is looked up, while
        // "DIN fold" is the name of a fold program and is expected unchanged.
        return key.starts_with(L"text.") ? PresetUi::Text(key.c_str()) : key;
    };
    struct Row {
        const char* name;
        // May include the custom value 2 and the dynamic value 6, which never get a line of their
        // own.
        std::vector<int> supported; // FINISHING_PRESET_ENUM: 0 TOP, 1 FLAT, 3 LRT, 5 FOLD, 11 PRINTER_DEFAULT
        int current;
        std::wstring customName, dynamicName;
        // One caption and one icon for each expected line, in the order of the supported values.
        std::vector<std::wstring> entryCaptions, entryIcons;
        std::wstring cardCaption, cardIcon;
    };
    const std::wstring noFold = L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD";
    // In the first row 2 and 6 drop out of the six values and four lines remain. Value 5 is
    // offered without 0, so 1 and 3 read as not folded, while 5 and 11 keep their own texts. In
    // the third row this rule also goes before the custom name "Mine". In the fourth the current
    // value is the dynamic 6, so the card shows the program's name with the folded picture.
    const Row rows[] = {
        { "folded delivery without top delivery", { 1, 5, 3, 11, 2, 6 }, 1, L"", L"",
            { noFold, L"text.finishingPreset.FOLD_DELIVERED", noFold, L"text.finishingPreset.PRINTER_DEFAULT" },
            { L"icon.finishingPreset.entry.no.fold", L"icon.finishingPreset.entry.FOLD_DELIVERED",
                L"icon.finishingPreset.entry.no.fold", L"icon.finishingPreset.entry.PRINTER_DEFAULT" },
            noFold, L"icon.finishingPreset.card.no.fold" },
        { "top delivery offered", { 0, 1, 5 }, 1, L"", L"",
            { L"text.finishingPreset.TOP_DELIVERED", L"text.finishingPreset.FLAT_DELIVERED",
                L"text.finishingPreset.FOLD_DELIVERED" },
            { L"icon.finishingPreset.entry.TOP_DELIVERED", L"icon.finishingPreset.entry.FLAT_DELIVERED",
                L"icon.finishingPreset.entry.FOLD_DELIVERED" },
            L"text.finishingPreset.FLAT_DELIVERED", L"icon.finishingPreset.card.FLAT_DELIVERED" },
        { "a custom preset under the rule", { 1, 5, 2 }, 2, L"Mine", L"", { noFold, L"text.finishingPreset.FOLD_DELIVERED" },
            { L"icon.finishingPreset.entry.no.fold", L"icon.finishingPreset.entry.FOLD_DELIVERED" }, noFold,
            L"icon.finishingPreset.card.no.fold" },
        { "a fold program as the preset under the rule", { 1, 5 }, 6, L"", L"DIN fold",
            { noFold, L"text.finishingPreset.FOLD_DELIVERED" },
            { L"icon.finishingPreset.entry.no.fold", L"icon.finishingPreset.entry.FOLD_DELIVERED" }, L"DIN fold",
            L"icon.finishingPreset.card.FOLD_DELIVERED" },
        { "the default fold template under a predefined preset", { 0, 1 }, 1, L"", guid,
            { L"text.finishingPreset.TOP_DELIVERED", L"text.finishingPreset.FLAT_DELIVERED" },
            { L"icon.finishingPreset.entry.TOP_DELIVERED", L"icon.finishingPreset.entry.FLAT_DELIVERED" },
            L"text.finishingPreset.DEFAULTFOLDTEMPLATE", L"icon.finishingPreset.card.FLAT_DELIVERED" },
        { "a name one character longer than the template's", { 0, 1 }, 1, L"", guid + L"x",
            { L"text.finishingPreset.TOP_DELIVERED", L"text.finishingPreset.FLAT_DELIVERED" },
            { L"icon.finishingPreset.entry.TOP_DELIVERED", L"icon.finishingPreset.entry.FLAT_DELIVERED" },
            L"text.finishingPreset.FLAT_DELIVERED", L"icon.finishingPreset.card.FLAT_DELIVERED" },
    };
    // The presenter also gets the printer's model, whose folding setting could change the result,
    // so the starting point is checked once before the rows.
    ASSERT_EQ(ui.model().GetStrategy(L"folding")->GetComputedValue(), 0) << "the rows expect folding off";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFamily finishing(L"FINISHING_PRESET_ENUM", 2, row.supported);
        // Differs from the custom value 2, so that a fold program and a custom preset can be told
        // apart.
        finishing.dynamicValue = 6;
        finishing.current = row.current;
        finishing.customName = row.customName;
        finishing.dynamicName = row.dynamicName;
        FinishingPresetPresenter presenter(&finishing, kEnglish, &ui.model());
        std::vector<std::wstring> captions, expectedCaptions;
        std::vector<std::uint16_t> icons, expectedIcons;
        // Caption and icon are taken for the same id in one pass, so both lists have the same
        // order and length.
        for (int id : presenter.GetEntries()) {
            captions.push_back(presenter.GetEntryCaption(id));
            icons.push_back(presenter.GetEntryIcon(id));
        }
        for (const std::wstring& key : row.entryCaptions)
            expectedCaptions.push_back(shown(key));
        for (const std::wstring& key : row.entryIcons)
            expectedIcons.push_back(PresetUi::Icon(key));
        // Compares whole lists, so a line too many or too few fails along with a wrong text.
        EXPECT_EQ(captions, expectedCaptions);
        EXPECT_EQ(icons, expectedIcons);
        // The card is checked apart from the lines, because its name can come from a fold program
        // or the template, which have no line in the list.
        EXPECT_EQ(presenter.GetCardCaption(), shown(row.cardCaption));
        EXPECT_EQ(presenter.GetCardIcons(), std::vector<std::uint16_t> { PresetUi::Icon(row.cardIcon) });
    }
}

} // namespace
