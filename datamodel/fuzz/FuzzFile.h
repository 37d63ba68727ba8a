#pragma once
// The fuzz input as a file, for readers that take a path: one file in a private temporary folder
// of the process, rewritten for each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qelfuzz {

inline const std::string& folder()
{
    static const std::string dir = [] {
        char name[] = "/tmp/qelfuzz-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        return std::string(name);
    }();
    return dir;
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
