/*
 * Checks a password against the MD5 digests in the metadata's hashtable and stores the text once
 * it is accepted. AssignValue encodes the text as the hashtable asks, hashes the bytes and
 * compares the hex string with the codes. Without a depends field one matching code is enough;
 * with one, the code for the parent's current choice decides.
 */
#include "accounting/PasswordField.h"

#include "accounting/AccountingExceptions.h"
#include "foundation/CHashMD5.h"
#include "plat/Text.h"

namespace vexa {

std::optional<std::vector<unsigned char>> PasswordField::Encode(const std::wstring& value, bool utf16)
{
    std::vector<unsigned char> bytes;
    if (utf16) {
        bytes = plat::ToUtf16LeBytes(value, false);
    } else {
        // A character outside ISO-8859-1 has no byte: no code of the table can be its digest.
        for (wchar_t c : value) {
            // U+00E9 fits and gives the byte 0xE9; U+20AC is above 0xff and ends the encoding.
            if (static_cast<unsigned long>(c) > 0xff)
                return std::nullopt;
            bytes.push_back(static_cast<unsigned char>(c));
        }
    }
    // Longer forms were never hashed whole: refused rather than compared by a prefix.
    if (bytes.size() > MaxEncodedLength)
        return std::nullopt;
    return bytes;
}

std::wstring PasswordField::Digest(const std::vector<unsigned char>& bytes)
{
    plat::BYTE digest[CHashMD5::kDigestSize] = {};
    CHashMD5().Compute(bytes.data(), static_cast<plat::DWORD>(bytes.size()), digest);
    return CHashMD5::ToHex(digest);
}

void PasswordField::AssignValue(const wchar_t* value)
{
    auto hashtable = Metadata().GetHashtable();
    if (!hashtable)
        throw InvalidCurrentValue();
    using E = accountlogicLib::CEnumerations;
    // Without a valid encoding the text is hashed as one byte per character.
    const bool utf16 = hashtable->IsValidEncoding() && hashtable->GetEncoding() == E::HashtableType_Encoding_utf_16;
    const auto bytes = Encode(value, utf16);
    if (!bytes)
        throw InvalidCurrentValue();
    const std::wstring digest = Digest(*bytes);

    bool accepted = false;
    if (!m_hasDependsField) {
        for (auto code : *hashtable->GetCode()) {
            // An exact comparison: letter case and blanks in the code count.
            if (code->GetPrimitiveValue() == digest) {
                accepted = true;
                break;
            }
        }
    } else {
        if (!m_parent)
            throw InvalidCurrentValueID();
        const std::wstring parentChoice = m_parent->GetCurrentValueId();
        accepted = true; // a choice without a code takes any password
        for (auto code : *hashtable->GetCode()) {
            if (code->IsValidId() && code->GetId() == parentChoice) {
                accepted = code->GetPrimitiveValue() == digest;
                // The first code with the parent's id decides; a later one with the same id is not
                // looked at.
                break;
            }
        }
    }
    if (!accepted)
        throw InvalidCurrentValue();
    m_currentValue = value;
    m_empty = false;
}

} // namespace vexa
