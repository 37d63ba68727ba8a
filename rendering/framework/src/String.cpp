#include "quorb/String.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "quorb/nio/Encodings.h"

namespace quorb {

namespace {

template <class T>
std::size_t TextLength(const T* text)
{
    std::size_t length = 0;
    if (text)
        while (text[length] != T {})
            ++length;
    return length;
}

template <class T>
std::vector<T>* MakeText(const T* text, std::size_t count)
{
    auto* result = new std::vector<T>;
    if (count + 1 > result->max_size())
        throw std::length_error("string too long");
    result->reserve(count + 1);
    if (count)
        result->assign(text, text + count);
    result->push_back(T {});
    return result;
}

template <class T>
const nio::IEncoding& EncodingOf()
{
    if constexpr (std::is_same_v<T, char>)
        return nio::Encodings::UTF8();
    else if constexpr (std::is_same_v<T, char16_t>)
        return nio::Encodings::Unicode();
    else
        return nio::Encodings::ASCII();
}

} // namespace

template <class T, int N>
TString<T, N>::TString(const T* text)
    : m_text(MakeText(text, TextLength(text)))
{
}

template <class T, int N>
TString<T, N>::TString(const TString& other)
    : IInterface(other)
    , IStringProperties(other)
    , IProperties(other)
    , IDiscardable(other)
    , IObject(other)
    , IString(other)
    , ITEquatable<ITString<T, N>>(other)
    , ITComparable<ITString<T, N>>(other)
    , ITEquatable<const T*>(other)
    , ITComparable<const T*>(other)
    , ITString<T, N>(other)
    , m_text(new std::vector<T>(*other.m_text))
{
}

template <class T, int N>
TString<T, N>::~TString()
{
    delete m_text;
}

template <class T, int N>
TString<T, N>& TString<T, N>::operator=(const TString& other)
{
    if (this != &other) {
        auto* copy = new std::vector<T>(*other.m_text);
        delete m_text;
        m_text = copy;
    }
    return *this;
}

template <class T, int N>
qel_array_type<const void> TString<T, N>::Bytes() const
{
    return { Chars(), ByteSize() };
}

template <class T, int N>
const nio::IEncoding& TString<T, N>::Encoding() const
{
    return EncodingOf<T>();
}

template <class T, int N>
std::size_t TString<T, N>::Length() const
{
    return m_text->size() - 1;
}

template <class T, int N>
std::size_t TString<T, N>::CopyTo(const qel_byte_array& destination, std::size_t position,
    std::size_t count) const
{
    if (!destination.data || destination.size == 0)
        return 0;
    if (position > Length())
        throw std::out_of_range("invalid string position");
    // Never past the destination: what does not fit is not copied.
    const std::size_t room = destination.size / sizeof(T);
    const std::size_t copied = std::min({ Length() - position, count, room });
    std::memcpy(destination.data, m_text->data() + position, copied * sizeof(T));
    return copied;
}

template <class T, int N>
void TString<T, N>::SetTo(const qel_array_type<const void>& bytes)
{
    // An odd last byte of a 16-bit string is ignored.
    const std::size_t count = bytes.data ? bytes.size / sizeof(T) : 0;
    std::vector<T>* text = MakeText(static_cast<const T*>(bytes.data), count);
    delete m_text;
    m_text = text;
}

template <class T, int N>
void TString<T, N>::Chars(const T* text)
{
    std::vector<T>* copy = MakeText(text, TextLength(text));
    delete m_text;
    m_text = copy;
}

template <class T, int N>
const T* TString<T, N>::Chars() const
{
    return m_text->data();
}

template <class T, int N>
ITString<T, N>& TString<T, N>::Concat(const T* const& text)
{
    if (text) {
        // The text may lie in this string's storage: build the result before replacing it.
        const std::size_t extra = TextLength(text);
        auto* result = MakeText(m_text->data(), Length());
        result->insert(result->end() - 1, text, text + extra);
        delete m_text;
        m_text = result;
    }
    return *this;
}

template <class T, int N>
ITString<T, N>& TString<T, N>::Concat(const ITString<T, N>& other)
{
    const T* text = other.Chars();
    return Concat(text);
}

template <class T, int N>
int TString<T, N>::Compare(const T* text, std::size_t count) const
{
    using Unit = std::make_unsigned_t<T>;
    const std::size_t common = std::min(Length(), count);
    if constexpr (std::is_same_v<T, char>) {
        const int result = common ? std::memcmp(m_text->data(), text, common) : 0;
        if (result != 0)
            return result;
    } else {
        for (std::size_t i = 0; i < common; ++i) {
            const auto a = static_cast<Unit>((*m_text)[i]);
            const auto b = static_cast<Unit>(text[i]);
            if (a != b)
                return a < b ? -1 : 1;
        }
    }
    if (Length() == count)
        return 0;
    return Length() < count ? -1 : 1;
}

template <class T, int N>
int TString<T, N>::CompareTo(const T* const& text) const
{
    if (!text)
        return 1;
    return Compare(text, TextLength(text));
}

template <class T, int N>
int TString<T, N>::CompareTo(const ITString<T, N>& other) const
{
    const T* text = other.Chars();
    return Compare(text, TextLength(text));
}

template <class T, int N>
bool TString<T, N>::Equals(const T* const& text) const
{
    return text && CompareTo(text) == 0;
}

template <class T, int N>
bool TString<T, N>::Equals(const ITString<T, N>& other) const
{
    return CompareTo(other) == 0;
}

template class TString<char, 0>;
template class TString<char16_t, 0>;
template class TString<unsigned char, 0>;

} // namespace quorb
