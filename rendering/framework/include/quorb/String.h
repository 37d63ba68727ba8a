#pragma once
// The framework's strings over three encodings. A string keeps its code units unchanged: it
// never validates, converts or folds them.
#include <cstddef>
#include <vector>

#include "quorb/Comparison.h"
#include "quorb/RurorExport.h"

namespace quorb {

namespace nio {
class IEncoding;
}

class QUORB_API IString : public extends<IObject> {
public:
    // The code units as bytes, without terminator or byte-order mark.
    virtual qel_array_type<const void> Bytes() const = 0;
    virtual const nio::IEncoding& Encoding() const = 0;
    // Code units, zero units inside the text included.
    virtual std::size_t Length() const = 0;
    // Copies up to `count` units from `position` to the destination; no terminator.
    virtual std::size_t CopyTo(const qel_byte_array& destination, std::size_t position,
        std::size_t count) const = 0;
    virtual void SetTo(const qel_array_type<const void>& bytes) = 0;
};

template <class T, int N>
class ITString : public extends<IString, ITComparable<ITString<T, N>>, ITComparable<const T*>> {
public:
    using ITComparable<ITString<T, N>>::CompareTo;
    using ITComparable<const T*>::CompareTo;
    using ITEquatable<ITString<T, N>>::Equals;
    using ITEquatable<const T*>::Equals;

    virtual void Chars(const T* text) = 0;
    // Never null; zero-terminated.
    virtual const T* Chars() const = 0;
    virtual ITString& Concat(const T* const& text) = 0;
    virtual ITString& Concat(const ITString& other) = 0;
};

template <class T, int N>
class QUORB_API TString : public virtual ITString<T, N> {
public:
    TString(const T* text = nullptr);
    TString(const TString& other);
    ~TString() override;
    TString& operator=(const TString& other);

    std::size_t ByteSize() const { return Length() * sizeof(T); }

    qel_array_type<const void> Bytes() const override;
    const nio::IEncoding& Encoding() const override;
    std::size_t Length() const override;
    std::size_t CopyTo(const qel_byte_array& destination, std::size_t position,
        std::size_t count) const override;
    void SetTo(const qel_array_type<const void>& bytes) override;
    void Chars(const T* text) override;
    const T* Chars() const override;
    ITString<T, N>& Concat(const T* const& text) override;
    ITString<T, N>& Concat(const ITString<T, N>& other) override;
    bool Equals(const T* const& text) const override;
    bool Equals(const ITString<T, N>& other) const override;
    int CompareTo(const T* const& text) const override;
    int CompareTo(const ITString<T, N>& other) const override;

private:
    int Compare(const T* text, std::size_t count) const;

    // The text followed by one zero unit.
    std::vector<T>* m_text;
};

extern template class TString<char, 0>;
extern template class TString<char16_t, 0>;
extern template class TString<unsigned char, 0>;

} // namespace quorb
