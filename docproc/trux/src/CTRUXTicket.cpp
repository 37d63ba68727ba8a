#include "trux/CTRUXTicket.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "docproc/IDocument.h"
#include "families/IJobSettings.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/User.h"
#include "roots/IDocumentSettings.h"
#include "settings/IPrinterConfig.h"

namespace {

constexpr const char* kJobId = "00000002";

std::string ComputerName()
{
    char name[16] = {};
    plat::DWORD size = sizeof(name);
    if (!plat::GetComputerNameA(name, &size))
        return {};
    return std::string(name, strnlen(name, sizeof(name)));
}

// The low byte of each code unit.
std::string LowBytes(const wchar_t* text)
{
    std::string narrow;
    for (const char16_t unit : plat::ToUtf16(text ? text : L""))
        narrow += static_cast<char>(unit & 0xFF);
    return narrow;
}

std::unique_ptr<TRUXHeaderCommand> DataCommand(std::uintmax_t size, bool last)
{
    auto command = std::make_unique<TRUXHeaderCommand>("SendData");
    command->Add("jobID", kJobId);
    command->Add("format", "GSRaster");
    command->AddWide("datasize", std::to_wstring(size).c_str());
    command->Add("continue", last ? "OFF" : "ON");
    return command;
}

} // namespace

CTRUXTicket::CTRUXTicket(IDocument* document)
{
    BuildCommands(document);
    BuildBuffers();
}

CTRUXTicket::~CTRUXTicket() = default;

IBuffer* CTRUXTicket::GetPageHeader(std::int32_t page)
{
    if (page < 1 || static_cast<std::size_t>(page) > m_pageHeaders.size())
        throw std::out_of_range("CTRUXTicket::GetPageHeader: no such page");
    if (m_finalHeader && static_cast<std::uint32_t>(page) == m_finalPage && ++m_finalCalls >= m_finalCopies)
        return m_finalHeader;
    return m_pageHeaders[static_cast<std::size_t>(page) - 1];
}

IBuffer* CTRUXTicket::GetPageTrailer(std::int32_t)
{
    return &EmptyBuffer();
}

std::string CTRUXTicket::ReadJobKey(const wchar_t* printerName)
{
    plat::PrinterHandle printer;
    if (!printerName || printer.Open(printerName) != plat::ERROR_SUCCESS)
        return kDefaultJobKey;
    plat::BYTE data[64] = {};
    plat::DWORD type = 0;
    plat::DWORD needed = 0;
    if (plat::GetPrinterDataW(printer.get(), kJobKeyValue, &type, data, sizeof(data), &needed) != plat::ERROR_SUCCESS
        || type != plat::REG_SZ)
        return kDefaultJobKey;
    std::wstring key = plat::FromUtf16LeBytes(data, std::min<std::size_t>(needed, sizeof(data)));
    key = key.substr(0, key.find(L'\0'));
    if (key.size() != 8 || key.find_first_not_of(L"0123456789ABCDEF") != std::wstring::npos)
        return kDefaultJobKey;
    return plat::ToUtf8(key);
}

void CTRUXTicket::BuildCommands(IDocument* document)
{
    vexa::IJobSettings* job = document->GetDocumentSettings()->GetJobSettings();
    m_backToFront = job->getPageOrder()->getComputedValue() != 0;
    const int copies = job->getCopies()->getComputedValue();
    // The page-order strategies write each page once per copy when the printer does not
    // collate the copies itself.
    if (copies > 1 && document->GetPageCount() > document->GetFirstPageNumber() && !job->getCollate()->getComputedValue())
        m_finalCopies = static_cast<std::uint32_t>(copies);

    AddJobStartCommands(document);
    for (std::uint32_t page = document->GetFirstPageNumber(); page <= document->GetPageCount(); ++page)
        AddPageCommands(document, page);
    AddJobEndCommand();
}

void CTRUXTicket::AddJobStartCommands(IDocument* document)
{
    vexa::IDocumentSettings* settings = document->GetDocumentSettings();
    vexa::IJobSettings* job = settings->GetJobSettings();
    Group& group = m_commandGroups.emplace_back();

    auto start = std::make_unique<TRUXHeaderCommand>("StartJob");
    start->Add("jobID", kJobId);
    start->Add("bidi", "0");
    start->AddWide("jobname", settings->GetDocumentText());
    start->AddWide("username", job->getLoggedUser()->getComputedValue());
    start->Add("computername", ComputerName());
    start->Add("job_description", LowBytes(settings->GetDriverVersion()));
    start->Add("jkey1", ReadJobKey(document->GetPrinterConfig()->GetPrinterName()));
    group.push_back(std::move(start));

    auto configuration = std::make_unique<TRUXHeaderCommand>("SetJobConfiguration");
    configuration->Add("jobID", kJobId);
    configuration->Add("mismatch_mode", "auto");
    configuration->Add("paper_size_detection", job->getTicketGeneration()->getComputedValue() ? "auto" : "OFF");
    if (job->getCollate()->getComputedValue() || document->GetFirstPageNumber() == document->GetPageCount())
        configuration->Add("jobcopies", std::to_string(job->getCopies()->getComputedValue()));
    group.push_back(std::move(configuration));
}

void CTRUXTicket::AddPageCommands(IDocument* document, std::uint32_t page)
{
    auto configuration = BuildPageConfiguration(document, page);
    m_commandGroups.emplace_back();
    if (configuration) {
        bool repeated = false;
        if (!m_backToFront) {
            for (auto group = m_commandGroups.rbegin() + 1; group != m_commandGroups.rend(); ++group) {
                if (!group->empty() && group->front()->GetName() == "SetConfiguration") {
                    repeated = IsSameCommand(*group->front(), *configuration);
                    break;
                }
            }
        }
        if (!repeated)
            m_commandGroups.back().push_back(std::move(configuration));
    }

    // A page whose size cannot be read would be written without its announcement and read by
    // the printer as commands: the ticket fails instead.
    const std::filesystem::path file(plat::ToUtf8(document->GetPage(page)->GetPageFile()));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        throw std::runtime_error("CTRUXTicket: the size of the page file " + file.string() + " cannot be read");
    if (size == 0)
        return;
    m_commandGroups.back().push_back(DataCommand(size, false));
    // The job's last data command: the highest page with data front to back, the lowest back
    // to front.
    if (!m_backToFront || !m_finalData) {
        m_finalData = DataCommand(size, true);
        m_finalPage = page;
        m_finalGroup = m_commandGroups.size() - 1;
    }
}

void CTRUXTicket::AddJobEndCommand()
{
    auto end = std::make_unique<TRUXHeaderCommand>("EndJob");
    end->Add("jobID", kJobId);
    m_commandGroups.emplace_back().push_back(std::move(end));
}

std::string CTRUXTicket::Text(const Group& group)
{
    std::string text;
    std::string document;
    for (const auto& command : group) {
        command->Serialize(document);
        text += document;
    }
    return text;
}

void CTRUXTicket::BuildBuffers()
{
    m_documentHeader = MakeBuffer(Text(m_commandGroups.front()));
    std::string end;
    m_commandGroups.back().front()->Serialize(end);
    m_documentTrailer = MakeBuffer(end);
    for (std::size_t i = 1; i + 1 < m_commandGroups.size(); ++i)
        m_pageHeaders.push_back(MakeBuffer(Text(m_commandGroups[i])));
    if (m_finalData) {
        // The final page's group with its data command in the "OFF" form.
        const Group& group = m_commandGroups[m_finalGroup];
        std::string text;
        std::string document;
        for (const auto& command : group) {
            (command->GetName() == "SendData" ? m_finalData : command)->Serialize(document);
            text += document;
        }
        m_finalHeader = MakeBuffer(text);
    }
}

IBuffer* CTRUXTicket::MakeBuffer(const std::string& text)
{
    auto bytes = std::make_unique<std::uint8_t[]>(text.size());
    std::memcpy(bytes.get(), text.data(), text.size());
    auto buffer = std::make_unique<CBuffer>(static_cast<std::uint32_t>(text.size()), bytes.get());
    m_byteArrays.push_back(std::move(bytes));
    m_buffers.push_back(std::move(buffer));
    return m_buffers.back().get();
}
