// The tessel road end to end, with this program in the document processor's place: it is built
// as tests/tesselroad/qelkpx2dp, beside a packaging folder holding the tiling engine, the tessel
// manager, the configuration and the RIP plug-in with a scripted engine (the page file says
// what the analysis finds). Page settings come from the real data-model library, and its log
// lines are read back from the logging library's file.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../src/TesselManager.h"
#include "TesselRoadSupport.h"
#include "plat/Errors.h"
#include "plat/Loader.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/FailingAllocations.h"
#include "plat/test/TempRoot.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "tesselmng/ITesselManager.h"

namespace {

namespace fs = std::filesystem;

struct Box {
    std::int32_t width;
    std::int32_t length;
    std::int32_t offsetWidth;
    std::int32_t offsetHeight;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& box, std::ostream* out)
{
    *out << box.width << " x " << box.length << " at " << box.offsetWidth << "," << box.offsetHeight;
}

fs::path PackagingFolder()
{
    return fs::path(QEL_TEST_BIN_DIR) / "tesselroad" / "qelkpx2packaging";
}

bool Loaded(const fs::path& library)
{
    void* handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

using tesselroad::Manager;

// A platform root with a printer, its data model and a job of one page's settings.
class TesselRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::make_unique<plat::test::TempRoot>();
        ::setenv("QEL_MORVO_LOG", "2", 1);
        ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
        m_data = m_root->tmp() / "job data";
        ASSERT_NO_THROW(m_job = std::make_unique<tesselroad::Job>(m_data));
        m_settings = m_job->Settings();
        m_document = &m_job->Document();
    }

    void TearDown() override
    {
        m_job.reset();
        ::unsetenv("QEL_MORVO_LOG");
        m_root.reset();
    }

    static Manager Load() { return tesselroad::LoadManager(); }

    static void Unload(Manager& manager)
    {
        if (manager.object) {
            EXPECT_EQ(manager.object->GetModuleHandle(), manager.library);
        }
        tesselroad::UnloadManager(manager);
    }

    fs::path WritePageFile(const std::string& script)
    {
        const fs::path file = m_data / ("page" + std::to_string(++m_files) + ".hpgl");
        std::ofstream(file) << script;
        return file;
    }

    Box PageBox(std::uint32_t page)
    {
        const vexa::IBoundingBox* box = m_settings->GetPageSettings(page)->GetBoundingBox();
        return { box->GetWidth(), box->GetLength(), box->GetOffsetWidth(), box->GetOffsetHeight() };
    }

    std::wstring Log() const
    {
        std::ifstream file(m_root->tmp() / "qel_kpx2.log", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        return plat::FromUtf16LeBytes(bytes.data(), bytes.size());
    }

    std::unique_ptr<plat::test::TempRoot> m_root;
    std::unique_ptr<tesselroad::Job> m_job;
    vexa::IDocumentSettings* m_settings { nullptr };
    tesselroad::FakeDocument* m_document { nullptr };
    fs::path m_data;
    int m_files { 0 };
};

struct AnalysisCase {
    const char* name;
    // The page file's script; null: a page file that does not exist.
    const char* script;
    std::uint32_t page;
    // The failure's message, or null when the page is analysed.
    const char* failure;
    Box box;
};

void PrintTo(const AnalysisCase& row, std::ostream* out) { *out << row.name; }

class TesselRoadAnalysis : public TesselRoad, public ::testing::WithParamInterface<AnalysisCase> { };

TEST_P(TesselRoadAnalysis, InkedAreaInThePageSettings)
{
    const AnalysisCase& row = GetParam();
    const fs::path file = row.script ? WritePageFile(row.script) : m_data / "missing.hpgl";
    m_document->SetPage(1, file);
    // Page 2 is in the document, but the job has no settings file for it.
    m_document->SetPage(2, file);
    Manager manager = Load();
    ASSERT_FALSE(manager.failure) << *manager.failure;
    std::optional<std::string> failure;
    try {
        manager.object->AnalysePage(m_document, row.page);
    } catch (const tesselmng::TesselManagerFailure& error) {
        failure = error.what();
    }
    if (row.failure) {
        EXPECT_EQ(failure, std::optional<std::string>(row.failure));
    } else {
        EXPECT_FALSE(failure) << *failure;
    }
    EXPECT_EQ(PageBox(1), row.box);
    // The manager can go on with the next page after any outcome.
    m_document->SetPage(1, WritePageFile("size = 600,600\nink = 0,0,600,600\n"));
    EXPECT_NO_THROW(manager.object->AnalysePage(m_document, 1));
    EXPECT_EQ(PageBox(1), (Box { 25400, 25400, 0, 0 }));
    Unload(manager);
}

// An HP-GL/2 page whose number overflows the engine's token buffer, after a drawn rectangle.
const std::string kOverlongNumberPage = "IN;PS20320,10160;SP1;PA1016,1016;RA3048,2032;PA" + std::string(600, '7') + ";";

INSTANTIATE_TEST_SUITE_P(Pages, TesselRoadAnalysis,
    ::testing::Values(
        // 2 × 1 inches at 600 dpi from (120, 60) dots: every length in micrometres.
        AnalysisCase {
            "Inked", "size = 14032,19866\nink = 120,60,1320,660\n", 1, nullptr, { 50800, 25400, 5080, 2540 } },
        // Whole micrometres stay whole (7200 dots are 304800 µm); fractions are cut (1199 dots).
        AnalysisCase { "Truncated", "size = 14032,19866\nink = 0,0,1199,7200\n", 1, nullptr, { 50757, 304800, 0, 0 } },
        AnalysisCase {
            "PlotLength", "size = 14032,19866\nink = 19866,0,21066,19866\n", 1, nullptr, { 50800, 840994, 840994, 0 } },
        AnalysisCase { "OwnResolutions", "size = 100,100\nresolution = 300,1200\nink = 0,0,300,1200\n", 1, nullptr,
            { 25400, 25400, 0, 0 } },
        AnalysisCase { "NoInk", "size = 14032,19866\n", 1, nullptr, { 1000, 1000, 0, 0 } },
        AnalysisCase { "NoPlotSize", "size = 0,19866\nink = 0,0,1200,600\n", 1, nullptr, { 1000, 1000, 0, 0 } },
        // Ink of no width but some length: both sides become 1000, the offsets stay written.
        AnalysisCase {
            "ZeroWidth", "size = 14032,19866\nink = 120,60,120,660\n", 1, nullptr, { 1000, 1000, 5080, 2540 } },
        AnalysisCase {
            "ZeroLength", "size = 14032,19866\nink = 120,60,1320,60\n", 1, nullptr, { 1000, 1000, 5080, 2540 } },
        AnalysisCase { "Slow", "delay_ms = 200\nsteps = 5\nsize = 600,600\nink = 0,0,1200,600\n", 1, nullptr,
            { 50800, 25400, 0, 0 } },
        // A failed analysis is no 1 mm square to print.
        AnalysisCase { "Failure", "result = 0x200000\nsize = 600,600\nink = 0,0,1200,600\n", 1, "Page analysis failed.",
            { 0, 0, 0, 0 } },
        AnalysisCase { "Throw", "throw = 1\n", 1, "Page analysis failed.", { 0, 0, 0, 0 } },
        AnalysisCase { "UnknownPage", "size = 600,600\n", 7, "Invalid document.", { 0, 0, 0, 0 } },
        AnalysisCase {
            "NoPageSettings", "size = 600,600\nink = 0,0,1200,600\n", 2, "Invalid page settings.", { 0, 0, 0, 0 } },
        AnalysisCase {
            "MissingFile", nullptr, 1, "Ressources allocation failed during page analysis.", { 0, 0, 0, 0 } },
        // An HP-GL/2 page analysed by the engine: 1,016 plotter units are one inch (600 dots); a
        // solid rectangle from (1, 1) to (3, 2) inches covers dots 600 to 1800 and 600 to 1200.
        AnalysisCase {
            "HpglPage", "IN;PS20320,10160;SP1;PA1016,1016;RA3048,2032;", 1, nullptr, { 25442, 50842, 25400, 25400 } },
        // A page file shorter than the sixteen bytes that start the page data is analysed too
        // (14 bytes, separators left out): a plot of 9 x 9 units (5.3 dots) that the line from
        // (0, 0) to (9, 9) inks to its clip at dot 5 each way: 211 µm.
        AnalysisCase { "ShortHpglPage", "PS9,9SP1PD9,9;", 1, nullptr, { 211, 211, 0, 0 } },
        AnalysisCase {
            "HpglTokenBufferFull", kOverlongNumberPage.c_str(), 1, "Page analysis failed.", { 0, 0, 0, 0 } }),
    [](const ::testing::TestParamInfo<AnalysisCase>& info) { return std::string(info.param.name); });

// The page settings' log lines, from the logging library's file.
TEST_F(TesselRoad, BoxLinesInTheLog)
{
    m_document->SetPage(1, WritePageFile("size = 14032,19866\nink = 120,60,1320,660\n"));
    Manager manager = Load();
    ASSERT_FALSE(manager.failure) << *manager.failure;
    manager.object->AnalysePage(m_document, 1);
    Unload(manager);
    const std::wstring log = Log();
    const std::pair<const wchar_t*, const wchar_t*> lines[] = {
        { L"TesselManager::Run -> BBX's width in micron:", L"50800" },
        { L"TesselManager::Run -> BBX's length in micron:", L"25400" },
        { L"TesselManager::Run -> BBX's offset width in micron:", L"5080" },
        { L"TesselManager::Run -> BBX's offset height in micron:", L"2540" },
    };
    std::size_t at = 0;
    for (const auto& [text, value] : lines) {
        at = log.find(text, at);
        ASSERT_NE(at, std::wstring::npos) << plat::ToUtf8(text) << "\n" << plat::ToUtf8(log);
        at += std::wcslen(text);
        const std::size_t end = log.find_first_of(L"\r\n", at);
        std::wstring rest = log.substr(at, end - at);
        rest.erase(0, rest.find_first_not_of(L' '));
        EXPECT_EQ(plat::ToUtf8(rest), plat::ToUtf8(value));
    }
}

// Freeing the engine is written to the debugger channel, before and after.
TEST_F(TesselRoad, DebuggerLinesAroundFreeingTheEngine)
{
    Manager manager = Load();
    ASSERT_FALSE(manager.failure) << *manager.failure;
    ::setenv("QEL_DEBUG_OUTPUT", "1", 1);
    ::testing::internal::CaptureStderr();
    manager.object->Release();
    manager.object = nullptr;
    const std::string output = ::testing::internal::GetCapturedStderr();
    ::unsetenv("QEL_DEBUG_OUTPUT");
    Unload(manager);
    const std::string before = "VIRELL: FreeLibrary(HMODULE(m_hVortelMod))...";
    const std::string after = "VIRELL: FreeLibrary(HMODULE(m_hVortelMod)) ..successfully";
    const auto first = output.find(before);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find(after, first + before.size()), std::string::npos) << output;
}

// The framework's log lines of the engine and its plug-in (configuring, analysing) go to the
// debugger channel, marked as the framework's: the processor's console gets none of them, and
// QEL_DEBUG_OUTPUT=1 shows them on standard error.
TEST_F(TesselRoad, FrameworkLinesGoToTheDebugger)
{
    m_document->SetPage(1, WritePageFile("size = 600,600\nink = 0,0,1200,600\n"));
    for (const bool shown : { false, true }) {
        SCOPED_TRACE(shown ? "QEL_DEBUG_OUTPUT=1" : "no debug output");
        if (shown)
            ::setenv("QEL_DEBUG_OUTPUT", "1", 1);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Manager manager = Load();
        if (!manager.failure)
            manager.object->AnalysePage(m_document, 1);
        Unload(manager);
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        ::unsetenv("QEL_DEBUG_OUTPUT");
        ASSERT_FALSE(manager.failure) << *manager.failure;
        EXPECT_EQ(out.find("Not configure for Enamel"), std::string::npos) << out;
        EXPECT_EQ(err.find("quorb: [VortelCORE::Configure] Not configure for Enamel\n") != std::string::npos, shown) << err;
        if (!shown) {
            EXPECT_EQ(err.find("Not configure for Enamel"), std::string::npos) << err;
        }
    }
}

// The engine is configured once per loaded library: a second manager is refused while the
// first holds it, and works once the first is gone and the engine was really unloaded.
TEST_F(TesselRoad, SecondManagerAfterTheFirstIsFreed)
{
    const fs::path engine = PackagingFolder() / "qelplt_vortel.so";
    const fs::path plugIn = PackagingFolder() / "qelplt_REDAZ.so";
    m_document->SetPage(1, WritePageFile("size = 600,600\nink = 0,0,1200,600\n"));
    Manager first = Load();
    ASSERT_FALSE(first.failure) << *first.failure;
    EXPECT_TRUE(Loaded(engine));
    EXPECT_TRUE(Loaded(plugIn));

    Manager refused = Load();
    EXPECT_EQ(refused.failure, std::optional<std::string>("Tessel initialization failure."));
    EXPECT_EQ(refused.object, nullptr);
    Unload(refused);
    EXPECT_TRUE(Loaded(engine));
    first.object->AnalysePage(m_document, 1);

    Unload(first);
    EXPECT_FALSE(Loaded(engine));
    EXPECT_FALSE(Loaded(plugIn));

    m_settings->GetPageSettings(1)->GetBoundingBox()->SetWidth(0);
    Manager second = Load();
    ASSERT_FALSE(second.failure) << *second.failure;
    second.object->AnalysePage(m_document, 1);
    EXPECT_EQ(PageBox(1), (Box { 50800, 25400, 0, 0 }));
    Unload(second);
}

// A page consumer or an analysis request that cannot be allocated fails the analysis before it
// starts: the box keeps what it held, nothing is left behind, and the next page is analysed.
TEST_F(TesselRoad, RefusedConsumerOrRequestFailsTheAnalysis)
{
    using plat::test::FailingAllocations;
    const struct {
        const char* name;
        FailingAllocations::Rule rule;
    } rows[] = {
        { "Consumer",
            { .minBytes = sizeof(tesselmng::PageConsumer), .maxBytes = sizeof(tesselmng::PageConsumer), .count = 1 } },
        // The request is allocated right after the consumer.
        { "Request",
            { .minBytes = sizeof(tesselmng::AnalysisRequest),
                .maxBytes = sizeof(tesselmng::AnalysisRequest),
                .count = 1,
                .after = { sizeof(tesselmng::PageConsumer) } } },
    };
    Manager manager = Load();
    ASSERT_FALSE(manager.failure) << *manager.failure;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_document->SetPage(1, WritePageFile("size = 14032,19866\nink = 120,60,1320,660\n"));
        vexa::IBoundingBox* box = m_settings->GetPageSettings(1)->GetBoundingBox();
        box->SetWidth(777);
        box->SetLength(888);
        box->SetOffsetWidth(11);
        box->SetOffsetHeight(22);
        std::optional<std::string> failure;
        std::size_t refused = 0;
        {
            FailingAllocations refusing(row.rule);
            try {
                manager.object->AnalysePage(m_document, 1);
            } catch (const tesselmng::TesselManagerFailure& error) {
                failure = error.what();
            }
            refused = refusing.refused();
        }
        EXPECT_EQ(refused, 1u);
        EXPECT_EQ(failure, std::optional<std::string>("Ressources allocation failed during page analysis."));
        EXPECT_EQ(PageBox(1), (Box { 777, 888, 11, 22 }));
        manager.object->AnalysePage(m_document, 1);
        EXPECT_EQ(PageBox(1), (Box { 50800, 25400, 5080, 2540 }));
    }
    Unload(manager);
}

} // namespace
