#include "callbacks/EditBoxCallbacks.h"

#include "core/UiLog.h"
#include "windows/HandlingPresenter.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

const wchar_t* const kFloatSource = L"MorvuiFloatEditBoxCallback";
const wchar_t* const kIntegerSource = L"MorvuiIntegerEditBoxCallback";

void Tell(HandlingPresenter* listener)
{
    if (listener)
        listener->Handle();
}

// "inf" or "infinity" in any letter case, with an optional sign: +1 or -1; 0 for any other text.
int InfinitySign(const std::wstring& text)
{
    std::size_t start = !text.empty() && (text[0] == L'+' || text[0] == L'-') ? 1 : 0;
    std::wstring word;
    for (std::size_t i = start; i < text.size(); ++i)
        word.push_back(text[i] >= L'A' && text[i] <= L'Z' ? static_cast<wchar_t>(text[i] - L'A' + L'a') : text[i]);
    if (word != L"inf" && word != L"infinity")
        return 0;
    return start == 1 && text[0] == L'-' ? -1 : 1;
}

} // namespace

MorvuiFloatEditBoxCallback::MorvuiFloatEditBoxCallback(float minimum, float maximum, float initial, int decimals,
                                                       HandlingPresenter* listener)
    : m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(initial)
    , m_initialValue(initial)
    , m_listener(listener)
    , m_decimals(decimals)
{
    std::wostringstream text;
    text << initial;
    m_text = text.str();
}

std::optional<float> MorvuiFloatEditBoxCallback::ParseNumber(const std::wstring& text)
{
    // An infinity is a number, which no range holds. NaN is refused as no number: it would pass
    // both bound tests and become the kept value.
    if (const int sign = InfinitySign(text))
        return sign * std::numeric_limits<float>::infinity();
    // Sign, digits, an optional '.', an optional exponent; nothing around it.
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L',')
            c = L'.';
        bool allowed = (c >= L'0' && c <= L'9') || c == L'.' || c == L'+' || c == L'-' || c == L'e' || c == L'E';
        if (!allowed)
            return std::nullopt; // letters (of "nan" too), blanks, group separators
        narrow.push_back(static_cast<char>(c));
    }
    std::size_t start = 0;
    if (!narrow.empty() && narrow[0] == '+') {
        start = 1; // from_chars takes '-' only
        if (narrow.size() > 1 && (narrow[1] == '+' || narrow[1] == '-'))
            return std::nullopt;
    }
    if (start >= narrow.size())
        return std::nullopt;
    float value = 0;
    const char* first = narrow.data() + start;
    const char* last = narrow.data() + narrow.size();
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Beyond a float (out of range) is no number.
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool MorvuiFloatEditBoxCallback::HasAcceptableDecimals(const std::wstring& text) const
{
    std::size_t dot = text.find(L'.');
    if (dot == std::wstring::npos || text.find(L'.', dot + 1) != std::wstring::npos)
        return true; // not exactly two parts
    return text.size() - dot - 1 <= static_cast<std::size_t>(std::max(m_decimals, 0));
}

std::wstring MorvuiFloatEditBoxCallback::CutDecimals(const std::wstring& text) const
{
    std::size_t dot = text.find(L'.');
    return text.substr(0, dot + 1 + static_cast<std::size_t>(std::max(m_decimals, 0)));
}

int MorvuiFloatEditBoxCallback::Refuse(qelan::IStatefulWidget<std::wstring>* source, const std::wstring& typed,
                                       const std::wstring& old)
{
    if (typed == L"-" || typed == L"." || typed.empty())
        return 0; // still typing
    UiLog::Write(UiLog::kTrace, kFloatSource, L"Field value is not a float");
    if (source)
        source->SetValue(old);
    return 2;
}

int MorvuiFloatEditBoxCallback::Execute(qelan::IStatefulWidget<std::wstring>* source,
                                        qelan::ChangeEvent<std::wstring>* event)
{
    UiLog::Write(UiLog::kTrace, kFloatSource, L"Executing event");
    std::wstring typed = event->newValue;
    for (wchar_t& c : typed) {
        if (c == L',')
            c = L'.';
    }
    int result = 0;
    std::optional<float> number = ParseNumber(typed);
    if (!number) {
        result = Refuse(source, typed, event->oldValue);
    } else if (*number < m_minimum || *number > m_maximum) {
        UiLog::Write(UiLog::kTrace, kFloatSource, L"Value not in range");
        m_value = m_initialValue;
        m_text = typed;
        result = HasAcceptableDecimals(typed) ? 0 : 2;
    } else if (HasAcceptableDecimals(typed)) {
        m_value = *number;
        m_text = typed;
    } else {
        std::wstring cut = CutDecimals(typed);
        if (std::optional<float> cutNumber = ParseNumber(cut)) {
            m_value = *cutNumber;
            m_text = cut;
            if (source)
                source->SetValue(cut);
        } else {
            result = Refuse(source, cut, event->oldValue); // the cut took part of an exponent
        }
    }
    Tell(m_listener);
    return result;
}

MorvuiIntegerEditBoxCallback::MorvuiIntegerEditBoxCallback(int minimum, int maximum, int initial,
                                                           HandlingPresenter* listener)
    : m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(initial)
    , m_initialValue(initial)
    , m_listener(listener)
    , m_text(std::to_wstring(initial))
{
}

std::optional<int> MorvuiIntegerEditBoxCallback::ParseNumber(const std::wstring& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == L'+' || text[0] == L'-')) {
        negative = text[0] == L'-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + (c - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

int MorvuiIntegerEditBoxCallback::Execute(qelan::IStatefulWidget<std::wstring>* source,
                                          qelan::ChangeEvent<std::wstring>* event)
{
    UiLog::Write(UiLog::kTrace, kIntegerSource, L"Executing event");
    const std::wstring& typed = event->newValue;
    int result = 0;
    std::optional<int> number = ParseNumber(typed);
    if (!number) {
        if (typed != L"-" && !typed.empty()) {
            UiLog::Write(UiLog::kTrace, kIntegerSource, L"Field value is not an integer");
            if (source)
                source->SetValue(event->oldValue);
            result = 2;
        }
    } else if (*number < m_minimum || *number > m_maximum) {
        UiLog::Write(UiLog::kTrace, kIntegerSource, L"Value not in range");
        m_value = m_initialValue;
        m_text = typed;
    } else {
        m_value = *number;
        m_text = typed;
    }
    Tell(m_listener);
    return result;
}

MorvuiStringEditBoxCallback::MorvuiStringEditBoxCallback(int maxLength, std::wstring initial,
                                                         HandlingPresenter* listener)
    : m_maxLength(maxLength)
    , m_text(std::move(initial))
    , m_listener(listener)
{
}

int MorvuiStringEditBoxCallback::Execute(qelan::IStatefulWidget<std::wstring>*, qelan::ChangeEvent<std::wstring>* event)
{
    UiLog::Write(UiLog::kTrace, L"MorvuiStringEditBoxCallback", L"Executing event");
    // The length counts UTF-16 units: a character beyond the basic plane takes two.
    long long units = 0;
    for (wchar_t c : event->newValue)
        units += static_cast<unsigned long>(c) > 0xFFFF ? 2 : 1;
    if (units > m_maxLength)
        return 2;
    m_text = event->newValue;
    Tell(m_listener);
    return 0;
}
