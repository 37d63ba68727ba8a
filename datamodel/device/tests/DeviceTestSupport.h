#pragma once
// A printer of a shipped model on a store of its own, and the back-channel stand-in installed
// beside a placeholder data-model library, answering from the fixture printers of printers/.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "plat/Loader.h"
#include "plat/test/TempRoot.h"

namespace devtest {

namespace fs = std::filesystem;

// Set in the environment of a log test's child run (dmtest::ChildLogLines).
inline constexpr const char* LogChildVariable = "QEL_DEVICE_LOG_CHILD";

// data/printers/<model>.xml
fs::path ModelDocument(const std::wstring& model);

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A printer whose driver's data file is the model's document (or any path given).
    std::wstring AddPrinter(const fs::path& dataFile);
    std::wstring AddModelPrinter(const std::wstring& model) { return AddPrinter(ModelDocument(model)); }

    // Copies the placeholder data model and, unless told otherwise, the stand-in into a folder
    // and loads the placeholder, so that the data model's binding finds the stand-in.
    void InstallBackchannel(bool withLibrary = true);

    // The test's platform root: its own, or in a log test's child run the parent's.
    fs::path Root() const;

    std::optional<plat::test::TempRoot> m_root;
    plat::HMODULE m_dataModel { nullptr };
};

} // namespace devtest
