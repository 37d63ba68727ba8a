#include "bccom/HttpClients.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <openssl/x509_vfy.h>
#include "bccom/LoggingManager.h"
#include "plat/File.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"
#include "plat/net/Http.h"
#include "plat/net/Tls.h"

namespace bccom {

using namespace std::chrono;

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
    m_stream.reset();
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
                                                     plat::net::Deadline::After(milliseconds(m_timeoutMs)), m_cancel, error);
    if (!socket.Valid()) {
        BC_LOG(4, "CHTTPBackchannel::OpenConnection") << L" -+-+-+-> CHTTPBackchannel::Failed to get a HINTERNET session handle";
        return kNoHandle;
    }
    m_stream = std::make_unique<plat::net::Stream>(std::move(socket));
    return kDownloaded;
}

std::uint32_t CHTTPBackchannel::GetXMLFile(bool ticketMode)
{
    const char* fn = "CHTTPBackchannel::AcquireXMLFile";
    BC_LOG(2, fn) << (ticketMode ? L" -+-+-+-> CHTTPBackchannel::GetXMLFile from GetALHeader - Entering"
                                 : L" -+-+-+-> CHTTPBackchannel::GetXMLFile from GetALConfiguration - Entering");
    if (!m_stream)
        return kSendFailed;
    plat::net::HttpGet get(*m_stream, plat::net::Deadline::After(milliseconds(m_timeoutMs)), m_cancel);
    get.SetBodyLimit(kAccountingFileLimit);
    if (get.Send(plat::ToUtf8(m_host), plat::ToUtf8(m_path), "Accept: text/*\r\nUser-Agent: QelKpx\r\n")
        != plat::net::HttpError::None) {
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpSendRequest FAILED";
        return kSendFailed;
    }
    plat::net::HttpHead head;
    const plat::net::HttpError headError = get.ReadHead(head);
    if (headError != plat::net::HttpError::None || head.status != 200) {
        // An answer whose status cannot be read is no success.
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpQueryInfo FAILED with HTTP_STATUS_KO";
        return kHttpStatusKo;
    }
    std::uint32_t newLow = m_lastLow, newHigh = m_lastHigh;
    const auto modified = head.Header("last-modified");
    const auto stamp = modified ? plat::net::HttpDateToFileTime(*modified) : std::nullopt;
    if (stamp) {
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpQueryInfo - 'Last-Modified' entry found in HTTP header file";
        newLow = static_cast<std::uint32_t>(*stamp);
        newHigh = static_cast<std::uint32_t>(*stamp >> 32);
        if (m_lastLow != 0 && m_lastHigh != 0 && m_lastLow == newLow && m_lastHigh == newHigh) {
            BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpQueryInfo - XML_NO_CHANGE";
            return kXmlNoChange;
        }
    } else {
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - HttpQueryInfo - Unreachable Last-Modified entry in HTTP header file";
    }
    BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - processing InternetReadFile";
    std::string text;
    std::vector<char> block(8193);
    for (;;) {
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Accessing Critical section for Block reading";
        std::unique_lock lock = m_cs ? std::unique_lock(*m_cs) : std::unique_lock<std::mutex>();
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Critical section access GRANTED";
        std::size_t received = 0;
        const plat::net::HttpError error = get.ReadBody(block.data(), ticketMode ? 500 : 8192, received);
        if (error != plat::net::HttpError::None) {
            // A file cut short is not the file: the caller keeps its old text and stamp.
            BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Releasing Critical section on break";
            return kHttpStatusKo;
        }
        if (received == 0) {
            BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Releasing Critical section on break";
            break;
        }
        text.append(block.data(), received);
        if (ticketMode) {
            const auto start = text.find("<ticket>");
            const auto end = start == std::string::npos ? start : text.find("</ticket>", start);
            if (end != std::string::npos) {
                BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Releasing Critical section on break";
                text = text.substr(start, end + 9 - start);
                break;
            }
        }
        BC_LOG(2, fn) << L" -+-+-+-> CHTTPBackchannel::GetXMLFile - Releasing Critical section";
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
    m_ready = true;
    return true;
}

bool CHTTPSBackchannel::DownloadInfo()
{
    if (!m_ready)
        return false;
    const auto deadline = plat::net::Deadline::After(milliseconds(m_timeoutMs));
    int error = 0;
    plat::net::Socket socket = plat::net::ConnectTcp(m_host, 443, deadline, m_cancel, error);
    if (!socket.Valid())
        return false;
    plat::net::TlsOptions options;
    options.caFiles.push_back(m_certificateFile);
    options.partialChain = true; // the stored printer certificate is the anchor
    options.verify = [](int preverifyOk, X509_STORE_CTX* store) {
        if (preverifyOk)
            return preverifyOk;
        BC_LOG(2, "CHTTPSBackchannel::ssl_verify_callback") << L"CHTTPSBackchannel verify ssl error : "
                                                            << X509_STORE_CTX_get_error(store);
        return 0;
    };
    std::string tlsError;
    auto tls = plat::net::TlsSession::Connect(std::move(socket), options, deadline, m_cancel, tlsError);
    if (!tls)
        return false;
    plat::net::Stream stream(std::move(tls));
    plat::net::HttpGet get(stream, deadline, m_cancel);
    get.SetBodyLimit(kAccountingFileLimit);
    plat::net::HttpHead head;
    if (get.Send(m_host, m_httpObject, "Accept: text/*\r\nUser-Agent: QelKpx\r\n") != plat::net::HttpError::None
        || get.ReadHead(head) != plat::net::HttpError::None || head.status != 200)
        return false;
    std::vector<char> body;
    char block[8192];
    for (;;) {
        std::size_t received = 0;
        if (get.ReadBody(block, sizeof block, received) != plat::net::HttpError::None)
            return false;
        if (received == 0)
            break;
        body.insert(body.end(), block, block + received);
    }
    if (body.empty())
        return false;
    BC_LOG(2, "CHTTPSBackchannel::DownloadInfo") << L"m_HttpObject=" << m_httpObject;
    m_body = std::move(body);
    return true;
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
    if (!pem.empty()) {
        // A new file of this user alone (0600), never through a link planted there.
        if (const auto folder = plat::TempFolderPath()) {
            std::error_code ec;
            std::filesystem::remove(std::filesystem::path(*folder) / fileName, ec);
        }
        plat::File file = plat::OpenTempFile(fileName, plat::GENERIC_WRITE, 0, plat::CREATE_NEW);
        if (file.IsValid()) {
            plat::DWORD done = 0;
            written = file.Write(pem.data(), static_cast<plat::DWORD>(pem.size()), &done) && done == pem.size();
        }
    }
    BC_LOG(2, "getCertificate") << L"Finished SSL/TLS connection with server time = "
                                << static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - start).count());
    return written;
}

} // namespace bccom
