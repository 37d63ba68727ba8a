/*
 * Covers conversion between wide strings, UTF-8 and UTF-16, along with validation, fixed-size
 * fields and case folding. A Linux wchar_t holds a whole code point, so only the UTF-16 side deals
 * with surrogate pairs. Malformed input is replaced during conversion, while the validity
 * functions report it.
 */
#include "plat/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace plat;

TEST(Text, RoundTripsThroughEveryForm)
{
    // The samples need from one to four UTF-8 bytes per character, and the last one needs two
    // UTF-16 units.
    const std::wstring samples[] = {L"", L"abc", L"Gr\u00FC\u00DFe", L"\u65E5\u672C", L"\U0001F5A8 printer"};
    for (const auto& s : samples) {
        EXPECT_EQ(FromUtf16(ToUtf16(s)), s);
        EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
        EXPECT_EQ(Utf16ToUtf8(ToUtf16(s)), ToUtf8(s));
        EXPECT_EQ(Utf8ToUtf16(ToUtf8(s)), ToUtf16(s));
    }
}

TEST(Text, AstralCharacterIsASurrogatePair)
{
    auto u = ToUtf16(L"\U0001F5A8");
    ASSERT_EQ(u.size(), 2u);
    // 0x1F5A8 less 0x10000 is 0xF5A8. Its upper bits, 0x3D, are added to 0xD800 and its lower ten,
    // 0x1A8, to 0xDC00.
    EXPECT_EQ(u[0], 0xD83D);
    EXPECT_EQ(u[1], 0xDDA8);
}

TEST(Text, MalformedInputBecomesReplacementCharacter)
{
    // A replacement does not stand for a fixed number of bytes: the two overlong bytes give two,
    // the three surrogate bytes only one.
    struct Row { std::string utf8; std::wstring expected; } rows[] = {
        {"\xC3", L"\uFFFD"},              // cut sequence
        {"\xC0\xAF", L"\uFFFD\uFFFD"},    // overlong
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xED\xA0\x80", L"\uFFFD"},      // encoded surrogate
    };
    for (const auto& r : rows) {
        EXPECT_EQ(FromUtf8(r.utf8), r.expected) << r.utf8;
        EXPECT_FALSE(IsValidUtf8(r.utf8)) << r.utf8;
    }
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")) << "past U+10FFFF";
    // U+FFFD itself, EF BF BD, is valid input, so finding it in converted text does not prove the
    // source was malformed.
    for (const char* good : {"", "abc", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF", "Gr\xC3\xBC\xC3\x9F" "e"})
        EXPECT_TRUE(IsValidUtf8(good)) << good;
    EXPECT_TRUE(IsValidUnicode(L"a\U0010FFFF\uFFFD"));
    EXPECT_FALSE(IsValidUnicode(std::wstring { L'a', wchar_t(0xD800), L'b' }));
    EXPECT_FALSE(IsValidUnicode(std::wstring { L'a', wchar_t(0x110000), L'b' }));
    EXPECT_EQ(Utf16Length(L"a\U0001F5A8"), 3u);
    EXPECT_EQ(FromUtf16(std::u16string(1, char16_t(0xD800))), L"\uFFFD");
    EXPECT_EQ(FromUtf16(std::u16string(1, char16_t(0xDC00))), L"\uFFFD");
}

TEST(Text, Utf16LeBytesStopAtTerminator)
{
    // Two letters and the requested terminator make three units, or 6 bytes. The Z added after the
    // terminator must not be read back.
    auto bytes = ToUtf16LeBytes(L"AB", true);
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes[0], 'A');
    EXPECT_EQ(bytes[1], 0);
    bytes.push_back('Z');
    bytes.push_back(0);
    EXPECT_EQ(FromUtf16LeBytes(bytes.data(), bytes.size()), L"AB");
    EXPECT_EQ(FromUtf16LeBytes(bytes.data(), 3), L"A"); // odd byte ignored
}

TEST(Text, FixedFieldsNeverOverflow)
{
    char16_t field[4] = {u'x', u'x', u'x', u'x'};
    // Four letters need five units with the zero, so the copy is refused and the field keeps its
    // old contents.
    EXPECT_FALSE(CopyToUtf16Field(L"abcd", field, 4));
    EXPECT_EQ(field[0], u'x');
    EXPECT_TRUE(CopyToUtf16Field(L"abc", field, 4));
    EXPECT_EQ(ReadUtf16Field(field, 4), L"abc");
    // A field may be full with no terminator; the count then ends the read.
    char16_t full[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(ReadUtf16Field(full, 3), L"abc");
}

TEST(Text, CaseInsensitiveComparison)
{
    EXPECT_TRUE(EqualsNoCase(L"PrinterDriverData", L"printerdriverDATA"));
    EXPECT_FALSE(EqualsNoCase(L"abc", L"abd"));
    EXPECT_FALSE(EqualsNoCase(L"abc", L"ab"));
}

TEST(Text, FoldingIgnoresTheProcessLocale)
{
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the returned string.
    std::string saved = old ? old : "C";
    std::setlocale(LC_CTYPE, "C");
    std::wstring inC = FoldCase(L"gr\u00FC\u00DFe");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::wstring inUtf8 = FoldCase(L"gr\u00FC\u00DFe");
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(inC, inUtf8);
    // The sharp s stays as it is, since folding maps one character to one and its usual capital
    // form is two letters.
    EXPECT_EQ(inC, L"GR\u00DC\u00DFE");
    EXPECT_TRUE(EqualsNoCase(L"\u00FC", L"\u00DC"));
}
