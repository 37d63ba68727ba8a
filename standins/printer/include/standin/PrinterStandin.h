#pragma once
// A printer's web server on a loopback address for tests: accounting files over HTTP and HTTPS
// with Last-Modified, 404 for unknown paths, an answer delayed ("slow"), or connections
// accepted and never answered ("silent"), or a body without end.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

class PrinterStandin {
public:
    struct File {
        std::string body;
        std::string lastModified; // the header's text; empty: none sent
        bool endless { false };   // the body sent in chunks, over and over, until the peer goes
    };

    // `address`: a numeric loopback address (127.0.0.N, ::1).
    explicit PrinterStandin(std::string address);
    ~PrinterStandin();
    PrinterStandin(const PrinterStandin&) = delete;
    PrinterStandin& operator=(const PrinterStandin&) = delete;

    // Starts listening; false with `error` when the port cannot be had. Port 0 picks one.
    bool ServeHttp(std::uint16_t port, std::string& error);
    // TLS with the certificate chain (PEM, leaf first) and its key.
    bool ServeHttps(std::uint16_t port, const std::filesystem::path& chain, const std::filesystem::path& key,
                    std::string& error);
    std::uint16_t HttpPort() const { return m_httpPort; }
    std::uint16_t HttpsPort() const { return m_httpsPort; }

    void SetFile(const std::string& path, File file);
    void SetDelayMs(int delayMs) { m_delayMs = delayMs; }
    void SetSilent(bool silent) { m_silent = silent; }
    int Requests() const { return m_requests.load(); }
    int OpenConnections() const { return m_open.load(); }

private:
    struct Listener;
    void Serve(Listener& listener);
    void Answer(int fd, void* ssl);

    std::string m_address;
    std::mutex m_mutex;
    std::map<std::string, File> m_files;
    std::atomic<int> m_delayMs { 0 };
    std::atomic<bool> m_silent { false };
    std::atomic<int> m_requests { 0 };
    std::atomic<int> m_open { 0 };
    std::uint16_t m_httpPort { 0 };
    std::uint16_t m_httpsPort { 0 };
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

} // namespace standin
