#include "softproof/model/PagesManager.h"

#include <algorithm>
#include <new>

#include "core/MorvuiException.h"
#include "core/UiLog.h"

namespace {
const wchar_t* const kSource = L"Morvui Pages Manager";
}

ProofPage::ProofPage(std::uint32_t number)
    : m_number(number)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Created new page");
}

void ProofPage::SetThumbnailPath(const std::wstring& path)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Thumbnail set");
    if (&path != &m_thumbnailPath)
        m_thumbnailPath = path;
}

void PagesManager::AddPage(std::uint32_t number)
{
    try {
        ProofPage page(number);
        std::lock_guard lock(m_mutex);
        m_pages.push_back(std::move(page));
    } catch (const std::bad_alloc&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot create page object (out of memory?)");
        throw MorvuiException("Cannot create page object for the Pages Manager... out of memory?");
    }
}

std::size_t PagesManager::Find(std::uint32_t number) const
{
    const auto it = std::find_if(
        m_pages.begin(), m_pages.end(), [number](const ProofPage& page) { return page.GetNumber() == number; });
    return static_cast<std::size_t>(it - m_pages.begin());
}

namespace {
[[noreturn]] void NoSuchPage()
{
    UiLog::Write(UiLog::kFailure, kSource, L"Requested page does not exist!");
    throw MorvuiException("Requested page does not exist");
}
} // namespace

ProofPage PagesManager::GetPage(std::uint32_t number) const
{
    {
        std::lock_guard lock(m_mutex);
        const std::size_t index = Find(number);
        if (index < m_pages.size())
            return m_pages[index];
    }
    NoSuchPage();
}

void PagesManager::SetThumbnailPath(std::uint32_t number, const std::wstring& path)
{
    {
        std::lock_guard lock(m_mutex);
        const std::size_t index = Find(number);
        if (index < m_pages.size()) {
            m_pages[index].SetThumbnailPath(path);
            return;
        }
    }
    NoSuchPage();
}

std::vector<ProofPage> PagesManager::GetPages() const
{
    std::lock_guard lock(m_mutex);
    return m_pages;
}

std::size_t PagesManager::GetPageCount() const
{
    std::lock_guard lock(m_mutex);
    return m_pages.size();
}

std::uint32_t PagesManager::First() const
{
    std::uint32_t first = kNoFirstPage;
    for (const ProofPage& page : m_pages)
        first = std::min(first, page.GetNumber());
    return first;
}

std::uint32_t PagesManager::Last() const
{
    std::uint32_t last = 0;
    for (const ProofPage& page : m_pages)
        last = std::max(last, page.GetNumber());
    return last;
}

std::uint32_t PagesManager::GetFirstPageNumber() const
{
    std::lock_guard lock(m_mutex);
    return First();
}

std::uint32_t PagesManager::GetLastPageNumber() const
{
    std::lock_guard lock(m_mutex);
    return Last();
}

std::uint32_t PagesManager::GetNextPageNumber(std::uint32_t n) const
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t last = Last();
    if (n == last)
        return last;
    std::uint32_t next = last;
    for (const ProofPage& page : m_pages)
        if (page.GetNumber() > n && page.GetNumber() < next)
            next = page.GetNumber();
    return next;
}

std::uint32_t PagesManager::GetPreviousPageNumber(std::uint32_t n) const
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t first = First();
    if (n == first)
        return first;
    std::uint32_t previous = first;
    for (const ProofPage& page : m_pages)
        if (page.GetNumber() < n && page.GetNumber() > previous)
            previous = page.GetNumber();
    return previous;
}

std::int32_t PagesManager::GetStartPage() const
{
    std::lock_guard lock(m_mutex);
    return m_startPage;
}

void PagesManager::SetStartPage(std::int32_t page)
{
    std::lock_guard lock(m_mutex);
    m_startPage = page;
}

std::optional<std::wstring> PagesManager::GetDocumentId() const
{
    std::lock_guard lock(m_mutex);
    return m_documentId;
}

void PagesManager::SetDocumentId(const wchar_t* id)
{
    std::lock_guard lock(m_mutex);
    if (id)
        m_documentId = id;
    else
        m_documentId.reset();
}

bool PagesManager::IsDocumentComplete() const
{
    std::lock_guard lock(m_mutex);
    return m_complete;
}

void PagesManager::SetDocumentComplete(bool complete)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Document marked complete");
    std::lock_guard lock(m_mutex);
    m_complete = complete;
}
