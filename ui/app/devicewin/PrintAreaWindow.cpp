/*
 * Builds and runs a two-pane dialog: the document pane asks about margins, the printout pane about
 * the print area and, if applicable, about preserving content. Each radio button has a callback
 * that leads to OnRadioClicked, which picks the matching pictures, makes the clicked button the
 * only selected one of its group and renews the spoken texts. The buttons themselves hold the
 * current selection, an empty value meaning not selected. The document pane has to be built first,
 * because the first picture of the printout pane depends on the selected margins.
 */
#include "devicewin/PrintAreaWindow.h"

#include "windows/HelpCallback.h"
#include "windows/Narration.h"
#include "core/UiLog.h"
#include "toolkit/factory/ComponentFactory.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "view/DialogActions.h"

namespace {

// The panes are stack panes: the information band of a stack pane is the toolkit's alert area.
constexpr unsigned kStackPosition = 101;
constexpr int kHelpButton = 1;

} // namespace

// An event with an empty value carries no choice and is dropped here; OnRadioClicked relies on
// this, as it reads the first item without a test. The two stored texts are the narration of this
// button when selected and that of the other buttons in its group.
int PrintAreaRadioCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                    qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"MorvuiRadioCallback", L"Executing event");
    if (!event || event->newValue.empty())
        return 0;
    m_window->OnRadioClicked(m_group, source, event->newValue, m_narration, m_otherNarration);
    return 0;
}

PrintAreaWindow::PrintAreaWindow(const std::wstring& title, ValueTexts printAreas, int printArea, ValueTexts margins,
                                 int margin, ValueTexts preserveContents, int preserveContent, int topMargin,
                                 const qelan::ActionEvent& anchor, int language, bool printAreaEnabled)
    : m_resources(ResourceManager::GetInstance(language)), m_printAreas(std::move(printAreas)),
      m_margins(std::move(margins)), m_preserveContents(std::move(preserveContents)), m_printArea(printArea),
      m_margin(margin), m_preserveContent(preserveContent), m_language(language), m_printAreaEnabled(printAreaEnabled)
{
    ResourceManager& r = *m_resources;
    m_marginsInfo = ResourceManager::FormatText(r.Text(L"text.general.margins.info"),
                                                { std::to_wstring(topMargin), r.Text(L"text.general.mm") });
    m_printAreaInfo
        = r.Text(L"text.general.printarea.info.part1") + L"\n" + r.Text(L"text.general.printarea.info.part3");
    // Created before the dialog, which receives plain pointers to them while this object keeps the
    // ownership.
    m_okAction = std::make_unique<DriverOKAction>();
    m_cancelAction = std::make_unique<DriverCancelAction>();
    m_helpCallback = std::make_unique<HelpCallback>(language, ui_const::kHelpPrintArea);
    // If the allocation fails the constructor stops with no panes, and Run returns 2. The cast
    // gives a null parent when the anchor has no dialog or one of another class.
    m_dialog.reset(new (std::nothrow) qelan::DualPaneSettingsDialog(
        r.GetIconId(L"icon.printarea.icon"), title, r.Text(L"text.general.ok"), r.Text(L"text.general.cancel"),
        m_okAction.get(), m_cancelAction.get(), dynamic_cast<plat::mfc::CWnd*>(anchor.dialog)));
    if (!m_dialog)
        return;
    m_dialog->SetCaptionButtonCallback(kHelpButton, m_helpCallback.get());
    // The order matters: BuildPrintoutPane asks m_marginsGroup which button is selected.
    BuildDocumentPane();
    BuildPrintoutPane();
    // Done after both panes exist, so it overrides what building them enabled. The margins group
    // is left usable.
    if (!m_printAreaEnabled) {
        for (auto* radio : m_printAreaGroup)
            radio->SetEnabled(false);
        for (auto* radio : m_preserveGroup)
            radio->SetEnabled(false);
    }
}

// The dialog goes first, while the actions and callbacks its parts point to are still alive.
PrintAreaWindow::~PrintAreaWindow() { m_dialog.reset(); }

int PrintAreaWindow::Run() { return m_dialog ? m_dialog->ShowModal() : 2; }

// Returns the id of the first button with a non-empty value, or -1 when none is selected or the
// group is empty. OnRadioClicked uses -1 to tell that preserving content plays no part.
int PrintAreaWindow::Selected(const Group& group)
{
    for (auto* radio : group) {
        qelan::ItemList value = radio->GetValue();
        if (!value.empty())
            return value.front().id;
    }
    return -1;
}

// The first button is the one created first. When a map offers two choices, that is the one for
// its second entry, such as margins on.
bool PrintAreaWindow::IsFirstSelected(const Group& group) const
{
    return !group.empty() && !group.front()->GetValue().empty();
}

qelan::IRadioButtonDialogComponent* PrintAreaWindow::GetRadio(int id) const
{
    auto found = m_radios.find(id);
    return found == m_radios.end() ? nullptr : found->second;
}

std::wstring PrintAreaWindow::RadioText(const std::wstring& narration, bool selected) const
{
    std::wstring text;
    BuildRadioNarration(m_resources, text, selected, narration);
    return text;
}

// Creates one button of a group and records it in the group, in m_radios and, for its callback, in
// m_callbacks. ownKey names the narration of this button and otherKey that of its counterpart, so
// after a click both buttons of a pair can be given their text from one callback.
qelan::IRadioButtonDialogComponent* PrintAreaWindow::AddRadio(qelan::IPane* pane, int id, Group& group,
                                                              PrintAreaRadioCallback::Group kind, int value,
                                                              const std::wstring& text, bool first, bool selected,
                                                              const wchar_t* ownKey, const wchar_t* otherKey)
{
    auto callback = std::make_unique<PrintAreaRadioCallback>(this, kind, m_resources, m_resources->Text(ownKey),
                                                             m_resources->Text(otherKey));
    // The button gets only a plain pointer. The callback is moved to m_callbacks once the button
    // exists; if creation fails it is freed on return and nothing is recorded.
    auto* radio = qelan::CreateRadioButtonDialogComponent(pane, kStackPosition, id, callback.get());
    if (!radio)
        return nullptr;
    qelan::Item item(value, 0, text, first, false, true);
    radio->SetItems({ item });
    // Set after SetItems, so the offered item is unselected and only the copy used as the value is
    // marked. An unselected button gets an empty list, which Selected and IsFirstSelected depend
    // on.
    item.selected = selected;
    radio->SetValue(selected ? qelan::ItemList { item } : qelan::ItemList {});
    radio->SetText(RadioText(m_resources->Text(ownKey), selected));
    m_callbacks.push_back(std::move(callback));
    group.push_back(radio);
    m_radios[id] = radio;
    return radio;
}

void PrintAreaWindow::ShowDocumentPicture(const std::wstring& key)
{
    // The key is remembered even when there is no picture to change.
    m_documentKey = key;
    if (m_documentPicture)
        m_documentPicture->SetValue(m_resources->GetIconId(key.c_str()));
}

void PrintAreaWindow::ShowPrintoutPicture(const std::wstring& key)
{
    m_printoutKey = key;
    if (m_printoutPicture)
        m_printoutPicture->SetValue(m_resources->GetIconId(key.c_str()));
}

void PrintAreaWindow::BuildDocumentPane()
{
    qelan::IPane* pane = m_dialog->GetPane(8);
    if (!pane)
        return;
    ResourceManager& r = *m_resources;
    pane->SetTitle(r.Text(L"text.printarea.tab.document"));
    qelan::CreateInfoAreaDialogComponent(pane, kStackPosition, kMarginsInfo,
        qelan::Item(0, r.GetIconId(L"icon.general.infoHeaderIcon"), m_marginsInfo), nullptr);
    qelan::CreateStaticTextDialogComponent(pane, kStackPosition, kQuestion, L"\n" + r.Text(L"text.margins.question"),
                                           2);
    auto entry = m_margins.begin();
    // The map is sorted by key, and its second entry is placed on top. With keys 0 and 1, the
    // button for 1 comes first as kMarginsOn, followed by 0 as kMarginsOff. A single entry yields
    // only the kMarginsOff button, which then takes over the first flag.
    if (m_margins.size() >= 2) {
        auto second = std::next(entry);
        AddRadio(pane, kMarginsOn, m_marginsGroup, PrintAreaRadioCallback::Margins, second->first, second->second, true,
                 second->first == m_margin, L"text.narration.yesAppMarging", L"text.narration.noAppMarging");
    }
    if (!m_margins.empty())
        AddRadio(pane, kMarginsOff, m_marginsGroup, PrintAreaRadioCallback::Margins, entry->first, entry->second,
                 m_margins.size() < 2, entry->first == m_margin, L"text.narration.noAppMarging",
                 L"text.narration.yesAppMarging");
    // Margins count as on only if the second entry is the current one; with a single entry, or a
    // value not in the map, the picture without margins is used.
    const bool on = m_margins.size() >= 2 && std::next(m_margins.begin())->first == m_margin;
    const std::wstring key = on ? L"icon.printarea.margins.yes" : L"icon.printarea.margins.no";
    m_documentPicture = qelan::CreateImageDialogComponent(pane, kStackPosition, kDocumentPicture,
                                                          r.GetIconId(key.c_str()));
    m_documentKey = key;
}

std::wstring PrintAreaWindow::PrintAreaPicture(bool printAreaChosen, bool marginsChosen)
{
    if (printAreaChosen)
        return marginsChosen ? L"icon.printarea.printareayesmarginsyes" : L"icon.printarea.printareayesmarginsno";
    return marginsChosen ? L"icon.printarea.printareanomarginsyes" : L"icon.printarea.printareanomarginsno";
}

void PrintAreaWindow::BuildPrintoutPane()
{
    qelan::IPane* pane = m_dialog->GetPane(9);
    if (!pane)
        return;
    m_printoutPane = pane;
    ResourceManager& r = *m_resources;
    pane->SetTitle(r.Text(L"text.printarea.tab.printout"));
    qelan::CreateInfoAreaDialogComponent(pane, kStackPosition, kPrintAreaInfo,
        qelan::Item(0, r.GetIconId(L"icon.general.infoHeaderIcon"), m_printAreaInfo), nullptr);
    qelan::CreateStaticTextDialogComponent(pane, kStackPosition, kQuestion,
                                           L"\n" + r.Text(L"text.printArea.question"), 2);
    auto first = m_printAreas.begin();
    // Same arrangement as for the margins: the second entry on top, the first below it, and a
    // single entry alone as kFullSize.
    if (m_printAreas.size() >= 2) {
        auto second = std::next(first);
        AddRadio(pane, kInkedArea, m_printAreaGroup, PrintAreaRadioCallback::PrintArea, second->first, second->second,
                 true, second->first == m_printArea, L"text.narration.yesWhiteArea", L"text.narration.noWhiteArea");
    }
    if (!m_printAreas.empty())
        AddRadio(pane, kFullSize, m_printAreaGroup, PrintAreaRadioCallback::PrintArea, first->first, first->second,
                 m_printAreas.size() < 2, first->first == m_printArea, L"text.narration.noWhiteArea",
                 L"text.narration.yesWhiteArea");

    const bool marginsFirst = IsFirstSelected(m_marginsGroup);
    // Stays in use when the current print area matches neither of the first two entries.
    std::wstring picture = L"icon.printarea.printareanomarginsno";
    if (m_printAreas.size() >= 2 && std::next(m_printAreas.begin())->first == m_printArea)
        picture = PrintAreaPicture(true, marginsFirst);
    else if (!m_printAreas.empty() && m_printAreas.begin()->first == m_printArea)
        picture = PrintAreaPicture(false, marginsFirst);

    // Zero means that preserving content does not apply, so the question and its buttons are not
    // created. The values used are 1 for yes and 2 for no.
    if (m_preserveContent != 0) {
        qelan::CreateStaticTextDialogComponent(pane, kStackPosition, kPreserveQuestion,
                                               r.Text(L"text.preserveContent.question"), 2);
        // Yes is offered only beside another choice, whereas no can stand alone and is then marked
        // as the first button. The count test also keeps operator[] from adding an empty entry to
        // the map.
        if (m_preserveContents.size() >= 2 && m_preserveContents.count(1))
            AddRadio(pane, kPreserveYes, m_preserveGroup, PrintAreaRadioCallback::PreserveContent, 1,
                     m_preserveContents[1], true, m_preserveContent == 1, L"text.narration.yesPreserveBorder",
                     L"text.narration.noPreserveBorder");
        if (m_preserveContents.count(2))
            AddRadio(pane, kPreserveNo, m_preserveGroup, PrintAreaRadioCallback::PreserveContent, 2,
                     m_preserveContents[2], m_preserveGroup.empty(), m_preserveContent == 2,
                     L"text.narration.noPreserveBorder", L"text.narration.yesPreserveBorder");
        const int selected = Selected(m_preserveGroup);
        // With a selected button the picture has to show all three settings, so it replaces the
        // one chosen above. The call also sets whether the buttons are enabled.
        if (selected != -1)
            picture = CombinationPicture(selected, m_margin, m_printArea);
        // Comes after CombinationPicture, so that its enabling cannot undo this. It also covers
        // the case where no button is selected and that call was skipped.
        if (m_margin != 0 && m_printArea == 0)
            for (auto* radio : m_preserveGroup)
                radio->SetEnabled(false);
    }
    m_printoutPicture = qelan::CreateImageDialogComponent(pane, kStackPosition, kPrintoutPicture,
                                                          r.GetIconId(picture.c_str()));
    m_printoutKey = picture;
}

// Besides choosing the key, this switches the preserve buttons on or off, so it has to be called
// whenever one of the three settings changes. For example, preserve 1, margins 0 and print area 1
// give the key ending in "marginnoprintareayespreserveborderyes" and enable the buttons; margins 1
// with print area 0 give the one ending in "na" and disable them, whatever preserve is.
std::wstring PrintAreaWindow::CombinationPicture(int preserve, int margins, int printArea)
{
    const bool yes = preserve == 1;
    std::wstring key;
    bool enabled = true;
    if (margins == 0 && printArea != 0)
        key = yes ? L"icon.printarea.marginnoprintareayespreserveborderyes"
                  : L"icon.printarea.marginnoprintareayespreserveborderno";
    else if (margins == 0)
        key = yes ? L"icon.printarea.marginnoprintareanopreserveborderyes"
                  : L"icon.printarea.marginnoprintareanopreserveborderno";
    else if (printArea == 1)
        key = yes ? L"icon.printarea.marginyesprintareayespreserveborderyes"
                  : L"icon.printarea.marginyesprintareayespreserveborderno";
    else {
        key = L"icon.printarea.marginyesprintareanopreserveborderna";
        enabled = false;
    }
    // When the print area is disabled as a whole the buttons are left alone, otherwise a click on
    // the margins would enable them again.
    if (m_printAreaEnabled)
        for (auto* radio : m_preserveGroup)
            radio->SetEnabled(enabled);
    return key;
}

void PrintAreaWindow::OnRadioClicked(PrintAreaRadioCallback::Group group,
                                     qelan::IStatefulWidget<qelan::ItemList>* source, const qelan::ItemList& items,
                                     const std::wstring& narration, const std::wstring& otherNarration)
{
    const int value = items.front().id;
    // The buttons are updated only at the end of this method, so the clicked group still shows its
    // old selection here. Its new value therefore comes from the event, and only the other groups
    // are asked through Selected or IsFirstSelected.
    const int preserve = Selected(m_preserveGroup);
    switch (group) {
    case PrintAreaRadioCallback::Margins:
        ShowDocumentPicture(value != 0 ? L"icon.printarea.margins.yes" : L"icon.printarea.margins.no");
        if (preserve == -1) {
            // Without a preserve choice two settings decide the picture. If the first print-area
            // button is selected, a click on margins 0 gives "printareayesmarginsno" and on 1
            // "printareayesmarginsyes"; if it is not, 0 gives "printareanomarginsno" and 1
            // "printareanomarginsyes".
            const bool a = IsFirstSelected(m_printAreaGroup);
            std::wstring key;
            if (a && value == 0)
                key = L"icon.printarea.printareayesmarginsno";
            else if (a && value == 1)
                key = L"icon.printarea.printareayesmarginsyes";
            else
                key = (a || value != 0) ? L"icon.printarea.printareanomarginsyes"
                                        : L"icon.printarea.printareanomarginsno";
            ShowPrintoutPicture(key);
        } else {
            ShowPrintoutPicture(CombinationPicture(preserve, value, Selected(m_printAreaGroup)));
        }
        break;
    case PrintAreaRadioCallback::PrintArea:
        if (preserve == -1) {
            const bool m = IsFirstSelected(m_marginsGroup);
            ShowPrintoutPicture(value == 0 ? PrintAreaPicture(false, m)
                                           : PrintAreaPicture(true, value == 1 && m));
        } else {
            // The clicked value stands in for the print area, and the call may also enable or
            // disable the preserve buttons.
            ShowPrintoutPicture(CombinationPicture(preserve, Selected(m_marginsGroup), value));
        }
        break;
    case PrintAreaRadioCallback::PreserveContent:
        ShowPrintoutPicture(CombinationPicture(value, Selected(m_marginsGroup), Selected(m_printAreaGroup)));
        break;
    }
    Group& radios = group == PrintAreaRadioCallback::Margins     ? m_marginsGroup
                    : group == PrintAreaRadioCallback::PrintArea ? m_printAreaGroup
                                                                 : m_preserveGroup;
    for (auto* radio : radios) {
        // The cast brings the button to the interface type of the source, so that both pointers
        // refer to the same base part.
        const bool clicked = static_cast<qelan::IStatefulWidget<qelan::ItemList>*>(radio) == source;
        // The toolkit groups nothing here: clearing the other buttons is what keeps a single
        // selection, and Selected would otherwise report the first of several.
        radio->SetValue(clicked ? items : qelan::ItemList {});
        radio->SetText(RadioText(clicked ? narration : otherNarration, clicked));
    }
}
