#include "settings/LegacyCustomPaperFile.h"

#include "plat/CarefulRead.h"
#include "plat/Text.h"

#include <boost/lexical_cast.hpp>

#include <array>
#include <stdexcept>

namespace {

constexpr std::size_t kKeyLength = 1000;
// A legacy file larger than this is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;

// The driver's fixed scrambling key (xorshift32 from a fixed seed).
constexpr std::array<std::uint8_t, kKeyLength> MakeKey()
{
    std::array<std::uint8_t, kKeyLength> key {};
    std::uint32_t state = 0x5A17C0DEu;
    for (auto& byte : key) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return key;
}

constexpr std::array<std::uint8_t, kKeyLength> kKey = MakeKey();

} // namespace

void DescrambleBuffer(std::uint8_t* buffer, unsigned length)
{
    if (!buffer)
        return;
    for (unsigned i = 0; i < length; ++i)
        buffer[i] ^= kKey[i % kKeyLength];
}

std::wstring ReadScrambledTextFile(const std::wstring& path)
{
    try {
        std::vector<std::uint8_t> buffer;
        if (plat::ReadFileCarefully(
                plat::ToUtf8(path), { .maxBytes = kMaxFileBytes, .minBytes = 1, .followLinks = true }, buffer)
            != plat::ReadOutcome::Read)
            return {};
        DescrambleBuffer(buffer.data(), static_cast<unsigned>(buffer.size()));
        return plat::FromUtf16LeBytes(buffer.data(), buffer.size());
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::wstring> SplitTaggedElements(const std::wstring& text, const std::wstring& tag)
{
    const std::wstring open = L"<" + tag;
    const std::wstring close = L"</" + tag;
    std::vector<std::wstring> elements;
    std::wstring rest = text;
    std::size_t start = rest.find(open);
    while (start != std::wstring::npos) {
        const std::size_t end = rest.find(close);
        // A closing tag before the opening one (only possible for the first entry) ends the list.
        if (end == std::wstring::npos || end < start)
            break;
        elements.push_back(rest.substr(start, end + close.size() - start));
        rest.erase(0, end + close.size());
        start = rest.find(open);
        if (start == std::wstring::npos)
            break;
        rest.erase(0, start);
        start = 0;
    }
    return elements;
}

std::wstring GetTaggedContent(const std::wstring& element, const std::wstring& tag)
{
    const std::wstring open = L"<" + tag;
    const std::size_t a = element.find(open);
    if (a == std::wstring::npos)
        return {};
    const std::size_t b = element.find(L'<', a + open.size());
    if (b == std::wstring::npos)
        return {};
    const std::size_t contentStart = a + open.size() + 1; // skips the ">"
    if (b < contentStart)
        throw std::out_of_range("tag without content");
    return element.substr(contentStart, b - contentStart);
}

float GetTaggedFloat(const std::wstring& element, const std::wstring& tag, float& value)
{
    const std::wstring content = GetTaggedContent(element, tag);
    try {
        value = boost::lexical_cast<float>(content);
    } catch (const boost::bad_lexical_cast&) {
        value = 0.0f;
    }
    return value;
}

std::vector<vexa::CustomPageSize> ReadLegacyCustomPaperFile(const std::wstring& path)
{
    std::vector<vexa::CustomPageSize> pages;
    try {
        const std::wstring text = ReadScrambledTextFile(path);
        for (const std::wstring& element : SplitTaggedElements(text, L"CustomPaper")) {
            float width = 0.0f;
            float length = 0.0f;
            GetTaggedFloat(element, L"WidthMm", width);
            GetTaggedFloat(element, L"LengthMm", length);
            const std::wstring name = GetTaggedContent(element, L"PaperName");
            if (vexa::HasControlCharacter(name))
                continue;
            pages.emplace_back(name.c_str(), static_cast<double>(width) * 100.0, static_cast<double>(length) * 100.0);
        }
    } catch (...) {
        // Whatever was read before the fault is the result.
    }
    return pages;
}
