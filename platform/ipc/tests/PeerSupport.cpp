/*
 * Runs the peer program for a test: StartPeer launches it, FinishPeer collects its exit code and
 * gives up both handles, and RunPeer does one after the other.
 */
#include "PeerSupport.h"

#include "plat/Sync.h"
#include "plat/Text.h"

#include <gtest/gtest.h>

namespace plat::test {

std::wstring PeerPath()
{
    return FromUtf8(std::string(QEL_TEST_BIN_DIR) + "/qelplat_ipc_peer");
}

PROCESS_INFORMATION StartPeer(const std::vector<std::wstring>& arguments)
{
    PROCESS_INFORMATION pi;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(CreateProcessW(PeerPath().c_str(), arguments, CREATE_NO_WINDOW, nullptr, &pi)) << GetLastError();
    return pi;
}

long FinishPeer(PROCESS_INFORMATION& peer, DWORD milliseconds)
{
    // No process handle means that the start failed or that this peer was already finished, as the
    // struct is cleared below.
    if (!peer.hProcess)
        return -1;
    long result = -1;
    if (WaitForSingleObject(peer.hProcess, milliseconds) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(peer.hProcess, &code))
            result = static_cast<long>(code);
    } else {
        // The 99 never reaches the caller, who gets -1. The second wait gives the killed process
        // up to 5 s to end before its handles are closed.
        TerminateProcess(peer.hProcess, 99);
        WaitForSingleObject(peer.hProcess, 5000);
    }
    CloseHandle(peer.hProcess);
    CloseHandle(peer.hThread);
    peer = PROCESS_INFORMATION {};
    return result;
}

long RunPeer(const std::vector<std::wstring>& arguments, DWORD milliseconds)
{
    auto peer = StartPeer(arguments);
    return FinishPeer(peer, milliseconds);
}

} // namespace plat::test
