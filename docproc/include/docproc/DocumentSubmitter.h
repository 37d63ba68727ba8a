#pragma once
// Writes a finished job as RAW spool jobs: with ticket generation on, an accounting spool job (or
// none) and the print job, or both in one spool job for sheet sets; with it off, one spool job
// holding the pages only. A spool job that cannot be completed is aborted, never delivered.
#include <cstdint>
#include <functional>
#include <memory>

#include "docproc/PrinterWriter.h"
#include "docproc/TicketGenerationStrategy.h"

class IDocument;
class ITicket;
class ITicketGenerator;
class PageOrderStrategy;

namespace vexa {
class IAccountingConfig;
class IPrinterConfig;
} // namespace vexa

class DocumentSubmitter {
public:
    using GeneratorFactory = std::function<ITicketGenerator*(std::int32_t code)>;

    // The ticket generator of a job is made by CreateTicketGenerator.
    DocumentSubmitter();
    // Test seam: `factory` makes the ticket generator for a code; an empty factory makes none.
    explicit DocumentSubmitter(GeneratorFactory factory);
    ~DocumentSubmitter();
    DocumentSubmitter(const DocumentSubmitter&) = delete;
    DocumentSubmitter& operator=(const DocumentSubmitter&) = delete;

    // Failures are logged and end the submission; the printer is always closed. Only a ticket
    // generator that cannot be created leaves, as docproc::ConstructionFailure, before anything
    // is spooled.
    void Submit(IDocument* document, PageOrderStrategy* pageOrder, vexa::IAccountingConfig* accounting);

    // Creates the generator when there is none; docproc::ConstructionFailure when none is made.
    void EnsureTicketGenerator(vexa::IPrinterConfig* printerConfig);
    TicketGenetationStrategy* CreateTicketStrategy(ITicketGenerator* generator, vexa::IAccountingConfig* accounting,
        bool isSheetSet);
    // True when the accounting ticket (or none) was written.
    bool WriteAccountingJob(IDocument* document, TicketGenetationStrategy* strategy);
    // False (logged) when the strategy fails; `ticket` null when it has no accounting job.
    bool CreateAccountingTicket(IDocument* document, TicketGenetationStrategy* strategy, ITicket*& ticket);
    bool WriteAccountingTicket(ITicket* ticket);
    // True when the whole print job was written.
    bool WritePrintJob(IDocument* document, PageOrderStrategy* pageOrder, TicketGenetationStrategy* strategy);

    PrinterWriter& Writer() { return m_writer; }

private:
    PrinterWriter m_writer;
    GeneratorFactory m_factory;
    ITicketGenerator* m_ticketGenerator { nullptr };
    std::unique_ptr<TicketGenetationStrategy> m_ticketStrategy;
};
