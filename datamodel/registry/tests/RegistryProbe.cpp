// A second process for the tests: uses the registry services the way another deliverable does.
//     qel_dmregistry_probe read-units PRINTER        prints the units, or "failure"
//     qel_dmregistry_probe write-units PRINTER N     per-user, then shared
//     qel_dmregistry_probe can-write PRINTER         prints 1 or 0
//     qel_dmregistry_probe read-host PRINTER         prints the host name, or "failure"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "foundation/LogClient.h"
#include "plat/Text.h"
#include "registry/RegistryHostNameService.h"
#include "registry/RegistryUnitsService.h"

QEL_LOG_CLIENT_MODULE_ID(16)

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    try {
        const std::string command = argv[1];
        const std::wstring printer = plat::FromUtf8(argv[2]);
        if (command == "read-units") {
            RegistryUnitsService units(printer.c_str(), nullptr);
            try {
                std::printf("%d\n", units.GetUnits());
            } catch (const RegistryOperationFailure&) {
                std::printf("failure\n");
            }
            return 0;
        }
        if (command == "write-units" && argc > 3) {
            RegistryUnitsService units(printer.c_str(), nullptr);
            units.WriteFlag(std::atoi(argv[3]));
            return 0;
        }
        if (command == "can-write") {
            RegistryUnitsService units(printer.c_str(), nullptr);
            std::printf("%d\n", units.CanWriteSharedData() ? 1 : 0);
            return 0;
        }
        if (command == "read-host") {
            RegistryHostNameService host(printer.c_str(), nullptr);
            try {
                std::printf("%s\n", plat::ToUtf8(host.GetHostName()).c_str());
            } catch (const RegistryOperationFailure&) {
                std::printf("failure\n");
            }
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qel_dmregistry_probe: %s\n", error.what());
        return 1;
    }
    return 2;
}
