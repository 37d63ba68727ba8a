#include "bccom/BackChannelOperations.h"
#include "bccom/CallData.h"
#include "bccom/HttpClients.h"
#include "bccom/LoggingManager.h"
#include "plat/Sync.h"

namespace bccom {
namespace {

constexpr const char* kFn = "WatchDogThread";
const std::wstring kPrefix = L"    |--> _Th_2.2-WatchDogThread::";

// One log line of this file: the text behind the file's prefix, at level 2 or 4.
#define LOG(text) BC_LOG(2, kFn) << (std::wstring(kPrefix) + (text))
#define LOG4(text) BC_LOG(4, kFn) << (std::wstring(kPrefix) + (text))


} // namespace

// Threads are never killed here: instead of suspending and terminating the worker, the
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
    LOG(FormatThreadId(L"ENTERING THREAD "));
    BackchannelThreadData& data = *info->data;
    LOG(L"IN WAITING FOR EITHER TERMINATION_SIGNAL OR BACKCHANNEL CONNECTION COMPLETION");
    const plat::HANDLE handles[2] = { info->worker, data.interruption };
    const plat::DWORD wait = plat::WaitForMultipleObjects(2, handles, plat::FALSE_, plat::INFINITE);
    if (wait == plat::WAIT_FAILED) {
        LOG(L"WAIT FAILED /w error number:" + std::to_wstring(plat::GetLastError()));
    } else {
        LOG(L"DONE WAITING");
        if (wait == plat::WAIT_OBJECT_0) {
            LOG(L"received notification of Backchannel connection termination");
        } else {
            LOG(L"TERMINATION signal has been caught");
            if (info->type == kTypeHttp) {
                // The download may wait for a block inside the section: cancel first, so that
                // the wait ends and the section comes free. Also ends an HTTPS attempt.
                LOG(L"CANCELLING HTTP BACKCHANNEL CONNECTION...");
                data.workerCancelled = true;
                data.cancel.Cancel();
            }
            LOG(L"ATTEMPTING TAKING OWNERSHIP on ConnectionCS...");
            {
                std::lock_guard lock(*info->ConnectionCS);
                LOG(L"ConnectionCS OWNERSHIP GRANTED...");
                if (info->type == kTypeHttp) {
                    // An empty holder: the download is over, nothing is left to end.
                    if (*info->httpHolder)
                        LOG(L"TERMINATING HTTP BACKCHANNEL CONNECTION...");
                } else if (BackchannelInterface* object = info->handlerHolder ? *info->handlerHolder : nullptr) {
                    if (object->Interrupt() == 0) {
                        data.workerCancelled = true;
                        data.cancel.Cancel();
                        LOG(L"TERMINATE BACKCHANNEL CONNECTION GRANTED...");
                    }
                }
                LOG(L"RELEASING OWNERSHIP on ConnectionCS...");
            }
            LOG(L"ConnectionCS OWNERSHIP released...");
            plat::SetEvent(data.interruption);
        }
    }
    LOG(L"TERMINATION and CLEANING");
    return 0;
}

} // namespace bccom
