#pragma once
// TCP sockets whose every wait has a deadline and a cancel token, and host-name resolution with
// its failures given as the Windows Sockets error codes that callers map.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <sys/socket.h>
#include "plat/net/Cancel.h"

namespace plat::net {

// Windows Sockets error codes of resolution and connection failures.
inline constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAEPROCLIM = 10067;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSAEDISCON = 10101;
inline constexpr int WSAEPROVIDERFAILEDINIT = 10106;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;
inline constexpr int WSA_OTHER = 10004; // any failure without a closer code (WSAEINTR's value)

struct Address {
    sockaddr_storage storage {};
    socklen_t length { 0 };
    int Family() const { return storage.ss_family; }
    std::string Text() const; // numeric form, IPv6 with "%zone" when scoped
};

struct Resolution {
    int error { 0 };               // 0 or a Windows Sockets code
    std::vector<Address> addresses; // in the resolver's order
};

// Resolves `host` (a name, a dotted IPv4 address or an IPv6 address with an optional
// "%zone"), any family. `numericOnly` refuses names (WSAHOST_NOT_FOUND). The resolver's own
// wait is the system's; it is not covered by a deadline.
Resolution Resolve(std::string_view host, bool numericOnly, int family = AF_UNSPEC);
// The same, ending at the deadline or when `cancel` is cancelled (WSAETIMEDOUT): a name is
// resolved by an asynchronous resolver (the hosts file, then DNS as resolv.conf gives it) whose
// sockets are polled beside the token; at the end the request is dropped, nothing runs on.
Resolution Resolve(std::string_view host, bool numericOnly, int family, const Deadline& deadline,
                   const CancelToken* cancel);
// InetPton: a numeric address of `family` (AF_INET: exactly four decimal parts; AF_INET6: the
// text forms of an IPv6 address, no zone) into `address` (4 or 16 bytes, network order). 1 when
// it is one, 0 when not (or no text), -1 with the last error WSAEAFNOSUPPORT for another family.
int InetPtonA(int family, const char* text, void* address);
int InetPtonW(int family, const wchar_t* text, void* address);

// getaddrinfo's EAI_* (with errno for EAI_SYSTEM) as a Windows Sockets code.
int ResolveErrorToWsa(int eai, int savedErrno);
// errno of a socket call as a Windows Sockets code.
int ErrnoToWsa(int error);

enum class IoStatus { Ok, Closed, TimedOut, Cancelled, Failed };

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) { }
    ~Socket();
    Socket(Socket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket& operator=(Socket&& other) noexcept;

    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // Gives up the descriptor (the caller closes it); -1 when there is none.
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Close();

    // getpeername: the address of the connected peer; false when there is none.
    bool PeerAddress(Address& address) const;
    // Waits until the socket is readable (or writable); TimedOut, Cancelled or Ok.
    IoStatus WaitReadable(const Deadline& deadline, const CancelToken* cancel) const;
    IoStatus WaitWritable(const Deadline& deadline, const CancelToken* cancel) const;
    // Sends all bytes.
    IoStatus SendAll(const void* data, std::size_t size, const Deadline& deadline, const CancelToken* cancel);
    // Receives up to `size` bytes into `data`; `received` 0 with Closed at the end of the stream.
    IoStatus Receive(void* data, std::size_t size, std::size_t& received, const Deadline& deadline,
                     const CancelToken* cancel);

private:
    int m_fd { -1 };
};

// Connects a TCP socket to `host`:`port`, trying each resolved address in turn; the
// resolution too ends at the deadline or cancel. `error` gets a Windows Sockets code on
// failure (the resolution's, WSAETIMEDOUT, or the connection's).
Socket ConnectTcp(std::string_view host, std::uint16_t port, const Deadline& deadline,
                  const CancelToken* cancel, int& error, IoStatus* status = nullptr);

// A listening TCP socket on a numeric address (tests and stand-ins); port 0 picks one.
Socket ListenTcp(std::string_view address, std::uint16_t port, int& error);
std::uint16_t LocalPort(const Socket& socket);

} // namespace plat::net
