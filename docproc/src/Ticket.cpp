#include "docproc/Ticket.h"

#include <stdexcept>

#include "docproc/Logger.h"
#include "settings/ModelGroups.h"
#include "trux/CTRUXTicketGenerator.h"

const std::uint8_t* CBuffer::GetData()
{
    if (!m_data) {
        docproc::GetLogger().Log(L"Ticket generator", L"Invalid Data Buffer", 1);
        throw std::runtime_error("Invalid Data Buffer");
    }
    return m_data;
}

CBuffer& EmptyBuffer()
{
    static CBuffer empty;
    return empty;
}

// The text job-ticket writers (docproc/tickets).
ITicketGenerator* CreateQjtTicketGenerator();

ITicketGenerator* CreateTicketGenerator(std::int32_t code)
{
    switch (code) {
    case 0:
        return CreateQjtTicketGenerator();
    case 1:
        return new CTRUXTicketGenerator();
    default:
        return nullptr;
    }
}

void ReleaseTicketGenerator(ITicketGenerator* generator)
{
    delete generator;
}

std::int32_t TicketGeneratorCode(int printerModel) { return vexa::IsCommandProtocolModel(printerModel) ? 1 : 0; }
