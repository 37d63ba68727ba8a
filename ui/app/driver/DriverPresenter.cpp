#include "driver/DriverPresenter.h"

#include <atomic>
#include <new>

#include "accounting/IAccountingConfig.h"
#include "driver/OptionsSubMenu.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "driver/DriverModel.h"
#include "families/IOriginalSettings.h"
#include "device/CustomPageSizeConfig.h"
#include "uimodel/Model.h"
#include "uimodel/SettingStrategy.h"
#include "uimodel/Strategies.h"
#include "presenter/DependentChangeHandler.h"
#include "presetui/PresetPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/DependencyHandler.h"
#include "settings/IPrinterConfig.h"
#include "settings/CustomPageSize.h"
#include "units/UserDefinedPageSize.h"
#include "view/PaperSizeText.h"
#include "windows/WindowOpeners.h"

namespace {

std::atomic<DriverPresenter::CustomPageSizesOpener> g_customPageSizes { nullptr };

const wchar_t* const kSource = L"DriverPresenter";

const wchar_t* LegendPositionKey(int position, bool enabled)
{
    if (!enabled)
        return L"text.legendPosition.dontCare";
    switch (position) {
    case 2:
        return L"text.legendPosition.topLeft";
    case 3:
        return L"text.legendPosition.topRight";
    case 4:
        return L"text.legendPosition.bottomLeft";
    case 5:
        return L"text.legendPosition.bottomRight";
    default:
        return L"text.legendPosition.dontCare";
    }
}

std::wstring PrinterModelKey(Model* model)
{
    vexa::IPrinterConfig* config = model ? model->GetPrinterConfig() : nullptr;
    return config ? EnumerationText(L"PRINTER_MODEL_ENUM", config->GetPrinterModel()) : L"";
}

} // namespace

DriverPresenter::DriverPresenter(DriverModel* model, std::wstring caption)
    : MorvuiPresenter(model, &m_dialog, 0)
    , m_caption(std::move(caption))
    , m_driverModel(model)
    , m_dialog(m_caption.c_str(), PrinterModelKey(model), model->GetFullyQualifiedUserName(),
          model->IsUserAuthenticationNeeded(), &m_okAction, &m_cancelAction, &m_optionsMenu, &m_helpMenu, &m_userMenu,
          model->GetLanguage())
{
    UiLog::Write(UiLog::kTrace, kSource, L"Creating Driver Presenter");
    CreateSubPresenters();
    BuildMainView(model, &m_dialog, this);
    CreateSpecificContent();
}

DriverPresenter::~DriverPresenter()
{
    StopStatusUpdate();
    DeleteSubPresenters();
    // The preset list works on the dialog, which goes before the base.
    m_windowPresenter.reset();
}

std::wstring DriverPresenter::Text(const std::wstring& key) const
{
    const ResourceManager* texts = ResourceManager::GetInstance(m_driverModel->GetLanguage());
    const wchar_t* text = texts ? texts->GetText(key.c_str()) : nullptr;
    return text ? text : L"";
}

SettingStrategy* DriverPresenter::Strategy(const wchar_t* name, const wchar_t* missing) const
{
    SettingStrategy* strategy = m_driverModel->GetStrategy(name);
    if (!strategy && missing)
        UiLog::Write(UiLog::kAbsorbed, kSource, missing);
    return strategy;
}

PageSizeStrategy* DriverPresenter::GetPageSizeStrategy() const
{
    return dynamic_cast<PageSizeStrategy*>(Strategy(ui_const::kPageSize, L"Cannot retrieve page size"));
}

PageOrientationStrategy* DriverPresenter::GetPageOrientationStrategy() const
{
    return dynamic_cast<PageOrientationStrategy*>(
        Strategy(ui_const::kPageOrientation, L"Cannot retrieve page orientation"));
}

ScalingXStrategy* DriverPresenter::GetScalingXStrategy() const
{
    return dynamic_cast<ScalingXStrategy*>(Strategy(ui_const::kScaleXCustom, L"Cannot retrieve scaling"));
}

ScalingYStrategy* DriverPresenter::GetScalingYStrategy() const
{
    return dynamic_cast<ScalingYStrategy*>(Strategy(ui_const::kScaleYCustom, L"Cannot retrieve scaling"));
}

SoftProofModeStrategy* DriverPresenter::GetSoftProofModeStrategy() const
{
    return dynamic_cast<SoftProofModeStrategy*>(Strategy(ui_const::kSoftProofMode, L"Cannot retrieve scaling"));
}

LegendPositionStrategy* DriverPresenter::GetLegendPositionStrategy() const
{
    auto* legend = dynamic_cast<LegendPositionStrategy*>(m_driverModel->GetStrategy(ui_const::kLegendPosition));
    if (!legend)
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot retrieve legend position");
    return legend;
}

bool DriverPresenter::IsAccountStoreDue() const
{
    vexa::IPrinterConfig* config = m_driverModel->GetPrinterConfig();
    vexa::IAccountingConfig* accounting = config ? config->GetAccountingConfig() : nullptr;
    return ValueOf(ui_const::kTicketGeneration, 0) != 0 && accounting && accounting->IsAccountingRequired();
}

int DriverPresenter::ValueOf(const wchar_t* name, int fallback) const
{
    SettingStrategy* strategy = m_driverModel->GetStrategy(name);
    return strategy ? strategy->GetComputedValue() : fallback;
}

bool DriverPresenter::FolderIsTheOnlyDeposit() const
{
    auto* deposit = dynamic_cast<DiscreteSettingStrategy*>(m_driverModel->GetStrategy(ui_const::kOutputDelivery));
    if (!deposit)
        return false;
    const std::vector<int> values = deposit->GetAllowedValues();
    return values.size() == 1 && values.front() == 3;
}

bool DriverPresenter::IsLegendLinkEnabled() const
{
    return m_driverModel->IsFoldingOn() && !IsFolderAssistantActive() && !IsUsePrinterDefaultsOn();
}

void DriverPresenter::CreateSpecificContent()
{
    if (vexa::IUserConfig* user = m_driverModel->GetPrinterConfig()->GetUserConfig()) {
        if (user->GetExpandCollapse() == 1)
            Expand();
        else
            Collapse();
    }
    // The preset cards; a printer whose only deposit is the folder has no finishing card.
    const wchar_t* const cards[] = { ui_const::kMediaPreset, ui_const::kLayoutPreset, ui_const::kImagePreset,
        ui_const::kFinishingPreset, ui_const::kJobPreset };
    for (short position = 0; position < 5; ++position) {
        if (position == 3 && FolderIsTheOnlyDeposit()) {
            UiLog::Write(UiLog::kTrace, L"DriverPresenter::createSpecificContent",
                L"FOLDER is the only available mediaDeposit !");
            continue;
        }
        CreatePresetCard(cards[position], position, true);
    }
    SettingStrategy* size = GetPageSizeStrategy();
    SettingStrategy* orientation = GetPageOrientationStrategy();
    SettingStrategy* scaleX = GetScalingXStrategy();
    SettingStrategy* scaleY = GetScalingYStrategy();
    SettingStrategy* softProof = GetSoftProofModeStrategy();
    SettingStrategy* legend = GetLegendPositionStrategy();

    if (size && orientation && legend) {
        const bool enabled = IsLegendLinkEnabled();
        // The legend link is offered where the printer folds by the legend position: the
        // accounting connection or a device that reports the legend.
        vexa::IPrinterConfig* config = m_driverModel->GetPrinterConfig();
        if (HasFoldingChoice() && config && (config->GetConnectOption1() || config->IsLegendAvailable()))
            m_dialog.AddLegendLink(FormatLegendLinkText(legend->GetComputedValue(), enabled), &m_legendWindow, enabled);
        m_dialog.AddPageSetupButton(&m_pageSetup, orientation->GetComputedValue() == 0,
            FormatPageSetupText(orientation->GetComputedValue(), size->GetComputedValue()));
    } else {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Data model entries are invalid");
    }
    if (scaleX && scaleY) {
        const std::wstring printArea = FormatPrintAreaText();
        if (auto* mode = dynamic_cast<ScaleModeStrategy*>(m_driverModel->GetStrategy(ui_const::kScaleMode)))
            m_dialog.AddScalingTile(scaleX->GetComputedValue() / 1000.f, scaleY->GetComputedValue() / 1000.f,
                mode->GetComputedValue() == 1, printArea, &m_printAreaWindow);
    }
    if (softProof) {
        const bool enabled = m_driverModel->IsSettingEditable(softProof);
        m_dialog.AddSoftProofButton(&m_softProofMode, FormatSoftProofText(softProof->GetComputedValue(), enabled), enabled);
    }
}

int DriverPresenter::Run()
{
    UiLog::Write(UiLog::kTrace, kSource, L"Running Driver Presenter");
    const int result = m_dialog.Run();
    if (result != 0)
        return result;
    vexa::IPrinterConfig* config = m_driverModel->GetPrinterConfig();
    if (IsAccountStoreDue())
        config->GetAccountingConfig()->StoreValues();
    if (vexa::IUserConfig* user = config->GetUserConfig())
        user->SetExpandCollapse(IsExpanded() ? 1 : 0);
    return 0;
}

void DriverPresenter::HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int companionId1,
    const wchar_t* companionText1, int companionId2, const wchar_t* companionText2)
{
    MorvuiPresenter::HandleSettingChange(
        name, value, anchor, companionId1, companionText1, companionId2, companionText2);
    SettingStrategy* strategy = m_driverModel->GetStrategy(name);
    // A setting the pending contradiction check covers is left to the check and the dependency
    // verifiers, which update its tile.
    const DependentChangeHandler* check = GetPendingChange();
    if (strategy && m_driverModel->IsSettingEditable(strategy) && !(check && check->Concerns(name)))
        UpdateTile(name, true, true);
    UpdateMediaSizeTile();
}

void DriverPresenter::SelectPreset(const std::wstring& presetSettingName, int presetId, Anchor anchor)
{
    if (vexa::IDependencyHandler* handler = m_driverModel->GetDependencyHandler())
        handler->ClearMarks();
    PresetPresenter* presenter = FindSubPresenter(presetSettingName);
    PresetModel* presetModel = m_driverModel->FindPredefinedPreset(presetSettingName);
    if (!presetModel || !presenter) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot retrieve preset model");
        return;
    }
    if (presenter->IsEntrySelected(presetId) || !presenter->IsEntryValid(presetId))
        return;
    const std::map<std::wstring, int> before = presetModel->GetValues();
    const bool dynamic = presenter->IsDynamicEntry(presetId);
    if (dynamic)
        m_driverModel->UpdateDynamicPreset(presetSettingName, presenter->GetEntryComputedValues(presetId),
            presenter->GetEntryDynamicValues(presetId), true);
    else
        m_driverModel->UpdatePredefinedPreset(
            presetSettingName, presenter->GetEntryValue(presetId), presenter->GetEntryCustomName(presetId), true);
    const std::map<std::wstring, int> after = presetModel->GetValues();
    RefreshPresetTile(presetSettingName);
    // The settings the preset overruled are confirmed or restored by the user; the check also
    // refreshes the tiles of the settings the data model marked as changed.
    const Model::Changes changes = dynamic ? m_driverModel->GetChangedSettings() : m_driverModel->CollectChanges();
    CreateChangeHandler(presetSettingName, changes, anchor);
    // A media or finishing preset's settings are marked by the preset itself: their tiles follow
    // the check above, and only their dependencies are verified here.
    const bool marksItsSettings
        = presetSettingName == ui_const::kMediaPreset || presetSettingName == ui_const::kFinishingPreset;
    bool scaling = false;
    bool stamp = false;
    for (const auto& [name, value] : after) {
        const auto old = before.find(name);
        if (old == before.end() || old->second == value)
            continue;
        if (marksItsSettings)
            VerifyDependencies(name);
        else
            UpdateTileAndComposite(name);
        scaling = scaling || name == ui_const::kScaleXCustom || name == ui_const::kScaleYCustom
            || name == ui_const::kScaleMode;
        stamp = stamp || name == ui_const::kStampingStamp || name == ui_const::kStampingLocation;
    }
    if (scaling)
        UpdateScaling();
    // A stamp at location 1 and a print area of 1 are never left together after a preset.
    auto* printArea = dynamic_cast<PrintAreaStrategy*>(m_driverModel->GetStrategy(ui_const::kPrintArea));
    auto* stamping = dynamic_cast<StampingStrategy*>(m_driverModel->GetStrategy(ui_const::kStampingStamp));
    auto* location = dynamic_cast<StampLocationStrategy*>(m_driverModel->GetStrategy(ui_const::kStampingLocation));
    if (stamp && printArea && stamping && location && printArea->GetComputedValue() == 1
        && stamping->GetComputedValue() != 0 && location->GetComputedValue() == 1)
        m_driverModel->UpdateSettingValue(ui_const::kPrintArea, 0);
    UpdateMediaSizeTile();
}

void DriverPresenter::OpenPresetCard(const std::wstring& presetSettingName, const qelan::ActionEvent* event)
{
    PresetPresenter* presenter = FindSubPresenter(presetSettingName);
    if (!presenter) {
        UiLog::Write(UiLog::kFailure, kSource, L"Preset model information could not be retrieved");
        return;
    }
    ShowPresetList(presetSettingName, presenter->GetEntries(), event);
}

void DriverPresenter::RefreshAllTiles()
{
    MorvuiPresenter::RefreshAllTiles();
    UpdateTile(ui_const::kPageSize, true, true);
    UpdateTile(ui_const::kPrintArea, true, true);
    if (m_driverModel->IsAllowedByJobOptions(true, false)) {
        UpdateTile(ui_const::kSoftProofMode, true, true);
        UpdateTile(ui_const::kLegendPosition, IsLegendLinkEnabled(), true);
    }
}

void DriverPresenter::TakeValueSnapshot()
{
    MorvuiPresenter::TakeValueSnapshot();
    for (const wchar_t* name : { ui_const::kSoftProofMode, ui_const::kPageSize })
        if (SettingStrategy* strategy = m_driverModel->GetStrategy(name))
            m_valueSnapshot.emplace(name, strategy->GetComputedValue());
}

void DriverPresenter::UpdateScaling()
{
    auto* x = dynamic_cast<ScalingXStrategy*>(m_driverModel->GetStrategy(ui_const::kScaleXCustom));
    auto* y = dynamic_cast<ScalingYStrategy*>(m_driverModel->GetStrategy(ui_const::kScaleYCustom));
    auto* mode = dynamic_cast<ScaleModeStrategy*>(m_driverModel->GetStrategy(ui_const::kScaleMode));
    if (x && y && mode)
        m_dialog.UpdateScalingTile(
            x->GetComputedValue() / 1000.f, y->GetComputedValue() / 1000.f, mode->GetComputedValue() == 1);
}

void DriverPresenter::UpdateTile(const std::wstring& name, bool enabled, bool afterChange)
{
    MorvuiPresenter::UpdateTile(name, enabled, afterChange);
    if (name == ui_const::kSoftProofMode) {
        if (SettingStrategy* strategy = m_driverModel->GetStrategy(name)) {
            const bool editable = m_driverModel->IsSettingEditable(strategy);
            m_dialog.UpdateSoftProofButton(FormatSoftProofText(strategy->GetComputedValue(), editable), editable);
        }
    } else if (name == ui_const::kScaleXCustom || name == ui_const::kScaleYCustom || name == ui_const::kScaleMode) {
        if (IsLiveUpdate())
            UpdateScaling();
    } else if (name == ui_const::kPageSize) {
        SettingStrategy* size = m_driverModel->GetStrategy(ui_const::kPageSize);
        SettingStrategy* orientation = m_driverModel->GetStrategy(ui_const::kPageOrientation);
        if (size && orientation)
            m_dialog.UpdatePageSetupButton(orientation->GetComputedValue() == 0,
                FormatPageSetupText(orientation->GetComputedValue(), size->GetComputedValue()));
    } else if (name == ui_const::kScalingPageSize) {
        SettingStrategy* size = m_driverModel->GetStrategy(ui_const::kScalingPageSize);
        SettingStrategy* orientation = m_driverModel->GetStrategy(ui_const::kScalingPageOrientation);
        if (size && orientation)
            m_dialog.UpdatePageSetupButton(orientation->GetComputedValue() == 0,
                FormatScalingPageSetupText(orientation->GetComputedValue(), size->GetComputedValue()));
    } else if (name == ui_const::kPrintArea || name == ui_const::kMargins || name == ui_const::kStamping) {
        if (IsLiveUpdate())
            m_dialog.UpdatePrintAreaLink(FormatPrintAreaText());
    } else if (name == ui_const::kLegendPosition) {
        if (!m_driverModel->GetStrategy(name))
            return;
        bool on = true;
        if (SettingStrategy* ticket = m_driverModel->GetStrategy(ui_const::kTicketGeneration))
            on = ticket->GetComputedValue() != 0;
        if (ValueOf(ui_const::kUsePrinterDefaults, 0) != 0)
            on = false;
        else if (on) {
            SettingStrategy* assistant = m_driverModel->GetStrategy(ui_const::kFolderAssistantSetting);
            if (assistant && assistant->GetUserValue() == 1)
                on = false;
            else
                on = ValueOf(ui_const::kFolding, 0) == 1;
        }
        m_dialog.UpdateLegendLink(GetLegendLinkText(on), on);
    }
}

std::wstring DriverPresenter::FormatPageSetupText(int orientation, int pageSize) const
{
    const PaperSizeText texts(*m_driverModel);
    std::wstring size;
    vexa::IOriginalSettings* original = m_driverModel->GetOriginalSettings();
    if (pageSize == kCustomPageSizeFormat) {
        if (original && original->getCustomPageSize())
            size = texts.FormatDimensions(*original->getCustomPageSize(), orientation);
    } else if (pageSize == kUserDefinedPageSizeFormat) {
        if (original && original->getUserDefinedPageSize())
            size = texts.FormatUserDefined(*original->getUserDefinedPageSize());
    } else {
        size = texts.FormatName(pageSize, orientation);
    }
    return Text(L"text.general.pageSetup") + L":\r\n" + size;
}

std::wstring DriverPresenter::FormatScalingPageSetupText(int orientation, int pageSize) const
{
    const PaperSizeText texts(*m_driverModel);
    std::wstring size;
    vexa::IOriginalSettings* original = m_driverModel->GetOriginalSettings();
    if (pageSize == kCustomPageSizeFormat) {
        if (original && original->getCustomScalingPageSize())
            size = texts.FormatDimensions(*original->getCustomScalingPageSize(), orientation);
    } else if (pageSize == kUserDefinedPageSizeFormat) {
        if (original && original->getUserDefinedScalingPageSize())
            size = texts.FormatUserDefined(*original->getUserDefinedScalingPageSize());
    } else {
        size = texts.FormatName(pageSize, orientation);
    }
    return Text(L"text.general.pageSetup") + L":\r\n" + size;
}

std::wstring DriverPresenter::FormatLegendLinkText(int position, bool enabled) const
{
    return Text(L"text.legendPosition.link") + Text(LegendPositionKey(position, enabled));
}

std::wstring DriverPresenter::GetLegendLinkText(bool enabled) const
{
    SettingStrategy* legend = m_driverModel->GetStrategy(ui_const::kLegendPosition);
    return legend ? FormatLegendLinkText(legend->GetComputedValue(), enabled) : L"";
}

std::wstring DriverPresenter::FormatSoftProofText(int mode, bool enabled) const
{
    const std::wstring value = enabled ? Text(L"text.softProofMode." + EnumerationText(L"SOFT_PROOF_MODE_ENUM", mode))
                                       : GetNotApplicableText();
    return Text(L"text.general.preview") + L":\r\n" + value;
}

std::wstring DriverPresenter::FormatPrintAreaText() const
{
    SettingStrategy* printArea = m_driverModel->GetStrategy(ui_const::kPrintArea);
    SettingStrategy* margins = m_driverModel->GetStrategy(ui_const::kMargins);
    if (!printArea || !margins)
        return {};
    return Text(L"text.printArea") + L": "
        + Text(margins->GetComputedValue() == 1 ? L"text.printArea.withMargin" : L"text.printArea.noMargin") + L", "
        + Text(printArea->GetComputedValue() == 1 ? L"text.printArea.removeWhite" : L"text.printArea.keepWhite");
}

PageSizeEntries DriverPresenter::BuildPageSetupEntries() const
{
    auto* size = dynamic_cast<DiscreteSettingStrategy*>(m_driverModel->GetStrategy(ui_const::kPageSize));
    SettingStrategy* orientation = m_driverModel->GetStrategy(ui_const::kPageOrientation);
    if (!size || !orientation) {
        UiLog::Write(UiLog::kFailure, kPresenterSource, L"Discrete setting info/resource manager creation failed");
        throw MorvuiException("Discrete setting information could not be retrieved or resource manager creation failed");
    }
    const PaperSizeText texts(*m_driverModel);
    PageSizeEntries entries;
    int counter = kFirstPageSizeEntryId;
    const int currentOrientation = orientation->GetComputedValue();
    const int currentSize = size->GetComputedValue();
    for (int format : size->GetAllowedValues()) {
        if (format == kCustomPageSizeFormat || format == kUserDefinedPageSizeFormat)
            continue;
        for (int side : { 0, 1 })
            AddStandardPageSizeEntry(texts, entries, counter, side, currentOrientation, format, currentSize);
    }
    vexa::IOriginalSettings* original = m_driverModel->GetOriginalSettings();
    vexa::IUserConfig* user = m_driverModel->GetPrinterConfig()->GetUserConfig();
    if (user) {
        vexa::ICustomPageSizeConfig& store = user->GetCustomPageSizeConfig();
        const std::wstring currentName
            = original && original->getCustomPageSize() && original->getCustomPageSize()->GetName()
            ? original->getCustomPageSize()->GetName()
            : L"";
        std::vector<std::wstring> names = store.GetSharedNames();
        const std::vector<std::wstring>& local = store.GetLocalNames();
        names.insert(names.end(), local.begin(), local.end());
        for (const std::wstring& name : names) {
            vexa::ICustomPageSize* custom = nullptr;
            try {
                custom = store.GetCustomPageSize(name.c_str());
            } catch (const std::exception&) {
                custom = nullptr;
            }
            if (!custom)
                continue;
            for (int side : { 0, 1 })
                AddCustomPageSizeEntry(
                    texts, entries, *custom, counter, side, currentOrientation, currentSize, currentName, name);
        }
    }
    if (currentSize == kUserDefinedPageSizeFormat && original && original->getUserDefinedPageSize())
        entries.push_back(CreatePageSizeEntry(counter, PaperSizeText::GetOrientationIcon(0),
            texts.FormatUserDefined(*original->getUserDefinedPageSize()), true, kUserDefinedPageSizeFormat, 0, L"", 0));
    return entries;
}

void DriverPresenter::OpenPageSetupList(const qelan::ActionEvent* anchor)
{
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Creating page setup list");
    PageSizeEntries entries = BuildPageSetupEntries();
    qelan::ItemList items;
    for (const auto& entry : entries)
        items.push_back(*entry->item);
    m_pageSetupChange.reset();
    try {
        m_pageSetupChange = std::make_unique<PageSetupChangeCallback>(this, std::move(entries));
    } catch (const std::bad_alloc&) {
        UiLog::Write(UiLog::kTrace, kPresenterSource, L"Discrete setting change callback handler creation failed");
        throw MorvuiException("Cannot create a new Discrete Setting Change Callback handler.");
    }
    m_dialog.OpenPageSetupList(
        items, m_pageSetupChange.get(), &m_customPageSizesFromList, anchor ? *anchor : qelan::ActionEvent {});
}

void DriverPresenter::ClosePageSetupList() { m_dialog.ClosePageSetupList(); }

void DriverPresenter::ApplyCustomPageSize(int formatId, int orientation, std::wstring name)
{
    try {
        if (formatId == kCustomPageSizeFormat) {
            if (name.empty()) {
                UiLog::Write(UiLog::kAbsorbed, kSource, L"Invalid custom page size name provided!");
            } else {
                vexa::IUserConfig* user = m_driverModel->GetPrinterConfig()->GetUserConfig();
                vexa::ICustomPageSize* found = user ? user->GetCustomPageSizeConfig().GetCustomPageSize(name.c_str()) : nullptr;
                vexa::IOriginalSettings* original = m_driverModel->GetOriginalSettings();
                vexa::ICustomPageSize* target = original ? original->getCustomPageSize() : nullptr;
                if (!found)
                    throw vexa::CustomPageSizeNotFound();
                if (target) {
                    target->SetName(found->GetName());
                    target->SetWidth(found->GetWidth());
                    target->SetLength(found->GetLength());
                    target->SetIndex(found->GetIndex());
                }
            }
        }
        HandleSettingChange(ui_const::kPageSize, formatId, nullptr);
        HandleSettingChange(ui_const::kPageOrientation, orientation, nullptr);
        m_dialog.UpdatePageSetupButton(orientation == 0, FormatPageSetupText(orientation, formatId));
    } catch (const vexa::CustomPageSizeNotFound&) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Invalid custom page size name provided!");
    }
}

void DriverPresenter::OpenPrintArea(const qelan::ActionEvent* anchor) { OpenPrintAreaWindow(anchor); }

void DriverPresenter::SetCustomPageSizesWindow(CustomPageSizesOpener open) { g_customPageSizes.store(open); }

void DriverPresenter::OpenCustomPageSizes(const qelan::ActionEvent* anchor)
{
    if (CustomPageSizesOpener open = g_customPageSizes.load())
        open(m_driverModel, this, anchor ? *anchor : qelan::ActionEvent {});
    else
        UiLog::Write(UiLog::kAbsorbed, kSource, L"The custom page sizes window is not available");
}

void DriverPresenter::OpenCustomPageSizesFromList(const qelan::ActionEvent* anchor)
{
    ClosePageSetupList();
    OpenCustomPageSizes(anchor);
}

void DriverPresenter::OpenLegendPosition(const qelan::ActionEvent* anchor)
{
    SettingStrategy* legend = Strategy(ui_const::kLegendPosition, L"Cannot retrieve legend position");
    if (!legend)
        return;
    WindowOpeners::LegendPosition run = WindowOpeners::Instance().legendPosition.load();
    if (!run) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"The legend position window is not available");
        return;
    }
    static const qelan::ActionEvent none {};
    run(this, m_driverModel, Text(L"text.legendPosition.title"), legend->GetValue(), anchor ? *anchor : none,
        m_driverModel->GetLanguage());
}

void DriverPresenter::OpenOptionsMenu(const qelan::ActionEvent* anchor)
{
    if (!m_optionsSubMenu)
        m_optionsSubMenu = std::make_unique<OptionsSubMenu>(
            ResourceManager::GetInstance(m_driverModel->GetLanguage()), m_driverModel, &m_dialog, this);
    m_optionsSubMenu->SetAnchor(anchor ? *anchor : qelan::ActionEvent {});
    m_optionsSubMenu->Open();
}
