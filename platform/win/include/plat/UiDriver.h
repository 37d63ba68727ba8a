#pragma once
// Driving the window system without a person: the screen it pretends to have, the clock its
// timers run on, input injected by point or control id, pumping, tree dumps, PNG snapshots,
// and the answers message boxes and file dialogs give. Also run from a script file named by
// QEL_UI_SCRIPT (RunScriptFile), so tests drive real processes.
#include "plat/WinUser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat::ui {

struct Monitor {
    RECT rect { 0, 0, 1280, 1024 };
    RECT work { 0, 0, 1280, 984 };
    UINT dpi { 96 };
};

struct ScreenConfig {
    std::vector<Monitor> monitors { Monitor {} }; // the first is the primary
    bool highContrast { false };
    UINT hoverTimeMs { 400 };
    UINT wheelScrollLines { 3 };
    DWORD foregroundLockTimeout { 200000 };
    // Zero entries take the built-in palette (or the high-contrast one).
    COLORREF colors[kSysColorCount] {};
    bool colorsSet { false };
};

// Replaces the screen; top-level windows get WM_SYSCOLORCHANGE when the colours or the
// high-contrast flag change, WM_SETTINGCHANGE otherwise.
void ConfigureScreen(const ScreenConfig& config);
ScreenConfig CurrentScreen();

// The clock of timers, hover and message times. Virtual: moves only by AdvanceClock, which
// wakes every UI thread so that due timers fire.
void UseVirtualClock(std::uint64_t startMs = 0);
void UseRealClock();
void AdvanceClock(std::uint64_t milliseconds);

// Runs the calling thread's messages (with IsDialogMessageW for dialogs) until none is left,
// WM_PAINT and due timers included. Returns the number handled.
int PumpUntilIdle();

// Input, delivered as the system delivers real input: to the capture, else to the window
// under the point (hidden and disabled windows let nothing through); keys to the focus.
enum class Button { Left, Right };
void MouseMove(POINT screen);
void MouseButton(POINT screen, Button button, bool down);
// A press soon after another of the same button, near it and on the same window, arrives as the
// double click when the window's class asks for double clicks (CS_DBLCLKS). Click is one single
// click: it pairs with no press before or after it. DoubleClick presses twice at once.
void Click(POINT screen, Button button = Button::Left);
void DoubleClick(POINT screen, Button button = Button::Left);
void Wheel(POINT screen, int delta);
// The centre of a control of `dialog`, in screen coordinates; false when it does not exist.
bool ControlCentre(HWND dialog, int id, POINT& screen);
// The first visible control with the id below `root` at any depth, breadth first (skinned
// dialogs put their controls on panes); null when there is none.
HWND FindVisibleControl(HWND root, int id);
bool ClickControl(HWND dialog, int id);
// A key going down or up. `character` is what the keyboard layout gives for a key going down
// (0: the built-in table of TranslateMessage decides from the virtual key and Shift/Ctrl);
// TranslateMessage posts it as WM_CHAR (WM_SYSCHAR with Alt), one code point per message.
void Key(int virtualKey, bool down, char32_t character = 0);
void PressKey(int virtualKey);
// Characters as WM_CHAR to the focus window.
void TypeText(const std::wstring& text);

// The accessible-name query of the tree dump: WM_GETOBJECT with this lParam and a
// std::wstring* in wParam; a window that fills it in answers 1.
inline constexpr LPARAM kAccessibleNameQuery = 0x51454C4E; // "QELN"

// Whether windows are shown where a person sees them: QEL_UI_BACKEND=x11 and its X display
// reached (tried with a connection closed again; the first window installs the backend). When
// not, `why` (if given) says so for a program's message: the display's failure, or headless.
bool WindowsAreSeen(std::string* why = nullptr);

// "class id "text" (l,t,r,b) states" per line, children indented, in z-order from the top;
// states: hidden, disabled, focus, active, checked, and the accessible name when it differs.
std::string DumpTree(HWND root);
// The calling thread's caret: its window (null: none), whether it is shown, its place.
struct CaretState {
    HWND owner { nullptr };
    bool shown { false };
    RECT rect {};
};
CaretState CurrentCaret();
// Paints what is pending and writes the top-level window's pixels as PNG.
bool SaveWindowPng(HWND window, const std::string& path);

// Answers of modal boxes, taken in order: a queued answer answers MessageBoxW without a window.
// With none queued the box is a modal window the script's lines answer (headless, a box no
// script line can answer ends the run with exit 2); the file dialogs cancel. Every box shown
// is recorded.
void QueueMessageBoxAnswer(int answer);
void QueueFileDialogAnswer(const std::wstring& path); // empty: cancel
void QueueMenuAnswer(UINT id);                         // 0: dismissed
struct ShownBox {
    std::wstring caption;
    std::wstring text;
    UINT type { 0 };
    int answer { 0 };
};
std::vector<ShownBox> ShownBoxes();
bool TakeFileDialogAnswer(std::wstring& path);

// Shell calls are recorded; when `launch` is set (real runs), ShellExecuteW opens http and
// https links with xdg-open (one argument, no shell) and refuses everything else.
struct ShellCall {
    std::wstring what; // "open" or "help"
    std::wstring target;
    std::wstring parameters;
};
void SetShellLaunch(bool launch);
std::vector<ShellCall> ShellCalls();
void ClearRecords();

// Runs a driver script: one command a line ("click X Y", "move X Y", "clickid ID",
// "clickpart ID X% Y%" (a point of a control; a control is a child of the window, else the
// first visible one with the id deeper down or in another visible top-level window of the
// thread, such as a drop-down list), "movepart ID X% Y%" (the pointer to such a point, no
// click), "key VK", "type TEXT",
// "advance MS", "pump", "await ID [SECONDS]" (take messages until the control is shown and
// enabled, at most SECONDS, 60 unless given; a bad line after that), "awaittext ID TEXT" (take
// messages until the control is shown and its text holds TEXT, at most 60 seconds), "settle MS" (take messages until none but timer ticks came for MS milliseconds, at
// most 60 seconds), "dump FILE", "dumpall FILE" (every visible top-level window of the thread), "png
// FILE", "layout FILE" (the window's layout faults of plat/LayoutCheck.h, one a line), "answer N", "file PATH", "shellcalls FILE" (the shell and help calls recorded so far,
// "what target parameters" a line), "serve READY DONE":
// write the controls' screen centres to READY and take input from elsewhere, such as an X
// display, until the file DONE exists), on the calling
// thread against the active top-level window. A line whose input opens a modal window returns
// once that window ends: the window's modal loop runs the following lines meanwhile, so the
// script drives nested windows in order. A script started in a modal window stops when that
// window ends; its lines left go on in the next modal window (of any thread), so one script
// answers a run's windows in turn. Returns false on the first bad line, whose message names the
// line and the word at fault ("line 3: unknown command (at "clik")").
bool RunScript(const std::string& text, std::string& error);
// RunScript of the file named by QEL_UI_SCRIPT, when set (true otherwise, and while lines of
// it wait for the next modal window). Headless it never leaves a person waiting: a bad line, or
// lines that end with a modal window open, end the process with exit 2 and the reason on stderr.
bool RunScriptFile(std::string& error);

// Called on the calling thread for the next window it creates, once, after the window has its
// handle and before WM_NCCREATE (where class libraries attach their objects).
using CreateHook = void (*)(HWND window, void* context);
void SetCreateHook(CreateHook hook, void* context);

} // namespace plat::ui
