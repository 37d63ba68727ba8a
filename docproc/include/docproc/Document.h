#pragma once
// The one document of a run and its pages. Pages own their files: destroying a page deletes its
// page file, settings file and both thumbnails.
#include <mutex>
#include <string>
#include <vector>

#include "docproc/IDocument.h"

namespace vexa {
class IDataModel;
}

// File kinds of a page (the suffixes of BuildJobFileName).
namespace page_file {
inline constexpr int Data = 0;
inline constexpr int Settings = 1;
inline constexpr int ThumbnailBw = 2;
inline constexpr int ThumbnailGl = 3;
} // namespace page_file

// <data path>/<unique id>_<n><suffix of kind>, or empty when it does not fit in 300 characters.
std::wstring BuildPagePath(const std::wstring& dataPath, const std::wstring& uniqueId, std::uint32_t pageNumber,
    int kind);

// Removes a page's file, logging a missing file or a failed removal with the page's lines.
void RemovePageFile(const std::wstring& path);

class Page : public IPage {
public:
    Page(std::wstring pageFile, std::uint32_t pageNumber, std::wstring settingsFile, std::wstring thumbnailBwFile,
        std::wstring thumbnailGlFile);
    // Deletes the four files.
    ~Page() override;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    std::uint32_t GetPageNumber() override;
    const wchar_t* GetPageFile() override;
    const wchar_t* GetThumbnailBwFile() override;
    const wchar_t* GetThumbnailGlFile() override;

private:
    std::mutex m_lock;
    const std::wstring m_pageFile;
    const std::uint32_t m_pageNumber;
    const std::wstring m_settingsFile;
    const std::wstring m_thumbnailBwFile;
    const std::wstring m_thumbnailGlFile;
};

class Document : public IDocument {
public:
    Document(const JobInformation& jobInformation, vexa::IDataModel* dataModel, std::wstring uniqueId,
        std::wstring dataPath, vexa::IPrinterConfig* printerConfig);
    // Destroys the pages in page order (deleting their files).
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void AddPage(std::uint32_t pageNumber) override;
    std::uint32_t GetPageCount() override;
    std::uint32_t GetFirstPageNumber() override;
    IPage* GetPage(std::uint32_t pageNumber) const override;
    IPage* GetPage(std::uint32_t pageNumber) override;
    const JobInformation* GetJobInformation() override;
    vexa::IDocumentSettings* GetDocumentSettings() override;
    vexa::IDocumentSettings* CreateDocumentSettings() override;
    vexa::IDocumentSettings* GetDocumentSettings() const override;
    void Dump() override;
    const std::vector<IPage*>* GetPages() override;
    const wchar_t* GetUniqueId() override;
    const wchar_t* GetDataPath() override;
    vexa::IPrinterConfig* GetPrinterConfig() override;

private:
    const std::uint32_t m_firstPageNumber { 1 };
    std::vector<IPage*> m_pages;
    JobInformation m_jobInformation;
    mutable std::mutex m_lock;
    const std::wstring m_uniqueId;
    const std::wstring m_dataPath;
    vexa::IDataModel* m_dataModel;
    vexa::IDocumentSettings* m_documentSettings { nullptr };
    vexa::IPrinterConfig* m_printerConfig;
};
