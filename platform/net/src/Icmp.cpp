/*
 * Sends one ICMP or ICMPv6 echo request and waits for the matching answer. A ping (datagram)
 * socket is tried first and a raw one second, and that choice decides how received packets are
 * parsed and filtered later. The packet is built, checksummed for IPv4 and sent, then a receive
 * loop drops whatever doesn't match until a reply, the deadline or a cancellation ends it.
 * Concurrent calls share nothing but an atomic sequence counter.
 */
#include "plat/net/Icmp.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace plat::net {
namespace {

// Atomic, so that concurrent calls draw different numbers; it wraps from 65535 to 0.
std::atomic<std::uint16_t> g_sequence { 1 };

// Ones' complement sum over big-endian 16-bit words. The checksum field must still be zero when
// this runs. For the header 08 00 00 00 00 01 00 01 the sum is 0x0802 and the result 0xf7fd.
std::uint16_t Checksum(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (size % 2)
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    // One fold can carry again, hence the loop: 0x1ffff gives 0x10000, then 0x0001.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

struct EchoSocket {
    Socket socket;
    bool raw { false };
};

EchoSocket OpenEchoSocket(int family)
{
    const int protocol = family == AF_INET ? static_cast<int>(IPPROTO_ICMP) : static_cast<int>(IPPROTO_ICMPV6);
    EchoSocket echo;
    echo.socket = Socket(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol));
    if (!echo.socket.Valid()) {
        // A raw socket needs privileges, so it is the fallback. The flag is set even if this open
        // fails too; the caller tests Valid() first.
        echo.socket = Socket(::socket(family, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol));
        echo.raw = true;
    }
    return echo;
}

} // namespace

EchoResult IcmpEcho(const Address& target, std::span<const std::uint8_t> payload, const EchoOptions& options,
                    const CancelToken* cancel)
{
    const bool v4 = target.Family() == AF_INET;
    if (!v4 && target.Family() != AF_INET6)
        return EchoResult::CannotSend;
    EchoSocket echo = OpenEchoSocket(target.Family());
    if (!echo.socket.Valid())
        return EchoResult::CannotSend;
    if (!v4 && options.hopLimit > 0)
        ::setsockopt(echo.socket.Fd(), IPPROTO_IPV6, IPV6_UNICAST_HOPS, &options.hopLimit, sizeof options.hopLimit);
    if (!v4 && echo.raw) {
        // Only echo replies; the kernel computes the ICMPv6 checksum of raw sockets.
        icmp6_filter filter;
        ICMP6_FILTER_SETBLOCKALL(&filter);
        ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
        ::setsockopt(echo.socket.Fd(), IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
    }

    const std::uint16_t identifier = static_cast<std::uint16_t>(::getpid() ^ reinterpret_cast<std::uintptr_t>(&echo));
    const std::uint16_t sequence = g_sequence.fetch_add(1);
    // Zero-filled: the code byte and the checksum field rely on it.
    std::vector<std::uint8_t> packet(8 + payload.size());
    packet[0] = v4 ? ICMP_ECHO : ICMP6_ECHO_REQUEST;
    packet[4] = static_cast<std::uint8_t>(identifier >> 8);
    packet[5] = static_cast<std::uint8_t>(identifier);
    packet[6] = static_cast<std::uint8_t>(sequence >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence);
    std::memcpy(packet.data() + 8, payload.data(), payload.size());
    if (v4) {
        const std::uint16_t sum = Checksum(packet.data(), packet.size());
        packet[2] = static_cast<std::uint8_t>(sum >> 8);
        packet[3] = static_cast<std::uint8_t>(sum);
    }
    // These three errors mean that an echo can't be sent from here at all; others, such as an
    // unreachable network, count as a missing reply.
    if (::sendto(echo.socket.Fd(), packet.data(), packet.size(), 0,
                 reinterpret_cast<const sockaddr*>(&target.storage), target.length) < 0)
        return errno == EPERM || errno == EACCES || errno == EAFNOSUPPORT ? EchoResult::CannotSend
                                                                          : EchoResult::NoReply;

    // One deadline for the whole loop, so that unrelated packets don't prolong the wait.
    const Deadline deadline = Deadline::After(std::chrono::milliseconds(options.timeoutMs));
    std::vector<std::uint8_t> reply(1500);
    for (;;) {
        const IoStatus status = echo.socket.WaitReadable(deadline, cancel);
        if (status != IoStatus::Ok)
            return EchoResult::NoReply;
        const ssize_t got = ::recv(echo.socket.Fd(), reply.data(), reply.size(), MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return EchoResult::NoReply;
        }
        // Raw IPv4 sockets deliver the IP header as well. Its low nibble gives the length in
        // 32-bit words: 0x45 means 5 * 4 = 20 bytes to skip.
        std::size_t offset = 0;
        if (v4 && echo.raw) {
            if (got < 20)
                continue;
            offset = static_cast<std::size_t>(reply[0] & 0x0f) * 4;
        }
        const std::size_t size = static_cast<std::size_t>(got);
        if (size < offset + 8)
            continue;
        const std::uint8_t* icmp = reply.data() + offset;
        if (icmp[0] != (v4 ? ICMP_ECHOREPLY : ICMP6_ECHO_REPLY))
            continue;
        // Ping sockets rewrite the identifier; only raw sockets see other processes' replies.
        if (echo.raw && (icmp[4] != packet[4] || icmp[5] != packet[5]))
            continue;
        if (icmp[6] != packet[6] || icmp[7] != packet[7])
            continue;
        // The payload must come back unchanged: 40 bytes received less 20 and 8 of headers leave
        // 12 to compare.
        if (size - offset - 8 != payload.size()
            || std::memcmp(icmp + 8, payload.data(), payload.size()) != 0)
            continue;
        return EchoResult::Reply;
    }
}

} // namespace plat::net
