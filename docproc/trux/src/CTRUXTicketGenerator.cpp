#include "trux/CTRUXTicketGenerator.h"

#include "trux/CTRUXTicket.h"

CTRUXTicketGenerator::CTRUXTicketGenerator() = default;
CTRUXTicketGenerator::~CTRUXTicketGenerator() = default;

ITicket* CTRUXTicketGenerator::CreateTicket(IDocument* document)
{
    try {
        m_tickets.push_back(std::make_unique<CTRUXTicket>(document));
    } catch (const std::exception&) {
        m_lastTicket = nullptr;
        throw;
    }
    m_lastTicket = m_tickets.back().get();
    return m_lastTicket;
}

ITicket* CTRUXTicketGenerator::CreateTicket(IDocument* document, std::int32_t, vexa::IAccountingConfig*, bool)
{
    return CreateTicket(document);
}
