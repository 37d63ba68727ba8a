#include "plat/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>
#include <fcntl.h>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::net {

std::string Address::Text() const
{
    char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 2] = {};
    if (Family() == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (Family() == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        if (in6->sin6_scope_id != 0)
            return std::string(text) + "%" + std::to_string(in6->sin6_scope_id);
    }
    return text;
}

int ErrnoToWsa(int error)
{
    switch (error) {
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EADDRINUSE: return WSAEADDRINUSE;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ENOBUFS: return WSAENOBUFS;
    case ENOMEM: return WSA_NOT_ENOUGH_MEMORY;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSA_OTHER;
    }
}

int ResolveErrorToWsa(int eai, int savedErrno)
{
    switch (eai) {
    case 0: return 0;
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return WSANO_DATA;
#endif
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_MEMORY: return WSA_NOT_ENOUGH_MEMORY;
    case EAI_SYSTEM: return ErrnoToWsa(savedErrno);
    default: return WSA_OTHER;
    }
}

Resolution Resolve(std::string_view host, bool numericOnly, int family)
{
    Resolution resolution;
    addrinfo hints {};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* list = nullptr;
    const std::string text(host);
    errno = 0;
    const int eai = ::getaddrinfo(text.c_str(), nullptr, &hints, &list);
    if (eai != 0) {
        resolution.error = ResolveErrorToWsa(eai, errno);
        return resolution;
    }
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        resolution.addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    return resolution;
}

namespace {

Resolution FromList(addrinfo* list)
{
    Resolution resolution;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        resolution.addresses.push_back(address);
    }
    return resolution;
}

// One request of the asynchronous resolver; it must outlive the resolver's work on it.
struct Lookup {
    gaicb request {};
    addrinfo hints {};
    std::string name;
    ~Lookup()
    {
        if (request.ar_result)
            ::freeaddrinfo(request.ar_result);
    }
};

// Requests given up while the resolver was working on them: kept until it is done, then freed
// by a later resolution.
std::mutex g_abandonedLock;
std::vector<std::unique_ptr<Lookup>> g_abandoned;

void Abandon(std::unique_ptr<Lookup> lookup)
{
    std::lock_guard lock(g_abandonedLock);
    std::erase_if(g_abandoned, [](const auto& old) { return ::gai_error(&old->request) != EAI_INPROGRESS; });
    g_abandoned.push_back(std::move(lookup));
}

} // namespace

Resolution Resolve(std::string_view host, bool numericOnly, int family, const Deadline& deadline,
                   const CancelToken* cancel)
{
    if (numericOnly)
        return Resolve(host, true, family);
    auto lookup = std::make_unique<Lookup>();
    lookup->name = std::string(host);
    lookup->hints.ai_family = family;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->hints.ai_protocol = IPPROTO_TCP;
    lookup->request.ar_name = lookup->name.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[1] = { &lookup->request };
    Resolution resolution;
    errno = 0;
    if (const int eai = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); eai != 0) {
        resolution.error = ResolveErrorToWsa(eai, errno);
        return resolution;
    }
    for (;;) {
        errno = 0;
        const int eai = ::gai_error(&lookup->request);
        if (eai != EAI_INPROGRESS) {
            if (eai != 0) {
                resolution.error = ResolveErrorToWsa(eai, errno);
                return resolution;
            }
            return FromList(lookup->request.ar_result);
        }
        if ((cancel && cancel->Cancelled()) || deadline.Passed()) {
            if (::gai_cancel(&lookup->request) == EAI_NOTCANCELED)
                Abandon(std::move(lookup));
            resolution.error = WSAETIMEDOUT;
            return resolution;
        }
        // The resolver cannot wake this wait on a cancel: it is sliced instead.
        const int left = deadline.PollTimeout();
        const int slice = left < 0 ? 20 : std::min(left, 20);
        const timespec wait { 0, static_cast<long>(slice) * 1000000L };
        ::gai_suspend(list, 1, &wait);
    }
}

Socket::~Socket() { Close(); }

Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void Socket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

static IoStatus WaitFor(int fd, short events, const Deadline& deadline, const CancelToken* cancel)
{
    for (;;) {
        if (cancel && cancel->Cancelled())
            return IoStatus::Cancelled;
        pollfd fds[2] = { { fd, events, 0 }, { cancel ? cancel->Fd() : -1, POLLIN, 0 } };
        const int timeout = deadline.PollTimeout();
        const int ready = ::poll(fds, cancel ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return IoStatus::Failed;
        }
        if (cancel && cancel->Cancelled())
            return IoStatus::Cancelled;
        if (ready > 0 && fds[0].revents != 0)
            return IoStatus::Ok;
        if (ready == 0 && deadline.Passed())
            return IoStatus::TimedOut;
        if (timeout == 0)
            return IoStatus::TimedOut;
    }
}

IoStatus Socket::WaitReadable(const Deadline& deadline, const CancelToken* cancel) const
{
    return WaitFor(m_fd, POLLIN, deadline, cancel);
}

IoStatus Socket::WaitWritable(const Deadline& deadline, const CancelToken* cancel) const
{
    return WaitFor(m_fd, POLLOUT, deadline, cancel);
}

IoStatus Socket::SendAll(const void* data, std::size_t size, const Deadline& deadline, const CancelToken* cancel)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(m_fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            const IoStatus status = WaitWritable(deadline, cancel);
            if (status != IoStatus::Ok)
                return status;
            continue;
        }
        return IoStatus::Failed;
    }
    return IoStatus::Ok;
}

IoStatus Socket::Receive(void* data, std::size_t size, std::size_t& received, const Deadline& deadline,
                         const CancelToken* cancel)
{
    received = 0;
    for (;;) {
        const IoStatus status = WaitReadable(deadline, cancel);
        if (status != IoStatus::Ok)
            return status;
        const ssize_t got = ::recv(m_fd, data, size, MSG_DONTWAIT);
        if (got > 0) {
            received = static_cast<std::size_t>(got);
            return IoStatus::Ok;
        }
        if (got == 0)
            return IoStatus::Closed;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            continue;
        return IoStatus::Failed;
    }
}

Socket ConnectTcp(std::string_view host, std::uint16_t port, const Deadline& deadline, const CancelToken* cancel,
                  int& error, IoStatus* statusOut)
{
    IoStatus lastStatus = IoStatus::Failed;
    const Resolution resolution = Resolve(host, false, AF_UNSPEC, deadline, cancel);
    if (resolution.error != 0 || resolution.addresses.empty()) {
        error = resolution.error != 0 ? resolution.error : WSANO_DATA;
        if (statusOut)
            *statusOut = resolution.error != WSAETIMEDOUT ? IoStatus::Failed
                : cancel && cancel->Cancelled()          ? IoStatus::Cancelled
                                                         : IoStatus::TimedOut;
        return {};
    }
    error = WSA_OTHER;
    for (Address address : resolution.addresses) {
        if (address.Family() == AF_INET)
            reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port = htons(port);
        else if (address.Family() == AF_INET6)
            reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port = htons(port);
        else
            continue;
        Socket socket(::socket(address.Family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
        if (!socket.Valid()) {
            error = ErrnoToWsa(errno);
            continue;
        }
        if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
            error = 0;
            if (statusOut)
                *statusOut = IoStatus::Ok;
            return socket;
        }
        if (errno != EINPROGRESS) {
            error = ErrnoToWsa(errno);
            continue;
        }
        lastStatus = socket.WaitWritable(deadline, cancel);
        if (lastStatus == IoStatus::Ok) {
            int soError = 0;
            socklen_t length = sizeof soError;
            ::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &soError, &length);
            if (soError == 0) {
                error = 0;
                if (statusOut)
                    *statusOut = IoStatus::Ok;
                return socket;
            }
            error = ErrnoToWsa(soError);
            lastStatus = IoStatus::Failed;
            continue;
        }
        error = lastStatus == IoStatus::TimedOut ? WSAETIMEDOUT : WSA_OTHER;
        break; // a deadline or a cancellation ends every further attempt
    }
    if (statusOut)
        *statusOut = lastStatus;
    return {};
}

Socket ListenTcp(std::string_view address, std::uint16_t port, int& error)
{
    const Resolution resolution = Resolve(address, true);
    if (resolution.error != 0 || resolution.addresses.empty()) {
        error = resolution.error ? resolution.error : WSANO_DATA;
        return {};
    }
    Address bindTo = resolution.addresses.front();
    if (bindTo.Family() == AF_INET)
        reinterpret_cast<sockaddr_in*>(&bindTo.storage)->sin_port = htons(port);
    else
        reinterpret_cast<sockaddr_in6*>(&bindTo.storage)->sin6_port = htons(port);
    Socket socket(::socket(bindTo.Family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!socket.Valid()) {
        error = ErrnoToWsa(errno);
        return {};
    }
    const int one = 1;
    ::setsockopt(socket.Fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&bindTo.storage), bindTo.length) != 0
        || ::listen(socket.Fd(), 64) != 0) {
        error = ErrnoToWsa(errno);
        return {};
    }
    error = 0;
    return socket;
}

std::uint16_t LocalPort(const Socket& socket)
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (::getsockname(socket.Fd(), reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return 0;
    if (storage.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
}

unsigned InterfaceIndex(std::string_view name)
{
    if (name.empty() || name.size() >= IF_NAMESIZE)
        return 0;
    return ::if_nametoindex(std::string(name).c_str());
}

} // namespace plat::net
