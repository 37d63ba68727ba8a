#include "TesselManager.h"

#include <cmath>
#include <limits>
#include <new>

#include "IDocument.h"
#include "docproc/Exceptions.h"
#include "foundation/ModuleNaming.h"
#include "plat/DebugOutput.h"
#include "plat/Text.h"
#include "quorb/Exceptions.h"
#include "quorb/logging/Logging.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Exceptions.h"

namespace tesselmng {

namespace {

constexpr std::size_t kPathSize = 300;

std::int32_t Truncate(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(truncated);
}

// The framework's log lines go to the debug output (QEL_DEBUG_OUTPUT=1 shows them), never to the
// console of the processor, which is a program without one.
class DebugOutputLogger : public virtual quorb::logging::ILogger {
public:
    const char* Name() const override { return "qelkpx2tesselmng"; }
    void Log(const quorb::logging::ILogRecord& record) override { Write(record.Text()); }
    void Log(int, const char*, const char* text, const char*, int) override { Write(text); }
    void Log(int, const char*, const char* text) override { Write(text); }

private:
    static void Write(const char* text)
    {
        std::string line = "quorb: ";
        line += text ? text : "";
        if (line.back() != '\n')
            line += '\n';
        try {
            plat::OutputDebugStringW(plat::FromUtf8(line).c_str());
        } catch (...) {
            // A line that is not UTF-8 is dropped.
        }
    }
};

} // namespace

std::int32_t ToMicrometres(double value, double metresPerDot)
{
    // 0.0254 / dpi is not exact in double: value × unit × 10^6 gives 304799 for 7200 dots at
    // 600 dpi. With the resolution recovered, value × 25400 / dpi is one correctly rounded
    // division of whole numbers, exact whenever the quotient is whole.
    const double dpi = 0.0254 / metresPerDot;
    const double roundDpi = std::round(dpi);
    if (std::isfinite(dpi) && roundDpi > 0 && std::fabs(dpi - roundDpi) < 1e-6 * roundDpi)
        return Truncate(value * 25400.0 / roundDpi);
    return Truncate(value * metresPerDot * 1000000.0);
}

std::string ToUtf8(const wchar_t* text)
{
    try {
        return text ? plat::ToUtf8(std::wstring(text)) : std::string();
    } catch (...) {
        return std::string();
    }
}

void PageConsumer::ConsumePage(quorb::vortel::tessel::IPage* page, std::uint64_t hint)
{
    if (!page)
        return;
    if (hint == m_consumerId && m_boundingBox) {
        if (const quorb::udm::LengthRectangle* area = page->InkedArea()) {
            const auto& width = area->Size().Width();
            const auto& height = area->Size().Height();
            const auto& x = area->Position().X();
            const auto& y = area->Position().Y();
            m_boundingBox->SetWidth(ToMicrometres(width.Value(), width.MetersPerUnit()));
            m_boundingBox->SetLength(ToMicrometres(height.Value(), height.MetersPerUnit()));
            // The box holds micrometres throughout: the offsets are converted like the sizes.
            m_boundingBox->SetOffsetWidth(ToMicrometres(x.Value(), x.MetersPerUnit()));
            m_boundingBox->SetOffsetHeight(ToMicrometres(y.Value(), y.MetersPerUnit()));
        }
    }
    page->Discard();
}

TesselManager::TesselManager()
{
    try {
        wchar_t path[kPathSize] {};
        if (GetModulePath(module_id::DocumentProcessor, module_id::TilingEngine, path, kPathSize)) {
            m_engineModule = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
            if (m_engineModule == reinterpret_cast<plat::HMODULE>(~std::uintptr_t(0)))
                m_engineModule = nullptr;
            const auto vortel = m_engineModule
                ? reinterpret_cast<quorb::vortel::VortelFunction>(plat::GetProcAddress(m_engineModule, "Vortel"))
                : nullptr;
            if (vortel) {
                // Unconfigured first: the log is piped before configuring writes to it.
                m_engine = vortel(nullptr, nullptr);
                if (m_engine)
                    m_engine->PipeLog(new DebugOutputLogger);
            }
            if (vortel && GetModulePath(module_id::DocumentProcessor, module_id::TilingConfig, path, kPathSize)) {
                const std::string config = ToUtf8(path);
                quorb::vortel::IVortel* engine = vortel(config.c_str(), nullptr);
                m_tessel = engine ? engine->Tessel() : nullptr;
            }
        }
    } catch (const quorb::IInvalidOperationException&) {
    } catch (const quorb::INotSupportedException&) {
    } catch (...) {
        // Passes on unchanged, without keeping the engine loaded.
        Unload();
        throw;
    }
    if (!m_tessel) {
        Unload();
        throw TesselManagerFailure("Tessel initialization failure.");
    }
}

TesselManager::~TesselManager()
{
    ReleaseAnalysis();
    Unload();
}

void TesselManager::AnalysePage(IDocument* document, std::uint32_t pageNumber)
{
    bool failed = false;
    try {
        IPage* page = document->GetPage(pageNumber);
        const std::string path = ToUtf8(page->GetPageFile());
        m_tesselDocument = m_tessel->CreateDocument("HP-GL2", path.c_str());
        if (!m_tesselDocument) {
            failed = true;
        } else {
            vexa::IBoundingBox* box = document->GetDocumentSettings()->GetPageSettings(pageNumber)->GetBoundingBox();
            // A consumer or a request that cannot be allocated fails the analysis.
            PageConsumer* consumer = nullptr;
            AnalysisRequest* request = nullptr;
            try {
                consumer = new (true) PageConsumer(kConsumerId, box);
                request = new (true) AnalysisRequest;
            } catch (const std::bad_alloc&) {
                if (consumer)
                    consumer->Discard();
                consumer = nullptr;
            }
            m_analysisControl = consumer ? m_tesselDocument->Analyze(consumer, request, kConsumerId) : nullptr;
            if (!m_analysisControl) {
                failed = true;
            } else {
                m_analysisControl->WaitOne(quorb::threading::kInfinite);
                // A failed analysis is no inked area: the layout must not print a 1 mm square for it.
                if (m_analysisControl->State() == quorb::processing::analysis::state_failed)
                    Fail("Page analysis failed.");
                if (box->GetWidth() == 0 || box->GetLength() == 0) {
                    box->SetWidth(1000);
                    box->SetLength(1000);
                }
            }
        }
    } catch (const quorb::IObjectDisposedException&) {
        Fail("Analysis control already disposed.");
    } catch (const docproc::InvalidOperation&) {
        Fail("Invalid document.");
    } catch (const vexa::ConversionFailure&) {
        Fail("Invalid page settings.");
    } catch (const vexa::ConstructionFailure&) {
        Fail("Invalid page settings.");
    } catch (const TesselManagerFailure&) {
        throw;
    } catch (...) {
        // Passes on unchanged; the analysis objects are not kept for the next page.
        ReleaseAnalysis();
        throw;
    }
    ReleaseAnalysis();
    if (failed)
        throw TesselManagerFailure("Ressources allocation failed during page analysis.");
}

void TesselManager::ReleaseAnalysis()
{
    if (m_analysisControl) {
        m_analysisControl->Discard();
        m_analysisControl = nullptr;
    }
    if (m_tesselDocument) {
        m_tesselDocument->Discard();
        m_tesselDocument = nullptr;
    }
}

void TesselManager::Fail(const char* message)
{
    ReleaseAnalysis();
    throw TesselManagerFailure(message);
}

void TesselManager::Unload()
{
    // The facade belongs to the engine, which releases it when it is unloaded.
    m_tessel = nullptr;
    // The framework's channel owns the logger, whose code is in this library: it goes first.
    if (m_engine) {
        try {
            m_engine->PipeLog(nullptr);
        } catch (...) {
        }
        m_engine = nullptr;
    }
    if (m_engineModule) {
        plat::OutputDebugStringW(L"VIRELL: FreeLibrary(HMODULE(m_hVortelMod))...");
        plat::FreeLibrary(m_engineModule);
        plat::OutputDebugStringW(L"VIRELL: FreeLibrary(HMODULE(m_hVortelMod)) ..successfully");
        m_engineModule = nullptr;
    }
}

} // namespace tesselmng
