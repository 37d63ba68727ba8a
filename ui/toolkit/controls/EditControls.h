#pragma once
// Text fields: a native edit that keeps text, caret and selection, framed and labelled by the
// toolkit and copied into the back buffer; commits reach the owner through a callback.
#include "toolkit/controls/Control.h"

#include "plat/mfc/AfxControls.h"

#include <functional>
#include <memory>
#include <string>

namespace qelan {

namespace Gp = plat::Gdiplus;

// The reason an edit control passes to its commit function.
namespace ExecutionReason {
enum ExecutionReasonEnum {
    TextChanged = 1, // typed, or Up/Down released
    FocusLost = 2,
    Enter = 3,
    Escape = 5,
};
} // namespace ExecutionReason

inline constexpr int kCommitChanged = ExecutionReason::TextChanged;
inline constexpr int kCommitFocusLost = ExecutionReason::FocusLost;
inline constexpr int kCommitEnter = ExecutionReason::Enter;
inline constexpr int kCommitEscape = ExecutionReason::Escape;

// Edit kinds.
inline constexpr int kEditSingleLine = 0;
inline constexpr int kEditMultiLine = 1;
inline constexpr int kEditNumeric = 2;
inline constexpr int kEditPassword = 5;

// Characters an edit takes unless its owner sets another limit.
inline constexpr int kDefaultEditLimit = 256;

class BaseEditControl : public plat::mfc::CEdit, public Control {
public:
    BaseEditControl(IDoubleBuffer* host, Component* owner, int kind, unsigned colorElement);
    ~BaseEditControl() override;

    virtual bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    virtual void SetEnabled(bool enabled);
    // The window rectangle on the screen, one pixel larger on every side.
    virtual RECT GetFrameRect();
    virtual bool Commit(int reason) = 0;
    // Drawn last; no edit draws anything there.
    virtual void DrawOverlay(Gp::Graphics*) { }

    bool IsTextEmpty() const;
    bool IsMouseOver() const { return m_mouseState == 0; }
    bool IsMultiLine() const { return m_kind == kEditMultiLine; }
    void SetCommitWhenEmpty(bool on) { m_commitWhenEmpty = on; }
    // Whether an empty text is reported while the user types.
    void SetReportEmpty(bool report) { SetCommitWhenEmpty(report); }
    bool IsCommittingOnFocusLoss() const { return m_focusLoss; }
    // True while the commit of a lost focus runs.
    bool HasLostFocus() const { return IsCommittingOnFocusLoss(); }
    void SetSpinning(bool spinning) { m_notify = !spinning; }
    int GetDrawState() const { return m_drawState; }
    int GetKind() const { return m_kind; }
    plat::COLORREF CurrentTextColor() const { return m_currentText; }

    bool PreTranslateMessage(plat::MSG* message) override;
    void ApplyVisibility() override;
    bool TakeFocus(INavigate* from, int direction) override;
    bool IsFocusable() override { return true; }
    plat::HWND ControlWindow() const override { return m_hWnd; }

protected:
    virtual bool SelectsAllOnFocus() { return true; }
    bool Exists() const { return m_hWnd && plat::IsWindow(m_hWnd); }
    void TextUpdated();
    void SetTextColorState(bool enabled);
    // The native field's colours: the current text colour over the background brush.
    plat::HBRUSH OnFieldColours(plat::HDC dc);
    plat::LRESULT OnPaintMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnKeyDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnGetDlgCodeMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnHoverMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnLeaveMsg(plat::WPARAM, plat::LPARAM);
    void OnUpdate() { TextUpdated(); }
    void OnSetFocusNotify();
    void OnKillFocusNotify();

    int m_drawState { 1 };
    bool m_notify { true };
    std::unique_ptr<Gp::Font> m_editFont;
    plat::COLORREF m_enabledText { 0 }, m_disabledText { 0 }, m_currentText { 0 };
    plat::HBRUSH m_backgroundBrush { nullptr }; // made from the background colour by the framed edit
    plat::HFONT m_nativeFont { nullptr };
    bool m_suppress { false };
    int m_kind { kEditSingleLine };
    unsigned m_element { 22 };
    bool m_focusLoss { false };
    bool m_commitWhenEmpty { true };
    DECLARE_MESSAGE_MAP()

public:
    bool SuppressFlag() const { return m_suppress; }
};

class EditControl : public BaseEditControl {
public:
    EditControl(IDoubleBuffer* host, Component* owner, int kind, bool labelShown, unsigned colorElement);
    bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void SetLabelText(const std::wstring& text);
    const std::wstring& GetLabelText() const { return m_label; }
    std::wstring GetText() const;
    virtual void SetText(const std::wstring& text);
    void SetFrameStyle(int style);
    // Colour kind 9: the combo box's background and frame (elements 0x8000003D and 121).
    void SetColorKind(int kind) { SetFrameStyle(kind); }
    int FrameStyle() const { return m_frameStyle; }
    void SetFrameSides(int mask) { m_frameSides = mask; }
    // Frame lines: 1 top, 2 bottom, 4 left, 8 right.
    void SetBorders(int mask) { SetFrameSides(mask); }
    // Read-only (draw state 4) or editable (draw state 1); the window stays enabled.
    void SetEditable(bool editable) { SetEnabled(editable); }
    // The widget state 3 and 4 looks by their other names.
    void SetFirstStateFlag(bool on) { SetStateFlag3(on); }
    void SetSecondStateFlag(bool on) { SetStateFlag4(on); }
    bool StateFlag3() const { return m_stateFlag3; }
    bool StateFlag4() const { return m_stateFlag4; }

    void Draw() override;
    void SetRect(const RECT& rect) override;
    void LoadSkin() override;

protected:
    virtual bool CentresUp() const { return false; }
    int LabelWidth();

    std::wstring m_label;
    bool m_labelShown { false };
    std::unique_ptr<Gp::Font> m_labelFont;
    Gp::ARGB m_labelColor { 0xFF000000 }, m_background { 0xFFFFFFFF }, m_frame { 0xFF000000 };
    int m_frameStyle { 0 };
    int m_frameSides { 15 };
};

class IntEditControl : public EditControl {
public:
    IntEditControl(IDoubleBuffer* host, Component* owner, std::function<void(int)> value, unsigned colorElement);
    void SetValue(int value);
    bool Commit(int reason) override;
    void SetVisible(bool visible) override;

protected:
    bool SelectsAllOnFocus() override { return false; }
    std::function<void(int)> m_value;
};

using EditCommit = std::function<bool(const std::wstring&, ExecutionReason::ExecutionReasonEnum)>;

class StringEditControl : public EditControl {
public:
    StringEditControl(IDoubleBuffer* host, Component* owner, EditCommit commit, bool multiLine, bool password);
    bool Commit(int reason) override;
    void SetWidgetText(const std::wstring& text) override { m_accessibleName = text; }
    std::wstring GetAccessibleName() const override { return m_accessibleName; }

protected:
    EditCommit m_commit;
    std::wstring m_accessibleName;
};

// The template button's field: Escape is offered to the callback first. Enter and Escape are
// its own, also where no loop offers them to PreTranslateMessage (the dialog's keys handling
// hands them to the field instead of pressing a button).
class TemplateEditControl : public EditControl {
public:
    TemplateEditControl(IDoubleBuffer* host, Component* owner, EditCommit commit, bool multiLine, bool password);
    bool Commit(int reason) override;
    void SetText(const std::wstring& text) override;
    bool PreTranslateMessage(plat::MSG* message) override;

protected:
    bool CentresUp() const override { return true; }
    plat::LRESULT OnFieldKeyDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnFieldDlgCodeMsg(plat::WPARAM, plat::LPARAM);
    EditCommit m_commit;
    bool m_escapeOffered { false }; // the Escape on its way was offered by PreTranslateMessage
    DECLARE_MESSAGE_MAP()
};

// A spinner tile's field: disabling only greys its text; it stays editable.
class SpinnerTileEditControl : public IntEditControl {
public:
    using IntEditControl::IntEditControl;
    void SetEnabled(bool enabled) override;
    // Highlighted is the enabled text colour (the pointer is over the tile).
    void SetHighlighted(bool on) { SetEnabled(on); }
};

// Reads a decimal int from the start of a text (white space, sign, digits); 0 when none.
int LeadingInt(const std::wstring& text);

} // namespace qelan
