#include "families/Utf8Text.h"

#include "plat/Text.h"

namespace vexa {

std::wstring encodeUtf8Text(std::wstring_view text)
{
    std::string bytes = plat::ToUtf8(text);
    if (bytes.size() > kUtf8TextCapacity) {
        std::size_t length = kUtf8TextCapacity;
        // Step back over continuation bytes to the start of the cut sequence.
        while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
            --length;
        bytes.resize(length);
    }
    // A zero character ends the text, as in the fixed buffer.
    if (const auto zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    if (bytes.empty())
        return L"0";
    std::wstring wide;
    wide.reserve(bytes.size());
    for (const char c : bytes)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::wstring decodeUtf8Text(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t c : text)
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(c & 0xFF)));
    std::wstring wide = plat::FromUtf8(bytes);
    if (const auto zero = wide.find(L'\0'); zero != std::wstring::npos)
        wide.resize(zero);
    if (wide.size() > kUtf8TextCapacity)
        wide.resize(kUtf8TextCapacity);
    return wide;
}

} // namespace vexa
