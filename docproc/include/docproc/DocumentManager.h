#pragma once
// The main thread's side of a job: the data model and printer configuration, the one document,
// the reactions to the open, add-page and close messages, and the processing thread.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "docproc/DocumentProcessorLogic.h"
#include "docproc/IDocument.h"
#include "docproc/MotorMessagesGateway.h"
#include "plat/Loader.h"

namespace vexa {
class IAccountingConfig;
class IDataModel;
class IPrinterConfig;
} // namespace vexa

// Whether the accounting dialog is asked for with the window shown before processing: accounting
// is enabled and a field is empty or marked (or, where the printer validates jobs, its accounting
// could not be read), and the job is one the accounting applies to (no output file, or a sheet set).
bool AccountingDialogBeforeProcessing(vexa::IAccountingConfig* accounting, IDocument* document);

class IDocumentManager {
public:
    virtual ~IDocumentManager() = default;
    virtual void OpenDocument(const JobInformation* jobInformation, const std::wstring& uniqueId,
        const std::wstring& dataPath, bool accountingBeforeProcessing)
        = 0;
    virtual void AddPageToDocument(std::uint32_t pageNumber) = 0;
    // 0 complete, 1 or 2 abort.
    virtual void CloseDocument(std::uint32_t closeCode) = 0;
};

class DocumentManager : public IDocumentManager {
public:
    // Loads the data model by printer name and creates the printer configuration;
    // docproc::ConstructionFailure when either fails.
    explicit DocumentManager(const std::wstring& printerName);
    // Aborts a processing thread still running and waits for it, deletes the document (and the
    // page files), releases the data model.
    ~DocumentManager() override;
    DocumentManager(const DocumentManager&) = delete;
    DocumentManager& operator=(const DocumentManager&) = delete;

    void OpenDocument(const JobInformation* jobInformation, const std::wstring& uniqueId, const std::wstring& dataPath,
        bool accountingBeforeProcessing) override;
    void AddPageToDocument(std::uint32_t pageNumber) override;
    void CloseDocument(std::uint32_t closeCode) override;

    IDocument* Document() { return m_document.get(); }
    DocumentProcessorLogic& Logic() { return m_logic; }
    vexa::IPrinterConfig* PrinterConfig() { return m_printerConfig; }

private:
    void RunAccountingBeforeProcessing();
    void StartProcessingThread();
    void JoinProcessingThread();

    std::unique_ptr<IDocument> m_document;
    MotorMessagesGateway m_gateway;
    // The job's tickets come from the ticket writers' generators.
    DocumentProcessorLogic m_logic { m_gateway };
    vexa::IDataModel* m_dataModel { nullptr };
    plat::HMODULE m_dataModelModule { nullptr };
    vexa::IPrinterConfig* m_printerConfig { nullptr };
    std::thread m_thread;
    bool m_closed { false };
    bool m_threadStarted { false };
    bool m_pageError { false };
    bool m_accountingBeforeProcessing { false };
};
