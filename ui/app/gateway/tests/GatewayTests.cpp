// The gateway: its session, the job state the processor's calls build, the job's communication
// thread with its windows and callbacks, the print-cancelled warning, its message boxes, and the
// exports of the built library.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ControlFinder.h"
#include "LtXmlLib20/Base.h"
#include "SampleDialog.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "settings/IPrinterConfig.h"
#include "DataModelFixture.h"
#include "gateway/CMorvui.h"
#include "gateway/JobWindows.h"
#include "softproof/model/PagesManager.h"
#include "UiTestSupport.h"
#include "gateway/PrintCancelledWarning.h"
#include "toolkit/factory/WindowFactory.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "resources/ResourceManager.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "plat/test/TempRoot.h"
#include "roots/IDocumentSettings.h"

namespace {

namespace fs = std::filesystem;

struct Line {
    std::wstring source;
    std::wstring message;
    int level;
};

std::mutex g_linesMutex;
std::vector<Line> g_lines;

plat::ULONGLONG Record(const wchar_t* caller, const wchar_t* message, plat::INT level)
{
    std::lock_guard lock(g_linesMutex);
    g_lines.push_back({ caller ? caller : L"", message ? message : L"", level });
    return 1;
}

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearLines();
        m_previous = UiLog::Replace(&m_log);
        plat::ui::ClearRecords();
    }
    void TearDown() override { UiLog::Replace(m_previous); }

    static void ClearLines()
    {
        std::lock_guard lock(g_linesMutex);
        g_lines.clear();
    }
    static std::vector<Line> Lines()
    {
        std::lock_guard lock(g_linesMutex);
        return g_lines;
    }
    static int Count(const std::wstring& message)
    {
        int count = 0;
        for (const Line& line : Lines())
            count += line.message == L"<MORVUI> " + message;
        return count;
    }

    plat::test::TempRoot m_root;
    UiLog m_log { &Record };
    UiLog* m_previous { nullptr };
};

// The document settings of a job: only the unique id (the job file prefix) is asked for.
class Document final : public vexa::IDocumentSettings {
public:
    explicit Document(const wchar_t* prefix) : m_prefix(prefix) {}
    vexa::IPageSettings* GetPageSettings(unsigned) override { return nullptr; }
    vexa::IPageSettings* FindPageSettings(unsigned) override { return nullptr; }
    vexa::IJobSettings* GetJobSettings() override { return nullptr; }
    void SetDocumentText(const wchar_t*) override {}
    const wchar_t* GetDocumentText() const override { return L""; }
    const wchar_t* GetJobFilePrefix() const override { return m_prefix; }
    int GetQJTMajorTicketVersion() const override { return 0; }
    int GetQJTMinorTicketVersion() const override { return 0; }
    int GetQJTMediaSizeSubKeywordEncoding() const override { return 0; }
    int GetQJTUserNameConvention() const override { return 0; }
    int GetPivtrayNaming() override { return 0; }
    int GetBottomMargin() const override { return 0; }
    vexa::DependencyHandler* GetDependencyHandler() const override { return nullptr; }
    void RefreshPivtrayName() override {}
    void StorePivtraySetting() override {}
    const wchar_t* GetDriverVersion() const override { return L""; }

private:
    const wchar_t* m_prefix;
};

// Records each answer and the thread it came on.
class Callback final : public ICloseCallback {
public:
    void OnClosed(std::int32_t abort) override
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(abort);
        m_threads.insert(std::this_thread::get_id());
        m_changed.notify_all();
    }
    // The answers once there are `count` of them, or after 10 s.
    std::vector<std::int32_t> Answers(std::size_t count = 1)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [this, count] { return m_answers.size() >= count; });
        return m_answers;
    }
    std::set<std::thread::id> Threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::int32_t> m_answers;
    std::set<std::thread::id> m_threads;
};

TEST_F(GatewayTest, SessionOfAGatewayThatOnlyKeptItsModule)
{
    auto* gateway = new CMorvui();
    const auto module = reinterpret_cast<plat::HMODULE>(0x1234);
    gateway->SetModule(module);
    EXPECT_EQ(gateway->GetModule(), module);
    gateway->Release();
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, L"<MORVUI> Starting session");
    EXPECT_EQ(lines[1].message, L"<MORVUI> Ending session");
    for (const Line& line : lines) {
        EXPECT_EQ(line.source, L"Morvui gateway");
        EXPECT_EQ(line.level, 3);
    }
}

// A job's windows for the tests: each soft-proof window opens the ready gate when built (unless
// told to fail first), records what it is told, and ends when the test finishes it or, if it
// honours close requests, when it is told to close.
class FakeSoftProof final : public ISoftProofWindow {
public:
    FakeSoftProof(bool honoursClose, std::atomic<int>& closeRequests)
        : m_closeRequests(closeRequests), m_honoursClose(honoursClose)
    {
    }
    int Run() override
    {
        m_running.Open();
        m_done.WaitOpen(std::chrono::seconds(20));
        return m_result;
    }
    void Close() override
    {
        m_closeRequests++;
        if (m_honoursClose)
            Finish(2);
    }
    void ThumbnailReady(std::uint32_t page) override
    {
        std::lock_guard lock(m_mutex);
        m_thumbnails.push_back(page);
    }
    void RefreshPages() override { m_refreshes++; }
    void Finish(int result)
    {
        m_result = result;
        m_done.Open();
    }
    std::vector<std::uint32_t> Thumbnails()
    {
        std::lock_guard lock(m_mutex);
        return m_thumbnails;
    }

    Gate m_running;
    std::atomic<int>& m_closeRequests;
    std::atomic<int> m_refreshes { 0 };

private:
    bool m_honoursClose;
    std::atomic<int> m_result { 3 };
    Gate m_done;
    std::mutex m_mutex;
    std::vector<std::uint32_t> m_thumbnails;
};

class FakeDialog final : public IJobDialog {
public:
    explicit FakeDialog(int result) : m_result(result) {}
    int Run() override { return m_result; }
    void Close() override {}

private:
    int m_result;
};

class FakeWindows final : public IJobWindows {
public:
    // Accounting dialog: its result, or -1 to fail while it is built (-2 with a failure that
    // is not the library's own).
    int accountingResult { 0 };
    // The soft proof fails while it is built: 1 with the library's failure, 2 with the data
    // model's (a standard exception), 3 with anything else.
    int softProofFails { 0 };
    bool honoursClose { true };
    // How long the soft-proof window takes to be built.
    std::chrono::milliseconds buildTime { 0 };
    // Close requests the windows got; outlives them.
    std::atomic<int> closeRequests { 0 };

    std::unique_ptr<IJobDialog> MakeAccountingDialog(vexa::IPrinterConfig*, const std::wstring&, int, bool) override
    {
        if (accountingResult == -1)
            throw MorvuiException("accounting configuration unreadable");
        if (accountingResult == -2)
            throw std::out_of_range("accounting field list");
        return std::make_unique<FakeDialog>(accountingResult);
    }
    std::unique_ptr<IJobDialog> MakePasswordDialog(vexa::IPrinterConfig*, const std::wstring&) override
    {
        return std::make_unique<FakeDialog>(0);
    }
    std::unique_ptr<ISoftProofWindow> MakeSoftProof(vexa::IDocumentSettings*, vexa::IPrinterConfig*,
        WindowGates& gates, const std::wstring&, PagesManager* pages, bool) override
    {
        m_firstPage = pages->GetPages().empty() ? 0 : pages->GetPages().back().GetNumber();
        m_building.Open();
        std::this_thread::sleep_for(buildTime);
        if (softProofFails == 1)
            throw MorvuiException("soft proof model unreadable");
        if (softProofFails == 2)
            throw std::runtime_error("settings file of page 4 missing");
        if (softProofFails == 3)
            throw 42;
        auto window = std::make_unique<FakeSoftProof>(honoursClose, closeRequests);
        m_window = window.get();
        m_built.Open();
        gates.ready.Open();
        return window;
    }
    // The soft-proof window once it runs; null when none came in time.
    FakeSoftProof* Window()
    {
        if (!m_built.WaitOpen(std::chrono::seconds(10)) || !m_window.load()->m_running.WaitOpen(std::chrono::seconds(10)))
            return nullptr;
        return m_window;
    }
    bool Built() const { return m_built.IsOpen(); }
    // Whether the soft-proof window's building began in time.
    bool Building() { return m_building.WaitOpen(std::chrono::seconds(10)); }

    std::atomic<std::uint32_t> m_firstPage { 0 };

private:
    Gate m_building;
    Gate m_built;
    std::atomic<FakeSoftProof*> m_window { nullptr };
};

class JobTest : public GatewayTest {
protected:
    JobThreadOptions Options(std::chrono::milliseconds releaseTimeout = std::chrono::seconds(5))
    {
        JobThreadOptions options;
        options.pollPeriod = std::chrono::milliseconds(1);
        options.releaseTimeout = releaseTimeout;
        options.windows = m_win.get();
        options.printCancelledWarning = [this](int, vexa::IPrinterConfig*) { m_warnings++; };
        return options;
    }
    CMorvui* NewGateway(std::chrono::milliseconds releaseTimeout = std::chrono::seconds(5))
    {
        return new CMorvui(Options(releaseTimeout));
    }

    std::unique_ptr<FakeWindows> m_win { std::make_unique<FakeWindows>() };
    std::atomic<int> m_warnings { 0 };
};

TEST_F(JobTest, EventsBeforeTheJobAreIgnoredAndAnEarlyCurrentPageStillGetsTheUniqueId)
{
    auto* gateway = NewGateway();
    gateway->PageEvent(5);
    gateway->ThumbnailReady(5);
    gateway->DocumentComplete();
    gateway->Signal();
    EXPECT_EQ(gateway->GetPagesManager(), nullptr);
    EXPECT_EQ(gateway->GetChannel(), nullptr);

    gateway->SetCurrentPage(3);
    ASSERT_NE(gateway->GetPagesManager(), nullptr);
    EXPECT_EQ(gateway->GetPagesManager()->GetStartPage(), 3);
    EXPECT_EQ(gateway->GetChannel(), nullptr);

    Document document(L"job7");
    Callback callback;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &callback);
    // The start page came first: the open still names the job, so its thumbnails are found.
    EXPECT_EQ(gateway->GetPagesManager()->GetDocumentId(), std::optional<std::wstring>(L"job7"));
    EXPECT_EQ(gateway->GetPagesManager()->GetStartPage(), 3);
    gateway->PageEvent(3);
    gateway->ThumbnailReady(3);
    EXPECT_EQ(Count(L"Cannot add thumbnail, invalid UUID supplied"), 0);
    const std::vector<ProofPage> pages = gateway->GetPagesManager()->GetPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(fs::path(pages[0].GetThumbnailPath()), m_root.tmp() / "job7_3_thumb_gl.qelkpx2");
    gateway->Release();
}

TEST_F(JobTest, PagesAndThumbnailPaths)
{
    auto* gateway = NewGateway();
    Document document(L"job7");
    Callback callback;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &callback);
    gateway->SetCurrentPage(9); // the window stays shut
    for (std::uint32_t page : { 1u, 2u, 3u })
        gateway->PageEvent(page);
    gateway->ThumbnailReady(2);

    const std::vector<ProofPage> pages = gateway->GetPagesManager()->GetPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(fs::path(pages[1].GetThumbnailPath()), m_root.tmp() / "job7_2_thumb_gl.qelkpx2");
    EXPECT_TRUE(pages[0].GetThumbnailPath().empty());
    EXPECT_EQ(Count(L"Registering thumbnail for: " + pages[1].GetThumbnailPath()), 1);

    // A page never announced: the caller hears it.
    EXPECT_THROW(gateway->ThumbnailReady(9), MorvuiException);
    EXPECT_EQ(Count(L"Requested page does not exist!"), 1);
    gateway->DocumentComplete();
    EXPECT_TRUE(gateway->GetPagesManager()->IsDocumentComplete());
    gateway->Release();
    EXPECT_FALSE(m_win->Built());
}

TEST_F(JobTest, AnEmptyUniqueIdGivesNoThumbnailPath)
{
    auto* gateway = NewGateway();
    Document document(L"");
    Callback callback;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &callback);
    gateway->SetCurrentPage(9);
    gateway->PageEvent(4);
    gateway->ThumbnailReady(4);

    // No "_4_thumb_gl" file of the temporary folder stands for a job without an id.
    const std::vector<ProofPage> pages = gateway->GetPagesManager()->GetPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].GetThumbnailPath().empty());
    EXPECT_EQ(Count(L"Cannot add thumbnail, path creation service failed"), 1);
    gateway->Release();
}

TEST(CommunicationChannel, QueuesAreFifoAndCounted)
{
    CommunicationChannel channel;
    for (std::uint32_t page : { 4u, 5u })
        channel.PushPage(page);
    channel.PushThumbnail(5);
    EXPECT_EQ(channel.pagesPending, 2);
    EXPECT_EQ(channel.TakePage(), 4u);
    EXPECT_EQ(channel.TakeThumbnail(), 5u);
    EXPECT_FALSE(channel.TakeThumbnail());
    EXPECT_EQ(channel.pagesPending, 1);
    EXPECT_EQ(channel.thumbnailsPending, 0);
}

TEST(GateTest, AcquireIsABinarySemaphoreFreedOnAnotherThread)
{
    Gate gate(true);
    EXPECT_TRUE(gate.Acquire(std::chrono::milliseconds(0)));
    EXPECT_FALSE(gate.Acquire(std::chrono::milliseconds(5)));
    std::thread other([&gate] { gate.Open(); });
    EXPECT_TRUE(gate.Acquire(std::chrono::seconds(10)));
    other.join();
    EXPECT_FALSE(gate.IsOpen());
}

// One job from request to callbacks: which window opens, what each callback hears.
TEST_F(JobTest, WindowsAndTheirOutcomes)
{
    enum class End { Ok, Cancel, Signal, None };
    struct Row {
        const char* name;
        bool accounting;           // an accounting request first
        int accountingResult;      // -1: the window fails while it is built
        bool softProof;            // a soft-proof request (mode 2 when with accounting)
        int softProofFails;        // FakeWindows::softProofFails
        End end;
        std::vector<std::int32_t> accountingAnswers;
        std::vector<std::int32_t> softProofAnswers;
    };
    const Row rows[] = {
        { "soft proof OK", false, 0, true, 0, End::Ok, {}, { 0 } },
        { "soft proof cancelled", false, 0, true, 0, End::Cancel, {}, { 1 } },
        { "soft proof closed on request", false, 0, true, 0, End::Signal, {}, { 2 } },
        { "presenter fails before ready", false, 0, true, 1, End::None, {}, { 3 } },
        // Any failure on the window's thread ends the window with the failure result, never the
        // process.
        { "data model fails before ready", false, 0, true, 2, End::None, {}, { 3 } },
        { "something else thrown before ready", false, 0, true, 3, End::None, {}, { 3 } },
        { "accounting fails with a data-model error", true, -2, false, 0, End::None, { 1 }, {} },
        { "accounting confirmed, soft proof OK", true, 0, true, 0, End::Ok, { 0 }, { 0 } },
        { "accounting cancelled", true, 1, true, 0, End::None, { 1 }, { 1 } },
        { "accounting alone confirmed", true, 0, false, 0, End::None, { 0 }, {} },
        { "accounting fails before any dialog", true, -1, false, 0, End::None, { 1 }, {} },
    };
    ui_test::DataModelPrinter printer(L"QW4000");
    vexa::IUserConfig* user = printer.Config()->GetUserConfig();
    ASSERT_NE(user, nullptr);
    user->SetAccountingWindowFlag(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearLines();
        m_warnings = 0;
        m_win = std::make_unique<FakeWindows>();
        m_win->accountingResult = row.accountingResult;
        m_win->softProofFails = row.softProofFails;
        auto* gateway = NewGateway();
        Document document(L"job1");
        Callback accounting;
        Callback softProof;
        if (row.accounting)
            gateway->OpenSoftProofUI(morvui_mode::Accounting, &document, printer.Config(), L"Plotter", &accounting);
        if (row.accounting && row.accountingResult == 0) {
            EXPECT_EQ(accounting.Answers(), std::vector<std::int32_t> { 0 }); // at once, before the soft proof
        }
        if (row.softProof) {
            gateway->OpenSoftProofUI(row.accounting ? morvui_mode::SoftProofWithAccounting : morvui_mode::SoftProof,
                &document, printer.Config(), L"Plotter", &softProof);
            // The window opens at the current page: earlier page events are dropped.
            gateway->SetCurrentPage(3);
            for (std::uint32_t page : { 1u, 2u, 3u })
                gateway->PageEvent(page);
        }
        FakeSoftProof* window = row.softProof && !row.softProofFails && row.accountingResult == 0
            ? m_win->Window()
            : nullptr;
        if (window) {
            EXPECT_EQ(m_win->m_firstPage, 3u);
            if (row.end == End::Ok)
                window->Finish(0);
            if (row.end == End::Cancel)
                window->Finish(1);
            if (row.end == End::Signal)
                gateway->Signal();
        }
        if (!row.softProofAnswers.empty()) {
            EXPECT_EQ(softProof.Answers(row.softProofAnswers.size()), row.softProofAnswers);
        }
        EXPECT_EQ(accounting.Answers(row.accountingAnswers.size()), row.accountingAnswers);
        if (row.end == End::Signal) {
            EXPECT_EQ(m_warnings, 1);
            EXPECT_EQ(m_win->closeRequests, 1);
        }
        gateway->Release();
        // Nothing more after the job's end.
        EXPECT_EQ(softProof.Answers(0).size(), row.softProofAnswers.size());
        EXPECT_EQ(accounting.Answers(0).size(), row.accountingAnswers.size());
        if (row.accountingResult < 0) {
            EXPECT_EQ(Count(L"The accounting window failed, the job is aborted"), 1);
        }
        if (row.accountingResult == -2) {
            EXPECT_EQ(Count(L"accounting field list"), 1) << "the failure is logged";
        }
        if (row.softProofFails == 2) {
            EXPECT_EQ(Count(L"settings file of page 4 missing"), 1) << "the failure is logged";
        }
    }
}

// A close request that is already there when the job's thread starts (the processor cancelled
// the job at once): no window and no warning, and the caller, which waits for its windows to
// close, hears "closed on request" once.
TEST_F(JobTest, ACloseRequestBeforeTheThreadStartsIsAnsweredClosedOnRequest)
{
    for (const bool accounting : { false, true }) {
        SCOPED_TRACE(accounting ? "accounting" : "soft proof");
        CommunicationChannel channel;
        PagesManager pages;
        channel.closeRequestGate.Open();
        Callback callback;
        {
            MorvuiCommuncationManager manager(accounting ? &callback : nullptr, accounting ? nullptr : &callback,
                &channel, &pages, nullptr, nullptr, accounting ? morvui_mode::Accounting : morvui_mode::SoftProof,
                L"Plotter", Options());
            EXPECT_EQ(callback.Answers(), std::vector<std::int32_t> { 2 });
        }
        EXPECT_EQ(callback.Answers(0).size(), 1u);
        EXPECT_FALSE(m_win->Built());
        EXPECT_EQ(m_warnings, 0);
    }
}

TEST_F(JobTest, ThumbnailsReachOnlyAnOpenWindowAndDocumentCompleteRefreshes)
{
    auto* gateway = NewGateway();
    Document document(L"job3");
    Callback callback;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &callback);
    gateway->SetCurrentPage(2);
    gateway->PageEvent(1);
    gateway->ThumbnailReady(1); // before the window: dropped
    // The communication thread takes events when it comes round to them: page 2 goes out only
    // once thumbnail 1 has been taken, so a slow thread cannot find the window open for it.
    for (int i = 0; i < 2000 && gateway->GetChannel()->thumbnailsPending > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(gateway->GetChannel()->thumbnailsPending, 0);
    gateway->PageEvent(2);
    FakeSoftProof* window = m_win->Window();
    ASSERT_NE(window, nullptr);
    gateway->ThumbnailReady(2);
    gateway->PageEvent(3);
    gateway->DocumentComplete();
    for (int i = 0; i < 1000 && (window->Thumbnails().empty() || window->m_refreshes < 2); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(window->Thumbnails(), std::vector<std::uint32_t> { 2 });
    EXPECT_GE(window->m_refreshes, 2); // page 3 and the document's end
    window->Finish(0);
    EXPECT_EQ(callback.Answers(), std::vector<std::int32_t> { 0 });
    gateway->Release();
}

// Release with a window open: a window that closes when told lets the job report "no outcome"
// before Release returns, also when Release comes while it is still being built; one that never
// closes is left behind when the time is up, the job answered "no outcome" first.
TEST_F(JobTest, ReleaseWhileAWindowIsOpenReturnsWithinItsTimeOut)
{
    struct Case {
        const char* name;
        bool honours;
        std::chrono::milliseconds buildTime;
        std::chrono::milliseconds releaseTimeout;
    };
    for (const Case& c : { Case { "window closes", true, {}, std::chrono::milliseconds(300) },
             Case { "window stays", false, {}, std::chrono::milliseconds(300) },
             Case { "window still being built", true, std::chrono::milliseconds(300), std::chrono::seconds(10) } }) {
        SCOPED_TRACE(c.name);
        m_win = std::make_unique<FakeWindows>();
        m_win->honoursClose = c.honours;
        m_win->buildTime = c.buildTime;
        auto* gateway = NewGateway(c.releaseTimeout);
        Document document(L"job5");
        Callback callback;
        gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &callback);
        gateway->PageEvent(1);
        FakeSoftProof* window = nullptr;
        if (c.buildTime.count()) {
            ASSERT_TRUE(m_win->Building());
        } else {
            window = m_win->Window();
            ASSERT_NE(window, nullptr);
        }
        const auto start = std::chrono::steady_clock::now();
        gateway->Release();
        // Within the time-out: a close request lost while the window was built held Release
        // for the whole time-out and dropped the answer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::max(c.releaseTimeout * 8 / 10, std::chrono::milliseconds(3000)));
        EXPECT_GE(m_win->closeRequests, 1);
        // Release waits for the job's thread to give up on a window that stays (asked twice,
        // each given the time-out): the job is answered "no outcome" before Release returns,
        // and nothing after.
        const std::size_t answered = callback.Answers(0).size();
        EXPECT_EQ(callback.Answers(0), std::vector<std::int32_t> { 3 });
        if (!c.honours) {
            window->Finish(0); // the window left behind ends on its own, without calling back
            EXPECT_TRUE(MorvuiCommuncationManager::WaitForAbandonedThreads(std::chrono::seconds(10)));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(callback.Answers(0).size(), answered);
        }
    }
}

// A soft-proof request after the job's thread has ended hears that thread's result at once,
// on another thread.
TEST_F(JobTest, ALateSoftProofRequestHearsTheResultAtOnce)
{
    auto* gateway = NewGateway();
    Document document(L"job6");
    Callback first;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &first);
    gateway->PageEvent(1);
    ASSERT_NE(m_win->Window(), nullptr);
    m_win->Window()->Finish(1);
    EXPECT_EQ(first.Answers(), std::vector<std::int32_t> { 1 });
    for (int i = 0; i < 1000 && !gateway->GetCommunicationManager()->HasEnded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Callback late;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &late);
    EXPECT_EQ(late.Answers(), std::vector<std::int32_t> { 1 });
    EXPECT_EQ(late.Threads().count(std::this_thread::get_id()), 0u);
    gateway->Release();
    EXPECT_EQ(first.Answers().size(), 1u);
}

// A second soft-proof request of the same job takes over the window's answer: the first one is
// answered at once (aborted, no outcome) instead of waiting for ever.
TEST_F(JobTest, ALaterSoftProofRequestAnswersTheEarlierOneFirst)
{
    auto* gateway = NewGateway();
    Document document(L"job8");
    Callback first, second;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &first);
    gateway->PageEvent(1);
    ASSERT_NE(m_win->Window(), nullptr);
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &second);
    EXPECT_EQ(first.Answers(), std::vector<std::int32_t> { 3 });
    m_win->Window()->Finish(0);
    EXPECT_EQ(second.Answers(), std::vector<std::int32_t> { 0 });
    gateway->Release();
    EXPECT_EQ(first.Answers(0), std::vector<std::int32_t> { 3 }) << "answered once";
    EXPECT_EQ(Count(L"A later soft proof request takes over; the earlier one is aborted"), 1);
}

// A callback the job's thread is inside when Release gives up waiting ends before Release
// returns: no caller code runs after it.
TEST_F(JobTest, NoCallbackRunsAfterRelease)
{
    class SlowCallback final : public ICloseCallback {
    public:
        void OnClosed(std::int32_t) override
        {
            entered.Open();
            std::this_thread::sleep_for(std::chrono::milliseconds(1600));
            afterRelease = released.load();
        }
        Gate entered;
        std::atomic<bool> released { false };
        std::atomic<bool> afterRelease { false };
    };
    ui_test::DataModelPrinter printer(L"QW4000");
    printer.Config()->GetUserConfig()->SetAccountingWindowFlag(1);
    auto* gateway = NewGateway(std::chrono::milliseconds(300));
    Document document(L"job9");
    SlowCallback callback;
    // The accounting window is confirmed at once: the job's thread calls back and stays there.
    gateway->OpenSoftProofUI(morvui_mode::Accounting, &document, printer.Config(), L"Plotter", &callback);
    ASSERT_TRUE(callback.entered.WaitOpen(std::chrono::seconds(10)));
    gateway->Release();
    callback.released = true;
    EXPECT_FALSE(callback.afterRelease) << "the callback was still running when Release returned";
    EXPECT_TRUE(MorvuiCommuncationManager::WaitForAbandonedThreads(std::chrono::seconds(10)));
}

// A gateway released from inside its close callback: Release returns at once (it waited for
// the job's thread, the one it runs on, for three release time-outs), and the thread ends on
// its own.
TEST_F(JobTest, ReleaseFromInsideTheCloseCallbackReturnsAtOnce)
{
    class ReleasingCallback final : public ICloseCallback {
    public:
        void OnClosed(std::int32_t) override
        {
            // Not while the opener is still inside the gateway's call.
            opened.WaitOpen(std::chrono::seconds(10));
            const auto start = std::chrono::steady_clock::now();
            gateway->Release();
            took = std::chrono::steady_clock::now() - start;
            released.Open();
        }
        IMorvui* gateway { nullptr };
        Gate opened;
        Gate released;
        std::chrono::steady_clock::duration took {};
    };
    ui_test::DataModelPrinter printer(L"QW4000");
    printer.Config()->GetUserConfig()->SetAccountingWindowFlag(1);
    auto* gateway = NewGateway(std::chrono::milliseconds(1500));
    Document document(L"job10");
    ReleasingCallback callback;
    callback.gateway = gateway;
    // The accounting window is confirmed at once: the job's thread calls back.
    gateway->OpenSoftProofUI(morvui_mode::Accounting, &document, printer.Config(), L"Plotter", &callback);
    callback.opened.Open();
    ASSERT_TRUE(callback.released.WaitOpen(std::chrono::seconds(30)));
    EXPECT_LT(callback.took, std::chrono::milliseconds(1500)) << "Release waited for its own thread";
    EXPECT_TRUE(MorvuiCommuncationManager::WaitForAbandonedThreads(std::chrono::seconds(10)));
    EXPECT_EQ(Count(L"The job's windows did not close in time; their callbacks are dropped"), 0);
}

TEST_F(GatewayTest, PrintCancelledWarningTexts)
{
    ui_test::DataModelPrinter printer(L"QW4000");
    const PrintCancelledTexts texts = BuildPrintCancelledTexts(17, printer.Config());
    ResourceManager::Lease resources(17);
    EXPECT_EQ(texts.message, resources.Text(L"text.general.preview.printCancelled") + L"<BR/>"
            + resources.Text(L"text.general.preview.noDataWillBeSent"));
    EXPECT_EQ(texts.title, resources.Text(L"text.printerModel.QW4000") + L" - "
            + resources.Text(L"text.general.title.warning"));
    // Without a printer the model's text is empty: the title starts with the separator.
    const PrintCancelledTexts bare = BuildPrintCancelledTexts(17, nullptr);
    EXPECT_EQ(bare.title.rfind(L" - ", 0), 0u);
    EXPECT_EQ(bare.message, texts.message);
}

// Missing texts stay empty: the message keeps its one line break between the two texts, and a
// model without a text of its own gives a title that starts with the separator.
TEST_F(GatewayTest, PrintCancelledWarningTextsWithMissingKeys)
{
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::string>> texts;
        std::wstring title;
        std::wstring message;
    };
    const Row rows[] = {
        { "both texts",
            { { "text.general.preview.printCancelled", "Cancelled." },
                { "text.general.preview.noDataWillBeSent", "Nothing is sent." },
                { "text.general.title.warning", "Warning" } },
            L" - Warning", L"Cancelled.<BR/>Nothing is sent." },
        { "no second text", { { "text.general.preview.printCancelled", "Cancelled." } }, L" - ", L"Cancelled.<BR/>" },
        { "no first text", { { "text.general.preview.noDataWillBeSent", "Nothing is sent." } }, L" - ",
            L"<BR/>Nothing is sent." },
        { "no texts", {}, L" - ", L"<BR/>" },
    };
    ui_test::DataModelPrinter printer(L"QW4000");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResourceManager::DestroyInstance();
        ui_test::UiFolder folder(true);
        folder.WriteLanguage("EN_US", row.texts);
        const PrintCancelledTexts texts = BuildPrintCancelledTexts(17, printer.Config());
        EXPECT_EQ(texts.title, row.title);
        EXPECT_EQ(texts.message, row.message);
        ResourceManager::DestroyInstance();
    }
}

// A printer configuration of any model number; nothing else is asked of it.
class ModelOnlyConfig final : public vexa::IPrinterConfig {
public:
    explicit ModelOnlyConfig(int model) : m_model(model) { }
    int GetPrinterModel() override { return m_model; }
    vexa::IFeeder* GetFeeder(int) override { return nullptr; }

private:
    int m_model;
};

// Runs the warning on a thread of its own, as the job's communication thread does; `script`
// runs once inside its modal loop with the shown window.
void ShowWarningOnAThread(int language, vexa::IPrinterConfig* config, std::function<void(plat::HWND)> script)
{
    static std::function<void(plat::HWND)> s_script;
    s_script = std::move(script);
    std::thread worker([&] {
        plat::UINT_PTR timer
            = plat::SetTimer(nullptr, 0, 10, [](plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD) {
                  plat::KillTimer(nullptr, id);
                  auto run = std::move(s_script);
                  s_script = nullptr;
                  qelan::test::PumpModal();
                  if (run)
                      run(plat::GetForegroundWindow());
                  qelan::test::PumpModal();
              });
        plat::ui::AdvanceClock(10);
        ShowPrintCancelledWarning(language, config);
        plat::KillTimer(nullptr, timer);
        qelan::ReleaseGraphicalResources();
    });
    worker.join();
    EXPECT_FALSE(s_script) << "no warning was shown";
    s_script = nullptr;
}

// The warning waits for the user: it is shown with the model's title, the two texts, the OK text
// and no owner, in the colour scheme of the system's contrast setting, and returns once OK is
// clicked, which runs the driver's OK action.
TEST_F(GatewayTest, APrintCancelledWarningWaitsForTheUsersOk)
{
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    ui_test::DataModelPrinter printer(L"QW4000");
    const PrintCancelledTexts texts = BuildPrintCancelledTexts(17, printer.Config());
    std::wstring ok;
    {
        ResourceManager::Lease resources(17);
        ok = resources.Text(L"text.general.ok");
    }
    const plat::ui::ScreenConfig before = plat::ui::CurrentScreen();
    for (bool high : { false, true }) {
        SCOPED_TRACE(high ? "high contrast" : "normal contrast");
        plat::ui::ScreenConfig screen = before;
        screen.highContrast = high;
        plat::ui::ConfigureScreen(screen);
        ClearLines();
        bool shown = false;
        ShowWarningOnAThread(17, printer.Config(), [&](plat::HWND w) {
            ASSERT_NE(w, nullptr);
            shown = true;
            EXPECT_EQ(plat::GetWindow(w, plat::GW_OWNER), nullptr);
            const std::string tree = plat::ui::DumpTree(w);
            for (const std::wstring& text : { texts.title, ok })
                EXPECT_NE(tree.find(plat::ToUtf8(text)), std::string::npos) << plat::ToUtf8(text) << "\n" << tree;
            ResourceManager::Lease resources(17);
            for (const wchar_t* key :
                { L"text.general.preview.printCancelled", L"text.general.preview.noDataWillBeSent" })
                EXPECT_NE(tree.find(plat::ToUtf8(resources.Text(key))), std::string::npos) << plat::ToUtf8(key);
            ASSERT_TRUE(qelan::CGraphicalResourceManager::HasInstance());
            EXPECT_EQ(qelan::CGraphicalResourceManager::GetInstance()->GetColorMode(), high ? 2 : 1);
            EXPECT_EQ(Count(L"Executing event"), 0) << "nothing ran before the click";
            ASSERT_TRUE(uitestkit::ClickControl(w, plat::IDOK));
        });
        EXPECT_TRUE(shown);
        std::vector<std::wstring> okLines;
        for (const Line& line : Lines())
            if (line.source == L"OKAction")
                okLines.push_back(line.message);
        EXPECT_EQ(okLines, std::vector<std::wstring> { L"<MORVUI> Executing event" });
    }
    plat::ui::ConfigureScreen(before);
}

// An unknown printer model is the enumeration's error, passed on before anything is shown.
TEST_F(GatewayTest, APrintCancelledWarningForAnUnknownModelThrows)
{
    ModelOnlyConfig unknown(9999);
    try {
        ShowPrintCancelledWarning(17, &unknown);
        ADD_FAILURE() << "no error";
    } catch (const LtXmlLib20::CLtInvalidValueException& error) {
        EXPECT_STREQ(error.what(), "Unknown enumeration value for dm::CEnumerations::PRINTER_MODEL_ENUM [9999]");
    }
}

TEST_F(GatewayTest, MessageBoxes)
{
    struct Row {
        std::int32_t kind;
        std::uint32_t flags;
        int answer;
        plat::UINT type;
    };
    const Row rows[] = {
        { 1, plat::MB_OKCANCEL, plat::IDCANCEL, plat::MB_OKCANCEL | plat::MB_ICONERROR },
        { 2, 0, plat::IDOK, plat::MB_ICONINFORMATION },
        { 7, plat::MB_OKCANCEL, plat::IDOK, plat::MB_OKCANCEL | plat::MB_ICONINFORMATION },
    };
    auto* gateway = new CMorvui();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        plat::ui::ClearRecords();
        plat::ui::QueueMessageBoxAnswer(row.answer);
        EXPECT_EQ(gateway->ShowMessageBox(row.kind, L"Caption", L"Text", row.flags), row.answer);
        const auto boxes = plat::ui::ShownBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (boxes.empty())
            continue;
        EXPECT_EQ(boxes[0].caption, L"Caption");
        EXPECT_EQ(boxes[0].text, L"Text");
        EXPECT_EQ(boxes[0].type, row.type);
    }
    gateway->Release();
}

// A driver script for the windows a test opens, named by QEL_UI_SCRIPT while the object lives.
class UiScript {
public:
    UiScript(const fs::path& file, const std::string& lines)
    {
        std::ofstream(file) << lines;
        ::setenv("QEL_UI_SCRIPT", file.c_str(), 1);
    }
    ~UiScript() { ::unsetenv("QEL_UI_SCRIPT"); }
    UiScript(const UiScript&) = delete;
    UiScript& operator=(const UiScript&) = delete;
};

// Kind 0 is the library's own warning box, not a system box: it is shown with the caption and
// the text, the run's driver script starts in it, and it answers 1. Without a skin pack (none
// lies beside the test program) the box is not built and nothing is shown; with one it is a
// modal window that waits for its answer.
TEST_F(GatewayTest, TheLibrarysWarningBoxIsShownAndAnswersOne)
{
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    const fs::path tree = m_root.tmp() / "box.txt";
    auto* gateway = new CMorvui();
    {
        UiScript script(m_root.tmp() / "box.script", "dump " + tree.string() + "\nclickpart 1 50 50\n");
        EXPECT_EQ(gateway->ShowMessageBox(0, L"Caption", L"Text", 0), 1);
    }
    EXPECT_TRUE(plat::ui::ShownBoxes().empty());
    gateway->Release();
    std::ifstream in(tree);
    const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(shown.find("\"Caption\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("name=\"Text\""), std::string::npos) << shown;
}

// The library's soft-proof window hears of new pages on the job's communication thread: the
// presenter takes the call there and posts the change to the window's own thread, which shows it
// at once, without a timer of its own (the window system's clock stands still here).
TEST_F(GatewayTest, PagesAnnouncedOnTheCommunicationThreadReachTheOpenSoftProof)
{
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    ui_test::UiFolder folder(true);
    folder.WriteLanguage("EN_US",
        { { "text.general.preview", "Preview" }, { "text.general.softproof.page", "Page" },
            { "text.general.softproof.loading", "loading" }, { "text.general.softproof.complete", "complete" } });
    // The page's layout decision comes from the shipped library beside the UI library.
    fs::copy_file(fs::path(QEL_BIN_DIR) / "qelkpx2ab.so", folder.path() / "qelkpx2ab.so");
    ui_test::DataModelPrinter printer(L"QW7000");
    printer.Config()->GetUserConfig()->SetLanguage(17);
    vexa::IDocumentSettings* document = printer.NewDocument(m_root.tmp() / "job", 2);
    PagesManager pages;
    pages.AddPage(1);
    pages.SetStartPage(1);
    const fs::path ready = m_root.tmp() / "ready", done = m_root.tmp() / "done", tree = m_root.tmp() / "tree.txt";
    UiScript script(m_root.tmp() / "proof.script",
        "serve " + ready.string() + " " + done.string() + "\ndump " + tree.string() + "\nclickid 2\n");
    plat::ui::UseVirtualClock();
    WindowGates gates;
    std::atomic<ISoftProofWindow*> shown { nullptr };
    int result = -1;
    std::thread windowThread([&] {
        try {
            std::unique_ptr<ISoftProofWindow> window
                = LibraryJobWindows().MakeSoftProof(document, printer.Config(), gates, L"Plotter", &pages, false);
            shown = window.get();
            result = window->Run();
            shown = nullptr;
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    });
    // The script starts once the window is up, on its first tick.
    EXPECT_TRUE(gates.ready.WaitOpen(std::chrono::seconds(30)));
    for (int i = 0; i < 3000 && gates.ready.IsOpen() && !fs::exists(ready); ++i) {
        plat::ui::AdvanceClock(30);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(ready)) << "the window never served its script";
    if (ISoftProofWindow* window = shown.load()) {
        pages.AddPage(2);
        pages.SetDocumentComplete();
        window->RefreshPages();
        window->ThumbnailReady(1);
    }
    std::ofstream(done).put('\n');
    windowThread.join();
    plat::ui::UseRealClock();
    EXPECT_EQ(result, 1);
    std::ifstream in(tree);
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(dump.find("Page 1 / 2 (complete)"), std::string::npos) << dump;
}

TEST_F(GatewayTest, ADriverDialogThatCannotBeBuiltFails)
{
    auto* gateway = new CMorvui();
    EXPECT_EQ(gateway->OpenDriverUI(nullptr, nullptr, nullptr, 0), morvui_result::Failed);
    int failures = 0;
    for (const Line& line : Lines())
        failures += line.source == L"UIManager (deep trace driver mode)" && line.level == 1;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Count(L"Opening Driver UI"), 1);
    gateway->Release();
}

TEST(GatewayLibrary, ExportsOnlyItsTwoNames)
{
    const std::string library = std::string(QEL_BIN_DIR) + "/qelkpx2ui.so";
    std::istringstream names(plat::test::CaptureShell("nm -D --defined-only '" + library + "' | awk '{print $3}'"));
    std::set<std::string> exported;
    for (std::string name; std::getline(names, name);)
        if (!name.empty())
            exported.insert(name);
    EXPECT_EQ(exported, (std::set<std::string> { "GetClass", "GetColorFromResource" }));
}

// The library of bin/ loaded by path under `name`, and its gateway as the preferences entry
// takes it (the module handed back); both go with the object.
struct LoadedGateway {
    explicit LoadedGateway(const wchar_t* name)
        : module(plat::LoadLibraryExW((std::filesystem::path(QEL_BIN_DIR).wstring() + L"/" + name).c_str(),
              plat::LOAD_WITH_ALTERED_SEARCH_PATH))
    {
        auto getClass = module ? reinterpret_cast<MorvuiGetClassFunction>(plat::GetProcAddress(module, "GetClass")) : nullptr;
        gateway = getClass ? getClass() : nullptr;
        if (gateway)
            gateway->SetModule(module);
    }
    ~LoadedGateway()
    {
        if (gateway)
            gateway->Release();
        if (module)
            plat::FreeLibrary(module);
    }
    LoadedGateway(const LoadedGateway&) = delete;
    LoadedGateway& operator=(const LoadedGateway&) = delete;

    plat::HMODULE module;
    IMorvui* gateway { nullptr };
};

TEST(GatewayLibrary, LoadsAndGivesAGateway)
{
    plat::test::TempRoot root;
    LoadedGateway library(L"qelkpx2ui.dll");
    ASSERT_NE(library.module, nullptr);
    ASSERT_NE(library.gateway, nullptr);
    EXPECT_EQ(library.gateway->GetModule(), library.module);
}

// The library loaded into a program of another folder (this test program) finds its own
// resource pack beside itself: the dialog opens, and the script's Cancel ends it.
TEST(GatewayLibrary, OpensTheDriverDialogInAProgramOfAnotherFolder)
{
    ui_test::DataModelPrinter printer(L"QW7000");
    UiScript script(std::filesystem::temp_directory_path() / "cancel.script", "clickpart 21 94 51\n");
    LoadedGateway library(L"qelkpx2ui.so");
    ASSERT_NE(library.gateway, nullptr);
    EXPECT_EQ(
        library.gateway->OpenDriverUI(printer.NewSettings(), printer.Config(), nullptr, 0), morvui_result::Cancelled);
}

} // namespace
