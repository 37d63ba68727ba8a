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
plat::LONG InstallPrinter(
    const std::wstring& name, const std::wstring& driverName, const std::filesystem::path& document);

struct InstalledPrinter {
    std::wstring name;
    plat::LONG error;
};

// Installs "Plotter N" with the driver "QEL Plotter Driver N" on the model's document
// (N counts the printers of the process).
InstalledPrinter InstallModel(const std::wstring& model);

// A text of a model's document and the text that replaces its first occurrence.
struct DocumentChange {
    std::string from;
    std::string to;
};

// Installs "Plotter N" on a copy of the model's document in the temporary folder with the
// changes made in order; error ERROR_INVALID_DATA when the document lacks a change's `from`.
InstalledPrinter InstallChangedModel(const std::wstring& model, const std::vector<DocumentChange>& changes);

// Makes the fixed settings of a document say whether the printer runs fold programs: the element
// foldProgramsSupport is replaced, or added at its place when the document has none.
void SetFoldProgramsSupport(std::string& document, bool supported);

// Installs "Plotter N" on the model's document, written into `folder` with the fold-programs
// support set as asked.
InstalledPrinter InstallModel(
    const std::wstring& model, bool foldProgramsSupported, const std::filesystem::path& folder);

} // namespace modeltest
