#include "custompage/CustomPageSizePresenter.h"

#include <algorithm>
#include <climits>
#include <set>

#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "driver/DriverModel.h"
#include "driver/DriverPresenter.h"
#include "toolkit/factory/WindowFactory.h"
#include "families/IOriginalSettings.h"
#include "device/CustomPageSizeConfig.h"
#include "uimodel/Model.h"
#include "uimodel/SettingStrategy.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "view/DialogActions.h"

#include "plat/WinUser.h"
#include "plat/mfc/AfxDialog.h"

namespace {

const wchar_t* const kSource = L"CustomPageSizePresenter";
constexpr int kCustomFormat = 2;
constexpr plat::DWORD kOverwritePrompt = 0x2;   // the user confirms replacing a file
constexpr plat::DWORD kFileMustExist = 0x1000; // only an existing file can be chosen

int CutToInt(double value)
{
    if (!(value > INT_MIN) || !(value < INT_MAX))
        return value > 0 ? INT_MAX : INT_MIN;
    return static_cast<int>(value); // toward zero
}

std::wstring NameOf(const qelan::MultipleItem& row) { return row.texts.empty() ? row.extra : row.texts.front(); }

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

CustomPageSizePresenter::CustomPageSizePresenter(Model* model, DriverPresenter* opener,
                                                 const qelan::ActionEvent& anchor, bool)
    : m_model(model)
    , m_opener(opener)
    , m_anchor(anchor)
{
    if (vexa::ICustomPageSizeConfig* store = Store()) {
        m_minWidth = CutToInt(store->GetMinWidth());
        m_maxWidth = CutToInt(store->GetMaxWidth());
        m_minLength = CutToInt(store->GetMinLength());
        m_maxLength = CutToInt(store->GetMaxLength());
    }
    m_resources = ResourceManager::GetInstance(m_model->GetLanguage());
    m_mayWriteShared = m_model->CanWriteSharedData();
    m_shareAction = std::make_unique<ShareCustomPageSizeCallback>(this);
    m_unshareAction = std::make_unique<UnShareCustomPageSizeCallback>(this);
    m_importAction = std::make_unique<ImportCustomPageSizeCallback>(this);
    m_exportAction = std::make_unique<ExportCustomPageSizeCallback>(this);
    if (m_model->IsMetric()) {
        m_widthCallback = std::make_unique<MorvuiIntegerEditBoxCallback>(
            m_model->ToDisplayLengthInt(m_minWidth), m_model->ToDisplayLengthInt(m_maxWidth), 0, this);
        m_lengthCallback = std::make_unique<MorvuiIntegerEditBoxCallback>(
            m_model->ToDisplayLengthInt(m_minLength), m_model->ToDisplayLengthInt(m_maxLength), 0, this);
    } else {
        m_widthCallback = std::make_unique<MorvuiFloatEditBoxCallback>(
            m_model->ToDisplayLength(m_minWidth), m_model->ToDisplayLength(m_maxWidth), 0.0f, 2, this);
        m_lengthCallback = std::make_unique<MorvuiFloatEditBoxCallback>(
            m_model->ToDisplayLength(m_minLength), m_model->ToDisplayLength(m_maxLength), 0.0f, 2, this);
    }
    m_widthRange = L"[ " + m_model->FormatLength(m_minWidth, 2) + L" - " + m_model->FormatLength(m_maxWidth, 2) + L" ]";
    m_lengthRange = L"[ " + m_model->FormatLength(m_minLength, 2) + L" - " + Text(L"text.general.rollLength") + L" ]";
    if (!m_widthCallback || !m_lengthCallback)
        return;
    CustomPageSizeViewSetup setup;
    setup.metric = m_model->IsMetric();
    setup.mayWriteShared = m_mayWriteShared;
    setup.language = m_model->GetLanguage();
    setup.title = Text(L"text.general.customPageSize");
    setup.unitText = UnitText();
    setup.widthRange = m_widthRange;
    setup.lengthRange = m_lengthRange;
    setup.rows = BuildRows();
    setup.widthCallback = m_widthCallback.get();
    setup.lengthCallback = m_lengthCallback.get();
    setup.nameCallback = &m_nameCallback;
    setup.saveAction = &m_saveAction;
    setup.listCallback = &m_listCallback;
    setup.deleteAction = &m_deleteAction;
    setup.importAction = m_importAction.get();
    setup.exportAction = m_exportAction.get();
    setup.shareAction = m_shareAction.get();
    setup.unshareAction = m_unshareAction.get();
    m_view = std::make_unique<CustomPageSizeView>(m_resources, setup, m_anchor.dialog);
    Refresh(false);
}

CustomPageSizePresenter::~CustomPageSizePresenter()
{
    // The window goes first: its controls point at the callbacks below.
    m_view.reset();
}

vexa::ICustomPageSizeConfig* CustomPageSizePresenter::Store() const
{
    vexa::IPrinterConfig* printer = m_model ? m_model->GetSettings() : nullptr;
    vexa::IUserConfig* user = printer ? printer->GetUserConfig() : nullptr;
    return user ? &user->GetCustomPageSizeConfig() : nullptr;
}

std::wstring CustomPageSizePresenter::Text(const wchar_t* key) const
{
    return m_resources ? m_resources->Text(key) : std::wstring();
}

std::wstring CustomPageSizePresenter::UnitText() const
{
    return Text(m_model->IsMetric() ? L"text.general.mm" : L"text.general.inch");
}

std::wstring CustomPageSizePresenter::WarningTitle() const
{
    vexa::IPrinterConfig* printer = m_model->GetSettings();
    const std::wstring model = printer ? EnumerationText(L"PRINTER_MODEL_ENUM", printer->GetPrinterModel()) : L"";
    return Text((L"text.printerModel." + model).c_str()) + L" - " + Text(L"text.general.title.warning");
}

int CustomPageSizePresenter::ShowModal()
{
    UpdateButtons();
    return m_view ? m_view->ShowModal() : 2;
}

bool CustomPageSizePresenter::ApplyResult(int result)
{
    if (result != 0)
        return true;
    SettingStrategy* size = m_model->GetStrategy(ui_const::kPageSize);
    SettingStrategy* orientation = m_model->GetStrategy(ui_const::kPageOrientation);
    if (size && orientation && size->GetComputedValue() == kCustomFormat && m_opener)
        m_opener->ApplyCustomPageSize(kCustomFormat, orientation->GetComputedValue(), L"");
    return true;
}

qelan::RowList CustomPageSizePresenter::BuildRowsFor(vexa::ICustomPageSizeConfig& store,
                                                     const std::vector<std::wstring>& names)
{
    qelan::RowList rows;
    const std::wstring unit = UnitText();
    for (const std::wstring& name : names) {
        vexa::ICustomPageSize* size = nullptr;
        try {
            size = store.GetCustomPageSize(name.c_str());
        } catch (const std::exception&) {
            continue;
        }
        if (!size)
            continue;
        qelan::MultipleItem row;
        row.texts = { size->GetName(), m_model->FormatLength(CutToInt(size->GetWidth()), 2) + L" " + unit,
                      m_model->FormatLength(CutToInt(size->GetLength()), 2) + L" " + unit, L"" };
        if (m_mayWriteShared)
            row.image = size->IsShared() ? kSharedImage : 0;
        else
            row.image = size->IsShared() ? kSharedLockedImage : kPersonalLockedImage;
        rows.push_back(std::move(row));
    }
    return rows;
}

qelan::RowList CustomPageSizePresenter::BuildRows()
{
    vexa::ICustomPageSizeConfig* store = Store();
    if (!store)
        return {};
    // Copies: building a row must not see a list that changes under it.
    const std::vector<std::wstring> shared = store->GetSharedNames();
    const std::vector<std::wstring> personal = store->GetLocalNames();
    qelan::RowList rows = BuildRowsFor(*store, shared);
    qelan::RowList own = BuildRowsFor(*store, personal);
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

void CustomPageSizePresenter::Refresh(bool keep)
{
    if (!m_view)
        return;
    m_view->SetRows(BuildRows());
    if (keep)
        return;
    m_view->SetFields(L"-1", L"-1", L"");
    m_view->EnableSave(false);
}

void CustomPageSizePresenter::OnSelectionChanged(const qelan::RowList& rows)
{
    m_selection = rows;
    UpdateButtons();
}

void CustomPageSizePresenter::UpdateButtons()
{
    if (!m_view)
        return;
    vexa::ICustomPageSizeConfig* store = Store();
    if (m_selection.empty() || !store) {
        m_view->EnableUnShare(false);
        m_view->EnableShare(false);
        m_view->EnableDelete(false);
        return;
    }
    if (m_selection.size() == 1) {
        try {
            vexa::ICustomPageSize* size = store->GetCustomPageSize(NameOf(m_selection.front()).c_str());
            if (!size)
                return;
            m_view->SetFields(m_model->FormatLength(CutToInt(size->GetWidth()), 2),
                              m_model->FormatLength(CutToInt(size->GetLength()), 2), size->GetName());
            m_view->EnableSave(true);
            const bool shared = size->IsShared();
            m_view->EnableUnShare(shared);
            m_view->EnableShare(!shared);
            m_view->EnableDelete(!shared || m_mayWriteShared);
        } catch (const std::exception&) {
            // A size that vanished from the store leaves fields and buttons as they were.
        }
        return;
    }
    bool somePersonal = false, someShared = false;
    for (const qelan::MultipleItem& row : m_selection) {
        const std::wstring name = NameOf(row);
        somePersonal = somePersonal || Contains(store->GetLocalNames(), name);
        someShared = someShared || Contains(store->GetSharedNames(), name);
    }
    if (somePersonal) {
        m_view->EnableUnShare(someShared);
        m_view->EnableShare(true);
        m_view->EnableDelete(true);
    } else if (someShared) {
        m_view->EnableShare(false);
        m_view->EnableUnShare(m_mayWriteShared);
        m_view->EnableDelete(m_mayWriteShared);
    }
}

void CustomPageSizePresenter::Handle()
{
    if (!m_view)
        return;
    m_enteredWidth = m_model->ParseLength(m_view->GetWidthText());
    m_enteredLength = m_model->ParseLength(m_view->GetLengthText());
    m_enteredName = m_view->GetNameText();
    const bool valid = m_minWidth <= m_enteredWidth && m_enteredWidth <= m_maxWidth && m_minLength <= m_enteredLength
        && m_enteredLength <= m_maxLength && !m_enteredName.empty();
    m_view->EnableSave(valid);
}

bool CustomPageSizePresenter::Save()
{
    if (!m_view) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot save custom page size because the values are unavailable.");
        return false;
    }
    vexa::ICustomPageSizeConfig* store = Store();
    if (!store)
        return false;
    std::wstring widthText = m_view->GetWidthText();
    std::wstring lengthText = m_view->GetLengthText();
    std::wstring name = m_view->GetNameText();
    std::erase(name, L'\\');
    std::erase(name, L'/');
    if (m_model->ParseLength(lengthText) < m_model->ParseLength(widthText))
        std::swap(widthText, lengthText);

    bool stored = false;
    bool asked = true;
    const bool overwrite = store->Exists(name.c_str());
    if (overwrite) {
        try {
            vexa::ICustomPageSize* old = store->GetCustomPageSize(name.c_str());
            asked = ConfirmOverwrite(old->GetName(), CutToInt(old->GetWidth()), CutToInt(old->GetLength()), name);
        } catch (const std::exception&) {
            asked = true;
        }
    }
    if (asked) {
        const double width = m_model->ParseLength(widthText);
        const double length = m_model->ParseLength(lengthText);
        try {
            if (overwrite)
                store->Modify(name.c_str(), &width, &length);
            else
                store->Add(name.c_str(), &width, &length);
            stored = true;
            Refresh(false);
        } catch (const vexa::InvalidSize&) {
            ShowOutOfRange();
        } catch (const vexa::MaximumNumberReached&) {
            ShowLimitReached();
        } catch (const vexa::StandardFormatName&) {
            ShowStandardNameExists();
        } catch (const std::exception&) {
            // A name the store cannot hold, or a store that cannot be written.
            UiLog::Write(UiLog::kAbsorbed, kSource, L"The custom page size was not stored");
        }
        m_lastSavedName = name;
    }
    // Nothing saved yet in this opening: the driver dialog keeps its page size.
    if (m_opener && !m_lastSavedName.empty()) {
        m_opener->ApplyCustomPageSize(kCustomFormat, 0, m_lastSavedName);
        m_opener->UpdateTile(ui_const::kPageSize, true, true);
    }
    return stored;
}

void CustomPageSizePresenter::Delete()
{
    vexa::ICustomPageSizeConfig* store = Store();
    if (m_selection.empty() || !store)
        return;
    std::set<std::wstring> shared, personal;
    const std::vector<std::wstring> sharedNames = store->GetSharedNames();
    for (const qelan::MultipleItem& row : m_selection) {
        const std::wstring name = NameOf(row);
        if (Contains(sharedNames, name)) {
            if (m_mayWriteShared)
                shared.insert(name);
        } else {
            personal.insert(name);
        }
    }
    const int count = static_cast<int>(shared.size() + personal.size());
    if (count > 1 && !ConfirmDeleteSeveral(count))
        return;
    try {
        store->DeleteShared(shared);
    } catch (const std::exception&) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"The shared custom page sizes were not deleted");
    }
    try {
        store->DeleteLocal(personal);
    } catch (const std::exception&) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"The custom page sizes were not deleted");
    }
    m_selection.clear();

    int kind = 0, orientation = 0;
    std::wstring name;
    auto* driver = dynamic_cast<DriverModel*>(m_model);
    vexa::IOriginalSettings* original = driver ? driver->GetOriginalSettings() : nullptr;
    if (original)
        original->ValidatePageSizes();
    if (SettingStrategy* size = m_model->GetStrategy(ui_const::kPageSize))
        kind = size->GetComputedValue();
    if (SettingStrategy* turn = m_model->GetStrategy(ui_const::kPageOrientation))
        orientation = turn->GetComputedValue();
    if (kind == kCustomFormat && original && original->getCustomPageSize() && original->getCustomPageSize()->GetName())
        name = original->getCustomPageSize()->GetName();
    if (m_view) {
        Refresh(false);
        if (m_opener)
            m_opener->ApplyCustomPageSize(kind, orientation, name);
    }
    UpdateButtons();
}

void CustomPageSizePresenter::MoveSelected(bool share)
{
    vexa::ICustomPageSizeConfig* store = Store();
    if (!m_selection.empty() && store) {
        const std::vector<std::wstring> from = share ? store->GetLocalNames() : store->GetSharedNames();
        std::set<std::wstring> names;
        for (const qelan::MultipleItem& row : m_selection)
            if (Contains(from, NameOf(row)))
                names.insert(NameOf(row));
        if (!names.empty()) {
            try {
                if (share)
                    store->Share(names);
                else
                    store->UnShare(names);
            } catch (const std::exception&) {
                UiLog::Write(UiLog::kAbsorbed, kSource,
                    share ? L"The custom page sizes were not shared" : L"The custom page sizes were not unshared");
            }
        }
        Refresh(names.size() == 1);
    }
    UpdateButtons();
}

void CustomPageSizePresenter::Share() { MoveSelected(true); }
void CustomPageSizePresenter::UnShare() { MoveSelected(false); }

std::wstring CustomPageSizePresenter::ChooseFile(bool open)
{
    const std::wstring filter = Text(L"text.customPageSizes.filetype") + L" (*.cpsz)|*.cpsz||";
    plat::mfc::CFileDialog dialog(open, L"cpsz", L"*.cpsz", open ? kFileMustExist : kOverwritePrompt,
                                  filter.c_str(), nullptr);
    if (dialog.DoModal() != plat::IDOK)
        return {};
    return dialog.GetPathName();
}

void CustomPageSizePresenter::Export()
{
    const std::wstring path = ChooseFile(false);
    vexa::ICustomPageSizeConfig* store = Store();
    if (path.empty() || !store)
        return;
    try {
        store->Export(path.c_str());
    } catch (const std::exception&) {
        // The store has logged why the file could not be written.
    }
}

void CustomPageSizePresenter::Import()
{
    const std::wstring path = ChooseFile(true);
    vexa::ICustomPageSizeConfig* store = Store();
    if (!path.empty() && store) {
        try {
            const std::uint32_t inFile = store->GetImportCount(path.c_str());
            const std::uint32_t held = store->GetCount();
            const std::uint32_t maximum = store->GetMaximumCount();
            bool import = true;
            if (static_cast<std::uint64_t>(maximum) < static_cast<std::uint64_t>(inFile) + held) {
                const std::uint32_t free = maximum > held ? maximum - held : 0;
                import = AskYesNo(ResourceManager::FormatText(Text(L"text.customPageSize.warning.importExceedsLimits"),
                                                              { std::to_wstring(maximum), std::to_wstring(free) }));
            }
            if (import)
                store->Import(path.c_str());
        } catch (const std::exception&) {
            UiLog::Write(UiLog::kAbsorbed, kSource, L"The custom page sizes were not imported");
        }
    }
    Refresh(false);
}

bool CustomPageSizePresenter::AskYesNo(const std::wstring& message)
{
    DriverOKAction yes;
    DriverCancelAction no;
    qelan::IDialog* owner = m_view ? m_view->GetDialog() : nullptr;
    qelan::IErrorDialog* dialog = qelan::CreateErrorDialog(WarningTitle(), message, plat::RECT {},
                                                           Text(L"text.general.yes"), &yes, Text(L"text.general.no"),
                                                           &no, owner);
    if (!dialog)
        return true;
    const bool answer = dialog->ShowModal() == 0;
    qelan::DestroyErrorDialog(dialog);
    return answer;
}

void CustomPageSizePresenter::ShowWarning(const std::wstring& message)
{
    DriverOKAction ok;
    qelan::IWarningDialog* dialog
        = qelan::CreateWarningDialog(WarningTitle(), message, plat::RECT {}, Text(L"text.general.ok"), &ok, nullptr);
    if (!dialog)
        return;
    dialog->ShowModal();
    qelan::DestroyWarningDialog(dialog);
}

bool CustomPageSizePresenter::ConfirmOverwrite(const std::wstring& storedName, int width, int length,
                                               const std::wstring& newName)
{
    const std::wstring text
        = Text(L"text.customPageSize.warning.overwrite") + L"<BR/><BR/>" + Text(L"text.customPageSize.warning.overwrite.explanation");
    return AskYesNo(ResourceManager::FormatText(text, { storedName, m_model->FormatLength(width, 2),
                                                        m_model->FormatLength(length, 2), UnitText(), newName }));
}

bool CustomPageSizePresenter::ConfirmDeleteSeveral(int count)
{
    return AskYesNo(ResourceManager::FormatText(Text(L"text.customPageSize.warning.deleteAll"), { std::to_wstring(count) }));
}

void CustomPageSizePresenter::ShowLimitReached()
{
    vexa::ICustomPageSizeConfig* store = Store();
    const std::wstring maximum = std::to_wstring(store ? store->GetMaximumCount() : 0);
    ShowWarning(ResourceManager::FormatText(Text(L"text.customPageSize.warning.hundredItems"), { maximum }) + L"<BR/><BR/>"
                + Text(L"text.customPageSize.warning.cannotAdd"));
}

void CustomPageSizePresenter::ShowOutOfRange()
{
    ShowWarning(Text(L"text.customPageSize.warning.outOfRange") + L"<BR/><BR/>"
        + Text(L"text.customPageSize.warning.cannotAdd"));
}

void CustomPageSizePresenter::ShowStandardNameExists()
{
    ShowWarning(Text(L"text.customPageSize.warning.standardExists") + L"<BR/><BR/>"
                + Text(L"text.customPageSize.warning.cannotAdd"));
}
