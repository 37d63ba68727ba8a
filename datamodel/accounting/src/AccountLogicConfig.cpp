/*
 * Downloads and parses one accounting document on the caller's own thread, so the work is over
 * when connect returns. m_loaded turns true only after the last step, and the handled failures set
 * it to false.
 */
#include "accounting/AccountLogicConfig.h"

#include "accounting/AccountConnection.h"
#include "accounting/AccountingExceptions.h"
#include "registry/RegistryAccountService.h"

namespace vexa {

AccountLogicConfig::AccountLogicConfig(const wchar_t* printerName, plat::HANDLE printer, int enabled)
    : AccountingConfig(printerName, printer, enabled)
{
}

void AccountLogicConfig::connect(const wchar_t* hostName)
{
    if (m_enabled == 0)
        return;
    AccountLogicConnection connection;
    RegistryAccountService service(m_printerName.c_str(), m_printer);
    SetHost(hostName);
    try {
        connection.Download(*this, m_printerName.c_str(), m_printer);
        // The load comes before the registry values: these are matched to fields by id, and
        // without fields each of them would be skipped.
        m_manager.Load(connection.GetAccountFilePath().c_str());
        m_manager.setCurrentValuesFromRegistry(service);
        m_loaded = true;
    } catch (const AccountLogicXmlManagerFailure&) {
        // A document that came but cannot be read is not accounting either.
        m_loaded = false;
        // Download had already reported success for this flag, so the status is turned to failed
        // here.
        SetDownloadStatus(connection.GetRequestFlag(), 1);
        Log(L"AccountingConfig", L"AccountLogicXmlManagerFailure exception");
        AccountConnection::LogUnreadable(connection.GetRequestFlag(), GetHost(), L"it is not a valid document");
    } catch (const AccountServiceFailure&) {
        m_loaded = false;
        Log(L"AccountingConfig", L"AccountServiceFailure exception");
    }
}

} // namespace vexa
