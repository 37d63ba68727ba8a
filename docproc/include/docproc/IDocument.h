#pragma once
// The job's document and pages as every stage of the document processor reads them, and as the
// tessel manager reads them across its library boundary: the order of the operations is part of
// that contract (GetPage, the page's GetPageFile and GetDocumentSettings are called from there).
#include <cstdint>
#include <vector>

namespace vexa {
class IDocumentSettings;
class IPrinterConfig;
} // namespace vexa

// The job as the command line gave it; the texts belong to the message handler, which outlives
// the document.
struct JobInformation {
    const wchar_t* printerName { L"" };
    const wchar_t* jobName { L"" };
    const wchar_t* outputFile { L"" }; // empty text when there is none
    std::uint32_t jobId { 0 };
    std::int32_t isSheetSet { 0 };
};

class IPage {
public:
    virtual ~IPage() = default;
    virtual std::uint32_t GetPageNumber() = 0;
    // Texts valid until the page is destroyed.
    virtual const wchar_t* GetPageFile() = 0;
    virtual const wchar_t* GetThumbnailBwFile() = 0;
    virtual const wchar_t* GetThumbnailGlFile() = 0;
};

class IDocument {
public:
    virtual ~IDocument() = default;
    // Appends the next page; docproc::InvalidOperation for a page out of order (its files are
    // deleted) or first-page settings that cannot be built.
    virtual void AddPage(std::uint32_t pageNumber) = 0;
    virtual std::uint32_t GetPageCount() = 0;
    virtual std::uint32_t GetFirstPageNumber() = 0;
    // Both entries give the stored page, or throw docproc::InvalidOperation "Null pointer".
    virtual IPage* GetPage(std::uint32_t pageNumber) const = 0;
    virtual IPage* GetPage(std::uint32_t pageNumber) = 0;
    virtual const JobInformation* GetJobInformation() = 0;
    // Both entries give the settings of the first page's creation, or throw
    // docproc::InvalidOperation "Null pointer" before.
    virtual vexa::IDocumentSettings* GetDocumentSettings() = 0;
    // New settings from the data model (which replaces the ones it made before); not stored.
    virtual vexa::IDocumentSettings* CreateDocumentSettings() = 0;
    virtual vexa::IDocumentSettings* GetDocumentSettings() const = 0;
    virtual void Dump() = 0;
    // The pages in page order; read when no page is added any more.
    virtual const std::vector<IPage*>* GetPages() = 0;
    virtual const wchar_t* GetUniqueId() = 0;
    virtual const wchar_t* GetDataPath() = 0;
    virtual vexa::IPrinterConfig* GetPrinterConfig() = 0;
};
