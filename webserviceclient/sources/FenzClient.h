#pragma once
// The implementation classes of qelkpx2fenzbc (internal: the library and its tests).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fenzbc/IFenzBasicClient.h"

struct soap;
class fenzDataSystem__ImagingSystem;
class fenzDataClient__ClientSession;

namespace fenzbc {

// --- endpoints, certificate file, TLS and the process-wide SSL state
namespace FenzUtils {
// Host text as it stands in a URL: IPv6 literals in brackets, the zone's '%' as "%25".
std::wstring urlHost(const std::wstring& host);
// <temp>/<host>_certificate.cer, or empty when the host is no host name or address literal.
std::string getCertificatePath(const std::wstring& host);
// A regular file that is not a link.
bool fileExists(const std::string& path);
std::wstring getEndpointUrl(const std::wstring& host, const std::wstring& serviceName);
bool sslInitialize(const std::wstring& host, struct soap* soap);
int getSslState();
bool updateSslState(int code);
bool removeCertificate(const std::wstring& host);
void resetSslStateForTests();
const wchar_t* sslStateName(int code);
} // namespace FenzUtils

// Gives a context the answer bounds and the calling thread's time-outs (a null context: nothing).
void PrepareContext(struct soap* soap);

// One SOAP context per request: prepared as above; freed at the end.
class SoapContext {
public:
    SoapContext();
    ~SoapContext();
    SoapContext(const SoapContext&) = delete;
    SoapContext& operator=(const SoapContext&) = delete;
    struct soap* get() const { return m_soap; }

private:
    struct soap* m_soap { nullptr };
};
void SetThreadDeadline(std::int64_t steadyMs);

class Service {
public:
    Service(const std::wstring& name, const std::wstring& host);
    virtual ~Service() = default;
    const std::string& getEndpoint();
    const std::wstring& host() const { return m_host; }

protected:
    std::wstring m_name;
    std::wstring m_host;
    std::string m_endpoint;
};

class ClientSession final : public IClientSession {
public:
    explicit ClientSession(const fenzDataClient__ClientSession& element);
    const wchar_t* getClientSessionHandle() override { return m_handle.c_str(); }

private:
    std::wstring m_handle;
    std::unique_ptr<std::vector<std::wstring>> m_description; // localization, client, server version
    std::unique_ptr<std::wstring> m_state;
};

class ClientSessionService final : public Service, public IClientSessionService {
public:
    using Service::Service;
    IClientSession* openClientSession(const char* version, const char* locale) override;
    IClientSession* openClientSession() override;
    void closeClientSession(IClientSession* session) override;

private:
    // The open request with the texts given (null: the element left out); the new session or null.
    IClientSession* sendOpenClientSession(const std::wstring* version, const std::wstring* locale);
    // A copy of the answer's session, appended to the session list.
    IClientSession* addClientSession(const fenzDataClient__ClientSession& element);
    std::vector<std::unique_ptr<ClientSession>> m_sessions;
};

class PrinterMonitoringService;

class Version final : public IVersion {
public:
    Version(std::string current, std::string minimum) : m_current(std::move(current)), m_minimum(std::move(minimum)) { }
    const char* getCurrentInterfaceVersion() override { return m_current.c_str(); }
    const char* getMinimumSupportedInterfaceVersion() override { return m_minimum.c_str(); }

private:
    std::string m_current;
    std::string m_minimum;
};

// The system status of the system answer: its state and stopping reason (empty when absent).
class SystemStatus final : public ISystemStatus {
public:
    SystemStatus(std::wstring state, std::wstring stoppingReason)
        : m_state(std::move(state)), m_stoppingReason(std::move(stoppingReason))
    {
    }
    const wchar_t* getSystemState() override { return m_state.c_str(); }
    const wchar_t* getSystemStoppingReason() override { return m_stoppingReason.c_str(); }

private:
    std::wstring m_state;
    std::wstring m_stoppingReason;
};

// Reads a version document: "1.0"/"1.0" unless it holds serverVersion with both children.
Version ParseVersionDocument(const std::string& body);

class ImageSystem final : public IImageSystem {
public:
    ImageSystem(const fenzDataSystem__ImagingSystem& element, const std::wstring& host);
    ~ImageSystem();
    IClientSessionService* getClientSessionService() override;
    IPrinterMonitoringService* getPrinterMonitoringService() override;
    ISystemStatus* getSystemStatus() override { return m_status.get(); }
    IVersion* getVersion() override { return &m_version; }

    // The service entered under `name` (exact), or null.
    Service* findService(const std::wstring& name);
    // A new client-session or printer-monitoring service for its exact name; null for any other.
    static std::unique_ptr<Service> createService(const std::wstring& name, const std::wstring& host);
    // The version document of the host ("version.xml"); "1.0"/"1.0" when it cannot be read.
    static std::unique_ptr<Version> readServerVersion(const std::wstring& host);

private:
    void addService(const std::wstring& name);
    std::wstring m_host;
    std::map<std::wstring, std::unique_ptr<Service>> m_services;
    std::unique_ptr<SystemStatus> m_status;
    Version m_version { "1.0", "1.0" };
};

class SystemService final : public Service, public ISystemService {
public:
    SystemService(const std::wstring& name, const std::wstring& host);
    IImageSystem* getImageSystem() override { return m_image.get(); }
    const wchar_t* getSslStateName() override { return FenzUtils::sslStateName(FenzUtils::getSslState()); }

private:
    std::unique_ptr<ImageSystem> m_image;
};

class FenzBasicClient final : public IFenzBasicClient {
public:
    explicit FenzBasicClient(const std::wstring& host) : m_service(kSystemService, host) { }
    ISystemService* getSystemService() override { return &m_service; }
    void release() override { delete this; }
    ModuleHandle getModule() override { return m_module; }
    void setModule(ModuleHandle module) override { m_module = module; }

private:
    ModuleHandle m_module { nullptr };
    SystemService m_service;
};

} // namespace fenzbc
