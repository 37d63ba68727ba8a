/*
 * Takes text settings through sequences of calls and compares all four of their texts, computed,
 * value, previous and default, after the steps. A recorder attached as observer logs the
 * notifications, so a silent change can be told from an announced one. The order of the calls
 * matters, because each expectation builds on the state left by the calls before it.
 */
#include <gtest/gtest.h>
#include <string>

#include "Recorder.h"
#include "settings/StampSettings.h"
#include "settings/TextSetting.h"

using namespace settings_test;

namespace {

struct Texts {
    std::wstring computed, value, previous, defaultValue;
    bool operator==(const Texts&) const = default;
};

// Copies the texts into strings of its own, so a snapshot does not depend on pointers that a later
// call may replace.
Texts Of(const vexa::ISetting<const wchar_t*>& s)
{
    return { s.getComputedValue(), s.getValue(), s.getPreviousValue(), s.getDefaultValue() };
}

} // namespace

TEST(TextSetting, FollowsItsOwnRules)
{
    vexa::LoggedUser s(L"A", L"D");
    Events events;
    Recorder<const wchar_t*> o(events, "o");
    s.addObserver(&o);
    // A null observer must not disturb later notifications.
    s.addObserver(nullptr);
    EXPECT_EQ(Of(s), (Texts { L"A", L"A", L"", L"D" }));

    s.setValue(L"A"); // the current value: nothing, the previous value stays empty
    s.setValue(nullptr);
    EXPECT_EQ(Of(s), (Texts { L"A", L"A", L"", L"D" }));

    s.setValue(L"B");
    EXPECT_EQ(Of(s), (Texts { L"B", L"B", L"A", L"D" }));
    s.restorePrevious();
    EXPECT_EQ(Of(s), (Texts { L"A", L"A", L"A", L"D" }));
    s.restorePrevious(); // value equals previous: nothing
    EXPECT_EQ(events, (Events { "o:B", "o:restore" }));

    // The computed value changes alone and silently; setting the value's own text then
    // brings the computed value back and notifies.
    s.setComputedValue(L"C");
    s.setComputedValue(nullptr);
    EXPECT_EQ(Of(s), (Texts { L"C", L"A", L"A", L"D" }));
    s.setValue(L"A");
    EXPECT_EQ(Of(s), (Texts { L"A", L"A", L"A", L"D" }));
    EXPECT_EQ(events, (Events { "o:B", "o:restore", "o:A" }));

    // Null leaves these two texts as they are; neither becomes empty.
    s.setPreviousValue(nullptr);
    s.setDefaultValue(nullptr);
    EXPECT_EQ(Of(s), (Texts { L"A", L"A", L"A", L"D" }));
    s.resetToDefault();
    EXPECT_EQ(Of(s), (Texts { L"D", L"D", L"A", L"D" }));
    events.clear();
    s.resetToDefault(); // already at the default
    EXPECT_TRUE(events.empty());
}

TEST(TextSetting, SettingItsOwnTextIsSafe)
{
    vexa::Setting<const wchar_t*> s(L"first", L"");
    s.setValue(L"second");
    // The two texts swap places here, so the argument has to be copied before either string is
    // overwritten.
    s.setValue(s.getPreviousValue()); // a pointer into the setting's own strings
    EXPECT_STREQ(s.getValue(), L"first");
    EXPECT_STREQ(s.getPreviousValue(), L"second");
}

TEST(TextSetting, NullTextsRefusedAtConstruction)
{
    EXPECT_THROW(vexa::LoggedUser(nullptr, L""), vexa::SettingConstructionFailure);
    EXPECT_THROW(vexa::LoggedUser(L"", nullptr), vexa::SettingConstructionFailure);
    // Catching the general ConstructionFailure is enough to handle a refused setting.
    try {
        vexa::StampText(L"x", nullptr);
        FAIL();
    } catch (const vexa::ConstructionFailure& e) {
        EXPECT_STREQ(e.what(), "setting construction failure");
    }
}

TEST(StampText, AnyTextAndEmptyDefault)
{
    vexa::StampText s(L"DRAFT", L"");
    // 300 characters must come back uncut.
    const std::wstring longText(300, L'x');
    s.setValue(longText.c_str());
    EXPECT_EQ(std::wstring(s.getValue()), longText);
    s.setValue(L"");
    EXPECT_STREQ(s.getValue(), L"");
    s.setValue(L"DRAFT");
    s.resetToDefault();
    EXPECT_STREQ(s.getValue(), L"");
}
