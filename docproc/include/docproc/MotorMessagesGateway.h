#pragma once
// The link between the message loop (main thread) and the processing thread: the count of pages
// announced and four one-shot signals.
#include "docproc/Signal.h"

class MotorMessagesGateway {
public:
    MotorMessagesGateway() = default;
    virtual ~MotorMessagesGateway() = default;
    MotorMessagesGateway(const MotorMessagesGateway&) = delete;
    MotorMessagesGateway& operator=(const MotorMessagesGateway&) = delete;

    void NewPageAvailable();
    // Release submissionRequired and documentComplete (or abortRequested), then wait until the
    // processing thread has left its loop, and take loopEnded back.
    void DocumentIsComplete();
    void AbortIsRequested();

    docproc::PageCounter pendingPages;
    docproc::Signal documentComplete;
    docproc::Signal abortRequested;
    docproc::Signal loopEnded;
    docproc::Signal submissionRequired;

private:
    void WaitForLoopEnd();
};
