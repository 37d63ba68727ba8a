// qeltruxprinter: the command-protocol printer stand-in as a program. It serves a fixture on
// port 80 of a loopback address until it gets SIGTERM or SIGINT, then says how many requests
// it answered. Port 80 needs root, or a network namespace of its own (`unshare -rn`).
#include <csignal>
#include <cstdio>
#include <string>

#include "plat/CommandLine.h"
#include "standin/TruxPrinter.h"

namespace {

const char* const kUsage = "qeltruxprinter --fixture FILE [--address 127.0.0.N] [--port N]\n"
                           "  Serves the fixture as a printer of the XML command protocol (plain HTTP)\n"
                           "  until SIGTERM or SIGINT. It prints one line once it listens.";

int Serve(const plat::Args& args)
{
    if (!args.positional.empty())
        throw plat::UsageError("unexpected argument " + args.positional.front());
    const std::string fixture = args.Required("fixture");
    const std::string address = args.Option("address").value_or("127.0.0.2");
    const auto port = static_cast<std::uint16_t>(
        args.Option("port") ? plat::ParseNumberArg("--port", *args.Option("port"), 1, 65535) : 80);

    // The stop signals are taken by sigwait: blocked before the server's threads start.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    standin::TruxPrinter printer(address);
    std::string error;
    if (!printer.LoadFixture(fixture, error) || !printer.ServeHttp(port, error)) {
        std::fprintf(stderr, "qeltruxprinter: %s\n", error.c_str());
        return plat::ExitFailed;
    }
    std::printf("serving %s on http://%s:%u\n", fixture.c_str(), address.c_str(), unsigned { port });
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    std::printf("stopped after %d requests\n", printer.Requests());
    return plat::ExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    return plat::RunProgram(argc, argv, "qeltruxprinter", kUsage, "fixture= address= port=", Serve);
}
