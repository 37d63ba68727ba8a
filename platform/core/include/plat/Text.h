#pragma once
// The one place where text changes form: wide (UTF-32 wchar_t) in memory,
// UTF-16LE in fixed layouts and on the wire, UTF-8 for the host system.
// Invalid input never throws: a bad unit becomes U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// False when the bytes are not well-formed UTF-8 (bad or overlong sequences, surrogates,
// code points past U+10FFFF): what the conversion would turn into U+FFFD.
bool IsValidUtf8(std::string_view text);
// False when wide text holds a surrogate or a value past U+10FFFF, which no conversion keeps.
bool IsValidUnicode(std::wstring_view text);
// The number of UTF-16 units the text takes (code points past U+FFFF take two).
std::size_t Utf16Length(std::wstring_view text);

// UTF-16LE bytes, as in fixed layouts and registry string values.
std::vector<std::uint8_t> ToUtf16LeBytes(std::wstring_view text, bool withTerminator);
// Reads UTF-16LE bytes up to the first zero unit (or the end); an odd last byte is ignored.
std::wstring FromUtf16LeBytes(const void* data, std::size_t byteCount);

// Copies text with its terminating zero into a fixed char16_t field of `capacity` units.
// Returns false and writes nothing when it does not fit.
bool CopyToUtf16Field(std::wstring_view text, char16_t* field, std::size_t capacity);
// Reads a fixed char16_t field up to its first zero, never past `capacity` units.
std::wstring ReadUtf16Field(const char16_t* field, std::size_t capacity);

// Case folding used wherever Windows compares names case-insensitively.
std::wstring FoldCase(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

} // namespace plat
