// A device-configuration refresh of the shipped command-protocol models through the real
// back-channel library, from the printer stand-in on a loopback address (root only).
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <unistd.h>
#include "DeviceTestSupport.h"
#include "device/DeviceConfig.h"
#include "device/DynamicDeviceConfig.h"
#include "plat/Text.h"
#include "registry/RegistryBackChannelService.h"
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

// A TC52 answered once, whose status query then goes wrong: the printer's bins are asked for
// with its first GetStatus, the printer status with its second.
struct StatusFault {
    const char* name;
    standin::TruxPrinter::Hostile mode;
    int spared;
    const char* address;
};

void PrintTo(const StatusFault& row, std::ostream* out) { *out << row.name; }

class TruxStatusFaultTest : public devtest::DeviceTest, public ::testing::WithParamInterface<StatusFault> { };

// The stored feeders as one text: kind, state, source, type text and width of each.
std::wstring StoredFeeders(const std::wstring& printer)
{
    RegistryBackChannelService service(printer.c_str(), nullptr);
    std::wstring text;
    try {
        for (const RegistryFeeder& feeder : service.GetFeeders())
            text += std::to_wstring(feeder.kind) + L"," + std::to_wstring(feeder.status) + L","
                + std::to_wstring(feeder.number) + L"," + feeder.mediaTypeName + L","
                + std::to_wstring(feeder.mediaSizeWidth) + L";";
    } catch (const RegistryOperationFailure&) {
        return L"(none stored)";
    }
    return text;
}

// A query that fails, in time or by its answer, keeps the stored configuration as the printer's
// last answer left it; the configuration the job uses is that one, and says the printer did not
// answer. The next good answer is taken as before.
TEST_P(TruxStatusFaultTest, FailedQueryKeepsTheStoredConfiguration)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the printer stand-in listens on port 80 of a loopback address: run as root";
    const StatusFault& row = GetParam();
    InstallBackchannel(false);
    const auto folder = m_root->path() / "drv";
    for (const char* library : { "qelkpx2bccom.so", "qelkpx2bcnet.so" })
        std::filesystem::copy_file(std::filesystem::path(QEL_BIN_DIR) / library, folder / library,
            std::filesystem::copy_options::overwrite_existing);
    standin::TruxPrinter printer(row.address);
    std::string error;
    ASSERT_TRUE(printer.LoadFixture(std::string(QEL_SOURCE_DIR) + "/standins/printer/trux/fixtures/tc52.txt", error));
    ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
    const std::wstring name = AddModelPrinter(L"TC52");
    const std::wstring host = plat::FromUtf8(row.address);
    {
        DeviceConfig device(name.c_str(), nullptr, true);
        device.connect(host.c_str(), 17);
        ASSERT_EQ(device.dynamicDeviceConfig().getPrinterStatus().getConnectionState(), 0);
    }
    const std::wstring stored = StoredFeeders(name);
    ASSERT_NE(stored.find(L"Plain Paper"), std::wstring::npos) << plat::ToUtf8(stored);

    printer.SetHostile(row.mode, "GetStatus", row.spared);
    {
        const auto start = std::chrono::steady_clock::now();
        DeviceConfig device(name.c_str(), nullptr, true);
        device.connect(host.c_str(), 17);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(32));
        const DynamicDeviceConfig& config = device.dynamicDeviceConfig();
        EXPECT_NE(config.getPrinterStatus().getConnectionState(), 0);
        ASSERT_EQ(config.getFeeders().size(), 1u);
        EXPECT_EQ(std::wstring(config.getFeeders().at(0)->getMediaTypeText()), L"Plain Paper");
        EXPECT_EQ(config.getFeeders().at(0)->getMediaSizeWidth(), 914400);
    }
    EXPECT_EQ(plat::ToUtf8(StoredFeeders(name)), plat::ToUtf8(stored));

    printer.SetHostile(standin::TruxPrinter::Hostile::None, "");
    DeviceConfig device(name.c_str(), nullptr, true);
    device.connect(host.c_str(), 17);
    EXPECT_EQ(device.dynamicDeviceConfig().getPrinterStatus().getConnectionState(), 0);
    EXPECT_EQ(device.dynamicDeviceConfig().getFeeders().size(), 1u);
    EXPECT_EQ(plat::ToUtf8(StoredFeeders(name)), plat::ToUtf8(stored));
}

// The silent and endless-204 rows wait out the query's 30 s time-out.
INSTANTIATE_TEST_SUITE_P(StatusQuery, TruxStatusFaultTest,
    ::testing::Values(StatusFault { "BinsSilent", standin::TruxPrinter::Hostile::Silent, 0, "127.0.4.91" },
        StatusFault { "BinsNoContentForEver", standin::TruxPrinter::Hostile::NoContent, 0, "127.0.4.92" },
        StatusFault { "BinsReset", standin::TruxPrinter::Hostile::Reset, 0, "127.0.4.93" },
        StatusFault { "BinsGarbage", standin::TruxPrinter::Hostile::Garbage, 0, "127.0.4.94" },
        StatusFault { "StatusSilent", standin::TruxPrinter::Hostile::Silent, 1, "127.0.4.95" },
        StatusFault { "StatusGarbage", standin::TruxPrinter::Hostile::Garbage, 1, "127.0.4.96" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
