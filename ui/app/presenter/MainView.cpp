// The main view of the presenter: the tiles of the UI definition's two tables and the
// information area.
#include "presenter/MorvuiPresenter.h"

#include <functional>
#include <new>

#include "accounting/IAccountingConfig.h"
#include "callbacks/HyperlinkCallback.h"
#include "callbacks/LinkAddress.h"
#include "callbacks/TileCallbacks.h"
#include "core/MorvuiException.h"
#include "callbacks/DestinationCallbacks.h"
#include "core/UiLog.h"
#include "device/DynamicDeviceConfig.h"
#include "device/PrinterStatus.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/PrinterInfoPane.h"
#include "presetui/TemplatePresenter.h"
#include "resources/NumberText.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "view/MorvuiDialog.h"
#include "view/MorvuiTile.h"
#include "view/MorvuiTilePresenter.h"
#include "windows/ComposedWindowTable.h"
#include "settings/ModelGroups.h"

namespace {

const wchar_t kSource[] = L"Morvui Presenter";
const wchar_t kShortSource[] = L"MorvuiPresenter";
const wchar_t kNotApplicableIcon[] = L"icon.qjtSetting.NOT_APPLICABLE";

// The printer models that show the printer's base address and always offer the link.

std::wstring HostName(Model* model)
{
    vexa::IPrinterConfig* config = model->GetSettings();
    vexa::IDynamicDeviceConfig* device = config ? config->GetDynamicDeviceConfig() : nullptr;
    const wchar_t* host = device ? device->getHostName() : nullptr;
    return host ? host : L"";
}

const vexa::IPrinterStatus* PrinterStatus(Model* model)
{
    vexa::IPrinterConfig* config = model->GetSettings();
    return config ? config->GetPrinterStatus() : nullptr;
}

int PrinterModel(Model* model)
{
    vexa::IPrinterConfig* config = model->GetSettings();
    return config ? config->GetPrinterModel() : 0;
}

// The setting names of a tile; a missing collection is logged and thrown.
std::vector<std::wstring> SettingNames(const ui::CQelanTile& tile)
{
    LtXmlLib20::CSmartPtr<LtXmlLib20::CstringCol> names = tile.GetSettingID();
    if (!names) {
        UiLog::Write(0, kShortSource, L"Setting collection object is NULL");
        throw MorvuiException("Setting collection object is NULL");
    }
    std::vector<std::wstring> result;
    for (const std::wstring& name : *names)
        result.push_back(name);
    return result;
}

// The tile content: item id 1 with the text and icon, flags 0, 0, 1, 1.
qelan::Item TileItem(const std::wstring& text, std::uint16_t icon)
{
    return qelan::Item(1, icon, text, false, false, true);
}

// A spinner change of a numeric tile, written through the presenter.
class SpinnerChange final : public qelan::IntChangedCallback {
public:
    SpinnerChange(std::wstring name, MorvuiPresenter* presenter) : m_name(std::move(name)), m_presenter(presenter) {}
    int Execute(qelan::IStatefulWidget<int>*, qelan::ChangeEvent<int>* event) override
    {
        if (event)
            m_presenter->HandleSettingChange(m_name, event->newValue, nullptr);
        return 0;
    }

private:
    std::wstring m_name;
    MorvuiPresenter* m_presenter;
};

} // namespace

void MorvuiPresenter::BuildMainView(Model* model, MorvuiDialog* dialogArea, MorvuiPresenter* presenter)
{
    if (LtXmlLib20::CSmartPtr<ui::CUIDefinition> definition = model->GetUIDefinition()) {
        TileLoadContext southWest { dialogArea, model, presenter, 0 };
        if (auto table = definition->GetSouthWestTable())
            for (const auto column : *table->GetColumn())
                LoadColumn(southWest, *column);
        TileLoadContext southEast { dialogArea, model, presenter, 4 };
        if (auto table = definition->GetSouthEastTable())
            for (const auto column : *table->GetColumn())
                LoadColumn(southEast, *column);
    }
    std::wstring texts[5];
    GetPrinterInfoTexts(model, texts[0], texts[1], texts[2], texts[3], texts[4]);
    std::wstring host = HostName(model);
    const int naming = model->GetPivtrayNaming();
    const wchar_t* linkKey = naming != 0 ? L"text.general.vtq.link" : L"text.general.pivtrayNaming.NOT_APPLICABLE";
    std::wstring status;
    if (model->HasBackchannel())
        status = Text(host.empty() ? L"text.general.vtq.nolink" : linkKey);
    else
        status = Text(L"text.general.backChannelNotSupported");
    if (m_mode == 1 && !host.empty()) {
        vexa::IAccountingConfig* accounting = GetAccountingConfig();
        if (accounting && accounting->GetDownloadStatus() == 1) {
            status = ResourceManager::FormatText(
                Text(L"text.general.error.cannotRetrieveAccountingConfiguration"), { host });
            host.clear();
        }
    }
    if (m_printerInfoCallback)
        m_printerInfoCallback->SetHostName(host);
    const bool linkOffered = !host.empty() && (vexa::IsCommandProtocolModel(PrinterModel(model)) || naming != 0);
    const vexa::IPrinterStatus* printerStatus = PrinterStatus(model);
    const int connection = printerStatus ? printerStatus->getConnectionState() : 0;
    const bool connected = connection == 1 || connection == 2 || (connection == 0 && !host.empty());
    dialogArea->BuildInfoArea(texts[0], texts[1], texts[2], texts[3], texts[4], status,
        linkOffered ? m_hyperlinkCallback.get() : nullptr, m_accountingCallback.get(), m_printerInkInfoCallback.get(),
        IsAccountingDownloadRunning(), connected);
    if (m_mode == 0 && m_templatePresenter)
        m_templatePresenter->Initialize();
    UpdateDestinationTile();
    VerifyDependencies(L"");
    std::function<void(const std::string&)> handler = [this](const std::string& command) { OnCommand(command); };
    dialogArea->SetCommandHandler(handler);
}

void MorvuiPresenter::LoadColumn(TileLoadContext& context, const ui::CQelanTableColumn& column)
{
    if (auto tiles = column.GetTile())
        for (const auto tile : *tiles)
            LoadTile(context, *tile);
    ++context.column;
}

void MorvuiPresenter::LoadTile(TileLoadContext& context, const ui::CQelanTile& tile)
{
    const int visibility = static_cast<int>(tile.GetVisibility());
    const bool shown = (visibility == 0 && m_mode == 0) || (visibility == 1 && m_mode == 1) || visibility == 2;
    if (!shown)
        return;
    switch (static_cast<int>(tile.GetType())) {
    case 0:
        LoadBooleanTile(context, tile);
        break;
    case 1:
        LoadNumericTile(context, tile);
        break;
    case 2:
        LoadDiscreteTile(context, tile, false);
        break;
    case 3:
        LoadStringTile(context, tile);
        break;
    case 4:
        LoadComposedTile(context, tile);
        break;
    default:
        UiLog::Write(1, kShortSource, L"Cannot load tile of unknown type");
        break;
    }
}

void MorvuiPresenter::LoadBooleanTile(TileLoadContext& context, const ui::CQelanTile& tile)
{
    UiLog::Write(3, kSource, L"Adding bool tile");
    LoadDiscreteTile(context, tile, true);
}

void MorvuiPresenter::LoadDiscreteTile(TileLoadContext& context, const ui::CQelanTile& tile, bool boolean)
{
    UiLog::Write(3, kSource, boolean ? L"Adding boolean tile" : L"Adding discrete tile");
    const std::vector<std::wstring> names = SettingNames(tile);
    const std::wstring name = names.empty() ? L"" : names.back();
    const int id = m_model->GetSettingId(name);
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(name));
    if (!strategy || id == 0)
        return;
    if (strategy->GetSupportedValues().empty()) {
        UiLog::Write(3, kSource, L"Discrete tile creation skipped -> not enough supported values");
        return;
    }
    std::unique_ptr<qelan::ItemsActionCallback> callback;
    if (boolean)
        callback.reset(new (std::nothrow) BooleanTileCallback(name, this));
    else
        callback.reset(new (std::nothrow) DiscreteTileCallback(name, this));
    if (!callback) {
        UiLog::Write(0, kSource, L"Discrete tile creation failed");
        throw MorvuiException("Cannot create discrete tile call back");
    }
    const bool applicable = m_model->IsSettingApplicable(strategy);
    std::wstring text;
    std::uint16_t icon = 0;
    if (applicable) {
        text = TileValueText(name);
        icon = MorvuiTilePresenter(*m_model).GetValueIcon(name, ResourceManager::GetInstance(m_model->GetLanguage()));
    } else {
        text = GetNotApplicableText();
        icon = Icon(kNotApplicableIcon);
    }
    MorvuiTile* added = context.dialog->AddDiscreteTile(context.column, id, Text(L"text." + name),
        TileItem(text, icon), callback.get(), applicable);
    if (!added)
        return;
    if (boolean)
        added->SetBooleanCallback(callback.release());
    else
        added->SetDiscreteCallback(callback.release());
    AddTile(name, added);
}

void MorvuiPresenter::LoadNumericTile(TileLoadContext& context, const ui::CQelanTile& tile)
{
    UiLog::Write(3, kSource, L"Adding numeric tile");
    const std::vector<std::wstring> names = SettingNames(tile);
    const std::wstring name = names.empty() ? L"" : names.back();
    const int id = m_model->GetSettingId(name);
    auto* strategy = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(name));
    if (!strategy || id == 0)
        return;
    const std::wstring title = Text(L"text." + name);
    if (m_model->IsSettingApplicable(strategy)) {
        std::unique_ptr<SpinnerChange> callback(new (std::nothrow) SpinnerChange(name, this));
        if (!callback) {
            UiLog::Write(0, kSource, L"Numeric tile creation failed");
            throw MorvuiException("Cannot create numeric tile call back");
        }
        const std::wstring narration = name == ui_const::kCopies ? Text(L"text.narration.nbCopiesButton") : L"";
        MorvuiTile* added = context.dialog->AddNumericTile(context.column, id, title, strategy->GetMinimum(),
            strategy->GetMaximum(), strategy->GetValue(), callback.get(), narration, true);
        if (!added)
            return;
        added->SetNumericCallback(callback.release());
        added->SetEnabled(true);
        AddTile(name, added);
        return;
    }
    auto callback = std::make_unique<DiscreteTileCallback>(name, this);
    MorvuiTile* added = context.dialog->AddDiscreteTile(context.column, id, title,
        TileItem(GetNotApplicableText(), Icon(kNotApplicableIcon)), callback.get(), false);
    if (!added)
        return;
    added->SetDiscreteCallback(callback.release());
    added->SetEnabled(false);
    AddTile(name, added);
}

void MorvuiPresenter::LoadStringTile(TileLoadContext&, const ui::CQelanTile&)
{
    UiLog::Write(3, kSource, L"Adding string tile (not supported yet)");
}

void MorvuiPresenter::LoadComposedTile(TileLoadContext& context, const ui::CQelanTile& tile)
{
    const std::vector<std::wstring> members = SettingNames(tile);
    const std::wstring composed = tile.GetComposedSettingID();
    const int id = m_model->GetSettingId(composed);
    if (id == 0)
        return;
    const bool softProof = m_mode == 1;
    MorvuiTilePresenter tiles(*m_model);
    std::uint16_t icon = tiles.GetTileIcon(composed, softProof);
    std::map<std::wstring, std::wstring> values;
    bool anyApplicable = false;
    for (const std::wstring& member : members)
        if (SettingStrategy* strategy = m_model->GetStrategy(member)) {
            values[member] = std::to_wstring(strategy->GetValue());
            anyApplicable = m_model->IsSettingApplicable(strategy) || anyApplicable;
        }
    std::wstring text;
    if (anyApplicable) {
        text = tiles.GetTileTitle(composed, softProof);
    } else {
        text = GetNotApplicableText();
        icon = Icon(kNotApplicableIcon);
    }
    const std::wstring title = Text(L"text." + composed);
    const qelan::Item content = TileItem(text, icon);
    bool enabled = anyApplicable;
    if (composed == ui_const::kDocBoxDestination && m_model->GetPivtrayNaming() == 2) {
        if (anyApplicable) {
            LoadDestinationTile(context, composed, id, title, content, values,
                Text(L"text.narration.pivtrayNameSetting") + L" " + Text(L"text.narration.pivtrayNameList"));
            return;
        }
        enabled = false;
    } else if (composed == ui_const::kFolding) {
        if (HasFoldingValues())
            LoadFoldingTile(context, composed, id, title, content, values);
        return;
    } else if (composed == ui_const::kStamping && !IsStampingAvailable()) {
        return;
    }
    auto callback = std::make_unique<ComposedTileCallback>(composed, members, this);
    MorvuiTile* added = context.dialog->AddComposedTile(context.column, id, title, content, callback.get(),
        composed == ui_const::kDocBoxDestination, enabled);
    if (!added)
        return;
    added->SetComposedCallback(callback.release());
    AddTile(composed, added);
}

void MorvuiPresenter::LoadDestinationTile(TileLoadContext& context, const std::wstring& composedName, int id,
    const std::wstring& title, const qelan::Item& content, const std::map<std::wstring, std::wstring>&,
    const std::wstring& narration)
{
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    auto first = std::make_unique<DestinationCheckboxCallback>(m_model, this, title, resources, 0);
    auto second = std::make_unique<DestinationCheckboxCallback>(m_model, this, title, resources, 1);
    auto combo = std::make_unique<DestinationComboboxCallback>(m_model, this, m_model->GetDeviceState());
    auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(m_model->GetStrategy(ui_const::kPivtrayName));
    SettingStrategy* destination = m_model->GetStrategy(ui_const::kDocBoxDestination);
    if (!pivtray || !destination)
        return;
    const bool applicable = m_model->IsSettingApplicable(destination);
    MorvuiTile* added = context.dialog->AddDestinationTile(context.column, id, title, content, combo->BuildNameItems(),
        BuildDestinationItems(*m_model), BuildSecondDestinationItems(*m_model), combo.get(), first.get(), second.get(),
        narration, applicable);
    if (!added)
        return;
    added->SetDestinationCheckBoxCallback(first.release());
    added->SetSecondDestinationCheckBoxCallback(second.release());
    added->SetDestinationComboBoxCallback(combo.release());
    added->SetEnabled(applicable);
    AddTile(composedName, added);
}

void MorvuiPresenter::LoadFoldingTile(TileLoadContext& context, const std::wstring& composedName, int id,
    const std::wstring& title, const qelan::Item& content, const std::map<std::wstring, std::wstring>&)
{
    // The folding tile's callback comes from its window's folder (layoutwin/).
    ComposedWindowTable::TileCallbackMaker make = ComposedWindows().FindTileCallback(composedName);
    if (!make) {
        UiLog::Write(1, kShortSource, L"The folding tile is not available");
        return;
    }
    std::unique_ptr<qelan::ItemsActionCallback> callback(make(context.dialog, m_model, this));
    MorvuiTile* added = context.dialog->AddComposedTile(context.column, id, title, content, callback.get(), false,
        m_model->CheckTicketGeneration(true, false));
    if (!added)
        return;
    added->SetComposedCallback(callback.release());
    AddTile(composedName, added);
}

void MorvuiPresenter::GetPrinterInfoTexts(Model* model, std::wstring& text1, std::wstring& text2, std::wstring& text3,
    std::wstring& text4, std::wstring& text5)
{
    ResourceManager* resources = ResourceManager::GetInstance(model->GetLanguage());
    PrinterInfoTexts texts = ComputePrinterInfoTexts(model->GetSettings(), *resources);
    text1 = std::move(texts.status);
    text2 = std::move(texts.toner);
    text3 = std::move(texts.roll);
    text4 = std::move(texts.state);
    text5 = std::move(texts.security);
}

std::wstring MorvuiPresenter::BuildPrinterLink() const
{
    std::wstring host = HostName(m_model);
    std::wstring folder = m_model->GetPivtrayName();
    if (auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(m_model->GetStrategy(ui_const::kPivtrayName)))
        folder = pivtray->GetText();
    const vexa::IPrinterStatus* status = PrinterStatus(m_model);
    const bool secure = status && status->getSslState() == 0;
    // A host that is no host name or IP address gives no link (logged).
    if (host.empty())
        return host;
    if (vexa::IsCommandProtocolModel(PrinterModel(m_model)))
        return BuildCheckedPrinterAddress(host, secure, kShortSource);
    return BuildCheckedPrinterLink(host, folder, secure, kShortSource);
}

void MorvuiPresenter::UpdatePrinterLink()
{
    if (m_hyperlinkCallback)
        m_hyperlinkCallback->SetLink(BuildPrinterLink());
}

void MorvuiPresenter::UpdateDestinationTile()
{
    auto* destination = dynamic_cast<DocBoxDestinationStrategy*>(m_model->GetStrategy(ui_const::kDocBoxDestination));
    MorvuiTile* tile = FindTile(ui_const::kDocBoxDestination);
    if (!destination || !tile || !m_model->IsSettingApplicable(destination))
        return;
    const int state = m_model->GetDeviceState();
    if (state == 0 || state == 3 || state == 1) {
        if (tile->IsEnabled()) {
            tile->SetEnableLock(true);
            tile->SetEnabled(false);
            if (state == 1)
                tile->SetSecondCheckBoxEnabled(true);
        }
        return;
    }
    if (destination->GetSupportedValues().size() == 1) {
        if (tile->IsEnabled())
            tile->SetEnabled(false);
    } else if (!tile->IsEnabled()) {
        tile->SetEnabled(true);
    }
}

bool MorvuiPresenter::HasFoldingValues() const
{
    auto* folding = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kFolding));
    return folding && folding->GetSupportedValues().size() >= 2;
}

bool MorvuiPresenter::IsStampingAvailable() const
{
    auto* stamp = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kStampingStamp));
    auto* behavior = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kStampBehavior));
    return stamp && stamp->GetSupportedValues().size() >= 2 && behavior
        && (GetUserConfigValue() || behavior->GetValue() != 0);
}
