/*
 * Builds a picture from image, rectangle, line, text and polygon items, which the component owns
 * and a ComposedImageControl is given by pointer. The Add methods call the control directly, while
 * the Post methods are for other threads and go through the m_guard semaphore and the control's
 * counter of pending posts. The guard starts closed and Create opens it once the control holds the
 * stored items, so a Post made earlier waits for that, up to kPostTimeoutMs. Deleting items comes
 * after the control has been told to drop them.
 */
#include "toolkit/components/ComposedImage.h"

#include "toolkit/controls/ComposedImageControl.h"

#include "plat/Handle.h"

#include <algorithm>
#include <new>

namespace qelan {

namespace Gp = plat::Gdiplus;

namespace {

// True only when a count was really taken; a time-out and a failed wait both give false. With 0 ms
// it just tries.
bool Take(plat::HANDLE semaphore, plat::DWORD ms) { return plat::WaitForSingleObject(semaphore, ms) == plat::WAIT_OBJECT_0; }

} // namespace

// Each tick is 4 pixels long. For the rectangle 10, 20, 110, 40 orientation 1 gives
// (14,20)-(18,20) here and (14,40)-(18,40) at the end; other values give (10,36)-(10,40) and
// (110,36)-(110,40).
std::pair<plat::POINT, plat::POINT> GetDimensionStartTick(const RECT& r, int orientation)
{
    if (orientation == 1)
        return { plat::POINT { r.left + 4, r.top }, plat::POINT { r.left + 8, r.top } };
    return { plat::POINT { r.left, r.bottom - 4 }, plat::POINT { r.left, r.bottom } };
}

std::pair<plat::POINT, plat::POINT> GetDimensionEndTick(const RECT& r, int orientation)
{
    if (orientation == 1)
        return { plat::POINT { r.left + 4, r.bottom }, plat::POINT { r.left + 8, r.bottom } };
    return { plat::POINT { r.right, r.bottom - 4 }, plat::POINT { r.right, r.bottom } };
}

ComposedImageComponent::ComposedImageComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                               Component* parent)
    : Component(buffer, navigation, id, parent, nullptr)
{
    m_controlId = id;
    // Count 0 of at most 1: nobody can take the guard until Create releases it, and after that one
    // thread holds it at a time.
    m_guard = plat::CreateSemaphoreW(0, 1, nullptr);
}

ComposedImageComponent::~ComposedImageComponent()
{
    // ClearItems uses m_control, so it has to run here, before the base destructor deletes the
    // controls.
    ClearItems();
    if (m_guard)
        plat::CloseHandle(m_guard);
}

std::size_t ComposedImageComponent::ItemCount()
{
    std::lock_guard lock(m_itemsLock);
    return m_items.size();
}

void ComposedImageComponent::Add(ImageItem* item)
{
    // The callers allocate with nothrow new, so a failed allocation arrives here as null and is
    // dropped.
    if (!item)
        return;
    // Before Create there is no control to tell; the item then waits in m_items, and Create passes
    // it on.
    if (m_control)
        m_control->AddItem(item);
    std::lock_guard lock(m_itemsLock);
    m_items.push_back(item);
}

// The caller holds m_guard. The item is taken over in any case: it ends up in m_items, or is
// deleted when no slot of the pending counter comes free in time.
bool ComposedImageComponent::PostUnderGuard(ImageItem* item)
{
    if (m_control) {
        plat::WaitForSingleObject(m_control->IdleFlag(), 0); // busy from now until every post is delivered
        if (!Take(m_control->PendingCounter(), kPostTimeoutMs)) {
            delete item;
            return false;
        }
        if (!m_control->PostAddItem(item))
            m_control->GiveSlotBack(); // no window to deliver to: the slot is free again
    }
    std::lock_guard lock(m_itemsLock);
    m_items.push_back(item);
    return true;
}

bool ComposedImageComponent::Post(ImageItem* item)
{
    if (!item)
        return false;
    if (!Take(m_guard, kPostTimeoutMs)) { // no control made within the time-out
        delete item;
        return false;
    }
    bool posted = PostUnderGuard(item);
    // Released whether or not the item was accepted, or later posts would wait out their time for
    // nothing.
    plat::ReleaseSemaphore(m_guard, 1, nullptr);
    return posted;
}

void ComposedImageComponent::AddImageFromResource(int id, const RECT& rect, IDisplayProperties* properties)
{
    // Keeps the low 16 bits of the id: 70000 would become 4464.
    Add(new (std::nothrow) ImageFromResourceItem(static_cast<std::uint16_t>(id & 0xFFFF), rect, properties));
}

void ComposedImageComponent::AddImageFromFile(const std::wstring& path, const RECT& placement, const RECT& visible,
                                              IDisplayProperties* properties)
{
    Add(new (std::nothrow) ImageFromFileItem(path, placement, visible, properties));
}

void ComposedImageComponent::AddImageFromFile(const std::wstring& path, const RECT& placement,
                                              IDisplayProperties* properties)
{
    Add(new (std::nothrow) ImageFromFileItem(path, placement, properties));
}

void ComposedImageComponent::PostAddImageFromResource(int id, const RECT& rect, IDisplayProperties* properties)
{
    Post(new (std::nothrow) ImageFromResourceItem(static_cast<std::uint16_t>(id & 0xFFFF), rect, properties));
}

void ComposedImageComponent::PostAddImageFromFile(const std::wstring& path, const RECT& placement, const RECT& visible,
                                                  IDisplayProperties* properties)
{
    Post(new (std::nothrow) ImageFromFileItem(path, placement, visible, properties));
}

void ComposedImageComponent::PostAddImageFromFile(const std::wstring& path, const RECT& placement,
                                                  IDisplayProperties* properties)
{
    Post(new (std::nothrow) ImageFromFileItem(path, placement, properties));
}

void ComposedImageComponent::AddRectangle(const RECT& rect, Gp::ARGB fill, Gp::ARGB border, int width)
{
    Add(new (std::nothrow) RectangleItem(rect, fill, border, width));
}

void ComposedImageComponent::PostAddRectangle(const RECT& rect, Gp::ARGB fill, Gp::ARGB border, int width)
{
    Post(new (std::nothrow) RectangleItem(rect, fill, border, width));
}

void ComposedImageComponent::AddLine(int style, plat::POINT first, plat::POINT second)
{
    Add(new (std::nothrow) LineItem(style, first, second));
}

void ComposedImageComponent::PostAddLine(int style, plat::POINT first, plat::POINT second)
{
    Post(new (std::nothrow) LineItem(style, first, second));
}

void ComposedImageComponent::AddText(const std::wstring& text, const RECT& rect)
{
    Add(new (std::nothrow) TextItem(text, rect, 0, false));
}

void ComposedImageComponent::PostAddText(const std::wstring& text, const RECT& rect)
{
    Post(new (std::nothrow) TextItem(text, rect, 0, false));
}

void ComposedImageComponent::AddDimension(const std::wstring& text, const RECT& rect, int orientation)
{
    auto start = GetDimensionStartTick(rect, orientation), end = GetDimensionEndTick(rect, orientation);
    Add(new (std::nothrow) LineItem(12, start.first, start.second));
    Add(new (std::nothrow) LineItem(12, end.first, end.second));
    Add(new (std::nothrow) TextItem(text, rect, orientation, true));
}

void ComposedImageComponent::PostAddDimension(const std::wstring& text, const RECT& rect, int orientation)
{
    auto start = GetDimensionStartTick(rect, orientation), end = GetDimensionEndTick(rect, orientation);
    // Each Post takes the guard separately, so items from another thread can land between these
    // three, and one can time out while the others are accepted.
    Post(new (std::nothrow) LineItem(12, start.first, start.second));
    Post(new (std::nothrow) LineItem(12, end.first, end.second));
    Post(new (std::nothrow) TextItem(text, rect, orientation, true));
}

void ComposedImageComponent::AddPolygon(const std::vector<plat::POINT>& points, Gp::ARGB fill)
{
    Add(new (std::nothrow) PolygonItem(points, fill));
}

void ComposedImageComponent::PostAddPolygon(const std::vector<plat::POINT>& points, Gp::ARGB fill)
{
    Post(new (std::nothrow) PolygonItem(points, fill));
}

void ComposedImageComponent::ClearItems()
{
    if (m_control) {
        // Adds another thread posted before are part of what is cleared: they must not arrive
        // after their items are deleted.
        m_control->DropUndelivered();
        // The control works with the same pointers, so it must let go of them before the loop
        // deletes the items.
        m_control->ClearComposition();
    }
    std::lock_guard lock(m_itemsLock);
    for (ImageItem* item : m_items)
        delete item;
    m_items.clear();
}

void ComposedImageComponent::PostClearItems()
{
    if (!Take(m_guard, kPostTimeoutMs))
        return;
    // Stays true without a control. With one, both the idle flag and a slot of the pending counter
    // are needed before the items may be deleted.
    bool clear = true;
    if (m_control) {
        // Every item posted before must have reached the control; a window that cannot say so
        // in time keeps its items (a late delivery must not find them deleted).
        clear = Take(m_control->IdleFlag(), kPostTimeoutMs);
        // If the flag was taken but no slot came free, the flag is released again so that a later
        // PostClearItems can take it, and the items stay.
        if (clear && Take(m_control->PendingCounter(), kPostTimeoutMs))
            m_control->ResetComposition(); // gives the slot and the idle flag back
        else if (clear)
            plat::ReleaseSemaphore(m_control->IdleFlag(), 1, nullptr), clear = false;
    }
    if (clear) {
        std::lock_guard lock(m_itemsLock);
        for (ImageItem* item : m_items)
            delete item;
        m_items.clear();
    }
    plat::ReleaseSemaphore(m_guard, 1, nullptr);
}

void ComposedImageComponent::Redraw()
{
    if (m_control)
        m_control->Redraw();
}

void ComposedImageComponent::PostRedraw()
{
    // A request that gives up here because no control was made in time loses nothing: Create
    // redraws when it is done.
    if (!Take(m_guard, kPostTimeoutMs))
        return;
    if (m_control)
        m_control->PostRedraw();
    plat::ReleaseSemaphore(m_guard, 1, nullptr);
}

int ComposedImageComponent::GetHorizontalOverflow() { return m_control ? m_control->GetHorizontalOverflow() : 0; }
int ComposedImageComponent::GetVerticalOverflow() { return m_control ? m_control->GetVerticalOverflow() : 0; }

// With inclusive corners, left 0 and right 99 make a width of 100; a reversed rectangle counts as
// 0.
void ComposedImageComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    // Inclusive corners, as the control paints them.
    const int width = std::max(0, rect.right - rect.left + 1), height = std::max(0, rect.bottom - rect.top + 1);
    const bool resized = m_width.exchange(width) != width || m_height.exchange(height) != height;
    if (m_control)
        m_control->SetRect(rect);
    // Called last, when the component and the control both have the new rectangle.
    if (resized && m_resized)
        m_resized();
}

void ComposedImageComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    // A second call must not get as far as the release below, which belongs to the one control
    // made here.
    if (m_control)
        return;
    m_control = new (std::nothrow) ComposedImageControl(m_buffer, this);
    // The guard stays closed after a failed allocation, so posts go on timing out until a later
    // Create succeeds.
    if (!m_control)
        return;
    m_control->Create(area.top, area.left, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(GetControlId()));
    {
        std::lock_guard lock(m_itemsLock);
        for (ImageItem* item : m_items)
            m_control->AddItem(item);
    }
    m_control->Redraw();
    // Opened only after the loop: an item posted earlier would be in m_items as well, and the
    // control would get it twice.
    plat::ReleaseSemaphore(m_guard, 1, nullptr);
}

} // namespace qelan
