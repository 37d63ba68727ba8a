// qelstandin_controller FIXTURE [PORT]: serves the fixture on 127.0.0.1 and prints
// "port N" once listening; ends on end of standard input.
#include <cstdio>
#include <iostream>
#include <string>
#include "standin/Controller.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FIXTURE [PORT]\n", argv[0]);
        return 2;
    }
    std::string error;
    auto fixture = standin::Fixture::Load(argv[1], error);
    if (!fixture) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    standin::Controller controller(std::move(*fixture));
    if (!controller.ListenTcp(static_cast<std::uint16_t>(argc > 2 ? std::stoi(argv[2]) : 0))) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    controller.Start();
    std::printf("port %u\n", controller.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    controller.Stop();
    return 0;
}
