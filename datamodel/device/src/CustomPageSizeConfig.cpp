/*
 * Keeps a printer's shared and local custom page sizes in one map and carries changes over to the
 * registry service. Construction takes the allowed ranges from the printer settings and then loads
 * both stored lists. Additions and changes pass the name and size checks, update the map and are
 * then saved. The map owns its entries through plain pointers, while the two name lists are
 * derived from it and must be rebuilt after a change to its keys or shared flags. Import reads a
 * file into a temporary store and adds its entries one by one through the same checks.
 */
#include "device/CustomPageSizeConfig.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "device/XmlManagerLock.h"
#include "foundation/LogClient.h"
#include "plat/CarefulRead.h"
#include "plat/Text.h"
#include "settings/RegistryCustomPaperService.h"
#include "settings/XmlManager.h"
#include "units/FormatService.h"
#include "settings/LegacyCustomPaperFile.h"
#include "units/PaperSizeAlgorithm.h"

#include "CustomPageSizeArchive.h"

namespace vexa {

namespace {

void LogError(const wchar_t* message) { LogClient::Log(GetLogger(), L"DataModel", message, 1); }

// UTF-16 order: code points of the supplementary planes (surrogate pairs) sort before U+E000.
std::uint32_t Utf16Weight(wchar_t c)
{
    // Moves U+E000 to U+FFFF above the highest code point, 0x10FFFF. U+FF21 gets weight 0x11FF21,
    // so U+1F600 with its unchanged 0x1F600 sorts before it, as its surrogates would in UTF-16.
    const auto point = static_cast<std::uint32_t>(c);
    if (point >= 0xE000 && point <= 0xFFFF)
        return point + 0x110000;
    return point;
}

double ValueOf(const double* value)
{
    // A missing value is no size at all: no range allows it.
    return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

// A missing setting gives a null range, which the constructor answers with ConstructionFailure and
// CheckSize with InvalidSize.
std::unique_ptr<NumericSetting<double>> RangeOf(const LtXmlLib20::CSmartPtr<dm::CNumericSetting>& setting)
{
    if (!setting)
        return nullptr;
    const double value = setting->GetDefaultValue();
    return std::make_unique<NumericSetting<double>>(value, value, setting->GetMinValue(), setting->GetMaxValue());
}

// Whole file, when it is no larger than the bound.
bool ReadBoundedFile(const wchar_t* path, std::string& bytes)
{
    if (!path)
        return false;
    std::vector<unsigned char> read;
    if (plat::ReadFileCarefully(plat::ToUtf8(path),
            { .maxBytes = CustomPageSizeConfig::MaximumImportBytes, .minBytes = 1, .followLinks = true }, read)
        != plat::ReadOutcome::Read)
        return false;
    bytes.assign(read.begin(), read.end());
    return true;
}

} // namespace

// A name that is the beginning of another sorts first, so "A4" comes before "A4 wide".
bool Utf16Less::operator()(const std::wstring& left, const std::wstring& right) const
{
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
        [](wchar_t a, wchar_t b) { return Utf16Weight(a) < Utf16Weight(b); });
}

// Leaves the registry service and both ranges unset. Such a store can be filled from an archive,
// but Save refuses any size in CheckSize before it would reach the service.
CustomPageSizeConfig::CustomPageSizeConfig() = default;

CustomPageSizeConfig::CustomPageSizeConfig(const wchar_t* printerName, plat::HANDLE printer)
{
    // The destructor does not run for an object whose constructor throws, so the handler has to
    // free the entries loaded so far.
    try {
        m_registry = std::make_unique<RegistryCustomPaperService>(printerName, printer);
        XmlManagerLock lock(lookupDriverDataFile(printerName, printer));
        const auto settings = lock.getPrinterSettings();
        const auto editable = settings ? settings->GetEditableSettings() : nullptr;
        const auto original = editable ? editable->GetOriginal() : nullptr;
        if (original) {
            m_widthRange = RangeOf(original->GetPageWidthInMicrons());
            m_lengthRange = RangeOf(original->GetPageLengthInMicrons());
        }
        if (!m_registry || !m_widthRange || !m_lengthRange)
            throw ConstructionFailure();
        // Shared goes first so that the local list wins. If "Label" is stored as shared with
        // length 200 and as local with length 150, the second call updates the same entry to 150
        // and marks it local.
        LoadList(true);
        LoadList(false);
        RefreshNames();
    } catch (...) {
        // XmlManagerConstructionFailure, a ConstructionFailure, passes as it is.
        Clear();
        throw;
    }
}

CustomPageSizeConfig::~CustomPageSizeConfig() { Clear(); }

void CustomPageSizeConfig::Clear()
{
    // An archive may name one entry under two keys: free each entry once.
    std::set<CustomPageSize*> entries;
    for (auto& [name, entry] : m_customPageSizeList)
        entries.insert(entry);
    // The map is emptied before the entries are deleted, so it never holds dangling pointers. The
    // name lists stay as they were.
    m_customPageSizeList.clear();
    for (CustomPageSize* entry : entries)
        delete entry;
}

// A list that cannot be read counts as empty and does not fail the store. Entries with a blank
// name or a size out of range drop out without a log line, because AddOrUpdate returns null for
// them.
void CustomPageSizeConfig::LoadList(bool shared)
{
    const RegistryCustomPaperService::PaperList* papers = nullptr;
    try {
        papers = shared ? &m_registry->GetSharedCustomPapers() : &m_registry->GetLocalCustomPapers();
    } catch (const RegistryOperationFailure&) {
        return;
    }
    // Copied first: the service's lists are valid only until its next read.
    std::vector<CustomPageSize> copies;
    for (const auto& paper : *papers)
        if (paper)
            copies.emplace_back(*paper);
    for (const auto& paper : copies) {
        try {
            AddOrUpdate(paper.GetName(), paper.GetWidth(), paper.GetLength(), shared);
        } catch (const RegistryOperationFailure&) {
            LogError(L"cannot create the custom paper from registry");
            return;
        } catch (const ConfigExceptions&) {
            // One stored entry that cannot be taken over (a standard format's name, one too
            // many) is left out; it does not make the whole store fail.
            LogClient::LogWithText(GetLogger(), L"DataModel", L"custom paper skipped: ", paper.GetName(), 1);
        }
    }
}

void CustomPageSizeConfig::CheckName(const wchar_t* name)
{
    const std::wstring text = name ? name : L"";
    // A null or empty name is blank too, since all_of is true for an empty range. The limit of 255
    // keeps the argument within what isspace accepts, so a wider space such as U+2003 counts as a
    // visible character.
    const bool blank = std::all_of(text.begin(), text.end(),
        [](wchar_t c) { return static_cast<std::uint32_t>(c) <= 255 && std::isspace(static_cast<int>(c)); });
    if (blank)
        throw EmptyName();
}

void CustomPageSizeConfig::CheckStorableName(const wchar_t* name)
{
    const std::wstring_view text = name ? name : L"";
    if (!plat::IsValidUnicode(text) || plat::Utf16Length(text) > MaximumNameLength)
        throw InvalidName();
}

void CustomPageSizeConfig::CheckSize(double width, double length) const
{
    if (!m_widthRange || !m_lengthRange || !m_widthRange->isAllowed(width) || !m_lengthRange->isAllowed(length))
        throw InvalidSize();
}

void CustomPageSizeConfig::CheckMaximum() const
{
    // Has to run before an insertion: the store may hold exactly MaximumCount entries, and the
    // next one is refused.
    if (m_customPageSizeList.size() >= MaximumCount)
        throw MaximumNumberReached();
}

std::uint16_t CustomPageSizeConfig::NextFreeIndex() const
{
    // Works from the indexes held in the map at this moment, so each new index must be in place
    // before the next is asked for.
    return PaperSizeAlgorithm::Instance().GetFirstFreeCustomIndex(m_customPageSizeList);
}

// Changes the map but not the registry. Returns the updated or new entry, which the store still
// owns, or null for a blank name or a disallowed size. A standard format's name or a full store
// throws instead.
CustomPageSize* CustomPageSizeConfig::AddOrUpdate(const wchar_t* name, double width, double length, bool shared)
{
    try {
        CheckName(name);
        CheckSize(width, length);
    } catch (const EmptyName&) {
        return nullptr;
    } catch (const InvalidSize&) {
        return nullptr;
    }
    // Names are registry value names, which compare without case: a name that differs from a
    // held one only by case is that entry (else two entries in memory would be one stored value).
    auto found = m_customPageSizeList.find(name);
    // The exact spelling is tried first, and the slower scan without case runs when that finds
    // nothing. An entry found either way keeps its name and index: updating "LABEL" when "Label"
    // is held changes the size of "Label".
    if (found == m_customPageSizeList.end())
        found = std::find_if(m_customPageSizeList.begin(), m_customPageSizeList.end(),
            [name](const auto& entry) { return plat::EqualsNoCase(entry.first, name); });
    if (found != m_customPageSizeList.end()) {
        found->second->SetWidth(width);
        found->second->SetLength(length);
        found->second->m_shared = shared;
        return found->second;
    }
    // The format lookup reports an unknown name by throwing, so the exception is the good case
    // here: the name is free for a custom size.
    bool standard = true;
    try {
        FormatService::GetFormatByName(name);
    } catch (const FormatServiceException&) {
        standard = false;
    }
    if (standard)
        throw StandardFormatName();
    CheckMaximum();
    auto entry = std::make_unique<CustomPageSize>(name, width, length);
    entry->m_shared = shared;
    // The index is chosen while the entry is still outside the map, so its own initial index does
    // not take part in the search.
    entry->SetIndex(NextFreeIndex());
    CustomPageSize* added = entry.get();
    m_customPageSizeList.emplace(name, entry.release());
    return added;
}

void CustomPageSizeConfig::RefreshNames()
{
    // Rebuilds both lists from the shared flags, in map order. The methods that change several
    // entries call it once at the end.
    m_localNames.clear();
    m_sharedNames.clear();
    for (const auto& [name, entry] : m_customPageSizeList)
        (entry->IsShared() ? m_sharedNames : m_localNames).push_back(name);
}

// Compares the exact key, so a name that differs by case is not found here, although AddOrUpdate
// would treat it as the same entry.
bool CustomPageSizeConfig::Exists(const wchar_t* name) const { return name && m_customPageSizeList.count(name) != 0; }

ICustomPageSize* CustomPageSizeConfig::GetCustomPageSize(const wchar_t* name)
{
    const auto found = name ? m_customPageSizeList.find(name) : m_customPageSizeList.end();
    if (found == m_customPageSizeList.end())
        throw CustomPageSizeNotFound();
    return found->second;
}

CustomPageSize* CustomPageSizeConfig::GetCustomPageSizeByIndex(std::uint16_t index)
{
    // Indexes are not keys, hence the linear search; if several entries share an index, the first
    // in map order is returned.
    for (const auto& [name, entry] : m_customPageSizeList)
        if (entry->GetIndex() == index)
            return entry;
    throw CustomPageSizeNotFound();
}

void CustomPageSizeConfig::Add(const wchar_t* name, const double* width, const double* length)
{
    AddWithoutRefresh(name, width, length);
    RefreshNames();
}

void CustomPageSizeConfig::AddWithoutRefresh(const wchar_t* name, const double* width, const double* length)
{
    // A full store refuses the call even for a name it already holds; Modify has no such check.
    // The caller has to run RefreshNames afterwards.
    CheckMaximum();
    Save(name, width, length);
}

void CustomPageSizeConfig::Modify(const wchar_t* name, const double* width, const double* length)
{
    Save(name, width, length);
    RefreshNames();
}

void CustomPageSizeConfig::Save(const wchar_t* name, const double* width, const double* length)
{
    CheckStorableName(name);
    // AddOrUpdate would turn a bad size into a null result, so the check is made here first to let
    // InvalidSize reach the caller. A missing width or length becomes NaN and is meant to fail it.
    // A blank name ends as null below, and nothing is saved.
    CheckSize(ValueOf(width), ValueOf(length));
    if (CustomPageSize* entry = AddOrUpdate(name, ValueOf(width), ValueOf(length), false))
        m_registry->SaveCustomPaper(*entry);
}

void CustomPageSizeConfig::DeleteShared(const Names& names)
{
    if (names.empty())
        return;
    // Takes over the entries so that the plain pointers in papers stay valid during the registry
    // call. They are freed on return or on a throw, and by then the map no longer holds them.
    std::vector<std::unique_ptr<CustomPageSize>> removed;
    std::vector<const ICustomPageSize*> papers;
    for (const auto& name : names) {
        const auto found = m_customPageSizeList.find(name);
        if (found == m_customPageSizeList.end())
            continue;
        removed.emplace_back(found->second);
        papers.push_back(found->second);
        m_customPageSizeList.erase(found);
    }
    try {
        m_registry->DeleteSharedCustomPapers(papers);
    } catch (...) {
        RefreshNames();
        throw;
    }
    RefreshNames();
}

void CustomPageSizeConfig::DeleteLocal(const Names& names)
{
    if (names.empty())
        return;
    // The registry goes first: if it throws, the map and the name lists are still unchanged.
    m_registry->DeleteLocalCustomPapers(names);
    for (const auto& name : names) {
        const auto found = m_customPageSizeList.find(name);
        if (found == m_customPageSizeList.end())
            continue;
        delete found->second;
        m_customPageSizeList.erase(found);
    }
    RefreshNames();
}

void CustomPageSizeConfig::Share(const Names& names)
{
    std::vector<CustomPageSize*> entries;
    std::vector<const ICustomPageSize*> papers;
    for (const auto& name : names) {
        const auto found = m_customPageSizeList.find(name);
        if (found == m_customPageSizeList.end())
            continue;
        entries.push_back(found->second);
        papers.push_back(found->second);
    }
    if (entries.empty()) {
        RefreshNames();
        return;
    }
    // The count before appending tells where the new papers should appear. With 3 shared papers
    // and 2 appended, they are looked for at positions 3 and 4; if the write did not take effect,
    // the list still ends at 3 and neither name is marked as taken.
    const std::int32_t before = m_registry->CountSharedCustomPapers();
    m_registry->AppendSharedCustomPapers(papers);

    // Only what the shared list took leaves the user's list: a user who may not write the
    // printer's data keeps the entries local.
    Names taken;
    try {
        const auto& shared = m_registry->GetSharedCustomPapers();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t position = static_cast<std::size_t>(before) + i;
            if (position < shared.size() && shared[position]
                && std::wstring(shared[position]->GetName()) == entries[i]->GetName())
                taken.insert(entries[i]->GetName());
        }
    } catch (const RegistryOperationFailure&) {
    }
    // Local copies go after the shared ones were seen in the list. If reading that list back fails
    // at once, taken is empty and the entries stay local.
    if (!taken.empty())
        m_registry->DeleteLocalCustomPapers(taken);
    for (CustomPageSize* entry : entries)
        if (taken.count(entry->GetName()))
            entry->m_shared = true;
    RefreshNames();
}

void CustomPageSizeConfig::UnShare(const Names& names)
{
    std::vector<const ICustomPageSize*> papers;
    for (const auto& name : names) {
        const auto found = m_customPageSizeList.find(name);
        if (found == m_customPageSizeList.end())
            continue;
        found->second->m_shared = false;
        papers.push_back(found->second);
    }
    // The user's copy is written first, so that no moment leaves an entry in neither list.
    try {
        m_registry->WriteLocalCustomPapers(papers);
        m_registry->DeleteSharedCustomPapers(papers);
    } catch (...) {
        RefreshNames();
        throw;
    }
    RefreshNames();
}

void CustomPageSizeConfig::Export(const wchar_t* path)
{
    std::string text;
    try {
        // Serializing and checking the path come before the file is opened, because opening with
        // trunc would already have emptied an existing file.
        text = custom_page_size_archive::Write(*this);
    } catch (const boost::archive::archive_exception&) {
        LogError(L"cannot serialize the custom page sizes");
        throw ExportFailure();
    }
    if (!path || !*path) {
        LogError(L"cannot export the custom page sizes: no file given");
        throw ExportFailure();
    }
    std::ofstream out(std::filesystem::path(plat::ToUtf8(path)), std::ios::binary | std::ios::trunc);
    // The flush brings out errors that buffering would otherwise hide until the stream is closed,
    // where they would go unnoticed.
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
        LogClient::LogWithText(GetLogger(), L"DataModel", L"cannot export the custom page sizes to ", path, 1);
        throw ExportFailure();
    }
}

// Fills this store without the name, size and maximum checks, and may leave it partly filled on
// false. Callers therefore use a temporary store.
bool CustomPageSizeConfig::ReadArchive(const wchar_t* path)
{
    std::string bytes;
    if (!ReadBoundedFile(path, bytes))
        return false;
    return custom_page_size_archive::Read(bytes, *this);
}

void CustomPageSizeConfig::ImportEntry(const CustomPageSize& entry, bool refresh)
{
    const double width = entry.GetWidth();
    const double length = entry.GetLength();
    try {
        if (refresh)
            Add(entry.GetName(), &width, &length);
        else
            AddWithoutRefresh(entry.GetName(), &width, &length);
    } catch (const ConfigExceptions& e) {
        // One entry the store cannot take does not stop the others.
        const std::wstring why = plat::FromUtf8(e.what());
        LogClient::LogWithText(
            GetLogger(), L"DataModel", (L"custom paper not imported (" + why + L"): ").c_str(), entry.GetName(), 1);
    }
}

void CustomPageSizeConfig::Import(const wchar_t* path)
{
    CustomPageSizeConfig imported;
    // A file that is not a readable archive goes to the legacy reader, with a null path passed as
    // an empty one. The archive branch refreshes the names once after the loop, the legacy branch
    // after each added entry.
    if (imported.ReadArchive(path)) {
        for (const auto& [key, entry] : imported.m_customPageSizeList)
            ImportEntry(*entry, false);
        RefreshNames();
        return;
    }
    for (const CustomPageSize& entry : ReadLegacyCustomPaperFile(path ? path : L""))
        ImportEntry(entry, true);
}

std::uint32_t CustomPageSizeConfig::GetImportCount(const wchar_t* path)
{
    // Counts what the file yields, not what Import would accept: the checks behind ImportEntry are
    // not run here.
    CustomPageSizeConfig imported;
    if (imported.ReadArchive(path))
        return imported.GetCount();
    return static_cast<std::uint32_t>(ReadLegacyCustomPaperFile(path ? path : L"").size());
}

void CustomPageSizeConfig::ReassignIndexes()
{
    // All indexes are cleared first, so that old values do not block the new numbering.
    for (auto& [name, entry] : m_customPageSizeList)
        entry->SetIndex(0);
    // Numbers follow the stored order, shared before local: with shared B, A and local C, the
    // indexes are given out to B, A, C. Entries of a list that cannot be read keep 0 unless the
    // other list names them.
    for (bool shared : { true, false }) {
        std::vector<std::wstring> order;
        try {
            const auto& papers = shared ? m_registry->GetSharedCustomPapers() : m_registry->GetLocalCustomPapers();
            for (const auto& paper : papers)
                if (paper)
                    order.emplace_back(paper->GetName());
        } catch (const RegistryOperationFailure&) {
            continue;
        }
        for (const auto& name : order) {
            const auto found = m_customPageSizeList.find(name);
            if (found != m_customPageSizeList.end())
                found->second->SetIndex(NextFreeIndex());
        }
    }
}

} // namespace vexa
