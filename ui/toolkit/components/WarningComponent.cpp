#include "toolkit/components/WarningComponent.h"

#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/StaticControls.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/mfc/AfxWnd.h"

#include <algorithm>

namespace qelan {

namespace {

const std::wstring& TextAt(const ItemList& items, std::size_t i)
{
    static const std::wstring empty;
    return i < items.size() ? items[i].text : empty;
}

bool SameList(const ItemList& a, const ItemList& b) { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()); }

} // namespace

// The title line: style 4, with room for the dismiss button.
class WarningTitleControl : public StaticTextControl {
public:
    WarningTitleControl(IDoubleBuffer* host, WarningComponent* owner, const std::wstring& text)
        : StaticTextControl(host, owner, text, 4, false)
    {
    }
};

WarningComponent::WarningComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                   const ItemList& items, ItemsActionCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_items(items)
    , m_callback(callback)
{
    m_controlId = id * 256 + 4;
}

WarningComponent::~WarningComponent() = default;

StaticTextControl* WarningComponent::Title() const { return m_title; }

ItemList WarningComponent::GetValue()
{
    std::lock_guard lock(m_lock);
    return m_items;
}

void WarningComponent::SetValue(ItemList items)
{
    {
        std::lock_guard lock(m_lock);
        if (SameList(items, m_items))
            return;
        m_items = items;
    }
    if (m_title)
        m_title->SetText(TextAt(items, 0));
    if (m_message)
        m_message->SetText(TextAt(items, 1));
}

void WarningComponent::PostValue(ItemList items)
{
    std::lock_guard lock(m_lock);
    if (SameList(items, m_items))
        return;
    m_items = items;
    // Each control keeps its own copy; its window takes it on its thread.
    if (m_title)
        m_title->PostSetText(TextAt(m_items, 0));
    if (m_message)
        m_message->PostSetText(TextAt(m_items, 1));
}

void WarningComponent::Refresh()
{
    SetRect(m_rect);
    if (m_title)
        m_title->Redraw();
    if (m_button)
        m_button->Redraw();
    if (m_message)
        m_message->Redraw();
}

template<typename F>
void WarningComponent::StoreAndLayOut(F store)
{
    {
        std::lock_guard lock(m_lock);
        store();
    }
    SetRect(m_rect);
}

void WarningComponent::PostRefresh()
{
    RunOnWindowThread([this] { Refresh(); });
}

void WarningComponent::Hide()
{
    RunOnWindowThread([this] { SetVisible(false); });
}

void WarningComponent::SetVisibleSilently(bool visible)
{
    RunOnWindowThread([this, visible] { SetVisibleFlagDeep(visible); });
}

void WarningComponent::SetAnchor(plat::POINT anchor)
{
    StoreAndLayOut([&] { m_anchor = anchor; });
}

void WarningComponent::SetAnchorWhenCreated(plat::POINT anchor)
{
    RunOnWindowThread([this, anchor] { SetAnchor(anchor); });
}

void WarningComponent::SetAnchorOffsetX(int offset)
{
    StoreAndLayOut([&] { m_offsetX = offset; });
}

void WarningComponent::SetAnchorOffsetXWhenCreated(int offset)
{
    RunOnWindowThread([this, offset] { SetAnchorOffsetX(offset); });
}

void WarningComponent::SetAnchorOffsetY(int offset)
{
    StoreAndLayOut([&] { m_offsetY = offset; });
}

void WarningComponent::SetAnchorOffsetYWhenCreated(int offset)
{
    RunOnWindowThread([this, offset] { SetAnchorOffsetY(offset); });
}

void WarningComponent::SetAreaWidth(int width) { SetArea(&WarningComponent::m_areaWidth, width); }

void WarningComponent::SetAreaHeight(int height) { SetArea(&WarningComponent::m_areaHeight, height); }

void WarningComponent::SetArea(int WarningComponent::*room, int value)
{
    RunOnWindowThread([this, room, value] {
        StoreAndLayOut([&] { this->*room = std::max(0, value); }); // a negative room is no limit, as 0
    });
}

void WarningComponent::SetRect(const RECT& r)
{
    Component::SetRect(r);
    int sx = 0, sy = 0;
    RECT room = r; // inclusive corners, as the pane hands them
    {
        std::lock_guard lock(m_lock);
        sx = m_offsetX + m_anchor.x;
        sy = m_offsetY + m_anchor.y;
        if (m_areaWidth > 0)
            room.right = std::min(r.right, r.left + m_areaWidth - 1);
        if (m_areaHeight > 0)
            room.bottom = std::min(r.bottom, r.top + m_areaHeight - 1);
    }
    const int h = ScaleY(20), b = ScaleY(16);
    // 5 px free on either side when the room is narrower than the bubble; never narrower than
    // its dismiss button.
    const int w = std::max(std::min(ScaleX(180), room.right - room.left - 10), b + 10);
    int left = sx != 0 && r.left + sx + 165 <= room.right ? r.left + sx - 20 : room.right - w - 5;
    if (left < r.left)
        left = r.left + 20;
    if (left + w > room.right - 5)
        left = std::max(r.left, room.right - 5 - w);
    const int right = left + w;
    const int hm = m_message ? m_message->GetPreferredHeight(w) : 0;
    int top = r.top + 5;
    if (sy != 0) {
        int half = (hm + h) / 2;
        if (r.top + sy + 5 + half <= room.bottom)
            top = r.top + sy - half;
    }
    if (top < r.top)
        top = r.top + 5;
    const int height = h + 4 + hm;
    if (top + height > room.bottom)
        top = std::max(r.top, room.bottom - height);
    if (m_title)
        m_title->SetRect(RECT { left, top, right, top + h });
    if (m_button)
        m_button->SetRect(RECT { right - 5 - b, top + 2, right - 5, top + 2 + b });
    if (m_message)
        m_message->SetRect(RECT { left, top + h, right, top + h + 4 + hm });
}

void WarningComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    plat::mfc::CWnd* parent = plat::mfc::CWnd::FromHandle(parentWindow);
    ItemList items = GetValue();
    auto* title = new WarningTitleControl(m_buffer, this, TextAt(items, 0));
    title->Create(area, parent, static_cast<plat::UINT>(m_id * 256 + 1));
    auto* button = new BitmapButtonControl(m_buffer, this, Item(184, 184, L""), [this] { OnDismissClicked(); });
    button->Create(area.top, area.left, parent, static_cast<plat::UINT>(m_id * 256 + 2), 0);
    button->SetImageKind(8);
    auto* message = new StaticTextControl(m_buffer, this, TextAt(items, 1), 5, false);
    message->Create(area, parent, static_cast<plat::UINT>(m_id * 256 + 3));
    {
        std::lock_guard lock(m_lock);
        m_title = title, m_button = button, m_message = message;
        items = m_items; // a value posted while the controls were being made
    }
    title->SetText(TextAt(items, 0));
    message->SetText(TextAt(items, 1));
}

void WarningComponent::OnDismissClicked()
{
    if (!m_callback)
        return; // a warning nobody listens to: the press does nothing
    ActionEvent event; // all rectangles zero, no dialog, no source
    m_callback->Execute(this, &event);
}

} // namespace qelan
