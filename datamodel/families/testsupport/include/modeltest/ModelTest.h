#pragma once
// A test on a platform root and store of its own, with a printer of a shipped model.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "device/PrinterConfig.h"
#include "modeltest/ModelConfig.h"
#include "modeltest/ShippedModels.h"
#include "plat/Administrator.h"
#include "plat/Errors.h"
#include "plat/Store.h"
#include "plat/test/TempRoot.h"

namespace modeltest {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetAdministratorOverride(std::nullopt);
        m_root.emplace();
        ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
    }

    void TearDown() override
    {
        m_config.reset();
        plat::SetAdministratorOverride(std::nullopt);
        m_root.reset();
    }

    // Installs a printer of the model and builds its printer configuration (not connected).
    vexa::PrinterConfig& OpenModel(const std::wstring& model)
    {
        const InstalledPrinter printer = InstallModel(model);
        EXPECT_EQ(printer.error, plat::ERROR_SUCCESS);
        m_config = OpenConfig(printer.name);
        return *m_config;
    }

    // The same, on a copy of the model's document that says whether the printer runs fold
    // programs.
    vexa::PrinterConfig& OpenModel(const std::wstring& model, bool foldProgramsSupported)
    {
        const InstalledPrinter printer = InstallModel(model, foldProgramsSupported, m_root->path());
        EXPECT_EQ(printer.error, plat::ERROR_SUCCESS);
        m_config = OpenConfig(printer.name);
        return *m_config;
    }

    std::optional<plat::test::TempRoot> m_root;
    std::unique_ptr<vexa::PrinterConfig> m_config;
};

} // namespace modeltest
