// The document settings of a job on a connected printer: the back-channel stand-in, loaded beside
// a placeholder data-model library, answers from the fixture printers of printers/. The finishing
// presets a model offers are narrowed to what its printer reports, so each model is connected to
// a printer with the equipment its document describes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "RootsTestSupport.h"
#include "device/PrinterConfig.h"
#include "families/IFinishingSettings.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "roots/DocumentSettings.h"

using namespace vexa;
namespace fs = std::filesystem;

namespace {

struct ConnectedCase {
    const char* name;
    const wchar_t* model;
    const wchar_t* host; // printers/<host>.printer
    bool builds;
};

void PrintTo(const ConnectedCase& row, std::ostream* out) { *out << row.name; }

class RootsConnectedTest : public rootstest::RootsTest, public ::testing::WithParamInterface<ConnectedCase> {
protected:
    void SetUp() override
    {
        rootstest::RootsTest::SetUp();
        const fs::path fixtures = fs::path(QEL_SOURCE_DIR) / "datamodel" / "roots" / "tests" / "printers";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", fixtures.c_str(), 1);
        const fs::path bccom = fs::path(QEL_TEST_BIN_DIR) / "bccom";
        const fs::path folder = m_root->path() / "drv";
        fs::create_directories(folder);
        fs::copy_file(bccom / "placeholder" / "qelkpx2dm.so", folder / "qelkpx2dm.so");
        fs::copy_file(bccom / "qelkpx2bccom.so", folder / "qelkpx2bccom.so");
        const std::wstring path = plat::FromUtf8((folder / "qelkpx2dm.dll").string());
        m_dataModel = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(m_dataModel, nullptr);
    }

    void TearDown() override
    {
        m_connected.reset();
        if (m_dataModel)
            plat::FreeLibrary(m_dataModel);
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
        rootstest::RootsTest::TearDown();
    }

    std::unique_ptr<PrinterConfig> m_connected;
    plat::HMODULE m_dataModel { nullptr };
};

} // namespace

// A job of one page with the model's default DEVMODE on a printer connected to the fixture printer.
TEST_P(RootsConnectedTest, DefaultJobOnTheConnectedPrinter)
{
    const ConnectedCase& row = GetParam();
    OpenModel(row.model);
    WritePage(L"1", 1, DefaultBytes());
    m_connected = std::make_unique<PrinterConfig>(m_printerName.c_str(), nullptr, true, false, false);
    m_connected->connect(row.host);
    const std::wstring folder = plat::FromUtf8(DataFolder().string());
    if (!row.builds) {
        EXPECT_ANY_THROW(DocumentSettings(*m_connected, L"1", folder.c_str(), L""));
        return;
    }
    DocumentSettings document(*m_connected, L"1", folder.c_str(), L"");
    IFinishingSettings* finishing = document.GetPageSettings(1)->GetFinishingSettings();
    const auto* preset = finishing->getFinishingPreset();
    const auto& allowed = preset->getAllowedValues();
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), preset->getComputedValue()), allowed.end());
}

// The top-tray models build on a printer reporting the top tray, and on one that reports a folder
// and no top tray: their back output's preset is left.
INSTANTIATE_TEST_SUITE_P(Models, RootsConnectedTest,
    ::testing::Values(ConnectedCase { "QW4000TopTray", L"QW4000", L"top-tray", true },
        ConnectedCase { "RCX700TopTray", L"RCX700", L"top-tray", true },
        ConnectedCase { "QW7000Folder", L"QW7000", L"folder", true },
        ConnectedCase { "RMX1050Folder", L"RMX1050", L"folder", true },
        ConnectedCase { "QW4000FolderOnly", L"QW4000", L"folder", true },
        ConnectedCase { "RCX700FolderOnly", L"RCX700", L"folder", true }),
    [](const ::testing::TestParamInfo<ConnectedCase>& info) { return std::string(info.param.name); });
