#pragma once
// Descriptors of the three encodings the framework's strings use. They describe; they do not
// convert.
#include <cstdint>

#include "quorb/Comparison.h"
#include "quorb/RurorExport.h"

namespace quorb {
class IString;
}

namespace quorb::nio {

class QUORB_API IEncoding : public extends<IObject, ITEquatable<IEncoding>> {
public:
    virtual qel_array_type<const std::uint8_t> GetPreamble() const = 0;
    virtual int CodePage() const = 0;
    virtual const char* WebName() const = 0;
    virtual bool IsVariableWidth() const = 0;
    virtual std::uint64_t GetMaxByteCount(std::uint64_t charCount) const = 0;
    virtual std::uint64_t GetMaxByteCount(const IString& text) const = 0;
    virtual std::uint64_t GetMaxByteCount(const char* chars, std::uint64_t charCount) const = 0;
    virtual std::uint64_t GetMaxByteCount(const char16_t* chars, std::uint64_t charCount) const = 0;
    virtual std::uint64_t GetMaxByteCount(const unsigned char* chars, std::uint64_t charCount) const = 0;
    virtual std::uint64_t GetMaxCharCount(std::uint64_t byteCount) const = 0;
};

class QUORB_API EncodingBase : public virtual IEncoding {
public:
    qel_array_type<const std::uint8_t> GetPreamble() const override;
    int CodePage() const override { return m_codePage; }
    const char* WebName() const override { return m_webName; }
    bool IsVariableWidth() const override { return m_minBytesPerChar != m_maxBytesPerChar; }
    std::uint64_t GetMaxByteCount(std::uint64_t charCount) const override;
    std::uint64_t GetMaxByteCount(const IString& text) const override;
    std::uint64_t GetMaxByteCount(const char* chars, std::uint64_t charCount) const override;
    std::uint64_t GetMaxByteCount(const char16_t* chars, std::uint64_t charCount) const override;
    std::uint64_t GetMaxByteCount(const unsigned char* chars, std::uint64_t charCount) const override;
    std::uint64_t GetMaxCharCount(std::uint64_t byteCount) const override;
    // Same code page.
    bool Equals(const IEncoding& other) const override;

protected:
    EncodingBase(std::uint64_t minBytes, std::uint64_t maxBytes, int codePage, const char* webName,
        const std::uint8_t* preamble, std::size_t preambleLength);

private:
    std::uint64_t m_minBytesPerChar;
    std::uint64_t m_maxBytesPerChar;
    int m_codePage;
    const char* m_webName;
    const std::uint8_t* m_preamble;
    std::size_t m_preambleLength;
};

class QUORB_API UnicodeEncoding : public EncodingBase {
public:
    UnicodeEncoding();
};
class QUORB_API UTF8Encoding : public EncodingBase {
public:
    UTF8Encoding();
};
class QUORB_API ASCIIEncoding : public EncodingBase {
public:
    ASCIIEncoding();
};

class QUORB_API Encodings {
public:
    static const IEncoding& Unicode();
    static const IEncoding& UTF8();
    static const IEncoding& ASCII();
    // 1200, 65001 or 20127; null for any other code page.
    static const IEncoding* GetEncoding(int codePage);
};

} // namespace quorb::nio
