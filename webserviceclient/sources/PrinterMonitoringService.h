#pragma once
// The printer-monitoring service: seven element caches keyed by session handle.
#include <map>
#include <memory>
#include <string>

#include "FenzClient.h"
#include "Model.h"

namespace fenzbc {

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

    // Element cache of one kind: one element per session handle, kept until the service ends.
    template <class T>
    using Cache = std::map<std::wstring, std::unique_ptr<T>>;

private:
    template <class T, class Fetch>
    T* get(Cache<T>& cache, IClientSession* session, Fetch fetch);

    Cache<Printer> m_printers;
    Cache<MarkerFeederUnits> m_markerFeeders;
    Cache<MediaFeederUnits> m_mediaFeeders;
    Cache<MediaCatalog> m_catalogs;
    Cache<FinishingUnits> m_finishing;
    Cache<DeliveringUnits> m_delivering;
    Cache<Marker> m_markers;
};

} // namespace fenzbc
