// qelkpx2gdicp [/p "FOLDER"]: installs the plotter-driver plug-in shipped beside this program
// into every CAD installation the registry lists, or into the one at FOLDER. Reports only
// through its exit code.
#include "Installer.h"

#include "plat/Loader.h"

#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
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
