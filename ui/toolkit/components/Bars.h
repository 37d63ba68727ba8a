#pragma once
// Bars: rows of push buttons kept by id. A toolbar in a plain pane holds image buttons over a
// strip in the pane's colour; a toolbar row of a settings dialog holds icon buttons with
// captions. Tools carry what a factory call asks for to the kind that fits the pane or bar
// (double dispatch), and navigation buttons (first, previous, next, last) report clicks.
#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/TableComponents.h"

#include <map>
#include <memory>

namespace qelan {

class ToolbarBackgroundControl;
class NavigationButtonControl;
class PaneComponent;
class StackPaneComponent;
class ToolbarComponent;
class ToolbarDialogComponent;

// What adds one button to a bar: its id, item and click callback (none owned).
class PushButtonFactoryTool {
public:
    PushButtonFactoryTool(int id, const Item* item, ItemsActionCallback* callback)
        : m_id(id)
        , m_item(item)
        , m_callback(callback)
    {
    }
    virtual ~PushButtonFactoryTool() = default;
    // An image button of style 4 in a toolbar; null when the id is taken.
    IPushButton* CreateBitmapButton(ToolbarComponent& toolbar) const;
    // An icon-and-caption button in a toolbar row; null when the id is taken.
    IPushButton* CreateToolbarPushButton(ToolbarDialogComponent& toolbar) const;

private:
    int m_id;
    const Item* m_item;
    ItemsActionCallback* m_callback;
};

class IBarComponent : public virtual IWidget {
public:
    virtual IPushButton* GetButton(unsigned id) = 0;
    // Hide and show paint at once; any thread may call the Post forms, which hide or show on the
    // window's thread (at the button's creation when it does not exist yet).
    virtual void HideButton(unsigned id) = 0;
    virtual void ShowButton(unsigned id) = 0;
    virtual void PostHideButton(unsigned id) = 0;
    virtual void PostShowButton(unsigned id) = 0;
    virtual ~IBarComponent() = default;
    virtual IPushButton* AddButton(const PushButtonFactoryTool& tool) = 0;
    virtual RECT GetArea() = 0;
    virtual int GetTopInset();
    virtual int GetBottomInset();
    virtual void RedrawButtons() = 0;
    virtual void PostRedrawButtons() = 0;
};

// The button table and its layout; the IWidget operations of a bar are its component's.
class BarComponent : public IBarComponent {
public:
    IPushButton* GetButton(unsigned id) override;
    void HideButton(unsigned id) override { ChangeButton(id, false, false); }
    void ShowButton(unsigned id) override { ChangeButton(id, true, false); }
    void PostHideButton(unsigned id) override { ChangeButton(id, false, true); }
    void PostShowButton(unsigned id) override { ChangeButton(id, true, true); }
    void RedrawButtons() override;
    void PostRedrawButtons() override;
    // False (and nothing stored) when the id is taken.
    bool InsertButton(unsigned id, PushButtonComponent* button);
    void SetRightAligned(bool right) { m_rightAligned = right; }
    bool IsRightAligned() const { return m_rightAligned; }
    // Side by side in the area between the insets, from the left in increasing id order or
    // from the right in decreasing id order; hidden buttons take no room.
    void LayoutButtons();
    const std::map<unsigned, PushButtonComponent*>& Buttons() const { return m_buttons; }

protected:
    virtual ToolbarBackgroundControl* Background() { return nullptr; }
    void CreateButtons(plat::HWND parentWindow, const RECT& area);

private:
    void ChangeButton(unsigned id, bool visible, bool posted);
    std::map<unsigned, PushButtonComponent*> m_buttons; // children of the bar's component
    bool m_rightAligned { false };
};

class ToolbarComponent : public BarComponent, public Component {
public:
    ToolbarComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent);
    IPushButton* AddButton(const PushButtonFactoryTool& tool) override { return tool.CreateBitmapButton(*this); }
    RECT GetArea() override { return m_rect; }
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    // Left and Right walk the buttons (Right wraps to the first), Up and Down keep the focus,
    // Tab and Shift+Tab leave the bar.
    bool TakeFocus(INavigate* from, int direction) override;
    void RedrawButtons() override;
    void PostRedrawButtons() override;
    ToolbarBackgroundControl* Background() override { return m_background; }

private:
    ToolbarBackgroundControl* m_background { nullptr };
};

class ToolbarDialogComponent : public BarComponent, public DialogComponent {
public:
    ToolbarDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent);
    IPushButton* AddButton(const PushButtonFactoryTool& tool) override { return tool.CreateToolbarPushButton(*this); }
    RECT GetArea() override { return m_rect; }
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int) override { }
    ToolbarBackgroundControl* Background() override { return m_background; }

private:
    ToolbarBackgroundControl* m_background { nullptr };
};

// An icon over a one-line caption; it sits in a toolbar row and places itself in the row's pane.
class ToolbarPushButtonComponent : public PushButtonComponent {
public:
    using PushButtonComponent::PushButtonComponent;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    RECT GetParentRect() override;
};

// What asks a pane for a toolbar: the toolbar's id and its position in the pane.
class ToolbarFactoryTool {
public:
    ToolbarFactoryTool(int id, int position)
        : m_id(id)
        , m_position(position)
    {
    }
    virtual ~ToolbarFactoryTool() = default;
    // A toolbar of image buttons, right-aligned at position 22.
    IBarComponent* CreateInPane(PaneComponent& pane) const;
    // A toolbar row of a stack pane, or of the custom page sizes pane.
    IBarComponent* CreateInStackPane(StackPaneComponent& pane) const;
    IBarComponent* CreateInDialogPane(PaneComponent& pane) const;

private:
    int m_id;
    int m_position;
};

class NavigationButtonComponent : public Component, public IStatefulWidget<ItemList> {
public:
    enum Kind { kFirst = 0, kPrevious = 1, kNext = 2, kLast = 3 };
    NavigationButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                              ItemsActionCallback* callback, int kind);
    // Stored only: the button always shows its kind's symbol.
    ItemList GetValue() override { return m_items; }
    void SetValue(ItemList items) override { m_items = std::move(items); }
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    NavigationButtonControl* GetControl() const { return m_control; }
    // Any thread: flag and control change on the window's thread.
    void PostSetEnabled(bool enabled);
    // "|<", "<", ">", ">|"; empty for any other kind.
    static std::wstring Symbol(int kind);

protected:
    void OnEnabledChanged() override;
    void OnClicked();

private:
    NavigationButtonControl* m_control { nullptr };
    ItemsActionCallback* m_callback { nullptr };
    int m_kind { 0 };
    ItemList m_items;
};

// The factories callers use: a toolbar in a pane, and one button in a bar.
IBarComponent* CreateToolbar(IWidget* pane, int position, int id);
IPushButton* CreateBarPushButton(IBarComponent* bar, int id, const Item& item, ItemsActionCallback* callback);

} // namespace qelan
