#pragma once
// Rows of stacked settings dialogs: the label column (DialogControl) and the kinds' value
// controls; plus the push-button component of button bars.
#include "toolkit/components/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qelan {

class DialogControl;
class RadioButtonControl;
class CheckBoxControl;
class IllustrationControl;
class PushButtonControl;
class StaticTextControl;
class AlertAreaDialogControl;

class IDialogComponent : public virtual IWidget {
public:
    virtual void SetState(int state) = 0;
    virtual void SetIcon(int imageId) = 0;
    virtual void SetLabel(const std::wstring& text, bool indented) = 0;
    virtual void SetVerticalCentering(bool on) = 0;
    virtual std::wstring GetLabel() = 0;
    virtual void SetInfoText(const std::wstring& text) = 0;
};

class DialogComponent : public Component, public virtual IDialogComponent {
public:
    DialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent);
    ~DialogComponent() override;

    void SetState(int state) override;
    void SetIcon(int imageId) override;
    void SetLabel(const std::wstring& text, bool indented) override;
    void SetVerticalCentering(bool on) override;
    std::wstring GetLabel() override { return m_label; }
    void SetInfoText(const std::wstring& text) override;

    virtual int GetLabelWidth();
    virtual int GetPreferredValueWidth() = 0;
    virtual void SetLabelColumnWidth(int width);
    virtual void SetValueColumnWidth(int width);
    virtual int GetTotalWidth();
    virtual int GetPreferredHeight();
    virtual int GetValueColumnLeft();
    virtual int GetValueColumnWidth();
    virtual void DestroyControls();
    virtual void OnStateChanged(int state) = 0;

    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void OnControlRedrawn() override;
    void SetIconLowered(bool on);
    int GetStoredState() const { return m_rowState; }
    DialogControl* LabelControl() const { return m_labelControl; }

protected:
    // Applies a row state's enabled flag and marks; the kinds hand them to their control.
    void ApplyStateFlags(int state, bool disableOnSix);
    // Hands the row's marks, or its enabled flag and marks, to one of its controls (none when
    // it is null).
    void PassMarksTo(Control* control);
    template<typename C>
    void PassStateTo(C* control)
    {
        if (!control)
            return;
        control->SetEnabled(IsEnabled());
        PassMarksTo(control);
    }

    int m_rowState { 0 };
    DialogControl* m_labelControl { nullptr };
    int m_iconId { 0 };
    std::wstring m_label;
    bool m_indented { false };
    std::wstring m_infoText;
    bool m_iconLowered { false };
    bool m_verticalCentering { false };
    bool m_flag3 { false };
    bool m_flag4 { false };
};

class IRadioButtonDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
public:
    virtual void SetItems(ItemList items) = 0;
};

class RadioButtonDialogComponent : public DialogComponent, public IRadioButtonDialogComponent {
public:
    RadioButtonDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                               ItemsChangedCallback* callback);
    ItemList GetValue() override;
    void SetValue(ItemList value) override;
    void SetItems(ItemList items) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void DestroyControls() override;
    void OnStateChanged(int state) override;
    RadioButtonControl* GetControl() const { return m_radio; }

protected:
    void OnEnabledChanged() override;
    void OnClicked();

private:
    ItemsChangedCallback* m_callback { nullptr };
    RadioButtonControl* m_radio { nullptr };
    ItemList m_items;
    Item m_selected;
};

class ICheckBoxDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
public:
    virtual void SetItems(ItemList items) = 0;
};

class CheckBoxDialogComponent : public DialogComponent, public ICheckBoxDialogComponent {
public:
    CheckBoxDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                            ItemsChangedCallback* callback);
    ItemList GetValue() override;
    void SetValue(ItemList value) override;
    void SetItems(ItemList items) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void DestroyControls() override;
    void OnStateChanged(int state) override;
    virtual void OnClicked();
    CheckBoxControl* GetControl() const { return m_check; }

protected:
    void OnEnabledChanged() override;
    void CreateCheck(plat::HWND parentWindow, const RECT& area);
    int CaptionWidth();

    ItemsChangedCallback* m_callback { nullptr };
    CheckBoxControl* m_check { nullptr };
    ItemList m_items;
};

class ICheckBoxWithIllustrationDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
public:
    virtual void SetItems(ItemList items) = 0;
    virtual void SetIllustration(std::vector<std::uint16_t> imageIds) = 0;
};

class CheckBoxWithIllustrationDialogComponent : public CheckBoxDialogComponent,
                                                public ICheckBoxWithIllustrationDialogComponent {
public:
    using CheckBoxDialogComponent::CheckBoxDialogComponent;
    ItemList GetValue() override { return m_items; }
    void SetValue(ItemList value) override;
    void SetItems(ItemList items) override { SetValue(items); }
    void SetIllustration(std::vector<std::uint16_t> imageIds) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void DestroyControls() override;
    void OnClicked() override;
    IllustrationControl* Illustration() const { return m_illustration; }

protected:
    void OnEnabledChanged() override;

private:
    IllustrationControl* m_illustration { nullptr };
    std::vector<std::uint16_t> m_imageIds;
};

class IPushButton : public IStatefulWidget<ItemList> {
public:
    virtual void SetItem(const Item& item) = 0;
    virtual void SetItemText(const std::wstring& text) = 0;
    // The draw state (0 and 4 also disable the control).
    virtual void SetState(int state) = 0;
    // From any thread: flag and control change on the window's thread (at creation when the
    // control does not exist yet).
    virtual void SetEnabledAsync(bool enabled) = 0;
    // The keyboard focus now, or once the control is created.
    virtual void SetFocus() = 0;
};

class IButtonDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
public:
    virtual void SetItems(ItemList items) = 0;
};

class ButtonDialogComponent : public DialogComponent, public IButtonDialogComponent {
public:
    ButtonDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                          ItemsActionCallback* callback);
    ItemList GetValue() override { return { m_item }; }
    void SetValue(ItemList value) override { SetItems(value); }
    void SetItems(ItemList items) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void DestroyControls() override;
    void OnStateChanged(int state) override;
    PushButtonControl* GetControl() const { return m_button; }

protected:
    void OnEnabledChanged() override;
    void OnClicked();

private:
    ItemsActionCallback* m_callback { nullptr };
    PushButtonControl* m_button { nullptr };
    Item m_item { Item::Default() };
};

class IStaticTextDialogComponent : public IStatefulWidget<std::wstring> {
};

class StaticTextDialogComponent : public DialogComponent, public IStaticTextDialogComponent {
public:
    StaticTextDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                              const std::wstring& text, int style);
    std::wstring GetValue() override { return m_textValue; }
    void SetValue(std::wstring text) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int state) override { SetEnabled(state != 1); }
    StaticTextControl* GetTextControl() const { return m_textControl; }

private:
    StaticTextControl* m_textControl { nullptr };
    std::wstring m_textValue;
    int m_style { 0 };
};

class IHeaderDialogComponent : public virtual IDialogComponent {
public:
    virtual void SetItems(ItemList items) = 0;
};

class HeaderDialogComponent : public DialogComponent, public IHeaderDialogComponent {
public:
    using DialogComponent::DialogComponent;
    void SetItems(ItemList items) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void DestroyControls() override { }
    void OnStateChanged(int state) override { ApplyStateFlags(state, false); }
    const Item& GetItem() const { return m_item; }
    bool Flag3() const { return m_flag3; }

private:
    Item m_item { Item::Default() };
};

class IGroupHeaderDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
};

class GroupHeaderDialogComponent : public DialogComponent, public IGroupHeaderDialogComponent {
public:
    using DialogComponent::DialogComponent;
    ItemList GetValue() override { return m_items; }
    void SetValue(ItemList items) override { m_items = std::move(items); }
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetLabelWidth() override { return 0; }
    int GetPreferredValueWidth() override { return 0; }
    int GetPreferredHeight() override;
    void OnStateChanged(int) override { }

private:
    ItemList m_items;
};

class AlertDialogComponent : public DialogComponent {
public:
    using DialogComponent::DialogComponent;
    void SetItems(ItemList items) { m_items = std::move(items); }
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void DestroyControls() override { }
    void OnStateChanged(int) override { }

private:
    ItemList m_items;
};

class IAlertAreaDialogComponent : public virtual IDialogComponent, public IStatefulWidget<Item> { };

// An alert band: icon from the item's first value, text from its formatted text. It has no label
// control: the row's label operations only store their values.
class AlertAreaDialogComponent : public DialogComponent, public IAlertAreaDialogComponent {
public:
    AlertAreaDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                             const Item& item);
    Item GetValue() override { return m_item; }
    void SetValue(Item item) override;
    // Builds the alert control once; a second call adds nothing.
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    int GetPreferredValueWidth() override { return 120; } // pixels at every resolution
    int GetPreferredHeight() override;
    // State 1 (and 6) disables the area, any other enables it; the alert control keeps its look.
    void OnStateChanged(int state) override { SetEnabled(state != 1); }
    void DestroyControls() override { }
    AlertAreaDialogControl* GetControl() const { return m_alert; }

private:
    void ShowItem();
    AlertAreaDialogControl* m_alert { nullptr };
    Item m_item;
};

// A push button in a pane (button bars): every click goes to the callback, which is not owned.
class PushButtonComponent : public Component, public IPushButton {
public:
    PushButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
        const Item& item, ItemsActionCallback* callback);
    ItemList GetValue() override { return { m_item }; }
    void SetValue(ItemList items) override;
    void SetItem(const Item& item) override;
    void SetItemText(const std::wstring& text) override;
    void SetState(int state) override;
    void SetEnabledAsync(bool enabled) override;
    void SetFocus() override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    // The layout rectangle with the control's own width, so the pane's layout sees the button's.
    const RECT* GetRect() override;
    int GetPreferredWidth(plat::Gdiplus::Graphics* graphics) override;
    virtual int GetWidth();
    virtual int GetHeight();
    // Paints now, or (from another thread) through the control's queue.
    void Redraw();
    void PostRedraw();
    PushButtonControl* GetControl() const { return m_button; }
    // The skin variant the control was (or will be) created with: the settings window's kind.
    int GetButtonType() const { return m_buttonType; }

protected:
    void OnEnabledChanged() override;
    // Reports the click with the parent's area 105 pixels lower, the measured rectangle, the
    // control on the screen and the dialog; the answer is not used.
    void OnClicked();

    PushButtonControl* m_button { nullptr };
    Item m_item;
    ItemsActionCallback* m_callback;
    RECT m_measured { 0, 0, 0, 0 };
    bool m_focusOnCreate { false };
    int m_buttonType { 0 };
};

} // namespace qelan
