#pragma once
// The document processor's tests: a printer of a shipped model on a platform root of its own, a
// job's data folder with page files, the log lines, and components of the test's own (user
// interface, layout decisions, tessel and PDL managers, accounting) in place of the libraries.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "accounting/IAccountingConfig.h"
#include "docproc/Document.h"
#include "modeltest/ModelTest.h"
#include "model/DataModel.h"
#include "settings/IPrinterConfig.h"
#include "uigateway/IMorvui.h"

namespace vexa {
class IJobSettings;
}

namespace doctest {

// Thread-safe record of what the fakes were asked, one text per call.
class Trace {
public:
    void Add(std::string entry);
    std::vector<std::string> Entries() const;
    bool Has(const std::string& entry) const;
    std::size_t Count(const std::string& entry) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Log lines of the document processor while the object lives: "source|level|message".
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::wstring> Lines() const;
    bool Has(const std::wstring& line) const;
    bool HasPrefix(const std::wstring& prefix) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_lines;
};

// The script of the user-interface fake.
struct UiScript {
    // Abort flag given when a window closes on DocumentComplete or Signal.
    std::int32_t closeFlag { 0 };
    // The soft-proof window closes with this flag at this page event (0: never).
    std::uint32_t closeAtPage { 0 };
    std::int32_t closeAtPageFlag { 1 };
    // Windows close when the document is complete.
    bool closeOnComplete { true };
    // The accounting window closes as soon as it opens, with this flag.
    bool closeAccountingAtOnce { false };
    std::int32_t accountingFlag { 0 };
    // Flags of the first accounting windows of the job, in order (later ones: accountingFlag).
    std::vector<std::int32_t> accountingFlags;
    // A window of this kind cannot be opened: the library throws (-1: every window opens).
    std::int32_t failOpenKind { -1 };
};

class FakeUi : public IMorvui {
public:
    FakeUi(std::shared_ptr<Trace> trace, UiScript script) : m_trace(std::move(trace)), m_script(script) {}
    void SetModule(plat::HMODULE module) override { m_module = module; }
    plat::HMODULE GetModule() override { return m_module; }
    void Release() override;
    void OpenSplash() override {}
    void CloseSplash() override {}
    std::int32_t OpenDriverUI(vexa::IPrintSettings*, vexa::IPrinterConfig*, const wchar_t*, std::int32_t) override
    {
        return 1;
    }
    void OpenSoftProofUI(std::int32_t mode, vexa::IDocumentSettings* settings, vexa::IPrinterConfig* config,
        const wchar_t* printerName, ICloseCallback* callback) override;
    void PageEvent(std::uint32_t page) override;
    void ThumbnailReady(std::uint32_t page) override;
    void SetCurrentPage(std::uint32_t page) override;
    void DocumentComplete() override;
    void Signal() override;
    std::int32_t ShowMessageBox(std::int32_t, const wchar_t*, const wchar_t*, std::uint32_t) override { return 1; }

    // Called with each thumbnail event (on the thumbnail thread).
    std::function<void(std::uint32_t)> onThumbnail;

private:
    void CloseAll(std::int32_t flag);

    std::shared_ptr<Trace> m_trace;
    UiScript m_script;
    plat::HMODULE m_module { nullptr };
    std::mutex m_mutex;
    ICloseCallback* m_accounting { nullptr };
    ICloseCallback* m_softProof { nullptr };
};

// The layout decision fake: per computed page (counted from 1) the warning bits to set, and a
// page whose computation fails (with ab::ABRunFailure, or with another exception type).
struct AbScript {
    std::map<std::uint32_t, unsigned> warnings;
    std::uint32_t failAt { 0 };
    bool failWithForeignException { false };
};

// The components the hook hands out, with their scripts; null makes a library missing.
struct Components {
    std::shared_ptr<Trace> trace { std::make_shared<Trace>() };
    UiScript ui;
    AbScript ab;
    std::uint32_t tesselFailAt { 0 };
    // Width of the image the PDL fake renders.
    int renderWidth { 400 };
    std::set<int> missing;
    std::wstring printerName;
    std::function<void(std::uint32_t)> onThumbnail;
};

// Installs the hook for the object's lifetime.
class ComponentsHook {
public:
    explicit ComponentsHook(Components& components);
    ~ComponentsHook();
};

// A configurable accounting configuration.
class FakeAccounting : public vexa::IAccountingConfig {
public:
    bool required { false };
    bool emptyField { false };
    bool markedField { false };
    int type { 0 };
    vexa::ITicketEncoding* encoding { nullptr };

    void StoreValues() override {}
    void RestoreValues() override {}
    void CommitValues() override {}
    int downloadStatus { 0 };

    void Initialize() override {}
    int GetDownloadStatus() const override { return downloadStatus; }
    int GetSubmissionMode() const override { return type; }
    bool IsAccountingRequired() const override { return required; }
    bool IsAlwaysRequiredFieldEmpty() const override { return emptyField; }
    bool HasClearFields() const override { return markedField; }
    vexa::ITicketEncoding* GetTicketEncoding() const override { return encoding; }
    vexa::IField* GetField(const wchar_t*) const override { return nullptr; }
    const std::vector<const wchar_t*>& GetFieldIds() const override { return m_ids; }
    const std::vector<const wchar_t*>& GetTopLevelFieldIds() const override { return m_ids; }
    const std::vector<const wchar_t*>& GetAlwaysRequiredFieldIds() const override { return m_ids; }
    const std::vector<const wchar_t*>& GetFilledOptionalFieldIds() override { return m_ids; }
    void WaitingAccountingInfoDownload() override {}
    bool IsDownloading() const override { return false; }

private:
    std::vector<const wchar_t*> m_ids;
};

// The real printer configuration with the test's accounting configuration and, optionally,
// another printer model.
class TestPrinterConfig : public vexa::IPrinterConfig {
public:
    TestPrinterConfig(vexa::IPrinterConfig* real, vexa::IAccountingConfig* accounting)
        : m_real(real), m_accounting(accounting)
    {
    }
    int GetPrinterModel() override { return model >= 0 ? model : m_real->GetPrinterModel(); }
    vexa::IFeeder* GetFeeder(int feeder) override { return m_real->GetFeeder(feeder); }
    vexa::IUserConfig* GetUserConfig() override { return m_real->GetUserConfig(); }
    const wchar_t* GetPrinterName() const override { return m_real->GetPrinterName(); }
    vexa::IAccountingConfig* GetAccountingConfig() const override { return m_accounting; }
    IntList GetSupportedMediaSizes(int filter) override
    {
        return mediaSizes ? *mediaSizes : m_real->GetSupportedMediaSizes(filter);
    }

    int model { -1 };
    // When set, the printer's media sizes instead of the model's.
    std::optional<IntList> mediaSizes;

private:
    vexa::IPrinterConfig* m_real;
    vexa::IAccountingConfig* m_accounting;
};

// A printer of a shipped model, its data folder, page files with the default DEVMODE as their
// settings files, the log lines, and the components.
class JobTest : public modeltest::ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the printer (default TC52, a model of the command documents; QW4000 writes the
    // text job-ticket language).
    void InstallPrinter(const std::wstring& model = L"TC52");
    std::filesystem::path DataFolder() const { return m_dataFolder; }
    std::wstring UniqueId() const { return L"a1b2c3d4-0000-1111"; }
    // Writes page n's data file with the bytes and its settings file.
    void WritePage(std::uint32_t page, const std::string& bytes);
    std::filesystem::path PagePath(std::uint32_t page, int kind) const;
    // Page files of any kind left in the data folder.
    std::vector<std::string> LeftoverFiles() const;
    // A spool job of the rendering side on the printer (kept open), its id.
    std::uint32_t StartRenderingJob();
    void EndRenderingJob();

    std::wstring m_printer;
    std::filesystem::path m_dataFolder;
    std::vector<std::byte> m_devmode;
    Components m_components;
    std::unique_ptr<ComponentsHook> m_hook;
    std::unique_ptr<LogCapture> m_log;
    plat::HANDLE m_renderingPrinter { nullptr };
};

// A document of the job on the printer, built directly (no message loop), with the test's
// accounting configuration.
class DocumentTest : public JobTest {
protected:
    // Writes the pages (their data and settings files) and adds them to a new document.
    void OpenDocument(const std::vector<std::string>& pages, const std::wstring& outputFile, bool sheetSet,
        int model = -1);
    vexa::IJobSettings* Job();
    void TearDown() override;

    std::wstring m_model { L"TC52" };
    // Text values of the printer's data written before the document reads its settings.
    std::vector<std::pair<std::wstring, std::wstring>> m_printerTexts;
    FakeAccounting m_accounting;
    std::unique_ptr<vexa::DataModel> m_dataModel;
    std::unique_ptr<TestPrinterConfig> m_config;
    std::wstring m_outputFile;
    JobInformation m_job;
    std::unique_ptr<Document> m_document;
};

// Reads a whole file; empty when it is missing.
std::string ReadFile(const std::filesystem::path& path);

} // namespace doctest
