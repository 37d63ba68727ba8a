// Messages between UI threads: mutual sends, closing from a third thread, a target that goes
// away while a send waits, posts from another thread. Every wait is bounded.
#include "WinTestSupport.h"

#include "plat/test/Background.h"

#include <atomic>
#include <future>
#include <thread>

#include <unistd.h>

using namespace plat;
using namespace plat::wintest;

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// A UI thread: creates a window, reports it, pumps until the window is gone.
class UiThread {
public:
    explicit UiThread(const wchar_t* title)
    {
        std::promise<HWND> made;
        auto future = made.get_future();
        m_thread = std::thread([this, title, &made] {
            HWND h = CreateWindowExW(0, L"Recorder", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            made.set_value(h);
            MSG m;
            while (IsWindow(h) && !m_stop) {
                if (GetMessageTimeout(&m, nullptr, 0, 0, 50) > 0)
                    DispatchMessageW(&m);
            }
        });
        if (future.wait_for(kPatience) == std::future_status::ready)
            m_window = future.get();
    }
    ~UiThread()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    HWND Window() const { return m_window; }

private:
    std::atomic<bool> m_stop { false };
    HWND m_window { nullptr };
    std::thread m_thread;
};

class WinThreads : public UiTest {};

TEST_F(WinThreads, TwoThreadsSendingToEachOtherNeverDeadlock)
{
    UiThread a(L"A"), b(L"B");
    ASSERT_NE(a.Window(), nullptr);
    ASSERT_NE(b.Window(), nullptr);
    // A asks B, B asks A back while A waits for its answer: A serves B's send meanwhile.
    Recorder::Get().On(WM_APP, [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
        if (w == 0)
            return 1;
        HWND other = h == a.Window() ? b.Window() : a.Window();
        return 1 + SendMessageW(other, WM_APP, w - 1, 0);
    });
    auto result = std::async(std::launch::async, [&] { return SendMessageW(a.Window(), WM_APP, 6, 0); });
    ASSERT_EQ(result.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(result.get(), 7);
    // Every step ran on the thread of the window it was sent to.
    EXPECT_EQ(Recorder::Get().Of(a.Window(), WM_APP).size(), 4u);
    EXPECT_EQ(Recorder::Get().Of(b.Window(), WM_APP).size(), 3u);
}

// A window names the thread that made it by the id that thread has for itself, so code can ask
// whether it runs on a window's own thread.
TEST_F(WinThreads, AWindowsThreadIdIsItsMakersOwn)
{
    HWND mine = CreateWindowExW(0, L"Recorder", L"mine", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(mine, nullptr), static_cast<DWORD>(::gettid()));
    DWORD otherId = 0;
    HWND theirs = nullptr;
    std::thread other([&] {
        otherId = static_cast<DWORD>(::gettid());
        theirs = CreateWindowExW(0, L"Recorder", L"theirs", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(GetWindowThreadProcessId(theirs, nullptr), otherId);
        EXPECT_NE(GetWindowThreadProcessId(mine, nullptr), otherId);
    });
    other.join();
    EXPECT_FALSE(IsWindow(theirs)) << "gone with its thread";
    EXPECT_EQ(GetWindowThreadProcessId(theirs, nullptr), 0u);
    DestroyWindow(mine);
}

TEST_F(WinThreads, CloseFromAThirdThreadAndDestroyedTargetsAnswerZero)
{
    UiThread a(L"A");
    HWND w = a.Window();
    ASSERT_NE(w, nullptr);
    std::thread::id served;
    Recorder::Get().On(WM_CLOSE, [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        served = std::this_thread::get_id();
        DestroyWindow(h);
        return 5;
    });
    auto closing = std::async(std::launch::async, [&] { return SendMessageW(w, WM_CLOSE, 0, 0); });
    ASSERT_EQ(closing.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(closing.get(), 5);
    EXPECT_NE(served, std::this_thread::get_id());
    EXPECT_FALSE(IsWindow(w));
    auto again = std::async(std::launch::async, [&] { return SendMessageW(w, WM_CLOSE, 0, 0); });
    ASSERT_EQ(again.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(again.get(), 0);
}

TEST_F(WinThreads, SendWaitingWhenTheTargetGoesAwayAnswersZero)
{
    std::promise<void> busy;
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    UiThread a(L"A");
    HWND w = a.Window();
    ASSERT_NE(w, nullptr);
    Recorder::Get().On(WM_APP, [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        busy.set_value();
        releaseFuture.wait_for(kPatience);
        DestroyWindow(h); // the queued send below finds no window
        return 1;
    });
    Recorder::Get().On(WM_APP + 1, [&](HWND, WPARAM, LPARAM) -> LRESULT { return 99; });
    PostMessageW(w, WM_APP, 0, 0);
    ASSERT_EQ(busy.get_future().wait_for(kPatience), std::future_status::ready);
    auto pending = std::async(std::launch::async, [&] { return SendMessageW(w, WM_APP + 1, 0, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
    ASSERT_EQ(pending.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(pending.get(), 0);
    EXPECT_TRUE(Recorder::Get().Of(w, WM_APP + 1).empty());
}

TEST_F(WinThreads, AThreadThatEndsDestroysItsWindowsWithTheirMessages)
{
    std::atomic<int> destroyed { 0 };
    Recorder::Get().On(WM_DESTROY, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        ++destroyed;
        return 0;
    });
    HWND w = nullptr;
    {
        UiThread a(L"A"); // ends with its window still there
        w = a.Window();
        ASSERT_NE(w, nullptr);
    }
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(SendMessageW(w, WM_APP, 0, 0), 0);
}

TEST_F(WinThreads, PostsFromAnotherThreadKeepTheirOrder)
{
    UiThread a(L"A");
    HWND w = a.Window();
    ASSERT_NE(w, nullptr);
    std::promise<void> all;
    Recorder::Get().On(WM_APP, [&](HWND, WPARAM v, LPARAM) -> LRESULT {
        if (v == 499)
            all.set_value();
        return 0;
    });
    std::thread poster([&] {
        for (int i = 0; i < 500; ++i)
            PostMessageW(w, WM_APP, static_cast<WPARAM>(i), 0);
    });
    poster.join();
    ASSERT_EQ(all.get_future().wait_for(kPatience), std::future_status::ready);
    auto seen = Recorder::Get().Of(w, WM_APP);
    ASSERT_EQ(seen.size(), 500u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].wParam, i);
}

TEST_F(WinThreads, SendTimeoutGivesUpOnABusyThread)
{
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    std::promise<void> busy;
    UiThread a(L"A");
    HWND w = a.Window();
    ASSERT_NE(w, nullptr);
    Recorder::Get().On(WM_APP, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        busy.set_value();
        releaseFuture.wait_for(kPatience);
        return 0;
    });
    PostMessageW(w, WM_APP, 0, 0);
    ASSERT_EQ(busy.get_future().wait_for(kPatience), std::future_status::ready);
    DWORD_PTR result = 123;
    EXPECT_EQ(SendMessageTimeoutW(w, WM_APP + 2, 0, 0, SMTO_NORMAL, 30, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    release.set_value();
}

// The modal loop entered with an empty queue waits: for its timer, for input another thread
// injects and for a send from there; it ends when the OK button's EndDialog runs, and only then.
std::atomic<int> g_ticks { 0 };

INT_PTR WaitingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_TIMER) {
        KillTimer(dialog, wParam);
        ++g_ticks;
        return TRUE_;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 7 : 0);
        return TRUE_;
    }
    return FALSE_;
}

TEST_F(WinThreads, ModalLoopWaitsForTimerAndInputAndEndsOnlyByEndDialog)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 150;
    t.cy = 60;
    t.title = L"Waiting";
    t.Add(L"Edit", L"", 10, WS_TABSTOP | WS_BORDER, 5, 5, 60, 12);
    t.Add(L"Button", L"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 40, 50, 14);
    HWND owner = TopLevel(L"Owner", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 400, 300 });
    g_ticks = 0;
    HWND dialog = CreateDialogFromTemplate(nullptr, t, owner, WaitingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    SetTimer(dialog, 1, 500, nullptr);
    ShowWindow(dialog, SW_SHOW);
    ui::PumpUntilIdle(); // the loop starts with nothing to do

    std::atomic<bool> returned { false }, personDone { false };
    std::thread person([&] {
        auto idleWhileRunning = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return !returned;
        };
        bool allSteps = false;
        [&] {
            ASSERT_TRUE(idleWhileRunning()) << "ended on an empty queue";
            ui::AdvanceClock(500);
            ASSERT_TRUE(plat::test::WaitFor([] { return g_ticks == 1; }, kPatience));
            ASSERT_TRUE(idleWhileRunning()) << "ended after the timer";
            ui::TypeText(L"12,5");
            wchar_t text[16] {};
            ASSERT_TRUE(plat::test::WaitFor(
                [&] {
                    SendMessageTimeoutW(GetDlgItem(dialog, 10), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text),
                                        SMTO_NORMAL, 1000, nullptr);
                    return std::wstring(text) == L"12,5";
                },
                kPatience));
            ASSERT_TRUE(idleWhileRunning()) << "ended after the input";
            EXPECT_FALSE(IsWindowEnabled(owner));
            ui::ClickControl(dialog, IDOK);
            allSteps = true;
        }();
        // A failed step leaves the loop waiting: end it, so that the test fails instead of hanging.
        if (!allSteps)
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        personDone = true;
    });
    INT_PTR result = RunModalLoop(dialog, owner);
    returned = true;
    // A loop that ended early leaves the person's sends to this thread: serve them until done.
    for (MSG m; !personDone;)
        if (GetMessageTimeout(&m, nullptr, 0, 0, 20) > 0)
            DispatchMessageW(&m);
    person.join();
    EXPECT_EQ(result, 7);
    EXPECT_EQ(g_ticks, 1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(dialog);
}

} // namespace
