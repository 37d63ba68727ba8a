// The stand-in tessel manager: instead of a RIP it takes the page's inked area from the script
// (or, without one, a fixed area for a page with data and the no-ink default for an empty one)
// and writes it into the page's bounding box, tracing every call.
//
// Script keys (see standin/Script.h):
//   tessel.fail_init = 1          GetClass throws "Tessel initialization failure."
//   tessel.fail_page = N          AnalysePage(N) throws "Ressources allocation failed during page analysis."
//   tessel.box = W,L,OW,OH        the area written (micrometres; offsets as given)
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "IDocument.h"
#include "plat/Text.h"
#include "plat/WinTypes.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "standin/Script.h"
#include "tesselmng/ITesselManager.h"

namespace {

struct Box {
    std::int32_t width { 0 };
    std::int32_t length { 0 };
    std::int32_t offsetWidth { 0 };
    std::int32_t offsetHeight { 0 };
};

// An A4 sheet's area for a page with data.
constexpr Box kInkedPage { 210000, 297000, 0, 0 };
// What the analysis writes when it finds no ink.
constexpr Box kNoInk { 1000, 1000, 0, 0 };

class StandinTesselManager final : public tesselmng::ITesselManager {
public:
    StandinTesselManager()
        : m_script(standin::Script::FromEnvironment())
    {
        if (m_script.GetNumber("tessel.fail_init").value_or(0) != 0) {
            m_script.Trace("tessel GetClass failed");
            throw tesselmng::TesselManagerFailure("Tessel initialization failure.");
        }
        m_script.Trace("tessel GetClass");
    }

    void AnalysePage(IDocument* document, std::uint32_t pageNumber) override
    {
        const std::string page = std::to_string(pageNumber);
        if (!document) {
            m_script.Trace("tessel AnalysePage " + page + " no document");
            throw tesselmng::TesselManagerFailure("Invalid document.");
        }
        std::wstring file;
        vexa::IBoundingBox* box = nullptr;
        try {
            IPage* p = document->GetPage(pageNumber);
            file = p && p->GetPageFile() ? p->GetPageFile() : L"";
        } catch (...) {
            m_script.Trace("tessel AnalysePage " + page + " invalid document");
            throw tesselmng::TesselManagerFailure("Invalid document.");
        }
        try {
            vexa::IDocumentSettings* settings = document->GetDocumentSettings();
            vexa::IPageSettings* pageSettings = settings ? settings->GetPageSettings(pageNumber) : nullptr;
            box = pageSettings ? pageSettings->GetBoundingBox() : nullptr;
        } catch (...) {
        }
        if (!box) {
            m_script.Trace("tessel AnalysePage " + page + " invalid page settings");
            throw tesselmng::TesselManagerFailure("Invalid page settings.");
        }
        if (m_script.GetNumber("tessel.fail_page") == static_cast<std::int64_t>(pageNumber)) {
            m_script.Trace("tessel AnalysePage " + page + " failed");
            throw tesselmng::TesselManagerFailure("Ressources allocation failed during page analysis.");
        }
        std::error_code error;
        const auto size = std::filesystem::file_size(std::filesystem::path(plat::ToUtf8(file)), error);
        Box area = !error && size > 0 ? kInkedPage : kNoInk;
        if (const auto scripted = m_script.Get("tessel.box")) {
            Box parsed;
            if (std::sscanf(scripted->c_str(), "%d,%d,%d,%d", &parsed.width, &parsed.length, &parsed.offsetWidth,
                    &parsed.offsetHeight)
                == 4)
                area = parsed;
        }
        box->SetWidth(area.width);
        box->SetLength(area.length);
        box->SetOffsetWidth(area.offsetWidth);
        box->SetOffsetHeight(area.offsetHeight);
        std::ostringstream line;
        line << "tessel AnalysePage " << pageNumber << " file=" << plat::ToUtf8(file) << " box=" << area.width << ","
             << area.length << "," << area.offsetWidth << "," << area.offsetHeight;
        m_script.Trace(line.str());
    }

    void SetModuleHandle(plat::HMODULE module) override { m_module = module; }
    plat::HMODULE GetModuleHandle() override { return m_module; }

    void Release() override
    {
        m_script.Trace("tessel Release");
        delete this;
    }

private:
    standin::Script m_script;
    plat::HMODULE m_module { nullptr };
};

} // namespace

// Throws TesselManagerFailure when the script says the library cannot start, as the library does.
extern "C" QEL_EXPORT tesselmng::ITesselManager* GetClass()
{
    return new StandinTesselManager;
}
