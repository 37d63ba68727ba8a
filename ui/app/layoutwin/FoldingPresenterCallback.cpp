/*
 * Runs the folding tile: a click handler, the builder of the fold-program list and the handler for
 * a choice in it. A click takes the first path that fits: open the list, run the folding window,
 * or flip the setting directly. The list path returns as soon as the popup is requested, so the
 * choice arrives later in the change callback, which holds the click event for that purpose.
 * Setting changes made here go through the presenter's HandleSettingChange.
 */
#include "layoutwin/FoldingPresenterCallback.h"

#include "core/UiLog.h"
#include "layoutwin/FoldingSecondaryWindowPresenter.h"
#include "presenter/MorvuiPresenter.h"
#include "presetui/PresetPresenter.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "view/MorvuiDialog.h"

namespace {

std::wstring Text(ResourceManager* resources, const std::wstring& key)
{
    // Without a resource manager labels come out empty instead of the call failing.
    return resources ? resources->Text(key.c_str()) : std::wstring();
}

std::uint16_t Icon(ResourceManager* resources, const wchar_t* key)
{
    return resources ? resources->GetIconId(key) : std::uint16_t(200);
}

// A list entry: not an action, enabled, shown.
qelan::Item Entry(int id, std::uint16_t icon, std::wstring text, bool selected)
{
    return qelan::Item(id, icon, std::move(text), selected, false, true);
}

bool IsDefaultFoldTemplate(const std::wstring& name)
{
    return name == FoldingStrategy::kPrinterDefaultProgram;
}

} // namespace

qelan::ItemList FoldingPresenterCallback::BuildFoldProgramList(Model& model, DiscreteSettingStrategy& folding,
    ResourceManager* resources, bool& hasPrograms)
{
    // Only the value 1 counts as folding on; with any other value the first entry, no folding, is
    // the selected one.
    const bool on = folding.GetValue() == 1;
    // Id 0 stands for no folding: the change callback turns a chosen id of 0 into folding off and
    // any other id into folding on.
    qelan::ItemList items { Entry(0, Icon(resources, L"icon.folding.0"), Text(resources, L"text.folding.list.noFold"), !on) };
    const DynamicValue current = folding.GetCompanionValue();
    const std::vector<DynamicValue> programs = folding.GetDynamicValues();
    SettingStrategy* defaults = model.GetStrategy(ui_const::kUsePrinterDefaults);
    const bool printerDefaults = defaults && defaults->GetValue() != 0;
    for (const DynamicValue& program : programs) {
        // Id and name must both match the companion value. Testing `on` first keeps a program from
        // being selected together with the no-folding entry.
        const bool selected = on && program.id == current.id && program.name == current.name;
        if (IsDefaultFoldTemplate(program.name)) {
            if (printerDefaults)
                items.push_back(Entry(program.id, Icon(resources, L"icon.folding.1"),
                    Text(resources, L"text.finishingPreset.DEFAULTFOLDTEMPLATE"), selected));
            continue;
        }
        items.push_back(Entry(program.id, Icon(resources, L"icon.folding.1"), program.name, selected));
    }
    // Counts what the strategy reports, not what is listed. With the default template as the sole
    // program and printer defaults off, the list holds just the no-folding entry, yet hasPrograms
    // is true and the tile still opens the list.
    hasPrograms = !programs.empty();
    return items;
}

int FoldingPresenterCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"FoldingPresenterCallback", L"Executing event");
    // Copied because the event may be null; the paths below then work with an empty event.
    const qelan::ActionEvent placement = event ? *event : qelan::ActionEvent {};
    // The cast gives null both for a missing setting and for one of another kind, and the click
    // then does nothing.
    m_folding = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kFolding));
    if (!m_folding)
        return 0;
    m_foldingOn = m_folding->GetValue();
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    bool hasPrograms = false;
    qelan::ItemList items = BuildFoldProgramList(*m_model, *m_folding, resources, hasPrograms);
    // A printer that reports fold programs folds only with one chosen, which the folding window
    // cannot do: the list comes first, also on a printer with fold methods.
    if (hasPrograms) {
        qelan::IMainDialog* main = m_dialog ? m_dialog->GetMainDialog() : nullptr;
        if (!main)
            return 0;
        qelan::Item header = Entry(0, Icon(resources, L"icon.folding.1"), Text(resources, L"text.folding.listHeader"), true);
        // Set before the popup opens, because the change callback passes this event on when a
        // choice is made. The callback is a member, so it outlives this call as the popup needs.
        m_change.SetEvent(placement);
        main->OpenListPopup(qelan::IDialogHeaderProperties(header, nullptr, nullptr), placement, std::move(items),
            &m_change);
        return 0;
    }
    if (m_model->GetStrategy(ui_const::kFoldMethod)) {
        // The folding tile is no composed setting of the presenter's: the callback runs the
        // window and brings the finishing preset along.
        if (OpenFoldingWindow(*m_presenter, &placement)) {
            const std::wstring family = m_folding->GetPresetGroup();
            if (PresetPresenter* preset = m_presenter->FindSubPresenter(family)) {
                m_presenter->SyncPresetModel(family, preset->GetSyncFlag(), false);
                m_presenter->RefreshPresetTile(family);
            }
        }
        return 0;
    }
    // 1 becomes 0, and any other value becomes 1.
    m_foldingOn = m_foldingOn == 1 ? 0 : 1;
    m_presenter->HandleSettingChange(ui_const::kFolding, m_foldingOn, &placement);
    m_presenter->RefreshLayoutPreset();
    return 0;
}

bool FoldingPresenterCallback::OpenFoldingWindow(MorvuiPresenter& presenter, Anchor anchor)
{
    Model* model = presenter.GetModel();
    // Checked again here because the function is static and can be called without going through
    // the tile.
    if (!model || !model->GetStrategy(ui_const::kFolding) || !model->GetStrategy(ui_const::kFoldMethod)) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"The folding window needs a printer with fold methods");
        return false;
    }
    // The window lives on the stack for the whole modal run. Commit is called for every result,
    // since it also releases the callbacks.
    FoldingSecondaryWindowPresenter window(model, &presenter, anchor ? *anchor : qelan::ActionEvent {});
    return window.Commit(window.ShowModal());
}

int FoldingPresenterChangeCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*,
    qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"DiscreteSettingChangeCallback", L"Executing event");
    // With nothing selected before, the old choice stays id 0 with empty text.
    int oldId = 0;
    std::wstring oldText;
    for (const qelan::Item& item : event->oldValue)
        if (item.selected) {
            oldId = item.id;
            oldText = item.text;
        }
    if (!event->newValue.empty()) {
        const qelan::Item& chosen = event->newValue.front();
        // Picking the entry that was already selected writes nothing. Going from id 0 to a program
        // with id 3 sends folding 1 with companion id 3 and old id 0.
        if (chosen.id != oldId || chosen.text != oldText) {
            m_presenter->HandleSettingChange(ui_const::kFolding, chosen.id != 0 ? 1 : 0, &m_event, chosen.id,
                chosen.text.c_str(), oldId, oldText.c_str());
            m_presenter->RefreshLayoutPreset();
        }
    }
    // The list closes after any choice, also an unchanged one.
    if (m_dialog)
        m_dialog->CloseDialoguette();
    return 0;
}
