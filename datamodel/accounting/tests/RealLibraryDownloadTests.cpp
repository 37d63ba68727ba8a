// The accounting download end to end through the real back-channel library, from a printer
// stand-in on a loopback address.
#include <gtest/gtest.h>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "AccountingTestSupport.h"
#include "accounting/AccountConnection.h"
#include "accounting/AccountLogicConfig.h"
#include "accounting/AccountingExceptions.h"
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

struct KindCase {
    const char* name;
    std::unique_ptr<AccountConnection> (*make)();
    const char* path; // where the printer serves the document
    const char* fixture; // the document it serves
    int flag;
    // The printer's address and that of a printer without the document: each case its own, as
    // the cases run side by side.
    const char* host;
    const char* emptyHost;
};

void PrintTo(const KindCase& row, std::ostream* out) { *out << row.name; }

class RealLibraryDownload : public AccountingTest, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the printer's web server listens on port 80 of a loopback address: run as root";
        AccountingTest::SetUp();
        Install();
        for (const char* library : { "qelkpx2bccom.so", "qelkpx2bcnet.so" })
            fs::copy_file(fs::path(QEL_BIN_DIR) / library, folder() / library, fs::copy_options::overwrite_existing);
    }
};

// Each kind asks the printer for its own document and stores the bytes under the printer's
// unique id and its flag; an answer that is no document (404, an unknown path) leaves no new
// file, sets the download status and throws.
TEST_P(RealLibraryDownload, EachKindFetchesItsDocumentFromThePrinter)
{
    const KindCase& row = GetParam();
    standin::PrinterStandin printerStandin(row.host);
    std::string error;
    ASSERT_TRUE(printerStandin.ServeHttp(80, error)) << error;
    std::ifstream in(kFixtures / row.fixture, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(document.empty());
    printerStandin.SetFile(row.path, { document, "Sun, 06 Nov 1994 08:49:37 GMT" });

    std::unique_ptr<AccountConnection> connection = row.make();
    ASSERT_EQ(connection->GetRequestFlag(), row.flag);
    RealHostConfig config(printer(), plat::FromUtf8(row.host).c_str());
    config.SetDownloadStatus(row.flag, 1);
    connection->Download(config, printer().c_str(), nullptr);
    EXPECT_EQ(config.GetDownloadStatus(), 0);
    EXPECT_EQ(printerStandin.Requests(), 1);
    const fs::path expected = tmp() / (plat::ToUtf8(kUniqueId) + "_" + std::to_string(row.flag) + "_ac.qelkpx2");
    EXPECT_EQ(plat::ToUtf8(connection->GetAccountFilePath()), expected.string());
    std::ifstream stored(expected, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(stored)), {}), document);

    // The same printer without the document: 404.
    standin::PrinterStandin emptyPrinter(row.emptyHost);
    ASSERT_TRUE(emptyPrinter.ServeHttp(80, error)) << error;
    std::unique_ptr<AccountConnection> second = row.make();
    RealHostConfig missing(printer(), plat::FromUtf8(row.emptyHost).c_str());
    missing.SetDownloadStatus(row.flag, 0);
    EXPECT_THROW(second->Download(missing, printer().c_str(), nullptr), InvalidAccountFileException);
    EXPECT_EQ(missing.GetDownloadStatus(), 1);
    EXPECT_EQ(emptyPrinter.Requests(), 1);
    std::ifstream kept(expected, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), document);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RealLibraryDownload,
    ::testing::Values(
        KindCase { "AccountLogic", [] { return std::unique_ptr<AccountConnection>(new AccountLogicConnection); },
            "/servlet/ALDownloadFields", "accountlogic.xml", 128, "127.0.61.1", "127.0.61.2" },
        KindCase { "ConsoleConfiguration",
            [] { return std::unique_ptr<AccountConnection>(new AccountConsoleConfigurationConnection); },
            "/eip/accounting/Configuration", "console-configuration.xml", 1024, "127.0.61.3", "127.0.61.4" },
        KindCase { "ConsoleDialog",
            [] { return std::unique_ptr<AccountConnection>(new AccountConsoleDialogConnection); },
            "/eip/accounting/Dialog", "console-dialog.xml", 2048, "127.0.61.5", "127.0.61.6" }),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });
