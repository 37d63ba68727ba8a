#pragma once
// A field whose value is one of a list of choices; a dependent one takes the choices tied to
// its parent's chosen id.
#include <map>
#include <string>
#include <vector>

#include "accounting/Field.h"

namespace vexa {

class EnumField : public Field {
public:
    explicit EnumField(const accountlogicLib::CFieldType& item);

    const std::vector<std::wstring>& GetEnumValues() const override { return m_choiceCaptions; }
    const wchar_t* GetCurrentValueId() const override { return m_currentValueId.c_str(); }

    void RebuildValues() override;
    // Takes the first choice, in id order, whose caption or id equals the value; its caption
    // becomes the value.
    void AssignValue(const wchar_t* value) override;
    void ResetDependents() override;

private:
    void AddChoices(const accountlogicLib::CEnumerationType& enumeration);

    std::map<std::wstring, std::wstring> m_choices; // id -> caption
    std::vector<std::wstring> m_choiceCaptions;     // in document order
    std::wstring m_currentValueId;
};

} // namespace vexa
