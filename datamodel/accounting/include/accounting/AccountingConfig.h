#pragma once
// What both kinds of accounting configuration share: the printer, whether accounting is
// enabled for it, the host to download from and the status of the last download.
#include <atomic>
#include <mutex>
#include <string>

#include "accounting/IAccountingConfig.h"
#include "plat/WinTypes.h"

namespace vexa {

class AccountingXmlManager;

class AccountingConfig : public IAccountingConfig {
public:
    AccountingConfig(const wchar_t* printerName, plat::HANDLE printer, int enabled);
    ~AccountingConfig() override;
    AccountingConfig(const AccountingConfig&) = delete;
    AccountingConfig& operator=(const AccountingConfig&) = delete;

    void Initialize() override { }
    void StoreValues() override;
    void RestoreValues() override;
    void CommitValues() override;
    int GetDownloadStatus() const override { return m_failedDownloads.load() != 0 ? 1 : 0; }
    bool IsPrinterUnreachable() const override { return m_printerUnreachable.load(); }
    bool IsAlwaysRequiredFieldEmpty() const override;
    bool HasClearFields() const override;
    IField* GetField(const wchar_t* id) const override;
    const std::vector<const wchar_t*>& GetFieldIds() const override;
    const std::vector<const wchar_t*>& GetTopLevelFieldIds() const override;
    const std::vector<const wchar_t*>& GetAlwaysRequiredFieldIds() const override;
    const std::vector<const wchar_t*>& GetFilledOptionalFieldIds() override;
    void WaitingAccountingInfoDownload() override { }
    bool IsDownloading() const override { return false; }

    // Downloads the accounting documents from the host (null keeps the host held so far).
    virtual void connect(const wchar_t* hostName) = 0;

    // For the downloads.
    std::wstring GetHost() const;
    // The outcome (0 success, 1 failure) of the latest download of the document that
    // requestFlag selects (128, 1024 or 2048, one bit each). The console kind downloads two
    // documents at once: one failure is not hidden by the other's success.
    void SetDownloadStatus(int requestFlag, int status)
    {
        const auto bit = static_cast<unsigned>(requestFlag);
        if (status != 0)
            m_failedDownloads.fetch_or(bit);
        else
            m_failedDownloads.fetch_and(~bit);
    }
    // The printer itself could not be reached, so nothing says whether it validates jobs:
    // nothing is downloaded, and the log names the host.
    void MarkPrinterUnreachable(const wchar_t* hostName);
    const std::wstring& GetPrinterName() const { return m_printerName; }
    plat::HANDLE GetPrinterHandle() const { return m_printer; }

protected:
    // The manager whose fields the configuration answers with.
    virtual AccountingXmlManager& FieldManager() const = 0;
    void SetHost(const wchar_t* hostName);
    static void Log(const wchar_t* caller, const wchar_t* message);

    const std::wstring m_printerName;
    const plat::HANDLE m_printer;
    const int m_enabled;

private:
    mutable std::mutex m_hostLock;
    std::wstring m_host;
    // The request flags of the documents whose latest download failed.
    std::atomic<unsigned> m_failedDownloads { 0 };
    std::atomic<bool> m_printerUnreachable { false };
};

} // namespace vexa
