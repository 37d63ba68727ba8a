#pragma once
// The fuzz input as a file, for readers that take a path: one file in a private temporary folder
// of the process, rewritten for each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qelfuzz {

// The folder is in memory where the system has a memory file system: the file is rewritten for
// every input, and on a disk each rewrite waits for the block layer (a quarter of the CPU time).
// It goes when the process ends normally.
inline const std::string& folder()
{
    struct Folder {
        std::string path;
        Folder()
        {
            std::string name = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/qelfuzz-XXXXXX";
            if (!mkdtemp(name.data()))
                std::abort();
            path = name;
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder dir;
    return dir.path;
}

// Writes the bytes to `name` in the folder; its path.
inline std::string writeFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        std::abort();
    return path;
}

} // namespace qelfuzz
