/*
 * Builds what the tests of the roots work on: DEVMODE bytes, an installed test printer with its
 * configuration, and the page files of a job. OpenModel comes first in a test that needs a
 * printer, because it sets the printer name and the configuration that ReopenModel and
 * DefaultDevMode rely on. The page helpers need only the fixture's temporary root, so they also
 * work without a printer.
 */
#include "RootsTestSupport.h"

#include <fstream>

#include "device/PrinterConfig.h"
#include "foundation/LogClient.h"
#include "model/DefaultDevMode.h"
#include "plat/test/TestPrinter.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "registry/TaggedRegistryValue.h"
#include "units/PageSizeFiltering.h"

// The test program stands for the document processor (it is run under that name when the log
// lines are checked).
QEL_LOG_CLIENT_MODULE_ID(10)

namespace rootstest {

namespace fs = std::filesystem;

PlotDevMode HeaderOnlyDevMode()
{
    // The automatic resolution: the one every model maps.
    return modeltest::HeaderOnlyDevMode(modeltest::kAutomaticResolution);
}

std::vector<std::byte> HeaderOnlyBytes()
{
    return ToBytes(HeaderOnlyDevMode());
}

std::wstring InstallModel(const std::wstring& model)
{
    return plat::test::InstallTestPrinter(modeltest::ModelDocument(model));
}

void WriteFile(const fs::path& path, const std::vector<std::byte>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT leaves only this function; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(out.good()) << path;
}

vexa::PrinterConfig& RootsTest::OpenModel(const std::wstring& model)
{
    m_printerName = InstallModel(model);
    // The page-size groups the driver's printer event stores: ISO A, ISO B and ANSI.
    TaggedRegistryValue filter(vexa::PageSizeFilterValueName);
    // Goes by position: groups 0, 1 and 2 are switched on and the rest off, so the order of
    // PageSizeFilterGroupNames matters.
    for (std::size_t group = 0; group < vexa::PageSizeFilterGroupNames.size(); ++group)
        filter.SetBool(std::wstring(vexa::PageSizeFilterGroupNames[group]).c_str(), group < 3 ? 1 : 0);
    // The filter is stored before the configuration is opened, so that the configuration is built
    // with it in place.
    WriteTaggedValue(m_printerName.c_str(), nullptr, filter);
    m_config = modeltest::OpenConfig(m_printerName);
    return *m_config;
}

vexa::PrinterConfig& RootsTest::ReopenModel()
{
    // The old configuration is destroyed before the new one is built, so a reference obtained from
    // OpenModel must not be used after this call.
    m_config.reset();
    m_config = modeltest::OpenConfig(m_printerName);
    return *m_config;
}

PlotDevMode RootsTest::DefaultDevMode()
{
    plat::PrinterHandle printer;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
    // function that returns one.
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
    // Prefix L"7" and page 1 give 7_1_dm.qelkpx2. Asking for the path also creates the folder, but
    // not the file.
    return DataFolder() / (plat::ToUtf8(prefix) + "_" + std::to_string(page) + "_dm.qelkpx2");
}

void RootsTest::WritePage(const std::wstring& prefix, int page, const std::vector<std::byte>& bytes)
{
    WriteFile(PageFile(prefix, page), bytes);
}

} // namespace rootstest
