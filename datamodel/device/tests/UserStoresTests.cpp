// The Pivtray name history, the preset framework over a small test family, and the conversion
// of stored custom presets.
#include <gtest/gtest.h>

#include <thread>

#include "DeviceTestSupport.h"
#include "device/PivtrayConfig.h"
#include "device/Preset.h"
#include "device/PresetFormatConverter.h"
#include "device/PrinterConfig.h"
#include "dm/CEnumerations.h"
#include "registry/RegistryTimestampedList.h"

using namespace vexa;

namespace {

// Gives each test a QW7000 printer of its own. Its name in m_printer is the key under which every
// store in these tests is opened, so a second object built with the same name reads what the first
// one wrote.
class UserStoresTest : public devtest::DeviceTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base's preparation runs only
        // through this call, and AddModelPrinter comes after it.
        DeviceTest::SetUp();
        m_printer = AddModelPrinter(L"QW7000");
    }
    std::wstring m_printer;
};

} // namespace

TEST_F(UserStoresTest, PivtrayHistoryKeepsElevenNamesAndTheSettingInStep)
{
    PivtrayConfig config(m_printer.c_str(), nullptr);
    const std::wstring user = config.GetUserName();
    ASSERT_FALSE(user.empty());
    // With nothing stored yet the history is not empty: it consists of the user's own name.
    EXPECT_EQ(config.GetNames(), std::vector<std::wstring> { user });

    // "box-1" is asked for, but only the user's name is allowed at this point, so the setting
    // falls back to the user's name.
    PivtraySetting setting(L"box-1", user, config.GetNames());
    EXPECT_EQ(setting.getValue(), user); // not in the history yet
    // From here on the configuration pushes its list of names into this setting: the later AddName
    // calls change the setting's allowed values without touching it directly.
    config.SetSetting(&setting);
    for (int i = 1; i <= 10; ++i) {
        config.AddName(L"box-" + std::to_wstring(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // distinct time stamps
    }
    // The user's name and box-1 to box-10 make eleven, which is the limit. Adding a name already
    // listed neither grows the list nor duplicates the entry.
    config.AddName(L"box-3"); // already there
    EXPECT_EQ(config.GetNames().size(), 11u);
    // Selects the oldest added name on purpose, so that the next addition pushes out the very
    // value the setting holds.
    setting.setValue(L"box-1");

    // A twelfth name drops box-1, the oldest. The user's name keeps the front place although it
    // was there before all of them.
    config.AddName(L"box-11");
    ASSERT_EQ(config.GetNames().size(), 11u);
    EXPECT_EQ(config.GetNames().front(), user);
    EXPECT_EQ(config.GetNames().back(), L"box-11");
    EXPECT_EQ(std::count(config.GetNames().begin(), config.GetNames().end(), L"box-1"), 0);
    EXPECT_EQ(setting.getAllowedValues(), config.GetNames());
    EXPECT_EQ(setting.getValue(), user); // its name left the history

    PivtrayConfig reloaded(m_printer.c_str(), nullptr);
    EXPECT_EQ(reloaded.GetNames().size(), 11u);
    RegistryTimestampedList stored(m_printer.c_str(), nullptr, L"Pivtray");
    // Ten stored entries against eleven names after a reload: the user's name is put in front by
    // the configuration and takes no place in the stored list.
    EXPECT_EQ(stored.Count(), 10);
    // The configuration holds a plain pointer to the setting. Since the setting was declared later
    // it is destroyed first, so it is detached here before the pointer can dangle.
    config.SetSetting(nullptr);
}

namespace {

using JobId = dm::CEnumerations::JOB_PRESET_ENUM;
constexpr JobId SortBySet = dm::CEnumerations::JOB_PRESET_ENUM_SORT_BY_SET;
constexpr JobId SortByPage = dm::CEnumerations::JOB_PRESET_ENUM_SORT_BY_PAGE;
constexpr JobId Custom = dm::CEnumerations::JOB_PRESET_ENUM_CUSTOM;

// A family with one member value: collate.
class TestPreset : public Preset<JobId> {
public:
    TestPreset(std::wstring name, JobId id, bool collate) : Preset<JobId>(std::move(name), id), collate(collate) { }
    // Writes the id as its enumeration text, the same form the record reader turns back into an
    // id. The page order is a fixed text, as this family has no member for it and the reader does
    // not ask for it.
    void save(RegistryCustomPresetsService& store) override
    {
        TaggedRegistryValue record(getName());
        record.SetString(L"id", dm::CEnumerations::JOB_PRESET_ENUMToString(getId()));
        record.SetBool(L"collate", collate ? 1 : 0);
        record.SetString(L"pageOrder", L"FRONT_TO_BACK");
        // Family 2 is also the number the tests hand to PresetConfig; with a different one here, a
        // reloaded configuration would not find the saved presets.
        store.SavePreset(2, record);
    }
    // A record holding only the name is enough to delete: the stored values need not be known.
    void remove(RegistryCustomPresetsService& store) override { store.DeletePreset(2, TaggedRegistryValue(getName())); }
    // Counts the calls, so a test can tell which presets an availability update reached and how
    // often.
    void refresh(DeviceConfig&) override { ++refreshed; }
    bool collate { false };
    int refreshed { 0 };
};

// Three presets under two ids. The third repeats SortBySet with collate off; if it replaced the
// first, a setting with collate on would no longer match SortBySet.
class TestPool : public PresetPool<JobId> {
public:
    TestPool()
    {
        add(std::make_unique<TestPreset>(L"By set", SortBySet, true));
        add(std::make_unique<TestPreset>(L"By page", SortByPage, false));
        add(std::make_unique<TestPreset>(L"Duplicate", SortBySet, false)); // the first stays
    }
};

// Built on the first call and then shared by all tests of the process, so nothing may change a
// preset taken from it.
const TestPool& Pool()
{
    static const TestPool pool;
    return pool;
}

// Stands for a preset selection over one live value: a preset matches when its collate equals the
// caller's flag at that moment. With the flag true, "By set" matches and "By page" does not.
class TestPresetSetting : public PresetSetting<JobId> {
public:
    TestPresetSetting(std::vector<JobId> allowed, PresetConfig<JobId>* config, bool& collate)
        : PresetSetting<JobId>(L"", Custom, Custom, allowed, config), m_collate(collate)
    {
        // Has to run here and not in the base constructor: only now is m_collate bound and do
        // virtual calls reach the match functions of this class.
        synchronize(Custom);
    }
    // Nothing is ever unavailable, so the outcome of a match depends only on the allowed ids and
    // the collate flag.
    bool isPresetAvailable(JobId, bool) override { return true; }
    bool isCustomPresetAvailable(const std::wstring&, bool) override { return true; }

protected:
    IPreset<JobId>* matchPoolPreset(JobId id) override
    {
        // Custom stands for the user's own presets and has no pool entry, so the lookup is
        // skipped.
        if (id == Custom)
            return nullptr;
        try {
            auto* preset = dynamic_cast<TestPreset*>(Pool().find(id));
            return preset && preset->collate == m_collate ? preset : nullptr;
        } catch (const PresetPool<JobId>::PresetNotFound&) {
            // The pool reports an unknown id by throwing; for matching that simply means no match.
            return nullptr;
        }
    }
    IPreset<JobId>* matchCustomPreset(const std::wstring& name) override
    {
        // Unlike the pool lookup, an unknown name is not caught here: PresetNotFound from the
        // configuration goes on to the caller.
        auto* preset = dynamic_cast<TestPreset*>(getConfig()->find(name));
        return preset && preset->collate == m_collate ? preset : nullptr;
    }
    std::unique_ptr<Preset<JobId>> createPreset(const std::wstring& name) override
    {
        // Copies the flag's present value, so the preset keeps it when the caller's variable
        // changes later.
        return std::make_unique<TestPreset>(name, Custom, m_collate);
    }
    void updatePreset(Preset<JobId>& preset) override { static_cast<TestPreset&>(preset).collate = m_collate; }

private:
    // A reference to the caller's variable: it must outlive the setting, and a change to it counts
    // from the next match on without any notice to the setting.
    bool& m_collate;
};

// The reader is a static member shared by all job preset configurations. It must be set before one
// is constructed, because the constructor already loads the stored records through it.
void InstallReader()
{
    PresetConfig<JobId>::recordReader = [](const TaggedRegistryValue& record) -> std::unique_ptr<Preset<JobId>> {
        wchar_t id[260];
        std::uint8_t collate = 0;
        record.GetString(L"id", id, 260);
        record.GetBool(L"collate", collate);
        return std::make_unique<TestPreset>(record.GetName(), dm::CEnumerations::JOB_PRESET_ENUMFromString(id),
            collate != 0);
    };
}

} // namespace

// Checks the order of preference: an allowed built-in preset first, then a custom one, and Custom
// with no name when neither matches.
TEST_F(UserStoresTest, MatchingPrefersAllowedBuiltInPresets)
{
    InstallReader();
    PresetConfig<JobId> config(m_printer.c_str(), nullptr, 2);
    bool collate = true;
    {
        TestPresetSetting setting({ SortBySet, SortByPage, Custom }, &config, collate);
        EXPECT_EQ(setting.getValue(), SortBySet);
        // The preset goes into config, which outlives this setting, so the next block still finds
        // it.
        setting.savePreset(L"mine"); // equal to a built-in one
        EXPECT_EQ(setting.getMatchingPreset()->getId(), SortBySet);
    }
    {
        // The built-in one is not allowed here: the custom preset wins.
        TestPresetSetting setting({ SortByPage, Custom }, &config, collate);
        EXPECT_EQ(std::wstring(setting.getMatchingPreset()->getName()), L"mine");
        EXPECT_EQ(std::wstring(setting.getPresetName()), L"mine");
    }
    // "mine" was saved with collate on, so turning the flag off leaves the last setting with no
    // match at all.
    collate = false;
    TestPresetSetting none({ Custom }, &config, collate);
    EXPECT_EQ(none.getValue(), Custom);
    EXPECT_EQ(std::wstring(none.getPresetName()), L"");
    EXPECT_THROW(none.getMatchingPreset(), IPreset<JobId>::NoPresetIsMatching);
}

TEST_F(UserStoresTest, FiveCustomPresetsAtMostAndThemStoredPerUser)
{
    InstallReader();
    bool collate = false;
    {
        PresetConfig<JobId> config(m_printer.c_str(), nullptr, 2);
        TestPresetSetting setting({ Custom }, &config, collate);
        EXPECT_THROW(setting.savePreset(L""), IPresetSetting<JobId>::InvalidSaving);
        // Saved in reverse alphabetical order, so the later check can tell order of saving from
        // sorting by name.
        for (const wchar_t* name : { L"e", L"d", L"c", L"b", L"a" })
            setting.savePreset(name);
        EXPECT_TRUE(setting.isCustomPresetLimitReached());
        EXPECT_THROW(setting.savePreset(L"f"), IPresetSetting<JobId>::InvalidSaving);
        // With five presets present even an existing name is refused; re-saving "d" below works
        // because a deletion has brought the count to four.
        EXPECT_THROW(setting.savePreset(L"a"), IPresetSetting<JobId>::InvalidSaving);
        // Names are compared with case: "a" exists, "A" does not.
        EXPECT_THROW(setting.getCustomPreset(L"A"), IPresetSetting<JobId>::InvalidCustomPreset);
        // This exception comes from the configuration, not from the setting's own set of errors.
        EXPECT_THROW(setting.deletePreset(L"zz"), PresetConfig<JobId>::PresetNotFound);
        // Selects the preset about to be deleted, to see what the selection falls back to. All of
        // them hold collate off, so each remaining one would match and the first is taken.
        setting.setPresetName(L"c");
        setting.deletePreset(L"c");
        EXPECT_EQ(setting.getCustomPresetNames(), (std::list<std::wstring> { L"e", L"d", L"b", L"a" }));
        // The selected one is gone: the first custom preset that matches takes its place.
        EXPECT_EQ(std::wstring(setting.getPresetName()), L"e");
        collate = true;
        setting.savePreset(L"d"); // re-saving keeps its place
        EXPECT_EQ(setting.getCustomPresetNames().front(), L"e");
        EXPECT_TRUE(dynamic_cast<TestPreset*>(setting.getCustomPreset(L"d"))->collate);
    }
    // The first configuration is gone by now, so this one shows what reached the store: five
    // saved, one deleted, and "d" rewritten instead of stored twice.
    PresetConfig<JobId> reloaded(m_printer.c_str(), nullptr, 2);
    EXPECT_EQ(reloaded.size(), 4u);
    EXPECT_TRUE(dynamic_cast<TestPreset*>(reloaded.find(L"d"))->collate);
    EXPECT_FALSE(reloaded.contains(L"c"));
}

// The configuration's own operations: the load through the record reader, adding under a name,
// taking out, deleting from the store, and the availability update of every listed preset.
TEST_F(UserStoresTest, ConfigurationAddsRemovesAndUpdatesItsPresets)
{
    InstallReader();
    PrinterConfig printer(m_printer.c_str(), nullptr, false, false, false);
    PresetConfig<JobId> config(m_printer.c_str(), nullptr, 2);
    EXPECT_EQ(config.size(), 0u);
    TaggedRegistryValue record(L"stored");
    record.SetString(L"id", L"CUSTOM");
    record.SetBool(L"collate", 1);
    // CreatePreset only turns a record into a preset; "stored" does not appear among the names
    // checked below.
    EXPECT_TRUE(dynamic_cast<TestPreset&>(*config.CreatePreset(record)).collate);
    EXPECT_THROW(config.CreatePreset(TaggedRegistryValue(L"no fields")), RegistryOperationFailure);
    // save lists the preset and writes it to the store, whereas add only lists it. That is why the
    // reload further down finds "b" alone.
    config.save(std::make_unique<TestPreset>(L"b", Custom, true));
    auto* first = config.add(std::make_unique<TestPreset>(L"a", Custom, false));
    auto* second = config.add(std::make_unique<TestPreset>(L"a", Custom, true)); // replaces, keeps its place
    EXPECT_EQ(config.names(), (std::list<std::wstring> { L"b", L"a" }));
    EXPECT_EQ(config.find(L"a"), second);
    // The load's entry does the same.
    auto* loaded = config.AddPreset(std::make_unique<TestPreset>(L"c", Custom, false));
    EXPECT_EQ(config.find(L"c"), loaded);
    EXPECT_EQ(config.names(), (std::list<std::wstring> { L"b", L"a", L"c" }));
    // erase hands ownership back, and the temporary dies at the end of this statement, so loaded
    // must not be used afterwards.
    EXPECT_EQ(config.erase(*loaded).get(), loaded); // nothing was stored for it
    // Only quiets the unused-variable warning; the preset behind first has been replaced and must
    // not be dereferenced.
    static_cast<void>(first);

    config.UpdateAvailability(printer.deviceConfig());
    EXPECT_EQ(dynamic_cast<TestPreset*>(config.find(L"a"))->refreshed, 1);
    EXPECT_EQ(dynamic_cast<TestPreset*>(config.find(L"b"))->refreshed, 1);

    // Holding the result keeps the object alive, so it can be passed to erase a second time. That
    // call returns null, while find and deletePreset throw for a preset no longer listed.
    const std::unique_ptr<Preset<JobId>> taken = config.erase(*second);
    EXPECT_EQ(taken.get(), second);
    EXPECT_EQ(config.names(), std::list<std::wstring> { L"b" });
    EXPECT_EQ(config.erase(*taken), nullptr);
    EXPECT_THROW(config.find(L"a"), PresetConfig<JobId>::PresetNotFound);
    EXPECT_THROW(config.deletePreset(L"a"), PresetConfig<JobId>::PresetNotFound);

    PresetConfig<JobId> reloaded(m_printer.c_str(), nullptr, 2);
    EXPECT_EQ(reloaded.names(), std::list<std::wstring> { L"b" });
    reloaded.deletePreset(L"b");
    // Loads again to prove that the record left the store and not just the list in memory.
    reloaded.LoadPresets();
    EXPECT_EQ(reloaded.size(), 0u);

    // The user's media presets are the ones the update reaches.
    using MediaId = dm::CEnumerations::MEDIA_PRESET_ENUM;
    // A counter for refresh calls in the media family; saving and removing do nothing, as this
    // preset is only added to the list.
    struct MediaTestPreset : Preset<MediaId> {
        MediaTestPreset() : Preset<MediaId>(L"m", dm::CEnumerations::MEDIA_PRESET_ENUM_CUSTOM) { }
        void save(RegistryCustomPresetsService&) override { }
        void remove(RegistryCustomPresetsService&) override { }
        void refresh(DeviceConfig&) override { ++refreshed; }
        int refreshed { 0 };
    };
    PresetConfigs configs(m_printer.c_str(), nullptr);
    EXPECT_EQ(configs.media.family(), 0);
    EXPECT_EQ(configs.finishing.family(), 4);
    auto* media = static_cast<MediaTestPreset*>(configs.media.add(std::make_unique<MediaTestPreset>()));
    auto* job = static_cast<TestPreset*>(configs.job.add(std::make_unique<TestPreset>(L"j", Custom, false)));
    configs.UpdateMediaPresets(printer.deviceConfig());
    EXPECT_EQ(media->refreshed, 1);
    // The job preset sits in the same PresetConfigs, so its zero shows that the update stops at
    // the media family.
    EXPECT_EQ(job->refreshed, 0);
}

TEST_F(UserStoresTest, ConversionRewritesOldRecordsOnceAndLosesNothing)
{
    RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
    TaggedRegistryValue old(L"old");
    // The old form keeps enumerations as integers: id 1 becomes SORT_BY_PAGE and pageOrder 1
    // becomes BACK_TO_FRONT. The boolean has the same form in both.
    old.SetInt(L"id", 1);
    old.SetBool(L"collate", 1);
    old.SetInt(L"pageOrder", 1);
    store.SavePreset(2, old);
    TaggedRegistryValue current(L"current");
    // Already in the text form, so the conversion must recognise it and leave it alone.
    current.SetString(L"id", L"CUSTOM");
    current.SetBool(L"collate", 0);
    current.SetString(L"pageOrder", L"FRONT_TO_BACK");
    store.SavePreset(2, current);
    TaggedRegistryValue partial(L"partial");
    // The other two fields are missing, so this record cannot be converted as a whole and has to
    // stay as it is.
    partial.SetInt(L"id", 0);
    store.SavePreset(2, partial);
    TaggedRegistryValue outOfRange(L"range");
    // No enumeration value belongs to 77. The valid pageOrder next to it must not be converted
    // either: a record changes completely or not at all.
    outOfRange.SetInt(L"id", 77);
    outOfRange.SetBool(L"collate", 0);
    outOfRange.SetInt(L"pageOrder", 0);
    store.SavePreset(2, outOfRange);

    // Reads the store anew on each call and maps each name to its packed text, so two snapshots
    // can be compared as a whole.
    auto stored = [&] {
        std::map<std::wstring, std::wstring> texts;
        for (const auto& record : store.LoadPresets(2))
            texts[record->GetName()] = record->GetPackedText();
        return texts;
    };
    const auto before = stored();
    // The trailing space alone makes the version differ, and then no record may be touched.
    convertCustomPresets(store, L"3.00", L"2.90 "); // not exactly "2.90"
    EXPECT_EQ(stored(), before);
    convertCustomPresets(store, L"3.00", L"2.90");
    auto after = stored();
    EXPECT_EQ(after[L"old"], L"<id>SORT_BY_PAGE</id><collate>1</collate><pageOrder>BACK_TO_FRONT</pageOrder>");
    EXPECT_EQ(after[L"current"], before.at(L"current"));
    EXPECT_EQ(after[L"partial"], before.at(L"partial"));
    EXPECT_EQ(after[L"range"], before.at(L"range"));
    // A second run finds "old" in text form and the two unconvertible records unchanged, so the
    // result stays the same.
    convertCustomPresets(store, L"3.00", L"2.90");
    EXPECT_EQ(stored(), after);
}
