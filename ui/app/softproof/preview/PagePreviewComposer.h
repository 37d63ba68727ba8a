#pragma once
// The soft-proof window's page preview drawn by the preview elements: the current settings are
// read into a ThumbnailSettings record, turned into the page's preview record and drawn on the
// window's composed image.
#include "softproof/preview/PagePreview.h"
#include "softproof/preview/ThumbnailSettings.h"
#include "softproof/view/ProofModelPort.h"
#include "softproof/view/SoftProofDialog.h"

#include "settings/IPrinterConfig.h"

#include <array>
#include <memory>

namespace qelui::preview {

// The preview record of a page from its settings record: the printed area is the image, the
// page's four clip flags (top, bottom, left, right) mark its leading and trailing edges and its
// first and second sides.
PagePreviewRecord PagePreviewRecordOf(const ThumbnailSettings& settings);

// The settings record turned to the page as the layout decision places it. The record gives
// what it took from a paper format or a page size as the format service gives it, (width,
// length), and lays a portrait page with its length across the media and a sheet or a roll's
// piece of a format turned to match; the layout decision places a portrait page unturned, its
// width across. So the drawing turns those sizes a quarter: the printed area when it is the page
// size, a sheet of a format, and a roll's piece of a format (the format's other dimension). The
// inked area, the page's media width and a printer-reported media size stay as they are.
void PlaceAsLaidOut(ThumbnailSettings& settings, Model* model);

// The page questions answered by a soft-proof model (any class with GetCurrentPage,
// GetInkedWidth, GetInkedLength, GetClipping, GetPageMediaWidth, GetPageSize, IsPageSheetFed,
// IsPageLandscape, GetPageTopCode and GetPrinterConfig), always for the page the model shows; the
// folder flags are its printer configuration's (false without one).
template<class M>
class SoftProofThumbnailPages final : public ThumbnailPageSource {
public:
    explicit SoftProofThumbnailPages(M& model) : m_model(model) {}
    int GetCurrentPageIndex() override { return static_cast<int>(m_model.GetCurrentPage()); }
    std::array<bool, 4> GetPageFlags(int) override
    {
        bool top = false, bottom = false, left = false, right = false;
        m_model.GetClipping(top, bottom, left, right);
        return { top, bottom, left, right };
    }
    std::int32_t GetInkedAreaWidth(int) override { return m_model.GetInkedWidth(); }
    std::int32_t GetInkedAreaLength(int) override { return m_model.GetInkedLength(); }
    std::int32_t GetPageMediaWidth(int) override { return m_model.GetPageMediaWidth(); }
    bool GetPagePageSize(int, bool userDefined, std::pair<double, double>& size) override
    {
        return m_model.GetPageSize(userDefined, size);
    }
    bool IsPageSheetFed(int) override { return m_model.IsPageSheetFed(); }
    bool IsPageLandscape(int) override { return m_model.IsPageLandscape(); }
    int GetPageTopCode(int) override { return m_model.GetPageTopCode(); }
    bool GetFolderFlagA() override
    {
        const vexa::IPrinterConfig* config = m_model.GetPrinterConfig();
        return config && config->GetFolderFlagA();
    }
    bool GetFolderFlagB() override
    {
        const vexa::IPrinterConfig* config = m_model.GetPrinterConfig();
        return config && config->GetFolderFlagB();
    }

private:
    M& m_model;
};

class PagePreviewComposer final : public ProofPreviewComposer {
public:
    // presenter: the soft-proof presenter (its cut-size tile follows the media); pages: the page
    // questions of the model; language of the labels.
    PagePreviewComposer(MorvuiPresenter* presenter, SoftProofModelPort& model, ThumbnailPageSource& pages,
                        int language);

    void Clear(qelan::IComposedImage& image, qelan::IWarningComponent* warning, bool fromWorker) override;
    void Compose(qelan::IComposedImage& image, qelan::IWarningComponent* warning, const std::wstring& thumbnail,
        const ProofPreviewDescription& description, int printerWidth, bool metric, bool fromWorker) override;
    void Draw(qelan::IComposedImage& image, qelan::IWarningComponent* warning, bool fromWorker) override;

    // The record of the last page composed.
    const PagePreviewRecord& LastRecord() const { return m_record; }

private:
    // The preview over this image and warning area; made anew when either changes.
    PagePreview& PreviewOn(qelan::IComposedImage& image, qelan::IWarningComponent* warning);

    MorvuiPresenter* m_presenter { nullptr };
    SoftProofModelPort& m_model;
    ThumbnailPageSource& m_pages;
    int m_language { 0 };
    qelan::IComposedImage* m_image { nullptr };
    qelan::IWarningComponent* m_warning { nullptr };
    std::unique_ptr<PagePreview> m_preview;
    PagePreviewRecord m_record;
};

} // namespace qelui::preview
