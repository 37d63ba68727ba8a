/*
 * Fills a field's choices from the enumerations in its metadata and accepts as a value nothing but
 * one of them. An independent list is filled once by the constructor; a dependent one stays empty
 * until RebuildValues reads the parent's current choice, so the parent needs its value first.
 */
#include "accounting/EnumField.h"

#include "accounting/AccountingExceptions.h"

namespace vexa {

EnumField::EnumField(const accountlogicLib::CFieldType& item) : Field(item)
{
    if (m_hasDependsField || m_metadataType != MetadataEnum)
        return;
    for (auto enumeration : *Metadata().GetEnumeration())
        AddChoices(*enumeration);
}

void EnumField::AddChoices(const accountlogicLib::CEnumerationType& enumeration)
{
    for (auto value : *enumeration.GetEnumvalue()) {
        const std::wstring caption = value->GetCaption();
        m_choices[value->GetId()] = caption;
        m_choiceCaptions.push_back(caption);
    }
}

void EnumField::RebuildValues()
{
    if (!m_hasDependsField)
        return;
    m_choices.clear();
    m_choiceCaptions.clear();
    if (m_metadataType != MetadataEnum || !m_parent)
        return;
    const std::wstring parentChoice = m_parent->GetCurrentValueId();
    // A list without dependsvalue belongs to no choice of the parent.
    for (auto enumeration : *Metadata().GetEnumeration()) {
        // The getter throws when the attribute is absent, so the validity test has to come first.
        if (enumeration->IsValidDependsvalue() && enumeration->GetDependsvalue() == parentChoice)
            AddChoices(*enumeration);
    }
}

void EnumField::AssignValue(const wchar_t* value)
{
    for (const auto& [id, caption] : m_choices) {
        // Caption or id selects a choice, but m_currentValue receives the caption either way.
        if (caption == value || id == value) {
            m_currentValue = caption;
            m_currentValueId = id;
            m_empty = false;
            return;
        }
    }
    throw InvalidCurrentValue();
}

void EnumField::ResetDependents()
{
    // Dependent lists are rebuilt from m_currentValueId, so AssignValue must have stored it by
    // now.
    for (auto& entry : m_dependents)
        entry.second->Reset();
}

} // namespace vexa
