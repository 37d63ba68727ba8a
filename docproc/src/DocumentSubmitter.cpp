#include "docproc/DocumentSubmitter.h"

#include <exception>

#include "accounting/IAccountingConfig.h"
#include "docproc/Exceptions.h"
#include "docproc/IDocument.h"
#include "docproc/JobOutcome.h"
#include "docproc/Logger.h"
#include "docproc/PageOrderStrategy.h"
#include "docproc/Ticket.h"
#include "families/IJobSettings.h"
#include "roots/IDocumentSettings.h"
#include "settings/IPrinterConfig.h"

namespace {

void LogFailure(const wchar_t* message)
{
    docproc::GetLogger().Log(docproc::SourceDocProcSpaced, message, 1);
}

bool WriteBuffer(IPrinterWriter& writer, IBuffer* buffer)
{
    return writer.Write(buffer->GetData(), buffer->GetSize());
}

} // namespace

DocumentSubmitter::DocumentSubmitter() : m_factory(CreateTicketGenerator) { }

DocumentSubmitter::DocumentSubmitter(GeneratorFactory factory) : m_factory(std::move(factory)) { }

DocumentSubmitter::~DocumentSubmitter()
{
    m_ticketStrategy.reset();
    ReleaseTicketGenerator(m_ticketGenerator);
}

void DocumentSubmitter::EnsureTicketGenerator(vexa::IPrinterConfig* printerConfig)
{
    if (!m_ticketGenerator && m_factory)
        m_ticketGenerator = m_factory(TicketGeneratorCode(printerConfig->GetPrinterModel()));
    if (!m_ticketGenerator)
        throw docproc::ConstructionFailure();
}

TicketGenetationStrategy* DocumentSubmitter::CreateTicketStrategy(ITicketGenerator* generator,
    vexa::IAccountingConfig* accounting, bool isSheetSet)
{
    const int type = accounting ? accounting->GetSubmissionMode() : 0;
    switch (type) {
    case 1:
        m_ticketStrategy = std::make_unique<BasicStrategy>(generator, accounting);
        break;
    case 2:
        m_ticketStrategy = std::make_unique<AdvancedOneJobStrategy>(generator, accounting);
        break;
    case 3:
        if (isSheetSet)
            m_ticketStrategy = std::make_unique<AdvancedTwoJobsInSameFileStrategy>(generator, accounting);
        else
            m_ticketStrategy = std::make_unique<AdvancedTwoJobsStrategy>(generator, accounting);
        break;
    case 4:
        m_ticketStrategy = std::make_unique<AdvancedEmbeddedStrategy>(generator, accounting);
        break;
    default:
        m_ticketStrategy = std::make_unique<NoAccountingStrategy>(generator);
        break;
    }
    return m_ticketStrategy.get();
}

void DocumentSubmitter::Submit(IDocument* document, PageOrderStrategy* pageOrder, vexa::IAccountingConfig* accounting)
{
    // A generator that cannot be created leaves as docproc::ConstructionFailure, before the
    // printer is opened.
    EnsureTicketGenerator(document->GetPrinterConfig());
    const JobInformation* job = document->GetJobInformation();
    vexa::IDocumentSettings* settings = document->GetDocumentSettings();
    const bool ticketGeneration = settings->GetJobSettings()->getTicketGeneration()->getComputedValue();
    bool delivered = false;
    if (m_writer.Initialize(job->printerName)) {
        try {
            TicketGenetationStrategy* strategy
                = CreateTicketStrategy(m_ticketGenerator, accounting, job->isSheetSet != 0);
            if (!ticketGeneration) {
                if (m_writer.StartDocument(settings->GetDocumentText(), job->outputFile)) {
                    if (WritePrintJob(document, pageOrder, strategy))
                        delivered = m_writer.EndDocument();
                    else
                        m_writer.AbortDocument();
                }
            } else if (strategy->IsSingleSpoolJob()) {
                if (m_writer.StartDocument(settings->GetDocumentText(), job->outputFile)) {
                    if (WritePrintJob(document, pageOrder, strategy) && WriteAccountingJob(document, strategy))
                        delivered = m_writer.EndDocument();
                    else
                        m_writer.AbortDocument();
                }
            } else if (m_writer.StartDocument(settings->GetDocumentText(), job->outputFile)) {
                // The accounting job goes first, in a spool job of its own, named with the job
                // name; a strategy without an accounting ticket leaves it empty. The print job
                // follows under the job name read again, which the accounting ticket may change.
                if (WriteAccountingJob(document, strategy) && m_writer.EndDocument()
                    && m_writer.StartDocument(settings->GetDocumentText(), job->outputFile)) {
                    if (WritePrintJob(document, pageOrder, strategy))
                        delivered = m_writer.EndDocument();
                    else
                        m_writer.AbortDocument();
                }
            }
        } catch (const docproc::InvalidOperation&) {
            LogFailure(L"DocumentSubmitter::Submit -> Document submission failed.");
        }
    }
    // Aborts a spool job still open after a failure before it closes the printer.
    m_writer.Close();
    if (delivered)
        docproc::NoteDelivered();
    else
        docproc::NoteFailure("the job could not be written to the spooler");
}

bool DocumentSubmitter::CreateAccountingTicket(IDocument* document, TicketGenetationStrategy* strategy,
    ITicket*& ticket)
{
    ticket = nullptr;
    try {
        ticket = strategy->CreateAccountingTicket(document);
        return true;
    } catch (const docproc::InvalidOperation&) {
        LogFailure(L"DocumentSubmitter::Submit -> Ticket generation failed.");
        return false;
    }
}

bool DocumentSubmitter::WriteAccountingTicket(ITicket* ticket)
{
    try {
        return WriteBuffer(m_writer, ticket->GetDocumentHeader());
    } catch (const std::exception&) {
        LogFailure(L"DocumentSubmitter::Submit -> DocumentSubmitter::Submit -> Invalid accounting job ticket.");
        return false;
    }
}

bool DocumentSubmitter::WriteAccountingJob(IDocument* document, TicketGenetationStrategy* strategy)
{
    ITicket* ticket = nullptr;
    if (!CreateAccountingTicket(document, strategy, ticket))
        return false;
    return !ticket || WriteAccountingTicket(ticket);
}

bool DocumentSubmitter::WritePrintJob(IDocument* document, PageOrderStrategy* pageOrder,
    TicketGenetationStrategy* strategy)
{
    try {
        vexa::IDocumentSettings* settings = document->GetDocumentSettings();
        vexa::IJobSettings* jobSettings = settings->GetJobSettings();
        const int copies = jobSettings->getCopies()->getComputedValue();
        const bool commandDocument = TicketGeneratorCode(document->GetPrinterConfig()->GetPrinterModel()) == 1;
        const std::uint32_t pageCopies = (copies > 1 && document->GetPageCount() > document->GetFirstPageNumber()
                                             && !jobSettings->getCollate()->getComputedValue() && commandDocument)
            ? static_cast<std::uint32_t>(copies)
            : 1;
        bool ok = false;
        if (strategy->IsTicketGenerationOn(document)) {
            ITicket* ticket = strategy->CreatePrintTicket(document);
            ok = WriteBuffer(m_writer, ticket->GetDocumentHeader());
            if (ok)
                ok = pageOrder->WritePagesWithTicket(&m_writer, document, ticket, pageCopies);
            if (ok)
                ok = WriteBuffer(m_writer, ticket->GetDocumentTrailer());
        } else {
            ok = pageOrder->WritePages(&m_writer, document, pageCopies);
        }
        if (ok && settings->GetPivtrayNaming() == 2)
            settings->StorePivtraySetting();
        return ok;
    } catch (const std::exception&) {
        LogFailure(L"DocumentSubmitter::Submit -> Invalid print job ticket.");
        return false;
    }
}
