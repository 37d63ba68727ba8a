// The job presets: built-in pool, apply and match, stored records across processes, the limit,
// and a stored id that the printer does not allow.
#include "PresetTestSupport.h"

#include "device/UserConfig.h"

using namespace vexa;
using namespace presettest;

namespace {

using Id = E::JOB_PRESET_ENUM;
const std::vector<Id> AllJob = AllOf<Id>(4);

// The class name is the suite name in the texts given to RunChild and ChildLogLines, so renaming
// it means changing those texts as well.
class JobPresetTest : public PresetTest {
};

} // namespace

TEST_F(JobPresetTest, ApplyingEachBuiltInSetsItsValuesAndMatchesItAlone)
{
    const struct {
        Id id;
        bool collate;
    } rows[] = { { E::JOB_PRESET_ENUM_SORT_BY_SET, true }, { E::JOB_PRESET_ENUM_SORT_BY_PAGE, false } };
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 2);
    for (const auto& row : rows) {
        JobFamily family;
        // Both values start opposite to the preset's, so no built-in matches at first and apply
        // has to write each of them: for SORT_BY_SET the family goes from collate off, back to
        // front, to collate on, front to back.
        family.collate.setValue(!row.collate);
        family.pageOrder.setValue(E::PAGEORDER_ENUM_BACK_TO_FRONT);
        JobPresetSetting setting(E::JOB_PRESET_ENUM_CUSTOM, E::JOB_PRESET_ENUM_CUSTOM, AllJob, &family, &config);
        EXPECT_EQ(setting.getValue(), E::JOB_PRESET_ENUM_CUSTOM);
        setting.setValue(row.id);
        setting.apply(nullptr);
        EXPECT_EQ(family.collate.getValue(), row.collate) << row.id;
        EXPECT_EQ(family.pageOrder.getValue(), E::PAGEORDER_ENUM_FRONT_TO_BACK) << row.id;
        EXPECT_EQ(setting.getMatchingPreset()->getId(), row.id);
    }
    // IKV_DEFAULT has no preset: applying it changes nothing and says so.
    JobFamily family;
    family.pageOrder.setValue(E::PAGEORDER_ENUM_BACK_TO_FRONT);
    JobPresetSetting setting(E::JOB_PRESET_ENUM_CUSTOM, E::JOB_PRESET_ENUM_CUSTOM, AllJob, &family, &config);
    setting.setValue(E::JOB_PRESET_ENUM_IKV_DEFAULT);
    EXPECT_THROW(setting.apply(nullptr), PresetPool<Id>::PresetNotFound);
    EXPECT_EQ(family.pageOrder.getValue(), E::PAGEORDER_ENUM_BACK_TO_FRONT);
}

TEST_F(JobPresetTest, ConstructionFollowsTheCurrentValuesAndTheAllowedOnes)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 2);
    JobFamily family; // collate on, front to back
    // The two SORT_BY_PAGE arguments lose against the family: the constructor looks for the preset
    // that matches the current values, here SORT_BY_SET.
    JobPresetSetting set(E::JOB_PRESET_ENUM_SORT_BY_PAGE, E::JOB_PRESET_ENUM_SORT_BY_PAGE, AllJob, &family, &config);
    EXPECT_EQ(set.getValue(), E::JOB_PRESET_ENUM_SORT_BY_SET);
    // The matching preset SORT_BY_SET is missing from this list, so the constructor settles on
    // CUSTOM. The name stays empty because no stored preset matches.
    const std::vector<Id> noSortBySet { E::JOB_PRESET_ENUM_SORT_BY_PAGE, E::JOB_PRESET_ENUM_CUSTOM };
    JobPresetSetting none(E::JOB_PRESET_ENUM_SORT_BY_PAGE, E::JOB_PRESET_ENUM_SORT_BY_PAGE, noSortBySet, &family, &config);
    EXPECT_EQ(none.getValue(), E::JOB_PRESET_ENUM_CUSTOM);
    EXPECT_STREQ(none.getPresetName(), L"");
}

TEST_F(JobPresetTest, ChildSavesACustomPreset)
{
    // An ordinary run must not save the preset here; the test below starts this one through
    // RunChild.
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process only";
    UserConfig user(m_printer.c_str(), nullptr);
    JobFamily family;
    // Neither built-in has collate off with back to front, so the values that the parent reads
    // back can only come from this record.
    family.collate.setValue(false);
    family.pageOrder.setValue(E::PAGEORDER_ENUM_BACK_TO_FRONT);
    JobPresetSetting setting(E::JOB_PRESET_ENUM_CUSTOM, E::JOB_PRESET_ENUM_CUSTOM, AllJob, &family, &user.jobPresets());
    setting.savePreset(L"Reverse");
}

TEST_F(JobPresetTest, CustomPresetSavedByAnotherProcessIsListedAndApplied)
{
    // The child has to finish before UserConfig is built, so that the record is in the store when
    // the config loads its presets.
    ASSERT_EQ(RunChild("JobPresetTest.ChildSavesACustomPreset"), 0);
    UserConfig user(m_printer.c_str(), nullptr);
    JobFamily family;
    JobPresetSetting setting(E::JOB_PRESET_ENUM_SORT_BY_SET, E::JOB_PRESET_ENUM_SORT_BY_SET, AllJob, &family, &user.jobPresets());
    EXPECT_EQ(setting.getCustomPresetNames(), (std::list<std::wstring> { L"Reverse" }));
    EXPECT_EQ(setting.getCustomPreset(L"Reverse")->getId(), E::JOB_PRESET_ENUM_CUSTOM);
    // The family's start values match SORT_BY_SET, so the setting begins on that built-in. CUSTOM
    // and the name together then pick the stored record.
    setting.setValue(E::JOB_PRESET_ENUM_CUSTOM);
    setting.setPresetName(L"Reverse");
    setting.apply(nullptr);
    EXPECT_FALSE(family.collate.getValue());
    EXPECT_EQ(family.pageOrder.getValue(), E::PAGEORDER_ENUM_BACK_TO_FRONT);
    EXPECT_STREQ(setting.getMatchingPreset()->getName(), L"Reverse");
}

TEST_F(JobPresetTest, FiveCustomPresetsAtMost)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 2);
    JobFamily family;
    JobPresetSetting setting(E::JOB_PRESET_ENUM_CUSTOM, E::JOB_PRESET_ENUM_CUSTOM, AllJob, &family, &config);
    // The five presets hold the same values and differ by name alone, so equal values are no
    // reason to refuse a save.
    for (const wchar_t* name : { L"1", L"2", L"3", L"4", L"5" })
        setting.savePreset(name);
    EXPECT_THROW(setting.savePreset(L"6"), IPresetSetting<Id>::InvalidSaving);
    // A second config for the same printer reads the store afresh: five records mean that the
    // saves got there and the refused one left nothing.
    PresetConfig<Id> reloaded(m_printer.c_str(), nullptr, 2);
    EXPECT_EQ(reloaded.size(), 5u);
}

// The child run logs what the parent checks: one line for the refused stored id.
TEST_F(JobPresetTest, StoredIdOutsideTheAllowedValuesFallsBackInsteadOfFailing)
{
    // The parent stores the record, then starts this same test as a child, which skips the block
    // and so does not start another. The code after the block runs in both processes.
    if (!IsChild()) {
        RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
        TaggedRegistryValue record(L"Odd");
        record.SetString(L"id", L"IKV_DEFAULT");
        record.SetBool(L"collate", 0);
        record.SetString(L"pageOrder", L"BACK_TO_FRONT");
        store.SavePreset(2, record);
        EXPECT_EQ(ChildLogLines("JobPresetTest.StoredIdOutsideTheAllowedValuesFallsBackInsteadOfFailing"),
            (std::vector<std::string> {
                " <DataModel> JobPresetSetting: the matching preset's id is not allowed; the preset falls back." }));
    }
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 2);
    ASSERT_TRUE(config.contains(L"Odd"));
    JobFamily family;
    // These are the values of the record, so Odd matches while its id IKV_DEFAULT is missing from
    // the allowed list.
    family.collate.setValue(false);
    family.pageOrder.setValue(E::PAGEORDER_ENUM_BACK_TO_FRONT);
    const std::vector<Id> allowed { E::JOB_PRESET_ENUM_SORT_BY_SET, E::JOB_PRESET_ENUM_SORT_BY_PAGE,
        E::JOB_PRESET_ENUM_CUSTOM };
    std::optional<JobPresetSetting> setting;
    ASSERT_NO_THROW(setting.emplace(E::JOB_PRESET_ENUM_SORT_BY_SET, E::JOB_PRESET_ENUM_SORT_BY_SET, allowed, &family, &config));
    EXPECT_EQ(setting->getValue(), E::JOB_PRESET_ENUM_CUSTOM);
}

TEST_F(JobPresetTest, UnreadableRecordsAreSkipped)
{
    {
        RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
        TaggedRegistryValue numeric(L"Old");
        // The id and the page order are numbers here, where the loader expects names such as
        // CUSTOM and BACK_TO_FRONT.
        numeric.SetInt(L"id", 3);
        numeric.SetBool(L"collate", 1);
        numeric.SetInt(L"pageOrder", 1);
        store.SavePreset(2, numeric);
        TaggedRegistryValue good(L"Good");
        good.SetString(L"id", L"CUSTOM");
        good.SetBool(L"collate", 1);
        good.SetString(L"pageOrder", L"BACK_TO_FRONT");
        store.SavePreset(2, good);
    }
    installPresetFamilies();
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 2);
    // The record that cannot be read drops out without an exception and does not stop the other
    // one from loading.
    EXPECT_EQ(config.names(), (std::list<std::wstring> { L"Good" }));
    const auto& good = dynamic_cast<const JobPreset&>(*config.find(L"Good"));
    EXPECT_TRUE(good.getCollate());
    EXPECT_EQ(good.getPageOrder(), E::PAGEORDER_ENUM_BACK_TO_FRONT);
}
