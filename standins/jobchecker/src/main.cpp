// qeljobchecker: checks what the document processor delivered for a job. It lists a printer's
// spool jobs (name, state, where they went), splits the data of each into the page files given,
// compares every segment with its file byte for byte against the expected page order, and lists
// the page files left in the data path.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LtXmlLib20/Xml.h"
#include "plat/Spooler.h"
#include "plat/TempFolder.h"
#include "plat/CommandLine.h"
#include "plat/Root.h"
#include "plat/Text.h"
#include "standin/JobFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsage = plat::ExitFailed; // an input file that cannot be read
constexpr int kFailed = plat::ExitFailed;

// Job data and page files are read whole; larger ones are refused.
constexpr std::uintmax_t kMaximumFile = std::uintmax_t { 1 } << 30;

struct Options {
    std::wstring printer;
    plat::DWORD sinceJob { 0 };
    bool backToFront { false };
    int pageCopies { 1 };
    int expectJobs { 1 };
    std::optional<fs::path> dataPath;
    std::optional<std::wstring> uniqueId;
    // The job is a sequence of XML command documents around the page data.
    bool commandDocuments { false };
    // Text job-ticket framing around the pages; the ticket's UTF-16LE text is written here.
    bool textFraming { false };
    std::optional<fs::path> ticketOut;
    std::vector<fs::path> pages;
};

const char* const kUsageText
    = "qeljobchecker --printer NAME [options] PAGEFILE...\n"
      "  PAGEFILE...              the job's page files in page order\n"
      "  --since-job ID           only jobs with a higher id\n"
      "  --order front|back       the page order the job asked for (default front)\n"
      "  --page-copies N          each page written N times in a row (default 1)\n"
      "  --expect-jobs N          how many jobs must hold the pages (default 1)\n"
      "  --data-path DIR          where page files are looked for (default: temporary folder)\n"
      "  --unique-id ID           the prefix of the job's files (default: the printer's)\n"
      "  --commands xml           the pages are framed by XML command documents\n"
      "  --framing none|text      text: the job-ticket framing wraps the pages (default none)\n"
      "  --ticket-out FILE        with text framing: the ticket's UTF-16LE text is written there";

const char* const kOptions
    = "printer= since-job= order= page-copies= expect-jobs= data-path= unique-id= commands= framing= ticket-out=";

// One of the words an option takes.
std::string OneOf(const plat::Args& args, const std::string& name, std::initializer_list<const char*> words)
{
    const std::string value = args.Option(name).value_or(*words.begin());
    for (const char* word : words)
        if (value == word)
            return value;
    throw plat::UsageError("--" + name + " " + value + ": not one of the words it takes");
}

Options Parse(const plat::Args& args)
{
    Options options;
    options.printer = plat::FromUtf8(args.Required("printer"));
    for (const auto& page : args.positional)
        options.pages.emplace_back(page);
    if (auto id = args.Option("since-job"))
        options.sinceJob = static_cast<plat::DWORD>(plat::ParseNumberArg("--since-job", *id, 0, 999999999));
    options.backToFront = OneOf(args, "order", { "front", "back" }) == "back";
    if (auto copies = args.Option("page-copies"))
        options.pageCopies = static_cast<int>(plat::ParseNumberArg("--page-copies", *copies, 1, 9999));
    if (auto count = args.Option("expect-jobs"))
        options.expectJobs = static_cast<int>(plat::ParseNumberArg("--expect-jobs", *count, 0, 1000));
    if (auto path = args.Option("data-path"))
        options.dataPath = fs::path(*path);
    if (auto id = args.Option("unique-id"))
        options.uniqueId = plat::FromUtf8(*id);
    if (args.Option("commands"))
        options.commandDocuments = OneOf(args, "commands", { "xml" }) == "xml";
    options.textFraming = OneOf(args, "framing", { "none", "text" }) == "text";
    if (auto out = args.Option("ticket-out"))
        options.ticketOut = fs::path(*out);
    return options;
}

// The data of a finished job: where it was delivered, or the spool file.
std::optional<std::vector<std::uint8_t>> JobData(const plat::JobInfo& job)
{
    // Jobs delivered to one file replace each other there: an empty one is known by its size.
    if (job.state == plat::JobState::Printed && job.size == 0)
        return std::vector<std::uint8_t> {};
    if (job.state == plat::JobState::Printed)
        return job.deliveredTo.empty() ? std::nullopt : standin::ReadWholeFile(plat::ToUtf8(job.deliveredTo), kMaximumFile);
    if (job.state == plat::JobState::Spooling || job.state == plat::JobState::Printing)
        return std::nullopt;
    const fs::path copy = fs::temp_directory_path() / ("qeljobchecker-" + std::to_string(job.id));
    if (plat::ExtractJobData(job.id, copy) != plat::ERROR_SUCCESS)
        return std::nullopt;
    auto data = standin::ReadWholeFile(copy, kMaximumFile);
    std::error_code error;
    fs::remove(copy, error);
    return data;
}

using Bytes = std::vector<std::uint8_t>;

bool MatchesAt(const Bytes& data, std::size_t at, const Bytes& page)
{
    return data.size() - at >= page.size() && std::equal(page.begin(), page.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

// Splits the data into page files, the longest match first at each place; empty pages cannot be
// seen. Page numbers count from 1; 0 stands for bytes that are no page (the rest of the data).
std::vector<std::size_t> Split(const Bytes& data, const std::vector<Bytes>& pages)
{
    std::vector<std::size_t> order(pages.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pages[a].size() > pages[b].size(); });
    std::vector<std::size_t> found;
    std::size_t at = 0;
    while (at < data.size()) {
        const auto match = std::find_if(order.begin(), order.end(),
            [&](std::size_t i) { return !pages[i].empty() && MatchesAt(data, at, pages[i]); });
        if (match == order.end()) {
            found.push_back(0);
            break;
        }
        found.push_back(*match + 1);
        at += pages[*match].size();
    }
    return found;
}

struct Comparison {
    bool equal { false };
    std::string detail;
};

// The data against the expected sequence of pages, segment by segment.
Comparison Compare(const Bytes& data, const std::vector<Bytes>& pages, const std::vector<std::size_t>& expected)
{
    std::size_t at = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const Bytes& page = pages[expected[k] - 1];
        if (!MatchesAt(data, at, page)) {
            std::size_t offset = at;
            while (offset < data.size() && offset - at < page.size() && data[offset] == page[offset - at])
                ++offset;
            return { false,
                "segment " + std::to_string(k + 1) + " (page " + std::to_string(expected[k]) + ") differs at byte "
                    + std::to_string(offset) };
        }
        at += page.size();
    }
    if (at != data.size())
        return { false, std::to_string(data.size() - at) + " bytes after the last page" };
    return { true, "every page byte for byte, " + std::to_string(data.size()) + " bytes" };
}

// The first element (in document order) of the local name, or null.
const LtXmlLib20::CXmlElement* FirstElement(const LtXmlLib20::CXmlElement* element, const std::wstring& localName)
{
    for (; element; element = element->GetNextSiblingElement()) {
        if (element->GetLocalName() == localName)
            return element;
        if (const auto* inside = FirstElement(element->GetFirstChildElement(), localName))
            return inside;
    }
    return nullptr;
}

// The text of that element, or "" when there is none.
std::string FirstText(const LtXmlLib20::CXmlDocument& document, const std::wstring& localName)
{
    const auto* element = FirstElement(document.GetDocumentElement(), localName);
    return element ? plat::ToUtf8(element->GetText()) : std::string();
}

// A job of XML command documents: every document must be well-formed XML, and every "SendData"
// is followed by exactly "datasize" bytes, which must be the expected pages in order (empty
// pages are announced by no document).
Comparison CompareCommands(const Bytes& data, const std::vector<Bytes>& pages, const std::vector<std::size_t>& expected,
    std::string& operations)
{
    std::vector<std::size_t> announced;
    for (const std::size_t page : expected)
        if (!pages[page - 1].empty())
            announced.push_back(page);
    const std::string declaration = "<?xml";
    const std::string end = "</cmd>";
    std::size_t at = 0;
    std::size_t sent = 0;
    std::size_t documents = 0;
    Comparison result { true, "" };
    while (result.equal && at < data.size()) {
        const auto start = data.begin() + static_cast<std::ptrdiff_t>(at);
        if (data.size() - at < declaration.size() || !std::equal(declaration.begin(), declaration.end(), start)) {
            result = { false, "byte " + std::to_string(at) + " starts no command document" };
            break;
        }
        const auto close = std::search(start, data.end(), end.begin(), end.end());
        if (close == data.end()) {
            result = { false, "the command document at byte " + std::to_string(at) + " has no end" };
            break;
        }
        const std::string text(start, close + static_cast<std::ptrdiff_t>(end.size()));
        ++documents;
        std::unique_ptr<LtXmlLib20::CXmlDocument> document;
        try {
            document = LtXmlLib20::CXmlDocument::LoadBytes(
                text.data(), text.size(), LtXmlLib20::CSerializationContext::GetDefaultContext());
        } catch (const LtXmlLib20::CLtXmlParseException& error) {
            result = { false, "document " + std::to_string(documents) + " is not well-formed (" + error.what() + "): " + text };
            break;
        }
        const std::string operation = FirstText(*document, L"operation");
        operations += (operations.empty() ? "" : " ") + operation;
        at += text.size();
        if (operation != "SendData")
            continue;
        const std::string size = FirstText(*document, L"datasize");
        if (size.empty() || size.size() > 18 || size.find_first_not_of("0123456789") != std::string::npos) {
            result = { false, "document " + std::to_string(documents) + " announces no size: " + text };
            break;
        }
        const std::uint64_t length = std::stoull(size);
        if (sent >= announced.size()) {
            result = { false, "document " + std::to_string(documents) + " announces more pages than expected" };
            break;
        }
        const Bytes& page = pages[announced[sent] - 1];
        if (length != page.size() || !MatchesAt(data, at, page)) {
            result = { false, "the data after document " + std::to_string(documents) + " (" + size
                    + " bytes) is not page " + std::to_string(announced[sent]) };
            break;
        }
        at += page.size();
        ++sent;
    }
    if (result.equal && sent != announced.size())
        result = { false, std::to_string(sent) + " of " + std::to_string(announced.size()) + " pages announced" };
    if (result.equal)
        result.detail = std::to_string(documents) + " documents, every announced page byte for byte";
    return result;
}

// A job of the text job-ticket language: "*QelJobBegin" LF CR, the byte-order mark FF FE, the
// ticket in UTF-16LE up to its "EndTicket" and two line feeds, per page "*QelJobData" LF, the
// page and LF, then "*QelJobEnd" CR LF. The pages are taken in the expected order.
struct Unframed {
    bool ok { false };
    std::string detail;
    Bytes ticket;
    Bytes pages;
};

Unframed UnframeText(const Bytes& data, const std::vector<Bytes>& pages, const std::vector<std::size_t>& expected)
{
    const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    const Bytes begin = bytes(std::string("*QelJobBegin\x0A\x0D\xFF\xFE", 16));
    const Bytes pageHeader = bytes("*QelJobData\n");
    const Bytes end = bytes("*QelJobEnd\r\n");
    Bytes endTicket;
    for (const char c : std::string("EndTicket\n\n")) {
        endTicket.push_back(static_cast<std::uint8_t>(c));
        endTicket.push_back(0);
    }
    Unframed result;
    if (!MatchesAt(data, 0, begin)) {
        result.detail = "no \"*QelJobBegin\" LF CR FF FE at the start";
        return result;
    }
    std::size_t at = begin.size();
    std::size_t ticketEnd = std::string::npos;
    for (std::size_t i = at; i + endTicket.size() <= data.size(); i += 2) {
        if (MatchesAt(data, i, endTicket)) {
            ticketEnd = i + endTicket.size();
            break;
        }
    }
    if (ticketEnd == std::string::npos) {
        result.detail = "no \"EndTicket\" in UTF-16LE after the framing";
        return result;
    }
    result.ticket.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(ticketEnd));
    at = ticketEnd;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const Bytes& page = pages[expected[k] - 1];
        if (!MatchesAt(data, at, pageHeader) || !MatchesAt(data, at + pageHeader.size(), page)
            || !MatchesAt(data, at + pageHeader.size() + page.size(), bytes("\n"))) {
            result.detail = "segment " + std::to_string(k + 1) + " (page " + std::to_string(expected[k])
                + ") is not framed \"*QelJobData\" LF, page, LF at byte " + std::to_string(at);
            return result;
        }
        result.pages.insert(result.pages.end(), page.begin(), page.end());
        at += pageHeader.size() + page.size() + 1;
    }
    if (at + end.size() != data.size() || !MatchesAt(data, at, end)) {
        result.detail = "no \"*QelJobEnd\" CR LF at the end (byte " + std::to_string(at) + ")";
        return result;
    }
    result.ok = true;
    result.detail = "ticket " + std::to_string(result.ticket.size()) + " bytes";
    return result;
}

std::string Join(const std::vector<std::size_t>& numbers)
{
    std::string text;
    for (const std::size_t n : numbers) {
        if (!text.empty())
            text += ' ';
        text += n == 0 ? std::string("?") : std::to_string(n);
    }
    return text.empty() ? "(none)" : text;
}

// Expected pages whose files are empty leave nothing in the data to be found: said beside the
// expected list, so that a page missing from the found list is not taken for a lost one.
std::string EmptyPagesNote(const std::vector<Bytes>& pages, const std::vector<std::size_t>& expected)
{
    std::vector<std::size_t> empty;
    for (const std::size_t page : expected)
        if (page >= 1 && page <= pages.size() && pages[page - 1].empty()
            && std::find(empty.begin(), empty.end(), page) == empty.end())
            empty.push_back(page);
    if (empty.empty())
        return {};
    return std::string(" (") + (empty.size() == 1 ? "page " : "pages ") + Join(empty)
        + (empty.size() == 1 ? " is empty and cannot be found in the data)"
                             : " are empty and cannot be found in the data)");
}

int Run(const Options& options)
{
    // The printer's jobs are looked for in an existing root; none is made.
    if (const std::string missing = plat::MissingRootMessage(); !missing.empty()) {
        std::cerr << "qeljobchecker: " << missing << "\n";
        return kFailed;
    }
    bool ok = true;
    std::vector<Bytes> pages;
    for (const fs::path& file : options.pages) {
        auto bytes = standin::ReadWholeFile(file, kMaximumFile);
        if (!bytes) {
            std::cerr << "qeljobchecker: cannot read the page file " << file.string() << "\n";
            return kUsage;
        }
        pages.push_back(std::move(*bytes));
    }
    if (const std::string problem = plat::PrinterNotOpenedMessage(options.printer); !problem.empty()) {
        std::cerr << "qeljobchecker: " << problem << "\n";
        return kFailed;
    }
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::size_t page = options.backToFront ? pages.size() - i : i + 1;
        for (int c = 0; c < options.pageCopies; ++c)
            expected.push_back(page);
    }

    const std::string printer = plat::ToUtf8(options.printer);
    std::vector<plat::JobInfo> jobs;
    for (plat::JobInfo& job : plat::ListJobs(options.printer))
        if (job.id > options.sinceJob)
            jobs.push_back(std::move(job));
    std::cout << "printer: " << printer << "\n";
    std::cout << "jobs: " << jobs.size() << "\n";
    int withPages = 0;
    for (const plat::JobInfo& job : jobs) {
        std::cout << "job " << job.id << ": \"" << plat::ToUtf8(job.document) << "\" " << plat::ToUtf8(plat::JobStateName(job.state))
                  << ", " << job.size << " bytes";
        if (!job.outputFile.empty())
            std::cout << ", output file " << plat::ToUtf8(job.outputFile);
        if (!job.deliveredTo.empty())
            std::cout << ", delivered to " << plat::ToUtf8(job.deliveredTo);
        std::cout << "\n";
        if (pages.empty())
            continue;
        const auto data = JobData(job);
        if (!data) {
            std::cout << "  data: not readable\n";
            ok = false;
            continue;
        }
        if (data->empty()) {
            std::cout << "  data: empty\n";
            continue;
        }
        ++withPages;
        const Bytes* pageData = &*data;
        Unframed unframed;
        if (options.textFraming) {
            unframed = UnframeText(*data, pages, expected);
            std::cout << "  text framing: " << (unframed.ok ? "ok, " : "BROKEN, ") << unframed.detail << "\n";
            if (!unframed.ok) {
                ok = false;
                continue;
            }
            pageData = &unframed.pages;
            if (options.ticketOut) {
                std::ofstream out(*options.ticketOut, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(unframed.ticket.data()),
                    static_cast<std::streamsize>(unframed.ticket.size()));
            }
        }
        Comparison comparison;
        if (options.commandDocuments) {
            std::string operations;
            comparison = CompareCommands(*pageData, pages, expected, operations);
            std::cout << "  command documents: " << operations << "\n";
        } else {
            std::cout << "  pages found (empty pages cannot be seen): " << Join(Split(*pageData, pages)) << "\n";
            comparison = Compare(*pageData, pages, expected);
        }
        std::cout << "  pages expected: " << Join(expected) << EmptyPagesNote(pages, expected) << "\n";
        std::cout << "  compared: " << (comparison.equal ? "equal, " : "DIFFERENT, ") << comparison.detail << "\n";
        ok = ok && comparison.equal;
    }
    if (!pages.empty()) {
        std::cout << "jobs with pages: " << withPages << "\n";
        ok = ok && withPages == options.expectJobs;
    }

    fs::path dataPath;
    if (options.dataPath)
        dataPath = *options.dataPath;
    else if (const auto temp = plat::TempFolderPath())
        dataPath = fs::path(plat::ToUtf8(*temp)).parent_path();
    const auto uniqueId = options.uniqueId ? options.uniqueId : standin::PrinterUniqueId(options.printer);
    if (!uniqueId || uniqueId->empty() || dataPath.empty()) {
        std::cout << "page files left: unknown (no unique id or data path)\n";
        ok = false;
    } else {
        const auto left = standin::PageFilesIn(dataPath, *uniqueId);
        std::cout << "page files left in " << dataPath.string() << ": " << left.size() << "\n";
        for (const fs::path& file : left)
            std::cout << "  " << file.filename().string() << "\n";
        ok = ok && left.empty();
    }
    std::cout << "result: " << (ok ? "OK" : "FAILED") << "\n";
    return ok ? 0 : kFailed;
}

} // namespace

int main(int argc, char** argv)
{
    return plat::RunProgram(argc, argv, "qeljobchecker", kUsageText, kOptions,
        [](const plat::Args& args) { return Run(Parse(args)); });
}
