// Accounting servers that cannot be read: each printer of the table is a stand-in web server on
// loopback that fails in one way; the question is what a print job does with the result.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AccountingTestSupport.h"
#include "accounting/AccountLogicConfig.h"
#include "accounting/AccountingLimits.h"
#include "accounting/AccountingQTSCompliantConfig.h"
#include "accounting/JobAccounting.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"

using namespace acctest;
using namespace vexa;

namespace {

const char* const kConfiguration = "/eip/accounting/Configuration";
const char* const kDialog = "/eip/accounting/Dialog";
const char* const kAccountLogic = "/servlet/ALDownloadFields";

enum class Fault { None, Closes, ServerError, NotADocument, Oversized, Silent };

const char* Name(Fault fault)
{
    switch (fault) {
    case Fault::None:
        return "healthy";
    case Fault::Closes:
        return "closes without a word";
    case Fault::ServerError:
        return "answers 500";
    case Fault::NotADocument:
        return "answers what is no document";
    case Fault::Oversized:
        return "answers a document over the bound";
    case Fault::Silent:
        return "never answers";
    }
    return "";
}

// Serves `path` from the fixture file, or fails on it as the fault says.
void Serve(standin::FixturePrinter& printer, const std::string& path, const fs::path& fixture, Fault fault)
{
    switch (fault) {
    case Fault::None:
        printer.ServeFile(path, fixture);
        break;
    case Fault::Closes:
        printer.Hang(path);
        break;
    case Fault::ServerError:
        printer.Serve(path, "internal error", 500);
        break;
    case Fault::NotADocument:
        printer.Serve(path, "<configuration><printjob>");
        break;
    case Fault::Oversized: {
        // A well-formed document, padded past the bound with a comment.
        std::string body = ReadFile(fixture);
        body += "<!--" + std::string(accounting_limits::MaxDocumentBytes, ' ') + "-->";
        printer.Serve(path, std::move(body));
        break;
    }
    case Fault::Silent:
        printer.Silent(path);
        break;
    }
}

enum class Kind { ConsoleDialogFails, ConsoleConfigurationFails, AccountLogic };

struct Row {
    Kind kind;
    Fault fault;
    JobAccounting expected;
};

std::string Describe(const Row& row)
{
    const char* kind = row.kind == Kind::ConsoleDialogFails ? "console that validates, its dialog "
        : row.kind == Kind::ConsoleConfigurationFails          ? "console, its configuration "
                                                               : "account-logic printer ";
    return std::string(kind) + Name(row.fault);
}

} // namespace

class UnreachableAccounting : public AccountingTest {
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        Install();
    }
    // A printer of the store with a unique id of its own, so that rows running at once keep
    // their accounting files apart.
    std::wstring AddPrinter(std::size_t index)
    {
        const std::wstring name = printer() + L" row " + std::to_wstring(index);
        plat::DriverInfo driver;
        driver.name = L"QEL Plotter Driver";
        driver.driverPath = L"/opt/qel/qelkpx2.so";
        driver.dataFile = L"/opt/qel/model.xml";
        driver.configFile = L"/opt/qel/qelkpx2mui.so";
        plat::PrinterInfo info;
        info.name = name;
        info.portName = L"FILE:";
        info.driverName = driver.name;
        plat::SetAdministratorOverride(true);
        EXPECT_EQ(plat::InstallPrinter(info, driver), plat::ERROR_SUCCESS);
        plat::RegKey key;
        EXPECT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::PrinterDataKeyPath(name), plat::KEY_ALL_ACCESS),
            plat::ERROR_SUCCESS);
        EXPECT_EQ(key.SetString(L"UniqueID", L"{7E2C-row-" + std::to_wstring(index) + L"}"), plat::ERROR_SUCCESS);
        plat::SetAdministratorOverride(std::nullopt);
        return name;
    }
};

// Every row runs at once (a silent server holds its download for the whole time-out): where the
// printer validates jobs and its dialog cannot be read the job is held back, where nothing says
// whether it validates the job prints unvalidated; a healthy server is accounted as usual.
TEST_F(UnreachableAccounting, WhatAJobDoesWithAServerThatCannotBeRead)
{
    std::vector<Row> rows;
    for (Fault fault : { Fault::None, Fault::Closes, Fault::ServerError, Fault::NotADocument, Fault::Oversized,
             Fault::Silent }) {
        const bool healthy = fault == Fault::None;
        rows.push_back({ Kind::ConsoleDialogFails, fault,
            healthy ? JobAccounting::Validated : JobAccounting::Unreadable });
        if (healthy)
            continue;
        rows.push_back({ Kind::ConsoleConfigurationFails, fault, JobAccounting::Unvalidated });
        rows.push_back({ Kind::AccountLogic, fault, JobAccounting::Unvalidated });
    }
    rows.push_back({ Kind::AccountLogic, Fault::None, JobAccounting::Validated });

    struct Run {
        std::unique_ptr<standin::FixturePrinter> printer;
        std::unique_ptr<AccountingConfig> config;
        std::thread connect;
        std::wstring name;
    };
    std::vector<Run> runs(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        Run& run = runs[i];
        run.printer = std::make_unique<standin::FixturePrinter>();
        run.name = AddPrinter(i);
        switch (row.kind) {
        case Kind::ConsoleDialogFails:
            Serve(*run.printer, kConfiguration, kFixtures / "console-configuration.xml", Fault::None);
            Serve(*run.printer, kDialog, kFixtures / "console-dialog.xml", row.fault);
            run.config = std::make_unique<AccountingQTSCompliantConfig>(run.name.c_str(), nullptr, 1);
            break;
        case Kind::ConsoleConfigurationFails:
            Serve(*run.printer, kConfiguration, kFixtures / "console-configuration.xml", row.fault);
            Serve(*run.printer, kDialog, kFixtures / "console-dialog.xml", Fault::None);
            run.config = std::make_unique<AccountingQTSCompliantConfig>(run.name.c_str(), nullptr, 1);
            break;
        case Kind::AccountLogic:
            Serve(*run.printer, kAccountLogic, kFixtures / "accountlogic.xml", row.fault);
            run.config = std::make_unique<AccountLogicConfig>(run.name.c_str(), nullptr, 1);
            break;
        }
        const std::wstring host = run.printer->Host();
        AccountingConfig* config = run.config.get();
        run.connect = std::thread([config, host] { config->connect(host.c_str()); });
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(Describe(rows[i]));
        Run& run = runs[i];
        run.connect.join();
        run.config->WaitingAccountingInfoDownload();
        EXPECT_EQ(JobAccountingOf(run.config.get()), rows[i].expected);
        const bool healthy = rows[i].fault == Fault::None;
        EXPECT_EQ(run.config->GetDownloadStatus(), healthy ? 0 : 1);
        if (rows[i].kind == Kind::ConsoleDialogFails && !healthy) {
            // Nothing to fill in, and yet the job may not go out as if it had been accounted.
            EXPECT_TRUE(run.config->GetFieldIds().empty());
            EXPECT_TRUE(run.config->IsAccountingRequired());
        }
        if (rows[i].kind == Kind::AccountLogic && !healthy) {
            EXPECT_FALSE(run.config->IsAccountingRequired());
            EXPECT_EQ(run.config->GetSubmissionMode(), 0);
        }
    }
    EXPECT_EQ(JobAccountingOf(nullptr), JobAccounting::None);
}

// The log says which document of which server could not be read, and why.
TEST_F(UnreachableAccounting, TheLogNamesTheDocumentTheServerAndTheReason)
{
    if (!IsChildRun()) {
        const std::vector<std::string> lines = ChildLogLines("UnreachableAccounting.TheLogNamesTheDocumentTheServerAndTheReason");
        const auto has = [&lines](const std::string& text) {
            return std::any_of(lines.begin(), lines.end(),
                [&text](const std::string& line) { return line.find(text) != std::string::npos; });
        };
        for (const char* expected : {
                 "<AccountingConfig> The accounting document 128 of \"127.0.0.1:",
                 "\" cannot be read: the back-channel answered 65540",
                 "\" cannot be read: it is not a valid document",
                 "\" cannot be read: the document is larger than 1048576 bytes",
             })
            EXPECT_TRUE(has(expected)) << expected;
        return;
    }
    standin::FixturePrinter server;
    AccountLogicConfig config(printer().c_str(), nullptr, 1);
    for (Fault fault : { Fault::ServerError, Fault::NotADocument, Fault::Oversized }) {
        Serve(server, kAccountLogic, kFixtures / "accountlogic.xml", fault);
        config.connect(server.Host().c_str());
    }
}
