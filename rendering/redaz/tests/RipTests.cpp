// The RIP's provider, RIP, document and page, through their interfaces, with the scripted
// engine (the page file says what the analysis finds). Trace lines are read through a logger
// the framework's log is piped into.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

#include "redaz/Document.h"
#include "TestLogger.h"
#include "quorb/Exceptions.h"
#include "quorb/io/Streams.h"
#include "redaz/Page.h"
#include "redaz/RipCore.h"

namespace {

namespace fs = std::filesystem;
using redaz_test::LogPipe;
using Lines = std::vector<std::pair<int, std::string>>;

// Deleter that gives up one reference instead of deleting, so the object lives on while another
// holder still has a reference.
template <class T>
struct Released {
    void operator()(T* object) const
    {
        if (object)
            object->release();
    }
};
// Takes over one existing reference and adds none. Where a callee also takes a reference from
// get(), duplicate() has to be called first, or the same reference is given up twice.
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

// In decimal this is 305419896, the number that ends the expected consumer calls below; the trace
// line of Analyze shows it in hexadecimal.
constexpr std::uint64_t kHint = 0x12345678;

// Records the RIP's calls in order, on whatever thread they come.
class RecordingConsumer : public quorb::extends<dadiz::IPageConsumer> {
public:
    explicit RecordingConsumer(bool throwOnPage = false) : m_throwOnPage(throwOnPage) { }
    // The recorder owns the page it was handed, so a test may look at it through Page() as long as
    // the recorder lives, and must not discard it.
    ~RecordingConsumer() override
    {
        if (m_page)
            m_page->Discard();
    }

    void ConsumePage(dadiz::IPage* page, std::uint64_t hint) override
    {
        // Record takes and frees the lock by itself. The guard further down must stay after this
        // call, because std::mutex is not recursive and a second lock on the same thread would
        // hang.
        Record("page " + std::to_string(page ? page->PageNumber() : 0) + " " + std::to_string(hint));
        // The call is already recorded when the throw happens. The page is discarded first, since
        // m_page does not take it on this path and nobody else here would give it up.
        if (m_throwOnPage) {
            page->Discard();
            throw std::runtime_error("consumer failure");
        }
        std::lock_guard lock(m_lock);
        m_page = page;
    }
    void AnalysisStarted(std::uint64_t) override { Record("started"); }
    void AnalysisCompleted(std::uint64_t hint) override { Record("completed " + std::to_string(hint)); }
    void AnalysisAborted(std::uint64_t) override { Record("aborted"); }
    void AnalysisError(std::int32_t code, const char* message, std::int32_t detail, std::uint64_t hint) override
    {
        // A null message is written as the word null, so a test can tell it from an empty one.
        Record("error " + std::to_string(code) + " " + (message ? message : "null") + " " + std::to_string(detail) + " "
            + std::to_string(hint));
    }
    void Progress(std::int32_t percent, std::int32_t detail, std::uint64_t hint) override
    {
        Record("progress " + std::to_string(percent) + " " + std::to_string(detail) + " " + std::to_string(hint));
    }

    // Answers a copy made under the lock, so the worker can go on appending while the test
    // compares.
    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    dadiz::IPage* Page()
    {
        std::lock_guard lock(m_lock);
        return m_page;
    }

private:
    void Record(std::string call)
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(std::move(call));
    }
    bool m_throwOnPage;
    std::mutex m_lock;
    std::vector<std::string> m_calls;
    dadiz::IPage* m_page { nullptr };
};

// Counts how often it is discarded in a counter outside the object, which can still be read once
// the request itself is gone. The counter has to outlive the request.
class CountedRequest : public quorb::extends<quorb::processing::analysis::IAnalysisRequest> {
public:
    explicit CountedRequest(std::atomic<int>& discards) : m_discards(discards) { }
    bool IsValid() const override { return true; }
    void Discard() override
    {
        // Counted before the base call, as that call may destroy this object and m_discards with
        // it.
        ++m_discards;
        IObject::Discard();
    }

private:
    std::atomic<int>& m_discards;
};

class Rip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running side by side out of each other's
        // folder, which matters because TearDown removes the whole folder.
        m_folder = fs::temp_directory_path() / ("redaz_tests_" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_provider.reset(rip::NewRipProvider());
        ASSERT_NE(m_provider, nullptr);
        m_rip.reset(m_provider->CreateRip("HP-GL2"));
        ASSERT_NE(m_rip, nullptr);
    }
    // Gives up the RIP before the provider that made it, and clears the folder last.
    void TearDown() override
    {
        m_rip.reset();
        m_provider.reset();
        fs::remove_all(m_folder);
    }

    // Writes the script to a new numbered file, page1.hpgl first, and answers its path. The path
    // is a temporary string in calls such as PageFile(script).c_str(); it lives until the end of
    // the full expression, long enough for the CreateDocument call it is passed to.
    std::string PageFile(const std::string& script)
    {
        const fs::path file = m_folder / ("page" + std::to_string(++m_files) + ".hpgl");
        std::ofstream(file) << script;
        return file.string();
    }

    fs::path m_folder;
    int m_files { 0 };
    Ref<dadiz::IRipProvider> m_provider;
    Ref<dadiz::IRip> m_rip;
};

TEST_F(Rip, ProviderAnswersAndTraceLines)
{
    // Each GetSupportedPDL call asks PDLSupportedCount first for its range check. One direct count
    // and three lookups therefore give four count lines and three name lines.
    LogPipe log;
    EXPECT_EQ(m_provider->PDLSupportedCount(), 1u);
    EXPECT_STREQ(m_provider->GetSupportedPDL(0), "HP-GL2");
    EXPECT_EQ(m_provider->GetSupportedPDL(1), nullptr);
    // The largest 32-bit index is out of range like 1, and its trace line shows it as -1, because
    // the index is printed as a signed number.
    EXPECT_EQ(m_provider->GetSupportedPDL(4294967295u), nullptr);
    EXPECT_EQ(log->Lines(),
        (Lines { { 100, "qel_size IRipPRovider::PDLSupportedCount() return: 1" },
            { 100, "qel_size IRipPRovider::PDLSupportedCount() return: 1" },
            { 100, "pdl_name_type IRipProvider::GetSupportedPDL(0) return: HP-GL2" },
            { 100, "qel_size IRipPRovider::PDLSupportedCount() return: 1" },
            { 100, "pdl_name_type IRipProvider::GetSupportedPDL(1) return: 0" },
            { 100, "qel_size IRipPRovider::PDLSupportedCount() return: 1" },
            { 100, "pdl_name_type IRipProvider::GetSupportedPDL(-1) return: 0" } }));
}

// Letter case is the one difference the name match forgives: a trailing space, a missing hyphen,
// an added slash, an empty name and null all give a null RIP.
TEST_F(Rip, RipForTheNameInAnyCase)
{
    const struct {
        const char* name;
        bool made;
    } rows[] = { { "HP-GL2", true }, { "hp-gl2", true }, { "Hp-gL2", true }, { "hpgl2", false }, { "HP-GL/2", false },
        { "hp-gl2 ", false }, { "", false }, { nullptr, false } };
    for (const auto& row : rows) {
        Ref<dadiz::IRip> rip(m_provider->CreateRip(row.name));
        EXPECT_EQ(rip != nullptr, row.made) << (row.name ? row.name : "null");
        if (rip) {
            EXPECT_STREQ(rip->PDLName(), "HP-GL2");
            // Each call makes a new RIP, but the capabilities are one object shared between them,
            // so their addresses are compared. m_rip is still alive here, so an equal address
            // could not come from reused memory.
            EXPECT_NE(rip.get(), m_rip.get());
            EXPECT_EQ(&rip->Capabilities(), &m_rip->Capabilities());
        }
    }
}

TEST_F(Rip, CapabilitiesAndTheirLines)
{
    // The pipe is opened before Capabilities() is called, because that call leaves the first of
    // the expected lines; each query after it adds one more, in call order.
    LogPipe log;
    const dadiz::IRipCapabilities& capabilities = m_rip->Capabilities();
    EXPECT_FALSE(capabilities.DoesSupportInputStream());
    EXPECT_TRUE(capabilities.DoesSupportInputFileStream());
    EXPECT_TRUE(capabilities.DoesSupportFileURL());
    EXPECT_EQ(capabilities.MaximumDocumentCount(), 1u);
    EXPECT_FALSE(capabilities.DoesSupportParallelization());
    EXPECT_EQ(log->Lines(),
        (Lines { { 100, "IRipCapabilities const& IRip::Capabilities()" },
            { 100, "bool IRipCapabilities::DoesSupportInputStream()\n\treturn: false\n" },
            { 100, "bool IRipCapabilities::DoesSupportInputFileStream()\n\treturn: true\n" },
            { 100, "bool IRipCapabilities::DoesSupportFileURL()\n\treturn: true\n" },
            { 100, "qel_size IRipCapabilities::MaximumDocumentCount()\n\treturn: 1\n" },
            { 100, "bool IRipCapabilities::DoesSupportParallelization()\n\treturn: false\n" } }));
}

// One live document per provider, whichever of its RIPs made it.
TEST_F(Rip, OneDocumentAtATime)
{
    Ref<dadiz::IRip> second(m_provider->CreateRip("hp-gl2"));
    const std::string file = PageFile("size = 600,600\n");
    dadiz::IDocument* document = m_rip->CreateDocument(file.c_str());
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(document->DocumentPdlName(), "HP-GL2");
    // The interface and the concrete class spell this accessor differently, Pdl and PDL. The cast
    // is needed to reach the second one, and both have to give the same name.
    const auto* own = dynamic_cast<const rip::Document*>(document);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->DocumentPDLName(), "HP-GL2");
    EXPECT_EQ(document->DocumentCapabilities(), document->DocumentCapabilities());
    EXPECT_EQ(document->DocumentCapabilities()->Capabilities(), 0u);
    EXPECT_EQ(document->DocumentCapabilities()->DocumentCapabilityFlags(), 1u);
    EXPECT_EQ(document->ParentNode(), nullptr);
    {
        LogPipe log;
        // (Another file: the document's own is open without sharing.) The refused path's file
        // is closed again.
        const std::string refused = PageFile("");
        // Counts the entries of /proc/self/fd, which exists on Linux. The iterator's own
        // descriptor is part of both counts, so it cancels out in the comparison.
        const auto openFiles
            = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator {}); };
        // Taken after the refused file was written and closed, so a higher count afterwards can
        // come from the refused call alone.
        const auto before = openFiles();
        EXPECT_EQ(second->CreateDocument(refused.c_str()), nullptr);
        EXPECT_EQ(openFiles(), before);
        EXPECT_EQ(log->Lines(),
            (Lines { { 100, "IDocument* IRip::CreateDocument(filestream) Maximum number of documents has been reached!" },
                { 400, "[RIP_core::CreateDocument] Failed to create document" } }));
    }
    // Refused by the limit, a stream stays its caller's.
    auto* stream = new (true) quorb::io::BufferedInputFileStream(PageFile("x").c_str(), 4096);
    EXPECT_EQ(second->CreateDocument(*stream), nullptr);
    char byte = 0;
    // Reading the file's single byte shows that the refused call neither released the stream nor
    // read from it.
    EXPECT_EQ(stream->Read(&byte, 1), 1u);
    stream->Discard();
    // A provider of its own is not limited by this one.
    Ref<dadiz::IRipProvider> other(rip::NewRipProvider());
    Ref<dadiz::IRip> otherRip(other->CreateRip("HP-GL2"));
    dadiz::IDocument* independent = otherRip->CreateDocument(PageFile("").c_str());
    EXPECT_NE(independent, nullptr);
    if (independent)
        independent->Discard();

    // Ending the live document frees the provider's one place, so the RIP that was refused above
    // now succeeds, and with the very file the first document had held open.
    document->Discard();
    document = second->CreateDocument(file.c_str());
    EXPECT_NE(document, nullptr);
    if (document)
        document->Discard();
}

// The core counts its documents: one more destroyed than made is refused.
TEST(RipCore, DestroyingMoreDocumentsThanMadeIsRefused)
{
    // A new core has made no documents, so its count is zero and the first DestroyDocument already
    // goes too far. ADD_FAILURE does not leave the function, so the release at the end is reached
    // whether or not the exception came.
    auto* core = new (true) rip::RIP_core;
    try {
        core->DestroyDocument();
        ADD_FAILURE() << "nothing to destroy, and no refusal";
    } catch (const quorb::ISystemException& error) {
        EXPECT_STREQ(error.Message(), "RIP_core::DestroyDocument: Cannot destroy the document!");
    }
    core->release();
}

TEST_F(Rip, StreamsItCannotRead)
{
    auto* stream = new (true) quorb::io::BufferedInputFileStream(PageFile("").c_str(), 4096);
    // The static type picks the overload: through this reference the call goes to the plain stream
    // version, while passing *stream itself would pick the one for file streams.
    quorb::io::IInputStream& plain = *stream;
    try {
        m_rip->CreateDocument(plain);
        ADD_FAILURE() << "a plain stream was taken";
    } catch (const quorb::INotSupportedException& error) {
        EXPECT_STREQ(error.Message(),
            "REDAZ doesn't support RIP_core::CreateDocument(jyq::io::IInputStream& stream) method.");
    }
    // The stream still belongs to the test after the exception, as it does after a refusal by the
    // limit.
    stream->Discard();
    // A path that cannot be opened throws, whereas reaching the document limit answers null;
    // callers have to handle both.
    EXPECT_THROW(m_rip->CreateDocument((m_folder / "missing").c_str()), quorb::io::IIOException);
    // Nothing of the failed open is counted.
    dadiz::IDocument* document = m_rip->CreateDocument(PageFile("").c_str());
    EXPECT_NE(document, nullptr);
    if (document)
        document->Discard();
}

// One scripted analysis: script is the text of the page file, state the number the control must
// end with, and calls the complete list the consumer must have received, in order.
struct AnalysisCase {
    const char* name;
    const char* script;
    bool throwOnPage;
    std::int32_t state;
    std::vector<std::string> calls;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of the bytes of the struct.
void PrintTo(const AnalysisCase& row, std::ostream* out) { *out << row.name; }

// Joins the Rip fixture, with its SetUp and TearDown, to the parameter interface, so each row gets
// its own folder, provider and RIP.
class RipAnalysis : public Rip, public ::testing::WithParamInterface<AnalysisCase> { };

// The consumer's calls in order, and the control's end state.
TEST_P(RipAnalysis, CallsAndControl)
{
    const AnalysisCase& row = GetParam();
    dadiz::IDocument* document = m_rip->CreateDocument(PageFile(row.script).c_str());
    ASSERT_NE(document, nullptr);
    Ref<RecordingConsumer> consumer(new (true) RecordingConsumer(row.throwOnPage));
    // Analyze takes over one reference to the consumer. This second one, held by the Ref, keeps
    // the recorder readable after the document is gone.
    consumer->duplicate();
    std::atomic<int> requestDiscards { 0 };
    quorb::processing::analysis::IAnalysisControl* control = nullptr;
    {
        LogPipe log;
        control = document->Analyze(consumer.get(), new (true) CountedRequest(requestDiscards), kHint);
        ASSERT_NE(control, nullptr);
        char expected[160];
        // The line contains the control's address, so it has to be built at run time. The format
        // gives at least eight hexadecimal digits after 0x.
        std::snprintf(expected, sizeof expected,
            "analysis_control_type* IDocument::Analyze(consumer, request, hint)\n\thint: 0x12345678\n\treturn: %#.8llx\n",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(control)));
        EXPECT_EQ(log->Lines(), (Lines { { 100, expected } }));
    }
    // Checked before the wait: the request has been given up exactly once by the time Analyze
    // returns, however long the analysis takes.
    EXPECT_EQ(requestDiscards.load(), 1);
    EXPECT_EQ(control->Hint(), kHint);
    EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
    EXPECT_EQ(control->State(), row.state);
    // In the table, state 0 marks a failed analysis and 5 one that ran through. Error code and
    // message follow from that alone, also when the failure began as an exception.
    EXPECT_EQ(control->ErrorCode(), row.state == 0 ? 1 : 0);
    EXPECT_STREQ(control->ErrorMessage(), row.state == 0 ? "An error occured" : "No error");
    control->Discard();
    // Joins the worker: every call has arrived.
    document->Discard();
    // The comparison must stay after the discard above: read earlier, the list could still lack
    // the worker's last calls.
    EXPECT_EQ(consumer->Calls(), row.calls);
    // The page is still usable here although its document has been given up; a row without a page
    // leaves this null.
    if (dadiz::IPage* page = consumer->Page()) {
        EXPECT_EQ(page->PageNumber(), 1u);
    }
}

// The final progress call comes last in every row, even after an error, and no row expects a
// started call, so one would fail the test. A plot width of 0 is no error: the analysis completes
// without a page. ConsumerThrows lists the page before the error because the recorder notes the
// call before it throws.
INSTANTIATE_TEST_SUITE_P(Scripts, RipAnalysis,
    ::testing::Values(
        AnalysisCase { "Page", "size = 1200,600\nink = 0,0,10,10\n", false, 5,
            { "page 1 305419896", "completed 305419896", "progress 100 0 305419896" } },
        AnalysisCase { "NoPlotSize", "size = 0,600\n", false, 5, { "completed 305419896", "progress 100 0 305419896" } },
        AnalysisCase { "EngineFailure", "result = 2\nsize = 1200,600\n", false, 0,
            { "error 1 null 0 305419896", "progress 100 0 305419896" } },
        // Exceptions out of the engine or the consumer end the analysis as failed.
        AnalysisCase { "EngineThrows", "throw = 1\n", false, 0, { "error 1 null 0 305419896", "progress 100 0 305419896" } },
        AnalysisCase { "ConsumerThrows", "size = 1200,600\n", true, 0,
            { "page 1 305419896", "error 1 null 0 305419896", "progress 100 0 305419896" } }),
    [](const ::testing::TestParamInfo<AnalysisCase>& info) { return std::string(info.param.name); });

// A second request before the worker took the first is refused; its request is still given up.
TEST_F(Rip, SecondRequestWhilePending)
{
    dadiz::IDocument* document = m_rip->CreateDocument(PageFile("delay_ms = 300\nsize = 600,600\n").c_str());
    ASSERT_NE(document, nullptr);
    // The recorder goes straight to the document, which takes over its only reference, and the
    // request may be null.
    auto* first = document->Analyze(new (true) RecordingConsumer, nullptr, 1);
    ASSERT_NE(first, nullptr);
    std::atomic<int> discards { 0 };
    Ref<RecordingConsumer> consumer(new (true) RecordingConsumer);
    LogPipe log;
    auto* second = document->Analyze(consumer.get(), new (true) CountedRequest(discards), 2);
    // Timing decides which branch runs, and both are valid. If the request was accepted, its
    // consumer reference now belongs to the document, so unique_ptr's release lets go of it
    // without giving it up; if refused, the Ref still owns the consumer.
    if (second) {
        // The worker had taken the first already: the second was queued behind it.
        consumer.release();
        EXPECT_TRUE(second->WaitOne(quorb::threading::kInfinite));
        second->Discard();
    } else {
        ASSERT_FALSE(log->Lines().empty());
        // A null control appears as eight zeros without 0x, since the # flag adds no prefix to a
        // zero value.
        EXPECT_NE(log->Lines().back().second.find("\treturn: 00000000\n"), std::string::npos) << log->Lines().back().second;
    }
    // Holds in both branches: accepted or refused, the request is discarded once.
    EXPECT_EQ(discards.load(), 1);
    EXPECT_TRUE(first->WaitOne(quorb::threading::kInfinite));
    first->Discard();
    document->Discard();
}

// The caller gives the document up before the analysis ends: the worker's reference is the
// last, and the document ends on the worker without joining itself.
TEST_F(Rip, DocumentReleasedLastOnTheWorker)
{
    dadiz::IDocument* document = m_rip->CreateDocument(PageFile("delay_ms = 100\nsize = 600,600\n").c_str());
    ASSERT_NE(document, nullptr);
    Ref<RecordingConsumer> consumer(new (true) RecordingConsumer);
    consumer->duplicate();
    auto* control = document->Analyze(consumer.get(), nullptr, kHint);
    ASSERT_NE(control, nullptr);
    // The script's delay of 100 ms is meant to keep the analysis running at this point. The
    // control has a reference of its own and can still be waited on afterwards.
    document->Discard();
    EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
    EXPECT_EQ(control->State(), 5);
    control->Discard();
    // The live-document count went back: a new document can be made.
    dadiz::IDocument* next = nullptr;
    // The control can signal before the worker has let go of the document, so the first attempts
    // may still be refused. The loop tries up to 5000 times with 1 ms between tries, at least five
    // seconds before it gives up.
    for (int attempt = 0; attempt < 5000 && !next; ++attempt) {
        next = m_rip->CreateDocument(PageFile("").c_str());
        if (!next)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(next, nullptr);
    next->Discard();
    // The detached worker ends on its own within its next wake-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(RipPage, FromTheAnalysisResult)
{
    rip::PageAnalysisResult result;
    result.widthInDots = 14032;
    result.heightInDots = 19866;
    result.resolutionX = 600;
    result.resolutionY = 300;
    result.hasInkedArea = 1;
    result.inkedX0 = 100;
    result.inkedY0 = 50;
    result.inkedX1 = 40; // before the first corner: a negative width, nothing swapped
    result.inkedY1 = 350;
    Ref<rip::Page> page(rip::CreatePage(result));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageNumber(), 1u);
    EXPECT_EQ(page->Extent().X().Value(), 14032);
    // An inch is 0.0254 m, so one dot at 600 per inch is 0.0254 / 600 m. Each axis uses its own
    // resolution: 14032 dots across are about 0.594 m, and 19866 dots at 300 per inch about 1.682
    // m.
    EXPECT_DOUBLE_EQ(page->Extent().X().MetersPerUnit(), 0.0254 / 600);
    EXPECT_EQ(page->Extent().Y().Value(), 19866);
    EXPECT_DOUBLE_EQ(page->Extent().Y().MetersPerUnit(), 0.0254 / 300);
    const auto* area = page->InkedArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Position().X().Value(), 100);
    EXPECT_EQ(area->Position().Y().Value(), 50);
    // Size is the second corner minus the first: 40 - 100 = -60 across and 350 - 50 = 300 down.
    EXPECT_EQ(area->Size().Width().Value(), -60);
    EXPECT_EQ(area->Size().Height().Value(), 300);
    EXPECT_DOUBLE_EQ(area->Size().Height().MetersPerUnit(), 0.0254 / 300);
    EXPECT_EQ(page->PageRasterInfo(), nullptr);
    EXPECT_EQ(page->RasterPage(), nullptr);

    // The corners keep their earlier values, so the flag alone decides that there is no inked
    // area. A height of 0 still gives a page, with an extent of 0.
    result.hasInkedArea = 0;
    result.heightInDots = 0;
    Ref<rip::Page> empty(rip::CreatePage(result));
    EXPECT_EQ(empty->InkedArea(), nullptr);
    EXPECT_EQ(empty->Extent().Y().Value(), 0);
}

TEST(RipPage, RendersNothing)
{
    rip::PageAnalysisResult result;
    result.widthInDots = 10;
    result.resolutionX = result.resolutionY = 600;
    result.hasInkedArea = 1;
    Ref<rip::Page> page(rip::CreatePage(result));
    try {
        page->RenderingCapabilities();
        ADD_FAILURE() << "rendering capabilities answered";
    } catch (const quorb::INotSupportedException& error) {
        EXPECT_STREQ(error.Message(), "REDAZ Rendering capabilities not supported");
    }
    // Unlike the capabilities query, Render does not throw; it answers null and accepts null for
    // each of its objects.
    EXPECT_EQ(page->Render(nullptr, nullptr, nullptr, 0), nullptr);
    // Each object handed over is given up.
    std::atomic<int> discards { 0 };
    // Requests stand in the first and third places with a null between them; two discards show
    // that both were given up and the null was passed over.
    auto* a = new (true) CountedRequest(discards);
    auto* b = new (true) CountedRequest(discards);
    EXPECT_EQ(page->Render(a, nullptr, b, 7), nullptr);
    EXPECT_EQ(discards.load(), 2);
}

} // namespace
