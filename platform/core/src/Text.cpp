/*
 * Converts text between wide strings that hold one code point per wchar_t, UTF-16 and UTF-8, and
 * compares wide text without regard to case. Each conversion walks its input once, decoding with
 * NextUtf16 or NextUtf8 where the source is encoded, and encoding with AppendUtf16 or AppendUtf8
 * where the target is. The conversions don't fail on malformed input: a bad unit or sequence
 * becomes U+FFFD and the walk goes on. A caller that must refuse such text asks IsValidUtf8 or
 * IsValidUnicode first. Case folding rests on one lazily made locale that FoldCase and
 * EqualsNoCase share.
 */
#include "plat/Text.h"

#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace plat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Both encoders pass their input through here, so neither can write a surrogate as a character or
// a value beyond U+10FFFF.
char32_t Sanitize(char32_t c) { return (c > 0x10FFFF || IsSurrogate(c)) ? kReplacement : c; }

void AppendUtf16(std::u16string& out, char32_t c)
{
    c = Sanitize(c);
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // The 20 bits left after the subtraction are split in two halves of ten. U+1F600 leaves
        // 0xF600, which gives 0xD83D and 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t c)
{
    c = Sanitize(c);
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC: the top 4 bits go into the lead byte,
        // then 6 bits into each continuation byte.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one code point from UTF-16 at i, advancing i.
char32_t NextUtf16(std::u16string_view s, std::size_t& i)
{
    // The caller must make sure that i is inside the text, as the first unit is read without a
    // check.
    char32_t c = s[i++];
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            char32_t lo = s[i++];
            return 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        }
        // The unit after a lone high surrogate is not consumed, since it may be a character of its
        // own: D800 0041 gives U+FFFD and then "A".
        return kReplacement;
    }
    if (c >= 0xDC00 && c <= 0xDFFF)
        return kReplacement;
    return c;
}

// Decodes one code point from UTF-8 at i, advancing i; malformed sequences give U+FFFD and
// clear `valid`.
char32_t NextUtf8(std::string_view s, std::size_t& i, bool& valid)
{
    auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80)
        return b0;
    // Cleared up front so that each early return below reports failure; only a complete, accepted
    // sequence sets it again. A later good sequence would therefore hide an earlier bad one, and a
    // caller that loops has to look at the flag after each call.
    valid = false;
    if (b0 == 0xC0 || b0 == 0xC1 || b0 >= 0xF5)
        return kReplacement; // never a valid lead byte
    int extra;
    char32_t c;
    // The smallest code point that needs this many bytes; a smaller result means an overlong form.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; c = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; c = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; c = b0 & 0x07; min = 0x10000; }
    else return kReplacement;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size())
            return kReplacement;
        // The byte is looked at before i moves past it. If it does not continue the sequence it is
        // left for the next call, so E2 41 gives U+FFFD and then "A" rather than swallowing the
        // letter.
        auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes must reach, and ED A0 80 decodes
    // to the surrogate D800. In both cases the whole sequence is already consumed and gives a
    // single U+FFFD.
    if (c < min || c > 0x10FFFF || IsSurrogate(c))
        return kReplacement;
    valid = true;
    return c;
}

char32_t NextUtf8(std::string_view s, std::size_t& i)
{
    bool valid = true;
    return NextUtf8(s, i, valid);
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    bool valid = true;
    // Has to stop at the first failure, because the next well-formed multi-byte sequence would set
    // the flag back to true.
    for (std::size_t i = 0; i < text.size() && valid;)
        NextUtf8(text, i, valid);
    return valid;
}

bool IsValidUnicode(std::wstring_view text)
{
    // A character is valid when Sanitize leaves it alone. A surrogate pair stored as two wide
    // characters is refused, while U+FFFD itself passes.
    for (wchar_t w : text)
        if (Sanitize(static_cast<char32_t>(w)) != static_cast<char32_t>(w))
            return false;
    return true;
}

std::size_t Utf16Length(std::wstring_view text)
{
    std::size_t units = 0;
    // For text that passes IsValidUnicode this equals the size of ToUtf16's result, without
    // building the string.
    for (wchar_t w : text)
        units += static_cast<char32_t>(w) >= 0x10000 ? 2 : 1;
    return units;
}

std::u16string ToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text)
        AppendUtf16(out, static_cast<char32_t>(w));
    return out;
}

std::wstring FromUtf16(std::u16string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out.push_back(static_cast<wchar_t>(NextUtf16(text, i)));
    return out;
}

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    // A lower bound only: a character outside ASCII takes two to four bytes, and the string then
    // grows as needed.
    out.reserve(text.size());
    for (wchar_t w : text)
        AppendUtf8(out, static_cast<char32_t>(w));
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out.push_back(static_cast<wchar_t>(NextUtf8(text, i)));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        AppendUtf8(out, NextUtf16(text, i));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        AppendUtf16(out, NextUtf8(text, i));
    return out;
}

std::vector<std::uint8_t> ToUtf16LeBytes(std::wstring_view text, bool withTerminator)
{
    std::u16string units = ToUtf16(text);
    if (withTerminator)
        units.push_back(u'\0');
    std::vector<std::uint8_t> out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        // The low byte goes first whatever the byte order of the host, so U+20AC is stored as AC
        // 20.
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

std::wstring FromUtf16LeBytes(const void* data, std::size_t byteCount)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::u16string units;
    if (p) {
        // An odd byte at the end is ignored, and the text stops at the first zero unit even if
        // more data follows. A null pointer gives an empty string.
        for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
            char16_t u = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
            if (u == 0)
                break;
            units.push_back(u);
        }
    }
    return FromUtf16(units);
}

bool CopyToUtf16Field(std::wstring_view text, char16_t* field, std::size_t capacity)
{
    std::u16string units = ToUtf16(text);
    // The terminator needs a place too, so a field of 8 units takes at most 7. Text that doesn't
    // fit is refused whole and the field stays as it was.
    if (!field || units.size() + 1 > capacity)
        return false;
    std::memcpy(field, units.data(), units.size() * sizeof(char16_t));
    field[units.size()] = u'\0';
    return true;
}

std::wstring ReadUtf16Field(const char16_t* field, std::size_t capacity)
{
    if (!field)
        return {};
    std::size_t n = 0;
    // The capacity is tested before the unit is read, so a field filled to its end without a
    // terminator is read in full and no further.
    while (n < capacity && field[n] != u'\0')
        ++n;
    return FromUtf16(std::u16string_view(field, n));
}

namespace {

// A fixed locale, so that the process locale never changes which names are equal.
// Freed when the module that holds it is unloaded.
struct FoldLocaleHolder {
    locale_t locale { ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)) };
    ~FoldLocaleHolder()
    {
        if (locale)
            ::freelocale(locale);
    }
};

locale_t FoldLocale()
{
    // Made on the first call and then reused; the initialization of a local static is thread-safe.
    static FoldLocaleHolder holder;
    return holder.locale;
}

wchar_t FoldChar(wchar_t c, locale_t locale)
{
    // When the locale could not be made, only a to z are folded and other letters keep their case.
    if (locale)
        return static_cast<wchar_t>(::towupper_l(static_cast<wint_t>(c), locale));
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

} // namespace

std::wstring FoldCase(std::wstring_view text)
{
    locale_t locale = FoldLocale();
    std::wstring out(text);
    for (auto& c : out)
        c = FoldChar(c, locale);
    return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    // Folding maps one character to one, so texts of different length can't be equal. "ß" and "SS"
    // therefore differ.
    if (a.size() != b.size())
        return false;
    locale_t locale = FoldLocale();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i], locale) != FoldChar(b[i], locale))
            return false;
    return true;
}

} // namespace plat
