#pragma once
// Reads one downloaded accounting document into the tree of dialog fields, with the id lists,
// the submission mode and the ticket encoding, and stores and restores the field values of the
// printer in its registry value "Accounting".
//
// The id lists point into the fields' own ids: they are valid until the next Load or Clear.
// A manager is used by one thread at a time.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounting/Field.h"
#include "accounting/TicketEncoding.h"
#include "accountlogicLib/Binding.h"

class RegistryAccountService;

namespace vexa {

using FieldIdList = std::vector<const wchar_t*>;

class AccountingXmlManager {
public:
    AccountingXmlManager();
    virtual ~AccountingXmlManager();
    AccountingXmlManager(const AccountingXmlManager&) = delete;
    AccountingXmlManager& operator=(const AccountingXmlManager&) = delete;

    // Replaces the content by the document in the file.
    virtual void Load(const wchar_t* path) = 0;
    void Clear();

    // vexa::FieldNotFound when no field has the id.
    IField* GetField(const wchar_t* id) const;
    // Rebuilt on each call: the fields that hold a value and are not always required.
    const FieldIdList& GetFilledOptionalFieldIds();
    // vexa::InvalidTicketEncoding when there is none.
    ITicketEncoding* GetTicketEncoding() const;
    bool IsAlwaysRequiredFieldEmpty() const;
    void CommitValues();
    void RestoreValues();

    // Gives every field its value stored for the printer; items that no longer fit are skipped,
    // and nothing is thrown.
    void setCurrentValuesFromRegistry(RegistryAccountService& service);
    // Writes the values of the fields that are neither empty, cleared nor passwords.
    // vexa::AccountLogicXmlManagerFailure when the document cannot be made or written.
    void StoreValuesToRegistry(RegistryAccountService& service);

    int GetSubmissionMode() const { return m_submissionMode; }
    const FieldIdList& GetFieldIds() const { return m_allIds; }
    const FieldIdList& GetTopLevelFieldIds() const { return m_topLevelIds; }
    const FieldIdList& GetAlwaysRequiredFieldIds() const { return m_alwaysRequiredIds; }
    bool HasClearFields() const { return m_clear; }
    bool IsLoaded() const { return m_loaded.load(); }

    // CR LF pairs to and from the ten characters "&#xD;&#xA;" of the stored document.
    static std::wstring EncodeLineBreaks(std::wstring text);
    static std::wstring DecodeLineBreaks(std::wstring text);

protected:
    // Reads the file (at most the document bound) into the object; a failure of the runtime is
    // logged and becomes vexa::AccountLogicXmlManagerFailure.
    void ReadDocument(const wchar_t* path, LtXmlLib20::CXmlObjectBase& document);
    // Creates and files a field for every item; vexa::InvalidAccountLogicXmlFile (manager
    // cleared) for an item of a type that has no field.
    void BuildFields(const accountlogicLib::CFieldsType* fields);
    void AddField(std::unique_ptr<Field> field);
    Field* FindFieldOrNull(const std::wstring& id) const;
    // A failed load leaves the manager empty.
    void Fail();
    static void Log(const wchar_t* message);

    int m_submissionMode { 0 };
    std::unique_ptr<TicketEncoding> m_ticketEncoding;
    std::map<std::wstring, std::unique_ptr<Field>> m_fields;
    FieldIdList m_allIds;
    FieldIdList m_topLevelIds;
    FieldIdList m_alwaysRequiredIds;
    FieldIdList m_filledOptionalIds;
    bool m_clear { false };
    std::atomic<bool> m_loaded { false };

private:
    // Top-level fields whose place in the map a later field of the same id took; kept, because
    // the id lists point into them.
    std::vector<std::unique_ptr<Field>> m_replacedFields;
};

} // namespace vexa
