/*
 * Turns one page record into a tree of drawing elements and has that tree painted on a composed
 * image. FitScale works out a single scale for paper and page from the picture's width; the
 * printer element takes it or, when it is 0, derives one from the widest media. Build attaches
 * elements from the root down, since each takes its scale, rectangle and image from its parent at
 * the moment it is attached. Painting walks the same tree, so the order of attachment is also the
 * order of painting. The tree holds plain pointers to elements that a vector owns, and DropPage
 * empties both.
 */
#include "softproof/preview/PagePreview.h"

#include "toolkit/components/ComposedImage.h"

#include <algorithm>
#include <cmath>

namespace qelui::preview {

float FitScale(const PagePreviewRecord& r, int pictureWidth)
{
    const PreviewMetrics& m = Metrics();
    const PagePlacement page = PlacePage(r.mediaWidth, r.mediaLength, r.imageWidth, r.imageLength, r.scaleX, r.scaleY,
        r.rotation, r.alignment, r.shiftX, r.shiftY);
    // Across: the paper lies centred on the band; the page may reach past either of its sides.
    const double width = std::max(0, r.mediaWidth), half = width / 2.0;
    // The farthest reach from the centre line is doubled because the paper stays centred. Paper
    // 600 wide with a page from -100 to 500 gives 2 * max(300, 400, 200) = 800.
    const double across = 2.0
        * std::max({ half, half - static_cast<double>(page.acrossMin), static_cast<double>(page.acrossMax) - half });
    // Along, from the paper's trailing end by the printer: to the paper's far end, or to the
    // page's when it reaches further.
    const double leading = r.sheetMedia ? 0.0 : r.leadingStrip;
    const double paper = static_cast<double>(std::max(0, r.mediaLength))
        + (r.sheetMedia ? 0.0 : static_cast<double>(r.leadingStrip) + r.trailingStrip);
    // A roll length of 1000 with strips of 50 each makes paper 1100; a page starting at -200 then
    // reaches 1100 - 50 + 200 = 1250.
    const double along = std::max(paper, paper - leading - static_cast<double>(page.alongMin));
    const double band = m.visibleBand.bottom - m.visibleBand.top - 1; // a pixel for rounding
    const double room
        = pictureWidth - 1 - (m.printerInset + m.paperOffset) - m.sideLabelGap - m.sideLabelWidth - m.fitMargin;
    if (pictureWidth <= 0 || room <= 0 || band <= 0)
        return 0.0f;
    double scale = 0.0;
    if (across > 0)
        scale = band / across;
    // The smaller ratio wins so that both directions fit; an extent of 0 leaves the choice to the
    // other direction.
    if (along > 0)
        scale = scale > 0 ? std::min(scale, room / along) : room / along;
    return std::isfinite(scale) && scale > 0 ? static_cast<float>(scale) : 0.0f;
}

PagePreview::PagePreview(qelan::IComposedImage* image, qelan::IWarningComponent* warning)
    : m_image(image), m_container(image, warning)
{
}

PagePreview::~PagePreview() { DropPage(); }

void PagePreview::DropPage()
{
    // This walk goes through the element pointers, so it has to run before m_elements.clear()
    // destroys the elements.
    m_container.ClearTree();
    m_printer = nullptr;
    m_media = nullptr;
    m_area = nullptr;
    m_thumbnail = nullptr;
    m_elements.clear();
}

void PagePreview::Clear(bool fromWorker)
{
    m_container.Clear(fromWorker);
    DropPage();
}

void PagePreview::ShowPage(const std::wstring& thumbnailPath, const PagePreviewRecord& r, int language, bool metric,
                           int widestMediaWidth, bool fromWorker)
{
    Clear(fromWorker);
    Build(thumbnailPath, r, language, metric, widestMediaWidth);
    m_container.DrawAll(fromWorker);
}

void PagePreview::Build(const std::wstring& thumbnailPath, const PagePreviewRecord& r, int language, bool metric,
                        int widestMediaWidth)
{
    DropPage();
    auto keep = [this](auto element) {
        // Stays valid when the vector grows, because only the owning pointers move and not the
        // elements.
        auto* raw = element.get();
        m_elements.push_back(std::move(element));
        return raw;
    };
    bool roll = !r.sheetMedia;
    const float fitted = FitScale(r, m_image ? m_image->GetWidth() : 0);
    m_printer = fitted > 0 ? keep(std::make_unique<HelperPrinter>(HelperPrinter::Fitted { fitted }, language))
                           : keep(std::make_unique<HelperPrinter>(widestMediaWidth, language));
    m_media = keep(std::make_unique<HelperMedia>(r.mediaLength, r.mediaWidth, r.leadingStrip, r.trailingStrip,
                                                 r.sheetMedia, language));
    m_area = keep(r.sheetMedia ? std::make_unique<HelperPrintableArea>(0, 0)
                               : std::make_unique<HelperPrintableArea>(r.leadingStrip, r.trailingStrip));
    m_thumbnail = keep(std::make_unique<HelperThumbnail>(thumbnailPath, r.mediaWidth, r.mediaLength, r.imageWidth,
                                                         r.imageLength, r.scaleX, r.scaleY, r.rotation, r.alignment,
                                                         r.mirror, r.shiftX, r.shiftY, language, metric, r.leadingStrip,
                                                         r.noRotation));
    // A roll without a trailing strip gets no trailing clip mark here; the same flag turns its cut
    // line red instead.
    HelperClip* clip = keep(std::make_unique<HelperClip>(r.clipLeadingEdge,
                                                         (r.trailingStrip > 0 || r.sheetMedia) && r.clipTrailingEdge,
                                                         r.clipFirstSide, r.clipSecondSide));
    HelperTopOfFoldedPacket* packet = nullptr;
    if (r.foldActive && r.packetVisible)
        packet = keep(std::make_unique<HelperTopOfFoldedPacket>(r.packetWidth, r.packetLength, r.packetCorner));

    m_container.AddChild(m_printer);
    m_printer->AddChild(m_media);
    m_media->AddChild(m_area);
    m_area->AddChild(m_thumbnail);
    if (packet)
        m_area->AddChild(packet);
    // The paper's rectangle can be read only now that m_media is attached and laid out. Strips,
    // border and clip marks hang under the thumbnail so that they are painted over the picture, in
    // this order.
    if (roll)
        m_thumbnail->AddChild(keep(std::make_unique<HelperStrips>(m_media->GetRect(), r.leadingStrip, r.trailingStrip)));
    m_thumbnail->AddChild(keep(std::make_unique<HelperBorder>(m_media->GetRect(), r.sheetMedia)));
    m_thumbnail->AddChild(clip);
    if (roll) {
        // Relies on the layout the thumbnail got when it was attached to the printable area.
        Rect span = m_thumbnail->GetCutSpan();
        bool red = r.trailingStrip <= 0 && r.clipTrailingEdge;
        int cutLength = r.mediaLength + r.leadingStrip + r.trailingStrip;
        m_media->AddChild(keep(std::make_unique<HelperCut>(span.top, span.bottom, red, cutLength, language, metric)));
    }
}

} // namespace qelui::preview
