#include "softproof/preview/PagePreview.h"

namespace qelui::preview {

PagePreview::PagePreview(qelan::IComposedImage* image, qelan::IWarningComponent* warning)
    : m_container(image, warning)
{
}

PagePreview::~PagePreview() { DropPage(); }

void PagePreview::DropPage()
{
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
        auto* raw = element.get();
        m_elements.push_back(std::move(element));
        return raw;
    };
    bool roll = !r.sheetMedia;
    m_printer = keep(std::make_unique<HelperPrinter>(widestMediaWidth, language));
    m_media = keep(std::make_unique<HelperMedia>(r.mediaLength, r.mediaWidth, r.leadingStrip, r.trailingStrip,
                                                 r.sheetMedia, language));
    m_area = keep(r.sheetMedia ? std::make_unique<HelperPrintableArea>(0, 0)
                               : std::make_unique<HelperPrintableArea>(r.leadingStrip, r.trailingStrip));
    m_thumbnail = keep(std::make_unique<HelperThumbnail>(thumbnailPath, r.mediaWidth, r.mediaLength, r.imageWidth,
                                                         r.imageLength, r.scaleX, r.scaleY, r.rotation, r.alignment,
                                                         r.mirror, r.shiftX, r.shiftY, language, metric, r.leadingStrip,
                                                         r.noRotation));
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
    if (roll)
        m_thumbnail->AddChild(keep(std::make_unique<HelperStrips>(m_media->GetRect(), r.leadingStrip, r.trailingStrip)));
    m_thumbnail->AddChild(keep(std::make_unique<HelperBorder>(m_media->GetRect(), r.sheetMedia)));
    m_thumbnail->AddChild(clip);
    if (roll) {
        Rect span = m_thumbnail->GetCutSpan();
        bool red = r.trailingStrip <= 0 && r.clipTrailingEdge;
        int cutLength = r.mediaLength + r.leadingStrip + r.trailingStrip;
        m_media->AddChild(keep(std::make_unique<HelperCut>(span.top, span.bottom, red, cutLength, language, metric)));
    }
}

} // namespace qelui::preview
