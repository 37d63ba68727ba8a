#include "RootsTestSupport.h"

#include <cstring>
#include <fstream>

#include "device/PrinterConfig.h"
#include "foundation/LogClient.h"
#include "model/DefaultDevMode.h"
#include "plat/Administrator.h"
#include "plat/test/TestPrinter.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "registry/TaggedRegistryValue.h"
#include "units/PageSizeFiltering.h"

// The test program stands for the document processor (it is run under that name when the log
// lines are checked).
QEL_LOG_CLIENT_MODULE_ID(10)

namespace rootstest {

namespace fs = std::filesystem;

const std::vector<std::wstring>& ShippedModels()
{
    static const std::vector<std::wstring> models { L"QW4000", L"QW7000", L"RMX1050", L"RCX700", L"TC52", L"TC76" };
    return models;
}

PlotDevMode HeaderOnlyDevMode()
{
    PlotDevMode dm;
    std::memset(&dm, 0, sizeof dm);
    std::memcpy(dm.dmPublic.dmDeviceName, u"KPX2", 5 * sizeof(char16_t));
    dm.dmPublic.dmSpecVersion = devmode::kSpecVersion;
    dm.dmPublic.dmDriverVersion = devmode::kDriverVersion;
    dm.dmPublic.dmSize = devmode::kPublicSize;
    dm.dmPublic.dmDriverExtra = devmode::kDriverExtra;
    dm.dmPublic.dmFields = 0x1890F;
    dm.dmPublic.dmScale = 100;
    dm.dmPublic.dmDuplex = 1;
    dm.signature = devmode::kSignature;
    dm.version = devmode::kPrivateVersion;
    dm.flags = 1;
    dm.privateSize = devmode::kPrivateFieldsSize;
    dm.constant312 = 5;
    dm.constant314 = 2;
    dm.constant320 = 1;
    dm.colorAdjustment.caSize = 24;
    for (auto& c : dm.constants400)
        c = 1;
    dm.constant696 = 22;
    dm.constant704 = 1;
    dm.constant1076 = 1;
    dm.constant2248 = 1;
    // Automatic resolution: the one every model maps.
    dm.resolutionInDpi = 999;
    return dm;
}

std::vector<std::byte> ToBytes(const PlotDevMode& devmode, std::size_t size)
{
    std::vector<std::byte> bytes(std::max(size, sizeof devmode));
    std::memcpy(bytes.data(), &devmode, sizeof devmode);
    bytes.resize(size);
    return bytes;
}

std::vector<std::byte> HeaderOnlyBytes()
{
    return ToBytes(HeaderOnlyDevMode());
}

std::wstring InstallModel(const std::wstring& model)
{
    return plat::test::InstallTestPrinter(
        fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (plat::ToUtf8(model) + ".xml"));
}

void WriteFile(const fs::path& path, const std::vector<std::byte>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

void RootsTest::SetUp()
{
    plat::SetAdministratorOverride(std::nullopt);
    m_root.emplace();
    ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
}

void RootsTest::TearDown()
{
    m_config.reset();
    plat::SetAdministratorOverride(std::nullopt);
    m_root.reset();
}

vexa::PrinterConfig& RootsTest::OpenModel(const std::wstring& model)
{
    m_printerName = InstallModel(model);
    // The page-size groups the driver's printer event stores: ISO A, ISO B and ANSI.
    TaggedRegistryValue filter(vexa::PageSizeFilterValueName);
    for (std::size_t group = 0; group < vexa::PageSizeFilterGroupNames.size(); ++group)
        filter.SetBool(std::wstring(vexa::PageSizeFilterGroupNames[group]).c_str(), group < 3 ? 1 : 0);
    WriteTaggedValue(m_printerName.c_str(), nullptr, filter);
    m_config = std::make_unique<vexa::PrinterConfig>(m_printerName.c_str(), nullptr, false, false, false);
    return *m_config;
}

vexa::PrinterConfig& RootsTest::ReopenModel()
{
    m_config.reset();
    m_config = std::make_unique<vexa::PrinterConfig>(m_printerName.c_str(), nullptr, false, false, false);
    return *m_config;
}

PlotDevMode RootsTest::DefaultDevMode()
{
    plat::PrinterHandle printer;
    EXPECT_EQ(printer.Open(m_printerName), plat::ERROR_SUCCESS);
    PlotDevMode devmode;
    vexa::SetDefPlotDevMode(printer.get(), devmode);
    return devmode;
}

std::vector<std::byte> RootsTest::DefaultBytes()
{
    return ToBytes(DefaultDevMode());
}

fs::path RootsTest::DataFolder()
{
    const fs::path folder = m_root->tmp() / "job data";
    fs::create_directories(folder);
    return folder;
}

fs::path RootsTest::PageFile(const std::wstring& prefix, int page)
{
    return DataFolder() / (plat::ToUtf8(prefix) + "_" + std::to_string(page) + "_dm.qelkpx2");
}

void RootsTest::WritePage(const std::wstring& prefix, int page, const std::vector<std::byte>& bytes)
{
    WriteFile(PageFile(prefix, page), bytes);
}

} // namespace rootstest
