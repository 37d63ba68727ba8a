// A device-configuration refresh of the shipped command-protocol models through the real
// back-channel library, from the printer stand-in on a loopback address (root only).
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include "DeviceTestSupport.h"
#include "device/DynamicDeviceConfig.h"
#include "plat/Text.h"
#include "standin/TruxPrinter.h"

using namespace vexa;

namespace {

constexpr std::int32_t ProtocolTrux = 3;

struct TruxModel {
    const wchar_t* model;
    std::int32_t code;
    const char* address;
    const char* fixture;
};

class TruxDeviceTest : public devtest::DeviceTest, public ::testing::WithParamInterface<TruxModel> {
};

TEST_P(TruxDeviceTest, RefreshReportsWhatThePrinterHasLoaded)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the printer stand-in listens on port 80 of a loopback address: run as root";
    const TruxModel& row = GetParam();
    InstallBackchannel(false);
    const auto folder = m_root->path() / "drv";
    for (const char* library : { "qelkpx2bccom.so", "qelkpx2bcnet.so" })
        std::filesystem::copy_file(std::filesystem::path(QEL_BIN_DIR) / library, folder / library,
                                   std::filesystem::copy_options::overwrite_existing);
    standin::TruxPrinter printer(row.address);
    std::string error;
    ASSERT_TRUE(printer.LoadFixture((std::string(QEL_SOURCE_DIR) + "/standins/printer/trux/fixtures/") + row.fixture, error));
    ASSERT_TRUE(printer.ServeHttp(80, error)) << error;

    const std::wstring name = AddModelPrinter(row.model);
    DynamicDeviceConfig config(name.c_str(), nullptr, row.code, ProtocolTrux);
    config.connect(plat::FromUtf8(row.address).c_str(), 17);
    EXPECT_EQ(config.getPrinterStatus().getConnectionState(), 0);
    // The loaded roll; the empty second bin is no feeder of the configuration.
    ASSERT_EQ(config.getFeeders().size(), 1u);
    EXPECT_EQ(std::wstring(config.getFeeders().at(0)->getMediaTypeText()), L"Plain Paper");
    EXPECT_EQ(config.getFeeders().at(0)->getMediaSizeWidth(), 914400);
    EXPECT_EQ(config.getPrinterStatus().getStatusEntries().size(), 3u);
    EXPECT_EQ(config.getInkSettings().getInkLevel1(), 80);
    EXPECT_EQ(config.getMedia().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Shipped, TruxDeviceTest,
    ::testing::Values(TruxModel { L"TC52", 57, "127.0.0.81", "tc52.txt" },
                      TruxModel { L"TC76", 62, "127.0.0.82", "tc76.txt" }),
    [](const auto& info) { return plat::ToUtf8(info.param.model); });

} // namespace
