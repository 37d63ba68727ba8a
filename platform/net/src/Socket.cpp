/*
 * Resolves host names, opens TCP connections and listeners, and moves bytes over them. ConnectTcp
 * resolves through c-ares under the caller's deadline and then tries the addresses in order, while
 * ListenTcp takes a numeric address and binds the first result. Connecting, sending and receiving
 * share one poll loop, WaitFor, which watches the socket and the cancel token together. Failures
 * from errno, getaddrinfo and c-ares are each translated to Windows Sockets codes before they
 * reach the caller.
 */
#include "plat/net/Socket.h"
#include "plat/KeepLoaded.h"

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
#include <vector>
#include <ares.h>

namespace plat::net {

std::string Address::Text() const
{
    // Zero-filled, so a family other than IPv4 or IPv6 gives an empty string.
    char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 2] = {};
    if (Family() == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (Family() == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        // A scope is appended as its number, not as an interface name: fe80::1 with scope 2
        // becomes "fe80::1%2".
        if (in6->sin6_scope_id != 0)
            return std::string(text) + "%" + std::to_string(in6->sin6_scope_id);
    }
    return text;
}

// Errors without a case of their own become WSA_OTHER, so a caller can't tell those apart.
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

// savedErrno counts for EAI_SYSTEM alone, where getaddrinfo leaves the real reason in errno. It
// has to be captured before another call can overwrite it.
int ResolveErrorToWsa(int eai, int savedErrno)
{
    switch (eai) {
    case 0: return 0;
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
    // Not every C library defines this code and the next one, hence the guards.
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

// Blocking form without deadline or cancellation. With numericOnly set, getaddrinfo parses the
// text and asks no name server, so the call returns promptly.
Resolution Resolve(std::string_view host, bool numericOnly, int family)
{
    Resolution resolution;
    addrinfo hints {};
    hints.ai_family = family;
    // Without a socket type getaddrinfo would list an address once for each type it supports.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* list = nullptr;
    // A string_view need not end in a zero byte, which getaddrinfo requires.
    const std::string text(host);
    errno = 0;
    const int eai = ::getaddrinfo(text.c_str(), nullptr, &hints, &list);
    if (eai != 0) {
        resolution.error = ResolveErrorToWsa(eai, errno);
        return resolution;
    }
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        // Guards the copy below, whose target is a sockaddr_storage.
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

// Carries the answer from the c-ares callback back to Resolve. It lives on Resolve's stack, so it
// must outlast the channel: destroying the channel still calls the callback.
struct Lookup {
    bool done { false };
    int status { ARES_ENOTFOUND };
    Resolution resolution;
};

// Runs inside a c-ares call on the resolving thread, possibly before ares_getaddrinfo has
// returned. The result belongs to the callback, so the addresses are copied out and the list is
// freed here.
void OnAddresses(void* user, int status, int, ares_addrinfo* result)
{
    auto& lookup = *static_cast<Lookup*>(user);
    lookup.done = true;
    lookup.status = status;
    if (status == ARES_SUCCESS && result) {
        for (ares_addrinfo_node* node = result->nodes; node; node = node->ai_next) {
            if (!node->ai_addr || node->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            Address address;
            std::memcpy(&address.storage, node->ai_addr, node->ai_addrlen);
            address.length = node->ai_addrlen;
            lookup.resolution.addresses.push_back(address);
        }
    }
    if (result)
        ::ares_freeaddrinfo(result);
}

// A timeout, a refusal or a server failure may pass, so these become "try again"; statuses not
// listed are reported as unrecoverable.
int AresToWsa(int status)
{
    switch (status) {
    case ARES_ENOTFOUND: return WSAHOST_NOT_FOUND;
    case ARES_ENODATA: return WSANO_DATA;
    case ARES_ETIMEOUT:
    case ARES_ECONNREFUSED:
    case ARES_ESERVFAIL: return WSATRY_AGAIN;
    case ARES_ENOMEM: return WSA_NOT_ENOUGH_MEMORY;
    default: return WSANO_RECOVERY;
    }
}

// Pinned as soon as a module that uses it is loaded (programs that link the network code never
// go through the loader, which pins them for the libraries it loads).
[[maybe_unused]] const bool kAresKept = (plat::KeepProcessWideLibraries(), true);

// Initialises c-ares once per process; the static makes concurrent first calls wait for one
// another. A failure is remembered too and not retried.
bool AresReady()
{
    static const bool ready = ::ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS;
    return ready;
}

} // namespace

Resolution Resolve(std::string_view host, bool numericOnly, int family, const Deadline& deadline,
                   const CancelToken* cancel)
{
    // Literal addresses are settled here without opening a resolver channel. A host name fails
    // this step with WSAHOST_NOT_FOUND, which is the one error that leads on to c-ares; success or
    // another error is final.
    Resolution numeric = Resolve(host, true, family);
    if (numericOnly || numeric.error != WSAHOST_NOT_FOUND)
        return numeric;
    Resolution resolution;
    ares_channel channel = nullptr;
    if (!AresReady() || ::ares_init(&channel) != ARES_SUCCESS) {
        resolution.error = WSANO_RECOVERY;
        return resolution;
    }
    const std::string name(host);
    ares_addrinfo_hints hints {};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    Lookup lookup;
    ::ares_getaddrinfo(channel, name.c_str(), nullptr, &hints, OnAddresses, &lookup);
    // The callback may already have run, for instance for a name found in the hosts file, and then
    // the loop body is skipped.
    while (!lookup.done) {
        // Cancellation and deadline give the same error code; a caller that must tell them apart
        // asks the token, as ConnectTcp does.
        if ((cancel && cancel->Cancelled()) || deadline.Passed()) {
            ::ares_destroy(channel); // ends the request (its callback sees the destruction)
            resolution.error = WSAETIMEDOUT;
            return resolution;
        }
        ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
        // Asked anew on each pass, because c-ares opens and closes sockets while it works.
        const int mask = ::ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
        std::vector<pollfd> fds;
        for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
            short events = 0;
            if (ARES_GETSOCK_READABLE(mask, i))
                events |= POLLIN;
            if (ARES_GETSOCK_WRITABLE(mask, i))
                events |= POLLOUT;
            if (events)
                fds.push_back({ sockets[i], events, 0 });
        }
        // The cancel descriptor is added behind the resolver's own, and this count keeps it from
        // being handed to c-ares. When it wakes the poll, the check at the top of the loop ends
        // the lookup.
        const std::size_t resolverFds = fds.size();
        if (cancel)
            fds.push_back({ cancel->Fd(), POLLIN, 0 });
        timeval limit {};
        timeval* next = ::ares_timeout(channel, nullptr, &limit);
        // Negative means no limit. The shorter of both limits wins: 800 ms left and a resolver
        // timer of 300 ms give a wait of 300 ms, after which c-ares can resend or give up.
        int wait = deadline.PollTimeout();
        if (next) {
            const int resolverMs = static_cast<int>(next->tv_sec * 1000 + next->tv_usec / 1000);
            wait = wait < 0 ? resolverMs : std::min(wait, resolverMs);
        }
        const int ready = ::poll(fds.data(), fds.size(), wait);
        bool processed = false;
        for (std::size_t i = 0; ready > 0 && i < resolverFds; ++i) {
            if (!fds[i].revents)
                continue;
            // Errors and hang-ups are passed on as readable, so that c-ares reads the socket and
            // discovers the failure itself.
            const bool readable = fds[i].revents & (POLLIN | POLLERR | POLLHUP);
            const bool writable = fds[i].revents & POLLOUT;
            ::ares_process_fd(channel, readable ? fds[i].fd : ARES_SOCKET_BAD, writable ? fds[i].fd : ARES_SOCKET_BAD);
            processed = true;
        }
        if (!processed)
            ::ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD); // the resolver's own time-outs
    }
    ::ares_destroy(channel);
    if (lookup.status != ARES_SUCCESS) {
        resolution.error = AresToWsa(lookup.status);
        return resolution;
    }
    // Success without a usable address is turned into an error, so error 0 from this path comes
    // with at least one address.
    if (lookup.resolution.addresses.empty())
        lookup.resolution.error = WSANO_DATA;
    return lookup.resolution;
}

Socket::~Socket() { Close(); }

// Closes the descriptor held so far before taking over the other. The source is set to -1 so that
// its destructor doesn't close the moved descriptor, and the self-check keeps an object from
// closing its own.
Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool Socket::PeerAddress(Address& address) const
{
    address = Address {};
    // getpeername reads this as the buffer's capacity and overwrites it with the real length. On
    // failure the address is reset, so its length is 0.
    address.length = sizeof address.storage;
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&address.storage), &address.length) != 0) {
        address = Address {};
        return false;
    }
    return true;
}

void Socket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second Close harmless: the number may by then belong to another open file.
    m_fd = -1;
}

// Waits until the descriptor is ready, the deadline passes or the token is cancelled. Cancellation
// is tested before and after the poll, so it wins even when the socket became ready at the same
// moment.
static IoStatus WaitFor(int fd, short events, const Deadline& deadline, const CancelToken* cancel)
{
    for (;;) {
        if (cancel && cancel->Cancelled())
            return IoStatus::Cancelled;
        // Without a token the second entry is left out of the count; with one, its descriptor
        // wakes the poll at once.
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
        // Errors and hang-ups also count as ready. The caller's next recv, send or SO_ERROR query
        // then brings out the actual failure.
        if (ready > 0 && fds[0].revents != 0)
            return IoStatus::Ok;
        // If the poll ends before the deadline has passed, the loop goes round with the time that
        // is left.
        if (ready == 0 && deadline.Passed())
            return IoStatus::TimedOut;
        // With a zero timeout the socket has been polled once; ending here avoids a busy loop.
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

// Sends first and waits just when the socket can't take more. A partial send moves on: of 10 bytes
// with 6 accepted, the remaining 4 go out in the next pass. On failure the caller doesn't learn
// how many bytes had left. A size of 0 succeeds without touching the socket.
IoStatus Socket::SendAll(const void* data, std::size_t size, const Deadline& deadline, const CancelToken* cancel)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; MSG_DONTWAIT keeps
        // the deadline in force on blocking sockets too.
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

// Returns after the first bytes arrive, so fewer than size may come and callers loop for more.
// received is nonzero for Ok alone. size must be above 0, since a zero return from recv is read as
// the peer's close.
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
        // Readiness can prove false by the time of the read; the wait then resumes under the same
        // deadline.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            continue;
        return IoStatus::Failed;
    }
}

// One deadline covers the lookup and all attempts. On success error is 0 and the socket is
// non-blocking; otherwise the socket is invalid and error describes the last attempt that failed.
// statusOut may be null.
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
    // Taken by copy, because the port is written into it and the resolution is const.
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
        // A pending connect becomes writable whether it succeeded or failed; SO_ERROR tells which.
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
            // The wait itself returned Ok. Without this reset, a refusal by the last address would
            // report Ok together with an invalid socket.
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

// Accepts numeric addresses, not names. Port 0 lets the system choose a free port, which LocalPort
// reads back. The socket is blocking, unlike those of ConnectTcp.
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
    // Set before bind, where it takes effect: a restarted listener can bind although old
    // connections on the port are still in TIME_WAIT.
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

// Gives the port in host byte order, or 0 if the socket is invalid or its name can't be read.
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

} // namespace plat::net
