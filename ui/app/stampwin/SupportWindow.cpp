/*
 * Builds the support window from fixed texts and two caller-supplied link actions, runs it modally
 * and destroys it on return. The link line is made of four runs that the toolkit gets by address,
 * so the runs and the close action must live longer than the window.
 */
#include "stampwin/SupportWindow.h"

#include <memory>

#include "toolkit/components/DynamicText.h"
#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
#include "resources/ResourceManager.h"
#include "view/DialogActions.h"

namespace {

constexpr int kContentPane = 7;
constexpr unsigned kStackPosition = 101;
constexpr int kCaptionHelp = 1;
constexpr int kCaptionClose = 3;

// Lets unique_ptr give the dialog back through the toolkit's own destroy function instead of
// delete, on every way out of the function.
struct DialogDeleter {
    void operator()(qelan::ISettingsDialog* dialog) const { qelan::DestroySettingsDialog(dialog); }
};

} // namespace

// The order of the runs is the order on the line, since ShowSupportWindow uses the array index as
// segment number.
std::array<SupportTextRun, 4> BuildSupportTextRuns(ResourceManager* resources,
    qelan::ItemsActionCallback* driverSupportLink, qelan::ItemsActionCallback* printerSupportLink)
{
    // Without resources each text is empty but the four runs remain; the first is then just ": ".
    auto text = [resources](const wchar_t* key) { return resources ? resources->Text(key) : std::wstring(); };
    return { SupportTextRun(text(L"text.general.support.link") + L": ", false),
        SupportTextRun(text(L"text.general.support.printerDriverSupportLink"), driverSupportLink, true),
        SupportTextRun(text(L"text.general.support.printerSupportLink"), printerSupportLink, true),
        SupportTextRun(L" ", false) };
}

void ShowSupportWindow(ResourceManager* resources, qelan::ItemsActionCallback* driverSupportLink,
                       qelan::ItemsActionCallback* printerSupportLink, const qelan::ActionEvent& anchor)
{
    auto text = [resources](const wchar_t* key) { return resources ? resources->Text(key) : std::wstring(); };
    // Declared before the window and so destroyed after it; the button and the caption both hold
    // its address.
    DriverOKAction close;
    // The runs of the link line outlive the window.
    const std::wstring label = text(L"text.general.support.link");
    const std::wstring driverLink = text(L"text.general.support.printerDriverSupportLink");
    const std::wstring printerLink = text(L"text.general.support.printerSupportLink");
    std::array<SupportTextRun, 4> runs = BuildSupportTextRuns(resources, driverSupportLink, printerSupportLink);
    std::unique_ptr<qelan::ISettingsDialog, DialogDeleter> window(qelan::CreateStackedSettingsDialog(
        0, resources ? resources->GetIconId(L"icon.support.dialog") : 0, text(L"text.menu.support"),
        anchor.parentArea, anchor.controlRect, anchor.dialog));
    // If the dialog could not be created, nothing is shown and the caller is not told.
    if (!window)
        return;
    window->SetButtonBarVisible(true);
    window->AddButton(0, &close, support_ids::kCloseButton);
    if (qelan::IPushButton* button = window->GetButton(0))
        button->SetItem(qelan::Item(0, 0, text(L"text.general.close")));
    window->SetCaptionButtonVisible(kCaptionClose, true);
    window->SetCaptionButtonVisible(kCaptionHelp, false);
    // The caption's close button and the push button share one action, so both end the window the
    // same way.
    window->SetCaptionButtonCallback(kCaptionClose, &close);

    // Without this pane the window still opens, with its buttons but no text.
    if (qelan::IPane* pane = window->GetPane(kContentPane)) {
        const std::wstring staticText = L"\n" + text(L"text.general.support.website") + L"\n\n"
            + text(L"text.general.support.supportPages");
        qelan::DynamicTextElements segments;
        // Each run is the first element of its own segment. The addresses point into the local
        // array, which must stay in place until the window is gone.
        for (std::uint16_t i = 0; i < std::size(runs); ++i)
            segments[i][0] = &runs[i];
        qelan::CreateStaticTextDialogComponent(pane, kStackPosition, support_ids::kStaticText, staticText, 2);
        qelan::CreateDynamicTextDialogComponent(pane, kStackPosition, support_ids::kLinkText, segments);
        // The pane also gets the whole content as one plain string. It is put together separately
        // from the runs, so a change to the link line has to be made in both places.
        pane->SetText(staticText + label + L": " + driverLink + L" " + printerLink);
    }
    // Blocks until the window closes; the locals above are needed until then.
    window->ShowModal();
}
