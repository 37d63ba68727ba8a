#include "docproc/MessagesHandler.h"

#include "docproc/JobOutcome.h"
#include "docproc/Logger.h"

namespace {

void Number(const wchar_t* message, std::uint32_t number)
{
    docproc::GetLogger().LogNumber(docproc::SourceDocProcSpaced, message, number, 1);
}

void Numbers(const wchar_t* message, std::uint32_t first, std::uint32_t second)
{
    docproc::GetLogger().LogTwoNumbers(docproc::SourceDocProcSpaced, message, first, second, 1);
}

} // namespace

MessagesHandler::MessagesHandler(const std::wstring& printerName, const std::wstring& jobName, std::uint32_t jobId,
    const std::wstring& uniqueId, const std::wstring& outputFile, const std::wstring& dataPath, bool isSheetSet,
    bool accountingBeforeProcessing)
    : m_queue(jobId, uniqueId, printerName)
    , m_documentManager(printerName)
    , m_printerName(printerName)
    , m_jobName(jobName)
    , m_jobId(jobId)
    , m_uniqueId(uniqueId)
    , m_outputFile(outputFile)
    , m_dataPath(dataPath)
    , m_isSheetSet(isSheetSet)
    , m_accountingBeforeProcessing(accountingBeforeProcessing)
{
    m_jobInformation.printerName = m_printerName.c_str();
    m_jobInformation.jobName = m_jobName.c_str();
    m_jobInformation.outputFile = m_outputFile.c_str();
    m_jobInformation.jobId = m_jobId;
    m_jobInformation.isSheetSet = m_isSheetSet ? 1 : 0;
}

void MessagesHandler::HandleMessages()
{
    std::uint32_t expectedPage = 1;
    for (;;) {
        JobMessage message;
        if (!m_queue.GetAMessage(message)) {
            docproc::NoteFailure("the rendering side's messages could not be received");
            docproc::GetLogger().Log(docproc::SourceDocProcSpaced,
                L"MessagesHandler::HandleMessages -> Error during message reception.", 1);
            return;
        }
        switch (message.type) {
        case JobMessage::Open:
            if (message.jobId != m_jobId) {
                docproc::NoteFailure("the open message carried another job's id");
                Number(L"MessagesHandler::HandleMessages -> A message to open a document has been received but with a "
                       L"bad job identifier: ",
                    message.jobId);
                Number(L"MessagesHandler::HandleMessages -> Expected job identifier is: ", m_jobId);
                return;
            }
            m_documentManager.OpenDocument(&m_jobInformation, m_uniqueId, m_dataPath, m_accountingBeforeProcessing);
            break;
        case JobMessage::AddPage:
            if (message.jobId != m_jobId || message.parameter != expectedPage) {
                docproc::NoteFailure("a page message carried another job's id or a page out of order");
                Numbers(L"MessagesHandler::HandleMessages -> A message to add a page to the document has been received "
                        L"but with a bad job identifier and/or a bad number of page: ",
                    message.jobId, message.parameter);
                Numbers(L"MessagesHandler::HandleMessages -> Expected job identifier and number of page: ", m_jobId,
                    expectedPage);
                return;
            }
            m_documentManager.AddPageToDocument(expectedPage);
            ++expectedPage;
            break;
        case JobMessage::Close: {
            const std::uint32_t reason = message.parameter;
            const bool known = reason == job_message::CloseComplete || reason == job_message::CloseAbort
                || reason == job_message::CloseAbortOther;
            if (message.jobId != m_jobId || !known) {
                docproc::NoteFailure("the close message carried another job's id or an unknown reason");
                Numbers(L"MessagesHandler::HandleMessages -> A message to close the document has been received but with "
                        L"a bad job identifier and/or reason: ",
                    message.jobId, reason);
                Number(L"MessagesHandler::HandleMessages -> Expected job identifier is: ", m_jobId);
                return;
            }
            m_queue.DestroyQueueWindow();
            m_documentManager.CloseDocument(
                reason == job_message::CloseComplete ? 0 : (reason == job_message::CloseAbort ? 1 : 2));
            return;
        }
        default:
            break;
        }
    }
}
