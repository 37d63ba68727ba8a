#pragma once
// A printer of a shipped model on a store of its own, and the second process of the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "plat/test/TempRoot.h"

namespace dmtest {

namespace fs = std::filesystem;

// data/printers/<model>.xml
fs::path ModelDocument(const std::wstring& model);

class DmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A printer whose driver's data file is the model's document (or any path given).
    std::wstring AddPrinter(const fs::path& dataFile);
    std::wstring AddModelPrinter(const std::wstring& model) { return AddPrinter(ModelDocument(model)); }

    // Runs the probe program with the arguments; its standard output. `admin` false runs it
    // as a user who may not change the printer.
    std::string Probe(const std::string& arguments, bool admin = true);

    std::wstring TempFile(const std::string& name) const;

    std::optional<plat::test::TempRoot> m_root;
};

} // namespace dmtest
