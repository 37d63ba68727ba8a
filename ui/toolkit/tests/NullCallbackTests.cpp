// Every factory that takes a callback either refuses a null one or makes a component that never
// calls it: each row plants a null callback, makes the component in a window and fires the
// event the callback would hear of.
#include "MainSample.h"
#include "SampleDialog.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/ContainerTile.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/JobNameButton.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/components/TileValueComponents.h"
#include "toolkit/components/WarningComponent.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/controls/ListControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
#include "toolkit/windows/MainDialog.h"

#include "plat/UiDriver.h"

#include <functional>
#include <memory>
#include <string>

namespace qelan {
namespace {

// Adds to the host window fixture a way to give a single component a real window, without building
// a whole dialog around it.
class ToolkitNullCallbacks : public test::HostWindowTest<> {
protected:
    // Lays the component out in the host window, so that its controls exist.
    void Show(IWidget* widget)
    {
        // ASSERT_NE returns from the function it stands in, so this helper has to return void, and
        // a failed cast ends this call rather than the calling test.
        auto* component = dynamic_cast<Component*>(widget);
        ASSERT_NE(component, nullptr);
        // Create comes first, as it ties the component to the host window; the 300 by 200
        // rectangle is then set and the pump handles what is still queued. The rows below rely on
        // this when they ask for a control and expect it not to be null.
        component->Create(host.m_hWnd, RECT { 10, 10, 310, 210 });
        component->SetRect(RECT { 10, 10, 310, 210 });
        test::PumpModal();
    }
};

// The rows that fire pass when nothing crashes on the missing callback; several also check that
// the new value was taken, since there is no callback to turn it down.
TEST_F(ToolkitNullCallbacks, EveryFactoryRefusesANullCallbackOrNeverCallsIt)
{
    // Auto starts selected, so a click on the check box or one step down in the combo box makes a
    // visible change. The row lambdas capture this list by reference, so it must outlive the
    // table.
    const ItemList choices { Item(0, 0, L"Auto", true), Item(1, 0, L"Manual") };
    struct Row {
        const char* factory;
        // Makes the component with a null callback in the parent it needs.
        std::function<IWidget*(PaneComponent& pane, StackPaneComponent& stack, ContainerTileComponent& tile)> make;
        // Null: the factory refuses; otherwise fires the component's event once it is shown.
        std::function<void(IWidget*)> fire;
    };
    // Shared by the two edit box rows. Committing must succeed with no callback to ask, and the
    // text differs from what either box starts with (`Roll 1` and an empty text).
    auto commit = [](StringEditControl* edit) {
        ASSERT_NE(edit, nullptr);
        edit->SetText(L"Roll 2");
        EXPECT_TRUE(edit->Commit(kCommitEnter)) << "the text is taken";
    };
    // A nullptr in the third place becomes an empty std::function, which the loop reads as "must
    // refuse". A new row names its factory for the failure trace, picks one of the three parents
    // and gives an event if the factory accepts null.
    const Row rows[] = {
        { "CreateRadioButtonDialogComponent",
            [](auto&, auto& stack, auto&) { return CreateRadioButtonDialogComponent(&stack, 101, 5, nullptr); },
            nullptr },
        { "CreateCheckBoxDialogComponent",
            [](auto&, auto& stack, auto&) { return CreateCheckBoxDialogComponent(&stack, 101, 5, nullptr); }, nullptr },
        { "CreateCheckBoxWithIllustrationDialogComponent",
            [](auto&, auto& stack, auto&) {
                return CreateCheckBoxWithIllustrationDialogComponent(&stack, 101, 5, nullptr);
            },
            nullptr },
        { "CreateButtonDialogComponent",
            [](auto&, auto& stack, auto&) { return CreateButtonDialogComponent(&stack, 101, 5, nullptr); }, nullptr },
        { "CreateSpinnerDialogComponent",
            [](auto&, auto& stack, auto&) { return CreateSpinnerDialogComponent(&stack, 101, 5, 1, 9, 2, nullptr); },
            nullptr },
        { "CreateSliderDialogComponent",
            [](auto&, auto& stack, auto&) { return CreateSliderDialogComponent(&stack, 101, 5, nullptr); }, nullptr },
        { "CreateComboBoxDialogComponent",
            [](auto&, auto& stack, auto&) {
                return CreateComboBoxDialogComponent(&stack, 101, 5, nullptr, false, false);
            },
            nullptr },
        { "CreateMenuButtonComponent",
            [](auto& pane, auto&, auto&) { return CreateMenuButtonComponent(&pane, 104, 5, nullptr); }, nullptr },
        { "CreateToggleTileComponent",
            [](auto& pane, auto&, auto&) {
                return CreateToggleTileComponent(&pane, 104, 5, L"Mirror", Item(0, 0, L"On"), nullptr);
            },
            nullptr },
        { "CreateExpandCollapseButtonComponent",
            [](auto& pane, auto&, auto&) { return CreateExpandCollapseButtonComponent(&pane, 104, 5, nullptr); },
            nullptr },
        { "CreateClickableTextComponent",
            [](auto& pane, auto&, auto&) { return CreateClickableTextComponent(&pane, 104, 5, L"More", nullptr); },
            nullptr },
        { "CreateWarningComponent",
            [&](auto& pane, auto&, auto&) {
                return CreateWarningComponent(
                    &pane, 104, 5, { Item(0, 0, L"Warning"), Item(1, 0, L"Clipped") }, nullptr);
            },
            [](IWidget* w) { dynamic_cast<WarningComponent*>(w)->OnDismissClicked(); } },
        { "CreateCheckBoxComponent",
            [&](auto&, auto&, auto& tile) { return CreateCheckBoxComponent(&tile, 119, 5, choices, nullptr); },
            [](IWidget* w) {
                auto* box = dynamic_cast<CheckBoxComponent*>(w);
                ASSERT_NE(box->GetControl(), nullptr);
                // The first item is Auto, selected at the start, so the flag is expected to go
                // from true to false.
                const bool before = box->GetValue()[0].selected;
                box->OnClick(plat::POINT { 0, 0 });
                EXPECT_NE(box->GetValue()[0].selected, before) << "the click stands";
            } },
        { "CreateComboBoxComponent",
            [&](auto&, auto&, auto& tile) { return CreateComboBoxComponent(&tile, 120, 5, choices, nullptr); },
            [](IWidget* w) {
                auto* combo = dynamic_cast<ComboBoxComponent*>(w);
                // Three ways to change the value are tried in turn: a step from Auto to Manual, a
                // direct selection back to Auto, and a typed text that is not among the choices,
                // which must still be accepted.
                combo->StepSelection(kDown);
                EXPECT_EQ(combo->GetCurrentItem().text, L"Manual");
                combo->SelectItem(Item(0, 0, L"Auto"));
                EXPECT_TRUE(combo->OnTextCommitted(L"Canvas", kCommitEnter));
            } },
        { "CreateEditBoxDialogComponent",
            [](auto&, auto& stack, auto&) {
                return CreateEditBoxDialogComponent(&stack, 101, 5, L"Name", L"Roll 1", nullptr, 0);
            },
            [&](IWidget* w) { commit(dynamic_cast<EditBoxDialogComponent*>(w)->Edit()); } },
        { "CreatePasswordEditBoxDialogComponent",
            [](auto&, auto& stack, auto&) {
                return CreatePasswordEditBoxDialogComponent(&stack, 101, 5, L"Password", L"", nullptr);
            },
            [&](IWidget* w) { commit(dynamic_cast<EditBoxDialogComponent*>(w)->Edit()); } },
        { "CreateSpinnerTileComponent",
            [](auto& pane, auto&, auto&) {
                return CreateSpinnerTileComponent(&pane, 104, 5, L"Copies", 1, 99, 1, nullptr);
            },
            [](IWidget* w) {
                auto* tile = dynamic_cast<SpinnerTileComponent*>(w);
                ASSERT_NE(tile->Edit(), nullptr);
                // 7 lies within 1 to 99 and differs from the starting 1, so the stored value shows
                // that the commit went through.
                tile->Edit()->SetText(L"7");
                tile->Edit()->Commit(kCommitEnter);
                EXPECT_EQ(tile->StoredValue(), 7) << "the value is taken";
            } },
        { "CreateJobNameButtonComponent",
            [](auto& pane, auto&, auto&) { return CreateJobNameButtonComponent(&pane, 104, 5, nullptr); },
            [](IWidget* w) { dynamic_cast<JobNameButtonComponent*>(w)->OnEditCommitted(L"Plan 2", kCommitEnter); } },
        { "CreateListBoxComponent",
            [&](auto&, auto& stack, auto&) {
                return CreateListBoxComponent(&stack, 101, 5, 1, nullptr, nullptr, choices);
            },
            [](IWidget* w) {
                ListBoxControl* list = dynamic_cast<ListBoxComponent*>(w)->List();
                ASSERT_NE(list, nullptr);
                // The key presses name no target, so the list needs the focus before they are
                // sent. The pump afterwards lets their messages arrive while the row's components
                // still exist.
                list->SetFocus();
                plat::ui::PressKey(plat::VK_DOWN);
                plat::ui::PressKey(plat::VK_RETURN);
                test::PumpModal();
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.factory);
        // The parents are made anew for each row, so nothing a factory adds to one carries over to
        // the next.
        PaneComponent pane(nullptr, nullptr, 16, nullptr, 11, nullptr);
        StackPaneComponent stack(nullptr, nullptr, 20, nullptr, 7, nullptr);
        ContainerTileComponent tile(nullptr, nullptr, 30, nullptr, { Item(0, 0, L"Roll 1") }, nullptr);
        IWidget* made = row.make(pane, stack, tile);
        // This has to come before Show, which fails on a null widget. A factory that wrongly
        // accepts null is reported and the table goes on, while a wrong refusal further down ends
        // the test.
        if (!row.fire) {
            EXPECT_EQ(made, nullptr) << "a null callback is refused";
            continue;
        }
        ASSERT_NE(made, nullptr);
        Show(made);
        row.fire(made);
    }
}

// The main window made without its OK and cancel callbacks: nobody vetoes, OK and cancel end it.
TEST_F(ToolkitNullCallbacks, TheMainWindowWithoutCallbacksEndsOnOkAndCancel)
{
    // Each pass makes, runs and destroys its own window, because a run ends with the request being
    // tested.
    for (bool ok : { true, false }) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        IMainDialog* made = CreateMainDialog(true, L"Plotter", 0, L"Job", nullptr, nullptr, nullptr, nullptr);
        auto* dialog = dynamic_cast<MainDialog*>(made);
        ASSERT_NE(dialog, nullptr);
        // Neither request is expected to return -1, so a script that never ran would show up as a
        // failure.
        int answer = -1;
        const int result = test::RunMainModal(*dialog, [&] {
            test::PumpModal();
            // Two results are checked: the request itself returns 0 both ways, while the modal run
            // gives 0 for OK and 1 for cancel.
            answer = ok ? dialog->OnOkRequest() : dialog->OnCancelRequest();
            test::PumpModal();
        });
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(result, ok ? 0 : 1);
        // The window is destroyed after the modal run has returned, as `dialog` points to the same
        // object and is used until then.
        DestroyMainDialog(made);
    }
}

} // namespace
} // namespace qelan
