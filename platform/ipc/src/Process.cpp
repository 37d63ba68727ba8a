/*
 * Starts child processes with posix_spawn and offers them through Win32-style handles that can be
 * waited on, queried and killed. CreateProcessW puts two objects into the handle table, one for
 * the process and one for its main thread, and both share one ProcessState. Waits and queries go
 * through PollLocked, which reaps the child without blocking and records its exit code once. A
 * child whose state is dropped while it still runs goes to a list of orphans, which the next
 * CreateProcessW tries to reap.
 */
#include "HandleTable.h"

#include "plat/ProcessWide.h"
#include "plat/Errors.h"
#include "plat/Process.h"
#include "plat/Sync.h"
#include "plat/Text.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace plat::detail {

namespace {

// A child process: reaped by whoever first sees it end, its exit code kept.
struct ProcessState {
    std::mutex mutex;
    pid_t pid { 0 };
    // Owned by this state and closed by its destructor.
    int pidfd { -1 }; // -1 on kernels without pidfd_open
    bool ended { false };
    // Set with terminateCode once SIGKILL was sent, so that PollLocked reports the code the caller
    // asked for instead of the signal.
    bool terminated { false };
    DWORD exitCode { STILL_ACTIVE };
    DWORD terminateCode { 0 };

    ~ProcessState();
    // Under `mutex`: reaps the child when it has ended.
    bool PollLocked();
};

// Children whose handles were all closed while they ran: reaped later so none stays a zombie.
struct Orphans {
    std::mutex mutex;
    std::vector<pid_t> pids;
};

// The static is only a pointer, so no destructor of the list runs at exit; a ProcessState that
// goes late can still add its pid.
Orphans& TheOrphans()
{
    static auto* orphans = plat::Kept(new Orphans);
    return *orphans;
}

void ReapOrphans()
{
    auto& o = TheOrphans();
    std::lock_guard lock(o.mutex);
    // Drops a pid once it is reaped here, or when ECHILD says it is no longer our child to reap. A
    // result of 0 means it still runs, so it stays for the next call.
    std::erase_if(o.pids, [](pid_t pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

ProcessState::~ProcessState()
{
    // Only a child that was not reaped is handed on. After reaping, the kernel may give the same
    // pid to another process, so an ended one must not enter the list.
    if (!ended) {
        auto& o = TheOrphans();
        std::lock_guard lock(o.mutex);
        o.pids.push_back(pid);
    }
    if (pidfd >= 0)
        ::close(pidfd);
}

// Asks waitpid at most until the end is seen; from then on the stored result answers, because a
// reaped pid can be neither waited for again nor relied on to mean this child. A child killed by
// SIGSEGV (11) without TerminateProcess gets the exit code 128 + 11 = 139.
bool ProcessState::PollLocked()
{
    if (ended)
        return true;
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    // Still running, or interrupted before an answer came: nothing is recorded and a later call
    // asks again.
    if (r == 0 || (r < 0 && errno == EINTR))
        return false;
    ended = true;
    if (r < 0)
        exitCode = 0xFFFFFFFF; // reaped by someone else (SIGCHLD ignored): the status is lost
    else if (terminated)
        exitCode = terminateCode;
    else if (WIFEXITED(status))
        exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
    else
        exitCode = 0xFFFFFFFF;
    return true;
}

class ProcessObject final : public KernelObject {
public:
    ProcessObject(std::shared_ptr<ProcessState> state) : m_state(std::move(state)) {}
    ObjectKind Kind() const override { return ObjectKind::Process; }
    // Nothing is taken from a process by a wait: its state needs no lock held across objects
    // (and the process and its main thread, two objects, share it).
    bool CheckLocked(bool&) override
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->PollLocked();
    }
    DWORD WaitOne(const Deadline& deadline) override;
    ProcessState& State() const { return *m_state; }

private:
    std::shared_ptr<ProcessState> m_state;
};

DWORD ProcessObject::WaitOne(const Deadline& deadline)
{
    if (m_state->pidfd < 0)
        return KernelObject::WaitOne(deadline);
    // The state is checked before the deadline, so a wait whose time is already up still reports a
    // child that has ended. The mutex is free during poll, which lets other threads query or kill
    // the child meanwhile. What poll returns does not matter, since each round asks PollLocked
    // again.
    for (;;) {
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->PollLocked())
                return WAIT_OBJECT_0;
        }
        if (deadline.Passed())
            return static_cast<DWORD>(WAIT_TIMEOUT);
        // The pidfd turns readable when the child ends.
        pollfd p { m_state->pidfd, POLLIN, 0 };
        ::poll(&p, 1, deadline.Sooner(std::chrono::seconds(1)).PollMilliseconds());
    }
}

// The caller must not have reaped the child yet, or the pid could name another process.
// Close-on-exec keeps the descriptor out of programs started later.
int PidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
        ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

std::shared_ptr<ProcessState> ProcessStateOf(HANDLE handle)
{
    auto p = LookupAs<ProcessObject>(handle, ObjectKind::Process);
    if (!p)
        return nullptr;
    // Shares ownership with the ProcessObject while pointing at its state, so the state outlives a
    // CloseHandle that another thread makes during the call.
    return std::shared_ptr<ProcessState>(p, &p->State());
}

// Resolves the program: the path as given, or without ".exe" when only that exists.
bool ResolveProgram(const std::wstring& application, std::filesystem::path& program)
{
    std::error_code ec;
    // Relative to our folder, not to the one the child starts in.
    program = std::filesystem::absolute(ToUtf8(application), ec);
    if (ec)
        program = ToUtf8(application);
    // For "bin/tool.exe" with only "bin/tool" on disk, the latter is taken. When neither exists
    // the name stays as it was and fails the check below.
    if (!std::filesystem::exists(program, ec)) {
        if (EqualsNoCase(FromUtf8(program.extension().string()), L".exe")) {
            auto bare = program;
            bare.replace_extension();
            if (std::filesystem::exists(bare, ec))
                program = bare;
        }
    }
    if (!std::filesystem::is_regular_file(program, ec)) {
        SetError(std::filesystem::is_directory(program, ec) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (::access(program.c_str(), X_OK) != 0) {
        SetError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool HasNul(const std::wstring& text)
{
    return text.find(L'\0') != std::wstring::npos;
}

} // namespace

} // namespace plat::detail

namespace plat {

using namespace detail;

BOOL CreateProcessW(const wchar_t* applicationName, const std::vector<std::wstring>& arguments, DWORD,
                    const wchar_t* currentDirectory, PROCESS_INFORMATION* processInformation) noexcept
{
    try {
        ReapOrphans();
        if (!applicationName || !*applicationName || !processInformation) {
            SetError(ERROR_INVALID_PARAMETER);
            return FALSE_;
        }
        // argv holds C strings, so an argument with a NUL inside would reach the child cut short;
        // it is refused instead.
        for (const auto& a : arguments) {
            if (HasNul(a)) {
                SetError(ERROR_INVALID_PARAMETER);
                return FALSE_;
            }
        }
        std::filesystem::path program;
        if (HasNul(applicationName) || !ResolveProgram(applicationName, program))
            return FALSE_;
        std::string folder;
        if (currentDirectory && *currentDirectory) {
            folder = ToUtf8(currentDirectory);
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec)) {
                SetError(ERROR_DIRECTORY);
                return FALSE_;
            }
        }

        std::vector<std::string> args;
        args.push_back(program.string());
        for (const auto& a : arguments)
            args.push_back(ToUtf8(a));
        // Pointers are taken only once args is complete: a later push_back could move the strings
        // and leave argv dangling.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        // The child starts with no blocked signals and default handlers.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        int r = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        // posix_spawn returns its error number, so r is converted here and not errno.
        if (r != 0) {
            SetError(r == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ErrorFromErrno(r));
            return FALSE_;
        }

        auto state = std::make_shared<ProcessState>();
        // Set at once, since the destructor hands this pid to the orphans if the state is dropped
        // early.
        state->pid = pid;
        state->pidfd = PidfdOpen(pid);
        HANDLE process = InsertHandle(std::make_shared<ProcessObject>(state), 0x001FFFFF);
        HANDLE thread = InsertHandle(std::make_shared<ProcessObject>(state), 0x001FFFFF);
        if (!process || !thread) {
            if (process)
                CloseHandle(process);
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE_;
        }
        processInformation->hProcess = process;
        processInformation->hThread = thread;
        processInformation->dwProcessId = static_cast<DWORD>(pid);
        processInformation->dwThreadId = static_cast<DWORD>(pid); // the main thread's id is the pid
        SetError(ERROR_SUCCESS);
        return TRUE_;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE_;
    }
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) noexcept
{
    auto state = ProcessStateOf(process);
    if (!state)
        return FALSE_;
    if (!exitCode) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    // Polls first, so a child that has just ended gives its code without a wait before it. While
    // it runs, the code is still STILL_ACTIVE.
    std::lock_guard lock(state->mutex);
    state->PollLocked();
    *exitCode = state->exitCode;
    return TRUE_;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) noexcept
{
    auto state = ProcessStateOf(process);
    if (!state)
        return FALSE_;
    // Held from the check to the signal: no other thread can reap the child through this state in
    // between, which would free its pid.
    std::lock_guard lock(state->mutex);
    if (state->PollLocked()) {
        SetError(ERROR_ACCESS_DENIED);
        return FALSE_;
    }
    // While not reaped the pid cannot name another process; the pidfd is surer still.
    int r = -1;
#ifdef SYS_pidfd_send_signal
    if (state->pidfd >= 0)
        r = static_cast<int>(::syscall(SYS_pidfd_send_signal, state->pidfd, SIGKILL, nullptr, 0));
#endif
    if (r != 0)
        r = ::kill(state->pid, SIGKILL);
    if (r != 0) {
        SetError(ErrorFromErrno(errno));
        return FALSE_;
    }
    // Recorded only after a signal was sent, so a failed attempt leaves the reported exit code
    // alone. The child may end a little later; its end is seen by a following poll or wait.
    state->terminated = true;
    state->terminateCode = exitCode;
    return TRUE_;
}

DWORD WaitForInputIdle(HANDLE process, DWORD) noexcept
{
    // Does not wait: a valid process handle gives 0 at once, whatever the timeout.
    return ProcessStateOf(process) ? 0 : WAIT_FAILED;
}

DWORD ParentProcessId() noexcept { return static_cast<DWORD>(::getppid()); }

} // namespace plat
