#pragma once
// A small HTTP/1.1 GET client over a Socket or a TlsSession.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include "plat/net/Socket.h"

namespace plat::net {

class TlsSession;

// A byte stream: a plain socket or a TLS session.
class Stream {
public:
    explicit Stream(Socket socket);
    explicit Stream(std::unique_ptr<TlsSession> tls);
    ~Stream();
    Stream(Stream&&) noexcept;
    IoStatus SendAll(const void* data, std::size_t size, const Deadline& deadline, const CancelToken* cancel);
    IoStatus Receive(void* data, std::size_t size, std::size_t& received, const Deadline& deadline,
                     const CancelToken* cancel);

private:
    Socket m_socket;
    std::unique_ptr<TlsSession> m_tls;
};

struct HttpHead {
    int status { 0 };
    std::map<std::string, std::string> headers; // names in lower case
    std::optional<std::string> Header(const std::string& lowerName) const;
};

// TooLarge: the body passes the get's body limit.
enum class HttpError { None, Send, Receive, Malformed, TimedOut, Cancelled, TooLarge };

// One GET on an open stream; reads the head, then the body on demand.
class HttpGet {
public:
    HttpGet(Stream& stream, const Deadline& deadline, const CancelToken* cancel)
        : m_stream(stream), m_deadline(deadline), m_cancel(cancel) { }

    // Sends "GET /path" with Host, the extra header lines (each ending in CRLF) and
    // Connection: close.
    HttpError Send(const std::string& host, const std::string& path, const std::string& extraHeaders);
    // Reads the status line and the header fields.
    HttpError ReadHead(HttpHead& head);
    // Bodies longer than this are refused (TooLarge) as soon as their length says so or the
    // bytes read pass it.
    static constexpr std::uint64_t kDefaultBodyLimit = 16u << 20;
    void SetBodyLimit(std::uint64_t bytes) { m_bodyLimit = bytes; }
    // Reads up to `size` bytes of the body (Content-Length, chunked, or to the end of the
    // stream). `received` 0 with None: the body is complete. A body that ends before its
    // announced length is Receive.
    HttpError ReadBody(char* data, std::size_t size, std::size_t& received);

private:
    HttpError Fill();
    HttpError ReadLine(std::string& line);
    HttpError FromIo(IoStatus status) const;

    Stream& m_stream;
    Deadline m_deadline;
    const CancelToken* m_cancel;
    std::string m_buffer;
    std::optional<std::uint64_t> m_remaining; // Content-Length left, or of the current chunk
    std::uint64_t m_bodyLimit { kDefaultBodyLimit };
    std::uint64_t m_bodyRead { 0 };
    bool m_chunked { false };
    bool m_done { false };
    bool m_eof { false };
};

// Parses an HTTP date (IMF-fixdate, RFC 850 or asctime form) into a Windows FILETIME value
// (100 ns since 1601-01-01 UTC); nullopt when it is no such date.
std::optional<std::uint64_t> HttpDateToFileTime(const std::string& text);
// The host part for a Host header and a URL: an IPv6 literal in brackets.
std::string HostForHeader(const std::string& host);

} // namespace plat::net
