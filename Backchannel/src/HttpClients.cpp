#include "bccom/HttpClients.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include "bccom/LoggingManager.h"
#include "plat/CarefulWrite.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"
#include "plat/net/Http.h"
#include "plat/net/Tls.h"

namespace bccom {

using namespace std::chrono;

namespace {

// The time-out from now, never past the deadline of the call.
plat::net::Deadline WaitDeadline(int timeoutMs, std::int64_t deadlineMs)
{
    const auto after = plat::net::Deadline::After(milliseconds(timeoutMs)).At();
    if (deadlineMs <= 0)
        return plat::net::Deadline(after);
    return plat::net::Deadline(std::min(after, plat::net::Clock::time_point(milliseconds(deadlineMs))));
}

const char* FaultText(plat::net::HttpError error)
{
    switch (error) {
    case plat::net::HttpError::None:
        return "the answer was refused";
    case plat::net::HttpError::Send:
        return "the request could not be sent";
    case plat::net::HttpError::Receive:
        return "the answer could not be received";
    case plat::net::HttpError::Malformed:
        return "the answer is no HTTP answer";
    case plat::net::HttpError::TimedOut:
        return "the printer did not answer in time";
    case plat::net::HttpError::Cancelled:
        return "the call was interrupted";
    case plat::net::HttpError::TooLarge:
        return "the file is too large";
    case plat::net::HttpError::Connect:
        return "no connection to the printer";
    case plat::net::HttpError::Tls:
        return "the TLS handshake or the printer's certificate failed";
    }
    return "unknown failure";
}

} // namespace

CHTTPBackchannel::CHTTPBackchannel(const std::wstring& host, const std::wstring& path, int port)
    : m_host(host)
    , m_path(path)
    , m_port(port == 0 ? 80 : port)
    , m_urlNotValid(host.empty() || path.empty())
{
}

CHTTPBackchannel::~CHTTPBackchannel()
{
    BC_LOG(2, "CHTTPBackchannel::~CHTTPBackchannel") << L" -+-+-+-> CHTTPBackchannel::~CHTTPBackchannel";
    CloseHandles();
}

void CHTTPBackchannel::CloseHandles()
{
    m_socket.Close();
}

std::uint32_t CHTTPBackchannel::OpenConnection()
{
    BC_LOG(2, "CHTTPBackchannel::OpenConnection") << L" -+-+-+-> CHTTPBackchannel::OpenConnection - Entering";
    if (m_urlNotValid || m_port <= 0 || m_port > 65535) {
        BC_LOG(2, "CHTTPBackchannel::OpenConnection") << L" -+-+-+-> CHTTPBackchannel::URL NOT VALID - Exiting";
        return kUrlNotValid;
    }
    int error = 0;
    plat::net::Socket socket = plat::net::ConnectTcp(plat::ToUtf8(m_host), static_cast<std::uint16_t>(m_port),
                                                     WaitDeadline(m_timeoutMs, m_deadlineMs), m_cancel, error);
    if (!socket.Valid()) {
        BC_LOG(4, "CHTTPBackchannel::OpenConnection") << L" -+-+-+-> CHTTPBackchannel::Failed to get a HINTERNET session handle";
        return kNoHandle;
    }
    m_socket = std::move(socket);
    return kDownloaded;
}

std::uint32_t CHTTPBackchannel::GetALConfiguration() { return AcquireXMLFile(false); }

std::uint32_t CHTTPBackchannel::GetALHeader() { return AcquireXMLFile(true); }

void CHTTPBackchannel::GetLastModified(plat::FILETIME* out) const
{
    if (!out)
        return;
    out->dwLowDateTime = m_lastLow;
    out->dwHighDateTime = m_lastHigh;
}

std::uint32_t CHTTPBackchannel::AcquireXMLFile(bool ticketMode)
{
    const char* fn = "CHTTPBackchannel::AcquireXMLFile";
    BC_LOG(2, fn) << (ticketMode ? L" -+-+-+-> CHTTPBackchannel::GetXMLFile from GetALHeader - Entering"
                                 : L" -+-+-+-> CHTTPBackchannel::GetXMLFile from GetALConfiguration - Entering");
    if (!m_socket.Valid())
        return kSendFailed;
    const std::string host = plat::net::HostForHeader(plat::ToUtf8(m_host));
    const std::string path = plat::ToUtf8(m_path);
    // The URL names the connected peer by its address: nothing is resolved again.
    plat::net::Address peer;
    if (!m_socket.PeerAddress(peer))
        return kSendFailed;
    plat::net::HttpRequest request;
    request.url = "http://" + plat::net::HostForHeader(peer.Text()) + ":" + std::to_string(m_port)
        + (path.starts_with('/') ? "" : "/") + path;
    request.headers = { "Host: " + host, "Accept: text/*", "User-Agent: QelKpx", "Connection: close" };
    request.bodyLimit = kAccountingFileLimit;
    request.connected = std::move(m_socket);
    std::uint32_t newLow = m_lastLow, newHigh = m_lastHigh;
    bool unchanged = false;
    request.onHead = [&](const plat::net::HttpHead& head) {
        if (head.status != 200)
            return false; // the answer is refused on its status: its body is not read
        const auto modified = head.Header("last-modified");
        const auto stamp = modified ? plat::net::HttpDateToFileTime(*modified) : std::nullopt;
        if (!stamp) {
            BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpQueryInfo - Unreachable Last-Modified entry in HTTP header file";
            return true;
        }
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpQueryInfo - 'Last-Modified' entry found in HTTP header file";
        newLow = static_cast<std::uint32_t>(*stamp);
        newHigh = static_cast<std::uint32_t>(*stamp >> 32);
        unchanged = m_lastLow != 0 && m_lastHigh != 0 && m_lastLow == newLow && m_lastHigh == newHigh;
        return !unchanged;
    };
    // Each block is taken inside the section; in ticket mode the file ends with its ticket.
    std::string text;
    bool ticketFound = false;
    request.onBody = [&](const char* data, std::size_t size) {
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Accessing Critical section for Block reading";
        std::unique_lock lock = m_cs ? std::unique_lock(*m_cs) : std::unique_lock<std::mutex>();
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Critical section access GRANTED";
        text.append(data, size);
        if (ticketMode) {
            const auto start = text.find("<ticket>");
            const auto end = start == std::string::npos ? start : text.find("</ticket>", start);
            if (end != std::string::npos) {
                text = text.substr(start, end + 9 - start);
                ticketFound = true;
                BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Releasing Critical section on break";
                return false;
            }
        }
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Releasing Critical section";
        return true;
    };
    BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - processing InternetReadFile";
    plat::net::HttpResponse response;
    const plat::net::HttpError error
        = plat::net::Perform(request, response, WaitDeadline(m_timeoutMs, m_deadlineMs), m_cancel);
    if (error == plat::net::HttpError::Send) {
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpSendRequest FAILED";
        return kSendFailed;
    }
    if (unchanged) {
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpQueryInfo - XML_NO_CHANGE";
        return kXmlNoChange;
    }
    // An answer whose status cannot be read, and a file cut short or too long, are no file: the
    // caller keeps its old text and stamp.
    if (error != plat::net::HttpError::None || response.head.status != 200 || (response.stopped && !ticketFound)) {
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpQueryInfo FAILED with HTTP_STATUS_KO";
        return kHttpStatusKo;
    }
    m_text = std::move(text);
    m_lastLow = newLow;
    m_lastHigh = newHigh;
    BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Done InternetReadFile";
    return kDownloaded;
}

CHTTPSBackchannel::CHTTPSBackchannel(std::string host, std::string path, std::string certificateFile)
    : m_host(std::move(host))
    , m_httpObject(std::move(path))
    , m_certificateFile(std::move(certificateFile))
{
}

CHTTPSBackchannel::~CHTTPSBackchannel() = default;

bool CHTTPSBackchannel::OpenConnection()
{
    if (m_certificateFile.empty())
        return false;
    std::FILE* file = std::fopen(m_certificateFile.c_str(), "r");
    if (!file)
        return false;
    std::fclose(file);
    // The file must give the TLS context its trust: a file without a certificate in it fails here.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    const bool loaded = context && SSL_CTX_load_verify_locations(context, m_certificateFile.c_str(), nullptr) == 1;
    SSL_CTX_free(context);
    ERR_clear_error();
    if (!loaded) {
        BC_LOG(4, "CHTTPSBackchannel::OpenConnection") << L"Accounting CHTTPSBackchannel soap_ssl_client_context error";
        return false;
    }
    m_ready = true;
    return true;
}

bool CHTTPSBackchannel::DownloadInfo()
{
    if (!m_ready)
        return false;
    plat::net::HttpTlsOptions tls;
    tls.caFiles.push_back(m_certificateFile);
    tls.partialChain = true; // the stored printer certificate is the anchor
    tls.verifyHost = false;
    tls.verify = &CHTTPSBackchannel::ssl_verify_callback;
    const std::string host = plat::net::HostForHeader(m_host);
    plat::net::HttpRequest request;
    request.url = "https://" + host + (m_httpObject.starts_with('/') ? "" : "/") + m_httpObject;
    request.headers = { "Host: " + host, "Accept: text/*", "User-Agent: QelKpx", "Connection: close" };
    request.bodyLimit = kAccountingFileLimit;
    request.tls = &tls;
    plat::net::HttpResponse response;
    const plat::net::HttpError error
        = plat::net::Perform(request, response, WaitDeadline(m_timeoutMs, m_deadlineMs), m_cancel);
    // A connection, handshake, certificate or transfer that failed, and an answer refused on its
    // status, are told on the standard error stream.
    if (error != plat::net::HttpError::None || response.head.status != 200) {
        std::fprintf(stderr, "CHTTPSBackchannel fault: %s (HTTP status %d) for https://%s/%s\n", FaultText(error),
            response.head.status, host.c_str(), m_httpObject.c_str());
        return false;
    }
    if (response.body.empty())
        return false;
    BC_LOG(2, "CHTTPSBackchannel::DownloadInfo") << L"m_HttpObject=" << m_httpObject;
    m_body.assign(response.body.begin(), response.body.end());
    return true;
}

int CHTTPSBackchannel::ssl_verify_callback(int preverifyOk, X509_STORE_CTX* store)
{
    if (preverifyOk)
        return preverifyOk;
    BC_LOG(2, "CHTTPSBackchannel::ssl_verify_callback")
        << L"CHTTPSBackchannel verify ssl error : " << (store ? X509_STORE_CTX_get_error(store) : 0);
    return 0;
}

std::wstring CertificateFileName(const std::wstring& host)
{
    if (host.empty() || host.size() > 253)
        return {};
    bool colon = false;
    for (wchar_t c : host) {
        const bool alnum = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        if (c == L':')
            colon = true;
        if (!alnum && c != L'.' && c != L'-' && c != L':' && c != L'%' && c != L'_')
            return {};
    }
    if (host.find(L'%') != std::wstring::npos && !colon)
        return {}; // a zone only follows an IPv6 literal
    if (host.front() == L'.' || host.front() == L'-')
        return {};
    return host + L"_certificate.cer";
}

int ssl_verify_callback(int preverifyOk, void* storeContext)
{
    auto* store = static_cast<X509_STORE_CTX*>(storeContext);
    if (preverifyOk) {
        BC_LOG(2, "ssl_verify_callback") << L"ssl_verify_callback ... ok";
        return 1;
    }
    const int error = X509_STORE_CTX_get_error(store);
    BC_LOG(2, "ssl_verify_callback") << (L"ssl_verify_callback ... " + std::to_wstring(error));
    return error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN ? 1 : 0;
}

bool getCertificate(const std::string& host, const std::wstring& fileName, int timeoutMs,
                    const plat::net::CancelToken* cancel)
{
    if (fileName.empty())
        return false;
    const auto start = steady_clock::now();
    const auto deadline = plat::net::Deadline::After(milliseconds(timeoutMs));
    int error = 0;
    plat::net::Socket socket = plat::net::ConnectTcp(host, 443, deadline, cancel, error);
    if (!socket.Valid())
        return false;
    plat::net::TlsOptions options;
    options.trustNothing = true;
    options.serverName = host;
    options.verify = [](int preverifyOk, X509_STORE_CTX* store) { return ssl_verify_callback(preverifyOk, store); };
    std::string tlsError;
    auto tls = plat::net::TlsSession::Connect(std::move(socket), options, deadline, cancel, tlsError);
    if (!tls)
        return false;
    bool written = false;
    std::string pem = tls->PeerCertificatePem();
    if (pem.size() > 4999)
        pem.resize(4999);
    // One file of the temporary folder, this user's alone (0600), replaced whole, never written
    // through a link planted there.
    const bool plainName = fileName != L"." && fileName != L".." && fileName.find(L'/') == std::wstring::npos
        && fileName.find(L'\0') == std::wstring::npos;
    if (!pem.empty() && plainName)
        if (const auto folder = plat::TempFolderPath())
            written = plat::WriteSecretFile(plat::ToUtf8(*folder + fileName), pem.data(), pem.size())
                == plat::WriteOutcome::Written;
    BC_LOG(2, "getCertificate") << L"Finished SSL/TLS connection with server time = "
                                << static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - start).count());
    return written;
}

} // namespace bccom
