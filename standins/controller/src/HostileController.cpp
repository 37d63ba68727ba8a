/*
 * Plays an RPC server that misbehaves in one chosen way, so that a client's timeouts and limits
 * can be exercised. The constructor listens on a port the kernel picks; except in the Unaccepted
 * mode, it then starts an acceptor thread, which gives each connection a thread running Serve.
 * Serve goes through the stages of a normal exchange (bind, acknowledgement, request, response)
 * and departs from it at the point the mode names. The threads share m_stop and look at it between
 * short waits, which lets the destructor join them.
 */
#include "standin/HostileController.h"
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "plat/rpc/Pdu.h"
#include "plat/rpc/Uuid.h"

namespace standin {
namespace {

using namespace plat::rpc;

// True only once all n bytes have arrived; a closed peer, an error or a stop with bytes
// outstanding gives false. Waiting in slices of 50 ms lets the thread notice the stop flag while
// the peer is quiet.
bool ReadExact(int fd, std::uint8_t* p, std::size_t n, const std::atomic<bool>& stop)
{
    while (n > 0 && !stop) {
        pollfd pfd { fd, POLLIN, 0 };
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return n == 0;
}

// One whole PDU, or an empty vector when the peer went away.
std::vector<std::uint8_t> ReadPdu(int fd, const std::atomic<bool>& stop)
{
    std::vector<std::uint8_t> pdu(HEADER_SIZE);
    if (!ReadExact(fd, pdu.data(), HEADER_SIZE, stop))
        return {};
    auto h = ParseHeader(pdu);
    if (!h)
        return {};
    pdu.resize(h->fragLength);
    if (!ReadExact(fd, pdu.data() + HEADER_SIZE, pdu.size() - HEADER_SIZE, stop))
        return {};
    return pdu;
}

bool SendAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and end the
        // whole process. A send may also take only part of the bytes, hence the loop.
        ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        p += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Gives one result for each context the bind offers and repeats its call id. A bind that does not
// decode gets an acknowledgement without results.
std::vector<std::uint8_t> AckFor(const std::vector<std::uint8_t>& pdu)
{
    auto bind = DecodeBind(pdu);
    auto h = ParseHeader(pdu);
    BindAck ack;
    ack.secondaryAddress = "135";
    if (bind) {
        for (std::size_t i = 0; i < bind->contexts.size(); ++i)
            ack.results.push_back({ 0, 0, NdrSyntax() });
    }
    return EncodeBindAck(ack, h ? h->callId : 0);
}

} // namespace

HostileController::HostileController(Hostility mode, const std::string& address) : m_mode(mode)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free one; getsockname writes it back here for m_port
    // and the filler connects.
    sockaddr_in a {};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd, mode == Hostility::Unaccepted ? 0 : 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_listen = fd;
    m_port = ntohs(a.sin_port);
    if (mode == Hostility::Unaccepted) {
        // Nobody accepts: once the queue holds what the backlog allows, further connects get no
        // answer to their SYN.
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, since a blocking connect to the full queue would hold up the
            // constructor.
            int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            m_fillers.push_back(c);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    m_acceptor = std::thread([this] { Accept(); });
}

// The order matters: the acceptor is joined first because it adds to m_threads, and the listening
// socket closes once nothing polls it.
HostileController::~HostileController()
{
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (auto& t : m_threads)
        t.join();
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listen >= 0)
        ::close(m_listen);
}

void HostileController::Accept()
{
    while (!m_stop) {
        pollfd pfd { m_listen, POLLIN, 0 };
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

void HostileController::Serve(int fd)
{
    // Reads and discards what the peer sends, until it closes or the stop flag is set.
    auto idle = [&] {
        std::uint8_t sink[4096];
        while (!m_stop) {
            pollfd pfd { fd, POLLIN, 0 };
            if (::poll(&pfd, 1, 50) > 0 && ::recv(fd, sink, sizeof sink, 0) <= 0)
                return;
        }
    };
    if (m_mode == Hostility::Silent)
        return idle();
    auto bind = ReadPdu(fd, m_stop);
    if (bind.empty() || m_mode == Hostility::CloseAfterBind)
        return;
    auto ack = AckFor(bind);
    if (m_mode == Hostility::DripBind) {
        for (std::uint8_t byte : ack) {
            // Four waits of 50 ms put 200 ms before each byte, so an acknowledgement of 60 bytes
            // takes 12 seconds.
            for (int i = 0; i < 4 && !m_stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (m_stop || !SendAll(fd, &byte, 1))
                return;
        }
        return idle();
    }
    if (!SendAll(fd, ack.data(), ack.size()))
        return;
    if (m_mode == Hostility::SilentAfterBind)
        return idle();
    // Endless fragments: every request gets first fragments of the largest size, never a last.
    while (!m_stop) {
        auto request = ReadPdu(fd, m_stop);
        auto h = ParseHeader(request);
        if (!h)
            return;
        std::vector<std::uint8_t> stub(DEFAULT_MAX_FRAG - 24, 0xAB);
        bool first = true;
        // Left only by a stop or a failed send, so a connection never gets a second request read.
        while (!m_stop) {
            Response r;
            r.stub = stub;
            auto pdu = EncodeResponse(r, first ? PFC_FIRST_FRAG : 0, h->callId);
            first = false;
            if (!SendAll(fd, pdu.data(), pdu.size()))
                return;
            // Counts stub bytes without headers, and only for fragments sent whole.
            m_fragmentBytes += stub.size();
        }
    }
}

} // namespace standin
