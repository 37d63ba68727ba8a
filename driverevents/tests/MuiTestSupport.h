#pragma once
// A platform root of its own with printers of the shipped models, and qelkpx2mui loaded from the
// build's deliverables.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driverevents/DriverEvents.h"
#include "plat/Loader.h"
#include "plat/test/TempRoot.h"

namespace muitest {

namespace fs = std::filesystem;

fs::path ModelDocument(const std::string& model);
std::string Quote(const std::string& text);
// bin/NAME of the build.
std::string BinProgram(const std::string& name);

class MuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a printer of the model without running any driver event.
    std::wstring AddPrinter(const std::wstring& name, const std::string& model, const std::wstring& port = L"FILE:",
        const std::wstring& location = L"");
    // The shared printer data value's bytes; empty when missing.
    std::vector<std::uint8_t> Data(const std::wstring& printer, const std::wstring& value);
    std::optional<std::vector<std::uint8_t>> DataIfAny(const std::wstring& printer, const std::wstring& value);

    template <class F>
    F Export(const char* name)
    {
        auto f = reinterpret_cast<F>(plat::GetProcAddress(m_library, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    std::optional<plat::test::TempRoot> m_root;
    plat::HMODULE m_library { nullptr };
};

} // namespace muitest
