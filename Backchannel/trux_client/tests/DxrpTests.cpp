// The printer's HTTP client against canned answers from a raw socket on 127.0.0.69:80 (root).
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "plat/net/Cancel.h"
#include "plat/net/Socket.h"
#include "trux/Dxrp.h"

namespace {

// Answers the requests of one connection with the given texts in turn, and keeps what came.
class CannedServer {
public:
    // The socket already listens before the thread starts, so a client may connect as soon as the
    // constructor returns. A failed listen is not reported here: a test asks Listening() first.
    explicit CannedServer(std::vector<std::string> answers) : m_answers(std::move(answers))
    {
        int error = 0;
        m_listener = plat::net::ListenTcp("127.0.0.69", 80, error);
        m_thread = std::thread([this] { Run(); });
    }
    // Received() may have joined the thread already, and joining a second time would throw.
    ~CannedServer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Listening() const { return m_listener.Valid(); }
    std::string Requests() const { return m_requests; }
    // Every request of the connection, once the client has closed it.
    std::string Received()
    {
        // The join makes the text complete, as Run() writes it on the other thread. Call this
        // once, and after the client is destroyed: with the connection open, Run() may sit out its
        // waits first.
        m_thread.join();
        return m_requests;
    }

private:
    void Run()
    {
        pollfd fd { m_listener.Fd(), POLLIN, 0 };
        // Both exits keep the join in the destructor finite: an invalid listener returns at once,
        // and a client that never connects costs 5 s.
        if (!m_listener.Valid() || ::poll(&fd, 1, 5000) <= 0)
            return;
        const int connection = ::accept(m_listener.Fd(), nullptr, nullptr);
        if (connection < 0)
            return;
        std::string buffer;
        for (const auto& answer : m_answers) {
            std::size_t end;
            // The buffer is searched before each receive, as it may already hold the next head. A
            // time-out or a closed connection leaves end at npos, which ends the whole exchange
            // below.
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
                char block[4096];
                pollfd c { connection, POLLIN, 0 };
                if (::poll(&c, 1, 5000) <= 0)
                    break;
                const ssize_t got = ::recv(connection, block, sizeof block, 0);
                if (got <= 0)
                    break;
                buffer.append(block, static_cast<std::size_t>(got));
            }
            if (end == std::string::npos)
                break;
            std::size_t length = 0;
            // The position must lie before the blank line, so a body holding the same words is not
            // taken for a header. Without the header the length stays 0, as for a poll; for
            // "<cmd/>" it is 6, and end + 4 + 6 bytes are cut off. The 16 is the length of
            // "Content-Length: ".
            if (const std::size_t at = buffer.find("Content-Length: "); at != std::string::npos && at < end)
                length = std::stoul(buffer.substr(at + 16));
            m_requests += buffer.substr(0, end + 4 + length);
            buffer.erase(0, end + 4 + length);
            // MSG_NOSIGNAL turns a send to a client that has gone into an error return; SIGPIPE
            // would end the whole test program.
            if (::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
                break;
        }
        ::shutdown(connection, SHUT_WR);
        // Closing a socket with unread input can send a reset, which may cost the client an answer
        // it has not read yet. So the input is read away until the client closes or is silent for
        // 2 s. These bytes are not kept in m_requests.
        char drain[256];
        pollfd c { connection, POLLIN, 0 };
        while (::poll(&c, 1, 2000) > 0 && ::recv(connection, drain, sizeof drain, 0) > 0) { }
        ::close(connection);
    }

    plat::net::Socket m_listener;
    std::vector<std::string> m_answers;
    std::string m_requests;
    std::thread m_thread;
};

const std::string kPosted = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";

// The caller must pass the result to DxrpDestroy. The setters' codes are not checked here;
// HostsAndPaths covers a loopback literal and this same path.
DxrpContext* NewClient()
{
    DxrpContext* client = DxrpCreate();
    DxrpSetScheme(client, 1);
    DxrpSetHost(client, L"127.0.0.69");
    DxrpSetOption(client, 2, 3);
    DxrpSetPath(client, L"/duvak/ij/command2/port1");
    return client;
}

class Dxrp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running.
        if (::geteuid() != 0)
            GTEST_SKIP() << "the canned printer listens on port 80 of a loopback address: run as root";
    }
};

TEST_F(Dxrp, StatusLinesOfThePost)
{
    // The reason phrase counts as well as the number: "200 OK" gives 0, "200 Fine" -14. The two
    // redirects end with the codes that DxrpSetHost and DxrpSetPath give for a host name (-5) and
    // an unknown path (-1).
    const struct {
        const char* answer;
        int code;
    } rows[] = {
        { "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 0 },
        { "HTTP/1.1 204 No Content\r\n\r\n", 1 },
        { "HTTP/2 200 OK\r\nContent-Length: 0\r\n\r\n", -13 },
        { "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", -14 },
        { "HTTP/1.1 200 Fine\r\nContent-Length: 0\r\n\r\n", -14 },
        { "HTTP/1.1 409 Conflict\r\nContent-Length: 0\r\n\r\n", -10 },
        { "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n", -8 },
        { "ICY 200 OK\r\nContent-Length: 0\r\n\r\n", -14 },
        { "HTTP/1.1 307 Moved\r\nLocation: http://printer.example/duvak/ij/command2/port1\r\nContent-Length: 0\r\n\r\n", -5 },
        { "HTTP/1.1 307 Moved\r\nLocation: http://127.0.0.69/other\r\nContent-Length: 0\r\n\r\n", -1 },
    };
    for (const auto& row : rows) {
        // A server per row, inside the loop: its destructor frees the address and port before the
        // next row listens on them.
        CannedServer server({ row.answer });
        ASSERT_TRUE(server.Listening());
        DxrpContext* client = NewClient();
        EXPECT_EQ(DxrpWrite(client, "cmd", 3), row.code) << row.answer;
        DxrpDestroy(client);
    }
}

TEST_F(Dxrp, ChunkedRepliesAndPendingBytes)
{
    // The answers go out in the order of the requests: write, read (nothing yet), read, write,
    // read. The read that takes pending bytes uses none of them. One connection is accepted, so
    // all five exchanges must share it.
    CannedServer server({ kPosted, "HTTP/1.1 204 No Content\r\n\r\n",
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
                          kPosted,
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000000000000000a\r\n0123456789\r\n0\r\n\r\n" });
    ASSERT_TRUE(server.Listening());
    DxrpContext* client = NewClient();
    ASSERT_EQ(DxrpWrite(client, "<cmd/>", 6), 0);
    // Eight bytes are fewer than the 11 of "hello world", so the reply needs two reads.
    char data[8];
    unsigned length = sizeof data;
    int more = 0;
    EXPECT_EQ(DxrpRead(client, data, &length, &more), 1);
    // The length is the buffer's size going in and the byte count coming out, so it is set anew
    // before each read.
    length = sizeof data;
    ASSERT_EQ(DxrpRead(client, data, &length, &more), 0);
    // The chunks of 5 and 6 bytes are joined across their border: 8 bytes now, 3 left for the next
    // read.
    EXPECT_EQ(std::string(data, length), "hello wo");
    EXPECT_EQ(more, 1);
    length = sizeof data;
    ASSERT_EQ(DxrpRead(client, data, &length, &more), 0); // no request: the pending bytes
    EXPECT_EQ(std::string(data, length), "rld");
    EXPECT_EQ(more, 0);
    ASSERT_EQ(DxrpWrite(client, "x", 1), 0);
    length = sizeof data;
    // The digits stand for 10, which fits the data that follows, so it is the line's length that
    // is refused.
    EXPECT_EQ(DxrpRead(client, data, &length, &more), -1); // a chunk-size line of 17 digits
    DxrpDestroy(client);
    // rfind from position 0 is a test for a prefix: the later requests follow in the same text.
    EXPECT_EQ(server.Requests().rfind("POST /duvak/ij/command2/port1 HTTP/1.1\r\nHost: 127.0.0.69\r\nConnection: "
                                      "Keep-Alive\r\nContent-Type: application/octet-stream\r\nContent-Length: 6\r\n"
                                      "X-DXRP-Version: 1.1.0\r\n\r\n<cmd/>", 0), 0u);
}

// Only settings are tried and nothing connects, so this runs without the fixture and without root.
TEST(DxrpSettings, HostsAndPaths)
{
    DxrpContext* client = DxrpCreate();
    const struct {
        const wchar_t* host;
        int code;
    } hosts[] = { { L"127.0.0.1", 0 }, { L"[::1]", 0 }, { L"::1", 0 }, { L"printer.example", -5 }, { L"[::1", -5 },
                  { L"fe80::1%1", 0 }, { L"fe80::1%x", -5 }, { L"", -5 } };
    for (const auto& row : hosts)
        EXPECT_EQ(DxrpSetHost(client, row.host), row.code) << static_cast<const void*>(row.host);
    // The path must match exactly: one trailing slash is enough for a refusal.
    const struct {
        const wchar_t* path;
        int code;
    } paths[] = { { L"/duvak/ij/command2/port1", 0 }, { L"/duvak/ij/command2/port2", 0 },
                  { L"/duvak/ij/command2/port3", -1 }, { L"/duvak/ij/command2/port1/", -1 } };
    for (const auto& row : paths)
        EXPECT_EQ(DxrpSetPath(client, row.path), row.code);
    EXPECT_EQ(DxrpSetScheme(client, 2), -2);
    EXPECT_EQ(DxrpSetOption(client, 3, 1), -14);
    EXPECT_EQ(DxrpSetHost(nullptr, L"127.0.0.1"), -3);
    DxrpDestroy(client);
}

} // namespace

namespace {

// An answer that is no status line, from a peer that then keeps the connection open: the call
// fails as soon as the first bytes show it (-14, or -13 for another HTTP version), not after its
// wait of 3 s.
TEST_F(Dxrp, AGarbageStatusLineFailsAtOnce)
{
    // "GARBAGE" and "HTX" have no line end, so the client must judge an unfinished line; "HTX"
    // departs from "HTTP/" at its third character.
    const struct {
        const char* answer;
        int code;
    } rows[] = { { "\x16\x03\x01 not a status line\r\n", -14 }, { "GARBAGE", -14 }, { "HTTP/3.0 200 OK\r\n", -13 },
        { "HTX", -14 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        int error = 0;
        // CannedServer would shut down its sending side after the answer, and that end of input
        // could itself make the call fail. This peer stays silent and open.
        plat::net::Socket listener = plat::net::ListenTcp("127.0.0.69", 80, error);
        ASSERT_TRUE(listener.Valid()) << error;
        // The thread uses the listener and the row by reference, so it must be joined within this
        // turn of the loop.
        std::thread peer([&] {
            pollfd fd { listener.Fd(), POLLIN, 0 };
            if (::poll(&fd, 1, 5000) <= 0)
                return;
            const int connection = ::accept(listener.Fd(), nullptr, nullptr);
            if (connection < 0)
                return;
            char request[4096];
            pollfd c { connection, POLLIN, 0 };
            if (::poll(&c, 1, 5000) > 0 && ::recv(connection, request, sizeof request, 0) > 0)
                ::send(connection, row.answer, std::strlen(row.answer), MSG_NOSIGNAL);
            // Held open, silent, until the client goes or 5 s have passed.
            while (::poll(&c, 1, 5000) > 0 && ::recv(connection, request, sizeof request, 0) > 0) { }
            ::close(connection);
        });
        DxrpContext* client = NewClient();
        const auto start = std::chrono::steady_clock::now();
        const int code = DxrpWrite(client, "cmd", 3);
        // Taken before the join, so the time the peer holds the connection does not count.
        const auto took = std::chrono::steady_clock::now() - start;
        DxrpDestroy(client);
        peer.join();
        EXPECT_EQ(code, row.code);
        EXPECT_LT(took, std::chrono::milliseconds(1000));
    }
}

} // namespace

namespace {

// Once the call's deadline has passed or the call is cancelled, no exchange is begun: neither a
// command nor a poll reaches the printer, and both end with -12 whatever the printer would have
// answered (a printer quick enough to answer before the first look at the socket no longer
// decides the outcome). The exchanges before it go through.
TEST_F(Dxrp, NoExchangeAfterTheCallIsOver)
{
    const std::string posted = "POST /duvak/ij/command2/port1 HTTP/1.1\r\nHost: 127.0.0.69\r\nConnection: "
                               "Keep-Alive\r\nContent-Type: application/octet-stream\r\nContent-Length: 6\r\n"
                               "X-DXRP-Version: 1.1.0\r\n\r\n<cmd/>";
    for (const bool cancelled : { false, true }) {
        SCOPED_TRACE(cancelled ? "cancelled" : "deadline passed");
        // Answers are ready for the exchanges that must not happen too, so one that did slip out
        // would succeed and show up in Received().
        CannedServer server({ kPosted, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", kPosted,
            "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nworld" });
        ASSERT_TRUE(server.Listening());
        // Declared before the client, which is given its address, and alive until after
        // DxrpDestroy.
        plat::net::CancelToken cancel;
        DxrpContext* client = NewClient();
        ASSERT_EQ(DxrpSetCancel(client, &cancel), 0);
        ASSERT_EQ(DxrpWrite(client, "<cmd/>", 6), 0);
        if (cancelled) {
            cancel.Cancel();
        } else {
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            // The deadline is in milliseconds of the steady clock; one less than now has already
            // passed.
            ASSERT_EQ(DxrpSetCallDeadline(client, now.count() - 1), 0);
        }
        char data[16];
        unsigned length = sizeof data;
        // Starts at 1, as length starts at 16, so the zeros below prove that the failed read set
        // both.
        int more = 1;
        EXPECT_EQ(DxrpRead(client, data, &length, &more), -12);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(more, 0);
        EXPECT_EQ(DxrpWrite(client, "<cmd/>", 6), -12);
        DxrpDestroy(client);
        // Compared whole, not as a prefix: a single further byte from the refused read or write
        // would fail it.
        EXPECT_EQ(server.Received(), posted);
    }
}

} // namespace
