// A second process for the tests: uses the custom page size store of a printer.
//     qel_dm_probe list PRINTER                   one line per entry: L|S name width length index
//     qel_dm_probe add PRINTER NAME WIDTH LENGTH  prints "ok" or the failure's text
//     qel_dm_probe share PRINTER NAME             prints "ok"
//     qel_dm_probe delete-shared PRINTER NAME     prints "ok"
//     qel_dm_probe import PRINTER PATH            prints the count afterwards
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "foundation/LogClient.h"
#include "device/CustomPageSizeConfig.h"
#include "plat/Text.h"

QEL_LOG_CLIENT_MODULE_ID(16)

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    try {
        const std::string command = argv[1];
        const std::wstring printer = plat::FromUtf8(argv[2]);
        vexa::CustomPageSizeConfig store(printer.c_str(), nullptr);
        const std::wstring name = argc > 3 ? plat::FromUtf8(argv[3]) : L"";
        if (command == "list") {
            for (bool shared : { false, true })
                for (const auto& entryName : shared ? store.GetSharedNames() : store.GetLocalNames()) {
                    const auto* entry = store.GetCustomPageSize(entryName.c_str());
                    std::printf("%c %s %.0f %.0f %u\n", shared ? 'S' : 'L', plat::ToUtf8(entryName).c_str(),
                        entry->GetWidth(), entry->GetLength(), static_cast<unsigned>(entry->GetIndex()));
                }
            return 0;
        }
        if (command == "add" && argc > 5) {
            const double width = std::atof(argv[4]);
            const double length = std::atof(argv[5]);
            try {
                store.Add(name.c_str(), &width, &length);
                std::printf("ok\n");
            } catch (const vexa::ConfigExceptions& failure) {
                std::printf("%s\n", failure.what());
            }
            return 0;
        }
        if (command == "share" && argc > 3) {
            store.Share({ name });
            std::printf("ok\n");
            return 0;
        }
        if (command == "delete-shared" && argc > 3) {
            store.DeleteShared({ name });
            std::printf("ok\n");
            return 0;
        }
        if (command == "import" && argc > 3) {
            store.Import(name.c_str());
            std::printf("%u\n", store.GetCount());
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qel_dm_probe: %s\n", error.what());
        return 1;
    }
    return 2;
}
