#include "docproc/Document.h"

#include <filesystem>
#include <iterator>
#include <system_error>

#include "docproc/Exceptions.h"
#include "docproc/Logger.h"
#include "families/IJobSettings.h"
#include "foundation/ModuleNaming.h"
#include "model/DataModel.h"
#include "roots/IDocumentSettings.h"
#include "settings/Exceptions.h"

std::wstring BuildPagePath(const std::wstring& dataPath, const std::wstring& uniqueId, std::uint32_t pageNumber,
    int kind)
{
    wchar_t name[300] = {};
    if (pageNumber > 0x7FFFFFFFu
        || BuildJobFileName(name, std::size(name), uniqueId.c_str(), 300, static_cast<int>(pageNumber), kind) != 1)
        return {};
    std::wstring path = dataPath;
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    path += name;
    if (path.size() >= 300)
        return {};
    return path;
}

void RemovePageFile(const std::wstring& path)
{
    const docproc::Logger& log = docproc::GetLogger();
    std::error_code error;
    const std::filesystem::path file(path);
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        log.LogText(docproc::SourceDocProcSpaced, L"Page::~Page -> File does not exist: ", path.c_str(), 1);
        return;
    }
    if (!std::filesystem::remove(file, error) || error)
        log.LogText(docproc::SourceDocProcSpaced, L"Page::~Page -> File cannot be removed: ", path.c_str(), 1);
}

Page::Page(std::wstring pageFile, std::uint32_t pageNumber, std::wstring settingsFile, std::wstring thumbnailBwFile,
    std::wstring thumbnailGlFile)
    : m_pageFile(std::move(pageFile))
    , m_pageNumber(pageNumber)
    , m_settingsFile(std::move(settingsFile))
    , m_thumbnailBwFile(std::move(thumbnailBwFile))
    , m_thumbnailGlFile(std::move(thumbnailGlFile))
{
}

Page::~Page()
{
    for (const std::wstring* path : { &m_pageFile, &m_settingsFile, &m_thumbnailBwFile, &m_thumbnailGlFile })
        RemovePageFile(*path);
}

std::uint32_t Page::GetPageNumber()
{
    std::lock_guard lock(m_lock);
    return m_pageNumber;
}

const wchar_t* Page::GetPageFile()
{
    std::lock_guard lock(m_lock);
    return m_pageFile.c_str();
}

const wchar_t* Page::GetThumbnailBwFile()
{
    std::lock_guard lock(m_lock);
    return m_thumbnailBwFile.c_str();
}

const wchar_t* Page::GetThumbnailGlFile()
{
    std::lock_guard lock(m_lock);
    return m_thumbnailGlFile.c_str();
}

Document::Document(const JobInformation& jobInformation, vexa::IDataModel* dataModel, std::wstring uniqueId,
    std::wstring dataPath, vexa::IPrinterConfig* printerConfig)
    : m_jobInformation(jobInformation)
    , m_uniqueId(std::move(uniqueId))
    , m_dataPath(std::move(dataPath))
    , m_dataModel(dataModel)
    , m_printerConfig(printerConfig)
{
}

Document::~Document()
{
    for (IPage* page : m_pages)
        delete page;
}

void Document::AddPage(std::uint32_t pageNumber)
{
    std::lock_guard lock(m_lock);
    const std::wstring pageFile = BuildPagePath(m_dataPath, m_uniqueId, pageNumber, page_file::Data);
    const std::wstring settingsFile = BuildPagePath(m_dataPath, m_uniqueId, pageNumber, page_file::Settings);
    if (pageNumber != m_pages.size() + m_firstPageNumber) {
        RemovePageFile(pageFile);
        RemovePageFile(settingsFile);
        throw docproc::InvalidOperation("Invalid page number.");
    }
    m_pages.push_back(new Page(pageFile, pageNumber, settingsFile,
        BuildPagePath(m_dataPath, m_uniqueId, pageNumber, page_file::ThumbnailBw),
        BuildPagePath(m_dataPath, m_uniqueId, pageNumber, page_file::ThumbnailGl)));
    if (pageNumber != m_firstPageNumber)
        return;
    try {
        m_documentSettings
            = m_dataModel->CreateDocumentSettings(m_uniqueId.c_str(), m_dataPath.c_str(), m_jobInformation.jobName);
    } catch (const vexa::ConstructionFailure&) {
        throw docproc::InvalidOperation("Invalid document settings.");
    }
}

std::uint32_t Document::GetPageCount()
{
    std::lock_guard lock(m_lock);
    return static_cast<std::uint32_t>(m_pages.size());
}

std::uint32_t Document::GetFirstPageNumber()
{
    std::lock_guard lock(m_lock);
    return m_firstPageNumber;
}

IPage* Document::GetPage(std::uint32_t pageNumber) const
{
    std::lock_guard lock(m_lock);
    if (pageNumber >= m_firstPageNumber && pageNumber - m_firstPageNumber < m_pages.size()) {
        if (IPage* page = m_pages[pageNumber - m_firstPageNumber])
            return page;
    } else if (pageNumber >= m_firstPageNumber) {
        docproc::GetLogger().LogNumber(docproc::SourceDocProcSpaced, L"Document::GetPage -> Invalid number of page: ",
            pageNumber, 1);
    }
    throw docproc::InvalidOperation("Null pointer");
}

IPage* Document::GetPage(std::uint32_t pageNumber)
{
    return static_cast<const Document*>(this)->GetPage(pageNumber);
}

const JobInformation* Document::GetJobInformation()
{
    std::lock_guard lock(m_lock);
    return &m_jobInformation;
}

vexa::IDocumentSettings* Document::GetDocumentSettings()
{
    return static_cast<const Document*>(this)->GetDocumentSettings();
}

vexa::IDocumentSettings* Document::CreateDocumentSettings()
{
    return m_dataModel->CreateDocumentSettings(m_uniqueId.c_str(), m_dataPath.c_str(), m_jobInformation.jobName);
}

vexa::IDocumentSettings* Document::GetDocumentSettings() const
{
    std::lock_guard lock(m_lock);
    if (!m_documentSettings)
        throw docproc::InvalidOperation("Null pointer");
    return m_documentSettings;
}

void Document::Dump()
{
    vexa::IDocumentSettings* settings = nullptr;
    {
        std::lock_guard lock(m_lock);
        settings = m_documentSettings;
    }
    if (settings)
        docproc::GetLogger().LogNumber(docproc::SourceDocProcSpaced, L"Document::Dump -> The number of copies is: ",
            static_cast<std::uint32_t>(settings->GetJobSettings()->getCopies()->getComputedValue()), 1);
}

const std::vector<IPage*>* Document::GetPages()
{
    return &m_pages;
}

const wchar_t* Document::GetUniqueId()
{
    return m_uniqueId.c_str();
}

const wchar_t* Document::GetDataPath()
{
    return m_dataPath.c_str();
}

vexa::IPrinterConfig* Document::GetPrinterConfig()
{
    return m_printerConfig;
}
