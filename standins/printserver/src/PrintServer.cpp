// A print server on a loopback address: serves the platform root of QEL_PLATFORM_ROOT (its
// registry and printers) to other roots' `\\host\...` calls, one request per connection.
//
//   qel_printserver_standin --listen 127.0.0.5 [--port N] [--pad-reads BYTES]
//                           [--silent-writes | --refuse-writes CODE]
//
// Port 0 (the default is the platform's print-server port) takes a free one. Once listening it
// writes "listening <port>" on standard output; it runs until it is killed. With --pad-reads it
// answers every read of a value it finds (registry query and enumeration, printer data) and
// every driver information with the data padded by zero bytes to BYTES. With --silent-writes it
// takes every write (a registry value or a printer's data set or deleted) and never answers it;
// with --refuse-writes it answers every write with the error CODE and leaves its store as it was.
#include <poll.h>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "plat/RemoteStore.h"

namespace {

const char* const kUsage
    = "usage: qel_printserver_standin --listen ADDRESS [--port N] [--pad-reads BYTES]\n"
      "                               [--silent-writes | --refuse-writes CODE]\n"
      "  Serves the platform root of QEL_PLATFORM_ROOT to other roots' \\\\HOST\\... calls on a\n"
      "  loopback ADDRESS (127.x.y.z) and port N (0 takes a free one); prints \"listening PORT\".\n"
      "  --pad-reads BYTES: every value read and driver information is answered with its data\n"
      "  padded with zero bytes to BYTES.\n"
      "  --silent-writes: every write (registry value or printer data set or deleted) is taken and\n"
      "  never answered. --refuse-writes CODE: every write is answered with the error CODE\n"
      "  (1 to 65535) and not made.\n";

// A command line it cannot take: the word at fault, the usage, exit 2.
int Usage(const std::string& why)
{
    std::fprintf(stderr, "qel_printserver_standin: %s\n%s", why.c_str(), kUsage);
    return 2;
}

bool IsLoopback(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

// A found value or driver information grown to `bytes` of data.
void PadRead(plat::remote::Message& reply, std::size_t bytes)
{
    using plat::remote::Op;
    const auto op = static_cast<Op>(reply.op);
    if (reply.status == 0
        && (op == Op::RegQuery || op == Op::RegEnumValue || op == Op::PrinterGetData || op == Op::DriverInfo)
        && reply.data.size() < bytes)
        reply.data.resize(bytes, 0);
}

// What the server does with writes.
struct Writes {
    bool silent { false };
    std::uint32_t refusal { 0 };
};

// A write left unanswered keeps its connection open until the caller gives up (at most ten
// minutes: a stand-in never holds a socket for ever).
void HoldUntilClosed(int connection)
{
    pollfd p { connection, POLLIN, 0 };
    for (int waited = 0; waited < 600; ++waited) {
        char byte = 0;
        if (::poll(&p, 1, 1000) == 1 && ::recv(connection, &byte, 1, MSG_PEEK) <= 0)
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string listen;
    long port = plat::DefaultPrintServerPort;
    unsigned long padReads = 0;
    Writes writes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--pad-reads" && i + 1 < argc) {
            char* end = nullptr;
            padReads = std::strtoul(argv[++i], &end, 10);
            if (!end || *end || padReads == 0 || padReads >= plat::remote::MaxFrameBytes)
                return Usage(std::string("--pad-reads ") + argv[i] + ": not a size below the largest frame");
        } else if (arg == "--silent-writes") {
            writes.silent = true;
        } else if (arg == "--refuse-writes" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long code = std::strtoul(argv[++i], &end, 10);
            if (!end || *end || code == 0 || code > 65535)
                return Usage(std::string("--refuse-writes ") + argv[i] + ": not an error code (1 to 65535)");
            writes.refusal = static_cast<std::uint32_t>(code);
        } else if (arg == "--listen" && i + 1 < argc) {
            listen = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < 0 || port > 65535)
                return Usage(std::string("--port ") + argv[i] + ": not a port number (0 to 65535)");
        } else {
            return Usage(arg == "--listen" || arg == "--port" || arg == "--pad-reads" || arg == "--refuse-writes"
                    ? arg + " needs a value"
                    : "unknown argument " + arg);
        }
    }
    if (writes.silent && writes.refusal)
        return Usage("--silent-writes and --refuse-writes exclude each other");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // A stand-in: it serves loopback addresses only.
    if (listen.empty())
        return Usage("--listen is required");
    if (::inet_pton(AF_INET, listen.c_str(), &address.sin_addr) != 1 || !IsLoopback(address.sin_addr))
        return Usage("--listen " + listen + ": not a loopback address (127.x.y.z)");
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    if (listener < 0 || ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0
        || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0) {
        std::fprintf(stderr, "qel_printserver_standin: cannot listen on %s: %s\n", listen.c_str(), std::strerror(errno));
        return 1;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("listening %u\n", static_cast<unsigned>(ntohs(address.sin_port)));
    std::fflush(stdout);
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE)
                continue;
            return 1;
        }
        std::thread([connection, padReads, writes] {
            using plat::remote::Handling;
            std::function<void(plat::remote::Message&)> shape;
            if (padReads)
                shape = [padReads](plat::remote::Message& reply) { PadRead(reply, padReads); };
            bool held = false;
            const auto intercept = [&](const plat::remote::Message& request, plat::remote::Message& reply) {
                if (!plat::remote::IsWrite(request.op))
                    return Handling::Run;
                if (writes.silent) {
                    held = true;
                    return Handling::Unanswered;
                }
                if (!writes.refusal)
                    return Handling::Run;
                reply.status = writes.refusal;
                return Handling::Answer;
            };
            plat::remote::ServeConnection(connection, shape, intercept);
            if (held)
                HoldUntilClosed(connection);
            ::close(connection);
        }).detach();
    }
}
