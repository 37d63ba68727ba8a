#pragma once
// Which tickets a submission writes, chosen by the printer's accounting type: a plain print
// ticket, a print ticket carrying the accounting data, or a separate accounting job before (or,
// in one spool job, after) the print job.
#include <string>

class IDocument;
class ITicket;
class ITicketGenerator;

namespace vexa {
class IAccountingConfig;
}

// The class name is spelled so.
class TicketGenetationStrategy {
public:
    virtual ~TicketGenetationStrategy() = default;
    // Null: no accounting job.
    virtual ITicket* CreateAccountingTicket(IDocument* document) = 0;
    // Never null; docproc::InvalidOperation when no ticket can be made.
    virtual ITicket* CreatePrintTicket(IDocument* document) = 0;
    virtual bool IsSingleSpoolJob() { return false; }
    virtual bool IsTicketGenerationOn(IDocument* document);
};

class NoAccountingStrategy : public TicketGenetationStrategy {
public:
    explicit NoAccountingStrategy(ITicketGenerator* generator) : m_generator(generator) {}
    ITicket* CreateAccountingTicket(IDocument*) override { return nullptr; }
    ITicket* CreatePrintTicket(IDocument* document) override;

private:
    ITicketGenerator* m_generator;
};

class TicketGenerationWithAccountingStrategy : public TicketGenetationStrategy {
public:
    TicketGenerationWithAccountingStrategy(ITicketGenerator* generator, vexa::IAccountingConfig* accounting)
        : m_generator(generator), m_accounting(accounting)
    {
    }
    ITicket* CreateAccountingTicket(IDocument*) override { return nullptr; }

protected:
    // The ticket of the kind, or, when the generator has none to give (kind 2 before any
    // ticket), the plain print ticket. `failure` names the strategy in the exception.
    ITicket* KindOrPlainTicket(IDocument* document, int kind, const char* failure);

    ITicketGenerator* m_generator;
    vexa::IAccountingConfig* m_accounting;
};

class BasicStrategy : public TicketGenerationWithAccountingStrategy {
public:
    using TicketGenerationWithAccountingStrategy::TicketGenerationWithAccountingStrategy;
    ITicket* CreatePrintTicket(IDocument* document) override;
};

class AdvancedOneJobStrategy : public TicketGenerationWithAccountingStrategy {
public:
    using TicketGenerationWithAccountingStrategy::TicketGenerationWithAccountingStrategy;
    ITicket* CreatePrintTicket(IDocument* document) override;
};

class AdvancedEmbeddedStrategy : public TicketGenerationWithAccountingStrategy {
public:
    using TicketGenerationWithAccountingStrategy::TicketGenerationWithAccountingStrategy;
    ITicket* CreatePrintTicket(IDocument* document) override;
};

class AdvancedTwoJobsStrategy : public TicketGenerationWithAccountingStrategy {
public:
    using TicketGenerationWithAccountingStrategy::TicketGenerationWithAccountingStrategy;
    ITicket* CreateAccountingTicket(IDocument* document) override;
    ITicket* CreatePrintTicket(IDocument* document) override;
    // Once per strategy object: the print job name (job name, or user name, cut from the front to
    // fit, followed by the unique id up to its first hyphen) and the accounting job name (the
    // prefix followed by it). std::out_of_range when the prefix and id alone are too long.
    void BuildJobNames(const std::wstring& jobName, const std::wstring& userName, const std::wstring& uniqueId,
        bool accountingApplies);

    const std::wstring& AccountingJobName() const { return m_accountingJobName; }
    const std::wstring& PrintJobName() const { return m_printJobName; }

private:
    std::wstring m_accountingJobName;
    std::wstring m_printJobName;
    bool m_namesBuilt { false };
};

class AdvancedTwoJobsInSameFileStrategy : public AdvancedTwoJobsStrategy {
public:
    using AdvancedTwoJobsStrategy::AdvancedTwoJobsStrategy;
    bool IsSingleSpoolJob() override { return true; }
};

// The job has no output file, or is a sheet set.
bool AccountingApplies(IDocument* document);
