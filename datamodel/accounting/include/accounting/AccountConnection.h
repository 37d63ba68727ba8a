#pragma once
// One accounting download: fetches one accounting document from the printer over the
// back-channel (HTTP only) and leaves it as a file in the user's temporary folder, named after
// the printer's unique id and the request flag ("<UniqueID>_<flag>_ac.qelkpx2").
#include <cstdint>
#include <string>

#include "plat/WinTypes.h"

struct BackchannelResult;

namespace vexa {

class AccountingConfig;

class AccountConnection {
public:
    // Time-out of one download (milliseconds).
    static constexpr std::uint32_t TimeoutMs = 40000;

    AccountConnection() = default;
    virtual ~AccountConnection() = default;
    AccountConnection(const AccountConnection&) = delete;
    AccountConnection& operator=(const AccountConnection&) = delete;

    // The back-channel data flag that selects the document.
    virtual int GetRequestFlag() const = 0;
    virtual bool IsConsoleSource() const { return false; }

    // Runs one download for the configuration's host and writes the file. Sets the
    // configuration's download status: 0 once the file is written, 1 on any failure, which
    // also throws vexa::InvalidAccountFileException. A missing back-channel library throws
    // vexa::ConstructionFailure (status 1).
    void Download(AccountingConfig& config, const wchar_t* printerName, plat::HANDLE printer);
    // Writes the document of the result's accounting block to the accounting file, replacing
    // the file as a whole (never writing through a link in its place). Throws
    // vexa::InvalidAccountFileException when there is no document, it is larger than the
    // document bound, the file name cannot be had or the file cannot be written.
    void StoreReceivedFile(const BackchannelResult& result, const wchar_t* printerName, plat::HANDLE printer);

    const std::wstring& GetAccountFilePath() const { return m_accountFilePath; }
    // Removes the stored file once it has been read (a directory in its place stays).
    void RemoveAccountFile() const noexcept;

    // The log line that says which document of which host could not be read, and why.
    static void LogUnreadable(int requestFlag, const std::wstring& host, const std::wstring& reason);

private:
    std::wstring m_accountFilePath;
};

// The account-logic document ("servlet/ALDownloadFields").
class AccountLogicConnection : public AccountConnection {
public:
    int GetRequestFlag() const override { return 128; }
};

// The accounting console's configuration document ("eip/accounting/Configuration").
class AccountConsoleConfigurationConnection : public AccountConnection {
public:
    int GetRequestFlag() const override { return 1024; }
    bool IsConsoleSource() const override { return true; }
};

// The accounting console's dialog document ("eip/accounting/Dialog").
class AccountConsoleDialogConnection : public AccountConnection {
public:
    int GetRequestFlag() const override { return 2048; }
    bool IsConsoleSource() const override { return true; }
};

} // namespace vexa
