#include "toolkit/components/ContainerTile.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/mfc/AfxWnd.h"

namespace qelan {

namespace {

bool StrictlyInside(const RECT& r, plat::POINT p) { return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom; }

int Fraction(double f, int h) { return static_cast<int>(f * h); }

} // namespace

RECT GrandparentRect(Component* component)
{
    Component* parent = component->GetParent();
    if (!parent || !parent->GetParent())
        return RECT { 0, 0, 0, 0 };
    return *parent->GetParent()->GetRect();
}

ContainerTileComponent::ContainerTileComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                               Component* parent, const ItemList& items, ItemsActionCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_items(items)
    , m_callback(callback)
{
}

ContainerTileComponent::~ContainerTileComponent()
{
    m_childRects.clear();
    m_children.clear();
}

void ContainerTileComponent::SetValue(ItemList items)
{
    m_items = std::move(items);
    if (m_control)
        m_control->SetItems(m_items);
}

bool ContainerTileComponent::AddComponentAt(Component* child, int position)
{
    if (!child)
        return false;
    if (position == kWhole ? !m_children.empty() : m_children.count(kWhole) != 0)
        return false;
    m_children[position] = child;
    return true;
}

Component* ContainerTileComponent::ChildAt(int position) const
{
    auto it = m_children.find(position);
    return it == m_children.end() ? nullptr : it->second;
}

void ContainerTileComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    int h = 0;
    if (m_control) {
        m_control->SetRect(rect);
        h = m_control->GetCaptionHeight();
    }
    const RECT inner { rect.left + 1, rect.top + 1 + h, rect.right - 1, rect.bottom - 1 };
    const bool third = m_children.count(kThirdLine) != 0;
    const int c = ScaleX(12) + 22;
    for (auto& [position, child] : m_children) {
        RECT r = inner;
        const int height = r.bottom - r.top;
        switch (position) {
        case kIcon:
            r.right = r.left + c;
            if (third)
                r.bottom = r.top + c;
            break;
        case kFirstLine:
            r.left += c + 1;
            r.bottom = third ? r.top + Fraction(0.3, height) : r.top + height / 2;
            break;
        case kSecondLine:
            if (third) {
                r.left += 6;
                int t = r.top + Fraction(0.3, height);
                r.bottom = r.bottom - Fraction(0.4, r.bottom - t);
                r.top = t;
            } else {
                r.left += c + 1;
                r.top = r.bottom - height / 2;
            }
            break;
        case kThirdLine:
            r.left += 6;
            r.top = r.bottom - Fraction(0.4, height);
            break;
        default:
            break;
        }
        m_childRects[position] = r;
        child->SetRect(r);
    }
}

void ContainerTileComponent::SetMouseState(int state)
{
    Component::SetMouseState(state);
    for (auto& entry : m_children)
        entry.second->SetMouseState(state);
}

void ContainerTileComponent::SetDirty(bool dirty)
{
    Component::SetDirty(dirty);
    for (auto& entry : m_children)
        entry.second->SetDirty(dirty);
}

void ContainerTileComponent::OnControlRedrawn()
{
    for (auto& entry : m_children)
        entry.second->Draw();
}

void ContainerTileComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (!m_control) {
        m_control = new TileBackgroundControl(m_buffer, this, m_items, [this] { OnTileClicked(); });
        m_control->CreateAt(area, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(m_id * 256 + 1));
    }
    int h = m_control ? m_control->GetCaptionHeight() : 0;
    RECT below { area.left, area.top + h, area.right, area.bottom };
    for (auto& entry : m_children)
        entry.second->CreateAt(parentWindow, below);
}

void ContainerTileComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(m_enabled);
}

void ContainerTileComponent::ForwardClick(plat::POINT point, bool doubleClick)
{
    plat::POINT p { point.x + m_rect.left, point.y + m_rect.top };
    for (auto& [position, child] : m_children) {
        auto rect = m_childRects.find(position);
        if (rect == m_childRects.end() || !StrictlyInside(rect->second, p))
            continue;
        if (doubleClick)
            child->OnDoubleClick(p);
        else
            child->OnClick(p);
    }
}

void ContainerTileComponent::OnContainerClick(plat::POINT point) { ForwardClick(point, false); }

void ContainerTileComponent::OnContainerDoubleClick(plat::POINT point) { ForwardClick(point, true); }

void ContainerTileComponent::OnTileClicked()
{
    if (m_callback) {
        ActionEvent event;
        event.parentArea = m_parent ? *m_parent->GetRect() : RECT { 0, 0, 0, 0 };
        event.componentRect = m_rect;
        if (m_control && m_control->m_hWnd)
            plat::GetWindowRect(m_control->m_hWnd, &event.controlRect);
        event.dialog = GetDialog();
        m_callback->Execute(this, &event);
    }
    if (m_control && m_control->TakeFocus(this, kTab)) {
        SetKeyboardMode(true);
        if (m_navigation)
            m_navigation->TakeFocus(m_control, kTab);
    }
}

bool ContainerTileComponent::TakeFocus(INavigate* from, int direction)
{
    if (!from && m_children.size() <= 1)
        return m_control && m_control->TakeFocus(nullptr, direction);
    if (m_control && (!from || from == static_cast<INavigate*>(m_control))) {
        auto offer = [&](Component* child) { return child->TakeFocus(nullptr, direction); };
        if (direction == kTab) {
            for (auto& entry : m_children)
                if (offer(entry.second))
                    return true;
        } else {
            for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
                if (offer(it->second))
                    return true;
        }
        return false;
    }
    if (!from)
        return false;
    int at = 0;
    for (auto& [position, child] : m_children)
        if (static_cast<INavigate*>(child) == from)
            at = position;
    if (at == 0)
        return false;
    int next = 0;
    if (direction == kTab)
        next = at == kFirstLine ? kSecondLine : at == kSecondLine ? kThirdLine : 0;
    else if (direction == kShiftTab)
        next = at == kSecondLine ? kFirstLine : at == kThirdLine ? kSecondLine : 0;
    Component* child = next ? ChildAt(next) : nullptr;
    return child && child->TakeFocus(nullptr, direction);
}

// Static content.

StaticContentComponent::StaticContentComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                               Component* parent, const ItemList& items)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_items(items)
{
}

void StaticContentComponent::SetValue(ItemList items)
{
    m_items = std::move(items);
    if (m_control)
        m_control->SetItems(m_items);
}

void StaticContentComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

RECT StaticContentComponent::GetParentRect() { return GrandparentRect(this); }

void StaticContentComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new StaticContentControl(m_buffer, this, m_items);
    m_control->CreateAt(area, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(m_id));
    m_control->SetItems(m_items);
}

void StaticContentComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(m_enabled);
}

} // namespace qelan
