#pragma once
// The print ticket and the accounting ticket of the text job-ticket language and their
// generator. The document header is "*QelJobBegin" LF CR, the byte-order mark and the ticket text
// in UTF-16LE; pages are framed by "*QelJobData" LF and one LF; the job ends with "*QelJobEnd".
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docproc/Ticket.h"

namespace vexa {
class IAccountingConfig;
}

namespace qjt {

// A buffer that owns the bytes it composed.
class COwnedBuffer : public CBuffer {
protected:
    void Own(std::vector<std::uint8_t> bytes);

private:
    std::vector<std::uint8_t> m_bytes;
};

// Narrow prefix followed by the wide text as UTF-16LE code units (and an optional narrow tail).
std::vector<std::uint8_t> ComposeBytes(const std::string& head, const std::wstring& body, const std::string& tail);

class CDocumentHeader : public COwnedBuffer {
public:
    explicit CDocumentHeader(IDocument* document, vexa::IAccountingConfig* accounting = nullptr);
    const std::wstring& TicketText() const { return m_text; }

private:
    void WriteJobLines(class CPageSettingsView* view, vexa::IAccountingConfig* accounting);
    void WritePageBlocks();

    IDocument* m_document;
    std::map<std::int32_t, std::int32_t> m_pageMap;
    std::wstring m_text;
};

class CDocumentTrailer : public CBuffer {
public:
    CDocumentTrailer();
};

class CPageHeader : public CBuffer {
public:
    CPageHeader();
};

class CPageTrailer : public CBuffer {
public:
    CPageTrailer();
};

class CTicket : public ITicket {
public:
    explicit CTicket(IDocument* document, vexa::IAccountingConfig* accounting = nullptr);
    IBuffer* GetDocumentHeader() override { return &m_header; }
    IBuffer* GetDocumentTrailer() override { return &m_trailer; }
    IBuffer* GetPageHeader(std::int32_t) override { return &m_pageHeader; }
    IBuffer* GetPageTrailer(std::int32_t) override { return &m_pageTrailer; }

private:
    CDocumentHeader m_header;
    CDocumentTrailer m_trailer;
    CPageHeader m_pageHeader;
    CPageTrailer m_pageTrailer;
};

// The accounting fields as "AccountInformation" continuation lines of the print ticket.
class CEmbeddedAccountTicketContains : public CBuffer {
public:
    explicit CEmbeddedAccountTicketContains(vexa::IAccountingConfig* accounting);
    const std::wstring& Contents() const { return m_contents; }

    // "AccountInformation", the field lines of the first list, then of the second, CR LF.
    std::wstring AccountInformationText() const;
    // One continuation line per field of the list that has a value.
    std::wstring FieldLines(const std::vector<std::wstring>& ids) const;

private:
    std::wstring m_contents;
    vexa::IAccountingConfig* m_accounting { nullptr };
};

// The accounting job of its own: framing, ticket 2.1 with the fields as markup, CR LF lines.
class CAccountTicketContains : public COwnedBuffer {
public:
    CAccountTicketContains(IDocument* document, vexa::IAccountingConfig* accounting, bool sheetSet);
};

class CAccountTicket : public ITicket {
public:
    CAccountTicket(IDocument* document, vexa::IAccountingConfig* accounting, bool sheetSet);
    IBuffer* GetDocumentHeader() override { return &m_contents; }
    IBuffer* GetDocumentTrailer() override { return &m_trailer; }
    IBuffer* GetPageHeader(std::int32_t) override { return &m_trailer; }
    IBuffer* GetPageTrailer(std::int32_t) override { return &m_trailer; }

private:
    CAccountTicketContains m_contents;
    CPageTrailer m_trailer;
};

class CQJTTicketGenerator : public ITicketGenerator {
public:
    ITicket* CreateTicket(IDocument* document) override;
    ITicket* CreateTicket(IDocument* document, std::int32_t kind, vexa::IAccountingConfig* accounting,
        bool isSheetSet) override;

private:
    template <class Make>
    ITicket* Create(Make make);

    std::vector<std::unique_ptr<ITicket>> m_tickets;
    ITicket* m_last { nullptr };
};

// Markup helpers of the accounting ticket.
std::wstring MarkupTag(const std::wstring& name, bool closing);
std::wstring MarkupTagLine(const std::wstring& outer, const std::wstring& inner, bool closing);
std::wstring MarkupPairLine(const std::wstring& name, const std::wstring& value);
std::wstring KeyValueItem(const std::wstring& name, const std::wstring& value);
// The first and second field lists of the accounting configuration.
std::vector<std::wstring> FirstFieldIds(vexa::IAccountingConfig* accounting);
std::vector<std::wstring> SecondFieldIds(vexa::IAccountingConfig* accounting);

} // namespace qjt
