#pragma once
// OpenSSL TLS client over a connected Socket; every wait has the socket's deadline and token.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "plat/net/Socket.h"

using X509_STORE_CTX = struct x509_store_ctx_st;
using X509 = struct x509_st;
using SSL_CTX = struct ssl_ctx_st;

namespace plat::net {

struct TlsOptions {
    // Trust: the system's default locations, every certificate file of <root>/certs, and these
    // files. trustNothing loads none of them.
    bool trustNothing { false };
    std::vector<std::filesystem::path> caFiles;
    // The trusted certificates may be any certificate of the chain, not only a root.
    bool partialChain { false };
    bool verifyPeer { true };
    // Called for each verification step as OpenSSL's verify callback; its answer replaces
    // OpenSSL's verdict. Null keeps OpenSSL's verdict.
    std::function<int(int preverifyOk, X509_STORE_CTX* store)> verify;
    std::string serverName; // SNI; empty: none
    bool noCompression { true };
};

class TlsSession {
public:
    ~TlsSession();
    // Runs the handshake on `socket` (taken over). Null on failure; `error` says why.
    static std::unique_ptr<TlsSession> Connect(Socket socket, const TlsOptions& options,
                                               const Deadline& deadline, const CancelToken* cancel,
                                               std::string& error);

    // The peer's certificate in PEM, empty when none.
    std::string PeerCertificatePem() const;

    struct State;

private:
    TlsSession() = default;
    std::unique_ptr<State> m_state;
};

// The folder of extra trusted certificates: <platform root>/certs.
std::filesystem::path TrustedCertificateFolder();
// Loads the platform's trust into a context: the system's default paths and every
// certificate file of TrustedCertificateFolder().
void LoadPlatformTrust(SSL_CTX* context);

} // namespace plat::net
