#pragma once
// The accounting-file clients: plain HTTP (with the Last-Modified stamp) and HTTPS anchored in
// the printer's stored server certificate.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/types.h>

#include "plat/FileTime.h"
#include "plat/net/Socket.h"

namespace bccom {

inline constexpr std::uint32_t kUrlNotValid = 0x10001;
inline constexpr std::uint32_t kNoHandle = 0x10002;
inline constexpr std::uint32_t kSendFailed = 0x10003;
inline constexpr std::uint32_t kHttpStatusKo = 0x10004;
inline constexpr std::uint32_t kXmlNoChange = 0x10005;
inline constexpr std::uint32_t kDownloaded = 0x10006;

// The longest accounting file taken; a longer (or endless) body is a failed download.
inline constexpr std::uint64_t kAccountingFileLimit = 4u << 20;

class CHTTPBackchannel {
public:
    // port 0: 80.
    CHTTPBackchannel(const std::wstring& host, const std::wstring& path, int port);
    virtual ~CHTTPBackchannel();

    void SetConnectionCS(std::mutex* cs) { m_cs = cs; }
    void SetCancelToken(const plat::net::CancelToken* cancel) { m_cancel = cancel; }
    void SetTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    // No wait goes past this moment (steady-clock milliseconds; 0: only the time-out counts).
    void SetDeadlineMs(std::int64_t steadyMs) { m_deadlineMs = steadyMs; }

    std::uint32_t OpenConnection();
    // The whole file (the accounting configuration, dialog or field list).
    std::uint32_t GetALConfiguration();
    // Only the file's <ticket> element (the whole file when it has none).
    std::uint32_t GetALHeader();
    // ticketMode: 500-byte blocks, cut to the <ticket> element; else the whole file in 8192-byte
    // blocks.
    std::uint32_t AcquireXMLFile(bool ticketMode);
    void SetLastModified(std::uint32_t low, std::uint32_t high) { m_lastLow = low; m_lastHigh = high; }
    // Nothing for a null pointer.
    void GetLastModified(plat::FILETIME* out) const;
    void CloseHandles();
    const std::string& Text() const { return m_text; }

private:
    std::wstring m_host;
    std::wstring m_path;
    int m_port;
    bool m_urlNotValid;
    std::uint32_t m_lastLow { 0 };
    std::uint32_t m_lastHigh { 0 };
    std::mutex* m_cs { nullptr };
    const plat::net::CancelToken* m_cancel { nullptr };
    int m_timeoutMs { 45000 };
    std::int64_t m_deadlineMs { 0 };
    std::string m_text;
    plat::net::Socket m_socket; // connected by OpenConnection, used by the next GetXMLFile
};

class CHTTPSBackchannel {
public:
    CHTTPSBackchannel(std::string host, std::string path, std::string certificateFile);
    ~CHTTPSBackchannel();

    void SetCancelToken(const plat::net::CancelToken* cancel) { m_cancel = cancel; }
    void SetTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    // No wait goes past this moment (steady-clock milliseconds; 0: only the time-out counts).
    void SetDeadlineMs(std::int64_t steadyMs) { m_deadlineMs = steadyMs; }
    bool OpenConnection();
    bool DownloadInfo();
    // The download's certificate check: OpenSSL's verdict stands; a rejection is logged with its
    // verification error.
    static int ssl_verify_callback(int preverifyOk, X509_STORE_CTX* store);
    const std::vector<char>& Body() const { return m_body; }

private:
    std::string m_host;
    std::string m_httpObject;
    std::string m_certificateFile;
    bool m_ready { false };
    const plat::net::CancelToken* m_cancel { nullptr };
    int m_timeoutMs { 45000 };
    std::int64_t m_deadlineMs { 0 };
    std::vector<char> m_body;
};

// Fetches the printer's leaf certificate from host:443 and writes it as PEM to
// <temp>/<fileName>. Trusts nothing: a chain ending in a root the printer sends is accepted
// (also with an expired certificate), a lone self-signed certificate or a chain without its
// root is not.
bool getCertificate(const std::string& host, const std::wstring& fileName, int timeoutMs,
                    const plat::net::CancelToken* cancel = nullptr);
int ssl_verify_callback(int preverifyOk, void* store);
// The certificate file's name for a host (host + "_certificate.cer"), or empty when the host is
// no host name or address literal.
std::wstring CertificateFileName(const std::wstring& host);

} // namespace bccom
