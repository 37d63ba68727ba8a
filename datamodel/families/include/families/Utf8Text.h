#pragma once
// Free texts in property trees (custom page-size names, the stamp text): the text's UTF-8 bytes,
// one byte in each wide character, so that a tree written as narrow XML carries UTF-8.
#include <string>
#include <string_view>

namespace vexa {

// Both sides work within 299 units and a terminator: a longer text is shortened to its whole
// characters that fit, never inside a UTF-8 sequence.
inline constexpr std::size_t kUtf8TextCapacity = 299;

// An empty text gives "0".
std::wstring encodeUtf8Text(std::wstring_view text);
// The low eight bits of each character, decoded as UTF-8 (bad sequences become U+FFFD).
std::wstring decodeUtf8Text(std::wstring_view text);

} // namespace vexa
