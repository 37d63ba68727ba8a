/*
 * Holds the tiles, preset cards and preset presenters by setting name and carries out the dialog's
 * actions on the model. TakeValueSnapshot records the values that RefreshAllTiles later compares
 * with the current ones to decide which tiles to update. The accounting status is followed by a
 * single worker thread, which waits for the download and then sends a command to the dialog
 * window, where OnCommand turns it into a dialog update. That thread uses this object, so it has
 * to be stopped before the members are released. Lookups by name return null for unknown names,
 * and callers must test for it.
 */
#include "presenter/MorvuiPresenter.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "accounting/IAccountingConfig.h"
#include "windows/HelpCallback.h"
#include "callbacks/HelpSubMenu.h"
#include "callbacks/HyperlinkCallback.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "plat/WinUser.h"
#include "plat/Window.h"
#include "presenter/DependentChangeHandler.h"
#include "presenter/PrinterInfoPane.h"
#include "presetui/FinishingPresetPresenter.h"
#include "presetui/ImagePresetPresenter.h"
#include "presetui/JobPresetPresenter.h"
#include "presetui/LayoutPresetPresenter.h"
#include "presetui/MediaPresetPresenter.h"
#include "presetui/PresetCard.h"
#include "presetui/TemplatePresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "toolkit/factory/WindowFactory.h"
#include "view/DialogActions.h"
#include "view/MorvuiDialog.h"
#include "view/MorvuiTile.h"
#include "windows/WindowOpeners.h"

MorvuiPresenter::MorvuiPresenter(Model* model, MorvuiDialog* dialog, int mode)
    : m_model(model), m_dialog(dialog), m_mode(mode)
{
    // BuildPrinterLink reads m_model, so it can be called only after the initializer list has set
    // the model.
    m_hyperlinkCallback = std::make_shared<HyperlinkCallback>(BuildPrinterLink());
    m_emptyCallback = std::make_shared<EmptyCallback>();
    m_printerInfoCallback = std::make_shared<PrinterInfoCallback>(model, this, BuildPrinterLink());
    m_printerInkInfoCallback = std::make_shared<PrinterInkInfoCallback>(model, this, dialog);
    m_accountingCallback = std::make_shared<AccountingCallback>(this);
    m_templatePresenter = std::make_shared<TemplatePresenter>(this, dialog, model, model->GetLanguage());
    m_mainHelpCallback = std::make_shared<HelpCallback>(model->GetLanguage(), ui_const::kHelpSoftProof);
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Constructing the Morvui Presenter");
    m_tileAliases[ui_const::kCutMethod] = ui_const::kCutSize;
    // Must be filled before the loop below, which subscribes only to notifiers whose state is a
    // key of this map. With the single key 1, a notifier of state 2 is passed over.
    m_stateSettings[1] = ui_const::kQuality;
    if (model->IsResolutionUndefined())
        for (vexa::ISettingChangeNotifier* notifier : model->GetSettingChangeNotifiers()) {
            const int state = notifier->getState();
            if (state != 0 && m_stateSettings.count(state))
                notifier->addNotifiable(this);
        }
}

MorvuiPresenter::~MorvuiPresenter()
{
    // Comes first because the worker thread still reads the model and the flags of this object,
    // and because destroying a joinable std::thread would end the program.
    StopStatusUpdate();
    UiLog::Write(UiLog::kTrace, kPresenterSource,
        L"Destructing the Morvui Presenter (including release of tile map and resource manager)");
    m_windowCallback.reset();
    m_windowPresenter.reset();
    m_tiles.clear();
    m_helpCallbacks.clear();
    m_presetCards.clear();
    DeleteSubPresenters();
    m_currentItem.reset();
    m_pendingChange.reset();
    m_helpMenuPresenter.reset();
    m_templatePresenter.reset();
    // The shared resource manager goes last, after the windows, tiles, cards and presenters
    // released above.
    ResourceManager::DestroyInstance();
}

void MorvuiPresenter::onChange(int stateId) { RefreshTileById(stateId); }

int MorvuiPresenter::RefreshTileById(int stateId)
{
    // State 0 stands for no state and is the only case that returns -1. An id without a mapped
    // setting updates nothing and still returns 0; id 1 updates the quality tile.
    if (stateId == 0)
        return -1;
    if (auto it = m_stateSettings.find(stateId); it != m_stateSettings.end())
        UpdateTile(it->second, true, true);
    return 0;
}

void MorvuiPresenter::OnSettingUpdated(const std::wstring&) {}

// ---- preset presenters and cards ----

void MorvuiPresenter::CreateSubPresenters()
{
    const int language = m_model->GetLanguage();
    for (const wchar_t* name : { ui_const::kMediaPreset, ui_const::kLayoutPreset, ui_const::kImagePreset,
             ui_const::kFinishingPreset, ui_const::kJobPreset }) {
        // A family without a predefined preset gets no presenter. FindSubPresenter then returns
        // null for it, and applying, updating or deleting a preset of that family returns false.
        PresetModel* preset = m_model->FindPredefinedPreset(name);
        if (!preset)
            continue;
        // Copied into a string so that the comparisons below compare characters; comparing the raw
        // pointers would compare addresses.
        const std::wstring family = name;
        std::unique_ptr<PresetPresenter> presenter;
        if (family == ui_const::kMediaPreset)
            presenter = std::make_unique<MediaPresetPresenter>(preset, language, m_model);
        else if (family == ui_const::kLayoutPreset)
            presenter = std::make_unique<LayoutPresetPresenter>(preset, language, m_model);
        else if (family == ui_const::kImagePreset)
            presenter = std::make_unique<ImagePresetPresenter>(preset, language, m_model);
        else if (family == ui_const::kFinishingPreset)
            presenter = std::make_unique<FinishingPresetPresenter>(preset, language, m_model);
        else
            presenter = std::make_unique<JobPresetPresenter>(preset, language);
        // Replaces and destroys a presenter created by an earlier call, so pointers obtained from
        // FindSubPresenter must not be kept across this method.
        m_subPresenters[family] = std::move(presenter);
    }
}

void MorvuiPresenter::DeleteSubPresenters()
{
    // The names stay in the map with null presenters, which FindSubPresenter reports just like
    // unknown names.
    for (auto& [name, presenter] : m_subPresenters)
        presenter.reset();
}

PresetPresenter* MorvuiPresenter::FindSubPresenter(const std::wstring& name) const
{
    auto it = m_subPresenters.find(name);
    // The map keeps ownership; the caller gets a plain pointer that is valid only until the
    // presenter is replaced or deleted.
    return it == m_subPresenters.end() ? nullptr : it->second.get();
}

void MorvuiPresenter::CreatePresetCard(const std::wstring& name, short id, bool flag)
{
    // The card starts enabled only if the model's ticket check passes. The layout card is also
    // disabled while the folder assistant is active and folding has the value 1.
    bool enabled = m_model->CheckTicketGeneration(true, false);
    if (name == ui_const::kLayoutPreset && IsFolderAssistantActive())
        if (SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding); folding && folding->GetValue() == 1)
            enabled = false;
    // Ownership of the new card passes to SetPresetCard.
    SetPresetCard(name,
        new PresetCard(name, this, m_dialog, static_cast<unsigned>(m_model->GetSettingId(name)), id, flag, enabled));
}

void MorvuiPresenter::SetPresetCard(const std::wstring& name, PresetCard* card)
{
    std::unique_ptr<PresetCard>& slot = m_presetCards[name];
    // Takes ownership and destroys the previous card of that name. The test matters when the same
    // card is set twice: resetting a unique_ptr to the pointer it already holds would delete the
    // card and leave the slot dangling.
    if (slot.get() != card)
        slot.reset(card);
}

PresetCard* MorvuiPresenter::FindPresetCard(const std::wstring& name) const
{
    auto it = m_presetCards.find(name);
    return it == m_presetCards.end() ? nullptr : it->second.get();
}

bool MorvuiPresenter::DisablePresetCard(const std::wstring& name)
{
    PresetCard* card = FindPresetCard(name);
    if (card)
        card->SetEnabled(false);
    // The result tells whether a card of that name exists, not whether its state changed.
    return card != nullptr;
}

// ---- tiles ----

void MorvuiPresenter::AddTile(const std::wstring& name, MorvuiTile* tile)
{
    std::unique_ptr<MorvuiTile>& slot = m_tiles[name];
    // The tile map owns its tiles under the same rule as SetPresetCard, including the guard
    // against adding the same pointer again.
    if (slot.get() != tile)
        slot.reset(tile);
}

MorvuiTile* MorvuiPresenter::FindTile(const std::wstring& name) const
{
    auto it = m_tiles.find(name);
    return it == m_tiles.end() ? nullptr : it->second.get();
}

std::wstring MorvuiPresenter::ResolveTileAlias(const std::wstring& name) const
{
    // Names without an alias come back unchanged; the cut method, for example, resolves to the
    // tile of the cut size.
    auto it = m_tileAliases.find(name);
    return it == m_tileAliases.end() ? name : it->second;
}

void MorvuiPresenter::MarkTileFirstItem(const std::wstring& name)
{
    if (MorvuiTile* tile = FindTile(name))
        tile->MarkFirstItem();
}

std::wstring MorvuiPresenter::Text(const std::wstring& key) const
{
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    const wchar_t* text = resources ? resources->GetText(key.c_str()) : nullptr;
    // A missing key or resource manager gives an empty string, since a std::wstring must not be
    // built from a null pointer.
    return text ? text : L"";
}

std::uint16_t MorvuiPresenter::Icon(const std::wstring& key) const
{
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    // The fallback 200 applies only when there is no resource manager; for an unknown key the
    // manager's own answer is returned.
    return resources ? resources->GetIconId(key.c_str()) : 200;
}

std::wstring MorvuiPresenter::GetNotApplicableText() const { return Text(L"text.qjtSetting.NOT_APPLICABLE"); }

void MorvuiPresenter::TakeValueSnapshot()
{
    // Both maps have to be emptied first, because emplace keeps an existing entry and would leave
    // the old values in place.
    m_valueSnapshot.clear();
    m_companionSnapshot.clear();
    for (const auto& [tileName, tile] : m_tiles)
        for (const std::wstring& name : m_model->GetTileSettingNames(tileName))
            if (SettingStrategy* strategy = m_model->GetStrategy(name)) {
                // A setting listed by several tiles is recorded once. One without a strategy is
                // left out of both maps.
                m_valueSnapshot.emplace(name, strategy->GetValue());
                m_companionSnapshot.emplace(name, strategy->GetCompanionValue().name);
            }
}

// ---- commands and the status-update thread ----

void MorvuiPresenter::OnCommand(const std::string& command)
{
    if (command == "updateAccountingStatus") {
        // All three answers are read anew from the accounting configuration, as the command itself
        // carries no data.
        const bool downloading = IsAccountingDownloadRunning();
        const bool complete = IsAccountingComplete();
        const bool available = HasAccountingInfo();
        m_dialog->UpdateAccountingStatus(available, complete, downloading);
    }
    if (command == "startUpdateThread") {
        // A thread of an earlier command is joined first; it may still send its one command.
        if (m_updateThread.joinable()) {
            // Assigning a new thread to a std::thread that is still joinable would terminate the
            // program.
            StopStatusUpdate();
        }
        // Both flags must be reset before the thread starts. A stop flag left over from the last
        // run would suppress the new thread's message, and a leftover done flag would let
        // StopStatusUpdate skip its message loop and block in join.
        m_stopUpdate = false;
        m_updateDone = false;
        // The window handle is read here, on the calling thread, and handed over by value, so the
        // worker does not touch the dialog object.
        m_updateThread = std::thread(&MorvuiPresenter::RunStatusUpdate, this, m_dialog->GetWindowHandle());
    }
}

void MorvuiPresenter::RunStatusUpdate(plat::HWND window)
{
    // The thread's boundary: a failure is logged and the status stays as it is.
    try {
        // The wait comes before the stop test, so a stop requested during the wait still prevents
        // the message.
        if (vexa::IAccountingConfig* accounting = GetAccountingConfig())
            accounting->WaitingAccountingInfoDownload();
        // Only the address of the text travels in the message. It stays valid for the receiver
        // because the array is static and SendMessageW returns only after the message was handled.
        static const char command[] = "updateAccountingStatus";
        // The dialog's handler runs on the dialog's thread while this one waits.
        if (!m_stopUpdate && window)
            plat::SendMessageW(window, plat::WM_USER, reinterpret_cast<plat::WPARAM>(command), 0);
    } catch (const std::exception& error) {
        UiLog::WriteNarrow(UiLog::kAbsorbed, kPresenterShortSource, error.what());
    } catch (...) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"The accounting status update failed");
    }
    // Reached after success and after both handlers alike. It has to stay the last step, since
    // StopStatusUpdate loops until this flag is set.
    m_updateDone = true;
}

void MorvuiPresenter::StopStatusUpdate()
{
    // Without a thread there is nothing to wait for, so calling this twice or before any start
    // command is harmless.
    if (!m_updateThread.joinable())
        return;
    m_stopUpdate = true;
    // A send that passed the stop test before it was set waits for this thread: serve it.
    while (!m_updateDone) {
        plat::MSG message;
        // Peeking makes Windows deliver messages sent from other threads, while PM_NOREMOVE leaves
        // posted ones in the queue. Without it, the worker would wait in SendMessageW for this
        // thread and this thread would wait for the worker. It works only on the thread that owns
        // the window.
        plat::PeekMessageW(&message, nullptr, 0, 0, plat::PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_updateThread.join();
}

// ---- queries ----

vexa::IAccountingConfig* MorvuiPresenter::GetAccountingConfig() const
{
    vexa::IPrinterConfig* config = m_model->GetSettings();
    return config ? config->GetAccountingConfig() : nullptr;
}

bool MorvuiPresenter::IsFoldingActive() const
{
    SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding);
    // Tests the requested value, as IsFolderAssistantActive does, while CreatePresetCard tests the
    // value from GetValue.
    return folding && folding->GetRequestedValue() != 0;
}

bool MorvuiPresenter::HasFoldingChoice() const
{
    auto* folding = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kFolding));
    // A missing folding setting, or one that is not discrete, counts as having a choice; only a
    // list with fewer than two values gives false.
    return !folding || folding->GetSupportedValues().size() >= 2;
}

bool MorvuiPresenter::IsFolderAssistantActive() const
{
    SettingStrategy* assistant = m_model->GetStrategy(ui_const::kFolderAssistantSetting);
    return assistant && assistant->GetRequestedValue() == 1;
}

bool MorvuiPresenter::IsUsePrinterDefaultsOn() const
{
    SettingStrategy* defaults = m_model->GetStrategy(ui_const::kUsePrinterDefaults);
    return defaults && defaults->GetValue() > 0;
}

bool MorvuiPresenter::HasAccountingInfo() const
{
    vexa::IAccountingConfig* accounting = GetAccountingConfig();
    // A configuration without field ids counts as no accounting information, and
    // OpenAccountingWindow then does not open.
    return accounting && !accounting->GetFieldIds().empty();
}

bool MorvuiPresenter::IsAccountingComplete() const
{
    vexa::IAccountingConfig* accounting = GetAccountingConfig();
    // Complete also means that there is nothing to fill in: without a configuration or fields the
    // result is true. HasAccountingInfo is evaluated first and so protects the pointer from being
    // used when null.
    return !(HasAccountingInfo() && accounting->IsAlwaysRequiredFieldEmpty());
}

bool MorvuiPresenter::IsAccountingDownloadRunning() const
{
    vexa::IAccountingConfig* accounting = GetAccountingConfig();
    return accounting && accounting->IsDownloading();
}

int MorvuiPresenter::GetConnectOption1() const
{
    // Read from GetPrinterConfig, whereas the accounting and user queries go through GetSettings.
    vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
    return config && config->GetConnectOption1() ? 1 : 0;
}

int MorvuiPresenter::GetConnectOption2() const
{
    vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
    return config && config->GetConnectOption2() ? 1 : 0;
}

bool MorvuiPresenter::GetUserConfigValue() const
{
    vexa::IPrinterConfig* config = m_model->GetSettings();
    // Without a configuration or user configuration the flag counts as not set.
    vexa::IUserConfig* user = config ? config->GetUserConfig() : nullptr;
    return user && user->GetFlag();
}

bool MorvuiPresenter::IsExpanded() const { return m_dialog->IsExpanded(); }
void MorvuiPresenter::Expand() { m_dialog->Expand(); }
void MorvuiPresenter::Collapse() { m_dialog->Collapse(); }
void MorvuiPresenter::SetTilePanesOption(int) { m_dialog->SetTilePanesOption(); }

// ---- refresh, menus and small operations ----

void MorvuiPresenter::RefreshAllTiles()
{
    for (auto it = m_tiles.rbegin(); it != m_tiles.rend(); ++it) {
        const std::wstring tileName = it->first;
        for (const std::wstring& name : m_model->GetTileSettingNames(tileName)) {
            // The emplace call returns the recorded value or, for a setting not yet in the
            // snapshot, inserts 0 and returns that. With a recorded 4 and a current 4 the value is
            // unchanged; without a record, a current 2 is compared with 0 and counts as a change.
            const int oldValue = m_valueSnapshot.emplace(name, 0).first->second;
            SettingStrategy* strategy = m_model->GetStrategy(name);
            if (!strategy)
                continue;
            const bool applicable = m_model->IsSettingApplicable(strategy);
            const int value = strategy->GetValue();
            bool refresh = false;
            if (oldValue == value) {
                auto companion = m_companionSnapshot.find(name);
                // A dynamic value can keep its number while the name behind it changes, so equal
                // numbers are not enough and the companion names are compared too. A setting
                // without a recorded companion is not refreshed here.
                refresh = strategy->IsDynamicValue(oldValue, false) && companion != m_companionSnapshot.end()
                    && strategy->GetCompanionValue().name != companion->second && applicable;
            } else {
                refresh = applicable;
            }
            if (refresh) {
                // The setting can have a tile of its own besides the one that lists it, so both
                // names are updated.
                UpdateTile(tileName, IsTileApplicable(tileName), true);
                UpdateTile(name, IsTileApplicable(name), true);
            }
        }
    }
    VerifyDependencies(ui_const::kEmptySettingName);
    for (const auto& [preset, card] : m_presetCards) {
        if (PresetModel* model = m_model->FindPredefinedPreset(preset)) {
            // The model is first given the preset that matches the current settings, so that the
            // card refreshed below shows that one and not an earlier choice.
            const DynamicValue current = model->GetMatchingPreset();
            m_model->UpdatePredefinedPreset(preset, current.id, current.name, true);
        }
        RefreshPresetTile(preset);
    }
}

void MorvuiPresenter::OpenAccountingWindow(const qelan::ActionEvent*)
{
    // The window opens only when the fields are known: not while they are being downloaded and not
    // when there are none.
    if (IsAccountingDownloadRunning() || !HasAccountingInfo())
        return;
    const int language = m_model->GetLanguage();
    ResourceManager* texts = ResourceManager::GetInstance(language);
    // Loaded once into a local, so the pointer tested below is the same one that is called.
    WindowOpeners::Accounting run = WindowOpeners::Instance().accounting.load();
    if (!run) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"The accounting window is not available");
        return;
    }
    run(GetAccountingConfig(), m_mode == 1, texts ? texts->Text(L"text.general.accounting") : std::wstring(), language,
        this, m_dialog ? m_dialog->GetMainDialog() : nullptr);
    if (m_dialog)
        m_dialog->UpdateAccountingStatus(HasAccountingInfo(), IsAccountingComplete(), false);
}

int MorvuiPresenter::CheckPasswordPrint(const qelan::ActionEvent*)
{
    SettingStrategy* destination = m_model->GetStrategy(ui_const::kDocBoxDestination);
    // Returns 1 when no password has to be asked for, 0 when the window stored one, and 2 when it
    // did not or could not be opened. Destination 3 with an empty digest, for example, leads to
    // the window, while destination 2 returns 1 at once.
    if (!destination || destination->GetValue() != 3)
        return 1;
    vexa::IPrinterConfig* config = m_model->GetSettings();
    vexa::IUserConfig* user = config ? config->GetUserConfig() : nullptr;
    if (user && !user->GetPasswordDigest().empty())
        return 1;
    WindowOpeners::PasswordPrint run = WindowOpeners::Instance().passwordPrint.load();
    if (!run) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"The print password window is not available");
        return 2;
    }
    ResourceManager* texts = ResourceManager::GetInstance(m_model->GetLanguage());
    const int result = run(config, texts ? texts->Text(L"text.docBoxDestination.PASSWORD_PRINT") : std::wstring(),
        m_dialog ? m_dialog->GetMainDialog() : nullptr);
    // The OK action stored the digest; a window that ended otherwise stored nothing.
    return result == 0 ? 0 : 2;
}

void MorvuiPresenter::OpenHelpMenu(Anchor anchor)
{
    // Created on first use and kept for later calls; only the anchor is set anew before each
    // opening.
    if (!m_helpMenuPresenter)
        m_helpMenuPresenter = std::make_shared<HelpSubMenu>(
            ResourceManager::GetInstance(m_model->GetLanguage()), m_model, m_dialog);
    m_helpMenuPresenter->SetAnchor(anchor ? *anchor : qelan::ActionEvent {});
    m_helpMenuPresenter->Open();
}

void MorvuiPresenter::OpenUserAuthentication(Anchor anchor)
{
    if (WindowOpeners::UserAuthentication run = WindowOpeners::Instance().userAuthentication.load())
        run(ResourceManager::GetInstance(m_model->GetLanguage()), m_model, this, anchor);
    else
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"The switch user window is not available");
}

bool MorvuiPresenter::ApplyPreset(const std::wstring& presetSettingName, int presetId)
{
    PresetPresenter* presenter = FindSubPresenter(presetSettingName);
    if (!presenter) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"Cannot retrieve preset presenter");
        return false;
    }
    std::wstring name;
    const std::vector<int>& entries = presenter->GetEntries();
    try {
        // The model works with names, so the id is translated first: a custom entry gives its
        // custom name, a predefined one the name of its value. An id outside the list leaves the
        // name empty, and the model is still called with it and decides the result.
        if (std::find(entries.begin(), entries.end(), presetId) == entries.end())
            name.clear();
        else if (presenter->IsCustomEntry(presetId))
            name = presenter->GetEntryCustomName(presetId);
        else if (PresetModel* model = presenter->GetPresetModel())
            name = model->ValueToName(presenter->GetEntryValue(presetId));
    } catch (...) {
        // An id that names no entry applies nothing.
        name.clear();
    }
    return m_model->ApplyPreset(presetSettingName, name);
}

bool MorvuiPresenter::UpdateCustomPreset(const std::wstring& presetSettingName, const std::wstring& presetName)
{
    // The presenter serves only as proof that this preset family exists; the update itself is done
    // by the model.
    if (!FindSubPresenter(presetSettingName))
        return false;
    return m_model->UpdateCustomPreset(presetSettingName, presetName);
}

void MorvuiPresenter::ShowUserName(std::wstring name) { m_dialog->SetUserName(name); }

bool MorvuiPresenter::DeleteCustomPreset(const std::wstring& presetSettingName, int entryId)
{
    PresetPresenter* presetPresenter = FindSubPresenter(presetSettingName);
    if (!presetPresenter) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"Cannot retrieve preset presenter");
        return false;
    }
    try {
        // An entry id without a custom name surfaces as out_of_range and is reported as false;
        // other exceptions pass through to the caller.
        return m_model->DeleteCustomPreset(presetSettingName, presetPresenter->GetEntryCustomName(entryId).c_str());
    } catch (const std::out_of_range&) {
        return false;
    }
}
