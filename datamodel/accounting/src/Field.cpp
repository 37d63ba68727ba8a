/*
 * Holds the state common to all fields and links them into a tree in which a field owns its
 * dependents. SetCurrentValue lets the virtual AssignValue check and store the text, then calls
 * ResetDependents so that values chosen under the old parent value go. A second, remembered value
 * lets a whole subtree be committed or restored. CreateField picks the class from the item's type
 * and metadata.
 */
#include "accounting/Field.h"

#include "accounting/AccountingExceptions.h"
#include "accounting/EnumField.h"
#include "accounting/PasswordField.h"

namespace vexa {

Field::Field(const accountlogicLib::CFieldType& item)
    : m_caption(item.GetCaption()), m_id(item.GetId()), m_type(static_cast<int>(item.GetType())),
      m_required(static_cast<int>(item.GetRequired())), m_hasClear(item.IsValidClear()),
      m_hasDependsField(item.IsValidDependsfield()), m_metadata(item.GetMetadata())
{
    if (!m_metadata)
        throw FieldCreationFailure();
    m_metadataType = static_cast<int>(m_metadata->GetType());
    // Reading an absent dependsfield throws, hence the test.
    if (m_hasDependsField)
        m_dependsField = item.GetDependsfield();
}

Field::~Field() = default;

const std::vector<std::wstring>& Field::GetEnumValues() const
{
    throw InvalidEnumValues();
}

const wchar_t* Field::GetCurrentValueId() const
{
    throw InvalidCurrentValueID();
}

void Field::SetCurrentValue(const wchar_t* value)
{
    // Marked empty first: when AssignValue throws, the field stays empty and its dependents are
    // not reset.
    m_empty = true;
    AssignValue(value ? value : L"");
    ResetDependents();
}

void Field::AssignValue(const wchar_t* value)
{
    m_currentValue = value;
    m_empty = m_currentValue.empty();
}

void Field::Reset()
{
    m_currentValue.clear();
    m_empty = true;
    RebuildValues();
    ResetDependents();
}

Field& Field::FindField(const wchar_t* id)
{
    Field* found = FindFieldOrNull(id ? id : L"");
    if (!found)
        throw FieldNotFound();
    return *found;
}

Field* Field::FindFieldOrNull(const std::wstring& id)
{
    if (m_id == id)
        return this;
    for (auto& entry : m_dependents) {
        if (Field* found = entry.second->FindFieldOrNull(id))
            return found;
    }
    return nullptr;
}

void Field::AddDependentField(std::unique_ptr<Field> field)
{
    const std::wstring id = field->GetId();
    auto it = m_dependents.find(id);
    if (it != m_dependents.end()) {
        // The replaced field is kept alive, so references that FindField returned earlier do not
        // dangle.
        m_replacedDependents.push_back(std::move(it->second));
        it->second = std::move(field);
    } else {
        m_dependents.emplace(id, std::move(field));
    }
    // Runs on replacement too, so an id added twice is listed twice.
    m_dependentIds.push_back(id);
}

int Field::GetDepth() const
{
    // A field without a parent has depth 1, its direct dependent 2.
    int depth = 1;
    for (const Field* p = m_parent; p; p = p->m_parent)
        ++depth;
    return depth;
}

void Field::SetStoredValue(const wchar_t* value)
{
    // Stored before the check, so a value that SetCurrentValue refuses is remembered all the same.
    m_rememberedValue = value ? value : L"";
    SetCurrentValue(value);
}

void Field::CommitValue()
{
    m_rememberedValue = m_currentValue;
    for (auto& entry : m_dependents)
        entry.second->CommitValue();
}

void Field::RestoreValue()
{
    // Bypasses AssignValue and ResetDependents; a reset here would clear dependents that are
    // restored next.
    m_currentValue = m_rememberedValue;
    m_empty = m_currentValue.empty();
    for (auto& entry : m_dependents)
        entry.second->RestoreValue();
}

std::unique_ptr<Field> CreateField(const accountlogicLib::CFieldType* item)
{
    if (!item || !item->GetMetadata())
        throw FieldCreationFailure();
    using E = accountlogicLib::CEnumerations;
    switch (item->GetType()) {
    case E::FieldType_Type_text:
        // A text item with enum metadata becomes a choice list.
        if (item->GetMetadata()->GetType() == E::MetadataType_Type_enum)
            return std::make_unique<EnumField>(*item);
        return std::make_unique<TextField>(*item);
    case E::FieldType_Type_textarea:
        return std::make_unique<TextAreaField>(*item);
    case E::FieldType_Type_enum:
        return std::make_unique<EnumField>(*item);
    case E::FieldType_Type_password:
        return std::make_unique<PasswordField>(*item);
    }
    throw FieldCreationFailure();
}

} // namespace vexa
