// The data model's logger access and the construction of boolean settings.
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "AccountingTestSupport.h"
#include "foundation/LogClient.h"
#include "settings/DiscreteSetting.h"

using namespace acctest;

TEST(DataModelLogger, OneClientForEveryCallerAndThread)
{
    LogClient* first = vexa::GetLogger();
    ASSERT_NE(first, nullptr);
    LogClient* other = nullptr;
    // The thread is joined within the same statement, so other has been written before it is
    // compared and the captured reference cannot outlive it.
    std::thread([&] { other = vexa::GetLogger(); }).join();
    EXPECT_EQ(other, first);
    EXPECT_EQ(vexa::GetLogger(), first);
    // Run as itself, the program has no logging library beside it: every call returns quietly.
    EXPECT_FALSE(first->IsBound());
    LogClient::Log(first, L"AccountingConfig", L"lost", 2);
}

TEST(DataModelLogger, LevelsThatReachTheLog)
{
    if (!IsChildRun()) {
        // The parent run starts this test again by its full name and compares the lines logged by
        // that child, so the string must follow any renaming of the suite or test.
        EXPECT_EQ(ChildLogLines("DataModelLogger.LevelsThatReachTheLog"),
            (std::vector<std::string> { " <AccountingConfig> level 1", " <AccountingConfig> level 2",
                " <AccountingConfig> level 3", " <DataModel> number -7" }));
        return;
    }
    // Only levels 1, 2 and 3 leave a line; 0, 4 and -1 are dropped. The level is also passed as
    // the number, so each line shows which call it came from.
    for (int level : { 0, 1, 2, 3, 4, -1 })
        LogClient::LogWithNumber(vexa::GetLogger(), L"AccountingConfig", L"level ", level, level);
    // Here number and level differ: -7 is only text, and level 2 lets the line through.
    LogClient::LogWithNumber(vexa::GetLogger(), L"DataModel", L"number ", -7, 2);
}

// An allowed initial value stays. Otherwise an allowed default replaces it in value, computed and
// previous alike: initial false, default true and only true allowed give true throughout. If
// neither is allowed, the initial value stays.
TEST(BooleanSetting, ConstructionSettlesTheStartingValue)
{
    struct Values {
        bool value, computed, previous, defaultValue;
        // The defaulted comparison covers all four members, so one EXPECT_EQ checks the whole
        // state.
        bool operator==(const Values&) const = default;
    };
    struct Row {
        const char* name;
        std::vector<bool> allowed;
        bool initial;
        bool defaultValue;
        Values after;
    } rows[] = {
        { "both allowed", { false, true }, true, false, { true, true, true, false } },
        { "the default takes over", { true }, false, true, { true, true, true, true } },
        { "neither allowed", { true }, false, false, { false, false, false, false } },
        { "nothing allowed", {}, true, false, { true, true, true, false } },
        { "a default that is not allowed stays", { true }, true, false, { true, true, true, false } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<bool> source = r.allowed;
        vexa::DiscreteSetting<bool> setting(r.initial, r.defaultValue, source.cbegin(), source.cend());
        const Values got { setting.getValue(), setting.getComputedValue(), setting.getPreviousValue(),
            setting.getDefaultValue() };
        EXPECT_EQ(got, r.after);
        EXPECT_EQ(setting.getAllowedValues(), r.allowed);
        source.clear(); // the list is the setting's own copy
        EXPECT_EQ(setting.getAllowedValues(), r.allowed);
    }

    const std::vector<bool> none;
    vexa::DiscreteSetting<bool> empty(true, false, none.cbegin(), none.cend());
    // Construction accepts an empty list, but later changes do not: even true, the value already
    // held, is refused.
    EXPECT_THROW(empty.setValue(true), vexa::InvalidValue);
    EXPECT_THROW(empty.setComputedValue(false), vexa::InvalidValue);
    const std::vector<bool> onlyTrue { true };
    vexa::DiscreteSetting<bool> strict(true, false, onlyTrue.cbegin(), onlyTrue.cend());
    // Resetting is checked like any other change: the default false is not in the list, so it
    // throws although construction accepted that default.
    EXPECT_THROW(strict.resetToDefault(), vexa::InvalidValue);
    // Duplicates in the list are kept, not merged.
    const std::vector<bool> twice { true, true };
    vexa::DiscreteSetting<bool> repeated(true, true, twice.cbegin(), twice.cend());
    EXPECT_EQ(repeated.getAllowedValues().size(), 2u);
    // One setting, reached through each of its interfaces.
    vexa::ISetting<bool>& asSetting = repeated;
    vexa::IDiscreteSetting<bool>& asDiscrete = repeated;
    // Comparing addresses shows that both paths reach the same list and not two equal copies.
    EXPECT_EQ(&asDiscrete.getAllowedValues(), &repeated.getAllowedValues());
    EXPECT_TRUE(asSetting.getValue());
}

TEST(BooleanSetting, OnlyANeitherAllowedStartIsLogged)
{
    if (!IsChildRun()) {
        EXPECT_EQ(ChildLogLines("BooleanSetting.OnlyANeitherAllowedStartIsLogged"),
            (std::vector<std::string> { " <DataModel> An invalid value has been set.1" }));
        return;
    }
    const std::vector<bool> both { false, true };
    const std::vector<bool> onlyTrue { true };
    // Constructing the settings is the whole test. The first start is allowed and the second is
    // replaced by its allowed default, both without a log line; the third has false for both where
    // only true is allowed, and logs the one expected line.
    vexa::DiscreteSetting<bool> a(true, false, both.cbegin(), both.cend());
    vexa::DiscreteSetting<bool> b(false, true, onlyTrue.cbegin(), onlyTrue.cend());
    vexa::DiscreteSetting<bool> c(false, false, onlyTrue.cbegin(), onlyTrue.cend());
}
