// Accounting downloads through the back-channel stand-in from the fixture printer.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "AccountingTestSupport.h"
#include "accounting/AccountConnection.h"
#include "accounting/AccountLogicConfig.h"
#include "accounting/AccountingExceptions.h"
#include "accounting/AccountingLimits.h"
#include "bccom/BackchannelRecords.h"
#include "plat/Administrator.h"
#include "plat/DebugOutput.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "settings/Exceptions.h"

using namespace acctest;
using namespace vexa;

namespace {

// A configuration whose host the test sets without downloading.
class HostConfig : public AccountLogicConfig {
public:
    // Sets the host directly instead of calling connect, which would start a download of its own.
    // The test can then call Download on a connection itself and see the exception, the status and
    // the file of that single call.
    HostConfig(const std::wstring& printer, const std::wstring& host) : AccountLogicConfig(printer.c_str(), nullptr, 1)
    {
        SetHost(host.c_str());
    }
};

// Install is not called here, so a test that needs the back-channel has to call it before its
// first Download.
class DownloadTest : public AccountingTest {
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        // The path lies in the test's temporary folder, so the base set-up has to come first.
        m_trace = tmp() / "trace.txt";
        ::setenv("QEL_BCCOM_STANDIN_TRACE", m_trace.c_str(), 1);
    }
    // The variable belongs to the whole process. It is removed so that later tests do not go on
    // tracing into this test's folder.
    void TearDown() override
    {
        ::unsetenv("QEL_BCCOM_STANDIN_TRACE");
        AccountingTest::TearDown();
    }
    // Builds the expected path from the printer's unique id and the request flag: 128 gives
    // {7E2C-fixture}_128_ac.qelkpx2. The flag keeps the files of the three kinds apart.
    fs::path File(int flag) const
    {
        return tmp() / ("{7E2C-fixture}_" + std::to_string(flag) + "_ac.qelkpx2");
    }
    std::string Trace() const { return ReadFile(m_trace); }

    fs::path m_trace;
    standin::FixturePrinter m_printer;
};

} // namespace

TEST_F(DownloadTest, EachKindLandsInItsFile)
{
    Install();
    m_printer.ServeFile("/servlet/ALDownloadFields", kFixtures / "accountlogic.xml");
    m_printer.ServeFile("/eip/accounting/Configuration", kFixtures / "console-configuration.xml");
    m_printer.ServeFile("/eip/accounting/Dialog", kFixtures / "console-dialog.xml");
    AccountLogicConnection logic;
    AccountConsoleConfigurationConnection configuration;
    AccountConsoleDialogConnection dialog;
    struct Row {
        AccountConnection* connection;
        int flag;
        const char* fixture;
        const char* path;
    } rows[] = {
        { &logic, 128, "accountlogic.xml", "/servlet/ALDownloadFields" },
        { &configuration, 1024, "console-configuration.xml", "/eip/accounting/Configuration" },
        { &dialog, 2048, "console-dialog.xml", "/eip/accounting/Dialog" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fixture);
        HostConfig config(printer(), m_printer.Host());
        // The status starts as a failure for this flag, so the 0 after Download shows that the
        // success was recorded and is not just an initial value.
        config.SetDownloadStatus(r.flag, 1);
        r.connection->Download(config, printer().c_str(), nullptr);
        EXPECT_EQ(config.GetDownloadStatus(), 0);
        EXPECT_EQ(r.connection->GetRequestFlag(), r.flag);
        EXPECT_EQ(r.connection->IsConsoleSource(), r.flag != 128);
        EXPECT_EQ(r.connection->GetAccountFilePath(), Wide(File(r.flag)));
        // cmp -s prints nothing and returns 0 only when both files hold the same bytes.
        EXPECT_EQ(plat::test::RunShell("cmp -s '" + File(r.flag).string() + "' '" + (kFixtures / r.fixture).string() + "'"), 0);
        EXPECT_EQ(m_printer.Requests().back(), r.path);
        // Masks out the owner's bits; what remains must be empty, so group and others have no
        // access of any sort to the downloaded file.
        EXPECT_EQ((fs::status(File(r.flag)).permissions() & (fs::perms::group_all | fs::perms::others_all)),
            fs::perms::none);
    }
    // What the request carried: HTTP only, the flag, 40 s, any model, no printer name.
    const std::string trace = Trace();
    // The flag is 2048 because the dialog is the last row, and the timeout is in milliseconds:
    // 40000 for 40 s.
    EXPECT_NE(trace.find("dataFlags=2048\ttimeout=40000\texpectedModel=0\tuseTrux=0\tuseZarn=0\tuseVrt=0\thttpOnly=1"
                         "\tuseFenz=0\t"),
        std::string::npos) << trace;
    EXPECT_NE(trace.find("\tprinter=\n"), std::string::npos);
    // Nothing but the three documents was left in the temporary folder.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(tmp()))
        files += entry.path().filename().string().find("_ac.qelkpx2") != std::string::npos ? 1 : 0;
    // Counts by the name's ending, so the trace file in the same folder does not add to the 3.
    EXPECT_EQ(files, 3);
}

TEST_F(DownloadTest, FailuresSetTheStatusAndThrow)
{
    Install();
    // One byte over the bound is the smallest size that must be refused.
    m_printer.Serve("/servlet/ALDownloadFields", std::string(accounting_limits::MaxDocumentBytes + 1, ' '));
    m_printer.Serve("/eip/accounting/Dialog", "");
    // The first two rows fail because of the host, the others because of the answer. Nothing is
    // served for flag 1024, which makes it the missing document, and the dialog's empty body
    // counts as no document received.
    struct Row {
        const char* name;
        std::wstring host;
        int flag;
    } rows[] = {
        { "no host", L"", 128 },
        { "printer offline", L"offline-plotter", 128 },
        { "no such document", m_printer.Host(), 1024 },
        { "larger than the bound", m_printer.Host(), 128 },
        { "no document received", m_printer.Host(), 2048 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HostConfig config(printer(), r.host);
        std::unique_ptr<AccountConnection> connection;
        if (r.flag == 128)
            connection = std::make_unique<AccountLogicConnection>();
        else if (r.flag == 1024)
            connection = std::make_unique<AccountConsoleConfigurationConnection>();
        else
            connection = std::make_unique<AccountConsoleDialogConnection>();
        EXPECT_THROW(connection->Download(config, printer().c_str(), nullptr), InvalidAccountFileException);
        EXPECT_EQ(config.GetDownloadStatus(), 1);
        EXPECT_FALSE(fs::exists(File(r.flag)));
    }
    // An empty host would show in the trace as host= followed directly by the tab that ends the
    // value.
    EXPECT_EQ(Trace().find("host=\t"), std::string::npos); // the empty host never reached the library
}

TEST_F(DownloadTest, AFileThatCannotBeWrittenIsAFailure)
{
    Install();
    m_printer.ServeFile("/servlet/ALDownloadFields", kFixtures / "accountlogic.xml");
    // A folder in the file's place.
    fs::create_directories(File(128) / "occupied");
    HostConfig config(printer(), m_printer.Host());
    AccountLogicConnection connection;
    EXPECT_THROW(connection.Download(config, printer().c_str(), nullptr), InvalidAccountFileException);
    EXPECT_EQ(config.GetDownloadStatus(), 1);
    // Cleared away so that the search at the end of the test does not find this folder under the
    // file's name.
    fs::remove_all(File(128));

    // Without a unique id there is no file name.
    RemoveUniqueId();
    // A fatal failure inside a helper returns from that helper only, so the test has to stop
    // itself here if the id could not be removed.
    ASSERT_FALSE(HasFatalFailure());
    plat::DebugOutputCapture debug;
    // Set back to 0, so that the 1 checked below comes from this second download and not from the
    // one before.
    config.SetDownloadStatus(128, 0);
    EXPECT_THROW(connection.Download(config, printer().c_str(), nullptr), InvalidAccountFileException);
    EXPECT_EQ(config.GetDownloadStatus(), 1);
    EXPECT_EQ(debug.Joined(), L"\r\ncatch(RegistryOperationFailure& - AccountConnection - XML file name\r\n)");
    EXPECT_EQ(connection.GetAccountFilePath(), Wide(tmp()) + L"/"); // the folder alone
    for (const auto& entry : fs::directory_iterator(tmp()))
        EXPECT_EQ(entry.path().filename().string().find("_ac.qelkpx2"), std::string::npos);
}

TEST_F(DownloadTest, NeverWritesThroughALinkPlantedInTheFilesPlace)
{
    Install();
    m_printer.ServeFile("/eip/accounting/Dialog", kFixtures / "console-dialog.xml");
    const fs::path victim = m_root->path() / "victim.txt";
    WriteFile(victim, "keep me");
    fs::create_symlink(victim, File(2048));
    HostConfig config(printer(), m_printer.Host());
    AccountConsoleDialogConnection connection;
    connection.Download(config, printer().c_str(), nullptr);
    EXPECT_EQ(ReadFile(victim), "keep me");
    // The link itself has given way to a regular file; the file it pointed to was neither written
    // nor removed.
    EXPECT_FALSE(fs::is_symlink(File(2048)));
    EXPECT_EQ(ReadFile(File(2048)), ReadFile(kFixtures / "console-dialog.xml"));

    // A hard link to the victim is replaced as well, not written through.
    fs::remove(File(2048));
    // A hard link is a second name for the same file and is not reported as a symlink. Opening it
    // for writing would change the victim's content, so the old name has to be replaced by a new
    // file.
    fs::create_hard_link(victim, File(2048));
    connection.Download(config, printer().c_str(), nullptr);
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(ReadFile(File(2048)), ReadFile(kFixtures / "console-dialog.xml"));
}

TEST_F(DownloadTest, StoresExactlyTheBytesReceived)
{
    BackchannelResult result;
    std::memset(&result, 0, sizeof(result));
    SetBackchannelResultDefaults(&result);
    // The zero byte in the middle is the point: measured as a C string the data would end after 4
    // bytes, but all 8 must be stored, with 0xff and the line end unchanged.
    char bytes[] = { '<', 'a', '/', '>', '\0', '\xff', '\r', '\n' };
    result.accountingConfiguration = bytes;
    result.accountingConfigurationLength = sizeof(bytes);
    AccountLogicConnection connection;
    // Called directly, without a request, so neither Install nor the server is involved. The
    // result merely points at the array on the stack, so the callee must not free it.
    connection.StoreReceivedFile(result, printer().c_str(), nullptr);
    EXPECT_EQ(ReadFile(File(128)), std::string(bytes, sizeof(bytes)));
    // A text of length 0 makes an empty file, replacing the earlier one.
    result.accountingConfigurationLength = 0;
    connection.StoreReceivedFile(result, printer().c_str(), nullptr);
    EXPECT_TRUE(fs::exists(File(128)));
    EXPECT_EQ(fs::file_size(File(128)), 0u);
    // A null pointer means that nothing was received and is a failure, unlike the length of 0
    // above, where the pointer is set and an empty file is written.
    result.accountingConfiguration = nullptr;
    EXPECT_THROW(connection.StoreReceivedFile(result, printer().c_str(), nullptr), InvalidAccountFileException);
}

TEST_F(DownloadTest, WithoutTheBackChannelLibrary)
{
    // No placeholder loaded: the data-model library's folder and the back-channel are not found.
    HostConfig config(printer(), m_printer.Host());
    AccountLogicConnection connection;
    // A different exception type from the other download failures, so a caller that catches only
    // InvalidAccountFileException does not catch this one. The status is set to 1 all the same.
    EXPECT_THROW(connection.Download(config, printer().c_str(), nullptr), vexa::ConstructionFailure);
    EXPECT_EQ(config.GetDownloadStatus(), 1);
}
