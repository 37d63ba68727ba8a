#pragma once
// Client bindings: string bindings, one connection per binding (made on first use, bound to the
// interface and the management interface), calls with a deadline and a cancel token.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "plat/net/Cancel.h"
#include "plat/net/Socket.h"
#include "plat/rpc/Ndr.h"
#include "plat/rpc/Uuid.h"

namespace plat::rpc {

struct StringBinding {
    std::string objectUuid;
    std::string protseq;
    std::string networkAddress;
    std::string endpoint;
};

// "uuid@protseq:address[endpoint]"; parts left empty are left out.
std::string ComposeStringBinding(const StringBinding& parts);
// nullopt when the text is not a string binding.
std::optional<StringBinding> ParseStringBinding(std::string_view text);

// The path of an ncalrpc endpoint: a socket in the platform root's "rpc" folder; empty when
// the name could leave that folder or is not a plain name.
std::string LocalEndpointPath(std::string_view endpoint);

// Cancels the call in progress on a thread, and every later call of that thread until
// ResetThreadCancel, with RPC_S_CALL_CANCELLED (as RpcCancelThread). The registry of calls is
// process-wide, so a call made by another module of the process is reached too.
void CancelThreadCalls(std::uint64_t threadId);
void ResetThreadCancel(std::uint64_t threadId);
std::uint64_t CurrentThreadId();

class Binding {
public:
    // Status 0 and a binding, or RPC_S_INVALID_STRING_BINDING, RPC_S_PROTSEQ_NOT_SUPPORTED (the
    // transports other than ncacn_ip_tcp and ncalrpc), RPC_S_INVALID_NET_ADDR, or 1706 for an
    // endpoint that is not a port (TCP) or a plain name (local).
    static std::int32_t FromString(std::string_view text, std::unique_ptr<Binding>& binding);
    ~Binding();

    void SetInterface(const SyntaxId& iface) { m_iface = iface; }
    // The deadline of every call (and of connecting); default 30 s.
    void SetTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // Calls in progress and later calls end with RPC_S_CALL_CANCELLED. Safe from any thread.
    void Cancel() noexcept;
    // Fragment size the client offers (tests use small ones).
    void SetMaxFrag(std::uint16_t size) { m_maxFrag = size; }

    // One call of the interface's procedure `d`; [out] values are written back into `values`.
    // Throws RpcError for a call that did not complete; returns the procedure's result. A reply
    // longer than the description allows for these values is refused as it arrives.
    std::int32_t Call(const ProcDesc& d, std::span<Value> values);
    // 0 when the server answers the management interface's is-listening call, else
    // RPC_S_NOT_LISTENING (RPC_S_CALL_CANCELLED when cancelled).
    std::int32_t IsServerListening();

    const StringBinding& Parts() const { return m_parts; }
    std::uint32_t LastCallId() const { return m_callId; }

private:
    explicit Binding(StringBinding parts) : m_parts(std::move(parts)) { }
    void Connect(const net::Deadline& deadline);
    void Drop();
    std::vector<std::uint8_t> Exchange(std::uint16_t context, std::uint16_t opnum, std::span<const std::uint8_t> stub,
                                       std::size_t maxReply);
    std::vector<std::uint8_t> ReadPdu(const net::Deadline& deadline, bool sent);
    class CallScope;

    StringBinding m_parts;
    std::optional<SyntaxId> m_iface;
    std::chrono::milliseconds m_timeout { 30000 };
    std::atomic<bool> m_cancelled { false };
    std::mutex m_callMutex;               // guards m_call
    net::CancelToken* m_call { nullptr }; // the token of the call in progress
    std::uint16_t m_maxFrag { 4280 };
    std::mutex m_mutex; // one call at a time on the connection
    net::Socket m_socket;
    bool m_ifaceAccepted { false };
    bool m_mgmtAccepted { false };
    std::uint16_t m_xmitFrag { 4280 };
    std::uint32_t m_callId { 0 };
};

} // namespace plat::rpc
