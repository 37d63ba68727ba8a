// The printer information pane of a command-protocol printer that does not answer, and of one
// whose answer cannot be read: each names its reason (root only: the stand-in listens on port 80).
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include "DeviceTestSupport.h"

#include "presenter/PrinterInfoPane.h"
#include "device/PrinterStatus.h"
#include "plat/Text.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "standin/TruxPrinter.h"

namespace {

using namespace device_test;
using Hostile = standin::TruxPrinter::Hostile;

class PrinterInfoNetwork : public DeviceTest { };

TEST_F(PrinterInfoNetwork, StatusTextNamesWhyThereIsNoState)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the printer stand-in listens on port 80 of a loopback address: run as root";
    const std::wstring br = L"<BR/><BR/>";
    const struct {
        const char* name;
        const char* address;
        bool listening;
        Hostile mode;
        const char* operation;
        int spared;
        int sent; // commands of the operation the printer received: each failed one twice
        std::int32_t failure;
        const char* text;
    } rows[] = {
        { "nothing listening", "127.0.0.141", false, Hostile::None, "", 0, 0, 1,
            "text.general.noPrinterInfoStatus.unreachable" },
        { "status: random bytes", "127.0.0.142", true, Hostile::Garbage, "GetStatus", 1, 5, 2,
            "text.general.noPrinterInfoStatus.unreadable" },
        { "status: half the body, then the connection closes", "127.0.0.143", true, Hostile::Cut, "GetStatus", 1, 5, 2,
            "text.general.noPrinterInfoStatus.unreadable" },
        { "first answer: reset", "127.0.0.144", true, Hostile::Reset, "GetCapability", 0, 2, 2,
            "text.general.noPrinterInfoStatus.unreadable" },
    };
    std::wstring shown[2];
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        standin::TruxPrinter printer(row.address);
        if (row.listening) {
            std::string error;
            ASSERT_TRUE(
                printer.LoadFixture(std::string(QEL_SOURCE_DIR) + "/standins/printer/trux/fixtures/tc52.txt", error))
                << error;
            ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
            printer.SetHostile(row.mode, row.operation, row.spared);
        }
        const std::wstring host = plat::FromUtf8(row.address);
        DevicePrinter device(L"TC52", host);
        const vexa::IPrinterStatus* status = device.Config()->GetPrinterStatus();
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->getExchangeFailure(), row.failure);
        const PrinterInfoTexts texts = ComputePrinterInfoTexts(device.Config(), *ResourceManager::GetInstance(17));
        EXPECT_EQ(texts.status, host + L": " + TextOf(row.text) + br + TextOf("text.general.noPrinterInfo"));
        shown[row.failure - 1] = texts.status.substr(host.size());
        ResourceManager::DestroyInstance();
        if (row.listening) {
            // A command whose exchange brought no reply is sent once more after the pause (for the
            // status: the printer status and the inks after the first, spared, request).
            const auto ops = printer.Operations();
            EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string(row.operation)), row.sent);
        }
    }
    EXPECT_NE(shown[0], shown[1]);
}

} // namespace
