#pragma once
// Layout buttons in a pane: a card with title (its window text), description, image and up to
// four overlay icons, with callbacks for left and right clicks; the dual card has one callback
// for each half instead.
#include "toolkit/components/Component.h"

#include <map>

namespace qelan {

class LayoutButtonControl;
class DualLayoutButtonControl;

class ILayoutButton : public IStatefulWidget<ItemList> {
public:
    virtual void SetTitle(const std::wstring& title) = 0;
    // Kept in the interface's order of operations; neither layout kind does anything.
    virtual void Reserved() = 0;
    virtual void SetDescription(const std::wstring& text, int alignment) = 0;
    virtual void SetIcon(int position, int imageId) = 0;
    virtual void SetImage(int imageId, int alignment) = 0;
    virtual ~ILayoutButton() = default;
};

class LayoutButtonComponent : public Component, public ILayoutButton {
public:
    LayoutButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                          ItemsActionCallback* click, ItemsActionCallback* rightClick);
    // Title and description, each as the text of a default item.
    ItemList GetValue() override;
    // The first text is the title, the second the description (placed by the image alignment).
    void SetValue(ItemList items) override;
    void SetTitle(const std::wstring& title) override;
    void Reserved() override { }
    void SetDescription(const std::wstring& text, int alignment) override;
    void SetIcon(int position, int imageId) override;
    void SetImage(int imageId, int alignment) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    LayoutButtonControl* GetControl() const { return m_control; }

protected:
    void OnEnabledChanged() override;
    // Hands the stored face to a new control.
    void CreateControl(LayoutButtonControl* control, plat::HWND parentWindow, const RECT& area);
    void OnClicked();
    void OnRightClicked();

    LayoutButtonControl* m_control { nullptr };
    std::wstring m_title;
    ItemsActionCallback* m_click { nullptr };
    ItemsActionCallback* m_rightClick { nullptr };
    std::wstring m_description;
    int m_descriptionAlignment { 4 };
    int m_imageId { 0 };
    int m_imageAlignment { 4 };
    std::map<int, int> m_icons;
};

class DualLayoutButtonComponent : public LayoutButtonComponent {
public:
    DualLayoutButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                              ItemsActionCallback* first, ItemsActionCallback* second);
    ItemList GetValue() override { return {}; }
    void SetValue(ItemList) override { }
    void Reserved() override { }
    void Create(plat::HWND parentWindow, const RECT& area) override;

private:
    // The half the press hit picks the callback; outside both nothing is told.
    void OnDualClicked();
    ItemsActionCallback* m_first;
    ItemsActionCallback* m_second;
};

} // namespace qelan
