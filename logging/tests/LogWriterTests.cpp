/*
 * Table-driven checks of LogWriter's static helpers: the prefix built from a time, the level read
 * from text, and the variable and log file chosen by product number. Each test walks its own rows
 * with EXPECT macros, so a failing row is reported and the later rows still run.
 */
#include "LogWriter.h"

#include <climits>
#include <gtest/gtest.h>

#include "plat/Text.h"

TEST(LogWriter, PrefixIsTheCLocaleDateAndTimeWithMilliseconds)
{
    struct Row {
        // The third number is the day of the week and never reaches the text. The year keeps two
        // digits (2110 gives 10), and milliseconds are not padded (5 stays 5).
        plat::SYSTEMTIME time;
        const wchar_t* prefix;
    } rows[] = {
        {{2025, 12, 2, 16, 14, 3, 7, 5}, L"12/16/25- 14:03:07:5 - "},
        {{2000, 1, 6, 2, 0, 0, 0, 999}, L"01/02/00- 00:00:00:999 - "},
        {{2009, 7, 3, 31, 23, 59, 59, 0}, L"07/31/09- 23:59:59:0 - "},
        {{2110, 10, 0, 9, 9, 10, 11, 40}, L"10/09/10- 09:10:11:40 - "},
    };
    for (const auto& r : rows) {
        const std::wstring prefix = LogWriter::FormatPrefix(r.time);
        EXPECT_EQ(prefix, r.prefix);
        EXPECT_LE(prefix.size(), LogWriter::kPrefixMaxLength);
    }
}

// Parsing is decimal, so 0x10 stops at the x and gives 0; values out of range clamp to INT_MAX or
// INT_MIN.
TEST(LogWriter, LevelIsParsedFromTheStartLikeWcstol)
{
    struct Row {
        const wchar_t* text;
        int level;
    } rows[] = {
        {L"2", 2}, {L"-1", -1}, {L"abc", 0}, {L"", 0}, {L"3x", 3}, {L"  +7", 7}, {L"\t-0012", -12},
        {L"- 3", 0}, {L"0x10", 0}, {L"+", 0}, {L"99999999999", INT_MAX}, {L"-99999999999", INT_MIN},
        {L"2147483647", INT_MAX}, {L"-2147483648", INT_MIN},
    };
    for (const auto& r : rows)
        EXPECT_EQ(LogWriter::ParseLevel(r.text), r.level) << plat::ToUtf8(r.text);
}

// Numbers outside 0 to 2 get the common variable and an empty file name.
TEST(LogWriter, ProductsSelectVariableAndFile)
{
    struct Row {
        int product;
        const wchar_t* variable;
        const wchar_t* file;
    } rows[] = {
        {0, L"QEL_SETUP_ADV_LOG", L"/qelsetup_kpx.log"},
        {1, L"QEL_SETUP_ADV_LOG", L"/qelsetup_ps3.log"},
        {2, L"QEL_MORVO_LOG", L"/qel_kpx2.log"},
        {3, L"QEL_SETUP_ADV_LOG", L""},
        {-1, L"QEL_SETUP_ADV_LOG", L""},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(LogWriter::VariableOf(r.product), r.variable) << r.product;
        EXPECT_STREQ(LogWriter::FileNameOf(r.product), r.file) << r.product;
    }
}
