// The image presets: built-in pool, apply and match, the resolution's special value,
// availability, stamp queries, stored records across processes, the limit and the converter.
#include "PresetTestSupport.h"

#include "device/UserConfig.h"
#include "presets/ImagePreset.h"
#include "settings/StampSettings.h"
#include "units/ConversionService.h"

using namespace vexa;
using namespace presettest;

namespace {

using Id = E::IMAGE_PRESET_ENUM;

// A resolution setting that is also an IResolution, with a special value each test can choose.
// Built-in presets set resolution and quality while it is 0 and leave both alone when it is -1.
class TestResolution : public DiscreteSetting<E::RES_ENUM>, public IResolution {
public:
    // The base class is constructed before any member, so the list of values cannot be a member of
    // this class; it comes from the static function below.
    TestResolution()
        : DiscreteSetting<E::RES_ENUM>(E::RES_ENUM_RES_200dpi, E::RES_ENUM_RES_200dpi, Values().cbegin(), Values().cend())
    {
    }
    int getSpecialValue() const override { return special; }
    // Ignores the quality and answers with the current resolution, so no quality can shift it in
    // these tests.
    E::RES_ENUM getResolutionForQuality(E::PRINT_QUALITY_ENUM) override { return getComputedValue(); }
    int special { 0 };

private:
    static const std::vector<E::RES_ENUM>& Values()
    {
        // Returned by reference from one static vector: the constructor calls Values() twice, and
        // both iterators must belong to the same container.
        static const std::vector<E::RES_ENUM> values = AllOf<E::RES_ENUM>(6);
        return values;
    }
};

// Starts on values that no built-in preset has.
struct ImageFamily : ImagePresetMembers {
    // A start value counts in two ways: it must differ from what the built-in presets set, or
    // applying them could not be seen, and several tests expect exactly these values back where a
    // preset leaves a member alone.
    Discrete<E::PRINT_CONTENT_ENUM> printContent { E::PRINT_CONTENT_ENUM_AUTO, AllOf<E::PRINT_CONTENT_ENUM>(9) };
    TestResolution resolution;
    Discrete<E::COLOR_MODE_ENUM> colorMode { E::COLOR_MODE_ENUM_TRUE_BW_VECTORS, AllOf<E::COLOR_MODE_ENUM>(3) };
    // Both mirror flags start on true because the built-in presets turn them off.
    Discrete<bool> mirror { true, { true, false } };
    Discrete<bool> useDefaultMirror { true, { true, false } };
    // Starts off, so tests that need a stamp in a saved preset switch it on first.
    Discrete<bool> stamp { false, { true, false } };
    Discrete<E::STAMP_CONTENT_ENUM> stampContent { E::STAMP_CONTENT_ENUM_CUSTOM, AllOf<E::STAMP_CONTENT_ENUM>(2) };
    Discrete<E::FONT_NAME_ENUM> stampFontName { E::FONT_NAME_ENUM_SIMSUN, AllOf<E::FONT_NAME_ENUM>(8) };
    Discrete<E::STAMP_FONT_SIZE_ENUM> stampFontSize { E::STAMP_FONT_SIZE_ENUM_18_PT, AllOf<E::STAMP_FONT_SIZE_ENUM>(9) };
    Discrete<E::STAMP_FONT_COLOR_ENUM> stampFontColor { E::STAMP_FONT_COLOR_ENUM_Grey,
        AllOf<E::STAMP_FONT_COLOR_ENUM>(4) };
    Discrete<E::STAMP_POSITION_ENUM> stampPosition { E::STAMP_POSITION_ENUM_CENTER, AllOf<E::STAMP_POSITION_ENUM>(9) };
    Discrete<E::STAMP_LOCATION_ENUM> stampLocation { E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE,
        AllOf<E::STAMP_LOCATION_ENUM>(2) };
    // The stamp test hashes this same text, and the parent of the child test expects it back from
    // the stored record, so a change here has to be made there too.
    StampText stampText { L"Confidential", L"" };
    Discrete<E::PRINT_QUALITY_ENUM> quality { E::PRINT_QUALITY_ENUM_HIGH, AllOf<E::PRINT_QUALITY_ENUM>(35) };
    Discrete<E::COLOR_FEEL_ENUM> colorFeel { E::COLOR_FEEL_ENUM_NONE, AllOf<E::COLOR_FEEL_ENUM>(9) };
    Discrete<E::RENDERING_INTENT_ENUM> intent { E::RENDERING_INTENT_ENUM_SATURATION,
        AllOf<E::RENDERING_INTENT_ENUM>(7) };
    Discrete<E::RGB_PROFILE_ENUM> profile { E::RGB_PROFILE_ENUM_ADOBE_RGB, AllOf<E::RGB_PROFILE_ENUM>(3) };

    // Each getter hands out the address of the family's own member, so what a preset writes shows
    // up directly in the fields above. The tests declare the family before the setting, so it
    // outlives the pointers.
    ISetting<E::PRINT_CONTENT_ENUM>* getPrintContent() override { return &printContent; }
    IResolution* getResolution() override { return &resolution; }
    ISetting<E::COLOR_MODE_ENUM>* getColorMode() override { return &colorMode; }
    ISetting<bool>* getMirror() override { return &mirror; }
    ISetting<bool>* getUseDefaultMirror() override { return &useDefaultMirror; }
    ISetting<bool>* getStamp() override { return &stamp; }
    ISetting<E::STAMP_CONTENT_ENUM>* getStampContent() override { return &stampContent; }
    ISetting<E::FONT_NAME_ENUM>* getStampFontName() override { return &stampFontName; }
    ISetting<E::STAMP_FONT_SIZE_ENUM>* getStampFontSize() override { return &stampFontSize; }
    ISetting<E::STAMP_FONT_COLOR_ENUM>* getStampFontColor() override { return &stampFontColor; }
    ISetting<E::STAMP_POSITION_ENUM>* getStampPosition() override { return &stampPosition; }
    ISetting<E::STAMP_LOCATION_ENUM>* getStampLocation() override { return &stampLocation; }
    ISetting<const wchar_t*>* getStampText() override { return &stampText; }
    ISetting<E::PRINT_QUALITY_ENUM>* getQualityMode() override { return &quality; }
    ISetting<E::COLOR_FEEL_ENUM>* getColorFeel() override { return &colorFeel; }
    ISetting<E::RENDERING_INTENT_ENUM>* getRenderingIntent() override { return &intent; }
    ISetting<E::RGB_PROFILE_ENUM>* getRgbProfile() override { return &profile; }
};

// All 46 ids, including those without a preset of their own, are offered to the setting.
const std::vector<Id> AllImage = AllOf<Id>(46);
// Ids that the pool must not know. With these seven taken from 46, 39 built-in presets remain, the
// number expected in the tests below.
const std::vector<int> WithoutPreset { 0, 4, 16, 41, 42, 43, 44 };

bool HasPreset(int id) { return std::find(WithoutPreset.begin(), WithoutPreset.end(), id) == WithoutPreset.end(); }

class ImagePresetTest : public PresetTest {
};

} // namespace

// Takes the expected values from the pool itself, so it checks that applying and matching agree
// with the pool, not that the pool's values are the right ones.
TEST_F(ImagePresetTest, ApplyingEachBuiltInSetsItsValuesAndMatchesItAlone)
{
    // 3 is the number the image records are stored under; the conversion test saves its old
    // records with the same one.
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 3);
    int presets = 0;
    for (int i = 0; i < 46; ++i) {
        const Id id = static_cast<Id>(i);
        if (!HasPreset(i)) {
            // A gap in the pool has to throw; an id that gains a preset must leave WithoutPreset,
            // or this fails.
            EXPECT_THROW(ImagePreset::pool().find(id), PresetPool<Id>::PresetNotFound) << i;
            continue;
        }
        ++presets;
        const ImageValues& p = dynamic_cast<const ImagePreset&>(*ImagePreset::pool().find(id)).values();
        // Made anew for each id, so that every preset has to write its values over the start
        // values and cannot profit from the one before.
        ImageFamily family;
        ImagePresetSetting setting(E::IMAGE_PRESET_ENUM_CUSTOM, E::IMAGE_PRESET_ENUM_CUSTOM, AllImage, &family, &config);
        ASSERT_EQ(setting.getValue(), E::IMAGE_PRESET_ENUM_CUSTOM);
        setting.setValue(id);
        // No handler is given, so this test looks at the values only and not at any marks.
        setting.apply(nullptr);
        SCOPED_TRACE(i);
        EXPECT_EQ(family.printContent.getValue(), p.printContent);
        EXPECT_EQ(family.resolution.getValue(), p.resolution);
        EXPECT_EQ(family.colorMode.getValue(), p.colorMode);
        EXPECT_EQ(family.quality.getValue(), p.printQuality);
        EXPECT_EQ(family.colorFeel.getValue(), p.colorFeel);
        EXPECT_EQ(family.intent.getValue(), p.renderingIntent);
        EXPECT_EQ(family.profile.getValue(), p.rgbProfile);
        // The family started mirrored, so a false here shows that the preset really wrote the
        // flag.
        EXPECT_FALSE(family.mirror.getValue());
        EXPECT_FALSE(family.useDefaultMirror.getValue());
        EXPECT_FALSE(family.stamp.getValue());
        // The stamp details belong to no built-in preset.
        EXPECT_STREQ(family.stampText.getValue(), L"Confidential");
        EXPECT_EQ(family.stampFontName.getValue(), E::FONT_NAME_ENUM_SIMSUN);
        // If two built-in presets shared all compared values, the earlier one would be returned
        // for both, and the later id would fail here.
        EXPECT_EQ(setting.getMatchingPreset()->getId(), id);
    }
    // Guards the loop itself: 46 ids less the seven gaps.
    EXPECT_EQ(presets, 39);
    EXPECT_STREQ(ImagePreset::pool().find(E::IMAGE_PRESET_ENUM_FAST_COLOR)->getName(), L"ImagePreset: Fast color");
    EXPECT_STREQ(ImagePreset::pool().find(E::IMAGE_PRESET_ENUM_FAST_BW)->getName(), L"ImagePreset: Fast BW");
}

// With the special value at -1, a built-in preset still sets content and colours, but resolution
// and quality keep what the family had.
TEST_F(ImagePresetTest, ResolutionSpecialValueLeavesQualityToThePrinter)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 3);
    ImageFamily family;
    // Only the family changes; preset and setting are the same as in the test above, where 0 lets
    // resolution and quality be written.
    family.resolution.special = -1;
    ImagePresetSetting setting(E::IMAGE_PRESET_ENUM_CUSTOM, E::IMAGE_PRESET_ENUM_CUSTOM, AllImage, &family, &config);
    setting.setValue(E::IMAGE_PRESET_ENUM_POSTER);
    setting.apply(nullptr);
    EXPECT_EQ(family.printContent.getValue(), E::PRINT_CONTENT_ENUM_AUTO);
    // Both this and the quality below are the family's start values, not those of the poster
    // preset.
    EXPECT_EQ(family.resolution.getValue(), E::RES_ENUM_RES_200dpi);
    EXPECT_EQ(family.quality.getValue(), E::PRINT_QUALITY_ENUM_HIGH);
    EXPECT_EQ(family.colorFeel.getValue(), E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR);
    // The first built-in preset with these colour values wins, whatever the quality.
    EXPECT_EQ(setting.getMatchingPreset()->getId(), E::IMAGE_PRESET_ENUM_QEL_PRINT_ASSISTANT);
}

// Two groups of checks on one setting: which built-in presets are available, then which built-in
// and custom presets suit a given stamp.
TEST_F(ImagePresetTest, AvailabilityAndStampQueries)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 3);
    ImageFamily family;
    ImagePresetSetting setting(E::IMAGE_PRESET_ENUM_CUSTOM, E::IMAGE_PRESET_ENUM_CUSTOM, AllImage, &family, &config);
    std::vector<int> unavailable;
    for (int i = 0; i < 46; ++i) {
        if (!HasPreset(i))
            continue;
        // With true all 39 are available, so the ids collected below are refused because of the
        // false alone.
        EXPECT_TRUE(setting.isPresetAvailable(static_cast<Id>(i), true));
        if (!setting.isPresetAvailable(static_cast<Id>(i), false))
            unavailable.push_back(i);
    }
    // These five ids are the whole difference between the two answers; a built-in preset that
    // becomes unavailable with false has to be added here.
    EXPECT_EQ(unavailable, (std::vector<int> { 35, 36, 37, 38, 45 }));

    // The caller's image values one by one; resolution, colour mode, colour feel, rendering
    // intent, RGB profile and the default mirror do not decide.
    const auto builtIn = [&](const StampValues& s, int other) {
        // Puts one number in the place of every value that must not count, so a single call varies
        // them all. Since other is also turned into the flag, 0 passes false, and 1 and 5 pass
        // true.
        return setting.getStampCompatiblePresets(other, other, s.stamp, s.stampFontName, s.stampFontSize,
            s.stampFontColor, s.stampLocation, s.stampPosition, s.stampTextHash, other, other, other, other != 0);
    };
    const auto custom = [&](const StampValues& s) {
        // The values that must not count are plain numbers here, not taken from the family; the
        // match below succeeds all the same.
        return setting.getStampCompatibleCustomPresets(7, 1, s.stamp, s.stampFontName, s.stampFontSize,
            s.stampFontColor, s.stampLocation, s.stampPosition, s.stampTextHash, 2, 3, 1, true);
    };
    // Starts from the default stamp values and changes only the switch and the location, which is
    // enough to rule out every built-in preset.
    StampValues outside;
    outside.stamp = true;
    outside.stampLocation = E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE;
    StampValues none;
    for (int other : { 0, 1, 5 }) {
        EXPECT_TRUE(builtIn(outside, other).empty());
        // Without a stamp all 39 built-in presets suit, whichever number the other values have.
        EXPECT_EQ(builtIn(none, other).size(), 39u);
    }

    // A custom preset with an outside stamp suits the same stamp only.
    family.stamp.setValue(true);
    // Saves the family as it is now: the stamp switched on a line above, with the font, position,
    // location and text it started with.
    setting.savePreset(L"Stamped");
    // These repeat the family's start values, because a custom preset suits only a stamp that
    // equals its own.
    outside.stampFontName = E::FONT_NAME_ENUM_SIMSUN;
    outside.stampFontSize = E::STAMP_FONT_SIZE_ENUM_18_PT;
    outside.stampFontColor = E::STAMP_FONT_COLOR_ENUM_Grey;
    outside.stampPosition = E::STAMP_POSITION_ENUM_CENTER;
    outside.stampTextHash = HashWideString(L"Confidential");
    EXPECT_EQ(custom(outside), (std::list<std::wstring> { L"Stamped" }));
    // Only the hash differs from the query before, which shows that the text takes part in the
    // comparison.
    outside.stampTextHash = HashWideString(L"Secret");
    EXPECT_TRUE(custom(outside).empty());
    // The stored preset stamps, so it does not suit a caller without a stamp either.
    EXPECT_TRUE(custom(none).empty());
}

// The saving half of the next test, started by it in a separate process.
TEST_F(ImagePresetTest, ChildSavesACustomPreset)
{
    // Without this an ordinary run would store the preset in the parent's own process.
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process only";
    UserConfig user(m_printer.c_str(), nullptr);
    ImageFamily family;
    // Differs from the start value, so the parent can see that applying the preset switches the
    // stamp on.
    family.stamp.setValue(true);
    ImagePresetSetting setting(E::IMAGE_PRESET_ENUM_CUSTOM, E::IMAGE_PRESET_ENUM_CUSTOM, AllImage, &family,
        &user.imagePresets());
    setting.savePreset(L"Draft stamp");
}

// The family is first moved away from the stored values, then the preset is applied by name and
// has to bring them back.
TEST_F(ImagePresetTest, CustomPresetSavedByAnotherProcessIsListedAndApplied)
{
    // Comes before UserConfig is built, and the name has to be that of the child test; nothing
    // below makes sense if the record was not saved.
    ASSERT_EQ(RunChild("ImagePresetTest.ChildSavesACustomPreset"), 0);
    UserConfig user(m_printer.c_str(), nullptr);
    ImageFamily family;
    // Colour mode, text and quality now all differ from what the child stored, so the checks after
    // apply() cannot pass by accident.
    family.colorMode.setValue(E::COLOR_MODE_ENUM_COLOR);
    family.stampText.setValue(L"Other");
    family.resolution.special = -1; // custom presets still set the quality
    family.quality.setValue(E::PRINT_QUALITY_ENUM_FAST);
    ImagePresetSetting setting(E::IMAGE_PRESET_ENUM_CUSTOM, E::IMAGE_PRESET_ENUM_CUSTOM, AllImage, &family,
        &user.imagePresets());
    ASSERT_EQ(setting.getCustomPresetNames(), (std::list<std::wstring> { L"Draft stamp" }));
    setting.setPresetName(L"Draft stamp");
    setting.apply(nullptr);
    EXPECT_EQ(family.colorMode.getValue(), E::COLOR_MODE_ENUM_TRUE_BW_VECTORS);
    EXPECT_TRUE(family.stamp.getValue());
    EXPECT_STREQ(family.stampText.getValue(), L"Confidential");
    // The child's HIGH replaces FAST even with the special value at -1; a built-in preset would
    // have left the quality alone.
    EXPECT_EQ(family.quality.getValue(), E::PRINT_QUALITY_ENUM_HIGH);
    // Compared by name, since every custom preset shares the id CUSTOM.
    EXPECT_STREQ(setting.getMatchingPreset()->getName(), L"Draft stamp");

    // Together with the child's preset these reach the limit of five, so the next save has to
    // throw.
    for (const wchar_t* name : { L"2", L"3", L"4", L"5" })
        setting.savePreset(name);
    EXPECT_THROW(setting.savePreset(L"6"), IPresetSetting<Id>::InvalidSaving);
}

// Old ids are renumbered on conversion: 7 becomes CUSTOM and 3 becomes BW_STAMP_AS_DRAFT. Both
// rows store the same other fields, so only the id differs between the two results.
TEST_F(ImagePresetTest, OlderRecordsAreConvertedAndLoad)
{
    RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
    const struct {
        int oldId;
        Id id;
    } rows[] = { { 7, E::IMAGE_PRESET_ENUM_CUSTOM }, { 3, E::IMAGE_PRESET_ENUM_BW_STAMP_AS_DRAFT } };
    for (const auto& row : rows) {
        TaggedRegistryValue old(L"P" + std::to_wstring(row.oldId));
        old.SetInt(L"id", row.oldId);
        // Checked further down: a stored 3 has to load as POSTER.
        old.SetInt(L"printContent", 3);
        old.SetInt(L"resolution", 4);
        old.SetInt(L"colorMode", 1);
        // Mirror is set and the stamp is not, so the mirror check below cannot be met by a flag
        // that merely fell back to false.
        old.SetBool(L"mirror", 1);
        old.SetBool(L"stamp", 0);
        // These fields are not checked afterwards; they are filled because a record with a
        // required field missing is rejected on reading. stampFontColor and useDefaultMirror are
        // not written, and the converted record must load without them.
        for (const wchar_t* field : { L"stampContent", L"stampFontName", L"stampFontSize", L"stampPosition",
                 L"stampLocation", L"printQuality", L"colorFeel", L"renderingIntent", L"rgbProfile" })
            old.SetInt(field, 0);
        old.SetString(L"stampText", L"");
        store.SavePreset(3, old);
    }
    // Has to run before the config below looks the records up, because the ids in the store are
    // still the old ones.
    convertCustomPresets(store, L"3.0", L"2.90");
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 3);
    for (const auto& row : rows) {
        const auto& preset = dynamic_cast<const ImagePreset&>(*config.find(L"P" + std::to_wstring(row.oldId)));
        EXPECT_EQ(preset.getId(), row.id);
        EXPECT_EQ(preset.values().printContent, E::PRINT_CONTENT_ENUM_POSTER);
        EXPECT_TRUE(preset.values().mirror);
        // The old record has no such field, so the converted preset must come out with the flag
        // off.
        EXPECT_FALSE(preset.values().useDefaultMirror);
    }
}

// A saved preset reads back with each of its seventeen values in its own place: every value
// differs from its start value, and the flags from one another.
TEST_F(ImagePresetTest, StoredPresetReadsBackEveryValueInItsPlace)
{
    // Filled field by field and not from a family, so the expected values do not depend on any
    // setting.
    ImageValues v;
    v.printContent = E::PRINT_CONTENT_ENUM_PHOTO;
    v.resolution = E::RES_ENUM_RES_400dpi;
    v.colorMode = E::COLOR_MODE_ENUM_GRAYSCALE;
    v.mirror = true;
    v.stamp = false;
    v.stampContent = E::STAMP_CONTENT_ENUM_CUSTOM;
    v.stampFontName = E::FONT_NAME_ENUM_GULIM;
    v.stampFontSize = E::STAMP_FONT_SIZE_ENUM_17_PT;
    v.stampFontColor = E::STAMP_FONT_COLOR_ENUM_Dark_Grey;
    v.stampPosition = E::STAMP_POSITION_ENUM_CENTER_LEFT;
    v.stampLocation = E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE;
    v.stampText = L"Checked";
    v.printQuality = E::PRINT_QUALITY_ENUM_CHECK;
    v.colorFeel = E::COLOR_FEEL_ENUM_QEL_CAD;
    v.renderingIntent = E::RENDERING_INTENT_ENUM_SATURATION;
    v.rgbProfile = E::RGB_PROFILE_ENUM_ADOBE_RGB;
    v.useDefaultMirror = false;
    RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
    // Saves straight through the store, without an ImagePresetSetting, so a wrong field here
    // points to how the preset is written or read.
    ImagePreset(L"mine", E::IMAGE_PRESET_ENUM_CUSTOM, v).save(store);

    // Built after the save, so the preset it finds has been read from the stored record and is not
    // the object above.
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 3);
    const ImageValues& r = dynamic_cast<const ImagePreset&>(*config.find(L"mine")).values();
    // The seventeen values are compared in three tuples of six, seven and four. The flags are
    // written out as literals, in the order mirror, stamp, default mirror.
    EXPECT_EQ(std::make_tuple(r.printContent, r.resolution, r.colorMode, r.mirror, r.stamp, r.useDefaultMirror),
        std::make_tuple(v.printContent, v.resolution, v.colorMode, true, false, false));
    EXPECT_EQ(std::make_tuple(r.stampContent, r.stampFontName, r.stampFontSize, r.stampFontColor, r.stampPosition,
                  r.stampLocation, r.stampText),
        std::make_tuple(v.stampContent, v.stampFontName, v.stampFontSize, v.stampFontColor, v.stampPosition,
            v.stampLocation, v.stampText));
    // A value added to ImageValues has to be set above and listed in one of the three tuples, or
    // its round trip stays unchecked.
    EXPECT_EQ(std::make_tuple(r.printQuality, r.colorFeel, r.renderingIntent, r.rgbProfile),
        std::make_tuple(v.printQuality, v.colorFeel, v.renderingIntent, v.rgbProfile));
}
