#include "plat/rpc/Pdu.h"
#include <algorithm>
#include <cstring>

namespace plat::rpc {

namespace {

class Out {
public:
    explicit Out(PduType type, std::uint8_t flags, std::uint32_t callId)
    {
        m_b = { 5, 0, static_cast<std::uint8_t>(type), flags, 0x10, 0, 0, 0, 0, 0, 0, 0 };
        U32(callId);
    }
    void U8(std::uint8_t v) { m_b.push_back(v); }
    void U16(std::uint16_t v) { U8(static_cast<std::uint8_t>(v)); U8(static_cast<std::uint8_t>(v >> 8)); }
    void U32(std::uint32_t v) { U16(static_cast<std::uint16_t>(v)); U16(static_cast<std::uint16_t>(v >> 16)); }
    void Bytes(std::span<const std::uint8_t> b) { m_b.insert(m_b.end(), b.begin(), b.end()); }
    void Syntax(const SyntaxId& s) { Bytes(s.uuid.bytes); U16(s.major); U16(s.minor); }
    void Align(std::size_t n) { while (m_b.size() % n) m_b.push_back(0); }
    std::vector<std::uint8_t> Finish()
    {
        auto len = static_cast<std::uint16_t>(m_b.size());
        m_b[8] = static_cast<std::uint8_t>(len);
        m_b[9] = static_cast<std::uint8_t>(len >> 8);
        return std::move(m_b);
    }

private:
    std::vector<std::uint8_t> m_b;
};

class In {
public:
    explicit In(std::span<const std::uint8_t> b) : m_b(b), m_pos(HEADER_SIZE) { }
    bool Ok() const { return m_ok; }
    std::size_t Pos() const { return m_pos; }
    bool Need(std::size_t n)
    {
        if (!m_ok || m_b.size() < m_pos || m_b.size() - m_pos < n)
            m_ok = false;
        return m_ok;
    }
    std::uint8_t U8() { return Need(1) ? m_b[m_pos++] : 0; }
    std::uint16_t U16() { std::uint16_t lo = U8(); return static_cast<std::uint16_t>(lo | (U8() << 8)); }
    std::uint32_t U32() { std::uint32_t lo = U16(); return lo | (static_cast<std::uint32_t>(U16()) << 16); }
    SyntaxId Syntax()
    {
        SyntaxId s;
        if (Need(16)) {
            std::memcpy(s.uuid.bytes.data(), m_b.data() + m_pos, 16);
            m_pos += 16;
        }
        s.major = U16();
        s.minor = U16();
        return s;
    }
    void Skip(std::size_t n) { if (Need(n)) m_pos += n; }
    void Align(std::size_t n) { Skip((n - m_pos % n) % n); }

private:
    std::span<const std::uint8_t> m_b;
    std::size_t m_pos;
    bool m_ok { true };
};

// The stub ends where the fragment ends, less any authentication trailer.
std::span<const std::uint8_t> StubOf(std::span<const std::uint8_t> pdu, std::size_t start)
{
    auto h = ParseHeader(pdu);
    if (!h || h->fragLength > pdu.size())
        return {};
    std::size_t end = h->fragLength;
    if (h->authLength) {
        std::size_t trailer = 8u + h->authLength;
        if (trailer > end - start)
            return {};
        end -= trailer;
    }
    return pdu.subspan(start, end - start);
}

} // namespace

std::optional<Header> ParseHeader(std::span<const std::uint8_t> b)
{
    if (b.size() < HEADER_SIZE || b[0] != 5 || b[1] != 0)
        return std::nullopt;
    if ((b[4] & 0xF0) != 0x10 || (b[4] & 0x0F) != 0 || b[5] != 0) // little-endian, ASCII, IEEE
        return std::nullopt;
    Header h;
    h.type = static_cast<PduType>(b[2]);
    h.flags = b[3];
    h.fragLength = static_cast<std::uint16_t>(b[8] | (b[9] << 8));
    h.authLength = static_cast<std::uint16_t>(b[10] | (b[11] << 8));
    h.callId = static_cast<std::uint32_t>(b[12] | (b[13] << 8) | (b[14] << 16)) | (static_cast<std::uint32_t>(b[15]) << 24);
    if (h.fragLength < HEADER_SIZE)
        return std::nullopt;
    return h;
}

std::vector<std::uint8_t> EncodeBind(const Bind& bind, std::uint32_t callId)
{
    Out o(PduType::Bind, PFC_FIRST_FRAG | PFC_LAST_FRAG, callId);
    o.U16(bind.maxXmit);
    o.U16(bind.maxRecv);
    o.U32(bind.assocGroup);
    o.U8(static_cast<std::uint8_t>(bind.contexts.size()));
    o.U8(0);
    o.U16(0);
    for (const auto& c : bind.contexts) {
        o.U16(c.contextId);
        o.U8(static_cast<std::uint8_t>(c.transfers.size()));
        o.U8(0);
        o.Syntax(c.abstract);
        for (const auto& t : c.transfers)
            o.Syntax(t);
    }
    return o.Finish();
}

std::optional<Bind> DecodeBind(std::span<const std::uint8_t> pdu)
{
    In in(pdu);
    Bind b;
    b.maxXmit = in.U16();
    b.maxRecv = in.U16();
    b.assocGroup = in.U32();
    std::uint8_t n = in.U8();
    in.Skip(3);
    for (std::uint8_t i = 0; i < n && in.Ok(); ++i) {
        ContextElem c;
        c.contextId = in.U16();
        std::uint8_t nt = in.U8();
        in.Skip(1);
        c.abstract = in.Syntax();
        for (std::uint8_t t = 0; t < nt && in.Ok(); ++t)
            c.transfers.push_back(in.Syntax());
        b.contexts.push_back(std::move(c));
    }
    if (!in.Ok())
        return std::nullopt;
    return b;
}

std::vector<std::uint8_t> EncodeBindAck(const BindAck& ack, std::uint32_t callId)
{
    Out o(PduType::BindAck, PFC_FIRST_FRAG | PFC_LAST_FRAG, callId);
    o.U16(ack.maxXmit);
    o.U16(ack.maxRecv);
    o.U32(ack.assocGroup);
    if (ack.secondaryAddress.empty()) {
        o.U16(0);
    } else {
        o.U16(static_cast<std::uint16_t>(ack.secondaryAddress.size() + 1));
        o.Bytes({ reinterpret_cast<const std::uint8_t*>(ack.secondaryAddress.c_str()), ack.secondaryAddress.size() + 1 });
    }
    o.Align(4);
    o.U8(static_cast<std::uint8_t>(ack.results.size()));
    o.U8(0);
    o.U16(0);
    for (const auto& r : ack.results) {
        o.U16(r.result);
        o.U16(r.reason);
        o.Syntax(r.transfer);
    }
    return o.Finish();
}

std::optional<BindAck> DecodeBindAck(std::span<const std::uint8_t> pdu)
{
    In in(pdu);
    BindAck a;
    a.maxXmit = in.U16();
    a.maxRecv = in.U16();
    a.assocGroup = in.U32();
    std::uint16_t secLen = in.U16();
    for (std::uint16_t i = 0; i < secLen && in.Ok(); ++i) {
        char c = static_cast<char>(in.U8());
        if (c)
            a.secondaryAddress.push_back(c);
    }
    in.Align(4);
    std::uint8_t n = in.U8();
    in.Skip(3);
    for (std::uint8_t i = 0; i < n && in.Ok(); ++i) {
        BindResult r;
        r.result = in.U16();
        r.reason = in.U16();
        r.transfer = in.Syntax();
        a.results.push_back(r);
    }
    if (!in.Ok())
        return std::nullopt;
    return a;
}

std::vector<std::uint8_t> EncodeBindNak(std::uint16_t reason, std::uint32_t callId)
{
    Out o(PduType::BindNak, PFC_FIRST_FRAG | PFC_LAST_FRAG, callId);
    o.U16(reason);
    o.U8(1); // one supported protocol version: 5.0
    o.U8(5);
    o.U8(0);
    return o.Finish();
}

std::optional<std::uint16_t> DecodeBindNak(std::span<const std::uint8_t> pdu)
{
    In in(pdu);
    std::uint16_t reason = in.U16();
    if (!in.Ok())
        return std::nullopt;
    return reason;
}

std::vector<std::uint8_t> EncodeRequest(const Request& r, std::uint8_t flags, std::uint32_t callId)
{
    Out o(PduType::Request, flags, callId);
    o.U32(r.allocHint);
    o.U16(r.contextId);
    o.U16(r.opnum);
    o.Bytes(r.stub);
    return o.Finish();
}

std::optional<Request> DecodeRequest(std::span<const std::uint8_t> pdu)
{
    auto h = ParseHeader(pdu);
    if (!h)
        return std::nullopt;
    In in(pdu);
    Request r;
    r.allocHint = in.U32();
    r.contextId = in.U16();
    r.opnum = in.U16();
    if (h->flags & PFC_OBJECT_UUID)
        in.Skip(16);
    if (!in.Ok())
        return std::nullopt;
    r.stub = StubOf(pdu, in.Pos());
    return r;
}

std::vector<std::uint8_t> EncodeResponse(const Response& r, std::uint8_t flags, std::uint32_t callId)
{
    Out o(PduType::Response, flags, callId);
    o.U32(r.allocHint);
    o.U16(r.contextId);
    o.U8(r.cancelCount);
    o.U8(0);
    o.Bytes(r.stub);
    return o.Finish();
}

std::vector<std::uint8_t> EncodeFault(std::uint32_t status, std::uint16_t contextId, std::uint32_t callId)
{
    Out o(PduType::Fault, PFC_FIRST_FRAG | PFC_LAST_FRAG, callId);
    o.U32(0);
    o.U16(contextId);
    o.U8(0);
    o.U8(0);
    o.U32(status);
    o.U32(0);
    return o.Finish();
}

std::optional<Response> DecodeResponse(std::span<const std::uint8_t> pdu)
{
    auto h = ParseHeader(pdu);
    if (!h || (h->type != PduType::Response && h->type != PduType::Fault))
        return std::nullopt;
    In in(pdu);
    Response r;
    r.allocHint = in.U32();
    r.contextId = in.U16();
    r.cancelCount = in.U8();
    in.Skip(1);
    if (h->type == PduType::Fault) {
        r.status = in.U32();
        if (!in.Ok())
            return std::nullopt;
        return r;
    }
    if (!in.Ok())
        return std::nullopt;
    r.stub = StubOf(pdu, in.Pos());
    return r;
}

namespace {
template <typename Make>
std::vector<std::vector<std::uint8_t>> Fragment(std::span<const std::uint8_t> stub, std::size_t bodyHeader,
                                                std::uint16_t maxFrag, Make make)
{
    std::vector<std::vector<std::uint8_t>> out;
    std::size_t room = std::max<std::size_t>(maxFrag, 64) - HEADER_SIZE - bodyHeader;
    room -= room % 8; // keep every fragment's stub a multiple of 8 but the last
    std::size_t pos = 0;
    do {
        std::size_t n = std::min(room, stub.size() - pos);
        std::uint8_t flags = 0;
        if (pos == 0)
            flags |= PFC_FIRST_FRAG;
        if (pos + n == stub.size())
            flags |= PFC_LAST_FRAG;
        out.push_back(make(stub.subspan(pos, n), static_cast<std::uint32_t>(stub.size() - pos), flags));
        pos += n;
    } while (pos < stub.size());
    return out;
}
} // namespace

std::vector<std::vector<std::uint8_t>> FragmentRequest(std::uint16_t contextId, std::uint16_t opnum,
                                                       std::span<const std::uint8_t> stub, std::uint16_t maxFrag,
                                                       std::uint32_t callId)
{
    return Fragment(stub, 8, maxFrag, [&](std::span<const std::uint8_t> part, std::uint32_t hint, std::uint8_t flags) {
        return EncodeRequest({ hint, contextId, opnum, part }, flags, callId);
    });
}

std::vector<std::vector<std::uint8_t>> FragmentResponse(std::uint16_t contextId, std::span<const std::uint8_t> stub,
                                                        std::uint16_t maxFrag, std::uint32_t callId)
{
    return Fragment(stub, 8, maxFrag, [&](std::span<const std::uint8_t> part, std::uint32_t hint, std::uint8_t flags) {
        return EncodeResponse({ hint, contextId, 0, 0, part }, flags, callId);
    });
}

} // namespace plat::rpc
