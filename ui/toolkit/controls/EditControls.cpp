/*
 * Keeps a native edit window for typing and paints its copied image, with a frame and a label,
 * onto the toolkit's own graphics. Keys, text changes and focus loss end in Commit with a reason,
 * which the concrete kinds pass to their callback. m_notify and m_suppress hold back change
 * commits while an arrow key is down or SetText is writing. A m_drawState of 0 or 4 means
 * read-only, and setting m_dirty makes the next Draw reload the colours.
 */
#include "toolkit/controls/EditControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Controls.h"

#include <cmath>
#include <cwctype>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

constexpr plat::UINT kPrintAll = 0x3E; // non-client, client, erase, children, owned
constexpr plat::BYTE kAntialiasedQuality = 4, kNonAntialiasedQuality = 3;


plat::DWORD StylesOf(int kind)
{
    plat::DWORD base = plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_TABSTOP;
    switch (kind) {
    case kEditMultiLine:
        return base | plat::ES_MULTILINE | plat::ES_AUTOVSCROLL | plat::ES_WANTRETURN;
    case kEditNumeric:
        return base | plat::ES_NUMBER | plat::ES_AUTOHSCROLL | plat::ES_CENTER;
    case kEditPassword:
        return base | plat::ES_PASSWORD | plat::ES_AUTOHSCROLL;
    default:
        return base | plat::ES_AUTOHSCROLL;
    }
}

int StringKind(bool multiLine, bool password)
{
    // Password wins when both flags are set, so such a field is single-line.
    return password ? kEditPassword : multiLine ? kEditMultiLine : kEditSingleLine;
}

// Entries whose handler answers whether the notification was taken (the parent sees it otherwise).
#define QEL_EDIT_CHANGE_REFLECT()                                                                                      \
    { plat::mfc::WM_REFLECT_BASE + plat::WM_COMMAND, plat::EN_CHANGE, 0, 0xFFFF,                                     \
      [](plat::mfc::CCmdTarget* target, plat::WPARAM, plat::LPARAM, plat::LRESULT&) -> bool {                          \
          return static_cast<BaseEditControl*>(target)->SuppressFlag();                                                \
      } },

} // namespace

// Reads the number at the start of the text and stops at the first other character: "  -42px"
// gives -42 and an empty text gives 0. Numbers that are too large are held at the int limits.
int LeadingInt(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The stop is one above INT_MAX, so that -2147483648 can still be formed once the sign is
        // applied; a positive value is cut to 2147483647 below. It also keeps the next
        // multiplication within long long.
        if (value > 0x80000000LL)
            value = 0x80000000LL; // held at the int range
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    return static_cast<int>(value);
}

BEGIN_MESSAGE_MAP(BaseEditControl, plat::mfc::CEdit)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_KEYDOWN, OnKeyDownMsg)
ON_MESSAGE(plat::WM_GETDLGCODE, OnGetDlgCodeMsg)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnHoverMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnLeaveMsg)
ON_CONTROL_REFLECT(plat::EN_UPDATE, OnUpdate)
ON_CONTROL_REFLECT(plat::EN_SETFOCUS, OnSetFocusNotify)
ON_CONTROL_REFLECT(plat::EN_KILLFOCUS, OnKillFocusNotify)
QEL_EDIT_CHANGE_REFLECT()
ON_WM_CTLCOLOR_REFLECT(plat::WM_CTLCOLOREDIT, OnFieldColours)
ON_WM_CTLCOLOR_REFLECT(plat::WM_CTLCOLORSTATIC, OnFieldColours)
END_MESSAGE_MAP()

BaseEditControl::BaseEditControl(IDoubleBuffer* host, Component* owner, int kind, unsigned colorElement)
    : Control(host, owner)
    , m_kind(kind)
    , m_element(colorElement)
{
    m_enabledText = Skin()->GetColor(colorElement, 5, 2);
    m_disabledText = Skin()->GetColor(colorElement, 4, 2);
    m_currentText = m_enabledText;
    m_editFont.reset(Skin()->GetFont(colorElement, 1, 2));
}

// The window goes first because it still uses the font and the brush; WM_SETFONT leaves the
// ownership of the font here.
BaseEditControl::~BaseEditControl()
{
    if (Exists())
        DestroyWindow();
    if (m_nativeFont)
        plat::DeleteObject(m_nativeFont);
    if (m_backgroundBrush)
        plat::DeleteObject(m_backgroundBrush);
}

// Serves the editable field and also the read-only one, for which Windows sends WM_CTLCOLORSTATIC.
// The brush stays owned by this control; the system does not delete it.
plat::HBRUSH BaseEditControl::OnFieldColours(plat::HDC dc)
{
    plat::SetTextColor(dc, m_currentText);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    return m_backgroundBrush;
}

bool BaseEditControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    if (!CEdit::Create(StylesOf(m_kind), rect, parent, id))
        return false;
    if (m_kind == kEditMultiLine)
        SwitchVisualStylesOff(m_hWnd);
    SetLimitText(kDefaultEditLimit);
    // The native window needs a GDI font, so the GDI+ font is translated on the window's own
    // device context. The Graphics must be deleted before that context is released.
    if (m_editFont) {
        plat::LOGFONTW logFont {};
        plat::HDC dc = plat::GetDC(m_hWnd);
        Gp::Graphics* graphics = CreateGraphics(dc);
        m_editFont->GetLogFontW(graphics, &logFont);
        DeleteGraphics(graphics);
        plat::ReleaseDC(m_hWnd, dc);
        // A negative lfHeight is a character height: -20 gives 20 and antialiased text, -12 gives
        // 12 and text without it.
        logFont.lfQuality = -logFont.lfHeight > 16 ? kAntialiasedQuality : kNonAntialiasedQuality;
        m_nativeFont = plat::CreateFontIndirectW(&logFont);
        SendMessage(plat::WM_SETFONT, reinterpret_cast<plat::WPARAM>(m_nativeFont), 1);
    }
    return true;
}

RECT BaseEditControl::GetFrameRect()
{
    RECT r { 0, 0, 0, 0 };
    if (Exists())
        plat::GetWindowRect(m_hWnd, &r);
    return RECT { r.left - 1, r.top - 1, r.right + 1, r.bottom + 1 };
}

bool BaseEditControl::IsTextEmpty() const { return !Exists() || plat::GetWindowTextLengthW(m_hWnd) == 0; }

void BaseEditControl::SetTextColorState(bool enabled) { m_currentText = enabled ? m_enabledText : m_disabledText; }

// Makes the native box read-only rather than disabling its window. SetReadOnly is called only when
// m_drawState crosses between read-only (0, 4) and editable; a repeated call refreshes just the
// margins and the colours.
void BaseEditControl::SetEnabled(bool enabled)
{
    if (Exists())
        SendMessage(plat::EM_SETMARGINS, plat::EC_LEFTMARGIN | plat::EC_RIGHTMARGIN, 6);
    m_enabled = enabled;
    bool readOnly = m_drawState == 0 || m_drawState == 4;
    if (enabled) {
        if (readOnly) {
            if (Exists())
                SetReadOnly(false);
            m_drawState = 1;
        }
    } else if (!readOnly) {
        if (Exists()) {
            SetReadOnly(true);
            // The posted Home key brings the start of the text back into view.
            PostMessage(plat::WM_KEYDOWN, plat::VK_HOME);
        }
        m_drawState = 4;
    }
    SetTextColorState(enabled);
    m_dirty = 1;
    Redraw();
}

void BaseEditControl::ApplyVisibility()
{
    if (!Exists())
        return;
    ShowInZOrder(m_hWnd, m_visible);
}

bool BaseEditControl::TakeFocus(INavigate*, int)
{
    // A hidden or disabled field refuses the focus; a visible, enabled one answers true even while
    // it has no window.
    if (!IsVisible() || !m_enabled)
        return false;
    if (Exists()) {
        plat::SetFocus(m_hWnd);
        if (SelectsAllOnFocus()) {
            SetSel(0, -1);
            SendMessage(plat::EM_SCROLLCARET);
        }
    }
    return true;
}

// Sees keys before the window does: true uses the key up, false lets it travel on to OnKeyDownMsg.
bool BaseEditControl::PreTranslateMessage(plat::MSG* message)
{
    if (message->hwnd != m_hWnd)
        return CEdit::PreTranslateMessage(message);
    int key = static_cast<int>(message->wParam);
    bool arrow = key == plat::VK_UP || key == plat::VK_DOWN;
    // TextUpdated does not commit while m_notify is false, so an arrow key held through ten
    // changes gives one commit here, on release.
    if (message->message == plat::WM_KEYUP && arrow) {
        m_notify = true;
        Commit(kCommitChanged);
        return false;
    }
    if (message->message == plat::WM_KEYDOWN) {
        if (arrow)
            m_notify = false; // a held key does not commit each step
        // Returns before the base class can act on Tab, so that OnKeyDownMsg receives it and calls
        // NavigateByTab.
        if (key == plat::VK_TAB)
            return false;
        if (key == plat::VK_RETURN) {
            if (m_kind == kEditMultiLine) {
                int start = 0, end = 0;
                GetSel(start, end);
                std::wstring text = GetWindowText();
                // The line break is typed text: it goes in only while it fits the field's limit.
                const auto limit = static_cast<std::size_t>(SendMessage(plat::EM_GETLIMITTEXT));
                if (text.size() + 2 > limit)
                    return true;
                // The break goes in before the selection, which is kept and moved by the two added
                // characters: "abcd" with the caret at 2 becomes "ab", break, "cd" with the caret
                // at 4. The clamp is needed because insert throws past the end.
                std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(start), text.size());
                text.insert(at, L"\r\n");
                SetWindowText(text);
                SetSel(start + 2, end + 2);
                SendMessage(plat::EM_SCROLLCARET);
                // A multi-line edit sends no update notification when its text is set as a whole,
                // so the change is reported by hand.
                TextUpdated();
            } else {
                Commit(kCommitEnter);
            }
            return true;
        }
    }
    return CEdit::PreTranslateMessage(message);
}

// Commits a change unless an arrow key is held, SetText is writing, or the field is empty and
// m_commitWhenEmpty is off. The redraw is needed in each case, since Draw shows a copy of the
// window's image.
void BaseEditControl::TextUpdated()
{
    m_focusLoss = false;
    if (m_notify && (!IsTextEmpty() || m_commitWhenEmpty) && !m_suppress)
        Commit(kCommitChanged);
    Redraw();
}

void BaseEditControl::OnSetFocusNotify()
{
    HideTooltip();
    Redraw();
    if (Exists() && plat::GetFocus() != m_hWnd)
        plat::SetFocus(m_hWnd);
}

void BaseEditControl::OnKillFocusNotify()
{
    // Set only while the commit runs, so code called from it can tell a focus change from typing.
    // A read-only field does not commit.
    m_focusLoss = true;
    if (m_drawState != 0 && m_drawState != 4)
        Commit(kCommitFocusLost);
    plat::HideCaret(m_hWnd);
    m_focusLoss = false;
    Redraw();
}

plat::LRESULT BaseEditControl::OnPaintMsg(plat::WPARAM w, plat::LPARAM l)
{
    // The native painting has to be finished before the redraw, which copies the window's image.
    plat::LRESULT r = DefWindowProc(plat::WM_PAINT, w, l);
    Redraw();
    return r;
}

plat::LRESULT BaseEditControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    TrackHover(m_hWnd);
    SetKeyboardMode(false);
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

plat::LRESULT BaseEditControl::OnHoverMsg(plat::WPARAM, plat::LPARAM l)
{
    // Mouse state 0 means hovered, so a repeated hover message does not show the tooltip again.
    if (m_mouseState == 0)
        return 0;
    ShowMouseState(0);
    plat::POINT at = PointOf(l);
    plat::ClientToScreen(m_hWnd, &at);
    ShowTooltip(this, at);
    return 0;
}

plat::LRESULT BaseEditControl::OnLeaveMsg(plat::WPARAM, plat::LPARAM)
{
    if (m_mouseState != 0)
        return 0;
    ShowMouseState(2);
    HideTooltip();
    return 0;
}

// Left leaves the field only at position 0 without a selection, and Right only when the selection
// starts at the end of the text; in an empty field both leave at once. With "abc" selected from 1
// to 3, Right goes to the native box instead. Up and Down leave a single-line field at once but
// move the caret in a multi-line one.
plat::LRESULT BaseEditControl::OnKeyDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    SetKeyboardMode(true);
    int start = 0, end = 0;
    GetSel(start, end);
    switch (static_cast<int>(w)) {
    case plat::VK_TAB:
        NavigateByTab();
        return 0;
    case plat::VK_LEFT:
        if (start == 0 && end == 0) {
            Navigate(this, kLeft);
            return 0;
        }
        break;
    case plat::VK_RIGHT:
        if (start == plat::GetWindowTextLengthW(m_hWnd)) {
            Navigate(this, kRight);
            return 0;
        }
        break;
    case plat::VK_UP:
        if (!IsMultiLine()) {
            Navigate(this, kUp);
            return 0;
        }
        break;
    case plat::VK_DOWN:
        if (!IsMultiLine()) {
            Navigate(this, kDown);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProc(plat::WM_KEYDOWN, w, l);
}

// Without these flags a dialog would use up arrows and Tab itself, and the navigation in
// OnKeyDownMsg would not run.
plat::LRESULT BaseEditControl::OnGetDlgCodeMsg(plat::WPARAM w, plat::LPARAM l)
{
    return DefWindowProc(plat::WM_GETDLGCODE, w, l) | plat::DLGC_WANTARROWS | plat::DLGC_WANTTAB;
}

// ---------------------------------------------------------------- EditControl

EditControl::EditControl(IDoubleBuffer* host, Component* owner, int kind, bool labelShown, unsigned colorElement)
    : BaseEditControl(host, owner, kind, colorElement)
    , m_labelShown(labelShown)
{
}

bool EditControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = BaseEditControl::Create(rect, parent, id);
    // Cleared so that SetRect does not take the rect for unchanged: it has to run once to inset
    // the window, which the base class created at full size.
    m_rect = RECT { 0, 0, 0, 0 };
    SetRect(rect);
    return created;
}

void EditControl::SetLabelText(const std::wstring& text)
{
    m_label = text;
    Redraw();
}

std::wstring EditControl::GetText() const { return Exists() ? GetWindowText() : std::wstring(); }

// Writes text without a change commit and restores the earlier m_suppress, so a caller that had
// already set it keeps it. An editable field gets its selection back; a read-only one returns to
// the start.
void EditControl::SetText(const std::wstring& text)
{
    bool saved = m_suppress;
    m_suppress = true;
    int start = 0, end = 0;
    if (Exists())
        GetSel(start, end);
    if (Exists())
        SetWindowText(text);
    m_suppress = saved;
    if (!Exists())
        return;
    if (m_drawState == 0 || m_drawState == 4)
        SetSel(0, 0);
    else
        SetSel(start & 0xFFFF, end & 0xFFFF);
    SendMessage(plat::EM_SCROLLCARET);
}

void EditControl::SetFrameStyle(int style)
{
    m_frameStyle = style;
    m_dirty = 1;
    Redraw();
}

int EditControl::LabelWidth()
{
    if (!m_labelFont || m_label.empty())
        return 0;
    Gp::Graphics* g = Graphics();
    if (!g)
        return 0;
    Gp::RectF box;
    g->MeasureString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_labelFont.get(), Gp::RectF(0, 0, 0, 0),
                     nullptr, &box);
    return static_cast<int>(box.Width) + 1;
}

void EditControl::SetRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return;
    RECT r = rect;
    if (!m_label.empty()) {
        if (!m_labelFont)
            LoadSkin();
        // The label's room comes off the right side, and m_rect keeps the rest as the frame. A
        // label set later counts only from the next SetRect that gets this far.
        r.right -= LabelWidth();
    }
    m_rect = r;
    if (!Exists())
        return;
    RECT p = ToParentCoordinates(r);
    RECT client { 0, 0, 0, 0 };
    if (plat::HWND parent = plat::GetParent(m_hWnd))
        plat::GetClientRect(parent, &client);
    plat::OffsetRect(&p, client.left, client.top);
    // One pixel at each end stays free for the frame lines that Draw paints.
    p.left += 1;
    p.right -= 1;
    if (IsMultiLine()) {
        p.top += 1;
        p.bottom -= 1;
    } else if (m_editFont) {
        int h = MeasureLineHeight(Graphics(), m_editFont.get());
        if (h > 0) {
            // The box gets the height of one text line, centred in the frame: top 10, bottom 31
            // and line height 16 give (10 + 31 - 16 + 1) / 2 = 13, so it runs from 13 to 29. The
            // two roundings differ only for a negative even sum: -4 gives -2 the first way and -1
            // the second.
            int top = CentresUp() ? static_cast<int>(std::ceil((p.top + p.bottom - h) / 2.0)) : (p.top + p.bottom - h + 1) / 2;
            p.top = top;
            p.bottom = top + h;
        }
    }
    plat::SetWindowPos(m_hWnd, nullptr, p.left, p.top, p.right - p.left, p.bottom - p.top,
                       plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

void EditControl::LoadSkin()
{
    unsigned background = m_frameStyle == 9 ? 0x8000003Du : 0x8000000Eu;
    unsigned frame = m_frameStyle == 9 ? 121u : 24u;
    m_background = Skin()->GetGdiplusColor(background, m_drawState, m_mouseState);
    if (m_backgroundBrush)
        plat::DeleteObject(m_backgroundBrush);
    // A COLORREF keeps red in the lowest byte where GDI+ keeps blue, so the two are swapped and
    // alpha is dropped: 0xFF112233 becomes 0x332211. OnFieldColours hands this brush to the native
    // box, which then matches the fill in Draw.
    m_backgroundBrush = plat::CreateSolidBrush(static_cast<plat::COLORREF>(
        ((m_background >> 16) & 0xFF) | (m_background & 0xFF00) | ((m_background & 0xFF) << 16)));
    m_frame = Skin()->GetGdiplusColor(frame, m_stateFlag3 ? 3 : m_drawState, m_mouseState);
    m_labelFont.reset(Skin()->GetFont(31, m_drawState, m_mouseState));
    m_labelColor = Skin()->GetGdiplusColor(31, m_drawState, m_mouseState);
}

void EditControl::Draw()
{
    if (!m_visible)
        return;
    if (TakeDirty())
        LoadSkin();
    Gp::Graphics* g = Graphics();
    if (!g || !Exists())
        return;
    const RECT& r = m_rect;
    int w = r.right - r.left, h = r.bottom - r.top;
    Gp::Pen pen { Gp::Color(m_frame), 1.0f };
    if (m_frameSides & 1)
        g->DrawLine(&pen, r.left, r.top, r.right - 1, r.top);
    if (m_frameSides & 2)
        g->DrawLine(&pen, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    if (m_frameSides & 4)
        g->DrawLine(&pen, r.left, r.top, r.left, r.bottom - 1);
    if (m_frameSides & 8)
        g->DrawLine(&pen, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    Gp::SolidBrush fill { Gp::Color(m_background) };
    g->FillRectangle(&fill, r.left + 1, r.top + 1, w - 2, h - 2);
    // The fill comes first because the window's image is laid over it. When the returned size is 0
    // by 0, the label and the overlay are left out too.
    plat::SIZE client = CopyWindowImage(g, r.left + 1, -1, kPrintAll);
    if (client.cx == 0 && client.cy == 0)
        return;
    if (m_labelShown && !m_label.empty() && m_labelFont) {
        // Centred by the height of the copied image: top 10, bottom 40 and height 16 put the label
        // at 17.
        int y = (r.top + r.bottom - client.cy) / 2;
        Gp::StringFormat format;
        format.SetAlignment(Gp::StringAlignmentNear);
        format.SetLineAlignment(Gp::StringAlignmentCenter);
        format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
        Gp::SolidBrush brush { Gp::Color(m_labelColor) };
        Gp::RectF box(static_cast<Gp::REAL>(r.right + 5), static_cast<Gp::REAL>(y), static_cast<Gp::REAL>(LabelWidth()),
                      static_cast<Gp::REAL>(client.cy));
        g->DrawString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_labelFont.get(), box, &format, &brush);
    }
    DrawOverlay(g);
}

// ---------------------------------------------------------------- kinds

IntEditControl::IntEditControl(IDoubleBuffer* host, Component* owner, std::function<void(int)> value,
                               unsigned colorElement)
    : EditControl(host, owner, kEditNumeric, false, colorElement)
    , m_value(std::move(value))
{
}

// Does not raise m_suppress or restore the selection as EditControl::SetText does.
void IntEditControl::SetValue(int value)
{
    if (Exists())
        SetWindowText(std::to_wstring(value));
}

// The reason is ignored, and an empty field commits 0.
bool IntEditControl::Commit(int)
{
    m_value(LeadingInt(GetText())); // an empty callable throws std::bad_function_call
    return true;
}

void IntEditControl::SetVisible(bool visible)
{
    // Set first, because ApplyVisibility reads it.
    m_visible = visible;
    ApplyVisibility();
    Redraw();
}

StringEditControl::StringEditControl(IDoubleBuffer* host, Component* owner, EditCommit commit, bool multiLine,
                                     bool password)
    : EditControl(host, owner, StringKind(multiLine, password), true, 22)
    , m_commit(std::move(commit))
{
}

// The reason is cast straight across, so the kCommit constants and ExecutionReasonEnum must keep
// matching values. The callback's answer is returned unchanged.
bool StringEditControl::Commit(int reason)
{
    return m_commit(GetText(), static_cast<ExecutionReason::ExecutionReasonEnum>(reason));
}

TemplateEditControl::TemplateEditControl(IDoubleBuffer* host, Component* owner, EditCommit commit, bool multiLine,
                                         bool password)
    : EditControl(host, owner, StringKind(multiLine, password), true, 22)
    , m_commit(std::move(commit))
{
}

bool TemplateEditControl::Commit(int reason)
{
    return m_commit(GetText(), static_cast<ExecutionReason::ExecutionReasonEnum>(reason));
}

BEGIN_MESSAGE_MAP(TemplateEditControl, EditControl)
ON_MESSAGE(plat::WM_KEYDOWN, OnFieldKeyDownMsg)
ON_MESSAGE(plat::WM_GETDLGCODE, OnFieldDlgCodeMsg)
END_MESSAGE_MAP()

plat::LRESULT TemplateEditControl::OnFieldKeyDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    // Reached where PreTranslateMessage did not run, since that one commits Enter itself and stops
    // the key; Enter is therefore not committed twice.
    if (static_cast<int>(w) == plat::VK_RETURN && !IsMultiLine()) {
        Commit(kCommitEnter);
        return 0;
    }
    // Escape reaches the box itself where no message filter offered it first (a dialog's own
    // modal loop): it is offered here, once.
    if (static_cast<int>(w) == plat::VK_ESCAPE) {
        const bool offered = m_escapeOffered;
        m_escapeOffered = false;
        if (!offered && !Commit(kCommitEscape))
            return 0;
    }
    return OnKeyDownMsg(w, l);
}

// Enter and Escape must arrive at the field as well, instead of being turned into a dialog's
// default button and Cancel.
plat::LRESULT TemplateEditControl::OnFieldDlgCodeMsg(plat::WPARAM w, plat::LPARAM l)
{
    return OnGetDlgCodeMsg(w, l) | plat::DLGC_WANTALLKEYS;
}

// Selects the whole new text, so the next typed character replaces it. Unlike
// EditControl::SetText, it leaves m_suppress alone.
void TemplateEditControl::SetText(const std::wstring& text)
{
    if (!Exists())
        return;
    SetWindowText(text);
    SetSel(0, -1);
    SendMessage(plat::EM_SCROLLCARET);
}

bool TemplateEditControl::PreTranslateMessage(plat::MSG* message)
{
    if (message->hwnd == m_hWnd && message->message == plat::WM_KEYDOWN
        && static_cast<int>(message->wParam) == plat::VK_ESCAPE) {
        // When the callback answers false, Escape stops here and does not reach a dialog around
        // the field.
        if (!Commit(kCommitEscape))
            return true;
        m_escapeOffered = true; // kept: the key goes on, not offered again
    }
    return EditControl::PreTranslateMessage(message);
}

// Changes the look only: m_enabled and the read-only state stay as they are, so TakeFocus and
// typing do not depend on this call.
void SpinnerTileEditControl::SetEnabled(bool enabled)
{
    SetTextColorState(enabled);
    m_dirty = 1;
    Redraw();
}

} // namespace qelan
