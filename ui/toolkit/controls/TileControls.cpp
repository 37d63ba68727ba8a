#include "toolkit/controls/TileControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

Gp::ARGB Opaque(Gp::ARGB c) { return c | 0xFF000000u; }

const std::wstring& FirstText(const ItemList& items)
{
    static const std::wstring empty;
    return items.empty() ? empty : items[0].text;
}

Gp::RectF RectF(int x, int y, int w, int h)
{
    return Gp::RectF(static_cast<Gp::REAL>(x), static_cast<Gp::REAL>(y), static_cast<Gp::REAL>(w),
                     static_cast<Gp::REAL>(h));
}

} // namespace

// Tile background.

TileBackgroundControl::TileBackgroundControl(IDoubleBuffer* host, Component* owner, const ItemList& items,
                                             std::function<void()> click)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
    , m_items(items)
{
}

TileBackgroundControl::~TileBackgroundControl() = default;

bool TileBackgroundControl::CreateAt(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    SetRect(rect); // no window yet: only stored
    bool created = BaseButtonControl::Create(rect, parent, id);
    if (created)
        PlaceWindow(m_rect);
    return created;
}

void TileBackgroundControl::SetItems(const ItemList& items)
{
    if (&items != &m_items)
        m_items = items;
    Redraw();
}

int TileBackgroundControl::GetCaptionHeight() const { return ScaleY(18); }

std::wstring TileBackgroundControl::GetAccessibleName() const { return FirstText(m_items); }

void TileBackgroundControl::LoadSkin()
{
    m_fill = Opaque(Skin()->GetGdiplusColor(0x80000020u, m_drawState, m_mouseState));
    m_lightFrame = Opaque(Skin()->GetGdiplusColor(65, m_drawState, m_mouseState));
    m_darkFrame = Opaque(Skin()->GetGdiplusColor(66, m_drawState, m_mouseState));
    m_captionBand = Opaque(Skin()->GetGdiplusColor(0x8000000Cu, m_drawState, m_mouseState));
    m_captionText = Opaque(Skin()->GetGdiplusColor(67, m_drawState, m_mouseState));
    m_font.reset(Skin()->GetFont(67, m_drawState, m_mouseState));
}

void TileBackgroundControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    int w = r.right - r.left, h = r.bottom - r.top;
    Gp::SolidBrush fill { Gp::Color(m_fill) };
    g->FillRectangle(&fill, Gp::Rect(r.left, r.top, w - 1, h - 1));
    Gp::Pen light(Gp::Color(m_lightFrame), 1.0f), dark(Gp::Color(m_darkFrame), 1.0f);
    g->DrawLine(&light, r.left, r.top, r.right - 1, r.top);
    g->DrawLine(&light, r.left, r.top, r.left, r.bottom - 1);
    g->DrawLine(&dark, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    g->DrawLine(&dark, r.right - 1, r.bottom - 1, r.right - 1, r.top);
    Gp::SolidBrush band { Gp::Color(m_captionBand) };
    g->FillRectangle(&band, Gp::Rect(r.left + 1, r.top + 1, w - 2, ScaleY(18)));
    if (m_font) {
        Gp::StringFormat format;
        format.SetAlignment(Gp::StringAlignmentNear);
        format.SetLineAlignment(Gp::StringAlignmentCenter);
        format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
        Gp::SolidBrush text { Gp::Color(m_captionText) };
        const std::wstring& caption = FirstText(m_items);
        g->DrawString(caption.c_str(), static_cast<int>(caption.size()), m_font.get(),
                      RectF(r.left + 6, r.top + 2, w - 14, ScaleY(18) - 1), &format, &text);
    }
    DrawFocusFrame(g);
}

void TileBackgroundControl::OnClicked()
{
    if (auto* target = dynamic_cast<IContainerClickTarget*>(m_owner))
        target->OnContainerClick(m_lastClick);
    BaseButtonControl::OnClicked();
}

void TileBackgroundControl::OnDoubleClicked()
{
    if (auto* target = dynamic_cast<IContainerClickTarget*>(m_owner))
        target->OnContainerDoubleClick(m_lastClick);
}

// Static content.

StaticContentControl::StaticContentControl(IDoubleBuffer* host, Component* owner, const ItemList& items)
    : BaseStaticControl(host, owner)
    , m_items(items)
{
}

StaticContentControl::~StaticContentControl() = default;

bool StaticContentControl::CreateAt(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = BaseStaticControl::Create(rect, parent, id);
    m_rect = RECT { 0, 0, 0, 0 };
    SetRect(rect);
    return created;
}

void StaticContentControl::SetItems(const ItemList& items)
{
    if (&items != &m_items)
        m_items = items;
    m_hasIcon = !m_items.empty() && !m_items[0].values.empty() && m_items[0].values[0] != 0;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(FirstText(m_items));
    // A content without icon still needs its colours and font once.
    SetDirty(m_hasIcon || !m_skinLoaded);
    Redraw();
}

void StaticContentControl::LoadSkin()
{
    m_background = Opaque(Skin()->GetGdiplusColor(0x8000003Cu, m_drawState, m_mouseState));
    m_text = Opaque(Skin()->GetGdiplusColor(120, m_drawState, m_mouseState));
    m_font.reset(Skin()->GetFont(120, m_drawState, m_mouseState));
    m_skinLoaded = true;
    m_icon.reset();
    if (m_hasIcon)
        m_icon.reset(Skin()->GetImage(m_items[0].values[0], 1, m_drawState, m_mouseState));
}

void StaticContentControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    int w = r.right - r.left, h = r.bottom - r.top;
    Gp::SolidBrush fill { Gp::Color(m_background) };
    g->FillRectangle(&fill, Gp::Rect(r.left + 1, r.top + 1, w - 2, h - 2));
    const int s = ScaleX(12) + 12;
    int x = 5;
    if (m_hasIcon && m_icon) {
        g->DrawImage(m_icon.get(), Gp::Rect(r.left + 5, (r.top + r.bottom - s) / 2, s, s));
        x = 5 + s + 5;
    }
    if (s + 10 >= w || !m_font)
        return;
    Gp::StringFormat format;
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::RectF box;
    g->MeasureString(L"Lyph", 4, m_font.get(), Gp::PointF(0, 0), &box);
    int line = static_cast<int>(box.Height);
    Gp::SolidBrush text { Gp::Color(m_text) };
    const std::wstring& content = FirstText(m_items);
    g->DrawString(content.c_str(), static_cast<int>(content.size()), m_font.get(),
                  RectF(r.left + x, (r.top + r.bottom - 2 * line) / 2, r.right - x - r.left - 1, 2 * line), &format,
                  &text);
}

} // namespace qelan
