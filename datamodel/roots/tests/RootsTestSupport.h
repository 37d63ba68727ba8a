#pragma once
// A printer of a shipped model on a platform root of its own, its printer configuration, DEVMODEs
// with the driver's header, and a job's data folder with one DEVMODE file per page.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "devmode/DevMode.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"

namespace rootstest {

using modeltest::ShippedModels;
using modeltest::ToBytes;

// The header and the default-only fields; every setting field 0 but the automatic resolution.
PlotDevMode HeaderOnlyDevMode();
std::vector<std::byte> HeaderOnlyBytes();

// Installs a printer of the model on the current platform root, with its unique identifier in
// its printer data; returns its name.
std::wstring InstallModel(const std::wstring& model);

// Writes bytes into a file, replacing it.
void WriteFile(const std::filesystem::path& path, const std::vector<std::byte>& bytes);

class RootsTest : public modeltest::ModelTest {
protected:
    // Installs a printer of the model (page sizes of ISO A, ISO B and ANSI) and builds its
    // printer configuration (not connected).
    vexa::PrinterConfig& OpenModel(const std::wstring& model);
    // A second configuration of the printer opened last (a new read of its stores).
    vexa::PrinterConfig& ReopenModel();
    // The driver's default DEVMODE of the printer opened last.
    PlotDevMode DefaultDevMode();
    std::vector<std::byte> DefaultBytes();

    // The job's data folder (created on first use).
    std::filesystem::path DataFolder();
    // <folder>/<prefix>_<page>_dm.qelkpx2
    std::filesystem::path PageFile(const std::wstring& prefix, int page);
    void WritePage(const std::wstring& prefix, int page, const std::vector<std::byte>& bytes);

    std::wstring m_printerName;
};

} // namespace rootstest
