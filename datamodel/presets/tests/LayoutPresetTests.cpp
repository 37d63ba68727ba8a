// The layout presets: built-in pool, apply and match, availability per model, stored records
// across processes and the limit.
#include "PresetTestSupport.h"

#include "device/UserConfig.h"

using namespace vexa;
using namespace presettest;

namespace {

using Id = E::LAYOUT_PRESET_ENUM;
// Built-in ids in the pool's table order, CUSTOM last.
const std::vector<Id> AllLayout { E::LAYOUT_PRESET_ENUM_ONE_TO_ONE, E::LAYOUT_PRESET_ENUM_STANDARD_HALF_SIZE,
    E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH, E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA,
    E::LAYOUT_PRESET_ENUM_OPTIMIZED_FOR_FOLDING, E::LAYOUT_PRESET_ENUM_PRINTER_DEFAULT,
    E::LAYOUT_PRESET_ENUM_ONE_TO_ONE_SEF, E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH_IKV,
    E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA_IKV, E::LAYOUT_PRESET_ENUM_CUSTOM };

// RunChild finds the child test by this class name, in "LayoutPresetTest.ChildSavesACustomPreset".
class LayoutPresetTest : public PresetTest {
};

} // namespace

TEST_F(LayoutPresetTest, ApplyingEachBuiltInSetsItsValuesAndMatchesItAlone)
{
    // Each row lists the whole state expected after apply, including the values that the preset
    // leaves alone, so a preset that writes too much fails as well as one that writes too little.
    const struct {
        Id id;
        E::CUT_METHOD_ENUM cut;
        E::ROTATION_ENUM rotation;
        E::ALIGNMENT_ENUM alignment;
        E::SCALE_STRATEGY_ENUM strategy;
        float scale; // 50 when the preset leaves the scales alone
        // edges stands for both the leading and the trailing flag; no built-in preset sets them
        // apart.
        bool edges, alignmentEnabled, shift;
    } rows[] = {
        { E::LAYOUT_PRESET_ENUM_ONE_TO_ONE, E::CUT_METHOD_ENUM_SYNCHRO, E::ROTATION_ENUM_RO_AUTO, E::ALIGNMENT_ENUM_CENTER,
            E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, 100.0f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_STANDARD_HALF_SIZE, E::CUT_METHOD_ENUM_STANDARD, E::ROTATION_ENUM_RO_AUTO,
            E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, 70.71f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH, E::CUT_METHOD_ENUM_SYNCHRO, E::ROTATION_ENUM_RO_0,
            E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH, 50.0f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA, E::CUT_METHOD_ENUM_SYNCHRO, E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST,
            E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH, 50.0f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_OPTIMIZED_FOR_FOLDING, E::CUT_METHOD_ENUM_STANDARD, E::ROTATION_ENUM_RO_AUTO,
            E::ALIGNMENT_ENUM_TOP_RIGHT, E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, 100.0f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_PRINTER_DEFAULT, E::CUT_METHOD_ENUM_CUT_METHOD_PRINTER_DEFAULT,
            E::ROTATION_ENUM_RO_PRINTER_DEFAULT, E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_PRINTER_DEFAULT,
            50.0f, false, false, false },
        { E::LAYOUT_PRESET_ENUM_ONE_TO_ONE_SEF, E::CUT_METHOD_ENUM_SYNCHRO, E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST,
            E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, 100.0f, false, true, false },
        { E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH_IKV, E::CUT_METHOD_ENUM_SYNCHRO, E::ROTATION_ENUM_RO_0,
            E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH, 50.0f, false, true, false },
        { E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA_IKV, E::CUT_METHOD_ENUM_SYNCHRO,
            E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST, E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH,
            50.0f, false, true, false },
    };
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 1);
    for (const auto& row : rows) {
        LayoutFamily family; // matches nothing
        // A recognisable length, so that a preset which overwrites it shows in the check below.
        family.cut.length.setValue(123000);
        LayoutPresetSetting setting(E::LAYOUT_PRESET_ENUM_CUSTOM, E::LAYOUT_PRESET_ENUM_CUSTOM, AllLayout, &family, &config);
        ASSERT_EQ(setting.getValue(), E::LAYOUT_PRESET_ENUM_CUSTOM);
        setting.setValue(row.id);
        setting.apply(nullptr);
        SCOPED_TRACE(row.id);
        EXPECT_EQ(family.cut.getValue(), row.cut);
        EXPECT_EQ(family.cut.length.getValue(), 123000); // no built-in preset cuts custom lengths
        EXPECT_EQ(family.rotation.getValue(), row.rotation);
        EXPECT_EQ(family.alignment.getValue(), row.alignment);
        EXPECT_EQ(family.scaleStrategy.getValue(), row.strategy);
        // This is an exact comparison. With a strategy other than SCALE_CUSTOM apply does not
        // write the scales, so the family's own 50 must still be there; with SCALE_CUSTOM they
        // become the preset's, such as 70.71 for STANDARD_HALF_SIZE.
        EXPECT_EQ(family.scaleX.getValue(), row.scale);
        EXPECT_EQ(family.scaleY.getValue(), row.scale);
        EXPECT_EQ(family.leadingEdge.getValue(), 0);
        EXPECT_EQ(family.trailingEdge.getValue(), 0);
        EXPECT_EQ(family.hShift.getValue(), 0);
        EXPECT_EQ(family.vShift.getValue(), 0);
        EXPECT_EQ(family.leadingEdgeEnabled.getValue(), row.edges);
        EXPECT_EQ(family.trailingEdgeEnabled.getValue(), row.edges);
        EXPECT_EQ(family.alignmentEnabled.getValue(), row.alignmentEnabled);
        EXPECT_EQ(family.shiftEnabled.getValue(), row.shift);
        // FIT_TO_MEDIA_WIDTH and FIT_TO_MEDIA_WIDTH_IKV share cut, rotation, alignment and
        // strategy and differ only in the edge and shift flags, as do the two MAX_SCALE_TO_MEDIA
        // presets. Matching has to compare the flags, or one of each pair would be reported as the
        // other.
        EXPECT_EQ(setting.getMatchingPreset()->getId(), row.id);
    }
}

TEST_F(LayoutPresetTest, MatchingIgnoresWhatTheFlagsAndStrategiesLeaveOut)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 1);
    LayoutFamily family;
    LayoutPresetSetting setting(E::LAYOUT_PRESET_ENUM_CUSTOM, E::LAYOUT_PRESET_ENUM_CUSTOM, AllLayout, &family, &config);
    // This preset has both edge flags and the shift flag off, which makes its edge lengths
    // irrelevant to a match.
    setting.setValue(E::LAYOUT_PRESET_ENUM_ONE_TO_ONE_SEF);
    setting.apply(nullptr);
    family.leadingEdge.setValue(5000); // its flag is off
    EXPECT_EQ(setting.getMatchingPreset()->getId(), E::LAYOUT_PRESET_ENUM_ONE_TO_ONE_SEF);
    // The flag now differs from the preset's, and the length 5000 differs from its 0, so the match
    // is lost.
    family.leadingEdgeEnabled.setValue(true);
    EXPECT_THROW(setting.getMatchingPreset(), IPreset<Id>::NoPresetIsMatching);

    setting.setValue(E::LAYOUT_PRESET_ENUM_ONE_TO_ONE);
    setting.apply(nullptr);
    // ONE_TO_ONE uses SCALE_CUSTOM, so its 100 counts and 80 breaks the match.
    family.scaleX.setValue(80.0f);
    EXPECT_THROW(setting.getMatchingPreset(), IPreset<Id>::NoPresetIsMatching);
    setting.setValue(E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH);
    setting.apply(nullptr);
    // SCALE_TO_MEDIA_WIDTH leaves the scales out on both sides: apply keeps the 80 from the step
    // before, and the match succeeds in spite of it.
    EXPECT_EQ(family.scaleX.getValue(), 80.0f);
    EXPECT_EQ(setting.getMatchingPreset()->getId(), E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH);
    // CUSTOM has no entry in the built-in pool, so asking for its availability throws instead of
    // answering false. Callers that walk a list of ids have to leave it out, as the next test
    // does.
    EXPECT_THROW(setting.isPresetAvailable(E::LAYOUT_PRESET_ENUM_CUSTOM, false), PresetPool<Id>::PresetNotFound);
}

TEST_F(LayoutPresetTest, AvailabilityDependsOnPrinterDefaultsAndTheModel)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 1);
    // With printer defaults off, model 52 gets the five plain layouts and 48 gets the SEF and IKV
    // ones too. With them on, 52 and 69 get one list: ONE_TO_ONE, STANDARD_HALF_SIZE and
    // OPTIMIZED_FOR_FOLDING drop out, while PRINTER_DEFAULT and the SEF and IKV ones come in.
    const struct {
        int model;
        bool printerDefaults;
        // The ids stand in the order of AllLayout, because the vectors are compared element by
        // element.
        std::vector<Id> available;
    } rows[] = {
        { 52, false, { E::LAYOUT_PRESET_ENUM_ONE_TO_ONE, E::LAYOUT_PRESET_ENUM_STANDARD_HALF_SIZE,
                         E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH, E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA,
                         E::LAYOUT_PRESET_ENUM_OPTIMIZED_FOR_FOLDING } },
        { 48, false, { E::LAYOUT_PRESET_ENUM_ONE_TO_ONE, E::LAYOUT_PRESET_ENUM_STANDARD_HALF_SIZE,
                         E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH, E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA,
                         E::LAYOUT_PRESET_ENUM_OPTIMIZED_FOR_FOLDING, E::LAYOUT_PRESET_ENUM_ONE_TO_ONE_SEF,
                         E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH_IKV, E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA_IKV } },
        { 52, true, { E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH, E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA,
                        E::LAYOUT_PRESET_ENUM_PRINTER_DEFAULT, E::LAYOUT_PRESET_ENUM_ONE_TO_ONE_SEF,
                        E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH_IKV, E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA_IKV } },
        { 69, true, { E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH, E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA,
                        E::LAYOUT_PRESET_ENUM_PRINTER_DEFAULT, E::LAYOUT_PRESET_ENUM_ONE_TO_ONE_SEF,
                        E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH_IKV, E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA_IKV } },
    };
    for (const auto& row : rows) {
        LayoutFamily family;
        family.model = row.model;
        LayoutPresetSetting setting(E::LAYOUT_PRESET_ENUM_CUSTOM, E::LAYOUT_PRESET_ENUM_CUSTOM, AllLayout, &family, &config);
        std::vector<Id> available;
        for (Id id : AllLayout)
            if (id != E::LAYOUT_PRESET_ENUM_CUSTOM && setting.isPresetAvailable(id, row.printerDefaults))
                available.push_back(id);
        EXPECT_EQ(available, row.available) << row.model << " " << row.printerDefaults;
    }
}

TEST_F(LayoutPresetTest, ChildSavesACustomPreset)
{
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process only";
    UserConfig user(m_printer.c_str(), nullptr);
    LayoutFamily family;
    // No built-in preset uses the CUSTOM cut method, so the saved values cannot be mistaken for
    // one of them. It also brings the cut length into play.
    family.cut.setValue(E::CUT_METHOD_ENUM_CUSTOM);
    family.cut.length.setValue(777000);
    family.scaleX.setValue(33.5f);
    family.shiftEnabled.setValue(false);
    LayoutPresetSetting setting(E::LAYOUT_PRESET_ENUM_CUSTOM, E::LAYOUT_PRESET_ENUM_CUSTOM, AllLayout, &family,
        &user.layoutPresets());
    setting.savePreset(L"Poster");
}

TEST_F(LayoutPresetTest, CustomPresetSavedByAnotherProcessIsListedAndApplied)
{
    ASSERT_EQ(RunChild("LayoutPresetTest.ChildSavesACustomPreset"), 0);
    UserConfig user(m_printer.c_str(), nullptr);
    LayoutFamily family;
    // The child left the rotation at the family's start value, RO_90. Starting from RO_270 here
    // shows that apply writes it, and keeps the family from matching the record beforehand.
    family.rotation.setValue(E::ROTATION_ENUM_RO_270);
    LayoutPresetSetting setting(E::LAYOUT_PRESET_ENUM_CUSTOM, E::LAYOUT_PRESET_ENUM_CUSTOM, AllLayout, &family,
        &user.layoutPresets());
    ASSERT_EQ(setting.getCustomPresetNames(), (std::list<std::wstring> { L"Poster" }));
    // The family matches nothing, so the setting is already on CUSTOM and the name is enough to
    // choose the record.
    setting.setPresetName(L"Poster");
    setting.apply(nullptr);
    EXPECT_EQ(family.cut.getValue(), E::CUT_METHOD_ENUM_CUSTOM);
    EXPECT_EQ(family.cut.length.getValue(), 777000);
    EXPECT_EQ(family.scaleX.getValue(), 33.5f);
    EXPECT_EQ(family.rotation.getValue(), E::ROTATION_ENUM_RO_90);
    EXPECT_FALSE(family.shiftEnabled.getValue());
    EXPECT_STREQ(setting.getMatchingPreset()->getName(), L"Poster");

    // Poster, loaded from the store, counts towards the limit: with these four there are five, and
    // the next name is refused.
    for (const wchar_t* name : { L"2", L"3", L"4", L"5" })
        setting.savePreset(name);
    EXPECT_TRUE(setting.isCustomPresetLimitReached());
    EXPECT_THROW(setting.savePreset(L"6"), IPresetSetting<Id>::InvalidSaving);
}

// A record of the older form (numbers, no enable flags) loads after the conversion, with every
// flag set: before there were flags, each of these values applied.
TEST_F(LayoutPresetTest, OlderRecordsLoadAfterTheConversion)
{
    RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
    TaggedRegistryValue old(L"wide");
    // The record holds plain numbers, which have to come out as named values: id 7 as
    // FIT_TO_MEDIA_WIDTH_IKV, cut method 2 as CUSTOM, rotation 5 as RO_SHORT_EDGE_FIRST and
    // alignment 2 as TOP_RIGHT.
    old.SetInt(L"id", 7);
    old.SetInt(L"cutMethod", 2);
    for (const wchar_t* field : { L"cutLengthInMicrons", L"leadingEdgeInMicrons", L"trailingEdgeInMicrons" })
        old.SetInt(field, 5000);
    old.SetInt(L"rotation", 5);
    old.SetInt(L"alignment", 2);
    old.SetInt(L"HShift", 100);
    old.SetInt(L"VShift", -100);
    old.SetInt(L"scaleStrategy", 0);
    old.SetFloat(L"scaleX", 50.0f);
    old.SetFloat(L"scaleY", 25.0f);
    // The number has to be the one that the layout PresetConfig is built with below.
    store.SavePreset(1, old);

    // The conversion comes before the config is built, because the config has to find the records
    // in their new form.
    convertCustomPresets(store, L"3.0", L"2.90");
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 1);
    ASSERT_EQ(config.names(), std::list<std::wstring> { L"wide" });
    const auto& preset = dynamic_cast<const LayoutPreset&>(*config.find(L"wide"));
    EXPECT_EQ(preset.getId(), E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH_IKV);
    const LayoutValues& v = preset.values();
    EXPECT_EQ(v.cutMethod, E::CUT_METHOD_ENUM_CUSTOM);
    EXPECT_EQ(v.rotation, E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST);
    EXPECT_EQ(v.alignment, E::ALIGNMENT_ENUM_TOP_RIGHT);
    EXPECT_EQ(v.VShift, -100);
    EXPECT_EQ(v.scaleY, 25.0f);
    EXPECT_TRUE(v.alignmentEnabled && v.shiftEnabled && v.leadingEdgeEnabled && v.trailingEdgeEnabled);
}

// A saved preset reads back with each of its fifteen values in its own place (the flags differ
// from one another, and so do the four lengths and the two scales).
TEST_F(LayoutPresetTest, StoredPresetReadsBackEveryValueInItsPlace)
{
    LayoutValues v;
    v.cutMethod = E::CUT_METHOD_ENUM_CUSTOM;
    v.cutLengthInMicrons = 300000;
    v.leadingEdgeInMicrons = 1000;
    v.trailingEdgeInMicrons = 2000;
    v.rotation = E::ROTATION_ENUM_RO_270;
    v.alignment = E::ALIGNMENT_ENUM_BOTTOM_LEFT;
    v.HShift = 3000;
    v.VShift = -4000;
    v.scaleStrategy = E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM;
    // 80.5 and 60.25 have exact binary forms, so equality is a fair check after the round trip.
    v.scaleX = 80.5f;
    v.scaleY = 60.25f;
    // Alignment and leading edge are off but still hold values, 1000 for the edge: a disabled
    // value has to be stored as well, not dropped.
    v.alignmentEnabled = false;
    v.shiftEnabled = true;
    v.leadingEdgeEnabled = false;
    v.trailingEdgeEnabled = true;
    RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
    // The preset writes itself straight to the store, without a setting or a config, so the test
    // covers just save and load.
    LayoutPreset(L"mine", E::LAYOUT_PRESET_ENUM_CUSTOM, v).save(store);

    PresetConfig<Id> config(m_printer.c_str(), nullptr, 1);
    const LayoutValues& r = dynamic_cast<const LayoutPreset&>(*config.find(L"mine")).values();
    // The tuples keep both sides in the same field order; a swapped pair, such as 1000 and 2000
    // for the edges, makes them unequal.
    EXPECT_EQ(std::make_tuple(r.cutMethod, r.cutLengthInMicrons, r.leadingEdgeInMicrons, r.trailingEdgeInMicrons),
        std::make_tuple(v.cutMethod, v.cutLengthInMicrons, v.leadingEdgeInMicrons, v.trailingEdgeInMicrons));
    EXPECT_EQ(std::make_tuple(r.rotation, r.alignment, r.HShift, r.VShift, r.scaleStrategy, r.scaleX, r.scaleY),
        std::make_tuple(v.rotation, v.alignment, v.HShift, v.VShift, v.scaleStrategy, v.scaleX, v.scaleY));
    EXPECT_EQ(std::make_tuple(r.alignmentEnabled, r.shiftEnabled, r.leadingEdgeEnabled, r.trailingEdgeEnabled),
        std::make_tuple(false, true, false, true));
}
