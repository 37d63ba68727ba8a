// qelkpx2gdicp: the CAD plug-in installer's stand-in. Appends one line per start to gdicp.log in
// the platform root: its process id, its arguments and its working folder. While gdicp.hang
// exists in the root it does not end (at most five minutes), as a hanging installer.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "plat/Root.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path root = plat::PlatformRoot();
    {
        std::ofstream log(root / "gdicp.log", std::ios::app);
        log << "start pid=" << ::getpid() << " args=" << (argc - 1);
        for (int i = 1; i < argc; ++i)
            log << " [" << argv[i] << "]";
        std::error_code error;
        log << " folder=" << fs::current_path(error).string() << "\n";
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (fs::exists(root / "gdicp.hang") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
