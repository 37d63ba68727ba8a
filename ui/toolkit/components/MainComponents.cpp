/*
 * Pairs controls that draw themselves with components that hold their state and talk to callbacks,
 * for tiles, expand buttons, roll-over frames, cards, template buttons and information areas. A
 * component makes its control in Create, forwards setters while a control exists and gets clicks
 * back through lambdas that capture it. Controls mark themselves dirty on a change, take colours
 * and fonts for their present state in LoadSkin and paint in Draw. Naming in place follows one
 * path: a hidden edit box is shown over the button, its commits go to a callback, and the answer
 * decides whether the box stays.
 */
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/ButtonEvent.h"

#include "toolkit/controls/EditControls.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/mfc/AfxWnd.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

plat::mfc::CWnd* WindowOf(plat::HWND h) { return plat::mfc::CWnd::FromHandle(h); }

void DrawText(Gp::Graphics* g, const std::wstring& text, Gp::Font* font, Gp::ARGB colour, const Gp::RectF& box,
              Gp::StringAlignment align, Gp::StringAlignment line)
{
    // A null font is accepted and draws nothing, so a font the skin did not supply leaves the text
    // out.
    if (text.empty() || !font)
        return;
    // The text stays on one line; what does not fit the box ends in an ellipsis.
    Gp::StringFormat format(Gp::StringFormatFlagsNoWrap);
    format.SetAlignment(align);
    format.SetLineAlignment(line);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::SolidBrush brush { Gp::Color(colour) };
    g->DrawString(text.c_str(), static_cast<plat::INT>(text.size()), font, box, &format, &brush);
}

// Tells the container of `owner` that the pointer is over it or has left it.
void TellContainer(Component* owner, bool over)
{
    if (!owner || !owner->GetParent())
        return;
    if (over)
        owner->GetParent()->OnChildHover(owner);
    else
        owner->GetParent()->OnChildLeave(owner);
}

// The event of a click of `component` whose control window is `window`.
ActionEvent ClickEvent(Component* component, plat::HWND window, IWidget* source)
{
    // Combines two sources: parentArea and componentRect come from the component, while
    // controlRect is the window's rectangle in screen coordinates. Without a window controlRect
    // keeps its default.
    ActionEvent event;
    event.parentArea = component->GetParentRect();
    event.componentRect = *component->GetRect();
    if (window)
        plat::GetWindowRect(window, &event.controlRect);
    event.dialog = component->GetDialog();
    event.source = source;
    return event;
}

} // namespace

// Tile button.

namespace {

int ImageSize(int n) { return ScaleOffset(n); }

} // namespace

TileButtonControl::TileButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
{
}

bool TileButtonControl::CreateTile(const std::wstring& title, plat::POINT topLeft, plat::mfc::CWnd* parent,
                                   plat::UINT id, const Item& item)
{
    RECT r { topLeft.x, topLeft.y, topLeft.x + ScaleX(144), topLeft.y + ScaleY(53) };
    bool created = BaseButtonControl::Create(r, parent, id);
    PlaceRect(r);
    // SetTitle writes the window text while m_value still holds the old text, so the window text
    // is built again once the new value is stored.
    SetTitle(title);
    m_value = item.text;
    // The first of the item's values is the icon id; an item without values counts as id 0.
    m_iconId = item.values.empty() ? 0 : item.values[0];
    RebuildWindowText();
    m_dirty = 1;
    return created;
}

void TileButtonControl::SetTitle(const std::wstring& title)
{
    m_title = title;
    RebuildWindowText();
}

void TileButtonControl::SetTileItem(const Item& item, int state)
{
    m_value = item.text;
    m_iconId = item.values.empty() ? 0 : item.values[0];
    m_drawState = state;
    RebuildWindowText();
    m_dirty = 1;
    Redraw();
    StartRevertTimer(5); // restores only the highlight state 2
}

void TileButtonControl::RebuildWindowText()
{
    // The window text is the tile's accessible name.
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(m_title + L"\r\n" + m_value);
}

bool TileButtonControl::HasInfoText() const { return m_owner && !m_owner->GetName().empty(); }

// The area is relative to the tile's own corner, not to m_rect's position, because OnClicked
// compares it with a click point inside the window. A tile 144 wide with a 16-pixel icon gives x
// from 126 to 142 and y from 2 to 18.
RECT TileButtonControl::InfoIconArea() const
{
    const int w = m_rect.right - m_rect.left, i = ImageSize(16);
    return RECT { w - i - 2, 2, w - 2, 2 + i };
}

// Looks depend on both the draw state and the mouse state, so they have to be loaded again when
// either changes. The images and fonts belong to the tile, and reset releases those of the
// previous state.
void TileButtonControl::LoadSkin()
{
    CGraphicalResourceManager* skin = Skin();
    m_background = skin->GetGdiplusColor(0x8000000B, m_drawState, m_mouseState);
    m_lightBorder = skin->GetGdiplusColor(17, m_drawState, m_mouseState);
    m_darkBorder = skin->GetGdiplusColor(16, m_drawState, m_mouseState);
    m_strip = skin->GetGdiplusColor(0x8000000C, m_drawState, m_mouseState);
    m_titleColor = skin->GetGdiplusColor(18, m_drawState, m_mouseState);
    m_valueColor = skin->GetGdiplusColor(19, m_drawState, m_mouseState);
    // Icon id 0 is an item without an icon: nothing is drawn rather than the fall-back image.
    m_icon.reset(m_iconId ? skin->GetImage(m_iconId, 1, m_drawState, m_mouseState) : nullptr);
    m_infoIcon.reset(skin->GetImage(3040, 1, m_drawState, m_mouseState));
    m_titleFont.reset(skin->GetFont(18, m_drawState, m_mouseState));
    m_valueFont.reset(skin->GetFont(19, m_drawState, m_mouseState));
}

void TileButtonControl::OnPointerOver(bool over) { TellContainer(m_owner, over); }

void TileButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    // Painting uses m_rect's full coordinates, since the tile draws into a surface shared with its
    // surroundings. At scale 1 the title strip is 18 high and the value area below it 32.
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom, w = r - l, h = b - t;
    const int strip = ScaleY(18), info = ImageSize(16), icon = ImageSize(24);
    Gp::SolidBrush fill { Gp::Color(m_background) };
    g->FillRectangle(&fill, l, t, w - 1, h - 1);
    // Light lines on the top and left with dark ones on the bottom and right give the tile a
    // raised edge.
    Gp::Pen light(Gp::Color(m_lightBorder), 1.0f), dark(Gp::Color(m_darkBorder), 1.0f);
    g->DrawLine(&light, l, t, r - 1, t);
    g->DrawLine(&light, l, t, l, b - 1);
    g->DrawLine(&dark, l, b - 1, r - 1, b - 1);
    g->DrawLine(&dark, r - 1, b - 1, r - 1, t);
    Gp::SolidBrush stripFill { Gp::Color(m_strip) };
    g->FillRectangle(&stripFill, l + 1, t + 1, w - 2, strip);
    // The title leaves room for the information icon whether or not it is shown, so the text does
    // not shift with the pointer: a width of 144 with a 16-pixel icon leaves 112.
    if (m_titleFont)
        DrawText(g, m_title, m_titleFont.get(), m_titleColor,
                 Gp::RectF(static_cast<Gp::REAL>(l + 6), static_cast<Gp::REAL>(t + 2),
                           static_cast<Gp::REAL>(w - 2 - info - 2 - 6 - 6), static_cast<Gp::REAL>(strip - 1)),
                 Gp::StringAlignmentNear, Gp::StringAlignmentCenter);
    // The icon needs an information text, a mouse state below 2 and a draw state other than 0 and
    // 4. The click test in OnClicked looks at the text and the position alone.
    if (HasInfoText() && m_mouseState < 2 && m_drawState != 0 && m_drawState != 4 && m_infoIcon)
        g->DrawImage(m_infoIcon.get(), Gp::Rect(r - info - 2 - 1, t + 2 + 1, info, info));
    // Centres the icon between the strip and the bottom edge: with top 0, bottom 53, strip 18 and
    // icon 24 it starts at y 24.
    if (m_icon)
        g->DrawImage(m_icon.get(), Gp::Rect(l + 6, (t + strip + 1 + b - icon) / 2, icon, icon));
    if (m_valueFont && !m_value.empty()) {
        const int x = l + 13 + icon, y = t + strip + 2, area = ScaleY(32);
        // The value gets a box of two text lines, centred in its area: 14-pixel lines make a box
        // of 28 that starts 2 pixels down in an area of 32.
        const int lines = 2 * MeasureLineHeight(g, m_valueFont.get());
        Gp::StringFormat format;
        format.SetAlignment(Gp::StringAlignmentNear);
        format.SetLineAlignment(Gp::StringAlignmentCenter);
        format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
        Gp::SolidBrush brush { Gp::Color(m_valueColor) };
        g->DrawString(m_value.c_str(), static_cast<plat::INT>(m_value.size()), m_valueFont.get(),
                      Gp::RectF(static_cast<Gp::REAL>(x), static_cast<Gp::REAL>(y + (area - lines) / 2),
                                static_cast<Gp::REAL>(r - x - 1), static_cast<Gp::REAL>(lines)),
                      &format, &brush);
    }
    DrawFocusFrame(g);
}

// A click on the information icon opens the information text instead of running the tile's action.
// A click elsewhere, or on a tile whose owner has no such text, goes to the base class and its
// callback.
void TileButtonControl::OnClicked()
{
    const RECT area = InfoIconArea();
    const plat::POINT p = m_lastClick;
    if (HasInfoText() && p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom) {
        // The information opens 3 pixels left of the icon and 3 above the tile. The point starts
        // in client coordinates and is turned into screen coordinates when there is a window.
        plat::POINT at { area.left - 3, -3 };
        if (m_hWnd)
            plat::ClientToScreen(m_hWnd, &at);
        m_owner->ShowInfo(at);
        return;
    }
    BaseButtonControl::OnClicked();
}

// Toggle tile.

ToggleTileComponent::ToggleTileComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                         Component* parent, std::wstring caption, const Item& item,
                                         ItemsActionCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_caption(std::move(caption))
    , m_item(item)
    , m_callback(callback)
{
}

void ToggleTileComponent::SetValue(ItemList items)
{
    // The first item counts and further ones are ignored; an empty list changes nothing.
    if (!items.empty())
        SetItem(items[0], m_state);
}

void ToggleTileComponent::SetItem(const Item& item, int state)
{
    // OnClicked clears this flag before its callback and reads it afterwards, so it has to be set
    // here, before m_item is overwritten. Setting an equal item does not count as a change.
    if (!(item == m_item))
        m_itemChanged = true;
    m_item = item;
    if (m_control)
        m_control->SetTileItem(item, state);
}

// The state lives in the control; before Create the answer is 1.
int ToggleTileComponent::GetState() { return m_control ? m_control->GetDrawState() : 1; }

void ToggleTileComponent::SetEnabledAsync(bool enabled)
{
    // The lambda captures this, so the tile has to exist until the window thread has run it.
    RunOnWindowThread([this, enabled] { SetEnabled(enabled); });
}

void ToggleTileComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new TileButtonControl(m_buffer, this, [this] { OnClicked(); });
    m_control->CreateTile(m_caption, plat::POINT { area.left, area.top }, WindowOf(parentWindow),
                          static_cast<plat::UINT>(GetControlId()), m_item);
}

void ToggleTileComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void ToggleTileComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(m_enabled);
}

void ToggleTileComponent::OnClicked()
{
    // The callback is called without a null test, so a tile needs one from its constructor. The
    // flag is cleared just before the call, so what it says afterwards comes from a SetItem made
    // since then, typically by the callback.
    ActionEvent event = ClickEvent(this, m_control ? m_control->m_hWnd : nullptr, nullptr);
    m_itemChanged = false;
    m_callback->Execute(this, &event);
    if (!m_itemChanged)
        return;
    // The focus, with its cues, stays on the tile's button.
    MoveFocus(this, kTab);
    if (m_control)
        m_control->TakeFocus(this, kTab);
}

// Expand/collapse button.

ExpandCollapseButtonControl::ExpandCollapseButtonControl(IDoubleBuffer* host, Component* owner,
                                                         std::function<void()> click)
    : PushButtonControl(host, owner, Item::Default(), std::move(click))
{
}

bool ExpandCollapseButtonControl::Create(const std::wstring& expandedText, const std::wstring& collapsedText,
    plat::POINT topLeft, plat::mfc::CWnd* parent, plat::UINT id)
{
    m_expandedText = expandedText;
    m_collapsedText = collapsedText;
    // The control picks its first label from its own m_expanded; the component corrects the state
    // with SetExpanded right after Create.
    m_item.text = m_expanded ? expandedText : collapsedText;
    m_backgroundElement = 0x8000000Du, m_textElement = 81, m_borderElement = 0x8000000Du;
    // The font comes with the first draw, so the first width holds the arrow and the gap only.
    RECT r { topLeft.x, topLeft.y, topLeft.x + MeasureTextWidth() + ScaleY(9) + ScaleX(13), topLeft.y + ScaleX(13) };
    constexpr plat::DWORD kFlat = 0x8000;
    bool created = CButton::Create(
        L"", plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_TABSTOP | kFlat | plat::BS_OWNERDRAW, r, parent, id);
    if (created)
        SetWindowText(m_item.text);
    PlaceRect(r);
    return created;
}

void ExpandCollapseButtonControl::SetExpanded(bool expanded)
{
    m_expanded = expanded;
    ShowText(expanded ? m_expandedText : m_collapsedText);
}

void ExpandCollapseButtonControl::ShowText(const std::wstring& text)
{
    m_item.text = text;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(text);
    m_dirty = 1;
    Redraw();
}

// Records the range and marks the button dirty without drawing, so the mark appears with the next
// draw. The positions share m_rect's coordinates, since Draw clips them against it.
void ExpandCollapseButtonControl::SetHighlight(bool on, int left, int right)
{
    m_highlight = on;
    m_highlightLeft = left;
    m_highlightRight = right;
    m_dirty = 1;
}

// Returns 0 until a font is loaded. Adding 1 before the cut to an integer keeps the last fraction
// of a pixel: 40.3 becomes 41.
int ExpandCollapseButtonControl::MeasureTextWidth()
{
    Gp::Graphics* g = Graphics();
    if (!m_font || m_item.text.empty() || !g)
        return 0;
    Gp::RectF box;
    g->MeasureString(m_item.text.c_str(), static_cast<plat::INT>(m_item.text.size()), m_font.get(),
                     Gp::RectF(0, 0, 0, 0), nullptr, &box);
    return static_cast<int>(box.Width + 1.0f);
}

int ExpandCollapseButtonControl::GetRequiredWidth() { return MeasureTextWidth() + ScaleY(9) + ScaleX(13); }

// Loads the skin if there is no font yet, so the text counts even before the first draw;
// GetRequiredWidth would return just the arrow and the gap at that point. At scale 1 a text of 41
// gives 41 + 9 + 13 = 63.
int ExpandCollapseButtonControl::GetPreferredWidth(Gp::Graphics*)
{
    if (!m_font)
        LoadSkin();
    return MeasureTextWidth() + ScaleY(9) + ScaleX(13);
}

void ExpandCollapseButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    FillRect(g, m_rect, m_background);
    if (m_highlight && m_highlightRight > m_highlightLeft) {
        // The mark is a bar 2 pixels high along the bottom edge, clipped to the button: a button
        // from 100 to 200 with a highlight from 50 to 150 is marked from 100 to 150. Ranges that
        // do not overlap leave nothing to fill.
        RECT mark { std::max(m_rect.left, m_highlightLeft), m_rect.bottom - 2, std::min(m_rect.right, m_highlightRight),
                    m_rect.bottom };
        if (mark.right > mark.left)
            FillRect(g, mark, Skin()->GetGdiplusColor(118, 1, 2));
    }
    // Right-pointing while collapsed (more to show), down-pointing while expanded; grey at rest,
    // blue under the pointer.
    if (std::unique_ptr<Gp::Bitmap> arrow { Skin()->GetImage(m_expanded ? 3030 : 3024, 2, m_drawState, m_mouseState) })
        g->DrawImage(arrow.get(), Gp::Rect(m_rect.left, m_rect.top + ScaleY(4), ScaleX(13), ScaleY(13)));
    if (m_font && !m_item.text.empty()) {
        Gp::StringFormat format;
        format.SetAlignment(Gp::StringAlignmentNear);
        format.SetLineAlignment(Gp::StringAlignmentFar);
        // An ampersand in the text underlines the character after it instead of being drawn.
        format.SetHotkeyPrefix(Gp::HotkeyPrefixShow);
        format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
        Gp::SolidBrush brush { Gp::Color(m_textColor) };
        g->DrawString(m_item.text.c_str(), -1, m_font.get(),
                      Gp::RectF(static_cast<Gp::REAL>(m_rect.left + ScaleX(13) + ScaleY(9)),
                                static_cast<Gp::REAL>(m_rect.top + ScaleY(6) - 1),
                                static_cast<Gp::REAL>(MeasureTextWidth()), static_cast<Gp::REAL>(ScaleX(13))),
                      &format, &brush);
    }
    DrawFocusFrame(g);
}

ExpandCollapseButtonComponent::ExpandCollapseButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation,
                                                             int id, Component* parent, ExpandCollapseCallback* action)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_action(action)
{
}

void ExpandCollapseButtonComponent::SetValue(bool expanded)
{
    m_expanded = expanded;
    if (m_control)
        m_control->SetExpanded(expanded);
}

void ExpandCollapseButtonComponent::SetStateText(bool collapsed, const std::wstring& text)
{
    (collapsed ? m_collapsedText : m_expandedText) = text;
    // True when the text belongs to the state on show: collapsed while the control is not
    // expanded, or the reverse.
    if (m_control && collapsed != m_control->IsExpanded())
        m_control->ShowText(text);
}

void ExpandCollapseButtonComponent::SetHighlight(int column, const RECT& area)
{
    if (!m_control)
        return;
    // Column 0 puts the mark out; another number lights it over the left and right of the given
    // area.
    m_control->SetHighlight(column != 0, area.left, area.right);
    m_control->SetDirty(true);
}

void ExpandCollapseButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new ExpandCollapseButtonControl(m_buffer, this, [this] { OnClicked(); });
    m_control->Create(m_expandedText, m_collapsedText, plat::POINT { area.left, area.top }, WindowOf(parentWindow),
        static_cast<plat::UINT>(GetControlId()));
    // A state set before Create is kept in the component and reaches the new control here.
    m_control->SetExpanded(m_expanded);
}

void ExpandCollapseButtonComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (!m_control)
        return;
    // The control may be narrower than its component, so clicks to the right of the text miss the
    // button. A preferred width of 63 stays 63 in a place 100 wide and is cut to 50 in one 50
    // wide.
    int width = std::min(m_control->GetPreferredWidth(nullptr), static_cast<int>(rect.right - rect.left));
    m_control->SetRect(RECT { rect.left, rect.top, rect.left + width, rect.bottom });
}

// Asks the callback before the state changes. The answer 0 records the new state in the component;
// the arrow and the label follow when SetValue is called. Another answer leaves the state as it
// was.
void ExpandCollapseButtonComponent::OnClicked()
{
    bool next = m_control ? !m_control->IsExpanded() : !m_expanded;
    ChangeEvent<bool> event;
    event.oldValue = m_expanded;
    event.newValue = next;
    if (m_action->Execute(this, &event) == 0)
        m_expanded = next;
}

// Roll-over frame.

BEGIN_MESSAGE_MAP(RollOverControl, plat::mfc::CStatic)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnHoverMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnLeaveMsg)
ON_MESSAGE(plat::WM_TIMER, OnTimerMsg)
END_MESSAGE_MAP()

RollOverControl::RollOverControl(IDoubleBuffer* host, Component* owner)
    : Control(host, owner)
{
}

// The window goes before the object does, because its messages are handled by this object's
// methods. IsWindow covers a window that has already been destroyed, for example along with its
// parent.
RollOverControl::~RollOverControl()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

bool RollOverControl::Create(const RECT& rect, plat::mfc::CWnd* parent, int id)
{
    LoadSkin();
    SetRect(rect);
    // The window needs the parent's coordinates, while m_rect keeps the ones used for drawing.
    RECT r = ToParentCoordinates(rect);
    if (!CStatic::Create(L"", plat::WS_CHILD | plat::WS_VISIBLE | plat::SS_NOTIFY | plat::SS_OWNERDRAW, r, parent,
                         static_cast<plat::UINT>(id)))
        return false;
    // At the bottom of the z-order the frame stays behind the sibling controls that lie on it.
    PlaceWindow(m_rect, plat::HWND_BOTTOM);
    return true;
}

void RollOverControl::SetRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return;
    m_rect = rect;
    PlaceWindow(rect, plat::HWND_BOTTOM);
}

// The frame fills its whole rectangle, so drawing it alone would paint over what lies on it. The
// pane is therefore drawn anew before the result is presented.
void RollOverControl::DrawWithPane()
{
    Component* pane = m_owner ? m_owner->GetParent() : nullptr;
    if (pane)
        pane->Draw();
    if (m_host)
        m_host->Present(this);
}

// Lights up at once but goes out with a delay. Switching off sets the state and starts a timer,
// and the drawing waits for that timer. If the frame is lit again in the meantime, the state is
// back at 0 when the timer fires and nothing is redrawn, so moving from one control on the frame
// to another need not make it flicker.
void RollOverControl::SetHot(bool hot)
{
    if (hot) {
        if (m_mouseState == 0)
            return;
        m_mouseState = 0;
        m_dirty = 1;
        DrawWithPane();
    } else if (m_mouseState != 2) {
        m_mouseState = 2;
        if (m_hWnd)
            SetTimer(kSwitchOffTimer, kSwitchOffMs);
    }
}

// The draw state is fixed at 5, so the mouse state alone changes the frame's colours.
void RollOverControl::LoadSkin()
{
    m_fill = Skin()->GetGdiplusColor(0x80000031u, 5, m_mouseState);
    m_light = Skin()->GetGdiplusColor(92, 5, m_mouseState);
    m_dark = Skin()->GetGdiplusColor(93, 5, m_mouseState);
}

void RollOverControl::Draw()
{
    if (!m_visible)
        return;
    if (IsKeyboardMode() && m_mouseState != 2) {
        m_mouseState = 2; // keyboard navigation puts the light out
        m_dirty = 1;
    }
    Gp::Graphics* g = PrepareDraw();
    if (!g)
        return;
    FillRect(g, m_rect, m_fill);
    int x = m_rect.left, y = m_rect.top, r = m_rect.right, b = m_rect.bottom;
    Gp::Pen light(Gp::Color(m_light), 1.0f), dark(Gp::Color(m_dark), 1.0f);
    g->DrawLine(&light, x, y, r - 1, y);
    g->DrawLine(&light, x, y, x, b - 1);
    g->DrawLine(&dark, x, b - 1, r - 1, b - 1);
    g->DrawLine(&dark, r - 1, b - 1, r - 1, y);
    // A second set of lines, one pixel further in, makes the raised edge two pixels wide.
    g->DrawLine(&light, x, y + 1, r - 2, y + 1);
    g->DrawLine(&light, x + 1, y, x + 1, b - 2);
    g->DrawLine(&dark, x + 1, b - 2, r - 1, b - 2);
    g->DrawLine(&dark, r - 2, b - 1, r - 2, y + 1);
}

plat::LRESULT RollOverControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    TrackHover(m_hWnd);
    plat::POINT p = PointOf(l);
    // Small jitters do not end keyboard mode: a step of one pixel both ways sums to 2 and is
    // ignored, while two across and one down make 3 and count as movement.
    if (std::abs(p.x - m_lastMove.x) + std::abs(p.y - m_lastMove.y) > 2)
        SetKeyboardMode(false); // the pointer moves: the user is on the mouse, as over the buttons
    m_lastMove = p;
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

// The frame does not light itself. Hover and leave are reported to the pane, and the light changes
// when SetHot is called on the component.
plat::LRESULT RollOverControl::OnHoverMsg(plat::WPARAM, plat::LPARAM)
{
    if (Component* pane = m_owner ? m_owner->GetParent() : nullptr)
        pane->OnChildHover(m_owner);
    return 1;
}

plat::LRESULT RollOverControl::OnLeaveMsg(plat::WPARAM, plat::LPARAM)
{
    if (Component* pane = m_owner ? m_owner->GetParent() : nullptr)
        pane->OnChildLeave(m_owner);
    return 1;
}

plat::LRESULT RollOverControl::OnTimerMsg(plat::WPARAM w, plat::LPARAM l)
{
    if (w != kSwitchOffTimer)
        return DefWindowProc(plat::WM_TIMER, w, l);
    // Stopping the timer makes it fire once per switch-off. The state test below skips the drawing
    // when the frame was lit again during the wait.
    KillTimer(kSwitchOffTimer);
    if (m_mouseState == 2) {
        m_dirty = 1;
        DrawWithPane();
    }
    return 0;
}

RollOverComponent::RollOverComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                     int position)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_position(position)
{
}

void RollOverComponent::SetHot(bool hot)
{
    if (m_control)
        m_control->SetHot(hot);
}

void RollOverComponent::Redraw()
{
    Draw();
    if (m_buffer)
        m_buffer->Present(this);
}

void RollOverComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new RollOverControl(m_buffer, this);
    m_control->Create(area, WindowOf(parentWindow), GetControlId());
}

void RollOverComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

// Preset card.

namespace {

// The save button's icon size and its place: 4 around the icon, 7 + 1 from the card's right
// edge and 9 + 1 from its bottom edge.
int SaveIconWidth() { return ScaleX(18); }
int SaveIconHeight() { return ScaleY(18); }

} // namespace

PresetCardControl::PresetCardControl(IDoubleBuffer* host, Component* owner, std::function<void()> click,
                                     std::function<void()> save)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
    , m_save(std::move(save))
{
}

int PresetCardControl::BottomBand() { return ScaleY(44); }

void PresetCardControl::RebuildWindowText()
{
    // The window text is the card's accessible name.
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(m_title + L"\r\n" + m_description);
}

void PresetCardControl::SetCard(const std::wstring& title, const Item& item, int imageId)
{
    m_title = title;
    m_description = item.text;
    m_imageIds = item.values;
    // The separate image id is used when the item names no picture of its own: values 0, 0 with
    // image id 7 become the single picture 7, while 0, 5 stay as they are.
    const bool named = std::any_of(m_imageIds.begin(), m_imageIds.end(), [](std::uint16_t id) { return id != 0; });
    if (!named && imageId > 0)
        m_imageIds = { static_cast<std::uint16_t>(imageId) };
    RebuildWindowText();
    m_dirty = 1;
    Redraw();
}

bool PresetCardControl::Create(
    const std::wstring& title, plat::POINT position, plat::mfc::CWnd* parent, plat::UINT id, const Item& item)
{
    const RECT rect { position.x, position.y, position.x + ScaleX(144), position.y + ScaleY(69) };
    const bool created = BaseButtonControl::Create(rect, parent, id);
    SetRect(rect);
    SetTitle(title);
    m_description = item.text;
    // SetTitle ran before the description was stored, so the window text is built once more.
    RebuildWindowText();
    m_imageIds = item.values;
    return created;
}

void PresetCardControl::SetTitle(const std::wstring& title)
{
    m_title = title;
    RebuildWindowText();
    Redraw();
}

// Text and pictures are taken over in every case, but the draw state is not changed while the card
// has a disabled look, 0 or 4. The timer that takes the look back is started for state 2 alone.
void PresetCardControl::SetItem(const Item& item, int state)
{
    m_description = item.text;
    m_imageIds = item.values;
    RebuildWindowText();
    m_dirty = 1;
    if (m_drawState == 0 || m_drawState == 4) {
        Redraw(); // a disabled look keeps its state
        return;
    }
    m_drawState = state;
    Redraw();
    if (state == 2)
        StartRevertTimer(5);
}

void PresetCardControl::SetImageAreaVisible(bool visible)
{
    m_imageVisible = visible;
    Redraw();
}

void PresetCardControl::SetSaveAvailable(bool available)
{
    // The flag is stored before the test for a disabled look, so OffersSave can go by it even when
    // the draw state stays. Otherwise the state becomes 2 with saving on offer and 5 without.
    m_saveAvailable = available;
    if (m_drawState == 0 || m_drawState == 4)
        return; // a disabled look keeps its state
    m_drawState = available ? 2 : 5;
    m_dirty = 1;
    Redraw();
}

void PresetCardControl::SetIgnoreBottomClicks(bool ignore)
{
    m_ignoreBottomClicks = ignore;
    Redraw();
}

// Derives the draw state from three flags in order of rank: flag 4 wins over disabled, and
// disabled wins over flag 3. A disabled card shows 4 even with flag 3 set, but 3 once flag 4 is
// set. It overwrites a state set by SetItem or SetSaveAvailable.
void PresetCardControl::CardRule()
{
    m_drawState = m_stateFlag4 ? 3 : !m_enabled ? 4 : m_stateFlag3 ? 3 : 1;
}

void PresetCardControl::SetEnabled(bool enabled)
{
    // An unchanged value stops here, so that CardRule does not overwrite a draw state set in some
    // other way.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    CardRule();
    if (m_hWnd && plat::IsWindow(m_hWnd))
        EnableWindow(enabled);
    m_dirty = 1;
    Redraw();
}

void PresetCardControl::SetStateFlag3(bool on)
{
    m_stateFlag3 = on;
    CardRule();
    m_dirty = 1;
    Redraw();
}

void PresetCardControl::SetStateFlag4(bool on)
{
    m_stateFlag4 = on;
    CardRule();
    m_dirty = 1;
    Redraw();
}

void PresetCardControl::LoadSkin()
{
    CGraphicalResourceManager* skin = Skin();
    if (!skin)
        return;
    const int d = m_drawState, m = m_mouseState;
    m_background = skin->GetGdiplusColor(0x80000021, d, m);
    m_bottomBand = skin->GetGdiplusColor(0x80000022, d, m);
    m_lightEdge = skin->GetGdiplusColor(65, d, m);
    m_darkEdge = skin->GetGdiplusColor(66, d, m);
    m_imageCentre = skin->GetGdiplusColor(0x80000023, d, m);
    m_titleColor = skin->GetGdiplusColor(67, d, m);
    m_descriptionColor = skin->GetGdiplusColor(71, d, m);
    m_separatorStart = skin->GetGdiplusColor(68, d, m);
    m_separatorEnd = skin->GetGdiplusColor(69, d, m);
    m_imageRule = skin->GetGdiplusColor(70, d, m);
    m_saveLight = skin->GetGdiplusColor(72, d, m);
    m_saveDark = skin->GetGdiplusColor(73, d, m);
    m_titleFont.reset(skin->GetFont(67, d, m));
    m_descriptionFont.reset(skin->GetFont(71, d, m));
    // Emptied first so that the pictures match m_imageIds in number and order. An image that could
    // not be supplied stays as a null entry, which Draw skips.
    m_pictures.clear();
    for (std::uint16_t id : m_imageIds)
        m_pictures.emplace_back(skin->GetImage(id, 1, d, m));
    m_saveIcon.reset(skin->GetImage(148, 1, d, m));
}

void PresetCardControl::OnPointerOver(bool over) { TellContainer(m_owner, over); }

void PresetCardControl::OnClicked()
{
    // Without a window the rectangle stays empty. Measuring from the right and bottom edges makes
    // the tests hold for a card with or without its image area.
    RECT client {};
    if (m_hWnd)
        plat::GetClientRect(m_hWnd, &client);
    // At scale 1 a card of 144 by 167 has its save area at x 110 to 137 and y 131 to 158, around
    // the frame Draw paints from 110, 131 to 136, 157. The offsets here and in Draw have to change
    // together.
    const plat::POINT at = m_lastClick;
    // The save button's area counts whatever the pointer's state: after the release that
    // clicked it the button is no longer drawn.
    if (OffersSave() && at.x >= client.right - 16 - SaveIconWidth() && at.x <= client.right - 7
        && at.y >= client.bottom - 18 - SaveIconHeight() && at.y <= client.bottom - 9) {
        m_save();
        return;
    }
    // While a name is typed the box covers this band, so clicks there must not run the card's
    // action; the component switches the flag on and off.
    if (m_ignoreBottomClicks && at.y >= client.bottom - BottomBand() && at.y <= client.bottom)
        return;
    BaseButtonControl::OnClicked();
}

// Ctrl+S starts saving from the keyboard when the key goes to this card's window. The keystroke is
// used up even when the card offers no saving, so it does not travel further.
bool PresetCardControl::PreTranslateMessage(plat::MSG* message)
{
    if (message->hwnd == m_hWnd && message->message == plat::WM_KEYDOWN
        && (message->wParam == 'S' || message->wParam == 's') && (plat::GetKeyState(plat::VK_CONTROL) & 0x8000)) {
        SetKeyboardMode(true);
        if (OffersSave())
            m_save();
        return true;
    }
    return BaseButtonControl::PreTranslateMessage(message);
}

void PresetCardControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const int L = m_rect.left, top = m_rect.top, R = m_rect.right, W = R - L;
    // The height is built from the parts, not read from m_rect.bottom: at scale 1 it is 25 + 98 +
    // 44 = 167 with the image area and 25 + 44 = 69 without. The rectangle given to the card
    // should match, because OnClicked measures from the window's bottom.
    const int T = ScaleY(25), I = m_imageVisible ? ScaleY(98) : 0, B = ScaleY(44), Y = top + T + I + B;
    const Gp::REAL p = ScaleXf(1.0f);
    auto f = [](int v) { return static_cast<Gp::REAL>(v); };
    Gp::SolidBrush card { Gp::Color(m_background) }, band { Gp::Color(m_bottomBand) };
    g->FillRectangle(&card, L, top, W - 1, Y - top - 1);
    g->FillRectangle(&band, L, top + T + I, W - 1, B);
    Gp::Pen light(Gp::Color(m_lightEdge), p), dark(Gp::Color(m_darkEdge), p);
    g->DrawLine(&light, L, top, R - 1, top);
    g->DrawLine(&light, L, top, L, Y - 1);
    g->DrawLine(&dark, L, Y - 1, R - 1, Y - 1);
    g->DrawLine(&dark, R - 1, Y - 1, R - 1, top);
    // The separator under the title band runs from the start colour to the end colour.
    Gp::LinearGradientBrush separator(Gp::PointF(f(L), f(top + T)), Gp::PointF(f(R - 1), f(top + T)),
                                      Gp::Color(m_separatorStart), Gp::Color(m_separatorEnd));
    Gp::Pen separatorPen(&separator, p);
    // The line sits one pen width above the border of the title band, where the image area painted
    // later does not cover it.
    g->DrawLine(&separatorPen, f(L) + p, f(top + T) - p, f(R) - 2 * p, f(top + T) - p);
    if (m_titleFont)
        DrawText(g, m_title, m_titleFont.get(), m_titleColor,
                 Gp::RectF(f(L + 7) + p, f(top + 6) + p, f(W) - (2 * p + 14), f(T - 13)), Gp::StringAlignmentNear,
                 Gp::StringAlignmentCenter);
    if (m_imageVisible) {
        // The radial gradient: the centre colour in the ellipse's middle, the card background
        // on its outline.
        const Gp::RectF area(f(L) + p, f(top + T), f(W) - 2 * p, f(I));
        Gp::GraphicsPath ellipse;
        ellipse.AddEllipse(area);
        Gp::PathGradientBrush radial(&ellipse);
        radial.SetCenterColor(Gp::Color(m_imageCentre));
        const Gp::Color surround(m_background);
        plat::INT surroundCount = 1;
        radial.SetSurroundColors(&surround, &surroundCount);
        g->FillEllipse(&radial, area);
        // The pictures are drawn over one another, centred in the image area, so a later id lies
        // on top of an earlier one.
        for (auto& picture : m_pictures) {
            if (!picture)
                continue;
            // Both sides are scaled by ScaleX, which keeps the picture's proportions when the two
            // scales differ.
            const int w = ScaleX(static_cast<int>(picture->GetWidth())), h = ScaleX(static_cast<int>(picture->GetHeight()));
            g->DrawImage(picture.get(), Gp::Rect(L + (W - w) / 2, top + static_cast<int>(p) + T + (I - h) / 2, w, h));
        }
    }
    Gp::Pen rule(Gp::Color(m_imageRule), p);
    g->DrawLine(&rule, f(L) + p, f(top + T + I), f(R - 2), f(top + T + I));
    // The button is drawn for mouse states 0 and 3 only, and the description gets narrower for
    // just that time.
    const bool saveShown = OffersSave() && (m_mouseState == 0 || m_mouseState == 3);
    const int S = SaveIconWidth(), S2 = SaveIconHeight();
    if (m_descriptionFont) {
        const Gp::REAL x = f(L) + p + 7;
        // At scale 1 a card 144 wide at x 0 has its text start at 8 with a width of 128; the save
        // button takes 34 of that and leaves 94.
        Gp::REAL width = f(R) - x - (7 + p);
        if (saveShown)
            width -= static_cast<Gp::REAL>(7 + 4 + S + 5);
        Gp::StringFormat format;
        format.SetAlignment(Gp::StringAlignmentNear);
        format.SetLineAlignment(Gp::StringAlignmentCenter);
        format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
        Gp::RectF sample;
        // The sample has letters that reach above and below the line, so its height stands for a
        // full line whatever the description says. The box is two such lines, centred in the band:
        // 16-pixel lines make it 32 high, 6 below the top of a 44-pixel band.
        g->MeasureString(L"Lyph", 4, m_descriptionFont.get(), Gp::RectF(x, f(top + T + I), 0, 0), &format, &sample);
        const Gp::REAL h = sample.Height;
        m_descriptionBox = Gp::RectF(x, f(top + T + I) + (f(B) - 2 * h) / 2, width, 2 * h);
        Gp::SolidBrush text { Gp::Color(m_descriptionColor) };
        g->DrawString(m_description.c_str(), static_cast<plat::INT>(m_description.size()), m_descriptionFont.get(),
                      m_descriptionBox, &format, &text);
    }
    if (saveShown) {
        const int x0 = R - 5 - S - 4 - 7, y0 = Y - 4 - S2 - 5 - 9, x1 = R - 8, y1 = Y - 10;
        Gp::Pen saveLight(Gp::Color(m_saveLight), p), saveDark(Gp::Color(m_saveDark), p);
        g->DrawLine(&saveLight, x0, y0, x1, y0);
        g->DrawLine(&saveLight, x0, y0, x0, y1);
        g->DrawLine(&saveDark, x0, y1, x1, y1);
        g->DrawLine(&saveDark, x1, y1, x1, y0);
        if (m_saveIcon)
            g->DrawImage(m_saveIcon.get(), Gp::Rect(x0 + 4, y0 + 4, S, S2));
    }
    // Drawn last so that nothing painted before it covers the focus frame.
    DrawFocusFrame(g);
}

PresetCardComponent::PresetCardComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
    Component* parent, std::wstring title, int pictureArea, const Item& item, ItemsActionCallback* callback,
    PresetNameCallback* name)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_title(std::move(title))
    , m_imageVisible(pictureArea != 0)
    , m_item(item)
    , m_callback(callback)
    , m_name(name)
{
}

void PresetCardComponent::SetValue(ItemList items)
{
    // A new value keeps the card's present state; an empty list changes nothing.
    if (!items.empty())
        SetItem(items[0], m_state);
}

void PresetCardComponent::SetItem(const Item& item, int state)
{
    m_item = item;
    m_state = state;
    if (m_control)
        m_control->SetItem(m_item, m_state);
}

void PresetCardComponent::SetRenameEnabled(int flag)
{
    // Kept in the component as well, so that a flag set before Create reaches the control there.
    m_renameEnabled = flag != 0;
    if (m_control)
        m_control->SetSaveAvailable(m_renameEnabled);
}

void PresetCardComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(IsEnabled());
}

void PresetCardComponent::SetPictureArea(int flag)
{
    m_imageVisible = flag != 0;
    if (m_control)
        m_control->SetPictureArea(m_imageVisible);
}

void PresetCardComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new (std::nothrow) PresetCardControl(
        m_buffer, this, [this] { OnClicked(); }, [this] { OnSaveStarted(); });
    if (!m_control)
        return;
    m_control->Create(m_title, plat::POINT { area.left, area.top }, WindowOf(parentWindow),
        static_cast<plat::UINT>(GetControlId()), m_item);
    m_control->SetPictureArea(m_imageVisible);
    m_control->SetItem(m_item, m_state);
    // Runs after SetItem and so has the last word on the draw state: 2 or 5 replaces m_state
    // unless the card has a disabled look.
    m_control->SetSaveAvailable(m_renameEnabled);
    m_control->SetIgnoreBottomClicks(false);
    m_parentWindow = parentWindow;
    // The name box waits hidden over the bottom band until saving starts.
    m_nameBox = new (std::nothrow) TemplateEditControl(
        m_buffer, this, [this](const std::wstring& text, int reason) { return OnNameCommitted(text, reason); }, false,
        false);
    if (m_nameBox) {
        // The box needs a child id of its own, made from the component's id: id 5 gives 5 * 256 +
        // 2 = 1282.
        m_nameBox->Create(area, WindowOf(parentWindow), static_cast<plat::UINT>(m_id * 256 + 2));
        m_nameBox->SetVisible(false);
    }
}

// Fits the box inside the card's edge over the bottom band. At scale 1 a card from 0, 0 to 144,
// 167 gives a box from 1, 125 to 143, 166.
RECT PresetCardComponent::NameBoxRect(const RECT& card) const
{
    const int m = static_cast<int>(ScaleXf(1.0f));
    return RECT { card.left + m, card.bottom + 2 * m - PresetCardControl::BottomBand(), card.right - m, card.bottom - m };
}

void PresetCardComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
    // The box moves with the card even while it is hidden or being typed in, so it does not stay
    // behind at an old place.
    if (m_nameBox)
        m_nameBox->SetRect(NameBoxRect(rect));
}

void PresetCardComponent::ApplyVisibility()
{
    Component::ApplyVisibility();
    if (m_nameBox)
        m_nameBox->SetVisible(false); // shown only while a name is typed
}

// The box lies on the card, so it has to be drawn again after the card has painted the band
// beneath it.
void PresetCardComponent::OnControlRedrawn()
{
    if (m_nameBox && m_nameBox->IsVisible())
        m_nameBox->Draw();
}

// Does nothing unless both the card and its box exist. Clicks on the bottom band are shut off
// first, since the box is about to cover it. The box is placed afresh, shown and emptied, so an
// earlier attempt leaves no text behind, and then gets the keyboard focus.
void PresetCardComponent::OnSaveStarted()
{
    if (!m_control || !m_nameBox)
        return;
    m_control->SetIgnoreBottomClicks(true);
    m_nameBox->SetRect(NameBoxRect(*GetRect()));
    m_nameBox->SetVisible(true);
    m_nameBox->SetText(L"");
    plat::SetFocus(m_nameBox->m_hWnd);
}

// Can be called when no name is being typed: the band takes clicks again and the rest is skipped.
void PresetCardComponent::HideNameBox()
{
    if (m_control)
        m_control->SetIgnoreBottomClicks(false);
    if (!m_nameBox || !m_nameBox->IsVisible())
        return;
    m_nameBox->SetVisible(false);
    if (m_control)
        m_control->Redraw(); // the card's bottom band again where the box was
}

// The argument says whether the card goes on offering to save, which SetRenameEnabled also turns
// into the card's draw state.
void PresetCardComponent::EndNaming(bool offerSaving)
{
    HideNameBox();
    SetRenameEnabled(offerSaving);
}

bool PresetCardComponent::OnNameCommitted(const std::wstring& text, int reason)
{
    // A commit that arrives when the box is already hidden is dropped, so that naming does not end
    // twice or call the callback again.
    if (!m_nameBox || !m_nameBox->IsVisible())
        return true;
    // Losing the focus abandons the name without asking the callback; saving stays on offer and
    // the navigation is told to move up.
    if (reason == kCommitFocusLost) {
        EndNaming(true);
        Navigate(this, kUp);
        return true;
    }
    if (!m_name)
        return true;
    ChangeEvent<std::wstring> event { L"", text, reason, nullptr, nullptr };
    // The answer 0 ends naming and withdraws the save button, 1 ends naming but keeps the button,
    // and another answer leaves the box open for a further try.
    switch (m_name->Execute(this, &event)) {
    case 0:
        EndNaming(false);
        return false;
    case 1:
        EndNaming(true);
        return false;
    default:
        return true; // the box stays
    }
}

void PresetCardComponent::OnClicked()
{
    // A click on the card also gives up a name being typed, even when there is no callback to run.
    HideNameBox();
    if (!m_callback)
        return;
    ActionEvent event = ClickEvent(this, m_control ? m_control->m_hWnd : nullptr, nullptr);
    m_callback->Execute(this, &event);
}

// Template button.

TemplateButtonComponent::TemplateButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
    Component* parent, ItemsActionCallback* callback, TemplateNameCallback* rename)
    : Component(buffer, navigation, id, parent, nullptr), m_callback(callback), m_rename(rename)
{
}

void TemplateButtonComponent::SetRenameEnabled(int flag)
{
    m_renameEnabled = flag;
    if (m_button)
        m_button->SetRenameEnabled(m_renameEnabled != 0);
}

void TemplateButtonComponent::ApplyVisibility()
{
    Component::ApplyVisibility();
    if (m_renameBox)
        m_renameBox->SetVisible(false); // shown only while renaming
}

void TemplateButtonComponent::OnEnabledChanged()
{
    if (m_button)
        m_button->SetEnabled(m_enabled);
}

void TemplateButtonComponent::OnControlRedrawn()
{
    if (m_renameBox && m_renameBox->IsVisible())
        m_renameBox->Draw();
}

// Swaps the button for the rename box. SetEditing marks the state that SetRect and OnClicked later
// read, and the box starts with m_renameText, the same text that is reported as the old value on
// Escape.
void TemplateButtonComponent::OnRenameStarted()
{
    if (!m_button || !m_renameBox)
        return;
    const RECT r = *GetRect();
    m_button->SetEditing(true);
    m_button->SetRect(RECT { r.right, r.top, r.right, r.bottom }); // the box takes the button's place
    m_renameBox->SetRect(RECT { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 });
    m_renameBox->SetVisible(true);
    m_renameBox->SetText(m_renameText);
    plat::SetFocus(m_renameBox->m_hWnd);
}

// Undoes OnRenameStarted: the button gets the component's full rectangle back and leaves the
// editing state, and the box is hidden. Either control may be null.
void TemplateButtonComponent::EndRenaming()
{
    if (m_button) {
        m_button->SetRect(*GetRect());
        m_button->SetEditing(false);
    }
    if (m_renameBox)
        m_renameBox->SetVisible(false);
}

bool TemplateButtonComponent::OnRenameCommitted(const std::wstring& text, int reason)
{
    // Losing the focus ends renaming without telling the callback. Escape does go through the
    // callback below, told apart by its reason.
    if (reason == kCommitFocusLost) {
        EndRenaming();
        Navigate(this, kUp);
        return false;
    }
    ChangeEvent<std::wstring> event { reason == kCommitEscape ? m_renameText : L"", text, reason, nullptr,
                                      static_cast<IWidget*>(this) };
    // Without a callback the commit counts as accepted and renaming ends; with one, an answer
    // other than 0 keeps the box open.
    if (m_rename && m_rename->Execute(static_cast<ITemplateButton*>(this), &event) != 0)
        return true; // the box stays
    EndRenaming();
    return false;
}

ItemList TemplateButtonComponent::GetValue()
{
    Item item(0, 0, m_title);
    // The selected mark carries the flag given to SetTemplate. SetValue reads back the text alone,
    // so the flag does not change there.
    item.selected = m_custom;
    return { item };
}

void TemplateButtonComponent::SetValue(ItemList items)
{
    if (!items.empty())
        SetTitle(items.front().text);
}

void TemplateButtonComponent::SetTitle(const std::wstring& title)
{
    m_title = title;
    if (m_button)
        m_button->SetItem(Item(0, 0, m_title));
}

void TemplateButtonComponent::SetTemplate(const std::wstring& value, bool flag)
{
    m_custom = flag;
    SetTitle(value);
}

// Blocks the caller until Create has finished, then posts the change to the button. The wait
// releases the lock, which Create needs to set m_created; once that is set, later calls pass
// straight through. Calling this before Create on the thread that has to run Create would block
// for good.
void TemplateButtonComponent::SetEnabledAsync(bool enabled)
{
    std::unique_lock<std::mutex> lock(m_createdLock);
    m_enabled = enabled;
    m_createdSignal.wait(lock, [this] { return m_created; });
    if (m_button)
        m_button->PostSetEnabled(enabled);
}

void TemplateButtonComponent::SetState(int state)
{
    if (m_button)
        m_button->ShowDrawState(state);
}

// The button and the rename box are guarded separately, so a second call makes just what is still
// absent.
void TemplateButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (!m_button) {
        m_button = new (std::nothrow) TemplateButtonControl(
            m_buffer, this, Item(0, 0, m_title), [this] { OnClicked(); }, [this] { OnRenameStarted(); });
        if (!m_button)
            return;
        // Button and box have neighbouring child ids: a component with id 5 uses 1282 for the
        // button and 1283 for the box.
        m_button->Create(area.top, area.left, WindowOf(parentWindow), static_cast<plat::UINT>(m_id * 256 + 2), 1);
        m_button->SetRect(RECT { area.left, area.top, area.left + ScaleX(220), area.top + ScaleY(16) });
        m_button->SetRenameEnabled(m_renameEnabled != 0);
    }
    if (!m_renameBox) {
        // The rename box waits hidden until renaming starts.
        m_renameBox = new (std::nothrow) TemplateEditControl(
            m_buffer, this, [this](const std::wstring& text, int reason) { return OnRenameCommitted(text, reason); },
            false, false);
        if (m_renameBox) {
            m_renameBox->Create(area, WindowOf(parentWindow), static_cast<plat::UINT>(m_id * 256 + 3));
            m_renameBox->SetVisible(false);
        }
    }
    m_parentWindow = parentWindow;
    {
        // Set after the controls are made, so that a waiting SetEnabledAsync finds m_button
        // filled. The lock keeps the change from slipping in between the waiter's test and its
        // sleep.
        std::lock_guard<std::mutex> lock(m_createdLock);
        m_created = true;
    }
    m_createdSignal.notify_all();
}

void TemplateButtonComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_button) {
        RECT face = rect;
        // While renaming, the button keeps a strip on the right instead of the full width: at
        // scale 1 a place from 0 to 220 leaves it 197 to 220.
        if (m_button->IsEditing())
            face.left += ScaleX(220) - ScaleX(23);
        m_button->SetRect(face);
    }
    if (m_renameBox)
        m_renameBox->SetRect(RECT { rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1 });
}

int TemplateButtonComponent::GetPreferredWidth(plat::Gdiplus::Graphics*) { return ScaleX(220); }

void TemplateButtonComponent::OnClicked()
{
    // A click during renaming closes the box without calling the rename callback, and then goes on
    // as an ordinary click.
    if (m_button && m_button->IsEditing())
        EndRenaming();
    if (!m_callback)
        return;
    ActionEvent event = ButtonClickEvent(*this, *GetRect(), m_button ? m_button->m_hWnd : nullptr);
    event.source = static_cast<ITemplateButton*>(this);
    m_callback->Execute(this, &event);
}

// Information area.

void InfoAreaLook::Load(int style)
{
    // The style changes the background alone; text, border and font are the same for all styles.
    unsigned element = style == 1 ? 0x80000009u : 0x80000001u;
    background = Skin()->GetGdiplusColor(element, 1, 2);
    text = Skin()->GetGdiplusColor(11, 1, 2);
    border = Skin()->GetGdiplusColor(66, 1, 2);
    font.reset(Skin()->GetFont(11, 1, 2));
}

void InfoAreaLook::Paint(Gp::Graphics* g, const RECT& rect, const Item& item) const
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return;
    Gp::SolidBrush fill { Gp::Color(background) };
    g->FillRectangle(&fill, rect.left, rect.top, w, h);
    Gp::Pen pen(Gp::Color(border), 1.0f);
    // The pen also covers the end coordinate, so the size is one less to keep the border inside
    // the rectangle.
    g->DrawRectangle(&pen, rect.left, rect.top, w - 1, h - 1);
    // icon stays 0 when the item names no image or the skin supplies none, and the text then
    // starts at the padding. At scale 1 an area 200 wide gives text 188 wide from x 6 without an
    // icon, and 166 wide from x 28 with one.
    int pad = ScaleX(6), icon = 0;
    int image = item.values.empty() ? 0 : item.values[0];
    if (image > 0)
        if (std::unique_ptr<Gp::Bitmap> bitmap { Skin()->GetImage(image, 0, 1, 2) }) {
            icon = ScaleX(16) + pad;
            g->DrawImage(bitmap.get(), Gp::Rect(rect.left + pad, rect.top + pad, ScaleX(16), ScaleY(16)));
        }
    int textWidth = w - 2 * pad - icon;
    if (textWidth <= 0 || !font)
        return;
    // Lines are wrapped by the normal font. A bold run that comes out wider is cut with an
    // ellipsis by DrawText, as it does not wrap again.
    std::vector<TextRun> lines = WrapFormattedText(item.text, g, font.get(), textWidth);
    int lineHeight = MeasureLineHeight(g, font.get());
    int y = rect.top + pad;
    for (const TextRun& run : lines) {
        // A line that would not fit whole is left out with those after it: a height of 50 with
        // padding 6 and 14-pixel lines shows three, at 6, 20 and 34.
        if (y + lineHeight > rect.bottom)
            break;
        // Declared inside the loop, so the bold font lives until this run is drawn; runFont must
        // not be kept beyond it.
        std::unique_ptr<Gp::Font> bold;
        Gp::Font* runFont = font.get();
        if (run.flags & TextRun::kBold) {
            bold.reset(Skin()->GetFont(12, 1, 2));
            runFont = bold.get();
        }
        DrawText(g, run.text, runFont, text,
                 Gp::RectF(static_cast<Gp::REAL>(rect.left + pad + icon), static_cast<Gp::REAL>(y),
                           static_cast<Gp::REAL>(textWidth), static_cast<Gp::REAL>(lineHeight)),
                 Gp::StringAlignmentNear, Gp::StringAlignmentNear);
        y += lineHeight;
    }
}

InfoAreaControl::InfoAreaControl(IDoubleBuffer* host, Component* owner, int style)
    : Control(host, owner)
    , m_style(style)
{
}

void InfoAreaControl::SetItem(const Item& item)
{
    m_item = item;
    m_dirty = 1;
    Redraw();
}

void InfoAreaControl::LoadSkin() { m_look.Load(m_style); }

void InfoAreaControl::Draw()
{
    if (Gp::Graphics* g = BeginDraw())
        m_look.Paint(g, m_rect, m_item);
}

ClickableInfoAreaControl::ClickableInfoAreaControl(IDoubleBuffer* host, Component* owner, int style,
                                                   std::function<void()> click)
    : BaseButtonControl(std::move(click), host, owner, {})
    , m_style(style)
{
}

void ClickableInfoAreaControl::SetItem(const Item& item)
{
    m_item = item;
    m_dirty = 1;
    Redraw();
}

void ClickableInfoAreaControl::LoadSkin() { m_look.Load(m_style); }

void ClickableInfoAreaControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    m_look.Paint(g, m_rect, m_item);
    DrawFocusFrame(g);
}

// Whether a click callback is given decides the form: with one, Create makes a button that can
// take the focus, without one a plain drawn area.
StyledInfoAreaComponent::StyledInfoAreaComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                 Component* parent, const Item& item, int style,
                                                 ItemsActionCallback* click)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_item(item)
    , m_style(style)
    , m_click(click)
{
}

void StyledInfoAreaComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    // At most one of the two controls is made, and having either makes a further call do nothing.
    if (m_control || m_button)
        return;
    if (m_click) {
        m_button = new (std::nothrow) ClickableInfoAreaControl(m_buffer, this, m_style, [this] { OnClicked(); });
        if (!m_button)
            return;
        m_button->Create(area, WindowOf(parentWindow), static_cast<plat::UINT>(m_id * 256 + 1));
        m_button->SetRect(area);
        m_button->SetItem(m_item);
        return;
    }
    // The plain area gets a rectangle and an item but no Create call; it is painted through the
    // shared drawing.
    m_control = new InfoAreaControl(m_buffer, this, m_style);
    m_control->SetRect(area);
    m_control->SetItem(m_item);
}

void StyledInfoAreaComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
    if (m_button)
        m_button->SetRect(rect);
}

// The clickable form alone can take the focus; the plain one answers false, so that navigation can
// go on to another widget.
bool StyledInfoAreaComponent::TakeFocus(INavigate* from, int direction)
{
    return m_button && m_button->TakeFocus(from, direction);
}

void StyledInfoAreaComponent::OnClicked()
{
    if (!m_click)
        return;
    ActionEvent event = ClickEvent(this, m_button ? m_button->m_hWnd : nullptr, nullptr);
    // The sender is null here, unlike in the other components' clicks, and so is the event's
    // source. A handler can go by the rectangles and the dialog in the event.
    m_click->Execute(nullptr, &event);
}

} // namespace qelan
