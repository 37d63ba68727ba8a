#pragma once
// A printer of the XML command protocol on a loopback address: commands POSTed to
// "/duvak/ij/command2/port1" or "port2" are answered on the following GETs (204 a set number
// of times, then one chunked 200). Identity, status codes, inks, bins, trays, roll widths and
// the paper types with their names and qualities come from a fixture file. It can redirect
// POSTs with 307, serve TLS in small records, keep silent, pad replies, count requests, and
// answer one operation the way a hostile printer would.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

class TruxPrinter {
public:
    // `address`: numeric loopback address (127.0.0.N, ::1).
    explicit TruxPrinter(std::string address);
    ~TruxPrinter();
    TruxPrinter(const TruxPrinter&) = delete;
    TruxPrinter& operator=(const TruxPrinter&) = delete;

    // Reads the fixture (see README); false with `error` when it cannot be read.
    bool LoadFixture(const std::filesystem::path& fixture, std::string& error);
    bool ServeHttp(std::uint16_t port, std::string& error);
    // TLS with a certificate chain (PEM, leaf first) and its key; records of at most
    // `maxRecord` bytes of plain text (small records arrive split and several per read).
    bool ServeHttps(std::uint16_t port, const std::filesystem::path& chain, const std::filesystem::path& key,
                    std::size_t maxRecord, std::string& error);

    void SetNoContentPolls(int count) { m_noContentPolls = count; }
    void SetSilent(bool silent) { m_silent = silent; }
    // Plain-HTTP POSTs are answered 307 with this Location (empty: none).
    void SetRedirect(const std::string& location);
    // POSTs of this operation are answered 503 (empty: none).
    void SetFailing(const std::string& operation);
    // Replies are padded with a comment to exactly this many bytes (0: no padding).
    void SetReplySize(std::size_t bytes) { m_replySize = bytes; }

    enum class Hostile {
        None,
        Deep, // the reply nests 4000 elements (about 28 KB), or the hostile size
        Reset, // the GET of the reply is answered with a TCP reset
        Cut, // the reply's head and half its body, then the connection closes
        Garbage, // the reply's body is as many random bytes
        LongHeader, // the reply's head carries a 1 MB header line
        Drip, // the reply's response comes one byte every 2 s
        Silent, // the POST is read and never answered; nothing more is answered
        Oversize, // the reply is padded to 24 MB (or the hostile size), streamed in 64 KiB chunks
        Short, // the reply's Content-Length is half of it; the whole reply is sent
        NoContent, // every GET after the POST is answered 204
        ServerErrorOnce, // the GET of the reply is answered 500 once; the command sent again is answered
    };
    // How commands of `operation` ("GetCapability", "GetStatus", ...) are answered, from the
    // command after the first `spared` ones of that operation on.
    void SetHostile(Hostile mode, const std::string& operation, int spared = 0);
    // Nesting levels of Deep, bytes of Oversize (0: their defaults).
    void SetHostileSize(std::size_t size) { m_hostileSize = size; }

    int Requests() const { return m_requests.load(); }
    // Operation names of the commands received, in order ("GetCapability", ...).
    std::vector<std::string> Operations() const;
    // The reply the stand-in produces for a command (what a GET delivers).
    std::string ReplyFor(const std::string& command) const;

private:
    struct Listener;
    struct Connection;
    void Serve(Listener& listener);
    void Handle(Connection& connection, bool tls);

    std::string m_address;
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::string>> m_fixture; // key -> lines in order
    std::map<std::string, std::vector<std::string>> m_byPaperType; // "name plain" -> its lines
    std::vector<std::string> m_operations;
    std::string m_redirect;
    std::string m_failing;
    Hostile m_hostile { Hostile::None };
    std::string m_hostileOperation;
    int m_hostileSpared { 0 };
    std::atomic<std::size_t> m_hostileSize { 0 };
    std::atomic<int> m_noContentPolls { 0 };
    std::atomic<bool> m_silent { false };
    std::atomic<std::size_t> m_replySize { 0 };
    std::atomic<int> m_requests { 0 };
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

} // namespace standin
