#include "softproof/view/SoftProofPresenter.h"

#include <new>

#include "accountingwin/AccountingPresenter.h"
#include "accounting/IAccountingConfig.h"
#include "windows/HelpCallback.h"
#include "core/MorvuiException.h"
#include "callbacks/DisplayReady.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "uimodel/Model.h"
#include "uimodel/SettingStrategy.h"
#include "presetui/PresetPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/DependencyHandler.h"
#include "settings/IPrinterConfig.h"

#include <set>
#include <sstream>
#include <thread>

namespace {

constexpr const wchar_t* kSource = L"Soft Proof Presenter";
constexpr const wchar_t* kChangeSource = L"SoftProofPresenter";
// The media-deposit values that decide the finishing card.
constexpr int kDepositFolder = 3; // FOLDER
constexpr int kDepositNotApplicable = 10; // NOT_APPLICABLE

std::wstring PrinterModelKey(Model& model)
{
    vexa::IPrinterConfig* config = model.GetPrinterConfig();
    return config ? EnumerationText(L"PRINTER_MODEL_ENUM", config->GetPrinterModel()) : L"";
}

// Leaves out of a layout preset's changes each marked setting that ended where it was before the
// preset (value, and text of a dynamic value), and each marked setting the snapshot does not hold.
void DropUnchangedEntries(
    Model::Changes& changes, const std::map<std::wstring, int>& ids, const std::map<std::wstring, std::wstring>& texts)
{
    for (auto entry = changes.begin(); entry != changes.end();) {
        SettingStrategy* strategy = entry->first;
        if (entry->second == 0 || !strategy) {
            ++entry;
            continue;
        }
        const std::wstring& name = strategy->GetSettingName();
        const auto before = ids.find(name);
        bool unchanged = before == ids.end();
        if (!unchanged && strategy->GetComputedValue() == before->second) {
            unchanged = true;
            if (strategy->IsDynamicValue(before->second, false)) {
                const auto text = texts.find(name);
                unchanged = text != texts.end() && text->second == strategy->GetDynamicValue().name;
            }
        }
        entry = unchanged ? changes.erase(entry) : std::next(entry);
    }
}

// Setting name -> the text of its dynamic value.
std::map<std::wstring, std::wstring> DynamicTexts(const std::map<std::wstring, DynamicValue>& values)
{
    std::map<std::wstring, std::wstring> texts;
    for (const auto& [name, value] : values)
        texts.emplace(name, value.name);
    return texts;
}

// Whole numbers without decimals: 25 and 400, not 25.000.
std::wstring Percent(int thousandths)
{
    std::wostringstream out;
    out << static_cast<float>(thousandths) / 1000.f;
    return out.str();
}

} // namespace

int NavigationBarCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    switch (m_kind) {
    case 0:
        m_presenter->GoFirst();
        break;
    case 1:
        m_presenter->GoPrevious();
        break;
    case 2:
        m_presenter->GoNext();
        break;
    case 3:
        m_presenter->GoLast();
        break;
    case 4:
        m_presenter->ToggleWarning();
        break;
    default:
        break;
    }
    return 0;
}

int PageNavigatorCallback::Execute(qelan::IStatefulWidget<int>*, qelan::ChangeEvent<int>* event)
{
    if (event && event->newValue > 0)
        m_presenter->SelectPage(static_cast<std::uint32_t>(event->newValue));
    return 0;
}

int WarningDialoguetteCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    m_presenter->ToggleWarning();
    return 0;
}

SoftProofPresenter::SoftProofPresenter(SoftProofModelPort& model, ProofPagesPort& pages, std::function<void()> ready,
    std::wstring title, bool withAccounting)
    : MorvuiPresenter(model.GetSettingsModel(), &m_dialog, 1)
    , m_proofModel(model)
    , m_accounting(withAccounting ? EmbeddedAccounting(*model.GetSettingsModel(), this) : nullptr)
    , m_accountingOkAction(m_accounting ? std::make_unique<AccountingOKAction>(
                               model.GetSettingsModel()->GetPrinterConfig()->GetAccountingConfig(),
                               model.GetSettingsModel()->GetLanguage(), true, m_accounting.get(), this)
                                        : nullptr)
    , m_title(std::move(title))
    , m_dialog(m_title.c_str(), PrinterModelKey(*model.GetSettingsModel()),
          model.GetSettingsModel()->GetFullyQualifiedUserName(),
          model.GetSettingsModel()->IsUserAuthenticationNeeded() ? 1 : 0, GetOkAction(), &m_passwordPrintAction,
          &m_cancelAction, model.GetPrinterWidth(), true, true, &m_helpMenu, &m_userMenu,
          model.GetSettingsModel()->GetLanguage(), model.GetSettingsModel()->IsMetric())
    , m_pages(pages)
    , m_withAccounting(withAccounting)
{
    CreateSubPresenters();
    UiLog::Write(UiLog::kTrace, kSource, L"Creating Soft Proof Presenter");
    BuildMainView(m_model, &m_dialog, this);
    CreateSpecificContent();
    NotifyDisplayReady(ready);
}

// In job mode, completion not required: its state is the job's accounting values.
std::unique_ptr<AccountingPresenter> SoftProofPresenter::EmbeddedAccounting(Model& model, MorvuiPresenter* opener)
{
    vexa::IPrinterConfig* config = model.GetPrinterConfig();
    vexa::IAccountingConfig* accounting = config ? config->GetAccountingConfig() : nullptr;
    if (!accounting)
        return nullptr;
    const ResourceManager* texts = ResourceManager::GetInstance(model.GetLanguage());
    const wchar_t* title = texts ? texts->GetText(L"text.general.accounting") : nullptr;
    return std::make_unique<AccountingPresenter>(
        accounting, true, false, title ? title : L"", model.GetLanguage(), opener, nullptr);
}

qelan::ItemsActionCallback* SoftProofPresenter::GetOkAction()
{
    if (m_accountingOkAction)
        return m_accountingOkAction.get();
    return &m_okAction;
}

SoftProofPresenter::~SoftProofPresenter()
{
    m_stopping = true;
    StopStatusUpdate();
    DeleteSubPresenters();
    // The preset list works on the dialog, which goes before the base.
    m_windowPresenter.reset();
}

std::wstring SoftProofPresenter::Text(const wchar_t* key) const
{
    const ResourceManager* texts = ResourceManager::GetInstance(m_model->GetLanguage());
    const wchar_t* text = texts ? texts->GetText(key) : nullptr;
    return text ? text : L"";
}

void SoftProofPresenter::CreateSpecificContent()
{
    vexa::IUserConfig* user = m_model->GetPrinterConfig()->GetUserConfig();
    const bool expanded = user && user->GetExpandCollapse() == 1;
    const bool cardFlag = !expanded;
    // The media deposits of the first page decide the finishing card: none for a page whose one
    // deposit is not applicable.
    bool finishingCard = true;
    const std::vector<int> deposits = m_proofModel.GetFirstPageMediaDeposits();
    if (deposits.size() == 1 && deposits.front() == kDepositNotApplicable)
        finishingCard = false;
    else if (deposits.size() == 1 && deposits.front() == kDepositFolder)
        UiLog::Write(UiLog::kTrace, L"SoftProofPresenter::createSpecificContent",
            L"FOLDER is the only available mediaDeposit !");
    CreatePresetCard(ui_const::kMediaPreset, 0, cardFlag);
    CreatePresetCard(ui_const::kLayoutPreset, 1, cardFlag);
    CreatePresetCard(ui_const::kImagePreset, 2, cardFlag);
    if (finishingCard)
        CreatePresetCard(ui_const::kFinishingPreset, 3, true);
    CreatePresetCard(ui_const::kJobPreset, 4, cardFlag);
    // The expand state goes on the panes once the cards are in them: a card added to an expanded
    // pane would keep its tall picture over the first row of tiles.
    if (user) {
        if (expanded)
            Expand();
        else
            Collapse();
    }

    m_dialoguette = std::make_unique<WarningDialoguetteCallback>(this);
    m_dialog.BuildPreviewArea(m_dialoguette.get());
    m_dialog.SetPreviewResized([this] { RedrawResizedPreview(); });

    try {
        CreateNavigationCallbacks();
    } catch (const std::bad_alloc&) {
        UiLog::Write(
            UiLog::kWarning, L"Soft proof presenter", L"Out of memory - new failed on call backs for navigation bar");
        ReleaseNavigationCallbacks();
        return; // the window works without its navigation bar
    }
    m_dialog.BuildNavigation(m_navigation[0].get(), m_navigation[1].get(), m_navigation[2].get(), m_navigation[3].get(),
        m_navigation[4].get(), m_help.get());
}

void SoftProofPresenter::CreateNavigationCallbacks()
{
    m_pageNavigator = std::make_unique<PageNavigatorCallback>(this);
    for (int kind = 0; kind < 5; ++kind)
        m_navigation[kind] = std::make_unique<NavigationBarCallback>(this, kind);
    // The Info button opens the soft proof's help page in the model's language.
    m_help = std::make_unique<HelpCallback>(m_model->GetLanguage(), ui_const::kHelpSoftProof);
}

void SoftProofPresenter::ReleaseNavigationCallbacks()
{
    m_pageNavigator.reset();
    for (auto& callback : m_navigation)
        callback.reset();
    m_help.reset();
}

int SoftProofPresenter::Run()
{
    UiLog::Write(UiLog::kTrace, kSource, L"Running Soft Proof Presenter");
    const std::uint32_t start = m_pages.GetStartPage();
    UpdateNavigation(start);
    SelectPage(start);
    MarkReady();
    const int result = m_dialog.Run();
    if (result != 0)
        return result;
    vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
    if (m_withAccounting)
        if (vexa::IAccountingConfig* accounting = config->GetAccountingConfig())
            accounting->StoreValues();
    if (vexa::IUserConfig* user = config->GetUserConfig())
        user->SetExpandCollapse(IsExpanded() ? 1 : 0);
    return 0;
}

void SoftProofPresenter::Stop()
{
    UiLog::Write(UiLog::kTrace, kSource, L"Stopping Soft Proof Presenter");
    m_stopping = true;
    m_dialog.Dispose();
}

void SoftProofPresenter::GoFirst()
{
    const std::uint32_t page = m_pages.GetFirstPageNumber();
    SelectPage(page);
    UpdateNavigation(page);
}

void SoftProofPresenter::GoPrevious()
{
    const std::uint32_t page = m_pages.GetPreviousPageNumber(m_proofModel.GetCurrentPage());
    SelectPage(page);
    UpdateNavigation(page);
}

void SoftProofPresenter::GoNext()
{
    const std::uint32_t page = m_pages.GetNextPageNumber(m_proofModel.GetCurrentPage());
    SelectPage(page);
    UpdateNavigation(page);
}

void SoftProofPresenter::GoLast()
{
    const std::uint32_t page = m_pages.GetLastPageNumber();
    SelectPage(page);
    UpdateNavigation(page);
}

void SoftProofPresenter::ToggleWarning()
{
    const bool shown = !m_warningShown.load();
    m_warningShown = shown;
    m_dialog.SetWarningShown(shown);
}

void SoftProofPresenter::UpdateNavigation(std::uint32_t page, bool fromWorker)
{
    m_warningShown = true;
    m_dialog.UpdateNavigation(static_cast<int>(page), static_cast<int>(m_pages.GetPageNumbers().size()),
        m_pages.IsDocumentComplete(), fromWorker);
}

void SoftProofPresenter::SelectPage(std::uint32_t page)
{
    if (page == 0)
        return;
    std::lock_guard lock(m_pageMutex);
    m_proofModel.SelectPage(page);
    DeleteSubPresenters();
    CreateSubPresenters();
    RefreshAllTiles();
    RefreshPresetTiles();
    RefreshPreview(page, false);
}

bool SoftProofPresenter::LockPreview(bool fromWorker)
{
    if (!fromWorker) {
        // A worker holding the lock waits on the components' posts at most kPostTimeoutMs each,
        // so this wait ends even while the window's thread serves nothing.
        m_previewMutex.lock();
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + m_previewWait;
    while (!m_stopping.load()) {
        if (m_previewMutex.try_lock())
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            UiLog::Write(UiLog::kAbsorbed, kSource, L"The preview is busy, the refresh is dropped");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void SoftProofPresenter::RefreshPreview(std::uint32_t page, bool fromWorker)
{
    if (!LockPreview(fromWorker))
        return;
    std::unique_lock lock(m_previewMutex, std::adopt_lock);
    m_previewOwner = std::this_thread::get_id();
    struct Release {
        std::atomic<std::thread::id>& owner;
        ~Release() { owner = std::thread::id {}; }
    } release { m_previewOwner };
    if (m_proofModel.GetCurrentPage() != page || (fromWorker && !IsReady()))
        return;
    ProofPreviewDescription description;
    description.page = page;
    description.inkedWidth = m_proofModel.GetInkedWidth();
    description.inkedLength = m_proofModel.GetInkedLength();
    m_dialog.ClearPreview(fromWorker);
    const std::wstring thumbnail = m_pages.GetThumbnailPath(page);
    m_dialog.ComposePagePreview(thumbnail, description, fromWorker);
    RefreshWarnings(fromWorker);
    m_dialog.ShowPreview(fromWorker);
}

void SoftProofPresenter::RedrawResizedPreview()
{
    if (m_previewOwner.load() == std::this_thread::get_id())
        return;
    try {
        RefreshPreview(m_proofModel.GetCurrentPage(), false);
    } catch (const std::exception&) {
        // Laid out before any page was added: there is nothing to draw again.
        UiLog::Write(UiLog::kWarning, kSource, L"No page to draw again after the preview was resized");
    }
}

std::wstring SoftProofPresenter::WarningText(int kind) const
{
    static constexpr const wchar_t* kKeys[6] = { L"text.general.warning.emptyPage", L"text.general.warning.clipped",
        L"text.general.warning.scaleOOR", L"text.general.warning.mediaRequestType",
        L"text.general.warning.mediaRequestSize", L"text.general.warning.legendNotOnTop" };
    std::wstring text = Text(kKeys[kind]);
    if (kind == 2)
        if (auto* scale = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(ui_const::kScaleXCustom)))
            text = ResourceManager::FormatText(text, { Percent(scale->GetMinimum()), Percent(scale->GetMaximum()) });
    return text;
}

void SoftProofPresenter::RefreshWarnings(bool fromWorker)
{
    for (int kind = 0; kind < 6; ++kind) {
        if (m_proofModel.HasWarning(kind)) {
            m_dialog.ShowWarning(WarningText(kind), fromWorker, m_warningShown.load());
            return;
        }
    }
    m_warningShown = false;
    m_dialog.ClearWarning(fromWorker);
}

void SoftProofPresenter::HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int companionId1,
    const wchar_t* companionText1, int companionId2, const wchar_t* companionText2)
{
    MorvuiPresenter::HandleSettingChange(
        name, value, anchor, companionId1, companionText1, companionId2, companionText2);
    if (IsLiveUpdate())
        OnSettingChanged(name);
}

void SoftProofPresenter::OnSettingChanged(const std::wstring& name)
{
    const std::map<std::wstring, int> ids = m_proofModel.GetValueIds();
    const std::map<std::wstring, std::wstring> texts = m_proofModel.GetValueTexts();
    m_proofModel.EvaluateWarnings();
    RefreshChangedTiles(ids, texts);
    UpdateTile(name, true, true);
    SettingStrategy* strategy = m_model->GetStrategy(name);
    if (strategy && strategy->AffectsSoftProof()) {
        m_warningShown = true;
        RefreshPreview(m_proofModel.GetCurrentPage(), false);
    }
}

void SoftProofPresenter::RefreshChangedTiles(
    const std::map<std::wstring, int>& ids, const std::map<std::wstring, std::wstring>& texts)
{
    for (const auto& [name, before] : ids) {
        SettingStrategy* strategy = m_model->GetStrategy(name);
        if (!strategy)
            continue;
        bool changed = strategy->GetComputedValue() != before;
        if (!changed && strategy->IsDynamicValue(before, false)) {
            const auto text = texts.find(name);
            changed = text != texts.end() && text->second != strategy->GetDynamicValue().name;
        }
        if (!changed)
            continue;
        const std::wstring tile = ResolveTileAlias(name);
        if (tile == ui_const::kCutSize) {
            UpdateTile(tile, true, true);
            continue;
        }
        // Other tiles follow only while the cut-size tile is there and enabled.
        MorvuiTile* cutSize = FindTile(ui_const::kCutSize);
        if (cutSize && cutSize->IsEnabled())
            UpdateTile(tile, true, true);
    }
}

void SoftProofPresenter::SelectPreset(const std::wstring& presetSettingName, int presetId, Anchor anchor)
{
    if (vexa::IDependencyHandler* handler = m_model->GetDependencyHandler())
        handler->ClearMarks();
    const std::map<std::wstring, int> ids = m_proofModel.GetValueIds();
    const std::map<std::wstring, std::wstring> texts = m_proofModel.GetValueTexts();
    PresetPresenter* presenter = FindSubPresenter(presetSettingName);
    if (!m_model->FindPredefinedPreset(presetSettingName) || !presenter) {
        UiLog::Write(UiLog::kAbsorbed, kChangeSource, L"Cannot retrieve preset model");
        return;
    }
    if (presenter->IsEntrySelected(presetId) || !presenter->IsEntryValid(presetId))
        return;
    // The family's maps before the entry applies (copies: the presenter reuses its buffers).
    PresetModel* presetModel = m_model->FindPredefinedPreset(presetSettingName);
    const std::map<std::wstring, int> valuesBefore = presetModel->GetComputedValues();
    const std::map<std::wstring, std::wstring> textsBefore = DynamicTexts(presetModel->GetDynamicValues());
    const std::map<std::wstring, int> followedBefore = presenter->CollectFollowedComputedValues();
    const std::map<std::wstring, int> askedBefore = presenter->CollectFollowedValues();
    const bool dynamic = presenter->IsDynamicEntry(presetId);
    if (dynamic)
        m_model->UpdateDynamicPreset(presetSettingName, presenter->GetEntryComputedValues(presetId),
            presenter->GetEntryDynamicValues(presetId), true);
    else
        m_model->UpdatePredefinedPreset(
            presetSettingName, presenter->GetEntryValue(presetId), presenter->GetEntryCustomName(presetId), true);
    RefreshPresetTile(presetSettingName);
    const std::map<std::wstring, int> valuesAfter = presetModel->GetComputedValues();
    const std::map<std::wstring, std::wstring> textsAfter = DynamicTexts(presetModel->GetDynamicValues());
    // Media, layout and finishing presets change what the page preview shows.
    if (presenter->ChecksFollowedPresets()) {
        m_proofModel.EvaluateWarnings();
        RefreshChangedTiles(ids, texts);
        if (RefreshDifferingTiles(presetSettingName, valuesBefore, textsBefore, valuesAfter, textsAfter)) {
            const std::map<std::wstring, int> followedAfter = presenter->CollectFollowedComputedValues();
            const std::map<std::wstring, int> askedAfter = presenter->CollectFollowedValues();
            RefreshDifferingTiles(presetSettingName, followedBefore, askedBefore, followedAfter, askedAfter);
            RefreshPreview(m_proofModel.GetCurrentPage(), false);
        }
    } else {
        RefreshDifferingTiles(presetSettingName, valuesBefore, textsBefore, valuesAfter, textsAfter);
    }
    // The settings the preset overruled are confirmed or restored by the user.
    Model::Changes changes = dynamic ? m_model->GetChangedSettings() : m_model->CollectChanges();
    if (presetSettingName == ui_const::kLayoutPreset)
        DropUnchangedEntries(changes, ids, texts);
    CreateChangeHandler(presetSettingName, changes, anchor);
}

template <class Texts>
bool SoftProofPresenter::RefreshDifferingTiles(const std::wstring& family,
    const std::map<std::wstring, int>& valuesBefore, const Texts& textsBefore,
    const std::map<std::wstring, int>& valuesAfter, const Texts& textsAfter)
{
    const bool ownFamilies = family == ui_const::kFinishingPreset || family == ui_const::kMediaPreset;
    bool differs = false;
    for (const auto& [name, value] : valuesAfter) {
        const auto before = valuesBefore.find(name);
        const auto textBefore = textsBefore.find(name);
        const auto textAfter = textsAfter.find(name);
        if (before == valuesBefore.end() || textBefore == textsBefore.end() || textAfter == textsAfter.end())
            continue;
        if (before->second == value && textBefore->second == textAfter->second)
            continue;
        differs = true;
        if (!ownFamilies) {
            UpdateTileAndComposite(name);
            continue;
        }
        SettingStrategy* strategy = m_model->GetStrategy(name);
        if (!strategy)
            continue;
        const std::wstring& group = strategy->GetPresetName();
        if (group == ui_const::kFinishingPreset || group == ui_const::kMediaPreset)
            VerifyDependencies(name);
        else
            UpdateTileAndComposite(name);
    }
    return differs;
}

template bool SoftProofPresenter::RefreshDifferingTiles(const std::wstring&, const std::map<std::wstring, int>&,
    const std::map<std::wstring, std::wstring>&, const std::map<std::wstring, int>&,
    const std::map<std::wstring, std::wstring>&);
template bool SoftProofPresenter::RefreshDifferingTiles(const std::wstring&, const std::map<std::wstring, int>&,
    const std::map<std::wstring, int>&, const std::map<std::wstring, int>&, const std::map<std::wstring, int>&);

void SoftProofPresenter::OpenPresetCard(const std::wstring& presetSettingName, const qelan::ActionEvent* event)
{
    PresetPresenter* presenter = FindSubPresenter(presetSettingName);
    if (!presenter) {
        UiLog::Write(UiLog::kFailure, kChangeSource, L"Preset model information could not be retrieved");
        return;
    }
    ShowPresetList(presetSettingName, presenter->GetListEntries(), event);
}

void SoftProofPresenter::OnSettingUpdated(const std::wstring&) { OnSettingWindowApplied(); }

void SoftProofPresenter::OnSettingWindowApplied()
{
    m_proofModel.EvaluateWarnings();
    RefreshPreview(m_proofModel.GetCurrentPage(), false);
}
