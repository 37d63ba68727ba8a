/*
 * Runs one request on a libcurl multi handle, in a loop that looks at the cancel token and the
 * deadline between steps. Perform keeps a Transfer on its stack; the header and body callbacks
 * fill the response through it and note there why they broke a transfer off. FromCurl reads those
 * notes before libcurl's own code, which reports a callback's refusal merely as a write error. For
 * https, SetUpTls adds the trust and the caller's verify function to libcurl's context before the
 * handshake.
 */
#include "plat/net/Http.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <mutex>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include "plat/KeepLoaded.h"
#include "plat/net/Tls.h"

namespace plat::net {

// The lookup is exact: OnHeader stores names in lower case, so a name asked for with a capital
// finds nothing.
std::optional<std::string> HttpHead::Header(const std::string& lowerName) const
{
    const auto found = headers.find(lowerName);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

std::string HostForHeader(const std::string& host)
{
    // "fe80::1%eth0" becomes "[fe80::1%25eth0]". Names and IPv4 addresses have no colon and pass
    // unchanged, as does a literal already in brackets.
    if (host.find(':') != std::string::npos && host.front() != '[') {
        // An IPv6 literal; a zone goes in as "%25" (RFC 6874).
        std::string text = host;
        const auto percent = text.find('%');
        if (percent != std::string::npos)
            text.replace(percent, 1, "%25");
        return "[" + text + "]";
    }
    return host;
}

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// What one transfer's callbacks share.
struct Transfer {
    HttpRequest& request;
    HttpResponse& response;
    std::uint64_t received { 0 };
    // Keeps onHead to one call per transfer, even if another blank line follows the final head.
    bool headDone { false };
    bool tooLarge { false };
    int fields { 0 };
};

// libcurl hands over one header line per call. Returning anything but the line's byte count makes
// it abort the transfer, which is how this callback and OnBody stop one.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    HttpHead& head = t.response.head;
    if (line.starts_with("HTTP/")) {
        // A new head (after an interim 1xx answer): only the last one counts.
        head = {};
        t.fields = 0;
        const auto space = line.find(' ');
        // "HTTP/1.1 404 Not Found" gives 404: atoi stops at the next space. Without a space the
        // status stays 0 and onHead is not called.
        if (space != std::string::npos)
            head.status = std::atoi(line.c_str() + space + 1);
        return size * count;
    }
    if (line == "\r\n" || line == "\n") {
        // An interim 1xx head ends in a blank line too; it must not reach onHead.
        if (head.status >= 200 && !t.headDone) {
            t.headDone = true;
            if (t.request.onHead && !t.request.onHead(head)) {
                t.response.stopped = true;
                return 0;
            }
        }
        return size * count;
    }
    // Bounds the memory a server can make the head take: the 201st line after a status line aborts
    // the transfer, which FromCurl reports as Receive.
    if (++t.fields > 200)
        return 0;
    const auto colon = line.find(':');
    if (colon != std::string::npos && colon > 0) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // A repeated header keeps its last value. The split is at the first colon, so a URL in the
        // value stays whole.
        head.headers[name] = Trim(line.substr(colon + 1));
    }
    return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // `received` never passes the limit, so the subtraction cannot wrap, as a sum could. With a
    // limit of 100 and 90 received, 10 more bytes are taken; 11 are refused and none of them
    // delivered.
    if (bytes > t.request.bodyLimit - t.received) {
        t.tooLarge = true;
        return 0;
    }
    t.received += bytes;
    if (t.request.onBody) {
        if (!t.request.onBody(data, bytes)) {
            t.response.stopped = true;
            return 0;
        }
    } else {
        t.response.body.append(data, bytes);
    }
    return bytes;
}

// The already connected socket handed to libcurl in place of a connection of its own.
curl_socket_t OpenConnected(void* user, curlsocktype, curl_sockaddr*)
{
    auto& t = *static_cast<Transfer*>(user);
    // Ownership passes to libcurl, which closes the descriptor. A second call finds none left and
    // makes the connection fail.
    const int fd = t.request.connected.Release();
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int KeepConnected(void*, curl_socket_t, curlsocktype)
{
    // Makes libcurl skip its own connect() on the descriptor from OpenConnected.
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

int TlsIndex()
{
    // One slot number for the whole process, so SetUpTls stores the options where
    // VerifyThroughOptions looks for them.
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int VerifyThroughOptions(int preverifyOk, X509_STORE_CTX* store)
{
    // OpenSSL passes the callback no user pointer, so the options are reached from the store
    // through its SSL object to the context.
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const auto* options = ssl ? static_cast<const HttpTlsOptions*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), TlsIndex()))
                              : nullptr;
    return options && options->verify ? options->verify(preverifyOk, store) : preverifyOk;
}

// The platform's trust and the request's options on libcurl's context.
CURLcode SetUpTls(CURL*, void* context, void* user)
{
    auto* ctx = static_cast<SSL_CTX*>(context);
    const auto* options = static_cast<const HttpTlsOptions*>(user);
    LoadPlatformTrust(ctx);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (options) {
        for (const auto& file : options->caFiles)
            SSL_CTX_load_verify_file(ctx, file.c_str());
        if (options->partialChain)
            X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(ctx), X509_V_FLAG_PARTIAL_CHAIN);
        // Without a callback the verify mode libcurl has set stays. The context keeps just a
        // pointer, so the options must outlive the transfer.
        if (options->verify) {
            SSL_CTX_set_ex_data(ctx, TlsIndex(), const_cast<HttpTlsOptions*>(options));
            SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, VerifyThroughOptions);
        }
    }
    return CURLE_OK;
}

HttpError FromCurl(CURLcode code, const Transfer& t)
{
    if (t.tooLarge)
        return HttpError::TooLarge;
    // The caller ended the transfer itself, so the write error libcurl reports for it is no
    // failure.
    if (t.response.stopped)
        return HttpError::None;
    switch (code) {
    case CURLE_OK: return HttpError::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST: return HttpError::Connect;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::TimedOut;
    // libcurl's own limit, met when the announced length is already too large; the result is the
    // same as from OnBody's count.
    case CURLE_FILESIZE_EXCEEDED: return HttpError::TooLarge;
    case CURLE_SEND_ERROR: return HttpError::Send;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING: return HttpError::Malformed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return HttpError::Tls;
    default: return HttpError::Receive;
    }
}

// Pinned as soon as a module that uses it is loaded (programs that link the network code never
// go through the loader, which pins them for the libraries it loads).
[[maybe_unused]] const bool kCurlKept = (plat::KeepProcessWideLibraries(), true);

bool GlobalInit()
{
    // Runs once, even with several threads in their first request; a failure is remembered and
    // each later Perform returns Send.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

} // namespace

HttpError Perform(HttpRequest& request, HttpResponse& response, const Deadline& deadline, const CancelToken* cancel)
{
    response = {};
    if (!GlobalInit())
        return HttpError::Send;
    Transfer transfer { request, response };
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    struct Cleanup {
        // References, because `headers` is still null here and changes as the list grows; the
        // destructor must free the final list.
        CURL*& easy;
        CURLM*& multi;
        curl_slist*& headers;
        ~Cleanup()
        {
            // The easy handle leaves the multi handle before either is freed. The header list goes
            // last, as libcurl uses it without copying it.
            if (multi && easy)
                curl_multi_remove_handle(multi, easy);
            if (easy)
                curl_easy_cleanup(easy);
            if (multi)
                curl_multi_cleanup(multi);
            curl_slist_free_all(headers);
        }
    } cleanup { easy, multi, headers };
    if (!easy || !multi)
        return HttpError::Send;
    // On failure curl_slist_append returns null and leaves the old list alone, so `headers` is
    // replaced only on success.
    for (const auto& header : request.headers)
        if (curl_slist* more = curl_slist_append(headers, header.c_str()))
            headers = more;
        else
            return HttpError::Send;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // Works on an announced length; a body sent without one is bounded by OnBody.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.bodyLimit));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    if (request.method == "POST") {
        // libcurl does not copy the body, so it must stay unchanged until the transfer ends. The
        // explicit size lets it contain NUL bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    if (request.connected.Valid()) {
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenConnected);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, KeepConnected);
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 0 drops just the comparison of host names; the certificate chain is still verified.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, request.tls && !request.tls->verifyHost ? 0L : 2L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, SetUpTls);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, request.tls);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return HttpError::Send;

    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return HttpError::Receive;
        // Tested before the token and the deadline, so a transfer that has just finished keeps its
        // result.
        if (!running)
            break;
        if (cancel && cancel->Cancelled())
            return HttpError::Cancelled;
        if (deadline.Passed())
            return HttpError::TimedOut;
        const int left = deadline.PollTimeout();
        // With 250 ms left it waits 250, with 5000 or no limit 1000, so the token's flag is looked
        // at about every second even without a descriptor.
        const int wait = left < 0 ? 1000 : std::min(left, 1000);
        curl_waitfd woken { cancel ? cancel->Fd() : -1, CURL_WAIT_POLLIN, 0 };
        curl_multi_poll(multi, cancel ? &woken : nullptr, cancel ? 1 : 0, wait, nullptr);
    }
    int queued = 0;
    // Stands if libcurl leaves no completion message for this handle.
    CURLcode code = CURLE_RECV_ERROR;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            code = message->data.result;
    return FromCurl(code, transfer);
}

std::optional<std::uint64_t> HttpDateToFileTime(const std::string& text)
{
    static const char* const forms[] = { "%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT", "%a %b %e %H:%M:%S %Y" };
    for (const char* form : forms) {
        std::tm tm {};
        const char* end = ::strptime(text.c_str(), form, &tm);
        // The whole text must match; anything left over sends it on to the next form.
        if (!end || *end != '\0')
            continue;
        // timegm reads the fields as UTC, whatever the local time zone.
        const std::time_t seconds = ::timegm(&tm);
        // A date before 1601 would come out negative, which the unsigned result cannot hold.
        if (seconds < -11644473600LL)
            return std::nullopt;
        // Midnight on 1 January 1970 is 0 seconds here and gives 116444736000000000.
        return static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
    }
    return std::nullopt;
}

} // namespace plat::net
