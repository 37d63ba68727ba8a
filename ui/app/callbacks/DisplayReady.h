#pragma once
// The soft-proof window's word to the communication thread that it may now be shown and closed.
#include <functional>

// Logs the readiness line and runs `openReadyGate`, which releases the gate the communication
// thread waits on.
void NotifyDisplayReady(const std::function<void()>& openReadyGate);
