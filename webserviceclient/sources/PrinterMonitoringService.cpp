#include "PrinterMonitoringService.h"
#include "soapH.h"
#include "soapPrinterMonitoringBindingProxy.h"

namespace fenzbc {
namespace {

// One monitoring request on its own proxy: the element copied into a new model object and stored
// under the handle, or null.
template <class T, class Request, class Response, class Element>
T* FetchInto(ElementManager<T>& manager, const std::wstring& handle, const std::string& endpoint,
    const std::wstring& host, int (*stub)(struct soap*, const char*, const char*, Request*, Response*),
    Element* Response::*member)
{
    PrinterMonitoringBinding proxy;
    PrepareContext(proxy.soap);
    proxy.soap_endpoint_url = endpoint.c_str();
    FenzUtils::sslInitialize(host, proxy.soap);
    if (!proxy.soap)
        return nullptr;
    Request request;
    request.fenzDataClient__clientSessionHandle = handle;
    Response response;
    stub(proxy.soap, proxy.soap_endpoint_url, nullptr, &request, &response);
    Element* element = response.*member;
    return element ? manager.store(handle, std::make_unique<T>(*element)) : nullptr;
}

} // namespace

#define FENZ_FETCH(Manager, Type, Op, Response, Member)                                                                \
    Type* Manager::fetch(const std::wstring& handle, const std::string& endpoint, const std::wstring& host)            \
    {                                                                                                                  \
        return FetchInto(*this, handle, endpoint, host, soap_call___fenzServicesPrinterMonitoring__##Op,               \
            &fenzServicesPrinterMonitoring__##Response::Member);                                                       \
    }

FENZ_FETCH(PrinterManager, Printer, getPrinterElements, GetPrinterElementsResponse, fenzDataDevice__printer)
FENZ_FETCH(MarkerFeederUnitsManager, MarkerFeederUnits, getMarkerFeederElements, GetMarkerFeederElementsResponse,
    fenzDataDevice__markerFeederUnits)
FENZ_FETCH(MediaFeederUnitsManager, MediaFeederUnits, getMediaFeederElements, GetMediaFeederElementsResponse,
    fenzDataDevice__mediaFeederUnits)
FENZ_FETCH(MediaCatalogManager, MediaCatalog, getMediaCatalogElements, GetMediaCatalogElementsResponse,
    fenzDataResource__mediaCatalog)
FENZ_FETCH(FinishingUnitsManager, FinishingUnits, getFinishingElements, GetFinishingElementsResponse,
    fenzDataDevice__finishingUnits)
FENZ_FETCH(DeliveringUnitsManager, DeliveringUnits, getDeliveringElements, GetDeliveringElementsResponse,
    fenzDataDevice__deliveringUnits)
FENZ_FETCH(MarkerManager, Marker, getMarkerElements, GetMarkerElementsResponse, fenzDataDevice__marker)
#undef FENZ_FETCH

template <class T>
T* PrinterMonitoringService::get(ElementManager<T>& manager, IClientSession* session)
{
    // No exception leaves a getter: an answer that cannot be copied reads as no answer.
    try {
        const std::string endpoint = getEndpoint();
        if (!session)
            return nullptr;
        const std::wstring handle = session->getClientSessionHandle();
        return manager.get(handle, endpoint, m_host);
    } catch (...) {
        return nullptr;
    }
}

IPrinter* PrinterMonitoringService::getPrinter(IClientSession* s) { return get(m_printers, s); }
IMarkerFeederUnits* PrinterMonitoringService::getMarkerFeederUnits(IClientSession* s)
{
    return get(m_markerFeeders, s);
}
IMediaFeederUnits* PrinterMonitoringService::getMediaFeederUnits(IClientSession* s) { return get(m_mediaFeeders, s); }
IMediaCatalog* PrinterMonitoringService::getMediaCatalog(IClientSession* s) { return get(m_catalogs, s); }
IFinishingUnits* PrinterMonitoringService::getFinishingUnits(IClientSession* s) { return get(m_finishing, s); }
IDeliveringUnits* PrinterMonitoringService::getDeliveringUnits(IClientSession* s) { return get(m_delivering, s); }
IMarker* PrinterMonitoringService::getMarker(IClientSession* s) { return get(m_markers, s); }

} // namespace fenzbc
