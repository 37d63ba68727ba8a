/*
 * Passes drawing, visibility and focus moves down a tree of components to their controls and
 * children, and sends navigation that finds no taker up to the parent and, from the root, to the
 * navigation manager. Each component also has a Handover, where tasks for its window's thread wait
 * under a lock. CreateAt ties the Handover to the WindowThreadQueue of the creating thread, a
 * hidden window whose message procedure runs the waiting tasks. Destruction marks the Handover
 * dead before the controls and children go.
 */
#include "toolkit/components/Component.h"

#include "toolkit/controls/Control.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/windows/SettingsDialog.h"
#include "toolkit/windows/Tooltip.h"

#include "plat/Thread.h"
#include "plat/Window.h"

#include <algorithm>
#include <mutex>

namespace qelan {

namespace {

// Message numbers from WM_USER up belong to the window class, so this one has meaning for
// kQueueClass windows alone.
constexpr plat::UINT kMsgRunHandovers = plat::WM_USER + 62;
constexpr const wchar_t* kQueueClass = L"QelanWindowThreadQueue";

// One hidden window per window thread: other threads wake it, its thread runs what they left
// with the components.
class WindowThreadQueue {
public:
    // On the window's thread: its queue, its window made again when something destroyed it.
    static std::shared_ptr<WindowThreadQueue> ForThisThread();
    // Any thread: the handover has tasks; false when the window is gone.
    bool Wake(std::weak_ptr<Component::Handover> handover);

private:
    static plat::LRESULT Proc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    void RunReady();

    std::mutex m_lock; // the window and the ready list
    plat::HWND m_window { nullptr };
    // Weak, so a waiting entry does not keep the Handover of a destroyed component; RunReady skips
    // those that have expired.
    std::vector<std::weak_ptr<Component::Handover>> m_ready;
};

} // namespace

// What other threads handed a component, kept until its window's thread runs it.
struct Component::Handover {
    std::mutex lock;
    std::shared_ptr<WindowThreadQueue> queue; // the window's thread's, once CreateAt ran
    plat::DWORD thread { 0 }; // the thread that made the component, then the one that created it
    std::vector<std::function<void()>> tasks;
    bool alive { true };

    // On the window's thread: the tasks in order, none after the component's end.
    void Run()
    {
        // The lock is free while a task runs, so a task may call RunOnWindowThread itself. That
        // call runs what is queued before it returns: if A hands over C while B waits, B and C
        // both run inside A.
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard guard(lock);
                if (!alive || tasks.empty())
                    return;
                task = std::move(tasks.front());
                tasks.erase(tasks.begin());
            }
            try {
                task();
            } catch (...) {
                // a window procedure lets nothing escape; the next task still runs
            }
        }
    }
};

namespace {

std::shared_ptr<WindowThreadQueue> WindowThreadQueue::ForThisThread()
{
    // One queue per thread; the Handovers share ownership, so the object can outlast its thread.
    thread_local std::shared_ptr<WindowThreadQueue> mine = std::make_shared<WindowThreadQueue>();
    plat::HWND window = nullptr;
    {
        std::lock_guard guard(mine->m_lock);
        window = mine->m_window;
    }
    if (!window || !plat::IsWindow(window)) {
        static std::once_flag registered;
        std::call_once(registered, [] {
            plat::WNDCLASSW wc {};
            wc.lpfnWndProc = &WindowThreadQueue::Proc;
            wc.lpszClassName = kQueueClass;
            plat::RegisterClassW(&wc);
        });
        // A window's messages are handled by the thread that created it, which is what moves the
        // tasks there. Without WS_VISIBLE it stays hidden. If creation fails, the stored null
        // makes the next ForThisThread call try again.
        window = plat::CreateWindowExW(
            0, kQueueClass, L"", plat::WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        std::lock_guard guard(mine->m_lock);
        mine->m_window = window;
    }
    return mine;
}

bool WindowThreadQueue::Wake(std::weak_ptr<Component::Handover> handover)
{
    // The entry is stored before the message is posted, so the handler finds it. When the post
    // fails the entry stays in m_ready and is run with the next message that gets through.
    std::lock_guard guard(m_lock);
    m_ready.push_back(std::move(handover));
    return m_window && plat::PostMessageW(m_window, kMsgRunHandovers, 0, 0);
}

plat::LRESULT WindowThreadQueue::Proc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    if (message != kMsgRunHandovers)
        return plat::DefWindowProcW(window, message, wParam, lParam);
    ForThisThread()->RunReady();
    return 0;
}

void WindowThreadQueue::RunReady()
{
    std::vector<std::weak_ptr<Component::Handover>> ready;
    {
        std::lock_guard guard(m_lock);
        // Taken out under the lock but run outside it, so a task can call Wake on this queue. Two
        // tasks from another thread may leave two entries for one Handover: the first Run does
        // both tasks, the second finds none and returns.
        ready.swap(m_ready);
    }
    for (auto& weak : ready)
        if (auto handover = weak.lock())
            handover->Run();
}

} // namespace

// A component with a parent enters itself in the parent's list, and the parent's destructor
// deletes what is listed there, so it must have been made with new.
Component::Component(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, IDialog* dialog)
    : m_buffer(buffer)
    , m_controlId(id)
    , m_id(id)
    , m_parent(parent)
    , m_navigation(navigation)
    , m_dialog(dialog)
    , m_handover(std::make_shared<Handover>())
{
    m_handover->thread = plat::GetCurrentThreadId(); // the window's, until CreateAt says otherwise
    if (m_parent)
        m_parent->AddChild(this);
}

Component::~Component()
{
    {
        std::lock_guard guard(m_handover->lock);
        m_handover->alive = false;
        m_handover->tasks.clear();
    }
    // The tooltip goes first, while the control window that owns it still exists; the dialog
    // is being taken down with its components, so its frame flag is left alone.
    m_tooltip.reset();
    // Controls first, then children; each leaves our lists as it goes, so take the lists first.
    std::vector<Control*> controls;
    controls.swap(m_controls);
    for (Control* c : controls)
        delete c;
    std::vector<Component*> children;
    children.swap(m_children);
    for (Component* c : children)
        delete c;
    // When the parent is the one deleting, its list is already empty and this does nothing;
    // otherwise it keeps the parent from deleting this component a second time.
    if (m_parent)
        m_parent->RemoveChild(this);
}

void Component::RemoveControl(Control* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void Component::RemoveChild(Component* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

void Component::Draw()
{
    if (m_buffer && m_buffer->IsDrawingDeferred())
        return;
    for (Control* c : m_controls)
        c->Draw();
    for (Component* c : m_children)
        c->Draw();
}

void Component::SetRect(const RECT& rect)
{
    // GetRect hands out the address of m_rect, so a caller may pass the component its own
    // rectangle.
    if (&rect != &m_rect)
        m_rect = rect;
}

void Component::SetMouseState(int state)
{
    for (Control* c : m_controls) {
        c->SetMouseState(state);
        c->SetDirty(true);
    }
}

void Component::SetDirty(bool dirty)
{
    for (Control* c : m_controls)
        c->SetDirty(dirty);
}

RECT Component::GetParentRect()
{
    if (!m_parent)
        return RECT { 0, 0, 0, 0 };
    return *m_parent->GetRect();
}

void Component::SetVisibleFlagDeep(bool visible)
{
    // Sets flags down the whole subtree, since a child's SetVisibleFlag leads back here; the
    // controls' SetVisible is left to ApplyVisibility, which covers this component's own controls.
    m_visible = visible;
    for (Control* c : m_controls)
        c->SetVisibleFlag(visible);
    for (Component* c : m_children)
        c->SetVisibleFlag(visible);
}

void Component::ApplyVisibility()
{
    for (Control* c : m_controls)
        c->SetVisible(m_visible);
}

void Component::OnVisibilityChanged()
{
    for (Control* c : m_controls)
        c->SetVisible(m_visible);
    for (Component* c : m_children)
        c->SetVisible(m_visible);
    // The parent draws before Present, so its drawing is in the buffer when that is shown.
    if (m_parent)
        m_parent->Draw();
    if (m_buffer)
        m_buffer->Present(this);
}

void Component::OnTextChanged()
{
    for (Control* c : m_controls)
        c->SetWidgetText(m_text);
}

void Component::CreateAt(plat::HWND parentWindow, const RECT& area)
{
    // The enabled state and the text are passed on to controls, so these must exist first.
    Create(parentWindow, area);
    OnEnabledChanged();
    OnTextChanged();
    {
        std::lock_guard guard(m_handover->lock);
        m_handover->queue = WindowThreadQueue::ForThisThread();
        m_handover->thread = plat::GetCurrentThreadId();
    }
    m_handover->Run(); // what came before the controls
}

void Component::RunOnWindowThread(std::function<void()> task)
{
    if (!task)
        return;
    std::shared_ptr<WindowThreadQueue> queue;
    bool here = false;
    {
        // Adding the task and reading the queue under one lock leaves no gap: either CreateAt has
        // already set the queue and this call sees it, or the task is in the list when CreateAt
        // calls Run. Run takes the same lock, so it is called after this block.
        std::lock_guard guard(m_handover->lock);
        if (!m_handover->alive)
            return;
        m_handover->tasks.push_back(std::move(task));
        queue = m_handover->queue;
        here = m_handover->thread == plat::GetCurrentThreadId();
    }
    if (here)
        m_handover->Run(); // in order behind anything still queued
    else if (queue)
        queue->Wake(m_handover);
    // Otherwise CreateAt runs it, on the window's thread.
}

IDialog* Component::GetDialog()
{
    if (m_dialog)
        return m_dialog;
    // Only the root's dialog is looked up; one held by a component in between is passed over.
    Component* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_dialog;
}

void Component::ShowInfo(plat::POINT screenPoint)
{
    if (auto* main = dynamic_cast<IMainDialog*>(GetDialog()))
        main->ShowInfoWindow(GetName(), screenPoint, this);
}

void Component::CreateTooltip(plat::mfc::CWnd* owner, plat::POINT screenPoint)
{
    // One tooltip at a time also protects m_savedFramePainting: a second exchange while one is
    // open would save the false set by the first, and DestroyTooltip would leave the frame
    // unpainted.
    if (m_tooltip || m_name.empty())
        return;
    m_tooltip = std::make_unique<Tooltip>(m_name, screenPoint, owner);
    if (IDialog* dialog = GetDialog())
        m_savedFramePainting = dialog->ExchangeFramePainting(false);
    m_tooltip->Create();
}

void Component::DestroyTooltip()
{
    if (!m_tooltip)
        return;
    m_tooltip.reset(); // destroys the window
    if (IDialog* dialog = GetDialog())
        dialog->ExchangeFramePainting(m_savedFramePainting);
}

void Component::SetKeyboardMode(bool on)
{
    if (m_navigation)
        m_navigation->SetKeyboardMode(on);
}

bool Component::IsKeyboardMode() { return m_navigation && m_navigation->IsKeyboardMode(); }

void Component::Navigate(INavigate* from, int direction)
{
    SetKeyboardMode(true);
    // Looks inside this component first; failing that, the parent continues with this component as
    // the starting point.
    if (TakeFocus(from, direction))
        return;
    if (m_parent)
        m_parent->Navigate(this, direction);
    else if (m_navigation)
        m_navigation->Navigate(this, direction);
}

bool Component::TakeFocus(INavigate* from, int direction)
{
    if (direction < 0 || direction > 7)
        return false;
    // A control that accepts is also reported to the navigation manager, when there is one.
    auto offerControl = [&](Control* c) {
        if (!c->TakeFocus(from, direction))
            return false;
        if (m_navigation)
            m_navigation->TakeFocus(c, direction);
        return true;
    };
    // Directions other than up and left search forwards: controls first, then children.
    bool backwards = direction == kUp || direction == kLeft;
    auto controlAt = std::find_if(m_controls.begin(), m_controls.end(),
                                  [&](Control* c) { return static_cast<INavigate*>(c) == from; });
    if (!backwards) {
        std::size_t firstControl = 0, firstChild = 0;
        bool offerControls = true;
        if (from) {
            // With three controls and the first as `from`, the search starts at index 1. Without a
            // `from` it starts at index 0.
            if (controlAt != m_controls.end() && controlAt + 1 != m_controls.end()) {
                firstControl = static_cast<std::size_t>(controlAt - m_controls.begin()) + 1;
            } else {
                offerControls = false;
                auto childAt = std::find_if(m_children.begin(), m_children.end(),
                                            [&](Component* c) { return static_cast<INavigate*>(c) == from; });
                if (childAt == m_children.end())
                    return false; // the last control, or found nowhere
                firstChild = static_cast<std::size_t>(childAt - m_children.begin()) + 1;
            }
        }
        if (offerControls)
            for (std::size_t i = firstControl; i < m_controls.size(); ++i)
                if (offerControl(m_controls[i]))
                    return true;
        for (std::size_t i = firstChild; i < m_children.size(); ++i)
            if (m_children[i]->TakeFocus(from, direction))
                return true;
        return false;
    }
    // With `from` at index 2 the search starts at 1; a null or unlisted `from` starts at the last
    // control. The index is signed because it becomes -1 when `from` is the first control or there
    // are no controls, which skips the loop.
    std::ptrdiff_t start = controlAt != m_controls.end() ? (controlAt - m_controls.begin()) - 1
                                                         : static_cast<std::ptrdiff_t>(m_controls.size()) - 1;
    for (std::ptrdiff_t i = start; i >= 0; --i)
        if (offerControl(m_controls[static_cast<std::size_t>(i)]))
            return true;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(m_children.size()) - 1; i >= 0; --i)
        if (m_children[static_cast<std::size_t>(i)]->TakeFocus(from, direction))
            return true;
    return false;
}

} // namespace qelan
