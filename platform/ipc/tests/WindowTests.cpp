// Message windows within one process, and the receiving side's checks of what arrives on
// a window's socket (other processes: CrossProcessTests).
#include "plat/Sync.h"
#include "plat/Thread.h"
#include "plat/Text.h"
#include "plat/Window.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace plat;

namespace {

// Gives the signed error constants the type GetLastError returns, so that the comparisons do not
// mix signed and unsigned values.
constexpr DWORD kError(LONG e) { return static_cast<DWORD>(e); }

// Filled by Proc and emptied in SetUp, so a test sees only the messages of its own windows.
std::vector<UINT> g_procCalls;
// The start value is neither TRUE nor FALSE, which keeps "never asked" apart from "refused".
BOOL g_innerDestroy = -1;

// Window procedure of the test class. It records the message before acting on it, so a nested
// WM_DESTROY would show up as a second entry in g_procCalls.
LRESULT Proc(HWND window, UINT message, WPARAM, LPARAM)
{
    g_procCalls.push_back(message);
    if (message == WM_DESTROY)
        g_innerDestroy = DestroyWindow(window); // destroying again from within: refused
    // A value unlike the usual 0 or 1, so the dispatch test can tell that the result really came
    // from here.
    return 0x55;
}

class IpcWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_procCalls.clear();
        WNDCLASSW wc {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = L"DocProcClass";
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    // The order matters: a class that still has windows cannot be unregistered, so the windows go
    // first. The queue belongs to the thread, which the next test shares, so leftover messages are
    // taken out as well.
    void TearDown() override
    {
        // Tests may have destroyed some of these themselves, and windows of ended threads are gone
        // too, hence the check.
        for (HWND w : m_windows)
            if (IsWindow(w))
                DestroyWindow(w);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassW(L"DocProcClass", nullptr);
    }
    // Returns null on failure and leaves the last error for the test to read. Successful windows
    // are noted for TearDown, so a test that stops at a failed assertion leaves none behind.
    HWND Create(const wchar_t* title, const wchar_t* cls = L"DocProcClass")
    {
        HWND w = CreateWindowExW(0, cls, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        if (w)
            m_windows.push_back(w);
        return w;
    }

    // Holds the folder in which the window sockets live. It is destroyed after TearDown has run,
    // so the windows are closed while their folder still exists.
    test::TempRoot m_root;
    std::vector<HWND> m_windows;
};

// The datagram a poster sends (the wire format of the window sockets).
struct Wire {
    // Four 32-bit fields and two 64-bit ones make 32 bytes without padding, so the struct can be
    // sent as it lies in memory. Magic and version start with values the receiver accepts; a test
    // spoils one field at a time.
    std::uint32_t magic { 0x47534D51 };
    std::uint32_t version { 1 };
    std::uint32_t hwnd { 0 };
    std::uint32_t message { 0 };
    std::uint64_t wParam { 0 };
    std::int64_t lParam { 0 };
};

// Returns a datagram socket tied to the given path, or -1 if connecting fails; the caller closes
// it. Access to the path is checked at connect, so later sends need no address and still work
// after the sender's user has changed.
int ConnectTo(const std::filesystem::path& socket)
{
    int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // Copying one byte less than the array holds leaves the last zero of the cleared struct as the
    // terminator.
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// The name is the window's handle value in decimal: value 66 gives ipc/windows/66.sock under the
// root.
std::filesystem::path SocketOf(const std::filesystem::path& root, HWND w)
{
    return root / "ipc" / "windows" / (std::to_string(HwndToValue(w)) + ".sock");
}

} // namespace

TEST_F(IpcWindows, ClassesAndWindowsLifeCycle)
{
    WNDCLASSW wc {};
    wc.lpszClassName = L"docprocclass";
    // Class names are compared without regard to case, so this collides with the DocProcClass that
    // SetUp registered.
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), kError(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(Create(L"x", L"NoSuchClass"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_CANNOT_FIND_WND_CLASS));

    HWND w = Create(L"DocumentProcessor{1}");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_FALSE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(UnregisterClassW(L"DocProcClass", nullptr));
    EXPECT_EQ(GetLastError(), kError(ERROR_CLASS_HAS_WINDOWS));

    // Left unread on purpose: the peek after the destruction must not find it.
    ASSERT_TRUE(PostMessageW(w, WM_USER + 2, 1, 1));
    ASSERT_TRUE(DestroyWindow(w));
    // A single entry shows two things: destroying did not deliver the posted message to the
    // procedure, and the nested DestroyWindow did not send WM_DESTROY again.
    EXPECT_EQ(g_procCalls, std::vector<UINT> { WM_DESTROY });
    EXPECT_EQ(g_innerDestroy, FALSE_);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageW(w, WM_USER + 2, 1, 2));
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_WINDOW_HANDLE));
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "the destroyed window's message was dropped";
    EXPECT_FALSE(std::filesystem::exists(SocketOf(m_root.path(), w)));

    // Succeeds now that the class has no windows left. TearDown tries once more and ignores the
    // result.
    EXPECT_TRUE(UnregisterClassW(L"DocProcClass", nullptr));
    EXPECT_FALSE(UnregisterClassW(L"DocProcClass", nullptr));
    EXPECT_EQ(GetLastError(), kError(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(IpcWindows, FindByClassAndTitle)
{
    WNDCLASSW other {};
    other.lpszClassName = L"OtherClass";
    ASSERT_NE(RegisterClassW(&other), 0);
    // The order of creation decides the expected rows: b is newer than a within the class, and c
    // is the newest holder of title {A}.
    HWND a = Create(L"DocumentProcessor{A}");
    HWND b = Create(L"DocumentProcessor{B}");
    HWND c = Create(L"DocumentProcessor{A}", L"OtherClass");
    ASSERT_TRUE(a && b && c);
    struct Row {
        const wchar_t* cls;
        const wchar_t* title;
        HWND expected;
    } rows[] = {
        { L"DocProcClass", L"DocumentProcessor{A}", a },
        { L"docprocclass", L"documentprocessor{b}", b },
        { L"OtherClass", L"DocumentProcessor{A}", c },
        { L"DocProcClass", nullptr, b }, // the most recent
        { nullptr, L"DocumentProcessor{A}", c },
        { L"DocProcClass", L"DocumentProcessor{C}", nullptr },
        { L"NoClass", nullptr, nullptr },
    };
    for (const auto& r : rows)
        EXPECT_EQ(FindWindowW(r.cls, r.title), r.expected) << (r.title ? ToUtf8(r.title) : "null");
    // With the newest match gone, the same search must fall back to the older window.
    DestroyWindow(c);
    EXPECT_EQ(FindWindowW(nullptr, L"DocumentProcessor{A}"), a);
    DestroyWindow(a);
    DestroyWindow(b);
    UnregisterClassW(L"OtherClass", nullptr);
}

TEST_F(IpcWindows, MessagesComeInOrderFilteredAndQuitLast)
{
    HWND w = Create(L"DocumentProcessor{Q}");
    ASSERT_NE(w, nullptr);
    // The number in lParam, 1 to 30, lets the reading loop below prove that none was lost or
    // moved.
    for (UINT i = 0; i < 30; ++i)
        ASSERT_TRUE(PostMessageW(w, WM_USER + 2, 7, static_cast<LPARAM>(i + 1)));
    ASSERT_TRUE(PostMessageW(w, WM_TIMER, 1, 0));
    ASSERT_TRUE(PostMessageW(nullptr, WM_APP, 9, 9)); // the thread's own
    // The quit is pending during all the reads below, yet they return 1 as long as a matching
    // posted message is left. Only then does GetMessageW return 0.
    PostQuitMessage(3);

    MSG m;
    ASSERT_EQ(GetMessageW(&m, w, WM_TIMER, WM_TIMER), 1); // filtered ahead of the others
    EXPECT_EQ(m.message, WM_TIMER);
    ASSERT_EQ(GetMessageW(&m, nullptr, WM_APP, WM_APP), 1);
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 9u);
    for (LPARAM page = 1; page <= 30; ++page) {
        ASSERT_EQ(GetMessageW(&m, w, 0, 0), 1);
        EXPECT_EQ(m.hwnd, w);
        EXPECT_EQ(m.message, WM_USER + 2);
        EXPECT_EQ(m.wParam, 7u);
        EXPECT_EQ(m.lParam, page);
    }
    ASSERT_EQ(GetMessageW(&m, w, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // The quit is handed out once; after it the queue is empty and the read runs into its time
    // limit.
    EXPECT_EQ(GetMessageTimeout(&m, w, 0, 0, 100), -1);
    EXPECT_EQ(GetLastError(), kError(ERROR_TIMEOUT));
}

TEST_F(IpcWindows, DispatchCallsTheWindowProcedure)
{
    HWND w = Create(L"t");
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 0));
    MSG m;
    // Looks without taking, so the next peek finds the same message and the third finds nothing.
    ASSERT_TRUE(PeekMessageW(&m, w, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&m, w, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&m, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageW(&m), 0x55);
    EXPECT_EQ(g_procCalls, std::vector<UINT> { WM_USER + 1 });
    EXPECT_EQ(DefWindowProcW(w, WM_USER, 0, 0), 0);
}

TEST_F(IpcWindows, PostFromAnotherThreadWakesTheReader)
{
    HWND w = Create(L"wake");
    std::thread t([w] {
        // The delay makes it likely that the reader is already blocked when the post comes, so
        // that the post has to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(w, WM_USER + 3, 7, 16);
    });
    MSG m;
    EXPECT_EQ(GetMessageTimeout(&m, w, 0, 0, 10000), 1);
    EXPECT_EQ(m.lParam, 16);
    t.join();
}

namespace {

// Ends without destroying its window, which leaves the removal to the end of the thread. The
// handle is stored first, so the creator can read it once the wait on the thread has returned.
DWORD CreateWindowAndEnd(void* out)
{
    HWND w = CreateWindowExW(0, L"DocProcClass", L"ThreadWindow", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    *static_cast<HWND*>(out) = w;
    // Other threads may neither read nor destroy it, and it goes with its thread.
    return w ? 0 : 1;
}

// Owns a window and waits up to 10 s for one message, whose lParam becomes the exit code. A post
// of 77 thus comes back as 77, while a timeout or error gives 0.
DWORD HoldWindow(void* out)
{
    auto* w = static_cast<HWND*>(out);
    *w = CreateWindowExW(0, L"DocProcClass", L"Held", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    return GetMessageTimeout(&m, *w, 0, 0, 10000) == 1 ? static_cast<DWORD>(m.lParam) : 0;
}

} // namespace

TEST_F(IpcWindows, WindowsBelongToTheirThread)
{
    HWND created = nullptr;
    UniqueHandle holder(CreateThread(HoldWindow, &created, 0, nullptr));
    HWND held = nullptr;
    // The window is looked up by title because the other thread may be writing its handle at this
    // moment. 2000 rounds of 5 ms give it about 10 s to appear.
    for (int i = 0; i < 2000 && !held; ++i) {
        held = FindWindowW(L"DocProcClass", L"Held");
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(held, nullptr);
    MSG m;
    // The error tells a refused read from an empty queue, which would have reported ERROR_TIMEOUT.
    EXPECT_EQ(GetMessageTimeout(&m, held, 0, 0, 10), -1);
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(DestroyWindow(held));
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    // Unlike reading and destroying, posting is open to other threads; it also lets the holder
    // finish.
    ASSERT_TRUE(PostMessageW(held, WM_USER, 0, 77));
    ASSERT_EQ(WaitForSingleObject(holder.get(), 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(holder.get(), &code);
    EXPECT_EQ(code, 77u);

    HWND ended = nullptr;
    UniqueHandle t(CreateThread(CreateWindowAndEnd, &ended, 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(t.get(), 10000), WAIT_OBJECT_0);
    ASSERT_NE(ended, nullptr);
    EXPECT_FALSE(IsWindow(ended));
    EXPECT_EQ(FindWindowW(nullptr, L"ThreadWindow"), nullptr);
    // Works only if the windows of both ended threads no longer count against the class.
    EXPECT_TRUE(UnregisterClassW(L"DocProcClass", nullptr));
    WNDCLASSW wc {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"DocProcClass";
    ASSERT_NE(RegisterClassW(&wc), 0);
}

// Everything is sent before anything is read, so the order of what arrives shows which datagrams
// were dropped. The spoiled ones carry lParam 1 or are too short to be whole: were one let
// through, a further message would stand where lParam 2 is expected.
TEST_F(IpcWindows, MalformedDatagramsAreDroppedUnread)
{
    HWND w = Create(L"DocumentProcessor{D}");
    ASSERT_NE(w, nullptr);
    int s = ConnectTo(SocketOf(m_root.path(), w));
    ASSERT_GE(s, 0);
    Wire good;
    good.hwnd = HwndToValue(w);
    good.message = WM_USER + 2;
    good.wParam = 7;
    good.lParam = 1;

    Wire badMagic = good;
    badMagic.magic = 0;
    Wire badVersion = good;
    badVersion.version = 2;
    Wire otherWindow = good;
    // A well-formed message for another handle value, sent to this window's socket.
    otherWindow.hwnd += 2;
    // The start is a valid message, so only the length of 33 bytes instead of 32 is wrong.
    char longer[sizeof(Wire) + 1] {};
    std::memcpy(longer, &good, sizeof good);
    struct {
        const void* data;
        std::size_t size;
    } sends[] = {
        { &good, sizeof good - 1 }, { longer, sizeof longer }, { &badMagic, sizeof good },
        { &badVersion, sizeof good }, { &otherWindow, sizeof good }, { "", 0 },
    };
    // A full count from send only says that the socket took the datagram; the receiver judges it
    // later, when reading.
    for (const auto& d : sends)
        ASSERT_EQ(::send(s, d.data, d.size, 0), static_cast<ssize_t>(d.size));

    // A descriptor passed along is closed, not kept.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The buffer must be aligned like a cmsghdr, since the header is written straight into it.
    // CMSG_SPACE includes the trailing padding, CMSG_LEN below does not.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    iovec iov { &good, sizeof good };
    msghdr mh {};
    mh.msg_iov = &iov;
    mh.msg_iovlen = 1;
    mh.msg_control = control;
    mh.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&mh);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &pipeFds[1], sizeof(int));
    // The datagram carries its own reference to the write end, so once ours is closed the
    // receiver's is the last one.
    ASSERT_EQ(::sendmsg(s, &mh, 0), static_cast<ssize_t>(sizeof good));
    ::close(pipeFds[1]);

    good.lParam = 2;
    ASSERT_EQ(::send(s, &good, sizeof good, 0), static_cast<ssize_t>(sizeof good));
    ::close(s);

    MSG m;
    ASSERT_EQ(GetMessageTimeout(&m, w, 0, 0, 5000), 1);
    EXPECT_EQ(m.lParam, 1); // the one with the descriptor: the message itself is fine
    ASSERT_EQ(GetMessageTimeout(&m, w, 0, 0, 5000), 1);
    EXPECT_EQ(m.lParam, 2);
    EXPECT_EQ(GetMessageTimeout(&m, w, 0, 0, 50), -1);
    // The passed write end was closed by the receiver: the pipe reads end-of-file.
    char byte;
    // A read returns 0 only when no write end is open any more; with one still held it would
    // block.
    EXPECT_EQ(::read(pipeFds[0], &byte, 1), 0);
    ::close(pipeFds[0]);
}

TEST_F(IpcWindows, MessagesOfAnotherUserAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to send as another user";
    HWND w = Create(L"DocumentProcessor{U}");
    ASSERT_NE(w, nullptr);
    // The foreign message goes first, so if it were accepted it would be the first one read.
    for (bool otherUser : { true, false }) {
        // The child leaves through _exit on each path, so it never runs the fixture's clean-up,
        // which would remove the parent's folder and windows. The codes 2, 3 and 4 tell which step
        // failed.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Connected as ourselves (the folder is private), then sent as someone else.
            int s = ConnectTo(SocketOf(m_root.path(), w));
            if (s < 0)
                ::_exit(2);
            if (otherUser && ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(3);
            Wire wire;
            wire.hwnd = HwndToValue(w);
            wire.message = WM_USER + 1;
            wire.wParam = otherUser ? 666 : 7;
            ::_exit(::send(s, &wire, sizeof wire, 0) == static_cast<ssize_t>(sizeof wire) ? 0 : 4);
        }
        int status = 0;
        // Waiting for each child keeps the two sends in order and has both datagrams queued before
        // the first read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    MSG m;
    ASSERT_EQ(GetMessageTimeout(&m, w, 0, 0, 5000), 1);
    // The value 7 coming first means that the 666 was dropped; the last read shows that it does
    // not follow later either.
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(GetMessageTimeout(&m, w, 0, 0, 50), -1);
}
