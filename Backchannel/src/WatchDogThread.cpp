#include "bccom/BackChannelOperations.h"
#include "bccom/CallData.h"
#include "bccom/HttpClients.h"
#include "bccom/LoggingManager.h"
#include "plat/Sync.h"

namespace bccom {
namespace {

constexpr const char* kFn = "WatchDogThread";
const std::wstring kPrefix = L"    |--> _Th_2.2-WatchDogThread::";

void Log(const std::wstring& text)
{
    BC_LOG(2, kFn) << (kPrefix + text);
}

} // namespace

// Threads are never killed here: where the design suspends and terminates the worker, the
// watchdog cancels the call's token (every socket wait of the worker ends at once) and marks
// the worker cancelled; the worker then destroys its handler or client and ends with 6.
plat::DWORD WatchDogThread(void* parameter)
{
    auto* info = static_cast<WatchDogsNeededInfo*>(parameter);
    if (!info || !info->data)
        return 0;
    const bool watched = info->type == kTypeVrt
        || ((info->type == kTypeZarn || info->type == kTypeFenz) && info->handlerHolder)
        || (info->type == kTypeHttp && info->httpHolder);
    if (!watched || !info->worker || info->worker == plat::INVALID_HANDLE_VALUE)
        return 0;
    Log(FormatThreadId(L"ENTERING THREAD "));
    BackchannelThreadData& data = *info->data;
    Log(L"IN WAITING FOR EITHER TERMINATION_SIGNAL OR BACKCHANNEL CONNECTION COMPLETION");
    const plat::HANDLE handles[2] = { info->worker, data.interruption };
    const plat::DWORD wait = plat::WaitForMultipleObjects(2, handles, plat::FALSE_, plat::INFINITE);
    if (wait == plat::WAIT_FAILED) {
        Log(L"WAIT FAILED /w error number:" + std::to_wstring(plat::GetLastError()));
    } else {
        Log(L"DONE WAITING");
        if (wait == plat::WAIT_OBJECT_0) {
            Log(L"received notification of Backchannel connection termination");
        } else {
            Log(L"TERMINATION signal has been caught");
            Log(L"ATTEMPTING TAKING OWNERSHIP on ConnectionCS...");
            {
                std::lock_guard lock(*info->ConnectionCS);
                Log(L"ConnectionCS OWNERSHIP GRANTED...");
                if (info->type == kTypeHttp) {
                    // Also cancels an HTTPS attempt, which runs before the client is published.
                    Log(L"CANCELLING HTTP BACKCHANNEL CONNECTION...");
                    data.workerCancelled = true;
                    data.cancel.Cancel();
                    Log(L"TERMINATING HTTP BACKCHANNEL CONNECTION...");
                } else if (BackchannelInterface* object = *info->handlerHolder) {
                    if (object->Interrupt() == 0) {
                        data.workerCancelled = true;
                        data.cancel.Cancel();
                        Log(L"TERMINATE BACKCHANNEL CONNECTION GRANTED...");
                    }
                }
                Log(L"RELEASING OWNERSHIP on ConnectionCS...");
            }
            Log(L"ConnectionCS OWNERSHIP released...");
            plat::SetEvent(data.interruption);
        }
    }
    Log(L"TERMINATION and CLEANING");
    return 0;
}

} // namespace bccom
