#include "docproc/TicketGenerationStrategy.h"

#include <stdexcept>

#include "accounting/IAccountingConfig.h"
#include "docproc/Exceptions.h"
#include "docproc/IDocument.h"
#include "docproc/Ticket.h"
#include "families/IJobSettings.h"
#include "roots/IDocumentSettings.h"
#include "settings/Exceptions.h"

namespace {

// Runs a ticket request; a docproc::InvalidOperation passes, any other standard exception
// becomes one with the strategy's text.
template <class F>
ITicket* Guarded(const char* failure, F request)
{
    try {
        return request();
    } catch (const docproc::InvalidOperation&) {
        throw;
    } catch (const std::exception&) {
        throw docproc::InvalidOperation(failure);
    }
}

ITicket* Required(ITicket* ticket, const char* failure)
{
    if (!ticket)
        throw docproc::InvalidOperation(failure);
    return ticket;
}

} // namespace

bool AccountingApplies(IDocument* document)
{
    const JobInformation* job = document->GetJobInformation();
    return !job->outputFile || !*job->outputFile || job->isSheetSet;
}

bool TicketGenetationStrategy::IsTicketGenerationOn(IDocument* document)
{
    return document->GetDocumentSettings()->GetJobSettings()->getTicketGeneration()->getComputedValue();
}

ITicket* NoAccountingStrategy::CreatePrintTicket(IDocument* document)
{
    constexpr const char* failure = "NoAccountingStrategy second ticket generation failed";
    return Guarded(failure, [&] { return Required(m_generator->CreateTicket(document), failure); });
}

ITicket* TicketGenerationWithAccountingStrategy::KindOrPlainTicket(IDocument* document, int kind, const char* failure)
{
    return Guarded(failure, [&] {
        ITicket* ticket = m_generator->CreateTicket(document, kind, m_accounting, false);
        if (!ticket)
            ticket = m_generator->CreateTicket(document);
        return Required(ticket, failure);
    });
}

ITicket* BasicStrategy::CreatePrintTicket(IDocument* document)
{
    return KindOrPlainTicket(document, ticket_kind::Last, "BasicAccountingStrategy second ticket generation failed");
}

ITicket* AdvancedOneJobStrategy::CreatePrintTicket(IDocument* document)
{
    constexpr const char* failure = "AdvancedOneJobStrategy second ticket generation failed";
    if (AccountingApplies(document))
        return KindOrPlainTicket(document, ticket_kind::Last, failure);
    return Guarded(failure, [&] { return Required(m_generator->CreateTicket(document), failure); });
}

ITicket* AdvancedEmbeddedStrategy::CreatePrintTicket(IDocument* document)
{
    constexpr const char* failure = "AdvancedEmbeddedStrategy second ticket generation failed";
    return Guarded(failure, [&] {
        ITicket* ticket = AccountingApplies(document)
            ? m_generator->CreateTicket(document, ticket_kind::EmbeddedAccounting, m_accounting, false)
            : m_generator->CreateTicket(document);
        return Required(ticket, failure);
    });
}

ITicket* AdvancedTwoJobsStrategy::CreateAccountingTicket(IDocument* document)
{
    if (!AccountingApplies(document))
        return nullptr;
    try {
        vexa::IDocumentSettings* settings = document->GetDocumentSettings();
        const wchar_t* user = settings->GetJobSettings()->getLoggedUser()->getComputedValue();
        BuildJobNames(settings->GetDocumentText(), user ? user : L"", document->GetUniqueId(), true);
        settings->SetDocumentText(m_accountingJobName.c_str());
        return m_generator->CreateTicket(document, ticket_kind::Accounting, m_accounting,
            document->GetJobInformation()->isSheetSet != 0);
    } catch (const vexa::ObjectNotFoundInCollection&) {
        throw docproc::InvalidOperation("AdvancedTwoJobsStrategy first ticket generation failed");
    } catch (const docproc::InvalidOperation&) {
        throw;
    } catch (const std::exception&) {
        throw docproc::InvalidOperation("AdvancedTwoJobsStrategy second ticket generation failed");
    }
}

ITicket* AdvancedTwoJobsStrategy::CreatePrintTicket(IDocument* document)
{
    constexpr const char* failure = "AdvancedTwoJobsStrategy second ticket generation failed";
    return Guarded(failure, [&] {
        vexa::IDocumentSettings* settings = document->GetDocumentSettings();
        const wchar_t* user = settings->GetJobSettings()->getLoggedUser()->getComputedValue();
        BuildJobNames(settings->GetDocumentText(), user ? user : L"", document->GetUniqueId(),
            AccountingApplies(document));
        settings->SetDocumentText(m_printJobName.c_str());
        return Required(m_generator->CreateTicket(document), failure);
    });
}

void AdvancedTwoJobsStrategy::BuildJobNames(const std::wstring& jobName, const std::wstring& userName,
    const std::wstring& uniqueId, bool accountingApplies)
{
    if (m_namesBuilt)
        return;
    if (!accountingApplies) {
        m_accountingJobName.clear();
        m_printJobName = jobName;
        m_namesBuilt = true;
        return;
    }
    std::wstring base = jobName.empty() ? userName : jobName;
    const vexa::ITicketEncoding* encoding = m_accounting->GetTicketEncoding();
    const wchar_t* prefixText = encoding ? encoding->GetAccountPrefix() : nullptr;
    const std::wstring prefix = prefixText ? prefixText : L"";
    const std::wstring id = uniqueId.substr(0, uniqueId.find(L'-'));
    const auto maximum = static_cast<std::uint32_t>(encoding ? encoding->GetJobNameMaxLength() : 0);
    const auto total = static_cast<std::uint32_t>(prefix.size() + base.size() + id.size());
    if (total > maximum) {
        const std::size_t cut = total - maximum;
        if (cut > base.size())
            throw std::out_of_range("invalid string position");
        base.erase(0, cut);
    }
    m_printJobName = base + id;
    m_accountingJobName = prefix + m_printJobName;
    m_namesBuilt = true;
}
