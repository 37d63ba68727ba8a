#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "FenzClient.h"
#include "bccom/HttpClients.h"
#include "bccom/LoggingManager.h"
#include "fenzsoap/FenzLimits.h"
#include "plat/CarefulRead.h"
#include "plat/DebugOutput.h"
#include "plat/TempFolder.h"
#include "plat/net/Socket.h"
#include "plat/Text.h"
#include "soapH.h"

// A record of the TLS set-up, with the source position that readers of the log know it by.
#define FENZ_LOG(level, function, line)                                                                                \
    ::bccom::LoggingManager::GetInstance().CreateSender(L"", ::bccom::NowMs(), (level), "fenz_basic_client",           \
        "sources\\fenzutils", (function), (line), ::bccom::CurrentThreadId())

namespace fenzbc {
namespace {

// 0 SSL_ENABLED, 1 SSL_DISABLED (final for the process), 2 NO_SSL.
std::atomic<int> SslState { 2 };
std::atomic<bool> g_sslInitialised { false };
thread_local std::int64_t t_deadlineMs = 0;

std::int64_t SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The call's deadline on one context: every receive and send waits at most until it, so a printer
// that drips its answer cannot hold the call past it (the runtime's own bound on a whole message
// counts whole seconds of the wall clock).
const char kDeadlineId[] = "qel-deadline";

struct DeadlineState {
    std::int64_t deadlineMs { 0 };
    std::size_t (*receive)(struct soap*, char*, std::size_t) { nullptr };
    int (*send)(struct soap*, const char*, std::size_t) { nullptr };
    SOAP_SOCKET (*open)(struct soap*, const char*, const char*, int) { nullptr };
};

DeadlineState* Deadline(struct soap* soap) { return static_cast<DeadlineState*>(soap_lookup_plugin(soap, kDeadlineId)); }

// The time left as the runtime's negative microseconds, 0 once the deadline has passed.
int MicrosecondsLeft(const DeadlineState& s)
{
    const std::int64_t left = s.deadlineMs - SteadyNowMs();
    return left <= 0 ? 0 : static_cast<int>(-std::min<std::int64_t>(left, 2000000) * 1000);
}

std::size_t DeadlineReceive(struct soap* soap, char* buffer, std::size_t size)
{
    DeadlineState* s = Deadline(soap);
    if (!s)
        return 0;
    const int usec = MicrosecondsLeft(*s);
    if (usec == 0) {
        soap->errnum = 0;
        return 0;
    }
    soap->recv_timeout = usec;
    return s->receive(soap, buffer, size);
}

int DeadlineSend(struct soap* soap, const char* data, std::size_t size)
{
    DeadlineState* s = Deadline(soap);
    if (!s)
        return SOAP_EOF;
    const int usec = MicrosecondsLeft(*s);
    if (usec == 0) {
        soap->errnum = 0;
        return SOAP_EOF;
    }
    soap->send_timeout = usec;
    return s->send(soap, data, size);
}

// A host name resolves under the deadline (the system resolver cannot be abandoned); the runtime
// then connects to the address it gave. Address literals (an IPv6 one with its zone) go to the
// runtime as they are: they never ask a name server.
SOAP_SOCKET DeadlineOpen(struct soap* soap, const char* endpoint, const char* host, int port)
{
    DeadlineState* s = Deadline(soap);
    if (!s)
        return SOAP_INVALID_SOCKET;
    if (!host || std::strchr(host, ':') || plat::net::Resolve(host, true).error == 0)
        return s->open(soap, endpoint, host, port);
    const plat::net::Resolution resolution = plat::net::Resolve(host, false, AF_UNSPEC,
        plat::net::Deadline(plat::net::Clock::time_point(std::chrono::milliseconds(s->deadlineMs))), nullptr);
    if (resolution.error != 0 || resolution.addresses.empty()) {
        soap->errnum = 0;
        soap_set_receiver_error(soap, "Resolution failed", host, SOAP_TCP_ERROR);
        return SOAP_INVALID_SOCKET;
    }
    const std::string address = resolution.addresses.front().Text();
    return s->open(soap, endpoint, address.c_str(), port);
}

void DeleteDeadline(struct soap*, struct soap_plugin* p) { delete static_cast<DeadlineState*>(p->data); }

int CopyDeadline(struct soap*, struct soap_plugin* to, struct soap_plugin* from)
{
    to->data = new (std::nothrow) DeadlineState(*static_cast<DeadlineState*>(from->data));
    return to->data ? SOAP_OK : SOAP_EOM;
}

int CreateDeadline(struct soap* soap, struct soap_plugin* p, void* arg)
{
    auto* s = new (std::nothrow) DeadlineState;
    if (!s)
        return SOAP_EOM;
    s->deadlineMs = *static_cast<const std::int64_t*>(arg);
    s->receive = soap->frecv;
    s->send = soap->fsend;
    s->open = soap->fopen;
    p->id = kDeadlineId;
    p->data = s;
    p->fdelete = DeleteDeadline;
    p->fcopy = CopyDeadline;
    soap->frecv = DeadlineReceive;
    soap->fsend = DeadlineSend;
    soap->fopen = DeadlineOpen;
    return SOAP_OK;
}

int verifyCallback(int, X509_STORE_CTX* store)
{
    const int code = X509_STORE_CTX_get_error(store);
    plat::OutputDebugStringW((L"Fenz verify ssl error : " + std::to_wstring(code)).c_str());
    const bool accepted = FenzUtils::updateSslState(code);
    if (accepted)
        X509_STORE_CTX_set_error(store, X509_V_OK);
    return accepted ? 1 : 0;
}

// Adds the certificates of the file to the context's trust store. The file is opened without
// following a link and must be a regular file of ours.
bool TrustCertificateFile(const std::string& path, SSL_CTX* ctx)
{
    std::vector<unsigned char> pem;
    if (plat::ReadFileCarefully(path, { .maxBytes = 1024 * 1024 - 1, .usersOwn = true }, pem) != plat::ReadOutcome::Read
        || pem.empty() || !ctx)
        return false;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    int added = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), cert) == 1)
            ++added;
        X509_free(cert);
    }
    BIO_free(bio);
    return added > 0;
}

} // namespace

namespace FenzUtils {

std::wstring urlHost(const std::wstring& host)
{
    if (host.find(L':') == std::wstring::npos)
        return host;
    std::wstring out = L"[";
    for (wchar_t c : host)
        out += c == L'%' ? std::wstring(L"%25") : std::wstring(1, c);
    return out + L"]";
}

std::string getCertificatePath(const std::wstring& host)
{
    const std::wstring name = bccom::CertificateFileName(host);
    if (name.empty())
        return {};
    const auto folder = plat::TempFolderPath();
    return folder ? plat::ToUtf8(*folder + name) : std::string();
}

bool fileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

std::wstring getEndpointUrl(const std::wstring& host, const std::wstring& serviceName)
{
    if (fileExists(getCertificatePath(host)))
        return L"https://" + urlHost(host) + L":443/eip/fenz/" + serviceName;
    return L"http://" + urlHost(host) + L"/eip/fenz/" + serviceName;
}

bool sslInitialize(const std::wstring& host, struct soap* soap)
{
    const std::string path = getCertificatePath(host);
    if (!soap)
        return false;
    if (!fileExists(path))
        return false; // plain HTTP: nothing logged, the state untouched
    if (!g_sslInitialised.exchange(true))
        soap_ssl_init();
    else
        soap_ssl_noinit();
    soap->fsslverify = verifyCallback;
    int error = soap_ssl_client_context(soap, SOAP_SSL_REQUIRE_CLIENT_AUTHENTICATION, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    if (error == SOAP_OK && !TrustCertificateFile(path, soap->ctx))
        error = SOAP_SSL_ERROR;
    if (error != SOAP_OK) {
        FENZ_LOG(4, "fenzbc::FenzUtils::sslInitialize", 168)
            << "FenzUtils::sslInitialize: soap_ssl_client_context error : " << error;
        updateSslState(1);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return false;
    }
    return true;
}

int getSslState() { return SslState.load(); }

bool updateSslState(int code)
{
    const bool accepted = code == X509_V_OK || code == X509_V_ERR_CERT_HAS_EXPIRED
        || code == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN;
    int state = SslState.load();
    while (state != 1) {
        const int next = code == X509_V_OK || code == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN ? 0 : 1;
        if (SslState.compare_exchange_weak(state, next))
            break;
    }
    return accepted;
}

bool removeCertificate(const std::wstring& host)
{
    SslState = 1;
    const std::string path = getCertificatePath(host);
    std::error_code error;
    return !path.empty() && std::filesystem::remove(path, error);
}

void resetSslStateForTests() { SslState = 2; }

const wchar_t* sslStateName(int code)
{
    switch (code) {
    case 0: return kSslEnabled;
    case 1: return kSslDisabled;
    case 2: return kNoSsl;
    default: return L"";
    }
}

} // namespace FenzUtils

void SetThreadDeadline(std::int64_t steadyMs)
{
    t_deadlineMs = steadyMs;
}

void PrepareContext(struct soap* soap)
{
    if (!soap)
        return;
    fenzsoap::ApplyLimits(soap);
    // Without a connection (an endpoint without a host) the runtime falls back on the process's
    // standard output and input: a request then fails instead of going there.
    soap->sendfd = -1;
    soap->recvfd = -1;
    if (t_deadlineMs > 0) {
        const std::int64_t left = std::max<std::int64_t>(t_deadlineMs - SteadyNowMs(), 1);
        // Negative values are microseconds; the whole exchange is bounded in seconds.
        const int usec = static_cast<int>(-std::min<std::int64_t>(left, 2000000) * 1000);
        soap->connect_timeout = usec;
        soap->send_timeout = usec;
        soap->recv_timeout = usec;
        soap->transfer_timeout = static_cast<int>((left + 999) / 1000);
        std::int64_t deadline = t_deadlineMs;
        soap_register_plugin_arg(soap, CreateDeadline, &deadline);
    }
}

SoapContext::SoapContext()
{
    m_soap = soap_new();
    PrepareContext(m_soap);
}

SoapContext::~SoapContext()
{
    if (!m_soap)
        return;
    soap_destroy(m_soap);
    soap_end(m_soap);
    soap_free(m_soap);
}

Service::Service(const std::wstring& name, const std::wstring& host) : m_name(name), m_host(host)
{
    getEndpoint();
}

const std::string& Service::getEndpoint()
{
    m_endpoint = plat::ToUtf8(FenzUtils::getEndpointUrl(m_host, m_name));
    return m_endpoint;
}

} // namespace fenzbc
