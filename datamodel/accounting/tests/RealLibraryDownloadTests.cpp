// The accounting download end to end through the real back-channel library, from a printer
// stand-in on a loopback address.
#include <gtest/gtest.h>
#include <fstream>
#include <unistd.h>

#include "AccountingTestSupport.h"
#include "accounting/AccountConnection.h"
#include "accounting/AccountLogicConfig.h"
#include "plat/Text.h"
#include "standin/PrinterStandin.h"

using namespace acctest;
using namespace vexa;

namespace {

class RealHostConfig : public AccountLogicConfig {
public:
    RealHostConfig(const std::wstring& printer, const std::wstring& host) : AccountLogicConfig(printer.c_str(), nullptr, 1)
    {
        SetHost(host.c_str());
    }
};

} // namespace

TEST_F(AccountingTest, DownloadThroughTheRealBackChannelLibrary)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the printer's web server listens on port 80 of a loopback address: run as root";
    Install();
    for (const char* library : { "qelkpx2bccom.so", "qelkpx2bcnet.so" })
        fs::copy_file(fs::path(QEL_BIN_DIR) / library, folder() / library, fs::copy_options::overwrite_existing);
    standin::PrinterStandin printerStandin("127.0.0.51");
    std::string error;
    ASSERT_TRUE(printerStandin.ServeHttp(80, error)) << error;
    std::ifstream in(kFixtures / "console-configuration.xml", std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), {});
    printerStandin.SetFile("/eip/accounting/Configuration", { document, "Sun, 06 Nov 1994 08:49:37 GMT" });

    AccountConsoleConfigurationConnection connection;
    RealHostConfig config(printer(), L"127.0.0.51");
    config.SetDownloadStatus(connection.GetRequestFlag(), 1);
    connection.Download(config, printer().c_str(), nullptr);
    EXPECT_EQ(config.GetDownloadStatus(), 0);
    EXPECT_EQ(printerStandin.Requests(), 1);
    std::ifstream stored(plat::ToUtf8(connection.GetAccountFilePath()), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(stored)), {}), document);
}
