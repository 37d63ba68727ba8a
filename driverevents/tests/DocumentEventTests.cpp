/*
 * Checks how an output name travels from the STARTDOC document event to the spooler's job. Two
 * tests call the helpers directly, which choose the name and write or read its mapping text. The
 * fixture tests send events through the exported DrvDocumentEvent in the order STARTDOC,
 * StartDocPrinterW, STARTDOCPOST, or end with ABORTDOC, and then look at what can be seen from
 * outside: the named file mapping, the job's parameters and the side file. The mapping is named
 * after the printer's UniqueID, so jobs on one printer compete for the same one.
 */
#include <cstring>
#include <fstream>
#include <thread>

#include "DocumentEvents.h"
#include "MuiTestSupport.h"
#include "plat/FileMapping.h"
#include "plat/Spooler.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"

namespace {

using muitest::MuiTest;
namespace fs = std::filesystem;

// On FILE: a given text counts as it stands, even the empty one, and a null gives no name. Another
// port takes a drive, share or slash path, so bare.plt, LPT1: and :x give none there. The port is
// compared by case: file: is treated like LPT1: and refuses bare.plt.
TEST(OutputNameTest, ChoiceByPortAndText)
{
    struct Row {
        const wchar_t* port;
        const wchar_t* output;
        std::optional<std::wstring> name;
    } rows[] = {
        {L"FILE:", L"/tmp/out.plt", L"/tmp/out.plt"},
        {L"FILE:", L"bare.plt", L"bare.plt"},
        {L"FILE:", L"", L""},
        {L"FILE:", nullptr, std::nullopt},
        {L"file:", L"bare.plt", std::nullopt},
        {L"LPT1:", L"C:\\out\\job.plt", L"C:\\out\\job.plt"},
        {L"LPT1:", L"\\\\server\\share\\job.plt", L"\\\\server\\share\\job.plt"},
        {L"LPT1:", L"/srv/out/job.plt", L"/srv/out/job.plt"},
        {L"LPT1:", L"bare.plt", std::nullopt},
        {L"LPT1:", L"LPT1:", std::nullopt},
        {L"LPT1:", L"", std::nullopt},
        {L"LPT1:", L":x", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(driverevents::ChooseOutputName(row.port, row.output), row.name)
            << plat::ToUtf8(row.port) << " " << (row.output ? plat::ToUtf8(row.output) : "(null)");
}

TEST(MappingTextTest, LayoutAndLimit)
{
    const auto text = driverevents::MappingText(L"/tmp/out.plt", 42);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, u"OutputName=/tmp/out.pltFileMappingHandle=42\nSTARTDOC\n");
    // Reading the text back must give the name without the handle that directly follows it.
    EXPECT_EQ(driverevents::OutputNameOfMapping(*text), L"/tmp/out.plt");
    // The whole text and its zero must fit the 4096 bytes: a longer name is refused, never cut.
    const std::size_t fixed = std::u16string(u"OutputName=FileMappingHandle=42\nSTARTDOC\n").size() + 1;
    // The fixed part is 41 characters plus the zero, 42 in all, so with a two-digit handle the
    // longest name is 2048 - 42 = 2006 characters; 2007 are refused.
    EXPECT_TRUE(driverevents::MappingText(std::wstring(2048 - fixed, L'a'), 42));
    EXPECT_FALSE(driverevents::MappingText(std::wstring(2048 - fixed + 1, L'a'), 42));
    // Without the FileMappingHandle= part nothing marks the end of the name, so no name is
    // returned.
    EXPECT_FALSE(driverevents::OutputNameOfMapping(u"OutputName=x"));
}

// Prepares one initialized printer on FILE: with an open handle, and wraps the events and spooler
// queries that the tests combine. The exported function pointer is valid while the base class
// keeps the library loaded.
class DocumentEventTest : public MuiTest {
protected:
    void SetUp() override
    {
        MuiTest::SetUp();
        m_event = Export<PFN_DrvDocumentEvent>("DrvDocumentEvent");
        m_printer = AddPrinter(L"File Plotter", "QW4000", L"FILE:");
        auto init = Export<PFN_DrvPrtEvent>("DrvPrtEvent");
        // AddPrinter runs no driver event, so the initialize event has to come before UniqueID is
        // read.
        ASSERT_EQ(init(m_printer.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0), 1);
        const auto id = Data(m_printer, L"UniqueID");
        // The stored value ends in a UTF-16 zero; its two bytes are dropped so that the text can
        // be used inside the mapping's name.
        m_uniqueId = plat::FromUtf16LeBytes(id.data(), id.size() - 2);
        ASSERT_EQ(m_handle.Open(m_printer), plat::ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The printer handle is closed before the base class unloads the library and removes the
        // platform root.
        m_handle.Close();
        MuiTest::TearDown();
    }

    // The events of one job: its device context and printer handle (the fixture's by default).
    int StartDoc(const wchar_t* output, void* dc = nullptr, plat::HANDLE printer = nullptr)
    {
        DOCINFOW info { sizeof(DOCINFOW), L"doc", output, nullptr, 0 };
        // The event receives the address of a pointer to the DOCINFOW, not the structure itself,
        // hence the extra variable.
        DOCINFOW* pointer = &info;
        return m_event(printer ? printer : m_handle.get(), dc, DOCUMENTEVENT_STARTDOC, sizeof pointer, &pointer, 0,
            nullptr);
    }
    // The document names no output file, so a name found on the job later must have come through
    // the document events. Returns the job's ID, or 0 on failure.
    plat::DWORD StartJob(plat::HANDLE printer = nullptr)
    {
        std::wstring name = L"job", type = L"RAW";
        plat::DOC_INFO_1W doc { name.data(), nullptr, type.data() };
        return plat::StartDocPrinterW(printer ? printer : m_handle.get(), 1, reinterpret_cast<plat::BYTE*>(&doc));
    }
    int Post(plat::DWORD jobId, void* dc = nullptr, plat::HANDLE printer = nullptr)
    {
        return m_event(printer ? printer : m_handle.get(), dc, DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId, 0,
            nullptr);
    }
    std::wstring Parameters(plat::DWORD jobId)
    {
        plat::DWORD needed = 0;
        // The first call has no buffer and just reports the size needed; the second one fills the
        // buffer.
        plat::GetJobW(m_handle.get(), jobId, 2, nullptr, 0, &needed);
        std::vector<plat::BYTE> buffer(needed);
        // A failed query returns a text of its own, so that it can't pass for a job with empty
        // parameters.
        if (!plat::GetJobW(m_handle.get(), jobId, 2, buffer.data(), needed, &needed))
            return L"(no job)";
        const auto* info = reinterpret_cast<const plat::JOB_INFO_2W*>(buffer.data());
        return info->pParameters ? info->pParameters : L"";
    }
    // Returns the whole 2048 characters of the mapping, trailing zeros included, or nothing if no
    // mapping of that name exists.
    std::optional<std::u16string> MappingContent()
    {
        const std::wstring name = L"Local\\" + m_uniqueId;
        plat::HANDLE mapping = plat::OpenFileMappingW(plat::FILE_MAP_READ, 0, name.c_str());
        if (!mapping)
            return std::nullopt;
        plat::UniqueView view(plat::MapViewOfFile(mapping, plat::FILE_MAP_READ, 0, 0, 4096));
        std::u16string text(static_cast<const char16_t*>(view.get()), 2048);
        view.reset();
        // A named mapping lives as long as a handle to it is open. If this one stayed open, later
        // checks that the mapping is gone would fail.
        plat::CloseHandle(mapping);
        return text;
    }
    fs::path SideFile(plat::DWORD jobId)
    {
        wchar_t temp[300] {};
        plat::GetTempPathW(300, temp);
        return fs::path(plat::ToUtf8(temp)) / ("5D489713-C51D-47A9-ADB5-7B5D7DAB2057-" + std::to_string(jobId));
    }

    PFN_DrvDocumentEvent m_event { nullptr };
    std::wstring m_printer;
    std::wstring m_uniqueId;
    plat::PrinterHandle m_handle;
};

TEST_F(DocumentEventTest, NameTravelsFromStartDocToTheJob)
{
    ASSERT_EQ(StartDoc(L"/out/drawing.plt"), DOCUMENTEVENT_SUCCESS);
    const auto content = MappingContent();
    ASSERT_TRUE(content);
    const std::u16string prefix = u"OutputName=/out/drawing.pltFileMappingHandle=";
    ASSERT_EQ(content->substr(0, prefix.size()), prefix);
    const auto lineFeed = content->find(u'\n', prefix.size());
    ASSERT_NE(lineFeed, std::u16string::npos);
    // The handle's value differs from run to run, so it is just checked to be written in decimal
    // digits.
    for (auto i = prefix.size(); i < lineFeed; ++i)
        EXPECT_TRUE((*content)[i] >= u'0' && (*content)[i] <= u'9');
    // The length 11 is given explicitly because the literal's last character is a zero, at which a
    // plain conversion would stop.
    EXPECT_EQ(content->substr(lineFeed, 11), std::u16string(u"\nSTARTDOC\n\0", 11));
    EXPECT_EQ(content->find_first_not_of(u'\0', lineFeed + 10), std::u16string::npos) << "the rest stays zero";

    const plat::DWORD job = StartJob();
    ASSERT_NE(job, 0u);
    EXPECT_EQ(Post(job), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Parameters(job), L"/out/drawing.plt");
    EXPECT_FALSE(MappingContent()) << "both handles closed";
    // The spooler accepted the name, so the fallback file must not appear.
    EXPECT_FALSE(fs::exists(SideFile(job)));
    plat::AbortPrinter(m_handle.get());
}

// After ABORTDOC a late STARTDOCPOST finds no mapping, still reports success and leaves the job's
// parameters empty. Other event numbers are answered with 1 even when they come without data.
TEST_F(DocumentEventTest, AbortClosesTheMappingAndStoresNothing)
{
    ASSERT_EQ(StartDoc(L"/out/a.plt"), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(m_event(m_handle.get(), nullptr, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr), 1);
    EXPECT_FALSE(MappingContent());
    const plat::DWORD job = StartJob();
    EXPECT_EQ(Post(job), 1) << "no mapping: nothing happens";
    EXPECT_EQ(Parameters(job), L"");
    plat::AbortPrinter(m_handle.get());
    for (int other : {0, 1, 6, 7, 100})
        EXPECT_EQ(m_event(m_handle.get(), nullptr, other, 0, nullptr, 0, nullptr), 1);
}

TEST_F(DocumentEventTest, JobThatCannotBeQueriedGetsTheSideFile)
{
    ASSERT_EQ(StartDoc(L"/out/side.plt"), DOCUMENTEVENT_SUCCESS);
    // No job has this ID, so the name can't be stored in the job's parameters and goes to the side
    // file instead.
    const plat::DWORD unknownJob = 987654;
    EXPECT_EQ(Post(unknownJob), 1);
    std::ifstream in(SideFile(unknownJob), std::ios::binary);
    ASSERT_TRUE(in) << SideFile(unknownJob);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The file holds the bare name in UTF-16LE, without the OutputName= text that surrounds it in
    // the mapping.
    const auto expected = plat::ToUtf16LeBytes(L"/out/side.plt", false);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
    // Hidden and temporary, so that a reader shows it to nobody and may keep it in memory.
    EXPECT_EQ(
        plat::GetFileAttributesW(SideFile(unknownJob)), plat::FILE_ATTRIBUTE_HIDDEN | plat::FILE_ATTRIBUTE_TEMPORARY);
}

// Another job's mapping holds the name: this STARTDOC gives up, and STARTDOCPOST neither takes
// the other's output name nor closes its mapping.
TEST_F(DocumentEventTest, AnotherJobsMappingIsLeftAlone)
{
    const std::wstring name = L"Local\\" + m_uniqueId;
    plat::HANDLE other = plat::CreateFileMappingW(plat::INVALID_HANDLE_VALUE, plat::PAGE_READWRITE, 0, 4096,
        name.c_str());
    ASSERT_NE(other, nullptr);
    {
        const auto text = driverevents::MappingText(L"/out/other.plt", 77);
        plat::UniqueView view(plat::MapViewOfFile(other, plat::FILE_MAP_ALL_ACCESS, 0, 0, 4096));
        // The terminating zero needs no copying, since a new mapping backed by the paging file
        // starts out filled with zeros.
        std::memcpy(view.get(), text->data(), text->size() * 2);
    }
    // Giving up is still answered with 1, so the result can't tell the cases apart; the job's
    // parameters and the mapping's content do.
    ASSERT_EQ(StartDoc(L"/out/mine.plt"), 1);
    const plat::DWORD job = StartJob();
    EXPECT_EQ(Post(job), 1);
    EXPECT_EQ(Parameters(job), L"");
    const auto content = MappingContent();
    ASSERT_TRUE(content) << "the other job's mapping stays";
    // The content is cut at its first zero because MappingContent returns the zero padding too.
    EXPECT_EQ(driverevents::OutputNameOfMapping(content->substr(0, content->find(u'\0'))), L"/out/other.plt");
    plat::CloseHandle(other);
    plat::AbortPrinter(m_handle.get());
}

// One application prints two documents to one printer at once, each job with its device context
// and printer handle: the second STARTDOC finds the first job's mapping and gives up, the second
// STARTDOCPOST leaves the first job's mapping alone, and the first job keeps its name.
TEST_F(DocumentEventTest, TwoDocumentsOfOneApplication)
{
    // The two variables just lend their addresses as distinct device contexts.
    int firstDc = 0, secondDc = 0;
    plat::PrinterHandle second;
    ASSERT_EQ(second.Open(m_printer), plat::ERROR_SUCCESS);
    // Both orders matter: in one the second job posts while the first job's mapping exists, in the
    // other after it has been closed.
    for (const bool secondPostsFirst : {true, false}) {
        SCOPED_TRACE(secondPostsFirst ? "second job posts first" : "first job posts first");
        ASSERT_EQ(StartDoc(L"/out/a.plt", &firstDc), 1);
        ASSERT_EQ(StartDoc(L"/out/b.plt", &secondDc, second.get()), 1);
        const plat::DWORD jobA = StartJob();
        const plat::DWORD jobB = StartJob(second.get());
        ASSERT_NE(jobA, 0u);
        ASSERT_NE(jobB, 0u);
        if (secondPostsFirst) {
            EXPECT_EQ(Post(jobB, &secondDc, second.get()), 1);
            EXPECT_TRUE(MappingContent()) << "the first job's mapping stays";
        }
        EXPECT_EQ(Post(jobA, &firstDc), 1);
        if (!secondPostsFirst) {
            EXPECT_EQ(Post(jobB, &secondDc, second.get()), 1);
        }
        EXPECT_EQ(Parameters(jobA), L"/out/a.plt");
        EXPECT_EQ(Parameters(jobB), L"");
        // The mapping must be gone here, or the next round's first STARTDOC would find the name
        // taken.
        EXPECT_FALSE(MappingContent());
        plat::AbortPrinter(m_handle.get());
        plat::AbortPrinter(second.get());
    }
}

TEST_F(DocumentEventTest, NetworkPortTakesOnlyPaths)
{
    const std::wstring printer = AddPrinter(L"Net Plotter", "QW4000", L"IP_10.0.0.5");
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(printer), plat::ERROR_SUCCESS);
    auto init = Export<PFN_DrvPrtEvent>("DrvPrtEvent");
    init(printer.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0);
    const auto id = Data(printer, L"UniqueID");
    const std::wstring mapping = L"Local\\" + plat::FromUtf16LeBytes(id.data(), id.size() - 2);
    DOCINFOW info { sizeof(DOCINFOW), L"doc", L"bare.plt", nullptr, 0 };
    DOCINFOW* pointer = &info;
    // A bare name on a port other than FILE: is not chosen, so no mapping may come into being.
    m_event(handle.get(), nullptr, DOCUMENTEVENT_STARTDOC, 0, &pointer, 0, nullptr);
    EXPECT_EQ(plat::OpenFileMappingW(plat::FILE_MAP_READ, 0, mapping.c_str()), nullptr);
    info.lpszOutput = L"\\\\server\\share\\job.plt";
    m_event(handle.get(), nullptr, DOCUMENTEVENT_STARTDOC, 0, &pointer, 0, nullptr);
    plat::HANDLE opened = plat::OpenFileMappingW(plat::FILE_MAP_READ, 0, mapping.c_str());
    EXPECT_NE(opened, nullptr);
    if (opened)
        plat::CloseHandle(opened);
    // The library still holds its own handle to the mapping; ABORTDOC makes it let go.
    m_event(handle.get(), nullptr, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
}

// Two applications print to one printer at once, each in its own process: the second one's
// STARTDOC finds the first one's mapping and gives up; neither gets the other's name.
TEST_F(DocumentEventTest, TwoApplicationsAtOnce)
{
    const fs::path ready = m_root->path() / "a.ready";
    const fs::path go = m_root->path() / "a.go";
    const std::string host = muitest::Quote(muitest::BinProgram("qeluihost"));
    std::string outA;
    // The first application runs in a thread because its call returns after the go file exists,
    // which this test writes later.
    std::thread first([&] {
        outA = plat::test::CaptureShell(host + " print 'File Plotter' --output /out/a.plt --ready-file "
            + muitest::Quote(ready.string()) + " --go-file " + muitest::Quote(go.string()));
    });
    // Waits up to 3000 times 10 ms, about 30 seconds, for the first application to report that it
    // is ready.
    for (int i = 0; i < 3000 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Runs to its end while the first application is still held back, so the two jobs overlap.
    const std::string outB = plat::test::CaptureShell(host + " print 'File Plotter' --output /out/b.plt");
    std::ofstream(go) << "go\n";
    // The thread writes outA, so it may be read after the join and not before.
    first.join();
    EXPECT_NE(outA.find("parameters: /out/a.plt\n"), std::string::npos) << outA;
    EXPECT_NE(outB.find("parameters: \n"), std::string::npos) << outB;
}

} // namespace
