/*
 * Reads accounting documents and keeps their fields as a tree, with flat lists of ids beside it.
 * ReadDocument parses a file, BuildFields and AddField put each field under its parent or at the
 * top, and lookups start from the top-level fields. The id lists hold pointers into the fields'
 * own texts, so lists and fields are filled and cleared together. Values travel to the registry as
 * a small fields document through StoreValuesToRegistry, and setCurrentValuesFromRegistry reads
 * them back once the fields exist.
 */
#include "accounting/AccountingXmlManager.h"

#include "accounting/AccountingExceptions.h"
#include "accounting/AccountingLimits.h"
#include "foundation/LogClient.h"
#include "plat/DebugOutput.h"
#include "plat/File.h"
#include "registry/RegistryAccountService.h"

namespace vexa {

namespace {

const std::wstring kEncodedLineBreak = L"&#xD;&#xA;";
const std::wstring kLineBreak = L"\r\n";

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    // Each replacement leaves no new occurrence before it, so one pass finds them all.
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::wstring::npos) {
        text.replace(at, from.size(), to);
        // Going on behind the inserted text keeps the loop finite even if the new text contains
        // the old one.
        at += to.size();
    }
    return text;
}

} // namespace

AccountingXmlManager::AccountingXmlManager() = default;

AccountingXmlManager::~AccountingXmlManager() = default;

void AccountingXmlManager::Log(const wchar_t* message)
{
    LogClient::Log(GetLogger(), L"AccountingXmlManager", message, 2);
}

// The id lists are emptied before the fields they point into. m_loaded is left alone; Fail resets
// it as well.
void AccountingXmlManager::Clear()
{
    m_ticketEncoding.reset();
    m_allIds.clear();
    m_topLevelIds.clear();
    m_alwaysRequiredIds.clear();
    m_filledOptionalIds.clear();
    m_fields.clear();
    m_replacedFields.clear();
    m_clear = false;
    m_submissionMode = 0;
}

void AccountingXmlManager::Fail()
{
    Clear();
    m_loaded = false;
}

void AccountingXmlManager::ReadDocument(const wchar_t* path, LtXmlLib20::CXmlObjectBase& document)
{
    // The file came from the printer: read at most the bound, never through a link.
    plat::File file = plat::CreateFileW(path ? path : L"", plat::GENERIC_READ, plat::FILE_SHARE_READ,
        plat::OPEN_EXISTING, plat::FILE_FLAG_NO_SYMLINK);
    if (!file.IsValid()) {
        Log(L"The accounting file cannot be opened.");
        throw AccountLogicXmlManagerFailure();
    }
    // The extra byte tells a file of the largest size from one too large: a document of exactly
    // the bound leaves the last byte free and passes, while one byte more fills the buffer and is
    // refused below.
    std::vector<unsigned char> bytes(accounting_limits::MaxDocumentBytes + 1);
    std::size_t total = 0;
    // A read may return less than was asked for, so the loop goes on until the end of the file or
    // a full buffer.
    while (total < bytes.size()) {
        plat::DWORD got = 0;
        if (!file.Read(bytes.data() + total, static_cast<plat::DWORD>(bytes.size() - total), &got)) {
            Log(L"The accounting file cannot be read.");
            throw AccountLogicXmlManagerFailure();
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > accounting_limits::MaxDocumentBytes) {
        Log(L"The accounting file is too large.");
        throw AccountLogicXmlManagerFailure();
    }
    try {
        document.FromXmlStream(bytes.data(), total);
    } catch (const LtXmlLib20::CLtException& e) {
        Log(e.GetMessageW().c_str());
        throw AccountLogicXmlManagerFailure();
    }
}

void AccountingXmlManager::BuildFields(const accountlogicLib::CFieldsType* fields)
{
    if (!fields)
        return;
    for (auto item : *fields->GetField()) {
        std::unique_ptr<Field> field;
        try {
            field = CreateField(item.Ptr());
        } catch (const FieldCreationFailure&) {
            Clear();
            throw InvalidAccountLogicXmlFile();
        }
        // Asked first, because field is null after the move and AddField may have dropped the
        // object.
        const bool hasClear = field->HasClear();
        AddField(std::move(field));
        if (hasClear)
            m_clear = true;
    }
}

// Takes the field over: it goes to its parent or into m_fields, or is destroyed on return.
// Document order matters, since a parent has to be there before its dependents. The plain pointer
// stays usable after the move, because moving a unique_ptr does not move the object.
void AccountingXmlManager::AddField(std::unique_ptr<Field> field)
{
    Field* kept = field.get();
    if (field->HasDependsField()) {
        Field* parent = FindFieldOrNull(field->GetDependsField());
        // A field that names no earlier field, or that would lie too deep, joins nothing.
        if (!parent || parent->GetDepth() >= accounting_limits::MaxFieldDepth)
            return;
        field->SetParent(parent);
        parent->AddDependentField(std::move(field));
    } else {
        const std::wstring id = field->GetId();
        auto it = m_fields.find(id);
        if (it != m_fields.end()) {
            // The id lists already point into the old field's text, so that field is kept alive
            // until Clear. If "dept" comes twice at the top level, lookups find the second field,
            // while the id stands twice in m_topLevelIds and m_allIds.
            m_replacedFields.push_back(std::move(it->second));
            it->second = std::move(field);
        } else {
            m_fields.emplace(id, std::move(field));
        }
        m_topLevelIds.push_back(kept->GetId());
    }
    m_allIds.push_back(kept->GetId());
    if (kept->GetRequired() == IField::RequiredAlways)
        m_alwaysRequiredIds.push_back(kept->GetId());
}

// m_fields has only the top-level ids as keys, so a plain search by key would miss the dependent
// fields.
Field* AccountingXmlManager::FindFieldOrNull(const std::wstring& id) const
{
    for (const auto& entry : m_fields) {
        if (Field* found = entry.second->FindFieldOrNull(id))
            return found;
    }
    return nullptr;
}

IField* AccountingXmlManager::GetField(const wchar_t* id) const
{
    Field* found = FindFieldOrNull(id ? id : L"");
    if (!found)
        throw FieldNotFound();
    return found;
}

const FieldIdList& AccountingXmlManager::GetFilledOptionalFieldIds()
{
    m_filledOptionalIds.clear();
    for (const wchar_t* id : m_allIds) {
        const Field* field = FindFieldOrNull(id);
        // The lookup can come back empty for a listed id: a dependent of a replaced field can no
        // longer be reached from m_fields.
        if (field && !field->IsEmpty() && field->GetRequired() != IField::RequiredAlways)
            m_filledOptionalIds.push_back(id);
    }
    return m_filledOptionalIds;
}

ITicketEncoding* AccountingXmlManager::GetTicketEncoding() const
{
    if (!m_ticketEncoding)
        throw InvalidTicketEncoding();
    return m_ticketEncoding.get();
}

bool AccountingXmlManager::IsAlwaysRequiredFieldEmpty() const
{
    for (const wchar_t* id : m_alwaysRequiredIds) {
        const Field* field = FindFieldOrNull(id);
        if (field && field->IsEmpty())
            return true;
    }
    return false;
}

void AccountingXmlManager::CommitValues()
{
    for (auto& entry : m_fields)
        entry.second->CommitValue();
}

void AccountingXmlManager::RestoreValues()
{
    for (auto& entry : m_fields)
        entry.second->RestoreValue();
}

// Writes a line break as ordinary characters: "a\r\nb" becomes "a&#xD;&#xA;b", and
// DecodeLineBreaks turns it back after reading. A lone \r or \n is left as it is.
std::wstring AccountingXmlManager::EncodeLineBreaks(std::wstring text)
{
    return ReplaceAll(std::move(text), kLineBreak, kEncodedLineBreak);
}

std::wstring AccountingXmlManager::DecodeLineBreaks(std::wstring text)
{
    return ReplaceAll(std::move(text), kEncodedLineBreak, kLineBreak);
}

void AccountingXmlManager::setCurrentValuesFromRegistry(RegistryAccountService& service)
{
    try {
        const plat::BYTE* data = nullptr;
        const std::uint32_t size = service.ReadAccounting(&data);
        // With nothing stored, or too much, the fields keep the values they had after the load.
        if (!data || size > accounting_limits::MaxDocumentBytes)
            return;
        auto document = accountlogicLib::CFieldsType::CreateInstance(L"fieldsType");
        document->FromXmlStream(data, size);
        for (auto item : *document->GetField()) {
            // Handled item by item, so one refused value does not keep the later ones from being
            // set.
            try {
                Field* field = FindFieldOrNull(item->GetId());
                if (!field)
                    throw FieldNotFound();
                // In the stored document the caption carries the field's value, not its label,
                // matching StoreValuesToRegistry.
                field->SetStoredValue(DecodeLineBreaks(item->GetCaption()).c_str());
            } catch (const AccountLogicXmlManagerFailure&) {
                // The value no longer fits its field (or the field is gone): skipped.
            }
        }
    } catch (const LtXmlLib20::CLtException&) {
    } catch (const RegistryOperationFailure&) {
        plat::OutputDebugStringW(L"\r\ncatch(RegistryOperationFailure& - setCurrentValuesFromRegistry\r\n)");
    }
}

void AccountingXmlManager::StoreValuesToRegistry(RegistryAccountService& service)
{
    LtXmlLib20::CBinaryData bytes;
    try {
        using E = accountlogicLib::CEnumerations;
        auto document = accountlogicLib::CFieldsType::CreateInstance(L"fieldsType");
        auto items = document->GetField();
        for (const wchar_t* id : m_allIds) {
            const Field* field = FindFieldOrNull(id);
            // Empty fields, fields with HasClear and passwords are left out, so their values do
            // not come back with the next load.
            if (!field || field->IsEmpty() || field->HasClear() || field->GetType() == IField::TypePassword)
                continue;
            auto item = items->Add();
            item->SetId(field->GetId());
            // The casts rely on the IField constants having the same numbers as the binding's
            // enumerations; a change on one side alone would store a different type.
            item->SetType(static_cast<E::FieldType_Type>(field->GetType()));
            item->SetRequired(static_cast<E::FieldType_Required>(field->GetRequired()));
            item->SetCaption(EncodeLineBreaks(field->GetCurrentValue()));
        }
        // The whole document is built before anything is written, so a failure in the binding
        // leaves the registry value as it was.
        bytes = document->ToXmlStream();
    } catch (const LtXmlLib20::CLtException&) {
        throw AccountLogicXmlManagerFailure();
    }
    // A value that did not reach the registry is lost: the caller hears of it.
    if (bytes.GetLength() > 0xffffffffu
        || !service.WriteAccounting(bytes.GetData(), static_cast<plat::DWORD>(bytes.GetLength())))
        throw AccountLogicXmlManagerFailure();
}

} // namespace vexa
