#include "registry/TaggedRegistryValue.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "DecimalText.h"

namespace {

[[noreturn]] void Fail() { throw RegistryOperationFailure(); }

std::wstring_view View(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The value text of the first element of `field`: from the end of its opening tag to the
// next "<" (or the end of the text).
std::wstring_view FindField(std::wstring_view text, std::wstring_view field)
{
    std::wstring open = L"<" + std::wstring(field) + L">";
    std::size_t at = text.find(open);
    if (at == std::wstring_view::npos)
        Fail();
    std::size_t start = at + open.size();
    std::size_t end = text.find(L'<', start);
    if (end == std::wstring_view::npos)
        return std::wstring_view();
    return text.substr(start, end - start);
}

std::int32_t ParseInt(std::wstring_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == L'+' || text[0] == L'-')) {
        negative = text[0] == L'-';
        i = 1;
    }
    if (i == text.size())
        Fail();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            Fail();
        value = value * 10 + (text[i] - L'0');
        if (value > 2147483648LL)
            Fail();
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        Fail();
    return static_cast<std::int32_t>(value);
}

bool EqualsLower(std::wstring_view text, std::wstring_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

float ParseFloat(std::wstring_view text)
{
    std::wstring_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest[0] == L'+' || rest[0] == L'-')) {
        negative = rest[0] == L'-';
        rest.remove_prefix(1);
    }
    if (rest.size() >= 3) {
        if (EqualsLower(rest.substr(0, 3), L"nan")) {
            std::wstring_view tail = rest.substr(3);
            if (tail.empty() || (tail.front() == L'(' && tail.back() == L')')) {
                float nan = std::numeric_limits<float>::quiet_NaN();
                return negative ? -nan : nan;
            }
        }
        if (EqualsLower(rest, L"inf") || EqualsLower(rest, L"infinity")) {
            float inf = std::numeric_limits<float>::infinity();
            return negative ? -inf : inf;
        }
    }
    auto value = registry_detail::ParseDecimalFloat(text);
    if (!value)
        Fail();
    return *value;
}

std::uint8_t ParseBool(std::wstring_view text)
{
    if (text.empty())
        Fail();
    wchar_t last = text.back();
    if (last != L'0' && last != L'1')
        Fail();
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'0')
            continue;
        if (i == 0 && (c == L'+' || (c == L'-' && last == L'0')))
            continue;
        Fail();
    }
    return last == L'1' ? 1 : 0;
}

} // namespace

std::wstring StringToText(std::wstring_view field, std::wstring_view value)
{
    std::wstring element;
    element.reserve(2 * field.size() + value.size() + 5);
    element += L'<';
    element += field;
    element += L'>';
    element += value;
    element += L"</";
    element += field;
    element += L'>';
    return element;
}

std::wstring IntToText(std::wstring_view field, std::int32_t value) { return StringToText(field, std::to_wstring(value)); }

std::wstring FormatTaggedFloat(float value)
{
    // "%.9g" of the value, in the C locale whatever the process's locale is.
    char digits[64] = {};
    auto result = std::to_chars(digits, digits + sizeof digits - 1, static_cast<double>(value),
        std::chars_format::general, 9);
    return std::wstring(digits, result.ptr);
}

std::wstring FloatToText(std::wstring_view field, float value) { return StringToText(field, FormatTaggedFloat(value)); }

std::wstring FlagToText(std::wstring_view field, std::uint8_t value)
{
    return StringToText(field, value != 0 ? L"1" : L"0");
}

std::wstring FormatTaggedIntList(const std::vector<std::int32_t>& values)
{
    std::wstring text;
    for (std::int32_t value : values) {
        text += std::to_wstring(value);
        text += L';';
    }
    return text;
}

std::wstring IntListToText(std::wstring_view field, const std::vector<std::int32_t>& values)
{
    return StringToText(field, FormatTaggedIntList(values));
}

std::int32_t CountTaggedElements(std::wstring_view text)
{
    std::int32_t count = 0;
    std::wstring_view rest = text;
    for (;;) {
        std::size_t open = rest.find(L'<');
        if (open == std::wstring_view::npos)
            break;
        std::size_t close = rest.find(L'>', open);
        if (close == std::wstring_view::npos)
            break;
        std::wstring closingTag = L"</" + std::wstring(rest.substr(open + 1, close - open));
        std::size_t end = rest.find(closingTag, close + 1);
        if (end == std::wstring_view::npos)
            break;
        ++count;
        rest.remove_prefix(end + closingTag.size());
    }
    return count;
}

void TaggedRegistryValue::SetString(const wchar_t* field, std::wstring_view value)
{
    m_text += StringToText(View(field), value);
}

void TaggedRegistryValue::SetString(const wchar_t* field, const wchar_t* value) { SetString(field, View(value)); }

void TaggedRegistryValue::SetInt(const wchar_t* field, std::int32_t value) { m_text += IntToText(View(field), value); }

void TaggedRegistryValue::SetFloat(const wchar_t* field, float value) { m_text += FloatToText(View(field), value); }

void TaggedRegistryValue::SetBool(const wchar_t* field, std::uint8_t value) { m_text += FlagToText(View(field), value); }

void TaggedRegistryValue::SetIntList(const wchar_t* field, const std::vector<std::int32_t>& values)
{
    m_text += IntListToText(View(field), values);
}

std::wstring TaggedRegistryValue::GetText(const wchar_t* field) const
{
    return std::wstring(FindField(m_text, View(field)));
}

void TaggedRegistryValue::GetString(const wchar_t* field, wchar_t* buffer, std::size_t capacity) const
{
    std::wstring_view text = FindField(m_text, View(field));
    if (!buffer || capacity == 0)
        return;
    std::size_t count = std::min(text.size(), capacity - 1);
    text.copy(buffer, count);
    buffer[count] = L'\0';
}

void TaggedRegistryValue::GetStringAll(const wchar_t* field, wchar_t (&buffer)[StringAllCapacity]) const
{
    std::wstring_view text = FindField(m_text, View(field));
    if (text.size() >= StringAllCapacity)
        Fail();
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
}

void TaggedRegistryValue::GetInt(const wchar_t* field, std::int32_t& value) const
{
    value = ParseInt(FindField(m_text, View(field)));
}

void TaggedRegistryValue::GetFloat(const wchar_t* field, float& value) const
{
    value = ParseFloat(FindField(m_text, View(field)));
}

void TaggedRegistryValue::GetBool(const wchar_t* field, std::uint8_t& value) const
{
    value = ParseBool(FindField(m_text, View(field)));
}

void TaggedRegistryValue::GetIntList(const wchar_t* field, std::vector<std::int32_t>& values) const
{
    std::wstring_view text = FindField(m_text, View(field));
    for (;;) {
        std::size_t end = text.find(L';');
        if (end == std::wstring_view::npos)
            break;
        std::wstring_view piece = text.substr(0, end);
        if (piece.empty())
            Fail();
        values.push_back(ParseInt(piece));
        text.remove_prefix(end + 1);
    }
}
