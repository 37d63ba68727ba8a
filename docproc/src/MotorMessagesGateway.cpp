#include "docproc/MotorMessagesGateway.h"

#include "docproc/Logger.h"

namespace {

void Trace(const wchar_t* message)
{
    docproc::GetLogger().Log(docproc::SourceDocProc, message, 2);
}

} // namespace

void MotorMessagesGateway::NewPageAvailable()
{
    Trace(L"MotorMessagesGateway::NewPageAvailable -> A new page is available.");
    pendingPages.Post();
}

void MotorMessagesGateway::DocumentIsComplete()
{
    Trace(L"MotorMessagesGateway::DocumentIsComplete -> The document is complete. The document submission is required.");
    submissionRequired.Release();
    documentComplete.Release();
    Trace(L"MotorMessagesGateway::DocumentIsComplete -> Wait for the logic thread to terminate.");
    WaitForLoopEnd();
}

void MotorMessagesGateway::AbortIsRequested()
{
    Trace(L"MotorMessagesGateway::AbortIsRequested -> An abort of the logic thread is requested.");
    abortRequested.Release();
    Trace(L"MotorMessagesGateway::AbortIsRequested -> Wait for the processing loop to terminate.");
    WaitForLoopEnd();
}

void MotorMessagesGateway::WaitForLoopEnd()
{
    loopEnded.Wait();
    loopEnded.Take();
}
