/*
 * Builds a row of navigation buttons from a map of callbacks, then creates, places and switches
 * them by kind. Create and SetRect both take their places from ButtonRects, so a button is created
 * where a later layout with the same rectangle puts it. The bar keeps plain pointers to buttons
 * the pane owns, and lookups by kind answer null for a missing button.
 */
#include "toolkit/components/NavigationBar.h"

namespace qelan {

namespace {
constexpr int kButtonSize = 16; // fixed pixels, not scaled
constexpr int kInset = 3;
constexpr int kGap = 2;
} // namespace

NavigationBarComponent::NavigationBarComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                               Component* parent, const std::map<int, ItemsActionCallback*>& callbacks)
    : Component(buffer, navigation, id, parent, nullptr)
{
    m_controlId = id * 256;
    for (int kind = 0; kind < 4; ++kind) {
        // With id 3 the bar's control id is 768 and its buttons take 769 to 772; a kind without a
        // callback leaves its id unused.
        auto found = callbacks.find(kind);
        if (found != callbacks.end())
            m_buttons[kind]
                = new NavigationButtonComponent(buffer, navigation, id * 256 + kind + 1, parent, found->second, kind);
    }
}

// The buttons stay with the pane, which destroys them with its other children.
NavigationBarComponent::~NavigationBarComponent() = default;

NavigationButtonComponent* NavigationBarComponent::Button(int kind) const
{
    auto found = m_buttons.find(kind);
    return found == m_buttons.end() ? nullptr : found->second;
}

void NavigationBarComponent::DiscardButtons()
{
    for (auto& [kind, button] : m_buttons)
        delete button;
    // Without this, later calls would reach the deleted buttons.
    m_buttons.clear();
}

void NavigationBarComponent::SetButtonEnabled(bool enabled, int kind)
{
    if (NavigationButtonComponent* button = Button(kind))
        button->SetEnabled(enabled);
}

void NavigationBarComponent::SetButtonEnabledAsync(bool enabled, int kind)
{
    if (NavigationButtonComponent* button = Button(kind))
        button->PostSetEnabled(enabled);
}

std::map<int, RECT> NavigationBarComponent::ButtonRects(const RECT& r) const
{
    RECT candidates[4] = { r, r, r, r };
    std::map<int, RECT> placed;
    // The map runs in rising kind order, so the predecessor's rectangle is already final when the
    // next button reads it.
    for (const auto& [kind, button] : m_buttons) {
        (void)button;
        // From left 10, kind 0 covers 13 to 29 and kind 1 covers 34 to 50: 29 plus the inset 3 and
        // the gap 2.
        int left = kind == 0 ? r.left + kInset : candidates[kind - 1].right + kInset + kGap;
        candidates[kind] = RECT { left, r.top + kInset, left + kButtonSize, r.top + kInset + kButtonSize };
        placed[kind] = candidates[kind];
    }
    return placed;
}

void NavigationBarComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    for (const auto& [kind, r] : ButtonRects(rect))
        m_buttons[kind]->SetRect(r);
}

void NavigationBarComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    for (const auto& [kind, r] : ButtonRects(area))
        m_buttons[kind]->CreateAt(parentWindow, r);
}

} // namespace qelan
