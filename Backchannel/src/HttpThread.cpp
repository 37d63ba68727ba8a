#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "bccom/CallData.h"
#include "bccom/HttpClients.h"
#include "bccom/LoggingManager.h"
#include "plat/Text.h"

namespace bccom {
namespace {

constexpr const char* kFn = "BackchannelHTTPThread";
const std::wstring kPrefix = L"    |--> _Th_2.1-BackchannelHTTPThread::";

// One log line of this file: the text behind the file's prefix, at level 2 or 4.
#define LOG(text) BC_LOG(2, kFn) << (std::wstring(kPrefix) + (text))
#define LOG4(text) BC_LOG(4, kFn) << (std::wstring(kPrefix) + (text))


std::atomic<TextAllocator> g_allocator { nullptr };

// Stores a downloaded text in a result field: a new zeroed block of length + 1 bytes, the old
// one freed. An empty text sets the length to 0 and leaves the old block. false when the block cannot be had; the
// field and its length then keep the old text.
bool StoreText(char*& field, std::uint32_t& length, const char* bytes, std::size_t size)
{
    if (size == 0) {
        length = 0;
        return true;
    }
    if (size > 0xfffffffeu)
        return false;
    char* block = static_cast<char*>(AllocateText(size + 1));
    if (!block)
        return false;
    std::memcpy(block, bytes, size);
    std::free(field);
    field = block;
    length = static_cast<std::uint32_t>(size);
    return true;
}

} // namespace

void SetTextAllocator(TextAllocator allocator)
{
    g_allocator.store(allocator);
}

void* AllocateText(std::size_t size)
{
    const TextAllocator allocator = g_allocator.load();
    return allocator ? allocator(size) : std::calloc(size, 1);
}

plat::DWORD BackchannelHTTPThread(void* parameter)
{
    auto* data = static_cast<BackchannelThreadData*>(parameter);
    if (!data)
        return 6;
    std::uint32_t code = kDownloaded;
    LOG(L"Mapping in-pData");
    std::mutex& cs = *data->ConnectionCS;
    CHTTPBackchannel** holder = data->httpHolder;
    BackchannelRequest* request = data->request;
    BackchannelResult* result = data->result;
    const std::uint32_t flags = request->dataFlags;
    const bool configurationMode = (flags & (0x080 | 0x400 | 0x800)) != 0;
    const wchar_t* path = (flags & 0x400) ? L"eip/accounting/Configuration"
        : (flags & 0x800)                 ? L"eip/accounting/Dialog"
                                          : L"servlet/ALDownloadFields";
    const std::wstring host = plat::ReadUtf16Field(data->host, 128);
    const auto cancelled = [&] { return data->workerCancelled.load(); };

    // The section is held from before the HTTPS attempt until the plain HTTP client is
    // published. The watchdog cancels the call's token before it asks for the section, so a
    // time-out still ends the HTTPS attempt at once.
    LOG(L"Accessing critical section");
    CHTTPBackchannel* client = nullptr;
    {
        std::lock_guard lock(cs);
        LOG(L"Critical section access granted - Creating HTTPBackchannel object");
        // HTTPS first for the accounting files.
        if (configurationMode) {
            CHTTPSBackchannel https(plat::ToUtf8(host), plat::ToUtf8(path), data->certificatePath);
            https.SetCancelToken(&data->cancel);
            https.SetTimeoutMs(data->timeoutMs);
            https.SetDeadlineMs(data->handlerDeadlineMs);
            if (https.OpenConnection() && https.DownloadInfo()) {
                if (cancelled())
                    return 6;
                *holder = nullptr;
                const auto& body = https.Body();
                if (!StoreText(result->accountingConfiguration, result->accountingConfigurationLength, body.data(),
                        body.size()))
                    return 11;
                return kDownloaded;
            }
            if (cancelled())
                return 6;
        }
        client = new (std::nothrow) CHTTPBackchannel(host, path, 0);
        if (!client)
            return 11;
        client->SetConnectionCS(&cs);
        client->SetCancelToken(&data->cancel);
        client->SetTimeoutMs(data->timeoutMs);
        client->SetDeadlineMs(data->handlerDeadlineMs);
        *holder = client;
        LOG(L"Leaving critical section");
    }
    LOG(L"Opening connection");
    const std::uint32_t opened = client->OpenConnection();
    if (opened == kDownloaded && !cancelled()) {
        LOG(L"OpenConnection successful - Getting AL configuration file");
        client->SetLastModified(result->accountingModifiedLow, result->accountingModifiedHigh);
        if (configurationMode)
            LOG(std::to_wstring(result->accountingModifiedHigh) + L" " + std::to_wstring(result->accountingModifiedLow));
        code = configurationMode ? client->GetALConfiguration() : client->GetALHeader();
        if (cancelled()) {
            code = 6;
        } else if (code == kDownloaded) {
            const std::string& text = client->Text();
            char*& field = configurationMode ? result->accountingConfiguration : result->accountingHeader;
            std::uint32_t& length = configurationMode ? result->accountingConfigurationLength : result->accountingHeaderLength;
            if (!StoreText(field, length, text.data(), text.size()))
                code = 11; // out of memory: the old text and stamp stay
            else {
                plat::FILETIME modified {};
                client->GetLastModified(&modified);
                result->accountingModifiedLow = modified.dwLowDateTime;
                result->accountingModifiedHigh = modified.dwHighDateTime;
            }
        }
    } else {
        // The open's own failure is the answer; a cancelled open ends with 6.
        code = cancelled() ? 6 : opened;
        LOG(L"OpenConnection failed");
    }
    {
        std::lock_guard lock(cs);
        LOG(L"Closing connection - critical section protected");
        client->CloseHandles();
        delete client;
        *holder = nullptr;
    }
    LOG(L"Done Closing connection - critical section released");
    return code;
}

} // namespace bccom
