#pragma once
// A controller that misbehaves on purpose, for the client's time-outs and bounds: it listens on
// loopback and plays one fault of the RPC protocol on every connection.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

enum class Hostility {
    Unaccepted,       // the accept queue is full: connects are never answered
    Silent,           // accepts and reads, never answers
    CloseAfterBind,   // reads the bind and closes the connection
    DripBind,         // sends a valid bind acknowledgement one byte every 200 ms
    SilentAfterBind,  // acknowledges the bind, never answers a request
    EndlessFragments, // acknowledges the bind, answers each request with first fragments only
};

class HostileController {
public:
    HostileController(Hostility mode, const std::string& address = "127.0.0.1");
    ~HostileController();
    HostileController(const HostileController&) = delete;
    HostileController& operator=(const HostileController&) = delete;

    bool Listening() const { return m_listen >= 0; }
    std::uint16_t Port() const { return m_port; }
    // Stub bytes sent in response fragments so far.
    std::uint64_t FragmentBytes() const { return m_fragmentBytes.load(); }

private:
    void Accept();
    void Serve(int fd);

    Hostility m_mode;
    int m_listen { -1 };
    std::uint16_t m_port { 0 };
    std::vector<int> m_fillers; // connections that fill the accept queue
    std::atomic<bool> m_stop { false };
    std::atomic<std::uint64_t> m_fragmentBytes { 0 };
    std::mutex m_mutex;
    std::vector<int> m_clients;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace standin
