#include "docproc/PageOrderStrategy.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "docproc/IDocument.h"
#include "docproc/Logger.h"
#include "docproc/PrinterWriter.h"
#include "docproc/Ticket.h"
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

// A page file is opened without following a link and without waiting for a writer (a FIFO), and
// only a regular file is read: exactly the size it had when it was opened. One that shrinks or
// grows meanwhile is a page that cannot be read.
bool PageOrderStrategy::WritePage(IPrinterWriter* writer, const wchar_t* path)
{
    const docproc::Logger& log = docproc::GetLogger();
    const int fd = ::open(plat::ToUtf8(path ? path : L"").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        log.LogText(docproc::SourceDocProcSpaced,
            L"PageOrderStrategy::WritePage -> Cannot open the file where the data of the page are located: ", path, 1);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        log.LogText(docproc::SourceDocProcSpaced,
            L"PageOrderStrategy::WritePage -> The file where the data of the page are located is not a regular file: ",
            path, 1);
        ::close(fd);
        return false;
    }
    std::vector<unsigned char> buffer(ChunkSize);
    enum class Outcome { Written, Unreadable, Changed, NotWritten } outcome = Outcome::Written;
    off_t left = info.st_size;
    while (outcome == Outcome::Written && left > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<off_t>(left, static_cast<off_t>(buffer.size())));
        const ssize_t n = ::read(fd, buffer.data(), wanted);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            outcome = n == 0 ? Outcome::Changed : Outcome::Unreadable;
        } else {
            left -= n;
            if (!writer->Write(buffer.data(), static_cast<std::uint32_t>(n)))
                outcome = Outcome::NotWritten;
        }
    }
    if (outcome == Outcome::Written) {
        // Nothing may follow the size found at the start.
        unsigned char extra = 0;
        ssize_t n;
        do
            n = ::read(fd, &extra, 1);
        while (n < 0 && errno == EINTR);
        if (n != 0)
            outcome = n > 0 ? Outcome::Changed : Outcome::Unreadable;
    }
    if (outcome == Outcome::Changed)
        log.LogText(docproc::SourceDocProcSpaced,
            L"PageOrderStrategy::WritePage -> The file where the data of the page are located changed while it was read: ",
            path, 1);
    else if (outcome == Outcome::Unreadable)
        log.LogText(docproc::SourceDocProcSpaced, L"PageOrderStrategy::WritePage -> Cannot read the data of the page: ",
            path, 1);
    if (::close(fd) != 0)
        log.Log(docproc::SourceDocProcSpaced,
            L"PageOrderStrategy::WritePage -> Cannot release the the file where the data of the page are located: ", 1);
    return outcome == Outcome::Written;
}
