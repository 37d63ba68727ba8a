// The stand-in user-interface library as the document processor drives it: windows that close
// when the script says, callbacks from the library's threads, and its trace.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "plat/Loader.h"
#include "plat/test/TempRoot.h"
#include "uigateway/IMorvui.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Records every OnClosed, from whatever thread.
class RecordingCallback final : public ICloseCallback {
public:
    void OnClosed(std::int32_t abort) override
    {
        {
            // Answers come from the gateway's threads while the test thread sits in Await, so the
            // list is touched only under this lock.
            std::lock_guard lock(m_mutex);
            m_answers.push_back(abort);
        }
        m_changed.notify_all();
    }

    // The answers once there are `count` of them, or what came within the time.
    std::vector<std::int32_t> Await(std::size_t count, std::chrono::milliseconds time = 5000ms)
    {
        std::unique_lock lock(m_mutex);
        // Running out of time is no error here: the caller gets the shorter list and its
        // comparison shows what is missing. With a time of 0ms the condition is checked without
        // waiting, which makes Await a plain snapshot.
        m_changed.wait_for(lock, time, [&] { return m_answers.size() >= count; });
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::int32_t> m_answers;
};

// Gives each test its own temporary folder for script and trace and a loaded library. A test must
// call Release on its gateway before it ends, because TearDown unloads the library whose code the
// gateway and its threads run.
class MorvuiStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library = plat::LoadLibraryExW((std::filesystem::path(QEL_TEST_BIN_DIR).wstring() + L"/uigateway/qelkpx2ui.dll").c_str(),
            plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(m_library, nullptr);
        m_getClass = reinterpret_cast<MorvuiGetClassFunction>(plat::GetProcAddress(m_library, "GetClass"));
        ASSERT_NE(m_getClass, nullptr);
    }

    void TearDown() override
    {
        ::unsetenv("QEL_STANDIN_SCRIPT");
        // TearDown also runs after a failed assertion in SetUp, when there may be no library to
        // free.
        if (m_library)
            plat::FreeLibrary(m_library);
    }

    // A gateway reading the script.
    IMorvui* Gateway(const std::string& script)
    {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the gateway reads it. A second call in one test overwrites the
        // first script.
        std::ofstream(m_root.path() / "script") << "trace = " << (m_root.path() / "trace").string() << "\n" << script;
        ::setenv("QEL_STANDIN_SCRIPT", (m_root.path() / "script").c_str(), 1);
        // The gateway reads its script while it is constructed, so the environment variable has to
        // be set before this call.
        IMorvui* gateway = m_getClass();
        gateway->SetModule(m_library);
        return gateway;
    }

    std::string Trace() const
    {
        std::ifstream in(m_root.path() / "trace");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    plat::test::TempRoot m_root;
    plat::HMODULE m_library { nullptr };
    MorvuiGetClassFunction m_getClass { nullptr };
};

TEST_F(MorvuiStandin, WindowsCloseAsScripted)
{
    struct Row {
        const char* name;
        const char* script;
        std::int32_t mode;
        std::vector<std::uint32_t> pages; // PageEvent calls
        bool complete;                    // DocumentComplete
        bool signal;                      // Signal
        // Expected OnClosed values: 0 for submit, 1 for abort, empty when the window must stay
        // open.
        std::vector<std::int32_t> answers;
    };
    // In "not before page 2" the document is complete, yet after_page outranks the document's end:
    // the last page is 1, 1 >= 2 fails, and the window stays open. In "never, until asked" Signal
    // closes the window with 0, since only a scripted abort gives 1.
    const Row rows[] = {
        { "soft proof at the document's end", "", 1, { 1, 2 }, true, false, { 0 } },
        { "soft proof open without the end", "", 1, { 1, 2 }, false, false, {} },
        { "abort after page 2", "ui.softproof = abort\nui.softproof.after_page = 2\n", 2, { 1, 2 }, false, false, { 1 } },
        { "not before page 2", "ui.softproof.after_page = 2\n", 1, { 1 }, true, false, {} },
        { "never, until asked", "ui.softproof = never\n", 1, { 1 }, true, true, { 0 } },
        { "never", "ui.softproof = never\n", 1, { 1 }, true, false, {} },
        { "accounting at once", "", 0, {}, false, false, { 0 } },
        { "accounting aborts", "ui.accounting = abort\n", 0, {}, false, false, { 1 } },
    };
    for (const Row& row : rows) {
        RecordingCallback callback;
        IMorvui* gateway = Gateway(row.script);
        gateway->OpenSoftProofUI(row.mode, nullptr, nullptr, L"Printer", &callback);
        for (const std::uint32_t page : row.pages)
            gateway->PageEvent(page);
        if (row.complete)
            gateway->DocumentComplete();
        if (row.signal)
            gateway->Signal();
        // That nothing arrives can only be shown by waiting a while; 300 ms covers several of the
        // window thread's 100 ms polls.
        const auto wait = row.answers.empty() ? 300ms : 5000ms;
        // At least one answer is awaited even if none is expected. A count of 0 would be met at
        // once, and a wrong callback arriving a little later would go unnoticed.
        EXPECT_EQ(callback.Await(std::max<std::size_t>(row.answers.size(), 1), wait), row.answers) << row.name;
        // Release ends a window still open without calling back.
        gateway->Release();
        // Release has joined the gateway's threads, so no wait is needed. Asking for one more than
        // expected reveals a surplus answer.
        EXPECT_EQ(callback.Await(row.answers.size() + 1, 0ms), row.answers) << row.name;
    }
}

TEST_F(MorvuiStandin, ALaterRequestHearsTheClosedWindowsAnswer)
{
    RecordingCallback first;
    RecordingCallback second;
    IMorvui* gateway = Gateway("ui.softproof = abort\n");
    gateway->OpenSoftProofUI(1, nullptr, nullptr, L"Printer", &first);
    gateway->DocumentComplete();
    // Waiting here fixes the order: the window is marked closed before it calls back. Without the
    // wait the second request could find it still open and take over its callback, leaving the
    // first without an answer.
    EXPECT_EQ(first.Await(1), std::vector<std::int32_t> { 1 });
    gateway->OpenSoftProofUI(1, nullptr, nullptr, L"Printer", &second);
    EXPECT_EQ(second.Await(1), std::vector<std::int32_t> { 1 });
    gateway->Release();
    // The late answer went to the second callback alone.
    EXPECT_EQ(first.Await(2, 0ms).size(), 1u);
}

TEST_F(MorvuiStandin, EventsBeforeOpeningAreIgnoredAndThumbnailsNeedTheUniqueId)
{
    RecordingCallback callback;
    IMorvui* gateway = Gateway("ui.softproof = never\n");
    gateway->ThumbnailReady(1);
    gateway->OpenSoftProofUI(1, nullptr, nullptr, L"Printer", &callback);
    // Null document settings left the unique ID empty, so this thumbnail is refused before a path
    // is built.
    gateway->ThumbnailReady(1);
    EXPECT_EQ(gateway->OpenDriverUI(nullptr, nullptr, L"Caption", 0), 0);
    EXPECT_EQ(gateway->ShowMessageBox(0, L"Title", L"Text", 0), 1);
    gateway->Signal();
    EXPECT_EQ(callback.Await(1), std::vector<std::int32_t> { 0 });
    gateway->Release();
    // Read after Release, so the trace holds its last line; the gateway has deleted itself by
    // then.
    const std::string trace = Trace();
    EXPECT_NE(trace.find("ui ThumbnailReady 1 ignored\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ui ThumbnailReady 1 Cannot add thumbnail, invalid UUID supplied\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ui OpenSoftProofUI mode=1 printer=Printer uid=\n"), std::string::npos) << trace;
    // The two lines are adjacent because Release joins the window's thread before it writes its
    // own trace line.
    EXPECT_NE(trace.find("ui OnClosed softproof 0\nui Release\n"), std::string::npos) << trace;
}

} // namespace
