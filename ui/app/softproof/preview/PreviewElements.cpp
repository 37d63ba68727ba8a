/*
 * Lays out and paints the parts of the page preview, from the printer and the paper to the cut
 * line and the packet's corner. The elements form a tree in which AddChild hands down scale,
 * parent rectangle, image and warning once, so a parent has to be attached before its own
 * children. PlacePage places the page on the paper in microns, and the Layout methods turn such
 * sizes into pixels with the shared scale. The paper runs horizontally, with its trailing end at
 * the left by the printer and its leading end at the right. Draw methods add items to the composed
 * image, through the Post calls when fromWorker is set, and the root's DrawAll then asks for the
 * redraw.
 */
#include "softproof/preview/PreviewElements.h"

#include "softproof/preview/ThumbnailFile.h"

#include "toolkit/components/ComposedImage.h"
#include "toolkit/components/WarningComponent.h"
#include "toolkit/graphics/DisplayProperties.h"
#include "toolkit/graphics/Dpi.h"
#include "resources/ResourceManager.h"

#include "units/ConversionService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qelui::preview {

namespace {

// Pixel values stay far inside int: a float or double outside that range (a tiny printer width,
// a huge scale factor) must not reach a conversion to int.
constexpr double kPixelLimit = 1 << 30;

// NaN needs its own test because clamp would hand it through to the cast, which is undefined for
// it. A value of 5e12 comes out as 1073741824.
int ToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

// Adds a half and cuts towards zero: 7.4 gives 7, 7.5 gives 8, and -1.7 gives -1.
int Round(float v) { return ToInt(static_cast<double>(v + 0.5f)); }
int Trunc(float v) { return ToInt(static_cast<double>(v)); }
int Trunc(double v) { return ToInt(v); }

// Rectangles that do not overlap give a reversed result rather than an empty one: 0 to 10 against
// 20 to 30 yields left 20 and right 10. Whoever uses the result has to compare its edges.
Rect Intersect(const Rect& a, const Rect& b)
{
    return Rect { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom) };
}

// Shared edges count as inside, so a page that exactly fills the area is not treated as
// overflowing.
bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

std::uint16_t IconId(int language, const wchar_t* key)
{
    try {
        ResourceManager::Lease resources(language);
        return resources->GetIconId(key);
    } catch (...) {
        return 200; // the toolkit's own fall-back picture
    }
}

// Any failure gives an empty text, so a missing resource costs a label its unit but does not stop
// the drawing.
std::wstring Text(int language, const wchar_t* key)
{
    try {
        ResourceManager::Lease resources(language);
        return resources.Text(key);
    } catch (...) {
        return {};
    }
}

// Without an image nothing is added, so elements can be laid out and drawn with no picture behind
// them.
void AddRectangle(qelan::IComposedImage* image, bool fromWorker, const Rect& r, plat::Gdiplus::ARGB fill,
                  plat::Gdiplus::ARGB border, int width)
{
    if (!image)
        return;
    if (fromWorker)
        image->PostAddRectangle(r, fill, border, width);
    else
        image->AddRectangle(r, fill, border, width);
}

void AddIcon(qelan::IComposedImage* image, bool fromWorker, int language, const wchar_t* key, const Rect& r)
{
    if (!image)
        return;
    int id = IconId(language, key);
    if (fromWorker)
        image->PostAddImageFromResource(id, r, nullptr);
    else
        image->AddImageFromResource(id, r, nullptr);
}

// The picture items keep a pointer to their turn and mirror and read it whenever they render,
// which may be after the page's elements are gone: they get one of these, which never go away.
qelan::IDisplayProperties* SharedProperties(int orientation, int mirror)
{
    // Built once, on the first call. Entry i holds orientation i / 4 and mirror i % 4, so
    // orientation 1 with mirror 2 is entry 6. The entries are shared by all items with the same
    // pair, and changing one would change them all.
    static std::array<qelan::DisplayProperties, 16> table = [] {
        std::array<qelan::DisplayProperties, 16> t { qelan::DisplayProperties(0), qelan::DisplayProperties(0),
            qelan::DisplayProperties(0), qelan::DisplayProperties(0), qelan::DisplayProperties(0),
            qelan::DisplayProperties(0), qelan::DisplayProperties(0), qelan::DisplayProperties(0),
            qelan::DisplayProperties(0), qelan::DisplayProperties(0), qelan::DisplayProperties(0),
            qelan::DisplayProperties(0), qelan::DisplayProperties(0), qelan::DisplayProperties(0),
            qelan::DisplayProperties(0), qelan::DisplayProperties(0) };
        for (int i = 0; i < 16; ++i) {
            t[static_cast<std::size_t>(i)].SetOrientation(i / 4);
            t[static_cast<std::size_t>(i)].SetValue(i % 4);
        }
        return t;
    }();
    // The masks keep the index within 0 to 15 whatever values come in.
    return &table[static_cast<std::size_t>((orientation & 3) * 4 + (mirror & 3))];
}

} // namespace

PreviewMetrics PreviewMetrics::Scaled()
{
    using qelan::ScaleX;
    using qelan::ScaleY;
    // m keeps the unscaled defaults and s takes the scaled values. A metric that is not assigned
    // below would keep its unscaled default in s.
    PreviewMetrics m;
    PreviewMetrics s;
    s.paperOffset = ScaleX(m.paperOffset);
    s.outlineWidth = ScaleX(m.outlineWidth);
    s.clipMarkWidth = ScaleX(m.clipMarkWidth);
    s.feedArrow = Rect { ScaleX(m.feedArrow.left), ScaleY(m.feedArrow.top), ScaleX(m.feedArrow.right),
                         ScaleY(m.feedArrow.bottom) };
    s.printerWidth = ScaleX(m.printerWidth);
    // Heights of the printer, the root and the visible band go by the X factor like the widths, so
    // the drawing keeps its proportions where the two factors differ. The labels' heights and the
    // feed arrow's vertical edges go by Y.
    s.printerHeight = ScaleX(m.printerHeight);
    s.printerInset = ScaleX(m.printerInset);
    s.printerScaleBase = ScaleX(m.printerScaleBase);
    s.rootHeight = ScaleX(m.rootHeight);
    s.visibleBand = Rect { ScaleX(m.visibleBand.left), ScaleX(m.visibleBand.top), ScaleX(m.visibleBand.right),
                           ScaleX(m.visibleBand.bottom) };
    s.overflowOutlineWidth = ScaleX(m.overflowOutlineWidth);
    s.labelGap = ScaleY(m.labelGap);
    s.labelHeight = ScaleY(m.labelHeight);
    s.sideLabelGap = ScaleX(m.sideLabelGap);
    s.sideLabelWidth = ScaleX(m.sideLabelWidth);
    s.cutOverhang = ScaleX(m.cutOverhang);
    s.scissorsSize = ScaleX(m.scissorsSize);
    s.cutTextGap = ScaleX(m.cutTextGap);
    s.cutTextWidth = ScaleX(m.cutTextWidth);
    return s;
}

const PreviewMetrics& Metrics()
{
    // Scaled on first use and then fixed, so scale factors that change later have no effect on it.
    static const PreviewMetrics metrics = PreviewMetrics::Scaled();
    return metrics;
}

std::wstring FormatLength(int microns, bool metric, int language)
{
    // 297000 microns become 297 with the millimetre unit, and 25400 become 1 with the inch unit.
    // If the unit text cannot be read, the number is followed by a bare space.
    std::wstring number = metric ? ConversionService::FormatDouble(ConversionService::MicronToMillimeter(microns), 0)
                                 : ConversionService::FormatDouble(ConversionService::MicronToInch(microns), 1);
    return number + L" " + Text(language, metric ? L"text.general.mm" : L"text.general.inch");
}

// Places the page on the paper in microns. Across runs over the media's width, and along is
// counted from the leading edge of the printable part. The result may be negative or reach past
// the paper, which callers use to detect overflow.
PagePlacement PlacePage(int mediaWidth, int mediaLength, int imageWidth, int imageLength, float scaleX, float scaleY,
    int rotation, int alignment, int shiftX, int shiftY)
{
    double sx = static_cast<double>(scaleX) / 100.0 * imageWidth;
    double sy = static_cast<double>(scaleY) / 100.0 * imageLength;
    bool quarter = rotation == 1 || rotation == 3;
    // On a quarter turn the image's length lies across the media, so the two scaled extents change
    // places.
    std::int64_t ex = Trunc(quarter ? sy : sx);
    std::int64_t ey = Trunc(quarter ? sx : sy);
    PagePlacement p;
    // An alignment outside the nine positions gives the default placement, whatever the sizes and
    // shifts are.
    if (alignment < 0 || alignment > 8)
        return p;
    // Widened to 64 bits so that adding a shift to a media size cannot overflow int.
    const std::int64_t x = shiftX, y = shiftY, width = mediaWidth, length = mediaLength;
    // The alignment counts positions in rows of three: the remainder picks the place across and
    // the quotient the place along. Alignment 5 gives remainder 2 and quotient 1, so the page lies
    // at the far side across and centred along.
    switch (alignment % 3) {
    case 0:
        p.acrossMin = x, p.acrossMax = x + ex;
        break;
    case 1:
        // Media 600 wide with a page of 400 and no shift gives 300 - 200 = 100 to 300 + 200 = 500.
        // An odd extent loses a micron, as both halves are cut: 401 spans 400.
        p.acrossMin = x + width / 2 - ex / 2, p.acrossMax = x + width / 2 + ex / 2;
        break;
    default:
        p.acrossMin = x + width - ex, p.acrossMax = x + width;
        break;
    }
    switch (alignment / 3) {
    case 0:
        p.alongMin = y, p.alongMax = y + ey;
        break;
    case 1:
        p.alongMin = y + length / 2 - ey / 2, p.alongMax = y + length / 2 + ey / 2;
        break;
    default:
        p.alongMin = y + length - ey, p.alongMax = y + length;
        break;
    }
    return p;
}

// ---- HelperElement

HelperElement::~HelperElement() = default;

// Lays out this element alone. Children attached earlier keep the rectangle they were given, so a
// parent's place has to be settled before children are added.
void HelperElement::SetParentRect(const Rect& rect)
{
    m_parentRect = rect;
    Layout();
}

void HelperElement::AddChild(HelperElement* child)
{
    if (!child)
        return;
    // The scale goes first because SetParentRect lays the child out with it. A child without a
    // scale is laid out twice here, and the second pass, with the real rectangle, is the one that
    // counts.
    child->SetScale(m_scale);
    child->SetParentRect(GetRect());
    // Copied at this moment only: grandchildren attached to the child before this line would not
    // receive the image or the warning.
    child->m_image = m_image;
    child->m_warning = m_warning;
    m_children.push_back(child);
}

// The first scale wins, even if it is 0. The printer sets its own in its constructor, so the one
// offered by the root is ignored and everything below the printer inherits the printer's.
void HelperElement::SetScale(float scale)
{
    if (m_scaleSet)
        return;
    m_scale = scale;
    m_scaleSet = true;
    Layout();
}

// A parent is painted before its children, and children in the order they were added, so later
// ones lie on top.
void HelperElement::DrawTree(bool fromWorker)
{
    Draw(fromWorker);
    for (HelperElement* child : m_children)
        child->DrawTree(fromWorker);
}

// Detaches the elements without deleting them. It calls into each child, so they all have to be
// alive still.
void HelperElement::ClearTree()
{
    for (HelperElement* child : m_children)
        child->ClearTree();
    m_children.clear();
}

// ---- HelperPreviewContainer

HelperPreviewContainer::HelperPreviewContainer(qelan::IComposedImage* image, qelan::IWarningComponent* warning)
{
    m_image = image;
    m_warning = warning;
    // The root has no parent to give it a rectangle, so it sets its own: unlimited to the right
    // and as high as the root metric.
    m_parentRect = Rect { 0, 0, std::numeric_limits<std::int32_t>::max(), Metrics().rootHeight - 1 };
}

Rect HelperPreviewContainer::GetRect() { return Parent(); }

void HelperPreviewContainer::Clear(bool fromWorker)
{
    ClearTree();
    if (m_warning) {
        if (fromWorker)
            m_warning->Hide();
        else
            m_warning->SetVisible(false);
    }
    // The picture is emptied with or without a warning: a page must never be drawn over the last.
    if (m_image) {
        if (fromWorker)
            m_image->PostClearItems();
        else
            m_image->ClearItems();
    }
}

void HelperPreviewContainer::DrawAll(bool fromWorker)
{
    // Comes before the warning's refresh below because the paper sets the warning's anchor while
    // it is drawn.
    DrawTree(fromWorker);
    if (m_image) {
        if (fromWorker)
            m_image->PostRedraw();
        else
            m_image->Redraw();
    }
    if (m_warning) {
        // The bubble keeps inside the picture, whatever rectangle its pane gives it.
        if (m_image) {
            m_warning->SetAreaWidth(m_image->GetWidth());
            m_warning->SetAreaHeight(m_image->GetHeight());
        }
        if (fromWorker)
            m_warning->PostRefresh();
        else
            m_warning->Refresh();
    }
}

// ---- HelperPrinter

HelperPrinter::HelperPrinter(int widestMediaWidth, int language)
    : m_language(language)
{
    // The widest media spans the base width: a base of 200 pixels for 1000000 microns gives 0.0002
    // pixels per micron. A width of 0 or less gives scale 0, which avoids the division and shrinks
    // the paper to nothing.
    SetScale(widestMediaWidth > 0 ? static_cast<float>(Metrics().printerScaleBase) / static_cast<float>(widestMediaWidth)
                                  : 0.0f);
}

HelperPrinter::HelperPrinter(Fitted fitted, int language) : m_language(language)
{
    // A NaN, infinite or negative scale becomes 0, so none of them reaches the layout of the
    // elements below.
    SetScale(std::isfinite(fitted.scale) && fitted.scale > 0.0f ? fitted.scale : 0.0f);
}

// Children start inside the printer by the inset, while the printer's picture itself begins at the
// parent's left edge.
Rect HelperPrinter::GetRect()
{
    Rect r = Parent();
    r.left += Metrics().printerInset;
    return r;
}

void HelperPrinter::Layout()
{
    const PreviewMetrics& m = Metrics();
    Rect r = Parent();
    m_imageRect.left = r.left;
    m_imageRect.right = r.left + m.printerWidth - 1;
    m_imageRect.top = (r.bottom + r.top - m.printerHeight) / 2;
    m_imageRect.bottom = m_imageRect.top + m.printerHeight;
}

void HelperPrinter::Draw(bool fromWorker) { AddIcon(m_image, fromWorker, m_language, L"icon.printerImage", m_imageRect); }

// ---- HelperMedia

HelperMedia::HelperMedia(int mediaLength, int mediaWidth, int leadingStrip, int trailingStrip, bool sheetMedia,
                         int language)
    : m_length(mediaLength), m_width(mediaWidth), m_leading(leadingStrip), m_trailing(trailingStrip),
      m_sheet(sheetMedia), m_language(language)
{
}

// The paper as the other elements see it, moved right by the offset. Layout leaves the offset out,
// so it must be added only here.
Rect HelperMedia::GetRect()
{
    int offset = Metrics().paperOffset;
    return Rect { m_paper.left + offset, m_paper.top, m_paper.right + offset, m_paper.bottom };
}

void HelperMedia::Layout()
{
    Rect r = Parent();
    // A roll's strips add to the length between them, while a sheet ignores them. The sum is made
    // in double because three large ints could overflow.
    double length = static_cast<double>(m_length) + (m_sheet ? 0.0 : static_cast<double>(m_leading) + m_trailing);
    float l = static_cast<float>(length);
    m_paper.left = r.left;
    m_paper.right = Round(static_cast<float>(r.left) + l * m_scale);
    // Centres the paper in the parent: between 0 and 400, paper 300 pixels wide gets top 50 and
    // bottom 350.
    m_paper.top = Round((static_cast<float>(r.bottom + r.top) - static_cast<float>(m_width) * m_scale) * 0.5f);
    m_paper.bottom = Round(static_cast<float>(m_width) * m_scale + static_cast<float>(m_paper.top));
}

void HelperMedia::Draw(bool fromWorker)
{
    Rect piece = GetRect();
    Rect drawn = piece;
    if (!m_sheet)
        drawn.left -= Metrics().paperOffset; // a roll reaches back into the printer
    // The warning points at the paper's top right corner, the end away from the printer.
    if (m_warning) {
        plat::POINT anchor { piece.right, piece.top };
        if (fromWorker)
            m_warning->SetAnchorWhenCreated(anchor);
        else
            m_warning->SetAnchor(anchor);
    }
    AddRectangle(m_image, fromWorker, drawn, kPaperWhite, kPaperWhite, 0);
    AddIcon(m_image, fromWorker, m_language, L"icon.arrowImage", Metrics().feedArrow);
}

// ---- HelperPrintableArea

HelperPrintableArea::HelperPrintableArea(int leadingStrip, int trailingStrip)
    : m_leading(leadingStrip), m_trailing(trailingStrip)
{
}

// The trailing strip comes off the left and the leading strip off the right. A strip of 5200 at
// 0.002 pixels per micron is 10.4 and takes off 10 pixels. With both strips 0, as for a sheet, the
// area is the whole paper.
Rect HelperPrintableArea::GetRect()
{
    Rect r = Parent();
    r.left += Trunc(m_scale * static_cast<float>(m_trailing));
    r.right -= Trunc(m_scale * static_cast<float>(m_leading));
    return r;
}

// ---- HelperThumbnail

HelperThumbnail::HelperThumbnail(std::wstring path, int mediaWidth, int mediaLength, int imageWidth, int imageLength,
                                 float scaleX, float scaleY, int rotation, int alignment, bool mirror, int shiftX,
                                 int shiftY, int language, bool metric, int leadingStrip, bool noRotation)
    : m_path(std::move(path)), m_mediaWidth(mediaWidth), m_mediaLength(mediaLength), m_imageWidth(imageWidth),
      m_imageLength(imageLength), m_scaleX(scaleX), m_scaleY(scaleY), m_rotation(rotation), m_alignment(alignment),
      m_mirror(mirror), m_shiftX(shiftX), m_shiftY(shiftY), m_language(language), m_metric(metric),
      m_leading(leadingStrip), m_noRotation(noRotation)
{
}

HelperThumbnail::~HelperThumbnail() = default;

// Children get the part of the page inside the printable area, so the clip marks follow that part
// and not the full page box.
Rect HelperThumbnail::GetRect() { return m_clipped; }

void HelperThumbnail::Layout()
{
    const PagePlacement place = PlacePage(m_mediaWidth, m_mediaLength, m_imageWidth, m_imageLength, m_scaleX, m_scaleY,
        m_rotation, m_alignment, m_shiftX, m_shiftY);
    const std::int64_t acrossMin = place.acrossMin, acrossMax = place.acrossMax, alongMin = place.alongMin,
                       alongMax = place.alongMax;
    Rect p = Parent();
    auto px = [this](std::int64_t microns) { return Trunc(m_scale * static_cast<float>(microns)); };
    Rect t;
    // Along is measured leftwards from the printable area's right edge, so alongMin gives the
    // right side and alongMax the left. With the edge at 500, a page from 0 to 250 pixels lies
    // between 250 and 500.
    t.right = p.right - px(alongMin);
    t.left = p.right - px(alongMax);
    t.top = p.top + px(acrossMin);
    t.bottom = p.top + px(acrossMax);
    // An edge one pixel off the printable area's edge is rounding: it goes onto it.
    if (std::abs(t.right - p.right) == 1)
        t.right = p.right;
    if (std::abs(t.left - p.left) == 1)
        t.left = p.left;
    if (std::abs(t.top - p.top) == 1)
        t.top = p.top;
    if (std::abs(t.bottom - p.bottom) == 1)
        t.bottom = p.bottom;
    m_imageRect = t;
    // The full box is kept for the picture and the labels, and the clipped one for the children. A
    // page wholly outside the area leaves the clipped one reversed.
    m_clipped = Intersect(t, p);
}

// Rotations 0, 1, 2, 3 map to 1, 0, 3, 2, and any other value to 0. With m_noRotation the picture
// is shown as for rotation 0, while its box still follows m_rotation.
int HelperThumbnail::Orientation() const
{
    if (m_noRotation)
        return 1;
    switch (m_rotation) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// m_noRotation switches off the mirroring as well as the turn.
int HelperThumbnail::MirrorValue() const { return m_mirror && !m_noRotation ? 2 : 0; }

// Covers both the printable area and the full page box, limited to the visible band. An area from
// 50 to 350, a page from 20 to 380 and a band from 30 to 400 give 30 to 380.
Rect HelperThumbnail::GetCutSpan() const
{
    const Rect& band = Metrics().visibleBand;
    Rect area = m_parentRect.value_or(Rect { 0, 0, 0, 0 });
    const Rect& t = m_imageRect;
    return Rect { std::max(band.left, std::min(t.left, area.left)), std::max(band.top, std::min(t.top, area.top)),
                  std::min(band.right, std::max(area.right, t.right)),
                  std::min(band.bottom, std::max(area.bottom, t.bottom)) };
}

void HelperThumbnail::Draw(bool fromWorker)
{
    const PreviewMetrics& m = Metrics();
    const Rect& t = m_imageRect;
    const Rect& v = m.visibleBand;
    Rect p = Parent();
    m_properties = std::make_unique<qelan::DisplayProperties>(Orientation());
    m_properties->SetValue(MirrorValue());
    qelan::IDisplayProperties* shown = SharedProperties(Orientation(), MirrorValue());
    // The file comes from another process: only one that is safe to decode is handed on.
    const ThumbnailCheck check = m_image ? CheckThumbnailFile(m_path) : ThumbnailCheck {};
    // Without a usable file only the picture is left out; the overflow tint and the dimensions are
    // still added.
    const bool picture = m_image && check.usable;
    // The picture fills the page box T: the page, its labels and the paper share one scale.
    auto addImage = [&](const Rect* visible) {
        if (!picture)
            return;
        if (fromWorker)
            visible ? m_image->PostAddImageFromFile(m_path, t, *visible, shown)
                    : m_image->PostAddImageFromFile(m_path, t, shown);
        else
            visible ? m_image->AddImageFromFile(m_path, t, *visible, shown)
                    : m_image->AddImageFromFile(m_path, t, shown);
    };
    // The picture's part beyond the printable area stays dimmed, the part inside is plain.
    Rect inBand = Intersect(t, v);
    if (Inside(t, v))
        addImage(nullptr);
    else
        addImage(&inBand);
    // The tint covers the whole visible page, so the part inside the printable area is added once
    // more on top. Changing this order would leave the entire page dimmed.
    if (!Inside(t, p)) {
        AddRectangle(m_image, fromWorker, inBand, kOverflowFill, kOverflowOutline, m.overflowOutlineWidth);
        Rect inArea = Intersect(t, p);
        addImage(&inArea);
    }
    if (!m_image)
        return;
    // The labels give the full printed size, not the visible part. An image 200000 wide and 300000
    // long at 50 percent reads 150 mm along and 100 mm across, and a quarter turn swaps the two.
    bool quarter = m_rotation == 1 || m_rotation == 3;
    double alongValue = static_cast<double>(m_scaleY) / 100.0 * m_imageLength;
    double acrossValue = static_cast<double>(m_scaleX) / 100.0 * m_imageWidth;
    if (quarter)
        std::swap(alongValue, acrossValue);
    std::wstring along = FormatLength(Trunc(alongValue), m_metric, m_language);
    std::wstring across = FormatLength(Trunc(acrossValue), m_metric, m_language);
    Rect alongRect;
    alongRect.left = std::max(v.left, t.left);
    alongRect.right = std::min(t.right, v.right);
    // Sits above whichever is higher, the page or the printable area, but goes no higher than one
    // gap above the visible band.
    alongRect.top = std::max(v.top, std::min(p.top, t.top)) - m.labelGap;
    alongRect.bottom = alongRect.top + m.labelHeight;
    // Adding the leading strip gives the paper's true right end, so the side label clears both
    // paper and page. FitScale reserves the gap and the label's width for it.
    int end = std::max(t.right, p.right + Trunc(m_scale * static_cast<float>(m_leading)));
    Rect acrossRect { end + m.sideLabelGap, std::max(t.top, v.top), end + m.sideLabelGap + m.sideLabelWidth,
                      std::min(t.bottom, v.bottom) };
    if (fromWorker) {
        m_image->PostAddDimension(along, alongRect, 0);
        m_image->PostAddDimension(across, acrossRect, 1);
    } else {
        m_image->AddDimension(along, alongRect, 0);
        m_image->AddDimension(across, acrossRect, 1);
    }
}

// ---- HelperStrips

HelperStrips::HelperStrips(const Rect& paper, int leadingStrip, int trailingStrip)
    : m_paper(paper), m_leading(leadingStrip), m_trailing(trailingStrip)
{
}

// Painted after the picture, so any part of the page that reaches into a strip is covered in
// white. Widths are cut as in HelperPrintableArea, which makes the strips end exactly at its
// edges.
void HelperStrips::Draw(bool fromWorker)
{
    const Rect& r = m_paper;
    if (m_trailing != 0)
        AddRectangle(m_image, fromWorker,
                     Rect { r.left, r.top, r.left + Trunc(m_scale * static_cast<float>(m_trailing)), r.bottom },
                     kPaperWhite, kPaperWhite, 0);
    if (m_leading != 0)
        AddRectangle(m_image, fromWorker,
                     Rect { r.right - Trunc(m_scale * static_cast<float>(m_leading)), r.top, r.right, r.bottom },
                     kPaperWhite, kPaperWhite, 0);
}

// ---- HelperBorder

HelperBorder::HelperBorder(const Rect& paper, bool sheetMedia)
    : m_paper(paper), m_sheet(sheetMedia)
{
}

void HelperBorder::Draw(bool fromWorker)
{
    const Rect& r = m_paper;
    int width = Metrics().outlineWidth;
    // A roll's outline runs back by the offset to where the white paper starts, and its left side
    // stays open because the paper continues into the printer. A sheet is closed on all four
    // sides.
    int x0 = m_sheet ? r.left : r.left - Metrics().paperOffset;
    auto line = [&](const Rect& l) { AddRectangle(m_image, fromWorker, l, kTransparent, kBlack, width); };
    line(Rect { x0, r.top, r.right, r.top });
    line(Rect { r.right, r.top, r.right, r.bottom });
    line(Rect { x0, r.bottom, r.right, r.bottom });
    if (m_sheet)
        line(Rect { x0, r.top, x0, r.bottom });
}

// ---- HelperClip

HelperClip::HelperClip(bool leadingEdge, bool trailingEdge, bool firstSide, bool secondSide)
    : m_leading(leadingEdge), m_trailing(trailingEdge), m_first(firstSide), m_second(secondSide)
{
}

void HelperClip::Draw(bool fromWorker)
{
    Rect c = Parent();
    int width = Metrics().clipMarkWidth;
    // Marks grow outwards by this much from the page's edge: a mark 3 wide on the right runs from
    // c.right to c.right + 2.
    int s = width - 1;
    // The leading mark needs some height and the side marks some width, since the clipped page can
    // be empty or reversed.
    bool leading = m_leading && c.top < c.bottom;
    bool sides = c.left < c.right;
    bool first = m_first && sides, second = m_second && sides;
    auto mark = [&](const Rect& r) { AddRectangle(m_image, fromWorker, r, kClipRed, kClipRed, width); };
    if (m_trailing)
        mark(Rect { c.left, c.top, c.left, c.bottom });
    if (leading)
        mark(Rect { c.right, first ? c.top - s : c.top, c.right + s, c.bottom });
    // Side marks are lengthened at each end where an edge mark is present, so that the corners
    // close without a notch.
    if (first)
        mark(Rect { m_trailing ? c.left - s : c.left, c.top - s, leading ? c.right + s : c.right, c.top });
    if (second)
        mark(Rect { m_trailing ? c.left - s : c.left, c.bottom, leading ? c.right + s : c.right, c.bottom + s });
}

// ---- HelperCut

HelperCut::HelperCut(int bandTop, int bandBottom, bool red, int cutLength, int language, bool metric)
    : m_top(bandTop), m_bottom(bandBottom), m_red(red), m_cutLength(cutLength), m_language(language), m_metric(metric)
{
}

void HelperCut::Draw(bool fromWorker)
{
    if (!m_image)
        return;
    const PreviewMetrics& m = Metrics();
    // The parent is the paper, so the cut lies at its left end, before the trailing strip.
    int x = Parent().left;
    plat::POINT top { x, m_top - m.cutOverhang }, bottom { x, m_bottom + m.cutOverhang };
    int kind = m_red ? 10 : 9;
    if (fromWorker)
        m_image->PostAddLine(kind, top, bottom);
    else
        m_image->AddLine(kind, top, bottom);
    int half = m.scissorsSize / 2;
    // The scissors hang from the lower end of the line and are centred on it. The halved size is
    // used on both sides, so an odd size loses a pixel: 25 spans 24.
    Rect scissors { x - half, m_bottom + m.cutOverhang, x + half, m_bottom + m.cutOverhang + m.scissorsSize };
    AddIcon(m_image, fromWorker, m_language, m_red ? L"icon.scissors.red" : L"icon.scissors.green", scissors);
    int left = x + half + m.cutTextGap;
    Rect text { left, scissors.top, left + m.cutTextWidth, scissors.bottom + m.cutTextGap };
    std::wstring label = FormatLength(m_cutLength, m_metric, m_language);
    if (fromWorker)
        m_image->PostAddText(label, text);
    else
        m_image->AddText(label, text);
}

// ---- HelperTopOfFoldedPacket

HelperTopOfFoldedPacket::HelperTopOfFoldedPacket(int packetWidth, int packetLength, int corner)
    : m_width(packetWidth), m_length(packetLength), m_corner(corner)
{
}

std::vector<plat::POINT> HelperTopOfFoldedPacket::Triangle() const
{
    Rect r = Parent();
    // Corners 0 to 3 run top left, top right, bottom left, bottom right, and any other value falls
    // back to top left.
    bool right = m_corner == 1 || m_corner == 3;
    bool bottom = m_corner == 2 || m_corner == 3;
    int along = Trunc(m_scale * static_cast<float>(m_length));
    int across = Trunc(m_scale * static_cast<float>(m_width));
    plat::POINT k { right ? r.right : r.left, bottom ? r.bottom : r.top };
    plat::POINT alongPoint { right ? r.right - along : r.left + along, k.y };
    plat::POINT acrossPoint { k.x, bottom ? r.bottom - across : r.top + across };
    // For corner 3 of an area from (100, 50) to (500, 350), 80 pixels along and 60 across give
    // (500, 350), (420, 350) and (500, 290).
    return { k, alongPoint, acrossPoint };
}

void HelperTopOfFoldedPacket::Draw(bool fromWorker)
{
    if (!m_image)
        return;
    if (fromWorker)
        m_image->PostAddPolygon(Triangle(), kPacketBlue);
    else
        m_image->AddPolygon(Triangle(), kPacketBlue);
}

} // namespace qelui::preview
