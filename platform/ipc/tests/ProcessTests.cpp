/*
 * Starts the peer program through CreateProcessW and checks what it receives, how its end is
 * reported and which errors a failed start gives. The peer answers through its exit code or, for
 * arguments and folder, through a file that is read after it has ended. Where only the exit code
 * matters, RunPeer does the whole round; the tests that look at the process itself call
 * CreateProcessW directly and then have to close both the process and the thread handle.
 */
#include "PeerSupport.h"

#include "plat/Process.h"
#include "plat/Sync.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace plat;
using plat::test::PeerPath;
using plat::test::RunPeer;

namespace {

// The error constants are cast to the type GetLastError returns, so EXPECT_EQ does not compare
// signed with unsigned.
constexpr DWORD kError(LONG e) { return static_cast<DWORD>(e); }

// Splits the file that the peer's write-args role produces. Each NUL ends a part, so empty
// arguments are kept, and text after the last NUL is dropped. A file that cannot be opened gives
// an empty list.
std::vector<std::string> ReadNulSeparated(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> parts;
    std::string all = ss.str(), part;
    for (char c : all) {
        if (c == '\0') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

} // namespace

TEST(IpcProcess, ArgumentsPassUnchangedAndTheFolderIsSet)
{
    test::TempRoot root;
    auto out = root.tmp() / "args.bin";
    auto folder = root.tmp() / "work dir";
    std::filesystem::create_directories(folder);
    // Each text would change if it went through a shell or a joined command line without exact
    // quoting: quotes, an empty argument, trailing backslashes, shell characters, non-ASCII text,
    // outer spaces and a wildcard.
    std::vector<std::wstring> args = { L"write-args", FromUtf8(out.string()), L"Printer \"One\"", L"", L"a\\b\\\\",
                                       L"'single' $HOME `x` ;|&", L"\u00FCber \U0001F5A8", L"  spaced  ", L"*" };
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessW(PeerPath().c_str(), args, CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS,
                               FromUtf8(folder.string()).c_str(), &pi));
    EXPECT_NE(pi.dwProcessId, 0u);
    // The peer has no message loop in this role, yet the call must return 0 even with an endless
    // timeout.
    EXPECT_EQ(WaitForInputIdle(pi.hProcess, INFINITE), 0u);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    // Starts at 1 so that a value the call left untouched cannot pass for success.
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0); // its main thread ended with it
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    auto parts = ReadNulSeparated(out);
    ASSERT_EQ(parts.size(), args.size() - 1); // the folder, then every argument after the file
    // The peer reports its folder with symbolic links resolved, so the expected path has to be
    // made canonical too.
    EXPECT_EQ(std::filesystem::path(parts[0]), std::filesystem::canonical(folder));
    // The peer leaves out the role and the file name but puts the folder first, so argument i is
    // part i - 1: args[2] is parts[1]. Nine entries in `args` give eight parts.
    for (std::size_t i = 2; i < args.size(); ++i)
        EXPECT_EQ(FromUtf8(parts[i - 1]), args[i]);
}

TEST(IpcProcess, ExitCodes)
{
    test::TempRoot root;
    struct Row {
        std::vector<std::wstring> args;
        long code;
    } rows[] = {
        { { L"exit", L"0" }, 0 },
        { { L"exit", L"42" }, 42 },
        { { L"crash" }, 128 + 6 }, // SIGABRT
    };
    for (const auto& r : rows)
        EXPECT_EQ(RunPeer(r.args), r.code) << ToUtf8(r.args[0]);
}

TEST(IpcProcess, StillActiveUntilTerminated)
{
    test::TempRoot root;
    PROCESS_INFORMATION pi;
    // The sleep is far longer than the waits below, so the peer can end in time only by being
    // terminated.
    ASSERT_TRUE(CreateProcessW(PeerPath().c_str(), { L"sleep", L"60000" }, 0, nullptr, &pi));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    HANDLE both[] = { pi.hProcess, pi.hThread };
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE_, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 7));
    // Waiting for all shows that both the process and its main thread count as ended after the
    // kill.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE_, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    // A process that has ended cannot be given another exit code, so the 8 is refused.
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 8));
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

TEST(IpcProcess, ProgramPathForms)
{
    test::TempRoot root;
    // A relative path counts from the caller's folder, whatever folder the program starts in;
    // "NAME.exe" runs NAME.
    auto previous = std::filesystem::current_path();
    // The first two forms are looked up from here, while the child starts in root.tmp(), which
    // holds no such program; resolving them in the child's folder would fail. The current folder
    // belongs to the whole test process, so it is put back after the loop.
    std::filesystem::current_path(std::filesystem::path(PeerPath()).parent_path());
    const std::wstring forms[] = { L"qelplat_ipc_peer", L"./qelplat_ipc_peer.exe", PeerPath() + L".EXE" };
    for (const auto& program : forms) {
        PROCESS_INFORMATION pi;
        ASSERT_TRUE(CreateProcessW(program.c_str(), { L"exit", L"5" }, 0, FromUtf8(root.tmp().string()).c_str(), &pi))
            << ToUtf8(program);
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        EXPECT_EQ(code, 5u);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    std::filesystem::current_path(previous);
}

TEST(IpcProcess, StartFailures)
{
    test::TempRoot root;
    // `plain` is created without execute permission and fails on that. `garbage` gets the
    // permission, so the start goes on until its content is found to be no program.
    auto plain = root.tmp() / "not-executable";
    std::ofstream(plain) << "data";
    auto garbage = root.tmp() / "garbage";
    std::ofstream(garbage) << "\x01\x02\x03\x04 not a program";
    std::filesystem::permissions(garbage, std::filesystem::perms::owner_all);
    // Each row has a single fault, so the error can be tied to it; the row with the missing folder
    // uses the real peer as its program. A directory given as the program is refused like a file
    // that may not be executed.
    struct Row {
        std::wstring program;
        std::wstring folder;
        LONG error;
    } rows[] = {
        { FromUtf8((root.tmp() / "missing").string()), L"", ERROR_FILE_NOT_FOUND },
        { FromUtf8((root.tmp() / "missing.exe").string()), L"", ERROR_FILE_NOT_FOUND },
        { FromUtf8(plain.string()), L"", ERROR_ACCESS_DENIED },
        { FromUtf8(root.tmp().string()), L"", ERROR_ACCESS_DENIED },
        { FromUtf8(garbage.string()), L"", ERROR_BAD_EXE_FORMAT },
        { PeerPath(), FromUtf8((root.tmp() / "no-such-folder").string()), ERROR_DIRECTORY },
        { L"", L"", ERROR_INVALID_PARAMETER },
    };
    for (const auto& r : rows) {
        PROCESS_INFORMATION pi;
        EXPECT_FALSE(CreateProcessW(r.program.c_str(), { L"exit", L"0" }, 0, r.folder.c_str(), &pi));
        EXPECT_EQ(GetLastError(), kError(r.error)) << ToUtf8(r.program);
        // FinishPeer depends on this: a null process handle tells it that there is nothing to wait
        // for or close.
        EXPECT_EQ(pi.hProcess, nullptr);
    }
}
