/*
 * Reads the current settings into a record, fits its sizes to the way the page is laid out and
 * builds the page's preview elements from it. Compose fills the record, turns the sizes taken from
 * formats, gives paper without a size the page's extent, and only then converts the record and
 * builds. It neither empties the picture nor paints; Clear and Draw do that. All three work on one
 * kept preview, which is replaced when the image or the warning component differs, so Draw shows a
 * composed page only when given the same pair as Compose.
 */
#include "softproof/preview/PagePreviewComposer.h"

#include "resources/UiConstants.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "units/FormatService.h"
#include "units/StandardFormat.h"
#include "units/UnitStrategy.h"

#include <algorithm>
#include <utility>

namespace qelui::preview {

namespace {

// Gives null without a model and also when the strategy found under the name is of another type,
// so callers test one pointer for both.
template <class S>
S* StrategyOf(Model* model, const wchar_t* name)
{
    return model ? dynamic_cast<S*>(model->GetStrategy(name)) : nullptr;
}

} // namespace

void PlaceAsLaidOut(ThumbnailSettings& s, Model* model)
{
    // This turn stands on its own: the early returns for the media further down leave it in
    // effect.
    auto* area = StrategyOf<PrintAreaStrategy>(model, ui_const::kPrintArea);
    if (area && static_cast<int>(area->GetValue()) == 0 && StrategyOf<PageSizeStrategy>(model, ui_const::kPageSize)
        && StrategyOf<PageOrientationStrategy>(model, ui_const::kPageOrientation))
        std::swap(s.printAreaWidth, s.printAreaLength);
    auto* size = StrategyOf<MediaSizeStrategy>(model, ui_const::kMediaSize);
    if (!size || size->SelectsDynamicValue(size->GetComputedValue(), false))
        return;
    FormatSize format;
    // The lookup matters for a sheet too, although its branch does not read the format: if it
    // throws, the media sizes stay unturned.
    try {
        format = FormatService::GetFormat(static_cast<int>(size->GetValue())).GetSize(MicronStrategy());
    } catch (const FormatServiceException&) {
        return;
    }
    if (s.sheetFed) {
        std::swap(s.mediaWidth, s.mediaLength);
    } else {
        // A roll's piece of the format: the format's other dimension.
        const auto width = static_cast<std::int32_t>(format.width);
        // For a format of 210000 by 297000, a piece length of 210000 becomes 297000 and any other
        // length becomes 210000. The roll's own width is not touched.
        s.mediaLength = static_cast<std::int32_t>(s.mediaLength == width ? format.length : format.width);
    }
}

PagePreviewRecord PagePreviewRecordOf(const ThumbnailSettings& s)
{
    // Fields not assigned below keep their defaults; noRotation therefore stays false.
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

PagePreview& PagePreviewComposer::PreviewOn(qelan::IComposedImage& image, qelan::IWarningComponent* warning)
{
    // Compared by address. Replacing the preview drops its elements without touching the previous
    // image.
    if (!m_preview || m_image != &image || m_warning != warning) {
        m_preview = std::make_unique<PagePreview>(&image, warning);
        m_image = &image;
        m_warning = warning;
    }
    return *m_preview;
}

void PagePreviewComposer::Clear(qelan::IComposedImage& image, qelan::IWarningComponent* warning, bool fromWorker)
{
    PreviewOn(image, warning).Clear(fromWorker);
}

void PagePreviewComposer::Compose(qelan::IComposedImage& image, qelan::IWarningComponent* warning,
    const std::wstring& thumbnail, const ProofPreviewDescription&, int printerWidth, bool metric, bool fromWorker)
{
    ThumbnailSettings settings;
    ThumbnailSettingsBuilder(m_presenter, m_model.GetSettingsModel(), &m_pages).Fill(settings, fromWorker);
    // Has to come before the extents below, which are computed from the printed area that this
    // call may turn.
    PlaceAsLaidOut(settings, m_model.GetSettingsModel());
    // Paper without a size of its own (any size, or a reported size not described) is the page's:
    // a roll as wide as the page's media is cut to the page's printed length, and a sheet is as
    // large as the page. Without it the paper has no extent and the page hangs off its edge.
    const bool quarter = settings.rotation == 1 || settings.rotation == 3;
    // The cap comes before the cast because converting a double beyond the int32 range is
    // undefined. 50 percent of 200000 gives 100000.
    const auto extent = [](float percent, std::int32_t length) {
        const double v = static_cast<double>(percent) / 100.0 * length;
        return v > 0 ? static_cast<std::int32_t>(std::min(v, 2147483647.0)) : 0; // NaN too
    };
    // On a quarter turn the printed length lies across the media: 200000 wide by 300000 long at
    // 100 percent gives across 300000 and along 200000.
    const std::int32_t across = quarter ? extent(settings.scaleY, settings.printAreaLength)
                                        : extent(settings.scaleX, settings.printAreaWidth);
    const std::int32_t along = quarter ? extent(settings.scaleX, settings.printAreaWidth)
                                       : extent(settings.scaleY, settings.printAreaLength);
    if (settings.sheetFed) {
        if (settings.mediaWidth <= 0)
            settings.mediaWidth = across;
        if (settings.mediaLength <= 0)
            settings.mediaLength = along;
    } else if (settings.mediaLength <= 0) {
        // The page's media width is asked for only when the roll's length is missing as well; with
        // a known length the width stays as filled in.
        if (settings.mediaWidth <= 0)
            settings.mediaWidth = m_pages.GetPageMediaWidth(m_pages.GetCurrentPageIndex());
        settings.mediaLength = along;
    }
    m_record = PagePreviewRecordOf(settings);
    PreviewOn(image, warning).Build(thumbnail, m_record, m_language, metric, printerWidth);
}

void PagePreviewComposer::Draw(qelan::IComposedImage& image, qelan::IWarningComponent* warning, bool fromWorker)
{
    PreviewOn(image, warning).DrawAll(fromWorker);
}

} // namespace qelui::preview
