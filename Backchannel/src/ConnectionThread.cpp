#include <chrono>
#include <algorithm>
#include <memory>
#include "bccom/BackChannelOperations.h"
#include "bccom/CallData.h"
#include "bccom/LoggingManager.h"
#include "plat/Text.h"
#include "settings/ModelGroups.h"

namespace bccom {
namespace {

// The models (TVX50, TVX100) whose empty accounting availability the connection fills in.
bool IsAccountingAlwaysAvailableModel(std::int32_t code)
{
    return code == vexa::ReportedCodeOf(L"TVX50") || code == vexa::ReportedCodeOf(L"TVX100");
}

constexpr const char* kFn = "BackchannelConnectionThread";
const std::wstring kPrefix = L"    |--> _Th_2.1-BackchannelConnectionThread::";

// One log line of this file: the text behind the file's prefix, at level 2 or 4.
#define LOG(text) BC_LOG(2, kFn) << (std::wstring(kPrefix) + (text))
#define LOG4(text) BC_LOG(4, kFn) << (std::wstring(kPrefix) + (text))


struct Step {
    std::int32_t type;
    std::uint32_t BackchannelRequest::*flag;
};

} // namespace

plat::DWORD BackchannelConnectionThread(void* parameter)
{
    LOG(FormatThreadId(L"ENTERING THREAD "));
    auto* data = static_cast<BackchannelThreadData*>(parameter);
    if (!data)
        return 6;
    BackchannelRequest* request = data->request;
    BackchannelResult* result = data->result;
    std::mutex& cs = *data->ConnectionCS;
    BackchannelInterface** holder = data->handlerHolder;
    const std::uint32_t flags = request->dataFlags;
    const bool automatic = !request->useZarn && !request->useVrt && !request->useFenz && !request->useTrux;
    LOG(L"Mapping in-pData");

    const std::wstring target = plat::ReadUtf16Field(data->host, 128);
    const std::wstring zone = plat::ReadUtf16Field(request->ipv6Zone, 4);
    const std::wstring ipv4 = plat::ReadUtf16Field(request->ipv4Address, 16);
    std::wstring moduleDir = plat::ReadUtf16Field(request->moduleDir, 260);
    if (!moduleDir.empty() && moduleDir.back() != L'/')
        moduleDir += L'/';
    const std::wstring withZone = zone.empty() ? target : target + L"%" + zone;
    BC_LOG(2, kFn) << L" -----> 2.2-BackchannelConnectionThread::instantiation of the BackchannelInterface object on heap";

    std::wstring host = withZone;
    std::wstring module = moduleDir;
    std::int32_t type = 0;
    if (request->useTrux == 1) {
        if (!ipv4.empty())
            host = ipv4;
        LOG(L"instantiation of an DUVAK-typed BackchannelInterface object on heap");
        type = kTypeTrux;
    } else if (request->useZarn == 1 || automatic) {
        LOG(L"instantiation of an ZARN-typed BackchannelInterface object on heap");
        type = kTypeZarn;
    } else if (request->useVrt == 1) {
        module += plat::ReadUtf16Field(request->vrtDllName, 260);
        LOG(L"instantiation of an VRT-typed BackchannelInterface object on heap");
        type = kTypeVrt;
    } else if (request->useFenz == 1) {
        module += plat::ReadUtf16Field(request->fenzDllName, 260);
        LOG(L"instantiation of a FENZ-typed BackchannelInterface object on heap");
        type = kTypeFenz;
    }

    const std::int64_t deadlineMs = data->handlerDeadlineMs;
    auto prepare = [&](BackchannelInterface* object) {
        if (object && object->Handler()) {
            object->Handler()->SetCancelToken(&data->cancel);
            object->Handler()->SetCatalogRetrievalCounter(&data->catalogRetrievals);
            object->Handler()->SetDeadline(deadlineMs);
        }
        return object;
    };
    BackchannelInterface* object = type ? prepare(new (std::nothrow) BackchannelInterface(host, type, module)) : nullptr;
    if (!object) {
        LOG(L"instantiation of the BackchannelInterface object on heap FAILED - Getting out");
        return 6;
    }
    LOG(L"Attempt access to ConnectionCS - initialization of connection container");
    {
        std::lock_guard lock(cs);
        LOG(L"ConnectionCS access granted");
        *holder = object;
        LOG(L"Releasing ConnectionCS");
    }

    std::int32_t code = object->OpenConnection(request);
    std::uint32_t BackchannelRequest::*answered = &BackchannelRequest::useZarn;
    // The fall-back steps of automatic mode.
    const Step steps[] = { { kTypeFenz, &BackchannelRequest::useFenz }, { kTypeVrt, &BackchannelRequest::useVrt },
                           { kTypeTrux, &BackchannelRequest::useTrux } };
    std::size_t next = 0;
    while (automatic && (code == 2 || code == 6 || code == 7) && next < std::size(steps)
           && !data->workerCancelled.load()) {
        const Step& step = steps[next++];
        LOG(L"ATTEMPTING TAKING OWNERSHIP on ConnectionCS...");
        std::unique_lock lock(cs);
        LOG(L"ConnectionCS OWNERSHIP GRANTED...");
        delete object;
        *holder = nullptr;
        if (step.type == kTypeFenz) {
            module = moduleDir + plat::ReadUtf16Field(request->fenzDllName, 260);
            host = target;
            LOG(L"instantiation of FENZ-typed BackchannelInterface object on heap (FAILSAFE PATH)");
        } else if (step.type == kTypeVrt) {
            module = moduleDir + plat::ReadUtf16Field(request->vrtDllName, 260);
            host = withZone;
            LOG(L"instantiation of an VRT-typed BackchannelInterface object on heap (FAILSAFE PATH)");
        } else {
            module = moduleDir;
            host = ipv4.empty() ? target : ipv4;
            LOG(L"instantiation of TRUX-typed BackchannelInterface object on heap (FAILSAFE PATH)");
        }
        object = prepare(new (std::nothrow) BackchannelInterface(host, step.type, module));
        *holder = object;
        lock.unlock();
        LOG(L"ConnectionCS OWNERSHIP RELEASED...");
        if (!object) {
            code = 6;
            break;
        }
        code = object->OpenConnection(request);
        answered = step.flag;
    }

    auto cancelled = [&] { return data->workerCancelled.load(); };
    if (cancelled()) {
        code = 6;
    } else if (code != 8) {
        LOG4(L"Opening connection FAILED * retrieving exit code...");
    } else {
        if (automatic)
            request->*answered = 1;
        LOG(L"Opening connection successful...");
        struct Operation {
            std::uint32_t bit;
            std::int32_t (*call)(BackchannelInterface&, BackchannelResult&);
        };
        static constexpr Operation operations[] = {
            { 0x004,
                [](BackchannelInterface& o, BackchannelResult& r) {
                    return o.GetDefaultJobSettingsConfiguration(&r.jobSettingsValue);
                } },
            { 0x200,
                [](BackchannelInterface& o, BackchannelResult& r) {
                    return o.GetDefaultStampingConfiguration(&r.stampingStatus);
                } },
            { 0x002,
                [](BackchannelInterface& o, BackchannelResult& r) {
                    return o.GetFeedersConfiguration(FeedersBlock(r));
                } },
            { 0x001,
                [](BackchannelInterface& o, BackchannelResult& r) {
                    return o.GetFinishingConfiguration(&r.finishingFlags[0]);
                } },
            { 0x010, [](BackchannelInterface& o, BackchannelResult& r) { return o.GetPrinterStatus(&r.statusCode); } },
            { 0x008,
                [](BackchannelInterface& o, BackchannelResult& r) {
                    return o.GetPrintSystemConfiguration(&r.printerModel);
                } },
            { 0x020, [](BackchannelInterface& o, BackchannelResult& r) { return o.GetMediaCatalog(&r.mediaCatalog); } },
            { 0x040,
                [](BackchannelInterface& o, BackchannelResult& r) {
                    return o.GetAdvancedAccountingAvailable(&r.accountingAvailability);
                } },
        };
        for (const Operation& operation : operations) {
            if (!(flags & operation.bit))
                continue;
            // A failed exchange (1) stays the call's answer: later operations do not hide it.
            const std::int32_t answer = operation.call(*object, *result);
            if (code != 1)
                code = answer;
            if (cancelled())
                break;
            if (operation.bit == 0x040 && IsAccountingAlwaysAvailableModel(result->printerModel)
                && result->accountingAvailability == 0)
                result->accountingAvailability = 0x10002;
        }
        if (cancelled()) {
            code = 6;
        } else {
            std::fill(std::begin(result->printerAddress), std::end(result->printerAddress), u'\0');
            std::copy_n(data->host, 127, result->printerAddress);
            object->CloseConnection();
        }
    }

    // The reason beside a failed exchange's code; none for a success or a cancelled call.
    result->exchangeFailure = code != 8 && code != 6 && object->Handler() ? object->Handler()->ExchangeFailure() : 0;
    LOG(L"Attempt access to ConnectionCS - Destruction of the conneciton object ON GOING");
    {
        std::lock_guard lock(cs);
        LOG(L"ConnectionCS access granted");
        delete object;
        *holder = nullptr;
        LOG(L"Releasing ConnectionCS");
    }
    LOG(L"TERMINATION and CLEANING");
    return static_cast<plat::DWORD>(code);
}

} // namespace bccom
