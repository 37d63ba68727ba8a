#pragma once
// The printer-monitoring service: seven element managers, each a cache of one kind of element
// keyed by session handle.
#include <map>
#include <memory>
#include <string>

#include "FenzClient.h"
#include "Model.h"

namespace fenzbc {

// One element per session handle, owned, kept until the manager ends. `fetch` asks the printer
// and stores what came; `get` asks only when nothing is cached for the handle.
template <class T>
class ElementManager {
public:
    ElementManager() = default;
    ElementManager(const ElementManager&) = delete;
    ElementManager& operator=(const ElementManager&) = delete;

    T* get(const std::wstring& handle, const std::string& endpoint, const std::wstring& host)
    {
        if (T* cached = find(handle))
            return cached;
        return fetch(handle, endpoint, host);
    }
    T* find(const std::wstring& handle) const
    {
        const auto it = m_cache.find(handle);
        return it == m_cache.end() ? nullptr : it->second.get();
    }
    // Requests the element; cached and returned on success, else null.
    virtual T* fetch(const std::wstring& handle, const std::string& endpoint, const std::wstring& host) = 0;
    // Enters `element` under the handle (replacing what was there); null stores nothing.
    T* store(const std::wstring& handle, std::unique_ptr<T> element)
    {
        if (!element)
            return nullptr;
        T* raw = element.get();
        m_cache[handle] = std::move(element);
        return raw;
    }

protected:
    ~ElementManager() = default;

private:
    std::map<std::wstring, std::unique_ptr<T>> m_cache;
};

#define FENZ_ELEMENT_MANAGER(Manager, Element)                                                                         \
    class Manager final : public ElementManager<Element> {                                                             \
    public:                                                                                                            \
        Element* fetch(const std::wstring& handle, const std::string& endpoint, const std::wstring& host) override;    \
    };

FENZ_ELEMENT_MANAGER(PrinterManager, Printer)
FENZ_ELEMENT_MANAGER(MarkerFeederUnitsManager, MarkerFeederUnits)
FENZ_ELEMENT_MANAGER(MediaFeederUnitsManager, MediaFeederUnits)
FENZ_ELEMENT_MANAGER(MediaCatalogManager, MediaCatalog)
FENZ_ELEMENT_MANAGER(FinishingUnitsManager, FinishingUnits)
FENZ_ELEMENT_MANAGER(DeliveringUnitsManager, DeliveringUnits)
FENZ_ELEMENT_MANAGER(MarkerManager, Marker)
#undef FENZ_ELEMENT_MANAGER

class PrinterMonitoringService final : public Service, public IPrinterMonitoringService {
public:
    using Service::Service;
    IPrinter* getPrinter(IClientSession* session) override;
    IMarkerFeederUnits* getMarkerFeederUnits(IClientSession* session) override;
    IMediaFeederUnits* getMediaFeederUnits(IClientSession* session) override;
    IMediaCatalog* getMediaCatalog(IClientSession* session) override;
    IFinishingUnits* getFinishingUnits(IClientSession* session) override;
    IDeliveringUnits* getDeliveringUnits(IClientSession* session) override;
    IMarker* getMarker(IClientSession* session) override;

private:
    template <class T>
    T* get(ElementManager<T>& manager, IClientSession* session);

    PrinterManager m_printers;
    MarkerFeederUnitsManager m_markerFeeders;
    MediaFeederUnitsManager m_mediaFeeders;
    MediaCatalogManager m_catalogs;
    FinishingUnitsManager m_finishing;
    DeliveringUnitsManager m_delivering;
    MarkerManager m_markers;
};

} // namespace fenzbc
