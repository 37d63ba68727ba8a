// qelstandin_controller FIXTURE [PORT]: serves the fixture on 127.0.0.1 (PORT 0 or none: a free
// port) and prints "port N" once listening; ends on end of standard input.
// Exit status: 0 done, 1 the fixture unreadable or the port not free, 2 a wrong command line.
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "plat/CommandLine.h"
#include "standin/Controller.h"

namespace {

const char* const kUsage = "qelstandin_controller FIXTURE [PORT]\n"
                           "  Serves the fixture as the printer controller on 127.0.0.1 (PORT 0 or none:\n"
                           "  a free port), prints \"port N\" once it listens and ends at the end of its input.";

int Run(const plat::Args& args)
{
    if (args.positional.empty())
        throw plat::UsageError("no fixture given");
    if (args.positional.size() > 2)
        throw plat::UsageError("unexpected argument " + args.positional[2]);
    const auto port = static_cast<std::uint16_t>(
        args.positional.size() > 1 ? plat::ParseNumberArg("PORT", args.positional[1], 0, 65535) : 0);
    std::string error;
    auto fixture = standin::Fixture::Load(args.positional[0], error);
    if (!fixture)
        throw std::runtime_error(error);
    standin::Controller controller(std::move(*fixture));
    if (!controller.ListenTcp(port))
        throw std::runtime_error("cannot listen on 127.0.0.1 port " + std::to_string(port) + " (in use?)");
    controller.Start();
    std::printf("port %u\n", controller.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    controller.Stop();
    return plat::ExitOk;
}

} // namespace

int main(int argc, char** argv) { return plat::RunProgram(argc, argv, "qelstandin_controller", kUsage, "", Run); }
