// The media presets: built-in pool, matching and applying with printer-reported media, the
// size fallback, availability against the printer's feeders and catalogues, stored records
// across processes, the limit, the converter and the narrowing of the allowed values.
#include "PresetTestSupport.h"

#include "device/DeviceConfig.h"
#include "device/DynamicDeviceConfig.h"
#include "device/UserConfig.h"
#include "presets/MediaPreset.h"

using namespace vexa;
using namespace presettest;

namespace {

using Id = E::MEDIA_PRESET_ENUM;
const std::vector<Id> AllMedia = AllOf<Id>(4);

// The printer's media as the family offers them.
struct Catalogue {
    // The second text is the job-ticket name, by which presets store a medium and find it again.
    // Families hold plain pointers to these objects, so a Catalogue is declared before the family
    // that uses it.
    Media film { L"Film", L"FILM_75", true, true, {} };
    Media paper { L"Paper", L"PAPER_90", true, true, {} };
    // The number is the width in micrometres: 210 mm is 210000, which is the width of A4. The 914
    // mm size serves the cases where the reported size does not fit.
    DynamicMediaSizeDescription a4Roll { L"210 mm", L"ROLL_210", 210000, {} };
    DynamicMediaSizeDescription wide { L"914 mm", L"ROLL_914", 914000, {} };
};

// Holds five settings and hands out pointers to them, so a test can set a start state, let a
// preset apply itself and read the result directly. The pointers stay good as long as the family
// lives.
struct MediaFamily : MediaPresetMembers {
    explicit MediaFamily(Catalogue& c, std::vector<E::FORMAT_ID_ENUM> sizes = AllOf<E::FORMAT_ID_ENUM>(82))
        : MediaFamily(sizes, { &c.film, &c.paper }, { &c.a4Roll, &c.wide })
    {
    }
    // The size starts on A3, and the reported medium and size start as none, which is a null
    // pointer. The shorter list of sizes used below therefore holds A3 too.
    MediaFamily(std::vector<E::FORMAT_ID_ENUM> sizes, std::vector<IMedia*> media,
        std::vector<IDynamicMediaSizeDescription*> reportedSizes)
        : mediaSize(E::FORMAT_ID_ENUM_A3, sizes), dynamicMediaType(nullptr, media),
          dynamicMediaSize(nullptr, reportedSizes)
    {
    }
    Discrete<E::MEDIA_TYPE_ENUM> mediaType { E::MEDIA_TYPE_ENUM_ANY, AllOf<E::MEDIA_TYPE_ENUM>(3) };
    Discrete<E::FORMAT_ID_ENUM> mediaSize;
    // The source starts on ROLL_1, so an untouched family matches no built-in preset, since those
    // need ANY.
    Discrete<E::MEDIA_SOURCE_ENUM> mediaSource { E::MEDIA_SOURCE_ENUM_ROLL_1, AllOf<E::MEDIA_SOURCE_ENUM>(11) };
    Discrete<IMedia*> dynamicMediaType;
    Discrete<IDynamicMediaSizeDescription*> dynamicMediaSize;

    IDiscreteSetting<E::MEDIA_TYPE_ENUM>* getMediaType() override { return &mediaType; }
    IDiscreteSetting<E::FORMAT_ID_ENUM>* getMediaSize() override { return &mediaSize; }
    IDiscreteSetting<E::MEDIA_SOURCE_ENUM>* getMediaSource() override { return &mediaSource; }
    IDiscreteSetting<IMedia*>* getDynamicMediaType() override { return &dynamicMediaType; }
    IDiscreteSetting<IDynamicMediaSizeDescription*>* getDynamicMediaSize() override { return &dynamicMediaSize; }
};

class MediaPresetTest : public PresetTest {
};

} // namespace

TEST_F(MediaPresetTest, BuiltInsMatchOnlyAnyTypeAndSourceAndApplyExactlyTheirValues)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 0);
    Catalogue c;
    // Rows three and four end on CUSTOM for different reasons: in the third the source ROLL_1
    // rules out FROM_CATALOG, in the fourth ANY_LOADED does match but is not among the allowed
    // ids.
    const struct {
        E::FORMAT_ID_ENUM size;
        E::MEDIA_SOURCE_ENUM source;
        std::vector<Id> allowed;
        Id expected;
    } rows[] = {
        { E::FORMAT_ID_ENUM_ANY_LOADED, E::MEDIA_SOURCE_ENUM_ANY, AllMedia, E::MEDIA_PRESET_ENUM_ANY_LOADED },
        { E::FORMAT_ID_ENUM_ANY, E::MEDIA_SOURCE_ENUM_ANY, AllMedia, E::MEDIA_PRESET_ENUM_FROM_CATALOG },
        { E::FORMAT_ID_ENUM_ANY, E::MEDIA_SOURCE_ENUM_ROLL_1, AllMedia, E::MEDIA_PRESET_ENUM_CUSTOM },
        { E::FORMAT_ID_ENUM_ANY_LOADED, E::MEDIA_SOURCE_ENUM_ANY,
            { E::MEDIA_PRESET_ENUM_FROM_CATALOG, E::MEDIA_PRESET_ENUM_CUSTOM }, E::MEDIA_PRESET_ENUM_CUSTOM },
    };
    for (const auto& row : rows) {
        MediaFamily family(c);
        family.mediaSize.setValue(row.size);
        family.mediaSource.setValue(row.source);
        MediaPresetSetting setting(E::MEDIA_PRESET_ENUM_FROM_CATALOG, E::MEDIA_PRESET_ENUM_FROM_CATALOG, row.allowed,
            &family, &config);
        EXPECT_EQ(setting.getValue(), row.expected) << row.size << " " << row.source;
    }

    for (Id id : { E::MEDIA_PRESET_ENUM_ANY_LOADED, E::MEDIA_PRESET_ENUM_FROM_CATALOG }) {
        MediaFamily family(c);
        // With A3 and ROLL_1 from the family's start state, all five settings now differ from what
        // the preset will write. The list of five marks below depends on that.
        family.mediaType.setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
        family.dynamicMediaType.setValue(&c.film);
        family.dynamicMediaSize.setValue(&c.wide);
        MediaPresetSetting setting(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &family, &config);
        ASSERT_EQ(setting.getValue(), E::MEDIA_PRESET_ENUM_CUSTOM);
        setting.setValue(id);
        DependencyHandler handler;
        setting.apply(&handler);
        // Each setting the preset changed is marked; here every one of the five changes.
        EXPECT_EQ(handler.GetMarks(),
            Marked({ L"mediaType", L"mediaSize", L"mediaSource", L"dynamicMediaType", L"dynamicMediaSize" }));
        // The two presets differ in their size, ANY_LOADED or ANY, so the expected size comes from
        // the pool entry; the other four values are the same for both.
        const auto& p = dynamic_cast<const MediaPreset&>(*MediaPreset::pool().find(id));
        EXPECT_EQ(family.mediaType.getValue(), E::MEDIA_TYPE_ENUM_ANY);
        EXPECT_EQ(family.mediaSize.getValue(), p.getMediaSize());
        EXPECT_EQ(family.mediaSource.getValue(), E::MEDIA_SOURCE_ENUM_ANY);
        // A built-in preset names no printer medium or size, and apply then clears what was chosen
        // rather than leaving it.
        EXPECT_EQ(family.dynamicMediaType.getValue(), nullptr);
        EXPECT_EQ(family.dynamicMediaSize.getValue(), nullptr);
        EXPECT_EQ(setting.getMatchingPreset()->getId(), id);
    }

    MediaFamily family(c);
    MediaPresetSetting setting(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &family, &config);
    // DYNAMIC can be applied without an exception but writes neither size nor source: A3 and
    // ROLL_1 are the family's start values.
    setting.setValue(E::MEDIA_PRESET_ENUM_DYNAMIC);
    setting.apply(nullptr);
    EXPECT_EQ(family.mediaSize.getValue(), E::FORMAT_ID_ENUM_A3);
    EXPECT_EQ(family.mediaSource.getValue(), E::MEDIA_SOURCE_ENUM_ROLL_1);
}

TEST_F(MediaPresetTest, CustomPresetsMatchPrinterMediaByJobTicketNameAndFit)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 0);
    Catalogue c;
    MediaFamily family(c);
    family.mediaSize.setValue(E::FORMAT_ID_ENUM_A4);
    family.mediaType.setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
    family.dynamicMediaType.setValue(&c.film);
    MediaPresetSetting setting(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &family, &config);
    setting.savePreset(L"A4 film");
    const auto& saved = dynamic_cast<const MediaPreset&>(*setting.getCustomPreset(L"A4 film"));
    ASSERT_TRUE(saved.getDynamicMediaSize()); // made from "none": an empty job-ticket name
    EXPECT_STREQ(saved.getDynamicMediaSize()->getQjtName(), L"");

    // The preset holds A4, FILM_75 and an unnamed reported size. A custom format still matches
    // when the reported width is that of A4, 210000, and fails with 914000. A missing medium is a
    // mismatch, not a wildcard.
    const struct {
        const char* what;
        E::FORMAT_ID_ENUM size;
        IDynamicMediaSizeDescription* dynamicSize;
        IMedia* dynamicType;
        bool matches;
    } rows[] = {
        { "as saved", E::FORMAT_ID_ENUM_A4, nullptr, &c.film, true },
        { "a reported size that fits A4", E::FORMAT_ID_ENUM_CUSTOM, &c.a4Roll, &c.film, true },
        { "a reported size that does not", E::FORMAT_ID_ENUM_CUSTOM, &c.wide, &c.film, false },
        { "another format", E::FORMAT_ID_ENUM_A3, nullptr, &c.film, false },
        { "another medium", E::FORMAT_ID_ENUM_A4, nullptr, &c.paper, false },
        { "no medium", E::FORMAT_ID_ENUM_A4, nullptr, nullptr, false },
    };
    for (const auto& row : rows) {
        family.mediaSize.setValue(row.size);
        family.dynamicMediaSize.setValue(row.dynamicSize);
        family.dynamicMediaType.setValue(row.dynamicType);
        bool matched = false;
        // Having no match is an ordinary answer for some rows, so that exception counts as false.
        // Any other one leaves the test body and fails the test.
        try {
            matched = std::wstring(setting.getMatchingPreset()->getName()) == L"A4 film";
        } catch (const IPreset<Id>::NoPresetIsMatching&) {
        }
        EXPECT_EQ(matched, row.matches) << row.what;
    }
}

TEST_F(MediaPresetTest, ApplyingFallsBackToAFittingReportedSize)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 0);
    Catalogue c;
    {
        MediaFamily family(c);
        family.mediaSize.setValue(E::FORMAT_ID_ENUM_A4);
        // ROLL_2 differs from the start value ROLL_1, so the checks below can tell whether the
        // source was applied.
        family.mediaSource.setValue(E::MEDIA_SOURCE_ENUM_ROLL_2);
        MediaPresetSetting setting(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &family, &config);
        setting.savePreset(L"A4");
    }
    // A4 is missing, which makes the plain size impossible to set, while CUSTOM is present because
    // the fallback needs it.
    const std::vector<E::FORMAT_ID_ENUM> noA4 { E::FORMAT_ID_ENUM_ANY, E::FORMAT_ID_ENUM_CUSTOM, E::FORMAT_ID_ENUM_A3 };
    MediaFamily family(c, noA4);
    MediaPresetSetting setting(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &family, &config);
    setting.setPresetName(L"A4");
    setting.apply(nullptr);
    // A4 is refused, so apply turns to the reported sizes for one that fits: 210000 is the width
    // of A4, 914000 is not. The format becomes CUSTOM and the reported size a4Roll.
    EXPECT_EQ(family.mediaSize.getValue(), E::FORMAT_ID_ENUM_CUSTOM);
    EXPECT_EQ(family.dynamicMediaSize.getValue(), &c.a4Roll);
    EXPECT_EQ(family.mediaSource.getValue(), E::MEDIA_SOURCE_ENUM_ROLL_2);

    // Without a fitting reported size the refusal reaches the caller and the source stays.
    Catalogue wideOnly;
    MediaFamily other(noA4, { &wideOnly.film }, { &wideOnly.wide });
    MediaPresetSetting second(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &other, &config);
    second.setPresetName(L"A4");
    EXPECT_THROW(second.apply(nullptr), InvalidValue);
    // The preset's ROLL_2 has not been written when the exception leaves apply, so a refused size
    // keeps the source from changing too.
    EXPECT_EQ(other.mediaSource.getValue(), E::MEDIA_SOURCE_ENUM_ROLL_1);
}

TEST_F(MediaPresetTest, AvailabilityFollowsThePrintersFeedersAndCatalogues)
{
    DeviceConfig device(m_printer.c_str(), nullptr, false);
    DynamicDeviceConfig& dynamic = device.dynamicDeviceConfig();
    // The device config may bring feeders and catalogues of its own; the first three checks need
    // all three lists empty.
    dynamic.clearFeeders();
    dynamic.clearMedia();
    dynamic.clearMediaSizeDescriptions();
    const auto availability = [&](MediaPreset& preset) {
        // The flag is inverted first, so an answer equal to the last one must have been written by
        // refresh and cannot be left over.
        preset.setAvailable(!preset.isAvailable());
        preset.refresh(device);
        return preset.isAvailable();
    };
    MediaPreset roll3(L"r3", E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_TYPE_ENUM_ANY, E::FORMAT_ID_ENUM_A0,
        E::MEDIA_SOURCE_ENUM_ROLL_3, std::nullopt, std::nullopt);
    MediaPreset film(L"film", E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_TYPE_ENUM_CUSTOM, E::FORMAT_ID_ENUM_ANY,
        E::MEDIA_SOURCE_ENUM_ANY, std::wstring(L"FILM_75"), std::nullopt);
    MediaPreset manualA0(L"manual", E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_TYPE_ENUM_ANY, E::FORMAT_ID_ENUM_A0,
        E::MEDIA_SOURCE_ENUM_MANUAL_FEED, std::nullopt, std::nullopt);

    EXPECT_FALSE(availability(roll3)); // no feeder at all
    EXPECT_FALSE(availability(film)); // the catalogue lacks the medium
    EXPECT_TRUE(availability(manualA0)); // an empty size catalogue adds no condition

    // This feeder is on ROLL_1 and holds A1, yet roll3 becomes available: a feeder on another
    // source is not compared with the preset, but its presence lifts the refusal that applies when
    // there is no feeder.
    IFeeder* roll1 = dynamic.addFeeder(0);
    roll1->setMediaSource(E::MEDIA_SOURCE_ENUM_ROLL_1);
    roll1->setMediaType(E::MEDIA_TYPE_ENUM_ANY);
    roll1->setMediaSize(E::FORMAT_ID_ENUM_A1);
    dynamic.addMedia(L"Film", L"FILM_75", true, true, {});
    // The first reported size turns the size condition on. A0 is 841 mm wide and the entry 914 mm,
    // so manualA0 goes from available to unavailable.
    dynamic.addMediaSizeDescription(L"914 mm", L"ROLL_914", 914000, {});
    EXPECT_TRUE(availability(roll3)); // no feeder for its source, but some feeder
    EXPECT_TRUE(availability(film));
    EXPECT_FALSE(availability(manualA0)); // nothing reported fits A0

    // Now a feeder has the preset's own source, so its contents count: with A1 the A0 preset is
    // unavailable, and changing that feeder to A0 makes it available.
    IFeeder* roll3Feeder = dynamic.addFeeder(0);
    roll3Feeder->setMediaSource(E::MEDIA_SOURCE_ENUM_ROLL_3);
    roll3Feeder->setMediaType(E::MEDIA_TYPE_ENUM_ANY);
    roll3Feeder->setMediaSize(E::FORMAT_ID_ENUM_A1);
    EXPECT_FALSE(availability(roll3)); // its feeder holds another size
    roll3Feeder->setMediaSize(E::FORMAT_ID_ENUM_A0);
    EXPECT_TRUE(availability(roll3));
}

TEST_F(MediaPresetTest, ChildSavesACustomPreset)
{
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process only";
    UserConfig user(m_printer.c_str(), nullptr);
    Catalogue c;
    MediaFamily family(c);
    // Each value differs from the family's start state of ANY, A3, ROLL_1 and none, so that in the
    // parent apply has five changes to mark.
    family.mediaType.setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
    family.dynamicMediaType.setValue(&c.paper);
    family.mediaSize.setValue(E::FORMAT_ID_ENUM_CUSTOM);
    family.dynamicMediaSize.setValue(&c.wide);
    family.mediaSource.setValue(E::MEDIA_SOURCE_ENUM_ROLL_2);
    MediaPresetSetting setting(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &family,
        &user.mediaPresets());
    setting.savePreset(L"Wide paper");
}

TEST_F(MediaPresetTest, CustomPresetSavedByAnotherProcessIsListedAndApplied)
{
    ASSERT_EQ(RunChild("MediaPresetTest.ChildSavesACustomPreset"), 0);
    UserConfig user(m_printer.c_str(), nullptr);
    Catalogue c;
    MediaFamily family(c);
    MediaPresetSetting setting(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &family,
        &user.mediaPresets());
    ASSERT_EQ(setting.getCustomPresetNames(), (std::list<std::wstring> { L"Wide paper" }));
    setting.setPresetName(L"Wide paper");
    DependencyHandler handler;
    setting.apply(&handler);
    EXPECT_EQ(handler.GetMarks(),
        Marked({ L"mediaType", L"mediaSize", L"mediaSource", L"dynamicMediaType", L"dynamicMediaSize" }));
    // Applied again, nothing changes and nothing is marked.
    handler.ClearMarks();
    setting.apply(&handler);
    EXPECT_TRUE(handler.GetMarks().empty());
    EXPECT_EQ(family.mediaType.getValue(), E::MEDIA_TYPE_ENUM_CUSTOM);
    EXPECT_EQ(family.dynamicMediaType.getValue(), &c.paper); // found again by its job-ticket name
    EXPECT_EQ(family.mediaSize.getValue(), E::FORMAT_ID_ENUM_CUSTOM);
    // The pointers of the child mean nothing in this process; the preset carries names, and the
    // family's own objects are looked up from them.
    EXPECT_EQ(family.dynamicMediaSize.getValue(), &c.wide);
    EXPECT_EQ(family.mediaSource.getValue(), E::MEDIA_SOURCE_ENUM_ROLL_2);
    EXPECT_STREQ(setting.getMatchingPreset()->getName(), L"Wide paper");

    // A medium the printer no longer offers is applied as none.
    Catalogue other;
    MediaFamily without(AllOf<E::FORMAT_ID_ENUM>(82), { &other.film }, { &other.a4Roll, &other.wide });
    MediaPresetSetting second(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, AllMedia, &without,
        &user.mediaPresets());
    second.setPresetName(L"Wide paper");
    // A missing medium does not throw, unlike a size that cannot be set: apply goes on and leaves
    // none as the medium.
    second.apply(nullptr);
    EXPECT_EQ(without.dynamicMediaType.getValue(), nullptr);

    for (const wchar_t* name : { L"2", L"3", L"4", L"5" })
        setting.savePreset(name);
    EXPECT_THROW(setting.savePreset(L"6"), IPresetSetting<Id>::InvalidSaving);
}

TEST_F(MediaPresetTest, OlderRecordsAndStoredIdsOutsideTheAllowedValues)
{
    RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
    // size is the number in the old record and text the name it has to become. In the same way id
    // 1 becomes FROM_CATALOG and source 2 becomes ROLL_2.
    const struct {
        int size;
        const wchar_t* text;
    } rows[] = { { 8, L"B1_700" }, { 14, L"ANY" }, { 35, L"880_mm" }, { 46, L"USER_DEFINED" } };
    for (const auto& row : rows) {
        TaggedRegistryValue old(L"S" + std::to_wstring(row.size));
        old.SetInt(L"id", 1);
        old.SetInt(L"mediaType", 0);
        old.SetInt(L"mediaSize", row.size);
        old.SetInt(L"mediaSource", 2);
        store.SavePreset(0, old);
    }
    // The records must be converted before the config below loads them, since presets are now
    // stored by name and not by number.
    convertCustomPresets(store, L"3.0", L"2.90");
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 0);
    for (const auto& row : rows) {
        const auto& preset = dynamic_cast<const MediaPreset&>(*config.find(L"S" + std::to_wstring(row.size)));
        EXPECT_EQ(preset.getId(), E::MEDIA_PRESET_ENUM_FROM_CATALOG);
        EXPECT_STREQ(E::FORMAT_ID_ENUMToString(preset.getMediaSize()), row.text);
        EXPECT_EQ(preset.getMediaSource(), E::MEDIA_SOURCE_ENUM_ROLL_2);
        EXPECT_FALSE(preset.getDynamicMediaType());
    }

    // The stored id FROM_CATALOG is not allowed here: the family is still built.
    Catalogue c;
    MediaFamily family(c);
    // Together with the start type ANY these are the values of record S8, old size 8.
    family.mediaSize.setValue(E::FORMAT_ID_ENUM_B1_700);
    family.mediaSource.setValue(E::MEDIA_SOURCE_ENUM_ROLL_2);
    // In spite of its name the list also allows ANY_LOADED; what matters is that FROM_CATALOG is
    // missing.
    const std::vector<Id> onlyCustom { E::MEDIA_PRESET_ENUM_ANY_LOADED, E::MEDIA_PRESET_ENUM_CUSTOM };
    std::optional<MediaPresetSetting> setting;
    ASSERT_NO_THROW(setting.emplace(E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_PRESET_ENUM_CUSTOM, onlyCustom, &family, &config));
    EXPECT_EQ(setting->getValue(), E::MEDIA_PRESET_ENUM_CUSTOM);
    EXPECT_STREQ(setting->getPresetName(), L"S8"); // still found as the matching custom preset
}

TEST_F(MediaPresetTest, RestrictingTheAllowedValues)
{
    // When reports is false, the third argument of the call, 0, is taken out of the list; order is
    // kept and a repeated value appears once, so { 1, 1, 0, 3 } becomes { 1, 3 }.
    const struct {
        std::vector<int> values;
        bool reports;
        std::vector<int> expected;
    } rows[] = {
        { { 0, 1, 2, 3 }, true, { 0, 1, 2, 3 } },
        { { 0, 1, 2, 3 }, false, { 1, 2, 3 } },
        { { 1, 0 }, false, { 1 } },
        { { 1, 1, 0, 3 }, false, { 1, 3 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(restrictSupportedValues(row.values, row.reports, 0), row.expected);
}

TEST(FeederServesMediaPreset, TypeSizeNamesAndWidth)
{
    using T = E::MEDIA_TYPE_ENUM;
    using S = E::FORMAT_ID_ENUM;
    const T any = E::MEDIA_TYPE_ENUM_ANY;
    const T custom = E::MEDIA_TYPE_ENUM_CUSTOM;
    // A type that is neither ANY nor CUSTOM; a feeder of type ANY does not serve it.
    const T plain = static_cast<T>(2);
    const S customSize = E::FORMAT_ID_ENUM_CUSTOM;
    const std::optional<std::wstring> none;
    const std::wstring film = L"FILM_75";
    const std::wstring roll = L"ROLL_914";
    const struct {
        const char* what;
        T presetType;
        S presetSize;
        // When the feeder's type is CUSTOM, the preset's medium name decides and not its type: the
        // plain type with FILM_75 is served, the plain type without a name is not.
        std::optional<std::wstring> medium;
        // No name and an empty name differ: with the custom size, none is refused, while an empty
        // text is accepted even though the feeder holds ROLL_914.
        std::optional<std::wstring> sizeName;
        T feederType;
        S feederSize;
        // The width counts when a standard size meets a feeder with the custom size: A0 needs
        // 841000, and 610000 is refused. Rows that leave it at 0 are decided by names or formats.
        int feederWidth;
        bool serves;
    } cases[] = {
        { "same type and size", any, E::FORMAT_ID_ENUM_A0, none, none, any, E::FORMAT_ID_ENUM_A0, 0, true },
        { "another size", any, E::FORMAT_ID_ENUM_A1, none, none, any, E::FORMAT_ID_ENUM_A0, 0, false },
        { "feeder's medium by name", plain, E::FORMAT_ID_ENUM_A0, film, none, custom, E::FORMAT_ID_ENUM_A0, 0, true },
        { "no medium for a named feeder", plain, E::FORMAT_ID_ENUM_A0, none, none, custom, E::FORMAT_ID_ENUM_A0, 0,
            false },
        { "named medium, same name", custom, E::FORMAT_ID_ENUM_A0, film, none, custom, E::FORMAT_ID_ENUM_A0, 0, true },
        { "named medium, other name", custom, E::FORMAT_ID_ENUM_A0, std::wstring(L"PAPER_90"), none, custom,
            E::FORMAT_ID_ENUM_A0, 0, false },
        { "named size, same name", any, customSize, none, roll, any, customSize, 0, true },
        { "named size, other name", any, customSize, none, std::wstring(L"ROLL_610"), any, customSize, 0, false },
        { "custom size without description", any, customSize, none, none, any, customSize, 0, false },
        { "custom size, unnamed description", any, customSize, none, std::wstring(), any, customSize, 0, true },
        { "standard size on a roll of its width", any, E::FORMAT_ID_ENUM_A0, none, none, any, customSize, 841000,
            true },
        { "standard size on a narrower roll", any, E::FORMAT_ID_ENUM_A0, none, none, any, customSize, 610000, false },
        { "roll of its width, other type", plain, E::FORMAT_ID_ENUM_A0, none, none, any, customSize, 841000, false },
        { "roll of its width, named medium", custom, E::FORMAT_ID_ENUM_A0, film, none, custom, customSize, 841000,
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Feeder feeder(0, E::MEDIA_SOURCE_ENUM_ROLL_1);
        feeder.setMediaType(c.feederType);
        feeder.setMediaSize(c.feederSize);
        // The names are the same in every case, also for feeders whose type or size is not CUSTOM.
        // The first row is served without any name, so the names do not count there.
        feeder.setMediaQjtName(film);
        feeder.setMediaSizeQjtName(roll);
        feeder.setMediaSizeWidth(c.feederWidth);
        const MediaPreset preset(L"p", E::MEDIA_PRESET_ENUM_CUSTOM, c.presetType, c.presetSize,
            E::MEDIA_SOURCE_ENUM_ROLL_1, c.medium, c.sizeName);
        EXPECT_EQ(feederServesMediaPreset(feeder, preset), c.serves);
    }
}
