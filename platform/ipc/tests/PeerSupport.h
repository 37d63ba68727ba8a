#pragma once
// Starting the peer program of the cross-process tests.
#include "plat/Process.h"

#include <string>
#include <vector>

namespace plat::test {

std::wstring PeerPath();
// Starts the peer with the role and its arguments; fails the test when it cannot start.
PROCESS_INFORMATION StartPeer(const std::vector<std::wstring>& arguments);
// Waits at most `milliseconds` for the peer, then returns its exit code (-1 when it did not end,
// after killing it).
long FinishPeer(PROCESS_INFORMATION& peer, DWORD milliseconds = 20000);
long RunPeer(const std::vector<std::wstring>& arguments, DWORD milliseconds = 20000);

} // namespace plat::test
