// Typed and stepped values: the edit family's keys, commits and focus rules, the spinners'
// verdicts, the scroll bar's amounts, and a settings dialog holding every field kind, driven by
// injected keys, characters and clicks, rendered to PNG and dumped.
#include "GoldenPicture.h"
#include "ToolkitFixtures.h"

#include "toolkit/factory/WindowFactory.h"
#include "toolkit/components/AnnotatedComponents.h"
#include "toolkit/components/ComboComponents.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/ImageDialogComponent.h"
#include "toolkit/components/JobNameButton.h"
#include "toolkit/components/ComposedImage.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/AnnotatedControls.h"
#include "toolkit/controls/ComboControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/controls/ComposedImageControl.h"
#include "toolkit/controls/JobNameControls.h"
#include "toolkit/controls/ListControls.h"
#include "toolkit/controls/PassiveControls.h"
#include "toolkit/controls/TableControls.h"
#include "toolkit/controls/RangeControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/DisplayProperties.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/SettingsDialog.h"
#include "toolkit/windows/Tooltip.h"

#include "DualPaneSample.h"
#include "SampleDialog.h"

#include "plat/Loader.h"
#include "plat/Controls.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "plat/mfc/AfxWnd.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

using namespace qelan;
using namespace qelan::test;

namespace {

std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

// An owner that records where navigation was sent.
class NavigationRecorder : public Component {
public:
    NavigationRecorder()
        : Component(nullptr, nullptr, 1, nullptr, nullptr)
    {
    }
    void Create(plat::HWND, const RECT&) override { }
    void Navigate(INavigate*, int direction) override { moves.push_back(direction); }
    std::vector<int> moves;
};

// A parent window that counts the edit notifications it is left with.
class HostWindow : public plat::mfc::CWnd {
public:
    bool OnCommand(plat::WPARAM w, plat::LPARAM l) override
    {
        bool handled = CWnd::OnCommand(w, l);
        if (!handled && ((w >> 16) & 0xFFFF) == plat::EN_CHANGE)
            ++changes;
        return handled;
    }
    int changes { 0 };
};

class ToolkitFields : public HostWindowTest<HostWindow> {
protected:
    std::wstring Selection(plat::mfc::CEdit& edit)
    {
        int a = 0, b = 0;
        edit.GetSel(a, b);
        return std::to_wstring(a) + L"-" + std::to_wstring(b);
    }

    NavigationRecorder owner;
    std::vector<std::tuple<std::wstring, int, bool>> commits;
    EditCommit recordCommit = [this](const std::wstring& text, int reason) {
        commits.emplace_back(text, reason, false);
        return true;
    };
};

TEST_F(ToolkitFields, EditKeysMoveCaretOrFocus)
{
    StringEditControl edit(nullptr, &owner, recordCommit, false, false);
    EXPECT_EQ(RectText(edit.GetFrameRect()), "-1,-1,1,1") << "no window yet";
    ASSERT_TRUE(edit.Create(RECT { 10, 10, 200, 34 }, &host, 5));
    RECT window { 0, 0, 0, 0 };
    plat::GetWindowRect(edit.m_hWnd, &window);
    EXPECT_EQ(RectText(edit.GetFrameRect()),
        RectText(RECT { window.left - 1, window.top - 1, window.right + 1, window.bottom + 1 }));
    edit.SetText(L"abcd");
    plat::SetFocus(edit.m_hWnd);
    edit.SetSel(2, 2);
    plat::ui::PressKey(plat::VK_LEFT); // inside the text: the caret moves
    PumpModal();
    EXPECT_EQ(Selection(edit), L"1-1");
    EXPECT_TRUE(owner.moves.empty());
    edit.SetSel(0, 0);
    plat::ui::PressKey(plat::VK_LEFT); // at the start: the left neighbour
    PumpModal();
    edit.SetSel(4, 4);
    plat::ui::PressKey(plat::VK_RIGHT); // at the end: the right neighbour
    PumpModal();
    plat::ui::PressKey(plat::VK_UP);
    plat::ui::PressKey(plat::VK_TAB);
    PumpModal();
    EXPECT_EQ(owner.moves, (std::vector<int> { kLeft, kRight, kUp, kTab }));
    EXPECT_EQ(plat::GetFocus(), edit.m_hWnd);
}

TEST_F(ToolkitFields, EnterCommitsOrBreaksTheLine)
{
    StringEditControl single(nullptr, &owner, recordCommit, false, false);
    StringEditControl multi(nullptr, &owner, recordCommit, true, false);
    ASSERT_TRUE(single.Create(RECT { 10, 10, 200, 34 }, &host, 5));
    ASSERT_TRUE(multi.Create(RECT { 10, 40, 200, 140 }, &host, 6));
    single.SetText(L"one");
    multi.SetText(L"abcdef");
    EXPECT_TRUE(commits.empty()); // text from the program never commits
    EXPECT_EQ(host.changes, 0);   // nor reaches the parent

    plat::SetFocus(single.m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], std::make_tuple(std::wstring(L"one"), kCommitEnter, false));

    commits.clear();
    plat::SetFocus(multi.m_hWnd);
    commits.clear(); // the single-line field committed on losing the focus
    multi.SetSel(2, 4);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    EXPECT_EQ(multi.GetText(), L"ab\r\ncdef");
    EXPECT_EQ(Selection(multi), L"4-6"); // the same characters stay selected
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(std::get<1>(commits[0]), kCommitChanged);

    // Typing by the user does reach the parent.
    plat::ui::TypeText(L"x");
    PumpModal();
    EXPECT_EQ(host.changes, 2); // the line break and the character
}

TEST_F(ToolkitFields, FocusLossCommitsOnlyWhileEditable)
{
    StringEditControl* edit = nullptr;
    StringEditControl field(nullptr, &owner, [&](const std::wstring& text, int reason) {
        commits.emplace_back(text, reason, edit->IsCommittingOnFocusLoss());
        EXPECT_EQ(edit->HasLostFocus(), edit->IsCommittingOnFocusLoss());
        return true;
    }, false, false);
    edit = &field;
    plat::mfc::CButton other;
    ASSERT_TRUE(field.Create(RECT { 10, 10, 200, 34 }, &host, 5));
    ASSERT_TRUE(other.Create(L"x", plat::WS_CHILD | plat::WS_VISIBLE, RECT { 10, 50, 50, 70 }, &host, 7));
    field.SetText(L"kept");
    plat::SetFocus(field.m_hWnd);
    plat::SetFocus(other.m_hWnd);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], std::make_tuple(std::wstring(L"kept"), kCommitFocusLost, true));
    EXPECT_FALSE(field.IsCommittingOnFocusLoss());

    // Disabled: read-only, the native window stays enabled, the caret goes to the start.
    field.SetEnabled(false);
    EXPECT_EQ(field.GetDrawState(), 4);
    EXPECT_TRUE(plat::IsWindowEnabled(field.m_hWnd));
    EXPECT_EQ(field.CurrentTextColor(), CGraphicalResourceManager::GetInstance()->GetColor(22, 4, 2));
    plat::SetFocus(field.m_hWnd);
    plat::ui::TypeText(L"zz");
    plat::SetFocus(other.m_hWnd);
    PumpModal();
    EXPECT_EQ(field.GetText(), L"kept");
    EXPECT_EQ(commits.size(), 1u);
    field.SetEnabled(true);
    EXPECT_EQ(field.GetDrawState(), 1);
    field.SetEditable(false);
    EXPECT_EQ(field.GetDrawState(), 4);
    EXPECT_TRUE(plat::IsWindowEnabled(field.m_hWnd));
    field.SetEditable(true);
    EXPECT_EQ(field.GetDrawState(), 1);
}

// Focus loss commits first, then hides the field's caret: a commit still sees it, the field
// is left without one even when the notification comes while the edit keeps its caret.
TEST_F(ToolkitFields, FocusLossHidesTheCaretAfterTheCommit)
{
    StringEditControl* edit = nullptr;
    std::vector<bool> caretDuringCommit;
    StringEditControl field(
        nullptr, &owner,
        [&](const std::wstring&, int) {
            plat::ui::CaretState caret = plat::ui::CurrentCaret();
            caretDuringCommit.push_back(caret.owner == edit->m_hWnd && caret.shown);
            return true;
        },
        false, false);
    edit = &field;
    ASSERT_TRUE(field.Create(RECT { 10, 10, 200, 34 }, &host, 5));
    field.SetText(L"kept");
    plat::SetFocus(field.m_hWnd);
    plat::ui::CaretState caret = plat::ui::CurrentCaret();
    ASSERT_EQ(caret.owner, field.m_hWnd);
    ASSERT_TRUE(caret.shown);

    host.SendMessage(
        plat::WM_COMMAND, plat::MAKEWPARAM(5, plat::EN_KILLFOCUS), reinterpret_cast<plat::LPARAM>(field.m_hWnd));
    ASSERT_EQ(caretDuringCommit, std::vector<bool> { true });
    caret = plat::ui::CurrentCaret();
    EXPECT_EQ(caret.owner, field.m_hWnd);
    EXPECT_FALSE(caret.shown);
}

// The border bits choose the frame lines: 1 top, 2 bottom, 4 left, 8 right.
TEST_F(ToolkitFields, EditBordersChooseTheFrameLines)
{
    WindowCanvas canvas(Plain(0, 0, 120, 40), 120, 40);
    ASSERT_NE(canvas.Graphics(), nullptr);
    StringEditControl edit(canvas.buffer, &owner, recordCommit, false, false);
    ASSERT_TRUE(edit.Create(RECT { 10, 10, 110, 30 }, plat::mfc::CWnd::FromHandle(canvas.window), 5));
    edit.SetRect(RECT { 10, 10, 110, 30 });
    struct Case {
        int mask;
        bool top, bottom, left, right;
    } cases[]
        = { { 15, true, true, true, true }, { 0, false, false, false, false }, { 1 | 8, true, false, false, true } };
    for (const Case& c : cases) {
        edit.SetBorders(c.mask);
        canvas.Graphics()->Clear(Gp::Color(0xFFFFFFFFu));
        edit.Draw();
        const std::string png = (m_root.tmp() / "borders.png").string();
        canvas.buffer->SaveToPng(plat::FromUtf8(png));
        std::unique_ptr<Gp::Bitmap> shown(Gp::Bitmap::FromFile(plat::FromUtf8(png).c_str()));
        ASSERT_NE(shown, nullptr);
        Gp::Color inside, top, bottom, left, right;
        shown->GetPixel(60, 20, &inside);
        shown->GetPixel(60, 10, &top);
        shown->GetPixel(60, 29, &bottom);
        shown->GetPixel(10, 20, &left);
        shown->GetPixel(109, 20, &right);
        EXPECT_EQ(top.GetValue() != inside.GetValue(), c.top) << c.mask;
        EXPECT_EQ(bottom.GetValue() != inside.GetValue(), c.bottom) << c.mask;
        EXPECT_EQ(left.GetValue() != inside.GetValue(), c.left) << c.mask;
        EXPECT_EQ(right.GetValue() != inside.GetValue(), c.right) << c.mask;
    }

    // The colour kind chooses the frame's and the field's skin elements: 9 the combo box's.
    struct Kind {
        int kind;
        unsigned background, frame;
    } kinds[] = { { 9, 0x8000003Du, 121u }, { 0, 0x8000000Eu, 24u } };
    edit.SetBorders(15);
    for (const Kind& k : kinds) {
        edit.SetColorKind(k.kind);
        canvas.Graphics()->Clear(Gp::Color(0xFFFFFFFFu));
        edit.Draw();
        const std::string png = (m_root.tmp() / "kind.png").string();
        canvas.buffer->SaveToPng(plat::FromUtf8(png));
        std::unique_ptr<Gp::Bitmap> shown(Gp::Bitmap::FromFile(plat::FromUtf8(png).c_str()));
        ASSERT_NE(shown, nullptr);
        Gp::Color top, inside;
        shown->GetPixel(60, 10, &top);
        shown->GetPixel(60, 11, &inside); // under the frame line, above the native field
        auto* skin = CGraphicalResourceManager::GetInstance();
        EXPECT_EQ(top.GetValue() & 0xFFFFFF, skin->GetGdiplusColor(k.frame, edit.GetDrawState(), 2) & 0xFFFFFF)
            << k.kind;
        EXPECT_EQ(inside.GetValue() & 0xFFFFFF, skin->GetGdiplusColor(k.background, edit.GetDrawState(), 2) & 0xFFFFFF)
            << k.kind;
    }
}

TEST_F(ToolkitFields, LimitAndEmptyFields)
{
    std::vector<int> values;
    IntEditControl number(nullptr, &owner, [&](int v) { values.push_back(v); }, 22);
    ASSERT_TRUE(number.Create(RECT { 10, 10, 80, 30 }, &host, 5));
    plat::SetFocus(number.m_hWnd);
    plat::ui::TypeText(L"42");
    number.SetReportEmpty(false);
    plat::ui::TypeText(L"\b\b"); // leaves it empty: no commit
    PumpModal();
    EXPECT_EQ(values, (std::vector<int> { 4, 42, 4 }));
    plat::SetFocus(host.m_hWnd); // on focus loss it commits 0 all the same
    EXPECT_EQ(values.back(), 0);

    struct Row {
        const wchar_t* text;
        int value;
    } rows[] = { { L"  -17x", -17 }, { L"+8", 8 }, { L"abc", 0 }, { L"", 0 }, { L"99999999999", 2147483647 } };
    for (const Row& r : rows)
        EXPECT_EQ(LeadingInt(r.text), r.value) << r.text;

    StringEditControl text(nullptr, &owner, recordCommit, false, false);
    ASSERT_TRUE(text.Create(RECT { 10, 40, 200, 64 }, &host, 6));
    plat::SetFocus(text.m_hWnd);
    plat::ui::TypeText(std::wstring(300, L'a'));
    std::wstring pasted(10, L'b');
    text.SendMessage(plat::EM_REPLACESEL, 0, reinterpret_cast<plat::LPARAM>(pasted.c_str())); // pasted text is cut too
    PumpModal();
    EXPECT_EQ(text.GetText().size(), static_cast<std::size_t>(kDefaultEditLimit));
}

// Enter in a full multi-line field breaks no line: the break would take the text past the
// field's 256 characters, which typing never may.
TEST_F(ToolkitFields, EnterInAFullMultiLineFieldKeepsTheLimit)
{
    StringEditControl text(nullptr, &owner, recordCommit, true, false);
    ASSERT_TRUE(text.Create(RECT { 10, 40, 200, 120 }, &host, 6));
    plat::SetFocus(text.m_hWnd);
    plat::ui::TypeText(std::wstring(kDefaultEditLimit - 1, L'a'));
    PumpModal();
    ASSERT_EQ(text.GetText().size(), static_cast<std::size_t>(kDefaultEditLimit - 1));
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    EXPECT_LE(text.GetText().size(), static_cast<std::size_t>(kDefaultEditLimit));
    EXPECT_EQ(text.GetText(), std::wstring(kDefaultEditLimit - 1, L'a')) << "no half line break";
}

// A multi-line field switches the visual styles of its window off through the theme module
// found beside the program; the other kinds leave them alone.
TEST_F(ToolkitFields, MultiLineFieldsTurnTheirVisualStylesOff)
{
    // Held here, the module stays loaded when the field frees its own reference.
    plat::HMODULE theme = plat::LoadLibraryExW(L"UxTheme.DLL", plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(theme, nullptr) << "the theme module beside the tests";
    using Calls = int (*)(plat::HWND*, wchar_t*, wchar_t*);
    auto calls = reinterpret_cast<Calls>(plat::GetProcAddress(theme, "ThemeCalls"));
    ASSERT_NE(calls, nullptr);
    for (bool multiLine : { false, true }) {
        SCOPED_TRACE(multiLine ? "multi-line" : "single line");
        const int before = calls(nullptr, nullptr, nullptr);
        StringEditControl text(nullptr, &owner, recordCommit, multiLine, false);
        ASSERT_TRUE(text.Create(RECT { 10, 40, 200, 120 }, &host, 6));
        plat::HWND window = nullptr;
        wchar_t app[16] {}, ids[16] {};
        const int after = calls(&window, app, ids);
        if (multiLine) {
            ASSERT_EQ(after, before + 1);
            EXPECT_EQ(window, text.m_hWnd);
            EXPECT_EQ(std::wstring(app), L" ");
            EXPECT_EQ(std::wstring(ids), L" ");
        } else {
            EXPECT_EQ(after, before);
        }
    }
    plat::FreeLibrary(theme);
}

TEST_F(ToolkitFields, TemplateEscapeAsksTheCallback)
{
    bool answer = false;
    int escapes = 0;
    TemplateEditControl field(nullptr, &owner, [&](const std::wstring&, int reason) {
        escapes += reason == kCommitEscape;
        return answer;
    }, false, false);
    ASSERT_TRUE(field.Create(RECT { 10, 10, 200, 34 }, &host, 5));
    for (bool a : { false, true }) {
        answer = a;
        plat::MSG m {};
        m.hwnd = field.m_hWnd;
        m.message = plat::WM_KEYDOWN;
        m.wParam = static_cast<plat::WPARAM>(plat::VK_ESCAPE);
        EXPECT_EQ(field.PreTranslateMessage(&m), !a) << a; // eaten unless the callback lets it pass
    }
    EXPECT_EQ(escapes, 2);
}

TEST_F(ToolkitFields, SpinVerdicts)
{
    using V = SpinVerdict;
    struct Row {
        int minimum, maximum, stored, value;
        bool empty, leaving;
        V verdict;
    } rows[] = {
        { 10, 20, 15, 1, false, false, V::Ignore },    // may still become 1x
        { 10, 20, 15, 25, false, false, V::Revert },   // past the maximum for good
        { 10, 20, 15, 12, false, false, V::Fire },
        { 10, 20, 15, 15, false, false, V::Ignore },   // unchanged
        { -20, -10, -15, -25, false, false, V::Revert },
        { -20, -10, -15, -5, false, false, V::Ignore }, // -5x may come
        { -20, -10, -15, -5, false, true, V::Revert },
        { 10, 20, 15, 30, false, true, V::Revert },
        { 10, 20, 15, 0, true, true, V::Revert },       // left empty
        { 0, 20, 0, 0, true, true, V::Ignore },         // empty reads as the stored 0
        { 10, 20, 15, 0, true, false, V::Ignore },      // emptied while typing
        { 10, 100, 50, 5, false, false, V::Ignore },
        { 10, 100, 50, 150, false, false, V::Revert },
        { -100, -10, -50, -150, false, false, V::Revert },
    };
    for (const Row& r : rows)
        EXPECT_EQ(JudgeSpinValue(r.value, r.stored, r.empty, r.leaving, r.minimum, r.maximum), r.verdict)
            << r.minimum << ".." << r.maximum << " stored " << r.stored << " value " << r.value;
}

TEST_F(ToolkitFields, ScrollBarAmounts)
{
    for (plat::UINT dpi : { 96u, 144u }) {
        plat::ui::ScreenConfig screen;
        screen.monitors[0].dpi = dpi;
        plat::ui::ConfigureScreen(screen);
        ResetScreenDpi();
        std::vector<int> amounts;
        for (bool vertical : { true, false }) {
            ScrollBarControl bar(nullptr, nullptr, [&](int a) { amounts.push_back(a); });
            ASSERT_TRUE(bar.Create(0, 0, &host, 9, vertical));
            plat::SCROLLINFO info {};
            info.cbSize = sizeof info;
            info.fMask = plat::SIF_ALL;
            info.nMax = 1000;
            info.nPage = 120;
            info.nPos = 300;
            bar.SetScrollInfo(&info);
            plat::UINT message = vertical ? plat::WM_VSCROLL : plat::WM_HSCROLL;
            auto lparam = reinterpret_cast<plat::LPARAM>(bar.m_hWnd);
            for (plat::WORD code : { plat::SB_LINEDOWN, plat::SB_LINEUP, plat::SB_PAGEDOWN, plat::SB_PAGEUP,
                                     plat::SB_ENDSCROLL, plat::SB_TOP })
                host.SendMessage(message, code, lparam);
            bar.SendMessage(plat::WM_MOUSEWHEEL, static_cast<plat::WPARAM>(plat::MAKELPARAM(0, -120)));
            bar.SendMessage(plat::WM_MOUSEWHEEL, static_cast<plat::WPARAM>(plat::MAKELPARAM(0, 30)));
            EXPECT_FALSE(bar.IsVertical() != vertical);
        }
        int line = dpi == 96 ? 25 : 38; // 37.5 rounds up
        std::vector<int> expected { line, -line, 120, -120, 3 * line, -3 * line };
        expected.insert(expected.end(), expected.begin(), expected.end());
        EXPECT_EQ(amounts, expected) << dpi;
    }
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    ResetScreenDpi();
}

TEST_F(ToolkitFields, SpinnerTileHoverStepsAndVetoes)
{
    ChangeRecorder<int> callback;
    SpinnerTileComponent tile(nullptr, nullptr, 3, nullptr, L"Copies", 10, 100, 50, &callback);
    tile.Create(host.m_hWnd, RECT { 0, 0, 0, 0 });
    ASSERT_NE(tile.Spin(), nullptr);
    tile.SetRect(RECT { 20, 20, 220, 120 });
    EXPECT_EQ(tile.Background()->Title(), L"Copies");
    EXPECT_FALSE(tile.Spin()->IsVisible()); // arrows only while the pointer is over the tile
    const RECT edit = *tile.Edit()->GetRect(), spin = *tile.Spin()->GetRect();
    EXPECT_EQ(edit.left, (20 + 220 - 90) / 2);
    EXPECT_EQ(edit.top, (20 + 120 + 18 - 40) / 2);
    EXPECT_EQ(std::make_tuple(spin.left, spin.top, spin.right - spin.left), std::make_tuple(edit.right, edit.top, 17));

    plat::ui::MouseMove(plat::POINT { 60, 30 });
    tile.SetMouseState(0);
    EXPECT_TRUE(tile.Spin()->IsVisible());
    EXPECT_EQ(tile.Edit()->CurrentTextColor(), CGraphicalResourceManager::GetInstance()->GetColor(20, 5, 2));
    plat::ui::MouseMove(plat::POINT { 20, 30 }); // on the border line: outside
    tile.SetMouseState(0);
    EXPECT_FALSE(tile.Spin()->IsVisible());
    // The field's colours and font are element 20's, the title's element 67's.
    EXPECT_EQ(tile.Edit()->CurrentTextColor(), CGraphicalResourceManager::GetInstance()->GetColor(20, 4, 2));
    tile.Background()->LoadSkin();
    EXPECT_EQ(tile.Background()->TitleColor(), CGraphicalResourceManager::GetInstance()->GetGdiplusColor(67, 1, 2));
    // Hidden and shown again (a pane collapsed and expanded), the tile keeps its arrows hidden
    // while the pointer is elsewhere, and shows them when it is over the tile.
    tile.SetVisible(false);
    tile.SetVisible(true);
    EXPECT_TRUE(tile.Edit()->IsVisible());
    EXPECT_FALSE(tile.Spin()->IsVisible());
    plat::ui::MouseMove(plat::POINT { 60, 30 });
    tile.SetVisible(false);
    tile.SetVisible(true);
    EXPECT_TRUE(tile.Spin()->IsVisible());
    plat::ui::MouseMove(plat::POINT { 20, 30 });
    tile.SetMouseState(2);

    // A press on the body strictly inside the arrows steps them; on their edge it does nothing.
    auto press = [&](int x, int y) {
        tile.Background()->SendMessage(plat::WM_LBUTTONDOWN, 1, plat::MAKELPARAM(x - 20, y - 20));
        tile.Spin()->SendMessage(plat::WM_LBUTTONUP, 0, 0);
    };
    press(spin.left, spin.top + 5);
    EXPECT_TRUE(callback.calls.empty());
    press(spin.left + 3, spin.top + 5); // the upper arrow
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(std::make_tuple(callback.calls[0].oldValue, callback.calls[0].newValue), std::make_tuple(50, 51));
    EXPECT_EQ(tile.GetValue(), 51);

    callback.answer = 1; // refused: the field shows the stored value again
    plat::SetFocus(tile.Edit()->m_hWnd);
    tile.Edit()->SetSel(0, -1);
    plat::ui::TypeText(L"20");
    PumpModal();
    EXPECT_EQ(tile.Edit()->GetText(), L"51");
    EXPECT_EQ(tile.StoredValue(), 51);
    tile.SetRange(5, 5);
    tile.SetValue(7); // outside the kept range 10..100
    EXPECT_EQ(tile.GetValue(), 51);
}

// ---------------------------------------------------------------- the dialog

struct FieldDialog {
    std::unique_ptr<StackedSettingsDialog> dialog;
    ChangeRecorder<std::wstring> nameCallback, secretCallback;
    ChangeRecorder<int> spinCallback, sliderCallback;
    IEditBoxDialogComponent* name { nullptr };
    IEditBoxDialogComponent* secret { nullptr };
    ISpinnerDialogComponent* copies { nullptr };
    ISliderDialogComponent* density { nullptr };

    FieldDialog()
    {
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Job", 3100, L"Job", plat::RECT {}, plat::RECT {},
                                                         nullptr, true);
        IPane* content = dialog->GetPane(7);
        name = CreateEditBoxDialogComponent(content, 101, 1, L"Job name", L"Plan", &nameCallback, 0);
        name->SetHint(L"chars");
        secret = CreatePasswordEditBoxDialogComponent(content, 101, 2, L"PIN", L"", &secretCallback);
        EXPECT_NE(CreateSeparatorDialogComponent(content, 101, 3), nullptr);
        copies = CreateSpinnerDialogComponent(content, 101, 4, 10, 20, 15, &spinCallback);
        copies->SetLabel(L"Copies", false);
        density = CreateSliderDialogComponent(content, 101, 5, &sliderCallback);
        density->SetLabel(L"Density", false);
        density->SetParameters(0, 10, 1, 3);
        EXPECT_EQ(CreateSpinnerDialogComponent(content, 7, 6, 0, 1, 0, &spinCallback), nullptr); // refused position
        dialog->SetButtonBarVisible(true);
    }
    template<typename T>
    T* Row(IWidget* w) { return dynamic_cast<T*>(w); }
};

void ClickWindow(plat::HWND window, int yPercent = 50)
{
    plat::RECT r;
    plat::GetWindowRect(window, &r);
    plat::ui::Click(plat::POINT { (r.left + r.right) / 2, r.top + (r.bottom - r.top) * yPercent / 100 });
    PumpModal();
}

TEST_F(ToolkitFields, DialogFieldsTakeInput)
{
    for (int dpi : { 96, 144 }) {
        CGraphicalResourceManager::Release(); // fonts and images of this DPI
        UseScreenDpi(dpi);
        FieldDialog f;
        auto* name = f.Row<EditBoxDialogComponent>(f.name);
        auto* secret = f.Row<EditBoxDialogComponent>(f.secret);
        auto* copies = f.Row<SpinnerDialogComponent>(f.copies);
        auto* density = f.Row<SliderDialogComponent>(f.density);
        std::string tree;
        RunModal(*f.dialog, [&] {
            PumpModal();
            ASSERT_NE(name->Edit(), nullptr);
            ASSERT_NE(copies->Spin(), nullptr);
            ASSERT_NE(density->Slider(), nullptr);
            EXPECT_GT(name->Edit()->SendMessage(plat::EM_GETLIMITTEXT), 256) << "the row's limit 0 is sent too";

            // Typing: every change asks the callback with the old and the new text.
            ClickWindow(name->Edit()->m_hWnd);
            ASSERT_EQ(plat::GetFocus(), name->Edit()->m_hWnd) << plat::ui::DumpTree(f.dialog->m_hWnd);
            plat::ui::TypeText(L"s");
            PumpModal();
            EXPECT_EQ(f.name->GetValue(), L"Plans");
            f.nameCallback.answer = kRefuseText; // refused: the stored text comes back
            plat::ui::TypeText(L"!");
            PumpModal();
            EXPECT_EQ(f.name->GetValue(), L"Plans");
            f.nameCallback.answer = 1; // anything but 2 accepts
            plat::ui::TypeText(L"?");
            PumpModal();
            ASSERT_EQ(f.nameCallback.calls.size(), 3u);
            EXPECT_EQ(std::tie(f.nameCallback.calls[0].oldValue, f.nameCallback.calls[0].newValue),
                      std::make_tuple(L"Plan", L"Plans"));
            EXPECT_EQ(f.nameCallback.calls[1].newValue, L"Plans!");
            EXPECT_EQ(f.nameCallback.calls[2].oldValue, L"Plans");
            EXPECT_EQ(f.name->GetValue(), L"Plans?");
            f.name->SetTextLimit(8);
            plat::ui::TypeText(L"12345");
            PumpModal();
            EXPECT_EQ(f.name->GetValue(), L"Plans?12");
            // Limit 0 lifts the edit control's own 256 characters.
            f.name->SetTextLimit(0);
            plat::ui::TypeText(std::wstring(300, L'x'));
            PumpModal();
            EXPECT_EQ(f.name->GetValue().size(), 308u);
            f.name->SetValue(L"Plans?12");

            // Password: masked, shown and masked again with the same text.
            ClickWindow(secret->Edit()->m_hWnd);
            plat::ui::TypeText(L"4711");
            PumpModal();
            EXPECT_EQ(secret->Edit()->SendMessage(plat::EM_GETPASSWORDCHAR), L'*');
            ASSERT_NE(secret->ShowHideButton(), nullptr);
            ClickWindow(secret->ShowHideButton()->m_hWnd);
            PumpModal();
            EXPECT_TRUE(secret->PlainTextShown());
            EXPECT_EQ(secret->Edit()->SendMessage(plat::EM_GETPASSWORDCHAR), 0);
            EXPECT_EQ(secret->ShowHideButton()->GetItem().values.at(0), 206);
            ClickWindow(secret->ShowHideButton()->m_hWnd);
            PumpModal();
            EXPECT_EQ(secret->Edit()->SendMessage(plat::EM_GETPASSWORDCHAR), L'*');
            EXPECT_EQ(f.secret->GetValue(), L"4711");

            // Spinner 10..20 at 15.
            IntEditControl* field = copies->Edit();
            ClickWindow(field->m_hWnd);
            field->SetSel(0, -1);
            plat::ui::TypeText(L"1"); // may become 1x: kept, nothing reported
            PumpModal();
            EXPECT_EQ(field->GetText(), L"1");
            EXPECT_TRUE(f.spinCallback.calls.empty());
            plat::ui::TypeText(L"2");
            PumpModal();
            EXPECT_EQ(copies->StoredValue(), 12);
            field->SetSel(0, -1);
            plat::ui::TypeText(L"25"); // past the maximum: the stored value comes back
            PumpModal();
            EXPECT_EQ(field->GetText(), L"12");
            f.spinCallback.answer = 1; // a veto puts the stored value back
            field->SetSel(0, -1);
            plat::ui::TypeText(L"18");
            PumpModal();
            EXPECT_EQ(field->GetText(), L"12");
            EXPECT_EQ(copies->StoredValue(), 12);
            f.spinCallback.answer = 0;
            ClickWindow(copies->Spin()->m_hWnd, 25); // the up arrow
            PumpModal();
            EXPECT_EQ(field->GetText(), L"13");
            EXPECT_EQ(f.copies->GetValue(), 13);
            EXPECT_NE(plat::GetFocus(), field->m_hWnd);
            ASSERT_EQ(f.spinCallback.calls.size(), 3u);
            EXPECT_EQ(std::tie(f.spinCallback.calls[0].oldValue, f.spinCallback.calls[0].newValue), std::make_tuple(15, 12));
            EXPECT_EQ(std::tie(f.spinCallback.calls[1].oldValue, f.spinCallback.calls[1].newValue), std::make_tuple(12, 18));
            EXPECT_EQ(std::tie(f.spinCallback.calls[2].oldValue, f.spinCallback.calls[2].newValue), std::make_tuple(12, 13));
            f.copies->SetValue(30); // outside the range: ignored
            EXPECT_EQ(f.copies->GetValue(), 13);

            // Slider: Left and Right move the thumb and report each step; Tab and Up never move it,
            // Up moves the focus to the row above.
            plat::SetFocus(density->Slider()->m_hWnd);
            plat::ui::PressKey(plat::VK_RIGHT);
            plat::ui::PressKey(plat::VK_RIGHT);
            PumpModal();
            plat::ui::PressKey(plat::VK_TAB);
            PumpModal();
            plat::SetFocus(density->Slider()->m_hWnd);
            plat::ui::PressKey(plat::VK_UP);
            PumpModal();
            EXPECT_EQ(plat::GetFocus(), field->m_hWnd);
            EXPECT_EQ(f.density->GetValue(), 5);
            ASSERT_EQ(f.sliderCallback.calls.size(), 2u);
            EXPECT_EQ(std::tie(f.sliderCallback.calls[1].oldValue, f.sliderCallback.calls[1].newValue), std::make_tuple(4, 5));

            ExpectGoldens(f.dialog->m_hWnd, m_root.tmp().string(), "fields_" + std::to_string(dpi));
            tree = plat::ui::DumpTree(f.dialog->m_hWnd);
            f.dialog->OnCancelRequest();
        });
        EXPECT_NE(tree.find("\"Plans?12\""), std::string::npos) << tree;
        EXPECT_NE(tree.find("\"13\""), std::string::npos) << tree;
        if (const char* keep = std::getenv("QEL_KEEP_PNG"))
            plat::test::RunShell("cp '" + m_root.tmp().string() + "/fields_" + std::to_string(dpi) + ".png" + "' '" + keep + "'");
    }
    UseScreenDpi(96);
}

TEST_F(ToolkitFields, ValuesBeforeCreateReachTheControls)
{
    FieldDialog f;
    EXPECT_EQ(f.copies->GetValue(), 0); // no control yet
    f.copies->SetValue(12);
    f.copies->SetRange(5, 5); // ignored
    f.copies->SetRange(7, 3); // ignored
    f.density->SetValue(15);  // stored without a range test
    f.name->SetValue(L"early");
    f.name->SetState(4);
    f.name->SetState(0); // state 4's flag stays
    RunModal(*f.dialog, [&] {
        PumpModal();
        EXPECT_EQ(f.copies->GetValue(), 12);
        EXPECT_EQ(f.density->GetValue(), 15);
        auto* slider = dynamic_cast<SliderDialogComponent*>(f.density)->Slider();
        EXPECT_EQ(slider->GetPos(), 10);
        auto* edit = dynamic_cast<EditBoxDialogComponent*>(f.name)->Edit();
        EXPECT_EQ(edit->GetText(), L"early");
        EXPECT_TRUE(edit->StateFlag4());
        f.copies->SetState(1);
        EXPECT_EQ(dynamic_cast<SpinnerDialogComponent*>(f.copies)->Edit()->GetDrawState(), 4);
        f.dialog->OnCancelRequest();
    });
    auto* multi = new EditBoxDialogComponent(nullptr, nullptr, 9, nullptr, L"Notes", L"", nullptr, true, false);
    EXPECT_EQ(multi->GetPreferredHeight(), 107);
    delete multi;
}

// The row's tooltip hangs under its edit box and marks the box while shown; the row's states
// reach the box; a commit names the row as its source.
TEST_F(ToolkitFields, EditRowTooltipStatesAndSource)
{
    struct SourceRecorder : TextChangedCallback {
        int Execute(IStatefulWidget<std::wstring>* from, ChangeEvent<std::wstring>*) override
        {
            source = from;
            return 0;
        }
        IStatefulWidget<std::wstring>* source { nullptr };
    } seen;
    FieldDialog f;
    IEditBoxDialogComponent* account
        = CreateEditBoxDialogComponent(f.dialog->GetPane(7), 101, 9, L"Account", L"", &seen, 0);
    ASSERT_NE(account, nullptr);
    auto* row = dynamic_cast<EditBoxDialogComponent*>(account);
    account->SetName(L"Mandatory");
    account->ShowTooltip(); // no edit box yet: nothing to hang it under
    EXPECT_EQ(row->ShownTooltip(), nullptr);
    RunModal(*f.dialog, [&] {
        PumpModal();
        StringEditControl* edit = row->Edit();
        ASSERT_NE(edit, nullptr);
        account->ShowTooltip();
        ASSERT_NE(row->ShownTooltip(), nullptr);
        EXPECT_EQ(row->ShownTooltip()->Text(), L"Mandatory");
        RECT box {}, tip {};
        plat::GetWindowRect(edit->m_hWnd, &box);
        plat::GetWindowRect(row->ShownTooltip()->m_hWnd, &tip);
        EXPECT_EQ(tip.left, box.left + 3) << "at the box's left edge";
        EXPECT_EQ(tip.top, box.bottom + 4 + 3) << "under the box";
        EXPECT_TRUE(edit->StateFlag3());
        account->HideTooltip();
        EXPECT_EQ(row->ShownTooltip(), nullptr);
        EXPECT_FALSE(edit->StateFlag3());

        auto readOnly = [&] { return (plat::GetWindowLongW(edit->m_hWnd, plat::GWL_STYLE) & plat::ES_READONLY) != 0; };
        struct Step {
            int state;
            bool enabled, flag3;
        } steps[]
            = { { 3, true, true }, { 1, false, false }, { 0, true, false }, { 3, true, true }, { 5, true, false } };
        for (const Step& s : steps) {
            account->SetState(s.state);
            EXPECT_EQ(account->IsEnabled(), s.enabled) << s.state;
            EXPECT_EQ(readOnly(), !s.enabled) << s.state;
            EXPECT_EQ(edit->StateFlag3(), s.flag3) << s.state;
        }

        ClickWindow(edit->m_hWnd);
        plat::ui::TypeText(L"a");
        PumpModal();
        EXPECT_EQ(seen.source, static_cast<IStatefulWidget<std::wstring>*>(account));
        EXPECT_EQ(account->GetValue(), L"a");
        f.dialog->OnCancelRequest();
    });
}

// A row disabled or hidden before its dialog creates the controls shows so once they exist,
// and a later change of the enabled flag reaches them too. A disabled edit box is read-only.
TEST_F(ToolkitFields, RowStateSetBeforeCreateReachesTheControls)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    ChangeRecorder<std::wstring> text;
    ChangeRecorder<int> number;
    ItemsCallback items;
    ActionCallback action;
    using Windows = std::vector<Control*>;
    struct Row {
        const char* name;
        std::function<IWidget*(IPane*, int id)> make;
        std::function<Windows(IWidget*)> controls;
    };
    const Row rows[] = {
        { "edit box", [&](IPane* p, int id) { return CreateEditBoxDialogComponent(p, 101, id, L"Name", L"x", &text, 0); },
          [](IWidget* w) { return Windows { dynamic_cast<EditBoxDialogComponent*>(w)->Edit() }; } },
        { "spinner", [&](IPane* p, int id) { return CreateSpinnerDialogComponent(p, 101, id, 0, 10, 5, &number); },
          [](IWidget* w) {
              auto* row = dynamic_cast<SpinnerDialogComponent*>(w);
              return Windows { row->Edit(), row->Spin() };
          } },
        { "slider", [&](IPane* p, int id) { return CreateSliderDialogComponent(p, 101, id, &number); },
          [](IWidget* w) { return Windows { dynamic_cast<SliderDialogComponent*>(w)->Slider() }; } },
        { "check box", [&](IPane* p, int id) { return CreateCheckBoxDialogComponent(p, 101, id, &items); },
          [](IWidget* w) { return Windows { dynamic_cast<CheckBoxDialogComponent*>(w)->GetControl() }; } },
        { "radio button", [&](IPane* p, int id) { return CreateRadioButtonDialogComponent(p, 101, id, &items); },
          [](IWidget* w) { return Windows { dynamic_cast<RadioButtonDialogComponent*>(w)->GetControl() }; } },
        { "button", [&](IPane* p, int id) { return CreateButtonDialogComponent(p, 101, id, &action); },
          [](IWidget* w) { return Windows { dynamic_cast<ButtonDialogComponent*>(w)->GetControl() }; } },
        { "combo box", [&](IPane* p, int id) { return CreateComboBoxDialogComponent(p, 101, id, &items, false, false); },
          [](IWidget* w) { return Windows { dynamic_cast<ComboRowComponent*>(w)->Combo() }; } },
    };
    auto enabled = [](Control* c) {
        if (auto* edit = dynamic_cast<BaseEditControl*>(c))
            return (plat::GetWindowLongW(edit->m_hWnd, plat::GWL_STYLE) & plat::ES_READONLY) == 0 && edit->GetDrawState() != 4;
        return plat::IsWindowEnabled(dynamic_cast<plat::mfc::CWnd*>(c)->m_hWnd) != 0;
    };
    auto shown = [](Control* c) { return plat::IsWindowVisible(dynamic_cast<plat::mfc::CWnd*>(c)->m_hWnd) != 0; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StackedSettingsDialog dialog(0, 0, L"Job", 3100, L"Job", plat::RECT {}, plat::RECT {}, nullptr, true);
        IWidget* plain = row.make(dialog.GetPane(7), 1);
        IWidget* disabled = row.make(dialog.GetPane(7), 2);
        IWidget* hidden = row.make(dialog.GetPane(7), 3);
        ASSERT_TRUE(plain && disabled && hidden);
        disabled->SetEnabled(false);
        hidden->SetVisible(false);
        RunModal(dialog, [&] {
            PumpModal();
            for (Control* c : row.controls(plain))
                EXPECT_TRUE(enabled(c) && shown(c));
            for (Control* c : row.controls(disabled))
                EXPECT_TRUE(!enabled(c) && shown(c));
            for (Control* c : row.controls(hidden))
                EXPECT_FALSE(shown(c));
            disabled->SetEnabled(true);
            plain->SetEnabled(false);
            PumpModal();
            for (Control* c : row.controls(disabled))
                EXPECT_TRUE(enabled(c)) << "enabled again";
            for (Control* c : row.controls(plain))
                EXPECT_FALSE(enabled(c)) << "disabled once created";
            dialog.OnCancelRequest();
        });
    }
}

// The spinner row's two windows beside the label column, their ids and states; a second Create
// takes the spinner's controls away, the separator keeps its line.
TEST_F(ToolkitFields, SpinnerAndSeparatorRowsPlaceAndRecreate)
{
    ChangeRecorder<int> number;
    StackedSettingsDialog dialog(0, 0, L"Copies", 3100, L"Copies", plat::RECT {}, plat::RECT {}, nullptr, true);
    ISpinnerDialogComponent* copies = CreateSpinnerDialogComponent(dialog.GetPane(7), 101, 6, 1, 9, 3, &number);
    IWidget* line = CreateSeparatorDialogComponent(dialog.GetPane(7), 101, 7);
    auto* spinner = dynamic_cast<SpinnerDialogComponent*>(copies);
    auto* separator = dynamic_cast<SeparatorDialogComponent*>(line);
    ASSERT_TRUE(spinner && separator);
    EXPECT_EQ(spinner->GetPreferredValueWidth(), ScaleX(14) + 80);
    EXPECT_EQ(separator->GetPreferredValueWidth(), 0);
    RunModal(dialog, [&] {
        PumpModal();
        IntEditControl* edit = spinner->Edit();
        SpinButtonControl* spin = spinner->Spin();
        ASSERT_TRUE(edit && spin && separator->Separator());
        EXPECT_EQ(plat::GetDlgCtrlID(edit->m_hWnd), 6 * 256 + 2);
        EXPECT_EQ(plat::GetDlgCtrlID(spin->m_hWnd), 6 * 256 + 5);
        const RECT row = *spinner->GetRect();
        const int x = row.left + spinner->GetValueColumnLeft(), y = row.top + (spinner->GetPreferredHeight() - 20) / 2;
        EXPECT_EQ(*edit->GetRect(), (RECT { x, y, x + 60, y + 20 }));
        EXPECT_EQ(*spin->GetRect(), (RECT { x + 60, y, x + 80, y + 20 }));
        EXPECT_EQ(*separator->Separator()->GetRect(), *separator->GetRect()) << "the line spans the whole row";

        // A wider range takes values the old one refused.
        copies->SetValue(15);
        EXPECT_EQ(copies->GetValue(), 3);
        copies->SetRange(1, 20);
        copies->SetValue(15);
        EXPECT_EQ(copies->GetValue(), 15);
        EXPECT_EQ(edit->GetText(), L"15");
        EXPECT_TRUE(number.calls.empty()) << "setting a value asks nobody";

        struct Row {
            int state;
            bool enabled, flag3, flag4;
        } states[] = { { 3, true, true, false }, { 4, true, false, true }, { 1, false, false, false },
            { 5, true, false, false } };
        for (const Row& r : states) {
            spinner->SetState(r.state);
            EXPECT_EQ(plat::IsWindowEnabled(spin->m_hWnd) != 0, r.enabled) << r.state;
            EXPECT_EQ(edit->GetDrawState() != 4, r.enabled) << r.state;
            EXPECT_EQ(std::make_tuple(edit->StateFlag3(), edit->StateFlag4()), std::make_tuple(r.flag3, r.flag4))
                << r.state;
        }

        SeparatorControl* before = separator->Separator();
        separator->Create(plat::GetParent(edit->m_hWnd), row);
        EXPECT_EQ(separator->Separator(), before);
        spinner->Create(plat::GetParent(edit->m_hWnd), row);
        EXPECT_EQ(spinner->Edit(), nullptr);
        EXPECT_EQ(spinner->Spin(), nullptr);
        EXPECT_EQ(copies->GetValue(), 0) << "no controls: nothing to read";
        dialog.OnCancelRequest();
    });
}

// The button row shows the item it had when it was created, is always two buttons wide and
// reports every click once, whatever the callback answers.
TEST_F(ToolkitFields, ButtonRowKeepsItsCaptionAndWidth)
{
    ActionCallback pressed;
    pressed.answer = 1;
    StackedSettingsDialog dialog(0, 0, L"Media", 3100, L"Media", plat::RECT {}, plat::RECT {}, nullptr, true);
    IButtonDialogComponent* more = CreateButtonDialogComponent(dialog.GetPane(7), 101, 5, &pressed);
    auto* row = dynamic_cast<ButtonDialogComponent*>(more);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(more->GetValue(), (ItemList { Item::Default() }));
    more->SetItems({ Item(2, 0, L"A caption much longer than any button would need to show"), Item(3, 0, L"second") });
    EXPECT_EQ(more->GetValue(), (ItemList { Item(2, 0, L"A caption much longer than any button would need to show") }));
    more->SetItems({});
    EXPECT_EQ(more->GetValue().size(), 1u);
    EXPECT_EQ(more->GetValue()[0].id, 2) << "an empty list keeps the item";
    more->SetValue({ Item(4, 0, L"More...") });
    EXPECT_EQ(row->GetPreferredHeight(), ScaleX(24) + 8);
    RunModal(dialog, [&] {
        PumpModal();
        PushButtonControl* button = row->GetControl();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(plat::GetDlgCtrlID(button->m_hWnd), 5 * 256 + 2);
        EXPECT_EQ(button->GetStyle(), 0);
        wchar_t caption[40] = {};
        plat::GetWindowTextW(button->m_hWnd, caption, 40);
        EXPECT_EQ(std::wstring(caption), L"More...");
        const RECT r = *row->GetRect();
        const int x = r.left + row->GetValueColumnLeft();
        EXPECT_EQ(*button->GetRect(), (RECT { x, r.top + 4, x + 2 * ScaleX(86) + 16, r.bottom - 4 }));

        more->SetValue({ Item(6, 0, L"Later") }); // the value only: the caption stays
        EXPECT_EQ(more->GetValue()[0].id, 6);
        plat::GetWindowTextW(button->m_hWnd, caption, 40);
        EXPECT_EQ(std::wstring(caption), L"More...");

        ClickWindow(button->m_hWnd);
        ClickWindow(button->m_hWnd);
        PumpModal();
        EXPECT_EQ(pressed.calls, 2) << "a refusing answer changes nothing";
        EXPECT_EQ(pressed.lastWidget, static_cast<IStatefulWidget<ItemList>*>(more));
        EXPECT_EQ(pressed.lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(&dialog)));
        EXPECT_EQ(std::make_tuple(
                      pressed.lastEvent.parentArea, pressed.lastEvent.componentRect, pressed.lastEvent.controlRect),
            std::make_tuple(RECT { 0, 0, 0, 0 }, RECT { 0, 0, 0, 0 }, RECT { 0, 0, 0, 0 }));

        row->SetState(1);
        EXPECT_FALSE(plat::IsWindowEnabled(button->m_hWnd));
        row->SetState(3);
        EXPECT_TRUE(plat::IsWindowEnabled(button->m_hWnd));
        dialog.OnCancelRequest();
    });
}

} // namespace

// ---------------------------------------------------------------- combo boxes

namespace {

class ToolkitCombos : public ToolkitFields {
protected:
    void Notify(plat::mfc::CWnd& combo, plat::WORD code)
    {
        host.SendMessage(plat::WM_COMMAND, plat::MAKEWPARAM(static_cast<plat::WORD>(combo.GetDlgCtrlID()), code),
                         reinterpret_cast<plat::LPARAM>(combo.m_hWnd));
    }
    static ItemList Entries(std::initializer_list<const wchar_t*> texts, int selected = -1)
    {
        ItemList items;
        for (const wchar_t* t : texts) {
            int index = static_cast<int>(items.size());
            items.push_back(Item(index + 1, 0, t, index == selected));
        }
        return items;
    }
    std::vector<Item> chosen;
    std::function<void(Item)> record = [this](Item item) { chosen.push_back(item); };
};

TEST_F(ToolkitCombos, OpenedListRows)
{
    RECT monitor { 0, 0, 1280, 1000 };
    struct Row {
        RECT box;
        int height, rows;
    } rows[] = {
        { { 10, 280, 200, 300 }, 17, 30 },   // 695 / 17 = 40, held to 30
        { { 10, 700, 200, 720 }, 17, 30 },   // from the room above
        { { 10, 600, 200, 620 }, 40, 14 },   // (600 - 5) / 40
        { { 10, 950, 200, 970 }, 100, 10 },  // never fewer than 10
        { { 10, 490, 200, 510 }, 17, 28 },   // across the middle: the mean, 485 / 17
    };
    for (const Row& r : rows)
        EXPECT_EQ(DropDownRows(monitor, r.box, r.height), r.rows) << r.box.top;
}

// The native fields paint in the skin's field colours: a disabled text field its disabled
// background and text, a focused editable combo box its focus background, a combo box after
// losing the focus its normal background.
TEST_F(ToolkitCombos, FieldsPaintInTheSkinsDisabledAndFocusColours)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    skin->SetColorMode(1);
    StringEditControl edit(nullptr, &owner, recordCommit, false, false);
    ASSERT_TRUE(edit.Create(RECT { 10, 10, 200, 34 }, &host, 5));
    edit.SetRect(RECT { 10, 10, 200, 34 });
    edit.SetText(L"Locked");
    edit.SetEnabled(false);
    edit.Draw(); // the skin of the disabled look
    ComboBoxControl combo(nullptr, &owner, record, false, true);
    ASSERT_TRUE(combo.Create(RECT { 10, 50, 200, 70 }, &host, 8));
    combo.SetItems(Entries({ L"Roll 1", L"Roll 2" }, 0));
    combo.SetEnabled(true);
    ComboBoxControl other(nullptr, &owner, record, false, true);
    ASSERT_TRUE(other.Create(RECT { 10, 90, 200, 110 }, &host, 9));
    other.SetItems(Entries({ L"Sheet" }, 0));
    other.SetEnabled(true);
    plat::SetFocus(other.m_hWnd);
    PumpModal();
    plat::SetFocus(combo.m_hWnd);
    PumpModal();
    EXPECT_EQ(combo.CurrentBackground(), skin->GetColor(0x80000029u, 1, 0));
    EXPECT_EQ(other.CurrentBackground(), skin->GetColor(0x80000029u, 5, 2));
    EXPECT_EQ(edit.CurrentTextColor(), skin->GetColor(22, 4, 2));

    const std::string png = (m_root.tmp() / "field_colours_96.png").string();
    ASSERT_TRUE(plat::ui::SaveWindowPng(host.m_hWnd, png));
    auto inside = [&](plat::HWND field) {
        RECT r {};
        plat::GetWindowRect(field, &r);
        RECT self {};
        plat::GetWindowRect(host.m_hWnd, &self);
        return plat::POINT { r.right - self.left - 4, (r.top + r.bottom) / 2 - self.top };
    };
    const plat::POINT disabled = inside(edit.m_hWnd);
    const Gp::ARGB background = skin->GetGdiplusColor(0x8000000Eu, 4, 2);
    EXPECT_EQ(PixelOf(png, disabled.x, disabled.y),
        Hex(static_cast<plat::COLORREF>(
            ((background >> 16) & 0xFF) | (background & 0xFF00) | ((background & 0xFF) << 16))));
    const plat::POINT focused = inside(plat::GetWindow(combo.m_hWnd, plat::GW_CHILD));
    EXPECT_EQ(PixelOf(png, focused.x, focused.y), Hex(combo.CurrentBackground()));
    const plat::POINT left = inside(plat::GetWindow(other.m_hWnd, plat::GW_CHILD));
    EXPECT_EQ(PixelOf(png, left.x, left.y), Hex(other.CurrentBackground()));
    ExpectGoldens(host.m_hWnd, m_root.tmp().string(), "field_colours_96");
    if (const char* keep = std::getenv("QEL_KEEP_FIELD_PNG"))
        plat::test::RunShell("cp '" + png + "' '" + keep + "'");
}

// The selection field is as high as the scroll thumb; the list form's rows take that height when
// drawn, whatever the list measured; the editable form's list keeps the rows of its font.
TEST_F(ToolkitCombos, ListRowsTakeTheFieldsHeightOnlyInTheListForm)
{
    const int metric = plat::GetSystemMetrics(plat::SM_CYVTHUMB);
    ComboBoxControl list(nullptr, &owner, record, false, false);
    ComboBoxControl editable(nullptr, &owner, record, false, true);
    ASSERT_TRUE(list.Create(RECT { 10, 10, 200, 30 }, &host, 8));
    ASSERT_TRUE(editable.Create(RECT { 10, 50, 200, 70 }, &host, 9));
    const int fontRows = static_cast<int>(editable.SendMessage(plat::CB_GETITEMHEIGHT, 0));
    ASSERT_NE(fontRows, metric) << "the fixture needs a font whose rows differ from the thumb";
    for (ComboBoxControl* combo : { &list, &editable }) {
        combo->SetItems(Entries({ L"Roll 1", L"Roll 2", L"Sheet" }, 0));
        EXPECT_EQ(combo->SendMessage(plat::CB_GETITEMHEIGHT, static_cast<plat::WPARAM>(-1)), metric);
    }
    plat::InvalidateRect(list.m_hWnd, nullptr, 1);
    PumpModal();
    EXPECT_EQ(list.SendMessage(plat::CB_GETITEMHEIGHT, 0), metric);
    EXPECT_EQ(editable.SendMessage(plat::CB_GETITEMHEIGHT, 0), fontRows);
}

TEST_F(ToolkitCombos, TypingFiltersTheEditableList)
{
    ComboBoxControl combo(nullptr, nullptr, record, false, true);
    ASSERT_TRUE(combo.Create(RECT { 10, 10, 200, 30 }, &host, 8));
    combo.SetItems(Entries({ L"Beta", L"Alpha", L"Gamma", L"alpine", L"Al" }));
    PumpModal();
    plat::SetFocus(combo.m_hWnd);
    plat::ui::TypeText(L"alp");
    PumpModal();
    EXPECT_EQ(combo.GetCount(), 2); // "Al" is shorter than the typed text
    EXPECT_EQ(combo.GetWindowText(), L"alp");
    combo.SetCurSel(1);
    Notify(combo, plat::CBN_SELCHANGE);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].text, L"alpine"); // the second shown entry, not the second of all
    EXPECT_EQ(combo.GetSelectedItem().text, L"alpine");
    combo.ShowDropDown(false);
    PumpModal();
    combo.ShowDropDown(true); // the user opens it: every entry again
    PumpModal();
    EXPECT_EQ(combo.GetCount(), 5);
    combo.ShowDropDown(false);

    ComboBoxControl list(nullptr, nullptr, record, false, false);
    ASSERT_TRUE(list.Create(RECT { 10, 40, 200, 60 }, &host, 9));
    list.SetItems(Entries({ L"One", L"Two" }));
    EXPECT_EQ(list.GetSelectedItem(), Item::Default()); // nothing marked selected
    list.SetSelectedItem(Item(2, 0, L"Two"));
    list.SetSelectedItem(Item(7, 0, L"Seven")); // not in the list: the selection stays
    EXPECT_EQ(list.GetSelectedItem().text, L"Two");

    // Hidden entries are not listed: each row is the shown entry it lists.
    ItemList some = Entries({ L"Roll", L"Sheet", L"Tray" });
    some[0].shown = false;
    some[2].selected = true;
    list.SetItems(some);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.GetSelectedItem().text, L"Tray");
    list.SetCurSel(0);
    EXPECT_EQ(list.GetSelectedItem().text, L"Sheet") << "row 0 is the first shown entry";
    list.SetSelectedItem(some[2]);
    EXPECT_EQ(list.GetCurSel(), 1);
}

TEST_F(ToolkitCombos, SortedRowsKeepTheirItems)
{
    ComboBoxSortedControl combo(nullptr, nullptr, record, false);
    ASSERT_TRUE(combo.Create(RECT { 10, 10, 200, 30 }, &host, 8));
    ItemList items = Entries({ L"B4 long", L"A4", L"A4 long", L"A4", L"C" }, 2);
    items[4].selected = true; // a second mark: the first one counts
    combo.SetItems(items);
    std::vector<std::wstring> shown;
    for (int row = 0; row < combo.GetCount(); ++row) {
        std::wstring text(static_cast<std::size_t>(combo.SendMessage(plat::CB_GETLBTEXTLEN, row)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(combo.SendMessage(
            plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(row), reinterpret_cast<plat::LPARAM>(text.data()))));
        shown.push_back(text);
        EXPECT_EQ(items.at(combo.GetItemData(row)).text, shown.back()) << row; // each row knows its own item
    }
    EXPECT_EQ(shown, (std::vector<std::wstring> { L"A4", L"A4", L"A4 long", L"B4 long", L"C" }));
    EXPECT_EQ(combo.GetSelectedItem().text, L"A4 long");
    combo.SetSelectedItem(items[3]); // the second "A4", told apart by its id
    EXPECT_EQ(combo.GetSelectedItem().id, 4);
    combo.SetSelectedItem(Item(9, 0, L"Z"));
    EXPECT_EQ(combo.GetSelectedItem().id, 4);
    combo.SetCurSel(3);
    Notify(combo, plat::CBN_SELCHANGE);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].text, L"B4 long");

    // Each highlight lights its own frame at the next drawing; disabled wins over highlighted.
    CGraphicalResourceManager* skin = CGraphicalResourceManager::GetInstance();
    skin->SetColorMode(1);
    ASSERT_NE(skin->GetColor(24, 1, 2), skin->GetColor(24, 3, 2));
    ASSERT_NE(skin->GetColor(0x8000000Du, 1, 2), skin->GetColor(0x8000000Du, 3, 2));
    struct Light {
        bool enabled, highlighted, frame;
        int inner, outer;
    } lights[] = {
        { true, false, false, 1, 1 },
        { true, true, false, 3, 1 },
        { true, false, true, 1, 3 },
        { true, true, true, 3, 3 },
        { false, true, true, 4, 3 },
    };
    for (const Light& l : lights) {
        combo.SetEnabled(l.enabled);
        combo.SetHighlighted(l.highlighted);
        combo.SetFrameHighlighted(l.frame);
        combo.Draw();
        EXPECT_EQ(combo.InnerFrameColor(), skin->GetColor(24, l.inner, 2)) << l.highlighted << l.enabled;
        EXPECT_EQ(combo.OuterFrameColor(), skin->GetColor(0x8000000Du, l.outer, 2)) << l.frame;
    }
    // Taken again at once, without waiting for a drawing.
    combo.SetEnabled(true);
    combo.SetHighlighted(false);
    combo.SetFrameHighlighted(false);
    combo.ReloadResources();
    EXPECT_EQ(combo.InnerFrameColor(), skin->GetColor(24, 1, 2));
    combo.SetVisibleFlag(false);
    ASSERT_TRUE(plat::IsWindowVisible(combo.m_hWnd));
    combo.UpdateWindowVisibility();
    EXPECT_FALSE(plat::IsWindowVisible(combo.m_hWnd));
}

TEST_F(ToolkitCombos, MediaEntriesSplitAndWiden)
{
    struct Row {
        const wchar_t* text;
        const wchar_t* emphasis;
        const wchar_t* rest;
    } rows[] = {
        { L"Plain, 90 g", L"Plain", L", 90 g" },
        { L" Photo, gloss", L"", L"Photo, gloss" },
        { L"Film", L"", L"Film" },
        { L"", L"", L"" },
    };
    for (const Row& r : rows) {
        auto parts = MediaComboBoxControl::Split(r.text);
        EXPECT_EQ(std::make_tuple(parts.emphasis, parts.rest), std::make_tuple(std::wstring(r.emphasis), std::wstring(r.rest)))
            << r.text;
    }
    for (bool icons : { false, true }) {
        MediaComboBoxControl media(nullptr, nullptr, record, true);
        ASSERT_TRUE(media.Create(RECT { 10, 10, 14, 30 }, &host, 8));
        ItemList items = Entries({ L"Plain, 90 g", L"Film" }, 0);
        items[1].values = { static_cast<std::uint16_t>(icons ? 3100 : 0) };
        media.SetItems(items);
        EXPECT_EQ(media.SendMessage(plat::CB_GETDROPPEDWIDTH), media.WidestText() + (icons ? 32 : 16));
        media.SetCurSel(1);
        Notify(media, plat::CBN_SELCHANGE);
        Notify(media, plat::CBN_CLOSEUP); // closing reports nothing
    }
    EXPECT_EQ(chosen.size(), 2u);
}

struct ComboDialog {
    std::unique_ptr<StackedSettingsDialog> dialog;
    ItemsCallback plainCallback, sortedCallback, mediaCallback;
    IComboBoxDialogComponent* plain { nullptr };
    IComboBoxDialogComponent* sorted { nullptr };
    IComboBoxDialogComponent* media { nullptr };
    ComboDialog()
    {
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Paper", 3100, L"Paper", plat::RECT {}, plat::RECT {},
                                                         nullptr, true);
        IPane* content = dialog->GetPane(7);
        plain = CreateComboBoxDialogComponent(content, 101, 1, &plainCallback, true, false);
        plain->SetLabel(L"Size", false);
        plain->SetItems({ Item(1, 0, L"A4"), Item(2, 0, L"A3", true), Item(3, 0, L"Letter") });
        sorted = CreateComboBoxSortedDialogComponent(content, 101, 2, &sortedCallback, true);
        sorted->SetLabel(L"Printer", false);
        sorted->SetItems({ Item(1, 0, L"Zeta"), Item(2, 0, L"Alpha", true), Item(3, 0, L"Mu") });
        media = CreateMediaComboBoxDialogComponent(content, 101, 3, &mediaCallback, true);
        media->SetLabel(L"Media", false);
        media->SetItems({ Item(1, 0, L"Plain, 90 g", true), Item(2, 3100, L"Photo, gloss 240 g") });
        dialog->SetButtonBarVisible(true);
    }
};

TEST_F(ToolkitCombos, DialogRowsReportChoices)
{
    for (int dpi : { 96, 144 }) {
        CGraphicalResourceManager::Release(); // fonts and images of this DPI
        UseScreenDpi(dpi);
        ComboDialog d;
        EXPECT_EQ(d.plain->GetValue(), (ItemList { Item(2, 0, L"A3") })); // before the control: the stored entry
        RunModal(*d.dialog, [&] {
            PumpModal();
            auto* plainRow = dynamic_cast<ComboRowComponent*>(d.plain);
            auto* sortedRow = dynamic_cast<ComboRowComponent*>(d.sorted);
            ASSERT_NE(plainRow->Combo(), nullptr);
            EXPECT_EQ(d.plain->GetValue(), (ItemList { Item(2, 0, L"A3") }));
            EXPECT_EQ(d.sorted->GetValue(), (ItemList { Item(2, 0, L"Alpha") }));

            // Down in the closed box picks the next entry; the callback sees old and new.
            plat::SetFocus(plainRow->Combo()->m_hWnd);
            plat::ui::PressKey(plat::VK_DOWN);
            PumpModal();
            ASSERT_EQ(d.plainCallback.calls.size(), 1u);
            EXPECT_EQ(d.plainCallback.calls[0].oldValue, (ItemList { Item(2, 0, L"A3") }));
            EXPECT_EQ(d.plainCallback.calls[0].newValue, (ItemList { Item(3, 0, L"Letter") }));
            EXPECT_EQ(plainRow->StoredSelection().text, L"Letter");

            // A refusal keeps the stored entry; the box shows the new one until the user goes back.
            d.sortedCallback.answer = 1;
            plat::SetFocus(sortedRow->Combo()->m_hWnd);
            plat::ui::PressKey(plat::VK_DOWN); // Alpha -> Mu (sorted order)
            PumpModal();
            EXPECT_EQ(sortedRow->StoredSelection().text, L"Alpha");
            EXPECT_EQ(d.sorted->GetValue(), (ItemList { Item(3, 0, L"Mu") }));
            plat::ui::PressKey(plat::VK_UP); // back to the stored one: nothing reported
            PumpModal();
            EXPECT_EQ(d.sortedCallback.calls.size(), 1u);

            // Setting values: unknown entries clear the stored one; an empty list leaves the box.
            d.plain->SetValue({});
            EXPECT_EQ(plainRow->StoredSelection(), Item::Default());
            EXPECT_EQ(d.plain->GetValue(), (ItemList { Item(3, 0, L"Letter") }));
            d.plain->SetValue({ Item(9, 0, L"Tabloid") }); // the box goes back to the entry the program chose last
            EXPECT_EQ(plainRow->StoredSelection(), Item::Default());
            EXPECT_EQ(d.plain->GetValue(), (ItemList { Item(2, 0, L"A3") }));
            EXPECT_GE(plainRow->GetPreferredValueWidth(), ScaleX(80));
            EXPECT_LE(plainRow->GetPreferredValueWidth(), ScaleX(300));
            d.plain->SetState(3);
            EXPECT_EQ(plainRow->Combo()->InnerFrameColor(), CGraphicalResourceManager::GetInstance()->GetColor(24, 3, 2));

            ExpectGoldens(d.dialog->m_hWnd, m_root.tmp().string(), "combos_" + std::to_string(dpi));
            d.dialog->OnCancelRequest();
        });
        if (const char* keep = std::getenv("QEL_KEEP_COMBO_PNG"))
            plat::test::RunShell("cp '" + m_root.tmp().string() + "/combos_" + std::to_string(dpi) + ".png" + "' '" + keep + "'");
    }
    UseScreenDpi(96);
}

// Each kind of combo box shows its row's name as a tooltip while the pointer rests on it, and
// hides it when the pointer leaves or the box takes the focus.
TEST_F(ToolkitCombos, HoverShowsTheRowsTooltipUntilLeaveOrFocus)
{
    ComboDialog d;
    struct Case {
        const char* what;
        IComboBoxDialogComponent* row;
    } cases[] = { { "list", d.plain }, { "sorted", d.sorted }, { "media", d.media } };
    for (const Case& k : cases)
        k.row->SetName(std::wstring(L"Choose the ") + std::wstring(k.what, k.what + std::strlen(k.what)));
    RunModal(*d.dialog, [&] {
        PumpModal();
        const plat::RECT frame = WindowRect(d.dialog->m_hWnd);
        const plat::POINT away { frame.left + 8, frame.top + 8 }; // the caption
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            auto* row = dynamic_cast<ComboRowComponent*>(k.row);
            ASSERT_NE(row, nullptr);
            ASSERT_NE(row->Combo(), nullptr);
            const plat::RECT box = WindowRect(row->Combo()->m_hWnd);
            const plat::POINT over { box.left + 5, (box.top + box.bottom) / 2 };
            RestAt(away);
            EXPECT_EQ(row->OpenTooltip(), nullptr);

            RestAt(over);
            ASSERT_NE(row->OpenTooltip(), nullptr) << "shown on hover";
            EXPECT_EQ(row->OpenTooltip()->Text(), row->GetName());
            RestAt(away);
            EXPECT_EQ(row->OpenTooltip(), nullptr) << "hidden on leave";

            RestAt(over);
            ASSERT_NE(row->OpenTooltip(), nullptr);
            plat::SetFocus(row->Combo()->m_hWnd);
            PumpModal();
            EXPECT_EQ(row->OpenTooltip(), nullptr) << "hidden when the box takes the focus";
            RestAt(away);
        }
        d.dialog->OnCancelRequest();
    });
}

} // namespace

// ---------------------------------------------------------------- lists

namespace {

class ToolkitLists : public ToolkitFields {
protected:
    static ItemList Rows(std::initializer_list<const wchar_t*> texts)
    {
        ItemList items;
        for (const wchar_t* t : texts)
            items.push_back(Item(static_cast<int>(items.size()) + 1, 0, t, false, true));
        return items;
    }
    std::unique_ptr<ListBoxComponent> Make(ItemList items, ItemDeleteCallback* del = nullptr)
    {
        auto list = std::make_unique<ListBoxComponent>(nullptr, nullptr, 7, nullptr, 1, &selection, del, std::move(items));
        list->Create(host.m_hWnd, RECT { 10, 10, 310, 210 });
        list->SetRect(RECT { 10, 10, 310, 210 });
        PumpModal();
        return list;
    }
    // The screen point of a row's middle, or of its delete button.
    plat::POINT At(ListBoxComponent& list, int row, bool deleteButton = false)
    {
        RECT r {};
        list.List()->SendMessage(plat::LB_GETITEMRECT, static_cast<plat::WPARAM>(row), reinterpret_cast<plat::LPARAM>(&r));
        RECT b = ListBoxControl::DeleteButtonRect(r);
        plat::POINT p = deleteButton ? plat::POINT { (b.left + b.right) / 2, (b.top + b.bottom) / 2 }
                                     : plat::POINT { (r.left + r.right) / 3, (r.top + r.bottom) / 2 };
        plat::ClientToScreen(list.List()->m_hWnd, &p);
        return p;
    }
    ItemsCallback selection;
};

TEST_F(ToolkitLists, PreferredHeights)
{
    ItemList ten(10, Item(1, 0, L"x"));
    struct Row {
        std::size_t count;
        bool menu;
        int height;
    } rows[] = { { 3, false, 3 * ScaleY(35) }, { 10, false, static_cast<int>(5.5f * ScaleY(35)) },
                 { 20, true, static_cast<int>(15.0f * ScaleY(29)) } };
    for (const Row& r : rows) {
        ItemList items(r.count, Item(1, 0, L"x"));
        std::unique_ptr<ListBoxComponent> c;
        if (r.menu)
            c = std::make_unique<MenuListComponent>(nullptr, nullptr, 1, nullptr, &selection, items);
        else
            c = std::make_unique<ListBoxComponent>(nullptr, nullptr, 1, nullptr, 1, &selection, nullptr, items);
        EXPECT_EQ(c->GetPreferredHeight(), r.height) << r.count;
    }
}

TEST_F(ToolkitLists, DeleteButtonAfterOneSecondRemovesExactlyItsRow)
{
    DeleteRecorder consent;
    ItemList items = Rows({ L"Roll A", L"Roll B", L"Roll A", L"Sheet" });
    items[2] = items[0]; // equal to the first row
    auto list = Make(items, &consent);
    plat::ui::MouseMove(At(*list, 2));
    PumpModal();
    EXPECT_EQ(list->List()->HotRow(), 2);
    plat::ui::AdvanceClock(999);
    PumpModal();
    EXPECT_FALSE(list->List()->DeleteButtonShown());
    plat::ui::AdvanceClock(1);
    PumpModal();
    EXPECT_TRUE(list->List()->DeleteButtonShown());

    consent.answer = 1; // refused: nothing goes
    plat::ui::Click(At(*list, 2, true));
    PumpModal();
    EXPECT_EQ(list->GetValue().size(), 4u);
    EXPECT_EQ(list->List()->RowCount(), 4);
    consent.answer = 0;
    plat::ui::Click(At(*list, 2, true));
    PumpModal();
    ASSERT_EQ(consent.asked.size(), 2u);
    ItemList left = list->GetValue();
    ASSERT_EQ(left.size(), 3u); // only the row asked for, not every equal item
    EXPECT_EQ(left[0].text, L"Roll A");
    EXPECT_EQ(left[2].text, L"Sheet");
    EXPECT_EQ(list->List()->RowCount(), 3);
    EXPECT_EQ(list->List()->GetText(2), L"Sheet");
    // Pressing a row's delete button never chose that row: a pick would close the pop-up before
    // the release asked to delete it.
    EXPECT_TRUE(selection.calls.empty());

    // A row chosen by click reports all items as old and the one as new.
    selection.calls.clear();
    plat::ui::MouseMove(At(*list, 1));
    plat::ui::Click(At(*list, 1));
    PumpModal();
    ASSERT_EQ(selection.calls.size(), 1u);
    EXPECT_EQ(selection.calls[0].oldValue.size(), 3u);
    EXPECT_EQ(selection.calls[0].newValue, (ItemList { left[1] }));

    list->SetValue(Rows({ L"One", L"Two" })); // after Create the list is filled again
    EXPECT_EQ(list->List()->RowCount(), 2);
    EXPECT_EQ(list->List()->GetText(1), L"Two");
}

// A list with more rows than it shows asks for 10 pixels more, room for its scroll bar.
TEST_F(ToolkitLists, MeasuredWidthMakesRoomForTheScrollBar)
{
    const ItemList few(5, Item(1, 0, L"Roll")), many(6, Item(1, 0, L"Roll"));
    auto shown = Make(few), scrolled = Make(many);
    const int width = shown->List()->MeasureWidth();
    ASSERT_GT(width, 0);
    EXPECT_EQ(scrolled->List()->MeasureWidth(), width + 10);
}

// The delete delay starts with the list's first paint: a second later the hot row's delete
// button is shown, though the pointer never moved.
TEST_F(ToolkitLists, FirstPaintStartsTheDeleteDelay)
{
    auto list = Make(Rows({ L"Roll A", L"Roll B" }));
    plat::UpdateWindow(list->List()->m_hWnd);
    PumpModal();
    EXPECT_FALSE(list->List()->DeleteButtonShown());
    plat::ui::AdvanceClock(1000);
    PumpModal();
    EXPECT_TRUE(list->List()->DeleteButtonShown());
}

// The focus frame: 1 pixel inside the rectangle at the sides and the top, 2 at the bottom, in
// the focus colour, only while focus cues are shown and when asked to draw.
TEST_F(ToolkitLists, FocusFrameOnlyWithFocusCues)
{
    CNavigationManager navigation(nullptr);
    ItemList items = Rows({ L"Roll A" });
    ListBoxComponent owner(nullptr, &navigation, 7, nullptr, 1, &selection, nullptr, items);
    ListBoxControl control(
        nullptr, &owner, [](ItemList) {}, nullptr, &items, ScaleY(35));
    const plat::COLORREF white = 0xFFFFFF, frame = CGraphicalResourceManager::GetInstance()->GetColor(118, 1, 2);
    ASSERT_NE(frame, white);
    struct Row {
        bool cues, draw, framed;
    } rows[] = { { true, true, true }, { false, true, false }, { true, false, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.cues) + std::to_string(row.draw));
        plat::HDC screen = plat::GetDC(nullptr);
        plat::HDC dc = plat::CreateCompatibleDC(screen);
        plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(screen, 80, 60);
        plat::HGDIOBJ old = plat::SelectObject(dc, bitmap);
        FillSolid(dc, RECT { 0, 0, 80, 60 }, white);
        navigation.SetKeyboardMode(row.cues);
        control.DrawFocusFrame(dc, RECT { 10, 10, 60, 40 }, row.draw);
        const plat::COLORREF on = row.framed ? frame : white;
        EXPECT_EQ(plat::GetPixel(dc, 11, 20), on) << "left";
        EXPECT_EQ(plat::GetPixel(dc, 58, 20), on) << "right";
        EXPECT_EQ(plat::GetPixel(dc, 30, 11), on) << "top";
        EXPECT_EQ(plat::GetPixel(dc, 30, 37), on) << "bottom";
        for (plat::POINT p : { plat::POINT { 10, 20 }, { 59, 20 }, { 30, 10 }, { 30, 38 }, { 30, 20 } })
            EXPECT_EQ(plat::GetPixel(dc, p.x, p.y), white) << p.x << "," << p.y;
        plat::SelectObject(dc, old);
        plat::DeleteObject(bitmap);
        plat::DeleteDC(dc);
        plat::ReleaseDC(nullptr, screen);
    }
}

// A row's text that does not fit its rectangle is drawn in a box around the rectangle's middle,
// from a line above it to a pixel short of a line below; one that fits is centred vertically.
// Nothing is drawn outside.
TEST_F(ToolkitLists, RowTextThatDoesNotFitStartsALineAboveTheMiddle)
{
    ItemList items = Rows({ L"Roll A" });
    ListBoxControl control(
        nullptr, nullptr, [](ItemList) {}, nullptr, &items, ScaleY(35));
    struct Row {
        const wchar_t* text;
        bool twoLines;
    } rows[] = { { L"Roll", false }, { L"Glossy photo paper from the second roll at the back of the printer", true } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.twoLines);
        plat::HDC screen = plat::GetDC(nullptr);
        plat::HDC dc = plat::CreateCompatibleDC(screen);
        plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(screen, 200, 140);
        plat::HGDIOBJ old = plat::SelectObject(dc, bitmap);
        const plat::COLORREF white = 0xFFFFFF;
        FillSolid(dc, RECT { 0, 0, 200, 140 }, white);
        const RECT r { 10, 60, 130, 76 };
        control.DrawItemText(dc, row.text, r, false, false, true, false, white);
        // The line height of the font the text was drawn with.
        RECT one { 0, 0, 120, 0 };
        plat::DrawTextW(dc, L"Lyph", -1, &one, plat::DT_CALCRECT | plat::DT_WORDBREAK);
        const int m = one.bottom - one.top;
        ASSERT_GT(m, 0);
        ASSERT_GT(2 * m, r.bottom - r.top) << "two lines need more than the rectangle";
        int top = 140, bottom = -1;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 200; ++x)
                if (plat::GetPixel(dc, x, y) != white) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    EXPECT_TRUE(x >= r.left && x < r.right) << x << "," << y;
                }
        ASSERT_GE(bottom, top) << "something was drawn";
        const int middle = (r.top + r.bottom) / 2;
        if (row.twoLines) {
            // The box starts a line above the middle (a centred line would start half a line
            // above it) and is a pixel short of two lines.
            EXPECT_GE(top, middle - m);
            EXPECT_LT(top, middle - m / 2);
            EXPECT_LE(bottom, middle + m - 1);
        } else {
            EXPECT_LT(bottom - top, m) << "one line";
            EXPECT_GE(top, middle - m / 2 - 1);
            EXPECT_LE(bottom, middle + m / 2 + 1);
        }
        plat::SelectObject(dc, old);
        plat::DeleteObject(bitmap);
        plat::DeleteDC(dc);
        plat::ReleaseDC(nullptr, screen);
    }
}

// The list draws its window's picture into the drawing host at its rectangle: the rows and, for
// a list with more rows than it shows, the scroll bar at its right edge; nothing beyond the
// window.
TEST_F(ToolkitLists, DrawsItsPictureWithTheScrollBarIntoTheHost)
{
    for (int count : { 3, 40 }) {
        SCOPED_TRACE(count);
        ItemList items;
        for (int i = 0; i < count; ++i)
            items.push_back(Item(i + 1, 0, L"row " + std::to_wstring(i)));
        test::BitmapHost picture(400, 260, test::BitmapHost::kRgb);
        ListBoxComponent list(&picture, nullptr, 7, nullptr, 1, &selection, nullptr, items);
        list.Create(host.m_hWnd, RECT { 10, 10, 310, 210 });
        list.SetRect(RECT { 10, 10, 310, 210 });
        PumpModal();
        const std::string png = (m_root.tmp() / "list.png").string();
        ASSERT_TRUE(plat::ui::SaveWindowPng(list.List()->m_hWnd, png));
        list.List()->Draw();
        if (const char* keep = std::getenv("QEL_KEEP_LIST_PNG")) {
            plat::test::RunShell("cp '" + png + "' '" + keep + std::to_string(count) + ".png'");
        }
        auto hex = [](plat::Gdiplus::ARGB c) {
            char text[8];
            std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
            return std::string(text);
        };
        // The window's picture is taken within its top-level window: the list at (10, 10) there
        // too.
        const int bar = 10 + 300 - plat::GetSystemMetrics(plat::SM_CXVSCROLL) / 2;
        for (plat::POINT p : { plat::POINT { 30, 30 }, { 160, 110 }, { bar, 40 }, { bar, 200 }, { 309, 209 } })
            EXPECT_EQ(hex(picture.At(p.x, p.y)), test::PixelOf(png, p.x, p.y)) << p.x << "," << p.y;
        EXPECT_NE(test::PixelOf(png, bar, 110) == test::PixelOf(png, 160, 110), count > 5)
            << "a scroll bar only with more rows than shown";
        EXPECT_FALSE(picture.Painted(310, 0, 90, 260, 0)) << "nothing right of the list";
        EXPECT_FALSE(picture.Painted(0, 210, 400, 50, 0)) << "nothing below the list";
    }
}

TEST_F(ToolkitLists, KeysLettersAndWheel)
{
    ItemList items = Rows({ L"apple", L"Banana", L"avocado", L"cherry", L"Apricot", L"date", L"elder", L"fig" });
    items[1].enabled = false;
    auto list = Make(items);
    ListBoxControl* c = list->List();
    struct Key {
        int key, from, to;
    } keys[] = { { plat::VK_DOWN, 0, 1 }, { plat::VK_UP, 0, 0 }, { plat::VK_END, 2, 7 }, { plat::VK_HOME, 5, 0 },
                 { plat::VK_NEXT, 1, 5 }, { plat::VK_NEXT, 4, 7 }, { plat::VK_PRIOR, 4, 0 }, { plat::VK_PRIOR, -1, -1 } };
    for (const Key& k : keys) {
        c->SetFocus();
        c->SendMessage(plat::WM_MOUSELEAVE); // hot row -1
        if (k.from >= 0) {
            plat::ui::MouseMove(At(*list, k.from));
            PumpModal();
        }
        EXPECT_EQ(c->HotRowAfterKey(k.key), k.to) << k.key << " from " << k.from;
    }
    c->SendMessage(plat::WM_MOUSELEAVE);
    EXPECT_EQ(c->FindByFirstLetter(L'A'), 0); // from the start when nothing is hot
    plat::ui::MouseMove(At(*list, 0));
    PumpModal();
    EXPECT_EQ(c->FindByFirstLetter(L'a'), 2); // the next one after the hot row
    plat::ui::MouseMove(At(*list, 4));
    PumpModal();
    EXPECT_EQ(c->FindByFirstLetter(L'a'), 0); // wrapping to the start

    // A disabled row is not reported.
    plat::ui::MouseMove(At(*list, 1));
    plat::ui::Click(At(*list, 1));
    PumpModal();
    EXPECT_TRUE(selection.calls.empty());

    // The wheel: three lines up for one notch up (+120 exactly), three lines down for anything
    // else (two notches at once, fine steps, no delta).
    ItemList many;
    for (int i = 0; i < 40; ++i)
        many.push_back(Item(i + 1, 0, L"row " + std::to_wstring(i)));
    auto tall = Make(many);
    struct Wheel {
        int delta, top;
    } wheels[] = { { -120, 13 }, { 120, 7 }, { 240, 13 }, { 30, 13 }, { 0, 13 }, { -240, 13 }, { -30, 13 } };
    for (const Wheel& w : wheels) {
        tall->List()->SendMessage(plat::LB_SETTOPINDEX, 10);
        plat::MSG m {};
        m.hwnd = tall->List()->m_hWnd;
        m.message = plat::WM_MOUSEWHEEL;
        m.wParam = static_cast<plat::WPARAM>(plat::MAKELPARAM(0, w.delta));
        EXPECT_TRUE(tall->List()->PreTranslateMessage(&m));
        PumpModal();
        EXPECT_EQ(tall->List()->SendMessage(plat::LB_GETTOPINDEX), w.top) << w.delta;
    }
}

} // namespace

namespace {

TEST_F(ToolkitLists, DropDownListInADialog)
{
    for (int dpi : { 96, 144 }) {
        CGraphicalResourceManager::Release(); // fonts and images of this DPI
        UseScreenDpi(dpi);
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Pick", 3100, L"Pick", plat::RECT {}, plat::RECT {},
                                                              nullptr, true);
        ItemList entries;
        for (int i = 0; i < 14; ++i)
            entries.push_back(Item(i + 1, 3100, L"Entry " + std::to_wstring(i + 1), i == 2));
        ItemsCallback picked;
        auto* drop = dynamic_cast<DropDownListComponent*>(
            CreateDropDownListComponent(dialog->GetPane(7), 101, 100, entries, &picked));
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->ItemHeight(), ScaleY(18));
        EXPECT_EQ(drop->GetPreferredHeight(), static_cast<int>(11.0f * ScaleY(18))); // more than eleven: it scrolls
        RunModal(*dialog, [&] {
            PumpModal();
            ListBoxControl* list = drop->List();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->RowCount(), 14);
            RECT row {};
            list->SendMessage(plat::LB_GETITEMRECT, 3, reinterpret_cast<plat::LPARAM>(&row)); // the selected row 2 is on top
            EXPECT_EQ(row.bottom - row.top, ScaleY(18));
            EXPECT_NE(list->GetBottomLineColor(true, false), list->GetBottomLineColor(false, false));
            plat::POINT p { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
            plat::ClientToScreen(list->m_hWnd, &p);
            plat::ui::MouseMove(p);
            PumpModal();
            ExpectGoldens(dialog->m_hWnd, m_root.tmp().string(), "dropdown_" + std::to_string(dpi));
            plat::ui::Click(p);
            PumpModal();
            dialog->OnCancelRequest();
        });
        ASSERT_EQ(picked.calls.size(), 1u);
        EXPECT_EQ(picked.calls[0].newValue.at(0).text, L"Entry 4");
        if (const char* keep = std::getenv("QEL_KEEP_LIST_PNG"))
            plat::test::RunShell("cp '" + m_root.tmp().string() + "/dropdown_" + std::to_string(dpi) + ".png" + "' '" + keep + "'");
    }
    UseScreenDpi(96);
}

// What a combo box hands the dialog: it records the pick and asks the dialog to close the pop-up.
class PickAndClose : public ItemsChangedCallback {
public:
    int Execute(IStatefulWidget<ItemList>*, ChangeEvent<ItemList>* event) override
    {
        calls.push_back({ event->oldValue, event->newValue });
        if (dialog)
            dialog->ClosePopup();
        return 0;
    }
    std::vector<Recorded> calls;
    IDialog* dialog { nullptr };
};

TEST_F(ToolkitLists, DialogDropDownPopupOpensUnderItsRowAndReportsPicks)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    StackedSettingsDialog dialog(0, 0, L"Media", 3100, L"Media", plat::RECT {}, plat::RECT {}, nullptr, true);
    ItemList entries { Item(1, 0, L"Plain", true), Item(2, 0, L"Photo"), Item(3, 0, L"Film") };
    PickAndClose pick;
    pick.dialog = &dialog;
    std::string png = (m_root.tmp() / "popup.png").string();
    auto listWindow = [&]() -> plat::mfc::CListBox* {
        auto* drop = dialog.Popup() ? dynamic_cast<ListBoxComponent*>(dialog.Popup()->List()) : nullptr;
        return drop ? drop->List() : nullptr;
    };
    RunModal(dialog, [&] {
        PumpModal();
        RECT own {};
        plat::GetWindowRect(dialog.m_hWnd, &own);
        ActionEvent request;
        request.controlRect = RECT { own.left + 20, own.top + 40, own.left + 180, own.top + 62 };
        request.dialog = &dialog;

        // Keys: Down then Enter picks the row after the selected one; the pick closes the pop-up.
        dialog.ShowDropDownList(request, entries, &pick);
        PumpModal();
        ASSERT_NE(dialog.Popup(), nullptr);
        ASSERT_NE(listWindow(), nullptr);
        EXPECT_EQ(listWindow()->GetCount(), 3);
        RECT shown {};
        plat::GetWindowRect(dialog.Popup()->m_hWnd, &shown);
        EXPECT_EQ(shown.top, request.controlRect.bottom);
        EXPECT_EQ(shown.right, request.controlRect.right);
        EXPECT_GE(shown.right - shown.left, request.controlRect.right - request.controlRect.left);
        EXPECT_EQ(plat::GetFocus(), listWindow()->m_hWnd);
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(dialog.Popup()->m_hWnd, png));
        plat::ui::PressKey(plat::VK_DOWN);
        plat::ui::PressKey(plat::VK_RETURN);
        PumpModal();
        EXPECT_EQ(dialog.Popup(), nullptr);

        // Mouse: a click on the third row picks it.
        dialog.ShowDropDownList(request, entries, &pick);
        PumpModal();
        ASSERT_NE(listWindow(), nullptr);
        RECT row {};
        listWindow()->SendMessage(plat::LB_GETITEMRECT, 2, reinterpret_cast<plat::LPARAM>(&row));
        plat::POINT p { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
        plat::ClientToScreen(listWindow()->m_hWnd, &p);
        plat::ui::MouseMove(p);
        plat::ui::Click(p);
        PumpModal();
        EXPECT_EQ(dialog.Popup(), nullptr);

        // Opening again replaces an open pop-up; Escape closes it without a pick.
        dialog.ShowDropDownList(request, entries, &pick);
        PumpModal();
        plat::HWND first = dialog.Popup()->m_hWnd;
        dialog.ShowDropDownList(request, entries, &pick);
        PumpModal();
        EXPECT_FALSE(plat::IsWindow(first));
        ASSERT_NE(dialog.Popup(), nullptr);
        plat::ui::PressKey(plat::VK_ESCAPE);
        PumpModal();
        EXPECT_EQ(dialog.Popup(), nullptr);
        EXPECT_TRUE(plat::IsWindow(dialog.m_hWnd)); // Escape in the pop-up leaves its owner open
        // Asked to close any pop-up, the dialog closes its own.
        dialog.ShowDropDownList(request, entries, &pick);
        PumpModal();
        ASSERT_NE(dialog.Popup(), nullptr);
        plat::HWND asked = dialog.Popup()->m_hWnd;
        static_cast<IDialog&>(dialog).CloseAnyPopup();
        EXPECT_EQ(dialog.Popup(), nullptr);
        EXPECT_FALSE(plat::IsWindowVisible(asked));
        PumpModal();
        EXPECT_FALSE(plat::IsWindow(asked));
        dialog.ShowDropDownList(request, entries, &pick); // still open when the owner ends
        PumpModal();
        dialog.OnCancelRequest();
    });
    ASSERT_EQ(pick.calls.size(), 2u);
    for (const auto& call : pick.calls)
        EXPECT_EQ(call.oldValue, entries);
    EXPECT_EQ(pick.calls[0].newValue, ItemList { entries[1] });
    EXPECT_EQ(pick.calls[1].newValue, ItemList { entries[2] });
    if (const char* keep = std::getenv("QEL_KEEP_POPUP_PNG"))
        plat::test::RunShell("cp '" + png + "' '" + keep + "'");
}

} // namespace

// ---------------------------------------------------------------- tables

namespace {

TEST(ToolkitTables, ClickSelectionRules)
{
    using S = std::set<int>;
    struct Row {
        S before;
        int clicked;
        bool shift, ctrl, multi;
        S after;
    } rows[] = {
        { { 2 }, 5, false, false, true, { 5 } },
        { { 2 }, 5, false, true, true, { 2, 5 } },
        { { 2, 5 }, 5, false, true, true, { 2 } },
        { { 2 }, 5, true, false, true, { 2, 3, 4, 5 } },     // from the lower one up to the click
        { { 2, 8 }, 5, true, false, true, { 2, 3, 4, 5 } },  // rows above the click go
        { { 8 }, 5, true, false, true, { 5, 6, 7, 8 } },     // up to the higher one, which stays
        { {}, 5, true, false, true, { 5 } },
        { { 2 }, 5, true, true, false, { 5 } },              // single selection ignores the keys
    };
    for (const Row& r : rows)
        EXPECT_EQ(ClickSelection(r.before, r.clicked, r.shift, r.ctrl, r.multi), r.after) << r.clicked;

    struct Widths {
        std::vector<int> percentages;
        int columns, available;
        std::vector<int> widths;
    } widths[] = {
        { { 30, 70 }, 2, 201, { 60, 141 } },
        { { 30, 70 }, 3, 300, { 100, 100, 100 } }, // percentages for another column count
        { {}, 4, 2, { 1, 1, 1, 1 } },
        { { 50, 50 }, 2, 3, { 1, 1 } },            // too narrow for percentages
    };
    for (const Widths& w : widths)
        EXPECT_EQ(ColumnWidths(w.percentages, w.columns, w.available), w.widths) << w.available;
}

// A list with column titles puts its own header object on the list view's header window: the
// header erases no background and swallows double clicks, single clicks pass on. A list
// without titles leaves the header alone.
TEST_F(ToolkitLists, MultiColumnHeaderTakesOverTheListViewsHeader)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    for (bool titled : { true, false }) {
        SCOPED_TRACE(titled ? "titled" : "untitled");
        MultipleItem header { titled ? std::vector<std::wstring> { L"Name", L"Pages" } : std::vector<std::wstring> {},
            0, L"" };
        const RECT place { 10, 10, 310, 210 };
        MultiColumnListControl list(
            nullptr, &owner, place, header, 2, { { { L"plan.pdf", L"4" }, 0, L"" } }, [](std::vector<MultipleItem>&) {},
            false);
        ASSERT_TRUE(list.Create(place, &host, 9));
        plat::mfc::CHeaderCtrl* native = list.GetHeaderCtrl();
        plat::HWND headerWindow = native ? native->m_hWnd : nullptr;
        auto* ours = headerWindow
            ? dynamic_cast<MultiColumnHeaderControl*>(plat::mfc::CWnd::FromHandlePermanent(headerWindow))
            : nullptr;
        if (!titled) {
            EXPECT_EQ(ours, nullptr);
            continue;
        }
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(plat::SendMessageW(headerWindow, plat::WM_ERASEBKGND, 0, 0), 1);
        plat::MSG m {};
        m.hwnd = headerWindow;
        m.message = plat::WM_LBUTTONDBLCLK;
        EXPECT_TRUE(ours->PreTranslateMessage(&m));
        m.message = plat::WM_LBUTTONDOWN;
        EXPECT_FALSE(ours->PreTranslateMessage(&m));

        // A double click on the first column's divider leaves its width alone.
        RECT item {};
        plat::SendMessageW(headerWindow, plat::HDM_GETITEMRECT, 0, reinterpret_cast<plat::LPARAM>(&item));
        const plat::LRESULT width = list.SendMessage(plat::LVM_GETCOLUMNWIDTH, 0);
        plat::POINT divider { item.right, (item.top + item.bottom) / 2 };
        plat::ClientToScreen(headerWindow, &divider);
        plat::ui::DoubleClick(divider);
        PumpModal();
        EXPECT_EQ(list.SendMessage(plat::LVM_GETCOLUMNWIDTH, 0), width);
    }
}

// A list with more rows than fit draws the scroll bar right of its rows into its picture, the bar's
// top joined to the header band, and draws again after a scroll, showing the rows scrolled to.
TEST_F(ToolkitLists, MultiColumnListDrawsItsScrollBarAndTheRowsScrolledTo)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    BitmapHost canvas(400, 300, BitmapHost::kRgb);
    std::vector<MultipleItem> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back(MultipleItem { { L"Job " + std::to_wstring(i), L"2" }, 0, L"" });
    const RECT place { 10, 10, 310, 160 };
    MultiColumnListControl list(
        &canvas, &owner, place, MultipleItem { { L"Name", L"Pages" }, 0, L"" }, 2, rows,
        [](std::vector<MultipleItem>&) {}, false);
    ASSERT_TRUE(list.Create(place, &host, 9));
    list.SetRect(place);
    list.SetSelection({ 1 });
    PumpModal();
    const int bar = plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    RECT client {};
    list.GetClientRect(&client);
    ASSERT_EQ(client.right, 300 - bar) << "the bar lies right of the client area";
    list.Draw();
    const int x0 = place.left + client.right, top = place.top;
    EXPECT_TRUE(canvas.Painted(x0, top + 40, bar, 80, 0)) << "the bar is in the picture";
    EXPECT_FALSE(canvas.Painted(place.right, top, 20, 150, 0)) << "nothing right of the list";
    for (int i = 0; i < bar; ++i) {
        EXPECT_EQ(canvas.At(x0 + i, top + bar + 2), canvas.At(x0 + i, top + bar + 4)) << i;
    }
    for (int y = 0; y < bar - 1; ++y) {
        EXPECT_EQ(canvas.At(x0, top + y), canvas.At(x0 + 1, top)) << y;
    }

    RECT first {}, second {};
    list.GetItemRect(0, &first, 0);
    list.GetItemRect(1, &second, 0);
    const int x = place.left + 40;
    const auto selected = canvas.At(x, top + second.top + 3), normal = canvas.At(x, top + first.top + 3);
    ASSERT_NE(selected, normal);
    list.SendMessage(plat::WM_VSCROLL, plat::SB_LINEDOWN, 0);
    EXPECT_EQ(list.SendMessage(plat::LVM_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(canvas.At(x, top + first.top + 3), selected) << "the selected row drawn at the top";
}

TEST_F(ToolkitLists, MultiColumnListSelectsAndKeepsSelectionByKey)
{
    for (int dpi : { 96, 144 }) {
        CGraphicalResourceManager::Release(); // fonts and images of this DPI
        UseScreenDpi(dpi);
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Jobs", 3100, L"Jobs", plat::RECT {}, plat::RECT {},
                                                              nullptr, true);
        RowsRecorder changed;
        MultipleItem header { { L"Name", L"Pages", L"State" }, 0, L"" };
        RowList rows { { { L"plan.pdf", L"4", L"printed" }, 0, L"" },
                       { { L"site.tif", L"1", L"waiting" }, 3100, L"" },
                       { { L"notes.txt", L"12", L"held" }, 0, L"" } };
        auto* table = dynamic_cast<MultiColumnListComponent*>(
            CreateMultiColumnListComponent(dialog->GetPane(7), 101, 4, header, 0, rows, &changed, 0));
        ASSERT_NE(table, nullptr);
        RunModal(*dialog, [&] {
            PumpModal();
            MultiColumnListControl* list = table->List();
            ASSERT_NE(list, nullptr);
            RECT r {};
            list->GetItemRect(1, &r, 0);
            plat::POINT p { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
            plat::ClientToScreen(list->m_hWnd, &p);
            plat::ui::MouseMove(p);
            plat::ui::Click(p);
            PumpModal();
            ASSERT_EQ(changed.calls.size(), 1u);
            EXPECT_TRUE(changed.calls[0].first.empty()); // the old value is always empty
            EXPECT_EQ(changed.calls[0].second, (RowList { rows[1] }));
            plat::ui::PressKey(plat::VK_DOWN);
            PumpModal();
            EXPECT_EQ(list->Selected(), (std::set<int> { 2 }));
            ExpectGoldens(dialog->m_hWnd, m_root.tmp().string(), "table_" + std::to_string(dpi));
            // New rows keep the selection by the first column.
            table->SetValue({ rows[2], rows[0] });
            EXPECT_EQ(list->Selected(), (std::set<int> { 0 }));
            dialog->OnCancelRequest();
        });
        EXPECT_EQ(changed.calls.size(), 2u); // the move reported, the new rows not
        if (const char* keep = std::getenv("QEL_KEEP_TABLE_PNG"))
            plat::test::RunShell("cp '" + m_root.tmp().string() + "/table_" + std::to_string(dpi) + ".png" + "' '" + keep + "'");
    }
    UseScreenDpi(96);
}

} // namespace

namespace {

TEST_F(ToolkitLists, TableOfButtonsAndTableRow)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Legend", 3100, L"Legend", plat::RECT {},
                                                          plat::RECT {}, nullptr, true);
    IPane* content = dialog->GetPane(7);
    auto* grid = dynamic_cast<TableButtonsComponent*>(CreateTableButtonsComponent(content, 101, 1, 3100, 3, 3));
    ASSERT_NE(grid, nullptr);
    grid->SetLabel(L"Position", false);
    ActionCallback pressed;
    for (std::uint16_t row = 0; row < 3; ++row)
        for (std::uint16_t column = 0; column < 3; ++column)
            if (row != 1 || column != 1) { // the middle cell stays empty
                EXPECT_NE(CreateTableBitmapButton(grid, 10 + row * 3 + column, row, column, Item(0, 3100, L""), &pressed),
                          nullptr);
            }
    EXPECT_EQ(CreateTableBitmapButton(grid, 99, 0, 0, Item(0, 3100, L""), &pressed), nullptr); // cell taken
    EXPECT_EQ(grid->GetPreferredHeight(), 2 * ScaleY(15) + 8);
    auto* margin = CreateMarginDialogComponent(content, 101, 2, 1);
    EXPECT_EQ(dynamic_cast<MarginDialogComponent*>(margin)->GetPreferredHeight(), 7);
    RowsRecorder changed;
    auto* table = dynamic_cast<TableDialogComponent*>(
        CreateTableDialogComponent(content, 101, 3, MultipleItem {}, 0, { { { L"Top left" }, 0, L"" } }, L"Marks", &changed));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Columns(), 1); // no titles and no count: one column
    std::string png = (m_root.tmp() / "legend.png").string();
    RunModal(*dialog, [&] {
        PumpModal();
        // The row holds the grid and, taller than the grid, the whole background picture.
        EXPECT_EQ(grid->GetPreferredHeight(), std::max(3 * ScaleY(32) + 2 * ScaleY(15), ScaleY(150)) + 8);
        const RECT* picture = grid->Background()->GetRect();
        const RECT* first = grid->ButtonAt(0, 0)->GetRect();
        int x0 = static_cast<int>(static_cast<std::uint32_t>(picture->left + picture->left + ScaleX(150) - 1
                                                             - 3 * (ScaleX(32) + 1))
                                  / 2)
            + 1;
        EXPECT_EQ(first->left, x0);
        EXPECT_EQ(first->top, picture->top + ScaleY(15));
        struct Step {
            std::uint16_t row, column;
            int direction;
            std::uint16_t toRow, toColumn;
        } steps[] = { { 0, 2, kRight, 0, 0 }, { 2, 0, kDown, 0, 0 }, { 1, 0, kRight, 1, 2 }, { 0, 1, kDown, 2, 1 },
                      { 0, 0, kUp, 2, 0 } };
        for (const Step& s : steps) {
            EXPECT_TRUE(grid->TakeFocus(grid->ButtonAt(s.row, s.column), s.direction));
            EXPECT_EQ(plat::GetFocus(), grid->ButtonAt(s.toRow, s.toColumn)->Button()->m_hWnd)
                << s.row << "," << s.column << " dir " << s.direction;
        }
        EXPECT_FALSE(grid->TakeFocus(grid->ButtonAt(0, 0), kTab));
        table->SetState(1); // the row state alone leaves the table as it is
        EXPECT_TRUE(plat::IsWindowEnabled(table->Table()->m_hWnd));
        table->SetEnabled(false);
        EXPECT_FALSE(plat::IsWindowEnabled(table->Table()->m_hWnd));
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(dialog->m_hWnd, png));
        dialog->OnCancelRequest();
    });
    if (const char* keep = std::getenv("QEL_KEEP_LEGEND_PNG"))
        plat::test::RunShell("cp '" + png + "' '" + keep + "'");
}

// A margin row's gap: 7 pixels for the narrow kind, 11 for every other kind, at any resolution;
// a hidden margin takes no room. A table button without a grandparent has no pane to be relative to.
TEST(ToolkitMargins, GapByKindAndNoneWhileHidden)
{
    struct Row {
        int kind;
        bool visible;
        int height;
    } rows[] = { { 1, true, 7 }, { 2, true, 11 }, { 0, true, 11 }, { 1, false, 0 }, { 2, false, 0 } };
    for (const Row& r : rows) {
        MarginDialogComponent margin(nullptr, nullptr, 5, nullptr, r.kind);
        margin.SetVisibleFlag(r.visible);
        EXPECT_EQ(margin.GetPreferredHeight(), r.height) << r.kind << (r.visible ? " shown" : " hidden");
        EXPECT_EQ(margin.GetPreferredValueWidth(), 50);
    }
    BitmapButtonComponent orphan(nullptr, nullptr, 6, nullptr, Item(0, 3100, L""), nullptr);
    RECT r = orphan.GetParentRect();
    EXPECT_EQ(std::vector<long>({ r.left, r.top, r.right, r.bottom }), std::vector<long>({ 0, 0, 0, 0 }));
}

} // namespace

// ---------------------------------------------------------------- composed images

namespace {

class ToolkitImages : public ToolkitFields {
protected:
    std::string Path(const std::string& name) { return (m_root.tmp() / name).string(); }
    static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    static Gp::ARGB At(Gp::Bitmap* b, int x, int y)
    {
        Gp::Color c;
        b->GetPixel(x, y, &c);
        return c.GetValue();
    }
};

TEST_F(ToolkitImages, ItemLayers)
{
    RectangleItem framed(RECT { 10, 10, 19, 19 }, 0xFF00FF00, 0xFFFF0000, 2);
    Gp::Bitmap* layer = framed.GetBitmap();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(std::make_tuple(layer->GetWidth(), layer->GetHeight()), std::make_tuple(20u, 20u));
    EXPECT_EQ(At(layer, 12, 12), 0xFF00FF00u); // the fill starts inside the border
    EXPECT_EQ(At(layer, 17, 17), 0xFF00FF00u);
    EXPECT_EQ(At(layer, 10, 15), 0xFFFF0000u); // the border lies inside the rectangle
    EXPECT_EQ(At(layer, 5, 5) >> 24, 0u);      // left of and above the item: transparent
    // Border width 0: the thinnest pen draws a hairline on the edges, over a fill that covers it all.
    RectangleItem plain(RECT { 0, 0, 9, 9 }, 0xFF0000FF, 0xFFFF0000, 0);
    struct Pixel {
        int x, y;
        Gp::ARGB colour;
    } pixels[] = { { 0, 0, 0xFFFF0000u }, { 9, 5, 0xFFFF0000u }, { 5, 9, 0xFFFF0000u }, { 1, 1, 0xFF0000FFu },
        { 8, 8, 0xFF0000FFu } };
    for (const Pixel& p : pixels)
        EXPECT_EQ(At(plain.GetBitmap(), p.x, p.y), p.colour) << p.x << "," << p.y;

    struct Line {
        int style;
        plat::POINT a, b;
        unsigned w, h;
    } lines[] = { { 12, { 5, 2 }, { 5, 30 }, 6, 30 }, { 9, { 0, 4 }, { 40, 4 }, 40, 6 }, { 11, { 10, 0 }, { 0, 10 }, 10, 10 } };
    for (const Line& l : lines) {
        LineItem item(l.style, l.a, l.b);
        ASSERT_NE(item.GetBitmap(), nullptr);
        EXPECT_EQ(std::make_tuple(item.GetBitmap()->GetWidth(), item.GetBitmap()->GetHeight()), std::make_tuple(l.w, l.h))
            << l.style;
    }
    EXPECT_EQ(PolygonItem({}, 0xFF000000).GetBitmap(), nullptr);
    EXPECT_EQ(PolygonItem({ { -4, -2 }, { -1, -9 } }, 0xFF000000).GetBitmap(), nullptr);
    PolygonItem triangle({ { 0, 0 }, { 20, 0 }, { 0, 20 } }, 0xFF112233);
    EXPECT_EQ(At(triangle.GetBitmap(), 3, 3), 0xFF112233u);
    EXPECT_EQ(At(triangle.GetBitmap(), 18, 18) >> 24, 0u);

    auto start = GetDimensionStartTick(RECT { 10, 20, 110, 40 }, 0),
         end = GetDimensionEndTick(RECT { 10, 20, 110, 40 }, 0);
    EXPECT_EQ(std::make_tuple(start.first.x, start.first.y, start.second.y, end.first.x), std::make_tuple(10, 36, 40, 110));
    start = GetDimensionStartTick(RECT { 10, 20, 110, 40 }, 1);
    EXPECT_EQ(std::make_tuple(start.first.x, start.second.x, start.first.y), std::make_tuple(14, 18, 20));
}

// Dashed styles draw 6-pixel dashes with 4-pixel gaps from the line's start, across the pen's
// whole width, in either direction; the solid styles have no gaps.
TEST_F(ToolkitImages, LineStylesDashSixOnFourOff)
{
    struct Case {
        int style;
        plat::POINT a, b;
        std::vector<int> runs; // alternating lengths of drawn and empty pixels along the line
    } cases[] = {
        { 9, { 5, 0 }, { 5, 40 }, { 6, 4, 6, 4, 6, 4, 6, 4 } },
        { 10, { 0, 5 }, { 40, 5 }, { 6, 4, 6, 4, 6, 4, 6, 4 } },
        { 9, { 40, 5 }, { 0, 5 }, { 6, 4, 6, 4, 6, 4, 6, 4 } },
        { 11, { 5, 0 }, { 5, 40 }, { 40 } },
        { 12, { 0, 5 }, { 40, 5 }, { 40 } },
    };
    for (const Case& k : cases) {
        LineItem item(k.style, k.a, k.b);
        Gp::Bitmap* layer = item.GetBitmap();
        ASSERT_NE(layer, nullptr) << k.style;
        const bool vertical = k.a.x == k.b.x;
        const int width = k.style == 12 ? 1 : 2;
        // Every pixel across the pen is drawn alike.
        for (int across = 0; across < width; ++across) {
            std::vector<int> runs;
            bool drawn = true;
            for (int along = 0; along < 40; ++along) {
                int x = vertical ? k.a.x - width / 2 + across : along,
                    y = vertical ? along : k.a.y - width / 2 + across;
                bool opaque = (At(layer, x, y) >> 24) == 0xFF;
                if (runs.empty() || opaque != drawn) {
                    runs.push_back(0);
                    drawn = opaque;
                }
                ++runs.back();
            }
            EXPECT_EQ(runs, k.runs) << "style " << k.style << ", row " << across << " across the pen";
        }
    }
}

// Each orientation and mirroring turns an image as ImageMagick does with -rotate and -flop/-flip.
TEST_F(ToolkitImages, RotateFlipMatchesImageMagick)
{
    std::string source = Path("asym.png");
    ASSERT_EQ(plat::test::RunShell("convert -size 3x2 xc:white -fill red -draw 'point 0,0' -fill blue -draw 'point 2,0'"
                                   " -fill lime -draw 'point 0,1' '" + source + "'"),
              0);
    for (int o = 0; o < 4; ++o)
        for (int m = 0; m < 4; ++m) {
            std::string expected = Path("expected.png");
            std::string ops = " -rotate " + std::to_string(90 * o) + ((m & 1) ? " -flop" : "") + ((m & 2) ? " -flip" : "");
            ASSERT_EQ(plat::test::RunShell("convert '" + source + "'" + ops + " '" + expected + "'"), 0);
            std::unique_ptr<Gp::Bitmap> turned(Gp::Bitmap::FromFile(Wide(source).c_str()));
            std::unique_ptr<Gp::Bitmap> reference(Gp::Bitmap::FromFile(Wide(expected).c_str()));
            ASSERT_TRUE(turned && reference);
            turned->RotateFlip(ImageItem::RotateFlipFor(o, m));
            ASSERT_EQ(std::make_tuple(turned->GetWidth(), turned->GetHeight()),
                      std::make_tuple(reference->GetWidth(), reference->GetHeight()));
            for (unsigned y = 0; y < turned->GetHeight(); ++y)
                for (unsigned x = 0; x < turned->GetWidth(); ++x)
                    EXPECT_EQ(At(turned.get(), static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF,
                              At(reference.get(), static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF)
                        << "o " << o << " m " << m << " at " << x << "," << y;
        }
    DisplayProperties turned90(1);
    turned90.SetValue(1);
    EXPECT_EQ(static_cast<int>(ImageItem::GetRotateFlipType(&turned90)), 5); // turned a quarter, mirrored left-right
    EXPECT_EQ(ImageItem::GetRotateFlipType(nullptr), Gp::RotateNoneFlipNone);
}

// Files written by other tools decode: ImageMagick's PNG and BMP, cjpeg's JPEG, tiffcp's TIFF.
TEST_F(ToolkitImages, FileItemsDecodeOtherToolsFiles)
{
    std::string ppm = Path("orange.ppm"), tiff = Path("orange0.tif");
    ASSERT_EQ(plat::test::RunShell("convert -size 40x20 xc:'#FF8000' '" + ppm + "' && convert '" + ppm + "' '" + Path("o.png")
                                   + "' && convert '" + ppm + "' BMP3:'" + Path("o.bmp") + "' && cjpeg -quality 95 '" + ppm
                                   + "' > '" + Path("o.jpg") + "' && convert '" + ppm + "' '" + tiff + "' && tiffcp -c lzw '"
                                   + tiff + "' '" + Path("o.tif") + "'"),
              0);
    for (const char* name : { "o.png", "o.bmp", "o.jpg", "o.tif" }) {
        ImageFromFileItem item(Wide(Path(name)), RECT { 0, 0, 79, 39 });
        Gp::Bitmap* layer = item.GetBitmap();
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_EQ(std::make_tuple(layer->GetWidth(), layer->GetHeight()), std::make_tuple(80u, 40u)) << name;
        Gp::ARGB c = At(layer, 40, 20);
        EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 0xFF, 6) << name;
        EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x80, 6) << name;
        EXPECT_NEAR(static_cast<int>(c & 0xFF), 0x00, 6) << name;
        ASSERT_NE(item.GetImage(), nullptr);
        EXPECT_EQ(item.GetImage()->GetWidth(), 40u); // fitted views see the whole file
    }
    ImageFromFileItem missing(L"/nonexistent/picture.png", RECT { 0, 0, 9, 9 }, RECT { 2, 2, 5, 5 }, nullptr);
    ASSERT_NE(missing.GetBitmap(), nullptr);
    EXPECT_EQ(At(missing.GetBitmap(), 3, 3), 0xFFFFFEFCu); // the cropped area's near-white ground
}

// A setter replaces an item's parameters for its next rendering; items of a kind compare by
// their parameters (resource images by their id alone).
TEST_F(ToolkitImages, ItemsTakeNewParametersAndCompare)
{
    std::string file = Path("green.png");
    ASSERT_EQ(plat::test::RunShell("convert -size 10x10 xc:'#00FF00' '" + file + "'"), 0);
    DisplayProperties upright(0), turned(1);

    ImageFromFileItem item(L"/nonexistent/first.png", RECT { 0, 0, 9, 9 });
    item.SetFile(Wide(file), RECT { 0, 0, 29, 19 });
    EXPECT_EQ(item.GetPath(), Wide(file));
    ASSERT_NE(item.GetBitmap(), nullptr);
    EXPECT_EQ(std::make_tuple(item.GetBitmap()->GetWidth(), item.GetBitmap()->GetHeight()), std::make_tuple(30u, 20u));
    EXPECT_EQ(At(item.GetBitmap(), 15, 10) & 0xFFFFFF, 0x00FF00u);
    item.SetFile(Wide(file), RECT { 0, 0, 4, 4 }, &turned);
    EXPECT_EQ(item.GetBitmap()->GetWidth(), 30u) << "a layer is kept until the next Render";
    item.Render();
    EXPECT_EQ(item.GetBitmap()->GetWidth(), 5u);
    item.SetPath(L"/nonexistent/other.png");
    EXPECT_EQ(item.GetPath(), L"/nonexistent/other.png");

    const RECT p { 0, 0, 9, 9 }, q { 1, 0, 9, 9 };
    struct FileCase {
        ImageFromFileItem a, b;
        bool equal;
    } files[] = {
        { { L"a.png", p, &upright }, { L"a.png", p, &upright }, true },
        { { L"a.png", p, &upright }, { L"b.png", p, &upright }, false },
        { { L"a.png", p, &upright }, { L"a.png", q, &upright }, false },
        { { L"a.png", p, &upright }, { L"a.png", p, &turned }, false },
        { { L"a.png", p, p, nullptr }, { L"a.png", p, q, nullptr }, false }, // the visible part differs
        { { L"a.png", p, p, nullptr }, { L"a.png", p, p, nullptr }, true },
    };
    for (const FileCase& c : files)
        EXPECT_EQ(c.a == c.b, c.equal) << &c - files;

    ImageFromResourceItem resource(9001, RECT { 0, 0, 9, 9 });
    EXPECT_TRUE(resource == ImageFromResourceItem(9001, true)) << "resource images compare by id";
    EXPECT_FALSE(resource == ImageFromResourceItem(9002, RECT { 0, 0, 9, 9 }));
    resource.SetImage(9002, RECT { 0, 0, 39, 29 });
    EXPECT_EQ(resource.GetImageId(), 9002);
    EXPECT_TRUE(resource == ImageFromResourceItem(9002, true));
    Gp::Bitmap* layer = resource.GetBitmap(); // the fall-back image, stretched to the new rectangle
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(std::make_tuple(layer->GetWidth(), layer->GetHeight()), std::make_tuple(40u, 30u));
    resource.SetImage(9003, RECT { 0, 0, 19, 9 }, &turned);
    EXPECT_EQ(resource.GetBitmap()->GetWidth(), 40u) << "a layer is kept until the next Render";
    resource.Render();
    ASSERT_NE(resource.GetBitmap(), nullptr);
    EXPECT_EQ(resource.GetBitmap()->GetWidth(), 20u);

    EXPECT_TRUE(RectangleItem(p, 1, 2, 3) == RectangleItem(p, 1, 2, 3));
    EXPECT_FALSE(RectangleItem(p, 1, 2, 3) == RectangleItem(q, 1, 2, 3));
    EXPECT_FALSE(RectangleItem(p, 1, 2, 3) == RectangleItem(p, 1, 5, 3));
    EXPECT_FALSE(RectangleItem(p, 1, 2, 3) == RectangleItem(p, 1, 2, 4));
    EXPECT_TRUE(LineItem(9, { 1, 2 }, { 1, 8 }) == LineItem(9, { 1, 2 }, { 1, 8 }));
    EXPECT_FALSE(LineItem(9, { 1, 2 }, { 1, 8 }) == LineItem(10, { 1, 2 }, { 1, 8 }));
    EXPECT_FALSE(LineItem(9, { 1, 2 }, { 1, 8 }) == LineItem(9, { 1, 2 }, { 2, 8 }));
    EXPECT_TRUE(TextItem(L"A4", p, 0, true) == TextItem(L"A4", p, 0, true));
    EXPECT_FALSE(TextItem(L"A4", p, 0, true) == TextItem(L"A3", p, 0, true));
    EXPECT_FALSE(TextItem(L"A4", p, 0, true) == TextItem(L"A4", p, 1, true));
    EXPECT_FALSE(TextItem(L"A4", p, 0, true) == TextItem(L"A4", p, 0, false));
}

class ComposedHost : public ToolkitImages {
protected:
    void SetUp() override
    {
        ToolkitImages::SetUp();
        manager = std::make_unique<CGraphicsManager>(host.m_hWnd);
        buffer = manager->GetDoubleBuffer();
        // As a window does, the back buffer takes the size of the whole client area first (else
        // the first control to draw would size it to its own rectangle), in skin colours.
        CGraphicalResourceManager::GetInstance()->SetColorMode(1);
        root.SetRect(RECT { 0, 0, 400, 300 });
        manager->ResizeBuffer(&root);
    }
    void TearDown() override
    {
        picture.reset();
        manager.reset();
        ToolkitImages::TearDown();
    }
    ComposedImageComponent& Make()
    {
        picture = std::make_unique<ComposedImageComponent>(buffer, nullptr, 5, nullptr);
        return *picture;
    }
    void Show(ComposedImageComponent& c, const RECT& r)
    {
        c.Create(host.m_hWnd, r);
        c.SetRect(r);
    }
    Drawable root { nullptr };
    std::unique_ptr<CGraphicsManager> manager;
    DoubleBuffer* buffer { nullptr };
    std::unique_ptr<ComposedImageComponent> picture;
};

TEST_F(ComposedHost, WidePictureIsCutAndTallOneOverflows)
{
    ComposedImageComponent& c = Make();
    c.AddRectangle(RECT { 0, 0, 299, 79 }, 0xFF2040A0, 0xFF2040A0, 0);
    c.AddRectangle(RECT { 0, 0, 132, 79 }, 0xFFC00000, 0xFFC00000, 0); // the part shown on the left
    Show(c, RECT { 0, 0, 90, 59 }); // left two thirds: columns 0-59; right third: 270-299
    c.Redraw();
    EXPECT_EQ(c.GetVerticalOverflow(), 20);
    EXPECT_EQ(c.GetHorizontalOverflow(), 0);
    Gp::Bitmap* shown = buffer->Bitmap();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(At(shown, 10, 30) & 0xFFFFFF, 0xC00000u);
    EXPECT_EQ(At(shown, 88, 30) & 0xFFFFFF, 0x2040A0u); // the picture's right end in the right third
}

// Items posted from another thread before the control exists and while it paints arrive in
// order and give the same picture as the same items added on the window's thread.
TEST_F(ComposedHost, PostedItemsEqualPlainOnes)
{
    auto draw = [](auto add) {
        for (int i = 0; i < 30; ++i)
            add(RECT { i * 5, i * 2, i * 5 + 40, i * 2 + 30 }, 0xFF000000u | static_cast<Gp::ARGB>(i * 0x070503));
    };
    ComposedImageComponent& reference = Make();
    Show(reference, RECT { 0, 0, 220, 120 });
    draw([&](RECT r, Gp::ARGB c) { reference.AddRectangle(r, c, 0xFF000000, 1); });
    reference.AddText(L"Preview", RECT { 10, 80, 150, 110 });
    reference.AddLine(11, { 0, 100 }, { 200, 100 });
    reference.AddPolygon({ { 150, 10 }, { 200, 10 }, { 175, 60 } }, 0xFF00A000);
    reference.Redraw();
    std::vector<Gp::ARGB> expected = buffer->Bitmap()->Pixels();
    std::string referencePng = Path("reference.png");
    buffer->SaveToPng(Wide(referencePng));
    ExpectPngGolden(referencePng, "composed_96");

    ComposedImageComponent& posted = Make();
    std::thread producer([&] {
        draw([&](RECT r, Gp::ARGB c) { posted.PostAddRectangle(r, c, 0xFF000000, 1); });
        posted.PostAddText(L"Preview", RECT { 10, 80, 150, 110 });
        posted.PostAddLine(11, { 0, 100 }, { 200, 100 });
        posted.PostAddPolygon({ { 150, 10 }, { 200, 10 }, { 175, 60 } }, 0xFF00A000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the first post waits for the control
    Show(posted, RECT { 0, 0, 220, 120 });
    while (posted.ItemCount() < 33 || posted.Control()->LayerCount() < 33) {
        PumpModal();
        posted.Redraw(); // paints while items arrive
    }
    producer.join();
    PumpModal();
    posted.Redraw();
    EXPECT_EQ(buffer->Bitmap()->Pixels(), expected);
    std::string postedPng = Path("posted.png");
    buffer->SaveToPng(Wide(postedPng));
    EXPECT_EQ(uitestkit::DifferingPixels(referencePng, postedPng), "0");
    if (const char* keep = std::getenv("QEL_KEEP_COMPOSED_PNG"))
        plat::test::RunShell("cp '" + postedPng + "' '" + keep + "'");

    std::thread clearer([&] { posted.PostClearItems(); });
    while (posted.ItemCount() != 0)
        PumpModal();
    clearer.join();
    EXPECT_EQ(posted.Control()->LayerCount(), 0u);
}

// A window that closes while a thread posts to it holds nobody: posts and clears return at once.
TEST_F(ComposedHost, ClosedWindowNeverBlocksPosters)
{
    ComposedImageComponent& c = Make();
    Show(c, RECT { 0, 0, 100, 100 });
    for (int i = 0; i < 5; ++i)
        c.PostAddRectangle(RECT { 0, 0, 10, 10 }, 0xFF000000, 0xFF000000, 1); // in flight, never delivered
    c.Control()->DestroyWindow();
    auto started = std::chrono::steady_clock::now();
    std::thread poster([&] {
        for (int i = 0; i < 20; ++i)
            c.PostAddRectangle(RECT { 0, 0, 10, 10 }, 0xFF000000, 0xFF000000, 1);
        c.PostAddText(L"late", RECT { 0, 0, 50, 20 });
        c.PostClearItems();
    });
    poster.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kPostTimeoutMs / 2));
    EXPECT_EQ(c.ItemCount(), 0u);

    // A component whose control never comes: the poster gives up after its time-out.
    ComposedImageComponent never(buffer, nullptr, 6, nullptr);
    started = std::chrono::steady_clock::now();
    std::thread waiting([&] { never.PostAddRectangle(RECT { 0, 0, 10, 10 }, 0xFF000000, 0xFF000000, 1); });
    waiting.join();
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(kPostTimeoutMs - 50));
    EXPECT_EQ(never.ItemCount(), 0u);
}

} // namespace

// ---------------------------------------------------------------- tooltips

namespace {

class ToolkitTooltips : public ToolkitFields {
};

TEST_F(ToolkitTooltips, ShownAfterHalfASecondInsideTheWorkArea)
{
    plat::ui::ScreenConfig screen;
    screen.monitors[0].rect = RECT { 0, 0, 320, 240 };
    screen.monitors[0].work = RECT { 0, 0, 320, 200 };
    plat::ui::ConfigureScreen(screen);
    struct Row {
        const wchar_t* text;
        plat::POINT anchor;
    } rows[] = { { L"Short", { 20, 20 } },
                 { L"The sheet is cut\nafter every page", { 300, 190 } }, // near the right and bottom edges
                 { L"one\n\na much longer line", { 10, 10 } } };
    int singleHeight = 0;
    for (const Row& r : rows) {
        Tooltip tip(r.text, r.anchor, &host);
        ASSERT_EQ(tip.Create(), 1);
        EXPECT_FALSE(plat::IsWindowVisible(tip.m_hWnd));
        plat::ui::AdvanceClock(kTooltipDelayMs - 1);
        PumpModal();
        EXPECT_FALSE(plat::IsWindowVisible(tip.m_hWnd)) << "before 500 ms";
        plat::ui::AdvanceClock(1);
        PumpModal();
        EXPECT_TRUE(plat::IsWindowVisible(tip.m_hWnd));
        RECT w {};
        plat::GetWindowRect(tip.m_hWnd, &w);
        EXPECT_GE(w.left, 0);
        EXPECT_LE(w.right, 320) << r.text;
        EXPECT_LE(w.bottom, 200) << r.text;
        if (r.anchor.x == 20) {
            EXPECT_EQ(std::make_tuple(w.left, w.top), std::make_tuple(23L, 27L)); // below and right of the pointer
            singleHeight = w.bottom - w.top;
        } else {
            EXPECT_GT(w.bottom - w.top, singleHeight); // one row per line
        }
        EXPECT_EQ(tip.DrawFormat(), r.anchor.x == 20 ? 0x34 : 0x14);
    }
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
}

TEST_F(ToolkitTooltips, InfoIconShowsItsTextWhileThePointerRestsOnIt)
{
    for (const wchar_t* text : { L"Uses less toner.", L"" }) {
        SCOPED_TRACE(std::string("text length ") + std::to_string(std::wstring(text).size()));
        InfoIconControl icon(&host, text);
        ASSERT_TRUE(icon.Create(RECT { 40, 40, 56, 56 }));
        plat::POINT p { 6, 5 };
        plat::ClientToScreen(icon.m_hWnd, &p);
        plat::ui::MouseMove(p);
        PumpModal();
        plat::ui::AdvanceClock(1);
        PumpModal();
        if (!*text) {
            EXPECT_EQ(icon.ShownTooltip(), nullptr);
            continue;
        }
        ASSERT_NE(icon.ShownTooltip(), nullptr);
        Tooltip* tip = icon.ShownTooltip();
        EXPECT_TRUE(plat::IsWindowVisible(tip->m_hWnd)); // at once, not after the hover delay
        EXPECT_EQ(tip->Text(), text);
        RECT w {};
        plat::GetWindowRect(tip->m_hWnd, &w);
        EXPECT_EQ(std::make_tuple(w.left, w.top), std::make_tuple(p.x + 3, p.y + 18 + 3)); // under the icon
        plat::ui::MouseMove(plat::POINT { p.x + 1, p.y }); // resting on it changes nothing
        plat::ui::AdvanceClock(1);
        PumpModal();
        EXPECT_EQ(icon.ShownTooltip(), tip);
        icon.SetInfoText(L"Uses no toner."); // an open tooltip keeps its text
        EXPECT_EQ(tip->Text(), text);
        plat::ui::MouseMove(plat::POINT { p.x + 100, p.y + 100 });
        PumpModal();
        EXPECT_EQ(icon.ShownTooltip(), nullptr);
        // Back on the icon at another point: a new tooltip there, with the new text.
        plat::POINT q { 12, 9 };
        plat::ClientToScreen(icon.m_hWnd, &q);
        plat::ui::MouseMove(q);
        PumpModal();
        plat::ui::AdvanceClock(1);
        PumpModal();
        ASSERT_NE(icon.ShownTooltip(), nullptr);
        EXPECT_EQ(icon.ShownTooltip()->Text(), L"Uses no toner.");
        plat::GetWindowRect(icon.ShownTooltip()->m_hWnd, &w);
        EXPECT_EQ(std::make_tuple(w.left, w.top), std::make_tuple(q.x + 3, q.y + 18 + 3));
    }
}

TEST_F(ToolkitTooltips, KeyHidesTheTipAndReachesTheControl)
{
    int commits = 0;
    StringEditControl edit(nullptr, &owner, [&](const std::wstring&, int) { return ++commits, true; }, false, false);
    ASSERT_TRUE(edit.Create(RECT { 10, 10, 200, 34 }, &host, 5));
    plat::SetFocus(edit.m_hWnd);
    Tooltip tip(L"Type the job name", plat::POINT { 10, 40 }, &host);
    ASSERT_EQ(tip.Create(), 1);
    plat::ui::AdvanceClock(kTooltipDelayMs);
    PumpModal();
    ASSERT_TRUE(plat::IsWindowVisible(tip.m_hWnd));
    plat::MSG m {};
    m.hwnd = edit.m_hWnd;
    m.message = plat::WM_KEYDOWN;
    m.wParam = static_cast<plat::WPARAM>(plat::VK_END);
    tip.PreTranslateMessage(&m);
    EXPECT_FALSE(plat::IsWindowVisible(tip.m_hWnd));
    edit.SetText(L"abc");
    edit.SetSel(0, 0);
    PumpModal(); // the key reposted to the edit moves its caret
    EXPECT_EQ(Selection(edit), L"3-3");
}

} // namespace

// ---------------------------------------------------------------- the dual-pane dialog

namespace {

class ToolkitDualPane : public ToolkitFields {
};

// A tooltip over the dialog switches its frame painting off and gives the old flag back
// (Component::CreateTooltip and DestroyTooltip), as every settings dialog does.
TEST_F(ToolkitDualPane, FramePaintingIsExchangedForATooltip)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    DualPaneSample sample;
    IDialog* dialog = sample.dialog.get(); // what its components see
    ASSERT_TRUE(sample.dialog->PaintsFrame());
    EXPECT_TRUE(dialog->ExchangeFramePainting(false));
    EXPECT_FALSE(sample.dialog->PaintsFrame());
    EXPECT_FALSE(dialog->ExchangeFramePainting(false));
    EXPECT_FALSE(dialog->ExchangeFramePainting(true));
    EXPECT_TRUE(sample.dialog->PaintsFrame());
}

// Close gives a stacked settings dialog back the frame painting it had when it was shown; the
// dual-pane dialog keeps what it was last given.
TEST_F(ToolkitDualPane, CloseGivesBackFramePaintingOnlyInTheStackedDialog)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    SampleDialog stacked;
    DualPaneSample dual;
    struct Case {
        Window* window;
        IDialog* dialog;
        std::function<int()> show;
        std::function<void()> close;
        bool paintsAfterClose;
    } cases[] = {
        { stacked.dialog.get(), static_cast<ISettingsDialog*>(stacked.dialog.get()),
            [&] { return stacked.dialog->ShowModal(); }, [&] { stacked.dialog->Close(); }, true },
        { dual.dialog.get(), dual.dialog.get(), [&] { return dual.dialog->ShowModal(); },
            [&] { static_cast<IDualPaneSettingsDialog*>(dual.dialog.get())->Close(); }, false },
    };
    for (const Case& c : cases) {
        int result = RunModalWith(*c.window, c.show, [&] {
            PumpModal();
            EXPECT_TRUE(c.dialog->ExchangeFramePainting(false));
            c.close();
            PumpModal();
        });
        EXPECT_EQ(result, 1) << "closed as a cancel";
        EXPECT_EQ(c.window->PaintsFrame(), c.paintsAfterClose);
    }
}

// The factory's dialog holds both panes and the button bar; its OK and Cancel requests run
// through callback objects that answer what the request answered.
TEST_F(ToolkitDualPane, FactoryMakesTheDialogAndItsRequestsRunAsCallbacks)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    ActionCallback ok, cancel;
    IDualPaneSettingsDialog* made = CreateDualPaneSettingsDialog(
        3100, L"Print area", L"Apply", L"Discard", &ok, &cancel, RECT { 0, 0, 10, 10 }, RECT {}, nullptr);
    ASSERT_NE(made, nullptr);
    for (int position : { 6, 8, 9 })
        EXPECT_NE(made->GetPane(position), nullptr) << position;
    EXPECT_EQ(made->GetPane(7), nullptr);
    auto* dialog = dynamic_cast<DualPaneSettingsDialog*>(made);
    ASSERT_NE(dialog, nullptr);
    ok.answer = 3; // vetoed
    cancel.answer = 0;
    DialogOkCallback okAction(dialog);
    DialogCancelCallback cancelAction(dialog);
    int asked = -1, ended = -1;
    const int result = RunModalWith(
        *dialog, [&] { return dialog->ShowModal(); },
        [&] {
            PumpModal();
            asked = okAction.Execute(nullptr, nullptr);
            EXPECT_FALSE(dialog->IsEnding());
            ended = cancelAction.Execute(nullptr, nullptr);
        });
    EXPECT_EQ(std::make_tuple(asked, ended, result, ok.calls, cancel.calls), std::make_tuple(3, 0, 1, 1, 1));
    EXPECT_EQ(DialogOkCallback(nullptr).Execute(nullptr, nullptr), 0);
    DestroyComponent(made);
    EXPECT_EQ(made, nullptr);
    DestroyComponent(made); // an empty variable stays empty
}

// The dual-pane dialog is a dialog of its own, not a settings dialog: its components and the
// creator's callbacks see it as such. The caption's close button asks the Cancel callback, which
// may keep it open; the close callback is kept and never asked.
TEST_F(ToolkitDualPane, ADialogOfItsOwnWhoseCloseButtonAsksCancel)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    DualPaneSample sample;
    IDialog* dialog = sample.dialog.get();
    EXPECT_EQ(dynamic_cast<ISettingsDialog*>(dialog), nullptr);
    EXPECT_EQ(dynamic_cast<SettingsDialog*>(dialog), nullptr);
    EXPECT_EQ(dynamic_cast<IDualPaneSettingsDialog*>(dialog), sample.dialog.get());
    ActionCallback close;
    for (int button : { 0, 3 }) {
        sample.dialog->SetCaptionButtonCallback(button, &close);
        sample.cancel.answer = 1; // kept open
        const int before = sample.cancel.calls;
        sample.dialog->OnCloseButton();
        EXPECT_EQ(sample.cancel.calls, before + 1) << button;
        EXPECT_EQ(close.calls, 0) << button;
        EXPECT_EQ(sample.cancel.lastDialog, dialog);
        EXPECT_EQ(sample.cancel.lastWidget, static_cast<IStatefulWidget<ItemList>*>(sample.dialog.get()));
    }
    EXPECT_FALSE(sample.dialog->IsEnding());
}

// Escape is a Cancel request only while the dialog may close; Enter and F1 do nothing (its help
// is the caption button).
TEST_F(ToolkitDualPane, KeysAreTheSecondaryWindowsOnes)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    DualPaneSample sample;
    DualPaneSettingsDialog& dialog = *sample.dialog;
    ActionCallback help;
    dialog.SetCaptionButtonCallback(1, &help);
    sample.cancel.answer = 1; // a granted request would end the dialog
    int result = RunModalWith(
        dialog, [&] { return dialog.ShowModal(); },
        [&] {
            PumpModal();
            plat::SetFocus(dialog.m_hWnd);
            struct Key {
                plat::WPARAM key;
                bool closable;
                int cancels, ok, helps;
            } keys[] = {
                { plat::VK_ESCAPE, false, 0, 0, 0 },
                { plat::VK_F1, true, 0, 0, 0 },
                { plat::VK_RETURN, true, 0, 0, 0 },
                { plat::VK_ESCAPE, true, 1, 0, 0 },
            };
            for (const Key& k : keys) {
                dialog.SetClosable(k.closable);
                plat::ui::PressKey(static_cast<int>(k.key));
                PumpModal();
                EXPECT_EQ(sample.cancel.calls, k.cancels) << "key " << k.key;
                EXPECT_EQ(sample.ok.calls, k.ok) << "key " << k.key;
                EXPECT_EQ(help.calls, k.helps) << "key " << k.key;
            }
            EXPECT_FALSE(dialog.IsEnding()) << "the Cancel callback vetoed";
            sample.cancel.answer = 0;
            plat::ui::PressKey(plat::VK_ESCAPE);
            PumpModal();
        });
    EXPECT_EQ(result, 1);
}

TEST_F(ToolkitDualPane, EveryFieldTakesInputAndReportsOldAndNew)
{
    for (int dpi : { 96, 144 }) {
        CGraphicalResourceManager::Release(); // fonts and images of this DPI
        UseScreenDpi(dpi);
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        DualPaneSample sample;
        DualPaneSettingsDialog& dialog = *sample.dialog;
        EXPECT_TRUE(dialog.GetPane(6));
        EXPECT_EQ(dialog.GetPane(7), nullptr);
        auto& ok = sample.ok;
        auto& nameChanged = sample.nameChanged;
        auto& copiesChanged = sample.copiesChanged;
        auto& densityChanged = sample.densityChanged;
        auto& sizeChanged = sample.sizeChanged;
        auto& printerChanged = sample.printerChanged;
        auto& rollChosen = sample.rollChosen;
        auto& jobChosen = sample.jobChosen;
        auto& positionPressed = sample.positionPressed;
        auto* name = sample.name;
        auto* copies = sample.copies;
        auto* density = sample.density;
        auto* size = sample.size;
        auto* printer = sample.printer;
        auto* rollList = sample.rollList;
        auto* jobs = sample.jobs;
        auto* positions = sample.positions;
        ASSERT_TRUE(name && sample.pin && copies && density && size && printer && rollList && jobs && positions);

        std::string tree;
        int result = RunModalWith(
            dialog, [&] { return dialog.ShowModal(); },
            [&] {
                PumpModal();
                auto* nameRow = dynamic_cast<EditBoxDialogComponent*>(name);
                ClickWindow(nameRow->Edit()->m_hWnd);
                plat::ui::TypeText(L" B");
                PumpModal();
                nameChanged.answer = kRefuseText; // a veto puts the shown text back
                plat::ui::TypeText(L"!");
                PumpModal();
                EXPECT_EQ(name->GetValue(), L"Plan B");
                nameChanged.answer = 0;

                auto* copiesRow = dynamic_cast<SpinnerDialogComponent*>(copies);
                ClickWindow(copiesRow->Spin()->m_hWnd, 25);
                plat::SetFocus(dynamic_cast<SliderDialogComponent*>(density)->Slider()->m_hWnd);
                plat::ui::PressKey(plat::VK_LEFT);
                plat::SetFocus(dynamic_cast<ComboRowComponent*>(size)->Combo()->m_hWnd);
                plat::ui::PressKey(plat::VK_DOWN);
                plat::SetFocus(dynamic_cast<ComboRowComponent*>(printer)->Combo()->m_hWnd);
                plat::ui::PressKey(plat::VK_UP); // sorted: Plotter B -> Plotter A
                PumpModal();
                RECT row {};
                rollList->List()->SendMessage(plat::LB_GETITEMRECT, 1, reinterpret_cast<plat::LPARAM>(&row));
                plat::POINT p { (row.left + row.right) / 3, (row.top + row.bottom) / 2 };
                plat::ClientToScreen(rollList->List()->m_hWnd, &p);
                plat::ui::MouseMove(p);
                plat::ui::Click(p);
                jobs->List()->GetItemRect(0, &row, 0);
                p = plat::POINT { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
                plat::ClientToScreen(jobs->List()->m_hWnd, &p);
                plat::ui::Click(p);
                ClickWindow(positions->ButtonAt(0, 2)->Button()->m_hWnd);
                PumpModal();
                ExpectGoldens(dialog.m_hWnd, m_root.tmp().string(), "dualpane_" + std::to_string(dpi));
                tree = plat::ui::DumpTree(dialog.m_hWnd);
                dialog.OnOkRequest();
            });
        EXPECT_EQ(result, 0);
        ASSERT_GE(nameChanged.calls.size(), 3u);
        EXPECT_EQ(std::make_tuple(nameChanged.calls[0].oldValue, nameChanged.calls[0].newValue),
                  std::make_tuple(std::wstring(L"Plan"), std::wstring(L"Plan ")));
        EXPECT_EQ(nameChanged.calls[2].newValue, L"Plan B!");
        ASSERT_EQ(copiesChanged.calls.size(), 1u);
        EXPECT_EQ(std::make_tuple(copiesChanged.calls[0].oldValue, copiesChanged.calls[0].newValue), std::make_tuple(1, 2));
        ASSERT_EQ(densityChanged.calls.size(), 1u);
        EXPECT_EQ(std::make_tuple(densityChanged.calls[0].oldValue, densityChanged.calls[0].newValue), std::make_tuple(5, 4));
        ASSERT_EQ(sizeChanged.calls.size(), 1u);
        EXPECT_EQ(sizeChanged.calls[0].newValue.at(0).text, L"A3");
        ASSERT_EQ(printerChanged.calls.size(), 1u);
        EXPECT_EQ(printerChanged.calls[0].oldValue.at(0).text, L"Plotter B");
        EXPECT_EQ(printerChanged.calls[0].newValue.at(0).text, L"Plotter A");
        ASSERT_EQ(rollChosen.calls.size(), 1u);
        EXPECT_EQ(rollChosen.calls[0].newValue.at(0).text, L"Roll 2: photo");
        ASSERT_EQ(jobChosen.calls.size(), 1u);
        EXPECT_EQ(jobChosen.calls[0].second.at(0).texts.at(0), L"plan.pdf");
        EXPECT_EQ(positionPressed.calls, 1);
        EXPECT_EQ(ok.calls, 1);
        EXPECT_NE(tree.find("\"Plan B\""), std::string::npos) << tree;
        if (const char* keep = std::getenv("QEL_KEEP_DUAL_PNG")) {
            plat::test::RunShell("cp '" + m_root.tmp().string() + "/dualpane_" + std::to_string(dpi) + ".png" + "' '" + keep + "'");
            std::ofstream(std::string(keep) + ".txt") << tree;
        }
    }
    UseScreenDpi(96);
}

} // namespace

namespace {

TEST_F(ToolkitLists, ImageRowSizesFromItsPicture)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Media", 3100, L"Media", plat::RECT {}, plat::RECT {},
                                                          nullptr, true);
    auto* row = dynamic_cast<ImageDialogComponent*>(CreateImageDialogComponent(dialog->GetPane(7), 101, 1, 3100));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::make_tuple(row->GetPreferredValueWidth(), row->GetPreferredHeight()), std::make_tuple(0, 0));
    RunModal(*dialog, [&] {
        PumpModal();
        ASSERT_NE(row->Image(), nullptr);
        EXPECT_GT(row->Image()->GetImageWidth(), 0);
        EXPECT_EQ(row->GetPreferredValueWidth(), ScaleX(row->Image()->GetImageWidth()));
        EXPECT_EQ(row->GetPreferredHeight(), ScaleY(row->Image()->GetImageHeight()));
        row->SetValue(4999); // no such block: the fall-back picture
        EXPECT_EQ(row->GetValue(), 4999);
        EXPECT_GT(row->Image()->GetImageWidth(), 0);
        dialog->OnCancelRequest();
    });
}

} // namespace

namespace {

// A 16-pixel-high parent at the screen's top: the stacked dialog stays inside its parent's
// reach and below y 0, the three-button dialog keeps the plain placement steps.
TEST_F(ToolkitDualPane, ThreeButtonPlacementFollowsTheAnchorUnbounded)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    plat::SetWindowPos(host.m_hWnd, nullptr, 0, 0, 400, 16, plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    struct Row {
        int kind;
        RECT anchor;
    };
    const Row rows[] = {
        { 1, RECT { 50, 2, 150, 6 } },
        { 5, RECT { 50, 2, 150, 6 } },
        { 6, RECT { 50, 2, 150, 6 } },
        { 2, RECT { 50, 10, 150, 30 } },   // bottom above the dialog's height
        { 2, RECT { 50, 300, 150, 400 } }, // bottom below the parent's
    };
    for (const Row& row : rows) {
        for (bool three : { false, true }) {
            SCOPED_TRACE(std::to_string(row.kind) + (three ? " three-button" : " stacked") + " anchor bottom "
                         + std::to_string(row.anchor.bottom));
            std::unique_ptr<SettingsDialog> dialog;
            if (three)
                dialog = std::make_unique<StackedSettingsDialog3b>(row.kind, 0, L"Place", 3100, L"Place", plat::RECT {},
                                                                   row.anchor, &host, true);
            else
                dialog = std::make_unique<StackedSettingsDialog>(row.kind, 0, L"Place", 3100, L"Place", plat::RECT {},
                                                                 row.anchor, &host, true);
            CreateStaticTextDialogComponent(dialog->GetPane(7), 101, 1, L"Placed beside its anchor.", 2);
            ActionCallback ok;
            dialog->SetButtonBarVisible(true);
            dialog->AddButton(0, &ok, 94);
            RECT shown {};
            RunModal(*dialog, [&] {
                PumpModal();
                plat::GetWindowRect(dialog->m_hWnd, &shown);
                dialog->OnCancelRequest();
            });
            int h = shown.bottom - shown.top;
            ASSERT_GT(h, 32);
            // The stacked dialog stops at y 0; the three-button one goes above the screen's top.
            if (row.kind == 2) {
                EXPECT_EQ(shown.top,
                    three ? int(row.anchor.bottom) - h : std::max(0, std::min(16, int(row.anchor.bottom)) - h));
            } else {
                // Centre y 4: half a height above it still ends past the parent's bottom (16), so a
                // whole height above it.
                EXPECT_EQ(shown.top, three ? 4 - h : 0);
            }
        }
    }
}

} // namespace

namespace {

// Placed by its kind's steps next to an anchor near an edge of the screen, a settings window
// goes exactly where the steps put it, also past the edge of the work area: nothing moves it
// back in. The parent reaches past the screen, as a main dialog moved partly off it does, so
// the parent's bounds let the steps go past the edges.
TEST_F(ToolkitFields, SettingWindowsGoWhereTheirStepsPutThemPastTheWorkArea)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    enum Edge { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
    const RECT work { 40, 30, 1240, 990 };
    const RECT parent { -200, -200, 1800, 1400 };
    const plat::POINT pointer { 1230, 980 };
    struct Row {
        const char* name;
        int kind;
        RECT anchor;
        int edges; // the work area's edges the window crosses
    };
    const Row rows[] = {
        { "beside an anchor at the right edge", 2, RECT { 1180, 400, 1235, 440 }, kRight },
        { "beside an anchor at the bottom", 2, RECT { 100, 950, 200, 1010 }, kBottom },
        { "above an anchor at the top", 3, RECT { 100, 35, 200, 60 }, kTop },
        { "below an anchor at the bottom", 4, RECT { 100, 960, 200, 985 }, kBottom },
        { "right-aligned to an anchor at the left", 7, RECT { 40, 100, 60, 120 }, kLeft },
        { "centred on an anchor in the bottom right corner", 1, RECT { 1220, 960, 1238, 985 }, kRight | kBottom },
        { "from the pointer in the bottom right corner", 6, RECT { 0, 0, 0, 0 }, kRight | kBottom },
    };
    struct ScreenBack {
        ~ScreenBack() { plat::ui::ConfigureScreen(plat::ui::ScreenConfig {}); }
    } back;
    plat::ui::ScreenConfig screen;
    screen.monitors[0].work = work;
    plat::ui::ConfigureScreen(screen);
    plat::SetWindowPos(host.m_hWnd, nullptr, parent.left, parent.top, parent.right - parent.left,
        parent.bottom - parent.top, plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.kind == 6)
            plat::ui::MouseMove(pointer);
        StackedSettingsDialog dialog(row.kind, 0, L"Place", 3100, L"Place", plat::RECT {}, row.anchor, &host, true);
        CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, L"Placed beside its anchor.", 2);
        ActionCallback ok;
        dialog.SetButtonBarVisible(true);
        dialog.AddButton(0, &ok, 94);
        RECT shown {};
        RunModal(dialog, [&] {
            PumpModal();
            plat::GetWindowRect(dialog.m_hWnd, &shown);
            dialog.OnCancelRequest();
        });
        const int w = shown.right - shown.left, h = shown.bottom - shown.top;
        ASSERT_GT(h, 32);
        const RECT& a = row.anchor;
        int x = 0, y = 0;
        switch (row.kind) {
        case 2:
            x = parent.right < a.right + w ? a.left - w + 1 : a.right - 1;
            y = std::max(0, std::min<int>(parent.bottom, a.bottom) - h);
            break;
        case 3:
            x = a.left, y = a.top - h;
            break;
        case 4:
            x = a.left, y = a.bottom - 1;
            break;
        case 7:
            x = a.right - w, y = a.bottom;
            break;
        default: { // 1 and 6: from the centre of the anchor, or of the pointer's w x h box
            const RECT r = row.kind == 6 ? RECT { pointer.x, pointer.y, pointer.x + w, pointer.y + h } : a;
            const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            x = parent.right < cx + w ? cx - w / 2 : cx;
            y = parent.bottom < cy + h ? cy - h / 2 : cy;
            break;
        }
        }
        EXPECT_EQ(std::make_tuple(shown.left, shown.top), std::make_tuple(x, y));
        EXPECT_EQ(shown.left < work.left, (row.edges & kLeft) != 0);
        EXPECT_EQ(shown.top < work.top, (row.edges & kTop) != 0);
        EXPECT_EQ(shown.right > work.right, (row.edges & kRight) != 0);
        EXPECT_EQ(shown.bottom > work.bottom, (row.edges & kBottom) != 0);
    }
}

// Rows taller than the work area scroll: a vertical scroll bar stands at the content pane's
// right edge, its range all the rows and its page the pane's height, and a click on its lower
// arrow brings later rows into view. Rows that fit have no bar.
TEST_F(ToolkitFields, RowsThatDoNotFitScrollWithABarAtThePanesRightEdge)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    struct ScreenBack {
        ~ScreenBack() { plat::ui::ConfigureScreen(plat::ui::ScreenConfig {}); }
    } back;
    const RECT work { 20, 10, 700, 150 };
    plat::ui::ScreenConfig screen;
    screen.monitors[0].work = work;
    plat::ui::ConfigureScreen(screen);
    for (const int rows : { 20, 1 }) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        StackedSettingsDialog dialog(
            4, 0, L"Rows", 3100, L"Rows", plat::RECT {}, plat::RECT { 100, 80, 150, 100 }, &host, true);
        for (int i = 0; i < rows; ++i)
            CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1 + i, L"One of the rows.", 2);
        ActionCallback ok;
        dialog.SetButtonBarVisible(true);
        dialog.AddButton(0, &ok, 94);
        RunModal(dialog, [&] {
            PumpModal();
            auto* content = dynamic_cast<StackPaneComponent*>(dialog.GetPane(7));
            ASSERT_TRUE(content && content->GetPaneControl() && content->Stack());
            plat::HWND pane = content->GetPaneControl()->m_hWnd;
            plat::HWND bar = nullptr;
            for (plat::HWND c = plat::GetWindow(plat::GetParent(pane), plat::GW_CHILD); c;
                 c = plat::GetWindow(c, plat::GW_HWNDNEXT)) {
                wchar_t name[32] {};
                plat::GetClassNameW(c, name, 32);
                if (std::wstring(name) == L"ScrollBar" && plat::IsWindowVisible(c))
                    bar = c;
            }
            if (rows == 1) {
                EXPECT_EQ(bar, nullptr) << "rows that fit need no bar";
                dialog.OnCancelRequest();
                return;
            }
            ASSERT_NE(bar, nullptr) << "no visible scroll bar beside rows that do not fit";
            RECT paneRect {}, barRect {};
            plat::GetWindowRect(pane, &paneRect);
            plat::GetWindowRect(bar, &barRect);
            const int across = plat::GetSystemMetrics(plat::SM_CXVSCROLL);
            EXPECT_EQ(std::make_tuple(barRect.right, barRect.right - barRect.left),
                std::make_tuple(paneRect.right, plat::LONG(across)));
            EXPECT_GE(barRect.top, paneRect.top);
            EXPECT_LE(barRect.bottom, paneRect.bottom);
            plat::SCROLLINFO info {};
            info.cbSize = sizeof info;
            info.fMask = plat::SIF_ALL;
            ASSERT_TRUE(plat::GetScrollInfo(bar, plat::SB_CTL, &info));
            const int visible = content->Stack()->GetVisibleHeight();
            EXPECT_EQ(static_cast<int>(info.nPage), visible);
            EXPECT_GT(info.nMax + 1, visible);
            EXPECT_EQ(info.nPos, 0);
            EXPECT_EQ(content->Stack()->GetScrollOffset(), 0);
            plat::ui::Click(plat::POINT { (barRect.left + barRect.right) / 2, barRect.bottom - across / 2 });
            PumpModal();
            EXPECT_GT(content->Stack()->GetScrollOffset(), 0) << "the lower arrow scrolls the rows";
            EXPECT_TRUE(plat::IsWindowVisible(bar)) << "the bar stays while the rows still do not fit";
            ASSERT_TRUE(plat::GetScrollInfo(bar, plat::SB_CTL, &info));
            EXPECT_EQ(info.nPos, content->Stack()->GetScrollOffset());
            dialog.OnCancelRequest();
        });
    }
}

// Rows that did not fit and then do (the window made tall enough): the bar goes and stays gone
// when the window is drawn again or its panes are placed anew.
TEST_F(ToolkitFields, RowsThatComeToFitLoseTheirScrollBar)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    struct ScreenBack {
        ~ScreenBack() { plat::ui::ConfigureScreen(plat::ui::ScreenConfig {}); }
    } back;
    plat::ui::ScreenConfig screen;
    screen.monitors[0].work = RECT { 20, 10, 700, 150 };
    plat::ui::ConfigureScreen(screen);
    StackedSettingsDialog dialog(
        4, 0, L"Rows", 3100, L"Rows", plat::RECT {}, plat::RECT { 100, 80, 150, 100 }, &host, true);
    for (int i = 0; i < 20; ++i)
        CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1 + i, L"One of the rows.", 2);
    ActionCallback ok;
    dialog.SetButtonBarVisible(true);
    dialog.AddButton(0, &ok, 94);
    RunModal(dialog, [&] {
        PumpModal();
        auto* content = dynamic_cast<StackPaneComponent*>(dialog.GetPane(7));
        ASSERT_TRUE(content && content->GetPaneControl() && content->Stack());
        plat::HWND pane = content->GetPaneControl()->m_hWnd;
        const auto visibleBar = [&] {
            for (plat::HWND c = plat::GetWindow(plat::GetParent(pane), plat::GW_CHILD); c;
                 c = plat::GetWindow(c, plat::GW_HWNDNEXT)) {
                wchar_t name[32] {};
                plat::GetClassNameW(c, name, 32);
                if (std::wstring(name) == L"ScrollBar" && plat::IsWindowVisible(c))
                    return c;
            }
            return plat::HWND {};
        };
        ASSERT_NE(visibleBar(), nullptr) << "twenty rows in a short work area scroll";
        plat::ui::ScreenConfig tall;
        plat::ui::ConfigureScreen(tall);
        RECT r {};
        plat::GetWindowRect(dialog.m_hWnd, &r);
        plat::SetWindowPos(dialog.m_hWnd, nullptr, r.left, 0, r.right - r.left, 900, plat::SWP_NOZORDER);
        PumpModal();
        ASSERT_EQ(content->Stack()->GetScrollOffset(), 0);
        plat::SCROLLINFO info {};
        info.cbSize = sizeof info;
        info.fMask = plat::SIF_ALL;
        if (plat::HWND bar = visibleBar())
            plat::GetScrollInfo(bar, plat::SB_CTL, &info);
        ASSERT_GE(content->Stack()->GetVisibleHeight(), info.nMax + 1) << "the rows fit now";
        EXPECT_EQ(visibleBar(), nullptr) << "rows that fit keep no bar";
        plat::InvalidateRect(dialog.m_hWnd, nullptr, true);
        plat::InvalidateRect(pane, nullptr, true);
        PumpModal();
        EXPECT_EQ(visibleBar(), nullptr) << "nor when the window is drawn again";
        dialog.OnCancelRequest();
    });
}

TEST_F(ToolkitDualPane, RestoreButtonEndsLikeOkUnlessVetoed)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    for (int answer : { 1, 0 }) {
        StackedSettingsDialog3b dialog(0, 0, L"User", 3100, L"User", plat::RECT {}, plat::RECT {}, nullptr, true);
        dialog.SetButtonBarVisible(true);
        ActionCallback ok, cancel, restore;
        restore.answer = answer;
        dialog.AddButton(0, &ok, 94);
        dialog.AddButton(1, &cancel, 95);
        dialog.AddButton(2, &restore, 96);
        ASSERT_NE(dialog.GetButton(2), nullptr);
        dialog.GetButton(2)->SetItem(Item(0, 0, L"Restore"));
        int result = RunModal(dialog, [&] {
            PumpModal();
            auto* button = dynamic_cast<PushButtonComponent*>(dialog.GetButton(2));
            ASSERT_NE(button->GetControl(), nullptr);
            EXPECT_EQ(button->GetId(), 4);
            ClickWindow(button->GetControl()->m_hWnd);
            if (answer != 0) // vetoed: the dialog is still there to be cancelled
                dialog.OnCancelRequest();
        });
        EXPECT_EQ(restore.calls, 1);
        EXPECT_EQ(result, answer != 0 ? 1 : 0); // a granted Restore ends with the OK result
    }
    StackedSettingsDialog plain(0, 0, L"Plain", 3100, L"Plain", plat::RECT {}, plat::RECT {}, nullptr, true);
    plain.SetButtonBarVisible(true);
    ActionCallback extra;
    plain.AddButton(2, &extra, 96); // the two-button dialog ignores a third
    EXPECT_EQ(plain.GetButton(2), nullptr);
}

} // namespace

namespace {

class JobNameRecorder : public JobNameCallback {
public:
    int Execute(IStatefulWidget<ItemList>*, ChangeEvent<std::wstring>* event) override
    {
        calls.push_back({ event->oldValue, event->newValue, event->reason });
        return answer;
    }
    std::vector<ChangeRecorder<std::wstring>::Call> calls;
    int answer { 1 };
};

// The job name button: its arrow and name while shown, only fill and frame while the name is
// edited over it; the field puts the caret after the last character of a new name.
TEST_F(ToolkitFields, JobNameButtonHidesItsArrowWhileEditing)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    skin->SetColorMode(1);
    BitmapHost canvas(240, 30);
    JobNameButtonControl button(&canvas, nullptr, [] {});
    button.SetRect(RECT { 0, 0, 220, 16 });
    button.SetJobName(L"plan.pdf");
    const Gp::ARGB fill = skin->GetGdiplusColor(0x80000017u, 5, 2), text = skin->GetGdiplusColor(47, 5, 2);
    ASSERT_NE(fill, text);
    for (bool editing : { false, true, false }) {
        button.SetEditing(editing);
        EXPECT_EQ(canvas.At(6, 8), editing ? fill : text) << "the arrow's shaft, editing " << editing;
        EXPECT_EQ(canvas.Painted(16, 2, 190, 12, fill), !editing) << "the name, editing " << editing;
    }
    // A name's ampersand shows as it stands: "A&B" reaches further than "AB".
    auto reach = [&](const std::wstring& name) {
        button.SetJobName(name);
        button.Redraw();
        for (int x = 210; x > 16; --x)
            if (canvas.Painted(x, 3, 1, 10, fill))
                return x;
        return 16;
    };
    const int plain = reach(L"AB"), ampersand = reach(L"A&B");
    EXPECT_GT(plain, 20);
    EXPECT_GT(ampersand, plain + 3) << plain << " " << ampersand;
    button.SetJobName(L"plan.pdf");
    for (int state : { 0, 4, 5 }) {
        button.SetDrawState(state);
        EXPECT_EQ(button.GetDrawState(), state);
        EXPECT_TRUE(button.IsEnabledFlag()) << "draw state " << state << " is a look only";
    }

    JobNameEditControl field(nullptr, &owner, [](const std::wstring&, int) { return true; });
    ASSERT_TRUE(field.Create(RECT { 10, 40, 230, 56 }, &host, 6));
    field.SetJobNameText(L"a name much longer than the field is wide, ending here");
    PumpModal();
    EXPECT_EQ(Selection(field), L"54-54");
}

TEST_F(ToolkitFields, JobNameEditedInPlace)
{
    JobNameRecorder changed;
    JobNameButtonComponent job(nullptr, nullptr, 2, nullptr, &changed);
    EXPECT_EQ(job.GetDrawState(), 5); // no button yet
    job.SetValue({ Item(0, 0, L"plan.pdf"), Item(0, 0, L"other") });
    EXPECT_EQ(job.GetValue(), (ItemList { Item(0, 0, L"plan.pdf") }));
    job.Create(host.m_hWnd, RECT { 10, 10, 230, 26 });
    job.SetRect(RECT { 10, 10, 230, 26 });
    PumpModal();
    EXPECT_FALSE(job.Field()->IsVisible());

    ClickWindow(job.Button()->m_hWnd);
    ASSERT_TRUE(job.Button()->IsEditing());
    EXPECT_TRUE(job.Field()->IsVisible());
    EXPECT_EQ(plat::GetFocus(), job.Field()->m_hWnd);
    EXPECT_EQ(Selection(*job.Field()), L"0-8"); // the whole name selected
    plat::ui::TypeText(L"x");
    PumpModal();
    plat::ui::PressKey(plat::VK_ESCAPE); // answered non-zero: editing goes on, the old name is back
    PumpModal();
    ASSERT_EQ(changed.calls.size(), 2u);
    EXPECT_EQ(std::make_tuple(changed.calls[0].oldValue, changed.calls[0].newValue, changed.calls[0].reason),
              std::make_tuple(std::wstring(), std::wstring(L"x"), kCommitChanged));
    EXPECT_EQ(std::make_tuple(changed.calls[1].oldValue, changed.calls[1].reason),
              std::make_tuple(std::wstring(L"plan.pdf"), kCommitEscape));
    EXPECT_EQ(job.Field()->GetText(), L"plan.pdf");
    EXPECT_EQ(job.Field()->GetWindowTextString(), L"plan.pdf");
    EXPECT_TRUE(job.Button()->IsEditing());

    changed.answer = 0; // accepted on focus loss: the button shows the name again
    plat::SetFocus(host.m_hWnd);
    PumpModal();
    EXPECT_FALSE(job.Button()->IsEditing());
    EXPECT_FALSE(job.Field()->IsVisible());
    EXPECT_EQ(changed.calls.back().reason, kCommitFocusLost);
}

} // namespace

namespace {

TEST_F(ComposedHost, AnnotatedPicturesAndButton)
{
    RectangleItem wide(RECT { 0, 0, 399, 99 }, 0xFFC00000, 0xFFC00000, 0);
    AnnotatedComposedImageComponent picture(buffer, nullptr, 3, nullptr, std::vector<IImageItem*> { &wide }, L"A4, plain");
    picture.SetItem(Item(0, 3100, L"")); // before Create: dropped
    picture.Create(host.m_hWnd, RECT { 0, 0, 0, 0 });
    picture.SetRect(RECT { 0, 0, 100, 174 });
    ASSERT_NE(picture.Static(), nullptr);
    EXPECT_TRUE(picture.Static()->Picture().ids.empty());
    picture.Static()->Redraw();
    Gp::Bitmap* shown = buffer->Bitmap();
    ASSERT_NE(shown, nullptr);
    // 400 x 100 fitted to 100 wide is 100 x 25, centred in the 134-pixel band: rows 54-78.
    EXPECT_EQ(At(shown, 50, 60) & 0xFFFFFF, 0xC00000u);
    EXPECT_NE(At(shown, 50, 45) & 0xFFFFFF, 0xC00000u);
    // After Create every change reaches the control.
    picture.SetAnnotation(L"A3, photo");
    EXPECT_EQ(picture.Static()->Picture().caption, L"A3, photo");
    picture.SetImageItems({});
    EXPECT_TRUE(picture.Static()->Picture().items.empty());
    picture.SetItem(Item(0, 3100, L""));
    EXPECT_EQ(picture.Static()->Picture().ids, (std::vector<std::uint16_t> { 3100 }));
    picture.SetEnabled(false);
    EXPECT_FALSE(plat::IsWindowEnabled(picture.Static()->m_hWnd));

    ActionCallback pressed;
    AnnotatedComposedImageButtonComponent button(buffer, nullptr, 4, nullptr, Item(7, 3100, L"setup"), L"Page<BR/>setup",
                                                 &pressed);
    EXPECT_EQ(button.GetValue(), (ItemList { Item(7, 3100, L"setup") }));
    button.SetValue({}); // nothing to take
    button.Create(host.m_hWnd, RECT { 0, 0, 0, 0 });
    button.SetRect(RECT { 120, 10, 206, 50 });
    button.SetValue({ Item(8, 3100, L"proof"), Item(9, 0, L"ignored") });
    EXPECT_EQ(button.GetValue(), (ItemList { Item(8, 3100, L"proof") }));
    button.Button()->LoadSkin();
    Gp::Bitmap canvas(300, 100);
    Gp::Graphics* g = CreateGraphics(&canvas);
    EXPECT_EQ(button.Button()->DrawnCaption(g, RECT { 0, 0, 300, 40 }), L"Page setup");
    EXPECT_EQ(button.Button()->DrawnCaption(g, RECT { 0, 0, 10, 40 }), L"Page\nsetup");
    button.SetAnnotation(L"A<BR>B");
    EXPECT_EQ(button.Button()->DrawnCaption(g, RECT { 0, 0, 300, 40 }), L"A<BR>B"); // fits: "<BR>" stays
    DeleteGraphics(g);
    ClickWindow(button.Button()->m_hWnd);
    EXPECT_EQ(pressed.calls, 1);
    button.SetEnabled(false);
    EXPECT_FALSE(plat::IsWindowEnabled(button.Button()->m_hWnd));

    AnnotatedImageComponent image(buffer, nullptr, 5, nullptr, Item(0, 3100, L"Roll 1"));
    image.SetAnnotation(L"ignored");
    image.Create(host.m_hWnd, RECT { 0, 0, 0, 0 });
    EXPECT_EQ(image.Static()->Picture().caption, L"Roll 1");
    image.SetItem(Item(0, 3101, L"Roll 2"));
    EXPECT_EQ(image.Static()->Picture().caption, L"Roll 2");
    EXPECT_EQ(image.Static()->Picture().ids, (std::vector<std::uint16_t> { 3101 }));
    image.SetImageItems({ &wide }); // dropped: the plain kind shows only its item
    image.SetAnnotation(L"ignored");
    EXPECT_TRUE(image.Static()->Picture().items.empty());
    EXPECT_EQ(image.Static()->Picture().caption, L"Roll 2");
}

TEST_F(ComposedHost, ComposedPicturesTakeTheirItemsThroughTheSharedBase)
{
    RectangleItem first(RECT { 0, 0, 99, 99 }, 0xFFC00000, 0xFFC00000, 0);
    RectangleItem second(RECT { 0, 0, 49, 49 }, 0xFF00C000, 0xFF00C000, 0);
    ActionCallback pressed;
    AnnotatedComposedImageComponent picture(buffer, nullptr, 3, nullptr, std::vector<IImageItem*> { &first }, L"A4");
    AnnotatedComposedImageButtonComponent button(
        buffer, nullptr, 4, nullptr, std::vector<IImageItem*> { &first }, L"Setup", &pressed);
    picture.Create(host.m_hWnd, RECT { 0, 0, 0, 0 });
    button.Create(host.m_hWnd, RECT { 0, 0, 0, 0 });
    ASSERT_TRUE(picture.Static() && button.Button());
    struct Row {
        const char* kind;
        BaseComposedImageComponent* base;
        const AnnotatedPicture& shown;
    } rows[]
        = { { "picture", &picture, picture.Static()->Picture() }, { "button", &button, button.Button()->Picture() } };
    for (const Row& row : rows) {
        EXPECT_EQ(row.base->GetImageItems(), std::vector<IImageItem*> { &first }) << row.kind;
        EXPECT_EQ(row.shown.items, std::vector<IImageItem*> { &first }) << row.kind;
        row.base->SetImageItems({ &second, &first }); // the kind's own version: the control follows
        EXPECT_EQ(row.base->GetImageItems(), (std::vector<IImageItem*> { &second, &first })) << row.kind;
        EXPECT_EQ(row.shown.items, (std::vector<IImageItem*> { &second, &first })) << row.kind;
    }
    // A picture built from an item starts without image items.
    AnnotatedComposedImageComponent fromItem(buffer, nullptr, 5, nullptr, Item(0, 3100, L""), L"Roll");
    EXPECT_TRUE(static_cast<BaseComposedImageComponent&>(fromItem).GetImageItems().empty());
}

} // namespace

namespace {

TEST_F(ToolkitTooltips, InfoPanelOpensBesideThePointOrFlips)
{
    struct Row {
        plat::POINT at;
        bool placedAtPoint;
    } rows[] = { { { 20, 20 }, true }, { { 350, 20 }, false }, { { 20, 290 }, false } }; // host is 400 x 300
    std::wstring text = L"<B>Roll 1</B> holds plain paper of 90 grams; the next roll starts when it ends.";
    for (const Row& r : rows) {
        InfoWindow info(text, r.at, &host);
        ASSERT_EQ(info.Show(), 1);
        EXPECT_EQ(info.PlacedAtPoint(), r.placedAtPoint) << r.at.x << "," << r.at.y;
        RECT w {};
        plat::GetWindowRect(info.m_hWnd, &w);
        EXPECT_EQ(w.right - w.left, kInfoWidth);
        EXPECT_GT(w.bottom - w.top, 2 * 13 + 20); // several wrapped lines, each 13 high
        if (r.placedAtPoint) {
            EXPECT_EQ(std::make_tuple(w.left, w.top), std::make_tuple(r.at.x, r.at.y));
        } else {
            EXPECT_EQ(std::make_tuple(w.right, w.bottom), std::make_tuple(r.at.x + ScaleX(16) + 8, r.at.y + ScaleY(16) + 8));
        }
        PumpModal();
    }
}

} // namespace

// A settings row calls its callback on every click or change without looking, so its factory
// refuses to build one without a callback; the pane stays free for a sound row of the same id.
TEST_F(ToolkitFields, RowFactoriesRefuseAMissingCallback)
{
    ChangeRecorder<int> number;
    ItemsCallback items;
    ActionCallback action;
    struct Row {
        const char* name;
        std::function<IWidget*(IPane*, int id, bool withCallback)> make;
    };
    const Row rows[] = {
        { "button",
            [&](IPane* p, int id, bool with) {
                return CreateButtonDialogComponent(p, 101, id, with ? &action : nullptr);
            } },
        { "radio button",
            [&](IPane* p, int id, bool with) {
                return CreateRadioButtonDialogComponent(p, 101, id, with ? &items : nullptr);
            } },
        { "check box",
            [&](IPane* p, int id, bool with) {
                return CreateCheckBoxDialogComponent(p, 101, id, with ? &items : nullptr);
            } },
        { "check box with illustration",
            [&](IPane* p, int id, bool with) {
                return CreateCheckBoxWithIllustrationDialogComponent(p, 101, id, with ? &items : nullptr);
            } },
        { "spinner",
            [&](IPane* p, int id, bool with) {
                return CreateSpinnerDialogComponent(p, 101, id, 0, 10, 5, with ? &number : nullptr);
            } },
        { "slider",
            [&](IPane* p, int id, bool with) {
                return CreateSliderDialogComponent(p, 101, id, with ? &number : nullptr);
            } },
        { "combo box",
            [&](IPane* p, int id, bool with) {
                return CreateComboBoxDialogComponent(p, 101, id, with ? &items : nullptr, false, false);
            } },
        { "media combo box",
            [&](IPane* p, int id, bool with) {
                return CreateMediaComboBoxDialogComponent(p, 101, id, with ? &items : nullptr, false);
            } },
        { "sorted combo box",
            [&](IPane* p, int id, bool with) {
                return CreateComboBoxSortedDialogComponent(p, 101, id, with ? &items : nullptr, false);
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StackedSettingsDialog dialog(0, 0, L"Job", 3100, L"Job", plat::RECT {}, plat::RECT {}, nullptr, true);
        EXPECT_EQ(row.make(dialog.GetPane(7), 4, false), nullptr);
        EXPECT_NE(row.make(dialog.GetPane(7), 4, true), nullptr);
    }
}

// A button row made without a callback would call through null on the first click; the factory
// refuses it, and the row of the same id made with one reports the click.
TEST_F(ToolkitFields, ButtonRowWithoutCallbackIsNeverClickable)
{
    ActionCallback pressed;
    StackedSettingsDialog dialog(0, 0, L"Media", 3100, L"Media", plat::RECT {}, plat::RECT {}, nullptr, true);
    IButtonDialogComponent* bare = CreateButtonDialogComponent(dialog.GetPane(7), 101, 5, nullptr);
    EXPECT_EQ(bare, nullptr);
    IButtonDialogComponent* sound = CreateButtonDialogComponent(dialog.GetPane(7), 101, 6, &pressed);
    ASSERT_NE(sound, nullptr);
    sound->SetItems({ Item(1, 0, L"More...") });
    if (bare)
        bare->SetItems({ Item(2, 0, L"Bare") });
    RunModal(dialog, [&] {
        PumpModal();
        if (auto* row = dynamic_cast<ButtonDialogComponent*>(bare)) {
            ASSERT_NE(row->GetControl(), nullptr);
            ClickWindow(row->GetControl()->m_hWnd);
            PumpModal();
        }
        auto* row = dynamic_cast<ButtonDialogComponent*>(sound);
        ASSERT_TRUE(row && row->GetControl());
        ClickWindow(row->GetControl()->m_hWnd);
        PumpModal();
        EXPECT_EQ(pressed.calls, 1);
        dialog.OnCancelRequest();
    });
}
