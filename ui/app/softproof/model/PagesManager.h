#pragma once
// The pages of the job the soft-proof window shows: for each page its number and the path of its
// colour thumbnail, in the order of arrival, plus the page the window opens at, whether the
// document is complete and the document's id (the base of the thumbnail file names).
//
// The gateway fills the manager on the threads the host calls it on while the window's thread
// reads it, so every operation takes the manager's lock and pages are handed out as copies.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ProofPage {
public:
    // Logs "Created new page".
    explicit ProofPage(std::uint32_t number);

    std::uint32_t GetNumber() const { return m_number; }
    // Empty until the thumbnail is registered.
    const std::wstring& GetThumbnailPath() const { return m_thumbnailPath; }
    // Logs "Thumbnail set".
    void SetThumbnailPath(const std::wstring& path);

private:
    std::uint32_t m_number { 0 };
    std::wstring m_thumbnailPath;
};

class PagesManager {
public:
    // The first page number of an empty manager.
    static constexpr std::uint32_t kNoFirstPage = 2147483647u;

    PagesManager() = default;
    PagesManager(const PagesManager&) = delete;
    PagesManager& operator=(const PagesManager&) = delete;

    // Appends a page; a number already present is appended again (lookups find the first).
    // MorvuiException "Cannot create page object for the Pages Manager... out of memory?" when
    // the page cannot be stored; the list is then unchanged.
    void AddPage(std::uint32_t number);
    // A copy of the first page of that number; MorvuiException "Requested page does not exist"
    // (logged) when there is none. Changing the copy does not change the manager.
    ProofPage GetPage(std::uint32_t number) const;
    // Sets the thumbnail path of the first page of that number; throws as GetPage.
    void SetThumbnailPath(std::uint32_t number, const std::wstring& path);
    // Copies of every page, in the order of arrival.
    std::vector<ProofPage> GetPages() const;
    std::size_t GetPageCount() const;

    // Navigation by number (unsigned comparisons), whatever the order of arrival.
    // Smallest number; kNoFirstPage when empty.
    std::uint32_t GetFirstPageNumber() const;
    // Largest number; 0 when empty.
    std::uint32_t GetLastPageNumber() const;
    // The next number after n; the last page stays on the last page.
    std::uint32_t GetNextPageNumber(std::uint32_t n) const;
    // The number before n; the first page stays on the first page.
    std::uint32_t GetPreviousPageNumber(std::uint32_t n) const;

    // The page the window opens at and shows first; 1 at creation.
    std::int32_t GetStartPage() const;
    void SetStartPage(std::int32_t page);

    // The document's unique id (copied); none until set, and a null id clears it.
    std::optional<std::wstring> GetDocumentId() const;
    void SetDocumentId(const wchar_t* id);

    bool IsDocumentComplete() const;
    // Logs "Document marked complete" before it stores the flag.
    void SetDocumentComplete(bool complete = true);

private:
    // The index of the first page of that number; the page count when there is none.
    std::size_t Find(std::uint32_t number) const;
    std::uint32_t First() const;
    std::uint32_t Last() const;

    mutable std::mutex m_mutex;
    std::vector<ProofPage> m_pages;
    bool m_complete { false };
    std::optional<std::wstring> m_documentId;
    std::int32_t m_startPage { 1 };
};
