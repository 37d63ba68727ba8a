/*
 * Draws and sizes the tab in a pane's header: a filled strip with three edge lines, a title and an
 * optional icon. State changes only record the new look, set m_dirty and ask for a redraw;
 * LoadSkin then fetches colours, font and icon for the current draw and mouse state. A click goes
 * through the base button to the select callback with the tab's index.
 */
#include "toolkit/controls/PaneHeaderTab.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

} // namespace

// The lambda is built before m_select and m_tabIndex are initialised; that works because it reads
// them through `this` only when it is invoked.
PaneHeaderTabControl::PaneHeaderTabControl(IDoubleBuffer* host, Component* pane, std::function<void(short)> select,
                                           short tabIndex, const std::wstring& title)
    : BaseButtonControl([this] { m_select(m_tabIndex); }, host, pane, nullptr) // empty select throws
    , m_select(std::move(select))
    , m_title(title)
    , m_tabIndex(tabIndex)
{
}

PaneHeaderTabControl::~PaneHeaderTabControl() = default;

bool PaneHeaderTabControl::Create(plat::POINT origin, plat::mfc::CWnd* parent, plat::UINT id)
{
    // The width is a provisional 56 unscaled pixels, also the floor of GetPreferredWidth; only the
    // height follows the DPI.
    RECT r { origin.x, origin.y, origin.x + 56, origin.y + ScaleY(18) };
    bool created = BaseButtonControl::Create(r, parent, id);
    SetRect(r);
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(m_title);
    return created;
}

void PaneHeaderTabControl::SetSelectedLook(bool selected)
{
    // The draw state is an argument of the skin lookups, so the cached resources go stale with it.
    m_drawState = selected ? 1 : 5;
    m_dirty = 1;
    Redraw();
}

void PaneHeaderTabControl::SetIcon(short imageId)
{
    m_iconId = imageId;
    m_iconShown = true;
    m_dirty = 1;
    Redraw();
}

void PaneHeaderTabControl::ClearIcon()
{
    m_iconShown = false;
    m_dirty = 1;
    Redraw();
}

void PaneHeaderTabControl::LoadSkin()
{
    m_fill = Skin()->GetGdiplusColor(0x8000001A, m_drawState, m_mouseState);
    m_text = Skin()->GetGdiplusColor(53, m_drawState, m_mouseState);
    m_topLine = Skin()->GetGdiplusColor(50, m_drawState, m_mouseState);
    m_rightLine = Skin()->GetGdiplusColor(51, m_drawState, m_mouseState);
    m_bottomLine = Skin()->GetGdiplusColor(52, m_drawState, m_mouseState);
    // The control owns the font and image it receives: reset deletes the previous ones, and a
    // hidden icon leaves m_icon null.
    m_font.reset(Skin()->GetFont(53, m_drawState, m_mouseState));
    m_icon.reset(m_iconShown ? Skin()->GetImage(m_iconId, 10, m_drawState, m_mouseState) : nullptr);
}

int PaneHeaderTabControl::GetPreferredWidth(Gp::Graphics*)
{
    if (m_dirty)
        LoadSkin();
    // Mouse state 0 keeps the measured width the same while the pointer is over the tab.
    std::unique_ptr<Gp::Font> font(Skin()->GetFont(53, m_drawState, 0));
    Gp::Graphics* g = Graphics();
    int t = 0;
    if (g && font && !m_title.empty()) {
        Gp::RectF box;
        g->MeasureString(m_title.c_str(), static_cast<plat::INT>(m_title.size()), font.get(), Gp::RectF(0, 0, 0, 0),
                         nullptr, &box);
        t = static_cast<int>(box.Width);
    }
    // Icon room is counted even when no icon is shown, so SetIcon does not change the width. With
    // ScaleY(18) = 18 and t = 40 this gives 18 + 12 + 18 + 40 - 4 = 84; t = 10 gives 54, raised to
    // 56.
    int width = t > 0 ? 2 * 9 + 2 * 6 + ScaleY(18) + t - 1 - 4 + 1 : 56;
    return std::max(width, 56);
}

Gp::RectF PaneHeaderTabControl::TitleBox() const
{
    int H = ScaleY(18), w = m_rect.right - m_rect.left;
    // With an icon the title ends exactly at the icon's left edge in Draw: for H = 18 both leave 6
    // + 13 pixels at the right.
    int width = w - 9 - 6 - (m_iconShown ? H - 1 - 4 : 0);
    return Gp::RectF(static_cast<Gp::REAL>(m_rect.left + 9), static_cast<Gp::REAL>(m_rect.top + 1 + 4 - 3),
                     static_cast<Gp::REAL>(width), static_cast<Gp::REAL>(H - 1 - 4 + 3));
}

bool PaneHeaderTabControl::TakeFocus(INavigate* from, int direction)
{
    // A lone tab offers nothing to switch to, so it refuses focus.
    if (!m_owner || CountHeaderTabs(*m_owner) <= 1)
        return false;
    return BaseButtonControl::TakeFocus(from, direction);
}

void PaneHeaderTabControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    int H = ScaleY(18), x = m_rect.left, y = m_rect.top, right = m_rect.right, bottom = m_rect.bottom;
    Gp::SolidBrush fill { Gp::Color(m_fill) };
    g->FillRectangle(&fill, x, y, right - x, bottom - y);
    Gp::Pen top(Gp::Color(m_topLine), 1.0f), side(Gp::Color(m_rightLine), 1.0f), under(Gp::Color(m_bottomLine), 1.0f);
    g->DrawLine(&top, x, y, right, y);
    g->DrawLine(&side, right, y, right, y + H - 1);
    g->DrawLine(&under, x, y + H - 1, right - 1, y + H - 1);
    Gp::StringFormat format;
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentFar);
    format.SetFormatFlags(format.GetFormatFlags() | Gp::StringFormatFlagsNoWrap | kStringFormatNoFitBlackBox);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::SolidBrush text { Gp::Color(m_text) };
    g->DrawString(m_title.c_str(), static_cast<plat::INT>(m_title.size()), m_font.get(), TitleBox(), &format, &text);
    if (m_iconShown && m_icon) {
        int s = H - 1 - 4;
        g->DrawImage(m_icon.get(), Gp::Rect(right - 6 - s, bottom - 1 - s, s, s));
    }
    DrawFocusFrame(g);
}

int CountHeaderTabs(const Component& pane)
{
    // The cast also counts derived tabs and skips null entries.
    return static_cast<int>(std::count_if(pane.Controls().begin(), pane.Controls().end(), [](Control* c) {
        return dynamic_cast<PaneHeaderTabControl*>(c) != nullptr;
    }));
}

} // namespace qelan
