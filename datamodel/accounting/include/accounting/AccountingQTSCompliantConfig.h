#pragma once
// The accounting configuration of a printer served by an accounting console: two documents,
// the console's configuration and its dialog, downloaded on two threads of their own.
//
// Readers wait for the downloads (WaitingAccountingInfoDownload, or IsDownloading false) before
// they read fields, lists or IsAccountingRequired. A second connect, and the destructor, first
// wait for the downloads still running.
#include <thread>

#include "accounting/AccountConnection.h"
#include "accounting/AccountConsoleConfigurationXmlManager.h"
#include "accounting/AccountConsoleDialogXmlManager.h"
#include "accounting/AccountingConfig.h"

namespace vexa {

class AccountingQTSCompliantConfig : public AccountingConfig {
public:
    AccountingQTSCompliantConfig(const wchar_t* printerName, plat::HANDLE printer, int enabled);
    ~AccountingQTSCompliantConfig() override;

    int GetSubmissionMode() const override { return 4; }
    // Whether the console validates print jobs; false until its configuration is loaded.
    bool IsAccountingRequired() const override { return m_configurationManager.IsLoaded(); }
    // Always vexa::TicketUndefined.
    ITicketEncoding* GetTicketEncoding() const override;
    void WaitingAccountingInfoDownload() override;
    bool IsDownloading() const override;

    // Starts the two downloads and returns; std::system_error when a thread cannot be started.
    void connect(const wchar_t* hostName) override;

protected:
    AccountingXmlManager& FieldManager() const override { return m_dialogManager; }

private:
    void RunDownload(AccountConnection& connection, AccountingXmlManager& manager) noexcept;

    mutable AccountConsoleConfigurationXmlManager m_configurationManager;
    mutable AccountConsoleDialogXmlManager m_dialogManager;
    AccountConsoleConfigurationConnection m_configurationConnection;
    AccountConsoleDialogConnection m_dialogConnection;
    std::thread m_threadAccountConfigConnection;
    std::thread m_threadAccountDialogConnection;
};

} // namespace vexa
