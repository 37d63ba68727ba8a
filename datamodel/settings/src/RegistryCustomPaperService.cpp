#include "settings/RegistryCustomPaperService.h"

#include <locale>
#include <iomanip>
#include <sstream>

#include "DecimalText.h"
#include "RegistryNames.h"
#include "plat/Text.h"

using namespace plat;
using namespace registry_detail;

namespace {

constexpr const wchar_t* LocalKey = L"CustomPaper";
const std::wstring SharedBase = L"CustomPaper_";

std::wstring SharedName(std::int32_t index) { return SharedBase + std::to_wstring(index); }

// Shortest decimal form in the C locale, with enough digits that every length in
// microns reads back exactly (the stream's default six digits would cut 1234567 to 1.23457e+06).
std::wstring FormatNumber(double value)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::setprecision(15) << value;
    return stream.str();
}

struct ParsedPaper {
    double width { 0 };
    double length { 0 };
    std::wstring name;
};

// Width, then length, then (when data remain) the name; never beyond the data.
ParsedPaper ParsePaper(const std::vector<BYTE>& data)
{
    std::u16string units(data.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    auto textAt = [&](std::size_t start) {
        std::size_t end = units.find(u'\0', start);
        if (end == std::u16string::npos)
            end = units.size();
        return std::u16string_view(units).substr(start, end - start);
    };
    ParsedPaper paper;
    std::size_t position = 0;
    auto width = textAt(position);
    paper.width = ParseDecimal(FromUtf16(width));
    position += width.size() + 2; // its zero unit and the two-byte gap
    if (position > units.size())
        return paper;
    auto length = textAt(position);
    paper.length = ParseDecimal(FromUtf16(length));
    position += length.size() + 2;
    if (position < units.size())
        paper.name = FromUtf16(textAt(position));
    return paper;
}

} // namespace

double ParseDecimal(std::wstring_view text) { return ParseDecimalDouble(text).value_or(0.0); }

RegistryCustomPaperService::RegistryCustomPaperService(const wchar_t* printerName, HANDLE printer)
    : m_operations(printerName, printer), m_printerName(printerName ? printerName : L"")
{
}

RegistryCustomPaperService::~RegistryCustomPaperService() = default;

void RegistryCustomPaperService::ClearLists()
{
    m_localPapers.clear();
    m_sharedPapers.clear();
}

std::vector<BYTE> RegistryCustomPaperService::PaperData(const vexa::ICustomPageSize& paper)
{
    std::vector<BYTE> data = ToUtf16LeBytes(FormatNumber(paper.GetWidth()), true);
    data.insert(data.end(), { 0, 0 });
    std::vector<BYTE> length = ToUtf16LeBytes(FormatNumber(paper.GetLength()), true);
    data.insert(data.end(), length.begin(), length.end());
    data.insert(data.end(), { 0, 0 });
    const wchar_t* name = paper.GetName();
    std::vector<BYTE> nameBytes = ToUtf16LeBytes(name ? name : L"", true);
    data.insert(data.end(), nameBytes.begin(), nameBytes.end());
    return data;
}

const RegistryCustomPaperService::PaperList& RegistryCustomPaperService::GetLocalCustomPapers()
{
    auto names = m_operations.ListLocalSubkeyValueNames(LocalKey, nullptr);
    if (names.empty())
        throw RegistryOperationFailure();
    ClearLists();
    try {
        for (const auto& name : names) {
            std::vector<BYTE> data;
            if (!ReadWholeLocalSubkey(m_operations, LocalKey, name.c_str(), data))
                continue; // a value of size 0
            ParsedPaper parsed = ParsePaper(data);
            m_localPapers.push_back(std::make_unique<vexa::CustomPageSize>(name.c_str(), parsed.width, parsed.length));
        }
    } catch (const RegistryOperationFailure&) {
        ClearLists();
        throw;
    }
    return m_localPapers;
}

const RegistryCustomPaperService::PaperList& RegistryCustomPaperService::GetSharedCustomPapers()
{
    ClearLists();
    for (std::int32_t index = 0; index >= 0; ++index) {
        std::vector<BYTE> data;
        try {
            // Read whole: no stored paper is cut to a fixed buffer.
            data = ReadWholeShared(m_operations, SharedName(index).c_str());
        } catch (const RegistryOperationFailure&) {
            break;
        }
        ParsedPaper parsed = ParsePaper(data);
        auto paper = std::make_unique<vexa::CustomPageSize>(parsed.name.c_str(), parsed.width, parsed.length);
        paper->m_shared = true;
        m_sharedPapers.push_back(std::move(paper));
    }
    if (m_sharedPapers.empty())
        throw RegistryOperationFailure();
    return m_sharedPapers;
}

void RegistryCustomPaperService::SaveCustomPaper(const vexa::ICustomPageSize& paper)
{
    if (paper.IsShared())
        AppendSharedCustomPapers({ &paper });
    else
        WriteLocalCustomPapers({ &paper });
}

void RegistryCustomPaperService::WriteLocalCustomPapers(const std::vector<const vexa::ICustomPageSize*>& papers)
{
    for (std::size_t i = 0; i < papers.size(); ++i) {
        if (!papers[i])
            continue;
        std::vector<BYTE> data = PaperData(*papers[i]);
        const wchar_t* name = papers[i]->GetName();
        m_operations.WriteLocalSubkeyValue(
            LocalKey, name ? name : L"", data.data(), static_cast<DWORD>(data.size()), nullptr, i + 1 == papers.size());
    }
}

void RegistryCustomPaperService::WriteShared(std::int32_t index, const vexa::ICustomPageSize& paper)
{
    std::vector<BYTE> data = PaperData(paper);
    try {
        m_operations.WriteShared(
            SharedName(index).c_str(), data.data(), static_cast<DWORD>(data.size()), nullptr, REG_BINARY);
    } catch (const RegistryOperationFailure&) {
    }
}

void RegistryCustomPaperService::AppendSharedCustomPapers(const std::vector<const vexa::ICustomPageSize*>& papers)
{
    std::int32_t count = 0;
    try {
        count = static_cast<std::int32_t>(GetSharedCustomPapers().size());
    } catch (const RegistryOperationFailure&) {
        count = 0;
    }
    for (const auto* paper : papers)
        if (paper)
            WriteShared(count++, *paper);
}

void RegistryCustomPaperService::DeleteLocalCustomPapers(const std::set<std::wstring>& names)
{
    for (const auto& name : names)
        m_operations.DeleteLocalSubkeyValue(LocalKey, nullptr, name.c_str());
}

void RegistryCustomPaperService::DeleteSharedCustomPapers(const std::vector<const vexa::ICustomPageSize*>& papers)
{
    const PaperList& stored = GetSharedCustomPapers();
    std::set<std::wstring> names;
    for (const auto* paper : papers)
        if (paper && paper->GetName())
            names.insert(paper->GetName());

    std::vector<const vexa::ICustomPageSize*> kept;
    for (const auto& paper : stored)
        if (!names.count(paper->GetName()))
            kept.push_back(paper.get());

    try {
        for (std::size_t i = 0; i < stored.size(); ++i)
            m_operations.DeleteShared(SharedName(static_cast<std::int32_t>(i)).c_str());
    } catch (const RegistryOperationFailure&) {
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        WriteShared(static_cast<std::int32_t>(i), *kept[i]);
}

std::int32_t RegistryCustomPaperService::CountLocalCustomPapers()
{
    return static_cast<std::int32_t>(GetLocalCustomPapers().size());
}

std::int32_t RegistryCustomPaperService::CountSharedCustomPapers()
{
    try {
        return static_cast<std::int32_t>(GetSharedCustomPapers().size());
    } catch (const RegistryOperationFailure&) {
        return 0;
    }
}

std::int32_t RegistryCustomPaperService::FindCustomPaperByName(
    const PaperList& papers, const vexa::ICustomPageSize& paper)
{
    std::wstring_view name = paper.GetName() ? paper.GetName() : L"";
    for (std::size_t i = 0; i < papers.size(); ++i)
        if (papers[i] && name == papers[i]->GetName())
            return static_cast<std::int32_t>(i);
    return -1;
}
