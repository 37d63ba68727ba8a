#pragma once
// The printer's HTTP/1.1 flavour (DXRP): commands are POSTed, replies fetched by GETs on the
// same path over one kept connection, 204 meaning "nothing yet". Plain functions on an opaque
// context answering integer codes; nothing is thrown.
//
// Codes: 0 success (200 OK), 1 status 204, 101 status 307 (followed inside DxrpWrite), -1 no
// memory / bad path / body past the reply bound (4 MiB) / status 500, -2 bad scheme, -3 no context, -5 host not a
// numeric address, -6 bad Location, -7 connect failed, -8 status 503, -10 status 409, -11 POST
// not sent, -12 nothing received (closed, time-out, cancelled, malformed framing), -13 HTTP
// version or status 406, -14 other status or malformed status line, -17 TLS handshake or peer
// verification failed, -30 TLS send failed, -31 TLS receive failed.
#include <cstdint>

namespace plat::net {
class CancelToken;
}

struct DxrpContext;

DxrpContext* DxrpCreate();
int DxrpDestroy(DxrpContext* ctx);
int DxrpSetScheme(DxrpContext* ctx, int scheme); // 1 http (port 80), 3 https (port 443)
int DxrpSetHost(DxrpContext* ctx, const wchar_t* host);
// 1 X-DXRP-Timeout, 2 wait seconds: what one request and its whole answer may take.
int DxrpSetOption(DxrpContext* ctx, int type, int value);
int DxrpSetPath(DxrpContext* ctx, const wchar_t* path);
// Every wait of the context also ends when `cancel` is cancelled (null: never); no exchange is
// begun once it is.
int DxrpSetCancel(DxrpContext* ctx, const plat::net::CancelToken* cancel);
// No wait of the context goes past `steadyMs` (steady-clock milliseconds; 0: no deadline), and no
// exchange is begun after it: DxrpWrite and a DxrpRead that would send a request answer -12.
int DxrpSetCallDeadline(DxrpContext* ctx, std::int64_t steadyMs);
int DxrpWrite(DxrpContext* ctx, const char* body, int length);
// `length`: capacity on entry, bytes delivered on return; `more` 1 when bytes of the same
// reply remain (the next call hands them out without a request).
int DxrpRead(DxrpContext* ctx, char* data, unsigned* length, int* more);
// Bytes the peer has sent on the context so far (plain or encrypted), whatever became of them.
std::uint64_t DxrpAnswered(const DxrpContext* ctx);
