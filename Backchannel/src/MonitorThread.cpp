#include <algorithm>
#include <memory>
#include "bccom/BackChannelOperations.h"
#include "bccom/CallData.h"
#include "bccom/HttpClients.h"
#include "bccom/LoggingManager.h"
#include "plat/Sync.h"
#include "plat/Thread.h"

namespace bccom {
namespace {

constexpr const char* kFn = "BackchannelMonitorThread";
const std::wstring kPrefix = L"  |--> _Th_1_BackchannelMonitorThread::";

// One log line of this file: the text behind the file's prefix, at level 2 or 4.
#define LOG(text) BC_LOG(2, kFn) << (std::wstring(kPrefix) + (text))
#define LOG4(text) BC_LOG(4, kFn) << (std::wstring(kPrefix) + (text))


// Runs one phase: the worker beside its watchdog, both waited for. The worker's exit code, or 6.
plat::DWORD RunPhase(plat::HANDLE worker, WatchDogsNeededInfo* info)
{
    plat::HANDLE watchdog = nullptr;
    LOG(L"Instantiation of WatchdogThread...");
    watchdog = plat::CreateThread(WatchDogThread, info, plat::CREATE_SUSPENDED, nullptr);
    if (!watchdog)
        LOG(L"Launching the watchdog FAILED - Going on with NO LISTENER!");
    // A priority that cannot be given (no right to raise it) leaves the thread as it is.
    LOG(L"Unleashing hBackchannelConnectionThread...");
    plat::SetThreadPriority(worker, plat::THREAD_PRIORITY_ABOVE_NORMAL);
    plat::ResumeThread(worker);
    LOG(L"Unleashing hWatchDogThread...");
    if (watchdog) {
        plat::SetThreadPriority(watchdog, plat::THREAD_PRIORITY_NORMAL);
        plat::ResumeThread(watchdog);
    }
    LOG(L"WAITING for both BackchannelConnectionThead and WatchDog");
    const plat::HANDLE both[2] = { worker, watchdog };
    plat::WaitForMultipleObjects(watchdog ? 2 : 1, both, plat::TRUE_, plat::INFINITE);
    LOG(L"DONE WAITING for both BackchannelConnectionThead and WatchDog");
    plat::DWORD code = 6;
    if (!plat::GetExitCodeThread(worker, &code)) {
        LOG(L"Failed to get hBackchannelConnectionThread exit code");
        code = 6;
    }
    LOG(L"TERMINATION and CLEANING OF PHASE 1");
    plat::CloseHandle(worker);
    if (watchdog)
        plat::CloseHandle(watchdog);
    return code;
}

} // namespace

plat::DWORD BackchannelMonitorThread(void* parameter)
{
    auto* data = static_cast<BackchannelThreadData*>(parameter);
    if (!data)
        return 6;
    LOG(FormatThreadId(L"ENTERING THREAD "));
    plat::HANDLE ping = plat::CreateThread(BackchannelPingThread, data, 0, nullptr);
    if (!ping) {
        LOG(L"Failed to create Child Thread BackchannelPingThread");
        return 6;
    }
    plat::WaitForSingleObject(ping, plat::INFINITE);
    plat::DWORD pingCode = 0;
    if (!plat::GetExitCodeThread(ping, &pingCode)) {
        LOG4(L"Failed to get BackchannelPingThread exit code");
        plat::CloseHandle(ping);
        return 6;
    }
    plat::CloseHandle(ping);
    if (pingCode == 0 || pingCode == 1) {
        LOG(L"PING thread exited with PRINTER_OFFLINE or NO_DNS_NAME_ENTRY");
        return pingCode;
    }
    LOG(L"PING successful");
    if (pingCode == 6)
        return 6;
    BackchannelRequest* request = data->request;
    if (request->dataFlags == 0)
        return pingCode;

    std::mutex connectionCS;
    data->ConnectionCS = &connectionCS;
    BackchannelInterface* handlerCell = nullptr;
    CHTTPBackchannel* httpCell = nullptr;
    bool httpHolderUsed = false;
    WatchDogsNeededInfo info;
    info.ConnectionCS = &connectionCS;
    info.data = data;

    plat::HANDLE worker = nullptr;
    LOG(L"Instantiation of ConnectionThread...");
    if (request->httpOnly) {
        data->httpHolder = &httpCell;
        httpHolderUsed = true;
        info.type = kTypeHttp;
        info.httpHolder = &httpCell;
        worker = plat::CreateThread(BackchannelHTTPThread, data, plat::CREATE_SUSPENDED, nullptr);
    } else {
        data->handlerHolder = &handlerCell;
        info.type = request->useTrux == 1 ? kTypeTrux
            : request->useVrt == 1        ? kTypeVrt
            : request->useZarn == 1       ? kTypeZarn
            : request->useFenz == 1       ? kTypeFenz
                                          : 0;
        info.handlerHolder = &handlerCell;
        worker = plat::CreateThread(BackchannelConnectionThread, data, plat::CREATE_SUSPENDED, nullptr);
    }
    // A worker that cannot be started ends the monitor at once: nothing ran that left a client
    // to clean up.
    const auto endWithoutWorker = [&] {
        data->handlerHolder = nullptr;
        data->httpHolder = nullptr;
        data->ConnectionCS = nullptr;
        return plat::DWORD { 6 };
    };
    if (!worker) {
        LOG(L"::Failed to create slave Thread BackchannelConnectionThread");
        return endWithoutWorker();
    }
    info.worker = worker;
    plat::DWORD code = RunPhase(worker, &info);
    data->handlerHolder = nullptr;

    if (code == 8 && data->result->accountingAvailability == 0x10001 && (request->dataFlags & 0x040)) {
        data->httpHolder = &httpCell;
        httpHolderUsed = true;
        LOG(L"FAILSAFE-VRT::Instantiation of HTTPConnectionThread...");
        worker = plat::CreateThread(BackchannelHTTPThread, data, plat::CREATE_SUSPENDED, nullptr);
        if (!worker) {
            LOG(L"FAILSAFE-VRT::Failed to create slave Thread BackchannelConnectionThread");
            return endWithoutWorker();
        }
        info.worker = worker;
        info.type = kTypeHttp;
        info.httpHolder = &httpCell;
        info.handlerHolder = nullptr;
        const plat::DWORD download = RunPhase(worker, &info);
        code = download == 0x10006 ? 8 : download;
    }
    LOG(L"TERMINATION and CLEANING OF PHASE 2");
    if (httpHolderUsed) {
        LOG(L"Checking for open HTTP connection");
        if (httpCell) {
            LOG(L"Cleaning up unclosed connection");
            httpCell->CloseHandles();
            delete httpCell;
            httpCell = nullptr;
            LOG(L"Cleaning up unclosed connection successful");
        } else {
            LOG(L"HTTP connection already closed. Nothing to be done.");
        }
    } else {
        LOG(L"HTTP connection already closed. Nothing to be done.");
    }
    data->httpHolder = nullptr;
    data->ConnectionCS = nullptr;
    return code;
}

} // namespace bccom
