/*
 * Keeps a job's page list, current page, completion flag and id behind one mutex, which each
 * method takes for its own access, so two calls in a row are not one atomic step.
 */
#include "gateway/PagesManager.h"

#include "core/MorvuiException.h"
#include "core/UiLog.h"

namespace {
const std::wstring kSource = L"Morvui Pages Manager";
}

void PagesManager::SetUniqueId(const wchar_t* id)
{
    std::lock_guard lock(m_mutex);
    // Null clears the id, while an empty string is stored and counts as an id.
    if (id)
        m_uniqueId = id;
    else
        m_uniqueId.reset();
}

std::optional<std::wstring> PagesManager::GetUniqueId() const
{
    std::lock_guard lock(m_mutex);
    return m_uniqueId;
}

void PagesManager::AddPage(std::uint32_t number)
{
    {
        std::lock_guard lock(m_mutex);
        m_pages.push_back(Page { number, {} });
    }
    UiLog::Write(3, kSource, L"Created new page");
}

void PagesManager::SetThumbnail(std::uint32_t number, const std::wstring& path)
{
    {
        std::lock_guard lock(m_mutex);
        // AddPage does not check for duplicates, and the first match wins: with pages 1, 2, 2 a
        // thumbnail for 2 goes to the second entry and the third stays without.
        for (Page& page : m_pages) {
            if (page.number == number) {
                page.thumbnail = path;
                UiLog::Write(3, kSource, L"Thumbnail set");
                return;
            }
        }
    }
    UiLog::Write(0, kSource, L"Requested page does not exist!");
    throw MorvuiException("Requested page does not exist");
}

void PagesManager::SetCurrentPage(std::uint32_t number)
{
    std::lock_guard lock(m_mutex);
    m_currentPage = number;
}

std::uint32_t PagesManager::GetCurrentPage() const
{
    std::lock_guard lock(m_mutex);
    return m_currentPage;
}

void PagesManager::SetDocumentComplete()
{
    std::lock_guard lock(m_mutex);
    m_complete = true;
}

bool PagesManager::IsDocumentComplete() const
{
    std::lock_guard lock(m_mutex);
    return m_complete;
}

std::vector<PagesManager::Page> PagesManager::GetPages() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock; thumbnails set later do not show up in it.
    return m_pages;
}
