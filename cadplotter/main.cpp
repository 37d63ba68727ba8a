// qelkpx2gdicp [/p "FOLDER"]: installs the plotter-driver plug-in shipped beside this program
// into every CAD installation the registry lists, or into the one at FOLDER. Reports only
// through its exit code; --help prints its usage and installs nothing.
#include "Installer.h"

#include "plat/Loader.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kUsage
    = "usage: qelkpx2gdicp [/p \"FOLDER\"]\n"
      "Installs the plotter-driver plug-in shipped beside this program into the driver folder of\n"
      "every CAD installation the registry lists, or of the one at FOLDER, where the installed one is\n"
      "missing or older. Prints nothing; the exit status holds the result bits of the installations\n"
      "(16: up to date or installed, 2: a newer runtime, 4 or 8: a copy failed; 0: nothing found).\n";

} // namespace

int main(int argc, char** argv)
{
    // Asked for help, it installs nothing.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h" || std::string(argv[i]) == "/?") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    try {
        std::string commandLine;
        for (int i = 1; i < argc; ++i)
            commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
        // The shipped files are taken from the program's own folder, never from wherever it is
        // started: it writes into the CAD program's folders.
        wchar_t self[4096];
        const plat::DWORD n = plat::GetModuleFileNameW(nullptr, self, 4096);
        if (n == 0 || n >= 4096)
            return 0;
        return cadplotter::Run(commandLine, std::filesystem::path(std::wstring(self, n)).parent_path());
    } catch (const std::exception&) {
        return 0;
    }
}
