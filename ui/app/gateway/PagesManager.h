#pragma once
// The pages of one job as the gateway learns them: number and thumbnail path of each page, the
// page the soft proof opens at, whether the document is complete, and the job's unique id.
// The page list is read by the window thread while the processor's threads write it, so it
// is kept under a lock and handed out as copies.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class PagesManager {
public:
    struct Page {
        std::uint32_t number { 0 };
        std::wstring thumbnail;
    };

    void SetUniqueId(const wchar_t* id);
    // Empty when the job gave none.
    std::optional<std::wstring> GetUniqueId() const;

    void AddPage(std::uint32_t number);
    // Throws MorvuiException for a page never added.
    void SetThumbnail(std::uint32_t number, const std::wstring& path);

    void SetCurrentPage(std::uint32_t number);
    std::uint32_t GetCurrentPage() const;
    void SetDocumentComplete();
    bool IsDocumentComplete() const;
    std::vector<Page> GetPages() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Page> m_pages;
    std::uint32_t m_currentPage { 1 };
    bool m_complete { false };
    std::optional<std::wstring> m_uniqueId;
};
