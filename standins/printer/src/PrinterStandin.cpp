/*
 * Answers HTTP and HTTPS requests from a table of files held in memory, with one thread per
 * listening port. Each thread accepts a connection, handles it to the end and closes it before
 * taking the next, so a slow or endless answer holds up that port but not another. The file table
 * is shared under a mutex, while the delay, the silent switch and the counters are atomics that
 * tests may touch while the threads run. Destruction cancels the listeners' stop tokens and joins
 * their threads.
 */
#include "standin/PrinterStandin.h"

#include <chrono>
#include <sstream>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "plat/net/Cancel.h"
#include "plat/net/Socket.h"

namespace standin {

// One listening port with its thread; `tls` stays null for plain HTTP. The thread must be joined
// before this is destroyed, as destroying a joinable std::thread ends the process.
struct PrinterStandin::Listener {
    plat::net::Socket socket;
    SSL_CTX* tls { nullptr };
    plat::net::CancelToken stop;
    std::thread thread;
    ~Listener()
    {
        if (tls)
            SSL_CTX_free(tls);
    }
};

PrinterStandin::PrinterStandin(std::string address) : m_address(std::move(address)) { }

PrinterStandin::~PrinterStandin()
{
    // All tokens are cancelled before the first join, so the threads wind down side by side. The
    // joins come before any member goes, because the threads use the file table and its mutex.
    for (auto& listener : m_listeners)
        listener->stop.Cancel();
    for (auto& listener : m_listeners)
        if (listener->thread.joinable())
            listener->thread.join();
}

bool PrinterStandin::ServeHttp(std::uint16_t port, std::string& error)
{
    int code = 0;
    auto listener = std::make_unique<Listener>();
    listener->socket = plat::net::ListenTcp(m_address, port, code);
    if (!listener->socket.Valid()) {
        error = "cannot listen on " + m_address + ":" + std::to_string(port) + " (" + std::to_string(code) + ")";
        return false;
    }
    // Read back from the socket, since a requested port of 0 leaves the choice to the system.
    m_httpPort = plat::net::LocalPort(listener->socket);
    // The vector may move its pointers as it grows, but the Listener itself stays put, so the
    // thread can keep this reference.
    Listener& ref = *listener;
    m_listeners.push_back(std::move(listener));
    ref.thread = std::thread([this, &ref] { Serve(ref); });
    return true;
}

bool PrinterStandin::ServeHttps(std::uint16_t port, const std::filesystem::path& chain, const std::filesystem::path& key,
                                std::string& error)
{
    auto listener = std::make_unique<Listener>();
    listener->tls = SSL_CTX_new(TLS_server_method());
    if (!listener->tls || SSL_CTX_use_certificate_chain_file(listener->tls, chain.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file(listener->tls, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        error = "cannot load the certificate chain or key";
        return false;
    }
    int code = 0;
    listener->socket = plat::net::ListenTcp(m_address, port, code);
    if (!listener->socket.Valid()) {
        error = "cannot listen on " + m_address + ":" + std::to_string(port) + " (" + std::to_string(code) + ")";
        return false;
    }
    m_httpsPort = plat::net::LocalPort(listener->socket);
    Listener& ref = *listener;
    m_listeners.push_back(std::move(listener));
    ref.thread = std::thread([this, &ref] { Serve(ref); });
    return true;
}

void PrinterStandin::SetFile(const std::string& path, File file)
{
    std::lock_guard lock(m_mutex);
    // Keys always begin with a slash, as request paths do: "a.xml" is stored as "/a.xml". An
    // existing entry is replaced.
    m_files[path.starts_with('/') ? path : "/" + path] = std::move(file);
}

void PrinterStandin::Serve(Listener& listener)
{
    std::vector<int> silentPeers; // held open, never answered, closed when the stand-in stops
    for (;;) {
        pollfd fds[2] = { { listener.socket.Fd(), POLLIN, 0 }, { listener.stop.Fd(), POLLIN, 0 } };
        // The wait has no time limit; cancelling the stop token is what ends it.
        if (::poll(fds, 2, -1) < 0 || listener.stop.Cancelled())
            break;
        const int fd = ::accept4(listener.socket.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (m_silent) {
            silentPeers.push_back(fd);
            m_open = static_cast<int>(silentPeers.size());
            continue;
        }
        // Slow answers wait on the stop token, so a stopping stand-in never hangs.
        if (const int delay = m_delayMs.load(); delay > 0) {
            // On HTTPS the delay comes before the handshake, so the client waits there.
            pollfd wait { listener.stop.Fd(), POLLIN, 0 };
            ::poll(&wait, 1, delay);
        }
        SSL* ssl = nullptr;
        if (listener.tls) {
            ssl = SSL_new(listener.tls);
            SSL_set_fd(ssl, fd);
            timeval timeout { 5, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            if (SSL_accept(ssl) != 1) {
                // OpenSSL's error queue belongs to the thread and would carry this failure over to
                // the next connection.
                ERR_clear_error();
                SSL_free(ssl);
                ::close(fd);
                continue;
            }
        }
        Answer(fd, ssl);
        if (ssl) {
            // Sends the closing alert without waiting for the peer's. SSL_free leaves a descriptor
            // given by SSL_set_fd open, hence the separate close.
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        ::close(fd);
    }
    for (int fd : silentPeers)
        ::close(fd);
}

void PrinterStandin::Answer(int fd, void* sslHandle)
{
    SSL* ssl = static_cast<SSL*>(sslHandle);
    auto receive = [&](char* data, int size) { return ssl ? SSL_read(ssl, data, size) : static_cast<int>(::recv(fd, data, static_cast<std::size_t>(size), 0)); };
    auto send = [&](const std::string& data) {
        if (ssl)
            SSL_write(ssl, data.data(), static_cast<int>(data.size()));
        else
            [[maybe_unused]] auto sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    };
    timeval timeout { 5, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request;
    char block[2048];
    // The whole request is searched each time because the blank line may be split between two
    // reads.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int got = receive(block, sizeof block);
        if (got <= 0)
            return;
        request.append(block, static_cast<std::size_t>(got));
    }
    // A peer that closes or stays quiet for five seconds before finishing its headers is not
    // counted; a request answered with 404 is.
    ++m_requests;
    std::string path;
    if (request.starts_with("GET ")) {
        const auto end = request.find(' ', 4);
        // "GET /a.xml HTTP/1.1" has its second space at 10, giving six characters, "/a.xml". Other
        // methods leave the path empty, which matches no key.
        path = request.substr(4, end == std::string::npos ? std::string::npos : end - 4);
    }
    std::unique_lock lock(m_mutex);
    const auto found = m_files.find(path);
    if (found == m_files.end()) {
        lock.unlock();
        send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    // Copied so that the lock is not held while sending, and SetFile can replace the entry
    // meanwhile.
    const File file = found->second;
    lock.unlock();
    if (file.endless) {
        std::string chunk;
        // A 100-byte body is repeated 656 times to 65600 bytes, framed as hex 10040. An empty body
        // would never fill the chunk, so "x" takes its place.
        while (chunk.size() < 65536)
            chunk += file.body.empty() ? std::string("x") : file.body;
        std::ostringstream framed;
        framed << std::hex << chunk.size() << "\r\n" << chunk << "\r\n";
        const std::string piece = framed.str();
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n";
        if (!file.lastModified.empty())
            head += "Last-Modified: " + file.lastModified + "\r\n";
        send(head + "\r\n");
        // No closing zero-length chunk is sent; only a failed write ends the loop.
        for (;;) {
            const int sent = ssl ? SSL_write(ssl, piece.data(), static_cast<int>(piece.size()))
                                 : static_cast<int>(::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL));
            if (sent <= 0)
                return;
        }
    }
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(file.body.size()) + "\r\n";
    if (!file.lastModified.empty())
        answer += "Last-Modified: " + file.lastModified + "\r\n";
    answer += "Connection: close\r\n\r\n" + file.body;
    send(answer);
}

} // namespace standin
