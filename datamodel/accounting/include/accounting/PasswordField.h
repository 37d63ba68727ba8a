#pragma once
// A field that accepts a password whose MD5 digest is among the codes of its hashtable.
#include <optional>
#include <string>
#include <vector>

#include "accounting/Field.h"

namespace vexa {

class PasswordField : public Field {
public:
    using Field::Field;

    // The encoded form of a password is at most this long (bytes); a longer one is refused.
    static constexpr std::size_t MaxEncodedLength = 254;

    void AssignValue(const wchar_t* value) override;

    // The bytes that are hashed: ISO-8859-1 (one byte per character) or UTF-16LE. None when a
    // character has no ISO-8859-1 byte or the result is longer than MaxEncodedLength.
    static std::optional<std::vector<unsigned char>> Encode(const std::wstring& value, bool utf16);
    // 32 lowercase hexadecimal digits of the MD5 digest of the bytes.
    static std::wstring Digest(const std::vector<unsigned char>& bytes);
};

} // namespace vexa
