// The edit-box callbacks: what a typed text does to the kept value and text, to the edit box and
// to the window that listens.
#include <gtest/gtest.h>

#include "CallbackTestSupport.h"
#include "callbacks/EditBoxCallbacks.h"
#include "windows/HandlingPresenter.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using callback_test::LogRecorder;
using callback_test::RecordingWidget;

struct CountingListener : HandlingPresenter {
    void Handle() override { ++calls; }
    int calls { 0 };
};

constexpr const wchar_t* kFloat = L"MorvuiFloatEditBoxCallback";
constexpr const wchar_t* kInteger = L"MorvuiIntegerEditBoxCallback";
constexpr const wchar_t* kNotFloat = L"Field value is not a float";
constexpr const wchar_t* kNotInteger = L"Field value is not an integer";
constexpr const wchar_t* kRange = L"Value not in range";

// One typed text into a float box of 0..100, initial 10, two decimals, whose box showed "10".
struct FloatRow {
    const wchar_t* typed;
    int result;
    float value;
    const wchar_t* text;    // kept text
    const wchar_t* shown;   // what the box holds afterwards ("" when the callback did not set it)
    const wchar_t* logged;  // the line after "Executing event", or null
};

const FloatRow kFloatRows[] = {
    { L"12,5", 0, 12.5f, L"12.5", L"", nullptr }, // either separator, kept with '.'
    { L"12.5", 0, 12.5f, L"12.5", L"", nullptr },
    { L"12.345", 0, 12.34f, L"12.34", L"12.34", nullptr }, // cut, not rounded
    { L"12.349", 0, 12.34f, L"12.34", L"12.34", nullptr },
    { L"12,349", 0, 12.34f, L"12.34", L"12.34", nullptr },
    { L"150", 0, 10.f, L"150", L"", kRange }, // back to the initial value
    { L"150.123", 2, 10.f, L"150.123", L"", kRange },
    { L"-0.5", 0, 10.f, L"-0.5", L"", kRange },
    { L"-", 0, 10.f, L"10", L"", nullptr }, // still typing
    { L".", 0, 10.f, L"10", L"", nullptr },
    { L",", 0, 10.f, L"10", L"", nullptr },
    { L"", 0, 10.f, L"10", L"", nullptr },
    { L"abc", 2, 10.f, L"10", L"10", kNotFloat },
    { L" 5", 2, 10.f, L"10", L"10", kNotFloat },
    { L"5 ", 2, 10.f, L"10", L"10", kNotFloat },
    { L"5e", 2, 10.f, L"10", L"10", kNotFloat },
    { L"5e+", 2, 10.f, L"10", L"10", kNotFloat },
    { L"1,000.5", 2, 10.f, L"10", L"10", kNotFloat }, // a group separator is no number
    { L"1e1", 0, 10.f, L"1e1", L"", nullptr },
    { L"2e1", 0, 20.f, L"2e1", L"", nullptr },
    { L".5", 0, 0.5f, L".5", L"", nullptr },
    { L"+7", 0, 7.f, L"+7", L"", nullptr },
    { L"+-7", 2, 10.f, L"10", L"10", kNotFloat },
    { L"0x10", 2, 10.f, L"10", L"10", kNotFloat },
    // NaN is refused as no number: it would pass both bound tests.
    { L"nan", 2, 10.f, L"10", L"10", kNotFloat },
    { L"NaN", 2, 10.f, L"10", L"10", kNotFloat },
    { L"-nan", 2, 10.f, L"10", L"10", kNotFloat },
    { L"nan(123)", 2, 10.f, L"10", L"10", kNotFloat },
    { L"NAN(abc)", 2, 10.f, L"10", L"10", kNotFloat },
    // An infinity is a number out of range: the initial value, the typed text kept.
    { L"inf", 0, 10.f, L"inf", L"", kRange },
    { L"-Infinity", 0, 10.f, L"-Infinity", L"", kRange },
    { L"+INF", 0, 10.f, L"+INF", L"", kRange },
    { L"iNfInItY", 0, 10.f, L"iNfInItY", L"", kRange },
    { L"infin", 2, 10.f, L"10", L"10", kNotFloat },
    { L"inf(1)", 2, 10.f, L"10", L"10", kNotFloat },
    { L"--inf", 2, 10.f, L"10", L"10", kNotFloat },
    { L"1e39", 2, 10.f, L"10", L"10", kNotFloat }, // beyond a float: no finite number
    // The cut takes part of an exponent: what is left is no number.
    { L"1.5e1", 2, 10.f, L"10", L"10", kNotFloat },
    { L"1.5e3", 2, 10.f, L"1.5e3", L"", kRange },
};

TEST(FloatEditBox, TypedTextsGiveValueTextAndResult)
{
    LogRecorder log;
    for (const FloatRow& row : kFloatRows) {
        SCOPED_TRACE(testing::Message() << "typed \"" << std::string(row.typed, row.typed + std::wcslen(row.typed)) << '"');
        log.Clear();
        CountingListener listener;
        MorvuiFloatEditBoxCallback callback(0.f, 100.f, 10.f, 2, &listener);
        RecordingWidget<std::wstring> box;
        qelan::ChangeEvent<std::wstring> event { L"10", row.typed };
        EXPECT_EQ(callback.Execute(&box, &event), row.result);
        EXPECT_FLOAT_EQ(callback.GetValue(), row.value);
        EXPECT_FALSE(std::isnan(callback.GetValue()));
        EXPECT_EQ(callback.GetText(), row.text);
        EXPECT_EQ(box.value, row.shown);
        std::vector<std::wstring> expected { L"Executing event" };
        if (row.logged)
            expected.push_back(row.logged); // as it stands, nothing of the typed text appended
        EXPECT_EQ(log.Messages(kFloat), expected);
        EXPECT_EQ(listener.calls, 1) << "the window hears of every entry";
    }
}

TEST(FloatEditBox, OutOfRangeFallsBackToTheInitialValueNotTheLastAccepted)
{
    LogRecorder log;
    MorvuiFloatEditBoxCallback callback(0.f, 100.f, 10.f, 1, nullptr);
    RecordingWidget<std::wstring> box;
    qelan::ChangeEvent<std::wstring> accepted { L"10", L"42.5" };
    ASSERT_EQ(callback.Execute(&box, &accepted), 0);
    EXPECT_FLOAT_EQ(callback.GetValue(), 42.5f);
    qelan::ChangeEvent<std::wstring> beyond { L"42.5", L"100.1" };
    EXPECT_EQ(callback.Execute(&box, &beyond), 0);
    EXPECT_FLOAT_EQ(callback.GetValue(), 10.f);
    EXPECT_EQ(callback.GetText(), L"100.1");
}

TEST(FloatEditBox, InitialTextIsTheStreamFormOfTheValue)
{
    const std::pair<float, const wchar_t*> rows[] = { { 2.5f, L"2.5" }, { 100.f, L"100" }, { 0.1f, L"0.1" },
                                                      { -3.f, L"-3" }, { 1234567.f, L"1.23457e+06" } };
    for (const auto& [initial, text] : rows) {
        MorvuiFloatEditBoxCallback callback(0.f, 1e7f, initial, 1, nullptr);
        EXPECT_EQ(callback.GetText(), text) << initial;
        EXPECT_FLOAT_EQ(callback.GetValue(), initial);
    }
}

TEST(FloatEditBox, ScaleFactorsKeepThreeDecimals)
{
    MorvuiFloatEditBoxCallback callback(0.01f, 10.f, 1.f, 3, nullptr);
    RecordingWidget<std::wstring> box;
    qelan::ChangeEvent<std::wstring> event { L"1", L"0,12345" };
    EXPECT_EQ(callback.Execute(&box, &event), 0);
    EXPECT_EQ(callback.GetText(), L"0.123");
    EXPECT_EQ(box.value, L"0.123");
    EXPECT_FLOAT_EQ(callback.GetValue(), 0.123f);
}

struct IntegerRow {
    const wchar_t* typed;
    int result;
    int value;
    const wchar_t* text;
    const wchar_t* logged;
};

const IntegerRow kIntegerRows[] = {
    { L"250", 0, 250, L"250", nullptr },
    { L"+7", 0, 7, L"+7", nullptr },
    { L"500", 0, 500, L"500", nullptr },
    { L"0", 0, 20, L"0", kRange },
    { L"501", 0, 20, L"501", kRange },
    { L"-5", 0, 20, L"-5", kRange },
    { L"", 0, 20, L"20", nullptr },
    { L"-", 0, 20, L"20", nullptr },
    { L"+", 2, 20, L"20", kNotInteger },
    { L"12a", 2, 20, L"20", kNotInteger },
    { L"1.5", 2, 20, L"20", kNotInteger },
    { L"1,5", 2, 20, L"20", kNotInteger },
    { L" 5", 2, 20, L"20", kNotInteger },
    { L"2147483648", 2, 20, L"20", kNotInteger },
    { L"99999999999999999999", 2, 20, L"20", kNotInteger },
    { L"-2147483649", 2, 20, L"20", kNotInteger },
    { L"2147483647", 0, 20, L"2147483647", kRange },
    { L"-2147483648", 0, 20, L"-2147483648", kRange },
};

TEST(IntegerEditBox, TypedTextsGiveValueTextAndResult)
{
    LogRecorder log;
    for (const IntegerRow& row : kIntegerRows) {
        SCOPED_TRACE(testing::Message() << "typed \"" << std::string(row.typed, row.typed + std::wcslen(row.typed)) << '"');
        log.Clear();
        CountingListener listener;
        MorvuiIntegerEditBoxCallback callback(1, 500, 20, &listener);
        RecordingWidget<std::wstring> box;
        qelan::ChangeEvent<std::wstring> event { L"20", row.typed };
        EXPECT_EQ(callback.Execute(&box, &event), row.result);
        EXPECT_EQ(callback.GetValue(), row.value);
        EXPECT_EQ(callback.GetText(), row.text);
        EXPECT_EQ(box.value, row.result == 2 ? L"20" : L"") << "a refused text puts the old one back";
        std::vector<std::wstring> expected { L"Executing event" };
        if (row.logged)
            expected.push_back(row.logged);
        EXPECT_EQ(log.Messages(kInteger), expected);
        EXPECT_EQ(listener.calls, 1);
    }
}

TEST(StringEditBox, LengthIsCountedInUtf16Units)
{
    LogRecorder log;
    CountingListener listener;
    MorvuiStringEditBoxCallback callback(32, L"", &listener);
    RecordingWidget<std::wstring> box;
    qelan::ChangeEvent<std::wstring> fits { L"", std::wstring(32, L'a') };
    EXPECT_EQ(callback.Execute(&box, &fits), 0);
    EXPECT_EQ(callback.GetText(), std::wstring(32, L'a'));
    EXPECT_EQ(listener.calls, 1);

    qelan::ChangeEvent<std::wstring> tooLong { fits.newValue, std::wstring(33, L'b') };
    EXPECT_EQ(callback.Execute(&box, &tooLong), 2);
    // 31 letters and one character outside the basic plane: 33 units.
    qelan::ChangeEvent<std::wstring> wide { fits.newValue, std::wstring(31, L'c') + L"\U0001F5A8" };
    EXPECT_EQ(callback.Execute(&box, &wide), 2);
    EXPECT_EQ(callback.GetText(), std::wstring(32, L'a'));
    EXPECT_EQ(listener.calls, 1) << "a refused name is not told";
    EXPECT_EQ(log.Messages(L"MorvuiStringEditBoxCallback").size(), 3u) << "only the Executing event lines";
}

} // namespace
