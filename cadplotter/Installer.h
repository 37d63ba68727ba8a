#pragma once
// Copies the plotter-driver plug-in into the driver folder of CAD installations: the one
// shipped for the installation's HEIDI version, when the installed one is missing or older.
#include <cstdint>
#include <filesystem>
#include <string>

namespace cadplotter {

// Result bits of one installation.
inline constexpr int kHeidi82OrNewer = 0x2;
inline constexpr int kCopyMissingFailed = 0x4;
inline constexpr int kCopyOlderFailed = 0x8;
inline constexpr int kCurrent = 0x10;

// Texts longer than this are refused.
inline constexpr std::size_t kMaxText = 259;

struct BuildNumber {
    std::uint32_t high { 0 };
    std::uint32_t low { 0 };
};
// From the file's "SpecialBuild" text "a.b.c.d"; (0, 0) without one.
BuildNumber ReadBuildNumber(const std::filesystem::path& file);

// Installs into `target` (the product folder's "drv") from the files shipped in `source`.
// False when the product folder has no registration library or neither plug-in file exists;
// a failed copy is still a success, with its failure bit.
bool Install(const std::filesystem::path& product, const std::filesystem::path& target,
             const std::filesystem::path& source, int& bits);

// The program: `commandLine` is its arguments joined by spaces, `source` the folder the shipped
// plug-in files lie in. Answers the exit code.
int Run(const std::string& commandLine, const std::filesystem::path& source);

} // namespace cadplotter
