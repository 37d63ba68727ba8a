#pragma once
// The message loop of a run: checks each job message against the job and drives the document
// manager until the document is closed or the conversation breaks down.
#include <cstdint>
#include <string>

#include "docproc/DocumentManager.h"
#include "docproc/MessagesQueue.h"

class MessagesHandler {
public:
    // The queue first (the rendering side is told it may post), then the document manager;
    // docproc::ConstructionFailure of the latter passes on.
    MessagesHandler(const std::wstring& printerName, const std::wstring& jobName, std::uint32_t jobId,
        const std::wstring& uniqueId, const std::wstring& outputFile, const std::wstring& dataPath, bool isSheetSet,
        bool accountingBeforeProcessing);
    virtual ~MessagesHandler() = default;
    MessagesHandler(const MessagesHandler&) = delete;
    MessagesHandler& operator=(const MessagesHandler&) = delete;

    void HandleMessages();

    DocumentManager& Manager() { return m_documentManager; }
    MessagesQueue& Queue() { return m_queue; }

private:
    MessagesQueue m_queue;
    DocumentManager m_documentManager;
    const std::wstring m_printerName;
    const std::wstring m_jobName;
    const std::uint32_t m_jobId;
    const std::wstring m_uniqueId;
    const std::wstring m_outputFile;
    const std::wstring m_dataPath;
    const bool m_isSheetSet;
    const bool m_accountingBeforeProcessing;
    JobInformation m_jobInformation;
};
