#pragma once
// The fields of the accounting dialog, built from the field items of an account-logic document.
// A field owns the fields that depend on it; values are checked as the user enters them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounting/IField.h"
#include "accountlogicLib/Binding.h"

namespace vexa {

class Field : public IField {
public:
    explicit Field(const accountlogicLib::CFieldType& item);
    ~Field() override;
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const wchar_t* GetCaption() const override { return m_caption.c_str(); }
    const wchar_t* GetId() const override { return m_id.c_str(); }
    int GetType() const override { return m_type; }
    int GetMetadataType() const override { return m_metadataType; }
    int GetRequired() const override { return m_required; }
    const std::vector<std::wstring>& GetEnumValues() const override;
    bool HasDependsField() const override { return m_hasDependsField; }
    const wchar_t* GetDependsField() const override { return m_dependsField.c_str(); }
    void SetCurrentValue(const wchar_t* value) override;
    const wchar_t* GetCurrentValue() const override { return m_currentValue.c_str(); }
    const wchar_t* GetCurrentValueId() const override;
    bool IsEmpty() const override { return m_empty; }
    bool HasClear() const override { return m_hasClear; }
    const std::vector<std::wstring>& GetDependentFields() const override { return m_dependentIds; }
    void Reset() override;

    // Rebuilds the choices of a dependent enumeration from its parent's choice.
    virtual void RebuildValues() { }
    // Checks the value and takes it; vexa::InvalidCurrentValue when refused.
    virtual void AssignValue(const wchar_t* value);
    // Resets every dependent (enumeration fields only).
    virtual void ResetDependents() { }

    // For the managers. This field or the first hit among its dependents (map order, depth
    // first); vexa::FieldNotFound when there is none.
    Field& FindField(const wchar_t* id);
    // The same search; null when there is none.
    Field* FindFieldOrNull(const std::wstring& id);
    // Files `field` under its id (a later field of the same id takes the earlier one's place in
    // the map; the earlier one stays alive, unreachable, until this field goes) and appends its id.
    void AddDependentField(std::unique_ptr<Field> field);
    void SetParent(Field* parent) { m_parent = parent; }
    Field* GetParent() const { return m_parent; }
    // The number of fields from the top of the tree down to this one (1 for a top-level field).
    int GetDepth() const;
    // Remembered value := value, then SetCurrentValue (the remembered value stays when refused).
    void SetStoredValue(const wchar_t* value);
    // Remembered value := current value, recursively.
    void CommitValue();
    // Current value := remembered value, recursively.
    void RestoreValue();

protected:
    const accountlogicLib::CMetadataType& Metadata() const { return *m_metadata; }

    std::wstring m_caption;
    std::wstring m_id;
    int m_type { TypeText };
    int m_metadataType { MetadataText };
    int m_required { RequiredNo };
    bool m_hasClear { false };
    bool m_hasDependsField { false };
    std::wstring m_dependsField;
    LtXmlLib20::CSmartPtr<accountlogicLib::CMetadataType> m_metadata;
    std::wstring m_currentValue;
    std::wstring m_rememberedValue;
    bool m_empty { true };
    std::map<std::wstring, std::unique_ptr<Field>> m_dependents;
    std::vector<std::wstring> m_dependentIds;
    std::vector<std::unique_ptr<Field>> m_replacedDependents;
    Field* m_parent { nullptr };
};

class TextField : public Field {
public:
    using Field::Field;
};

class TextAreaField : public Field {
public:
    using Field::Field;
};

// The field for a field item: "text" with metadata "enum" and "enum" give an EnumField, "text"
// a TextField, "textarea" a TextAreaField, "password" a PasswordField. vexa::FieldCreationFailure
// for a null item or another type.
std::unique_ptr<Field> CreateField(const accountlogicLib::CFieldType* item);

} // namespace vexa
