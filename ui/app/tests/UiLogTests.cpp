// The exception type and the log binding of the UI library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MorvuiException.h"
#include "core/UiLog.h"

namespace {

struct Line {
    std::wstring caller;
    std::wstring message;
    int level;
};
// Record is passed as a plain function pointer and can carry no state, so its lines land in this
// global. A test that reads it clears it first.
std::vector<Line> g_lines;

// Copies both texts, so they outlast the call. Only the caller may be null.
plat::ULONGLONG Record(const wchar_t* caller, const wchar_t* message, plat::INT level)
{
    g_lines.push_back({ caller ? caller : L"(null)", message, level });
    return 1;
}

TEST(UiLog, LevelsPrefixAndSource)
{
    g_lines.clear();
    UiLog log(&Record);
    // Pairs of the level passed in and the level the sink receives: 4 arrives as 2, while 7 and
    // -1, outside the known levels, arrive as 0.
    const int levels[][2] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 2 }, { 7, 0 }, { -1, 0 } };
    for (const auto& [ui, mapped] : levels) {
        log.Line(ui, L"Morvui Model", L"Starting session");
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // recorded.
        ASSERT_FALSE(g_lines.empty());
        EXPECT_EQ(g_lines.back().level, mapped) << ui;
    }
    EXPECT_EQ(g_lines.back().message, L"<MORVUI> Starting session");
    EXPECT_EQ(g_lines.back().caller, L"Morvui Model");
}

TEST(UiLog, WithoutTheLoggingLibraryWritesDoNothing)
{
    // No UI library is loaded in the test program: the binding has no library to bind.
    ASSERT_NE(UiLog::Instance(), nullptr);
    EXPECT_FALSE(UiLog::Instance()->IsBound());
    UiLog::Write(0, L"x", L"nothing happens");
    UiLog::WriteNarrow(1, L"x", "nothing happens");
    UiLog unbound(nullptr);
    unbound.Line(0, L"x", L"y");
}

TEST(UiLog, NarrowMessagesAreCutToTheBuffer)
{
    const std::string longMessage(150, 'x');
    // Of 150 characters, 103 remain.
    EXPECT_EQ(UiLog::NarrowText(longMessage.c_str()), std::wstring(103, L'x'));
    EXPECT_EQ(UiLog::NarrowText("Requested page does not exist!"), L"Requested page does not exist!");
    EXPECT_EQ(UiLog::NarrowText(nullptr), L"");
}

TEST(MorvuiException, HoldsTheLiteral)
{
    static const char kMessage[] = "Cannot initialize IXOR";
    MorvuiException e(kMessage);
    // Compares addresses, not text: the exception and its copy must hand out the very pointer they
    // were given.
    EXPECT_EQ(e.what(), kMessage);
    MorvuiException copy(e);
    EXPECT_EQ(copy.what(), kMessage);
    try {
        throw MorvuiException("SEVERE: Cannot update the requested setting");
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "SEVERE: Cannot update the requested setting");
    }
}

} // namespace
