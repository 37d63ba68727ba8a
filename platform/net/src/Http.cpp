#include "plat/net/Http.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include "plat/net/Tls.h"

namespace plat::net {

Stream::Stream(Socket socket) : m_socket(std::move(socket)) { }
Stream::Stream(std::unique_ptr<TlsSession> tls) : m_tls(std::move(tls)) { }
Stream::~Stream() = default;
Stream::Stream(Stream&&) noexcept = default;

IoStatus Stream::SendAll(const void* data, std::size_t size, const Deadline& deadline, const CancelToken* cancel)
{
    return m_tls ? m_tls->SendAll(data, size, deadline, cancel) : m_socket.SendAll(data, size, deadline, cancel);
}

IoStatus Stream::Receive(void* data, std::size_t size, std::size_t& received, const Deadline& deadline,
                         const CancelToken* cancel)
{
    return m_tls ? m_tls->Receive(data, size, received, deadline, cancel)
                 : m_socket.Receive(data, size, received, deadline, cancel);
}

std::optional<std::string> HttpHead::Header(const std::string& lowerName) const
{
    const auto found = headers.find(lowerName);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

std::string HostForHeader(const std::string& host)
{
    if (host.find(':') != std::string::npos && host.front() != '[') {
        // An IPv6 literal; a zone goes in as "%25" (RFC 6874).
        std::string text = host;
        const auto percent = text.find('%');
        if (percent != std::string::npos)
            text.replace(percent, 1, "%25");
        return "[" + text + "]";
    }
    return host;
}

HttpError HttpGet::FromIo(IoStatus status) const
{
    switch (status) {
    case IoStatus::TimedOut: return HttpError::TimedOut;
    case IoStatus::Cancelled: return HttpError::Cancelled;
    default: return HttpError::Receive;
    }
}

HttpError HttpGet::Send(const std::string& host, const std::string& path, const std::string& extraHeaders)
{
    std::string request = "GET /" + (path.starts_with('/') ? path.substr(1) : path) + " HTTP/1.1\r\n";
    request += "Host: " + HostForHeader(host) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n";
    const IoStatus status = m_stream.SendAll(request.data(), request.size(), m_deadline, m_cancel);
    if (status == IoStatus::Ok)
        return HttpError::None;
    return status == IoStatus::TimedOut ? HttpError::TimedOut
        : status == IoStatus::Cancelled ? HttpError::Cancelled
                                        : HttpError::Send;
}

HttpError HttpGet::Fill()
{
    char block[4096];
    std::size_t received = 0;
    const IoStatus status = m_stream.Receive(block, sizeof block, received, m_deadline, m_cancel);
    if (status == IoStatus::Closed) {
        m_eof = true;
        return HttpError::None;
    }
    if (status != IoStatus::Ok)
        return FromIo(status);
    m_buffer.append(block, received);
    return HttpError::None;
}

HttpError HttpGet::ReadLine(std::string& line)
{
    constexpr std::size_t maxLine = 16384;
    for (;;) {
        const auto end = m_buffer.find("\r\n");
        if (end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 2);
            return HttpError::None;
        }
        if (m_eof || m_buffer.size() > maxLine)
            return HttpError::Malformed;
        if (const HttpError error = Fill(); error != HttpError::None)
            return error;
    }
}

static std::string Trim(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

static bool ParseUnsigned(const std::string& text, int base, std::uint64_t& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value, base);
    return ec == std::errc() && ptr == end && begin != end;
}

HttpError HttpGet::ReadHead(HttpHead& head)
{
    std::string line;
    if (const HttpError error = ReadLine(line); error != HttpError::None)
        return error;
    // "HTTP/1.x NNN reason"
    if (!line.starts_with("HTTP/1.") || line.size() < 12 || line[8] != ' ')
        return HttpError::Malformed;
    std::uint64_t status = 0;
    if (!ParseUnsigned(line.substr(9, 3), 10, status) || (line.size() > 12 && line[12] != ' '))
        return HttpError::Malformed;
    head.status = static_cast<int>(status);
    std::size_t fields = 0;
    for (;;) {
        if (const HttpError error = ReadLine(line); error != HttpError::None)
            return error;
        if (line.empty())
            break;
        if (++fields > 200)
            return HttpError::Malformed;
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return HttpError::Malformed;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        head.headers[name] = Trim(line.substr(colon + 1));
    }
    if (const auto encoding = head.Header("transfer-encoding"); encoding && encoding->find("chunked") != std::string::npos) {
        m_chunked = true;
        m_remaining = 0;
    } else if (const auto length = head.Header("content-length")) {
        std::uint64_t value = 0;
        if (!ParseUnsigned(*length, 10, value))
            return HttpError::Malformed;
        m_remaining = value;
        m_done = value == 0;
    }
    return HttpError::None;
}

HttpError HttpGet::ReadBody(char* data, std::size_t size, std::size_t& received)
{
    received = 0;
    if (m_done || size == 0)
        return HttpError::None;
    if (!m_chunked && m_remaining && *m_remaining > m_bodyLimit - m_bodyRead)
        return HttpError::TooLarge;
    if (m_chunked && *m_remaining == 0) {
        std::string line;
        if (const HttpError error = ReadLine(line); error != HttpError::None)
            return error == HttpError::Malformed ? HttpError::Receive : error;
        if (line.empty()) // the CRLF that ends the previous chunk
            if (const HttpError error = ReadLine(line); error != HttpError::None)
                return error == HttpError::Malformed ? HttpError::Receive : error;
        std::uint64_t chunk = 0;
        if (!ParseUnsigned(Trim(line.substr(0, line.find(';'))), 16, chunk))
            return HttpError::Malformed;
        if (chunk == 0) {
            m_done = true;
            return HttpError::None;
        }
        if (chunk > m_bodyLimit - m_bodyRead)
            return HttpError::TooLarge;
        m_remaining = chunk;
    }
    while (m_buffer.empty()) {
        if (m_eof) {
            if (m_remaining && *m_remaining > 0)
                return HttpError::Receive; // ended before its announced length
            m_done = true;
            return HttpError::None;
        }
        if (const HttpError error = Fill(); error != HttpError::None)
            return error;
    }
    std::size_t take = std::min(size, m_buffer.size());
    if (m_remaining)
        take = static_cast<std::size_t>(std::min<std::uint64_t>(take, *m_remaining));
    if (take > m_bodyLimit - m_bodyRead)
        return HttpError::TooLarge;
    m_bodyRead += take;
    std::copy_n(m_buffer.data(), take, data);
    m_buffer.erase(0, take);
    received = take;
    if (m_remaining) {
        *m_remaining -= take;
        if (*m_remaining == 0 && !m_chunked)
            m_done = true;
    }
    return HttpError::None;
}

std::optional<std::uint64_t> HttpDateToFileTime(const std::string& text)
{
    static const char* const forms[] = { "%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT", "%a %b %e %H:%M:%S %Y" };
    for (const char* form : forms) {
        std::tm tm {};
        const char* end = ::strptime(text.c_str(), form, &tm);
        if (!end || *end != '\0')
            continue;
        const std::time_t seconds = ::timegm(&tm);
        if (seconds < -11644473600LL)
            return std::nullopt;
        return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
    }
    return std::nullopt;
}

} // namespace plat::net
