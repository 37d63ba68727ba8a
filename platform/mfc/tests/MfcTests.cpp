// The class library over the window system: message maps and their order, reflected
// notifications, objects attached before the first message, modal dialogs with
// PreTranslateMessage, data exchange, the scripted file dialog.
#include "plat/Loader.h"
#include "plat/UiDriver.h"
#include "plat/mfc/AfxControls.h"
#include "plat/mfc/AfxDialog.h"
#include "plat/mfc/AfxVSListBox.h"
#include "plat/mfc/AfxWinApp.h"
#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace plat;
using namespace plat::mfc;

namespace {

// Handlers append here as they run, so a test can check who handled a message and in what order.
// SetUp empties it, because entries left by an earlier test would break the exact comparisons.
std::vector<std::string> g_log;

// Takes its own BN_CLICKED through the reflect entry in its map. The accessible name differs from
// the window text "Own", so the tree dump can show which of the two it prints.
class CountingButton : public CButton {
public:
    std::wstring GetAccessibleName() const override { return L"Own button"; }
    void OnClickedSelf() { g_log.push_back("button handled its own click"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClickedSelf)
END_MESSAGE_MAP()

class BaseWindow : public CWnd {
public:
    int OnCreate(CREATESTRUCTW*)
    {
        // Looked up while WM_CREATE is still being handled: "yes" needs the handle to be tied to
        // this object before CreateEx returns.
        g_log.push_back(std::string("create, attached ") + (FromHandlePermanent(m_hWnd) == this ? "yes" : "no"));
        return 0;
    }
    void OnPaint()
    {
        // Needed even though nothing is drawn: the paint DC validates the update region, and
        // without that WM_PAINT would keep coming back.
        CPaintDC dc(this);
        g_log.push_back("base paint");
    }
    void OnPlainClicked() { g_log.push_back("parent saw plain click"); }
    // Mapped for id 2 but expected to stay silent, since the button with that id handles the click
    // itself. Its text turning up in the log would mean that reflection came too late.
    void OnOwnClicked() { g_log.push_back("parent saw reflected click"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseWindow, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_BN_CLICKED(1, OnPlainClicked)
ON_BN_CLICKED(2, OnOwnClicked)
END_MESSAGE_MAP()

class DerivedWindow : public BaseWindow {
public:
    // Chosen by this class's own ON_WM_PAINT entry, which is searched before the map of
    // BaseWindow; the base handler must then not run at all.
    void OnPaint()
    {
        CPaintDC dc(this);
        g_log.push_back("derived paint");
    }
    // Doubles wParam so that the caller can tell a returned result from a default one: 21 sent
    // gives 42 back.
    LRESULT OnPing(WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 2); }
    DECLARE_MESSAGE_MAP()
};
// WM_CREATE is not listed here, so it falls through to the entry in BaseWindow's map, which writes
// the first line of the log.
BEGIN_MESSAGE_MAP(DerivedWindow, BaseWindow)
ON_WM_PAINT()
ON_MESSAGE(WM_APP + 1, OnPing)
END_MESSAGE_MAP()

class MfcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        ui::ClearRecords();
        // Time stands at 0 until a test calls AdvanceClock, so timers come due at a chosen moment
        // and not by the speed of the machine.
        ui::UseVirtualClock(0);
    }
    plat::test::TempRoot m_root;
};

TEST_F(MfcTest, MessageMapsDerivedFirstAndReflectedNotifications)
{
    DerivedWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    EXPECT_EQ(g_log.at(0), "create, attached yes");
    CButton plain;
    CountingButton own;
    ASSERT_TRUE(plain.Create(L"Plain", WS_VISIBLE, CRect(10, 10, 60, 30), &w, 1));
    ASSERT_TRUE(own.Create(L"Own", WS_VISIBLE, CRect(80, 10, 130, 30), &w, 2));
    // WM_PAINT comes from the queue and not from CreateEx, so the paint entries can be checked
    // only after pumping.
    ui::PumpUntilIdle();
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "derived paint"), g_log.end());
    EXPECT_EQ(std::find(g_log.begin(), g_log.end(), "base paint"), g_log.end());
    EXPECT_EQ(w.SendMessage(WM_APP + 1, 21), 42);

    // Drops the create and paint entries, because the clicks below are compared against the
    // complete log.
    g_log.clear();
    ui::ClickControl(w.m_hWnd, 1);
    ui::ClickControl(w.m_hWnd, 2);
    ui::PumpUntilIdle();
    std::vector<std::string> expected { "parent saw plain click", "button handled its own click" };
    // Comparing the whole vector also proves what is absent: "parent saw reflected click" would
    // make it one entry too long.
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain.m_hWnd), &plain);
    // The tree dump names what assistive technology would read.
    std::string tree = ui::DumpTree(w.m_hWnd);
    EXPECT_NE(tree.find("Button 2 \"Own\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("name=\"Own button\""), std::string::npos) << tree;
    // Only an object that supplies its own accessible name gets a name= part; the plain button
    // shows just its window text.
    EXPECT_EQ(tree.find("name=\"Plain\""), std::string::npos) << tree;
    EXPECT_NE(CWnd::FromHandle(GetDlgItem(w.m_hWnd, 1)), nullptr);
    // Destroying the parent takes the child windows along while the C++ objects on the stack live
    // on, so their handles have to become null.
    w.DestroyWindow();
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(plain.m_hWnd, nullptr); // detached when its window went
}

// Builds the dialog in memory, shared by both modal tests. Ids 10 and 11 are the fields
// SettingsDialog exchanges; the OK button is what each test clicks to finish.
DialogTemplate SettingsTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 150;
    t.cy = 60;
    t.title = L"Settings";
    t.Add(L"Edit", L"", 10, WS_TABSTOP | WS_BORDER, 5, 5, 60, 12);
    t.Add(L"Edit", L"", 11, WS_TABSTOP | WS_BORDER, 5, 20, 60, 12);
    t.Add(L"Button", L"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 40, 50, 14);
    return t;
}

class SettingsDialog : public CDialog {
public:
    // The starting values of name and copies are what the two fields must show when the dialog
    // opens; OnScript checks for "Plotter" and "2".
    std::wstring name { L"Plotter" };
    int copies { 2 };
    // Counts WM_CREATE, which has to reach the map exactly once for a window made by DoModal.
    int creates { 0 };
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        g_log.push_back("init");
        return true;
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        // The same two lines serve both directions: members fill the fields on opening, and OK
        // reads the fields back. Text that is no number in field 11 makes the exchange fail and
        // keeps the dialog open.
        DDX_Text(dx, 10, name);
        DDX_Text(dx, 11, copies);
    }
    // Enter and Escape never end this dialog by themselves.
    bool PreTranslateMessage(MSG* m) override
    {
        // Returning true swallows the key before the dialog's keyboard handling can turn it into
        // Cancel or OK. Other keys, such as End and the typed x, go on to the base class.
        if (m->message == WM_KEYDOWN && (m->wParam == static_cast<WPARAM>(VK_ESCAPE) || m->wParam == static_cast<WPARAM>(VK_RETURN)))
            return true;
        return CDialog::PreTranslateMessage(m);
    }
    int OnCreate(CREATESTRUCTW*)
    {
        ++creates;
        return 0;
    }
    // First step of a relay: message +5 lands here, +7 in OnType, +6 in OnFix. Each step posts the
    // next one instead of calling it, so the modal loop can work through the input given so far.
    LRESULT OnScript(WPARAM, LPARAM)
    {
        // Runs inside the modal loop: the person's actions.
        EXPECT_EQ(GetDlgItem(10)->GetWindowText(), L"Plotter");
        EXPECT_EQ(GetDlgItem(11)->GetWindowText(), L"2");
        // Either key would normally close the dialog. If one got through, the later steps would
        // not run and "still open" would be missing from the log.
        ui::PressKey(VK_ESCAPE);
        ui::PressKey(VK_RETURN);
        // Moves the focus to the copies field, which the keys pressed in OnType depend on.
        ui::ClickControl(m_hWnd, 11);
        PostMessage(WM_APP + 7); // keys go to the focus of the time they are given
        return 0;
    }
    LRESULT OnType(WPARAM, LPARAM)
    {
        // Puts the caret behind the "2", so that the typed x gives "2x" and does not land in front
        // of the digit or replace it.
        ui::PressKey(VK_END);
        ui::TypeText(L"x"); // "2x": not a number, the dialog stays
        // Queued before the click, because the box appears while that click is being handled and
        // needs its answer ready by then.
        ui::QueueMessageBoxAnswer(IDOK); // the box saying so
        ui::ClickControl(m_hWnd, IDOK);
        PostMessage(WM_APP + 6);
        return 0;
    }
    LRESULT OnFix(WPARAM, LPARAM)
    {
        g_log.push_back("still open");
        // Replaces "2x" by a valid number. The next OK can then read the fields, ends the loop and
        // leaves 5 in copies.
        GetDlgItem(11)->SetWindowText(L"5");
        ui::ClickControl(m_hWnd, IDOK);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SettingsDialog, CDialog)
ON_WM_CREATE()
ON_MESSAGE(WM_APP + 5, OnScript)
ON_MESSAGE(WM_APP + 6, OnFix)
ON_MESSAGE(WM_APP + 7, OnType)
END_MESSAGE_MAP()

TEST_F(MfcTest, ModalDialogExchangesDataAndKeepsEnterAndEscape)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    DialogTemplate t = SettingsTemplate();
    SettingsDialog dialog;
    dialog.InitModalIndirect(&t, &owner);
    // The script starts once the loop runs.
    PostMessageW(nullptr, WM_NULL, 0, 0);
    // A static member function serves as the timer callback because SetTimer takes a plain
    // function pointer. It finds the dialog through the active window, as the test has no handle
    // for a window that DoModal has yet to create.
    struct Starter {
        static void Tick(HWND, UINT, UINT_PTR id, DWORD)
        {
            // A timer without a window gets an id chosen by the system, so the id passed to the
            // callback is the one to kill. Killing it first makes the script start once only.
            KillTimer(nullptr, id);
            if (HWND d = GetActiveWindow())
                PostMessageW(d, WM_APP + 5, 0, 0);
        }
    };
    SetTimer(nullptr, 0, 10, Starter::Tick);
    // Makes the 10 ms timer due before the loop is entered, since nothing could advance the clock
    // from here once DoModal blocks.
    ui::AdvanceClock(10);
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.creates, 1);
    EXPECT_EQ(dialog.copies, 5);
    EXPECT_EQ(dialog.name, L"Plotter");
    ASSERT_EQ(ui::ShownBoxes().size(), 1u); // "2x" refused once
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "still open"), g_log.end());
    // A modal dialog disables its owner while it runs; the owner must take input again afterwards.
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// DoModal runs the platform's modal loop: entered with nothing queued it waits for its timer
// and for a click another thread injects, and ends by OnOK's EndDialog, not by running dry.
class WaitingDialog : public CDialog {
public:
    // Atomic, as is the handle below: the dialog's thread writes them while the person thread
    // polls them.
    std::atomic<int> ticks { 0 };
    std::atomic<HWND> shown { nullptr }; // set once the timer runs
    bool OnInitDialog() override
    {
        // The timer has to be set before the handle is published. The other thread advances the
        // clock soon after it sees the handle, and a timer set after that advance would never come
        // due.
        SetTimer(1, 500);
        shown = m_hWnd;
        return CDialog::OnInitDialog();
    }
    void OnTimer(UINT_PTR id)
    {
        // Stops the repeating timer at its first tick, so the final count of 1 stays exact.
        KillTimer(id);
        ++ticks;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(WaitingDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(MfcTest, DoModalWaitsForTimerAndInputAndEndsOnlyByEndDialog)
{
    DialogTemplate t = SettingsTemplate();
    WaitingDialog dialog;
    dialog.InitModalIndirect(&t);
    std::atomic<bool> returned { false }, personDone { false };
    std::thread person([&] {
        // Gives the dialog 150 ms of real time and then reports whether DoModal is still running.
        // Virtual time does not move meanwhile, so a loop that gives up on an empty queue is
        // caught here.
        auto idleWhileRunning = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return !returned;
        };
        bool allSteps = false;
        // A failed ASSERT returns only from the function it stands in. This inner lambda confines
        // that return, so the clean-up and the personDone flag behind it are still reached.
        [&] {
            // The clock moves only once the dialog's timer is set, however slowly the dialog comes up.
            ASSERT_TRUE(plat::test::WaitFor([&] { return dialog.shown.load() != nullptr; }, std::chrono::seconds(60)))
                << "no dialog";
            ASSERT_TRUE(idleWhileRunning()) << "ended on an empty queue";
            // Exactly the interval of the dialog's timer, so one tick comes due.
            ui::AdvanceClock(500);
            ASSERT_TRUE(plat::test::WaitFor([&] { return dialog.ticks == 1; }, std::chrono::seconds(10)));
            ASSERT_TRUE(idleWhileRunning()) << "ended after the timer";
            ui::ClickControl(dialog.shown, IDOK);
            allSteps = true;
        }();
        // A failed step leaves the loop waiting: end it, so that the test fails instead of hanging.
        if (!allSteps && dialog.shown.load())
            PostMessageW(dialog.shown, WM_COMMAND, IDCANCEL, 0);
        personDone = true;
    });
    INT_PTR result = dialog.DoModal();
    // Set at once after the loop ends, so that a person thread still in its checks learns that the
    // dialog ended too early.
    returned = true;
    // A loop that ended early leaves the person's sends to this thread: serve them until done.
    for (MSG m; !personDone;)
        if (GetMessageTimeout(&m, nullptr, 0, 0, 20) > 0)
            DispatchMessageW(&m);
    // Joined only after personDone is seen. Joining earlier could deadlock, with the person
    // waiting for this thread to answer a sent message while this thread waits for the person.
    person.join();
    // IDOK also tells the click apart from the clean-up path, which ends the dialog with IDCANCEL.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.ticks, 1);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(MfcTest, ListControlInReportMode)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 300, 200), &owner, 5));
    EXPECT_EQ(list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.InsertItem(0, L"A0"), 0);
    // Item 0, subitem 1: the text under "Size" of the row just inserted. The item count stays 1,
    // as a subitem is no row of its own.
    EXPECT_TRUE(list.SetItemText(0, 1, L"841 x 1189"));
    EXPECT_EQ(list.GetItemCount(), 1);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    LVCOLUMNW col;
    // The mask names the fields GetColumn is to fill, so only fmt and cx may be read afterwards.
    col.mask = LVCF_FMT | LVCF_WIDTH;
    ASSERT_TRUE(list.GetColumn(1, &col));
    EXPECT_EQ(col.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(col.cx, 60);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

class ClickedList : public CListCtrl {
public:
    // Exactly 1 is expected after one click: 0 would mean the notification got lost, 2 that it was
    // delivered twice.
    int clicks { 0 };
    void OnClick(NMHDR*, LRESULT* result)
    {
        ++clicks;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClickedList, CListCtrl)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

// A list handles its own click whatever its id, also one beyond 16 bits; the parent's map
// never sees it.
TEST_F(MfcTest, ListHandlesItsOwnClickWhateverItsId)
{
    // 5 is an ordinary id and 0xFFFF the largest that fits in 16 bits. 0x1F8302 does not fit: cut
    // to its low word it would be 0x8302, and a lookup by that id would miss the list.
    for (const UINT id : { 5u, 0xFFFFu, 0x1F8302u }) {
        SCOPED_TRACE(id);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ClickedList list;
        ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 300, 200), &owner, id));
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
        list.InsertItem(0, L"A0");
        ui::PumpUntilIdle();
        ASSERT_TRUE(ui::ClickControl(owner.m_hWnd, static_cast<int>(id)));
        ui::PumpUntilIdle();
        EXPECT_EQ(list.clicks, 1);
        owner.DestroyWindow();
    }
}

// Three distinct colours, so a single background pixel tells whether the field's handler, the
// parent or the system chose the brush.
constexpr COLORREF kFieldBrush = RGB(10, 200, 30), kFieldText = RGB(200, 20, 40), kOwnBrush = RGB(90, 60, 220);

// Colours a field picks for itself from the reflected colour messages.
struct FieldColours {
    FieldColours() = default;
    // Not copyable because the destructor deletes the brush; a copy would delete the same handle a
    // second time.
    FieldColours(const FieldColours&) = delete;
    FieldColours& operator=(const FieldColours&) = delete;
    ~FieldColours() { DeleteObject(brush); }
    // Returns a brush this object keeps owning, so it must outlive the field's painting. The
    // transparent mode keeps the letters from filling their cells with the DC's background colour
    // over the brush.
    HBRUSH Answer(HDC dc)
    {
        ++asked;
        SetTextColor(dc, kFieldText);
        SetBkMode(dc, TRANSPARENT);
        return brush;
    }
    HBRUSH brush { CreateSolidBrush(kFieldBrush) };
    int asked { 0 };
};

class ColouredEdit : public CEdit, public FieldColours {
public:
    HBRUSH OnColours(HDC dc) { return Answer(dc); }
    DECLARE_MESSAGE_MAP()
};
// An editable field asks for its colours with WM_CTLCOLOREDIT, a read-only one with
// WM_CTLCOLORSTATIC. Both entries are needed for the field to look the same in either state.
BEGIN_MESSAGE_MAP(ColouredEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT(WM_CTLCOLOREDIT, OnColours)
ON_WM_CTLCOLOR_REFLECT(WM_CTLCOLORSTATIC, OnColours)
END_MESSAGE_MAP()

class ColouredCombo : public CComboBox, public FieldColours {
public:
    HBRUSH OnColours(HDC dc) { return Answer(dc); }
    DECLARE_MESSAGE_MAP()
};
// The edit field inside a combo box sends its colour message to the combo box, its parent window,
// which is why this object can answer for it.
BEGIN_MESSAGE_MAP(ColouredCombo, CComboBox)
ON_WM_CTLCOLOR_REFLECT(WM_CTLCOLOREDIT, OnColours)
END_MESSAGE_MAP()

// A parent that may answer the colours of its children itself.
class ColourParent : public CWnd {
public:
    ~ColourParent() override { DeleteObject(own); }
    // A null brush means that the parent has no answer, and the message then goes on to the
    // child's own handler.
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) override { return answers ? own : nullptr; }
    bool answers { false };
    HBRUSH own { CreateSolidBrush(kOwnBrush) };
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColourParent, CWnd)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// The background and whether the text colour (red) shows in what `field` paints.
std::pair<COLORREF, bool> Painted(HWND field)
{
    RECT c;
    GetClientRect(field, &c);
    HDC screen = GetDC(field);
    // Painting into a memory bitmap keeps the result independent of what covers the window, and
    // lets the pixels be read back.
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, c.right, c.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // Sent, not posted, so background and text are in the bitmap when the call returns.
    SendMessageW(field, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT | PRF_ERASEBKGND);
    bool text = false;
    // A pixel counts as text when its red exceeds its green by more than 60. The text colour has
    // 200 against 20 and passes; the field brush with 10 against 200 and the parent's brush with
    // 90 against 60 do not.
    for (int y = 0; y < c.bottom; ++y)
        for (int x = 0; x < c.right; ++x)
            if (const COLORREF p = GetPixel(mem, x, y); GetRValue(p) > GetGValue(p) + 60) {
                text = true; // the red of the field's text, smoothed at its edges
            }
    // Taken two pixels in from the right edge at half height, where the short left-aligned text
    // does not reach.
    const COLORREF background = GetPixel(mem, c.right - 2, c.bottom / 2);
    // The bitmap has to leave the DC before it is deleted, as GDI does not delete a bitmap that is
    // still selected.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(field, screen);
    return { background, text };
}

// A parent hands the colour message of a field to the field's own object, or for a combo box's
// field to the combo box: the field paints with the brush and text colour it answers. A parent's
// own answer comes first; a field without a handler keeps the system's colours.
TEST_F(MfcTest, ColourMessagesReachTheFieldsOwnHandler)
{
    // The first two rows reach the field's handler by its two different messages; in the third the
    // parent answers and the handler must not be asked.
    const struct {
        const char* what;
        bool parentAnswers;
        bool readOnly;
    } rows[] = { { "editable", false, false }, { "read-only", false, true }, { "parent's own", true, false } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ColourParent parent;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        parent.answers = row.parentAnswers;
        ColouredEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 34), &parent, 5));
        edit.SetWindowText(L"WWWW");
        edit.SetReadOnly(row.readOnly);
        const auto [background, text] = Painted(edit.m_hWnd);
        EXPECT_EQ(background, row.parentAnswers ? kOwnBrush : kFieldBrush);
        // The parent supplies only a brush and sets no text colour, so no red may show when its
        // answer is used.
        EXPECT_EQ(text, !row.parentAnswers);
        EXPECT_EQ(edit.asked > 0, !row.parentAnswers);

        CEdit plain;
        ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 210, 64), &parent, 6));
        plain.SetWindowText(L"WWWW");
        EXPECT_EQ(Painted(plain.m_hWnd).first, row.parentAnswers ? kOwnBrush : GetSysColor(COLOR_WINDOW));
        // Destroys the fields' windows while the brushes still exist. At the end of the scope the
        // FieldColours base goes before CEdit, so a window still alive then would be left with a
        // deleted brush.
        parent.DestroyWindow();
    }

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    ColouredCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 210, 200), &owner, 7));
    // With CBS_DROPDOWN the combo box holds an edit field as its child window, and that field is
    // what gets painted and checked.
    HWND field = GetWindow(combo.m_hWnd, GW_CHILD);
    ASSERT_NE(field, nullptr);
    SetWindowTextW(field, L"WWWW");
    const auto [background, text] = Painted(field);
    EXPECT_EQ(background, kFieldBrush);
    EXPECT_TRUE(text);
    EXPECT_GT(combo.asked, 0);
    owner.DestroyWindow();
}

class SliderOwner : public CWnd {
public:
    // -1 lies outside the slider's range of 0 to 100, so it remains as a sign that no scroll
    // message arrived.
    int lastPos { -1 };
    int lastId { 0 };
    void OnHScroll(UINT, UINT, CScrollBar* bar)
    {
        lastId = bar ? bar->GetDlgCtrlID() : 0;
        lastPos = static_cast<int>(bar->SendMessage(TBM_GETPOS));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SliderOwner, CWnd)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

TEST_F(MfcTest, ScrollMessagesHandTheSenderAsAScrollBarObject)
{
    SliderOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    CSliderCtrl slider; // not a CScrollBar: the handler gets a wrapper
    ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(10, 10, 210, 40), &owner, 9));
    slider.SetRange(0, 100);
    ui::ClickControl(owner.m_hWnd, 9);
    ui::PumpUntilIdle();
    EXPECT_EQ(owner.lastId, 9);
    // A click in the middle of a 0 to 100 range gives about 50; the tolerance of 2 absorbs the
    // rounding between pixels and positions.
    EXPECT_NEAR(owner.lastPos, 50, 2);
    // A wrapper made for the handler must not take the real window with it when it goes.
    EXPECT_TRUE(IsWindow(slider.m_hWnd));
    {
        CWnd* wrapper = CWnd::FromHandle(GetDlgItem(owner.m_hWnd, 9));
        EXPECT_EQ(wrapper, &slider); // the object attached to it
    }
}

TEST_F(MfcTest, FileDialogAnswersFromTheScript)
{
    CFileDialog save(false, L"xml", L"preset");
    // With no answer queued, the dialog behaves as if cancelled; the same object can then be shown
    // again.
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    ui::QueueFileDialogAnswer(L"/tmp/presets/office");
    EXPECT_EQ(save.DoModal(), IDOK);
    // The answered path has no extension, so the default one is added: "office" becomes
    // "office.xml".
    EXPECT_EQ(save.GetPathName(), L"/tmp/presets/office.xml");
}

// The dialog keeps its flags and filter for the caller, and each showing is recorded as asked
// for, cancelled or not.
TEST_F(MfcTest, FileDialogKeepsItsFlagsAndFilter)
{
    // The record is shared by all file dialogs, so it is emptied first; the count of 2 below then
    // covers just this test's two showings.
    ClearShownFileDialogs();
    CFileDialog open(true, L"tmpl", L"*.tmpl", 0x1000, L"Templates (*.tmpl)|*.tmpl||");
    EXPECT_EQ(open.GetFlags(), 0x1000u);
    EXPECT_EQ(open.GetFilter(), L"Templates (*.tmpl)|*.tmpl||");
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    CFileDialog plain(false);
    EXPECT_EQ(plain.GetFlags(), 0u);
    EXPECT_EQ(plain.GetFilter(), L"");
    ui::QueueFileDialogAnswer(L"/tmp/out");
    EXPECT_EQ(plain.DoModal(), IDOK);
    const auto shown = ShownFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].open);
    EXPECT_EQ(shown[0].defaultExtension, L"tmpl");
    EXPECT_EQ(shown[0].fileName, L"*.tmpl");
    EXPECT_EQ(shown[0].flags, 0x1000u);
    EXPECT_EQ(shown[0].filter, L"Templates (*.tmpl)|*.tmpl||");
    EXPECT_FALSE(shown[1].open);
    EXPECT_EQ(shown[1].flags, 0u);
    EXPECT_EQ(shown[1].filter, L"");
    ClearShownFileDialogs();
    EXPECT_TRUE(ShownFileDialogs().empty());
}

} // namespace

namespace {

// An editable list that keeps its entries unique and refuses to lose its last one.
class FoldPrograms : public CVSListBox {
public:
    std::vector<std::string> heard;
    bool OnBeforeRemoveItem(int index) override
    {
        heard.push_back("remove " + std::to_string(index));
        // Asked while the entry is still in the list: with two entries the removal may go on, with
        // one it is refused. The request is logged before the decision, so a refused one is heard
        // too.
        return GetCount() > 1;
    }
    void OnAfterAddItem(int index) override { heard.push_back("added " + std::to_string(index)); }
    void OnAfterRenameItem(int index) override { heard.push_back("renamed " + std::to_string(index)); }
    void OnAfterMoveItemUp(int index) override { heard.push_back("up " + std::to_string(index)); }
};

TEST_F(MfcTest, EditableListAddsRenamesMovesAndAsksBeforeRemoving)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT | WS_VISIBLE;
    t.cx = 200;
    t.cy = 120;
    t.title = L"Folding";
    t.Add(L"MfcVSListBox", L"", 1056, WS_TABSTOP, 5, 5, 184, 55);
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&t, nullptr));
    FoldPrograms list;
    // The template has already created the control's window; this attaches the derived object to
    // it, so that the overrides above are the ones called.
    ASSERT_TRUE(list.SubclassDlgItem(1056, &dialog));
    // An entry added by code is not reported: the first thing heard is "added 1" from the button,
    // never "added 0" for this one.
    list.AddItem(L"Letter fold");
    ui::PumpUntilIdle();

    // New: an entry opens for editing; Enter keeps it.
    HWND newButton = GetDlgItem(list.m_hWnd, 11);
    RECT r;
    GetWindowRect(newButton, &r);
    ui::Click(POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
    ui::PumpUntilIdle();
    ui::TypeText(L"Z fold");
    ui::PumpUntilIdle();
    // Commits the new entry. It is heard as "added 1" and not as a rename, although the name was
    // typed in the same way.
    ui::PressKey(VK_RETURN);
    ui::PumpUntilIdle();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemText(1), L"Z fold");

    // Up moves the selected (new) entry before the first.
    GetWindowRect(GetDlgItem(list.m_hWnd, 13), &r);
    ui::Click(POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
    ui::PumpUntilIdle();
    EXPECT_EQ(list.GetItemText(0), L"Z fold");

    // Remove twice: the second is refused by the derived class.
    GetWindowRect(GetDlgItem(list.m_hWnd, 12), &r);
    // The first click removes "Z fold" at index 0. The selection must then pass to the remaining
    // entry, or the second click would have nothing to ask about and "remove 0" would be heard
    // once only.
    for (int i = 0; i < 2; ++i) {
        ui::Click(POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
        ui::PumpUntilIdle();
    }
    EXPECT_EQ(list.GetCount(), 1);
    std::vector<std::string> expected { "added 1", "up 0", "remove 0", "remove 0" };
    EXPECT_EQ(list.heard, expected);
    dialog.DestroyWindow();
}

// The buttons in their order and sized to their images; the list below them.
TEST_F(MfcTest, EditableListButtonsFollowTheirImageSize)
{
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT | WS_VISIBLE;
    t.cx = 200;
    t.cy = 120;
    t.Add(L"MfcVSListBox", L"", 1056, WS_TABSTOP, 5, 5, 184, 55);
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&t, nullptr));
    CVSListBox list;
    EXPECT_EQ(list.GetButton(0), nullptr); // no window yet
    ASSERT_TRUE(list.SubclassDlgItem(1056, &dialog));
    CRect client;
    list.GetClientRect(&client);
    // Turns a child's screen rectangle into the list's client coordinates by subtracting the
    // screen position of the client origin, so that it can be compared with the client rectangle.
    auto placed = [&](HWND child) {
        RECT r;
        GetWindowRect(child, &r);
        POINT origin { 0, 0 };
        ClientToScreen(list.m_hWnd, &origin);
        return CRect(r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y);
    };
    struct Row {
        SIZE image;
        // The expected side of the square button is the image plus 4 pixels: 16 gives 20, and 24
        // gives 28. An image of 0 marks the row that leaves the default size alone.
        int side;
    } rows[] = { { { 0, 0 }, 20 }, { { 24, 24 }, 28 } }; // the default: 16 at 96 dpi
    for (const auto& r : rows) {
        if (r.image.cx)
            list.SetButtonSize(r.image);
        list.AdjustLayout();
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(list.GetButton(i), nullptr) << i;
            EXPECT_EQ(list.GetButton(i)->GetDlgCtrlID(), 11 + i) << i; // new, remove, up, down
            const CRect b = placed(list.GetButton(i)->m_hWnd);
            // The four buttons are packed against the right edge. With a side of 20, button 0
            // spans right - 80 to right - 60 and button 3 spans right - 20 to right.
            EXPECT_EQ(b, CRect(client.right - (4 - i) * r.side, 0, client.right - (3 - i) * r.side, r.side)) << i;
        }
        // The first child window is the inner list, which has to start right below the button row
        // and move down when the buttons grow.
        EXPECT_EQ(placed(GetWindow(list.m_hWnd, GW_CHILD)).top, r.side);
    }
    EXPECT_EQ(list.GetButton(4), nullptr);
    EXPECT_EQ(list.GetButton(-1), nullptr);
    dialog.DestroyWindow();
}

// The thread's resource module: the executable, a library's while a scope lasts.
TEST_F(MfcTest, ResourceScopeSwitchesTheModuleForItsLife)
{
    const HINSTANCE executable = AfxGetResourceHandle();
    EXPECT_EQ(executable, GetModuleHandleW(nullptr));
    int library = 0, other = 0;
    {
        // The address of a local int stands for a module handle: it is unique and only compared,
        // never used to load anything.
        CResourceScope outer(&library);
        EXPECT_EQ(AfxGetResourceHandle(), &library);
        {
            CResourceScope inner(&other);
            EXPECT_EQ(AfxGetResourceHandle(), &other);
            HINSTANCE elsewhere = nullptr;
            // The handle is kept per thread, so a new thread sees the executable even while two
            // scopes are open here. The join comes before the read of elsewhere, which the thread
            // writes.
            std::thread([&] { elsewhere = AfxGetResourceHandle(); }).join();
            EXPECT_EQ(elsewhere, executable);
        }
        // Each scope puts back what it found, so leaving the inner one returns to the outer
        // library and not straight to the executable.
        EXPECT_EQ(AfxGetResourceHandle(), &library);
    }
    EXPECT_EQ(AfxGetResourceHandle(), executable);
}

// A module's start-up runs InitInstance once; the object keeps whether it succeeded.
TEST(MfcWinApp, StartUpRunsOnceAndKeepsItsAnswer)
{
    struct App : CWinApp {
        explicit App(BOOL answer) : answer(answer) { }
        // Counts the call and then returns the chosen answer, so the number of runs and their
        // success can be checked apart.
        BOOL InitInstance() override { return ++starts, answer; }
        BOOL answer;
        int starts = 0;
    };
    for (BOOL answer : { TRUE_, FALSE_ }) {
        SCOPED_TRACE(answer);
        App app(answer);
        // Constructing the object runs nothing yet; InitInstance is called by the ModuleStartup
        // below.
        EXPECT_FALSE(app.Started());
        ModuleStartup startup(app);
        // With FALSE_ the object reports not started although InitInstance did run, as the count
        // of 1 shows.
        EXPECT_EQ(app.Started(), answer == TRUE_);
        EXPECT_EQ(app.starts, 1);
    }
    // Without an override, InitInstance reports success, so a module with nothing to set up still
    // counts as started.
    EXPECT_EQ(CWinApp().InitInstance(), TRUE_);
}

} // namespace
