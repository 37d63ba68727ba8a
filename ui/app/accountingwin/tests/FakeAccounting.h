/*
 * Stands in for an accounting configuration by keeping everything in memory, with no download and
 * no ticket encoding. A list of definitions becomes one owned field each, and the configuration
 * then derives the id lists and the parent-to-dependent links from those fields. Callers look a
 * field up by id and change its value in place. Store, commit and restore copy the values of the
 * whole set between the fields and two public maps, which a test can read directly.
 */
#pragma once
// A small accounting configuration of the tests' own: fields with their types, what they require,
// the field they depend on and the texts they take; it counts and keeps what is stored.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounting/AccountingExceptions.h"
#include "accounting/IAccountingConfig.h"

namespace accounting_test {

struct FieldDefinition {
    std::wstring id;
    int type;
    int required;
    std::wstring depends;
    std::vector<std::wstring> choices; // an enumeration's, or the only texts a text field takes
    bool clear { false };
};

class FakeField final : public vexa::IField {
public:
    // The caption is derived from the id: a field "dept" shows as "Cap dept", so a test can tell
    // the two texts apart.
    explicit FakeField(FieldDefinition definition)
        : m_definition(std::move(definition)), m_caption(L"Cap " + m_definition.id)
    {
    }
    const wchar_t* GetCaption() const override { return m_caption.c_str(); }
    const wchar_t* GetId() const override { return m_definition.id.c_str(); }
    int GetType() const override { return m_definition.type; }
    int GetMetadataType() const override { return m_definition.type == TypeEnum ? MetadataEnum : MetadataText; }
    int GetRequired() const override { return m_definition.required; }
    // Throws for a type other than TypeEnum even if the definition has choices, because there they
    // only limit what SetCurrentValue accepts.
    const std::vector<std::wstring>& GetEnumValues() const override
    {
        if (m_definition.type != TypeEnum)
            throw vexa::InvalidEnumValues();
        return m_definition.choices;
    }
    bool HasDependsField() const override { return !m_definition.depends.empty(); }
    const wchar_t* GetDependsField() const override { return m_definition.depends.c_str(); }
    // Null counts as empty, and empty is accepted whatever the choices are. A refused text also
    // wipes the earlier value: with choices "A" and "B" and "A" set, passing "C" leaves the field
    // empty and throws.
    void SetCurrentValue(const wchar_t* value) override
    {
        const std::wstring text = value ? value : L"";
        if (!text.empty() && !m_definition.choices.empty()
            && std::find(m_definition.choices.begin(), m_definition.choices.end(), text)
                == m_definition.choices.end()) {
            m_value.clear();
            throw vexa::InvalidCurrentValue();
        }
        m_value = text;
    }
    const wchar_t* GetCurrentValue() const override { return m_value.c_str(); }
    const wchar_t* GetCurrentValueId() const override { return m_value.c_str(); }
    bool IsEmpty() const override { return m_value.empty(); }
    bool HasClear() const override { return m_definition.clear; }
    const std::vector<std::wstring>& GetDependentFields() const override { return m_dependents; }
    void Reset() override { m_value.clear(); }

    // Must stay declared before m_caption, whose initializer reads the id from here; members are
    // initialized in declaration order.
    FieldDefinition m_definition;
    std::wstring m_caption;
    std::wstring m_value;
    std::vector<std::wstring> m_dependents;
};

class FakeConfig final : public vexa::IAccountingConfig {
public:
    // A top-level field id the configuration does not have (a corrupted configuration).
    void AddMissingRoot(const wchar_t* id) { m_roots.push_back(id); }
    explicit FakeConfig(const std::vector<FieldDefinition>& definitions)
    {
        // All fields are created before any link is made, so a definition may depend on one that
        // comes later in the list.
        for (const FieldDefinition& definition : definitions)
            m_fields.push_back(std::make_unique<FakeField>(definition));
        for (auto& field : m_fields) {
            // Keeps a pointer into the field's own id string. It stays valid when m_fields grows,
            // since the vector moves the owning pointers and not the fields, but the id must not
            // be changed afterwards.
            m_ids.push_back(field->GetId());
            if (field->m_definition.depends.empty())
                m_roots.push_back(field->GetId());
            else
                Find(field->m_definition.depends)->m_dependents.push_back(field->m_definition.id);
        }
    }
    void Initialize() override { }
    void StoreValues() override
    {
        ++stores;
        for (auto& field : m_fields)
            stored[field->m_definition.id] = field->m_value;
    }
    // Goes back to the last commit, not to the last store. A field never committed becomes empty,
    // because operator[] adds an empty entry for it. Values are written directly, without the
    // check against the choices.
    void RestoreValues() override
    {
        for (auto& field : m_fields)
            field->m_value = committed[field->m_definition.id];
    }
    void CommitValues() override
    {
        for (auto& field : m_fields)
            committed[field->m_definition.id] = field->m_value;
    }
    int GetDownloadStatus() const override { return downloadStatus; }
    int GetSubmissionMode() const override { return 1; }
    bool IsAccountingRequired() const override { return true; }
    bool IsAlwaysRequiredFieldEmpty() const override
    {
        for (auto& field : m_fields)
            if (field->m_definition.required == vexa::IField::RequiredAlways && field->m_value.empty())
                return true;
        return false;
    }
    bool HasClearFields() const override { return false; }
    vexa::ITicketEncoding* GetTicketEncoding() const override { return nullptr; }
    // Returns the field itself and not a copy, so a value set through it is what the next
    // StoreValues or CommitValues picks up. An unknown id throws here, while Find answers null.
    vexa::IField* GetField(const wchar_t* id) const override
    {
        if (FakeField* field = Find(id))
            return field;
        throw vexa::FieldNotFound();
    }
    const std::vector<const wchar_t*>& GetFieldIds() const override { return m_ids; }
    const std::vector<const wchar_t*>& GetTopLevelFieldIds() const override { return m_roots; }
    const std::vector<const wchar_t*>& GetAlwaysRequiredFieldIds() const override { return m_none; }
    const std::vector<const wchar_t*>& GetFilledOptionalFieldIds() override { return m_none; }
    void WaitingAccountingInfoDownload() override { }
    bool IsDownloading() const override { return false; }

    // With duplicate ids the first definition wins.
    FakeField* Find(const std::wstring& id) const
    {
        for (auto& field : m_fields)
            if (field->m_definition.id == id)
                return field.get();
        return nullptr;
    }

    // Written independently: StoreValues fills the first and CommitValues the second, so a test
    // can tell which of the two was called.
    std::map<std::wstring, std::wstring> stored, committed;
    int stores { 0 };
    // 1: a download failed (the printer still validates jobs).
    int downloadStatus { 0 };

private:
    std::vector<std::unique_ptr<FakeField>> m_fields;
    // The pointers are not owned. m_none is never filled and backs the getters that must return a
    // reference to an empty list.
    std::vector<const wchar_t*> m_ids, m_roots, m_none;
};

} // namespace accounting_test
