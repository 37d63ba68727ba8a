/*
 * Holds what the accounting configurations share: the printer's identity, the host, the logging,
 * and the forwarding of field work to the manager that FieldManager returns. Derived classes fill
 * that manager in connect, so the field calls belong after the downloads have ended; the
 * forwarding itself takes no lock. Only the host is guarded here, because download threads read
 * it.
 */
#include "accounting/AccountingConfig.h"

#include "accounting/AccountingExceptions.h"
#include "accounting/AccountingXmlManager.h"
#include "foundation/LogClient.h"
#include "registry/RegistryAccountService.h"

namespace vexa {

AccountingConfig::AccountingConfig(const wchar_t* printerName, plat::HANDLE printer, int enabled)
    : m_printerName(printerName ? printerName : L""), m_printer(printer), m_enabled(enabled)
{
}

AccountingConfig::~AccountingConfig() = default;

void AccountingConfig::Log(const wchar_t* caller, const wchar_t* message)
{
    LogClient::Log(GetLogger(), caller, message, 2);
}

// Returns a copy: a reference would be read after the lock is gone, while SetHost may be changing
// the text.
std::wstring AccountingConfig::GetHost() const
{
    std::lock_guard<std::mutex> lock(m_hostLock);
    return m_host;
}

// Null keeps the host that was set before.
void AccountingConfig::SetHost(const wchar_t* hostName)
{
    if (!hostName)
        return;
    std::lock_guard<std::mutex> lock(m_hostLock);
    m_host = hostName;
}

void AccountingConfig::MarkPrinterUnreachable(const wchar_t* hostName)
{
    SetHost(hostName);
    m_printerUnreachable = true;
    // The line takes the host from GetHost because hostName may be null. SetHost has released the
    // lock by now, which matters since std::mutex cannot be locked twice by one thread.
    const std::wstring line
        = L"The accounting documents of \"" + GetHost() + L"\" cannot be read: the printer cannot be reached";
    Log(L"AccountingConfig", line.c_str());
}

// Both failures, a document that cannot be built or written and a registry error, end in the log
// and not with the caller.
void AccountingConfig::StoreValues()
{
    try {
        RegistryAccountService service(m_printerName.c_str(), m_printer);
        FieldManager().StoreValuesToRegistry(service);
    } catch (const AccountLogicXmlManagerFailure&) {
        Log(L"AccountingConfig", L"The storing to registry has failed");
    } catch (const RegistryOperationFailure&) {
        Log(L"AccountingConfig", L"The storing to registry has failed");
    }
}

void AccountingConfig::RestoreValues()
{
    FieldManager().RestoreValues();
}

void AccountingConfig::CommitValues()
{
    FieldManager().CommitValues();
}

bool AccountingConfig::IsAlwaysRequiredFieldEmpty() const
{
    return FieldManager().IsAlwaysRequiredFieldEmpty();
}

bool AccountingConfig::HasClearFields() const
{
    return FieldManager().HasClearFields();
}

IField* AccountingConfig::GetField(const wchar_t* id) const
{
    return FieldManager().GetField(id);
}

const std::vector<const wchar_t*>& AccountingConfig::GetFieldIds() const
{
    return FieldManager().GetFieldIds();
}

const std::vector<const wchar_t*>& AccountingConfig::GetTopLevelFieldIds() const
{
    return FieldManager().GetTopLevelFieldIds();
}

const std::vector<const wchar_t*>& AccountingConfig::GetAlwaysRequiredFieldIds() const
{
    return FieldManager().GetAlwaysRequiredFieldIds();
}

// Not const, unlike the other lists: the manager rebuilds the list in place, so a reference from
// an earlier call shows the new contents.
const std::vector<const wchar_t*>& AccountingConfig::GetFilledOptionalFieldIds()
{
    return FieldManager().GetFilledOptionalFieldIds();
}

} // namespace vexa
