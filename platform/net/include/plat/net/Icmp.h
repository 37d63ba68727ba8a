#pragma once
// ICMP echo over IPv4 and IPv6: a ping socket where the system allows one to this user
// (net.ipv4.ping_group_range), else a raw socket (needs CAP_NET_RAW).
#include <cstdint>
#include <span>
#include "plat/net/Cancel.h"
#include "plat/net/Socket.h"

namespace plat::net {

enum class EchoResult { Reply, NoReply, CannotSend };

struct EchoOptions {
    int timeoutMs { 500 };
    int hopLimit { 0 }; // 0: the system's default
};

// Sends one echo request with `payload` to `target` and waits for its reply.
EchoResult IcmpEcho(const Address& target, std::span<const std::uint8_t> payload, const EchoOptions& options,
                    const CancelToken* cancel = nullptr);

} // namespace plat::net
