#pragma once
// Printers of the shipped models of data/printers/, installed on the current platform root.
#include <filesystem>
#include <string>
#include <vector>

#include "plat/WinTypes.h"

namespace modeltest {

// The six shipped models of data/printers/.
const std::vector<std::wstring>& ShippedModels();

// data/printers/<model>.xml of the source tree.
std::filesystem::path ModelDocument(const std::wstring& model);

// Installs, as the administrator, the printer `name` on the port "FILE:" with the driver
// `driverName` whose data file is `document`.
plat::LONG InstallPrinter(const std::wstring& name, const std::wstring& driverName,
    const std::filesystem::path& document);

struct InstalledPrinter {
    std::wstring name;
    plat::LONG error;
};

// Installs "Plotter N" with the driver "QEL Plotter Driver N" on the model's document
// (N counts the printers of the process).
InstalledPrinter InstallModel(const std::wstring& model);

} // namespace modeltest
