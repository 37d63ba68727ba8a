// Status rows of a settings dialog (line count, entries, the value, their
// picture against goldens) and the navigation bar (button placement and ids,
// enabling, clicks, a refused bar).
#include "SampleDialog.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/NavigationBar.h"
#include "toolkit/components/Panes.h"
#include "toolkit/components/StatusComponents.h"
#include "toolkit/controls/BarControls.h"
#include "toolkit/controls/StatusControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/windows/Navigation.h"
#include "toolkit/windows/SettingsDialog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace qelan {
namespace {

using test::ActionCallback;
using test::PumpModal;

using ToolkitStatusAndNavigation = test::ToolkitTest;

// Follows two status rows through their life: settings made before the controls exist, the
// controls taking them over, changes made afterwards, and the destroying of the controls. The
// golden comparisons come last.
TEST_F(ToolkitStatusAndNavigation, StatusRowsKeepTheirLineCountEntriesAndDefaultValue)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Status", 3100, L"Status", plat::RECT {},
                                                          plat::RECT {}, nullptr, true);
    IPane* content = dialog->GetPane(7);
    IMediaStatusDialogComponent* media = CreateMediaStatusDialogComponent(content, 101, 3);
    IConsumableStatusDialogComponent* consumable = CreateConsumableStatusDialogComponent(content, 101, 4);
    ASSERT_NE(media, nullptr);
    ASSERT_NE(consumable, nullptr);
    // Without a pane the factory must return null instead of a row that belongs nowhere.
    EXPECT_EQ(CreateMediaStatusDialogComponent(nullptr, 101, 5), nullptr);
    auto* mediaRow = dynamic_cast<MediaStatusDialogComponent*>(media);
    auto* consumableRow = dynamic_cast<ConsumableStatusDialogComponent*>(consumable);

    // Counts below 4, negative ones included, are stored as 4, and larger ones are kept. The media
    // height comes to 30 pixels a line plus 10: 4 lines give 130, 7 lines give 220.
    struct Row {
        int asked, stored, mediaHeight;
    } rows[] = { { 0, 4, 130 }, { 3, 4, 130 }, { -1, 4, 130 }, { 7, 7, 220 }, { 4, 4, 130 } };
    // The same two rows take each count in turn, so the last entry also shows the height shrinking
    // again from 220 to 130.
    for (const Row& r : rows) {
        media->SetLineCount(r.asked);
        consumable->SetLineCount(r.asked);
        EXPECT_EQ(mediaRow->LineCount(), r.stored) << r.asked;
        EXPECT_EQ(mediaRow->GetPreferredHeight(), r.mediaHeight) << r.asked;
        EXPECT_EQ(consumableRow->LineCount(), r.stored) << r.asked;
    }
    // The consumable row stores its count like the media row, but its height does not depend on
    // it.
    consumable->SetLineCount(10);
    EXPECT_EQ(consumableRow->GetPreferredHeight(), 50) << "whatever the count";

    // Set before the controls exist: the controls take them over when created.
    ItemList six;
    for (int i = 1; i <= 6; ++i)
        six.push_back(
            Item(0, 3100, (i == 1 ? L"<B>Roll 1:</B> plain paper" : L"Roll " + std::to_wstring(i) + L": film")));
    // Six entries against a line count of 3, which is stored as 4: more entries than lines, so the
    // control has to keep some it does not show.
    media->SetValue(six);
    media->SetLineCount(3);
    consumable->SetValue({ Item(0, 3100, L"<B>Black</B><BR>20 %"), Item(0, 3100, L"Cyan<BR>80 %") });
    // Larger than the 4 that the consumable control is expected to keep below, so a count passed
    // on to it would be noticed.
    consumable->SetLineCount(9);
    media->SetIcon(3100);

    std::string png = (m_root.tmp() / "status_rows_96.png").string();
    // Filled during the modal run, while the window exists, and compared after it has closed.
    std::string dump;
    test::RunModal(*dialog, [&] {
        PumpModal();
        StatusControlBase* mediaControl = mediaRow->GetControl();
        StatusControlBase* consumableControl = consumableRow->GetControl();
        ASSERT_NE(mediaControl, nullptr);
        ASSERT_NE(consumableControl, nullptr);
        EXPECT_EQ(mediaRow->LabelControl(), mediaControl) << "the status control is the label control";
        // A control's id is its row's id times 256 plus a part number, here 3 * 256 + 1 = 769.
        EXPECT_EQ(plat::GetDlgCtrlID(mediaControl->m_hWnd), 3 * 256 + 1);
        EXPECT_EQ(mediaControl->Items().size(), 6u) << "all six are stored";
        EXPECT_EQ(mediaControl->MaxItems(), 4) << "the control shows the first four";
        EXPECT_EQ(consumableControl->MaxItems(), 4) << "the consumable control keeps its own count";
        EXPECT_EQ(consumableControl->Items().size(), 2u);
        EXPECT_EQ(media->GetValue(), (ItemList { Item::Default() })) << "the value never follows the entries";
        // Dump and picture are taken before the changes below, so the goldens show the state set
        // up ahead of the run.
        dump = plat::ui::DumpTree(dialog->m_hWnd);
        ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(dialog->m_hWnd, png));

        // Changes after creation reach the control.
        media->SetLineCount(5);
        EXPECT_EQ(mediaControl->MaxItems(), 5);
        // A new list replaces the old one: the count goes from six to one, not to seven.
        media->SetValue({ Item(0, 3100, L"One roll") });
        EXPECT_EQ(mediaControl->Items().size(), 1u);
        consumable->SetLineCount(8);
        EXPECT_EQ(consumableControl->MaxItems(), 4);
        // An empty list is valid input and clears the entries.
        consumable->SetValue({});
        EXPECT_TRUE(consumableControl->Items().empty());
        mediaRow->DestroyControls();
        EXPECT_EQ(mediaRow->GetControl(), mediaControl) << "the row keeps its control until it goes";
        dialog->OnCancelRequest();
    });
    test::ExpectTextGolden(dump, "status_rows_96");
    test::ExpectPngGolden(png, "status_rows_96");
}

// Takes two bars in one pane, a full one and one with two buttons, through creation, layout,
// enabling and clicks.
TEST_F(ToolkitStatusAndNavigation, NavigationBarPlacesItsButtonsAndEnablesThemFromAnyThread)
{
    test::TablePane table;
    ASSERT_TRUE(table.Created());

    // The index is the button kind, and both bars use the same callbacks, so the call counts at
    // the end add up over the two.
    ActionCallback clicks[4];
    // Kind 9 does not exist. It must be skipped without a button, which the child count below
    // confirms.
    std::map<int, ItemsActionCallback*> all {
        { 0, &clicks[0] }, { 1, &clicks[1] }, { 2, &clicks[2] }, { 3, &clicks[3] }, { 9, &clicks[0] }
    };
    // Taken before the refused bar, so that any button it left behind would raise the count.
    std::size_t before = table.pane->Children().size();
    EXPECT_EQ(CreateNavigationBarComponent(table.pane.get(), 500, 40, all), nullptr) << "a refused position";
    EXPECT_EQ(table.pane->Children().size(), before) << "a refused bar leaves no buttons in the pane";
    EXPECT_EQ(CreateNavigationBarComponent(nullptr, 21, 40, all), nullptr);

    INavigationBar* bar = CreateNavigationBarComponent(table.pane.get(), 21, 40, all);
    ASSERT_NE(bar, nullptr);
    auto* full = dynamic_cast<NavigationBarComponent*>(bar);
    // Lacks kinds 0 and 1, so its first button has no predecessor to be placed against.
    INavigationBar* partial
        = CreateNavigationBarComponent(table.pane.get(), 20, 41, { { 2, &clicks[2] }, { 3, &clicks[3] } });
    ASSERT_NE(partial, nullptr);
    auto* half = dynamic_cast<NavigationBarComponent*>(partial);
    // Two bars, four buttons of the full bar and two of the partial one make eight new children.
    EXPECT_EQ(table.pane->Children().size(), before + 2 + 4 + 2) << "the buttons are the pane's children";
    EXPECT_EQ(half->Button(0), nullptr);
    EXPECT_EQ(half->Button(1), nullptr);

    // Fixed 16-pixel buttons 3 pixels in, 5 apart; a missing predecessor leaves
    // its candidate as the whole rectangle, so the next button starts 5 pixels
    // past the right edge.
    const RECT area { 100, 50, 300, 90 };
    full->SetRect(area);
    half->SetRect(area);
    // Expected left edges for the area from 100 to 300. The full bar starts at 100 + 3 = 103 and
    // goes on by 16 + 5 = 21 to 124, 145 and 166. The partial bar starts past the right edge at
    // 300 + 5 = 305, then 326. Ids are the bar's id times 256 plus kind plus 1.
    struct Row {
        NavigationBarComponent* bar;
        int kind, left, id;
    } rows[] = { { full, 0, 103, 40 * 256 + 1 }, { full, 1, 124, 40 * 256 + 2 }, { full, 2, 145, 40 * 256 + 3 },
                 { full, 3, 166, 40 * 256 + 4 }, { half, 2, 305, 41 * 256 + 3 }, { half, 3, 326, 41 * 256 + 4 } };
    for (const Row& r : rows) {
        NavigationButtonComponent* button = r.bar->Button(r.kind);
        ASSERT_NE(button, nullptr) << r.kind;
        // The top is 50 + 3 = 53 and the bottom 53 + 16 = 69, whatever the height of the area.
        EXPECT_EQ(*button->GetRect(), (RECT { r.left, 53, r.left + 16, 69 })) << r.kind;
        EXPECT_EQ(button->GetId(), r.id);
    }
    // The bar takes the number with a low part of 0, which leaves 1 to 4 for its buttons.
    EXPECT_EQ(full->GetControlId(), 40 * 256);

    full->SetButtonEnabled(false,
                           1); // before the controls exist: applied on creation
    full->Create(table.window.m_hWnd, area);
    half->Create(table.window.m_hWnd, area);
    PumpModal();
    // Checks the same rows again, now against the real windows, so layout and created controls
    // cannot drift apart.
    for (const Row& r : rows) {
        plat::HWND h = plat::GetDlgItem(table.window.m_hWnd, r.id);
        ASSERT_NE(h, nullptr) << r.id;
        plat::RECT placed { 0, 0, 0, 0 };
        plat::GetWindowRect(h, &placed);
        EXPECT_EQ(placed.left, r.left) << r.id;
        EXPECT_EQ(placed.top, 53) << r.id;
    }
    EXPECT_FALSE(plat::IsWindowEnabled(full->Button(1)->GetControl()->m_hWnd));
    EXPECT_EQ(full->GetValue(), ItemList {});
    // The bar has no value of its own: setting one is ignored and the list stays empty.
    full->SetValue({ Item(1, 1, L"x") });
    EXPECT_EQ(full->GetValue(), ItemList {});

    full->SetButtonEnabled(true, 1);
    full->SetButtonEnabled(false, 7); // no such kind: nothing
    EXPECT_TRUE(plat::IsWindowEnabled(full->Button(1)->GetControl()->m_hWnd));
    // From another thread: flag and window once the window's thread takes the change.
    std::thread([&] {
        // The second call names a kind that does not exist and must be dropped quietly.
        bar->SetButtonEnabledAsync(false, 3);
        bar->SetButtonEnabledAsync(false, 8);
    }).join();
    // join() guarantees that both calls have returned, yet nothing may have changed, because this
    // thread has not pumped its messages since.
    EXPECT_TRUE(full->Button(3)->IsEnabled()) << "not on the caller's thread";
    EXPECT_TRUE(plat::IsWindowEnabled(full->Button(3)->GetControl()->m_hWnd)) << "not yet delivered";
    // Handles the waiting messages on the window's own thread; only now may the flag and the
    // window change.
    PumpModal();
    EXPECT_FALSE(full->Button(3)->IsEnabled());
    EXPECT_FALSE(plat::IsWindowEnabled(full->Button(3)->GetControl()->m_hWnd));

    // Kind 0 and kind 2 of the full bar, kind 2 of the partial bar, then the disabled kind 3.
    // ClickControl must succeed for that one as well, so the missing report below comes from the
    // button being disabled.
    for (int id : { 40 * 256 + 1, 40 * 256 + 3, 41 * 256 + 3, 40 * 256 + 4 })
        ASSERT_TRUE(plat::ui::ClickControl(table.window.m_hWnd, id));
    PumpModal();
    EXPECT_EQ(clicks[0].calls, 1);
    EXPECT_EQ(clicks[1].calls, 0);
    // One click from each bar, since both pass the same callback for kind 2.
    EXPECT_EQ(clicks[2].calls, 2);
    EXPECT_EQ(clicks[3].calls, 0) << "a disabled button reports nothing";
    EXPECT_EQ(clicks[2].lastEvent.source, nullptr) << "only template buttons name themselves in the event";
}

} // namespace
} // namespace qelan
