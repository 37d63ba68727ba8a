#include "fenzsoap/FenzLimits.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "stdsoap2.h"

// The generated layer's default namespace table (the three bindings carry identical copies). It
// lives here so that every program that sets up a context links it; the runtime library reads it
// by name.
#pragma GCC visibility push(default)
#include "SystemBinding.nsmap"
#pragma GCC visibility pop

namespace fenzsoap {
namespace {

// The runtime reads a body to the end of the envelope, past a Content-Length that ends sooner.
// The answer ends where its length says: once the header gives a length, the bytes beyond it
// are cut from the buffer and every later receive stops there. A chunked answer keeps its own
// framing.
const char kLengthId[] = "qel-content-length";

struct LengthState {
    int (*parseHeader)(struct soap*, const char*, const char*) { nullptr };
    std::size_t (*receive)(struct soap*, char*, std::size_t) { nullptr };
    SOAP_SOCKET (*open)(struct soap*, const char*, const char*, int) { nullptr };
    enum class Phase { Off, Header, Body } phase { Phase::Off };
    unsigned long long left { 0 }; // body bytes still to come
    std::size_t cutFrom { 0 };     // the buffer's length before a cut, 0 when nothing was cut
    bool lineEmpty { true };       // nothing but CR since the last LF of the header
};

LengthState* State(struct soap* soap) { return static_cast<LengthState*>(soap_lookup_plugin(soap, kLengthId)); }

// Takes `n` bytes that follow the header; answers how many of them belong to the body.
std::size_t Admit(LengthState& s, std::size_t n)
{
    const std::size_t taken = s.left < n ? static_cast<std::size_t>(s.left) : n;
    s.left -= taken;
    return taken;
}

// Finds the end of the header (an empty line) in `p`, going on from earlier bytes: the index of
// the first body byte, or n when the header goes on.
std::size_t HeaderEnd(LengthState& s, const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '\n') {
            if (s.lineEmpty) {
                s.phase = LengthState::Phase::Body;
                return i + 1;
            }
            s.lineEmpty = true;
        } else if (p[i] != '\r') {
            s.lineEmpty = false;
        }
    }
    return n;
}

int ParseHeader(struct soap* soap, const char* key, const char* value)
{
    LengthState* s = State(soap);
    if (!s)
        return SOAP_OK;
    if (!strcasecmp(key, "Transfer-Encoding")) {
        if (s->cutFrom)
            soap->buflen = s->cutFrom;
        *s = LengthState { s->parseHeader, s->receive, s->open };
    } else if (!strcasecmp(key, "Content-Length") && value && s->phase == LengthState::Phase::Off) {
        char* end = nullptr;
        const unsigned long long length = std::strtoull(value, &end, 10);
        if (end != value) {
            s->left = length;
            s->phase = LengthState::Phase::Header;
            s->lineEmpty = true; // the runtime has taken this header's line
            // The rest of the header and the start of the body may already be buffered.
            const char* rest = soap->buf + soap->bufidx;
            const std::size_t buffered = soap->buflen - soap->bufidx;
            const std::size_t body = HeaderEnd(*s, rest, buffered);
            if (s->phase == LengthState::Phase::Body) {
                s->cutFrom = soap->buflen;
                soap->buflen = soap->bufidx + body + Admit(*s, buffered - body);
            }
        }
    }
    return s->parseHeader(soap, key, value);
}

std::size_t Receive(struct soap* soap, char* buffer, std::size_t size)
{
    LengthState* s = State(soap);
    if (!s || s->phase == LengthState::Phase::Off)
        return s ? s->receive(soap, buffer, size) : 0;
    if (s->phase == LengthState::Phase::Body && s->left == 0)
        return 0;
    const std::size_t n = s->receive(soap, buffer, size);
    if (s->phase == LengthState::Phase::Header) {
        const std::size_t body = HeaderEnd(*s, buffer, n);
        return s->phase == LengthState::Phase::Body ? body + Admit(*s, n - body) : n;
    }
    return Admit(*s, n);
}

// A new connection carries a new message.
SOAP_SOCKET Open(struct soap* soap, const char* endpoint, const char* host, int port)
{
    LengthState* s = State(soap);
    if (!s)
        return SOAP_INVALID_SOCKET;
    *s = LengthState { s->parseHeader, s->receive, s->open };
    return s->open(soap, endpoint, host, port);
}

void Delete(struct soap*, struct soap_plugin* p) { delete static_cast<LengthState*>(p->data); }

int Copy(struct soap*, struct soap_plugin* to, struct soap_plugin* from)
{
    to->data = new (std::nothrow) LengthState(*static_cast<LengthState*>(from->data));
    return to->data ? SOAP_OK : SOAP_EOM;
}

int Create(struct soap* soap, struct soap_plugin* p, void*)
{
    auto* s = new (std::nothrow) LengthState;
    if (!s)
        return SOAP_EOM;
    s->parseHeader = soap->fparsehdr;
    s->receive = soap->frecv;
    s->open = soap->fopen;
    p->id = kLengthId;
    p->data = s;
    p->fdelete = Delete;
    p->fcopy = Copy;
    soap->fparsehdr = ParseHeader;
    soap->frecv = Receive;
    soap->fopen = Open;
    return SOAP_OK;
}

} // namespace

void ApplyLimits(struct soap* soap)
{
    soap->recv_maxlength = kRecvMaxLength;
    soap->maxlevel = kMaxLevel;
    if (!soap_lookup_plugin(soap, kLengthId))
        soap_register_plugin_arg(soap, Create, nullptr);
}

} // namespace fenzsoap
