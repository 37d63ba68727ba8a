// The custom page sizes window: its two forms (buttons and panes), the keys it swallows, help
// and the close button, the places of the pane's fields, its picture, and the Restore callback
// object of the three-button dialog.
#include "SampleDialog.h"
#include "ControlFinder.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/Bars.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/windows/CustomPageSizesDialog.h"

#include "plat/UiDriver.h"

#include <memory>
#include <vector>

namespace qelan {
namespace {

using test::ActionCallback;
using test::PumpModal;
using test::RunModal;

// Builds the custom page sizes window in its one- and two-button forms, fills its pane through the
// component factory and runs it modally. The function handed to RunModal works while the window is
// up: it pumps messages, presses keys, clicks and notes what it sees, and most notes are checked
// after the loop has ended. A test creates the dialog first, then calls Fill, then RunModal; the
// fixture destroys whatever dialog is left. Controls are looked up by id through the whole window
// tree, because the fields lie inside a pane's window.
plat::HWND Find(plat::HWND root, int id) { return uitestkit::FindControl(root, id); }

// A rectangle relative to the top-left of `window`'s client area.
plat::RECT InClient(plat::HWND window, plat::HWND control)
{
    plat::RECT r { 0, 0, 0, 0 };
    plat::GetWindowRect(control, &r);
    plat::POINT origin { 0, 0 };
    // Maps client point 0,0 to the screen, where GetWindowRect reports too. A control at screen x
    // 130 in a client area starting at 100 thus comes out at 30.
    plat::ClientToScreen(window, &origin);
    return plat::RECT { r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y };
}

// Keeps the newest selection of the list and answers 0, which refuses nothing.
class Rows : public RowsChangedCallback {
public:
    int Execute(IStatefulWidget<RowList>*, ChangeEvent<RowList>* event) override
    {
        selected = event->newValue;
        return 0;
    }
    RowList selected;
};

// Accepts every edit and records nothing; it only gives the edit boxes a callback to hold.
class Texts : public TextChangedCallback {
public:
    int Execute(IStatefulWidget<std::wstring>*, ChangeEvent<std::wstring>*) override { return 0; }
};

class CustomPageSizesWindow : public test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    }
    void TearDown() override
    {
        // Runs before the base fixture is torn down and while the callback members still exist.
        // The pointer is null here after tests that destroyed their dialog or never made one, so
        // the destroy function has to accept null.
        DestroyCustomPageSizesSecondaryDialog(dialog);
        dialog = nullptr;
        ToolkitTest::TearDown();
    }
    // Usable only once a dialog has been created, since the cast result is dereferenced at once.
    SettingsDialog& Window() { return *dynamic_cast<SettingsDialog*>(dialog); }
    // The fields of the window: labels, edit boxes, Save, the list and a toolbar of two buttons.
    void Fill()
    {
        IPane* pane = dialog->GetPane(11);
        ASSERT_NE(pane, nullptr);
        pane->SetTitle(L"Sizes");
        // The second argument is the item number, which decides the place in the pane; the third
        // is the control id the tests search for. Number 106 stays unused, and the expected places
        // further down rely on that gap.
        CreateStaticTextComponent(pane, 104, 8060, L"Width", 3);
        CreateEditBoxComponent(pane, 105, 8061, L"210", &typed);
        CreateStaticTextComponent(pane, 107, 8062, L"Length", 3);
        CreateEditBoxComponent(pane, 108, 8063, L"297", &typed);
        CreateStaticTextComponent(pane, 109, 8064, L"Name", 3);
        CreateEditBoxComponent(pane, 110, 8065, L"Poster", &typed);
        CreatePushButtonComponent(pane, 111, 8066, &save)->SetItem(Item(0, 0, L"Save"));
        // Four columns, the last with an empty heading. The header, each row and the count 4
        // passed below have to agree.
        MultipleItem header { { L"Name", L"Width", L"Length", L"" }, 0, L"" };
        RowList rows { { { L"Poster", L"210 mm", L"297 mm", L"" }, 0, L"" },
                       { { L"Banner", L"600 mm", L"2000 mm", L"" }, 0, L"" } };
        CreateMultiColumnListComponent(pane, 113, 8067, header, 4, rows, &picked, 0);
        IBarComponent* bar = CreateToolbar(pane, 112, 8070);
        ASSERT_NE(bar, nullptr);
        // The two buttons are added to the bar, not to the pane; in the pane the bar is one item,
        // number 112.
        CreateBarPushButton(bar, 8068, Item(0, 160, L"Delete"), &remove);
        CreateBarPushButton(bar, 8073, Item(0, 160, L"Import"), &remove);
    }

    ISettingsDialog* dialog { nullptr };
    ActionCallback ok, close, help, save, remove;
    Rows picked;
    Texts typed;
};

TEST_F(CustomPageSizesWindow, FormsHaveTheirButtonsAndPanes)
{
    struct Row {
        bool twoButtons;
        bool hasOk;
    };
    for (const Row& row : { Row { true, true }, Row { false, false } }) {
        SCOPED_TRACE(row.twoButtons);
        dialog = row.twoButtons
            ? CreateCustomPageSizesSecondaryDialog(3100, L"Custom sizes", L"OK", L"Close", &ok, &close, nullptr)
            : CreateCustomPageSizesSecondaryDialog(3100, L"Custom sizes", L"Close", &close, nullptr);
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dialog->GetPane(6), nullptr);
        EXPECT_NE(dialog->GetPane(11), nullptr);
        EXPECT_EQ(dialog->GetPane(7), nullptr);
        // Button 0 is OK and exists only in the two-button form, while button 1 is there in both.
        EXPECT_EQ(dialog->GetButton(0) != nullptr, row.hasOk);
        ASSERT_NE(dialog->GetButton(1), nullptr);
        Fill();
        // Starting values chosen against the expected ones: if the function never ran, cancelThere
        // would fail in both rows and okThere in the second.
        bool okThere = true, cancelThere = false;
        int result = RunModal(Window(), [&] {
            PumpModal();
            okThere = Find(Window().m_hWnd, plat::IDOK) != nullptr;
            cancelThere = Find(Window().m_hWnd, plat::IDCANCEL) != nullptr;
            Window().OnCancelRequest();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(okThere, row.hasOk);
        EXPECT_TRUE(cancelThere);
        // The next pass reuses the pointer, so this form is destroyed here; setting it to null
        // keeps TearDown from destroying it again.
        DestroyCustomPageSizesSecondaryDialog(dialog);
        dialog = nullptr;
    }
}

TEST_F(CustomPageSizesWindow, EnterAndEscapeDoNothingF1AsksForHelpCloseEndsWithCancel)
{
    dialog = CreateCustomPageSizesSecondaryDialog(3100, L"Custom sizes", L"Close", &close, nullptr);
    ASSERT_NE(dialog, nullptr);
    dialog->SetCaptionButtonVisible(1, true);
    dialog->SetCaptionButtonCallback(1, &help);
    // The same callback serves the Close button and caption button 0, so close.calls stays 0 below
    // only if the keys trigger neither of them.
    dialog->SetCaptionButtonCallback(0, &close);
    Fill();
    bool stillOpen = false;
    int result = RunModal(Window(), [&] {
        PumpModal();
        // The keys start from an edit box, where a user would be typing.
        plat::SetFocus(Find(Window().m_hWnd, 8061));
        for (int key : { plat::VK_ESCAPE, plat::VK_RETURN }) {
            plat::ui::PressKey(key);
            PumpModal();
        }
        // Sampled before the click that ends the dialog. IsEnding is asked as well, because a
        // window can still exist after its end has been requested.
        stillOpen = plat::IsWindow(Window().m_hWnd) && !Window().IsEnding();
        EXPECT_EQ(close.calls, 0);
        EXPECT_EQ(save.calls, 0);
        plat::ui::PressKey(plat::VK_F1);
        PumpModal();
        EXPECT_EQ(help.calls, 1);
        plat::RECT r { 0, 0, 0, 0 };
        plat::GetWindowRect(Find(Window().m_hWnd, plat::IDCANCEL), &r);
        plat::ui::Click(plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
        PumpModal();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(close.calls, 1);
    // The button reads Close but has the id IDCANCEL, and the result is that of a cancel.
    EXPECT_EQ(result, 1);
}

TEST_F(CustomPageSizesWindow, FieldsTakeTheirPlacesAndTheWindowItsPicture)
{
    dialog = CreateCustomPageSizesSecondaryDialog(3100, L"Custom sizes", L"Close", &close, nullptr);
    ASSERT_NE(dialog, nullptr);
    Fill();
    // The labels start at 49, 107 and 165, so each block sits 58 below the one before. Save spans
    // 88 to 188 and shares its right edge with the name label.
    struct Row {
        int id;
        plat::RECT expected; // relative to the pane's top-left, at 96 dpi
    };
    // Without an item at 106 the length label follows the width field and the name block
    // hangs under the length field; Save is right-aligned with the name field. (The edit
    // boxes' native fields lie inside their frames; the tree golden holds every place.)
    const Row rows[] = {
        { 8060, { 8, 49, 138, 66 } },
        { 8062, { 8, 107, 138, 124 } },
        { 8064, { 8, 165, 188, 182 } },
        { 8066, { 88, 215, 188, 240 } },
    };
    // Filled while the window exists and compared after the run, when the handles can no longer be
    // asked.
    std::vector<std::pair<int, plat::RECT>> seen;
    plat::RECT pane { 0, 0, 0, 0 };
    RunModal(Window(), [&] {
        PumpModal();
        plat::HWND paneWindow = Find(Window().m_hWnd, CustomPageSizesPaneComponent::kPaneId);
        ASSERT_NE(paneWindow, nullptr);
        pane = InClient(Window().m_hWnd, paneWindow);
        for (const Row& row : rows)
            if (plat::HWND c = Find(Window().m_hWnd, row.id)) {
                // Control and pane are both measured from the window's client area, so subtracting
                // one from the other leaves a place relative to the pane.
                plat::RECT r = InClient(Window().m_hWnd, c);
                seen.emplace_back(row.id, plat::RECT { r.left - pane.left, r.top - pane.top, r.right - pane.left,
                                                      r.bottom - pane.top });
            }
        // The picture needs a live window, so it is compared before the cancel request.
        test::ExpectGoldens(Window().m_hWnd, m_root.tmp().string(), "custom_page_sizes_96");
        Window().OnCancelRequest();
    });
    // A control that was not found is left out of seen. Only with equal sizes does seen[i] belong
    // to rows[i], hence the stop here.
    ASSERT_EQ(seen.size(), std::size(rows));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        const plat::RECT& r = seen[i].second;
        const plat::RECT& e = rows[i].expected;
        EXPECT_EQ(r.left, e.left);
        EXPECT_EQ(r.top, e.top);
        EXPECT_EQ(r.right, e.right);
        EXPECT_EQ(r.bottom, e.bottom);
    }
}

TEST_F(CustomPageSizesWindow, RestoreCallbackRunsTheAlternateOkRequest)
{
    for (int veto : { 1, 0 }) {
        SCOPED_TRACE(veto);
        StackedSettingsDialog3b stacked(0, 0, L"Restore", 0, L"Restore", plat::RECT {}, plat::RECT {}, nullptr, true);
        // The Restore button belongs to every three-button settings dialog, stacked or not.
        SettingsDialog3b& window = stacked;
        ActionCallback restore;
        restore.answer = veto;
        window.SetButtonBarVisible(true);
        // This callback is what the Restore action ends up running: restore.calls reaches 1
        // through Execute below, without a click on the button.
        window.AddButton(2, &restore, 93);
        ASSERT_NE(window.GetButton(2), nullptr);
        // The dialog's own Restore action, the one its Restore button runs.
        ASSERT_NE(window.RestoreAction(), nullptr);
        DialogRestoreCallback& callback = *window.RestoreAction();
        // Neither of the two possible answers, so a run that never reached Execute shows up.
        int answer = -1;
        int result = RunModal(window, [&] {
            PumpModal();
            // Both arguments are null, so the action has to know its window by itself. It hands
            // the callback's answer back unchanged.
            answer = callback.Execute(nullptr, nullptr);
            PumpModal();
        });
        EXPECT_EQ(restore.calls, 1);
        EXPECT_EQ(answer, veto);
        if (veto) {
            EXPECT_NE(result, 0) << "a veto leaves the window open until the test ends it";
        } else {
            // An accepted Restore ends the dialog with 0, the same result as OK.
            EXPECT_EQ(result, 0);
        }
    }
}

} // namespace
} // namespace qelan
