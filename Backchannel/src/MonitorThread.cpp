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

void Log(const std::wstring& text, int level = 2)
{
    BC_LOG(static_cast<std::uint8_t>(level), kFn) << (kPrefix + text);
}

// Runs one phase: the worker beside its watchdog, both waited for. The worker's exit code, or 6.
plat::DWORD RunPhase(plat::HANDLE worker, WatchDogsNeededInfo* info)
{
    plat::HANDLE watchdog = nullptr;
    Log(L"Instantiation of WatchdogThread...");
    watchdog = plat::CreateThread(WatchDogThread, info, plat::CREATE_SUSPENDED, nullptr);
    if (!watchdog)
        Log(L"Launching the watchdog FAILED - Going on with NO LISTENER!");
    Log(L"Unleashing hBackchannelConnectionThread...");
    plat::ResumeThread(worker);
    Log(L"Unleashing hWatchDogThread...");
    if (watchdog)
        plat::ResumeThread(watchdog);
    Log(L"WAITING for both BackchannelConnectionThead and WatchDog");
    const plat::HANDLE both[2] = { worker, watchdog };
    plat::WaitForMultipleObjects(watchdog ? 2 : 1, both, plat::TRUE_, plat::INFINITE);
    Log(L"DONE WAITING for both BackchannelConnectionThead and WatchDog");
    plat::DWORD code = 6;
    if (!plat::GetExitCodeThread(worker, &code)) {
        Log(L"Failed to get hBackchannelConnectionThread exit code");
        code = 6;
    }
    Log(L"TERMINATION and CLEANING OF PHASE 1");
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
    Log(FormatThreadId(L"ENTERING THREAD "));
    plat::HANDLE ping = plat::CreateThread(BackchannelPingThread, data, 0, nullptr);
    if (!ping) {
        Log(L"Failed to create Child Thread BackchannelPingThread");
        return 6;
    }
    plat::WaitForSingleObject(ping, plat::INFINITE);
    plat::DWORD pingCode = 0;
    if (!plat::GetExitCodeThread(ping, &pingCode)) {
        Log(L"Failed to get BackchannelPingThread exit code", 4);
        plat::CloseHandle(ping);
        return 6;
    }
    plat::CloseHandle(ping);
    if (pingCode == 0 || pingCode == 1) {
        Log(L"PING thread exited with PRINTER_OFFLINE or NO_DNS_NAME_ENTRY");
        return pingCode;
    }
    Log(L"PING successful");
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
    Log(L"Instantiation of ConnectionThread...");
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
    plat::DWORD code = 6;
    if (!worker) {
        Log(L"::Failed to create slave Thread BackchannelConnectionThread");
    } else {
        info.worker = worker;
        code = RunPhase(worker, &info);
        data->handlerHolder = nullptr;

        if (code == 8 && data->result->accountingAvailability == 0x10001 && (request->dataFlags & 0x040)) {
            data->httpHolder = &httpCell;
            httpHolderUsed = true;
            Log(L"FAILSAFE-VRT::Instantiation of HTTPConnectionThread...");
            worker = plat::CreateThread(BackchannelHTTPThread, data, plat::CREATE_SUSPENDED, nullptr);
            if (!worker) {
                Log(L"FAILSAFE-VRT::Failed to create slave Thread BackchannelConnectionThread");
                code = 6;
            } else {
                info.worker = worker;
                info.type = kTypeHttp;
                info.httpHolder = &httpCell;
                info.handlerHolder = nullptr;
                const plat::DWORD download = RunPhase(worker, &info);
                code = download == 0x10006 ? 8 : download;
            }
        }
    }
    Log(L"TERMINATION and CLEANING OF PHASE 2");
    if (httpHolderUsed) {
        Log(L"Checking for open HTTP connection");
        if (httpCell) {
            Log(L"Cleaning up unclosed connection");
            httpCell->CloseHandles();
            delete httpCell;
            httpCell = nullptr;
            Log(L"Cleaning up unclosed connection successful");
        } else {
            Log(L"HTTP connection already closed. Nothing to be done.");
        }
    } else {
        Log(L"HTTP connection already closed. Nothing to be done.");
    }
    data->httpHolder = nullptr;
    data->ConnectionCS = nullptr;
    return code;
}

} // namespace bccom
