#pragma once
// Starting programs and waiting for them. The process handle is signalled when the program
// has ended (WaitForSingleObject); hThread stands for its main thread and ends with it.
#include "plat/Errors.h"
#include "plat/Handle.h"

#include <string>
#include <vector>

namespace plat {

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

struct PROCESS_INFORMATION {
    HANDLE hProcess { nullptr };
    HANDLE hThread { nullptr };
    DWORD dwProcessId { 0 };
    DWORD dwThreadId { 0 };
};

// Runs `applicationName` (a path; relative to the current folder, never searched on PATH;
// "NAME.exe" runs NAME when only that exists) with `arguments` passed one by one, unchanged
// and without a shell; the program sees the path as its argv[0] and the arguments after it.
// `currentDirectory` (null or empty: the caller's) must be a folder (else ERROR_DIRECTORY).
// The environment is inherited, no handle is. Creation flags are accepted for their
// Windows meaning; none changes anything here (there are no windows to hide).
BOOL CreateProcessW(const wchar_t* applicationName, const std::vector<std::wstring>& arguments,
                    DWORD creationFlags, const wchar_t* currentDirectory,
                    PROCESS_INFORMATION* processInformation) noexcept;

// STILL_ACTIVE while the program runs; then its exit status, or 128 + the signal number
// when a signal ended it, or the code given to TerminateProcess.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) noexcept;
// Kills the program; fails with ERROR_ACCESS_DENIED when it has already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode) noexcept;
// There is no input to be idle for: 0 at once for a process handle.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds) noexcept;

// The id of the process that started this one while it lives; once it has ended, the process
// that took this one over (1, or a subreaper), never the ended one's id again.
DWORD ParentProcessId() noexcept;

} // namespace plat
