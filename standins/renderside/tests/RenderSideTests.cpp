// The rendering side refuses what it cannot use and cleans up after a processor that never got
// going: no spool job, no page file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/Spooler.h"
#include "plat/test/TempRoot.h"
#include "standin/JobFiles.h"
#include "standin/test/Shell.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBin = QEL_BIN_DIR;
const fs::path kPage = fs::path(QEL_SOURCE_DIR) / "data" / "samples" / "page-100b.hpgl";


using standin::test::Quote;
using standin::test::RunShell;
using Outcome = standin::test::ShellResult;

class RenderSide : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_root.tmp()); }

    void AddPrinter(const std::string& name, const std::string& uniqueId)
    {
        const std::string qelplat = Quote((kBin / "qelplat").string());
        const std::string steps[] = {
            qelplat + " init",
            qelplat + " printer add " + Quote(name) + " --driver-name 'qelkpx2 Driver' --driver-file "
                + Quote((kBin / "qelkpx2.so").string()) + " --data-file "
                + Quote((fs::path(QEL_SOURCE_DIR) / "data" / "printers" / "QW7000.xml").string()) + " --config-file "
                + Quote((kBin / "qelkpx2mui.so").string()) + " --port " + Quote((m_root.path() / "port.prn").string()),
            uniqueId.empty() ? std::string("true")
                             : qelplat + " data set " + Quote(name) + " UniqueID " + Quote(uniqueId),
        };
        for (const std::string& step : steps)
            ASSERT_EQ(RunShell(step).status, 0) << step;
    }

    Outcome Run(const std::string& arguments)
    {
        return RunShell(Quote((kBin / "qelrenderside").string()) + " --timeout 10 " + arguments);
    }

    plat::test::TempRoot m_root;
};

TEST_F(RenderSide, RefusesWhatItCannotUse)
{
    AddPrinter("Good", "{good-id}");
    AddPrinter("Climbing", "../outside");
    AddPrinter("Separator", "a/b");
    AddPrinter("Nameless", "");
    struct Row {
        const char* arguments;
        int status;
        const char* message;
    };
    const std::string page = " " + Quote(kPage.string());
    const Row rows[] = {
        { "", 2, "--printer is required\nusage:" },
        { "--printer Good", 2, "no page file given\nusage:" },
        { "--printer Good --fault crash-after-page=0 x", 2, "--fault crash-after-page 0: out of range (1 to 1000000)" },
        { "--printer Good --copies 10000 x", 2, "--copies 10000: out of range (0 to 9999)" },
        { "--printer Good --colour red x", 2, "unknown option --colour" },
        { "--printer Missing x", 1,
            "qelrenderside: no printer named \"Missing\" (qelplat printer list names the printers)" },
        { "--printer Climbing x", 1, "no usable unique id" },
        { "--printer Separator x", 1, "no usable unique id" },
        { "--printer Nameless x", 1, "qelplat data set \"Nameless\" UniqueID" },
        { "--printer Good /no/such/page", 1, "no page file" },
    };
    for (const Row& row : rows) {
        // " x" at the end stands for a sample page.
        std::string command = row.arguments;
        if (command.ends_with(" x"))
            command = command.substr(0, command.size() - 2) + page;
        const Outcome outcome = Run(command);
        EXPECT_EQ(outcome.status, row.status) << command << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(row.message), std::string::npos) << command << "\n" << outcome.output;
    }
    EXPECT_TRUE(plat::ListJobs().empty());
    EXPECT_FALSE(fs::exists(m_root.path() / "outside_1.qelkpx2"));
}

// The user's help lists what a user gives; the options that make the program misbehave for tests
// have a help of their own, and neither shows an internal text.
TEST_F(RenderSide, HelpKeepsTestOptionsApart)
{
    struct Row {
        const char* arguments;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    const Row rows[] = {
        // It says which line tells where the job went.
        { "--help",
            { "usage: qelrenderside --printer NAME", "--job-name TEXT", "Exit status:",
                "print job: 12 of printer \"P\", spooled: it waits in the queue", "qelplat job list PRINTER" },
            { "--fault", "crash-after-page", "8c695c5f" } },
        { "--help-test", { "--fault wrong-job-id", "--fault crash-after-page=K" }, { "8c695c5f" } },
    };
    for (const Row& row : rows) {
        const Outcome outcome = Run(row.arguments);
        EXPECT_EQ(outcome.status, 0) << row.arguments << "\n" << outcome.output;
        for (const std::string& text : row.shown)
            EXPECT_NE(outcome.output.find(text), std::string::npos) << row.arguments << ": " << text << "\n"
                                                                    << outcome.output;
        for (const std::string& text : row.absent)
            EXPECT_EQ(outcome.output.find(text), std::string::npos) << row.arguments << ": " << text << "\n"
                                                                    << outcome.output;
    }
}

// A processor that ends before it is ready, or that cannot be started: the rendering side gives
// up, with no spool job and no page file left.
TEST_F(RenderSide, ProcessorThatNeverGetsReady)
{
    AddPrinter("Good", "{good-id}");
    struct Row {
        const char* processor;
        const char* message;
    };
    const Row rows[] = {
        { "/bin/true", "processor: ended before it was ready" },
        { "/no/such/processor", "cannot start" },
    };
    for (const Row& row : rows) {
        const Outcome outcome
            = Run("--printer Good --processor " + Quote(row.processor) + " " + Quote(kPage.string()));
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_NE(outcome.output.find(row.message), std::string::npos) << outcome.output;
        EXPECT_TRUE(plat::ListJobs().empty()) << outcome.output;
        EXPECT_TRUE(standin::PageFilesIn(m_root.tmp(), L"{good-id}").empty()) << outcome.output;
    }
}

// A rendering job that cannot be deleted (its data file swapped for a folder by a processor that
// ends before it is ready) is reported as such, never as deleted.
TEST_F(RenderSide, SaysDeletedOnlyWhenTheJobIsGone)
{
    AddPrinter("Good", "{good-id}");
    const fs::path processor = m_root.tmp() / "swapping-processor";
    {
        std::ofstream script(processor);
        script << "#!/bin/sh\nfile=" << Quote(plat::SpoolFolder().string()) << "/job-$(printf %08d \"$4\").spl\n"
               << "rm -f \"$file\" && mkdir \"$file\"\n";
    }
    fs::permissions(processor, fs::perms::owner_all);
    const Outcome outcome = Run("--printer Good --processor " + Quote(processor.string()) + " " + Quote(kPage.string()));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("rendering job: cannot be deleted: "), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("deleted by the rendering side"), std::string::npos) << outcome.output;
    ASSERT_EQ(plat::ListJobs().size(), 1u) << outcome.output;

    // Once the folder is gone the job goes with the next look: its writer has ended.
    for (const auto& entry : fs::directory_iterator(plat::SpoolFolder()))
        fs::remove(entry.path());
    EXPECT_TRUE(plat::ListJobs().empty());
}

} // namespace
