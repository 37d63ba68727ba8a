// The driver of the headless backend: pumping, tree dumps, PNG snapshots, scripts.
#include "ControlSupport.h"

#include "plat/Controls.h"
#include "plat/LayoutCheck.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace plat::ui {

using namespace win;

namespace {

// A word of a script as a terminal can show it: bytes outside printable ASCII as \xNN, the
// first 60 bytes only.
std::string Shown(const std::string& word)
{
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < word.size() && i < 60; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 15];
        }
    }
    if (word.size() > 60)
        shown += "...";
    return shown;
}

bool IsDialog(HWND h)
{
    wchar_t cls[16];
    return GetClassNameW(h, cls, 16) && EqualsNoCase(cls, WC_DIALOG);
}

std::string Quote(const std::wstring& text)
{
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + "\"";
}

void DumpInto(std::ostringstream& out, HWND h, int depth, HWND focus, HWND active)
{
    auto w = Find(h);
    if (!w)
        return;
    RECT r;
    {
        std::lock_guard lock(Sys().mutex);
        r = w->rect;
    }
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << ToUtf8(w->className) << ' ' << GetDlgCtrlID(h) << ' '
        << Quote(WindowText(h)) << " (" << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    if (!(style & WS_VISIBLE))
        out << " hidden";
    if (style & WS_DISABLED)
        out << " disabled";
    if (h == focus)
        out << " focus";
    if (h == active)
        out << " active";
    if (EqualsNoCase(w->className, WC_BUTTON) && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
        out << " checked";
    if (EqualsNoCase(w->className, WC_LISTBOX))
        out << " selected=" << SendMessageW(h, LB_GETCURSEL, 0, 0) << " top=" << SendMessageW(h, LB_GETTOPINDEX, 0, 0);
    if (EqualsNoCase(w->className, WC_LISTVIEWW))
        out << " selected=" << SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)
            << " rows=" << SendMessageW(h, LVM_GETITEMCOUNT, 0, 0);
    if (EqualsNoCase(w->className, TRACKBAR_CLASSW))
        out << " pos=" << SendMessageW(h, TBM_GETPOS, 0, 0);
    if (EqualsNoCase(w->className, UPDOWN_CLASSW))
        out << " pos=" << SendMessageW(h, UDM_GETPOS32, 0, 0);
    if (EqualsNoCase(w->className, WC_SCROLLBAR))
        out << " pos=" << SendMessageW(h, SBM_GETPOS, 0, 0);
    std::wstring name;
    if (SendMessageW(h, WM_GETOBJECT, reinterpret_cast<WPARAM>(&name), kAccessibleNameQuery) == 1
        && name != WindowText(h))
        out << " name=" << Quote(name);
    out << '\n';
    std::vector<HWND> children;
    {
        std::lock_guard lock(Sys().mutex);
        children = w->children;
    }
    for (HWND c : children)
        DumpInto(out, c, depth + 1, focus, active);
}

HWND ScriptTarget()
{
    HWND h = GetForegroundWindow();
    return h ? h : GetActiveWindow();
}

// A control of the script's window by id: a child, else the first visible one deeper down
// (skinned dialogs put their controls on panes), else one of another visible top-level window
// of the thread (drop-down lists and other pop-ups that do not take the activation).
HWND ScriptControl(int id)
{
    HWND root = ScriptTarget();
    if (HWND child = GetDlgItem(root, id))
        return child;
    if (HWND found = FindVisibleControl(root, id))
        return found;
    const DWORD thread = GetWindowThreadProcessId(root, nullptr);
    for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT))
        if (top != root && IsWindowVisible(top) && GetWindowThreadProcessId(top, nullptr) == thread)
            if (HWND found = FindVisibleControl(top, id))
                return found;
    return nullptr;
}

bool ControlRect(int id, RECT& r)
{
    HWND control = ScriptControl(id);
    return control && GetWindowRect(control, &r);
}

// A click as a person makes it: what the press posts is handled before the button comes up.
// A single click: it pairs with no press before or after it.
void ScriptClick(POINT p)
{
    ForgetLastPress();
    MouseMove(p);
    MouseButton(p, Button::Left, true);
    PumpUntilIdle();
    MouseButton(p, Button::Left, false);
    ForgetLastPress();
}

// The modal loops of this thread, innermost last, with the filter each hands its messages to.
struct ModalLoop {
    HWND window;
    ModalFilter filter;
    void* context;
};
thread_local std::vector<ModalLoop> t_modal;

// Waits at most 10 ms for one message and hands it on as the innermost modal loop does (its
// filter first, so a dialog's own key handling sees input from a display); false when none
// came. `message` receives the message taken.
bool TakeOneMessage(UINT* message = nullptr)
{
    MSG m;
    if (GetMessageTimeout(&m, nullptr, 0, 0, 10) <= 0)
        return false;
    if (message)
        *message = m.message;
    bool taken;
    if (!t_modal.empty() && t_modal.back().filter) {
        taken = t_modal.back().filter(&m, t_modal.back().context);
    } else {
        HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
        taken = root && IsDialog(root) && IsDialogMessageW(root, &m);
    }
    if (!taken) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return true;
}

} // namespace

HWND FindVisibleControl(HWND root, int id)
{
    std::vector<HWND> pending { root };
    while (!pending.empty()) {
        HWND h = pending.front();
        pending.erase(pending.begin());
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c))
                continue;
            if (GetDlgCtrlID(c) == id)
                return c;
            pending.push_back(c);
        }
    }
    return nullptr;
}

int PumpUntilIdle()
{
    int handled = 0;
    MSG m;
    while (handled < 1000000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++handled;
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
        if (root && IsDialog(root) && IsDialogMessageW(root, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return handled;
}

std::string DumpTree(HWND root)
{
    std::ostringstream out;
    DumpInto(out, root, 0, GetFocus(), GetActiveWindow());
    return out.str();
}

bool SaveWindowPng(HWND window, const std::string& path)
{
    HWND root = GetAncestor(window, GA_ROOT);
    auto w = Find(root);
    if (!w)
        return false;
    UpdateWindow(root);
    std::shared_ptr<gfx::Surface> surface;
    {
        std::lock_guard lock(Sys().mutex);
        surface = w->surface;
    }
    return surface && gfx::SavePng(*surface, path);
}

namespace {

// One line of a driver script. False with `error` set on a bad line.
bool RunLine(const std::string& line, int number, std::string& error)
{
    if (line.empty() || line[0] == '#')
        return true;
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string rest;
    std::getline(words >> std::ws, rest);
    // The message names the line and the word at fault: the command when it is unknown, else
    // the arguments (or the end of the line when there are none).
    auto bad = [&](const char* why, const std::string& word = std::string()) {
        const std::string at = !word.empty() ? word : rest.empty() ? std::string("end of line") : rest;
        error = "line " + std::to_string(number) + ": " + why + " (at \"" + Shown(at) + "\")";
        return false;
    };
    std::istringstream args(rest);
    if (command == "click" || command == "move") {
        POINT p;
        if (!(args >> p.x >> p.y))
            return bad("needs X Y");
        command == "click" ? ScriptClick(p) : MouseMove(p);
    } else if (command == "clickid") {
        int id;
        if (!(args >> id))
            return bad("needs a control id");
        RECT r;
        if (!ControlRect(id, r))
            return bad("no such control");
        ScriptClick(POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
    } else if (command == "clickpart" || command == "movepart") {
        // A point of a control given in percent of its width and height.
        int id, px, py;
        if (!(args >> id >> px >> py) || px < 0 || px > 100 || py < 0 || py > 100)
            return bad("needs ID X% Y%");
        RECT r;
        if (!ControlRect(id, r))
            return bad("no such control", std::to_string(id));
        const POINT at { r.left + MulDiv(r.right - r.left - 1, px, 100), r.top + MulDiv(r.bottom - r.top - 1, py, 100) };
        command == "clickpart" ? ScriptClick(at) : MouseMove(at);
    } else if (command == "key") {
        int vk;
        if (!(args >> vk) || vk <= 0 || vk > 255)
            return bad("needs a virtual key 1-255");
        PressKey(vk);
    } else if (command == "type") {
        TypeText(FromUtf8(rest));
    } else if (command == "advance") {
        std::uint64_t ms;
        if (!(args >> ms))
            return bad("needs milliseconds");
        AdvanceClock(ms);
    } else if (command == "pump") {
        PumpUntilIdle();
    } else if (command == "dump") {
        if (rest.empty())
            return bad("needs a file");
        PumpUntilIdle();
        std::ofstream out(rest, std::ios::binary | std::ios::trunc);
        out << DumpTree(ScriptTarget());
        if (!out)
            return bad("cannot write the file");
    } else if (command == "dumpall") {
        // Every visible top-level window of the thread, from the top.
        if (rest.empty())
            return bad("needs a file");
        PumpUntilIdle();
        std::ofstream out(rest, std::ios::binary | std::ios::trunc);
        const DWORD thread = GetWindowThreadProcessId(ScriptTarget(), nullptr);
        for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT))
            if (IsWindowVisible(top) && GetWindowThreadProcessId(top, nullptr) == thread)
                out << DumpTree(top);
        if (!out)
            return bad("cannot write the file");
    } else if (command == "png") {
        if (rest.empty())
            return bad("needs a file");
        PumpUntilIdle();
        if (!SaveWindowPng(ScriptTarget(), rest))
            return bad("cannot save the picture");
    } else if (command == "layout") {
        // The layout faults of the window (plat/LayoutCheck.h), one a line; empty when none.
        if (rest.empty())
            return bad("needs a file");
        PumpUntilIdle();
        std::ofstream out(rest, std::ios::binary | std::ios::trunc);
        for (const std::string& fault : LayoutFaults(ScriptTarget()))
            out << fault << '\n';
        if (!out)
            return bad("cannot write the file");
    } else if (command == "serve") {
        // Input from elsewhere (a display): announce the controls' centres in READY, then
        // take messages until DONE exists (at most 60 seconds).
        std::string ready, done;
        if (!(args >> ready >> done))
            return bad("needs READY DONE files");
        PumpUntilIdle();
        {
            std::ofstream out(ready + ".tmp", std::ios::binary | std::ios::trunc);
            HWND target = ScriptTarget();
            for (HWND c = GetWindow(target, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                RECT r;
                GetWindowRect(c, &r);
                out << GetDlgCtrlID(c) << ' ' << (r.left + r.right) / 2 << ' ' << (r.top + r.bottom) / 2 << '\n';
            }
        }
        std::rename((ready + ".tmp").c_str(), ready.c_str());
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until && !std::ifstream(done)) {
            TakeOneMessage();
        }
    } else if (command == "await") {
        // Takes messages until the control is there, shown and enabled, as a person waits for
        // a button that other threads' work shows or turns on (at most SECONDS, 60 unless given).
        int id;
        if (!(args >> id))
            return bad("needs a control id");
        int seconds = 60;
        if (!(args >> std::ws).eof() && (!(args >> seconds) || seconds <= 0))
            return bad("needs a time-out of whole seconds");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            PumpUntilIdle();
            HWND control = ScriptControl(id);
            if (control && IsWindowVisible(control) && IsWindowEnabled(control))
                break;
            if (std::chrono::steady_clock::now() >= until)
                return bad("the control stayed hidden or disabled");
            TakeOneMessage();
        }
    } else if (command == "awaittext") {
        // Takes messages until the control is shown and its text holds TEXT (the rest of the
        // line), as a person waits for a status line to say so (at most 60 seconds).
        int id;
        if (!(args >> id))
            return bad("needs a control id");
        std::string wanted;
        std::getline(args >> std::ws, wanted);
        if (wanted.empty())
            return bad("needs a text", "end of line");
        const std::wstring text = FromUtf8(wanted);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            PumpUntilIdle();
            HWND control = ScriptControl(id);
            if (control && IsWindowVisible(control) && WindowText(control).find(text) != std::wstring::npos)
                break;
            if (std::chrono::steady_clock::now() >= until)
                return bad("the control never showed the text", wanted);
            TakeOneMessage();
        }
    } else if (command == "settle") {
        // Takes messages until none but timer ticks has come for MS milliseconds, as a person
        // waits for a window that other threads' work is still drawing (at most 60 seconds).
        int ms;
        if (!(args >> ms) || ms < 0)
            return bad("needs milliseconds");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto quietSince = std::chrono::steady_clock::now();
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (now - quietSince >= std::chrono::milliseconds(ms) || now >= until)
                break;
            UINT message = 0;
            if (TakeOneMessage(&message) && message != WM_TIMER)
                quietSince = std::chrono::steady_clock::now();
        }
    } else if (command == "answer") {
        int answer;
        if (!(args >> answer))
            return bad("needs a number");
        QueueMessageBoxAnswer(answer);
    } else if (command == "file") {
        QueueFileDialogAnswer(FromUtf8(rest));
    } else if (command == "shellcalls") {
        // The shell and help calls of this module so far, "what target parameters" a line.
        if (rest.empty())
            return bad("needs a file");
        std::ofstream out(rest, std::ios::binary | std::ios::trunc);
        for (const ShellCall& call : ShellCalls())
            out << ToUtf8(call.what) << ' ' << ToUtf8(call.target) << ' ' << ToUtf8(call.parameters) << '\n';
        if (!out)
            return bad("cannot write the file");
    } else {
        return bad("unknown command", command);
    }
    // Input is taken as a person gives it: each step lands before the next.
    if (command == "click" || command == "move" || command == "clickid" || command == "clickpart"
        || command == "movepart" || command == "key" || command == "type")
        PumpUntilIdle();
    return true;
}

// The script running on this thread. A line whose input opens a modal window does not return
// until that window ends; the window's modal loop goes on with the following lines
// (ContinueScriptInModalLoop), so a script drives the windows a click opens as a person would.
// A script started in a modal window stops when that window ends; the lines left wait for the
// next modal window (of any thread), so one script answers a run's windows in turn.
struct ScriptRun {
    std::vector<std::string> lines;
    std::size_t next = 0;
    std::string error;
    bool failed = false;
    // The run's own script (QEL_UI_SCRIPT): a bad line or a window it leaves open ends the run.
    bool fromFile = false;
    bool LinesLeft() const { return !failed && next < lines.size(); }
};

thread_local ScriptRun* t_script = nullptr;

std::mutex g_pendingMutex;
std::unique_ptr<ScriptRun> g_pending; // lines left for the next modal window
std::atomic<bool> g_fileRunStarted { false };

// QEL_UI_SCRIPT names a script no run of this process has started yet.
bool FileScriptWaits()
{
    const char* name = std::getenv("QEL_UI_SCRIPT");
    return name && *name && !g_fileRunStarted;
}

bool ModalEnded(HWND window)
{
    auto w = Find(window);
    if (!w)
        return true;
    std::lock_guard lock(Sys().mutex);
    return w->modalEnded;
}

std::string TitleOf(HWND window)
{
    return ToUtf8(WindowText(window));
}

template <typename Done>
void RunLines(ScriptRun& run, Done done)
{
    while (run.LinesLeft() && !done()) {
        std::size_t index = run.next++;
        if (!RunLine(run.lines[index], static_cast<int>(index + 1), run.error)) {
            run.failed = true;
            if (run.fromFile)
                EndRun("UI script: " + run.error);
        }
    }
}

// The run's script has no lines left and `window` is still open: headless, nobody will answer
// it. What the last lines set going may still end it: messages are taken for a while first.
void EndIfLeftOpen(const ScriptRun& run, HWND window)
{
    if (!run.fromFile || run.failed || !window || HasBackend() || GetPropW(window, kMessageBoxProp))
        return; // a message box is the caller's (EndRunIfNobodyAnswers)
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ModalEnded(window) && std::chrono::steady_clock::now() < until)
        TakeOneMessage();
    if (!ModalEnded(window))
        EndRun("UI script: the script ended with the window \"" + TitleOf(window) + "\" open:\n" + DumpTree(window));
}

// Runs `run` on this thread in `home` (null: outside any modal window) until it ends or home
// ends; lines left then wait for the next modal window.
bool Drive(std::unique_ptr<ScriptRun> run, HWND home, std::string& error)
{
    ScriptRun* outer = std::exchange(t_script, run.get());
    RunLines(*run, [home] { return home && ModalEnded(home); });
    if (!run->failed && !run->LinesLeft())
        EndIfLeftOpen(*run, home); // still the running script: it is not started again meanwhile
    t_script = outer;
    if (run->failed) {
        error = run->error;
        return false;
    }
    if (run->LinesLeft()) {
        std::lock_guard lock(g_pendingMutex);
        g_pending = std::move(run);
    }
    return true;
}

std::unique_ptr<ScriptRun> MakeRun(const std::string& text, bool fromFile)
{
    auto run = std::make_unique<ScriptRun>();
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        run->lines.push_back(line);
    run->fromFile = fromFile;
    return run;
}

} // namespace

void ContinueScriptInModalLoop(HWND window, ModalFilter filter, void* context)
{
    t_modal.push_back(ModalLoop { window, filter, context });
    if (t_script) {
        RunLines(*t_script, [window] { return ModalEnded(window); });
        if (!t_script->LinesLeft())
            EndIfLeftOpen(*t_script, window);
        return;
    }
    std::unique_ptr<ScriptRun> run;
    {
        std::lock_guard lock(g_pendingMutex);
        run = std::move(g_pending);
    }
    std::string error;
    if (!run && GetPropW(window, kMessageBoxProp) && FileScriptWaits()) {
        // A box before any window that starts the run's script: the script starts in the box.
        if (!RunScriptFile(error))
            EndRun("UI script: " + error);
        return;
    }
    if (!run)
        return;
    if (!Drive(std::move(run), window, error))
        std::fprintf(stderr, "UI script: %s\n", error.c_str());
}

void ModalLoopEnded(HWND window)
{
    auto it
        = std::find_if(t_modal.rbegin(), t_modal.rend(), [window](const ModalLoop& l) { return l.window == window; });
    if (it != t_modal.rend())
        t_modal.erase(std::next(it).base());
}

void DropPendingScript()
{
    std::lock_guard lock(g_pendingMutex);
    g_pending.reset();
}

bool ScriptHasLinesLeft()
{
    if ((t_script && t_script->LinesLeft()) || FileScriptWaits())
        return true;
    std::lock_guard lock(g_pendingMutex);
    return g_pending && g_pending->LinesLeft();
}

void EndRunIfNobodyAnswers(HWND window)
{
    if (HasBackend() || ModalEnded(window) || !GetPropW(window, kMessageBoxProp) || ScriptHasLinesLeft())
        return;
    std::wstring text;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) == 0xFFFF)
            text = WindowText(c);
    EndRun("UI script: no line of the script answers the message box \"" + TitleOf(window) + "\": " + ToUtf8(text));
}

void EndRun(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(2);
}

bool RunScript(const std::string& text, std::string& error)
{
    return Drive(MakeRun(text, false), t_modal.empty() ? nullptr : t_modal.back().window, error);
}

bool RunScriptFile(std::string& error)
{
    const char* name = std::getenv("QEL_UI_SCRIPT");
    if (!name || !*name)
        return true;
    // A run whose lines wait for the next window, or one going on here, is not started again.
    {
        std::lock_guard lock(g_pendingMutex);
        if ((g_pending && g_pending->LinesLeft() && g_pending->fromFile) || (t_script && t_script->fromFile))
            return true;
    }
    g_fileRunStarted = true;
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        error = std::string("cannot read ") + name;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Drive(MakeRun(text.str(), true), t_modal.empty() ? nullptr : t_modal.back().window, error);
}

} // namespace plat::ui
