// The two kinds of accounting configuration, end to end: the fixture printer serves the
// documents, the stand-in back-channel fetches them, the values live in the printer's store.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AccountingTestSupport.h"
#include "accounting/AccountConnection.h"
#include "accounting/AccountLogicConfig.h"
#include "accounting/AccountingExceptions.h"
#include "accounting/AccountingQTSCompliantConfig.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"

using namespace acctest;
using namespace vexa;

namespace {

// The log lines without those that name the server and the reason of a failed read (their port
// changes from run to run; UnreachableAccounting checks them).
std::vector<std::string> WithoutReasons(std::vector<std::string> lines)
{
    std::erase_if(lines, [](const std::string& line) { return line.find("\" cannot be read: ") != std::string::npos; });
    return lines;
}

// Copies the pointers into strings so that == compares text instead of addresses. Order counts in
// that comparison, and a null entry is not allowed, since a std::wstring cannot be built from one.
std::vector<std::wstring> Ids(const std::vector<const wchar_t*>& list)
{
    return std::vector<std::wstring>(list.begin(), list.end());
}

class ConfigTest : public AccountingTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then Install, so the tests of this suite start with the
        // back-channel in place. DownloadTest leaves Install to its single tests, because one of
        // them needs the library to be absent.
        AccountingTest::SetUp();
        Install();
    }
    // The delay applies to the dialog document alone. A test that passes 200 or 300 keeps the
    // dialog download under way long enough to look at the state in between.
    void ServeAll(int dialogDelayMs = 0)
    {
        m_printer.ServeFile("/servlet/ALDownloadFields", kFixtures / "accountlogic.xml");
        m_printer.ServeFile("/eip/accounting/Configuration", kFixtures / "console-configuration.xml");
        m_printer.ServeFile("/eip/accounting/Dialog", kFixtures / "console-dialog.xml", dialogDelayMs);
    }

    // As a fixture member the server outlives a configuration declared in a test body, so
    // downloads still running when that configuration is destroyed get their answers.
    standin::FixturePrinter m_printer;
};

} // namespace

TEST_F(ConfigTest, AccountLogicKindDownloadsReadsStoresAndRestores)
{
    ServeAll();
    {
        // The last argument switches accounting on; DisabledAccountingDownloadsNothing passes 0.
        // The inner scope ends this object before the second one is built, so the values the
        // second one shows must have come through the store.
        AccountLogicConfig config(printer().c_str(), nullptr, 1);
        EXPECT_EQ(config.GetSubmissionMode(), 0);
        EXPECT_FALSE(config.IsAccountingRequired());
        config.connect(m_printer.Host().c_str());
        // No wait is needed before these checks: this kind finishes its download inside connect,
        // whereas the console kind returns from connect with its threads still running.
        EXPECT_EQ(config.GetDownloadStatus(), 0);
        EXPECT_TRUE(config.IsAccountingRequired());
        EXPECT_FALSE(config.IsDownloading());
        config.WaitingAccountingInfoDownload();
        EXPECT_EQ(config.GetSubmissionMode(), 3);
        EXPECT_STREQ(config.GetTicketEncoding()->GetAccountPrefix(), L"ACCT-");
        EXPECT_EQ(config.GetTicketEncoding()->GetSettingMaxLength(), 64);
        EXPECT_EQ(config.GetFieldIds().size(), 8u);
        EXPECT_EQ(config.GetTopLevelFieldIds().size(), 6u);
        EXPECT_EQ(Ids(config.GetAlwaysRequiredFieldIds()), (std::vector<std::wstring> { L"account", L"task" }));
        EXPECT_TRUE(config.HasClearFields());
        EXPECT_TRUE(config.IsAlwaysRequiredFieldEmpty());

        config.GetField(L"account")->SetCurrentValue(L"4711");
        config.GetField(L"project")->SetCurrentValue(L"Tunnel");
        config.GetField(L"task")->SetCurrentValue(L"Boring");
        config.GetField(L"notes")->SetCurrentValue(L"two\r\nlines");
        EXPECT_FALSE(config.IsAlwaysRequiredFieldEmpty());
        // The fields account and task hold values as well, but are left out because they are
        // required. The result does not follow the order of setting either: project was set before
        // notes.
        EXPECT_EQ(Ids(config.GetFilledOptionalFieldIds()), (std::vector<std::wstring> { L"notes", L"project" }));
        // CommitValues fixes the state that RestoreValues goes back to: 4711 is committed, 0000 is
        // set over it, and the restore brings 4711 back. StoreValues runs after that, so 4711 is
        // also the value that reaches the store.
        config.CommitValues();
        config.GetField(L"account")->SetCurrentValue(L"0000");
        config.RestoreValues();
        EXPECT_STREQ(config.GetField(L"account")->GetCurrentValue(), L"4711");
        config.StoreValues();
        EXPECT_THROW(config.GetField(L"nothing"), FieldNotFound);
    }
    AccountLogicConfig again(printer().c_str(), nullptr, 1);
    again.connect(m_printer.Host().c_str());
    EXPECT_STREQ(again.GetField(L"account")->GetCurrentValue(), L"4711");
    EXPECT_STREQ(again.GetField(L"task")->GetCurrentValue(), L"Boring");
    EXPECT_STREQ(again.GetField(L"notes")->GetCurrentValue(), L"two\r\nlines");
    // One request per connect: the second object fetches the field definitions anew and takes only
    // the values from the store.
    EXPECT_EQ(m_printer.Requests(),
        (std::vector<std::string> { "/servlet/ALDownloadFields", "/servlet/ALDownloadFields" }));
}

TEST_F(ConfigTest, DisabledAccountingDownloadsNothing)
{
    ServeAll();
    AccountLogicConfig logic(printer().c_str(), nullptr, 0);
    logic.connect(m_printer.Host().c_str());
    // The kinds differ when switched off: this one stays at mode 0, the value it has before a
    // download, while the console kind reports 4, the same as when it is switched on.
    EXPECT_EQ(logic.GetSubmissionMode(), 0);
    EXPECT_FALSE(logic.IsAccountingRequired());
    EXPECT_THROW(logic.GetTicketEncoding(), InvalidTicketEncoding);
    AccountingQTSCompliantConfig console(printer().c_str(), nullptr, 0);
    console.connect(m_printer.Host().c_str());
    EXPECT_FALSE(console.IsDownloading());
    EXPECT_EQ(console.GetSubmissionMode(), 4);
    EXPECT_FALSE(console.IsAccountingRequired());
    EXPECT_TRUE(console.GetFieldIds().empty());
    EXPECT_TRUE(m_printer.Requests().empty());
}

TEST_F(ConfigTest, AccountLogicKindFailures)
{
    // The elements are never closed, so the transfer succeeds and the parsing fails. Both causes
    // end in status 1, which is why the request count below is needed to tell them apart.
    m_printer.Serve("/servlet/ALDownloadFields", "<accountlogic><fields>");
    AccountLogicConfig config(printer().c_str(), nullptr, 1);
    // No host given yet: the download fails.
    config.connect(nullptr);
    EXPECT_EQ(config.GetDownloadStatus(), 1);
    EXPECT_FALSE(config.IsAccountingRequired());
    EXPECT_TRUE(m_printer.Requests().empty());
    // A document that cannot be read: downloaded, but no fields, and it counts as a failure.
    config.connect(m_printer.Host().c_str());
    EXPECT_EQ(config.GetDownloadStatus(), 1);
    EXPECT_FALSE(config.IsAccountingRequired());
    EXPECT_EQ(config.GetSubmissionMode(), 0);
    EXPECT_TRUE(config.GetFieldIds().empty());
    // A null host keeps the host held so far.
    m_printer.ServeFile("/servlet/ALDownloadFields", kFixtures / "accountlogic.xml");
    config.connect(nullptr);
    EXPECT_TRUE(config.IsAccountingRequired());
    // Two requests: the unreadable document and this good one. The very first connect held no host
    // and sent none.
    EXPECT_EQ(m_printer.Requests().size(), 2u);
    // A printer that is gone: the earlier fields stay, accounting is not required.
    m_printer.Serve("/servlet/ALDownloadFields", "", 404);
    config.connect(nullptr);
    // The status goes from 0 back to 1 and the requirement is withdrawn, so the good download just
    // before does not stand in for the latest one.
    EXPECT_EQ(config.GetDownloadStatus(), 1);
    EXPECT_FALSE(config.IsAccountingRequired());
}

TEST_F(ConfigTest, ConsoleKindDownloadsOnItsThreads)
{
    // Without the 200 ms both threads could finish before the IsDownloading check that follows
    // connect, and that check would depend on timing.
    ServeAll(200);
    AccountingQTSCompliantConfig config(printer().c_str(), nullptr, 1);
    EXPECT_FALSE(config.IsDownloading());
    config.connect(m_printer.Host().c_str());
    EXPECT_TRUE(config.IsDownloading());
    config.WaitingAccountingInfoDownload();
    EXPECT_FALSE(config.IsDownloading());
    // Waiting again with no thread running must simply return; callers need not keep track of
    // whether they have waited already.
    config.WaitingAccountingInfoDownload();
    EXPECT_EQ(config.GetDownloadStatus(), 0);
    // The two documents were read into the configuration and are gone from the folder.
    for (const auto& entry : fs::directory_iterator(tmp()))
        EXPECT_EQ(entry.path().filename().string().find("_ac.qelkpx2"), std::string::npos) << entry.path();
    EXPECT_TRUE(config.IsAccountingRequired());
    EXPECT_EQ(config.GetSubmissionMode(), 4);
    EXPECT_THROW(config.GetTicketEncoding(), TicketUndefined);
    EXPECT_EQ(Ids(config.GetFieldIds()), (std::vector<std::wstring> { L"user", L"costcentre", L"comment" }));
    EXPECT_TRUE(config.IsAlwaysRequiredFieldEmpty());
    config.GetField(L"user")->SetCurrentValue(L"mira");
    config.GetField(L"costcentre")->SetCurrentValue(L"Site"); // clear="keep": never stored
    config.GetField(L"comment")->SetCurrentValue(L"urgent");
    config.StoreValues();
    EXPECT_EQ(StoredValue()->find("Site"), std::string::npos);

    AccountingQTSCompliantConfig again(printer().c_str(), nullptr, 1);
    again.connect(m_printer.Host().c_str());
    // The fields come from the dialog document, which is read on a thread. Before the wait,
    // GetField could find no such field yet and throw FieldNotFound.
    again.WaitingAccountingInfoDownload();
    EXPECT_STREQ(again.GetField(L"user")->GetCurrentValue(), L"mira");
    EXPECT_STREQ(again.GetField(L"comment")->GetCurrentValue(), L"urgent");
    EXPECT_TRUE(again.GetField(L"costcentre")->IsEmpty());
}

// The console kind's two downloads share one status: a failure of either is not hidden by the
// other's success, in whichever order they end.
TEST_F(ConfigTest, ConsoleStatusIsAFailureWhenEitherDownloadFailed)
{
    // The columns fall apart by document: fields follows the dialog (3 or 0), required follows the
    // configuration, and status is 0 only when both succeeded. So a failed dialog still leaves
    // accounting required, with no fields to fill in.
    struct Row {
        const char* name;
        bool configurationServed;
        bool dialogServed;
        int status;
        std::size_t fields;
        bool required;
    } rows[] = {
        { "configuration fails, dialog succeeds", false, true, 1, 3, false },
        { "dialog fails", true, false, 1, 0, true },
        { "both fail", false, false, 1, 0, false },
        { "both succeed", true, true, 0, 3, true },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new server for each row, so that a document served for one row cannot answer in the
        // next. It is declared before the configuration and therefore destroyed after it, when the
        // threads have ended.
        standin::FixturePrinter printerServer;
        if (r.configurationServed)
            printerServer.ServeFile("/eip/accounting/Configuration", kFixtures / "console-configuration.xml");
        if (r.dialogServed)
            printerServer.ServeFile("/eip/accounting/Dialog", kFixtures / "console-dialog.xml");
        AccountingQTSCompliantConfig config(printer().c_str(), nullptr, 1);
        config.connect(printerServer.Host().c_str());
        config.WaitingAccountingInfoDownload();
        EXPECT_EQ(config.GetDownloadStatus(), r.status);
        EXPECT_EQ(config.GetFieldIds().size(), r.fields);
        EXPECT_EQ(config.IsAccountingRequired(), r.required);
        // With no fields there is no required field that could be empty, so the answer is false,
        // not true.
        if (r.fields == 0) {
            EXPECT_FALSE(config.IsAlwaysRequiredFieldEmpty());
        }
    }

    // The order of the two downloads, run one after the other by the test: each document's latest
    // download counts, and a later success of one document clears only its own failure.
    standin::FixturePrinter printerServer;
    // Only the dialog is served, so the sequence starts from a failed configuration and a good
    // dialog, with status 1.
    printerServer.ServeFile("/eip/accounting/Dialog", kFixtures / "console-dialog.xml");
    AccountingQTSCompliantConfig config(printer().c_str(), nullptr, 1);
    config.connect(printerServer.Host().c_str());
    config.WaitingAccountingInfoDownload();
    AccountConsoleConfigurationConnection configuration;
    AccountConsoleDialogConnection dialog;
    // Runs one download on the calling thread, which fixes the order that the two threads leave
    // open. The failure exception is swallowed because the status is what is being tested; an
    // exception of another type would still end the test.
    auto run = [&config, this](AccountConnection& connection) {
        try {
            connection.Download(config, printer().c_str(), nullptr);
        } catch (const InvalidAccountFileException&) {
        }
        return config.GetDownloadStatus();
    };
    EXPECT_EQ(run(configuration), 1);
    EXPECT_EQ(run(dialog), 1); // the dialog's success after the configuration's failure
    EXPECT_EQ(run(configuration), 1);
    printerServer.ServeFile("/eip/accounting/Configuration", kFixtures / "console-configuration.xml");
    // The configuration's own success clears its failure, and the dialog's latest download was
    // good, so for the first time in this sequence the status is 0.
    EXPECT_EQ(run(configuration), 0);
    printerServer.Serve("/eip/accounting/Dialog", "", 404);
    EXPECT_EQ(run(dialog), 1);
    EXPECT_EQ(run(configuration), 1); // the configuration's success after the dialog's failure
}

TEST_F(ConfigTest, ASecondConnectOrTheEndWaitsForTheRunningDownloads)
{
    ServeAll(300);
    {
        AccountingQTSCompliantConfig config(printer().c_str(), nullptr, 1);
        config.connect(m_printer.Host().c_str());
        // The second connect has to let the first pair finish before it reuses the threads.
        // Nothing is dropped or merged: two pairs make the 4 requests counted below.
        config.connect(m_printer.Host().c_str()); // the first pair is still under way
        config.WaitingAccountingInfoDownload();
        // Still 3 fields after reading the dialog twice: the second reading replaces the fields of
        // the first and does not add to them.
        EXPECT_EQ(config.GetFieldIds().size(), 3u);
        EXPECT_EQ(m_printer.Requests().size(), 4u);
        // Starts a third pair and leaves the scope at once. The destructor must wait for the
        // threads, since they work on this object; that the count goes from 4 to 6 shows that they
        // ran and were not cut off.
        config.connect(nullptr);
    } // destroyed while downloading
    EXPECT_EQ(m_printer.Requests().size(), 6u);
}

TEST_F(ConfigTest, AConsoleThreadSurvivesAMissingBackChannel)
{
    ServeAll();
    plat::FreeLibrary(m_placeholder); // the back-channel can no longer be found
    // The handle has just been freed, so it is cleared to keep it from being used or freed again.
    m_placeholder = nullptr;
    AccountingQTSCompliantConfig config(printer().c_str(), nullptr, 1);
    // An exception that leaves a thread's function ends the whole process. Reaching the checks
    // below therefore shows that the failure was caught on the thread and turned into status 1.
    config.connect(m_printer.Host().c_str());
    config.WaitingAccountingInfoDownload();
    EXPECT_EQ(config.GetDownloadStatus(), 1);
    EXPECT_TRUE(config.GetFieldIds().empty());
    EXPECT_FALSE(config.IsAccountingRequired());
}

TEST_F(ConfigTest, LogLinesOfTheAccountLogicKind)
{
    // The test has two halves: the ordinary run has a child run perform the steps at the bottom
    // and compares the log lines it gets back. The name given must match this test's suite and
    // name exactly.
    if (!IsChildRun()) {
        // The lines follow the steps below in order: two for the missing submission element, two
        // for the document with both ways unsupported, two for the empty account prefix, one for
        // the 404 and one for the failed store.
        EXPECT_EQ(WithoutReasons(ChildLogLines("ConfigTest.LogLinesOfTheAccountLogicKind")),
            (std::vector<std::string> {
                " <AccountingXmlManager> Failed to find the required child element [/accountlogic/ticket/submission].",
                " <AccountingConfig> AccountLogicXmlManagerFailure exception",
                " <AccountingXmlManager> The Xml file is invalid.",
                " <AccountingConfig> AccountLogicXmlManagerFailure exception",
                " <AccountingXmlManager> The Ticket encoding has not been created.",
                " <AccountingConfig> AccountLogicXmlManagerFailure exception",
                " <AccountingConfig> AccountServiceFailure exception",
                " <AccountingConfig> The storing to registry has failed",
            }));
        return;
    }
    // The setting is the same in all three documents, so the submission part alone decides which
    // error is logged.
    const std::string setting = "<setting name=\"n\" xpath=\"x\" maxlength=\"1\"/>";
    AccountLogicConfig config(printer().c_str(), nullptr, 1);
    m_printer.Serve("/servlet/ALDownloadFields", AccountLogic("<ticket><qjt>" + setting + "</qjt></ticket>", ""));
    config.connect(m_printer.Host().c_str());
    m_printer.Serve("/servlet/ALDownloadFields", AccountLogic("<ticket><qjt>" + setting + "</qjt><submission>"
        "<insamefile supported=\"false\"/><inseparatefile supported=\"false\"/></submission></ticket>", ""));
    config.connect(nullptr);
    // One way is supported this time, but its accountprefix is empty, so the failure moves on from
    // an invalid file to a ticket encoding that cannot be created.
    m_printer.Serve("/servlet/ALDownloadFields", AccountLogic("<ticket><qjt>" + setting + "</qjt><submission>"
        "<insamefile supported=\"false\"/><inseparatefile supported=\"true\"><accountprefix/></inseparatefile>"
        "</submission></ticket>", ""));
    config.connect(nullptr);
    m_printer.Serve("/servlet/ALDownloadFields", "", 404);
    config.connect(nullptr);
    // Comes last because the downloads build their file name from the unique id; removed earlier,
    // it would make them fail before their documents were read.
    RemoveUniqueId();
    config.StoreValues();
}

TEST_F(ConfigTest, LogLinesOfTheConsoleKind)
{
    if (!IsChildRun()) {
        // Each wait that finds threads running logs two lines, configuration first and dialog
        // second. The first and third waits make the four lines, and the second adds none.
        EXPECT_EQ(WithoutReasons(ChildLogLines("ConfigTest.LogLinesOfTheConsoleKind")),
            (std::vector<std::string> {
                " <AccountingQTSCompliantConfig> WaitingAccountingInfoDownload() - m_threadAccountConfigConnection",
                " <AccountingQTSCompliantConfig> WaitingAccountingInfoDownload() - m_threadAccountDialogConnection",
                " <AccountingQTSCompliantConfig> WaitingAccountingInfoDownload() - m_threadAccountConfigConnection",
                " <AccountingQTSCompliantConfig> WaitingAccountingInfoDownload() - m_threadAccountDialogConnection",
                " <AccountingConfig> AccountServiceFailure exception", // the dialog thread, while it is waited for
            }));
        return;
    }
    ServeAll();
    AccountingQTSCompliantConfig config(printer().c_str(), nullptr, 1);
    config.connect(m_printer.Host().c_str());
    config.WaitingAccountingInfoDownload();
    config.WaitingAccountingInfoDownload(); // nothing to wait for: no line
    // The 300 ms hold the failure back until the wait for the dialog thread has been logged, which
    // keeps the exception line in last place.
    m_printer.Serve("/eip/accounting/Dialog", "", 404, 300);
    config.connect(nullptr);
    config.WaitingAccountingInfoDownload();
}
