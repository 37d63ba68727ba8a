#include <chrono>
#include <algorithm>
#include <filesystem>
#include <memory>
#include "bccom/CallData.h"
#include "bccom/HttpClients.h"
#include "bccom/LoggingManager.h"
#include "plat/Loader.h"
#include "plat/Sync.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"
#include "plat/Thread.h"

namespace bccom {
namespace {

constexpr const char* kFn = "BackchannelConnection";

// One log line of this file: the text behind the file's prefix, at level 2 or 4.
#define LOG(text) BC_LOG(2, kFn) << (std::wstring(L"") + (text))
#define LOG4(text) BC_LOG(4, kFn) << (std::wstring(L"") + (text))

// The folder of the calling program's executable: the default folder of the protocol and ping
// libraries.
std::wstring ProgramFolder()
{
    const auto path = plat::ModuleFilePath(nullptr);
    return path ? path->parent_path().wstring() : std::wstring();
}

} // namespace

std::wstring FormatThreadId(const wchar_t* prefix)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%#x", plat::GetCurrentThreadId());
    return prefix + std::wstring(text);
}

std::int32_t BackchannelConnectionImpl(char16_t* host, BackchannelRequest* request, BackchannelResult* result)
{
    LOG(L" --> DEBUGGING DUVAK PROTOCOL");
    LOG(L" --> i_BackchannelConnection /w TIMER::ENTERING");
    if (!host || host[0] == 0 || !request || !result || request->vrtDllName[0] == 0 || request->pingDllName[0] == 0)
        return 6;
    if (!BackchannelStringView(request->printerName))
        return 6;

    const std::wstring hostText = plat::ReadUtf16Field(host, 128);
    const int boundedTimeout = static_cast<int>(std::min<std::uint32_t>(std::max<std::uint32_t>(request->timeoutMs, 2000), 45000));
    // The certificate file of this host; a host that is no host name or address literal gets
    // none (its text never becomes part of a path).
    const std::wstring certificateName = CertificateFileName(hostText);
    std::string certificatePath;
    if (!certificateName.empty())
        if (const auto folder = plat::TempFolderPath())
            certificatePath = plat::ToUtf8(*folder + certificateName);
    if (request->useFenz != 0 && !certificatePath.empty()) {
        if (getCertificate(plat::ToUtf8(hostText), certificateName, boundedTimeout)) {
            LOG(L" --> Get Certificate success");
        } else {
            LOG(L" --> There is no server certificate");
            std::error_code ec;
            std::filesystem::remove(certificatePath, ec);
        }
    }
    if (request->moduleDir[0] == 0)
        plat::CopyToUtf16Field(ProgramFolder().substr(0, 259), request->moduleDir, 260);

    auto data = std::unique_ptr<BackchannelThreadData>(new (std::nothrow) BackchannelThreadData());
    if (!data)
        return 11;
    std::copy_n(host, 127, data->host);
    data->request = request;
    data->result = result;
    data->certificatePath = certificatePath;
    data->timeoutMs = boundedTimeout;

    if (request->timeoutMs < 2000) {
        LOG4(L" -----> 1.BackchannelConnection /w TIMER::Exiting -- TIMEOUT too SMALL");
        return 7;
    }
    if (request->timeoutMs > 45000) {
        LOG4(L" -----> 1.BackchannelConnection /w TIMER::Exiting -- TIMEOUT too BIG");
        return 7;
    }
    plat::HANDLE monitor = plat::CreateThread(BackchannelMonitorThread, data.get(), plat::CREATE_SUSPENDED, nullptr);
    if (!monitor) {
        LOG4(L" --> i_BackchannelConnection /w TIMER::Failed to create Master Thread BackchannelMonitorThread");
        return 6;
    }
    // The interruption event is this call's own: no other call or process can signal it.
    data->interruption = plat::CreateEventW(plat::FALSE_, plat::FALSE_, nullptr);
    if (!data->interruption) {
        LOG4(L" --> i_BackchannelConnection /w TIMER::Failed to create TERMINATION_SIGNAL");
        plat::CloseHandle(monitor); // never resumed: the monitor does not run
        return 6;
    }
    // The time-out runs from the monitor's start: the ping, the connection and an accounting
    // download all fall inside it.
    constexpr std::int64_t kHandlerGraceMs = 500;
    data->handlerDeadlineMs
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count()
        + data->timeoutMs + kHandlerGraceMs;
    plat::ResumeThread(monitor);
    std::int32_t code = 6;
    if (plat::WaitForSingleObject(monitor, request->timeoutMs) == static_cast<plat::DWORD>(plat::WAIT_TIMEOUT)) {
        LOG(L" --> i_BackchannelConnection /w TIMER::!TIMEOUT REACHED!. Sending daughter thread !TERMINATION SIGNAL!");
        // Only this call's own media-catalog retrieval can turn the time-out into success, and
        // only when part of the catalog was read and handed over; it is read before the
        // interruption ends the retrieval.
        const bool catalogUnderWay = data->catalogRetrievals.load() > 0;
        plat::SetEvent(data->interruption);
        // The interruption ends every wait of the worker and the worker's own deadline has
        // passed, so it ends promptly; it still owns the request and the result until then.
        plat::WaitForSingleObject(monitor, plat::INFINITE);
        code = catalogUnderWay && (result->mediaCount > 0 || result->feederCount > 0) ? 8 : 7;
        // A success of part of the catalog: the caller is told the rest is missing.
        if (code == 8)
            result->exchangeFailure = BACKCHANNEL_FAILURE_CUT_BY_TIMEOUT;
    } else {
        LOG(L" --> i_BackchannelConnection /w TIMER::End of connection BEFORE reaching TIMEOUT");
        plat::DWORD exitCode = 0;
        if (plat::GetExitCodeThread(monitor, &exitCode)) {
            code = static_cast<std::int32_t>(exitCode);
            LOG(code == 8 ? L" --> i_BackchannelConnection /w TIMER::Connection successful"
                          : L" --> i_BackchannelConnection /w TIMER::Connection FAILED");
        } else {
            LOG(L" --> i_BackchannelConnection /w TIMER::Failed to get BackchannelMonitorThread exit code");
            code = 6;
        }
    }
    std::copy_n(data->host, 128, host);
    plat::CloseHandle(data->interruption);
    plat::CloseHandle(monitor);
    LOG(L" --> i_BackchannelConnection /w TIMER::TERMINATION and CLEANING");
    return code;
}

} // namespace bccom
