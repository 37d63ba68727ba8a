// A device-configuration refresh of the shipped controller-RPC model through the real
// back-channel library and controller client library, from the stand-in controller on loopback.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "DeviceTestSupport.h"
#include "device/DynamicDeviceConfig.h"
#include "plat/Text.h"
#include "standin/Controller.h"

using namespace vexa;

namespace {

constexpr std::int32_t ProtocolVrt = 0;
constexpr std::int32_t ModelQW7000 = 6;

class VrtDeviceTest : public devtest::DeviceTest {
};

TEST_F(VrtDeviceTest, RefreshReportsTheControllersFeedsAndStatus)
{
    InstallBackchannel(false);
    const auto folder = m_root->path() / "drv";
    for (const char* library : { "qelkpx2bccom.so", "qelkpx2bcnet.so", "qelkpx2vrt.so" })
        std::filesystem::copy_file(std::filesystem::path(QEL_BIN_DIR) / library, folder / library,
                                   std::filesystem::copy_options::overwrite_existing);
    std::string error;
    auto fixture = standin::Fixture::Load(std::string(QEL_SOURCE_DIR) + "/standins/controller/fixtures/qw7000.fixture", error);
    ASSERT_TRUE(fixture) << error;
    standin::Controller controller(std::move(*fixture));
    ASSERT_TRUE(controller.ListenTcp(0, "127.0.0.195"));
    controller.Start();
    // The handler connects as "KPX DRIVER": TCP on the first transport row, whose variable names the port.
    setenv("Vrt_LocalRpc_Port", std::to_string(controller.Port()).c_str(), 1);

    const std::wstring name = AddModelPrinter(L"QW7000");
    DynamicDeviceConfig config(name.c_str(), nullptr, ModelQW7000, ProtocolVrt);
    config.connect(L"127.0.0.195", 17);
    EXPECT_EQ(config.getPrinterStatus().getConnectionState(), 0);
    EXPECT_EQ(config.getFeeders().size(), 3u);
    // The printer's warning 891 is its one status entry.
    EXPECT_EQ(config.getPrinterStatus().getStatusEntries().size(), 1u);
    EXPECT_EQ(controller.OpenSessions(), 0);
    unsetenv("Vrt_LocalRpc_Port");
    controller.Stop();
}

} // namespace
