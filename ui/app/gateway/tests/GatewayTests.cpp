// The gateway: its session, the job state the processor's calls build, the windows it cannot
// make yet, its message boxes, and the exports of the built library.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "settings/IPrinterConfig.h"
#include "../../tests/DataModelFixture.h"
#include "gateway/CMorvui.h"
#include "plat/Loader.h"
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
    std::vector<std::int32_t> Answers()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return !m_answers.empty(); });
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

TEST_F(GatewayTest, EventsBeforeTheJobAreIgnoredAndAnEarlyCurrentPageKeepsNoUniqueId)
{
    auto* gateway = new CMorvui();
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
    EXPECT_FALSE(gateway->GetPagesManager()->GetDocumentId());
    gateway->PageEvent(3);
    gateway->ThumbnailReady(3);
    EXPECT_EQ(Count(L"Cannot add thumbnail, invalid UUID supplied"), 1);
    EXPECT_EQ(gateway->GetChannel()->thumbnailsPending, 0);
    EXPECT_EQ(gateway->GetChannel()->pagesPending, 1);
    gateway->Release();
}

TEST_F(GatewayTest, PagesThumbnailsAndTheQueues)
{
    auto* gateway = new CMorvui();
    Document document(L"job7");
    Callback callback;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Plotter", &callback);
    for (std::uint32_t page : { 1u, 2u, 3u })
        gateway->PageEvent(page);
    gateway->ThumbnailReady(2);

    const std::vector<ProofPage> pages = gateway->GetPagesManager()->GetPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(fs::path(pages[1].GetThumbnailPath()), m_root.tmp() / "job7_2_thumb_gl.qelkpx2");
    EXPECT_TRUE(pages[0].GetThumbnailPath().empty());
    EXPECT_EQ(Count(L"Registering thumbnail for: " + pages[1].GetThumbnailPath()), 1);

    // A page never announced: the caller hears it, and nothing is queued.
    EXPECT_THROW(gateway->ThumbnailReady(9), MorvuiException);
    EXPECT_EQ(Count(L"Requested page does not exist!"), 1);

    CommunicationChannel& channel = *gateway->GetChannel();
    EXPECT_EQ(channel.pagesPending, 3);
    EXPECT_EQ(channel.thumbnailsPending, 1);
    EXPECT_EQ(channel.TakePage(), 1u);
    EXPECT_EQ(channel.TakePage(), 2u);
    EXPECT_EQ(channel.TakeThumbnail(), 2u);
    EXPECT_FALSE(channel.TakeThumbnail());
    EXPECT_EQ(channel.pagesPending, 1);

    EXPECT_FALSE(channel.documentCompleteGate.IsOpen());
    gateway->DocumentComplete();
    EXPECT_TRUE(channel.documentCompleteGate.IsOpen());
    EXPECT_TRUE(gateway->GetPagesManager()->IsDocumentComplete());
    EXPECT_FALSE(channel.closeRequestGate.IsOpen());
    gateway->Signal();
    EXPECT_TRUE(channel.closeRequestGate.IsOpen());
    gateway->Release();
}

// The job's windows are not made by this library yet: each request opens its gate and is
// answered once, on another thread: "submit" for an accounting request that needs neither the
// accounting nor the password dialog, "abort" whenever a window would be needed, so that no job
// is submitted unseen or left waiting.
TEST_F(GatewayTest, WindowRequestsAreAnsweredWithoutAWindow)
{
    ui_test::DataModelPrinter printer(L"QW4000");
    vexa::IUserConfig* user = printer.Config()->GetUserConfig();
    ASSERT_NE(user, nullptr);
    const std::wstring accountingLine = L"The accounting window cannot be made, the job is aborted";
    const std::wstring softProofLine = L"The soft proof window cannot be made, the job is aborted";
    struct Row {
        const char* name;
        std::int32_t mode;
        bool withConfig;
        std::uint8_t accountingFlag;
        int destination;
        const wchar_t* digest;
        std::int32_t answer;
        std::wstring line;
    };
    const Row rows[] = {
        { "accounting, nothing to show", morvui_mode::Accounting, true, 0, 0, L"", 0,
            L"Neither the accounting nor the password window is needed" },
        { "accounting dialog asked for", morvui_mode::Accounting, true, 1, 0, L"", 1, accountingLine },
        { "password print without password", morvui_mode::Accounting, true, 0, 3, L"", 1, accountingLine },
        { "password print with a password", morvui_mode::Accounting, true, 0, 3, L"ab12", 0,
            L"Neither the accounting nor the password window is needed" },
        { "accounting without configuration", morvui_mode::Accounting, false, 0, 0, L"", 0,
            L"Neither the accounting nor the password window is needed" },
        { "soft proof", morvui_mode::SoftProof, true, 0, 0, L"", 1, softProofLine },
        { "soft proof with accounting", morvui_mode::SoftProofWithAccounting, true, 0, 0, L"", 1, softProofLine },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        user->SetAccountingWindowFlag(row.accountingFlag);
        user->SetDestination(row.destination);
        user->SetPasswordDigest(row.digest);
        ClearLines();
        auto* gateway = new CMorvui();
        Document document(L"job1");
        Callback callback;
        gateway->OpenSoftProofUI(
            row.mode, &document, row.withConfig ? printer.Config() : nullptr, L"Plotter", &callback);
        EXPECT_EQ(callback.Answers(), std::vector<std::int32_t> { row.answer });
        EXPECT_EQ(callback.Threads().count(std::this_thread::get_id()), 0u);
        const bool accounting = row.mode == morvui_mode::Accounting;
        EXPECT_EQ(gateway->GetChannel()->accountingRequestGate.IsOpen(), accounting);
        EXPECT_EQ(gateway->GetChannel()->softProofRequestGate.IsOpen(), !accounting);
        EXPECT_EQ(Count(row.line), 1);
        gateway->Release();
        EXPECT_EQ(callback.Answers().size(), 1u);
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
    // Kind 0 is the library's own warning box, not a system box; it answers 1 whatever happens.
    plat::ui::ClearRecords();
    EXPECT_EQ(gateway->ShowMessageBox(0, L"Caption", L"Text", 0), 1);
    EXPECT_TRUE(plat::ui::ShownBoxes().empty());
    gateway->Release();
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

TEST(GatewayLibrary, LoadsAndGivesAGateway)
{
    plat::test::TempRoot root;
    plat::HMODULE module = plat::LoadLibraryExW(
        (std::wstring(L"" QEL_BIN_DIR) + L"/qelkpx2ui.dll").c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    auto getClass = reinterpret_cast<MorvuiGetClassFunction>(plat::GetProcAddress(module, "GetClass"));
    ASSERT_NE(getClass, nullptr);
    IMorvui* gateway = getClass();
    ASSERT_NE(gateway, nullptr);
    gateway->SetModule(module);
    EXPECT_EQ(gateway->GetModule(), module);
    gateway->Release();
    plat::FreeLibrary(module);
}

} // namespace
