#pragma once
// A printer of a shipped model on a platform root of its own, its printer configuration, DEVMODEs
// with the driver's header, and a job's data folder with one DEVMODE file per page.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devmode/DevMode.h"
#include "plat/test/TempRoot.h"

namespace vexa {
class PrinterConfig;
}

namespace rootstest {

// The shipped models of data/printers/.
const std::vector<std::wstring>& ShippedModels();

// The header and the default-only fields; every setting field 0 but the automatic resolution.
PlotDevMode HeaderOnlyDevMode();
std::vector<std::byte> ToBytes(const PlotDevMode& devmode, std::size_t size = devmode::kTotalSize);
std::vector<std::byte> HeaderOnlyBytes();

// Installs a printer of the model on the current platform root; returns its name.
std::wstring InstallModel(const std::wstring& model);

// Writes bytes into a file, replacing it.
void WriteFile(const std::filesystem::path& path, const std::vector<std::byte>& bytes);

class RootsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a printer of the model and builds its printer configuration (not connected).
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

    std::optional<plat::test::TempRoot> m_root;
    std::wstring m_printerName;
    std::unique_ptr<vexa::PrinterConfig> m_config;
};

} // namespace rootstest
