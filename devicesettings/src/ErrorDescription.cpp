#include "jub/ErrorDescription.h"

#include <algorithm>

#include "kvr/IKVR.h"

namespace jub {
namespace {

const std::wstring kZwkBreak = L"<BR/>";
const std::wstring kNewline = L"\n";

const std::wstring& FirstPlaceholder()
{
    static const std::wstring placeholder = L"{0}";
    return placeholder;
}

void RemoveEmptyEntries(std::vector<std::wstring>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::wstring& text) { return text.empty(); }),
        list.end());
}

void Translate(kvr::ITextManager& textManager, std::wstring& text)
{
    const wchar_t* translated = textManager.GetText(text.c_str());
    if (translated && *translated)
        text = translated;
}

} // namespace

ErrorDescription::ErrorDescription(std::int32_t code, kvr::ITextManager* textManager,
    const std::vector<std::wstring>& arguments)
    : m_code(code)
{
    m_title = titleKey(code);
    m_descriptions = descriptionKeys(code);
    m_advices = adviceKeys(code);
    m_furtherAdvices = furtherAdviceKeys(code);
    RemoveEmptyEntries(m_descriptions);
    RemoveEmptyEntries(m_advices);
    RemoveEmptyEntries(m_furtherAdvices);
    translate(*textManager);
    if (!hasUnexpandedTokens()) {
        m_state = EXPANDED_TOKENS;
        return;
    }
    m_state = UNEXPANDED_TOKENS;
    expandTokens(arguments);
    m_state = EXPANDED_TOKENS;
}

void ErrorDescription::translate(kvr::ITextManager& textManager)
{
    if (!m_title.empty())
        Translate(textManager, m_title);
    for (auto* list : {&m_descriptions, &m_advices, &m_furtherAdvices})
        for (auto& text : *list)
            Translate(textManager, text);
}

bool ErrorDescription::hasUnexpandedTokens() const
{
    auto holds = [](const std::wstring& text) { return text.find(FirstPlaceholder()) != std::wstring::npos; };
    if (holds(m_title))
        return true;
    for (const auto* list : {&m_descriptions, &m_advices, &m_furtherAdvices})
        if (std::any_of(list->begin(), list->end(), holds))
            return true;
    return false;
}

void ErrorDescription::expandTokens(const std::vector<std::wstring>& arguments)
{
    std::vector<std::wstring> remaining = arguments;
    auto expand = [&remaining](std::wstring& text) {
        std::size_t k = 0;
        while (k < remaining.size()) {
            const std::wstring placeholder = L"{" + std::to_wstring(k) + L"}";
            const auto at = text.find(placeholder);
            if (at == std::wstring::npos)
                break;
            text.replace(at, placeholder.size(), remaining[k]);
            ++k;
        }
        remaining.erase(remaining.begin(), remaining.begin() + static_cast<std::ptrdiff_t>(k));
    };
    expand(m_title);
    for (auto* list : {&m_descriptions, &m_advices, &m_furtherAdvices})
        for (auto& text : *list)
            expand(text);
}

std::wstring ErrorDescription::stateToString(std::int32_t state)
{
    switch (state) {
    case ID: return L"ID";
    case UNEXPANDED_TOKENS: return L"UNEXPANDED_TOKENS";
    case EXPANDED_TOKENS: return L"EXPANDED_TOKENS";
    default: return L"(unknown ErrorDescription::ErrorDescriptionState: " + std::to_wstring(state) + L")";
    }
}

std::wstring ErrorDescriptionFormatter::join(const std::vector<std::wstring>& list) const
{
    std::wstring text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += m_itemSeparator;
        text += list[i];
    }
    return text;
}

std::wstring ErrorDescriptionFormatter::format(const ErrorDescription& description) const
{
    const auto& descriptions = description.getDescriptions();
    const auto& advices = description.getAdvices();
    const auto& further = description.getFurtherAdvices();
    std::wstring body = join(descriptions);
    if (!descriptions.empty() && (!advices.empty() || !further.empty()))
        body += m_sectionSeparator;
    body += join(advices);
    if (!advices.empty() && !further.empty())
        body += m_sectionSeparator;
    body += join(further);
    return body;
}

Win32ErrorDescriptionFormatter::Win32ErrorDescriptionFormatter()
    : ErrorDescriptionFormatter(kNewline, kNewline + kNewline)
{
}

ZWKErrorDescriptionFormatter::ZWKErrorDescriptionFormatter()
    : ErrorDescriptionFormatter(kZwkBreak, kZwkBreak + kZwkBreak)
{
}

std::wstring ZWKErrorDescriptionFormatter::format(const ErrorDescription& description) const
{
    return m_itemSeparator + ErrorDescriptionFormatter::format(description) + m_sectionSeparator;
}

std::wstring formatErrorDescription(const ErrorDescription& description, const std::wstring& itemSeparator,
    const std::wstring& sectionSeparator)
{
    return ErrorDescriptionFormatter(itemSeparator, sectionSeparator).format(description);
}

std::wstring formatWin32ErrorDescription(const ErrorDescription& description)
{
    return Win32ErrorDescriptionFormatter().format(description);
}

std::wstring formatZWKErrorDescription(const ErrorDescription& description)
{
    return ZWKErrorDescriptionFormatter().format(description);
}

} // namespace jub
