#include "plat/rpc/Binding.h"
#include "plat/Root.h"
#include "plat/rpc/Pdu.h"
#include "plat/rpc/Status.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <map>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include "plat/ProcessWide.h"

namespace plat::rpc {

namespace {

constexpr std::int32_t RPC_S_INVALID_ENDPOINT_FORMAT = 1706;
constexpr std::size_t MGMT_REPLY = 8; // status and boolean of the is-listening call

bool PlainName(std::string_view s)
{
    if (s.empty() || s.size() > 80 || s == "." || s == "..")
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

bool HostText(std::string_view s)
{
    // Names, dotted addresses, IPv6 addresses with an optional zone.
    if (s.size() > 253)
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' ||
               c == '%' || c == '_';
    });
}

// Calls in progress by thread: the tokens of the bindings they run on.
struct ThreadCalls {
    std::mutex mutex;
    std::map<std::uint64_t, std::pair<bool, std::vector<net::CancelToken*>>> threads; // cancelled, tokens
};

ThreadCalls& Calls() { return plat::ProcessWide<ThreadCalls>("plat::rpc::ThreadCalls"); }

} // namespace

std::uint64_t CurrentThreadId() { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

void CancelThreadCalls(std::uint64_t threadId)
{
    auto& calls = Calls();
    std::lock_guard lock(calls.mutex);
    auto& entry = calls.threads[threadId];
    entry.first = true;
    for (auto* token : entry.second)
        token->Cancel();
}

void ResetThreadCancel(std::uint64_t threadId)
{
    auto& calls = Calls();
    std::lock_guard lock(calls.mutex);
    auto it = calls.threads.find(threadId);
    if (it != calls.threads.end() && it->second.second.empty())
        calls.threads.erase(it);
    else if (it != calls.threads.end())
        it->second.first = false;
}

// Registers the binding's token for the calling thread while a call runs.
class Binding::CallScope {
public:
    explicit CallScope(net::CancelToken* token) : m_token(token), m_thread(CurrentThreadId())
    {
        auto& calls = Calls();
        std::lock_guard lock(calls.mutex);
        auto& entry = calls.threads[m_thread];
        if (entry.first)
            token->Cancel();
        entry.second.push_back(token);
    }
    ~CallScope()
    {
        auto& calls = Calls();
        std::lock_guard lock(calls.mutex);
        auto it = calls.threads.find(m_thread);
        if (it == calls.threads.end())
            return;
        auto& tokens = it->second.second;
        tokens.erase(std::find(tokens.begin(), tokens.end(), m_token));
        if (tokens.empty() && !it->second.first)
            calls.threads.erase(it);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    net::CancelToken* m_token;
    std::uint64_t m_thread;
};

std::string ComposeStringBinding(const StringBinding& p)
{
    std::string s;
    if (!p.objectUuid.empty())
        s += p.objectUuid + "@";
    s += p.protseq + ":" + p.networkAddress;
    if (!p.endpoint.empty())
        s += "[" + p.endpoint + "]";
    return s;
}

std::optional<StringBinding> ParseStringBinding(std::string_view text)
{
    StringBinding p;
    if (auto at = text.find('@'); at != std::string_view::npos) {
        p.objectUuid = text.substr(0, at);
        text.remove_prefix(at + 1);
    }
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    p.protseq = text.substr(0, colon);
    text.remove_prefix(colon + 1);
    if (auto open = text.find('['); open != std::string_view::npos) {
        if (text.back() != ']')
            return std::nullopt;
        p.endpoint = text.substr(open + 1, text.size() - open - 2);
        if (auto comma = p.endpoint.find(','); comma != std::string::npos)
            p.endpoint.resize(comma); // options are not used
        text = text.substr(0, open);
    }
    if (text.find(']') != std::string_view::npos)
        return std::nullopt;
    p.networkAddress = text;
    return p;
}

std::string LocalEndpointPath(std::string_view endpoint)
{
    if (!PlainName(endpoint))
        return {};
    auto path = (plat::PlatformDir("rpc") / std::string(endpoint)).string();
    if (path.size() >= sizeof(sockaddr_un {}.sun_path))
        return {};
    return path;
}

std::int32_t Binding::FromString(std::string_view text, std::unique_ptr<Binding>& binding)
{
    auto parts = ParseStringBinding(text);
    if (!parts)
        return RPC_S_INVALID_STRING_BINDING;
    if (parts->protseq == "ncacn_spx" || parts->protseq == "ncacn_nb_nb" || parts->protseq == "ncacn_nb_tcp" ||
        parts->protseq == "ncacn_nb_ipx" || (parts->protseq != "ncacn_ip_tcp" && parts->protseq != "ncalrpc"))
        return RPC_S_PROTSEQ_NOT_SUPPORTED;
    if (!HostText(parts->networkAddress))
        return RPC_S_INVALID_NET_ADDR;
    if (parts->protseq == "ncacn_ip_tcp") {
        const auto& e = parts->endpoint;
        if (e.empty() || e.size() > 5 || !std::all_of(e.begin(), e.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(e) < 1 || std::stoi(e) > 65535)
            return RPC_S_INVALID_ENDPOINT_FORMAT;
    } else if (!PlainName(parts->endpoint)) {
        return RPC_S_INVALID_ENDPOINT_FORMAT;
    }
    binding.reset(new Binding(std::move(*parts)));
    return RPC_S_OK;
}

Binding::~Binding() = default;

void Binding::Cancel() noexcept
{
    m_cancelled = true;
    std::lock_guard lock(m_callMutex);
    if (m_call)
        m_call->Cancel();
}

void Binding::Drop()
{
    m_socket.Close();
    m_ifaceAccepted = m_mgmtAccepted = false;
}

void Binding::Connect(const net::Deadline& deadline)
{
    if (m_call->Cancelled())
        throw RpcError(RPC_S_CALL_CANCELLED, "call cancelled");
    if (m_parts.protseq == "ncalrpc") {
        std::string path = LocalEndpointPath(m_parts.endpoint);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || path.empty()) {
            if (fd >= 0)
                ::close(fd);
            throw RpcError(RPC_S_SERVER_UNAVAILABLE, "local endpoint unavailable");
        }
        net::Socket s(fd);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw RpcError(RPC_S_SERVER_UNAVAILABLE, "local endpoint " + m_parts.endpoint + " unavailable");
        m_socket = std::move(s);
    } else {
        int error = 0;
        net::IoStatus status = net::IoStatus::Ok;
        std::string host = m_parts.networkAddress.empty() ? "127.0.0.1" : m_parts.networkAddress;
        auto s = net::ConnectTcp(host, static_cast<std::uint16_t>(std::stoi(m_parts.endpoint)), deadline, m_call,
                                 error, &status);
        if (!s.Valid()) {
            if (status == net::IoStatus::Cancelled)
                throw RpcError(RPC_S_CALL_CANCELLED, "call cancelled");
            throw RpcError(RPC_S_SERVER_UNAVAILABLE, "cannot connect to " + ComposeStringBinding(m_parts));
        }
        m_socket = std::move(s);
    }

    // One bind offers the interface (context 0) and the management interface (context 1).
    Bind bind;
    bind.maxXmit = bind.maxRecv = m_maxFrag;
    if (m_iface)
        bind.contexts.push_back({ 0, *m_iface, { NdrSyntax() } });
    bind.contexts.push_back({ 1, MgmtInterface(), { NdrSyntax() } });
    auto pdu = EncodeBind(bind, ++m_callId);
    if (m_socket.SendAll(pdu.data(), pdu.size(), deadline, m_call) != net::IoStatus::Ok) {
        Drop();
        throw RpcError(m_call->Cancelled() ? RPC_S_CALL_CANCELLED : RPC_S_SERVER_UNAVAILABLE, "bind not sent");
    }
    auto reply = ReadPdu(deadline, false);
    auto h = ParseHeader(reply);
    if (h->type == PduType::BindNak) {
        auto reason = DecodeBindNak(reply).value_or(0);
        Drop();
        throw RpcError(reason == 1 || reason == 2 ? RPC_S_SERVER_TOO_BUSY : RPC_S_SERVER_UNAVAILABLE, "bind refused");
    }
    auto ack = h->type == PduType::BindAck && h->callId == m_callId ? DecodeBindAck(reply) : std::nullopt;
    if (!ack || ack->results.size() != bind.contexts.size()) {
        Drop();
        throw RpcError(RPC_S_PROTOCOL_ERROR, "bind answered with a malformed PDU");
    }
    for (std::size_t i = 0; i < bind.contexts.size(); ++i) {
        bool accepted = ack->results[i].result == 0 && ack->results[i].transfer == NdrSyntax();
        (bind.contexts[i].contextId == 0 ? m_ifaceAccepted : m_mgmtAccepted) = accepted;
    }
    m_xmitFrag = std::max<std::uint16_t>(MIN_MAX_FRAG, std::min(m_maxFrag, ack->maxRecv));
}

std::vector<std::uint8_t> Binding::ReadPdu(const net::Deadline& deadline, bool sent)
{
    auto fail = [&](net::IoStatus st, const char* what) {
        Drop();
        if (st == net::IoStatus::Cancelled)
            throw RpcError(RPC_S_CALL_CANCELLED, "call cancelled");
        if (st == net::IoStatus::TimedOut)
            throw RpcError(RPC_S_CALL_CANCELLED, "no answer before the deadline");
        throw RpcError(sent ? RPC_S_CALL_FAILED : RPC_S_SERVER_UNAVAILABLE, what);
    };
    auto readExact = [&](std::uint8_t* p, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            std::size_t got = 0;
            auto st = m_socket.Receive(p + done, n - done, got, deadline, m_call);
            if (st != net::IoStatus::Ok)
                fail(st, "connection closed");
            done += got;
        }
    };
    std::vector<std::uint8_t> pdu(HEADER_SIZE);
    readExact(pdu.data(), HEADER_SIZE);
    auto h = ParseHeader(pdu);
    if (!h) {
        Drop();
        throw RpcError(RPC_S_PROTOCOL_ERROR, "malformed PDU header");
    }
    pdu.resize(h->fragLength);
    readExact(pdu.data() + HEADER_SIZE, pdu.size() - HEADER_SIZE);
    return pdu;
}

std::vector<std::uint8_t> Binding::Exchange(std::uint16_t context, std::uint16_t opnum, std::span<const std::uint8_t> stub,
                                            std::size_t maxReply)
{
    std::lock_guard lock(m_mutex);
    net::CancelToken token; // one per call, so a cancelled call leaves later ones alone
    {
        std::lock_guard callLock(m_callMutex);
        m_call = &token;
        if (m_cancelled)
            token.Cancel();
    }
    struct Clear {
        Binding& b;
        ~Clear()
        {
            std::lock_guard callLock(b.m_callMutex);
            b.m_call = nullptr;
        }
    } clear { *this };
    CallScope scope(&token);
    auto deadline = net::Deadline::After(m_timeout);
    if (!m_socket.Valid())
        Connect(deadline);
    if ((context == 0 && !m_ifaceAccepted) || (context == 1 && !m_mgmtAccepted))
        throw RpcError(RPC_S_UNKNOWN_IF, "interface not accepted by the server");
    std::uint32_t callId = ++m_callId;
    for (const auto& frag : FragmentRequest(context, opnum, stub, m_xmitFrag, callId)) {
        auto st = m_socket.SendAll(frag.data(), frag.size(), deadline, m_call);
        if (st != net::IoStatus::Ok) {
            Drop();
            throw RpcError(st == net::IoStatus::Cancelled ? RPC_S_CALL_CANCELLED : RPC_S_CALL_FAILED_DNE, "request not sent");
        }
    }
    std::vector<std::uint8_t> out;
    for (bool first = true;; first = false) {
        auto pdu = ReadPdu(deadline, true);
        auto h = ParseHeader(pdu);
        auto r = DecodeResponse(pdu);
        if (!r || h->callId != callId || (first != bool(h->flags & PFC_FIRST_FRAG) && h->type == PduType::Response)) {
            Drop();
            throw RpcError(RPC_S_PROTOCOL_ERROR, "unexpected PDU in reply");
        }
        if (h->type == PduType::Fault)
            throw RpcError(FaultToStatus(r->status), "server fault");
        // Senders may pad the stub up to eight bytes.
        if (out.size() + r->stub.size() > maxReply + 8) {
            Drop();
            throw RpcError(RPC_S_PROTOCOL_ERROR, "reply too large");
        }
        out.insert(out.end(), r->stub.begin(), r->stub.end());
        if (h->flags & PFC_LAST_FRAG)
            return out;
    }
}

std::int32_t Binding::Call(const ProcDesc& d, std::span<Value> values)
{
    auto stub = MarshalIn(d, values);
    auto reply = Exchange(0, d.opnum, stub, ReplySize(d, values));
    return UnmarshalOut(d, reply, values);
}

std::int32_t Binding::IsServerListening()
{
    try {
        auto reply = Exchange(1, MGMT_IS_SERVER_LISTENING, {}, MGMT_REPLY);
        // [out] error_status_t, then the boolean32 result.
        if (reply.size() >= 8 && reply[0] == 0 && reply[1] == 0 && reply[2] == 0 && reply[3] == 0 && reply[4] != 0)
            return RPC_S_OK;
        return RPC_S_NOT_LISTENING;
    } catch (const RpcError&) {
        return m_cancelled ? RPC_S_CALL_CANCELLED : RPC_S_NOT_LISTENING;
    }
}

} // namespace plat::rpc
