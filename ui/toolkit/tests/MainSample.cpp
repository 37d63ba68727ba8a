/*
 * Fills a main dialog pane by pane through the factory functions and runs it for the tests. The
 * constructor creates the dialog first, because the components are made on the panes it returns,
 * and keeps pointers to the tiles, cards and value controls in creation order, so that a test
 * reaches them by index. The callbacks handed over are members of the sample, which therefore has
 * to outlive the dialog. RunExpanded wraps its script and goes through RunMainModal, which passes
 * ShowModal and the script to RunModalWith.
 */
#include "MainSample.h"

#include "toolkit/components/Panes.h"

namespace qelan::test {

namespace {

Item Choice(const wchar_t* text) { return Item(1, 0, text); }

// Exactly one of the two items is selected: the first (0, `on`) when checked is true, the second
// (1, `off`) when it is false.
ItemList CheckItems(const wchar_t* on, const wchar_t* off, bool checked)
{
    return { Item(0, 0, on, checked), Item(1, 0, off, !checked) };
}

ItemList ComboItems(std::initializer_list<const wchar_t*> texts, std::size_t selected)
{
    ItemList items;
    // The size is read before the push, so it is the index of the item being added and serves both
    // as its number and in the test for selection. Three texts with selected 1 give items 0, 1 and
    // 2 with the second selected; an index past the end selects none.
    for (const wchar_t* text : texts)
        items.push_back(Item(static_cast<int>(items.size()), 0, text, items.size() == selected));
    return items;
}

} // namespace

MainSample::MainSample(bool full)
{
    dialog = CreateMainDialog(true, L"Printing Preferences\rQX-2 Series", 3100, L"Printing Preferences", &okCallback,
                              &beforeOkCallback, &cancelCallback, nullptr);
    // The handler keeps `this`, so the sample must stay at its address; its deleted copy
    // operations hold it there.
    Dialog().SetCommandHandler([this](const std::string& command) { commands.push_back(command); });
    IWidget* header = dialog->GetPane(1);
    templateButton = CreateTemplateButtonComponent(header, 7, 60, &templateCallback, nullptr);
    if (templateButton)
        templateButton->SetTitle(L"Template: Default");
    CreatePushButtonComponent(header, 3, 61, &helpCallback)->SetItem(Item(0, 0, L"Help"));

    dynamic_cast<IPane*>(dialog->GetPane(2))->SetTitle(L"Job");
    dynamic_cast<IPane*>(dialog->GetPane(3))->SetTitle(L"Printer status");
    dynamic_cast<IPane*>(dialog->GetPane(5))->SetTitle(L"Finishing");
    IWidget* northWest = dialog->GetPane(2);
    CreateInfoAreaDialogComponent(northWest, 24, 62,
                                  Item(0, 3100, L"<B>Ink</B><BR>Cyan 80%<BR>Magenta 55%<BR>Yellow 30%<BR>Black 90%"), 0);
    tiles.push_back(CreateToggleTileComponent(northWest, 25, 63, L"Preview", Choice(L"On"), &tileCallback));
    CreateInfoAreaDialogComponent(northWest, 26, 64, Item(0, 0, L"A4 portrait, 1 copy"), 0);

    CreateInfoAreaDialogComponent(dialog->GetPane(3), 29, 65,
                                  Item(0, 3022, L"<B>Paper low</B><BR>The roll is almost used up.<BR>Load paper soon."), 1);

    IWidget* southWest = dialog->GetPane(4);
    const wchar_t* cardTitles[] = { L"Standard", L"Photo", L"Draft", L"Poster" };
    // 62 to 65 follow the 46 to 53 of the tiles and spinners and the 54 to 61 of the container
    // tiles below, so no two components made on this pane share a number.
    for (int i = 0; i < 4; ++i)
        cards.push_back(CreatePresetCardComponent(southWest, static_cast<unsigned>(62 + i), 70 + i, cardTitles[i], 1,
            Item(i, 3100, L"Preset"), &cardCallback));
    const wchar_t* captions[] = { L"Colour", L"Quality", L"Paper", L"Margins", L"Mirror", L"Rotate" };
    for (int i = 0; i < 6; ++i)
        tiles.push_back(CreateToggleTileComponent(southWest, static_cast<unsigned>(46 + i), 80 + i, captions[i],
                                                  Choice(L"On"), &tileCallback));
    CreateSpinnerTileComponent(southWest, 52, 86, L"Copies", 1, 99, 1, &spinCallback);
    CreateSpinnerTileComponent(southWest, 53, 87, L"Scale %", 10, 400, 100, &spinCallback);
    // Two rows of container tiles: an icon beside a check box over a combo box, or three lines.
    const wchar_t* containerTitles[] = { L"Roll 1", L"Roll 2", L"Sheet", L"Tray", L"Output", L"Stack", L"Cut", L"Dry" };
    for (int i = 0; i < (full ? 8 : 0); ++i) {
        // Steps of ten leave room for the children's numbers: tile 2 is 120 and its parts are 121,
        // 122 and 124.
        IContainerTile* tile = CreateContainerTileComponent(southWest, static_cast<unsigned>(54 + i), 100 + 10 * i,
                                                            { Item(0, 0, containerTitles[i]) }, &containerCallback);
        containers.push_back(tile);
        CreateStaticContentComponent(tile, 118, 101 + 10 * i, { Item(0, 3022, L"") });
        // The starting values vary with the index: tile 4 starts on Auto and Photo (4 % 3 = 1),
        // tile 5 on Manual and Film. Check boxes and combo boxes share valueCallback, so its call
        // count and last list cover both kinds.
        checkBoxes.push_back(CreateCheckBoxComponent(tile, 119, 102 + 10 * i, CheckItems(L"Auto", L"Manual", i % 2 == 0),
                                                     &valueCallback));
        comboBoxes.push_back(CreateContainerTileComboBox(
            tile, 120, 104 + 10 * i, ComboItems({ L"Plain", L"Photo", L"Film" }, i % 3), &valueCallback));
    }

    IWidget* southEast = dialog->GetPane(5);
    cards.push_back(
        CreatePresetCardComponent(southEast, 81, 90, L"Finishing", 1, Item(9, 3100, L"Preset"), &cardCallback));
    CreateInfoAreaDialogComponent(southEast, 82, 91, Item(0, 0, L"<B>Output</B>"), 0);
    CreateInfoAreaDialogComponent(southEast, 83, 92, Item(0, 0, L"Face down, stacked"), 0);
    const wchar_t* finishing[] = { L"Cutter", L"Stacker", L"Sort", L"Staple" };
    for (int i = 0; i < 4; ++i)
        tiles.push_back(CreateToggleTileComponent(southEast, static_cast<unsigned>(73 + i), 93 + i, finishing[i],
                                                  Choice(L"Off"), &tileCallback));
    CreateSpinnerTileComponent(southEast, 77, 97, L"Sets", 1, 20, 1, &spinCallback);
    CreateSpinnerTileComponent(southEast, 78, 98, L"Offset mm", 0, 50, 5, &spinCallback);
    for (int i = 0; i < (full ? 2 : 0); ++i) {
        IContainerTile* tile = CreateContainerTileComponent(southEast, static_cast<unsigned>(79 + i), 200 + 10 * i,
                                                            { Item(0, 0, i == 0 ? L"Sorter" : L"Folder") },
                                                            &containerCallback);
        containers.push_back(tile);
        CreateContainerTileStaticContent(tile, 118, 201 + 10 * i, { Item(0, 3021, L"") });
        // These follow the eight south-west check boxes, at indexes 8 and 9. The third line here
        // is static text, so comboBoxes stays at eight.
        checkBoxes.push_back(
            CreateContainerTileCheckBox(tile, 119, 202 + 10 * i, CheckItems(L"On", L"Off", i == 0), &valueCallback));
        CreateStaticContentComponent(tile, 120, 203 + 10 * i, { Item(0, 0, i == 0 ? L"4 bins" : L"Z-fold") });
    }
}

// Members are destroyed after this body, so the callbacks still exist while the dialog is taken
// down.
MainSample::~MainSample() { DestroyMainDialog(dialog); }

int RunMainModal(MainDialog& dialog, std::function<void()> script)
{
    return RunModalWith(dialog, [&dialog] { return dialog.ShowModal(); }, std::move(script));
}

int RunExpanded(MainDialog& dialog, std::function<void()> script)
{
    // The script is captured by reference, which holds because it runs inside the modal loop,
    // before this call returns. The first pump lets the dialog finish showing before it expands,
    // the second lets the new layout settle before the script looks at it.
    return RunMainModal(dialog, [&dialog, &script] {
        PumpModal();
        dialog.SetExpanded(true);
        PumpModal();
        script();
    });
}

} // namespace qelan::test
