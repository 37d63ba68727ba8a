#include "DocprocTestSupport.h"

#include <fstream>
#include <sstream>

#include "ab/ABExceptions.h"
#include "ab/ABModule.h"
#include "docproc/Components.h"
#include "docproc/Exceptions.h"
#include "docproc/Logger.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "model/DefaultDevMode.h"
#include "modeltest/DevModeHeader.h"
#include "pdlmng/IPdlNqzManager.h"
#include "plat/Imaging.h"
#include "roots/IDocumentSettings.h"
#include "families/IJobSettings.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "roots/IPageSettings.h"
#include "tesselmng/ITesselManager.h"

// The test program stands where the document processor would (its logging is through the sink).
QEL_LOG_CLIENT_MODULE_ID(10)

namespace fs = std::filesystem;

namespace doctest {

void Trace::Add(std::string entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> Trace::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool Trace::Has(const std::string& entry) const
{
    return Count(entry) > 0;
}

std::size_t Trace::Count(const std::string& entry) const
{
    std::lock_guard lock(m_mutex);
    std::size_t count = 0;
    for (const std::string& e : m_entries)
        count += e == entry ? 1 : 0;
    return count;
}

LogCapture::LogCapture()
{
    docproc::Logger::SetSinkForTesting([this](const std::wstring& source, const std::wstring& message, int level) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(source + L"|" + std::to_wstring(level) + L"|" + message);
    });
}

LogCapture::~LogCapture()
{
    docproc::Logger::SetSinkForTesting({});
}

std::vector<std::wstring> LogCapture::Lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::Has(const std::wstring& line) const
{
    for (const std::wstring& l : Lines()) {
        if (l == line)
            return true;
    }
    return false;
}

bool LogCapture::HasPrefix(const std::wstring& prefix) const
{
    for (const std::wstring& l : Lines()) {
        if (l.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

void FakeUi::Release()
{
    m_trace->Add("Release");
    delete this;
}

void FakeUi::OpenSoftProofUI(std::int32_t mode, vexa::IDocumentSettings*, vexa::IPrinterConfig*, const wchar_t*,
    ICloseCallback* callback)
{
    const std::size_t accountingIndex = m_trace->Count("Open 0");
    m_trace->Add("Open " + std::to_string(mode));
    if (mode == m_script.failOpenKind)
        throw docproc::InvalidOperation("the window cannot be opened");
    const std::int32_t accountingFlag = accountingIndex < m_script.accountingFlags.size()
        ? m_script.accountingFlags[accountingIndex]
        : m_script.accountingFlag;
    bool closeNow = false;
    {
        std::lock_guard lock(m_mutex);
        if (mode == morvui_mode::Accounting) {
            m_accounting = callback;
            closeNow = m_script.closeAccountingAtOnce;
            if (closeNow)
                m_accounting = nullptr;
        } else {
            m_softProof = callback;
        }
    }
    if (closeNow)
        callback->OnClosed(accountingFlag);
}

void FakeUi::PageEvent(std::uint32_t page)
{
    m_trace->Add("Page " + std::to_string(page));
    ICloseCallback* close = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_script.closeAtPage == page && m_softProof) {
            close = m_softProof;
            m_softProof = nullptr;
        }
    }
    if (close)
        close->OnClosed(m_script.closeAtPageFlag);
}

void FakeUi::ThumbnailReady(std::uint32_t page)
{
    m_trace->Add("Thumbnail " + std::to_string(page));
    if (onThumbnail)
        onThumbnail(page);
}

void FakeUi::SetCurrentPage(std::uint32_t page)
{
    m_trace->Add("Current " + std::to_string(page));
}

void FakeUi::DocumentComplete()
{
    m_trace->Add("Complete");
    if (m_script.closeOnComplete)
        CloseAll(m_script.closeFlag);
}

void FakeUi::Signal()
{
    m_trace->Add("Signal");
    CloseAll(m_script.closeFlag);
}

void FakeUi::CloseAll(std::int32_t flag)
{
    ICloseCallback* accounting = nullptr;
    ICloseCallback* softProof = nullptr;
    {
        std::lock_guard lock(m_mutex);
        std::swap(accounting, m_accounting);
        std::swap(softProof, m_softProof);
    }
    if (accounting)
        accounting->OnClosed(flag);
    if (softProof)
        softProof->OnClosed(flag);
}

namespace {

class FakeAb : public ab::IABModule {
public:
    FakeAb(std::shared_ptr<Trace> trace, AbScript script) : m_trace(std::move(trace)), m_script(std::move(script)) {}
    void SetPrinterConfig(vexa::IPrinterConfig*) override { m_trace->Add("AB configure"); }
    void compute(vexa::IPageSettings* page) override
    {
        const std::uint32_t n = ++m_computed;
        m_trace->Add("AB " + std::to_string(n));
        if (m_script.failAt == n) {
            if (m_script.failWithForeignException)
                throw std::logic_error("not a failure the module reports");
            throw ab::ABRunFailure("scripted");
        }
        const auto bits = m_script.warnings.find(n);
        if (bits != m_script.warnings.end())
            page->GetWarnings()->setFlags(bits->second);
    }
    void SetModuleHandle(plat::HMODULE) override {}
    plat::HMODULE GetModuleHandle() override { return nullptr; }
    void Release() override { delete this; }

private:
    std::shared_ptr<Trace> m_trace;
    AbScript m_script;
    std::uint32_t m_computed { 0 };
};

class FakeTessel : public tesselmng::ITesselManager {
public:
    FakeTessel(std::shared_ptr<Trace> trace, std::uint32_t failAt) : m_trace(std::move(trace)), m_failAt(failAt) {}
    void AnalysePage(IDocument* document, std::uint32_t page) override
    {
        // The contract across the library boundary: the page and its file through the document.
        const bool hasFile = document->GetPage(page)->GetPageFile()[0] != L'\0';
        m_trace->Add("Analyse " + std::to_string(page) + (hasFile ? "" : " nofile"));
        if (page == m_failAt)
            throw tesselmng::TesselManagerFailure("Invalid page settings.");
    }
    void SetModuleHandle(plat::HMODULE) override {}
    plat::HMODULE GetModuleHandle() override { return nullptr; }
    void Release() override { delete this; }

private:
    std::shared_ptr<Trace> m_trace;
    std::uint32_t m_failAt;
};

class FakePdl : public pdlmng::IPdlNqzManager {
public:
    FakePdl(std::shared_ptr<Trace> trace, int width) : m_trace(std::move(trace)), m_width(width) {}
    void Initialize(bool inkedArea, float, bool colour) override
    {
        m_trace->Add(std::string("PDL init ") + (inkedArea ? "inked" : "full") + (colour ? " colour" : " grey"));
    }
    void RenderThumbnail(const wchar_t*, const wchar_t* thumbnailFile, std::int32_t, std::int32_t, std::int32_t,
        std::int32_t) override
    {
        m_trace->Add("Render");
        plat::imaging::Image image;
        image.width = m_width;
        image.height = m_width / 2;
        image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 200);
        plat::imaging::WriteTiff(plat::ToUtf8(thumbnailFile), image);
    }
    void SetModuleHandle(plat::HMODULE) override {}
    plat::HMODULE GetModuleHandle() override { return nullptr; }
    void Release() override { delete this; }

private:
    std::shared_ptr<Trace> m_trace;
    int m_width;
};

} // namespace

ComponentsHook::ComponentsHook(Components& components)
{
    docproc::SetComponentHookForTesting([&components](int moduleId) -> void* {
        if (components.missing.count(moduleId))
            return nullptr;
        switch (moduleId) {
        case module_id::DataModel:
            return static_cast<vexa::IDataModel*>(new vexa::DataModel(components.printerName.c_str()));
        case module_id::UserInterface: {
            auto* ui = new FakeUi(components.trace, components.ui);
            ui->onThumbnail = components.onThumbnail;
            return static_cast<IMorvui*>(ui);
        }
        case module_id::LayoutDecisions:
            return static_cast<ab::IABModule*>(new FakeAb(components.trace, components.ab));
        case module_id::TesselManager:
            return static_cast<tesselmng::ITesselManager*>(new FakeTessel(components.trace, components.tesselFailAt));
        case module_id::PdlManager:
            return static_cast<pdlmng::IPdlNqzManager*>(new FakePdl(components.trace, components.renderWidth));
        default:
            return nullptr;
        }
    });
}

ComponentsHook::~ComponentsHook()
{
    docproc::SetComponentHookForTesting({});
}

void JobTest::SetUp()
{
    modeltest::ModelTest::SetUp();
    m_log = std::make_unique<LogCapture>();
    m_hook = std::make_unique<ComponentsHook>(m_components);
    m_dataFolder = m_root->tmp() / "job data";
    fs::create_directories(m_dataFolder);
}

void JobTest::TearDown()
{
    EndRenderingJob();
    m_hook.reset();
    m_log.reset();
    modeltest::ModelTest::TearDown();
}

void JobTest::InstallPrinter(const std::wstring& model)
{
    const modeltest::InstalledPrinter printer = modeltest::InstallModel(model);
    ASSERT_EQ(printer.error, plat::ERROR_SUCCESS);
    m_printer = printer.name;
    m_components.printerName = m_printer;
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(m_printer), plat::ERROR_SUCCESS);
    PlotDevMode devmode;
    vexa::SetDefPlotDevMode(handle.get(), devmode);
    m_devmode = modeltest::ToBytes(devmode);
}

fs::path JobTest::PagePath(std::uint32_t page, int kind) const
{
    return plat::ToUtf8(BuildPagePath(plat::FromUtf8(m_dataFolder.string()), UniqueId(), page, kind));
}

void JobTest::WritePage(std::uint32_t page, const std::string& bytes)
{
    std::ofstream(PagePath(page, page_file::Data), std::ios::binary) << bytes;
    std::ofstream settings(PagePath(page, page_file::Settings), std::ios::binary);
    settings.write(reinterpret_cast<const char*>(m_devmode.data()), static_cast<std::streamsize>(m_devmode.size()));
}

std::vector<std::string> JobTest::LeftoverFiles() const
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dataFolder))
        files.push_back(entry.path().filename().string());
    return files;
}

std::uint32_t JobTest::StartRenderingJob()
{
    EXPECT_TRUE(plat::OpenPrinterW(m_printer.c_str(), &m_renderingPrinter, nullptr));
    plat::DOC_INFO_1W info {};
    info.pDocName = const_cast<wchar_t*>(L"rendering side");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    return plat::StartDocPrinterW(m_renderingPrinter, 1, reinterpret_cast<plat::BYTE*>(&info));
}

void JobTest::EndRenderingJob()
{
    if (!m_renderingPrinter)
        return;
    plat::AbortPrinter(m_renderingPrinter);
    plat::ClosePrinter(m_renderingPrinter);
    m_renderingPrinter = nullptr;
}

void DocumentTest::OpenDocument(const std::vector<std::string>& pages, const std::wstring& outputFile, bool sheetSet,
    int model)
{
    InstallPrinter(m_model);
    if (!m_printerTexts.empty()) {
        plat::PrinterHandle printer;
        ASSERT_EQ(printer.Open(m_printer, plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
        for (const auto& [name, text] : m_printerTexts) {
            const std::vector<std::uint8_t> bytes = plat::ToUtf16LeBytes(text.c_str(), true);
            ASSERT_EQ(plat::SetPrinterDataW(printer.get(), name.c_str(), plat::REG_SZ, bytes.data(),
                          static_cast<plat::DWORD>(bytes.size())),
                plat::ERROR_SUCCESS);
        }
    }
    for (std::size_t i = 0; i < pages.size(); ++i)
        WritePage(static_cast<std::uint32_t>(i + 1), pages[i]);
    m_dataModel = std::make_unique<vexa::DataModel>(m_printer.c_str());
    m_config = std::make_unique<TestPrinterConfig>(m_dataModel->CreatePrinterConfig(false, false, false, false),
        &m_accounting);
    m_config->model = model;
    m_outputFile = outputFile;
    m_job.printerName = m_printer.c_str();
    m_job.jobName = L"Job";
    m_job.outputFile = m_outputFile.c_str();
    m_job.jobId = 7;
    m_job.isSheetSet = sheetSet ? 1 : 0;
    m_document = std::make_unique<Document>(m_job, m_dataModel.get(), UniqueId(),
        plat::FromUtf8(DataFolder().string()), m_config.get());
    for (std::size_t i = 0; i < pages.size(); ++i)
        m_document->AddPage(static_cast<std::uint32_t>(i + 1));
}

vexa::IJobSettings* DocumentTest::Job()
{
    return m_document->GetDocumentSettings()->GetJobSettings();
}

void DocumentTest::TearDown()
{
    m_document.reset();
    m_config.reset();
    m_dataModel.reset();
    JobTest::TearDown();
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace doctest
