// The checker on jobs written straight into the spooler: it must find every fault a processor
// could make in the page data, and what it leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "plat/test/TestPrinter.h"
#include "standin/test/Shell.h"

namespace fs = std::filesystem;

namespace {

const fs::path kChecker = fs::path(QEL_BIN_DIR) / "qeljobchecker";


using standin::test::Quote;

standin::test::ShellResult RunChecker(const std::string& arguments)
{
    return standin::test::RunShell(Quote(kChecker.string()) + " " + arguments);
}

class Checker : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_root.tmp());
        m_printer = plat::test::InstallTestPrinter(fs::path(QEL_SOURCE_DIR) / "data" / "printers" / "QW7000.xml");
        // Three pages whose bytes overlap: page 3 begins with the whole of page 1.
        m_pages = { m_root.path() / "p1", m_root.path() / "p2", m_root.path() / "p3" };
        const std::string texts[] = { "IN;PU0,0;", std::string(40000, 'x'), "IN;PU0,0;PD10,10;" };
        for (int i = 0; i < 3; ++i)
            std::ofstream(m_pages[i], std::ios::binary) << texts[i];
    }

    // A finished job of the given bytes, delivered to a file of the root.
    void Deliver(const std::string& name, const std::string& bytes)
    {
        plat::HANDLE printer = nullptr;
        ASSERT_TRUE(plat::OpenPrinterW(m_printer.c_str(), &printer, nullptr));
        std::wstring document = plat::FromUtf8(name);
        std::wstring output = plat::FromUtf8((m_root.path() / (name + ".prn")).string());
        std::wstring raw = L"RAW";
        plat::DOC_INFO_1W info { document.data(), output.data(), raw.data() };
        ASSERT_NE(plat::StartDocPrinterW(printer, 1, reinterpret_cast<plat::BYTE*>(&info)), 0u);
        plat::DWORD written = 0;
        ASSERT_TRUE(plat::WritePrinter(printer, bytes.data(), static_cast<plat::DWORD>(bytes.size()), &written));
        ASSERT_TRUE(plat::EndDocPrinter(printer));
        plat::ClosePrinter(printer);
    }

    std::string Page(int n) const
    {
        std::ifstream in(m_pages[n - 1], std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string Arguments(const std::string& options) const
    {
        std::string text = "--printer " + Quote(plat::ToUtf8(m_printer)) + " " + options;
        for (const fs::path& page : m_pages)
            text += " " + Quote(page.string());
        return text;
    }

    plat::test::TempRoot m_root;
    std::wstring m_printer;
    std::vector<fs::path> m_pages;
};

TEST_F(Checker, ComparesEverySegmentAgainstThePageOrder)
{
    struct Row {
        const char* name;
        std::vector<int> written; // pages of the job, in order
        std::string extra;        // bytes after them
        const char* options;
        bool equal;
        const char* detail;
    };
    const Row rows[] = {
        { "front", { 1, 2, 3 }, "", "", true, "compared: equal" },
        { "back", { 3, 2, 1 }, "", "--order back", true, "compared: equal" },
        { "copies", { 1, 1, 2, 2, 3, 3 }, "", "--page-copies 2", true, "compared: equal" },
        { "swapped", { 2, 1, 3 }, "", "", false, "segment 1 (page 1) differs at byte 0" },
        { "missing", { 1, 2 }, "", "", false, "segment 3 (page 3) differs at byte 40009" },
        { "trailing", { 1, 2, 3 }, "PG;", "", false, "3 bytes after the last page" },
        { "copiesMissing", { 1, 2, 3 }, "", "--page-copies 2", false, "segment 2 (page 1) differs at byte 9" },
        { "wrongOrder", { 1, 2, 3 }, "", "--order back", false, "segment 1 (page 3) differs at byte 9" },
    };
    for (const Row& row : rows) {
        std::string bytes;
        for (const int page : row.written)
            bytes += Page(page);
        bytes += row.extra;
        const auto before = plat::ListJobs(m_printer);
        const plat::DWORD since = before.empty() ? 0 : before.back().id;
        Deliver(row.name, bytes);
        const auto run = RunChecker(Arguments(std::string("--since-job ") + std::to_string(since) + " " + row.options));
        EXPECT_EQ(run.status, row.equal ? 0 : 1) << row.name << "\n" << run.output;
        EXPECT_NE(run.output.find(row.detail), std::string::npos) << row.name << "\n" << run.output;
        EXPECT_NE(run.output.find("job " + std::to_string(since + 1) + ": \"" + row.name + "\" printed"), std::string::npos)
            << run.output;
    }
}

TEST_F(Checker, SplitsTheTextFramingAndWritesTheTicket)
{
    const std::string begin("*QelJobBegin\x0A\x0D\xFF\xFE", 16);
    std::string ticket;
    for (const char c : std::string("BeginTicket 2.0\n\nEndTicket\n\n"))
        ticket += std::string { c, '\0' };
    const auto framed = [&](const std::vector<int>& written, const std::string& end) {
        std::string bytes = begin + ticket;
        for (const int page : written)
            bytes += "*QelJobData\n" + Page(page) + "\n";
        return bytes + end;
    };
    struct Row {
        const char* name;
        std::string bytes;
        bool ok;
        const char* detail;
    };
    const Row rows[] = {
        { "framed", framed({ 1, 2, 3 }, "*QelJobEnd\r\n"), true, "text framing: ok, ticket 56 bytes" },
        { "noEnd", framed({ 1, 2, 3 }, ""), false, "no \"*QelJobEnd\" CR LF at the end" },
        { "swapped", framed({ 2, 1, 3 }, "*QelJobEnd\r\n"), false, "segment 1 (page 1) is not framed" },
        { "unframed", Page(1) + Page(2) + Page(3), false, "no \"*QelJobBegin\" LF CR FF FE at the start" },
    };
    const fs::path out = m_root.path() / "ticket.utf16";
    for (const Row& row : rows) {
        const auto before = plat::ListJobs(m_printer);
        const plat::DWORD since = before.empty() ? 0 : before.back().id;
        Deliver(row.name, row.bytes);
        fs::remove(out);
        const auto run = RunChecker(Arguments("--since-job " + std::to_string(since) + " --framing text --ticket-out "
            + Quote(out.string())));
        EXPECT_EQ(run.status, row.ok ? 0 : 1) << row.name << "\n" << run.output;
        EXPECT_NE(run.output.find(row.detail), std::string::npos) << row.name << "\n" << run.output;
        if (row.ok) {
            EXPECT_NE(run.output.find("compared: equal"), std::string::npos) << run.output;
            const auto decoded = standin::test::RunShell("iconv -f UTF-16LE -t UTF-8 " + Quote(out.string()));
            EXPECT_EQ(decoded.output, "BeginTicket 2.0\n\nEndTicket\n\n");
        }
    }
}

TEST_F(Checker, SplitsPagesThatBeginAlike)
{
    Deliver("split", Page(3) + Page(1) + Page(2));
    const auto run = RunChecker(Arguments(""));
    EXPECT_NE(run.output.find("pages found (empty pages cannot be seen): 3 1 2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("compared: DIFFERENT"), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 1);
}

// An empty page file leaves nothing in the data: the expected list says so, and the job of the
// other pages compares equal.
TEST_F(Checker, NamesEmptyPagesBesideTheExpectedOnes)
{
    std::ofstream(m_pages[1], std::ios::binary | std::ios::trunc).flush();
    Deliver("empty", Page(1) + Page(3));
    const auto run = RunChecker(Arguments(""));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("pages found (empty pages cannot be seen): 1 3\n  pages expected: 1 2 3 (page 2 is "
                              "empty and cannot be found in the data)\n"),
        std::string::npos)
        << run.output;
}

TEST_F(Checker, CountsJobsAndLeftoverPageFiles)
{
    // No job at all, where one was expected.
    auto run = RunChecker(Arguments(""));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("jobs with pages: 0"), std::string::npos) << run.output;
    EXPECT_EQ(RunChecker(Arguments("--expect-jobs 0")).status, 0);

    // Page files of the printer's unique id are leftovers; other files of the folder are not.
    Deliver("job", Page(1) + Page(2) + Page(3));
    for (const char* name : { "{1}_1.qelkpx2", "{1}_1_dm.qelkpx2", "{1}_12_thumb_gl.qelkpx2" })
        std::ofstream(m_root.tmp() / name) << "x";
    for (const char* name : { "{1}_2048_ac.qelkpx2", "{1}_x.qelkpx2", "{10}_1.qelkpx2", "qel_kpx2.log" })
        std::ofstream(m_root.tmp() / name) << "x";
    run = RunChecker(Arguments("--data-path " + Quote(m_root.tmp().string()) + " --unique-id '{1}'"));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("compared: equal"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": 3\n  {1}_1.qelkpx2\n  {1}_12_thumb_gl.qelkpx2\n  {1}_1_dm.qelkpx2\n"),
        std::string::npos)
        << run.output;
}

// A command document as the printers of the XML command protocol read it.
std::string CommandDocument(const std::string& operation, const std::string& parameters)
{
    return R"(<?xml version="1.0" encoding="utf-8"?><cmd xmlns:trux="http://printer.example.com/c/" )"
           R"(xmlns:vyq="http://printer.example.com/v/"><trux:contents><trux:operation>)"
        + operation + R"(</trux:operation><trux:param_set servicetype="print">)" + parameters
        + "</trux:param_set></trux:contents></cmd>";
}

std::string Announce(std::size_t size)
{
    return CommandDocument("SendData", "<trux:datasize>" + std::to_string(size) + "</trux:datasize>");
}

TEST_F(Checker, ReadsPagesBetweenCommandDocuments)
{
    const std::string start = CommandDocument("StartJob", "<trux:jobname><![CDATA[a]]]]><![CDATA[>b]]></trux:jobname>");
    const std::string end = CommandDocument("EndJob", "");
    struct Row {
        const char* name;
        std::string bytes;
        bool equal;
        const char* detail;
    };
    const Row rows[] = {
        { "framed", start + Announce(9) + Page(1) + Announce(40000) + Page(2) + Announce(17) + Page(3) + end, true,
            "command documents: StartJob SendData SendData SendData EndJob" },
        { "shortSize", start + Announce(8) + Page(1) + Announce(40000) + Page(2) + Announce(17) + Page(3) + end, false,
            "the data after document 2 (8 bytes) is not page 1" },
        { "malformed", start + Announce(9) + Page(1) + CommandDocument("SendData", "<trux:a>&</trux:a>") + end, false,
            "document 3 is not well-formed" },
        { "unannounced", start + Announce(9) + Page(1) + Page(2) + end, false, "starts no command document" },
        { "pageMissing", start + Announce(9) + Page(1) + Announce(40000) + Page(2) + end, false,
            "2 of 3 pages announced" },
    };
    for (const Row& row : rows) {
        const auto before = plat::ListJobs(m_printer);
        const plat::DWORD since = before.empty() ? 0 : before.back().id;
        Deliver(row.name, row.bytes);
        const auto run = RunChecker(Arguments(std::string("--commands xml --since-job ") + std::to_string(since)));
        EXPECT_EQ(run.status, row.equal ? 0 : 1) << row.name << "\n" << run.output;
        EXPECT_NE(run.output.find(row.detail), std::string::npos) << row.name << "\n" << run.output;
    }
}

// A wrong command line exits 2 and names the word at fault; a page file that cannot be read, 1.
TEST_F(Checker, RefusesAWrongCommandLine)
{
    struct Case {
        const char* arguments;
        int status;
        const char* said;
    };
    const Case cases[] = {
        { "", 2, "--printer is required" },
        { "--printer", 2, "--printer needs a value" },
        { "--printer P --order sideways", 2, "--order sideways: not one of the words it takes" },
        { "--printer P --page-copies 0", 2, "--page-copies 0: out of range (1 to 9999)" },
        { "--printer P --commands json", 2, "--commands json" },
        { "--printer P --frame text", 2, "unknown option --frame" },
        { "--printer P /no/such/page", 1, "cannot read the page file /no/such/page" },
        { "--help", 0, "usage: qeljobchecker --printer NAME" },
    };
    for (const auto& c : cases) {
        const auto run = RunChecker(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

} // namespace
