/*
 * Fetches one accounting document from the printer over the back-channel and puts it as a file
 * into the temporary folder, where an XML manager reads it. Download asks for the document that
 * GetRequestFlag names, StoreReceivedFile checks and writes it, and the outcome goes into the
 * config's download status under the same flag. The path left in m_accountFilePath is what the
 * caller loads from and what RemoveAccountFile deletes, so the removal has to wait until the load
 * has ended.
 */
#include "accounting/AccountConnection.h"

#include <filesystem>
#include <system_error>

#include "accounting/AccountingConfig.h"
#include "accounting/AccountingExceptions.h"
#include "accounting/AccountingLimits.h"
#include "bccom/BackchannelRecords.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "plat/CarefulWrite.h"
#include "plat/DebugOutput.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"
#include "registry/RegistryAccountService.h"
#include "settings/BackchannelService.h"

namespace vexa {

namespace {

constexpr std::int32_t kAccountingFetched = 0x10006;
constexpr std::uint32_t kHttpOnly = 4;

// The accounting file name must stay one name inside the temporary folder.
bool IsPlainFileName(const std::wstring& name)
{
    // An embedded zero is refused too, since a path handed on as a C string would end there.
    return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos
        && name.find(L'\0') == std::wstring::npos;
}

// Replaces the file whole, this user's alone, never written through a link planted in its place.
bool ReplaceTempFile(const std::wstring& folder, const std::wstring& name, const char* data, std::size_t length)
{
    return plat::WriteSecretFile(plat::ToUtf8(folder + L"/" + name), data, length) == plat::WriteOutcome::Written;
}

} // namespace

void AccountConnection::LogUnreadable(int requestFlag, const std::wstring& host, const std::wstring& reason)
{
    const std::wstring line = L"The accounting document " + std::to_wstring(requestFlag) + L" of \"" + host
        + L"\" cannot be read: " + reason;
    LogClient::Log(GetLogger(), L"AccountingConfig", line.c_str(), 2);
}

// Building the path can throw, and this is called from a destructor, so every exception ends here.
void AccountConnection::RemoveAccountFile() const noexcept
{
    try {
        const std::filesystem::path path = plat::ToUtf8(m_accountFilePath);
        std::error_code error;
        // A path without a file name is the folder with a slash behind it: a directory, which
        // stays. symlink_status looks at a link itself and not at its target, so a link to a
        // directory is removed as a link.
        if (!m_accountFilePath.empty() && !std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
            std::filesystem::remove(path, error);
    } catch (...) {
    }
}

void AccountConnection::Download(AccountingConfig& config, const wchar_t* printerName, plat::HANDLE printer)
{
    try {
        BackchannelService service;
        service.timeout = TimeoutMs;
        service.expectedModel = 0;
        service.setProtocol(kHttpOnly);
        service.dataFlags = static_cast<std::uint32_t>(GetRequestFlag());
        service.consoleSource = IsConsoleSource();
        // The request carries no printer name: the language is chosen without a printer.
        const std::wstring host = config.GetHost();
        const std::int32_t code = service.connect(host);
        if (code != BACKCHANNEL_SUCCESS && code != kAccountingFetched) {
            LogUnreadable(GetRequestFlag(), host,
                code == 7 ? std::wstring(L"no answer within the time-out")
                          : L"the back-channel answered " + std::to_wstring(code));
            throw InvalidAccountFileException();
        }
        try {
            StoreReceivedFile(*service.result(), printerName, printer);
        } catch (const InvalidAccountFileException&) {
            // The reason is worked out in the order in which StoreReceivedFile refuses: nothing
            // came, too large, then the rest. The last text therefore also stands for a missing
            // file name or an unsuitable folder.
            const BackchannelResult& result = *service.result();
            LogUnreadable(GetRequestFlag(), host,
                !result.accountingConfiguration ? std::wstring(L"no document came")
                    : result.accountingConfigurationLength > accounting_limits::MaxDocumentBytes
                    ? L"the document is larger than " + std::to_wstring(accounting_limits::MaxDocumentBytes) + L" bytes"
                    : std::wstring(L"the file cannot be written"));
            throw;
        }
        // Success here means that the file was written, not that it can be parsed: the caller
        // turns the status to 1 when the load fails.
        config.SetDownloadStatus(GetRequestFlag(), 0);
    } catch (...) {
        config.SetDownloadStatus(GetRequestFlag(), 1);
        throw;
    }
}

void AccountConnection::StoreReceivedFile(const BackchannelResult& result, const wchar_t* printerName,
    plat::HANDLE printer)
{
    RegistryAccountService service(printerName, printer);
    wchar_t* folderText = GetTempFolder();
    const std::wstring folder = folderText ? folderText : L"";
    FreeTempFolder(folderText);
    if (folderText)
        m_accountFilePath = folder;
    m_accountFilePath += L"/";
    std::wstring name;
    // Without a name the code goes on with an empty one, which IsPlainFileName refuses below, so
    // this failure ends as InvalidAccountFileException.
    try {
        name = service.GetAccountFileName(GetRequestFlag());
        m_accountFilePath += name;
    } catch (const RegistryOperationFailure&) {
        plat::OutputDebugStringW(L"\r\ncatch(RegistryOperationFailure& - AccountConnection - XML file name\r\n)");
    }
    if (!result.accountingConfiguration || result.accountingConfigurationLength > accounting_limits::MaxDocumentBytes)
        throw InvalidAccountFileException();
    // The file goes into the folder that the safe opener uses, or nowhere.
    const auto safeFolder = plat::TempFolderPath();
    // The comparison expects the opener's folder with a closing slash: "/tmp/" fits a folder text
    // of "/tmp", and a different folder is refused.
    if (!folderText || !IsPlainFileName(name) || !safeFolder || *safeFolder != folder + L"/")
        throw InvalidAccountFileException();
    if (!ReplaceTempFile(folder, name, result.accountingConfiguration, result.accountingConfigurationLength))
        throw InvalidAccountFileException();
}

} // namespace vexa
