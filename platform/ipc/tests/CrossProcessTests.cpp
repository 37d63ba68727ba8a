// Real processes meeting through named objects, windows and mappings of one platform root.
#include "PeerSupport.h"

#include "plat/FileMapping.h"
#include "plat/Sync.h"
#include "plat/Text.h"
#include "plat/Window.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace plat;
using plat::test::FinishPeer;
using plat::test::RunPeer;
using plat::test::StartPeer;

namespace {

constexpr DWORD kError(LONG e) { return static_cast<DWORD>(e); }

// The document processor's side: class, hidden window, then the ready semaphore.
struct Processor {
    explicit Processor(const std::wstring& id)
    {
        WNDCLASSW wc {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"DocProcClass";
        registered = RegisterClassW(&wc) != 0;
        window = CreateWindowExW(0, L"DocProcClass", (L"DocumentProcessor" + id).c_str(), WS_OVERLAPPEDWINDOW,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(window, SW_HIDE);
        // Kept open while the window lives: a semaphore whose last handle closes is gone,
        // and a rendering side that opens it later would find a new one, not released.
        ready.reset(CreateSemaphoreW(0, 1, (L"Global\\DocProcessor" + id).c_str()));
        existed = GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS);
        released = ready && ReleaseSemaphore(ready.get(), 1, nullptr);
    }
    ~Processor()
    {
        if (window)
            DestroyWindow(window);
        if (registered)
            UnregisterClassW(L"DocProcClass", nullptr);
    }

    bool registered { false };
    HWND window { nullptr };
    UniqueHandle ready;
    bool existed { false };
    bool released { false };
};

} // namespace

TEST(IpcCrossProcess, RenderingSidePostsAWholeJobInOrder)
{
    struct Row {
        bool renderFirst;
        bool longRoot; // socket paths beyond what sockaddr_un holds
    } rows[] = { { false, false }, { true, false }, { false, true } };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "renderFirst " << r.renderFirst << " longRoot " << r.longRoot);
        test::TempRoot root;
        if (r.longRoot) {
            auto deep = root.path() / std::string(120, 'r');
            std::filesystem::create_directories(deep);
            std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
            ::setenv("QEL_PLATFORM_ROOT", deep.c_str(), 1);
        }
        const std::wstring id = L"{6F1C2A7E-0C1D-4C55-9E1B-3A2B1C0D9E8F}";
        const unsigned pages = 40; // more than a socket queues before its reader reads
        PROCESS_INFORMATION peer {};
        if (r.renderFirst) {
            peer = StartPeer({ L"render", id, std::to_wstring(pages), L"20000" });
            // Give it time to create the semaphore and start waiting.
            for (int i = 0; i < 400; ++i) {
                UniqueHandle probe(OpenSemaphoreW(SYNCHRONIZE, FALSE_, (L"Global\\DocProcessor" + id).c_str()));
                if (probe)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        Processor processor(id);
        ASSERT_NE(processor.window, nullptr);
        ASSERT_TRUE(processor.released);
        EXPECT_EQ(processor.existed, r.renderFirst);
        if (!r.renderFirst)
            peer = StartPeer({ L"render", id, std::to_wstring(pages), L"20000" });

        std::vector<MSG> got;
        MSG m;
        while (GetMessageTimeout(&m, processor.window, 0, 0, 20000) == 1) {
            got.push_back(m);
            if (m.message == WM_USER + 3)
                break;
        }
        EXPECT_EQ(FinishPeer(peer), 0);
        ASSERT_EQ(got.size(), pages + 2);
        EXPECT_EQ(got.front().message, WM_USER + 1);
        for (unsigned i = 1; i <= pages; ++i) {
            EXPECT_EQ(got[i].message, WM_USER + 2);
            EXPECT_EQ(got[i].lParam, static_cast<LPARAM>(i));
        }
        EXPECT_EQ(got.back().message, WM_USER + 3);
        EXPECT_EQ(got.back().lParam, 16);
        for (const auto& g : got) {
            EXPECT_EQ(g.hwnd, processor.window);
            EXPECT_EQ(g.wParam, 7u);
        }
    }
}

TEST(IpcCrossProcess, WaitersTimeOutWhenNobodyAnswers)
{
    test::TempRoot root;
    // The print semaphore exists but nobody releases it; the event does not exist at all.
    UniqueHandle print(CreateSemaphoreW(0, 1, L"Global\\DocProcessorPrint{X}"));
    EXPECT_EQ(RunPeer({ L"wait-semaphore", L"Global\\DocProcessorPrint{X}", L"300" }), 1);
    EXPECT_EQ(RunPeer({ L"wait-event", L"Local\\KPX_MediaCatalogRetrieval_Event", L"300" }), 10);
    // The rendering side gives up when no processor says it is ready.
    EXPECT_EQ(RunPeer({ L"render", L"{none}", L"1", L"300" }), 11);
}

TEST(IpcCrossProcess, PosterGivesUpOnAReaderThatNeverReads)
{
    test::TempRoot root;
    Processor processor(L"{S}");
    ASSERT_NE(processor.window, nullptr);
    // Nobody reads while the peer posts: its posts fail once the socket stays full.
    EXPECT_EQ(RunPeer({ L"render", L"{S}", L"100", L"20000" }), 14);
    // What did arrive is whole and in order, with nothing lost in between.
    MSG m;
    ASSERT_EQ(GetMessageTimeout(&m, processor.window, 0, 0, 1000), 1);
    EXPECT_EQ(m.message, WM_USER + 1);
    LPARAM page = 0;
    while (GetMessageTimeout(&m, processor.window, 0, 0, 50) == 1) {
        EXPECT_EQ(m.message, WM_USER + 2);
        EXPECT_EQ(m.lParam, ++page);
    }
    EXPECT_GT(page, 0);
    EXPECT_LT(page, 100);
}

TEST(IpcCrossProcess, EventAndMappingAcrossProcesses)
{
    test::TempRoot root;
    UniqueHandle event(CreateEventW(FALSE_, FALSE_, L"Local\\KPX_Connection_interruption"));
    auto waiter = StartPeer({ L"wait-event", L"Local\\KPX_Connection_interruption", L"20000" });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(SetEvent(event.get()));
    EXPECT_EQ(FinishPeer(waiter), 0);

    UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 4096, L"Local\\{UNIQUE-ID}"));
    ASSERT_TRUE(mapping);
    UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 4096));
    ASSERT_TRUE(view);
    std::wstring text = L"OutputName=C:/plots/out.plt"
                        L"FileMappingHandle="
        + std::to_wstring(reinterpret_cast<std::uintptr_t>(mapping.get())) + L"\nSTARTDOC\n";
    ASSERT_TRUE(CopyToUtf16Field(text, static_cast<char16_t*>(view.get()), 2048));
    EXPECT_EQ(RunPeer({ L"mapping-read", L"Local\\{UNIQUE-ID}", text }), 0);
}

TEST(IpcCrossProcess, CrashedPeerLeavesNoWaiterBlocked)
{
    test::TempRoot root;
    // A mutex whose owner process dies (by a crash or killed) is handed on as abandoned.
    for (bool kill : { false, true }) {
        UniqueHandle ready(CreateEventW(FALSE_, FALSE_, L"Local\\ready"));
        UniqueHandle crash(CreateEventW(TRUE_, FALSE_, L"Local\\crash"));
        auto peer = StartPeer({ L"hold-mutex", L"Global\\held", L"Local\\ready", L"Local\\crash" });
        ASSERT_EQ(WaitForSingleObject(ready.get(), 20000), WAIT_OBJECT_0);
        UniqueHandle m(OpenMutexW(SYNCHRONIZE, FALSE_, L"Global\\held"));
        ASSERT_TRUE(m);
        EXPECT_EQ(WaitForSingleObject(m.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
        if (kill) {
            ASSERT_TRUE(TerminateProcess(peer.hProcess, 1));
        } else {
            ASSERT_TRUE(SetEvent(crash.get()));
        }
        EXPECT_EQ(WaitForSingleObject(m.get(), 20000), WAIT_ABANDONED);
        EXPECT_TRUE(ReleaseMutex(m.get()));
        EXPECT_EQ(FinishPeer(peer), kill ? 1 : 128 + 6);
    }
}

TEST(IpcCrossProcess, ObjectsOfDeadProcessesDoNotMisleadALaterRun)
{
    test::TempRoot root;
    // A processor released its semaphore and crashed; nobody else held it. A later rendering
    // side must not find it "ready".
    EXPECT_EQ(RunPeer({ L"release-and-crash", L"Global\\DocProcessor{C}" }), 128 + 6);
    UniqueHandle later(CreateSemaphoreW(0, 1, L"Global\\DocProcessor{C}"));
    ASSERT_TRUE(later);
    EXPECT_EQ(GetLastError(), kError(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(later.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // While another process holds it, the object and its count live on, as on Windows.
    UniqueHandle held(CreateSemaphoreW(0, 1, L"Global\\DocProcessor{H}"));
    EXPECT_EQ(RunPeer({ L"release-and-crash", L"Global\\DocProcessor{H}" }), 128 + 6);
    EXPECT_EQ(WaitForSingleObject(held.get(), 0), WAIT_OBJECT_0);

    // The window of a crashed process can no longer be found nor posted to.
    UniqueHandle ready(CreateEventW(FALSE_, FALSE_, L"Local\\window-ready"));
    UniqueHandle go(CreateEventW(FALSE_, FALSE_, L"Local\\window-go"));
    auto peer = StartPeer({ L"window-and-crash", L"PeerWindow", L"Local\\window-ready", L"Local\\window-go" });
    ASSERT_EQ(WaitForSingleObject(ready.get(), 20000), WAIT_OBJECT_0);
    HWND w = FindWindowW(L"PeerClass", L"PeerWindow");
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(IsWindow(w));
    ASSERT_TRUE(SetEvent(go.get()));
    EXPECT_EQ(FinishPeer(peer), 128 + 6);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(FindWindowW(L"PeerClass", nullptr), nullptr);
    // Its files were cleared away by the search.
    for (const auto& e : std::filesystem::directory_iterator(root.path() / "ipc" / "windows")) {
        EXPECT_EQ(e.path().filename().string()[0], '.') << e.path();
    }
}

TEST(IpcCrossProcess, LeftoversOfDeadProcessesAreSwept)
{
    test::TempRoot root;
    // Each process clears what dead ones left when it first uses a named object.
    for (const wchar_t* name : { L"Global\\DocProcessor{1}", L"Global\\DocProcessor{2}", L"Global\\DocProcessor{3}" })
        ASSERT_EQ(RunPeer({ L"release-and-crash", name }), 128 + 6);
    std::size_t objects = 0;
    for (const auto& e : std::filesystem::directory_iterator(root.path() / "ipc" / "objects"))
        objects += e.path().filename().string().size() == 32;
    EXPECT_EQ(objects, 1u) << "only the last crashed run's semaphore is left";
}

TEST(IpcCrossProcess, ObjectsOfAnotherRootAreInvisible)
{
    test::TempRoot root;
    Processor processor(L"{R}");
    ASSERT_NE(processor.window, nullptr);
    // Same root: both visible to the peer.
    EXPECT_EQ(RunPeer({ L"probe", L"Global\\DocProcessor{R}", L"DocProcClass", L"DocumentProcessor{R}" }), 10);
    {
        test::TempRoot other;
        EXPECT_EQ(RunPeer({ L"probe", L"Global\\DocProcessor{R}", L"DocProcClass", L"DocumentProcessor{R}" }), 0);
    }
}
