#pragma once
// The page data of a job in page order: every page file, as many times as the copies say, bare
// or framed by the ticket's page header and trailer. Files are copied in chunks of 32768 bytes.
#include <cstdint>

class IDocument;
class IPage;
class IPrinterWriter;
class ITicket;

class PageOrderStrategy {
public:
    // True when everything was written; false at the first failure (nothing more is written).
    virtual bool WritePages(IPrinterWriter* writer, IDocument* document, std::uint32_t pageCopies);
    // An exception of a ticket buffer passes on.
    virtual bool WritePagesWithTicket(IPrinterWriter* writer, IDocument* document, ITicket* ticket,
        std::uint32_t pageCopies);
    virtual ~PageOrderStrategy() = default;

    // Copies the file into the spool job; false (logged) when it cannot be opened, read or written.
    static bool WritePage(IPrinterWriter* writer, const wchar_t* path);

protected:
    virtual bool BackToFront() const = 0;

private:
    bool WalkPages(IDocument* document, bool (*step)(IPrinterWriter*, IPage*, ITicket*, std::uint32_t),
        IPrinterWriter* writer, ITicket* ticket, std::uint32_t pageCopies);
};

class FrontToBackStrategy : public PageOrderStrategy {
protected:
    bool BackToFront() const override { return false; }
};

class BackToFrontStrategy : public PageOrderStrategy {
protected:
    bool BackToFront() const override { return true; }
};
