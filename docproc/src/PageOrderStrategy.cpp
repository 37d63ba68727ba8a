#include "docproc/PageOrderStrategy.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "docproc/IDocument.h"
#include "docproc/JobOutcome.h"
#include "docproc/Logger.h"
#include "docproc/PrinterWriter.h"
#include "docproc/Ticket.h"
#include "plat/CarefulRead.h"
#include "plat/Text.h"

namespace {

constexpr std::size_t ChunkSize = 32768;

bool PlainStep(IPrinterWriter* writer, IPage* page, ITicket*, std::uint32_t copies)
{
    bool ok = true;
    for (std::uint32_t copy = 0; ok && copy < copies; ++copy)
        ok = PageOrderStrategy::WritePage(writer, page->GetPageFile());
    return ok;
}

bool TicketStep(IPrinterWriter* writer, IPage* page, ITicket* ticket, std::uint32_t copies)
{
    bool ok = true;
    for (std::uint32_t copy = 0; ok && copy < copies; ++copy) {
        const auto number = static_cast<std::int32_t>(page->GetPageNumber());
        IBuffer* header = ticket->GetPageHeader(number);
        ok = writer->Write(header->GetData(), header->GetSize());
        if (ok)
            ok = PageOrderStrategy::WritePage(writer, page->GetPageFile());
        if (ok) {
            IBuffer* trailer = ticket->GetPageTrailer(number);
            if (static_cast<std::int32_t>(trailer->GetSize()) > 0)
                ok = writer->Write(trailer->GetData(), trailer->GetSize());
        }
    }
    return ok;
}

} // namespace

bool PageOrderStrategy::WalkPages(IDocument* document, bool (*step)(IPrinterWriter*, IPage*, ITicket*, std::uint32_t),
    IPrinterWriter* writer, ITicket* ticket, std::uint32_t pageCopies)
{
    const std::vector<IPage*>& pages = *document->GetPages();
    bool ok = !pages.empty();
    const std::size_t count = pages.size();
    for (std::size_t i = 0; ok && i < count; ++i) {
        IPage* page = pages[BackToFront() ? count - 1 - i : i];
        ok = page && step(writer, page, ticket, pageCopies);
    }
    return ok;
}

bool PageOrderStrategy::WritePages(IPrinterWriter* writer, IDocument* document, std::uint32_t pageCopies)
{
    return WalkPages(document, PlainStep, writer, nullptr, pageCopies);
}

bool PageOrderStrategy::WritePagesWithTicket(IPrinterWriter* writer, IDocument* document, ITicket* ticket,
    std::uint32_t pageCopies)
{
    return WalkPages(document, TicketStep, writer, ticket, pageCopies);
}

// A page file is read carefully (plat/CarefulRead.h): not through a link, never waiting for a
// writer, only a regular file, exactly the size it had when it was opened.
bool PageOrderStrategy::WritePage(IPrinterWriter* writer, const wchar_t* path)
{
    const docproc::Logger& log = docproc::GetLogger();
    bool closeFailed = false;
    const plat::ReadOutcome outcome = plat::ReadFileCarefully(
        plat::ToUtf8(path ? path : L""), { .maxBytes = UINT64_MAX }, ChunkSize,
        [&](const unsigned char* data, std::size_t size) {
            return writer->Write(data, static_cast<std::uint32_t>(size));
        },
        &closeFailed);
    const std::string name = plat::ToUtf8(path ? path : L"");
    bool ok = false;
    switch (outcome) {
    case plat::ReadOutcome::Read:
        ok = true;
        break;
    case plat::ReadOutcome::Stopped:
        break; // the writer said why
    case plat::ReadOutcome::CannotOpen:
        docproc::NoteFailure("the page file " + name + " is missing or cannot be opened");
        log.LogText(docproc::SourceDocProcSpaced,
            L"PageOrderStrategy::WritePage -> Cannot open the file where the data of the page are located: ", path, 1);
        break;
    case plat::ReadOutcome::NotRegular:
        docproc::NoteFailure("the page file " + name + " is not a regular file");
        log.LogText(docproc::SourceDocProcSpaced,
            L"PageOrderStrategy::WritePage -> The file where the data of the page are located is not a regular file: ",
            path, 1);
        break;
    case plat::ReadOutcome::Changed:
        docproc::NoteFailure("the page file " + name + " changed while it was read");
        log.LogText(docproc::SourceDocProcSpaced,
            L"PageOrderStrategy::WritePage -> The file where the data of the page are located changed while it was read: ",
            path, 1);
        break;
    default:
        docproc::NoteFailure("the page file " + name + " cannot be read");
        log.LogText(docproc::SourceDocProcSpaced, L"PageOrderStrategy::WritePage -> Cannot read the data of the page: ",
            path, 1);
        break;
    }
    // A file that cannot be released is logged; what was written stands.
    if (closeFailed)
        log.Log(docproc::SourceDocProcSpaced,
            L"PageOrderStrategy::WritePage -> Cannot release the the file where the data of the page are located: ", 1);
    return ok;
}
