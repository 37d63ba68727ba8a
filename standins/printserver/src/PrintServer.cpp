// A print server on a loopback address: serves the platform root of QEL_PLATFORM_ROOT (its
// registry and printers) to other roots' `\\host\...` calls, one request per connection.
//
//   qel_printserver_standin --listen 127.0.0.5 [--port N] [--pad-reads BYTES]
//
// Port 0 (the default is the platform's print-server port) takes a free one. Once listening it
// writes "listening <port>" on standard output; it runs until it is killed. With --pad-reads it
// answers every read of a value it finds (registry query and enumeration, printer data) and
// every driver information with the data padded by zero bytes to BYTES.
#include <arpa/inet.h>
#include <cerrno>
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
      "  Serves the platform root of QEL_PLATFORM_ROOT to other roots' \\\\HOST\\... calls on a\n"
      "  loopback ADDRESS (127.x.y.z) and port N (0 takes a free one); prints \"listening PORT\".\n"
      "  --pad-reads BYTES: every value read and driver information is answered with its data\n"
      "  padded with zero bytes to BYTES.\n";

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

} // namespace

int main(int argc, char** argv)
{
    std::string listen;
    long port = plat::DefaultPrintServerPort;
    unsigned long padReads = 0;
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
        } else if (arg == "--listen" && i + 1 < argc) {
            listen = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < 0 || port > 65535)
                return Usage(std::string("--port ") + argv[i] + ": not a port number (0 to 65535)");
        } else {
            return Usage(arg == "--listen" || arg == "--port" || arg == "--pad-reads" ? arg + " needs a value"
                                                                                      : "unknown argument " + arg);
        }
    }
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
        std::thread([connection, padReads] {
            std::function<void(plat::remote::Message&)> shape;
            if (padReads)
                shape = [padReads](plat::remote::Message& reply) { PadRead(reply, padReads); };
            plat::remote::ServeConnection(connection, shape);
            ::close(connection);
        }).detach();
    }
}
