#pragma once
// The model behind the soft-proof window: the settings of one page of the document being
// printed (the current page), the layout decision's warning for it, and what the page preview
// asks (inked area, clipping, cut length, printer width). The window's thread and the
// communication thread both use it: every operation on the document's settings holds the
// model's mutex, which is always the innermost lock.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "uimodel/Model.h"
#include "softproof/model/AutobehaviourManager.h"

namespace vexa {
class IDocumentSettings;
class IPageSettings;
} // namespace vexa

class SoftProofModel : public Model {
public:
    // Loads the layout decision library (MorvuiException "Cannot initialize IXOR" when it
    // cannot) and selects page 1. Data-model exceptions of the page pass to the caller.
    SoftProofModel(vexa::IDocumentSettings* documentSettings, vexa::IPrinterConfig* printerConfig);
    ~SoftProofModel() override;

    // The current page's dependency handler; taken without the mutex, so the strategies being
    // built under it can ask for it.
    vexa::IDependencyHandler* GetDependencyHandler() override;
    // The default template on the current page's settings.
    void ApplyDefaultTemplate() override;
    // The current page's original-settings family.
    vexa::IOriginalSettings* GetOriginalSettings() override;

    // Rebuilds the strategies and preset models from the page's settings (created on first use)
    // and the document's job settings, and makes the page current.
    void SelectPage(std::uint32_t page);
    std::uint32_t GetCurrentPage() const;

    // The inked-area bounding box of the current page, in micrometres.
    std::int32_t GetInkedWidth();
    std::int32_t GetInkedLength();
    // The current page's clipping flags.
    void GetClipping(bool& top, bool& bottom, bool& left, bool& right);
    // The current value of the page's cut length.
    std::int32_t GetCutLength();
    // The widest first dimension, in micrometres, of the printer's supported media sizes that
    // the paper-format table knows; 0 when none.
    std::int32_t GetPrinterWidth();

    // The width, in micrometres, of the roll the current page is printed from: the media the
    // printer reports on the page's roll; the printer's widest media (GetPrinterWidth) when the
    // page has no roll of its own (any source, a tray) or the roll reports none.
    std::int32_t GetPageMediaWidth();
    // The current page's custom page size (or, with userDefined, its user-defined page size):
    // width and length in micrometres; false when the page has no such size.
    bool GetPageSize(bool userDefined, std::pair<double, double>& size);
    // The media the layout decision chose for the current page: a sheet from a tray, fed turned
    // (landscape).
    bool IsPageSheetFed();
    bool IsPageLandscape();
    // The fold indicator the layout decision left on the current page (0 none, 1, or 2 for a
    // drawing too wide for its fold method).
    int GetPageTopCode();

    // Setting name -> current value, and -> text of the current dynamic value, of every strategy.
    std::map<std::wstring, int> GetValueIds();
    std::map<std::wstring, std::wstring> GetValueTexts();

    // Whether the current page's warning set has the bit of the kind (0 to 5); false otherwise.
    bool HasWarning(std::int32_t kind);
    // Runs the layout decision on the current page and leaves only the bit of its
    // highest-priority warning set. A failure is logged and swallowed.
    void EvaluateWarnings();

    // The media deposits that the finishing settings of the document's first page allow
    // (IDocumentSettings::FindPageSettings of page 1), in their order; empty when the document
    // has no settings of page 1.
    std::vector<int> GetFirstPageMediaDeposits();

    // The document the model shows.
    vexa::IDocumentSettings* GetDocumentSettings() const { return m_documentSettings; }

private:
    // Clears the page's warning set and sets the bit of the kind; kWarningNone and unknown kinds
    // leave it cleared and log. The caller holds the mutex.
    void WriteBackWarning(vexa::IPageSettings* page, std::int32_t kind);
    vexa::IPageSettings* CurrentPage();

    vexa::IDocumentSettings* m_documentSettings { nullptr };
    // Written under the mutex; atomic because GetDependencyHandler reads it without.
    std::atomic<std::uint32_t> m_currentPage { 1 };
    AutobehaviourManager m_autobehaviour;
    mutable std::mutex m_mutex;
};
