#include "toolkit/components/FieldComponents.h"

#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/controls/PassiveControls.h"
#include "toolkit/controls/RangeControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/Tooltip.h"

#include "plat/Controls.h"

#include <algorithm>
#include <new>

namespace qelan {

namespace {

plat::mfc::CWnd* WindowOf(plat::HWND h) { return plat::mfc::CWnd::FromHandle(h); }

constexpr plat::DWORD kSpinStyles = plat::WS_CHILD | plat::UDS_SETBUDDYINT | plat::UDS_ARROWKEYS | plat::UDS_NOTHOUSANDS;

// Asks `callback` about the field's text; a refusal puts the stored text back in the field. Without
// a callback the text is taken.
bool CommitText(IStatefulWidget<std::wstring>* source, StringEditControl& edit, std::wstring& stored,
                TextChangedCallback* callback, int reason)
{
    std::wstring now = edit.GetText();
    ChangeEvent<std::wstring> event { stored, now, reason };
    if (callback && callback->Execute(source, &event) == kRefuseText) {
        edit.SetText(stored);
        return false;
    }
    stored = now;
    return true;
}

} // namespace

SpinVerdict JudgeSpinValue(int value, int stored, bool empty, bool leaving, int minimum, int maximum)
{
    if (value == stored)
        return SpinVerdict::Ignore;
    bool inRange = minimum <= value && value <= maximum;
    if (leaving)
        return !empty && inRange ? SpinVerdict::Fire : SpinVerdict::Revert;
    if (empty)
        return SpinVerdict::Ignore;
    // More digits cannot bring back a number past the end its sign moves away from.
    bool plausible = !(minimum >= 0 && value > maximum) && (maximum > 0 || value >= minimum);
    if (!plausible)
        return SpinVerdict::Revert;
    return inRange ? SpinVerdict::Fire : SpinVerdict::Ignore;
}

SpinValue::SpinValue(int minimum, int maximum, int value, IntChangedCallback* callback)
    : m_value(value)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_callback(callback)
{
}

int SpinValue::Shown(SpinButtonControl* spin)
{
    return spin ? static_cast<int>(spin->SendMessage(plat::UDM_GETPOS)) : 0;
}

void SpinValue::Set(int value, SpinButtonControl* spin)
{
    if (value < m_minimum || value > m_maximum)
        return;
    m_value = value;
    if (spin)
        spin->SendMessage(plat::UDM_SETPOS, 0, static_cast<short>(value & 0xFFFF));
}

void SpinValue::SetRange(int minimum, int maximum, SpinButtonControl* spin)
{
    if (!(minimum < maximum))
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    if (spin)
        spin->SendMessage(plat::UDM_SETRANGE32, static_cast<plat::WPARAM>(minimum), maximum);
}

void SpinValue::Show(SpinButtonControl* spin) const
{
    spin->SendMessage(plat::UDM_SETRANGE32, static_cast<plat::WPARAM>(m_minimum), m_maximum);
    spin->SendMessage(plat::UDM_SETPOS, 0, static_cast<short>(m_value & 0xFFFF));
    spin->SendMessage(plat::UDM_SETBASE, 10);
}

void SpinValue::Take(int value, IStatefulWidget<int>* source, const IntEditControl& edit, SpinButtonControl* spin)
{
    auto revert = [&] {
        if (spin)
            spin->SendMessage(plat::UDM_SETPOS, 0, static_cast<short>(m_value & 0xFFFF));
    };
    switch (JudgeSpinValue(value, m_value, edit.IsTextEmpty(), edit.IsCommittingOnFocusLoss(), m_minimum, m_maximum)) {
    case SpinVerdict::Ignore:
        return;
    case SpinVerdict::Revert:
        return revert();
    case SpinVerdict::Fire: {
        ChangeEvent<int> event { m_value, value };
        if (m_callback && m_callback->Execute(source, &event) != 0)
            return revert();
        m_value = value;
        return;
    }
    }
}

// ---------------------------------------------------------------- spinner row

SpinnerDialogComponent::SpinnerDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                               Component* parent, int minimum, int maximum, int value,
                                               IntChangedCallback* callback)
    : DialogComponent(buffer, navigation, id, parent)
    , m_spinValue(minimum, maximum, value, callback)
{
}

int SpinnerDialogComponent::GetValue() { return SpinValue::Shown(m_spin); }

void SpinnerDialogComponent::SetValue(int value) { m_spinValue.Set(value, m_spin); }

void SpinnerDialogComponent::SetRange(int minimum, int maximum) { m_spinValue.SetRange(minimum, maximum, m_spin); }

void SpinnerDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_edit) {
        DestroyControls();
        return;
    }
    auto handler = [this](int v) {
        if (m_edit)
            m_spinValue.Take(v, static_cast<ISpinnerDialogComponent*>(this), *m_edit, m_spin);
    };
    m_edit = new (std::nothrow) IntEditControl(m_buffer, this, handler, 22);
    if (!m_edit)
        return DestroyControls();
    auto id = static_cast<plat::UINT>(GetControlId());
    if (!m_edit->Create(RECT { area.left, area.top, area.left + 60, area.top + 20 }, WindowOf(parentWindow), id))
        return DestroyControls();
    m_edit->SetCommitWhenEmpty(false);
    m_spin = new (std::nothrow) SpinButtonControl(m_buffer, this, handler);
    if (!m_spin
        || !m_spin->Create(kSpinStyles | plat::WS_VISIBLE, RECT { area.left + 60, area.top, area.left + 80, area.top + 20 },
                           WindowOf(parentWindow), id + 3))
        return DestroyControls();
    m_spin->SetBuddy(m_edit);
    RECT placed = m_spin->ToParentCoordinates(RECT { area.left + 60, area.top, area.left + 80, area.top + 20 });
    m_spin->MoveWindow(placed.left, placed.top, 20, 20, true);
    m_spinValue.Show(m_spin);
    PassStateTo(m_edit);
    PassStateTo(m_spin);
}

void SpinnerDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (!m_edit)
        return;
    int x = rect.left + GetValueColumnLeft();
    int y = rect.top + (GetPreferredHeight() - 20) / 2;
    m_edit->SetRect(RECT { x, y, x + 60, y + 20 });
    if (m_spin)
        m_spin->SetRect(RECT { x + 60, y, x + 80, y + 20 });
}

int SpinnerDialogComponent::GetPreferredValueWidth() { return ScaleX(14) + 80; }

void SpinnerDialogComponent::DestroyControls()
{
    delete m_spin;
    delete m_edit;
    m_spin = nullptr;
    m_edit = nullptr;
}

void SpinnerDialogComponent::OnEnabledChanged()
{
    if (m_edit)
        m_edit->SetEnabled(m_enabled);
    if (m_spin)
        m_spin->SetEnabled(m_enabled);
}

void SpinnerDialogComponent::OnStateChanged(int state)
{
    ApplyStateFlags(state, false);
    PassStateTo(m_edit);
    PassStateTo(m_spin);
}

// ---------------------------------------------------------------- separator row

void SeparatorDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_separator)
        return;
    m_separator = new (std::nothrow) SeparatorControl(m_buffer, this);
    if (!m_separator)
        return;
    m_separator->Create(area);
    PassMarksTo(m_separator);
}

void SeparatorDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_separator)
        m_separator->SetRect(rect);
}

void SeparatorDialogComponent::DestroyControls()
{
    delete m_separator;
    m_separator = nullptr;
}

void SeparatorDialogComponent::OnEnabledChanged()
{
    if (m_separator)
        m_separator->SetEnabled(m_enabled);
}

void SeparatorDialogComponent::OnStateChanged(int state)
{
    ApplyStateFlags(state, false);
    PassStateTo(m_separator);
}

// ---------------------------------------------------------------- slider row

SliderDialogComponent::SliderDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                             Component* parent, IntChangedCallback* callback)
    : DialogComponent(buffer, navigation, id, parent)
    , m_callback(callback)
{
}

void SliderDialogComponent::SetValue(int value)
{
    m_value = value;
    if (m_slider)
        m_slider->SendMessage(plat::TBM_SETPOS, 1, value);
}

void SliderDialogComponent::SetFirstText(const std::wstring& text)
{
    m_first = text;
    if (m_slider)
        m_slider->SetFirstLabel(text);
}

void SliderDialogComponent::SetSecondText(const std::wstring& text)
{
    m_second = text;
    if (m_slider)
        m_slider->SetSecondLabel(text);
}

void SliderDialogComponent::SetParameters(int minimum, int maximum, int step, int value)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    m_value = value;
    if (m_slider)
        m_slider->SetRange(minimum, maximum, step, value);
}

void SliderDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_slider)
        return;
    m_slider = new (std::nothrow) SliderControl(m_buffer, this, [this](int v) { OnValueChanged(v); });
    if (!m_slider)
        return;
    m_slider->Create(L"", L"", plat::POINT { area.left, area.top }, WindowOf(parentWindow),
                     static_cast<plat::UINT>(GetControlId()));
    m_slider->SetRange(m_minimum, m_maximum, m_step, m_value);
    m_slider->SetFirstLabel(m_first);
    m_slider->SetSecondLabel(m_second);
    PassMarksTo(m_slider);
}

void SliderDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_slider)
        m_slider->SetRect(RECT { rect.left + GetValueColumnLeft(), rect.top + 4, rect.right - ScaleX(8), rect.bottom - 4 });
}

int SliderDialogComponent::GetPreferredValueWidth() { return ScaleX(160); }

void SliderDialogComponent::DestroyControls()
{
    delete m_slider;
    m_slider = nullptr;
}

void SliderDialogComponent::OnEnabledChanged()
{
    if (m_slider)
        m_slider->SetEnabled(m_enabled);
}

void SliderDialogComponent::OnStateChanged(int state)
{
    ApplyStateFlags(state, false);
    PassStateTo(m_slider);
}

void SliderDialogComponent::OnValueChanged(int value)
{
    if (value == m_value)
        return;
    ChangeEvent<int> event { m_value, value };
    if (m_callback)
        m_callback->Execute(static_cast<ISliderDialogComponent*>(this), &event);
    m_value = value; // the track bar is where the user put it, whatever the answer
}

// ---------------------------------------------------------------- spinner tile

SpinnerTileComponent::SpinnerTileComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                           Component* parent, std::wstring caption, int minimum, int maximum,
                                           int value, IntChangedCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_caption(std::move(caption))
    , m_spinValue(minimum, maximum, value, callback)
{
    m_controlId = id * 256 + 1;
}

int SpinnerTileComponent::GetValue() { return SpinValue::Shown(m_spin); }

void SpinnerTileComponent::SetValue(int value) { m_spinValue.Set(value, m_spin); }

void SpinnerTileComponent::SetRange(int minimum, int maximum) { m_spinValue.SetRange(minimum, maximum, m_spin); }

void SpinnerTileComponent::DestroyControls()
{
    delete m_background;
    delete m_edit;
    delete m_spin;
    m_background = nullptr;
    m_edit = nullptr;
    m_spin = nullptr;
}

void SpinnerTileComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    auto* parent = WindowOf(parentWindow);
    RECT edit { area.left, area.top, area.left + ScaleX(90), area.top + ScaleY(40) };
    RECT arrows { edit.right, edit.top, edit.right + ScaleX(17), edit.top + ScaleY(40) };
    auto base = static_cast<plat::UINT>(m_id * 256);
    m_background = new (std::nothrow) SpinnerTileBackgroundControl(m_buffer, this, { Item(0, 0, m_caption) });
    if (!m_background || !m_background->Create(area, parent, base + 1))
        return DestroyControls();
    m_edit = new (std::nothrow) SpinnerTileEditControl(m_buffer, this, [this](int v) { OnValue(v); }, 20);
    if (!m_edit)
        return DestroyControls();
    bool created = m_edit->Create(edit, parent, base + 2);
    m_edit->SetColorKind(9);
    m_edit->SetFrameSides(0);
    m_edit->SetHighlighted(false);
    if (!created)
        return DestroyControls();
    m_edit->SetCommitWhenEmpty(false);
    m_spin = new (std::nothrow) SpinButtonControl(m_buffer, this, [this](int v) { OnValue(v); });
    if (!m_spin || !m_spin->Create(kSpinStyles, arrows, parent, base + 3))
        return DestroyControls();
    m_spin->SetBuddy(m_edit);
    m_spin->SetVisible(false);
    m_spin->SetRect(arrows);
    m_spinValue.Show(m_spin);
    m_background->SetSpinButton(m_spin);
}

void SpinnerTileComponent::SetRect(const RECT& rect)
{
    m_rect = rect;
    int offset = 0;
    if (m_background) {
        m_background->SetRect(rect);
        offset = m_background->GetTitleStripHeight();
    }
    // The field and its arrows keep below the title strip and inside the tile when the tile is
    // lower than the strip and ScaleY(40).
    const int height = std::max(0, std::min<int>(ScaleY(40), rect.bottom - rect.top - offset));
    int left = (rect.left + rect.right - ScaleX(90)) / 2;
    int top = (rect.top + rect.bottom + offset - height) / 2;
    RECT edit { left, top, left + ScaleX(90), top + height };
    if (m_edit)
        m_edit->SetRect(edit);
    if (m_spin)
        m_spin->SetRect(RECT { edit.right, edit.top, edit.right + ScaleX(17), edit.bottom });
}

void SpinnerTileComponent::SetMouseState(int state)
{
    if (m_background && m_background->m_hWnd) {
        state = CursorInside(m_background->m_hWnd) ? 0 : 2;
        Component::SetMouseState(state);
    } else {
        m_mouseState = state;
    }
    if (m_spin) {
        bool over = state != 2;
        m_spin->SetVisible(over);
        if (m_edit)
            m_edit->SetHighlighted(over);
    }
}

void SpinnerTileComponent::SetDirty(bool dirty)
{
    Component::SetDirty(dirty);
    for (Control* c : { static_cast<Control*>(m_background), static_cast<Control*>(m_edit), static_cast<Control*>(m_spin) })
        if (c)
            c->SetDirty(dirty);
}

void SpinnerTileComponent::ApplyVisibility()
{
    bool arrows = m_spin && m_spin->IsVisible();
    Component::ApplyVisibility();
    if (m_spin)
        m_spin->SetVisible(arrows);
    if (m_edit)
        m_edit->SetHighlighted(arrows);
}

void SpinnerTileComponent::OnVisibilityChanged()
{
    // Shown again (a pane expanded), the tile keeps its arrows to the pointer: hidden unless it
    // is over the tile.
    Component::OnVisibilityChanged();
    const bool over = m_background && m_background->m_hWnd ? CursorInside(m_background->m_hWnd) : m_mouseState != 2;
    const bool arrows = m_visible && over;
    if (m_spin)
        m_spin->SetVisible(arrows);
    if (m_edit)
        m_edit->SetHighlighted(arrows);
}

void SpinnerTileComponent::OnControlRedrawn()
{
    if (m_drawing)
        return; // each control's own redraw comes back here
    m_drawing = true;
    for (Control* c : { static_cast<Control*>(m_background), static_cast<Control*>(m_edit), static_cast<Control*>(m_spin) })
        if (c)
            c->Draw();
    m_drawing = false;
}

bool SpinnerTileComponent::TakeFocus(INavigate* from, int direction)
{
    bool result = false;
    if (!from && m_edit)
        result = m_edit->TakeFocus(nullptr, direction);
    if (direction == kLeft && m_edit)
        result = m_edit->TakeFocus(from, kLeft);
    return result;
}

void SpinnerTileComponent::OnValue(int value)
{
    if (m_edit)
        m_spinValue.Take(value, static_cast<ISpinnerTile*>(this), *m_edit, m_spin);
}

// ---------------------------------------------------------------- edit box row

EditBoxDialogComponent::EditBoxDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                               Component* parent, const std::wstring& label, const std::wstring& text,
                                               TextChangedCallback* callback, bool multiLine, bool password)
    : DialogComponent(buffer, navigation, id, parent)
    , m_value(text)
    , m_callback(callback)
    , m_multiLine(multiLine)
    , m_password(password)
{
    SetLabel(label, false);
}

std::wstring EditBoxDialogComponent::GetValue() { return m_edit ? m_edit->GetText() : m_value; }

void EditBoxDialogComponent::SetValue(std::wstring text)
{
    m_value = std::move(text);
    if (m_edit)
        m_edit->SetText(m_value);
}

void EditBoxDialogComponent::SetHint(const std::wstring& text)
{
    m_hint = text;
    if (m_edit)
        m_edit->SetLabelText(text);
}

void EditBoxDialogComponent::SetTextLimit(int limit)
{
    m_limit = limit;
    if (m_edit) // 0 lifts the control's own limit
        m_edit->SetLimitText(static_cast<plat::UINT>(limit));
}

EditBoxDialogComponent::~EditBoxDialogComponent() = default;

void EditBoxDialogComponent::ShowTooltip()
{
    if (!m_edit || !m_edit->m_hWnd)
        return;
    RECT r {};
    plat::GetWindowRect(m_edit->m_hWnd, &r);
    m_tooltip = std::make_unique<Tooltip>(m_name, plat::POINT { r.left, r.bottom }, m_edit);
    m_tooltip->Create();
    m_edit->SetStateFlag3(true);
}

void EditBoxDialogComponent::HideTooltip()
{
    m_tooltip.reset();
    if (m_edit)
        m_edit->SetStateFlag3(false);
}

void EditBoxDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    SetInfoText(m_infoText);
    auto* parent = WindowOf(parentWindow);
    if (!m_edit) {
        m_edit = new (std::nothrow) StringEditControl(
            m_buffer, this, [this](const std::wstring& text, int reason) { return OnTextCommitted(text, reason); },
            m_multiLine, m_password);
        if (m_edit) {
            m_edit->Create(area, parent, static_cast<plat::UINT>(GetControlId()));
            PassStateTo(m_edit);
            m_edit->SetText(m_value);
            m_edit->SetLabelText(m_hint);
            m_edit->SetLimitText(static_cast<plat::UINT>(m_limit));
        }
    }
    if (m_password && !m_showHide && m_edit) {
        m_showHide = new (std::nothrow) BitmapButtonControl(m_buffer, this, m_showHideItem, [this] { TogglePasswordVisible(); });
        if (m_showHide) {
            m_passwordChar = static_cast<wchar_t>(m_edit->SendMessage(plat::EM_GETPASSWORDCHAR));
            m_showHide->Create(area.top, area.left, parent, static_cast<plat::UINT>(m_id * 256 + 4), 0);
        }
    }
}

void EditBoxDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (!m_edit)
        return;
    RECT e { rect.left + GetValueColumnLeft(), rect.top + 4, rect.right - ScaleX(8), rect.bottom - 4 };
    if (m_showHide)
        e.right -= e.bottom - e.top;
    m_edit->SetRect(e);
    if (m_showHide)
        m_showHide->SetRect(RECT { e.right, e.top, e.right + (e.bottom - e.top), e.bottom });
}

int EditBoxDialogComponent::GetPreferredValueWidth() { return m_edit ? ScaleX(80) : ScaleX(160); }

int EditBoxDialogComponent::GetPreferredHeight()
{
    if (m_multiLine)
        return 107;
    return DialogComponent::GetPreferredHeight();
}

void EditBoxDialogComponent::OnStateChanged(int state)
{
    SetEnabled(true);
    if (state == 1)
        SetEnabled(false);
    m_flag3 = state == 3;
    if (state == 4)
        m_flag4 = true; // no other state clears it
    if (m_edit) {
        m_edit->SetEnabled(IsEnabled());
        m_edit->SetStateFlag3(m_flag3);
    }
}

void EditBoxDialogComponent::OnEnabledChanged()
{
    if (m_edit)
        m_edit->SetEnabled(IsEnabled());
}

bool EditBoxDialogComponent::OnTextCommitted(const std::wstring&, int reason)
{
    return CommitText(static_cast<IEditBoxDialogComponent*>(this), *m_edit, m_value, m_callback, reason);
}

void EditBoxDialogComponent::TogglePasswordVisible()
{
    m_plain = !m_plain;
    m_showHideItem = m_plain ? Item(1, 206, L"") : Item(0, 212, L"");
    if (m_edit) {
        m_edit->SendMessage(plat::EM_SETPASSWORDCHAR, m_plain ? 0 : m_passwordChar);
        m_edit->SetText(m_edit->GetText());
        plat::InvalidateRect(m_edit->m_hWnd, nullptr, 1);
    }
    if (m_showHide)
        m_showHide->SetItem(m_showHideItem);
}

// ---------------------------------------------------------------- plain edit box

EditBoxComponent::EditBoxComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                   const std::wstring& text, TextChangedCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_callback(callback)
    , m_value(text)
{
    m_controlId = id;
}

std::wstring EditBoxComponent::GetValue() { return m_edit ? m_edit->GetText() : m_value; }

void EditBoxComponent::SetValue(std::wstring text)
{
    m_value = std::move(text);
    if (m_edit)
        m_edit->SetText(m_value);
}

void EditBoxComponent::SetHint(const std::wstring& text)
{
    m_hint = text;
    if (m_edit)
        m_edit->SetLabelText(text);
}

void EditBoxComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_edit)
        return;
    m_edit = new (std::nothrow) StringEditControl(
        m_buffer, this,
        [this](const std::wstring&, int reason) {
            return CommitText(static_cast<IEditBoxComponent*>(this), *m_edit, m_value, m_callback, reason);
        },
        false, false);
    if (!m_edit)
        return;
    m_edit->Create(area, WindowOf(parentWindow), static_cast<plat::UINT>(GetControlId()));
    m_edit->SetText(m_value);
    m_edit->SetLabelText(m_hint);
}

void EditBoxComponent::SetRect(const RECT& rect)
{
    m_rect = rect;
    if (!m_edit)
        return;
    int top = (rect.top + rect.bottom - ScaleY(20)) / 2;
    m_edit->SetRect(RECT { rect.left, top, rect.right, top + ScaleY(20) });
}

void EditBoxComponent::OnEnabledChanged()
{
    if (m_edit)
        m_edit->SetEnabled(IsEnabled());
}

} // namespace qelan
