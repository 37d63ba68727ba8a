// Hidden message windows over Unix datagram sockets.
//
// A window is two files in <root>/ipc/windows/: <hwnd>.win, a fixed record (class, title,
// owner) that the owning process keeps flocked while the window lives, and <hwnd>.sock,
// the datagram socket that receives its messages. FindWindowW reads the records; a record
// whose flock is free belongs to a process that died and is removed. PostMessageW sends
// one 32-byte datagram; the receiver takes the sender's credentials from the kernel
// (SO_PASSCRED) and drops anything not sent by its own user. Datagrams keep their bounds
// and their order. Posts within the process go straight to the owning thread's queue.
#include "Deadline.h"
#include "HandleTable.h"
#include "IpcDirs.h"

#include "plat/ProcessWide.h"
#include "plat/Errors.h"
#include "plat/Text.h"
#include "plat/Window.h"
#include "plat/WindowExtension.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace plat::detail {

namespace {

constexpr std::uint32_t kWireMagic = 0x47534D51; // "QMSG"
constexpr std::uint32_t kWireVersion = 1;

// Sent and received as raw bytes in host order, since both ends run on one machine. The widths are
// fixed so that processes of different word size agree: 4 x 4 + 8 + 8 = 32 bytes with no padding.
struct WireMessage {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t hwnd;
    std::uint32_t message;
    std::uint64_t wParam;
    std::int64_t lParam;
};
static_assert(sizeof(WireMessage) == 32);

constexpr std::uint32_t kRecordMagic = 0x4E445751; // "QWDN"
constexpr std::uint32_t kRecordVersion = 1;
// The limits count UTF-16 units without the ending zero. They set the size of every record, 24 +
// 257 x 2 + 1025 x 2 = 2588 bytes, and ReadRecord refuses a file of any other size, so changing
// one hides the windows of processes built with the old value.
constexpr std::size_t kMaxClassUnits = 256;
constexpr std::size_t kMaxTitleUnits = 1024;

struct WindowRecord {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t hwnd;
    std::int32_t pid;
    std::uint32_t uid;
    std::uint32_t reserved;
    char16_t className[kMaxClassUnits + 1];
    char16_t title[kMaxTitleUnits + 1];
};

// Findable windows take the even numbers from here up and purely local ones the odd numbers, so
// the two kinds can't collide. Each number fits 31 bits and so the 32-bit hwnd fields of the
// record and the datagram.
constexpr std::uint32_t kFirstHwnd = 0x10000;
constexpr std::uint32_t kLastHwnd = 0x7FFFFFFE;
// How long a post to another process keeps trying while the receiver's socket is full.
constexpr auto kPostPatience = std::chrono::seconds(5);

// Shared by the owning thread's ThreadHome and by each of its windows. A poster that copied a
// window pointer can therefore still lock and wake the queue after the thread has ended. The
// queue's mutex guards the messages and the quit state; `reachable` is under the system lock
// instead.
struct ThreadQueue {
    std::mutex mutex;
    std::deque<MSG> messages;
    // Quitting is a flag and not a queued message, so that matching messages already posted are
    // handed out before WM_QUIT.
    bool quit { false };
    int quitCode { 0 };
    int wakeFd { -1 };
    // Its windows other processes reach (a socket each), under the system lock: the only ones a
    // wait drains and polls, so that one with thousands of local windows looks at none of them.
    std::vector<std::uint32_t> reachable;

    ~ThreadQueue()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    // The eventfd stays readable until it is read, so a wake sent before the owner reaches poll is
    // not lost. The result may be ignored: the write would block only when the counter is nearly
    // at its maximum, and then the descriptor is readable already.
    void Wake() const
    {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }
};

// A purely local window keeps both descriptors at -1 and both paths empty, and the cleanup code
// relies on that. The procedure and `destroying` are read and changed under the system lock.
struct LocalWindow {
    std::uint32_t value { 0 };
    // An index and not a pointer, because the class vector may move its elements when it grows.
    std::size_t classIndex { 0 };
    WNDPROC proc { nullptr };
    std::shared_ptr<ThreadQueue> queue;
    int socketFd { -1 };
    int recordFd { -1 };
    std::filesystem::path socketPath;
    std::filesystem::path recordPath;
    bool destroying { false }; // its WM_DESTROY is being handled
};

struct WindowClass {
    std::wstring name;
    WNDPROC proc { nullptr };
    // Live windows of the class. While it is above zero the class can't be unregistered and its
    // slot can't be reused, which keeps every stored classIndex valid.
    std::size_t windows { 0 };
    bool registered { false };
    WNDCLASSW info {}; // as registered; names point nowhere
};

// While set, it takes over creating, destroying, showing and default handling of windows; the
// functions concerned load it anew on each call.
std::atomic<WindowExtension*> g_extension { nullptr };
thread_local ThreadHook* t_hook = nullptr;

// Process-wide tables under one mutex. Where locks nest, this one comes first, then the folder
// lock or a queue's mutex. Taking it while holding a queue's mutex could deadlock with
// ForgetWindowLocked.
struct WindowSystem {
    std::mutex mutex;
    std::vector<WindowClass> classes; // index + 0xC000 is the atom; slots are reused
    std::map<std::uint32_t, std::shared_ptr<LocalWindow>> windows;
};

WindowSystem& TheSystem()
{
    // A static pointer has no destructor to run, so nothing here tears the tables down at process
    // exit while other threads or a ThreadHome may still use them.
    static auto* system = plat::Kept(new WindowSystem);
    return *system;
}

std::uint32_t NowMs()
{
    using namespace std::chrono;
    // Keeps the low 32 bits, so the value wraps to 0 after 4294967296 ms, about 49.7 days. Compare
    // two times by unsigned subtraction, not by which is larger.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Also undoes a creation that failed halfway, so each part is skipped if it was never set. The
// names go before the descriptors: closing the record first would free its flock while the file
// could still be found, and a reader would take the window for a dead one.
void CloseWindowFiles(LocalWindow& w)
{
    if (!w.socketPath.empty())
        ::unlink(w.socketPath.c_str());
    if (!w.recordPath.empty())
        ::unlink(w.recordPath.c_str());
    if (w.socketFd >= 0)
        ::close(w.socketFd);
    if (w.recordFd >= 0)
        ::close(w.recordFd); // drops the flock last: the record is gone by then
    w.socketFd = w.recordFd = -1;
}

// Removes a window from the tables and its files; the caller holds the system lock.
void ForgetWindowLocked(WindowSystem& sys, std::uint32_t value)
{
    // An unknown number is simply ignored. DestroyWindow depends on this, as the WM_DESTROY
    // handler may already have removed the window.
    auto it = sys.windows.find(value);
    if (it == sys.windows.end())
        return;
    // Holds the window across the erase; the map may have had the last reference, and the steps
    // below still need its fields.
    auto w = it->second;
    sys.windows.erase(it);
    if (w->classIndex < sys.classes.size() && sys.classes[w->classIndex].windows > 0)
        --sys.classes[w->classIndex].windows;
    // Must come before CloseWindowFiles, which resets socketFd to -1 and with it the sign that the
    // window was listed.
    if (w->socketFd >= 0)
        std::erase(w->queue->reachable, value);
    CloseWindowFiles(*w);
    // Messages still queued for the window go too, so that the thread's loop is not handed one for
    // a window that no longer exists.
    std::lock_guard lock(w->queue->mutex);
    std::erase_if(w->queue->messages, [&](const MSG& m) { return HwndToValue(m.hwnd) == value; });
}

// The calling thread's queue; its windows go when the thread ends.
class ThreadHome {
public:
    // Runs when the thread ends and does nothing if the thread never asked for a queue. The
    // windows vanish without a WM_DESTROY.
    ~ThreadHome()
    {
        if (!m_queue)
            return;
        auto& sys = TheSystem();
        std::lock_guard lock(sys.mutex);
        // The numbers are collected first because ForgetWindowLocked erases from the map that the
        // loop walks.
        std::vector<std::uint32_t> mine;
        for (const auto& [value, w] : sys.windows)
            if (w->queue == m_queue)
                mine.push_back(value);
        for (auto value : mine)
            ForgetWindowLocked(sys, value);
    }
    const std::shared_ptr<ThreadQueue>& Queue()
    {
        if (!m_queue) {
            // Stored in m_queue only once the eventfd exists, so a failed attempt leaves nothing
            // half made and the next call tries again.
            auto q = std::make_shared<ThreadQueue>();
            q->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            // The exported functions that ask for the queue are noexcept and catch this; most of
            // them report it as ERROR_NOT_ENOUGH_MEMORY.
            if (q->wakeFd < 0)
                throw std::bad_alloc();
            m_queue = std::move(q);
        }
        return m_queue;
    }

private:
    std::shared_ptr<ThreadQueue> m_queue;
};

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    thread_local ThreadHome home;
    return home.Queue();
}

// Calls `use` with the socket address of `name` in `dir`; a path too long for sun_path is
// reached through /proc/self/fd of the opened folder.
template <class Use>
int WithAddress(const std::filesystem::path& dir, const std::string& name, Use use)
{
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::string full = (dir / name).string();
    int dirFd = -1;
    // The path must fit with its ending zero. On Linux sun_path has 108 bytes, so 107 characters
    // still fit and 108 take the detour through the descriptor.
    if (full.size() >= sizeof(addr.sun_path)) {
        dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return -1;
        full = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
        if (full.size() >= sizeof(addr.sun_path)) {
            ::close(dirFd);
            errno = ENAMETOOLONG;
            return -1;
        }
    }
    std::memcpy(addr.sun_path, full.c_str(), full.size() + 1);
    int r = use(reinterpret_cast<const sockaddr*>(&addr), static_cast<socklen_t>(sizeof addr));
    // Callers turn errno into their error code, and close could overwrite it. The folder
    // descriptor has to stay open until `use` returns, because the /proc path goes through it.
    int saved = errno;
    if (dirFd >= 0)
        ::close(dirFd);
    errno = saved;
    return r;
}

// Plain decimal, so window 0x10000 has 65536.sock and 65536.win; FindWindowW parses the record
// name back into the number.
std::string SocketName(std::uint32_t value) { return std::to_string(value) + ".sock"; }
std::string RecordName(std::uint32_t value) { return std::to_string(value) + ".win"; }

// Checks only that the handle can be a window number: null and anything above 32 bits fail and
// leave `value` untouched. Whether such a window exists is for the caller to look up.
bool ValueOf(HWND window, std::uint32_t& value)
{
    auto raw = reinterpret_cast<std::uintptr_t>(window);
    if (raw == 0 || raw > 0xFFFFFFFFu)
        return false;
    value = static_cast<std::uint32_t>(raw);
    return true;
}

// Reads a record file; true with `alive` telling whether its window still lives.
bool ReadRecord(int dirFd, const std::string& name, WindowRecord& record, bool& alive)
{
    int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size must match exactly, so a short file or one of another layout is refused before its
    // bytes are used. Type and owner are taken from the open descriptor, so they describe the very
    // file that is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && st.st_size == static_cast<off_t>(sizeof record)
        && ::pread(fd, &record, sizeof record, 0) == static_cast<ssize_t>(sizeof record)
        && record.magic == kRecordMagic && record.version == kRecordVersion;
    // Flocks belong to the open file, not to the process, so this fresh descriptor also meets the
    // lock of a window in our own process. If the shared lock is granted instead, closing the
    // descriptor gives it back.
    if (ok) {
        // The texts come from a file and may lack an ending zero; FindWindowW reads them as
        // zero-terminated strings.
        record.className[kMaxClassUnits] = 0;
        record.title[kMaxTitleUnits] = 0;
        // The owner holds an exclusive flock while the window lives.
        alive = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    }
    ::close(fd);
    return ok;
}

// Removes the files of a window whose owner died; under the folder lock, checked again.
void RemoveStale(const std::filesystem::path& dir, std::uint32_t value)
{
    LONG error = 0;
    // AddWindow holds the same lock from choosing a number until the record has its name, so the
    // number can't go to a new window between the check and the unlinks. On any failure the files
    // just stay for a later search to find.
    DirLock lock;
    if (!lock.Acquire(dir, error))
        return;
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    WindowRecord record {};
    // Starts as true so that nothing is removed unless ReadRecord has found the lock free.
    bool alive = true;
    if (ReadRecord(dirFd, RecordName(value), record, alive) && !alive) {
        ::unlinkat(dirFd, RecordName(value).c_str(), 0);
        ::unlinkat(dirFd, SocketName(value).c_str(), 0);
    }
    ::close(dirFd);
}

// The caller must hold the folder lock, since the counter is read, advanced and written back in
// separate steps. Returns 0 if the counter can't be opened.
std::uint32_t NextValue(const std::filesystem::path& dir)
{
    auto counterPath = dir / ".counter";
    int fd = ::open(counterPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return 0;
    std::uint32_t last = 0;
    // A new, short or out-of-range counter starts afresh: 0x10000 - 2 = 0xFFFE, so the first
    // number tried is 0x10000.
    if (::pread(fd, &last, sizeof last, 0) != static_cast<ssize_t>(sizeof last) || last < kFirstHwnd
        || last > kLastHwnd)
        last = kFirstHwnd - 2;
    std::uint32_t value = last;
    for (int tries = 0; tries < 1 << 16; ++tries) {
        // Steps of two keep the number even. After 0x7FFFFFFE the sum 0x80000000 is past the limit
        // and the search wraps to 0x10000.
        value = value + 2 > kLastHwnd ? kFirstHwnd : value + 2;
        struct stat st {};
        // Both names must be free; a socket file left without its record still rules the number
        // out.
        if (::stat((dir / RecordName(value)).c_str(), &st) != 0 && ::stat((dir / SocketName(value)).c_str(), &st) != 0)
            break;
    }
    // The counter moves on even when windows are closed, so a freed number isn't given out again
    // at once and an old handle is unlikely to reach a new window.
    [[maybe_unused]] auto n = ::pwrite(fd, &value, sizeof value, 0);
    ::close(fd);
    return value;
}

// A null window accepts messages of every window and of the thread itself. A filter of 0 and 0
// accepts all messages; otherwise both ends count, so 0x100 to 0x109 takes 0x109 but not 0x10A.
bool Matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && m.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return m.message >= filterMin && m.message <= filterMax;
}

// Moves the datagrams waiting on `w`'s socket into its thread's queue.
void Drain(const LocalWindow& w, ThreadQueue& q)
{
    if (w.socketFd < 0)
        return; // a window no other process reaches
    for (;;) {
        {
            // The room is checked before receiving, because a datagram once read can't be put
            // back. The mutex is not held across recvmsg, so local posters aren't kept waiting.
            std::lock_guard lock(q.mutex);
            if (q.messages.size() >= kMessageQueueLimit)
                return; // left in the socket: senders wait, then fail
        }
        WireMessage wire {};
        // Room for the credentials and up to 16 descriptors. If more are sent, the kernel sets
        // MSG_CTRUNC and the message is dropped below.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(16 * sizeof(int))];
        iovec iov { &wire, sizeof wire };
        msghdr mh {};
        mh.msg_iov = &iov;
        mh.msg_iovlen = 1;
        mh.msg_control = control;
        mh.msg_controllen = sizeof control;
        // Fails with EAGAIN once the socket is empty, which is the usual way out of the loop. Any
        // descriptor that arrives is close-on-exec from the start, so a program launched by
        // another thread meanwhile doesn't inherit it.
        ssize_t n = ::recvmsg(w.socketFd, &mh, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stays false if no credentials came along, so such a datagram is dropped as well.
        bool fromUs = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c; c = CMSG_NXTHDR(&mh, c)) {
            if (c->cmsg_level != SOL_SOCKET)
                continue;
            if (c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
                ucred cred {};
                std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                fromUs = cred.uid == ::geteuid();
            } else if (c->cmsg_type == SCM_RIGHTS) {
                // Descriptors are no part of a message; never keep them.
                std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                // Done before the message is judged, so that a rejected datagram leaves no
                // descriptor open either. The memcpy is used because the control data need not be
                // aligned for an int.
                for (std::size_t i = 0; i < count; ++i) {
                    int fd = -1;
                    std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                    ::close(fd);
                }
            }
        }
        if (!fromUs || (mh.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || n != static_cast<ssize_t>(sizeof wire)
            || wire.magic != kWireMagic || wire.version != kWireVersion || wire.hwnd != w.value)
            continue; // another user's, malformed or misdirected: dropped unread
        MSG m;
        m.hwnd = HwndFromValue(wire.hwnd);
        m.message = wire.message;
        m.wParam = static_cast<WPARAM>(wire.wParam);
        m.lParam = static_cast<LPARAM>(wire.lParam);
        // The time of receipt: the datagram carries no time, so a message that waited in the
        // socket looks younger than it is.
        m.time = NowMs();
        std::lock_guard lock(q.mutex);
        q.messages.push_back(m);
    }
}

// The common part of GetMessageW, GetMessageTimeout and PeekMessageW. 1 message, 0 WM_QUIT,
// -1 failure (error set), -2 nothing before the deadline.
int TakeMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove, const Deadline& deadline)
{
    if (!message) {
        SetError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto queue = CurrentQueue();
    auto& sys = TheSystem();
    // Each round serves the hook, drains the sockets, clears the wake, looks at the queue, then
    // the quit flag, then the hook's own messages, and only then sleeps. Whatever ends the sleep,
    // the next round looks at everything again.
    for (;;) {
        if (t_hook)
            t_hook->ServeSent();
        // References are copied so that draining and polling run without the system lock, while
        // the window objects stay allocated even if they leave the table meanwhile.
        std::vector<std::shared_ptr<LocalWindow>> mine;
        {
            std::lock_guard lock(sys.mutex);
            for (std::uint32_t value : queue->reachable)
                if (auto it = sys.windows.find(value); it != sys.windows.end())
                    mine.push_back(it->second);
            // Checked again in every round, so a wait on a window that is destroyed meanwhile, for
            // instance by code run from ServeSent, ends with an error instead of sleeping on. A
            // window of another thread is refused too.
            if (window) {
                std::uint32_t value = 0;
                auto it = ValueOf(window, value) ? sys.windows.find(value) : sys.windows.end();
                if (it == sys.windows.end() || it->second->queue != queue) {
                    SetError(ERROR_INVALID_WINDOW_HANDLE);
                    return -1;
                }
            }
        }
        // All reachable windows are drained even if the caller asked for just one, which frees
        // their sockets for waiting senders.
        for (const auto& w : mine)
            Drain(*w, *queue);
        // Cleared before the queue is examined. A post after this point makes the descriptor
        // readable again and poll returns at once; cleared after the search, a post in between
        // would be swallowed and the thread could sleep on it.
        std::uint64_t wakes = 0;
        [[maybe_unused]] auto n = ::read(queue->wakeFd, &wakes, sizeof wakes);

        bool full = false;
        {
            std::lock_guard lock(queue->mutex);
            // Oldest first. Messages that don't match keep their place for a later call.
            for (auto it = queue->messages.begin(); it != queue->messages.end(); ++it) {
                if (!Matches(*it, window, filterMin, filterMax))
                    continue;
                *message = *it;
                if (remove)
                    queue->messages.erase(it);
                SetError(ERROR_SUCCESS);
                // A WM_QUIT that was posted like any other message also yields 0.
                return message->message == WM_QUIT ? 0 : 1;
            }
            // Reached only when no queued message matched. The window and the filter don't apply
            // here, so a filtered wait ends on quitting too. A look without removal leaves the
            // flag set for the next call.
            if (queue->quit) {
                *message = MSG {};
                message->message = WM_QUIT;
                message->wParam = static_cast<WPARAM>(static_cast<std::intptr_t>(queue->quitCode));
                message->time = NowMs();
                if (remove)
                    queue->quit = false;
                SetError(ERROR_SUCCESS);
                return 0;
            }
            // Can be true here when the queue is full of messages that the filter rejects.
            full = queue->messages.size() >= kMessageQueueLimit;
        }
        // Made-up messages come last, after posted ones and quitting. No lock is held here, so the
        // hook may use the window functions.
        if (t_hook && t_hook->Synthesize(*message, window, filterMin, filterMax, remove)) {
            SetError(ERROR_SUCCESS);
            return 1;
        }
        // Tested only after a complete pass, so a deadline of zero still finds what is already
        // waiting; PeekMessageW is built on that.
        if (deadline.Passed())
            return -2;

        std::vector<pollfd> fds;
        fds.push_back({ queue->wakeFd, POLLIN, 0 });
        // Drain leaves datagrams in the sockets while the queue is full, so they would stay
        // readable and poll would return at once, over and over. Only the other descriptors and
        // the time limits can then end the sleep.
        if (!full)
            for (const auto& w : mine)
                if (w->socketFd >= 0)
                    fds.push_back({ w->socketFd, POLLIN, 0 });
        int sleep = deadline.PollMilliseconds();
        if (t_hook) {
            fds.push_back({ t_hook->WakeFd(), POLLIN, 0 });
            int limit = t_hook->SleepLimitMs();
            // A negative value means no limit on either side: -1 with a hook limit of 10 gives 10,
            // 5 with 10 stays 5, and 5 with -1 stays 5.
            if (limit >= 0 && (sleep < 0 || limit < sleep))
                sleep = limit;
        }
        int r = ::poll(fds.data(), fds.size(), sleep);
        // An interrupting signal just starts the next round, which tests the deadline again.
        if (r < 0 && errno != EINTR) {
            SetError(ErrorFromErrno(errno));
            return -1;
        }
    }
}

// Needs no system lock, since the caller's reference keeps the window and its queue alive. The
// queue has the same limit as in Drain, but a local post fails at once instead of waiting for
// room.
BOOL PostToLocal(LocalWindow& w, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(w.queue->mutex);
        if (w.queue->messages.size() >= kMessageQueueLimit) {
            SetError(ERROR_NOT_ENOUGH_QUOTA);
            return FALSE_;
        }
        MSG m;
        m.hwnd = HwndFromValue(w.value);
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = NowMs();
        w.queue->messages.push_back(m);
    }
    // Woken after the mutex is released, so the owner doesn't start up only to block on it.
    w.queue->Wake();
    return TRUE_;
}

// TRUE means that the datagram is in the receiver's socket, not that it was read; the receiver may
// still drop it.
BOOL PostToOtherProcess(std::uint32_t value, UINT message, WPARAM wParam, LPARAM lParam)
{
    LONG error = 0;
    std::filesystem::path dir;
    if (!PrivateIpcDir("windows", dir, error)) {
        SetError(error);
        return FALSE_;
    }
    int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        SetError(ErrorFromErrno(errno));
        return FALSE_;
    }
    // Closes the socket on each of the returns below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { s };
    int r = WithAddress(dir, SocketName(value), [&](const sockaddr* a, socklen_t len) { return ::connect(s, a, len); });
    if (r != 0) {
        // Connecting fails when the socket file is gone or when it is left over with no process
        // behind it; both count as a window that doesn't exist.
        SetError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE_;
    }
    WireMessage wire { kWireMagic, kWireVersion, value, message, static_cast<std::uint64_t>(wParam),
                       static_cast<std::int64_t>(lParam) };
    auto deadline = Deadline::AfterDuration(kPostPatience);
    for (;;) {
        // Never blocks in the kernel, so that the deadline here decides how long a full receiver
        // is waited for.
        ssize_t n = ::send(s, &wire, sizeof wire, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(sizeof wire))
            return TRUE_;
        // EAGAIN means that the receiver is full and EINTR that a signal came; both are tried
        // again. Other errors mean that the window can't be reached any more.
        if (n >= 0 || (errno != EAGAIN && errno != EINTR)) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE_;
        }
        if (deadline.Passed()) {
            SetError(ERROR_NOT_ENOUGH_QUOTA);
            return FALSE_;
        }
        // A connected datagram socket turns writable when the receiver's queue has room.
        pollfd p { s, POLLOUT, 0 };
        ::poll(&p, 1, deadline.Sooner(std::chrono::milliseconds(100)).PollMilliseconds());
    }
}

} // namespace

} // namespace plat::detail

namespace plat {

using namespace detail;

ATOM RegisterClassW(const WNDCLASSW* windowClass) noexcept
{
    try {
        // Measured in UTF-16 units, as the record stores them. On Linux wchar_t has 32 bits, so
        // one character outside the basic plane counts as two.
        if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName
            || ToUtf16(windowClass->lpszClassName).size() > kMaxClassUnits) {
            SetError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::wstring name = windowClass->lpszClassName;
        auto& sys = TheSystem();
        std::lock_guard lock(sys.mutex);
        // The size stands for no free slot found. The loop goes on after finding one, because a
        // later slot may still hold the same name.
        std::size_t free = sys.classes.size();
        for (std::size_t i = 0; i < sys.classes.size(); ++i) {
            if (sys.classes[i].registered && EqualsNoCase(sys.classes[i].name, name)) {
                SetError(ERROR_CLASS_ALREADY_EXISTS);
                return 0;
            }
            if (!sys.classes[i].registered && sys.classes[i].windows == 0 && free == sys.classes.size())
                free = i;
        }
        // The last usable slot is 0x3FFE, whose atom 0xC000 + 0x3FFE = 0xFFFE still fits 16 bits.
        if (free >= 0x3FFF) {
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        if (free == sys.classes.size())
            sys.classes.emplace_back();
        sys.classes[free] = WindowClass { name, windowClass->lpfnWndProc, 0, true, *windowClass };
        // The caller's strings need not outlive this call, so the pointers are cleared; `name`
        // holds the copy that GetClassInfo hands out.
        sys.classes[free].info.lpszClassName = nullptr;
        sys.classes[free].info.lpszMenuName = nullptr;
        SetError(ERROR_SUCCESS);
        return static_cast<ATOM>(0xC000 + free);
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

BOOL UnregisterClassW(const wchar_t* className, HINSTANCE) noexcept
{
    if (!className) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE_;
    }
    auto& sys = TheSystem();
    std::lock_guard lock(sys.mutex);
    for (auto& c : sys.classes) {
        if (!c.registered || !EqualsNoCase(c.name, className))
            continue;
        if (c.windows > 0) {
            SetError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE_;
        }
        // The slot stays in the vector, so the indices held by windows of other classes remain
        // right. RegisterClassW may fill it again.
        c.registered = false;
        return TRUE_;
    }
    SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE_;
}

HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) noexcept
{
    if (auto* ext = g_extension.load())
        return ext->Create(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
    // Without an extension only the class and the title count: style, position, parent, menu and
    // parameter are ignored, and the procedure gets no message about the creation.
    return detail::AddWindow(className, windowName, true);
}

// With `findable` false the window lives in this process's tables alone, with no files, socket or
// folder lock. Otherwise the files are made first and the tables change once all of that has
// worked.
HWND detail::AddWindow(const wchar_t* className, const wchar_t* windowName, bool findable) noexcept
{
    try {
        std::wstring title = windowName ? windowName : L"";
        if (!className) {
            SetError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        auto title16 = ToUtf16(title);
        if (title16.size() > kMaxTitleUnits) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto queue = CurrentQueue();
        auto& sys = TheSystem();
        // Held to the end, so the class found below can't be unregistered and its reference stays
        // good until the window is counted.
        std::lock_guard lock(sys.mutex);
        std::size_t classIndex = sys.classes.size();
        for (std::size_t i = 0; i < sys.classes.size(); ++i)
            if (sys.classes[i].registered && EqualsNoCase(sys.classes[i].name, className))
                classIndex = i;
        if (classIndex == sys.classes.size()) {
            SetError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        const WindowClass& cls = sys.classes[classIndex];
        auto class16 = ToUtf16(cls.name);
        if (!findable) {
            auto w = std::make_shared<LocalWindow>();
            // Odd numbers: never one of the findable windows' even numbers of any process.
            static std::uint32_t next = kFirstHwnd + 1;
            // After a wrap, numbers may still belong to long-lived windows; those are skipped. The
            // run is 0x10001, 0x10003 and so on up to 0x7FFFFFFD, then from the start again.
            while (sys.windows.count(next))
                next = next + 2 > kLastHwnd ? kFirstHwnd + 1 : next + 2;
            w->value = next;
            next = next + 2 > kLastHwnd ? kFirstHwnd + 1 : next + 2;
            w->classIndex = classIndex;
            w->proc = cls.proc;
            w->queue = queue;
            sys.windows[w->value] = w;
            ++sys.classes[classIndex].windows;
            SetError(ERROR_SUCCESS);
            return HwndFromValue(w->value);
        }

        LONG error = 0;
        std::filesystem::path dir;
        if (!PrivateIpcDir("windows", dir, error)) {
            SetError(error);
            return nullptr;
        }
        // Held until the function returns, so choosing the number, binding the socket and naming
        // the record are one step for other creators and for RemoveStale.
        DirLock dirLock;
        if (!dirLock.Acquire(dir, error)) {
            SetError(error);
            return nullptr;
        }
        std::uint32_t value = NextValue(dir);
        if (value == 0) {
            SetError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        auto w = std::make_shared<LocalWindow>();
        w->value = value;
        w->classIndex = classIndex;
        w->proc = cls.proc;
        w->queue = queue;
        w->socketPath = dir / SocketName(value);
        w->recordPath = dir / RecordName(value);
        // The error code is worked out as the argument, before the cleanup's own system calls can
        // change errno.
        auto fail = [&](LONG code) {
            CloseWindowFiles(*w);
            SetError(code);
            return nullptr;
        };

        w->socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (w->socketFd < 0)
            return fail(ErrorFromErrno(errno));
        int on = 1;
        // Switched on before the socket has a name, so that no datagram can arrive without
        // credentials, which Drain would throw away.
        if (::setsockopt(w->socketFd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
            return fail(ErrorFromErrno(errno));
        ::unlink(w->socketPath.c_str());
        if (WithAddress(dir, SocketName(value), [&](const sockaddr* a, socklen_t len) { return ::bind(w->socketFd, a, len); }) != 0)
            return fail(ErrorFromErrno(errno));
        ::chmod(w->socketPath.c_str(), 0600);

        // Zeroed, which also ends both texts: the lengths were limited to 256 and 1024 units in
        // arrays one longer.
        WindowRecord record {};
        record.magic = kRecordMagic;
        record.version = kRecordVersion;
        record.hwnd = value;
        record.pid = static_cast<std::int32_t>(::getpid());
        record.uid = ::geteuid();
        std::memcpy(record.className, class16.data(), class16.size() * sizeof(char16_t));
        std::memcpy(record.title, title16.data(), title16.size() * sizeof(char16_t));
        // The name doesn't end in .win, so FindWindowW passes over it until the rename puts the
        // complete record in place at once. The socket is bound by then, so whoever finds the
        // record can already post.
        auto temp = dir / (RecordName(value) + ".new");
        // Kept open for the window's whole life, because the flock lasts as long as this
        // descriptor. If the process dies, the kernel closes it and the record shows as stale.
        w->recordFd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (w->recordFd < 0)
            return fail(ErrorFromErrno(errno));
        // Locked before it gets its name, so no reader ever takes it for a dead window's.
        if (::flock(w->recordFd, LOCK_EX | LOCK_NB) != 0
            || ::pwrite(w->recordFd, &record, sizeof record, 0) != static_cast<ssize_t>(sizeof record)
            || ::rename(temp.c_str(), w->recordPath.c_str()) != 0) {
            ::unlink(temp.c_str());
            return fail(ERROR_WRITE_FAULT);
        }
        sys.windows[value] = w;
        queue->reachable.push_back(value);
        ++sys.classes[classIndex].windows;
        SetError(ERROR_SUCCESS);
        return HwndFromValue(value);
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Works in two locked steps around the WM_DESTROY call. During that call the window is still in
// the tables, so IsWindow and lookups by the handler succeed.
BOOL DestroyWindow(HWND window) noexcept
{
    if (auto* ext = g_extension.load())
        return ext->Destroy(window);
    try {
        std::uint32_t value = 0;
        auto queue = CurrentQueue();
        auto& sys = TheSystem();
        WNDPROC proc = nullptr;
        {
            std::lock_guard lock(sys.mutex);
            auto it = ValueOf(window, value) ? sys.windows.find(value) : sys.windows.end();
            // The `destroying` mark makes a DestroyWindow from inside the WM_DESTROY handler fail
            // instead of calling the handler again without end.
            if (it == sys.windows.end() || it->second->destroying) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE_;
            }
            if (it->second->queue != queue) {
                SetError(ERROR_ACCESS_DENIED);
                return FALSE_;
            }
            proc = it->second->proc;
            it->second->destroying = true;
        }
        // Called with no lock held: the handler may call window functions that take the system
        // mutex, which can't be locked twice by one thread.
        if (proc)
            proc(window, WM_DESTROY, 0, 0);
        std::lock_guard lock(sys.mutex);
        ForgetWindowLocked(sys, value);
        return TRUE_;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE_;
    }
}

BOOL ShowWindow(HWND window, int command) noexcept
{
    if (auto* ext = g_extension.load())
        return ext->Show(window, command);
    return FALSE_;
}

BOOL IsWindow(HWND window) noexcept
{
    try {
        std::uint32_t value = 0;
        if (!ValueOf(window, value))
            return FALSE_;
        {
            auto& sys = TheSystem();
            std::lock_guard lock(sys.mutex);
            // Purely local windows have no record, so they are found only here; this also spares
            // the file access for the process's own windows.
            if (sys.windows.count(value))
                return TRUE_;
        }
        LONG error = 0;
        std::filesystem::path dir;
        if (!PrivateIpcDir("windows", dir, error))
            return FALSE_;
        int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return FALSE_;
        WindowRecord record {};
        bool alive = false;
        // The number inside must match the file name, so a record copied to another name doesn't
        // count. A dead window's record just gives FALSE here; removing it is left to FindWindowW.
        bool ok = ReadRecord(dirFd, RecordName(value), record, alive) && record.hwnd == value;
        ::close(dirFd);
        return ok && alive ? TRUE_ : FALSE_;
    } catch (...) {
        return FALSE_;
    }
}

// A null class or title matches anything, and names are compared without regard to case. The
// folder is read without its lock, so what it shows is only a snapshot.
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) noexcept
{
    try {
        LONG error = 0;
        std::filesystem::path dir;
        if (!PrivateIpcDir("windows", dir, error)) {
            SetError(error);
            return nullptr;
        }
        int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) {
            SetError(ErrorFromErrno(errno));
            return nullptr;
        }
        // On success the stream owns dirFd and closedir closes it; it is closed by hand only if
        // this call fails.
        DIR* d = ::fdopendir(dirFd);
        if (!d) {
            ::close(dirFd);
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::uint32_t best = 0;
        // Removed after the scan, so that the folder isn't changed under readdir and the lock is
        // taken only when there is something to remove.
        std::vector<std::uint32_t> stale;
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".win") != 0)
                continue;
            auto digits = name.substr(0, name.size() - 4);
            // Ten digits hold any 32-bit number and keep stoull from overflowing; 9999999999
            // passes here and fails the range test below.
            if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            auto number = std::stoull(digits);
            if (number < kFirstHwnd || number > kLastHwnd)
                continue;
            auto value = static_cast<std::uint32_t>(number);
            WindowRecord record {};
            bool alive = false;
            if (!ReadRecord(::dirfd(d), name, record, alive) || record.hwnd != value)
                continue;
            if (!alive) {
                stale.push_back(value);
                continue;
            }
            if (className && !EqualsNoCase(FromUtf16(record.className), className))
                continue;
            if (windowName && !EqualsNoCase(FromUtf16(record.title), windowName))
                continue;
            // With several matches the highest number wins, whatever order readdir gives. Until
            // the numbers wrap, that is the window created last.
            best = std::max(best, value);
        }
        ::closedir(d);
        for (auto value : stale)
            RemoveStale(dir, value);
        if (!best) {
            SetError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        SetError(ERROR_SUCCESS);
        return HwndFromValue(best);
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try {
        // Without a window the message goes to the calling thread's own queue, and
        // DispatchMessageW will not pass it to a window procedure.
        if (!window) {
            auto queue = CurrentQueue();
            {
                std::lock_guard lock(queue->mutex);
                if (queue->messages.size() >= kMessageQueueLimit) {
                    SetError(ERROR_NOT_ENOUGH_QUOTA);
                    return FALSE_;
                }
                MSG m;
                m.message = message;
                m.wParam = wParam;
                m.lParam = lParam;
                m.time = NowMs();
                queue->messages.push_back(m);
            }
            queue->Wake();
            return TRUE_;
        }
        std::uint32_t value = 0;
        if (!ValueOf(window, value)) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE_;
        }
        // The reference is copied under the lock and used after it, so the window can be removed
        // meanwhile without its memory going away.
        std::shared_ptr<LocalWindow> local;
        {
            auto& sys = TheSystem();
            std::lock_guard lock(sys.mutex);
            if (auto it = sys.windows.find(value); it != sys.windows.end())
                local = it->second;
        }
        if (local)
            return PostToLocal(*local, message, wParam, lParam);
        // Any number not in our table is tried as another process's window. For one that no longer
        // exists, connecting fails and the caller gets ERROR_INVALID_WINDOW_HANDLE.
        return PostToOtherProcess(value, message, wParam, lParam);
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE_;
    }
}

void PostQuitMessage(int exitCode) noexcept
{
    try {
        auto queue = CurrentQueue();
        std::lock_guard lock(queue->mutex);
        // Needs no wake, because the flag belongs to the calling thread, which can't be asleep in
        // its own wait. A second call before the quit is taken replaces the code.
        queue->quit = true;
        queue->quitCode = exitCode;
    } catch (...) {
    }
}

// Gives 1 for a message, 0 for WM_QUIT and -1 for failure, so a loop that tests only for nonzero
// keeps running on errors.
BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax) noexcept
{
    try {
        int r = TakeMessage(message, window, filterMin, filterMax, true, Deadline::Never());
        return r == -2 ? -1 : r;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

BOOL GetMessageTimeout(MSG* message, HWND window, UINT filterMin, UINT filterMax, DWORD milliseconds) noexcept
{
    try {
        int r = TakeMessage(message, window, filterMin, filterMax, true, Deadline::After(milliseconds));
        // Running out of time and failing both give -1; callers tell them apart by ERROR_TIMEOUT.
        if (r == -2) {
            SetError(ERROR_TIMEOUT);
            return -1;
        }
        return r;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) noexcept
{
    try {
        int r = TakeMessage(message, window, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0,
                            Deadline::After(0));
        // WM_QUIT counts as a message found, so 0 becomes TRUE. Nothing waiting and failure both
        // become FALSE.
        return r >= 0 ? TRUE_ : FALSE_;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE_;
    }
}

LRESULT DispatchMessageW(const MSG* message) noexcept
{
    // Comes before the window test, so a timer that belongs to no window still gets its call.
    if (message && message->message == WM_TIMER && message->lParam != 0) {
        // A timer with a procedure of its own (the window system's SetTimer) calls it.
        auto proc = reinterpret_cast<void (*)(HWND, UINT, UINT_PTR, DWORD)>(message->lParam);
        proc(message->hwnd, WM_TIMER, message->wParam, message->time);
        return 0;
    }
    if (!message || !message->hwnd)
        return 0;
    WNDPROC proc = nullptr;
    {
        std::uint32_t value = 0;
        auto& sys = TheSystem();
        std::lock_guard lock(sys.mutex);
        auto it = ValueOf(message->hwnd, value) ? sys.windows.find(value) : sys.windows.end();
        if (it == sys.windows.end()) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Looked up now and not when the message was posted, so a procedure changed by
        // SetWindowProc applies to messages already queued. The call follows after the lock is
        // released, as the procedure may use the tables.
        proc = it->second->proc;
    }
    return proc ? proc(message->hwnd, message->message, message->wParam, message->lParam) : 0;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (auto* ext = g_extension.load())
        return ext->DefProc(window, message, wParam, lParam);
    return 0;
}

namespace detail {

void SetWindowExtension(WindowExtension* extension) noexcept
{
    // Null brings back the built-in behaviour. The object isn't owned here and must outlive any
    // call that has already loaded the pointer.
    g_extension.store(extension);
}

void SetThreadHook(ThreadHook* hook) noexcept
{
    // Applies to the calling thread alone. The hook isn't owned, so it must be cleared with null
    // before the object goes away.
    t_hook = hook;
}

// Removes the window without a WM_DESTROY and without checking which thread owns it; a number that
// isn't in the table is ignored.
void RemoveWindow(HWND window) noexcept
{
    std::uint32_t value = 0;
    if (!ValueOf(window, value))
        return;
    auto& sys = TheSystem();
    std::lock_guard lock(sys.mutex);
    ForgetWindowLocked(sys, value);
}

WNDPROC GetWindowProc(HWND window) noexcept
{
    std::uint32_t value = 0;
    auto& sys = TheSystem();
    std::lock_guard lock(sys.mutex);
    auto it = ValueOf(window, value) ? sys.windows.find(value) : sys.windows.end();
    // Null may mean an unknown window as well as one without a procedure.
    return it == sys.windows.end() ? nullptr : it->second->proc;
}

WNDPROC SetWindowProc(HWND window, WNDPROC proc) noexcept
{
    std::uint32_t value = 0;
    auto& sys = TheSystem();
    std::lock_guard lock(sys.mutex);
    auto it = ValueOf(window, value) ? sys.windows.find(value) : sys.windows.end();
    if (it == sys.windows.end())
        return nullptr;
    // Returns the procedure it replaces, so that the new one can pass messages on to it.
    return std::exchange(it->second->proc, proc);
}

bool GetClassInfo(const wchar_t* className, WNDCLASSW& info, std::wstring& name) noexcept
{
    try {
        if (!className)
            return false;
        auto& sys = TheSystem();
        std::lock_guard lock(sys.mutex);
        for (const auto& c : sys.classes)
            if (c.registered && EqualsNoCase(c.name, className)) {
                // Both are copies, so they stay good after the class is unregistered. The name
                // comes separately because the pointers in `info` are null.
                info = c.info;
                name = c.name;
                return true;
            }
    } catch (...) {
    }
    return false;
}

// True only for windows of the calling thread, not of the whole process; comparing queues works
// because each thread has one of its own.
bool IsOwnWindow(HWND window) noexcept
{
    try {
        std::uint32_t value = 0;
        auto queue = CurrentQueue();
        auto& sys = TheSystem();
        std::lock_guard lock(sys.mutex);
        auto it = ValueOf(window, value) ? sys.windows.find(value) : sys.windows.end();
        return it != sys.windows.end() && it->second->queue == queue;
    } catch (...) {
        return false;
    }
}

} // namespace detail

} // namespace plat
