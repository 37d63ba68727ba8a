#include "tickets/QjtTicket.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "QjtLogged.h"
#include "accounting/AccountingExceptions.h"
#include "accounting/IAccountingConfig.h"
#include "accounting/IField.h"
#include "accounting/TicketEncoding.h"
#include "docproc/IDocument.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "plat/Text.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "tickets/QjtPageSettingsView.h"
#include "tickets/QjtTranslators.h"

namespace qjt {

namespace {

constexpr std::uint8_t JobBegin[] = { '*', 'Q', 'e', 'l', 'J', 'o', 'b', 'B', 'e', 'g', 'i', 'n', 0x0A, 0x0D, 0xFF, 0xFE };
constexpr std::uint8_t JobData[] = { '*', 'Q', 'e', 'l', 'J', 'o', 'b', 'D', 'a', 't', 'a', 0x0A };
constexpr std::uint8_t JobEnd[] = { '*', 'Q', 'e', 'l', 'J', 'o', 'b', 'E', 'n', 'd', 0x0D, 0x0A };
constexpr std::uint8_t LineFeed[] = { 0x0A };
static_assert(sizeof(JobBegin) == 16 && sizeof(JobData) == 12 && sizeof(JobEnd) == 12);

struct PageBlockLine {
    const wchar_t* keyword;
    const wchar_t* value;
};

// Job lines read from the data model, each logging its own failure.
template <class F>
auto JobRead(const wchar_t* failure, F&& f)
{
    return Logged(failure, std::forward<F>(f));
}

std::wstring FieldValue(vexa::IField* field)
{
    try {
        return TextOf(field->GetCurrentValueId());
    } catch (const vexa::InvalidCurrentValueID&) {
        return TextOf(field->GetCurrentValue());
    }
}

} // namespace

void COwnedBuffer::Own(std::vector<std::uint8_t> bytes)
{
    m_bytes = std::move(bytes);
    m_size = static_cast<std::uint32_t>(m_bytes.size());
    m_data = m_bytes.data();
}

std::vector<std::uint8_t> ComposeBytes(const std::string& head, const std::wstring& body, const std::string& tail)
{
    try {
        const std::u16string units = plat::ToUtf16(body);
        std::vector<std::uint8_t> bytes;
        bytes.reserve(head.size() + 2 * units.size() + tail.size());
        bytes.insert(bytes.end(), head.begin(), head.end());
        for (const char16_t unit : units) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    } catch (const std::bad_alloc&) {
        LogFailure(L"Not enough memory");
        throw;
    }
}

// ---- Print ticket ----

CDocumentHeader::CDocumentHeader(IDocument* document, vexa::IAccountingConfig* accounting) : m_document(document)
{
    auto view = std::make_unique<CPageSettingsView>(document, 1);
    const std::string prefix(std::begin(JobBegin), std::end(JobBegin));
    m_text = CStatement(L"BeginTicket", view->GetTicketVersion()).GetLine();
    m_text += L"\n";
    try {
        const std::uint32_t pages = document->GetPageCount();
        if (pages > 0) {
            const int order = static_cast<int>(
                document->GetDocumentSettings()->GetJobSettings()->getPageOrder()->getComputedValue());
            for (std::uint32_t i = 1; i <= pages; ++i)
                m_pageMap[static_cast<std::int32_t>(i)] = static_cast<std::int32_t>(order == 1 ? pages - i + 1 : i);
        }
        WriteJobLines(view.get(), accounting);
        m_text += L"\n";
        WritePageBlocks();
        COutputBlockWriter writer(document);
        for (const auto& [position, page] : m_pageMap)
            m_text += writer.WriteBlock(position, static_cast<std::uint32_t>(page));
    } catch (const std::exception&) {
        LogFailure(L"Can't get generate settings");
        throw;
    }
    m_text += L"EndTicket\n\n";
    Own(ComposeBytes(prefix, m_text, {}));
}

void CDocumentHeader::WriteJobLines(CPageSettingsView* view, vexa::IAccountingConfig* accounting)
{
    vexa::IDocumentSettings* settings = m_document->GetDocumentSettings();
    vexa::IJobSettings* job = settings->GetJobSettings();
    const std::wstring name
        = JobRead(L"Can't get current job name from data model", [&] { return TextOf(settings->GetDocumentText()); });
    if (!name.empty())
        m_text += CJobNameStatement(QuoteSafe(name, true, true)).GetLine();
    if (accounting)
        m_text += CEmbeddedAccountTicketContains(accounting).Contents();
    m_text += JobRead(L"Can't get job type (destination) from data model", [&] {
        return std::wstring(CJobTypeStatement(static_cast<int>(job->getDestination()->getComputedValue()),
            view->GetPrintPasswordDigest())
                                .GetLine());
    });
    m_text += JobRead(L"Can't get current user name or destination from the data model", [&] {
        std::wstring lines;
        if (settings->GetPivtrayNaming() == 2) {
            const std::wstring box = job->getPivtraySetting()->getComputedValue();
            if (!box.empty())
                lines += CStatement(L"JobStore", L"boxname", L"", QuoteSafe(box, false, true), L"\"").GetLine();
            if (settings->GetQJTUserNameConvention() == 1 && view->RequiresUserAuthentication())
                lines += CStatement(L"UserName", QuoteSafe(view->GetTicketUserName(), false, true), L"\"").GetLine();
        } else if (!view->LoggedUser().empty()) {
            lines += CStatement(L"UserName", QuoteSafe(view->LoggedUser(), false, true), L"\"").GetLine();
        }
        return lines;
    });
    const std::wstring version = JobRead(
        L"Can't get submitter version from the data model", [&] { return TextOf(settings->GetDriverVersion()); });
    if (!version.empty())
        m_text += CStatement(L"CreationAppl", L"Qel Kpx " + QuoteSafe(version, false, true), L"\"").GetLine();
    const int copies = JobRead(
        L"Can't get current copies value from data model", [&] { return job->getCopies()->getComputedValue(); });
    m_text += CStatement::Integer(L"JobCopies", copies).GetLine();
    if (copies > 1) {
        const bool collate = JobRead(
            L"Can't get current collate value from data model", [&] { return job->getCollate()->getComputedValue(); });
        m_text += CStatement(L"JobCollate", collate ? L"on" : L"off").GetLine();
    }
}

void CDocumentHeader::WritePageBlocks()
{
    vexa::IDocumentSettings* settings = m_document->GetDocumentSettings();
    for (const auto& entry : m_pageMap) {
        const auto position = entry.first;
        const auto page = entry.second;
        std::wstring block;
        try {
            vexa::IImageSettings* image = settings->GetPageSettings(static_cast<unsigned>(page))->GetImageSettings();
            const auto quality = image->getQualityMode()->getComputedValue();
            const int resolution = static_cast<int>(image->getResolution()->getResolutionForQuality(quality));
            block = Logged(L"Error, when translate the page number", [&] {
                const std::wstring n = FormatInteger(position);
                const std::wstring word = CResolutionStatement(resolution).firstValue;
                const PageBlockLine lines[] = { { L"BeginBlock", nullptr }, { L"Type", L"segment" },
                    { L"Segment", nullptr }, { L"Emulation", L"HPGL2" }, { L"HPGL2 origin", L"lowerright" },
                    { L"Resolution", word.c_str() }, { L"Pens", L"off" }, { L"EndBlock", L"" } };
                std::wstring text;
                for (const PageBlockLine& line : lines) {
                    std::wstring value = line.value ? line.value : (line.keyword[0] == L'B' ? L"BlockPage" + n : n);
                    text += CStatement(line.keyword, value).GetLine();
                }
                return text + L"\n";
            });
        } catch (const std::exception&) {
            // The blocks written so far stay; the output blocks follow.
            return;
        }
        m_text += block;
    }
}

CDocumentTrailer::CDocumentTrailer() : CBuffer(sizeof(JobEnd), JobEnd) {}
CPageHeader::CPageHeader() : CBuffer(sizeof(JobData), JobData) {}
CPageTrailer::CPageTrailer() : CBuffer(sizeof(LineFeed), LineFeed) {}

CTicket::CTicket(IDocument* document, vexa::IAccountingConfig* accounting) : m_header(document, accounting) {}

// ---- Accounting ----

std::vector<std::wstring> FirstFieldIds(vexa::IAccountingConfig* accounting)
{
    std::vector<std::wstring> ids;
    for (const wchar_t* id : accounting->GetAlwaysRequiredFieldIds())
        ids.push_back(TextOf(id));
    return ids;
}

std::vector<std::wstring> SecondFieldIds(vexa::IAccountingConfig* accounting)
{
    const std::vector<std::wstring> first = FirstFieldIds(accounting);
    std::vector<std::wstring> ids;
    for (const wchar_t* id : accounting->GetFieldIds()) {
        const std::wstring text = TextOf(id);
        if (std::find(first.begin(), first.end(), text) != first.end())
            continue;
        try {
            if (accounting->GetField(id))
                ids.push_back(text);
        } catch (const std::exception&) {
            // A listed field that cannot be found is skipped.
        }
    }
    return ids;
}

std::wstring KeyValueItem(const std::wstring& name, const std::wstring& value)
{
    if (name.empty() || value.empty())
        return {};
    return L" " + name + L" \"" + value + L"\"";
}

std::wstring MarkupTag(const std::wstring& name, bool closing)
{
    return (closing ? L"</" : L"<") + name + L">";
}

std::wstring MarkupTagLine(const std::wstring& outer, const std::wstring& inner, bool closing)
{
    return L"+ \"" + MarkupTag(outer, closing) + MarkupTag(inner, closing) + L"\"\r\n";
}

std::wstring MarkupPairLine(const std::wstring& name, const std::wstring& value)
{
    return L"+ \"" + MarkupTag(name, false) + EscapeText(value, true) + MarkupTag(name, true) + L"\"\n";
}

CEmbeddedAccountTicketContains::CEmbeddedAccountTicketContains(vexa::IAccountingConfig* accounting)
    : m_accounting(accounting)
{
    m_contents = AccountInformationText();
}

std::wstring CEmbeddedAccountTicketContains::AccountInformationText() const
{
    return L"AccountInformation" + FieldLines(FirstFieldIds(m_accounting)) + FieldLines(SecondFieldIds(m_accounting))
        + L"\r\n";
}

std::wstring CEmbeddedAccountTicketContains::FieldLines(const std::vector<std::wstring>& ids) const
{
    std::wstring lines;
    for (const std::wstring& id : ids) {
        vexa::IField* field = m_accounting->GetField(id.c_str());
        if (!field)
            continue;
        const std::wstring key = TextOf(field->GetId());
        const std::wstring value = FieldValue(field);
        if (value.empty())
            continue;
        lines += L"\n +";
        lines += WrapLongLine(KeyValueItem(L"accountKey", EscapeText(key, false))
            + KeyValueItem(L"accountValue", EscapeText(value, false)));
    }
    return lines;
}

CAccountTicketContains::CAccountTicketContains(IDocument* document, vexa::IAccountingConfig* accounting, bool sheetSet)
{
    const std::string head = sheetSet ? std::string("*QelJobBegin\n\n\xFF\xFE") : std::string("%!*QelJobBegin%!\n\n\xFF\xFE");
    const std::string tail = sheetSet ? std::string("*QelJobData\r\n*QelJobEnd\r\n")
                                      : std::string("%!*QelJobData%!\r\n%!*QelJobEnd%!\r\n");
    const vexa::ITicketEncoding* encoding = accounting->GetTicketEncoding();
    if (!encoding)
        throw std::runtime_error("No ticket encoding");
    std::wstring body = L"BeginTicket 2.1\r\n";
    body += TextOf(encoding->GetSettingName()) + L"\r\n";
    std::wstring path = TextOf(encoding->GetSettingXPath());
    path = path.empty() ? path : path.substr(1);
    std::wstring outer;
    std::wstring inner;
    const auto slash = path.find(L'/');
    if (slash != std::wstring::npos && slash >= 1) {
        outer = path.substr(0, slash);
        inner = path.substr(slash + 1);
    }
    body += MarkupTagLine(outer, inner, false);
    for (const auto& list : { FirstFieldIds(accounting), SecondFieldIds(accounting) }) {
        for (const std::wstring& id : list) {
            vexa::IField* field = accounting->GetField(id.c_str());
            if (!field)
                continue;
            const std::wstring name = TextOf(field->GetId());
            if (!name.empty())
                body += MarkupPairLine(name, FieldValue(field));
        }
    }
    body += MarkupTagLine(inner, outer, true);
    body += CJobTypeStatement(2, L"").GetLineCrLf();
    body += CJobNameStatement(QuoteSafe(TextOf(document->GetDocumentSettings()->GetDocumentText()), true, true))
                .GetLineCrLf();
    body += CStatement(L"BeginBlock", L"Input").GetLineCrLf();
    body += CStatement(L"InputType", L"segment").GetLineCrLf();
    body += CStatement(L"InputSegment", L"1").GetLineCrLf();
    body += CStatement(L"InputEmulation", L"ASCII").GetLineCrLf();
    body += L"EndBlock\r\nBeginOutput\r\n";
    body += CStatement(L"IncludeBlock", L"Input").GetLineCrLf();
    body += L"EndOutput\r\nEndTicket\r\n";
    Own(ComposeBytes(head, body, tail));
}

CAccountTicket::CAccountTicket(IDocument* document, vexa::IAccountingConfig* accounting, bool sheetSet)
    : m_contents(document, accounting, sheetSet)
{
}

// ---- Generator ----

template <class Make>
ITicket* CQJTTicketGenerator::Create(Make make)
{
    try {
        m_tickets.push_back(make());
        m_last = m_tickets.back().get();
        return m_last;
    } catch (const std::exception&) {
        m_last = nullptr;
        LogFailure(L"Can't create the ticket");
        throw;
    }
}

ITicket* CQJTTicketGenerator::CreateTicket(IDocument* document)
{
    return Create([&] { return std::make_unique<CTicket>(document); });
}

ITicket* CQJTTicketGenerator::CreateTicket(
    IDocument* document, std::int32_t kind, vexa::IAccountingConfig* accounting, bool isSheetSet)
{
    if (kind == 0)
        return Create([&] { return std::make_unique<CAccountTicket>(document, accounting, isSheetSet); });
    if (kind == 1)
        return Create([&] { return std::make_unique<CTicket>(document, accounting); });
    return m_last;
}

} // namespace qjt

ITicketGenerator* CreateQjtTicketGenerator()
{
    return new qjt::CQJTTicketGenerator();
}
