#pragma once
// A printer of a shipped model on a platform root of its own, its printer configuration, and a
// DEVMODE with the driver's header as the default DEVMODE writes it.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devmode/DevMode.h"
#include "plat/test/TempRoot.h"

namespace vexa {
class PrinterConfig;
}

namespace famtest {

// The six shipped models of data/printers/.
const std::vector<std::wstring>& ShippedModels();

// The header and the default-only fields; every setting field 0.
PlotDevMode HeaderOnlyDevMode();
std::vector<std::byte> ToBytes(const PlotDevMode& devmode, std::size_t size = devmode::kTotalSize);

class FamilyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a printer of the model and builds its printer configuration (not connected).
    vexa::PrinterConfig& OpenModel(const std::wstring& model);

    std::optional<plat::test::TempRoot> m_root;
    std::unique_ptr<vexa::PrinterConfig> m_config;
};

} // namespace famtest
