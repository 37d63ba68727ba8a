#include "quorb/nio/Encodings.h"

#include <map>

#include "quorb/String.h"

namespace quorb::nio {

EncodingBase::EncodingBase(std::uint64_t minBytes, std::uint64_t maxBytes, int codePage,
    const char* webName, const std::uint8_t* preamble, std::size_t preambleLength)
    : m_minBytesPerChar(minBytes)
    , m_maxBytesPerChar(maxBytes)
    , m_codePage(codePage)
    , m_webName(webName)
    , m_preamble(preamble)
    , m_preambleLength(preambleLength)
{
}

qel_array_type<const std::uint8_t> EncodingBase::GetPreamble() const
{
    return { m_preamble, m_preambleLength };
}

std::uint64_t EncodingBase::GetMaxByteCount(std::uint64_t charCount) const
{
    return charCount * m_maxBytesPerChar;
}

std::uint64_t EncodingBase::GetMaxByteCount(const IString& text) const
{
    return GetMaxByteCount(static_cast<std::uint64_t>(text.Length()));
}

std::uint64_t EncodingBase::GetMaxByteCount(const char*, std::uint64_t charCount) const
{
    return GetMaxByteCount(charCount);
}

std::uint64_t EncodingBase::GetMaxByteCount(const char16_t*, std::uint64_t charCount) const
{
    return GetMaxByteCount(charCount);
}

std::uint64_t EncodingBase::GetMaxByteCount(const unsigned char*, std::uint64_t charCount) const
{
    return GetMaxByteCount(charCount);
}

std::uint64_t EncodingBase::GetMaxCharCount(std::uint64_t byteCount) const
{
    return byteCount / m_minBytesPerChar;
}

bool EncodingBase::Equals(const IEncoding& other) const { return CodePage() == other.CodePage(); }

namespace {
constexpr std::uint8_t kUnicodePreamble[] = { 0xFE, 0xFF };
constexpr std::uint8_t kUtf8Preamble[] = { 0xEF, 0xBB, 0xBF };
} // namespace

UnicodeEncoding::UnicodeEncoding() : EncodingBase(2, 2, 1200, "unicode", kUnicodePreamble, 2) { }
UTF8Encoding::UTF8Encoding() : EncodingBase(1, 4, 65001, "utf-8", kUtf8Preamble, 3) { }
ASCIIEncoding::ASCIIEncoding() : EncodingBase(1, 1, 20127, "us-ascii", nullptr, 0) { }

const IEncoding& Encodings::Unicode()
{
    static const UnicodeEncoding encoding;
    return encoding;
}

const IEncoding& Encodings::UTF8()
{
    static const UTF8Encoding encoding;
    return encoding;
}

const IEncoding& Encodings::ASCII()
{
    static const ASCIIEncoding encoding;
    return encoding;
}

const IEncoding* Encodings::GetEncoding(int codePage)
{
    // Built once; safe when first called from several threads.
    static const std::map<int, const IEncoding*> byCodePage = [] {
        std::map<int, const IEncoding*> table;
        for (const IEncoding* encoding : { &UTF8(), &ASCII(), &Unicode() })
            table.emplace(encoding->CodePage(), encoding);
        return table;
    }();
    const auto found = byCodePage.find(codePage);
    return found == byCodePage.end() ? nullptr : found->second;
}

} // namespace quorb::nio
