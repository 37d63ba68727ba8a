#pragma once
// The processing thread of a job: it chooses the logic strategy once, lets it process each page
// as it is announced, and at a complete close lets it close its windows and submits the job in
// its page order. It ends by releasing the gateway's loopEnded, whatever happens on the way.
#include <memory>

#include "docproc/DocumentSubmitter.h"
#include "docproc/LogicStrategy.h"

class IDocument;
class MotorMessagesGateway;

namespace vexa {
class IPrinterConfig;
}

class DocumentProcessorLogic {
public:
    // The submitter makes the job's ticket generator itself (CreateTicketGenerator).
    explicit DocumentProcessorLogic(MotorMessagesGateway& gateway);
    virtual ~DocumentProcessorLogic();
    DocumentProcessorLogic(const DocumentProcessorLogic&) = delete;
    DocumentProcessorLogic& operator=(const DocumentProcessorLogic&) = delete;

    // The thread body; never throws.
    void ProcessingLoop(vexa::IPrinterConfig* printerConfig, IDocument* document, bool accountingBeforeProcessing);
    // docproc::InvalidOperation when no strategy could be made (logged).
    LogicStrategy* DefineLogicStrategy(vexa::IPrinterConfig* printerConfig, IDocument* document,
        bool accountingBeforeProcessing);
    // Waits at most 2000 ms for "Global\DocProcessorPrint<unique id>" when the job has an output file.
    static void WaitForPrintSemaphore(IDocument* document);
    // False only when DISABLE_MORVUI holds exactly "YES".
    static bool IsMorvuiEnabled();

    LogicStrategy* Strategy() { return m_strategy.get(); }
    DocumentSubmitter& Submitter() { return m_submitter; }

protected:
    // Test seam: the submitter makes its ticket generator with `factory`.
    DocumentProcessorLogic(MotorMessagesGateway& gateway, DocumentSubmitter::GeneratorFactory factory);

private:
    void Loop(vexa::IPrinterConfig* printerConfig, IDocument* document, bool accountingBeforeProcessing);
    void CloseStrategyWindows() noexcept;

    DocumentSubmitter m_submitter;
    MotorMessagesGateway& m_gateway;
    std::unique_ptr<LogicStrategy> m_strategy;
};
