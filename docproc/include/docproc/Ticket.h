#pragma once
// The ticket interfaces between the submission and the ticket writers: a generator makes the
// tickets of a document, a ticket hands out its blocks, a buffer is one block of bytes. A
// generator owns its tickets and a ticket its buffers; no caller frees either.
#include <cstdint>

class IDocument;

namespace vexa {
class IAccountingConfig;
}

class IBuffer {
public:
    virtual ~IBuffer() = default;
    virtual std::uint32_t GetSize() = 0;
    // Throws "Invalid Data Buffer" (a standard exception) when the buffer holds no data.
    virtual const std::uint8_t* GetData() = 0;
};

// A block of bytes it does not own (fixed framing constants), or none.
class CBuffer : public IBuffer {
public:
    CBuffer() = default;
    CBuffer(std::uint32_t size, const std::uint8_t* data) : m_size(size), m_data(data) {}
    std::uint32_t GetSize() override { return m_size; }
    const std::uint8_t* GetData() override;

protected:
    std::uint32_t m_size { 0 };
    const std::uint8_t* m_data { nullptr };
};

// The process-wide empty buffer (size 0, no data).
CBuffer& EmptyBuffer();

class ITicket {
public:
    virtual ~ITicket() = default;
    virtual IBuffer* GetDocumentHeader() = 0;
    virtual IBuffer* GetDocumentTrailer() = 0;
    virtual IBuffer* GetPageHeader(std::int32_t page) = 0;
    virtual IBuffer* GetPageTrailer(std::int32_t page) = 0;
};

// Ticket kinds of the second CreateTicket.
namespace ticket_kind {
inline constexpr std::int32_t Accounting = 0;
inline constexpr std::int32_t EmbeddedAccounting = 1;
inline constexpr std::int32_t Last = 2;
} // namespace ticket_kind

class ITicketGenerator {
public:
    virtual ~ITicketGenerator() = default;
    // The plain print ticket of the document.
    virtual ITicket* CreateTicket(IDocument* document) = 0;
    // A ticket of the kind; may be null (the text generator's kind 2 before any ticket).
    virtual ITicket* CreateTicket(IDocument* document, std::int32_t kind, vexa::IAccountingConfig* accounting,
        bool isSheetSet)
        = 0;
};

// 0: the text job-ticket generator, 1: the XML command generator; null for any other code and,
// until the ticket writers are built, for every code.
ITicketGenerator* CreateTicketGenerator(std::int32_t code);
// Destroys a generator with its tickets; null is ignored.
void ReleaseTicketGenerator(ITicketGenerator* generator);

// 1 when the printer model writes XML command documents (its row: IsCommandProtocolModel), else 0.
std::int32_t TicketGeneratorCode(int printerModel);
