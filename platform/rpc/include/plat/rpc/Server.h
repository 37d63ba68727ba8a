#pragma once
// A small DCE/RPC server over the same PDUs and NDR: one listening endpoint (TCP on loopback or
// an ncalrpc socket in the platform root), one thread per connection, the management
// interface's is-listening call answered by itself. Used by stand-ins and tests.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>
#include "plat/net/Cancel.h"
#include "plat/net/Socket.h"
#include "plat/rpc/Ndr.h"
#include "plat/rpc/Uuid.h"

namespace plat::rpc {

// Thrown by a procedure to answer with a fault PDU of this status.
struct ServerFault {
    std::uint32_t status;
};

class Server {
public:
    // Answers one call of `opnum` with the values described by `procs` (indexed by opnum);
    // throws ServerFault to fault.
    using Procedure = std::function<std::int32_t(std::uint16_t opnum, std::vector<Value>& values)>;

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void SetInterface(const SyntaxId& iface, std::span<const ProcDesc> procs, Procedure procedure);
    // Largest fragment the server accepts and sends (negotiated down with the client's).
    void SetMaxFrag(std::uint16_t size) { m_maxFrag = size; }
    // Sees every PDU received (true) and sent (false), e.g. to write a capture; set before Start.
    void SetTap(std::function<void(bool received, std::span<const std::uint8_t> pdu)> tap) { m_tap = std::move(tap); }
    // Silence: connections are accepted and read, and nothing is ever answered.
    void SetSilent(bool silent) { m_silent = silent; }

    // Listens on 127.0.0.1 (or ::1) and `port` (0 picks one); false when that fails.
    bool ListenTcp(const std::string& address, std::uint16_t port);
    // Listens on the ncalrpc endpoint `name`.
    bool ListenLocal(const std::string& name);
    std::uint16_t Port() const { return m_port; }
    // Starts the accepting thread.
    void Start();
    // Ends every connection and joins every thread.
    void Stop();

private:
    void AcceptLoop();
    void Serve(net::Socket socket);
    bool Send(net::Socket& socket, const std::vector<std::uint8_t>& pdu);
    bool Handle(net::Socket& socket, std::vector<std::uint8_t>& stub, std::uint16_t context, std::uint16_t opnum,
                std::uint32_t callId, std::uint16_t xmit);

    SyntaxId m_iface;
    std::vector<ProcDesc> m_procs;
    Procedure m_procedure;
    std::uint16_t m_maxFrag { 4280 };
    std::atomic<bool> m_silent { false };
    net::Socket m_listener;
    std::string m_localPath;
    std::uint16_t m_port { 0 };
    net::CancelToken m_stop;
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::list<std::thread> m_threads;
    std::function<void(bool, std::span<const std::uint8_t>)> m_tap;
    std::mutex m_tapMutex;
};

} // namespace plat::rpc
