/*
 * Asks a printer over SOAP what it offers, then opens and closes client sessions with it. Building
 * a SystemService sends the system request, with TLS when its set-up succeeds, and once more over
 * plain HTTP when that TLS request brings no image system. The answer becomes an ImageSystem,
 * which fetches the version document and makes the service objects that later calls go through.
 * The status of the SOAP operations is not read: a missing response element means failure. Callers
 * see failures as null, not as exceptions.
 */
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "FenzClient.h"
#include "PrinterMonitoringService.h"
#include "bccom/LoggingManager.h"
#include "plat/Text.h"
#include "soapClientSessionManagementBindingProxy.h"
#include "soapH.h"
#include "soapSystemBindingProxy.h"

// A record of the system request, with the source position that readers of the log know it by.
#define FENZ_LOG(level, line)                                                                                          \
    ::bccom::LoggingManager::GetInstance().CreateSender(L"", ::bccom::NowMs(), (level), "fenz_basic_client",           \
        "sources\\systemservice", kSystemFn, (line), ::bccom::CurrentThreadId())

namespace fenzbc {
namespace {

const char* const kSystemFn = "fenzbc::SystemService::SystemService";

// The system request on the proxy's context to its endpoint; the image system when the answer
// holds one.
std::unique_ptr<ImageSystem> RequestSystem(SystemBinding& proxy, const std::wstring& host)
{
    // No context counts as no answer, so the caller's retry rule covers both cases.
    if (!proxy.soap)
        return nullptr;
    fenzServicesSystem__GetSystemElementsRequest request;
    fenzServicesSystem__GetSystemElementsResponse response;
    // The returned status is dropped. An answer that breaks off after the imaging system was read
    // still counts, and one without that element ends as null below.
    soap_call___fenzServicesSystem__getSystemElements(
        proxy.soap, proxy.soap_endpoint_url, nullptr, &request, &response);
    if (!response.fenzDataSystem__imagingSystem)
        return nullptr;
    // The element is memory of the proxy's context, so ImageSystem takes what it needs during
    // construction and keeps no pointer to it.
    return std::make_unique<ImageSystem>(*response.fenzDataSystem__imagingSystem, host);
}

} // namespace

Version ParseVersionDocument(const std::string& body)
{
    try {
        std::istringstream in(body);
        boost::property_tree::ptree tree;
        boost::property_tree::read_xml(in, tree);
        const auto current = tree.get_optional<std::string>("serverVersion.currentInterfaceVersion");
        const auto minimum = tree.get_optional<std::string>("serverVersion.minimumSupportedInterfaceVersion");
        if (current && minimum)
            return Version(*current, *minimum);
    } catch (...) {
    }
    return Version("1.0", "1.0");
}

// Null only when there is no context. A failed fetch leaves the body empty, which
// ParseVersionDocument turns into 1.0 and 1.0.
std::unique_ptr<Version> ImageSystem::readServerVersion(const std::wstring& host)
{
    const std::string url = plat::ToUtf8(FenzUtils::getEndpointUrl(host, L"version.xml"));
    SoapContext context;
    struct soap* soap = context.get();
    if (!soap)
        return nullptr;
    FenzUtils::sslInitialize(host, soap);
    std::string body;
    if (soap_GET(soap, url.c_str(), nullptr) == SOAP_OK && soap_begin_recv(soap) == SOAP_OK) {
        std::size_t length = 0;
        // The text belongs to the context, so it is copied into a string of our own, by length.
        if (const char* text = soap_http_get_body(soap, &length))
            body.assign(text, length);
        soap_end_recv(soap);
    } else {
        soap_print_fault(soap, stderr); // the one trace of a failed fetch
    }
    soap_closesock(soap);
    return std::make_unique<Version>(ParseVersionDocument(body));
}

ImageSystem::ImageSystem(const fenzDataSystem__ImagingSystem& element, const std::wstring& host) : m_host(host)
{
    // Without a status the printer is not asked for its version, m_version keeps its initial value
    // and no service is made.
    if (!element.systemStatus)
        return;
    if (auto version = readServerVersion(host))
        m_version = *version;
    const auto& status = *element.systemStatus;
    // The stopping reason is optional in the answer; an absent one is stored as an empty text.
    m_status = std::make_unique<SystemStatus>(
        status.systemState, status.systemStoppingReason ? *status.systemStoppingReason : std::wstring());
    // The comparison is exact: "running" in lower case still gets a status and a version, but no
    // services.
    const std::wstring& state = status.systemState;
    if ((state == kSystemStateInitializing || state == kSystemStateRunning || state == kSystemStateDown)
        && element.services) {
        if (element.services->clientSessionManagementService)
            addService(kClientSessionManagementService);
        if (element.services->printerMonitoringService)
            addService(kPrinterMonitoringService);
    }
}

ImageSystem::~ImageSystem() = default;

std::unique_ptr<Service> ImageSystem::createService(const std::wstring& name, const std::wstring& host)
{
    if (name == kClientSessionManagementService)
        return std::make_unique<ClientSessionService>(name, host);
    if (name == kPrinterMonitoringService)
        return std::make_unique<PrinterMonitoringService>(name, host);
    return nullptr;
}

void ImageSystem::addService(const std::wstring& name)
{
    // An unknown name leaves the map as it is. A name added twice would replace the first service
    // and destroy it, along with the validity of pointers that findService gave out.
    if (auto service = createService(name, m_host))
        m_services[name] = std::move(service);
}

// The map keeps ownership; the pointer is good only while this ImageSystem lives.
Service* ImageSystem::findService(const std::wstring& name)
{
    const auto it = m_services.find(name);
    return it == m_services.end() ? nullptr : it->second.get();
}

IClientSessionService* ImageSystem::getClientSessionService()
{
    // A service that was not made is null here, and dynamic_cast passes the null on.
    return dynamic_cast<ClientSessionService*>(findService(kClientSessionManagementService));
}

IPrinterMonitoringService* ImageSystem::getPrinterMonitoringService()
{
    return dynamic_cast<PrinterMonitoringService*>(findService(kPrinterMonitoringService));
}

SystemService::SystemService(const std::wstring& name, const std::wstring& host) : Service(name, host)
{
    try {
        SystemBinding first;
        PrepareContext(first.soap);
        // The proxy holds just the character pointer, so this string has to outlive the request.
        const std::string endpoint = getEndpoint();
        first.soap_endpoint_url = endpoint.c_str();
        const bool tls = FenzUtils::sslInitialize(host, first.soap);
        // The second number is a fixed label that the log tests compare, not the position in this
        // file. The endpoint is asked for anew: if the TLS set-up has just removed the
        // certificate, the record shows the http address while the request goes to the one taken
        // above.
        FENZ_LOG(2, 26) << getEndpoint();
        m_image = RequestSystem(first, host);
        if (m_image) {
            if (tls) {
                FENZ_LOG(2, 32) << L"<SystemService> SSL request ... done";
            } else {
                FENZ_LOG(2, 36) << L"<SystemService> request ... done";
            }
        } else if (tls) {
            FENZ_LOG(4, 44) << L"<SystemService> SSL request ... failed";
            FENZ_LOG(2, 46) << L"<SystemService> retry reinitialize to make request with no ssl ...";
            FenzUtils::removeCertificate(host);
            // A new proxy that never goes through sslInitialize, so no TLS settings carry over to
            // the plain attempt.
            SystemBinding second;
            PrepareContext(second.soap);
            const std::string plain = getEndpoint();
            second.soap_endpoint_url = plain.c_str();
            FENZ_LOG(2, 50) << "proxy2.soap_endpoint_url=" << plain;
            m_image = RequestSystem(second, host);
            if (m_image) {
                FENZ_LOG(2, 59) << L"<SystemService> request ... done";
            } else {
                FENZ_LOG(4, 64) << L"<SystemService> request ... failed";
            }
        } else {
            FENZ_LOG(4, 69) << L"<SystemService> request ... failed";
        }
    } catch (...) {
        m_image.reset(); // an answer that cannot be copied counts as no answer
    }
}

ClientSession::ClientSession(const fenzDataClient__ClientSession& element) : m_handle(element.clientSessionHandle)
{
    // The three texts are told apart by position alone: localization, client version, server
    // version. Without a description the pointer stays null.
    if (const auto* d = element.clientSessionDescription)
        m_description = std::make_unique<std::vector<std::wstring>>(
            std::vector<std::wstring> { d->localization, d->clientInterfaceVersion, d->serverInterfaceVersion });
    if (const auto* s = element.clientSessionStatus)
        m_state = std::make_unique<std::wstring>(s->sessionState);
}

// Null takes a default while an empty text is sent as empty: (nullptr, "de-DE") sends 1.2 and
// de-DE, ("", nullptr) sends an empty version and en-US.
IClientSession* ClientSessionService::openClientSession(const char* version, const char* locale)
{
    try {
        // Each byte widened (the texts are ASCII version numbers and locale names).
        const std::wstring v = version ? std::wstring(version, version + std::char_traits<char>::length(version)) : L"1.2";
        const std::wstring l = locale ? std::wstring(locale, locale + std::char_traits<char>::length(locale)) : L"en-US";
        return sendOpenClientSession(&v, &l);
    } catch (...) {
        return nullptr;
    }
}

// Sends neither version nor locale, which differs from passing two nulls to the other overload.
IClientSession* ClientSessionService::openClientSession()
{
    try {
        return sendOpenClientSession(nullptr, nullptr);
    } catch (...) {
        return nullptr;
    }
}

// May throw; both overloads that call it catch.
IClientSession* ClientSessionService::sendOpenClientSession(const std::wstring* version, const std::wstring* locale)
{
    ClientSessionManagementBinding proxy;
    PrepareContext(proxy.soap);
    const std::string endpoint = getEndpoint();
    proxy.soap_endpoint_url = endpoint.c_str();
    FenzUtils::sslInitialize(m_host, proxy.soap);
    if (!proxy.soap)
        return nullptr;
    // The request takes pointers to non-const strings, so these copies must live until the call
    // returns. A null pointer leaves its element out.
    std::wstring v = version ? *version : L"", l = locale ? *locale : L"";
    fenzServicesClientSessionManagement__OpenClientSessionRequest request;
    request.fenzDataClient__clientInterfaceVersion = version ? &v : nullptr;
    request.fenzDataClient__localization = locale ? &l : nullptr;
    fenzServicesClientSessionManagement__OpenClientSessionResponse response;
    soap_call___fenzServicesClientSessionManagement__openClientSession(
        proxy.soap, proxy.soap_endpoint_url, nullptr, &request, &response);
    if (!response.fenzDataClient__clientSession)
        return nullptr;
    return addClientSession(*response.fenzDataClient__clientSession);
}

IClientSession* ClientSessionService::addClientSession(const fenzDataClient__ClientSession& element)
{
    // Each session is its own heap object, so pointers handed out earlier stay valid as the list
    // grows. Handles are not compared: a repeated one gets another entry.
    m_sessions.push_back(std::make_unique<ClientSession>(element));
    return m_sessions.back().get();
}

// Only tells the printer. The session stays in m_sessions, so its pointer remains usable and a
// second close sends a second request.
void ClientSessionService::closeClientSession(IClientSession* session)
{
    if (!session)
        return;
    try {
        ClientSessionManagementBinding proxy;
        PrepareContext(proxy.soap);
        const std::string endpoint = getEndpoint();
        proxy.soap_endpoint_url = endpoint.c_str();
        // The close request is made like every other: with the stored certificate when there is one.
        FenzUtils::sslInitialize(m_host, proxy.soap);
        if (!proxy.soap)
            return;
        fenzServicesClientSessionManagement__CloseClientSessionRequest request;
        // A getter that throws ends in the catch below, before anything is sent.
        request.fenzDataClient__clientSessionHandle = session->getClientSessionHandle();
        fenzServicesClientSessionManagement__CloseClientSessionResponse response;
        soap_call___fenzServicesClientSessionManagement__closeClientSession(
            proxy.soap, proxy.soap_endpoint_url, nullptr, &request, &response);
    } catch (...) {
    }
}

} // namespace fenzbc
