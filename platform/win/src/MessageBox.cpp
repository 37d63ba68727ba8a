// The message box window: icon, text and the buttons of its type, modal to its owner (or to
// every window of the thread with MB_TASKMODAL and no owner), answered by the button pressed.
#include "ControlSupport.h"

#include "plat/Controls.h"
#include "plat/Icons.h"
#include "plat/Thread.h"

#include <algorithm>
#include <vector>

namespace plat::win {

namespace {

struct BoxButton {
    int id;
    const wchar_t* text;
};

// The order here is the left-to-right order on screen and also what the default-button bits index,
// so moving an entry changes which button becomes the default. A type without a case of its own
// gets a lone OK.
std::vector<BoxButton> ButtonsOf(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return { { IDOK, L"OK" }, { IDCANCEL, L"Cancel" } };
    case MB_ABORTRETRYIGNORE: return { { IDABORT, L"&Abort" }, { IDRETRY, L"&Retry" }, { IDIGNORE, L"&Ignore" } };
    case MB_YESNOCANCEL: return { { IDYES, L"&Yes" }, { IDNO, L"&No" }, { IDCANCEL, L"Cancel" } };
    case MB_YESNO: return { { IDYES, L"&Yes" }, { IDNO, L"&No" } };
    case MB_RETRYCANCEL: return { { IDRETRY, L"&Retry" }, { IDCANCEL, L"Cancel" } };
    default: return { { IDOK, L"OK" } };
    }
}

const wchar_t* IconOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONWARNING: return IDI_EXCLAMATION;
    case MB_ICONINFORMATION: return IDI_ASTERISK;
    default: return nullptr;
    }
}

// Lives on RunMessageBox's stack while the box is up; the window reaches it through the
// kMessageBoxProp property, which RunMessageBox takes off before it destroys the window.
struct BoxState {
    std::vector<BoxButton> buttons;
    int defaultId { IDOK };
    // What Escape and the close cross answer: Cancel when there is one, OK for a lone OK,
    // nothing otherwise (the cross is greyed then).
    int cancelId { 0 };
};

INT_PTR BoxProc(HWND h, UINT message, WPARAM wParam, LPARAM)
{
    auto* box = reinterpret_cast<BoxState*>(GetPropW(h, kMessageBoxProp));
    if (!box)
        return 0;
    switch (message) {
    case WM_COMMAND: {
        int id = LOWORD(static_cast<std::uintptr_t>(wParam));
        // IDCANCEL is translated before the check below. A lone OK turns it into IDOK; for Yes/No
        // it becomes 0, which matches no button, so the box stays open.
        if (id == IDCANCEL)
            id = box->cancelId;
        if (std::any_of(box->buttons.begin(), box->buttons.end(), [id](const BoxButton& b) { return b.id == id; }))
            EndDialog(h, id);
        return 1;
    }
    case DM_GETDEFID:
        // A dialog procedure's return value only says whether it handled the message, so the
        // answer itself goes into DWLP_MSGRESULT.
        SetWindowLongPtrW(h, DWLP_MSGRESULT, static_cast<LONG_PTR>(MAKELPARAM(box->defaultId, DC_HASDEFID)));
        return 1;
    default:
        return 0;
    }
}

SIZE TextSize(HFONT font, const std::wstring& text, int maxWidth)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r { 0, 0, maxWidth, 0 };
    // DT_CALCRECT widens the rectangle for a word that does not fit, hence the cap at maxWidth
    // below. DT_NOPREFIX matches the SS_NOPREFIX of the text control, so an ampersand is measured
    // as it is drawn.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE { std::min<LONG>(r.right - r.left, maxWidth), r.bottom - r.top };
}

// The thread's enabled top-level windows, disabled for a task-modal box.
std::vector<HWND> DisableThreadWindows(HWND except)
{
    std::vector<HWND> disabled;
    const DWORD thread = GetCurrentThreadId();
    for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT))
        if (top != except && GetWindowThreadProcessId(top, nullptr) == thread && IsWindowVisible(top)
            && IsWindowEnabled(top))
            disabled.push_back(top);
    // Disabling starts only after the walk is done, so the messages it sends cannot disturb the
    // window order being walked. Windows that were already disabled are not in the list and stay
    // disabled afterwards.
    for (HWND top : disabled)
        EnableWindow(top, FALSE_);
    return disabled;
}

} // namespace

int RunMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    RegisterSystemClasses();
    BoxState state;
    state.buttons = ButtonsOf(type);
    // Bits 8 to 11 hold the default button's index, capped at the last button: MB_YESNO with
    // MB_DEFBUTTON3 gives min(2, 1) = 1, so No is the default.
    const std::size_t defaultIndex = std::min<std::size_t>((type >> 8) & 0xF, state.buttons.size() - 1);
    state.defaultId = state.buttons[defaultIndex].id;
    for (const BoxButton& b : state.buttons)
        if (b.id == IDCANCEL)
            state.cancelId = IDCANCEL;
    if (state.buttons.size() == 1)
        state.cancelId = IDOK;

    HFONT font = DefaultControlFont();
    const int margin = ScaleForDpi(12), gap = ScaleForDpi(8), buttonWidth = ScaleForDpi(75),
              buttonHeight = ScaleForDpi(23), iconSize = GetSystemMetrics(SM_CXICON);
    const wchar_t* iconName = IconOf(type);
    HICON icon = iconName ? LoadIconW(nullptr, iconName) : nullptr;
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Text wraps at three fifths of the work area, held between the scaled 160 and 480. With no
    // scaling, a work area 640 wide gives 384, one 1920 wide gives 480.
    const int maxText = std::max(ScaleForDpi(160), std::min<int>(ScaleForDpi(480), (work.right - work.left) * 3 / 5));
    const SIZE textSize = TextSize(font, text, maxText);
    const int textLeft = margin + (icon ? iconSize + margin : 0);
    const int rowHeight = std::max<int>(textSize.cy, icon ? iconSize : 0);
    const int buttonsWidth = static_cast<int>(state.buttons.size()) * (buttonWidth + gap) - gap;
    const int clientWidth = std::max<int>(textLeft + textSize.cx + margin, buttonsWidth + 2 * margin);
    const int clientHeight = margin + rowHeight + margin + buttonHeight + margin;

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0);
    RECT frame { 0, 0, clientWidth, clientHeight };
    AdjustWindowRectEx(&frame, style, FALSE_, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    RECT area = work;
    if (root && IsWindowVisible(root))
        GetWindowRect(root, &area);
    int x = area.left + ((area.right - area.left) - width) / 2;
    int y = area.top + ((area.bottom - area.top) - height) / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A box larger than the work area is therefore pinned to its left or top edge, where
    // the caption can be reached.
    x = std::clamp<int>(x, work.left, std::max<int>(work.left, work.right - width));
    y = std::clamp<int>(y, work.top, std::max<int>(work.top, work.bottom - height));

    HWND h = CreateWindowExW(exStyle, WC_DIALOG, caption.c_str(), style, x, y, width, height, root, nullptr, nullptr,
                             nullptr);
    if (!h)
        return 0;
    // The property is set before the dialog procedure is installed, so BoxProc finds its state
    // from its first message on.
    SetPropW(h, kMessageBoxProp, &state);
    SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&BoxProc));
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    auto child = [&](const wchar_t* cls, const wchar_t* label, int id, DWORD extra, int cx, int cy, int cw, int ch) {
        HWND c = CreateWindowExW(0, cls, label, WS_CHILD | WS_VISIBLE | extra, cx, cy, cw, ch, h,
                                 reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
        if (c)
            SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        return c;
    };
    if (icon)
        if (HWND c = child(WC_STATIC, L"", 20, SS_ICON, margin, margin, iconSize, iconSize))
            SendMessageW(c, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    const int textTop = margin + (rowHeight - textSize.cy) / 2;
    child(WC_STATIC, text.c_str(), 0xFFFF, SS_LEFT | SS_NOPREFIX, textLeft, textTop, textSize.cx, textSize.cy);
    // The button row is right-aligned. buttonsWidth leaves out the gap after the last button, so
    // that button ends exactly one margin from the edge.
    int bx = clientWidth - margin - buttonsWidth;
    const int by = clientHeight - margin - buttonHeight;
    HWND defaultButton = nullptr;
    for (const BoxButton& b : state.buttons) {
        const bool isDefault = b.id == state.defaultId;
        HWND c = child(WC_BUTTON, b.text, b.id, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), bx, by,
                       buttonWidth, buttonHeight);
        if (isDefault)
            defaultButton = c;
        bx += buttonWidth + gap;
    }
    // Without a cancel answer the close command would lead nowhere, so it is greyed in the box's
    // own system menu, where SystemCloseEnabled looks it up.
    if (!state.cancelId)
        if (HMENU menu = GetSystemMenu(h, FALSE_))
            EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

    std::vector<HWND> disabled;
    if (!root && (type & MB_TASKMODAL))
        disabled = DisableThreadWindows(h);
    ShowWindow(h, SW_SHOW);
    if (defaultButton)
        SetFocus(defaultButton);
    INT_PTR result = RunModalLoop(h, root);
    // The windows are enabled again before the box is destroyed, so that activation can return to
    // one of them. Some may have been destroyed while the loop ran, hence the IsWindow test.
    for (HWND w : disabled)
        if (IsWindow(w))
            EnableWindow(w, TRUE_);
    if (IsWindow(h)) {
        // With the property gone, BoxProc answers 0 to whatever is sent during destruction instead
        // of acting on the box's state.
        RemovePropW(h, kMessageBoxProp);
        DestroyWindow(h);
    }
    return result > 0 ? static_cast<int>(result) : 0;
}

} // namespace plat::win
