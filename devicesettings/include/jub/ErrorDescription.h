#pragma once
// The texts of one error in the user's language: its title and three lists (descriptions,
// advice, further advice), translated through the text manager, with "{n}" placeholders filled
// from the caller's arguments.
#include <string>
#include <vector>

#include "jub/ErrorCodes.h"

namespace kvr {
class ITextManager;
}

namespace jub {

class ErrorDescription {
public:
    enum ErrorDescriptionState : std::int32_t { ID = 0, UNEXPANDED_TOKENS = 1, EXPANDED_TOKENS = 2 };

    // textManager must not be null.
    ErrorDescription(std::int32_t code, kvr::ITextManager* textManager, const std::vector<std::wstring>& arguments);

    std::int32_t getCode() const { return m_code; }
    ErrorDescriptionState getState() const { return m_state; }
    const std::wstring& getTitle() const { return m_title; }
    const std::vector<std::wstring>& getDescriptions() const { return m_descriptions; }
    const std::vector<std::wstring>& getAdvices() const { return m_advices; }
    const std::vector<std::wstring>& getFurtherAdvices() const { return m_furtherAdvices; }

    static std::wstring stateToString(std::int32_t state);

private:
    void translate(kvr::ITextManager& textManager);
    bool hasUnexpandedTokens() const;
    void expandTokens(const std::vector<std::wstring>& arguments);

    std::int32_t m_code { 0 };
    ErrorDescriptionState m_state { ID };
    std::wstring m_title;
    std::vector<std::wstring> m_descriptions;
    std::vector<std::wstring> m_advices;
    std::vector<std::wstring> m_furtherAdvices;
};

// Joins the lists: items with itemSeparator, non-empty lists with sectionSeparator.
class ErrorDescriptionFormatter {
public:
    ErrorDescriptionFormatter(std::wstring itemSeparator, std::wstring sectionSeparator)
        : m_itemSeparator(std::move(itemSeparator))
        , m_sectionSeparator(std::move(sectionSeparator))
    {
    }
    virtual ~ErrorDescriptionFormatter() = default;
    virtual std::wstring format(const ErrorDescription& description) const;

protected:
    std::wstring join(const std::vector<std::wstring>& list) const;

    std::wstring m_itemSeparator;
    std::wstring m_sectionSeparator;
};

// Line breaks, for a native message box.
class Win32ErrorDescriptionFormatter : public ErrorDescriptionFormatter {
public:
    Win32ErrorDescriptionFormatter();
};

// "<BR/>" breaks, for the UI toolkit's message box; the body is framed by breaks.
class ZWKErrorDescriptionFormatter : public ErrorDescriptionFormatter {
public:
    ZWKErrorDescriptionFormatter();
    std::wstring format(const ErrorDescription& description) const override;
};

std::wstring formatErrorDescription(const ErrorDescription& description, const std::wstring& itemSeparator,
    const std::wstring& sectionSeparator);
std::wstring formatWin32ErrorDescription(const ErrorDescription& description);
std::wstring formatZWKErrorDescription(const ErrorDescription& description);

} // namespace jub
