/*
 * Downloads one file over HTTP from a printer address on the loopback interface and hands its body
 * to the caller as a C allocation. The host text is split and checked, resolved, and connected to
 * without blocking; the platform's HTTP client then sends the request on that socket. One
 * deadline, fixed before connecting, is shared by the connection and the transfer, and each stage
 * that fails maps to its own result code.
 */
#include "AccountingHttp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "plat/Text.h"
#include "plat/net/Http.h"

namespace standin {

namespace {

using Clock = plat::net::Clock;

struct Address {
    std::string host;
    std::string port;
};

// Splits at the colon before the port and accepts ports 1 to 65535. "[::1]:8080" has its bracket
// at index 4, which gives host "::1" and port "8080". On failure the output may be partly filled.
bool SplitHost(std::u16string_view text, Address& out)
{
    const std::string host = plat::Utf16ToUtf8(text);
    std::size_t colon;
    if (!host.empty() && host[0] == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos || close + 1 >= host.size() || host[close + 1] != ':')
            return false;
        out.host = host.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = host.find(':');
        // A second colon means an IPv6 address without brackets, where the port could not be told
        // from the address.
        if (colon == std::string::npos || host.find(':', colon + 1) != std::string::npos)
            return false;
        out.host = host.substr(0, colon);
    }
    out.port = host.substr(colon + 1);
    if (out.host.empty() || out.port.empty() || out.port.size() > 5)
        return false;
    // strtol would also take a sign or leading blanks, so only digits pass; the five-digit limit
    // above keeps the number in range.
    for (char c : out.port) {
        if (c < '0' || c > '9')
            return false;
    }
    const long port = std::strtol(out.port.c_str(), nullptr, 10);
    return port > 0 && port < 65536;
}

bool IsLoopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&in->sin6_addr);
    }
    return false;
}

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, since poll takes a negative time as waiting without limit.
    return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    // A signal restarts the wait with the time that is left, not the full time. True can also mean
    // an error on the socket, so the caller has to look at its state.
    for (;;) {
        pollfd p { fd, events, 0 };
        const int ready = ::poll(&p, 1, RemainingMs(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connected non-blocking socket to a loopback address, or -1.
int Connect(const Address& address, Clock::time_point deadline, bool& anyLoopback)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &list) != 0)
        return -1;
    int connected = -1;
    for (addrinfo* a = list; a && connected < 0; a = a->ai_next) {
        if (!IsLoopback(a->ai_addr))
            continue;
        // Set before the attempt, so the caller can tell a refused loopback printer from a host
        // with no loopback address.
        anyLoopback = true;
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            connected = fd;
            break;
        }
        // A pending connect makes the socket writable whether it succeeded or failed; SO_ERROR
        // tells which. A failed address is closed and the next one tried with the time that
        // remains.
        int error = 0;
        socklen_t length = sizeof(error);
        if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)
            && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            connected = fd;
            break;
        }
        ::close(fd);
    }
    ::freeaddrinfo(list);
    return connected;
}

} // namespace

bool IsPrinterAddress(std::u16string_view host)
{
    Address address;
    return SplitHost(host, address);
}

std::string AccountingPath(std::uint32_t dataFlags)
{
    // The first match wins: flags 0xC00 select the Configuration file.
    if (dataFlags & 0x400)
        return "/eip/accounting/Configuration";
    if (dataFlags & 0x800)
        return "/eip/accounting/Dialog";
    return "/servlet/ALDownloadFields";
}

std::int32_t FetchAccountingFile(std::u16string_view host, const std::string& path, std::uint32_t timeoutMs,
    BackchannelResult& result)
{
    Address address;
    if (!SplitHost(host, address))
        return kNoValidUrl;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool anyLoopback = false;
    const int fd = Connect(address, deadline, anyLoopback);
    if (fd < 0)
        return anyLoopback ? kNoConnection : kNoValidUrl;
    // The request goes through the platform's HTTP client on the connection made here.
    plat::net::HttpRequest request;
    request.connected = plat::net::Socket(fd);
    const std::string hostField = plat::Utf16ToUtf8(host);
    request.url = "http://" + hostField + path;
    request.headers = { "Host: " + hostField, "Connection: close", "User-Agent: qelkpx2bccom-standin", "Accept:" };
    request.bodyLimit = kMaxAnswerBytes;
    plat::net::HttpResponse response;
    const plat::net::HttpError error = plat::net::Perform(request, response, plat::net::Deadline(deadline), nullptr);
    if (error == plat::net::HttpError::Send)
        return kNotSent;
    if (error != plat::net::HttpError::None || response.head.status != 200)
        return kServerFailure;
    const std::string& body = response.body;
    // An empty body counts as success but leaves the caller's earlier buffer and length as they
    // were.
    if (body.empty())
        return kFileRead; // nothing read, nothing stored
    // The extra zero byte ends the text: a 5-byte body gets 6 bytes. The earlier buffer is freed,
    // so it must be null or come from malloc.
    auto* text = static_cast<char*>(std::calloc(body.size() + 1, 1));
    std::free(result.accountingConfiguration);
    result.accountingConfiguration = text; // null when out of memory: the length tells what came
    if (text)
        std::memcpy(text, body.data(), body.size());
    result.accountingConfigurationLength = static_cast<std::uint32_t>(body.size());
    return kFileRead;
}

} // namespace standin
