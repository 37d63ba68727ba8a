/*
 * Wraps a connected TCP socket in an OpenSSL client session. Connect takes over the socket, fills
 * a context with trusted certificates, ties the options to the SSL object and lets Drive run the
 * handshake under the deadline. During the handshake OpenSSL calls VerifyTrampoline, which finds
 * the options through a process-wide slot that InitOnce must have registered beforehand. A failure
 * at any step destroys the half-built session and leaves a message in error.
 */
#include "plat/net/Tls.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include "plat/Root.h"

namespace plat::net {

// Owns what a session needs. The destructor body frees the SSL object before the socket member
// closes, so the descriptor stays valid while OpenSSL may still refer to it.
struct TlsSession::State {
    Socket socket;
    SSL_CTX* context { nullptr };
    SSL* ssl { nullptr };
    // A copy of the caller's options: the verify callback holds a pointer to it for as long as the
    // SSL object lives.
    TlsOptions options;
    ~State()
    {
        if (ssl)
            SSL_free(ssl);
        if (context)
            SSL_CTX_free(context);
    }
};

namespace {

// Slot number for attaching the options to an SSL object; -1 until InitOnce has run.
int g_optionsIndex = -1;

// Without a callback in the options OpenSSL's own verdict stands; with one, the callback's return
// value replaces it.
int VerifyTrampoline(int preverifyOk, X509_STORE_CTX* store)
{
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const auto* options = ssl ? static_cast<const TlsOptions*>(SSL_get_ex_data(ssl, g_optionsIndex)) : nullptr;
    if (!options || !options->verify)
        return preverifyOk;
    return options->verify(preverifyOk, store);
}

bool InitOnce()
{
    // The static runs the lambda once, even with concurrent first callers, and keeps a failure as
    // the lasting answer.
    static const bool done = [] {
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        g_optionsIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
        return g_optionsIndex >= 0;
    }();
    return done;
}

// Reports the oldest queued error and empties the queue, so a second call in a row gives the
// generic text.
std::string LastSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "tls error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Drives one SSL call that may want to read or write, within the deadline.
template <typename Call>
IoStatus Drive(TlsSession::State& state, const Deadline& deadline, const CancelToken* cancel, Call call, int& result)
{
    for (;;) {
        // SSL_get_error also looks at this thread's error queue; a leftover entry would make a
        // plain "want read" look like a failure.
        ERR_clear_error();
        result = call();
        if (result > 0)
            return IoStatus::Ok;
        const int error = SSL_get_error(state.ssl, result);
        IoStatus status;
        // The wait follows what OpenSSL asks for, not the kind of call: a handshake needs both
        // directions in turn.
        if (error == SSL_ERROR_WANT_READ)
            status = state.socket.WaitReadable(deadline, cancel);
        else if (error == SSL_ERROR_WANT_WRITE)
            status = state.socket.WaitWritable(deadline, cancel);
        else if (error == SSL_ERROR_ZERO_RETURN)
            return IoStatus::Closed;
        else
            return IoStatus::Failed;
        if (status != IoStatus::Ok)
            return status;
    }
}

} // namespace

std::filesystem::path TrustedCertificateFolder()
{
    return plat::PlatformRoot() / "certs";
}

// Adds the system's trust store and the regular files of the platform folder. Load results are
// ignored, so an absent folder or an unreadable file adds nothing and stops nothing, unlike the
// caFiles in Connect.
void LoadPlatformTrust(SSL_CTX* context)
{
    SSL_CTX_set_default_verify_paths(context);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(TrustedCertificateFolder(), ec))
        if (entry.is_regular_file(ec))
            SSL_CTX_load_verify_file(context, entry.path().c_str());
}

TlsSession::~TlsSession() = default;

std::unique_ptr<TlsSession> TlsSession::Connect(Socket socket, const TlsOptions& options, const Deadline& deadline,
                                                const CancelToken* cancel, std::string& error)
{
    if (!InitOnce()) {
        error = "tls initialisation";
        return nullptr;
    }
    std::unique_ptr<TlsSession> session(new TlsSession());
    session->m_state = std::make_unique<State>();
    State& state = *session->m_state;
    state.socket = std::move(socket);
    state.options = options;
    state.context = SSL_CTX_new(TLS_client_method());
    if (!state.context) {
        error = LastSslError();
        return nullptr;
    }
    if (options.noCompression)
        SSL_CTX_set_options(state.context, SSL_OP_NO_COMPRESSION);
    // Peers that close without close_notify end the stream; a body with a length still has to
    // arrive in full (the HTTP client checks it).
    SSL_CTX_set_options(state.context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // trustNothing leaves out the caFiles too, not just the platform's certificates.
    if (!options.trustNothing) {
        LoadPlatformTrust(state.context);
        for (const auto& file : options.caFiles)
            if (SSL_CTX_load_verify_file(state.context, file.c_str()) != 1) {
                error = "cannot load " + file.string() + ": " + LastSslError();
                return nullptr;
            }
    }
    // Lets a chain end at a trusted intermediate certificate, without its root.
    if (options.partialChain)
        X509_STORE_set_flags(SSL_CTX_get_cert_store(state.context), X509_V_FLAG_PARTIAL_CHAIN);
    state.ssl = SSL_new(state.context);
    if (!state.ssl || SSL_set_fd(state.ssl, state.socket.Fd()) != 1) {
        error = LastSslError();
        return nullptr;
    }
    // Points to the session's own copy, since the caller's options may be gone later. It must be
    // set before the handshake, in which the callback reads it.
    SSL_set_ex_data(state.ssl, g_optionsIndex, &state.options);
    if (!options.serverName.empty() && SSL_set_tlsext_host_name(state.ssl, options.serverName.c_str()) != 1) {
        error = LastSslError();
        return nullptr;
    }
    SSL_set_verify(state.ssl, options.verifyPeer ? SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT : SSL_VERIFY_NONE,
                   VerifyTrampoline);
    int result = 0;
    const IoStatus status = Drive(state, deadline, cancel, [&] { return SSL_connect(state.ssl); }, result);
    if (status != IoStatus::Ok) {
        // A peer that closes during the handshake also ends up in the last case.
        error = status == IoStatus::TimedOut ? "handshake timed out"
            : status == IoStatus::Cancelled  ? "handshake cancelled"
                                             : "handshake failed: " + LastSslError();
        return nullptr;
    }
    return session;
}

// Returns an empty string if the peer sent no certificate or the encoding fails. The certificate
// is a counted reference and is released here; the text belongs to the BIO and is copied before
// the BIO is freed.
std::string TlsSession::PeerCertificatePem() const
{
    X509* certificate = SSL_get1_peer_certificate(m_state->ssl);
    if (!certificate)
        return {};
    std::string pem;
    if (BIO* bio = BIO_new(BIO_s_mem())) {
        if (PEM_write_bio_X509(bio, certificate) == 1) {
            char* data = nullptr;
            const long size = BIO_get_mem_data(bio, &data);
            if (size > 0)
                pem.assign(data, static_cast<std::size_t>(size));
        }
        BIO_free(bio);
    }
    X509_free(certificate);
    return pem;
}

} // namespace plat::net
