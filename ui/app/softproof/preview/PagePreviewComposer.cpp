#include "softproof/preview/PagePreviewComposer.h"

namespace qelui::preview {

PagePreviewRecord PagePreviewRecordOf(const ThumbnailSettings& s)
{
    PagePreviewRecord r;
    r.mediaLength = s.mediaLength;
    r.mediaWidth = s.mediaWidth;
    r.scaleX = s.scaleX;
    r.scaleY = s.scaleY;
    r.alignment = s.alignment;
    r.rotation = s.rotation;
    r.mirror = s.mirror;
    r.shiftX = s.shiftHorizontal;
    r.shiftY = s.shiftVertical;
    r.leadingStrip = s.leadingStrip;
    r.trailingStrip = s.trailingStrip;
    r.sheetMedia = s.sheetFed;
    r.imageWidth = s.printAreaWidth;
    r.imageLength = s.printAreaLength;
    r.clipLeadingEdge = s.pageFlags[0];
    r.clipTrailingEdge = s.pageFlags[1];
    r.clipFirstSide = s.pageFlags[2];
    r.clipSecondSide = s.pageFlags[3];
    r.foldActive = s.foldingOn;
    r.packetWidth = s.foldPackageWidth;
    r.packetLength = s.foldPackageLength;
    r.packetCorner = s.topOfPacketPosition;
    r.packetVisible = s.topOfPacketFlag;
    return r;
}

PagePreviewComposer::PagePreviewComposer(MorvuiPresenter* presenter, SoftProofModelPort& model,
                                         ThumbnailPageSource& pages, int language)
    : m_presenter(presenter), m_model(model), m_pages(pages), m_language(language)
{
}

PagePreview& PagePreviewComposer::PreviewOn(qelan::IComposedImage& image)
{
    if (!m_preview || m_image != &image) {
        m_preview = std::make_unique<PagePreview>(&image, nullptr);
        m_image = &image;
    }
    return *m_preview;
}

void PagePreviewComposer::Clear(qelan::IComposedImage& image, bool fromWorker) { PreviewOn(image).Clear(fromWorker); }

void PagePreviewComposer::Compose(qelan::IComposedImage& image, const std::wstring& thumbnail,
                                  const ProofPreviewDescription&, int printerWidth, bool metric, bool fromWorker)
{
    ThumbnailSettings settings;
    ThumbnailSettingsBuilder(m_presenter, m_model.GetSettingsModel(), &m_pages).Fill(settings, fromWorker);
    m_record = PagePreviewRecordOf(settings);
    PreviewOn(image).Build(thumbnail, m_record, m_language, metric, printerWidth);
}

void PagePreviewComposer::Draw(qelan::IComposedImage& image, bool fromWorker) { PreviewOn(image).DrawAll(fromWorker); }

} // namespace qelui::preview
