/*
 * Exercises dates, name resolution, sockets, HTTP, ICMP, address parsing and cancellation against
 * peers on the loopback interface. Listeners ask for port 0 and pass the port they were given to
 * the client, so no fixed TCP port has to be free. Tests of waits measure the elapsed time as well
 * as the result, because ending at the right moment is part of what they check. Two tests need
 * privileges and skip themselves without them.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "plat/Errors.h"
#include "plat/Text.h"
#include "plat/net/Cancel.h"
#include "plat/net/Http.h"
#include "plat/net/Icmp.h"
#include "plat/net/Socket.h"

using namespace plat::net;
using namespace std::chrono_literals;

// The three spellings of one instant must give one value: (784111777 + 11644473600) * 10^7 =
// 124285853770000000. The added seconds lie between 1601, where file times start, and 1970; the
// factor turns seconds into steps of 100 ns.
TEST(NetHttpDate, FormsGiveTheFileTime)
{
    // 1994-11-06 08:49:37 UTC = 784111777 s since 1970.
    const std::uint64_t expected = (784111777ULL + 11644473600ULL) * 10000000ULL;
    for (const char* text : { "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994" })
        EXPECT_EQ(HttpDateToFileTime(text), expected) << text;
    // Text after a complete date is refused as well, not ignored.
    for (const char* text : { "", "yesterday", "Sun, 06 Nov 1994 08:49:37 GMT trailing" })
        EXPECT_FALSE(HttpDateToFileTime(text)) << text;
}

TEST(NetResolve, FailuresAreWindowsSocketsCodes)
{
    EXPECT_EQ(Resolve("printer.invalid", true).error, WSAHOST_NOT_FOUND); // a name, numeric only
    const Resolution local = Resolve("127.0.0.9", true);
    ASSERT_EQ(local.error, 0);
    // Exactly one entry, which depends on the stream socket type in the resolver's hints.
    ASSERT_EQ(local.addresses.size(), 1u);
    EXPECT_EQ(local.addresses[0].Text(), "127.0.0.9");
    EXPECT_EQ(Resolve("::1", true).addresses.at(0).Text(), "::1");
    // Under a deadline a name goes to the asynchronous resolver: the hosts file names localhost.
    const Resolution named = Resolve("localhost", false, AF_INET, Deadline::After(5s), nullptr);
    ASSERT_EQ(named.error, 0);
    ASSERT_FALSE(named.addresses.empty());
    EXPECT_EQ(named.addresses[0].Text(), "127.0.0.1");
    // A literal address is answered by the numeric attempt, even in the form that could go on to
    // the resolver.
    EXPECT_EQ(Resolve("127.0.0.9", false, AF_UNSPEC, Deadline::After(5s), nullptr).addresses.at(0).Text(), "127.0.0.9");
    EXPECT_EQ(ResolveErrorToWsa(EAI_AGAIN, 0), WSATRY_AGAIN);
    EXPECT_EQ(ResolveErrorToWsa(EAI_MEMORY, 0), WSA_NOT_ENOUGH_MEMORY);
    // The second argument matters just for EAI_SYSTEM; the two calls above pass 0.
    EXPECT_EQ(ResolveErrorToWsa(EAI_SYSTEM, ENETUNREACH), WSAENETUNREACH);
    EXPECT_EQ(ResolveErrorToWsa(EAI_SYSTEM, EMFILE), WSAEMFILE);
}

// A resolver that never answers (a name server on 127.0.0.1 that reads and stays silent, in a
// mount and network namespace of its own, where resolv.conf names it): resolution and connect end at their deadline or at
// the cancel. The outer run makes the namespace and runs this test again inside it.
TEST(NetResolve, SilentNameServerEndsAtTheDeadlineOrCancel)
{
    // The variable tells the two runs apart: absent in the outer run, set by the script for the
    // inner one.
    if (!std::getenv("QEL_NET_SILENT_NAME_SERVER")) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root for a mount and network namespace";
        char folder[] = "/tmp/qel-resolv-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        const std::string conf = std::string(folder) + "/resolv.conf";
        FILE* file = std::fopen(conf.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // With 30 s per try the resolver can't give up by itself within the limits tested below,
        // so an early end must come from the deadline or the cancel.
        std::fputs("nameserver 127.0.0.1\noptions timeout:30 attempts:2\n", file);
        std::fclose(file);
        // readlink adds no terminating zero; the zero fill and the size less one supply it.
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        // A new network namespace starts with its loopback interface down, so it is brought up
        // first. The bind mount puts the file over /etc/resolv.conf inside the namespace alone,
        // and the filter restricts the inner run to this test.
        const std::string script = "unshare --mount --net sh -c 'ip link set lo up && mount --bind " + conf
            + " /etc/resolv.conf && QEL_NET_SILENT_NAME_SERVER=1 " + std::string(self)
            + " --gtest_filter=NetResolve.SilentNameServerEndsAtTheDeadlineOrCancel'";
        const int status = std::system(script.c_str());
        std::remove(conf.c_str());
        ::rmdir(folder);
        // The inner run exits with a nonzero status if one of its checks fails, which is how its
        // result gets here.
        EXPECT_EQ(status, 0);
        return;
    }
    // The name server: reads what comes and never answers.
    const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port has to be bound: otherwise the kernel would refuse the queries, and the lookup
    // would end early with WSATRY_AGAIN instead of waiting.
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    const auto start = Clock::now();
    Resolution resolution = Resolve("printer.example", false, AF_UNSPEC, Deadline::After(1s), nullptr);
    EXPECT_EQ(resolution.error, WSAETIMEDOUT);
    // Both bounds count: the lookup uses its full second and overruns it by less than 200 ms.
    EXPECT_GE(Clock::now() - start, 1s);
    EXPECT_LT(Clock::now() - start, 1200ms);

    CancelToken cancel;
    // Cancels while ConnectTcp is still resolving, long before its deadline of 10 s.
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancel.Cancel();
    });
    const auto cancelStart = Clock::now();
    int error = 0;
    IoStatus status = IoStatus::Ok;
    Socket socket = ConnectTcp("printer.example", 80, Deadline::After(10s), &cancel, error, &status);
    canceller.join();
    EXPECT_FALSE(socket.Valid());
    // A cancelled lookup carries the time-out code; the status in the next check is what tells the
    // two apart.
    EXPECT_EQ(error, WSAETIMEDOUT);
    EXPECT_EQ(status, IoStatus::Cancelled);
    // Cancelled at 300 ms, so at most 200 ms remain for noticing it and returning.
    EXPECT_LT(Clock::now() - cancelStart, 500ms);

    // The same name again: a new request beside the abandoned ones.
    const auto again = Clock::now();
    EXPECT_EQ(Resolve("printer.example", false, AF_INET, Deadline::After(200ms), nullptr).error, WSAETIMEDOUT);
    EXPECT_LT(Clock::now() - again, 400ms);
    ::close(server);
}

TEST(NetSocket, RefusedConnectionIsReported)
{
    int error = 0;
    Socket listener = ListenTcp("127.0.0.1", 0, error);
    ASSERT_TRUE(listener.Valid());
    // Read before the close, after which the socket has no port to report.
    const auto port = LocalPort(listener);
    listener.Close(); // nobody listens there now
    Socket socket = ConnectTcp("127.0.0.1", port, Deadline::After(2s), nullptr, error);
    EXPECT_FALSE(socket.Valid());
    EXPECT_EQ(error, WSAECONNREFUSED);
}

TEST(NetSocket, PeerAddressIsTheConnectedPeers)
{
    int error = 0;
    Socket listener = ListenTcp("127.0.0.1", 0, error);
    ASSERT_TRUE(listener.Valid());
    // Succeeds without an accept: the kernel completes the handshake for a listening socket and
    // queues the connection.
    Socket socket = ConnectTcp("127.0.0.1", LocalPort(listener), Deadline::After(2s), nullptr, error);
    ASSERT_TRUE(socket.Valid());
    Address peer;
    ASSERT_TRUE(socket.PeerAddress(peer));
    EXPECT_EQ(peer.Text(), "127.0.0.1");
    EXPECT_FALSE(listener.PeerAddress(peer)); // listening, connected to nobody
    // A failed query clears the earlier peer from the address instead of leaving it there.
    EXPECT_EQ(peer.length, 0u);
    EXPECT_FALSE(Socket().PeerAddress(peer));
}

TEST(NetSocket, SilentPeerEndsAtDeadlineOrAtCancel)
{
    int error = 0;
    Socket listener = ListenTcp("127.0.0.1", 0, error);
    ASSERT_TRUE(listener.Valid());
    Socket socket = ConnectTcp("127.0.0.1", LocalPort(listener), Deadline::After(2s), nullptr, error);
    ASSERT_TRUE(socket.Valid()) << error;
    char byte;
    std::size_t received = 0;
    auto start = Clock::now();
    EXPECT_EQ(socket.Receive(&byte, 1, received, Deadline::After(200ms), nullptr), IoStatus::TimedOut);
    // A little below the 200 ms asked for, to allow for rounding to whole milliseconds.
    EXPECT_GE(Clock::now() - start, 190ms);

    CancelToken cancel;
    std::thread canceller([&] { std::this_thread::sleep_for(100ms); cancel.Cancel(); });
    start = Clock::now();
    // Without a deadline, the token is the one thing that can end this wait while the peer is
    // silent.
    EXPECT_EQ(socket.Receive(&byte, 1, received, Deadline::Never(), &cancel), IoStatus::Cancelled);
    EXPECT_LT(Clock::now() - start, 5s);
    canceller.join();
    // A cancelled token stays cancelled.
    EXPECT_EQ(socket.WaitReadable(Deadline::Never(), &cancel), IoStatus::Cancelled);
}

namespace {
// Serves one canned answer to one connection.
std::string ServeOnce(const std::string& answer, const std::string& path,
                      std::uint64_t bodyLimit = HttpRequest::kDefaultBodyLimit)
{
    // Gives the outcome as one string: the status, a colon and the body, then "!too large" or
    // "!broken" if the transfer failed, or just "error" when no status was read. A body cut short
    // thus shows as "200:short!broken".
    int error = 0;
    // Listening starts before the thread does, so the client can connect even if accept comes
    // later.
    Socket listener = ListenTcp("127.0.0.1", 0, error);
    const auto port = LocalPort(listener);
    std::thread server([&] {
        const int fd = ::accept(listener.Fd(), nullptr, nullptr);
        char request[4096];
        // The request is read before closing, because closing with unread data can reset the
        // connection and lose the answer.
        [[maybe_unused]] auto got = ::recv(fd, request, sizeof request, 0);
        [[maybe_unused]] auto sent = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(fd);
    });
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/" + path;
    request.headers = { "Accept: text/*" };
    request.bodyLimit = bodyLimit;
    HttpResponse response;
    const HttpError outcomeError = Perform(request, response, Deadline::After(5s), nullptr);
    std::string outcome;
    // A zero status means that no valid response head was parsed.
    if (response.head.status == 0)
        outcome = "error";
    else {
        outcome = std::to_string(response.head.status) + ":" + response.body;
        if (outcomeError != HttpError::None)
            outcome += outcomeError == HttpError::TooLarge ? "!too large" : "!broken";
    }
    // The thread uses the listener and the answer by reference, so it must end before they go out
    // of scope.
    server.join();
    return outcome;
}
} // namespace

TEST(NetHttp, BodiesByLengthChunksAndEnd)
{
    struct Row { const char* answer; const char* outcome; };
    // Covers the ways a body can end: by its length, by the zero chunk, or by the close. A close
    // after 5 of 10 promised bytes keeps those 5 but counts as broken, whereas without a length
    // the close is the regular end.
    const Row rows[] = {
        { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "200:hello" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n2\r\nef\r\n0\r\n\r\n", "200:abcdef" },
        { "HTTP/1.0 200 OK\r\n\r\nto the end", "200:to the end" },
        { "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", "404:" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", "200:short!broken" },
        { "garbage\r\n\r\n", "error" },
        { "HTTP/1.1 2x0 OK\r\n\r\n", "error" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(ServeOnce(row.answer, "eip/accounting/Dialog"), row.outcome) << row.answer;

    // A body limit of 8 bytes: refused as soon as the length or a block received passes it.
    const Row limited[] = {
        { "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n12345678", "200:12345678" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n123", "200:!too large" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n6\r\nefghij\r\n0\r\n\r\n", "200:abcd!too large" },
        { "HTTP/1.0 200 OK\r\n\r\nto the end", "200:!too large" },
    };
    for (const Row& row : limited)
        EXPECT_EQ(ServeOnce(row.answer, "eip/accounting/Dialog", 8), row.outcome) << row.answer;
}

TEST(NetIcmp, LoopbackAnswersOverBothFamilies)
{
    const std::array<std::uint8_t, 12> payload { 'Q', 'e', 'l', 'P', 'i', 'n', 'g', 'D', 'a', 't', 'a', 0 };
    for (const char* host : { "127.0.0.1", "::1" }) {
        const Resolution resolution = Resolve(host, true);
        ASSERT_FALSE(resolution.addresses.empty());
        const EchoResult result = IcmpEcho(resolution.addresses[0], payload, { 500, 255 });
        // Skipping leaves the whole test, so the second address isn't tried if the first can't be
        // sent to.
        if (result == EchoResult::CannotSend)
            GTEST_SKIP() << "no ICMP socket for this user (needs root or net.ipv4.ping_group_range)";
        EXPECT_EQ(result, EchoResult::Reply) << host;
    }
}

TEST(NetAddressText, InetPtonTakesNumericAddressesOnly)
{
    // An answer of 1 means parsed, with the bytes in network order; 0 means that the text isn't a
    // numeric address of that family, and bytes stays empty.
    struct Case {
        int family;
        const wchar_t* text;
        int answer;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        { AF_INET, L"192.168.1.20", 1, { 192, 168, 1, 20 } },
        { AF_INET, L"192.168.01.20", 0, {} }, // no leading zeros
        { AF_INET, L"192.168.1", 0, {} },
        { AF_INET, L"printer.local", 0, {} },
        { AF_INET, L"192.168.1.2\u00e9", 0, {} },
        { AF_INET6, L"fe80::1", 1, { 0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 } },
        { AF_INET6, L"::ffff:10.0.0.1", 1, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 1 } },
        { AF_INET6, L"fe80::1%2", 0, {} }, // a zone is not part of the address
        { AF_INET6, L"1:2:3:4:5:6:7:8:9", 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.text));
        // 16 bytes hold an IPv6 address; an IPv4 case fills the first 4, and the comparison covers
        // as many as the case lists.
        unsigned char address[16] = {};
        EXPECT_EQ(InetPtonW(c.family, c.text, address), c.answer);
        // The narrow variant is checked here too, for the texts that parse.
        if (c.answer == 1) {
            EXPECT_EQ(std::vector<unsigned char>(address, address + c.bytes.size()), c.bytes);
            EXPECT_EQ(InetPtonA(c.family, plat::ToUtf8(c.text).c_str(), address), 1);
        }
    }
    unsigned char address[16] = {};
    // Cleared first, so that the code found afterwards must come from the call between.
    plat::SetLastError(0);
    EXPECT_EQ(InetPtonW(AF_UNIX, L"1.2.3.4", address), -1);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(WSAEAFNOSUPPORT));
    // A null text counts as unparsable (0), not as an error (-1).
    EXPECT_EQ(InetPtonW(AF_INET, nullptr, address), 0);
}

// Wait answers true for a cancel and false when its time runs out; a time of 0 merely asks for the
// current state.
TEST(NetCancel, WaitEndsAtItsTimeOrAtTheCancel)
{
    CancelToken token;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(token.Wait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_FALSE(token.Wait(0));
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        token.Cancel();
    });
    const auto waited = std::chrono::steady_clock::now();
    EXPECT_TRUE(token.Wait(60000));
    // The cancel comes after 20 ms. The wide bound tolerates a busy machine and still proves that
    // the 60 s weren't waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - waited, std::chrono::seconds(30));
    canceller.join();
    EXPECT_TRUE(token.Wait(60000)); // stays cancelled: at once
}
