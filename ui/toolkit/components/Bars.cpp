/*
 * Builds rows of push buttons, lays them out and moves the focus along them, and makes single
 * navigation buttons. CreateToolbar and CreateBarPushButton wrap their arguments in a short-lived
 * tool; the pane or bar that receives it uses the tool method for its own kind, which returns the
 * new widget or null. Buttons sit in a map ordered by id, and that order drives layout, painting
 * and the arrow keys. Create makes the controls, while SetRect sets the area that LayoutButtons
 * divides among the buttons.
 */
#include "toolkit/components/Bars.h"

#include "toolkit/components/ButtonEvent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/BarControls.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/mfc/AfxWnd.h"

#include <memory>
#include <new>

namespace qelan {

namespace {

plat::mfc::CWnd* Wnd(plat::HWND window) { return plat::mfc::CWnd::FromHandle(window); }

int ButtonWidth(PushButtonComponent* button)
{
    // Zero width lets the neighbours close the gap. A visible button that has no control yet
    // counts as ScaleX(86), so a bar can be laid out before Create.
    if (!button->IsVisible())
        return 0;
    return button->GetControl() ? button->GetControl()->GetWidth() : ScaleX(86);
}

// Builds `Kind` for `toolbar` and files it under the tool's id; null (and nothing left) when the
// id is taken.
template <typename Kind, typename Bar>
Kind* MakeButton(Bar& toolbar, int id, const Item& item, ItemsActionCallback* callback)
{
    // The unique_ptr owns the button until the bar has accepted it, so a refused one is destroyed
    // on return.
    std::unique_ptr<Kind> button(new (std::nothrow)
            Kind(toolbar.GetDoubleBuffer(), toolbar.GetNavigationManager(), id, &toolbar, item, callback));
    // Ids are compared as unsigned: with 32 bits, id -1 becomes 4294967295 and sorts after the
    // others.
    if (!button || !toolbar.InsertButton(static_cast<unsigned>(id), button.get()))
        return nullptr; // deleted here; it leaves the toolbar's children
    return button.release();
}

} // namespace

// ---------------------------------------------------------------- factory tools

IPushButton* PushButtonFactoryTool::CreateBitmapButton(ToolbarComponent& toolbar) const
{
    // The tool holds just the item's address, so that item must live until this call. A null
    // address stands for the default item.
    Item item = m_item ? *m_item : Item::Default();
    return MakeButton<BitmapButtonComponent>(toolbar, m_id, item, m_callback);
}

IPushButton* PushButtonFactoryTool::CreateToolbarPushButton(ToolbarDialogComponent& toolbar) const
{
    Item item = m_item ? *m_item : Item::Default();
    return MakeButton<ToolbarPushButtonComponent>(toolbar, m_id, item, m_callback);
}

IBarComponent* ToolbarFactoryTool::CreateInPane(PaneComponent& pane) const
{
    std::unique_ptr<ToolbarComponent> toolbar(new (std::nothrow) ToolbarComponent(
        pane.GetDoubleBuffer(), pane.GetNavigationManager(), m_id, &pane));
    if (!toolbar)
        return nullptr;
    toolbar->SetRightAligned(m_position == 22);
    // A pane that refuses the toolbar leaves it with the unique_ptr, which deletes it, and the
    // caller gets null.
    if (!pane.AddComponent(toolbar.get(), m_position))
        return nullptr;
    return toolbar.release();
}

IBarComponent* ToolbarFactoryTool::CreateInStackPane(StackPaneComponent& pane) const
{
    std::unique_ptr<ToolbarDialogComponent> toolbar(new (std::nothrow) ToolbarDialogComponent(
        pane.GetDoubleBuffer(), pane.GetNavigationManager(), m_id, &pane));
    if (!toolbar || !pane.AddComponent(static_cast<DialogComponent*>(toolbar.get()), m_position))
        return nullptr;
    return toolbar.release();
}

IBarComponent* ToolbarFactoryTool::CreateInDialogPane(PaneComponent& pane) const
{
    std::unique_ptr<ToolbarDialogComponent> toolbar(new (std::nothrow) ToolbarDialogComponent(
        pane.GetDoubleBuffer(), pane.GetNavigationManager(), m_id, &pane));
    if (!toolbar || !pane.AddComponent(toolbar.get(), m_position))
        return nullptr;
    return toolbar.release();
}

// ---------------------------------------------------------------- bar

int IBarComponent::GetTopInset() { return ScaleY(3); }
int IBarComponent::GetBottomInset() { return ScaleY(1) + ScaleY(3); }

IPushButton* BarComponent::GetButton(unsigned id)
{
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

bool BarComponent::InsertButton(unsigned id, PushButtonComponent* button)
{
    // emplace never overwrites: for a taken id the earlier button stays and second is false.
    return m_buttons.emplace(id, button).second;
}

void BarComponent::ChangeButton(unsigned id, bool visible, bool posted)
{
    auto it = m_buttons.find(id);
    if (posted) {
        // Flags, layout and painting belong to the window's thread; the button is the bar's
        // child, so the change goes with the bar.
        if (it != m_buttons.end())
            it->second->RunOnWindowThread([this, id, visible] { ChangeButton(id, visible, false); });
        // The posted form returns without layout or painting, which follow when the task calls
        // back with posted false and looks the id up again. An unknown id posts nothing.
        return;
    }
    if (it != m_buttons.end())
        static_cast<IWidget*>(it->second)->SetVisible(visible);
    // Layout comes before painting, because a hidden button has width 0 and the others move. An
    // unknown id changes no flag, yet the bar is still laid out and redrawn.
    LayoutButtons();
    RedrawButtons();
}

void BarComponent::LayoutButtons()
{
    RECT r = GetArea();
    r.top += GetTopInset();
    r.bottom -= GetBottomInset();
    if (!m_rightAligned) {
        int x = r.left;
        // With left 0 and widths 80, 0 (hidden) and 60, the buttons span 0 to 80, 80 to 80 and 80
        // to 140.
        for (auto& [id, button] : m_buttons) {
            int w = ButtonWidth(button);
            button->SetRect(RECT { x, r.top, x + w, r.bottom });
            x += w;
        }
        return;
    }
    // Walking the map backwards from the right edge keeps ids rising from left to right: with
    // right 300, id 1 of width 80 and id 2 of width 60, id 2 gets 240 to 300 and id 1 gets 160 to
    // 240.
    int x = r.right;
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
        int w = ButtonWidth(it->second);
        it->second->SetRect(RECT { x - w, r.top, x, r.bottom });
        x -= w;
    }
}

void BarComponent::RedrawButtons()
{
    for (auto& [id, button] : m_buttons)
        if (button->GetControl())
            button->GetControl()->Redraw();
}

void BarComponent::PostRedrawButtons()
{
    for (auto& [id, button] : m_buttons)
        if (button->GetControl())
            button->GetControl()->PostRedraw();
}

void BarComponent::CreateButtons(plat::HWND parentWindow, const RECT& area)
{
    // Each button is offered the whole bar area; its own slot comes from LayoutButtons. Visibility
    // is applied after creation, so a button hidden earlier has its flag carried over.
    for (auto& [id, button] : m_buttons) {
        button->CreateAt(parentWindow, area);
        button->ApplyVisibility();
    }
}

// ---------------------------------------------------------------- toolbar in a pane

ToolbarComponent::ToolbarComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent)
    : Component(buffer, navigation, id, parent, nullptr)
{
}

void ToolbarComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    // The check keeps a repeated Create from making a second strip; the buttons below are gone
    // through again on each call.
    if (!m_background) {
        m_background = new ToolbarBackgroundControl(m_buffer, this);
        m_background->Create(area, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()));
        m_background->SetPaneStyle(true);
    }
    // The controls must exist before the loop below can style them. A button whose control is
    // missing or of another type fails the cast and is passed over.
    CreateButtons(parentWindow, area);
    // Image buttons of a toolbar take colour style 4.
    for (auto& [id, button] : Buttons())
        if (auto* bitmap = dynamic_cast<BitmapButtonControl*>(button->GetControl()))
            bitmap->SetStyle(4);
}

void ToolbarComponent::SetRect(const RECT& rect)
{
    // LayoutButtons reads m_rect through GetArea, so the base call has to come first.
    Component::SetRect(rect);
    LayoutButtons();
    if (m_background)
        m_background->SetRect(rect);
}

void ToolbarComponent::RedrawButtons()
{
    // The strip lies under the buttons, so it is redrawn before them.
    if (m_background)
        m_background->Redraw();
    BarComponent::RedrawButtons();
}

void ToolbarComponent::PostRedrawButtons()
{
    if (m_background)
        m_background->PostRedraw();
    BarComponent::PostRedrawButtons();
}

bool ToolbarComponent::TakeFocus(INavigate* from, int direction)
{
    const auto& buttons = Buttons();
    // A null from means the focus enters the bar: the first button, by id, that accepts it gets
    // it. With no buttons, or none willing, the answer is false.
    if (!from) {
        for (auto& [id, button] : buttons)
            if (button->TakeFocus(nullptr, direction))
                return true;
        return false;
    }
    // The table is searched by address, since the caller knows the button as an INavigate and not
    // by its id.
    auto at = buttons.begin();
    for (; at != buttons.end(); ++at)
        if (static_cast<INavigate*>(at->second) == from)
            break;
    // A from that is not one of this bar's buttons, or a direction outside 0 to 5, is declined.
    if (at == buttons.end() || direction < 0 || direction > 5)
        return false;
    switch (direction) {
    case kTab:
    case kShiftTab: return false;
    case kDown:
    case kUp: return true;
    case kLeft:
        // True at the first button means the key is used up and the focus stays; Left does not
        // wrap round to the last.
        if (at == buttons.begin())
            return true;
        // A reverse iterator made from at refers to the element before it, so the search begins
        // with the left neighbour and runs down to the first button.
        for (auto it = std::make_reverse_iterator(at); it != buttons.rend(); ++it)
            if (it->second->TakeFocus(nullptr, kLeft))
                return true;
        return false;
    default: { // Right, wrapping to the first button after the last
        // From the last of three buttons, next is the end, so the search starts again at the first
        // and tries the first and the second.
        auto it = std::next(at);
        if (it == buttons.end())
            it = buttons.begin();
        for (; it != buttons.end(); ++it) {
            // Coming back to the starting button ends the search. A bar with one button gets here
            // at once and returns false.
            if (it->second == at->second)
                return false;
            if (it->second->TakeFocus(nullptr, kRight))
                return true;
        }
        return false;
    }
    }
}

// ---------------------------------------------------------------- toolbar row of a settings dialog

ToolbarDialogComponent::ToolbarDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                               Component* parent)
    : DialogComponent(buffer, navigation, id, parent)
{
}

void ToolbarDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (!m_background) {
        m_background = new ToolbarBackgroundControl(m_buffer, this);
        m_background->Create(area, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()));
    }
    CreateButtons(parentWindow, area);
}

void ToolbarDialogComponent::SetRect(const RECT& rect)
{
    // The same order as in ToolbarComponent: the rectangle first, then the layout that reads it.
    Component::SetRect(rect);
    LayoutButtons();
    if (m_background)
        m_background->SetRect(rect);
}

int ToolbarDialogComponent::GetPreferredValueWidth() { return ScaleX(200); }
int ToolbarDialogComponent::GetPreferredHeight() { return ScaleY(50); }

void ToolbarPushButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_button)
        return;
    m_button = new ToolbarPushButtonControl(m_buffer, this, m_item, [this] { OnClicked(); });
    m_button->Create(area.top, area.left, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()), 0);
}

RECT ToolbarPushButtonComponent::GetParentRect()
{
    // The parent is the toolbar row and its parent is the pane, whose rectangle is returned. If
    // either is missing, the result is an empty rectangle.
    if (!m_parent || !m_parent->GetParent())
        return RECT { 0, 0, 0, 0 };
    return *m_parent->GetParent()->GetRect();
}

// ---------------------------------------------------------------- navigation button

NavigationButtonComponent::NavigationButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                     Component* parent, ItemsActionCallback* callback, int kind)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_callback(callback)
    , m_kind(kind)
{
}

std::wstring NavigationButtonComponent::Symbol(int kind)
{
    switch (kind) {
    case kFirst: return L"|<";
    case kPrevious: return L"<";
    case kNext: return L">";
    case kLast: return L">|";
    default: return L"";
    }
}

void NavigationButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    // The symbol is worked out once, here, from the kind given at construction: kind 2 shows ">",
    // and a kind outside 0 to 3 gives a button without text. The handler keeps this, so the
    // component must outlive the control's clicks.
    m_control = new NavigationButtonControl(m_buffer, this, Item(0, 0, Symbol(m_kind)), [this] { OnClicked(); });
    m_control->Create(area, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()));
}

void NavigationButtonComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void NavigationButtonComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(m_enabled);
}

void NavigationButtonComponent::PostSetEnabled(bool enabled)
{
    // The lambda carries the flag by value but the component by pointer, so the component must
    // still exist when the task runs.
    RunOnWindowThread([this, enabled] { SetEnabled(enabled); });
}

void NavigationButtonComponent::OnClicked()
{
    if (!m_callback)
        return;
    // The event is a local that ends with this call, so a callback has to copy what it wants to
    // keep. Without a control, the window handle passed is null.
    ActionEvent event = ButtonClickEvent(*this, m_rect, m_control ? m_control->m_hWnd : nullptr);
    m_callback->Execute(this, &event);
}

// ---------------------------------------------------------------- factories

IBarComponent* CreateToolbar(IWidget* pane, int position, int id)
{
    // A null pane, or a widget that is not a PaneComponent, gives null instead of a toolbar.
    auto* owner = dynamic_cast<PaneComponent*>(pane);
    return owner ? owner->CreateToolbar(ToolbarFactoryTool(id, position)) : nullptr;
}

IPushButton* CreateBarPushButton(IBarComponent* bar, int id, const Item& item, ItemsActionCallback* callback)
{
    // The tool is a temporary that lives to the end of this expression, long enough for AddButton
    // to read the item through its pointer.
    auto* owner = dynamic_cast<BarComponent*>(bar);
    return owner ? owner->AddButton(PushButtonFactoryTool(id, &item, callback)) : nullptr;
}

} // namespace qelan
