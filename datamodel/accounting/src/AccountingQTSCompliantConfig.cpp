/*
 * Downloads two documents at the same time, one for the configuration and one for the dialog, each
 * on a thread with its own connection and manager. connect starts both, RunDownload takes one of
 * them through download, parsing and registry values, and WaitingAccountingInfoDownload joins
 * them. Until that join the managers belong to the threads, so fields and results are read after
 * it. Both threads also use the host and the download status of this object.
 */
#include "accounting/AccountingQTSCompliantConfig.h"

#include "accounting/AccountingExceptions.h"
#include "registry/RegistryAccountService.h"

namespace vexa {

AccountingQTSCompliantConfig::AccountingQTSCompliantConfig(const wchar_t* printerName, plat::HANDLE printer,
    int enabled)
    : AccountingConfig(printerName, printer, enabled)
{
}

AccountingQTSCompliantConfig::~AccountingQTSCompliantConfig()
{
    // The threads use the managers and downloads: they end before those go.
    if (m_threadAccountDialogConnection.joinable())
        m_threadAccountDialogConnection.join();
    if (m_threadAccountConfigConnection.joinable())
        m_threadAccountConfigConnection.join();
}

// A caller has to expect TicketUndefined here, whatever was downloaded.
ITicketEncoding* AccountingQTSCompliantConfig::GetTicketEncoding() const
{
    throw TicketUndefined();
}

void AccountingQTSCompliantConfig::WaitingAccountingInfoDownload()
{
    // The join makes what the thread wrote visible to the caller and leaves the thread unjoinable,
    // so a second call returns at once.
    if (m_threadAccountConfigConnection.joinable()) {
        Log(L"AccountingQTSCompliantConfig", L"WaitingAccountingInfoDownload() - m_threadAccountConfigConnection");
        m_threadAccountConfigConnection.join();
    }
    if (m_threadAccountDialogConnection.joinable()) {
        Log(L"AccountingQTSCompliantConfig", L"WaitingAccountingInfoDownload() - m_threadAccountDialogConnection");
        m_threadAccountDialogConnection.join();
    }
}

// A thread that has finished stays joinable until it is joined, so the answer turns false through
// the wait and not by the download ending.
bool AccountingQTSCompliantConfig::IsDownloading() const
{
    return m_threadAccountConfigConnection.joinable() || m_threadAccountDialogConnection.joinable();
}

void AccountingQTSCompliantConfig::connect(const wchar_t* hostName)
{
    if (m_enabled == 0)
        return;
    // Downloads still running from an earlier connect use the managers that the new ones fill.
    WaitingAccountingInfoDownload();
    // Both threads read the host, so it is set before they start.
    SetHost(hostName);
    m_threadAccountConfigConnection = std::thread(
        [this] { RunDownload(m_configurationConnection, m_configurationManager); });
    m_threadAccountDialogConnection = std::thread([this] { RunDownload(m_dialogConnection, m_dialogManager); });
}

void AccountingQTSCompliantConfig::RunDownload(AccountConnection& connection, AccountingXmlManager& manager) noexcept
{
    // Nothing leaves the thread. The file is read once: it goes as the download ends.
    struct RemoveFile {
        const AccountConnection& connection;
        ~RemoveFile() { connection.RemoveAccountFile(); }
    } removeFile { connection };
    // removeFile stands outside the try block, so it is destroyed after the load and after the
    // handlers: the file goes on success and on failure alike.
    try {
        RegistryAccountService service(m_printerName.c_str(), m_printer);
        connection.Download(*this, m_printerName.c_str(), m_printer);
        manager.Load(connection.GetAccountFilePath().c_str());
        manager.setCurrentValuesFromRegistry(service);
    } catch (const AccountLogicXmlManagerFailure&) {
        // A document that came but cannot be read is not accounting either.
        SetDownloadStatus(connection.GetRequestFlag(), 1);
        Log(L"AccountingConfig", L"AccountLogicXmlManagerFailure exception");
        AccountConnection::LogUnreadable(connection.GetRequestFlag(), GetHost(), L"it is not a valid document");
    } catch (const AccountServiceFailure&) {
        Log(L"AccountingConfig", L"AccountServiceFailure exception");
    } catch (...) {
        SetDownloadStatus(connection.GetRequestFlag(), 1);
        Log(L"AccountingConfig", L"The accounting download has failed");
    }
}

} // namespace vexa
