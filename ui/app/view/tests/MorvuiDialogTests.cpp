// The main dialog wrapper on a headless screen with the shipped English texts: tile places by
// column, the destination and composed tiles, the information pane, the modal run's results,
// commands from another thread, the contradiction window, and the picture of a filled dialog.
#include "ViewTestSupport.h"

#include "core/MorvuiException.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"

#include "toolkit/components/InfoAreaDialogComponent.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/components/LayoutButton.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/PaneHeaderTab.h"
#include "toolkit/layout/PaneLayouts.h"
#include "plat/UiDriver.h"
#include "plat/Window.h"
#include "plat/WinUser.h"
#include "toolkit/windows/MainDialog.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using view_test::CountingAction;
using view_test::CountingChange;
using view_test::LogRecorder;
using view_test::Pump;
using view_test::RunWithScript;
using Lines = std::vector<std::wstring>;

// A value item with id 1. ComposedAndNumericTilesByKind expects that id again on a container's
// value line after its text has been changed.
qelan::Item Choice(const wchar_t* text, std::uint16_t icon = 0) { return qelan::Item(1, icon, text); }

// Gives numeric tiles the change callback they take; it does nothing, as no test here looks at
// spinner changes.
class SpinCallback : public qelan::IntChangedCallback {
public:
    int Execute(qelan::IStatefulWidget<int>*, qelan::ChangeEvent<int>*) override { return 0; }
};

// Holds the callbacks whose addresses the dialogs receive. Each test makes its dialog as a local
// variable, so the dialog is destroyed before these members. GoogleTest builds a new fixture for
// each test, which is why the call counters need no reset.
class MorvuiDialogTest : public view_test::ViewTest {
protected:
    // The presenter always gives the dialog a command handler (the toolkit calls it once the
    // window is initialised).
    std::unique_ptr<MorvuiDialog> Make(bool userMenu = false)
    {
        // The last argument, 17, is the language. The print-area test expects it back, and Text
        // looks up its expected strings with the same number.
        auto dialog = std::make_unique<MorvuiDialog>(L"Printing preferences", L"QW4000", L"jdoe", userMenu ? 1 : 0,
                                                     &ok, nullptr, &cancel, true, true, &help, &user, 17);
        // A named variable and not a temporary, because SetCommandHandler empties the function it
        // is given, as the test of commands from another thread checks.
        std::function<void(const std::string&)> ignore = [](const std::string&) {};
        dialog->SetCommandHandler(ignore);
        return dialog;
    }
    static qelan::MainDialog& Main(MorvuiDialog& dialog)
    {
        return *dynamic_cast<qelan::MainDialog*>(dialog.GetMainDialog());
    }
    // Expected strings are read from the same table the dialog uses, so most checks don't depend
    // on the wording of the shipped texts.
    static std::wstring Text(const wchar_t* key) { return ResourceManager::GetInstance(17)->GetText(key); }
    // Shows the dialog, runs the script inside its loop and cancels a dialog left open.
    static int Run(MorvuiDialog& dialog, std::function<void()> script)
    {
        // The first function blocks in the modal loop, the second is the script and the third
        // tells when the window is initialised. The value that Show returns comes back as the
        // result.
        return RunWithScript([&dialog] { return dialog.Show(); },
                             [&dialog, script] {
                                 // Pumping before the script lets it start on a settled window;
                                 // pumping after it handles what the script has queued, before the
                                 // check below decides whether to close.
                                 Pump();
                                 script();
                                 Pump();
                                 qelan::MainDialog& main = Main(dialog);
                                 // A script that has closed the window, or has begun to, keeps its
                                 // own result. Otherwise WM_CLOSE ends the loop, which would never
                                 // return without it, and Show gives 1.
                                 if (plat::IsWindow(main.m_hWnd) && !main.IsEnding())
                                     plat::SendMessageW(main.m_hWnd, plat::WM_CLOSE, 0, 0);
                             },
                             [&dialog] { return Main(dialog).IsInitialised(); });
    }
    // The caption of an item-list widget's first item.
    static std::wstring FirstText(qelan::IStatefulWidget<qelan::ItemList>* widget)
    {
        qelan::ItemList items = widget->GetValue();
        return items.empty() ? std::wstring() : items.front().text;
    }

    // The layout place a pane holds a widget at; 0 when it holds none.
    static int PlaceOf(qelan::PaneComponent& pane, qelan::IToggleTile* widget)
    {
        // The layout stores IDraw pointers while a tile hands out an IToggleTile, so the widget is
        // cast across to compare addresses. A null widget stays null here, and the test in the
        // loop keeps it from matching an empty place.
        auto* drawable = dynamic_cast<qelan::IDraw*>(widget);
        for (const auto& [index, item] : pane.GetLayoutManager()->Items())
            if (drawable && item == drawable)
                return index;
        // 0 can't be mistaken for a real place in these tests, where the expected ones run from 46
        // to 83.
        return 0;
    }

    // Passed to the dialogs by address. The tests use tileAction wherever an action is needed but
    // its calls don't matter, and read ok.calls to see that OK was reported once.
    CountingAction ok, cancel, help, user, tileAction;
    CountingChange combo, firstCheck, secondCheck;
    SpinCallback spin;
};

// A preset card takes its flag as its picture area and shows its item as it is; a kind outside 0-4
// gives no card.
TEST_F(MorvuiDialogTest, PresetCardTakesTheFlagAsItsPictureArea)
{
    auto dialog = Make();
    // The flag also serves as the kind and as the offset of the id: 0 makes a card of kind 0 with
    // id 70 and no picture area, 1 a card of kind 1 with id 71 and a picture area.
    for (int flag : { 0, 1 }) {
        SCOPED_TRACE(flag);
        auto* card = dynamic_cast<qelan::PresetCardComponent*>(dialog->AddPresetCard(
            flag, 70 + flag, L"Media", qelan::Item(1, 0, L"Default"), nullptr, flag, false, &tileAction));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->HasPictureArea(), flag != 0);
        EXPECT_TRUE(card->IsEnabled());
        // The item was given icon 0, and the card must keep that single 0 instead of dropping it
        // or putting an image in its place.
        EXPECT_EQ(card->GetValue().front().values, std::vector<std::uint16_t> { 0 });
    }
    // 5 is the first kind past the range; the result is a null pointer, not a card without
    // content.
    EXPECT_EQ(
        dialog->AddPresetCard(5, 75, L"None", qelan::Item(1, 0, L"Default"), nullptr, 1, false, &tileAction), nullptr);
}

// Each column hands out its positions in turn, column 5 its head and then its rows in the right
// pane; a full column gives position 0, which the toolkit refuses: the handle comes back without a
// component and the count stays.
TEST_F(MorvuiDialogTest, TilesTakeTheirColumnsPositionsInTurn)
{
    // The texts must be loaded before anything else is worth checking, so a failure here ends the
    // test at once.
    ASSERT_TRUE(ResourceManager::GetInstance(17)->IsBound());
    ASSERT_EQ(Text(L"text.general.ok"), L"OK");
    auto dialog = Make();
    // Columns 0 to 3 share pane 4 and interleave: each starts one place after its neighbour and
    // moves on by four, so column 0 takes 46, 50, 54, 58. Columns 4 and 5 share pane 5, where
    // column 5 takes its two head places, 82 and 83, and then the even places from 74, between
    // those of column 4.
    const struct {
        int column;
        int pane;
        std::vector<int> places;
    } rows[] = {
        { 0, 4, { 46, 50, 54, 58 } },
        { 1, 4, { 47, 51, 55, 59 } },
        { 2, 4, { 48, 52, 56, 60 } },
        { 3, 4, { 49, 53, 57, 61 } },
        { 4, 5, { 73, 75, 77, 79 } },
        { 5, 5, { 82, 83, 74, 76, 78, 80 } },
    };
    // The caller owns the tile handles that the Add functions return, so they are kept in unique
    // pointers here and in the tests below.
    std::vector<std::unique_ptr<MorvuiTile>> tiles;
    for (const auto& row : rows) {
        EXPECT_EQ(dialog->GetTilePaneIndex(row.column), row.pane) << row.column;
        auto* pane = dynamic_cast<qelan::PaneComponent*>(dialog->GetMainDialog()->GetPane(row.pane));
        ASSERT_NE(pane, nullptr);
        for (int i = 0; i < static_cast<int>(row.places.size()); ++i) {
            // The id is built from column and row, so the last tile of column 5 gets 100 + 50 + 5
            // = 155. No column has more than ten places, so no two tiles share an id.
            tiles.emplace_back(dialog->AddDiscreteTile(row.column, 100 + row.column * 10 + i, L"Tile", Choice(L"On"),
                                                       &tileAction, true));
            ASSERT_NE(tiles.back(), nullptr);
            EXPECT_NE(tiles.back()->GetToggle(), nullptr) << "column " << row.column << " tile " << i;
            EXPECT_EQ(dialog->GetTileCount(row.column), i + 1);
            EXPECT_EQ(PlaceOf(*pane, tiles.back()->GetToggle()), row.places[i]) << "column " << row.column;
        }
        // Created after the column has been filled, so that the messages compared below come from
        // the one refused tile.
        LogRecorder log;
        std::unique_ptr<MorvuiTile> extra(
            dialog->AddDiscreteTile(row.column, 99, L"Extra", Choice(L"On"), &tileAction, true));
        ASSERT_NE(extra, nullptr);
        // A handle without a component has to take the same calls as a real one: it gives an empty
        // text, says it is enabled and ignores both setters. Callers therefore need no check of
        // their own for a full column.
        EXPECT_EQ(extra->GetToggle(), nullptr);
        EXPECT_EQ(extra->GetText(), L"");
        EXPECT_TRUE(extra->IsEnabled());
        extra->SetEnabled(false);
        extra->SetToggleValue(L"x", 0, 1);
        EXPECT_EQ(dialog->GetTileCount(row.column), static_cast<int>(row.places.size()));
        EXPECT_EQ(log.Messages(L"MorvuiDialog"),
                  (Lines { L"Adding discrete tile", L"Invalid column for tile position definition!",
                           L"ZWK tile creation failed" }));
    }
    // A column outside 0 to 5 is treated differently from a full one: the result is null, not an
    // empty handle, and the attempt ends before the "Adding" message is logged.
    LogRecorder log;
    EXPECT_EQ(dialog->AddDiscreteTile(6, 1, L"Tile", Choice(L"On"), &tileAction, true), nullptr);
    EXPECT_EQ(dialog->AddNumericTile(7, 1, L"Copies", 1, 99, 1, &spin, L"", true), nullptr);
    EXPECT_EQ(dialog->AddComposedTile(6, 1, L"Cut", Choice(L"On"), &tileAction, false, true), nullptr);
    // The round brackets matter: Lines(3, text) is three copies of the text, while braces would
    // list the elements themselves.
    EXPECT_EQ(log.Messages(L"MorvuiDialog"), Lines(3, L"Invalid column, cannot add tile"));
    EXPECT_EQ(dialog->GetTileCount(6), 0);
}

// The destination tile needs its combo-box and first check-box callbacks; its first check box is
// narrated by its label and state, and a second check box exists only with a second list.
TEST_F(MorvuiDialogTest, DestinationTileNeedsItsCallbacksAndNarratesItsCheckBox)
{
    // The fourth argument marks the current entry, here Bin A. The check-box lists below use the
    // same mark.
    const qelan::ItemList names { qelan::Item(0, 0, L"Bin A", true), qelan::Item(1, 0, L"Bin B") };
    EXPECT_EQ(Text(L"text.narration.checkboxControl"), L"check box");
    EXPECT_EQ(Text(L"text.general.ok"), L"OK");
    {
        // Either missing callback gives null before a message is logged or a position is used. The
        // second check box's callback is null in both calls too, but it isn't the cause: the
        // filled dialog at the end gets its destination tile without one.
        auto dialog = Make();
        const qelan::ItemList checks { qelan::Item(0, 0, L"Direct", true) };
        LogRecorder log;
        EXPECT_EQ(dialog->AddDestinationTile(0, 50, L"Destination", Choice(L"Inbox"), names, checks, {}, nullptr,
                                             &firstCheck, nullptr, L", list", true),
                  nullptr);
        EXPECT_EQ(dialog->AddDestinationTile(0, 50, L"Destination", Choice(L"Inbox"), names, checks, {}, &combo,
                                             nullptr, nullptr, L", list", true),
                  nullptr);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(dialog->GetTileCount(0), 0);
    }
    // The narration runs title, label and state together. With item 0 marked, its label is read as
    // checked; with item 1 marked, the label comes from item 1 and the state is not checked.
    // Without a mark the first item's label is used, and an empty list leaves the label out; both
    // read as not checked.
    const struct {
        qelan::ItemList first;
        qelan::ItemList second;
        std::string narration;
    } rows[] = {
        { { qelan::Item(0, 0, L"Direct", true), qelan::Item(1, 0, L"Direct") }, {},
          "DestinationDirect check box checked" },
        { { qelan::Item(0, 0, L"Direct"), qelan::Item(1, 0, L"Inbox", true) }, {},
          "DestinationInbox check box not checked" },
        { { qelan::Item(0, 0, L"Direct") }, { qelan::Item(3, 0, L"Password", true), qelan::Item(1, 0, L"Password") },
          "DestinationDirect check box not checked" },
        { {}, {}, "Destination check box not checked" },
    };
    for (const auto& row : rows) {
        auto dialog = Make();
        std::unique_ptr<MorvuiTile> tile(dialog->AddDestinationTile(0, 50, L"Destination", Choice(L"Inbox", 3100),
                                                                    names, row.first, row.second, &combo, &firstCheck,
                                                                    &secondCheck, L", list", false));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->IsContainerTile());
        EXPECT_EQ(dialog->GetTileCount(0), 1);
        // The size of the second list decides how many check boxes there are, so the third row has
        // two and the others one.
        ASSERT_EQ(tile->GetWidgets().size(), row.second.empty() ? 1u : 2u);
        // The value line shows the current item's icon without its text.
        qelan::ItemList line = tile->GetStaticContent()->GetValue();
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0].text, L"");
        EXPECT_EQ(line[0].values, std::vector<std::uint16_t> { 3100 });
        // The last argument of AddDestinationTile was false, so the check box and the container
        // both start disabled, and the SetEnabled call that follows has something to change.
        EXPECT_FALSE(tile->GetWidgets()[0]->IsEnabled()) << "the first check box is created disabled";
        EXPECT_FALSE(tile->GetContainer()->IsEnabled());
        tile->SetEnabled(true);
        for (qelan::IWidget* widget : tile->GetWidgets())
            EXPECT_TRUE(widget->IsEnabled());
        // With a second list, back() is the second check box and must now be disabled. Without
        // one, back() is the first check box, which this call must leave enabled. Both cases come
        // down to whether the second list is empty.
        tile->SetSecondCheckBoxEnabled(false);
        EXPECT_EQ(tile->GetWidgets().back()->IsEnabled(), row.second.empty());
        std::string dump;
        // The narration is read from the live window, so the dump is taken inside the loop and
        // searched after the dialog has closed.
        Run(*dialog, [&] { dump = plat::ui::DumpTree(Main(*dialog).m_hWnd); });
        EXPECT_NE(dump.find(row.narration), std::string::npos) << row.narration << "\n" << dump;
        // The combo box is narrated by the tile's title followed by the ", list" text passed in,
        // which gives "Destination, list".
        EXPECT_NE(dump.find("Destination, list"), std::string::npos) << "the combo box's narration";
    }
}

// The flag after the action callback picks the kind of composed tile: false gives a toggle tile
// that carries its value as its own text, true a container whose value stands on a separate line.
// The two are therefore changed and read through different calls.
TEST_F(MorvuiDialogTest, ComposedAndNumericTilesByKind)
{
    auto dialog = Make();
    std::unique_ptr<MorvuiTile> toggle(
        dialog->AddComposedTile(1, 60, L"Cut", Choice(L"Standard"), &tileAction, false, true));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->IsComposedToggleTile());
    EXPECT_EQ(toggle->GetText(), L"Standard");
    toggle->SetToggleValue(L"Synchro", 0, 2);
    EXPECT_EQ(toggle->GetText(), L"Synchro");

    std::unique_ptr<MorvuiTile> container(
        dialog->AddComposedTile(1, 61, L"Quality", Choice(L"Best", 3100), &tileAction, true, true));
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->IsContainerTile());
    ASSERT_EQ(container->GetWidgets().size(), 2u) << "the container and its value line";
    // The container comes first in the list and the value line second. The cast brings both sides
    // to the same interface, so that the pointers can be compared.
    EXPECT_EQ(container->GetWidgets()[0], dynamic_cast<qelan::IWidget*>(container->GetContainer()));
    container->SetContainerValue(L"Draft", 3022);
    qelan::ItemList line = container->GetStaticContent()->GetValue();
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].text, L"Draft");
    // The value line must keep id 1, the id of the item the tile was built with, when its text and
    // icon change.
    EXPECT_EQ(line[0].id, 1);
    container->SetToggleValue(L"", 0, 0);
    EXPECT_FALSE(container->GetContainer()->IsEnabled()) << "state 0 disables a container's widgets";

    std::unique_ptr<MorvuiTile> numeric(
        dialog->AddNumericTile(2, 62, L"Copies", 1, 99, 3, &spin, L"Copies, spinner", true));
    ASSERT_NE(numeric, nullptr);
    EXPECT_TRUE(numeric->IsNumericTile());
    numeric->SetEnabled(false);
    EXPECT_FALSE(numeric->GetSpinner()->IsEnabled());
    // Both kinds of composed tile count towards column 1, while the numeric tile counts towards
    // column 2.
    EXPECT_EQ(dialog->GetTileCount(1), 2);
    EXPECT_EQ(dialog->GetTileCount(2), 1);
}

// A composed or destination tile the toolkit refuses is an error the presenter hears of.
TEST_F(MorvuiDialogTest, RefusedComposedTilesThrow)
{
    auto dialog = Make();
    // Column 5 has six places, so six tiles fill it and the next one of whatever kind gets no
    // position.
    std::vector<std::unique_ptr<MorvuiTile>> full;
    for (int i = 0; i < 6; ++i)
        full.emplace_back(dialog->AddDiscreteTile(5, 80 + i, L"Tile", Choice(L"On"), &tileAction, true));
    // Toggle and container tiles must fail alike. A discrete tile in the same situation returns an
    // empty handle, and a column outside the range returns null, so an exception means that the
    // position or the component was refused.
    for (bool container : { false, true }) {
        LogRecorder log;
        try {
            dialog->AddComposedTile(5, 90, L"Cut", Choice(L"Standard"), &tileAction, container, true);
            // Reached when nothing was thrown. The test catches the exception itself, and doesn't
            // use EXPECT_THROW, so that it can compare the message as well.
            ADD_FAILURE() << "no exception";
        } catch (const MorvuiException& e) {
            EXPECT_STREQ(e.what(), "Morvui composed tile could not be created.");
        }
        EXPECT_EQ(log.Messages(L"MorvuiDialog"),
                  (Lines { L"Adding composed tile", L"Invalid column for tile position definition!",
                           L"ZWK tile creation failed", L"Could not create composed tile" }));
    }
    LogRecorder log;
    // The combo-box and first check-box callbacks are both given, because without one of them the
    // call would return null and never reach the refusal.
    EXPECT_THROW(dialog->AddDestinationTile(5, 91, L"Destination", Choice(L"Inbox"), {}, {}, {}, &combo, &firstCheck,
                                            nullptr, L"", true),
                 MorvuiException);
    EXPECT_EQ(log.Messages(L"MorvuiDialog").back(), L"Could not create composed tile");
    // Three refused tiles later the count is still six, so a failed attempt uses up no position.
    EXPECT_EQ(dialog->GetTileCount(5), 6);
}

// The modal result: OK 0, Cancel 1, closed through Dispose from another thread 2.
TEST_F(MorvuiDialogTest, ShowMapsHowTheDialogEnded)
{
    {
        auto dialog = Make();
        LogRecorder log;
        const int result = Run(*dialog, [&] {
            // This puts the dialog into its ending state, so Run sends no WM_CLOSE afterwards and
            // the result stays that of OK.
            Main(*dialog).OnOkRequest();
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ok.calls, 1);
        EXPECT_EQ(log.Messages(L"MorvuiDialog").front(), L"Performing show operation on ZWK");
    }
    {
        auto dialog = Make();
        // The empty script leaves the window open, so the WM_CLOSE from Run ends it. That counts
        // as Cancel and doesn't mark the dialog as disposed.
        EXPECT_EQ(Run(*dialog, [] {}), 1);
        EXPECT_FALSE(dialog->IsDisposed());
    }
    {
        auto dialog = Make();
        // Declared outside the script so that it can be joined once the modal loop has returned.
        std::thread closer;
        const int result = Run(*dialog, [&] {
            closer = std::thread([&] { dialog->Dispose(); });
            // Dispose works from the other thread while this one keeps handling the window's
            // messages. The loop ends when the window is gone, or after 2000 rounds of at least a
            // millisecond each, so a failure doesn't wait here for ever.
            for (int i = 0; i < 2000 && plat::IsWindow(Main(*dialog).m_hWnd); ++i) {
                Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        closer.join();
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(dialog->IsDisposed());
    }
}

// A command sent from another thread runs on the dialog's thread while the sender waits.
TEST_F(MorvuiDialogTest, CommandsFromAnotherThreadRunOnTheDialogsThread)
{
    auto dialog = Make();
    // Filled by the handler without a lock. This relies on the rule under test: the handler runs
    // on the dialog's thread, which is also the thread that reads both vectors.
    std::vector<std::string> commands;
    std::vector<std::thread::id> threads;
    std::function<void(const std::string&)> handler = [&](const std::string& command) {
        commands.push_back(command);
        threads.push_back(std::this_thread::get_id());
    };
    dialog->SetCommandHandler(handler);
    EXPECT_FALSE(handler) << "the argument is emptied";
    // Written by the sender and polled by the dialog's thread, hence atomic.
    std::atomic<bool> sent { false };
    std::thread sender;
    Run(*dialog, [&] {
        // The sender keeps its own copy of the handle, as the presenter's status update does.
        const plat::HWND window = dialog->GetWindowHandle();
        sender = std::thread([&, window] {
            std::string command = "updateAccountingStatus";
            // SendMessageW returns once the window has handled the message, so the string behind
            // the pointer needs to live no longer than the call. Overwriting it afterwards would
            // show up in the recorded commands if a pointer had been kept instead of a copy.
            plat::SendMessageW(window, plat::WM_USER, reinterpret_cast<plat::WPARAM>(command.c_str()), 0);
            command.assign(command.size(), 'x'); // the dialog is done with it
            sent = true;
        });
        // A message sent from another thread is delivered only while the receiving thread looks at
        // its messages. Without this pumping the sender would stay blocked; the limit of 5000
        // rounds ends the wait if the command is never handled.
        for (int i = 0; i < 5000 && !sent; ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // On the dialog's own thread the command runs before the send returns; a null command
        // is not sent.
        dialog->SendCommand("refresh");
        // Checked without pumping in between, which shows that the command has already run when
        // SendCommand returns.
        EXPECT_EQ(commands.back(), "refresh");
        dialog->SendCommand(nullptr);
    });
    sender.join();
    // The test never sends "startUpdateThread": the dialog issues it itself once its window is
    // initialised, so it comes before the others. The null command has left no entry.
    ASSERT_EQ(commands, (std::vector<std::string> { "startUpdateThread", "updateAccountingStatus", "refresh" }));
    // Entry 1 is the command from the sender thread. The handler recorded this thread's id for it,
    // the one that called Run and so ran the modal loop.
    EXPECT_EQ(threads[1], std::this_thread::get_id());

    dialog->SendCommand("closed"); // the window is gone: nothing runs
    EXPECT_EQ(commands.size(), 3u);
}

// Each page's information area: the information text beside the information icon as its header,
// or an empty header without a header; with an information callback the text is the area's
// button. Without header and callback the header keeps the text, so it is still shown.
TEST_F(MorvuiDialogTest, InformationAreaHasTheHeaderAndTheTextAsItsButton)
{
    const std::wstring text = L"QW4000 on the network";
    const std::uint16_t icon = ResourceManager::GetInstance(17)->GetIconId(L"icon.general.infoHeaderIcon");
    // The rows below use 0 for "no icon", so the real icon must differ from it for the comparison
    // to mean anything.
    ASSERT_NE(icon, 0);
    // An area is 45 units high, and the button that comes with a callback adds 40. The two are
    // scaled separately and then added, since rounding could make ScaleY(85) differ by a pixel. In
    // the last row the text stays in the header but its icon is still left out.
    const struct {
        bool callback, noHeader;
        std::wstring header;
        std::uint16_t icon;
        int height;
    } rows[] = {
        { false, false, text, icon, qelan::ScaleY(45) },
        { true, false, text, icon, qelan::ScaleY(45) + qelan::ScaleY(40) },
        { true, true, L"", 0, qelan::ScaleY(45) + qelan::ScaleY(40) },
        { false, true, text, 0, qelan::ScaleY(45) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.callback << row.noHeader);
        auto dialog = Make();
        dialog->BuildInfoArea(L"Ready", L"", L"", L"", L"", text, row.callback ? &tileAction : nullptr, &tileAction,
            &tileAction, false, row.noHeader);
        auto* info = dynamic_cast<qelan::PaneComponent*>(dialog->GetMainDialog()->GetPane(3));
        ASSERT_NE(info, nullptr);
        // Both the first page and the accounting page must have an area of their own with the same
        // content.
        for (int page : { 0, static_cast<int>(dialog->GetAccountingPageIndex()) }) {
            auto* pane = dynamic_cast<qelan::Component*>(info->GetTab(page));
            ASSERT_NE(pane, nullptr);
            qelan::InfoAreaDialogComponent* area = nullptr;
            // The area has no accessor in use here, so it is picked out of the page's children by
            // type; children of other types give a null cast and are passed over.
            for (qelan::Component* child : pane->Children())
                if (auto* found = dynamic_cast<qelan::InfoAreaDialogComponent*>(child))
                    area = found;
            ASSERT_NE(area, nullptr) << page;
            EXPECT_EQ(area->GetId(), 1202);
            const qelan::Item header = area->GetValue().front();
            EXPECT_EQ(header.text, row.header);
            // The header item has one icon entry even when there is no icon: the entry is then 0
            // and the list isn't empty.
            EXPECT_EQ(header.values, std::vector<std::uint16_t> { row.icon });
            EXPECT_EQ(area->GetPreferredHeight(), row.height) << "a button under the header with the callback";
        }
    }
}

// Both status buttons keep their text in the second item of their value, hence the index 1
// throughout. Texts can be set before the window exists, as the first checks do; the accounting
// states are then tried inside the running dialog.
TEST_F(MorvuiDialogTest, InformationPaneShowsPrinterAndAccountingStatus)
{
    auto dialog = Make();
    dialog->BuildInfoArea(L"Ready", L"icon.general.infoHeaderIcon", L"", L"", L"", L"Printer information", nullptr,
                          &tileAction, &tileAction, false, false);
    qelan::ILayoutButton* printer = dialog->GetPrinterLayoutButton();
    qelan::ILayoutButton* accounting = dialog->GetAccountingLayoutButton();
    ASSERT_TRUE(printer && accounting);
    EXPECT_EQ(printer->GetValue()[1].text, L"Ready");
    EXPECT_EQ(accounting->GetValue()[1].text,
              Text(L"text.accounting.complete") + L" " + Text(L"text.accounting.complete.descr"))
        << "built with the complete flag";
    dialog->SetPrinterStatus(L"Printing", L"", L"", L"", L"");
    EXPECT_EQ(printer->GetValue()[1].text, L"Printing");

    auto* info = dynamic_cast<qelan::PaneComponent*>(dialog->GetMainDialog()->GetPane(3));
    ASSERT_NE(info, nullptr);
    const int page = dialog->GetAccountingPageIndex();
    // The flags have an order of precedence. Downloading wins even when information is available
    // and complete; next, missing information gives its own text although the complete flag is
    // set; only then does the complete flag choose between the last two texts. The incomplete
    // state alone shows the icon in the page's header. The complete row follows it, so the icon
    // must also disappear again.
    const struct {
        bool available, complete, downloading;
        std::wstring text;
        bool icon;
    } rows[] = {
        { true, true, true, Text(L"text.accounting.download.info"), false },
        { false, true, false, Text(L"text.accounting.no.info"), false },
        { true, false, false, Text(L"text.accounting.incomplete") + L" " + Text(L"text.accounting.incomplete.descr"),
          true },
        { true, true, false, Text(L"text.accounting.complete") + L" " + Text(L"text.accounting.complete.descr"),
          false },
    };
    Run(*dialog, [&] {
        ASSERT_NE(info->GetHeader(page), nullptr);
        for (const auto& row : rows) {
            dialog->UpdateAccountingStatus(row.available, row.complete, row.downloading);
            EXPECT_EQ(accounting->GetValue()[1].text, row.text);
            EXPECT_EQ(info->GetHeader(page)->IconShown(), row.icon) << row.available << row.complete;
            // The complete flag is kept as it was passed, even in the rows where the text shown is
            // about the download or about missing information.
            EXPECT_EQ(dialog->IsAccountingComplete(), row.complete);
            // The selected page is compared in the incomplete row alone; the other rows say
            // nothing about which page is in front.
            if (row.icon) {
                EXPECT_EQ(info->GetSelectedTabIndex(), page) << "the incomplete page is shown";
            }
        }
    });
}

// The items are passed by pointer and live in the test body, so they outlast the list window that
// shows them. An empty list still logs the opening but leaves no popup behind.
TEST_F(MorvuiDialogTest, ListWindowsOpenOnlyWithItems)
{
    auto dialog = Make();
    qelan::Item first(0, 0, L"Plain paper"), second(1, 0, L"Photo paper");
    Run(*dialog, [&] {
        LogRecorder log;
        dialog->OpenDiscreteSettingWindow(1, L"Media type", {}, qelan::ActionEvent {}, &combo, nullptr, 0, first,
                                          nullptr);
        EXPECT_EQ(log.Messages(L"MorvuiDialog"), Lines { L"Opening up discrete setting window" });
        EXPECT_EQ(Main(*dialog).OpenPopup(), nullptr);
        dialog->OpenDiscreteSettingWindow(0, L"Media type", { &first, &second }, qelan::ActionEvent {}, &combo,
                                          nullptr, 0, second, nullptr);
        Pump();
        EXPECT_NE(Main(*dialog).OpenPopup(), nullptr);
        // Drops the message of the second opening, so that the closing message is the only one
        // compared.
        log.Clear();
        dialog->CloseSubMenuList();
        EXPECT_EQ(log.Messages(L"MorvuiDialog"), Lines { L"closeSubMenuList" });
    });
}

// The print-area window gets the value texts with their values, the title, the top margin, the
// placement, the dialog's language and the applicable flag; its result and its three choices come
// back. Without a registered window nothing opens: 2, nothing chosen.
TEST_F(MorvuiDialogTest, PrintAreaWindowHandsBackItsResultAndChoices)
{
    // Collects what the registered window function was given, so that it can be compared after the
    // call.
    struct Seen {
        std::wstring title;
        std::map<int, std::wstring> printAreas, margins, preserveContents;
        int printArea = 0, margin = 0, preserveContent = 0, topMargin = 0, language = 0, anchorLeft = 0;
        bool applicable = false;
    };
    // Static because the function registered below captures nothing, and a static local can be
    // used without a capture.
    static Seen seen;
    auto dialog = Make();
    const std::map<int, std::wstring> areas { { 0, L"Full page" }, { 1, L"Inked area" } };
    const std::map<int, std::wstring> margins { { 0, L"Off" }, { 1, L"On" } };
    const std::map<int, std::wstring> preserve { { 0, L"No" }, { 1, L"Yes" } };
    qelan::ActionEvent anchor;
    anchor.controlRect.left = 41;
    // 7 is neither one of the offered values nor the -1 for "nothing chosen", so an output left
    // untouched would be noticed.
    int area = 7, margin = 7, content = 7;
    {
        LogRecorder log;
        EXPECT_EQ(dialog->OpenPrintAreaWindow(
                      areas, 1, margins, 0, preserve, 1, L"Print area", area, margin, content, 5, anchor, true),
            2);
        EXPECT_EQ(std::vector<int>({ area, margin, content }), std::vector<int>({ -1, -1, -1 }));
        EXPECT_EQ(log.Messages(L"MorvuiDialog"), Lines { L"The print area window is not available" });
    }
    MorvuiDialog::SetPrintAreaRunner(
        [](const std::wstring& title, const std::map<int, std::wstring>& printAreas, int printArea,
            const std::map<int, std::wstring>& marginTexts, int marginValue,
            const std::map<int, std::wstring>& preserveContents, int preserveContent, int topMargin,
            const qelan::ActionEvent& placement, int language, bool applicable, int& chosenPrintArea,
            int& chosenMargins, int& chosenPreserveContent) {
            // The values must follow the order in which Seen declares its members. Several
            // neighbours are plain integers, so the compiler wouldn't notice two of them swapped.
            seen = { title, printAreas, marginTexts, preserveContents, printArea, marginValue, preserveContent,
                topMargin, language, placement.controlRect.left, applicable };
            // The choices 0, 1, 0 are the opposite of the current values 1, 0, 1 passed in, so
            // handing the old values back would fail the check.
            chosenPrintArea = 0;
            chosenMargins = 1;
            chosenPreserveContent = 0;
            return 0;
        });
    EXPECT_EQ(dialog->OpenPrintAreaWindow(
                  areas, 1, margins, 0, preserve, 1, L"Print area", area, margin, content, 5, anchor, true),
        0);
    // The registration belongs to the class and not to this dialog, so it is taken back; otherwise
    // the function would still be there for later tests, and the first half of this one needs it
    // absent.
    MorvuiDialog::SetPrintAreaRunner(nullptr);
    EXPECT_EQ(std::vector<int>({ area, margin, content }), std::vector<int>({ 0, 1, 0 }));
    EXPECT_EQ(seen.title, L"Print area");
    EXPECT_EQ(seen.printAreas, areas);
    EXPECT_EQ(seen.margins, margins);
    EXPECT_EQ(seen.preserveContents, preserve);
    EXPECT_EQ(std::vector<int>({ seen.printArea, seen.margin, seen.preserveContent, seen.topMargin }),
        std::vector<int>({ 1, 0, 1, 5 }));
    EXPECT_EQ(seen.language, 17);
    EXPECT_EQ(seen.anchorLeft, 41);
    EXPECT_TRUE(seen.applicable);
}

// The contradiction window answers 0 for OK and 1 for Cancel.
TEST_F(MorvuiDialogTest, ContradictionWindowAnswersOkOrCancel)
{
    auto dialog = Make();
    // The same dialog is run for both buttons, so it must be possible to show it again after it
    // has been closed.
    for (plat::UINT button : { plat::IDOK, plat::IDCANCEL }) {
        int answer = -1;
        Run(*dialog, [&] {
            // One modal run inside another: the outer script opens the contradiction window, which
            // blocks until the inner script has answered it. Run then closes the main dialog.
            answer = RunWithScript(
                [&] { return dialog->ShowContradictionDialog(L"Conflict", L"The media type does not fit.",
                                                             plat::RECT {}, plat::RECT {}); },
                [&] {
                    Pump();
                    plat::HWND window = plat::GetActiveWindow();
                    // Makes sure that the active window is the contradiction window before the
                    // button command goes to it; sent to the main dialog, the command would not
                    // answer the question.
                    ASSERT_NE(window, Main(*dialog).m_hWnd);
                    const std::string dump = plat::ui::DumpTree(window);
                    EXPECT_NE(dump.find("The media type does not fit."), std::string::npos) << dump;
                    // A WM_COMMAND with the button's id is what a click on it sends. IDOK is 1 and
                    // IDCANCEL is 2, while the expected answers are 0 and 1, so the button ids
                    // aren't handed through unchanged.
                    plat::SendMessageW(window, plat::WM_COMMAND, button, 0);
                });
        });
        EXPECT_EQ(answer, button == plat::IDOK ? 0 : 1);
    }
}

// A filled dialog: menu buttons, information pane, preset cards, template button and tiles of
// every kind in both tile panes.
TEST_F(MorvuiDialogTest, FilledDialogMatchesItsGolden)
{
    auto dialog = Make(true);
    ResourceManager* texts = ResourceManager::GetInstance(17);
    auto icon = [texts](const wchar_t* key) { return texts->GetIconId(key); };
    dialog->BuildInfoArea(L"Ready", L"", L"", L"", L"", L"QW4000 on the network", nullptr, &tileAction, &tileAction,
                          false, false);
    // The position in this array is the card's kind, so all five kinds from 0 to 4 are in the
    // picture, with the ids 70 to 74.
    const wchar_t* cards[] = { L"Job", L"Media", L"Layout", L"Image", L"Finishing" };
    for (int kind = 0; kind < 5; ++kind)
        ASSERT_NE(dialog->AddPresetCard(kind, 70 + kind, cards[kind], qelan::Item(kind, 0, L"Default"), nullptr, 3100,
                                        kind == 1, &tileAction),
                  nullptr);
    dialog->AddTemplateButton(&tileAction, nullptr);
    // Gives the button added by the line before its text.
    dialog->UpdateTemplateButton(L"Template: Default", false);
    std::vector<std::unique_ptr<MorvuiTile>> tiles;
    // Takes over the tile and keeps it until the end of the test. The lambda returns nothing
    // because ASSERT_NE needs that, and a failed assertion leaves only the lambda, not the test.
    auto add = [&tiles](MorvuiTile* tile) {
        ASSERT_NE(tile, nullptr);
        tiles.emplace_back(tile);
    };
    add(dialog->AddDiscreteTile(0, 300, L"Color mode", Choice(L"Grayscale", icon(L"icon.colorMode.GRAYSCALE")),
                                &tileAction, true));
    add(dialog->AddNumericTile(0, 301, L"Copies", 1, 99, 2, &spin, L"", true));
    add(dialog->AddComposedTile(1, 302, L"Cut size", Choice(L"Standard", icon(L"icon.printerDefault")), &tileAction,
                                false, true));
    add(dialog->AddComposedTile(1, 303, L"Quality", Choice(L"Lines and text", 3100), &tileAction, true, true));
    add(dialog->AddDestinationTile(2, 304, L"Destination", Choice(L"Inbox", 3100),
                                   { qelan::Item(0, 0, L"Bin A", true), qelan::Item(1, 0, L"Bin B") },
                                   { qelan::Item(0, 0, L"Print directly", true), qelan::Item(1, 0, L"Print directly") },
                                   {}, &combo, &firstCheck, nullptr, L"", true));
    // Created disabled, so that the picture also holds a tile in that state.
    add(dialog->AddDiscreteTile(3, 305, L"Mirror", Choice(L"Off"), &tileAction, false));
    add(dialog->AddDiscreteTile(4, 306, L"Output", Choice(L"Top"), &tileAction, true));
    // With this tile each column from 0 to 5 has at least one, and columns 4 and 5 fill the second
    // tile pane.
    add(dialog->AddNumericTile(5, 307, L"Sets", 1, 20, 1, &spin, L"", true));
    dialog->SetTilePanesOption();
    // Expanded before it is shown; the script checks that it still is once the window is up.
    dialog->Expand();
    Run(*dialog, [&] {
        EXPECT_TRUE(dialog->IsExpanded());
        // Compared inside the loop, because the window handle is valid only while the dialog is
        // open.
        view_test::ExpectWindowGolden(Main(*dialog).m_hWnd, m_root.tmp().string(), "morvui_dialog_96");
    });
}

} // namespace
