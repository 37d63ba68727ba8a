/*
 * Edits number texts and builds printer addresses by plain string work. The separator functions
 * return a changed copy, while the encoding and address functions rewrite the caller's string. The
 * home page address is built on the base address, so its host must come in without a scheme.
 */
#include "resources/NumberText.h"

#include "plat/Text.h"
#include "resources/UiConstants.h"

wchar_t GetDecimalSeparator(int language)
{
    switch (language) {
    case 8:
    case 9:
    case 16:
    case 17:
    case 18:
    case 19:
        return L'.';
    default:
        return L',';
    }
}

std::wstring LocalizeDecimalSeparator(const std::wstring& text, int language)
{
    const wchar_t separator = GetDecimalSeparator(language);
    const wchar_t other = separator == L'.' ? L',' : L'.';
    std::wstring result = text;
    // With a comma language "12.5" becomes "12,5"; a second point would stay.
    if (auto at = result.find(other); at != std::wstring::npos)
        result[at] = separator;
    return result;
}

std::wstring NormalizeDecimalSeparator(const std::wstring& text)
{
    std::wstring result = text;
    if (auto at = result.find(L','); at != std::wstring::npos)
        result[at] = L'.';
    return result;
}

namespace {

bool IsUnreserved(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.'
        || c == L'_' || c == L'~';
}

} // namespace

void PercentEncode(std::wstring& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::wstring out;
    for (wchar_t c : text) {
        if (IsUnreserved(c)) {
            out += c;
            continue;
        }
        // unsigned char keeps bytes from 0x80 up positive, so the shift gives a valid index:
        // U+00E9 is C3 A9 and becomes "%c3%a9".
        for (unsigned char byte : plat::ToUtf8(std::wstring_view(&c, 1))) {
            out += L'%';
            out += static_cast<wchar_t>(kHex[byte >> 4]);
            out += static_cast<wchar_t>(kHex[byte & 0xF]);
        }
    }
    text = std::move(out);
}

void BuildPrinterAddress(std::wstring& host, bool secure)
{
    std::wstring address = secure ? ui_const::kHttps : ui_const::kHttp;
    if (host.find(L':') == std::wstring::npos)
        address += host;
    else
        address += L"[" + host + L"]";
    host = std::move(address);
}

void BuildPrinterHomePageAddress(std::wstring& host, const std::wstring& folder, bool secure)
{
    BuildPrinterAddress(host, secure);
    std::wstring encoded = folder;
    // Encoded so that a '&' or '#' in the folder name can't end the query value.
    PercentEncode(encoded);
    host += ui_const::kHomePage + ui_const::kOpenFolderQuery + encoded;
}
