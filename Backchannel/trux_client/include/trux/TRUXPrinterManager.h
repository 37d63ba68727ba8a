#pragma once
// The command-protocol client of one printer: one command per request (a sequence for the
// media catalog), the reply read into a record and published synchronously on a signal.
// Paper-type names and qualities are cached per user in the registry, keyed by checksum.
#include <atomic>
#include <list>
#include <string>
#include <boost/signals2/signal.hpp>
#include "trux/Communication.h"
#include "trux/TruxRecords.h"

namespace CComm {

class TRUXPrinterManager {
public:
    explicit TRUXPrinterManager(const std::wstring& address);
    ~TRUXPrinterManager();
    TRUXPrinterManager(const TRUXPrinterManager&) = delete;
    TRUXPrinterManager& operator=(const TRUXPrinterManager&) = delete;

    void setLanguage(const std::wstring& language) { m_language = language; }
    void setPrinterName(const std::wstring& name);
    // Waits end when `cancel` is cancelled; once `interrupted` is set or the deadline has
    // passed, the first failed exchange of the catalog ends it.
    void setStop(const plat::net::CancelToken* cancel, const std::atomic<int>* interrupted);
    // No exchange waits past `steadyMs` (steady-clock milliseconds; 0: none).
    void setDeadline(std::int64_t steadyMs)
    {
        m_deadlineMs = steadyMs;
        m_communication.setDeadline(steadyMs);
    }
    // Whether the printer has sent bytes to any request of this manager.
    bool printerAnswered() const { return m_communication.answered(); }

    void requestPrinterInfo();
    void requestPrinterStatusInfo();
    void requestPrinterInkInfo();
    void requestPrinterMediaInfo();
    void requestPrinterMediaSizes();
    void requestMediaSourceInfo();
    void requestOutputTrayInfo();

    const std::wstring& registryKeyPath() const { return m_registryKeyPath; }

    boost::signals2::signal<void(const PrinterInfo&)> printerInfoSignal;
    boost::signals2::signal<void(const PrinterStatusInfo&)> printerStatusInfoSignal;
    boost::signals2::signal<void(const PrinterMediaInfo&)> printerMediaInfoSignal;
    boost::signals2::signal<void(const std::list<PrinterMediaSizesItem>&)> printerMediaSizesSignal;
    boost::signals2::signal<void(const std::list<std::wstring>&)> customPaperTypesSignal;
    boost::signals2::signal<void(const PrinterInkInfo&)> printerInkInfoSignal;
    boost::signals2::signal<void(const MediaSourceInfo&)> mediaSourceInfoSignal;
    boost::signals2::signal<void(const OutputTrayInfo&)> outputTrayInfoSignal;

private:
    // Port 0, open, one exchange; false (nothing more to do) when the open or exchange failed.
    bool singleExchange(const std::wstring& command, std::wstring& reply);
    // Interrupted, or cut by the deadline.
    bool interrupted() const;

    Communication m_communication;
    std::wstring m_language;
    std::wstring m_registryKeyPath;
    const std::atomic<int>* m_interrupted { nullptr };
    std::int64_t m_deadlineMs { 0 };
};

// The cache key of a printer: "Printers\Information\qPrint\" + id + "\Backchannel", or empty
// when `id` could steer the path (empty, separators, control characters, "." or "..").
std::wstring printerCacheKey(const std::wstring& uniqueId);
extern const wchar_t* const kTemporaryCacheKey;

} // namespace CComm
