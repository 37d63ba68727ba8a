#pragma once
// Printers for tests of the data model: each call installs a new printer
// ("Plotter N", driver "QEL Plotter Driver N") whose driver names dataFile as its
// data file and whose printer data hold the unique identifier "{N}".
#include <filesystem>
#include <string>

namespace plat::test {

// Throws std::runtime_error when the store refuses the printer.
std::wstring InstallTestPrinter(const std::filesystem::path& dataFile);

} // namespace plat::test
