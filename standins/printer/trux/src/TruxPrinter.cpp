/*
 * Plays the printer's side of an HTTP back channel, with replies built from text lines.
 * LoadFixture sorts the fixture's lines by key, and ReplyFor turns a command and those lines into
 * XML. Each ServeHttp or ServeHttps call opens a port with its own thread, where Serve accepts
 * connections one at a time and Handle answers them: a POST prepares the reply, later GETs on the
 * same connection fetch it. m_mutex guards the fixture, the operation list and the redirect,
 * failing and hostile settings; the single counters and switches are atomics. Load the fixture
 * before commands arrive, or the replies carry empty values.
 */
#include "standin/TruxPrinter.h"
#include <limits>
#include <random>
#include <fstream>
#include <sstream>
#include <thread>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include "plat/net/Socket.h"

namespace standin {
namespace {

const char* const kNamespace = "http://www.duvak.com/ns/cmd/2008/07/common/";

// Plain text search, not XML parsing: it takes the first `open` and the first `close` after it,
// and does not decode entities. A missing marker gives an empty string, the same as an empty
// element, so callers cannot tell the two apart.
std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    const std::size_t start = text.find(open);
    if (start == std::string::npos)
        return {};
    const std::size_t from = start + open.size();
    const std::size_t end = text.find(close, from);
    return end == std::string::npos ? std::string() : text.substr(from, end - from);
}

// Works character by character and never rescans its output, so the & of an entity it has just
// written is not escaped again. Apostrophes stay as they are, so attribute values built with it
// must stand in double quotes.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Always returns exactly `count` entries, so callers may index without a check. With count 3,
// "plain en Matt paper" gives "plain", "en" and "Matt paper"; "plain" alone gives "plain" and two
// empty strings.
std::vector<std::string> Words(const std::string& line, std::size_t count)
{
    // The first count-1 words, then the rest of the line as the last.
    std::vector<std::string> words;
    std::size_t at = 0;
    while (words.size() + 1 < count) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        const std::size_t end = line.find(' ', start);
        words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? line.size() : end;
    }
    const std::size_t rest = line.find_first_not_of(' ', at);
    if (rest != std::string::npos)
        words.push_back(line.substr(rest));
    while (words.size() < count)
        words.emplace_back();
    // A lone "-" stands for an empty value. It lets a fixture line leave out a middle column
    // without shifting the ones after it.
    for (auto& word : words)
        if (word == "-")
            word.clear();
    return words;
}

// `parameters` is inserted as finished XML, so values in it must already have gone through Escape.
std::string Frame(const std::string& operation, const std::string& serviceType, const std::string& parameters)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?><cmd xmlns:trux=\"") + kNamespace
        + "\"><trux:contents><trux:operation>" + operation + "</trux:operation><trux:param_set servicetype=\""
        + serviceType + "\">" + parameters + "</trux:param_set></trux:contents></cmd>";
}

} // namespace

// One open port. Its thread uses the socket, `tls` and `stop`, so it must be joined before the
// listener is destroyed; the TruxPrinter destructor does that. A listener that failed to open has
// no running thread and can simply be dropped.
struct TruxPrinter::Listener {
    plat::net::Socket socket;
    SSL_CTX* tls { nullptr };
    int stop { -1 };
    std::thread thread;
    ~Listener()
    {
        if (tls)
            SSL_CTX_free(tls);
        if (stop >= 0)
            ::close(stop);
    }
};

// A view of one accepted connection that owns neither the descriptors nor the SSL object: Serve
// closes and frees them after Handle returns, and `stop` is the listener's. `buffered` holds bytes
// received but not yet used, which may include the start of the next request.
struct TruxPrinter::Connection {
    int fd { -1 };
    int stop { -1 };
    SSL* ssl { nullptr };
    std::string buffered;

    // Waits for data; false at stop or end of stream.
    bool Fill()
    {
        // OpenSSL may hold decrypted bytes of a record it has already read from the socket. poll
        // cannot see those, so waiting here while some are pending could stall although data is
        // ready.
        if (!ssl || SSL_pending(ssl) == 0) {
            pollfd fds[2] = { { fd, POLLIN, 0 }, { stop, POLLIN, 0 } };
            // The wait is limited to 30 s, so an idle connection also ends with false. As the
            // listener serves one connection at a time, this is what frees it from a peer that
            // stays connected without sending.
            if (::poll(fds, 2, 30000) <= 0 || (fds[1].revents & POLLIN))
                return false;
        }
        char block[16384];
        const int got = ssl ? SSL_read(ssl, block, sizeof block) : static_cast<int>(::recv(fd, block, sizeof block, 0));
        if (got <= 0)
            return false;
        buffered.append(block, static_cast<std::size_t>(got));
        return true;
    }
    // Sends everything or returns false, looping because one call may take only part of the data.
    // Empty data succeeds without a call.
    bool Write(const std::string& data)
    {
        if (ssl) {
            std::size_t at = 0;
            while (at < data.size()) {
                const int sent = SSL_write(ssl, data.data() + at, static_cast<int>(data.size() - at));
                if (sent <= 0)
                    return false;
                at += static_cast<std::size_t>(sent);
            }
            return true;
        }
        std::size_t at = 0;
        while (at < data.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
            // would end the process.
            const ssize_t sent = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            at += static_cast<std::size_t>(sent);
        }
        return true;
    }
};

TruxPrinter::TruxPrinter(std::string address) : m_address(std::move(address)) { }

TruxPrinter::~TruxPrinter()
{
    // Two passes: all threads are signalled first, then joined, so they shut down in parallel. The
    // event is never read back, so it stays readable and ends both a wait in Fill and the next
    // wait in Serve.
    for (auto& listener : m_listeners) {
        const std::uint64_t one = 1;
        if (::write(listener->stop, &one, sizeof one) < 0) { }
    }
    for (auto& listener : m_listeners)
        if (listener->thread.joinable())
            listener->thread.join();
}

bool TruxPrinter::LoadFixture(const std::filesystem::path& fixture, std::string& error)
{
    std::ifstream in(fixture);
    if (!in) {
        error = "cannot read " + fixture.string();
        return false;
    }
    std::map<std::string, std::vector<std::string>> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // The first word is the key and the rest is the value. "ink black 40" adds "black 40" to
        // the list under "ink"; a key without a value adds an empty string. Repeated keys keep the
        // file's order, which ReplyFor passes on in its lists.
        const std::size_t space = line.find(' ');
        entries[line.substr(0, space)].push_back(space == std::string::npos ? "" : line.substr(space + 1));
    }
    // Names, purposes and qualities by paper type: a catalog of thousands is answered without
    // reading every line for each command.
    std::map<std::string, std::vector<std::string>> byPaperType;
    // The index key joins both parts, as in "quality plain", while the stored value remains the
    // whole line with the paper type as its first word. ReplyFor splits the lines again on that
    // assumption.
    for (const char* key : { "name", "purposes", "quality" })
        for (const auto& entry : entries[key])
            byPaperType[std::string(key) + " " + Words(entry, 2)[0]].push_back(entry);
    // Both maps are built without the lock and swapped in together under it, so a reply made at
    // the same time sees either the old fixture or the new one, not a mix. A file that cannot be
    // opened leaves the old fixture in place.
    std::lock_guard lock(m_mutex);
    m_fixture = std::move(entries);
    m_byPaperType = std::move(byPaperType);
    return true;
}

void TruxPrinter::SetRedirect(const std::string& location)
{
    std::lock_guard lock(m_mutex);
    m_redirect = location;
}

void TruxPrinter::SetFailing(const std::string& operation)
{
    std::lock_guard lock(m_mutex);
    m_failing = operation;
}

// Replaces the previous setting as a whole, including its count of spared commands, so only one
// operation can be hostile at a time. Commands already taken keep the mode they were given.
void TruxPrinter::SetHostile(Hostile mode, const std::string& operation, int spared)
{
    std::lock_guard lock(m_mutex);
    m_hostile = mode;
    m_hostileOperation = operation;
    m_hostileSpared = spared;
}

std::vector<std::string> TruxPrinter::Operations() const
{
    std::lock_guard lock(m_mutex);
    return m_operations;
}

// Takes m_mutex for its whole run, because the helpers return references into the maps. The mutex
// is not recursive, so callers must not hold it; Handle releases it first. Hostile modes play no
// part here, as Handle applies them to the finished text.
std::string TruxPrinter::ReplyFor(const std::string& command) const
{
    std::lock_guard lock(m_mutex);
    // Gives the lookups something to refer to when a key is absent, so a missing entry becomes an
    // empty list or value and not an error.
    static const std::vector<std::string> none;
    auto all = [this](const char* key) -> const std::vector<std::string>& {
        const auto found = m_fixture.find(key);
        return found == m_fixture.end() ? none : found->second;
    };
    auto one = [&](const char* key) {
        const auto& lines = all(key);
        return lines.empty() ? std::string() : lines.front();
    };
    const std::string operation = Between(command, "<trux:operation>", "</trux:operation>");
    const std::string service = Between(command, "servicetype=\"", "\"");
    const std::string format = Between(command, "<trux:format>", "</trux:format>");
    const std::string paperType = Between(command, "<trux:custom_papertype>", "</trux:custom_papertype>");
    auto ofPaperType = [&](const char* key) -> const std::vector<std::string>& {
        const auto found = m_byPaperType.find(std::string(key) + " " + paperType);
        return found == m_byPaperType.end() ? none : found->second;
    };
    std::string reply;
    if (operation == "GetCapability" && service == "device") {
        std::string p = "<trux:response>OK</trux:response>";
        for (const char* key : { "manufacturer", "model", "serialnumber", "product_serialnumber", "firmver" })
            p += std::string("<trux:") + key + ">" + Escape(one(key)) + "</trux:" + key + ">";
        reply = Frame("GetCapabilityResponse", "device", p);
    } else if (operation == "GetCapability" && service == "print") {
        std::string p = "<trux:response>OK</trux:response><trux:outputbin>" + Escape(one("outputbin"))
            + "</trux:outputbin><trux:roll_media_width>" + Escape(one("roll_media_width")) + "</trux:roll_media_width>";
        for (const auto& type : all("p1type"))
            p += "<trux:custom_papertype_list outputbin=\"outputbin_p1\" custom_papertype=\"" + Escape(type) + "\"></trux:custom_papertype_list>";
        reply = Frame("GetCapabilityResponse", "print", p);
    } else if (operation == "GetCapability" && service == "media") {
        std::string p = "<trux:response>OK</trux:response><trux:papertype_info_list>";
        for (const auto& line : all("papertype")) {
            const auto w = Words(line, 2);
            p += "<trux:papertype_info id=\"" + Escape(w[0]) + "\"><trux:checksum>" + Escape(w[1])
                + "</trux:checksum><trux:visible>on</trux:visible></trux:papertype_info>";
        }
        reply = Frame("GetCapabilityResponse", "media", p + "</trux:papertype_info_list>");
    } else if (operation == "GetStatus") {
        std::string p = "<trux:response>OK</trux:response><trux:status>" + Escape(one("status"))
            + "</trux:status><trux:status_detail_list>";
        for (const auto& code : all("code"))
            p += "<trux:status_detail><trux:error_code>" + Escape(code) + "</trux:error_code></trux:status_detail>";
        p += "</trux:status_detail_list><trux:marker_info>";
        for (const auto& line : all("ink")) {
            const auto w = Words(line, 2);
            p += "<trux:marker><trux:color>" + Escape(w[0]) + "</trux:color><trux:level>" + Escape(w[1])
                + "</trux:level></trux:marker>";
        }
        p += "</trux:marker_info><trux:inputbin_status>";
        // Each bin line feeds two places: its detection goes inside inputbin_status, while its
        // paper type, size, width and height are collected here and appended after that element
        // closes.
        std::string current;
        for (const auto& line : all("bin")) {
            const auto w = Words(line, 6);
            const std::string bin = " physicalinputbin=\"" + Escape(w[0]) + "\"";
            p += "<trux:inputbin" + bin + "><trux:detection>" + Escape(w[1]) + "</trux:detection></trux:inputbin>";
            current += "<trux:current_custom_papertype" + bin + ">" + Escape(w[2]) + "</trux:current_custom_papertype>"
                + "<trux:currentpapersize" + bin + ">" + Escape(w[3]) + "</trux:currentpapersize>"
                + "<trux:current_papersize_width" + bin + ">" + Escape(w[4]) + "</trux:current_papersize_width>"
                + "<trux:current_papersize_height" + bin + ">" + Escape(w[5]) + "</trux:current_papersize_height>";
        }
        p += "</trux:inputbin_status>" + current;
        reply = Frame("GetStatusResponse", "print", p);
    } else if (operation == "StartResource") {
        // The job ID is a constant; no resource state is kept between this command and a following
        // ReceiveData.
        reply = Frame("StartResourceResponse", "media", "<trux:response>OK</trux:response><trux:jobID>17</trux:jobID>");
    } else if (operation == "ReceiveData" && format == "media_name") {
        // The two ReceiveData documents are not wrapped by Frame. They therefore contain no
        // trux:param_set element, which matters for the Deep mode in Handle.
        reply = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><medianame>";
        for (const auto& line : ofPaperType("name")) {
            const auto w = Words(line, 3);
            if (w[0] == paperType)
                reply += "<medianame_item language=\"" + Escape(w[1]) + "\">" + Escape(w[2]) + "</medianame_item>";
        }
        reply += "</medianame>";
    } else if (operation == "ReceiveData" && format == "hmi2") {
        std::string purposes;
        std::string entries;
        // The last purposes line for the type wins, whereas each quality line below adds a
        // print_purpose of its own.
        for (const auto& line : ofPaperType("purposes")) {
            const auto w = Words(line, 2);
            if (w[0] == paperType)
                purposes = w[1];
        }
        for (const auto& line : ofPaperType("quality")) {
            const auto w = Words(line, 5);
            if (w[0] == paperType)
                entries += "<print_purpose type=\"" + Escape(w[1]) + "\"><printquality_rgb threeposition=\"" + Escape(w[2])
                    + "\" type=\"" + Escape(w[3]) + "\"><availableresolution>" + Escape(w[4])
                    + "</availableresolution></printquality_rgb></print_purpose>";
        }
        reply = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><medium><printcolormode type=\"color\"><borderlessprint>"
            "<availableprint_purpose>" + Escape(purposes) + "</availableprint_purpose>" + entries
            + "</borderlessprint></printcolormode></medium>";
    } else {
        // Anything else is acknowledged with OK under its own name and service type. This also
        // covers a GetCapability for another service and a ReceiveData for another format.
        reply = Frame(operation + "Response", service, "<trux:response>OK</trux:response>");
    }
    const std::size_t size = m_replySize.load();
    // The 7 is the length of the comment marks. A reply of 500 bytes with size 1000 gets 493 x's:
    // 500 + 7 + 493 = 1000. If the size leaves no room for at least one x, the reply goes out
    // unpadded.
    if (size > reply.size() + 7) {
        // The last '<' starts the root's closing tag, so the comment lands inside the root element
        // and the document stays well formed.
        const std::size_t end = reply.rfind('<');
        reply.insert(end, "<!--" + std::string(size - reply.size() - 7, 'x') + "-->");
    }
    return reply;
}

namespace {

// Why a listener could not be opened, in words.
std::string ListenFailure(const std::string& address, std::uint16_t port, int code)
{
    std::string why;
    if (code == plat::net::WSAEADDRINUSE)
        why = "the port is in use";
    else if (code == plat::net::WSAHOST_NOT_FOUND || code == plat::net::WSANO_DATA)
        why = "not a numeric address";
    else
        why = "not allowed, or not an address of this machine (a port below 1024 needs root or a network "
              "namespace of its own)";
    return "cannot listen on " + address + ":" + std::to_string(port) + ": " + why;
}

} // namespace

bool TruxPrinter::ServeHttp(std::uint16_t port, std::string& error)
{
    auto listener = std::make_unique<Listener>();
    int code = 0;
    listener->socket = plat::net::ListenTcp(m_address, port, code);
    listener->stop = ::eventfd(0, EFD_CLOEXEC);
    if (!listener->socket.Valid() || listener->stop < 0) {
        error = ListenFailure(m_address, port, code);
        return false;
    }
    // The unique_ptr keeps the listener at a fixed address, so this reference stays valid when
    // m_listeners grows. The vector itself has no lock, so ports should be opened from one thread.
    Listener& ref = *listener;
    m_listeners.push_back(std::move(listener));
    ref.thread = std::thread([this, &ref] { Serve(ref); });
    return true;
}

bool TruxPrinter::ServeHttps(std::uint16_t port, const std::filesystem::path& chain, const std::filesystem::path& key,
                             std::size_t maxRecord, std::string& error)
{
    auto listener = std::make_unique<Listener>();
    listener->tls = SSL_CTX_new(TLS_server_method());
    // On each early return the unique_ptr destroys the listener, whose destructor frees the
    // context.
    if (!listener->tls || SSL_CTX_use_certificate_chain_file(listener->tls, chain.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file(listener->tls, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        error = "cannot load the certificate chain or key";
        return false;
    }
    // OpenSSL takes fragment limits from 512 to 16384 bytes. A smaller maxRecord, such as 0, keeps
    // the library's default.
    if (maxRecord >= 512)
        SSL_CTX_set_max_send_fragment(listener->tls, maxRecord);
    int code = 0;
    listener->socket = plat::net::ListenTcp(m_address, port, code);
    listener->stop = ::eventfd(0, EFD_CLOEXEC);
    if (!listener->socket.Valid() || listener->stop < 0) {
        error = ListenFailure(m_address, port, code);
        return false;
    }
    Listener& ref = *listener;
    m_listeners.push_back(std::move(listener));
    ref.thread = std::thread([this, &ref] { Serve(ref); });
    return true;
}

// Serves one connection to its end before accepting the next; further clients wait in the listen
// queue meanwhile. To have two connections answered at once, open two ports.
void TruxPrinter::Serve(Listener& listener)
{
    for (;;) {
        pollfd fds[2] = { { listener.socket.Fd(), POLLIN, 0 }, { listener.stop, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        const int fd = ::accept(listener.socket.Fd(), nullptr, nullptr);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection connection;
        connection.fd = fd;
        connection.stop = listener.stop;
        bool ok = true;
        if (listener.tls) {
            connection.ssl = SSL_new(listener.tls);
            ok = connection.ssl && SSL_set_fd(connection.ssl, fd) == 1 && SSL_accept(connection.ssl) == 1;
        }
        if (ok)
            Handle(connection, listener.tls != nullptr);
        if (connection.ssl) {
            SSL_shutdown(connection.ssl);
            SSL_free(connection.ssl);
        }
        // OpenSSL's error queue belongs to the thread, so entries from a failed handshake would
        // otherwise linger into the next connection.
        ERR_clear_error();
        ::close(fd);
    }
}

// The prepared reply, the poll count and the hostile mode are local, so a reply can only be
// fetched on the connection that posted its command, and a new command replaces a reply not yet
// fetched. Both paths share this state. In the loop, `continue` keeps the connection open and
// `return` makes Serve close it.
void TruxPrinter::Handle(Connection& connection, bool tls)
{
    std::string pending;
    bool havePending = false;
    int polls = 0;
    Hostile hostile = Hostile::None;
    for (;;) {
        std::size_t end;
        while ((end = connection.buffered.find("\r\n\r\n")) == std::string::npos)
            if (!connection.Fill())
                return;
        // Only the head is removed from the buffer, and later only `length` bytes of body;
        // whatever follows belongs to the next request.
        const std::string head = connection.buffered.substr(0, end + 4);
        connection.buffered.erase(0, end + 4);
        std::size_t length = 0;
        const std::string lower = [&] {
            std::string l = head;
            for (auto& c : l)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return l;
        }();
        // Header names are case-insensitive, so the search uses the lowered copy. It has the same
        // length as the head, so the offset fits both; 15 is the length of "content-length:".
        // Without this header the body counts as empty.
        if (const std::size_t at = lower.find("content-length:"); at != std::string::npos)
            length = std::stoul(head.substr(at + 15));
        while (connection.buffered.size() < length)
            if (!connection.Fill())
                return;
        const std::string body = connection.buffered.substr(0, length);
        connection.buffered.erase(0, length);
        // Counts each request read in full, before any decision, so ignored, redirected and
        // refused ones are included.
        ++m_requests;
        if (m_silent)
            continue;
        // The text between the first two spaces of the request line: "POST
        // /duvak/ij/command2/port1 HTTP/1.1" gives the path alone.
        const std::string path = Between(head, " ", " ");
        const bool post = head.rfind("POST ", 0) == 0;
        if (path != "/duvak/ij/command2/port1" && path != "/duvak/ij/command2/port2") {
            if (!connection.Write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"))
                return;
            continue;
        }
        if (post) {
            std::string redirect;
            {
                std::lock_guard lock(m_mutex);
                // TLS connections ignore the redirect, so a Location that leads to this printer's
                // own HTTPS port is answered there and does not loop. A redirected command is not
                // recorded in m_operations.
                redirect = tls ? std::string() : m_redirect;
            }
            if (!redirect.empty()) {
                if (!connection.Write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + redirect
                                      + "\r\nContent-Length: 0\r\n\r\n"))
                    return;
                continue;
            }
            bool failing = false;
            {
                std::lock_guard lock(m_mutex);
                m_operations.push_back(Between(body, "<trux:operation>", "</trux:operation>"));
                failing = !m_failing.empty() && m_operations.back() == m_failing;
                hostile = Hostile::None;
                // The count drops only for commands of the chosen operation, since && skips it for
                // others. With 2 spared, the first two see 2 and 1 and pass; the third sees 0 and
                // turns hostile, as do those after it.
                if (m_operations.back() == m_hostileOperation && m_hostileSpared-- <= 0)
                    hostile = m_hostile;
            }
            // Comes before the failing check, so Silent wins when both apply to an operation.
            // Fill's 30 s limit ends this wait too, and what is read here is not added to
            // m_requests.
            if (hostile == Hostile::Silent) {
                // Reads on, answers nothing, until the peer goes or the stand-in stops.
                while (connection.Fill())
                    connection.buffered.clear();
                return;
            }
            if (failing) {
                if (!connection.Write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"))
                    return;
                continue;
            }
            pending = ReplyFor(body);
            if (hostile == Hostile::Deep) {
                // The nest goes right after the opening param_set tag. Replies without that
                // element are sent unchanged. It is added after ReplyFor's padding, so the result
                // is longer than a set reply size.
                const std::size_t at = pending.find("<trux:param_set");
                const std::size_t open = at == std::string::npos ? std::string::npos : pending.find('>', at);
                if (open != std::string::npos) {
                    const std::size_t levels = m_hostileSize.load() ? m_hostileSize.load() : 4000;
                    std::string nest;
                    for (std::size_t i = 0; i < levels; ++i)
                        nest += "<a>";
                    for (std::size_t i = 0; i < levels; ++i)
                        nest += "</a>";
                    pending.insert(open + 1, nest);
                }
            }
            havePending = true;
            // The largest int means "without end" and is never counted down below. Otherwise, with
            // 2 polls set, the first two GETs get 204 and the third gets the reply.
            polls = hostile == Hostile::NoContent ? std::numeric_limits<int>::max() : m_noContentPolls.load();
            if (!connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"))
                return;
            continue;
        }
        // A GET with nothing prepared also gets 204, as does one after the reply was delivered.
        // polls may then fall below zero, which does no harm because the next accepted command
        // sets it anew.
        if (!havePending || polls > 0) {
            if (polls != std::numeric_limits<int>::max())
                --polls;
            if (!connection.Write("HTTP/1.1 204 No Content\r\n\r\n"))
                return;
            continue;
        }
        if (hostile == Hostile::Drip) {
            const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(pending.size())
                + "\r\n\r\n" + pending;
            for (char c : response) {
                if (!connection.Write(std::string(1, c)))
                    return;
                pollfd stop { connection.stop, POLLIN, 0 };
                // The wait on the stop event doubles as the 2 s timer: 0 means the time ran out
                // and the next byte is due, anything else ends the connection. A response of 300
                // bytes takes about ten minutes, so the destructor must be able to break in.
                if (::poll(&stop, 1, 2000) != 0)
                    return;
            }
            havePending = false;
            continue;
        }
        if (hostile == Hostile::ServerErrorOnce) {
            {
                std::lock_guard lock(m_mutex);
                // Switches the mode off for the whole printer, not just this connection, so the
                // command is answered normally when sent again. The reply is dropped below, so a
                // further GET without a new POST gets 204.
                m_hostile = Hostile::None;
            }
            if (!connection.Write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"))
                return;
            havePending = false;
            continue;
        }
        if (hostile == Hostile::Reset) {
            // Lingering switched on with a time of 0 makes the close in Serve send a reset in
            // place of the normal end of stream.
            const linger reset { 1, 0 };
            ::setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            return;
        }
        if (hostile == Hostile::Cut) {
            // The head promises the full size: for 800 bytes, 400 follow. The result is ignored
            // because the connection ends here either way.
            connection.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(pending.size()) + "\r\n\r\n"
                + pending.substr(0, pending.size() / 2));
            return;
        }
        if (hostile == Hostile::Garbage) {
            // Seeded with the reply's size, so a reply of the same length gives the same bytes in
            // each run and a failure can be repeated.
            std::mt19937 random(static_cast<unsigned>(pending.size()));
            std::string bytes(pending.size(), '\0');
            for (auto& c : bytes)
                c = static_cast<char>(random() & 0xFF);
            if (!connection.Write(
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes))
                return;
            havePending = false;
            continue;
        }
        if (hostile == Hostile::LongHeader) {
            if (!connection.Write("HTTP/1.1 200 OK\r\nX-Pad: " + std::string(1u << 20, 'p')
                    + "\r\nContent-Length: " + std::to_string(pending.size()) + "\r\n\r\n" + pending))
                return;
            havePending = false;
            continue;
        }
        if (hostile == Hostile::Short) {
            // For a reply of 800 bytes the head says 400, and the other 400 follow on a connection
            // that stays open, where a client that reuses it finds them ahead of the next
            // response.
            if (!connection.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(pending.size() / 2) + "\r\n\r\n"
                                  + pending))
                return;
            havePending = false;
            continue;
        }
        if (hostile == Hostile::Oversize) {
            // The reply's start, then comment padding up to 24 MB, then its end.
            const std::size_t cut = pending.rfind('<');
            std::string start = pending.substr(0, cut) + "<!--";
            const std::string end = "-->" + pending.substr(cut);
            auto framed = [](const std::string& piece) {
                std::ostringstream out;
                out << std::hex << piece.size() << "\r\n" << piece << "\r\n";
                return out.str();
            };
            // The block is framed once and sent again and again, so memory use stays small
            // whatever the total.
            const std::string block = framed(std::string(65536, 'x'));
            auto chunk = [&](const std::string& piece) { return connection.Write(framed(piece)); };
            if (!connection.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") || !chunk(start))
                return;
            const std::size_t total = m_hostileSize.load() ? m_hostileSize.load() : (24u << 20);
            // Padding goes out in whole blocks, so the total is rounded up: 24 MB is 384 blocks,
            // while a hostile size of 100000 sends two, 131072 bytes.
            for (std::size_t sent = 0; sent < total; sent += 65536)
                if (!connection.Write(block))
                    return;
            if (!chunk(end) || !connection.Write("0\r\n\r\n"))
                return;
            havePending = false;
            continue;
        }
        std::ostringstream out;
        out << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/xml\r\n\r\n";
        // Chunk sizes are written in hexadecimal: a reply of 9000 bytes goes out as fa0, fa0 and
        // 3e8, that is 4000, 4000 and 1000. Cuts fall anywhere, even inside a tag, so a client has
        // to join the chunks before parsing. The loop makes no empty piece, which would end the
        // body early.
        for (std::size_t at = 0; at < pending.size(); at += 4000) {
            const std::string piece = pending.substr(at, 4000);
            out << std::hex << piece.size() << "\r\n" << piece << "\r\n";
        }
        out << "0\r\n\r\n";
        havePending = false;
        if (!connection.Write(out.str()))
            return;
    }
}

} // namespace standin
