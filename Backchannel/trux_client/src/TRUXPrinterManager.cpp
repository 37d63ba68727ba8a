#include "trux/TRUXPrinterManager.h"

#include <chrono>
#include <map>
#include <mutex>
#include "bccom/LoggingManager.h"
#include "plat/Registry.h"
#include "plat/Text.h"
#include "trux/PrinterRegistryStore.h"
#include "trux/TruxXml.h"

namespace CComm {

const wchar_t* const kTemporaryCacheKey =
    L"Printers\\Information\\qPrint\\TempPrinter-{980c528c-5c88-11eb-ae93-0242ac130002}";

namespace {

#define MANAGER_LOG(function)                                                                             \
    ::bccom::LoggingManager::GetInstance().CreateSender(L"", ::bccom::NowMs(), 8, "trux_client", __FILE__, \
        (function), __LINE__, ::bccom::CurrentThreadId())

} // namespace

std::wstring printerCacheKey(const std::wstring& uniqueId)
{
    if (uniqueId.empty() || uniqueId == L"." || uniqueId == L".." || uniqueId.size() > 255)
        return {};
    for (wchar_t c : uniqueId)
        if (c == L'\\' || c == L'/' || c < 0x20 || c == 0x7F)
            return {};
    return L"Printers\\Information\\qPrint\\" + uniqueId + L"\\Backchannel";
}

// The process's C locale is left alone: every conversion here is explicit UTF-8.
// The temporary cache holds the paper types of one printer: it is emptied when a manager of
// this process talks to another printer than the last one, and kept for the same printer, so
// that a catalog cut by a call's time-out goes on where it stopped at the next call.
TRUXPrinterManager::TRUXPrinterManager(const std::wstring& address)
    : m_communication(address), m_registryKeyPath(kTemporaryCacheKey)
{
    static std::mutex mutex;
    static std::wstring lastAddress;
    static bool any = false;
    std::lock_guard lock(mutex);
    if (!any || lastAddress != address)
        plat::RegDeleteTreeW(plat::HKEY_CURRENT_USER, kTemporaryCacheKey);
    any = true;
    lastAddress = address;
}

TRUXPrinterManager::~TRUXPrinterManager()
{
    PrinterRegistryStore::release();
}

void TRUXPrinterManager::setStop(const plat::net::CancelToken* cancel, const std::atomic<int>* interrupted)
{
    m_interrupted = interrupted;
    m_communication.setStop(cancel, interrupted);
}

bool TRUXPrinterManager::interrupted() const
{
    if (m_interrupted && m_interrupted->load() != 0)
        return true;
    const std::int64_t now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    return m_deadlineMs > 0 && now >= m_deadlineMs;
}

void TRUXPrinterManager::setPrinterName(const std::wstring& name)
{
    if (name.empty())
        return;
    plat::RegKey key;
    if (key.Open(plat::HKEY_LOCAL_MACHINE,
                 L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + name + L"\\PrinterDriverData",
                 plat::KEY_READ) != plat::ERROR_SUCCESS)
        return;
    std::vector<plat::BYTE> data;
    plat::DWORD type = 0;
    if (key.QueryValue(L"UniqueID", &type, data) != plat::ERROR_SUCCESS || data.size() > 1024)
        return;
    const std::wstring path = printerCacheKey(plat::FromUtf16LeBytes(data.data(), data.size()));
    if (!path.empty())
        m_registryKeyPath = path;
}

bool TRUXPrinterManager::singleExchange(const std::wstring& command, std::wstring& reply)
{
    m_communication.setPort(0);
    if (m_communication.openConnection() != 0)
        return false;
    return m_communication.sendCommand(command, reply) == 0;
}

void TRUXPrinterManager::requestPrinterInfo()
{
    std::wstring reply;
    m_communication.setPort(0);
    if (m_communication.openConnection() != 0)
        return;
    if (m_communication.sendCommand(deviceCapabilityCommand(), reply) != 0) {
        MANAGER_LOG("CComm::TRUXPrinterManager::requestPrinterInfo") << "Could not request printer info";
        return;
    }
    printerInfoSignal(readPrinterInfo(reply));
    m_communication.closeConnection();
}

void TRUXPrinterManager::requestPrinterStatusInfo()
{
    std::wstring reply;
    m_communication.setPort(0);
    if (m_communication.openConnection() != 0)
        return;
    if (m_communication.sendCommand(printerStatusCommand(), reply) != 0) {
        MANAGER_LOG("CComm::TRUXPrinterManager::requestPrinterStatusInfo") << "Could not request status info";
        return;
    }
    printerStatusInfoSignal(readPrinterStatusInfo(reply));
    m_communication.closeConnection();
}

void TRUXPrinterManager::requestPrinterInkInfo()
{
    std::wstring reply;
    if (!singleExchange(inkStatusCommand(), reply))
        return;
    printerInkInfoSignal(readPrinterInkInfo(reply));
    m_communication.closeConnection();
}

void TRUXPrinterManager::requestPrinterMediaSizes()
{
    std::wstring reply;
    if (!singleExchange(mediaSizesCommand(), reply))
        return;
    std::list<PrinterMediaSizesItem> sizes;
    for (const auto& [name, pair] : readRollMediaWidths(reply))
        sizes.push_back({ name, name, pair.first, pair.second });
    printerMediaSizesSignal(sizes);
    customPaperTypesSignal(readCustomPaperTypes(reply));
    m_communication.closeConnection();
}

void TRUXPrinterManager::requestMediaSourceInfo()
{
    std::wstring reply;
    if (!singleExchange(mediaSourceCommand(), reply))
        return;
    MediaSourceInfo info = readMediaSourceInfo(reply);
    auto& store = PrinterRegistryStore::instance();
    for (auto& item : info.sources)
        item.mediaName = store.readLanguageValue(m_registryKeyPath, m_language, item.customPaperType, L"");
    mediaSourceInfoSignal(info);
    m_communication.closeConnection();
}

void TRUXPrinterManager::requestOutputTrayInfo()
{
    std::wstring reply;
    if (!singleExchange(outputTrayCommand(), reply))
        return;
    outputTrayInfoSignal(readOutputTrayInfo(reply));
    m_communication.closeConnection();
}

void TRUXPrinterManager::requestPrinterMediaInfo()
{
    std::wstring reply;
    if (!singleExchange(paperTypeListCommand(), reply))
        return;
    m_communication.closeConnection();
    if (!isPaperTypeListReply(reply)) {
        MANAGER_LOG("CComm::TRUXPrinterManager::requestPrinterMediaInfo") << "Could not read the paper type list";
        return;
    }
    m_communication.setPort(1);
    // One connection carries the whole retrieval; it is opened again only after a failure
    // closed it.
    auto& store = PrinterRegistryStore::instance();
    std::map<std::wstring, std::wstring> mediaNames;
    std::map<std::wstring, QualityMap> mediaQualities;
    for (const auto& entry : readPaperTypeList(reply)) {
        const std::wstring cachedId = store.readValue(m_registryKeyPath, entry.checksum, L"");
        const QualityMap cachedQualities = store.readQualityMap(m_registryKeyPath, entry.checksum, {});
        if (!cachedId.empty()) {
            mediaNames.emplace(cachedId, store.readLanguageValue(m_registryKeyPath, m_language, cachedId, L""));
            if (!cachedQualities.empty())
                mediaQualities.emplace(cachedId, cachedQualities);
            continue;
        }
        // Each step that fails abandons this paper type; after an interruption it ends the
        // whole retrieval.
        bool ok = false;
        do {
            std::wstring answer;
            if ((!m_communication.isOpen() && m_communication.openConnection() != 0)
                || m_communication.sendCommand(startResourceCommand(), answer) != 0)
                break;
            const std::wstring jobId = readJobId(answer);
            std::wstring command = mediaNameCommand();
            if (!replacePlaceholder(command, L"%paperType", entry.id) || !replacePlaceholder(command, L"%jobId", jobId))
                break;
            if (m_communication.sendCommand(command, answer) != 0)
                break;
            auto names = readMediaNames(answer);
            const std::wstring name = names[m_language];
            mediaNames.emplace(entry.id, name);
            for (const auto& [language, text] : names)
                store.writeLanguageValue(m_registryKeyPath, language, entry.id, text);
            command = mediaQualityCommand();
            if (!replacePlaceholder(command, L"%paperType", entry.id) || !replacePlaceholder(command, L"%jobId", jobId))
                break;
            if (m_communication.sendCommand(command, answer) != 0)
                break;
            const QualityMap qualities = readMediaQualities(answer);
            mediaQualities.emplace(entry.id, qualities);
            store.writeQualityMap(m_registryKeyPath, entry.checksum, qualities);
            // The checksum marks the paper type as cached: written once names and qualities are,
            // so that a retrieval cut between them reads the paper type again next time.
            store.writeValue(m_registryKeyPath, entry.checksum, entry.id);
            command = endResourceCommand();
            if (!replacePlaceholder(command, L"%s", jobId) || m_communication.sendCommand(command, answer) != 0)
                break;
            ok = true;
        } while (false);
        if (!ok && interrupted())
            break;
    }
    printerMediaInfoSignal(PrinterMediaInfo(mediaNames, mediaQualities));
    m_communication.closeConnection();
}

} // namespace CComm
