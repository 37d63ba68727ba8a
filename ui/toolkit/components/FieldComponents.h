#pragma once
// Rows and tiles that take typed or stepped values: spinners, the separator row, the slider
// row, the spinner tile, and the edit boxes. Each asks its change callback with the old and
// the new value; where a refusal is possible the shown value goes back to the stored one.
#include "toolkit/components/DialogComponent.h"

#include <memory>
#include <string>

namespace qelan {

class IntEditControl;
class SpinnerTileEditControl;
class StringEditControl;
class SpinButtonControl;
class SpinnerTileBackgroundControl;
class SliderControl;
class SeparatorControl;
class BitmapButtonControl;
class Tooltip;

using TextChangedCallback = ICallback<std::wstring, ChangeEvent<std::wstring>>;

// The spinners' rule for a number read from the field: whether it fires, is reverted or waits.
enum class SpinVerdict { Ignore, Fire, Revert };
SpinVerdict JudgeSpinValue(int value, int stored, bool empty, bool leaving, int minimum, int maximum);

// What the spinner row and the spinner tile share: the stored value, its range and the change
// callback, shown on the arrows; a number read from the field is judged and, when it fires,
// asked of the callback as coming from `source`.
class SpinValue {
public:
    SpinValue(int minimum, int maximum, int value, IntChangedCallback* callback);
    int Stored() const { return m_value; }
    static int Shown(SpinButtonControl* spin);
    // A value outside the range, or a range that is not minimum < maximum, changes nothing.
    void Set(int value, SpinButtonControl* spin);
    void SetRange(int minimum, int maximum, SpinButtonControl* spin);
    // Gives the arrows the range, the stored value and base 10.
    void Show(SpinButtonControl* spin) const;
    void Take(int value, IStatefulWidget<int>* source, const IntEditControl& edit, SpinButtonControl* spin);

private:
    int m_value;
    int m_minimum;
    int m_maximum;
    IntChangedCallback* m_callback;
};

class ISpinnerDialogComponent : public virtual IDialogComponent, public IStatefulWidget<int> {
public:
    virtual void SetRange(int minimum, int maximum) = 0;
};

class SpinnerDialogComponent : public DialogComponent, public ISpinnerDialogComponent {
public:
    SpinnerDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                           int minimum, int maximum, int value, IntChangedCallback* callback);
    int GetValue() override;
    void SetValue(int value) override;
    void SetRange(int minimum, int maximum) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    void DestroyControls() override;
    void OnStateChanged(int state) override;
    IntEditControl* Edit() const { return m_edit; }
    SpinButtonControl* Spin() const { return m_spin; }
    int StoredValue() const { return m_spinValue.Stored(); }

protected:
    void OnEnabledChanged() override;

private:
    IntEditControl* m_edit { nullptr };
    SpinButtonControl* m_spin { nullptr };
    SpinValue m_spinValue;
};

class SeparatorDialogComponent : public DialogComponent {
public:
    using DialogComponent::DialogComponent;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override { return 0; }
    void DestroyControls() override;
    void OnStateChanged(int state) override;
    SeparatorControl* Separator() const { return m_separator; }

protected:
    void OnEnabledChanged() override;

private:
    SeparatorControl* m_separator { nullptr };
};

class ISliderDialogComponent : public virtual IDialogComponent, public IStatefulWidget<int> {
public:
    virtual void SetFirstText(const std::wstring& text) = 0;
    virtual void SetSecondText(const std::wstring& text) = 0;
    virtual void SetParameters(int minimum, int maximum, int step, int value) = 0;
};

class SliderDialogComponent : public DialogComponent, public ISliderDialogComponent {
public:
    SliderDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                          IntChangedCallback* callback);
    int GetValue() override { return m_value; }
    void SetValue(int value) override;
    void SetFirstText(const std::wstring& text) override;
    void SetSecondText(const std::wstring& text) override;
    void SetParameters(int minimum, int maximum, int step, int value) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    void DestroyControls() override;
    void OnStateChanged(int state) override;
    SliderControl* Slider() const { return m_slider; }

protected:
    void OnEnabledChanged() override;

private:
    void OnValueChanged(int value);

    IntChangedCallback* m_callback { nullptr };
    SliderControl* m_slider { nullptr };
    int m_minimum { 0 };
    int m_maximum { 10 };
    int m_value { 0 };
    int m_step { 1 };
    std::wstring m_first, m_second;
};

class ISpinnerTile : public IStatefulWidget<int> {
public:
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual ~ISpinnerTile() = default;
};

class SpinnerTileComponent : public ISpinnerTile, public Component {
public:
    SpinnerTileComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                         std::wstring caption, int minimum, int maximum, int value, IntChangedCallback* callback);
    int GetValue() override;
    void SetValue(int value) override;
    void SetRange(int minimum, int maximum) override;
    void SetRect(const RECT& rect) override;
    void SetMouseState(int state) override;
    void SetDirty(bool dirty) override;
    void ApplyVisibility() override;
    void OnVisibilityChanged() override;
    void OnControlRedrawn() override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    bool TakeFocus(INavigate* from, int direction) override;
    SpinnerTileBackgroundControl* Background() const { return m_background; }
    SpinnerTileEditControl* Edit() const { return m_edit; }
    SpinButtonControl* Spin() const { return m_spin; }
    int StoredValue() const { return m_spinValue.Stored(); }

private:
    void OnValue(int value);
    void DestroyControls();

    SpinnerTileBackgroundControl* m_background { nullptr };
    SpinnerTileEditControl* m_edit { nullptr };
    SpinButtonControl* m_spin { nullptr };
    std::wstring m_caption;
    SpinValue m_spinValue;
    bool m_drawing { false };
};

class IEditBoxDialogComponent : public virtual IDialogComponent, public IStatefulWidget<std::wstring> {
public:
    virtual void SetHint(const std::wstring& text) = 0;
    virtual void SetTextLimit(int limit) = 0;
    virtual void ShowTooltip() = 0;
    virtual void HideTooltip() = 0;
    virtual ~IEditBoxDialogComponent() = default;
};

// Answer of a change callback that refuses a typed text.
inline constexpr int kRefuseText = 2;

class EditBoxDialogComponent : public DialogComponent, public IEditBoxDialogComponent {
public:
    EditBoxDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                           const std::wstring& label, const std::wstring& text, TextChangedCallback* callback,
                           bool multiLine, bool password);
    ~EditBoxDialogComponent() override;
    std::wstring GetValue() override;
    void SetValue(std::wstring text) override;
    void SetHint(const std::wstring& text) override;
    void SetTextLimit(int limit) override;
    void ShowTooltip() override;
    void HideTooltip() override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int state) override;
    StringEditControl* Edit() const { return m_edit; }
    BitmapButtonControl* ShowHideButton() const { return m_showHide; }
    Tooltip* ShownTooltip() const { return m_tooltip.get(); }
    bool PlainTextShown() const { return m_plain; }
    void TogglePasswordVisible();

protected:
    void OnEnabledChanged() override;

private:
    bool OnTextCommitted(const std::wstring& text, int reason);

    StringEditControl* m_edit { nullptr };
    std::wstring m_value;
    std::wstring m_hint;
    int m_limit { 0 };
    TextChangedCallback* m_callback { nullptr };
    bool m_multiLine { false };
    bool m_password { false };
    Item m_showHideItem { 0, 212, L"" };
    wchar_t m_passwordChar { 0 };
    bool m_plain { false };
    BitmapButtonControl* m_showHide { nullptr };
    std::unique_ptr<Tooltip> m_tooltip;
};

class IEditBoxComponent : public IStatefulWidget<std::wstring> {
public:
    virtual void SetHint(const std::wstring& text) = 0;
    virtual ~IEditBoxComponent() = default;
};

class EditBoxComponent : public Component, public IEditBoxComponent {
public:
    EditBoxComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                     const std::wstring& text, TextChangedCallback* callback);
    std::wstring GetValue() override;
    void SetValue(std::wstring text) override;
    void SetHint(const std::wstring& text) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    StringEditControl* Edit() const { return m_edit; }

protected:
    void OnEnabledChanged() override;

private:
    StringEditControl* m_edit { nullptr };
    TextChangedCallback* m_callback { nullptr };
    std::wstring m_value;
    std::wstring m_hint;
};

} // namespace qelan
