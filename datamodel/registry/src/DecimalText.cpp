#include "DecimalText.h"

#include <charconv>
#include <string>

namespace registry_detail {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

template <typename T>
std::optional<T> Parse(std::wstring_view text)
{
    if (!IsDecimalNumber(text))
        return std::nullopt;
    // Only ASCII is left; from_chars takes no leading "+".
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text)
        narrow.push_back(static_cast<char>(c));
    std::size_t start = narrow.front() == '+' ? 1 : 0;
    T value {};
    auto [end, error] = std::from_chars(narrow.data() + start, narrow.data() + narrow.size(), value);
    if (error != std::errc() || end != narrow.data() + narrow.size())
        return std::nullopt;
    return value;
}

} // namespace

bool IsDecimalNumber(std::wstring_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == L'.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < n && (text[i] == L'+' || text[i] == L'-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

std::optional<float> ParseDecimalFloat(std::wstring_view text) { return Parse<float>(text); }

std::optional<double> ParseDecimalDouble(std::wstring_view text) { return Parse<double>(text); }

} // namespace registry_detail
