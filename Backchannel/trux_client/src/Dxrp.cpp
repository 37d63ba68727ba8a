#include "trux/Dxrp.h"
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include "bccom/LoggingManager.h"
#include "plat/Text.h"
#include "plat/net/Socket.h"
#include "plat/net/Tls.h"
#include "trux/TruxXml.h"

using plat::net::Deadline;
using plat::net::IoStatus;

// The TLS layer: OpenSSL over two memory BIOs, so that records are made and opened here and
// every byte goes through the context's own socket waits. Bytes of a record not yet complete
// stay in the network-side BIO; plain text not yet taken stays in the session.
struct DxrpTls {
    SSL_CTX* context { nullptr };
    SSL* ssl { nullptr };
    BIO* fromNetwork { nullptr }; // owned by ssl once attached
    BIO* toNetwork { nullptr };
    ~DxrpTls()
    {
        if (ssl)
            SSL_free(ssl);
        else {
            BIO_free(fromNetwork);
            BIO_free(toNetwork);
        }
        SSL_CTX_free(context);
    }
};

struct DxrpContext {
    ~DxrpContext();
    plat::net::Socket socket;
    std::unique_ptr<DxrpTls> tls;
    int family { 0 };
    int scheme { 1 };
    bool connected { false };
    std::uint32_t dxrpTimeout { 0 };
    std::uint32_t waitSeconds { 3 };
    // The caller's deadline over everything (never: none), and the deadline of the exchange
    // under way: a request and its whole answer share one, never past the caller's.
    plat::net::Clock::time_point callDeadline { plat::net::Clock::time_point::max() };
    plat::net::Clock::time_point exchange { plat::net::Clock::time_point::max() };
    std::string path;
    std::string host;       // numeric address as given, zone included (resolution)
    std::string hostHeader; // without brackets
    std::string pending;    // reply bytes not handed out yet
    std::string received;   // bytes read from the stream but not consumed yet
    std::uint64_t answered { 0 }; // bytes the peer has sent, over every connection of the context
    const plat::net::CancelToken* cancel { nullptr };
};

namespace {

constexpr const char* kPort1 = "/duvak/ij/command2/port1";
constexpr const char* kPort2 = "/duvak/ij/command2/port2";
constexpr std::size_t kHeadLimit = 4096;
constexpr std::size_t kBodyLimit = CComm::kReplyLimit;
constexpr int kRedirectLimit = 5;

// `duration` from now, never past the caller's deadline.
Deadline Within(const DxrpContext& ctx, std::chrono::milliseconds duration)
{
    return Deadline(std::min(Deadline::After(duration).At(), ctx.callDeadline));
}

// Starts an exchange: its request and its answer get `waitSeconds` in all. None is begun once
// the caller's deadline has passed or the call is cancelled: the printer gets no command after
// the call is over, and no reply that happens to be there already ends the call's wait late.
bool StartExchange(DxrpContext& ctx)
{
    if ((ctx.cancel && ctx.cancel->Cancelled()) || Deadline(ctx.callDeadline).Passed())
        return false;
    ctx.exchange = Within(ctx, std::chrono::seconds(ctx.waitSeconds)).At();
    return true;
}

Deadline Wait(const DxrpContext& ctx)
{
    return Deadline(ctx.exchange);
}

std::uint16_t Port(const DxrpContext& ctx)
{
    return ctx.scheme == 3 ? 443 : 80;
}

// Sends what the TLS layer has produced for the network.
int FlushTls(DxrpContext& ctx, const Deadline& deadline, int failure)
{
    char block[16384];
    int got;
    while ((got = BIO_read(ctx.tls->toNetwork, block, sizeof block)) > 0)
        if (ctx.socket.SendAll(block, static_cast<std::size_t>(got), deadline, ctx.cancel) != IoStatus::Ok)
            return failure;
    return 0;
}

// Hands what the socket delivers next to the TLS layer; -12 when nothing came.
int FeedTls(DxrpContext& ctx, const Deadline& deadline, IoStatus* status = nullptr)
{
    char block[16384];
    std::size_t got = 0;
    const IoStatus received = ctx.socket.Receive(block, sizeof block, got, deadline, ctx.cancel);
    if (status)
        *status = received == IoStatus::Ok && got == 0 ? IoStatus::Closed : received;
    if (received != IoStatus::Ok || got == 0)
        return -12;
    ctx.answered += got;
    return BIO_write(ctx.tls->fromNetwork, block, static_cast<int>(got)) == static_cast<int>(got) ? 0 : -31;
}

void ReleaseTls(DxrpContext& ctx)
{
    if (!ctx.tls)
        return;
    if (ctx.socket.Valid() && SSL_is_init_finished(ctx.tls->ssl)) {
        SSL_shutdown(ctx.tls->ssl); // close_notify
        FlushTls(ctx, Within(ctx, std::chrono::seconds(1)), -32);
    }
    ctx.tls.reset();
    ERR_clear_error();
}

void Disconnect(DxrpContext& ctx)
{
    ReleaseTls(ctx);
    ctx.socket.Close();
    ctx.connected = false;
    ctx.received.clear();
}

// Revocation data that cannot be had (no CRL of the issuer, a CRL whose issuer is unknown, a
// CRL past its update) does not fail the chain; a certificate a CRL lists does.
int AcceptUnreachableRevocation(int ok, X509_STORE_CTX* store)
{
    if (ok)
        return 1;
    switch (X509_STORE_CTX_get_error(store)) {
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
    case X509_V_ERR_CRL_HAS_EXPIRED:
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    default:
        return 0;
    }
}

// Why a handshake failed, in words for the log: the verification's verdict where there is one.
std::string HandshakeFailure(SSL* ssl)
{
    const long verdict = SSL_get_verify_result(ssl);
    switch (verdict) {
    case X509_V_OK:
        return "the printer refused the TLS handshake or spoke no TLS";
    case X509_V_ERR_CERT_REVOKED:
        return "the printer's certificate is revoked";
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return "the printer's certificate names another address";
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return "the printer's certificate is not trusted";
    default:
        return std::string("the printer's certificate fails verification: ") + X509_verify_cert_error_string(verdict);
    }
}

void LogHandshakeFailure(const DxrpContext& ctx, int code, const std::string& reason)
{
    ::bccom::LoggingManager::GetInstance().CreateSender(
        L"", ::bccom::NowMs(), 8, "trux_client", __FILE__, "DxrpHandshake", __LINE__, ::bccom::CurrentThreadId())
        << ("TLS handshake with " + ctx.host + " failed (" + std::to_string(code) + "): " + reason);
}

// The handshake on the connected socket: the chain must end in the platform's trust, no
// certificate of it may be revoked by a CRL of the trust, and the leaf must name the target
// address. Waits of 10 s each.
int Handshake(DxrpContext& ctx)
{
    auto tls = std::make_unique<DxrpTls>();
    tls->context = SSL_CTX_new(TLS_client_method());
    if (!tls->context)
        return -17;
    SSL_CTX_set_options(tls->context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    plat::net::LoadPlatformTrust(tls->context);
    SSL_CTX_set_verify(tls->context, SSL_VERIFY_PEER, nullptr);
    tls->ssl = SSL_new(tls->context);
    tls->fromNetwork = BIO_new(BIO_s_mem());
    tls->toNetwork = BIO_new(BIO_s_mem());
    if (!tls->ssl || !tls->fromNetwork || !tls->toNetwork)
        return -17;
    SSL_set_bio(tls->ssl, tls->fromNetwork, tls->toNetwork);
    // Revocation of every certificate of the chain, where the trust holds a CRL of its issuer.
    X509_VERIFY_PARAM_set_flags(SSL_get0_param(tls->ssl), X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    SSL_set_verify(tls->ssl, SSL_VERIFY_PEER, AcceptUnreachableRevocation);
    const std::string address = ctx.host.substr(0, ctx.host.find('%'));
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls->ssl), address.c_str()) != 1)
        return -17;
    SSL_set_connect_state(tls->ssl);
    ctx.tls = std::move(tls);
    const Deadline deadline = Within(ctx, std::chrono::seconds(10));
    for (;;) {
        ERR_clear_error();
        const int result = SSL_do_handshake(ctx.tls->ssl);
        if (const int code = FlushTls(ctx, deadline, -11)) {
            ctx.tls.reset();
            LogHandshakeFailure(ctx, code, "the handshake could not be sent");
            return code;
        }
        if (result == 1)
            return 0;
        if (SSL_get_error(ctx.tls->ssl, result) != SSL_ERROR_WANT_READ) {
            const std::string reason = HandshakeFailure(ctx.tls->ssl);
            ctx.tls.reset();
            ERR_clear_error();
            LogHandshakeFailure(ctx, -17, reason);
            return -17;
        }
        IoStatus status = IoStatus::Ok;
        if (const int code = FeedTls(ctx, deadline, &status)) {
            ctx.tls.reset();
            LogHandshakeFailure(ctx, code,
                status == IoStatus::Closed          ? "the printer closed the connection"
                    : status == IoStatus::TimedOut  ? "the printer did not answer in time"
                    : status == IoStatus::Cancelled ? "the call was interrupted"
                                                    : "the connection was reset");
            return code;
        }
    }
}

int Connect(DxrpContext& ctx)
{
    int error = 0;
    ctx.socket = plat::net::ConnectTcp(ctx.host, Port(ctx), Within(ctx, std::chrono::seconds(2)), ctx.cancel, error);
    if (!ctx.socket.Valid())
        return -7;
    if (ctx.scheme == 3) {
        if (const int code = Handshake(ctx)) {
            ctx.socket.Close();
            return code;
        }
    }
    ctx.connected = true;
    return 0;
}

// Sends a request: under TLS as records (a failure to make them is -30).
int SendRequest(DxrpContext& ctx, const std::string& request, int failure)
{
    if (ctx.tls) {
        ERR_clear_error();
        if (!request.empty() && SSL_write(ctx.tls->ssl, request.data(), static_cast<int>(request.size())) <= 0)
            return -30;
        return FlushTls(ctx, Wait(ctx), failure);
    }
    return ctx.socket.SendAll(request.data(), request.size(), Wait(ctx), ctx.cancel) == IoStatus::Ok ? 0 : failure;
}

// Appends what the stream delivers next to `received`; a code on failure. Under TLS, bytes
// that do not yet complete a record wait in the layer for the next receive, and several
// records of one receive are all opened.
int ReceiveMore(DxrpContext& ctx)
{
    char block[16384];
    if (!ctx.tls) {
        std::size_t got = 0;
        if (ctx.socket.Receive(block, sizeof block, got, Wait(ctx), ctx.cancel) != IoStatus::Ok || got == 0)
            return -12;
        ctx.received.append(block, got);
        ctx.answered += got;
        return 0;
    }
    const Deadline deadline = Wait(ctx);
    for (;;) {
        ERR_clear_error();
        const int got = SSL_read(ctx.tls->ssl, block, sizeof block);
        if (got > 0) {
            ctx.received.append(block, static_cast<std::size_t>(got));
            return 0;
        }
        const int error = SSL_get_error(ctx.tls->ssl, got);
        if (error == SSL_ERROR_ZERO_RETURN)
            return -12;
        if (error != SSL_ERROR_WANT_READ) {
            ERR_clear_error();
            return -31;
        }
        if (const int code = FeedTls(ctx, deadline))
            return code;
    }
}

struct Head {
    int code { 0 };
    bool chunked { false };
    long long contentLength { -1 };
    std::string location;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

int StatusCode(const std::string& line)
{
    if (line.compare(0, 5, "HTTP/") != 0)
        return -14;
    if (line.compare(5, 4, "1.0 ") != 0 && line.compare(5, 4, "1.1 ") != 0)
        return -13;
    std::size_t at = 9;
    while (at < line.size() && line[at] == ' ')
        ++at;
    const std::string rest = line.substr(at);
    if (rest.compare(0, 4, "200 ") == 0) {
        std::size_t reason = 4;
        while (reason < rest.size() && rest[reason] == ' ')
            ++reason;
        return rest.compare(reason, 2, "OK") == 0 ? 0 : -14;
    }
    static const struct {
        const char* status;
        int code;
    } table[] = { { "204", 1 }, { "307", 101 }, { "406", -13 }, { "409", -10 }, { "500", -1 }, { "503", -8 } };
    for (const auto& row : table)
        if (rest.compare(0, 3, row.status) == 0 && (rest.size() == 3 || rest[3] == ' '))
            return row.code;
    return -14;
}

// What the first bytes of a response already tell: -14 when they cannot begin a status line,
// -13 for an HTTP version other than 1.0 and 1.1, else 0 (nothing known yet, or a status line).
int StatusLineStart(const std::string& received)
{
    const std::size_t prefix = std::min<std::size_t>(received.size(), 5);
    if (received.compare(0, prefix, "HTTP/", 0, prefix) != 0)
        return -14;
    if (received.size() >= 9 && received.compare(5, 4, "1.0 ") != 0 && received.compare(5, 4, "1.1 ") != 0)
        return -13;
    return 0;
}

// Reads one response head (bounded) and leaves the body's bytes in `received`. An answer that
// is no HTTP response fails as soon as its first bytes show it, not after the call's wait.
int ReceiveHead(DxrpContext& ctx, Head& head)
{
    std::size_t end;
    while ((end = ctx.received.find("\r\n\r\n")) == std::string::npos) {
        if (const int refused = StatusLineStart(ctx.received))
            return refused;
        if (ctx.received.size() > kHeadLimit)
            return -12;
        if (const int code = ReceiveMore(ctx))
            return code;
    }
    if (end + 4 > kHeadLimit)
        return -12;
    const std::string text = ctx.received.substr(0, end + 2);
    ctx.received.erase(0, end + 4);
    std::size_t lineEnd = text.find("\r\n");
    head.code = StatusCode(text.substr(0, lineEnd));
    for (std::size_t at = lineEnd + 2; at < text.size(); at = lineEnd + 2) {
        lineEnd = text.find("\r\n", at);
        const std::string line = text.substr(at, lineEnd - at);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t") + 1);
        if (name == "transfer-encoding")
            head.chunked = Lower(value).find("chunked") != std::string::npos;
        else if (name == "content-length") {
            if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos)
                return -12;
            head.contentLength = std::stoll(value);
        } else if (name == "location")
            head.location = value;
    }
    return 0;
}

// Takes exactly `count` body bytes from the stream.
int TakeBytes(DxrpContext& ctx, std::size_t count, std::string& body)
{
    while (ctx.received.size() < count)
        if (const int code = ReceiveMore(ctx))
            return code;
    body.append(ctx.received, 0, count);
    ctx.received.erase(0, count);
    return 0;
}

int TakeLine(DxrpContext& ctx, std::string& line)
{
    std::size_t end;
    while ((end = ctx.received.find("\r\n")) == std::string::npos) {
        if (ctx.received.size() > 1024)
            return -1;
        if (const int code = ReceiveMore(ctx))
            return code;
    }
    line = ctx.received.substr(0, end);
    ctx.received.erase(0, end + 2);
    return 0;
}

// The body framed by Content-Length or chunks; without either, what comes until the peer
// closes (the connection is then gone).
int ReceiveBody(DxrpContext& ctx, const Head& head, std::string& body)
{
    if (head.chunked) {
        for (;;) {
            std::string line;
            if (const int code = TakeLine(ctx, line))
                return code;
            line = line.substr(0, line.find(';'));
            if (line.empty() || line.size() > 15 || line.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return -1;
            const unsigned long long size = std::stoull(line, nullptr, 16);
            if (body.size() + size > kBodyLimit)
                return -1;
            if (size == 0) {
                // Trailer fields up to the empty line.
                do {
                    if (const int code = TakeLine(ctx, line))
                        return code;
                } while (!line.empty());
                return 0;
            }
            if (const int code = TakeBytes(ctx, size, body))
                return code;
            if (const int code = TakeLine(ctx, line); code || !line.empty())
                return code ? code : -1;
        }
    }
    if (head.contentLength >= 0) {
        if (static_cast<unsigned long long>(head.contentLength) > kBodyLimit)
            return -1;
        return TakeBytes(ctx, static_cast<std::size_t>(head.contentLength), body);
    }
    if (head.code == 1 || head.code == 101)
        return 0;
    for (;;) {
        body += ctx.received;
        ctx.received.clear();
        if (body.size() > kBodyLimit)
            return -1;
        if (ReceiveMore(ctx) != 0)
            break;
    }
    Disconnect(ctx);
    return 0;
}

std::string HostField(const DxrpContext& ctx)
{
    return ctx.family == AF_INET6 ? "[" + ctx.hostHeader + "]" : ctx.hostHeader;
}

// Location: http(s)://<numeric host>[:port]<path>; only the scheme, the host and the path
// are taken, as DxrpSetScheme, DxrpSetHost and DxrpSetPath check them.
int FollowRedirect(DxrpContext& ctx, const std::string& location)
{
    std::string rest;
    int scheme;
    if (location.compare(0, 8, "https://") == 0) {
        scheme = 3;
        rest = location.substr(8);
    } else if (location.compare(0, 7, "http://") == 0) {
        scheme = 1;
        rest = location.substr(7);
    } else {
        return -6;
    }
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0)
        return -6;
    std::string host = rest.substr(0, slash);
    const std::string path = rest.substr(slash);
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos || (close + 1 != host.size() && host[close + 1] != ':'))
            return -6;
        host = host.substr(0, close + 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    if (const int code = DxrpSetScheme(&ctx, scheme))
        return code;
    if (const int code = DxrpSetHost(&ctx, plat::FromUtf8(host).c_str()))
        return code;
    return DxrpSetPath(&ctx, plat::FromUtf8(path).c_str());
}

} // namespace

DxrpContext::~DxrpContext()
{
    ReleaseTls(*this);
}

DxrpContext* DxrpCreate()
{
    return new (std::nothrow) DxrpContext;
}

int DxrpDestroy(DxrpContext* ctx)
{
    if (!ctx)
        return -3;
    delete ctx; // a TLS session sends its close notification first
    return 0;
}

int DxrpSetScheme(DxrpContext* ctx, int scheme)
{
    if (!ctx)
        return -3;
    if (scheme != 1 && scheme != 3)
        return -2;
    ctx->scheme = scheme;
    return 0;
}

int DxrpSetHost(DxrpContext* ctx, const wchar_t* host)
{
    if (!ctx)
        return -3;
    if (!host || !plat::IsValidUnicode(host))
        return -5;
    std::string text = plat::ToUtf8(host);
    if (text.empty() || text.size() >= 256)
        return -5;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos)
            return -5;
        text = text.substr(1, close - 1);
    }
    std::string address = text;
    if (const std::size_t percent = text.find('%'); percent != std::string::npos) {
        // The zone is an interface index; it reaches the socket address's scope id.
        const std::string zone = text.substr(percent + 1);
        if (zone.empty() || zone.size() > 9 || zone.find_first_not_of("0123456789") != std::string::npos)
            return -5;
        if (zone.front() != '0' && std::stoul(zone) == 0)
            return -5;
        address = text.substr(0, percent);
        unsigned char probe[16];
        if (plat::net::InetPtonA(AF_INET6, address.c_str(), probe) != 1)
            return -5;
    }
    const plat::net::Resolution resolution = plat::net::Resolve(text, true);
    if (resolution.error || resolution.addresses.empty())
        return -5;
    ctx->family = resolution.addresses.front().Family();
    unsigned char probe[16];
    if (plat::net::InetPtonA(ctx->family, address.c_str(), probe) != 1)
        return -5;
    ctx->host = text;
    ctx->hostHeader = text;
    return 0;
}

int DxrpSetOption(DxrpContext* ctx, int type, int value)
{
    if (!ctx)
        return -3;
    if (type == 1)
        ctx->dxrpTimeout = static_cast<std::uint32_t>(value);
    else if (type == 2)
        ctx->waitSeconds = static_cast<std::uint32_t>(value);
    else
        return -14;
    return 0;
}

int DxrpSetPath(DxrpContext* ctx, const wchar_t* path)
{
    if (!ctx)
        return -3;
    if (!path)
        return -1;
    const std::string narrow = plat::ToUtf8(path);
    if (narrow != kPort1 && narrow != kPort2)
        return -1;
    ctx->path = narrow;
    return 0;
}

int DxrpSetCallDeadline(DxrpContext* ctx, std::int64_t steadyMs)
{
    if (!ctx)
        return -3;
    ctx->callDeadline = steadyMs <= 0 ? plat::net::Clock::time_point::max()
                                      : plat::net::Clock::time_point(std::chrono::milliseconds(steadyMs));
    return 0;
}

int DxrpSetCancel(DxrpContext* ctx, const plat::net::CancelToken* cancel)
{
    if (!ctx)
        return -3;
    ctx->cancel = cancel;
    return 0;
}

int DxrpWrite(DxrpContext* ctx, const char* body, int length)
{
    if (!ctx)
        return -3;
    if (length < 0 || (length > 0 && !body))
        return -1;
    ctx->pending.clear();
    for (int redirects = 0;; ++redirects) {
        if (!StartExchange(*ctx))
            return -12;
        if (ctx->connected && ctx->socket.Valid()) {
            if (ctx->socket.WaitWritable(Wait(*ctx), ctx->cancel) != IoStatus::Ok)
                return -11;
        }
        if (!ctx->connected)
            if (const int code = Connect(*ctx))
                return code;
        std::string request = "POST " + ctx->path + " HTTP/1.1\r\nHost: " + HostField(*ctx)
            + "\r\nConnection: Keep-Alive\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + std::to_string(length) + "\r\nX-DXRP-Version: 1.1.0";
        if (ctx->dxrpTimeout)
            request += "\r\nX-DXRP-Timeout: " + std::to_string(ctx->dxrpTimeout);
        request += "\r\n\r\n";
        request.append(body ? body : "", static_cast<std::size_t>(length));
        if (const int code = SendRequest(*ctx, request, -11)) {
            Disconnect(*ctx);
            return code;
        }
        Head head;
        int code = ReceiveHead(*ctx, head);
        if (code) {
            Disconnect(*ctx);
            return code;
        }
        // The POST's own body is read and dropped, so the next response starts in step.
        std::string dropped;
        if (const int bodyCode = ReceiveBody(*ctx, head, dropped)) {
            Disconnect(*ctx);
            return bodyCode;
        }
        if (head.code != 101)
            return head.code;
        if (redirects >= kRedirectLimit)
            return 101;
        if (const int redirect = FollowRedirect(*ctx, head.location)) {
            Disconnect(*ctx);
            return redirect;
        }
        Disconnect(*ctx);
    }
}

std::uint64_t DxrpAnswered(const DxrpContext* ctx) { return ctx ? ctx->answered : 0; }

int DxrpRead(DxrpContext* ctx, char* data, unsigned* length, int* more)
{
    if (!ctx)
        return -3;
    if (!data || !length || *length == 0)
        return -1;
    const unsigned capacity = *length;
    *length = 0;
    if (more)
        *more = 0;
    if (ctx->pending.empty()) {
        if (!ctx->connected || !StartExchange(*ctx))
            return -12;
        const std::string request = "GET " + ctx->path + " HTTP/1.1\r\nHost: " + HostField(*ctx)
            + "\r\nConnection: Keep-Alive\r\nX-DXRP-Version: 1.1.0\r\n\r\n";
        if (const int code = SendRequest(*ctx, request, -12)) {
            Disconnect(*ctx);
            return code;
        }
        Head head;
        if (const int code = ReceiveHead(*ctx, head)) {
            Disconnect(*ctx);
            return code;
        }
        std::string body;
        if (const int code = ReceiveBody(*ctx, head, body)) {
            Disconnect(*ctx);
            return code;
        }
        if (head.code != 0)
            return head.code;
        ctx->pending = std::move(body);
    }
    const std::size_t count = std::min<std::size_t>(capacity, ctx->pending.size());
    std::memset(data, 0, capacity);
    std::memcpy(data, ctx->pending.data(), count);
    ctx->pending.erase(0, count);
    *length = static_cast<unsigned>(count);
    if (more)
        *more = ctx->pending.empty() ? 0 : 1;
    return 0;
}
