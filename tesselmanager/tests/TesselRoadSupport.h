#pragma once
// The document processor's side of the tessel road for tests and benchmarks: a document of
// pages whose settings come from the real data-model library, and the tessel manager loaded as
// the document processor loads it (module 22 beside the program, which runs as qelkpx2dp).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "IDocument.h"
#include "docproc/Exceptions.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "tesselmng/ITesselManager.h"

namespace vexa {
class IDataModel;
}

namespace tesselroad {

class FakePage final : public IPage {
public:
    FakePage(std::uint32_t number, std::wstring file) : m_number(number), m_file(std::move(file)) { }
    std::uint32_t GetPageNumber() override { return m_number; }
    const wchar_t* GetPageFile() override { return m_file.c_str(); }
    const wchar_t* GetThumbnailBwFile() override { return L""; }
    const wchar_t* GetThumbnailGlFile() override { return L""; }

private:
    std::uint32_t m_number;
    std::wstring m_file;
};

// The document as the tessel manager reads it: pages by number, the data model's settings.
class FakeDocument final : public IDocument {
public:
    explicit FakeDocument(vexa::IDocumentSettings* settings) : m_settings(settings) { }
    void AddPage(std::uint32_t) override { }
    std::uint32_t GetPageCount() override { return static_cast<std::uint32_t>(m_pages.size()); }
    std::uint32_t GetFirstPageNumber() override { return 1; }
    IPage* GetPage(std::uint32_t number) const override
    {
        const auto found = m_pages.find(number);
        if (found == m_pages.end())
            throw docproc::InvalidOperation("Null pointer");
        return found->second.get();
    }
    IPage* GetPage(std::uint32_t number) override { return std::as_const(*this).GetPage(number); }
    const JobInformation* GetJobInformation() override { return &m_job; }
    vexa::IDocumentSettings* GetDocumentSettings() override { return m_settings; }
    vexa::IDocumentSettings* CreateDocumentSettings() override { return m_settings; }
    vexa::IDocumentSettings* GetDocumentSettings() const override { return m_settings; }
    void Dump() override { }
    const std::vector<IPage*>* GetPages() override { return nullptr; }
    const wchar_t* GetUniqueId() override { return L"job"; }
    const wchar_t* GetDataPath() override { return L""; }
    vexa::IPrinterConfig* GetPrinterConfig() override { return nullptr; }

    void SetPage(std::uint32_t number, const std::filesystem::path& file)
    {
        m_pages[number] = std::make_unique<FakePage>(number, plat::FromUtf8(file.string()));
    }

private:
    vexa::IDocumentSettings* m_settings;
    std::map<std::uint32_t, std::unique_ptr<FakePage>> m_pages;
    JobInformation m_job;
};

// A printer of a shipped model on the current platform root, its data model from the real
// library, and the settings of a job of one page whose DEVMODE file lies in `dataFolder`.
class Job {
public:
    explicit Job(const std::filesystem::path& dataFolder);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    vexa::IDocumentSettings* Settings() const { return m_settings; }
    FakeDocument& Document() { return *m_document; }

private:
    plat::HMODULE m_library { nullptr };
    vexa::IDataModel* m_dataModel { nullptr };
    vexa::IDocumentSettings* m_settings { nullptr };
    std::unique_ptr<FakeDocument> m_document;
};

// The tessel manager as the document processor loads it.
struct Manager {
    plat::HMODULE library { nullptr };
    tesselmng::ITesselManager* object { nullptr };
    std::optional<std::string> failure;
};

Manager LoadManager();
void UnloadManager(Manager& manager);

} // namespace tesselroad
