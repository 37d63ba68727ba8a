#pragma once
// The drawing elements of a page preview: a schematic top view of the printer's output (printer,
// paper, printable area, the page's thumbnail, strips, outline, clip marks, top of the folded
// packet, cut line). Elements form a tree; each one takes a rectangle from its parent, lays
// itself out and appends image items to one composed image. A later item paints over an earlier
// one. Lengths are micrometres; the scale is pixels per micrometre and flows down from the
// printer element. Elements are not locked: one thread at a time builds, draws and clears a tree.
#include "plat/Gdi.h"
#include "plat/GdiPlus.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelan {
class IComposedImage;
class IWarningComponent;
class DisplayProperties;
} // namespace qelan

namespace qelui::preview {

using Rect = plat::RECT; // x0 = left, y0 = top, x1 = right, y1 = bottom, inclusive

// Pixel metrics at 96 dpi; Metrics() holds them scaled once by the display's DPI factor.
struct PreviewMetrics {
    int paperOffset { 32 };
    int outlineWidth { 1 };
    int clipMarkWidth { 2 };
    Rect feedArrow { 0, 112, 26, 138 };
    int printerWidth { 20 };
    int printerHeight { 239 };
    int printerInset { 14 };
    int printerScaleBase { 187 };
    int rootHeight { 251 };
    Rect visibleBand { 32, 20, 500000, 231 };
    int overflowOutlineWidth { 1 };
    int labelGap { 16 };
    int labelHeight { 12 };
    int sideLabelGap { 4 };
    int sideLabelWidth { 12 };
    int cutOverhang { 8 };
    int scissorsSize { 16 };
    int cutTextGap { 4 };
    int cutTextWidth { 100 };
    int fitMargin { 8 }; // room kept right of the side label when the page is fitted to the picture

    static PreviewMetrics Scaled();
};
const PreviewMetrics& Metrics();

inline constexpr plat::Gdiplus::ARGB kPaperWhite = 0xFFFFFEFC;
inline constexpr plat::Gdiplus::ARGB kTransparent = 0x00FFFFFF;
inline constexpr plat::Gdiplus::ARGB kBlack = 0xFF000000;
inline constexpr plat::Gdiplus::ARGB kClipRed = 0xFFEC1721;
inline constexpr plat::Gdiplus::ARGB kOverflowFill = 0x723B4B5E;
inline constexpr plat::Gdiplus::ARGB kOverflowOutline = 0xFF1D4C54;
inline constexpr plat::Gdiplus::ARGB kPacketBlue = 0x7272A5D1;

// A length as the preview labels it: whole millimetres, or inches with one decimal, then a space
// and the unit's text in the language.
std::wstring FormatLength(int microns, bool metric, int language);

// Where a page lies on its paper, in micrometres: across from the paper's first side, along from
// the printable area's leading end (the alignment grid, the scale factors, the turn and the shift).
struct PagePlacement {
    std::int64_t acrossMin { 0 }, acrossMax { 0 }, alongMin { 0 }, alongMax { 0 };
};
PagePlacement PlacePage(int mediaWidth, int mediaLength, int imageWidth, int imageLength, float scaleX, float scaleY,
    int rotation, int alignment, int shiftX, int shiftY);

class HelperElement {
public:
    HelperElement() = default;
    HelperElement(const HelperElement&) = delete;
    HelperElement& operator=(const HelperElement&) = delete;

    virtual void SetParentRect(const Rect& rect);
    virtual Rect GetRect() = 0;
    virtual ~HelperElement();
    virtual void Layout() {}
    virtual void Draw(bool fromWorker) = 0;

    // Scale, then parent rectangle, then the drawing targets, then the child is appended.
    void AddChild(HelperElement* child);
    // Only the first scale counts; it lays the element out.
    void SetScale(float scale);
    void DrawTree(bool fromWorker);
    void ClearTree();

    const std::optional<Rect>& ParentRect() const { return m_parentRect; }
    const std::vector<HelperElement*>& Children() const { return m_children; }
    float Scale() const { return m_scale; }
    bool IsScaleSet() const { return m_scaleSet; }

protected:
    // The parent rectangle, or an empty one before it arrives.
    Rect Parent() const { return m_parentRect.value_or(Rect { 0, 0, 0, 0 }); }

    std::optional<Rect> m_parentRect;
    std::vector<HelperElement*> m_children;
    qelan::IComposedImage* m_image { nullptr };
    qelan::IWarningComponent* m_warning { nullptr };
    float m_scale { 0.0f };
    bool m_scaleSet { false };
};

// The root: the whole composed image, 251 px high.
class HelperPreviewContainer final : public HelperElement {
public:
    HelperPreviewContainer(qelan::IComposedImage* image, qelan::IWarningComponent* warning);
    Rect GetRect() override;
    void Draw(bool) override {}
    // Drops the tree, hides the warning and empties the composed image.
    void Clear(bool fromWorker);
    // Draws the tree, redraws the picture and lays the warning out again.
    void DrawAll(bool fromWorker);
};

class HelperPrinter final : public HelperElement {
public:
    // The printer's widest media spans the printer's 187 px.
    HelperPrinter(int widestMediaWidth, int language);
    // The tree drawn at the scale given (pixels per micrometre).
    struct Fitted {
        float scale;
    };
    HelperPrinter(Fitted fitted, int language);
    Rect GetRect() override;
    void Layout() override;
    void Draw(bool fromWorker) override;
    const Rect& ImageRect() const { return m_imageRect; }

private:
    int m_language { 0 };
    Rect m_imageRect { 0, 0, 0, 0 };
};

class HelperMedia final : public HelperElement {
public:
    HelperMedia(int mediaLength, int mediaWidth, int leadingStrip, int trailingStrip, bool sheetMedia, int language);
    Rect GetRect() override;
    void Layout() override;
    void Draw(bool fromWorker) override;

private:
    int m_length { 0 };
    int m_width { 0 };
    int m_leading { 0 };
    int m_trailing { 0 };
    bool m_sheet { false };
    int m_language { 0 };
    Rect m_paper { 0, 0, 0, 0 };
};

class HelperPrintableArea final : public HelperElement {
public:
    HelperPrintableArea(int leadingStrip, int trailingStrip);
    Rect GetRect() override;
    void Draw(bool) override {}

private:
    int m_leading { 0 };
    int m_trailing { 0 };
};

class HelperThumbnail final : public HelperElement {
public:
    HelperThumbnail(std::wstring path, int mediaWidth, int mediaLength, int imageWidth, int imageLength, float scaleX,
                    float scaleY, int rotation, int alignment, bool mirror, int shiftX, int shiftY, int language,
                    bool metric, int leadingStrip, bool noRotation);
    ~HelperThumbnail() override;
    Rect GetRect() override;
    void Layout() override;
    void Draw(bool fromWorker) override;
    // The image and the printable area together, within the visible band.
    Rect GetCutSpan() const;
    const Rect& ImageRect() const { return m_imageRect; }
    // Orientation code (0..3) and mirror value of the picture as drawn.
    int Orientation() const;
    int MirrorValue() const;

private:
    std::wstring m_path;
    int m_mediaWidth { 0 };
    int m_mediaLength { 0 };
    int m_imageWidth { 0 };
    int m_imageLength { 0 };
    float m_scaleX { 0.0f };
    float m_scaleY { 0.0f };
    int m_rotation { 0 };
    int m_alignment { 0 };
    bool m_mirror { false };
    int m_shiftX { 0 };
    int m_shiftY { 0 };
    int m_language { 0 };
    bool m_metric { false };
    int m_leading { 0 };
    bool m_noRotation { false };
    Rect m_imageRect { 0, 0, 0, 0 };
    Rect m_clipped { 0, 0, 0, 0 };
    std::unique_ptr<qelan::DisplayProperties> m_properties;
};

// The blank strips at both ends of a roll's piece; keeps the paper rectangle it was made with.
class HelperStrips final : public HelperElement {
public:
    HelperStrips(const Rect& paper, int leadingStrip, int trailingStrip);
    void SetParentRect(const Rect&) override {}
    Rect GetRect() override { return m_paper; }
    void Draw(bool fromWorker) override;

private:
    Rect m_paper;
    int m_leading { 0 };
    int m_trailing { 0 };
};

// The paper's outline: four sides for a sheet, no left side for a roll.
class HelperBorder final : public HelperElement {
public:
    HelperBorder(const Rect& paper, bool sheetMedia);
    void SetParentRect(const Rect&) override {}
    Rect GetRect() override { return m_paper; }
    void Draw(bool fromWorker) override;

private:
    Rect m_paper;
    bool m_sheet { false };
};

class HelperClip final : public HelperElement {
public:
    HelperClip(bool leadingEdge, bool trailingEdge, bool firstSide, bool secondSide);
    Rect GetRect() override { return Rect { 0, 0, 0, 0 }; }
    void Draw(bool fromWorker) override;

private:
    bool m_leading { false };
    bool m_trailing { false };
    bool m_first { false };
    bool m_second { false };
};

class HelperCut final : public HelperElement {
public:
    HelperCut(int bandTop, int bandBottom, bool red, int cutLength, int language, bool metric);
    Rect GetRect() override { return Rect { 0, 0, 0, 0 }; }
    void Draw(bool fromWorker) override;

private:
    int m_top { 0 };
    int m_bottom { 0 };
    bool m_red { false };
    int m_cutLength { 0 };
    int m_language { 0 };
    bool m_metric { false };
};

class HelperTopOfFoldedPacket final : public HelperElement {
public:
    HelperTopOfFoldedPacket(int packetWidth, int packetLength, int corner);
    Rect GetRect() override { return Rect { 0, 0, 0, 0 }; }
    void Draw(bool fromWorker) override;
    std::vector<plat::POINT> Triangle() const;

private:
    int m_width { 0 };
    int m_length { 0 };
    int m_corner { 0 };
};

} // namespace qelui::preview
