/*
 * Draws pictures with a caption band at the bottom, in two statics and a framed button that share
 * the AnnotatedPicture state. Setters store the new data, set m_dirty when skin resources or items
 * change, and ask for a redraw. A static's Draw takes the dirty flag, reloads the skin and then
 * paints, so ids stored by a setter turn into bitmaps at the next draw. The button paints by its
 * own rules for order, size and caption breaks. Image items are kept as plain pointers between
 * draws, so they have to outlive their stay in the picture.
 */
#include "toolkit/controls/AnnotatedControls.h"

#include "toolkit/components/ImageItems.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>

namespace qelan {

namespace {

// Both bands are unscaled heights. Each use passes them through ScaleY; a raw use would disagree
// with the rest of the layout at other scales.
constexpr int kCaptionBand = 40;
constexpr int kImageBand = 134;

// Changes the first match only and leaves the text alone when there is none: with two "<BR>" in a
// caption, the second stays.
void ReplaceFirst(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    if (auto at = text.find(what); at != std::wstring::npos)
        text.replace(at, what.size(), with);
}

} // namespace

// The font and the bitmaps returned by the skin become owned here, and the old ones are released
// on reload. An id without an image leaves a null entry, which the draw loops skip.
void AnnotatedPicture::Load(unsigned textElement, int imageKind, int drawState, int mouseState)
{
    auto* skin = CGraphicalResourceManager::GetInstance();
    background = skin->GetGdiplusColor(0x8000000Fu, drawState, mouseState);
    text = skin->GetGdiplusColor(textElement, drawState, mouseState);
    font.reset(skin->GetFont(textElement, drawState, mouseState));
    // Cleared first, so that a repeated load replaces the bitmaps instead of appending to them.
    images.clear();
    for (std::uint16_t id : ids)
        images.emplace_back(skin->GetImage(id, imageKind, drawState, mouseState));
}

// Before the window exists the text is only kept. The composed controls therefore pass their own
// caption back in from Create to give it to the new window; argument and target are then the same
// string, which the assignment allows.
void AnnotatedPicture::SetCaption(const std::wstring& shown, plat::mfc::CWnd& window)
{
    caption = shown;
    if (window.m_hWnd && plat::IsWindow(window.m_hWnd))
        window.SetWindowText(shown);
}

void AnnotatedPicture::Draw(Gp::Graphics* g, const RECT& r, bool scaleImages, bool wrapCaption,
                            const std::wstring& shown) const
{
    Gp::SolidBrush fill { Gp::Color(background) };
    g->FillRectangle(&fill, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (!items.empty())
        DrawImageItemsFitted(items.data(), items.data() + items.size(), r, ScaleY(kImageBand), g);
    // The caption band is taken off the height, so images are centred in the space above the
    // caption and not in the whole rectangle.
    int areaW = r.right - r.left, areaH = r.bottom - r.top - ScaleY(kCaptionBand);
    for (const auto& image : images) {
        if (!image)
            continue;
        int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
        if (scaleImages) {
            w = ScaleX(w);
            h = ScaleY(h);
        }
        // An image larger than the area is not shrunk but starts at the top-left corner, because
        // std::min makes its offset zero. In an area 100 wide, an image of 60 starts at (100 - 60)
        // / 2 = 20 and one of 130 starts at 0.
        g->DrawImage(image.get(), Gp::Rect(r.left + (areaW - std::min(areaW, w)) / 2, r.top + (areaH - std::min(areaH, h)) / 2, w, h));
    }
    // Without a font only the caption is dropped; the background and the pictures are already
    // painted.
    if (!font)
        return;
    Gp::StringFormat format(wrapCaption ? 0 : Gp::StringFormatFlagsNoWrap);
    format.SetAlignment(Gp::StringAlignmentCenter);
    format.SetLineAlignment(Gp::StringAlignmentFar);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::SolidBrush brush { Gp::Color(text) };
    g->DrawString(shown.c_str(), static_cast<plat::INT>(shown.size()), font.get(),
                  Gp::RectF(Gp::REAL(r.left), Gp::REAL(r.bottom - ScaleY(kCaptionBand)), Gp::REAL(r.right - r.left),
                            Gp::REAL(ScaleY(kCaptionBand) - 1)),
                  &format, &brush);
}

// ---------------------------------------------------------------- annotated composed static

AnnotatedComposedImageStaticControl::AnnotatedComposedImageStaticControl(IDoubleBuffer* host, Component* owner)
    : BaseStaticControl(host, owner)
{
}

// Note the parameter order: top comes before left. The ids, rectangle and caption are stored even
// when window creation fails, and the result tells the caller.
bool AnnotatedComposedImageStaticControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id,
                                                 const Item& item)
{
    RECT r { left, top, left + ScaleX(100), top + ScaleY(kCaptionBand) + ScaleY(kImageBand) };
    bool created = BaseStaticControl::Create(r, parent, id);
    SetRect(r);
    m_picture.ids = item.values;
    m_picture.SetCaption(m_picture.caption, *this);
    return created;
}

// Only the ids change here. The bitmaps still belong to the old ids until the dirty flag makes
// Draw call LoadSkin, so without the flag the old images would stay on screen.
void AnnotatedComposedImageStaticControl::SetImageIds(const Item& item)
{
    m_picture.ids = item.values;
    m_dirty = 1;
    Redraw();
}

// The caption needs no skin resource, so a redraw is enough and the dirty flag stays untouched.
void AnnotatedComposedImageStaticControl::SetAnnotation(const std::wstring& text)
{
    m_picture.SetCaption(text, *this);
    Redraw();
}

void AnnotatedComposedImageStaticControl::SetItems(const std::vector<IImageItem*>& items)
{
    m_picture.items = items;
    m_dirty = 1;
    Redraw();
}

void AnnotatedComposedImageStaticControl::Draw()
{
    if (TakeDirty())
        LoadSkin();
    if (Gp::Graphics* g = Graphics())
        m_picture.Draw(g, m_rect, false, false, m_picture.caption);
}

// ---------------------------------------------------------------- annotated composed button

AnnotatedComposedImageButtonControl::AnnotatedComposedImageButtonControl(IDoubleBuffer* host, Component* owner,
                                                                         std::function<void()> click)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
{
}

bool AnnotatedComposedImageButtonControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id,
                                                 const Item& item)
{
    RECT r { left, top, left + ScaleX(86), top + ScaleX(24) };
    bool created = BaseButtonControl::Create(r, parent, id);
    SetRect(r);
    m_picture.ids = item.values;
    m_picture.SetCaption(m_picture.caption, *this);
    return created;
}

void AnnotatedComposedImageButtonControl::SetImageIds(const Item& item)
{
    m_picture.ids = item.values;
    m_dirty = 1;
    Redraw();
}

void AnnotatedComposedImageButtonControl::SetAnnotation(const std::wstring& text)
{
    m_picture.SetCaption(text, *this);
    Redraw();
}

void AnnotatedComposedImageButtonControl::SetItems(std::vector<IImageItem*> items)
{
    m_picture.items = std::move(items);
    m_dirty = 1;
    Redraw();
}

// The frame colour is not part of AnnotatedPicture and is loaded separately for the same pair of
// states.
void AnnotatedComposedImageButtonControl::LoadSkin()
{
    m_picture.Load(29, 1, m_drawState, m_mouseState);
    m_frame = CGraphicalResourceManager::GetInstance()->GetGdiplusColor(30, m_drawState, m_mouseState);
}

// The width is measured with the break marks still in the text, so their letters count too.
// "A<BR/>B" becomes two lines when wider than the rectangle and "A B" otherwise. Without graphics
// or a font the box stays zero wide and the second case applies.
std::wstring AnnotatedComposedImageButtonControl::DrawnCaption(Gp::Graphics* g, const RECT& r) const
{
    std::wstring shown = m_picture.caption;
    Gp::RectF box;
    if (g && m_picture.font)
        g->MeasureString(shown.c_str(), static_cast<plat::INT>(shown.size()), m_picture.font.get(), Gp::RectF(0, 0, 0, 0),
                         nullptr, &box);
    if (box.Width > static_cast<Gp::REAL>(r.right - r.left)) {
        ReplaceFirst(shown, L"<BR>", L"\n");
        ReplaceFirst(shown, L"<BR/>", L"\n");
    } else {
        ReplaceFirst(shown, L"<BR/>", L" ");
    }
    return shown;
}

void AnnotatedComposedImageButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    Gp::SolidBrush fill { Gp::Color(m_picture.background) };
    g->FillRectangle(&fill, r.left, r.top, r.right - r.left, r.bottom - r.top);
    Gp::Pen frame { Gp::Color(m_frame), 1.0f };
    // Right and bottom lie just outside the rectangle, so the frame lines run along right - 1 and
    // bottom - 1.
    g->DrawLine(&frame, r.left, r.top, r.right - 1, r.top);
    g->DrawLine(&frame, r.left, r.top, r.left, r.bottom - 1);
    g->DrawLine(&frame, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    g->DrawLine(&frame, r.right - 1, r.bottom - 1, r.right - 1, r.top);
    // The caption goes down before the pictures, so a picture that reaches into the band covers
    // it.
    if (m_picture.font) {
        std::wstring shown = DrawnCaption(g, r);
        Gp::StringFormat format;
        format.SetAlignment(Gp::StringAlignmentCenter);
        format.SetLineAlignment(Gp::StringAlignmentFar);
        format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
        Gp::SolidBrush brush { Gp::Color(m_picture.text) };
        g->DrawString(shown.c_str(), static_cast<plat::INT>(shown.size()), m_picture.font.get(),
                      Gp::RectF(Gp::REAL(r.left), Gp::REAL(r.bottom - ScaleY(kCaptionBand)), Gp::REAL(r.right - r.left),
                                Gp::REAL(ScaleY(kCaptionBand) - 1)),
                      &format, &brush);
    }
    int areaH = r.bottom - r.top - ScaleY(kCaptionBand);
    for (IImageItem* item : m_picture.items) {
        // Items of another kind, and image items without a bitmap, are skipped.
        auto* image = dynamic_cast<ImageItem*>(item);
        Gp::Bitmap* b = image ? image->GetBitmap() : nullptr;
        if (!b)
            continue;
        int w = static_cast<int>(b->GetWidth()), h = static_cast<int>(b->GetHeight());
        // Shrinks to the width first, then to the height, keeping the proportions. With a width of
        // 100 and areaH 30, a 200 x 80 bitmap becomes 100 x 40 and then 75 x 30. Each step
        // computes the other side before overwriting its own, and the tests for > 0 keep the
        // divisors from being zero.
        if (w > 0 && w > r.right - r.left) {
            h = (r.right - r.left) * h / w;
            w = r.right - r.left;
        }
        if (h > 0 && h > areaH) {
            w = w * areaH / h;
            h = areaH;
        }
        w = ScaleX(w);
        h = ScaleY(h);
        // Subtracting the band centres the item above the caption: for top 0, bottom 174, a band
        // of 40 and h 34, y is (174 - 34 - 40) / 2 = 50.
        g->DrawImage(b, Gp::Rect((r.left + r.right - w) / 2, (r.top + r.bottom - h - ScaleY(kCaptionBand)) / 2, w, h));
    }
    int areaW = r.right - r.left;
    for (const auto& img : m_picture.images)
        if (img) {
            // The skin images come after the items and therefore lie over them, at their own pixel
            // size.
            int w = static_cast<int>(img->GetWidth()), h = static_cast<int>(img->GetHeight());
            g->DrawImage(img.get(), Gp::Rect(r.left + (areaW - std::min(areaW, w)) / 2, r.top + (areaH - std::min(areaH, h)) / 2, w, h));
        }
    DrawFocusFrame(g);
}

// ---------------------------------------------------------------- annotated image

AnnotatedImageStaticControl::AnnotatedImageStaticControl(IDoubleBuffer* host, Component* owner)
    : BaseStaticControl(host, owner)
{
}

bool AnnotatedImageStaticControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id, const Item& item)
{
    RECT r { left, top, left + ScaleX(100), top + ScaleY(kCaptionBand) + ScaleY(kImageBand) };
    bool created = BaseStaticControl::Create(r, parent, id);
    SetRect(r);
    m_picture.ids = item.values;
    // Unlike the composed controls, the caption comes from the item itself, so SetItem replaces
    // images and text together.
    m_picture.SetCaption(item.text, *this);
    return created;
}

void AnnotatedImageStaticControl::SetItem(const Item& item)
{
    m_picture.ids = item.values;
    m_picture.SetCaption(item.text, *this);
    m_dirty = 1;
    Redraw();
}

void AnnotatedImageStaticControl::Draw()
{
    if (TakeDirty())
        LoadSkin();
    if (Gp::Graphics* g = Graphics())
        m_picture.Draw(g, m_rect, true, false, m_picture.caption);
}

} // namespace qelan
