/*
 * Splits a Win32 object name into a scope letter and a local part, and derives a comparison key
 * and a fixed-length file name from them. ParseObjectName writes its result only on success;
 * FileName hashes what Key builds, so equal keys give equal file names.
 */
#include "ObjectName.h"

#include "plat/Errors.h"
#include "plat/Text.h"

#include <openssl/evp.h>

namespace plat::detail {

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

std::u16string ObjectName::Key() const
{
    std::u16string key;
    key += scope;
    key += u':';
    key += local;
    return key;
}

std::string ObjectName::FileName() const
{
    auto key = Key();
    std::string bytes;
    // Split low byte first by hand, so the digest does not depend on the machine's byte order.
    for (char16_t c : key) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string name;
    for (unsigned i = 0; i < 16 && i < length; ++i) {
        name.push_back(hex[digest[i] >> 4]);
        name.push_back(hex[digest[i] & 0xF]);
    }
    return name;
}

bool ParseObjectName(std::wstring_view name, ObjectName& out, LONG& error)
{
    for (wchar_t c : name) {
        auto u = static_cast<std::uint32_t>(c);
        if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            error = ERROR_INVALID_NAME;
            return false;
        }
    }
    auto utf16 = ToUtf16(name);
    // Counted over the whole name, with the prefix still on.
    if (utf16.size() > kMaxObjectNameUnits) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    ObjectName parsed;
    std::wstring_view rest = name;
    // The prefix matches in either case, but the rest keeps its own: "global\Foo" gives the key
    // "G:Foo", which is not "G:foo".
    if (StartsWith(name, L"Global\\")) {
        parsed.scope = u'G';
        rest = name.substr(7);
    } else if (StartsWith(name, L"Local\\")) {
        parsed.scope = u'L';
        rest = name.substr(6);
    }
    if (rest.find(L'\\') != std::wstring_view::npos) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    parsed.local = ToUtf16(rest);
    out = std::move(parsed);
    return true;
}

} // namespace plat::detail
