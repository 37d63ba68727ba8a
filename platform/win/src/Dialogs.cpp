// Modal loops, dialog keyboard handling, message boxes and file dialogs answered from the
// script, and the shell.
#include "WindowSystem.h"

#include "plat/ProcessWide.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"

#include <algorithm>
#include <deque>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Answers the message boxes, file dialogs and shell calls of a program from queues that a script
// fills, and runs its modal windows. Script answers and records sit in one process-wide store
// under its own mutex. MessageBoxW takes a queued answer or else opens a box, then records it.
// RunModalLoop first lets the script driver work on the window, then takes messages until
// EndDialog has marked it ended; that mark and the result pass between the two under the mutex of
// Sys(). Without a filter, the loop hands its messages to IsDialogMessageW for keyboard handling.
extern char** environ;

namespace plat::win {

namespace {

// The mutex guards all other fields. Answers are taken from the front in the order queued; boxes
// and shell grow until ClearRecords.
struct Script {
    std::mutex mutex;
    std::deque<int> boxAnswers;
    std::deque<std::wstring> fileAnswers;
    std::vector<ui::ShownBox> boxes;
    std::vector<ui::ShellCall> shell;
    bool launch { false };
};

Script& TheScript()
{
    static auto* s = plat::Kept(new Script);
    return *s;
}

bool Focusable(HWND h)
{
    auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    // The window's own styles: a dialog not shown yet still has a tab order.
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The control of `dialog` that holds `window` (itself or an ancestor below the dialog).
HWND ControlOf(HWND dialog, HWND window)
{
    // With the focus in an edit inside a combo box, the climb stops at the combo box, the direct
    // child. The dialog itself, or a null window, gives null.
    HWND cur = window;
    while (cur) {
        HWND parent = GetAncestor(cur, GA_PARENT);
        if (parent == dialog)
            return cur;
        cur = parent;
    }
    return nullptr;
}

// Mirrors a URL check a browser would pass: http or https, no spaces or controls.
bool IsWebLink(const std::wstring& target)
{
    // FoldCase folds to capitals.
    const auto folded = FoldCase(target);
    if (folded.rfind(L"HTTP://", 0) != 0 && folded.rfind(L"HTTPS://", 0) != 0)
        return false;
    return std::none_of(target.begin(), target.end(), [](wchar_t c) { return c <= L' ' || c == 0x7F; });
}

} // namespace

} // namespace plat::win

namespace plat {

using namespace win;

// The tab order is the z-order of the direct children, wrapping at both ends: with A, B, C,
// forward from C gives A and back from A gives C. A sole focusable control is its own neighbour.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) noexcept
{
    std::vector<HWND> order;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (Focusable(c))
            order.push_back(c);
    if (order.empty())
        return nullptr;
    auto it = std::find(order.begin(), order.end(), control);
    // A null or unfocusable control has no place in the order, so the search enters at the near
    // end.
    if (it == order.end())
        return previous ? order.back() : order.front();
    if (previous)
        return it == order.begin() ? order.back() : *(it - 1);
    return it + 1 == order.end() ? order.front() : *(it + 1);
}

// TRUE means the message is used up, dispatched here if it was no dialog key, so the caller must
// not dispatch it again.
BOOL IsDialogMessageW(HWND dialog, MSG* message) noexcept
{
    if (!message || !dialog)
        return FALSE_;
    if (message->hwnd != dialog && !IsChild(dialog, message->hwnd))
        return FALSE_;
    if (message->message == WM_KEYDOWN) {
        // The control that gets the key says which keys it keeps for itself. F1 is handled
        // whatever it replies.
        LRESULT code = SendMessageW(message->hwnd, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message));
        int vk = static_cast<int>(message->wParam);
        if (vk == VK_F1) {
            HELPINFO info;
            info.iCtrlId = GetDlgCtrlID(message->hwnd);
            info.hItemHandle = message->hwnd;
            GetCursorPos(&info.MousePos);
            SendMessageW(message->hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            return TRUE_;
        }
        if (vk == VK_TAB && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
            bool back = GetKeyState(VK_SHIFT) & 0x8000;
            HWND next = GetNextDlgTabItem(dialog, ControlOf(dialog, GetFocus()), back ? TRUE_ : FALSE_);
            if (next)
                SetFocus(next);
            return TRUE_;
        }
        if (vk == VK_RETURN && !(code & DLGC_WANTALLKEYS)) {
            LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
            // A reply with DC_HASDEFID in the high word and 100 in the low word gives id 100; a
            // reply of 0 falls back to IDOK.
            int id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
            HWND button = GetDlgItem(dialog, id);
            // A disabled default button swallows Enter. Where no control has the id, the command
            // is still sent, with a null handle.
            if (!button || IsWindowEnabled(button))
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(button));
            return TRUE_;
        }
        if (vk == VK_ESCAPE && !(code & DLGC_WANTALLKEYS)) {
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE_;
        }
        if ((vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) && !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
            HWND next = GetNextDlgTabItem(dialog, ControlOf(dialog, GetFocus()), (vk == VK_LEFT || vk == VK_UP) ? TRUE_ : FALSE_);
            if (next)
                SetFocus(next);
            return TRUE_;
        }
    }
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE_;
}

// Returns the value given to EndDialog, or -1 when the loop stops because the window is gone, on
// WM_QUIT or on a failed GetMessageW.
INT_PTR RunModalLoop(HWND window, HWND owner, ModalFilter filter, void* context) noexcept
{
    // An owner that was already disabled, say by an outer modal window, must stay disabled
    // afterwards.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE_);
    if (IsWindow(window) && !IsWindowVisible(window))
        ShowWindow(window, SW_SHOW);
    INT_PTR result = -1;
    // ContinueScriptInModalLoop puts this window on the driver's list of modal loops; the
    // destructor takes it off on every return path.
    struct ModalScope {
        HWND window;
        ~ModalScope() { ui::ModalLoopEnded(window); }
    } scope { window };
    // Script lines may end the window right here, which is why the loop below looks at modalEnded
    // before it waits for a message. The check for an unanswered box comes after the script has
    // had its turn.
    ui::ContinueScriptInModalLoop(window, filter, context);
    ui::EndRunIfNobodyAnswers(window);
    for (;;) {
        auto w = Find(window);
        if (!w)
            break;
        {
            std::lock_guard lock(Sys().mutex);
            if (w->modalEnded) {
                result = w->modalResult;
                // Cleared so that a later modal loop on the same window does not end at once.
                w->modalEnded = false;
                break;
            }
        }
        MSG m;
        BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r == 0) {
            PostQuitMessage(static_cast<int>(m.wParam)); // for the loop outside
            break;
        }
        if (r < 0)
            break;
        bool taken = filter ? filter(&m, context) : IsDialogMessageW(window, &m) != FALSE_;
        if (!taken) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE_);
        // The owner may be a child control, while activation belongs to a top-level window.
        SetActiveWindow(GetAncestor(owner, GA_ROOT));
    }
    return result;
}

// Only marks the window and wakes its loop; it destroys nothing. A second call before the loop
// looks replaces the result.
BOOL EndDialog(HWND window, INT_PTR result) noexcept
{
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w)
            return FALSE_;
        w->modalEnded = true;
        w->modalResult = result;
    }
    PostMessageW(window, WM_NULL, 0, 0); // wakes the loop
    return TRUE_;
}

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) noexcept
{
    try {
        auto& s = TheScript();
        const std::wstring shownCaption = caption ? caption : L"Error";
        const std::wstring shownText = text ? text : L"";
        int answer = 0;
        bool queued = false;
        {
            std::lock_guard lock(s.mutex);
            if (!s.boxAnswers.empty()) {
                answer = s.boxAnswers.front();
                s.boxAnswers.pop_front();
                queued = true;
            }
        }
        if (!queued) {
            // Headless, only a script can answer the box: without one nobody ever will.
            if (!HasBackend() && !ui::ScriptHasLinesLeft())
                ui::EndRun("UI script: no script answers the message box \"" + ToUtf8(shownCaption)
                           + "\": " + ToUtf8(shownText));
            answer = RunMessageBox(owner, shownText, shownCaption, type);
        }
        // Locked a second time because the mutex must be free while the box is open: script lines
        // run then may queue answers, which takes the same mutex. A box still open is therefore
        // not yet in the record.
        std::lock_guard lock(s.mutex);
        s.boxes.push_back(ui::ShownBox { shownCaption, shownText, type, answer });
        return answer;
    } catch (...) {
        return 0;
    }
}

BOOL MessageBeep(UINT) noexcept
{
    return TRUE_;
}

// By the Win32 convention, a result above 32 means success and a lower one is an error code.
// Nothing may be thrown out of here, so exceptions become code 8.
HANDLE ShellExecuteW(HWND, const wchar_t* operation, const wchar_t* file, const wchar_t* parameters, const wchar_t*,
                     int) noexcept
{
    try {
        auto& s = TheScript();
        std::wstring target = file ? file : L"";
        bool launch;
        {
            std::lock_guard lock(s.mutex);
            s.shell.push_back(ui::ShellCall { operation ? operation : L"open", target, parameters ? parameters : L"" });
            launch = s.launch;
        }
        auto code = [](std::uintptr_t v) { return reinterpret_cast<HANDLE>(v); };
        // With launching off, the call is recorded and reported as a success, whatever the target.
        if (!launch)
            return code(42);
        // Parameters would not reach the opener, so a call that has some is refused.
        if (!IsWebLink(target) || (parameters && *parameters))
            return code(5); // SE_ERR_ACCESSDENIED: only links are opened
        std::string url = ToUtf8(target);
        char program[] = "xdg-open";
        char* argv[] = { program, url.data(), nullptr };
        pid_t pid = 0;
        // The link is passed as one argument with no shell in between, so its characters are not
        // interpreted. posix_spawnp returns the error number itself, 0 on success.
        if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
            return code(2);
        // Reaped by a detached waiter so that no zombie stays.
        std::thread([pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }).detach();
        return code(42);
    } catch (...) {
        return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(8));
    }
}

// Opens nothing and returns null: the call is just recorded, command 15 with data 7 as the
// parameters "15 7".
HWND HtmlHelpW(HWND, const wchar_t* file, UINT command, DWORD_PTR data) noexcept
{
    try {
        auto& s = TheScript();
        std::lock_guard lock(s.mutex);
        s.shell.push_back(ui::ShellCall { L"help", file ? file : L"",
                                          std::to_wstring(command) + L" " + std::to_wstring(data) });
    } catch (...) {
    }
    return nullptr;
}

} // namespace plat

namespace plat::ui {

using namespace win;

void QueueMessageBoxAnswer(int answer)
{
    std::lock_guard lock(TheScript().mutex);
    TheScript().boxAnswers.push_back(answer);
}

void QueueFileDialogAnswer(const std::wstring& path)
{
    std::lock_guard lock(TheScript().mutex);
    TheScript().fileAnswers.push_back(path);
}

// False has two causes: an empty queue, which leaves path alone, or a queued empty path, which is
// used up and stored in path.
bool TakeFileDialogAnswer(std::wstring& path)
{
    std::lock_guard lock(TheScript().mutex);
    auto& q = TheScript().fileAnswers;
    if (q.empty())
        return false;
    path = q.front();
    q.pop_front();
    return !path.empty();
}

// Returns a copy made under the lock, so the caller can walk it while other threads add boxes.
std::vector<ShownBox> ShownBoxes()
{
    std::lock_guard lock(TheScript().mutex);
    return TheScript().boxes;
}

void SetShellLaunch(bool launch)
{
    std::lock_guard lock(TheScript().mutex);
    TheScript().launch = launch;
}

std::vector<ShellCall> ShellCalls()
{
    std::lock_guard lock(TheScript().mutex);
    return TheScript().shell;
}

// Drops unused answers and waiting script lines as well as the records, but leaves the launch
// setting as it is.
void ClearRecords()
{
    std::lock_guard lock(TheScript().mutex);
    TheScript().boxes.clear();
    TheScript().shell.clear();
    TheScript().boxAnswers.clear();
    TheScript().fileAnswers.clear();
    // Takes the driver's pending-script mutex while the store's is held, so no code may lock the
    // two in the opposite order.
    DropPendingScript();
}

} // namespace plat::ui
