#include "plat/rpc/Server.h"
#include "plat/rpc/Binding.h"
#include "plat/rpc/Pdu.h"
#include "plat/rpc/Status.h"
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat::rpc {

namespace {
constexpr std::size_t MAX_REQUEST = 16u << 20;

bool ReadPdu(net::Socket& s, const net::CancelToken& stop, std::vector<std::uint8_t>& pdu)
{
    auto readExact = [&](std::uint8_t* p, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            std::size_t got = 0;
            if (s.Receive(p + done, n - done, got, net::Deadline::Never(), &stop) != net::IoStatus::Ok)
                return false;
            done += got;
        }
        return true;
    };
    pdu.resize(HEADER_SIZE);
    if (!readExact(pdu.data(), HEADER_SIZE))
        return false;
    auto h = ParseHeader(pdu);
    if (!h)
        return false;
    pdu.resize(h->fragLength);
    return readExact(pdu.data() + HEADER_SIZE, pdu.size() - HEADER_SIZE);
}
} // namespace

Server::Server() = default;

Server::~Server() { Stop(); }

void Server::SetInterface(const SyntaxId& iface, std::span<const ProcDesc> procs, Procedure procedure)
{
    m_iface = iface;
    m_procs.assign(procs.begin(), procs.end());
    m_procedure = std::move(procedure);
}

bool Server::ListenTcp(const std::string& address, std::uint16_t port)
{
    int error = 0;
    m_listener = net::ListenTcp(address, port, error);
    if (!m_listener.Valid())
        return false;
    m_port = net::LocalPort(m_listener);
    return true;
}

bool Server::ListenLocal(const std::string& name)
{
    std::string path = LocalEndpointPath(name);
    if (path.empty())
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    net::Socket s(fd);
    ::unlink(path.c_str());
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0)
        return false;
    m_localPath = path;
    m_listener = std::move(s);
    return true;
}

void Server::Start()
{
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

void Server::Stop()
{
    m_stop.Cancel();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::list<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (auto& t : threads)
        t.join();
    m_listener.Close();
    if (!m_localPath.empty())
        ::unlink(m_localPath.c_str());
    m_localPath.clear();
}

bool Server::Send(net::Socket& socket, const std::vector<std::uint8_t>& pdu)
{
    if (m_tap) {
        std::lock_guard lock(m_tapMutex);
        m_tap(false, pdu);
    }
    return socket.SendAll(pdu.data(), pdu.size(), net::Deadline::After(std::chrono::seconds(10)), &m_stop) == net::IoStatus::Ok;
}

void Server::AcceptLoop()
{
    while (m_listener.WaitReadable(net::Deadline::Never(), &m_stop) == net::IoStatus::Ok) {
        int fd = ::accept4(m_listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back([this, s = net::Socket(fd)]() mutable { Serve(std::move(s)); });
    }
}

void Server::Serve(net::Socket socket)
{
    std::vector<std::uint8_t> pdu;
    std::uint16_t xmit = m_maxFrag;
    std::vector<std::pair<std::uint16_t, bool>> contexts; // accepted context id, is management
    std::vector<std::uint8_t> stub; // request being reassembled
    std::uint32_t stubCall = 0;
    while (ReadPdu(socket, m_stop, pdu)) {
        if (m_tap) {
            std::lock_guard lock(m_tapMutex);
            m_tap(true, pdu);
        }
        if (m_silent)
            continue;
        auto h = ParseHeader(pdu);
        if (h->type == PduType::Bind) {
            auto bind = DecodeBind(pdu);
            if (!bind) {
                auto nak = EncodeBindNak(0, h->callId);
                Send(socket, nak);
                return;
            }
            BindAck ack;
            xmit = std::max<std::uint16_t>(MIN_MAX_FRAG, std::min(m_maxFrag, bind->maxRecv));
            ack.maxXmit = ack.maxRecv = xmit;
            ack.assocGroup = 0x1234;
            ack.secondaryAddress = m_port ? std::to_string(m_port) : m_localPath;
            for (const auto& c : bind->contexts) {
                bool ndr = std::find(c.transfers.begin(), c.transfers.end(), NdrSyntax()) != c.transfers.end();
                bool mgmt = c.abstract == MgmtInterface();
                BindResult r { 0, 0, NdrSyntax() };
                if (!ndr)
                    r = { 2, 2, SyntaxId {} };
                else if (!(c.abstract == m_iface) && !mgmt)
                    r = { 2, 1, SyntaxId {} };
                else
                    contexts.emplace_back(c.contextId, mgmt);
                ack.results.push_back(r);
            }
            auto out = EncodeBindAck(ack, h->callId);
            if (!Send(socket, out))
                return;
            continue;
        }
        if (h->type != PduType::Request)
            return; // anything else ends the association
        auto req = DecodeRequest(pdu);
        if (!req)
            return;
        if (h->flags & PFC_FIRST_FRAG) {
            stub.clear();
            stubCall = h->callId;
        } else if (h->callId != stubCall) {
            return;
        }
        if (stub.size() + req->stub.size() > MAX_REQUEST)
            return;
        stub.insert(stub.end(), req->stub.begin(), req->stub.end());
        if (!(h->flags & PFC_LAST_FRAG))
            continue;
        auto ctx = std::find_if(contexts.begin(), contexts.end(), [&](const auto& c) { return c.first == req->contextId; });
        if (ctx == contexts.end() || (ctx->second && req->opnum != MGMT_IS_SERVER_LISTENING)) {
            auto f = EncodeFault(ctx == contexts.end() ? NCA_S_UNK_IF : NCA_S_OP_RNG_ERROR, req->contextId, h->callId);
            Send(socket, f);
            continue;
        }
        bool mgmt = ctx->second;
        if (mgmt) {
            std::vector<std::uint8_t> reply { 0, 0, 0, 0, 1, 0, 0, 0 };
            for (auto& f : FragmentResponse(req->contextId, reply, xmit, h->callId))
                Send(socket, f);
            continue;
        }
        if (!Handle(socket, stub, req->contextId, req->opnum, h->callId, xmit))
            return;
    }
}

bool Server::Handle(net::Socket& socket, std::vector<std::uint8_t>& stub, std::uint16_t context, std::uint16_t opnum,
                    std::uint32_t callId, std::uint16_t xmit)
{
    std::vector<std::uint8_t> out;
    std::uint32_t fault = 0;
    if (opnum >= m_procs.size() || !m_procs[opnum].valid) {
        fault = NCA_S_OP_RNG_ERROR;
    } else {
        std::vector<Value> values;
        if (!UnmarshalIn(m_procs[opnum], stub, values)) {
            fault = NCA_S_FAULT_NDR;
        } else {
            try {
                std::int32_t result = m_procedure(opnum, values);
                out = MarshalOut(m_procs[opnum], values, result);
            } catch (const ServerFault& f) {
                fault = f.status;
            }
        }
    }
    if (m_silent)
        return true;
    if (fault) {
        auto f = EncodeFault(fault, context, callId);
        return Send(socket, f);
    }
    for (auto& f : FragmentResponse(context, out, xmit, callId))
        if (!Send(socket, f))
            return false;
    return true;
}

} // namespace plat::rpc
