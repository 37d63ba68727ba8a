/*
 * Runs the job templates of the main dialog: the title button, the drop-down list that applies or
 * deletes a template, saving under a typed name, and the management window. Widgets call small
 * callback objects, which call TemplatePresenter; it goes through TemplateModel and TemplateEntry
 * to the template store, then brings the title, tiles or table up to date. The store is the single
 * source of truth: names and kinds are read from it again for each operation. Initialize must run
 * before the button can work. The presenter owns the callbacks it lends to the dialog, so it must
 * outlive their use.
 */
#include "presetui/TemplatePresenter.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "device/TemplateConfig.h"
#include "toolkit/factory/WindowFactory.h"
#include "uimodel/Model.h"
#include "plat/mfc/AfxDialog.h"
#include "plat/Text.h"
#include "presetui/PresetHost.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "view/DialogActions.h"
#include "view/MorvuiDialog.h"
#include "windows/SettingWindowHelper.h"

namespace {

const wchar_t* const kSource = L"TemplatePresenter";
// Flags of the Win32 file dialog: OFN_OVERWRITEPROMPT asks before an existing file is replaced,
// OFN_FILEMUSTEXIST accepts only a file that is there.
constexpr plat::DWORD kOverwritePrompt = 0x2;
constexpr plat::DWORD kFileMustExist = 0x1000;

// Any missing link gives a null store, which TemplateModel and TemplateEntry accept: they then
// list nothing and change nothing. The store lives in the user configuration and is not owned
// here.
vexa::ITemplateConfig* StoreOf(Model* model)
{
    vexa::IPrinterConfig* printer = model ? model->GetPrinterConfig() : nullptr;
    vexa::IUserConfig* user = printer ? printer->GetUserConfig() : nullptr;
    return user ? &user->GetTemplateConfig() : nullptr;
}

// A change the store refuses (shared templates without the right to write the printer's shared
// data) changes nothing and is logged.
void LogRefusal()
{
    UiLog::Write(UiLog::kAbsorbed, kSource,
        L"The shared templates were not changed: no right to write the printer's shared data");
}

// Absorbs the refusal and nothing else; any other exception of the change reaches the caller. The
// caller is not told of a refusal, so it has to read the store again to show the real state.
template <class Change>
void ChangeStore(Change change)
{
    try {
        change();
    } catch (const vexa::SharedTemplatesRefused&) {
        LogRefusal();
    }
}

qelan::Item PlainItem(int id, std::uint16_t image, const std::wstring& text)
{
    qelan::Item item(id, image, text);
    return item;
}

} // namespace

// ---- TemplateEntry ----

TemplateEntry::TemplateEntry(vexa::ITemplateConfig* store, std::wstring name, bool isShared, bool isFactoryDefault)
    : m_store(store), m_name(std::move(name)), m_isFactoryDefault(isFactoryDefault), m_isShared(isShared)
{
}

void TemplateEntry::Apply()
{
    if (m_store)
        m_store->Apply(m_name.c_str());
}

void TemplateEntry::Delete()
{
    if (m_store)
        ChangeStore([&] { m_store->Remove(m_name.c_str()); });
}

// Returns normally when the store refuses or fails, so the caller cannot tell from here whether
// the template was written. SaveTemplate therefore takes the title from the store afterwards.
void TemplateEntry::Save()
{
    if (!m_store)
        return;
    try {
        m_store->Save(m_name.c_str(), m_isShared);
    } catch (const vexa::SharedTemplatesRefused&) {
        LogRefusal();
    } catch (const vexa::ConfigExceptions&) {
    }
}

// ---- TemplateModel ----

TemplateModel::TemplateModel(vexa::ITemplateConfig* store, Model* model) : m_store(store), m_model(model) {}

TemplateModel::~TemplateModel() = default;

// The pointer belongs to m_current and dies with the next call. It is null without a store and
// when the settings match no template; the factory defaults give an entry with an empty name.
TemplateEntry* TemplateModel::GetCurrentTemplate()
{
    m_current.reset();
    if (!m_store)
        return nullptr;
    if (m_store->IsDefault()) {
        m_current = std::make_unique<TemplateEntry>(m_store, L"", false, true);
    } else {
        const wchar_t* name = m_store->GetMatchingTemplate();
        if (name && *name)
            m_current = std::make_unique<TemplateEntry>(m_store, name, m_store->IsShared(name), false);
    }
    return m_current.get();
}

// Shared templates come first, then the user's own. The reference is to a member refilled by each
// call, so entries must not be kept across calls.
const std::vector<TemplateEntry>& TemplateModel::GetTemplates()
{
    m_templates.clear();
    if (!m_store)
        return m_templates;
    for (const std::wstring& name : m_store->GetSharedTemplates())
        m_templates.emplace_back(m_store, name, true, false);
    for (const std::wstring& name : m_store->GetLocalTemplates())
        m_templates.emplace_back(m_store, name, false, false);
    return m_templates;
}

const std::vector<TemplateEntry>& TemplateModel::GetTemplatesByName()
{
    m_templatesByName.clear();
    if (!m_store)
        return m_templatesByName;
    Names names = m_store->GetSharedTemplates();
    names.insert(m_store->GetLocalTemplates().begin(), m_store->GetLocalTemplates().end());
    // In the order of their UTF-16 code units: a character beyond U+FFFF (a surrogate pair) sorts
    // before U+E000 to U+FFFF, where the wide characters here would put it after them.
    std::vector<std::pair<std::u16string, std::wstring>> ordered;
    for (const std::wstring& name : names)
        ordered.emplace_back(plat::ToUtf16(name), name);
    std::sort(ordered.begin(), ordered.end());
    // Joining the two sets of names loses where each came from, so the store is asked again for
    // the kind.
    for (const auto& [units, name] : ordered)
        m_templatesByName.emplace_back(m_store, name, m_store->IsShared(name.c_str()), false);
    return m_templatesByName;
}

// The name need not exist yet: the entry is just a handle, and SaveTemplate uses one to create a
// new template. The kind is read now and not updated later.
TemplateEntry TemplateModel::GetTemplate(const std::wstring& name) const
{
    return TemplateEntry(m_store, name, m_store && m_store->IsShared(name.c_str()), false);
}

// Goes to the model and not to the store, so the factory defaults can be applied even when there
// is no store.
void TemplateModel::ApplyFactoryDefaults()
{
    if (m_model)
        m_model->ApplyDefaultTemplate();
}

void TemplateModel::ExportAll(const std::wstring& path)
{
    if (m_store)
        m_store->Export(path.c_str());
}

void TemplateModel::Import(const std::wstring& path, bool replaceShared)
{
    if (m_store)
        ChangeStore([&] { m_store->Import(path.c_str(), replaceShared); });
}

void TemplateModel::ShareTemplates(const Names& names)
{
    if (m_store)
        ChangeStore([&] { m_store->Share(names); });
}

void TemplateModel::UnshareTemplates(const Names& names)
{
    if (m_store)
        ChangeStore([&] { m_store->Unshare(names); });
}

void TemplateModel::DeleteSharedTemplates(const Names& names)
{
    if (m_store)
        ChangeStore([&] { m_store->RemoveShared(names); });
}

// The refusal that ChangeStore absorbs concerns shared templates, so this call on the user's own
// ones goes without it.
void TemplateModel::DeleteUserTemplates(const Names& names)
{
    if (m_store)
        m_store->RemoveLocal(names);
}

// ---- callbacks ----

int TemplateButtonCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"Template Button Callback", L"Executing event");
    m_presenter->ShowTemplateList(event ? *event : qelan::ActionEvent {});
    return 0;
}

// Takes over the choices whose items the list window shows, so they live as long as this callback
// or until a selection releases them.
TemplateSelectionCallback::TemplateSelectionCallback(
    TemplatePresenter* presenter, std::vector<std::unique_ptr<DiscreteChoice>> entries)
    : m_presenter(presenter), m_entries(std::move(entries))
{
}

int TemplateSelectionCallback::Execute(
    qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"Template Selection Callback", L"Executing event");
    if (event && event->newValue.size() == 1) {
        // A copy, so that the text and id passed on depend neither on the event nor on the entries
        // released below.
        const qelan::Item item = event->newValue.front();
        // The entries go before the template is applied: applying may replace this callback (a list
        // opened again), and releasing them afterwards would touch a freed callback.
        if (m_ownsEntries) {
            m_entries.clear();
            m_ownsEntries = false;
        }
        // ListItems gives id 0 to the factory defaults and counts templates from 1. Testing the id
        // and not the text keeps a template that happens to bear the same text apart from them.
        m_presenter->SelectTemplate(item.text, item.id == 0);
        return 0;
    }
    // A null event, an empty selection or one of several items applies nothing but still releases
    // the entries.
    if (m_ownsEntries) {
        m_entries.clear();
        m_ownsEntries = false;
    }
    return 0;
}

int TemplateDeleteEntryCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::Item>* event)
{
    UiLog::Write(UiLog::kTrace, L"Template Delete Entry Callback", L"Executing event");
    if (event)
        m_presenter->DeleteTemplate(event->newValue.text);
    return 0;
}

int TemplateSaveCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<std::wstring>* event)
{
    if (!event || (event->reason != 2 && event->reason != 3))
        return 1; // typing, Escape: nothing saved, the name input stays
    m_presenter->SaveTemplate(event->newValue);
    return 0;
}

int TemplateTableCallback::Execute(qelan::IStatefulWidget<qelan::RowList>*, qelan::ChangeEvent<qelan::RowList>* event)
{
    // A null event counts as an empty selection, which disables the buttons that need one.
    m_presenter->OnTableSelectionChanged(event ? event->newValue : qelan::RowList {});
    return 0;
}

TemplateDeleteCallback::TemplateDeleteCallback(TemplatePresenter* presenter)
    : TemplateToolbarCallback(presenter, &TemplatePresenter::DeleteSelected)
{
}

TemplateShareCallback::TemplateShareCallback(TemplatePresenter* presenter)
    : TemplateToolbarCallback(presenter, &TemplatePresenter::ShareSelected)
{
}

TemplateUnShareCallback::TemplateUnShareCallback(TemplatePresenter* presenter)
    : TemplateToolbarCallback(presenter, &TemplatePresenter::UnshareSelected)
{
}

TemplateImportCallback::TemplateImportCallback(TemplatePresenter* presenter)
    : TemplateToolbarCallback(presenter, &TemplatePresenter::Import)
{
}

TemplateExportCallback::TemplateExportCallback(TemplatePresenter* presenter)
    : TemplateToolbarCallback(presenter, &TemplatePresenter::ExportAll)
{
}

// The toolbar callbacks differ only in the presenter method they hand to this base, so a new
// button needs a constructor like those above and no Execute of its own.
int TemplateToolbarCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    (m_presenter->*m_operation)();
    return 0;
}

// ---- TemplatePresenter ----

TemplatePresenter::ConfirmationFactory TemplatePresenter::confirmationFactory = &qelan::CreateErrorDialog;

// The store is looked up once, here, and kept for the presenter's lifetime; the dialog, model and
// host are raw pointers that must outlive it.
TemplatePresenter::TemplatePresenter(PresetHost* presenter, MorvuiDialog* dialog, Model* model, int language)
    : m_presenter(presenter), m_templates(StoreOf(model), model), m_dialog(dialog), m_language(language), m_model(model)
{
}

TemplatePresenter::~TemplatePresenter() = default;

std::wstring TemplatePresenter::Text(const wchar_t* key) const
{
    return ResourceManager::GetInstance(m_language)->Text(key);
}

std::uint16_t TemplatePresenter::Icon(const wchar_t* key) const
{
    return ResourceManager::GetInstance(m_language)->GetIconId(key);
}

// Administrator means the right to write the printer's shared data; without a model the answer is
// no.
bool TemplatePresenter::IsAdministrator() const { return m_model && m_model->CanWriteSharedData(); }

// Can be called again: callbacks and button are made only when missing, and the title is refreshed
// each time. The callbacks come first because the button is given raw pointers to them.
void TemplatePresenter::Initialize()
{
    if (!m_buttonCallback)
        m_buttonCallback = std::make_unique<TemplateButtonCallback>(this);
    if (!m_saveCallback)
        m_saveCallback = std::make_unique<TemplateSaveCallback>(this);
    // A name typed into the button's rename box saves the settings under it.
    if (m_dialog && !m_dialog->GetTemplateButton())
        m_dialog->CreateTemplateButton(m_buttonCallback.get(), m_saveCallback.get());
    UpdateTitle(L"");
}

// A given name is shown as it is, without asking the store. With an empty name the store decides,
// and isCustom becomes true only when the settings match no template.
std::wstring TemplatePresenter::Caption(const std::wstring& name, bool& isCustom)
{
    std::wstring caption = Text(L"text.general.template") + L": ";
    isCustom = false;
    if (!name.empty()) {
        caption += name;
        return caption;
    }
    const TemplateEntry* entry = m_templates.GetCurrentTemplate();
    if (!entry) {
        caption += Text(L"text.general.custom");
        isCustom = true;
    } else if (entry->IsFactoryDefault()) {
        caption += Text(L"text.template.factoryDefault");
    } else {
        caption += entry->GetName();
    }
    return caption;
}

void TemplatePresenter::UpdateTitle(const std::wstring& name)
{
    // While a template is being applied, SelectTemplate holds this flag, so updates set off by the
    // changing settings do not show a half-applied state; it updates the title itself afterwards.
    if (m_applying)
        return;
    bool isCustom = false;
    const std::wstring caption = Caption(name, isCustom);
    if (m_dialog)
        m_dialog->SetTemplateTitle(caption, isCustom);
    // Renaming starts from the current template's name; from nothing for the factory defaults
    // or settings of no template.
    const TemplateEntry* current = m_templates.GetCurrentTemplate();
    // The current template was fetched again above because Caption may have asked for it too, and
    // each request replaces the entry the earlier pointer referred to.
    if (qelan::ITemplateButton* button = m_dialog ? m_dialog->GetTemplateButton() : nullptr)
        button->SetRenameText(current && !current->IsFactoryDefault() ? current->GetName() : L"");
}

qelan::ItemList TemplatePresenter::ListItems()
{
    qelan::ItemList items;
    items.push_back(PlainItem(0, Icon(L"icon.template.default"), Text(L"text.template.factoryDefault")));
    // Stays valid through the loop below, as GetTemplatesByName fills its own vector and leaves
    // the current entry alone.
    const TemplateEntry* current = m_templates.GetCurrentTemplate();
    const std::wstring currentName = current && !current->IsFactoryDefault() ? current->GetName() : L"";
    const bool administrator = IsAdministrator();
    // Templates "A" and "B" get ids 1 and 2; id 0 is taken by the factory defaults.
    int id = 1;
    for (const TemplateEntry& entry : m_templates.GetTemplatesByName()) {
        qelan::Item item = PlainItem(id++, Icon(L"icon.general.custom"), entry.GetName());
        item.selected = current && !current->IsFactoryDefault() && entry.GetName() == currentName;
        item.action = administrator || !entry.IsShared(); // offers the delete mark
        items.push_back(std::move(item));
    }
    return items;
}

void TemplatePresenter::ShowTemplateList(const qelan::ActionEvent& event)
{
    std::vector<std::unique_ptr<DiscreteChoice>> entries;
    for (qelan::Item& item : ListItems()) {
        // Read before the item is moved into its choice.
        const int id = item.id;
        entries.push_back(std::make_unique<DiscreteChoice>(std::move(item), id, -1));
    }
    // These raw pointers stay good when the entries move into the callback: the unique pointers
    // change hands, the choices do not change address.
    std::vector<qelan::Item*> shown;
    for (const auto& entry : entries)
        shown.push_back(entry->item.get());
    // Replaces the callback of a list opened earlier, along with any entries it still holds. Both
    // callbacks are stored before the window opens, since it is lent raw pointers to them.
    m_selectionCallback = std::make_unique<TemplateSelectionCallback>(this, std::move(entries));
    m_deleteEntryCallback = std::make_unique<TemplateDeleteEntryCallback>(this);
    if (m_dialog)
        m_dialog->OpenDiscreteSettingWindow(3, L"Template", shown, event, m_selectionCallback.get(),
            m_deleteEntryCallback.get(), 0, qelan::Item {}, nullptr);
}

void TemplatePresenter::SelectTemplate(const std::wstring& name, bool isFactoryDefault)
{
    // The order matters: the flag goes up before anything can ask for a title, the snapshot
    // records the values from before the change, and the tiles are refreshed once the new settings
    // are in place.
    m_applying = true;
    if (m_dialog)
        m_dialog->ClosePopup();
    if (m_presenter)
        m_presenter->TakeValueSnapshot();
    if (isFactoryDefault)
        m_templates.ApplyFactoryDefaults();
    else
        m_templates.GetTemplate(name).Apply();
    if (m_presenter) {
        // The changed tiles, and the preset cards that depend on the settings.
        m_presenter->RefreshAllTiles();
        m_presenter->RefreshPresetTiles();
    }
    // Lowered before UpdateTitle, which would otherwise return at once. The title shows the text
    // of the chosen line, even if the store matches another template with the same settings.
    m_applying = false;
    UpdateTitle(name);
    if (m_presenter)
        m_presenter->UpdateMediaSizeTile();
}

void TemplatePresenter::SaveTemplate(const std::wstring& name)
{
    TemplateEntry entry = m_templates.GetTemplate(name);
    // A new name becomes a user template, an existing one keeps its kind; a shared one is
    // overwritten only by an administrator.
    if (IsAdministrator() || !entry.IsShared())
        entry.Save();
    // The caption names the template the store matches, which may be an earlier one of the same
    // settings.
    UpdateTitle(L"");
}

void TemplatePresenter::DeleteTemplate(const std::wstring& name)
{
    TemplateEntry entry = m_templates.GetTemplate(name);
    // The list offers no delete mark on a shared template to a user without the right.
    if (entry.IsShared() && !IsAdministrator())
        return;
    entry.Delete();
    // The settings stay as they are, but they may now match another template or none, so the store
    // is asked for the title.
    UpdateTitle(L"");
}

// ---- the management window ----

qelan::RowList TemplatePresenter::TableRows()
{
    const bool administrator = IsAdministrator();
    qelan::RowList rows;
    for (const TemplateEntry& entry : m_templates.GetTemplates()) {
        qelan::MultipleItem row;
        // The second text stays empty; the kind is carried by the image. An administrator's row
        // gets 5804 when shared and 0 when not, another user's row 5810 or 5816.
        row.texts = { entry.GetName(), L"" };
        row.image = administrator ? (entry.IsShared() ? 5804 : 0) : (entry.IsShared() ? 5810 : 5816);
        rows.push_back(std::move(row));
    }
    return rows;
}

void TemplatePresenter::ShowManageWindow(const qelan::ActionEvent& placement)
{
    // A selection left from before would make UpdateButtons enable buttons for rows that are not
    // selected in the new window.
    m_selectedNames.clear();
    m_manageWindow = std::make_unique<SettingWindowHelper>(m_language, ui_const::kHelpJobTemplates,
        Text(L"text.general.template"), placement, 5858, true, true, L"", nullptr);
    // The callbacks are locals lent to the window. That works because ShowModal returns only when
    // the window is done and the window is released before this method ends.
    TemplateDeleteCallback deleteCallback(this);
    TemplateShareCallback shareCallback(this);
    TemplateUnShareCallback unshareCallback(this);
    TemplateImportCallback importCallback(this);
    TemplateExportCallback exportCallback(this);
    TemplateTableCallback tableCallback(this);

    const bool administrator = IsAdministrator();
    // Keyed by control id, so the buttons are handed on in the order of their ids, not of the add
    // calls.
    std::map<int, SettingWindowHelper::ToolbarButton> buttons;
    const auto add = [&](int id, std::uint16_t image, const wchar_t* key, qelan::ItemsActionCallback* callback) {
        const std::wstring text = Text(key);
        buttons[id] = { PlainItem(id, image, text), callback, text };
    };
    add(kDelete, 160, L"text.general.delete", &deleteCallback);
    if (administrator) {
        add(kShare, 5792, L"text.general.share", &shareCallback);
        add(kUnshare, 5798, L"text.general.unshare", &unshareCallback);
    }
    add(kImport, 5828, L"text.general.import", &importCallback);
    add(kExport, 5834, L"text.general.exportAll", &exportCallback);
    m_manageWindow->AddToolbar(kToolbar, std::move(buttons));

    qelan::MultipleItem header;
    header.texts = { Text(L"text.general.name"), administrator ? Text(L"text.general.shared") : L"" };
    m_manageWindow->AddMultiColumnList(kTable, header, 2, TableRows(), &tableCallback, { 80, 20 });
    // Nothing is selected yet, so this starts the window with delete, share and unshare disabled.
    UpdateButtons();
    m_manageWindow->ShowModal();
    // The null pointer tells RefreshTable and UpdateButtons that no window is open.
    m_manageWindow.reset();
    m_selectedNames.clear();
    // Templates may have been deleted or imported in the window, so the title is worked out again
    // from the store.
    UpdateTitle(L"");
}

void TemplatePresenter::RefreshTable()
{
    if (m_manageWindow)
        m_manageWindow->SetListRows(kTable, TableRows());
}

void TemplatePresenter::OnTableSelectionChanged(const qelan::RowList& rows)
{
    // The event carries the whole selection, so the old names are replaced, not added to. Names
    // are kept and not row numbers, because the operations look templates up by name.
    m_selectedNames.clear();
    for (const qelan::MultipleItem& row : rows)
        m_selectedNames.push_back(row.texts.empty() ? row.extra : row.texts.front());
    UpdateButtons();
}

void TemplatePresenter::UpdateButtons()
{
    if (!m_manageWindow)
        return;
    if (m_selectedNames.empty()) {
        for (int id : { kShare, kUnshare, kDelete })
            m_manageWindow->DisableControl(id);
        return;
    }
    bool anyShared = false;
    bool anyUser = false;
    // The conditional picks which of the two flags to set, so a mixed selection sets both.
    for (const std::wstring& name : m_selectedNames)
        (m_templates.GetTemplate(name).IsShared() ? anyShared : anyUser) = true;
    // With one shared and one user template selected, an administrator gets all three buttons.
    // Another user gets delete, because DeleteSelected passes over the shared one; with shared
    // templates alone the button stays disabled.
    if (IsAdministrator()) {
        m_manageWindow->SetControlEnabled(kShare, anyUser);
        m_manageWindow->SetControlEnabled(kUnshare, anyShared);
        m_manageWindow->EnableControl(kDelete);
    } else {
        m_manageWindow->SetControlEnabled(kDelete, anyUser);
    }
}

void TemplatePresenter::DeleteSelected()
{
    if (m_selectedNames.empty())
        return;
    const bool administrator = IsAdministrator();
    TemplateModel::Names shared;
    TemplateModel::Names user;
    // Sorts the selection by kind, as the store removes the two kinds by separate calls. Shared
    // names are dropped for a user without the right.
    for (const std::wstring& name : m_selectedNames) {
        if (!m_templates.GetTemplate(name).IsShared())
            user.insert(name);
        else if (administrator)
            shared.insert(name);
    }
    // Counts what will really be deleted: two shared and one user template selected by an ordinary
    // user give 1, so no question is asked.
    const std::size_t count = shared.size() + user.size();
    if (count > 1 && !ConfirmDeletion(count))
        return;
    if (!shared.empty())
        m_templates.DeleteSharedTemplates(shared);
    if (!user.empty())
        m_templates.DeleteUserTemplates(user);
    UpdateButtons();
    RefreshTable();
}

bool TemplatePresenter::ConfirmDeletion(std::size_t count)
{
    ResourceManager* resources = ResourceManager::GetInstance(m_language);
    const std::wstring message
        = resources->FormatText(resources->Text(L"text.template.warning.deleteAll"), { std::to_wstring(count) });
    DriverOKAction yes;
    DriverCancelAction no;
    const plat::RECT placement {};
    // The question belongs to the management window when that is a dialog; otherwise it has no
    // owner.
    qelan::IDialog* owner = nullptr;
    if (m_manageWindow && m_manageWindow->GetWindow())
        owner = dynamic_cast<qelan::IDialog*>(m_manageWindow->GetWindow());
    // The factory is a replaceable static pointer. Whatever it returns is released through
    // DestroyErrorDialog, so a replacement must return a dialog that this function can release.
    // The two actions are locals and outlive the dialog.
    qelan::IErrorDialog* dialog = confirmationFactory(Text(L"text.general.title.warning"), message, placement,
        Text(L"text.general.yes"), &yes, Text(L"text.general.no"), &no, owner);
    if (!dialog) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"No confirmation dialog could be made: the templates are deleted");
        return true;
    }
    // Result 0 is taken as yes; any other value keeps the templates. It is read before the dialog
    // is destroyed.
    const int result = dialog->ShowModal();
    qelan::DestroyErrorDialog(dialog);
    return result == 0;
}

// Templates already shared are left out, and if none remain the store is not touched.
void TemplatePresenter::ShareSelected()
{
    TemplateModel::Names names;
    for (const std::wstring& name : m_selectedNames)
        if (!m_templates.GetTemplate(name).IsShared())
            names.insert(name);
    if (names.empty())
        return;
    m_templates.ShareTemplates(names);
    // The kinds are read again from the store: once the selected templates are shared, share is
    // disabled and unshare enabled. After a refusal both stay as they were.
    UpdateButtons();
    RefreshTable();
}

// The mirror of ShareSelected: from a mixed selection only the shared templates are passed on.
void TemplatePresenter::UnshareSelected()
{
    TemplateModel::Names names;
    for (const std::wstring& name : m_selectedNames)
        if (m_templates.GetTemplate(name).IsShared())
            names.insert(name);
    if (names.empty())
        return;
    m_templates.UnshareTemplates(names);
    UpdateButtons();
    RefreshTable();
}

std::wstring TemplatePresenter::ChooseFile(bool open) const
{
    // MFC expects pairs of text and pattern divided by bars, with two bars at the end.
    const std::wstring filter = Text(L"text.template.filetype") + L" (*.tmpl)|*.tmpl||";
    plat::mfc::CFileDialog dialog(open, L"tmpl", L"*.tmpl", open ? kFileMustExist : kOverwritePrompt, filter.c_str());
    // Cancelling gives an empty path, which both callers take as nothing to do.
    if (dialog.DoModal() != plat::IDOK)
        return {};
    return dialog.GetPathName();
}

void TemplatePresenter::Import()
{
    const std::wstring path = ChooseFile(true);
    if (path.empty())
        return;
    // Shared templates may be replaced only when an administrator imports. The title is not
    // touched here, as ShowManageWindow updates it on closing.
    m_templates.Import(path, IsAdministrator());
    RefreshTable();
}

// Writes a file and leaves the store as it is, so the table needs no refresh.
void TemplatePresenter::ExportAll()
{
    const std::wstring path = ChooseFile(false);
    if (!path.empty())
        m_templates.ExportAll(path);
}
