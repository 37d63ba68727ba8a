#pragma once
// HTTP/1.1 requests through libcurl: one request per call, every wait under the caller's
// deadline and cancel token (the token's descriptor wakes the transfer at once), the body
// bounded, no redirect followed, no proxy, no content decoding.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <openssl/x509_vfy.h>
#include "plat/net/Socket.h"

namespace plat::net {

struct HttpHead {
    int status { 0 };
    std::map<std::string, std::string> headers; // names in lower case
    std::optional<std::string> Header(const std::string& lowerName) const;
};

// TooLarge: the body passes the request's limit. Connect: no connection (refused, unreachable,
// no such host). Tls: the handshake or the peer's verification failed.
enum class HttpError { None, Send, Receive, Malformed, TimedOut, Cancelled, TooLarge, Connect, Tls };

struct HttpTlsOptions {
    // Trust: the platform's (system paths and <root>/certs) and these files.
    std::vector<std::filesystem::path> caFiles;
    // The trusted certificates may be any certificate of the chain, not only a root.
    bool partialChain { false };
    // The peer's certificate must name the URL's host.
    bool verifyHost { true };
    // OpenSSL's verify callback; its answer replaces OpenSSL's verdict. Null keeps it.
    std::function<int(int preverifyOk, X509_STORE_CTX* store)> verify;
};

struct HttpRequest {
    static constexpr std::uint64_t kDefaultBodyLimit = 16u << 20;

    std::string method { "GET" }; // GET or POST
    std::string url;              // http(s)://host[:port]/path; IPv6 literals in brackets
    std::vector<std::string> headers; // "Name: value"; "Name:" removes one libcurl would send
    std::string body;                 // sent with POST
    std::uint64_t bodyLimit { kDefaultBodyLimit };
    const HttpTlsOptions* tls { nullptr }; // https: null is the platform's trust alone
    // A socket already connected to the URL's host and port (plain HTTP): used instead of a
    // connection of the request's own, and closed with it.
    Socket connected;
    // Called once the head is in; false ends the request there without an error (`stopped`).
    std::function<bool(const HttpHead&)> onHead;
    // Receives the body as it comes; false ends the request there without an error
    // (`stopped`). Null: the body goes to the response's `body`.
    std::function<bool(const char* data, std::size_t size)> onBody;
};

struct HttpResponse {
    HttpHead head;
    std::string body;
    bool stopped { false }; // onHead or onBody ended the request
};

HttpError Perform(HttpRequest& request, HttpResponse& response, const Deadline& deadline,
                  const CancelToken* cancel);

// Parses an HTTP date (IMF-fixdate, RFC 850 or asctime form) into a Windows FILETIME value
// (100 ns since 1601-01-01 UTC); nullopt when it is no such date.
std::optional<std::uint64_t> HttpDateToFileTime(const std::string& text);
// The host part for a Host header and a URL: an IPv6 literal in brackets.
std::string HostForHeader(const std::string& host);

} // namespace plat::net
