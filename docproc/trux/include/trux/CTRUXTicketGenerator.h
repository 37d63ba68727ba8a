#pragma once
#include <memory>
#include <vector>

#include "docproc/Ticket.h"

class CTRUXTicket;

// Makes the command-document ticket of a document, whatever kind is asked for; owns its tickets.
class CTRUXTicketGenerator : public ITicketGenerator {
public:
    CTRUXTicketGenerator();
    ~CTRUXTicketGenerator() override;
    ITicket* CreateTicket(IDocument* document) override;
    ITicket* CreateTicket(IDocument* document, std::int32_t kind, vexa::IAccountingConfig* accounting,
        bool isSheetSet) override;

private:
    std::vector<std::unique_ptr<CTRUXTicket>> m_tickets;
    ITicket* m_lastTicket { nullptr };
};
