/*
 * These tests pin down the contract of the string template for 8-bit, 16-bit and unsigned 8-bit
 * units, then of the encoding descriptors, then of the exchange into boundary strings. Each test
 * builds its own texts and compares lengths, contents or the sign of a comparison. The encoding
 * descriptors are the shared part: they are reached through static accessors and compared by
 * address. Many cases turn on the difference between input with an explicit size, which keeps zero
 * units, and input given as a pointer or string interface, which ends at the first zero.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "../src/BoundaryString.h"
#include "quorb/String.h"
#include "quorb/nio/Encodings.h"

namespace {

using namespace quorb;
using nio::Encodings;

using Utf8 = TString<char, 0>;
using Utf16 = TString<char16_t, 0>;
using Ascii = TString<unsigned char, 0>;

TEST(QuorbStrings, EmptyAndNullTextsInEveryInstantiation)
{
    Utf8 a;
    Utf16 b(nullptr);
    Ascii c;
    c.Chars(nullptr);
    // The counts are unsigned, so a sum of 0 checks all three texts in one line.
    EXPECT_EQ(a.Length() + b.Length() + c.Length(), 0u);
    EXPECT_EQ(a.ByteSize() + b.ByteSize() + c.ByteSize(), 0u);
    // Even without a text, Chars() must point at a readable terminator, so callers may index it
    // without a null check.
    EXPECT_EQ(a.Chars()[0], 0);
    EXPECT_EQ(b.Chars()[0], 0);
    EXPECT_EQ(a.Bytes().data, a.Chars());
    EXPECT_EQ(a.Bytes().size, 0u);
    EXPECT_EQ(&a.Encoding(), &Encodings::UTF8());
    EXPECT_EQ(&b.Encoding(), &Encodings::Unicode());
    EXPECT_EQ(&c.Encoding(), &Encodings::ASCII());
}

TEST(QuorbStrings, UnitsCountedNotCharacters)
{
    // One accented letter takes two bytes here but a single 16-bit unit below, so Length() differs
    // while ByteSize() is 2 for both.
    const Utf8 eUtf8("\xC3\xA9");
    EXPECT_EQ(eUtf8.Length(), 2u);
    EXPECT_EQ(eUtf8.ByteSize(), 2u);
    const Utf16 eUtf16(u"\u00E9");
    EXPECT_EQ(eUtf16.Length(), 1u);
    EXPECT_EQ(eUtf16.ByteSize(), 2u);
}

TEST(QuorbStrings, OrdinalComparisonOfUnsignedUnits)
{
    struct Row {
        const char* a;
        const char* b;
        int sign;
    };
    // The \xE9 row is the telling one: as an unsigned unit it is 233 and sorts after 'z' (122),
    // while as a signed char it would be negative and sort before it.
    const Row rows[] = { { "abc", "abd", -1 }, { "ab", "abc", -1 }, { "abc", "ab", 1 },
        { "abc", "abc", 0 }, { "\xE9", "z", 1 }, { "", "", 0 } };
    for (const Row& row : rows) {
        const Utf8 a(row.a);
        const int result = a.CompareTo(row.b);
        // Only the sign of the narrow result is relied on; the unsigned and 16-bit instantiations
        // are held to exactly -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), row.sign) << row.a << " " << row.b;
        const Ascii ascii(reinterpret_cast<const unsigned char*>(row.a));
        const unsigned char* other = reinterpret_cast<const unsigned char*>(row.b);
        EXPECT_EQ(ascii.CompareTo(other), row.sign) << row.a << " " << row.b;
        EXPECT_EQ(a.Equals(row.b), row.sign == 0);
    }
    const Utf16 high(u"\uFFFF");
    EXPECT_EQ(high.CompareTo(u"A"), 1);
    const char16_t surrogate[] = { 0xD800, 0 };
    const Utf16 low(surrogate);
    EXPECT_EQ(low.CompareTo(u"\uE000"), -1);
    // A null argument sorts before a text and is not equal even to an empty one, whereas an empty
    // argument is.
    const char* nothing = nullptr;
    EXPECT_EQ(Utf8("x").CompareTo(nothing), 1);
    EXPECT_FALSE(Utf8("").Equals(nothing));
    EXPECT_TRUE(Utf8("").Equals(""));
}

TEST(QuorbStrings, ZeroUnitsInsideTheText)
{
    const char bytes[] = { 'a', 0, 'b' };
    Utf8 s;
    // The explicit size of 3 carries the zero unit into the string; a plain pointer would have
    // stopped after 'a'.
    s.SetTo({ bytes, 3 });
    EXPECT_EQ(s.Length(), 3u);
    // Compared with itself as a string, the argument ends at its first zero unit.
    EXPECT_GT(s.CompareTo(static_cast<const ITString<char, 0>&>(s)), 0);
    EXPECT_FALSE(s.Equals(static_cast<const ITString<char, 0>&>(s)));
    // Only the 'a' before the zero is appended, so 3 units become 4: a, zero, b, a. Copying the
    // string or its Bytes() keeps all four.
    s.Concat(static_cast<const ITString<char, 0>&>(s));
    EXPECT_EQ(s.Length(), 4u);
    const Utf8 copy(s);
    EXPECT_EQ(copy.Length(), 4u);
    Utf8 exact;
    exact.SetTo(copy.Bytes());
    EXPECT_EQ(exact.Length(), 4u);
    EXPECT_EQ(std::string(exact.Chars(), 4), std::string("a\0ba", 4));
    // Null data counts as empty whatever size comes with it.
    exact.SetTo({ nullptr, 5 });
    EXPECT_EQ(exact.Length(), 0u);
}

// Bytes of 16-bit units need not be aligned (a record read from a file at any offset); an odd
// last byte is left out.
TEST(QuorbStrings, SixteenBitUnitsFromUnalignedBytes)
{
    // The buffer itself is aligned, which makes buffer + 1 certain to be misaligned. The five
    // bytes from there give 'h', 'i' and a leftover 0xFF, which must not show up as a third unit.
    alignas(char16_t) unsigned char buffer[8] = { 0, 'h', 0, 'i', 0, 0xFF, 0 };
    Utf16 s;
    s.SetTo({ buffer + 1, 5 });
    ASSERT_EQ(s.Length(), 2u);
    EXPECT_EQ(s.Chars()[0], u'h');
    EXPECT_EQ(s.Chars()[1], u'i');
    EXPECT_EQ(s.Chars()[2], 0);
}

TEST(QuorbStrings, SelfConcatAndSelfAssignment)
{
    Utf16 s(u"ab");
    s.Concat(static_cast<const ITString<char16_t, 0>&>(s));
    EXPECT_EQ(std::u16string(s.Chars()), u"abab");
    // This pointer leads into the string's own storage, so Concat must cope with its source moving
    // or being overwritten while the text grows.
    const char16_t* own = s.Chars() + 2;
    s.Concat(own);
    EXPECT_EQ(std::u16string(s.Chars()), u"ababab");
    s.Chars(s.Chars());
    EXPECT_EQ(std::u16string(s.Chars()), u"ababab");
    auto& same = s;
    s = same;
    EXPECT_EQ(s.Length(), 6u);
    // Assigning the string's own tail: six units less the first four leaves "ab", read from the
    // storage being replaced.
    s.Chars(s.Chars() + 4);
    EXPECT_EQ(std::u16string(s.Chars()), u"ab");
}

TEST(QuorbStrings, CopyToRules)
{
    const Utf16 s(u"hello");
    char16_t out[8] = {};
    // An empty destination is answered before the start index is checked, so index 99 does not
    // throw here.
    EXPECT_EQ(s.CopyTo({ nullptr, 0 }, 99, 2), 0u);
    EXPECT_EQ(s.CopyTo({ out, 0 }, 99, 2), 0u);
    // A start equal to the length, 5, copies nothing; one past it throws.
    EXPECT_EQ(s.CopyTo({ out, sizeof out }, 5, 2), 0u);
    EXPECT_THROW(s.CopyTo({ out, sizeof out }, 6, 2), std::out_of_range);
    // The count is cut to what the text still has: 5 - 3 = 2 units.
    EXPECT_EQ(s.CopyTo({ out, sizeof out }, 3, 100), 2u);
    EXPECT_EQ(out[0], u'l');
    EXPECT_EQ(out[1], u'o');
    EXPECT_EQ(out[2], 0); // no terminator written
    // Never past the destination.
    char16_t two[2] = {};
    // The destination size is in bytes, so four bytes take two units.
    EXPECT_EQ(s.CopyTo({ two, sizeof two }, 0, 5), 2u);
}

TEST(QuorbEncodings, Descriptors)
{
    struct Row {
        const nio::IEncoding& encoding;
        int codePage;
        const char* name;
        std::size_t preamble;
        bool variable;
        std::uint64_t maxBytesFor10;
        std::uint64_t maxCharsIn10;
    };
    const Row rows[] = {
        { Encodings::Unicode(), 1200, "unicode", 2, false, 20, 5 },
        { Encodings::UTF8(), 65001, "utf-8", 3, true, 40, 10 },
        { Encodings::ASCII(), 20127, "us-ascii", 0, false, 10, 10 },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.encoding.CodePage(), row.codePage);
        EXPECT_STREQ(row.encoding.WebName(), row.name);
        EXPECT_EQ(row.encoding.GetPreamble().size, row.preamble);
        EXPECT_EQ(row.encoding.IsVariableWidth(), row.variable);
        EXPECT_EQ(row.encoding.GetMaxByteCount(std::uint64_t { 10 }), row.maxBytesFor10);
        EXPECT_EQ(row.encoding.GetMaxCharCount(10), row.maxCharsIn10);
        EXPECT_EQ(Encodings::GetEncoding(row.codePage), &row.encoding);
        EXPECT_TRUE(row.encoding.Equals(row.encoding));
    }
    EXPECT_EQ(Encodings::GetEncoding(1252), nullptr);
    EXPECT_FALSE(Encodings::UTF8().Equals(Encodings::ASCII()));
    EXPECT_EQ(Encodings::Unicode().GetPreamble().data[0], 0xFE);
    EXPECT_EQ(Encodings::UTF8().GetMaxByteCount(Utf8("abc")), 12u);
}

// Texts handed out as boundary strings: the storage is exchanged with the object library of the
// framework's compiler, copied up to the first zero through a temporary with any other.
TEST(QuorbStrings, BoundaryStringsByTheObjectLibrarysCompiler)
{
    // The length is given because the constructor would otherwise stop at the zero: 3 + 1 + 4 = 8
    // characters.
    const std::string withZero("key\0tail", 8);
    struct Case {
        int version;
        std::size_t size;
        const char* text;
    };
    // The matching version keeps all 8 characters, including those behind the zero; the two other
    // versions keep the 3 before it.
    for (const Case& c :
        { Case { kFrameworkCompilerVersion, 8, "key" }, Case { 1500, 3, "key" }, Case { 1700, 3, "key" } }) {
        std::string text = withZero;
        const jyq_string boundary = ExchangeIntoBoundaryString(text, c.version);
        EXPECT_EQ(boundary.size(), c.size) << c.version;
        EXPECT_STREQ(boundary.chars(), c.text) << c.version;
        EXPECT_TRUE(text.empty()) << c.version; // exchanged with the empty boundary string
    }
    // The object library here is built with the framework's compiler.
    EXPECT_EQ(hvz_compiler_info().compiler_version, kFrameworkCompilerVersion);
    EXPECT_EQ(ToBoundaryString(withZero).size(), 8u);
    EXPECT_STREQ(ToBoundaryString("").chars(), "");
}

} // namespace
