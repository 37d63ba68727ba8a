#include "PrinterMonitoringService.h"
#include "soapH.h"

namespace fenzbc {
namespace {

// One monitoring request on its own context: the element copied into a new model object, or null.
template <class T, class Request, class Response, class Element>
std::unique_ptr<T> Fetch(const std::wstring& host, const std::string& endpoint, const std::wstring& handle,
                         int (*stub)(struct soap*, const char*, const char*, Request*, Response&),
                         Element* Response::*member)
{
    SoapContext context;
    FenzUtils::sslInitialize(host, context.get());
    if (!context.get())
        return nullptr;
    Request request;
    request.fenzDataClient__clientSessionHandle = handle;
    Response response;
    stub(context.get(), endpoint.c_str(), nullptr, &request, response);
    Element* element = response.*member;
    return element ? std::make_unique<T>(*element) : nullptr;
}

} // namespace

template <class T, class FetchFn>
T* PrinterMonitoringService::get(Cache<T>& cache, IClientSession* session, FetchFn fetch)
{
    // No exception leaves a getter: an answer that cannot be copied reads as no answer.
    try {
        const std::string endpoint = getEndpoint();
        if (!session)
            return nullptr;
        const std::wstring handle = session->getClientSessionHandle();
        if (const auto it = cache.find(handle); it != cache.end())
            return it->second.get();
        std::unique_ptr<T> element = fetch(endpoint, handle);
        if (!element)
            return nullptr;
        T* raw = element.get();
        cache[handle] = std::move(element);
        return raw;
    } catch (...) {
        return nullptr;
    }
}

#define FENZ_GETTER(Method, Type, CacheMember, Op, Response, Member)                                             \
    I##Type* PrinterMonitoringService::Method(IClientSession* session)                                          \
    {                                                                                                           \
        return get(CacheMember, session, [&](const std::string& endpoint, const std::wstring& handle) {         \
            return Fetch<Type>(m_host, endpoint, handle, soap_call___fenzServicesPrinterMonitoring__##Op,       \
                               &fenzServicesPrinterMonitoring__##Response::Member);                             \
        });                                                                                                     \
    }

FENZ_GETTER(getPrinter, Printer, m_printers, getPrinterElements, GetPrinterElementsResponse, fenzDataDevice__printer)
FENZ_GETTER(getMarkerFeederUnits, MarkerFeederUnits, m_markerFeeders, getMarkerFeederElements,
            GetMarkerFeederElementsResponse, fenzDataDevice__markerFeederUnits)
FENZ_GETTER(getMediaFeederUnits, MediaFeederUnits, m_mediaFeeders, getMediaFeederElements,
            GetMediaFeederElementsResponse, fenzDataDevice__mediaFeederUnits)
FENZ_GETTER(getMediaCatalog, MediaCatalog, m_catalogs, getMediaCatalogElements, GetMediaCatalogElementsResponse,
            fenzDataResource__mediaCatalog)
FENZ_GETTER(getFinishingUnits, FinishingUnits, m_finishing, getFinishingElements, GetFinishingElementsResponse,
            fenzDataDevice__finishingUnits)
FENZ_GETTER(getDeliveringUnits, DeliveringUnits, m_delivering, getDeliveringElements, GetDeliveringElementsResponse,
            fenzDataDevice__deliveringUnits)
FENZ_GETTER(getMarker, Marker, m_markers, getMarkerElements, GetMarkerElementsResponse, fenzDataDevice__marker)

} // namespace fenzbc
