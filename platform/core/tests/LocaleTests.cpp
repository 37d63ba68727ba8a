/*
 * Checks how POSIX locale names map to Windows measure, GEOID and LANGID values, then the
 * Win32-style queries that read the environment, and last the UUID calls. The table test passes
 * names straight in. The query test sets process-wide variables, so it first clears the overrides,
 * which would otherwise win over LC_ALL.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>

#include "plat/Locale.h"
#include "plat/Text.h"
#include "plat/Uuid.h"

namespace {

struct LocaleCase {
    const char* locale;
    int measure;
    plat::GEOID geoId;
    plat::LANGID langId;
};

TEST(LocaleTest, ProcessLocaleTable)
{
    // A name with no territory takes the US measure and GEOID but keeps its language, so "de"
    // gives 1, 244 and 0x0407. The unknown xx_ZZ gets measure 0, no GEOID and the fallback
    // language 0x0409.
    const LocaleCase cases[] = {
        {"en_US.UTF-8", 1, 244, 0x0409},
        {"de_AT.UTF-8", 0, 14, 0x0C07},
        {"fr_CH.UTF-8@euro", 0, 223, 0x100C},
        {"ja_JP.UTF-8", 0, 122, 0x0411},
        {"pt_PT", 0, 193, 0x0816},
        {"C", 1, 244, 0x0409},
        {"xx_ZZ.UTF-8", 0, plat::GEOID_NOT_AVAILABLE, 0x0409},
        {"de", 1, 244, 0x0407},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(plat::MeasureOfLocale(c.locale), c.measure);
        EXPECT_EQ(plat::GeoIdOfLocale(c.locale), c.geoId);
        EXPECT_EQ(plat::LangIdOfLocale(c.locale), c.langId);
    }
}

TEST(LocaleTest, QueriesFollowEnvironmentAndOverrides)
{
    ::setenv("LC_ALL", "de_CH.UTF-8", 1);
    ::unsetenv("QEL_LOCALE_IMEASURE");
    ::unsetenv("QEL_LOCALE_GEOID");
    ::unsetenv("QEL_LOCALE_UILANGID");
    wchar_t buffer[2] {};
    ASSERT_EQ(plat::GetLocaleInfoW(plat::LOCALE_USER_DEFAULT, plat::LOCALE_IMEASURE | plat::LOCALE_RETURN_NUMBER,
                  buffer, 2),
        1);
    plat::DWORD measure = 7;
    // With LOCALE_RETURN_NUMBER the buffer holds a binary DWORD, not digits. A Linux wchar_t has
    // four bytes, so the number fills one element and the call returns 1.
    std::memcpy(&measure, buffer, sizeof measure);
    EXPECT_EQ(measure, 0u);
    EXPECT_EQ(plat::GetUserGeoID(plat::GEOCLASS_NATION), 223);
    EXPECT_EQ(plat::GetUserDefaultUILanguage(), 0x0807);

    ::setenv("QEL_LOCALE_IMEASURE", "1", 1);
    ::setenv("QEL_LOCALE_GEOID", "122", 1);
    ::setenv("QEL_LOCALE_UILANGID", "0x0411", 1);
    // Without the number flag the answer is text: one digit plus the closing zero, hence 2. Room
    // for one element is too little and gives 0 below.
    ASSERT_EQ(plat::GetLocaleInfoW(plat::LOCALE_USER_DEFAULT, plat::LOCALE_IMEASURE, buffer, 2), 2);
    EXPECT_EQ(buffer[0], L'1');
    EXPECT_EQ(plat::GetUserGeoID(plat::GEOCLASS_NATION), 122);
    EXPECT_EQ(plat::GetUserGeoID(14), plat::GEOID_NOT_AVAILABLE);
    EXPECT_EQ(plat::GetUserDefaultUILanguage(), 0x0411);
    EXPECT_EQ(plat::GetLocaleInfoW(plat::LOCALE_USER_DEFAULT, plat::LOCALE_IMEASURE, buffer, 1), 0);
    EXPECT_EQ(plat::GetLocaleInfoW(plat::LOCALE_USER_DEFAULT, 0x2, buffer, 2), 0);
    ::unsetenv("QEL_LOCALE_IMEASURE");
    ::unsetenv("QEL_LOCALE_GEOID");
    ::unsetenv("QEL_LOCALE_UILANGID");
    ::unsetenv("LC_ALL");
}

TEST(UuidTest, RandomVersionFourTextForm)
{
    plat::UUID a {}, b {};
    ASSERT_EQ(plat::UuidCreate(&a), plat::RPC_S_OK);
    ASSERT_EQ(plat::UuidCreate(&b), plat::RPC_S_OK);
    const std::string text = plat::Utf16ToUtf8(plat::ToUtf16(plat::UuidToString(a)));
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << text;
    EXPECT_NE(plat::UuidToString(a), plat::UuidToString(b));
    // The first two bytes of the array form the fourth group and the other six the last group.
    const plat::UUID fixed {0x01234567, 0x89ab, 0x4cde, {0x8f, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
    EXPECT_EQ(plat::UuidToString(fixed), L"01234567-89ab-4cde-8f01-020304050607");
    // The standard tool reads the text form.
    const std::string command = "uuidparse -n -o TYPE " + text;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    // The pipe is already closed here, so a failed assertion does not leave it open.
    ASSERT_TRUE(got) << "uuidparse (package uuid-runtime) is needed";
    EXPECT_EQ(std::string(line).substr(0, 6), "random");
}

} // namespace
