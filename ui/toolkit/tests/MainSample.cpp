#include "MainSample.h"

#include "components/Panes.h"

namespace qelan::test {

namespace {

Item Choice(const wchar_t* text) { return Item(1, 0, text); }

} // namespace

MainSample::MainSample()
{
    dialog = CreateMainDialog(true, L"Printing Preferences\rQX-2 Series", 3100, L"Printing Preferences", &okCallback,
                              &beforeOkCallback, &cancelCallback, nullptr);
    Dialog().SetCommandHandler([this](const std::string& command) { commands.push_back(command); });
    IWidget* header = dialog->GetPane(1);
    templateButton = CreateTemplateButtonComponent(header, 7, 60, &templateCallback, Item(0, 0, L"Template: Default"));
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
    for (int i = 0; i < 4; ++i)
        cards.push_back(CreatePresetCardComponent(southWest, static_cast<unsigned>(62 + i), 70 + i, cardTitles[i], 3100,
                                                  Item(i, 0, L"Preset"), &cardCallback));
    const wchar_t* captions[] = { L"Colour", L"Quality", L"Paper", L"Margins", L"Mirror", L"Rotate" };
    for (int i = 0; i < 6; ++i)
        tiles.push_back(CreateToggleTileComponent(southWest, static_cast<unsigned>(46 + i), 80 + i, captions[i],
                                                  Choice(L"On"), &tileCallback));
    CreateSpinnerTileComponent(southWest, 52, 86, L"Copies", 1, 99, 1, &spinCallback);
    CreateSpinnerTileComponent(southWest, 53, 87, L"Scale %", 10, 400, 100, &spinCallback);

    IWidget* southEast = dialog->GetPane(5);
    cards.push_back(CreatePresetCardComponent(southEast, 81, 90, L"Finishing", 3100, Item(9, 0, L"Preset"), &cardCallback));
    CreateInfoAreaDialogComponent(southEast, 82, 91, Item(0, 0, L"<B>Output</B>"), 0);
    CreateInfoAreaDialogComponent(southEast, 83, 92, Item(0, 0, L"Face down, stacked"), 0);
    const wchar_t* finishing[] = { L"Cutter", L"Stacker", L"Sort", L"Staple" };
    for (int i = 0; i < 4; ++i)
        tiles.push_back(CreateToggleTileComponent(southEast, static_cast<unsigned>(73 + i), 93 + i, finishing[i],
                                                  Choice(L"Off"), &tileCallback));
    CreateSpinnerTileComponent(southEast, 77, 97, L"Sets", 1, 20, 1, &spinCallback);
    CreateSpinnerTileComponent(southEast, 78, 98, L"Offset mm", 0, 50, 5, &spinCallback);
}

MainSample::~MainSample() { DestroyMainDialog(dialog); }

int RunMainModal(MainDialog& dialog, std::function<void()> script)
{
    return RunModalWith(dialog, [&dialog] { return dialog.ShowModal(); }, std::move(script));
}

} // namespace qelan::test
