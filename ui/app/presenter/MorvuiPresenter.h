#pragma once
// The common base of the driver dialog's and the soft-proof window's presenters: builds the
// tiles of the UI definition into the main dialog, carries every setting change to the model,
// refreshes the tiles that show what changed, and answers the main dialog's text commands.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/components/Widget.h"
#include "plat/Window.h"
#include "settings/SettingChangeNotifier.h"
#include "presetui/PresetHost.h"
#include "windows/DiscreteChoice.h"

class Model;
class MorvuiDialog;
class MorvuiTile;
class SettingStrategy;
class PresetPresenter;
class PresetCard;
class PresetList;
class TemplatePresenter;
class HelpCallback;
class HyperlinkCallback;
class PrinterInfoCallback;
class PrinterInkInfoCallback;
class AccountingCallback;
class ComposedWindowTable;
class DependentChangeHandler;
class HelpSubMenu;
class ResourceManager;
class MorvuiPresenter;
struct DynamicValue;

namespace vexa {
class IAccountingConfig;
} // namespace vexa

// A callback that does nothing, for the places of the dialog where one is required.
class EmptyCallback final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override { return 0; }
};

class MorvuiPresenter : public vexa::ISettingChangeNotifiable, public PresetHost {
public:
    // The change callback of a list window (owned by the presenter while the window is the last
    // one opened).
    using WindowCallback = qelan::ItemsChangedCallback;

    MorvuiPresenter(Model* model, MorvuiDialog* dialog, int mode);
    MorvuiPresenter(const MorvuiPresenter&) = delete;
    MorvuiPresenter& operator=(const MorvuiPresenter&) = delete;

    // Virtual operations, in this order.
    ~MorvuiPresenter() override;
    // A data-model observer reports a change of state; RefreshTileById does the work.
    void onChange(int stateId) override;
    // Runs the window modally; the dialog's result.
    virtual int Run() = 0;
    virtual void HandleTextSettingChange(const std::wstring& name, const wchar_t* text, Anchor anchor);
    // companion 1 is the new dynamic entry, companion 2 the one shown before; a null text: none.
    void HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int companionId1 = 0,
        const wchar_t* companionText1 = nullptr, int companionId2 = 0,
        const wchar_t* companionText2 = nullptr) override;
    // A setting window has changed a setting; nothing here.
    virtual void OnSettingUpdated(const std::wstring& name);
    void SelectPreset(const std::wstring& presetSettingName, int presetId, Anchor anchor) override = 0;
    void OpenPresetCard(const std::wstring& presetSettingName, const qelan::ActionEvent* event) override = 0;
    void RefreshAllTiles() override;
    void TakeValueSnapshot() override;
    // The pending change handler has committed a change and its dependants.
    virtual void OnChangesApplied() = 0;
    // Rewrites the tile of a setting from the current settings. Tile state: 0 not enabled,
    // 1 enabled and refreshed after a change, 2 enabled and refreshed otherwise.
    void UpdateTile(const std::wstring& name, bool enabled, bool afterChange) override;

    // -1 for state 0; otherwise refreshes the tile that shows the state (if any) and gives 0.
    int RefreshTileById(int stateId);

    // Preset presenters and cards.
    void CreateSubPresenters();
    void DeleteSubPresenters();
    PresetPresenter* FindSubPresenter(const std::wstring& name) const override;
    // Every preset card from its family's current preset (after the settings changed at once).
    void RefreshPresetTiles() override;
    void CreatePresetCard(const std::wstring& name, short id, bool flag);
    // Replaces (and deletes) the card stored under the name.
    void SetPresetCard(const std::wstring& name, PresetCard* card);
    PresetCard* FindPresetCard(const std::wstring& name) const;
    bool DisablePresetCard(const std::wstring& name) override;

    // Tiles. AddTile takes the tile over; a tile it replaces is deleted.
    void AddTile(const std::wstring& name, MorvuiTile* tile);
    MorvuiTile* FindTile(const std::wstring& name) const override;
    const std::map<std::wstring, std::unique_ptr<MorvuiTile>>& GetTiles() const { return m_tiles; }
    // The tile that shows a setting ("cutSize" for "cutMethod"), else the name itself.
    std::wstring ResolveTileAlias(const std::wstring& name) const override;
    void MarkTileFirstItem(const std::wstring& name);

    int GetMode() const override { return m_mode; }
    Model* GetModel() const override { return m_model; }
    MorvuiDialog* GetDialog() const { return m_dialog; }
    std::wstring GetNotApplicableText() const override;
    bool IsLiveUpdate() const { return m_liveUpdate; }
    void SetLiveUpdate(bool on) { m_liveUpdate = on; }
    const std::map<std::wstring, int>& GetValueSnapshot() const { return m_valueSnapshot; }
    const std::map<std::wstring, std::wstring>& GetCompanionSnapshot() const { return m_companionSnapshot; }
    DependentChangeHandler* GetPendingChange() const { return m_pendingChange.get(); }
    TemplatePresenter* GetTemplatePresenter() const { return m_templatePresenter.get(); }

    // The main dialog's text commands: "updateAccountingStatus", "startUpdateThread".
    void OnCommand(const std::string& command);
    // Keeps the status-update thread from sending any more and joins it, serving what it sends
    // meanwhile. Runs on the dialog's thread; the derived presenters call it first in their
    // destructors, while the dialog they embed still exists (the destructor here calls it too).
    void StopStatusUpdate();

    // Queries of the model.
    bool IsFoldingActive() const override;
    bool HasFoldingChoice() const;
    bool IsFolderAssistantActive() const override;
    bool IsUsePrinterDefaultsOn() const override;
    bool HasAccountingInfo() const;
    bool IsAccountingComplete() const;
    bool IsAccountingDownloadRunning() const;
    int GetConnectOption1() const;
    int GetConnectOption2() const override;
    bool GetUserConfigValue() const;
    bool IsExpanded() const;
    void Expand();
    void Collapse();
    void SetTilePanesOption(int option);

    // Main view and tile building.
    void BuildMainView(Model* model, MorvuiDialog* dialogArea, MorvuiPresenter* presenter);
    void GetPrinterInfoTexts(Model* model, std::wstring& text1, std::wstring& text2, std::wstring& text3,
        std::wstring& text4, std::wstring& text5);
    std::wstring BuildPrinterLink() const;
    void UpdatePrinterLink() override;
    void UpdateDestinationTile();
    bool HasFoldingValues() const;
    bool IsStampingAvailable() const;

    // Setting changes and tile refresh.
    void ApplySettingValue(const std::wstring& name, int value, Anchor anchor, const DynamicValue& companion1,
        const DynamicValue& companion2);
    void ApplySettingText(const std::wstring& name, const wchar_t* text, Anchor anchor);
    void CreateChangeHandler(const std::wstring& name, const std::map<SettingStrategy*, int>& changes, Anchor anchor);
    void VerifyDependencies(const std::wstring& name) override;
    void UpdateTileAndComposite(const std::wstring& name);
    // Rotation and positioning follow whether rotation applies; the layout preset card with them.
    void UpdateLayoutTiles();
    void UpdateStampingTile();
    // The media-size tile's text and icon from the current media size; the not-applicable look
    // when the setting does not apply.
    void UpdateMediaSizeTile() override;
    // Every tile and preset card shown again from `model`, then the dependencies checked.
    void ReloadAllTiles(Model* model);
    void RefreshPresetOf(const std::wstring& name);
    void RefreshPresetTile(const std::wstring& group) override;
    void SyncPresetModel(const std::wstring& presetName, bool reset, bool apply);
    void RefreshLayoutPreset() override;
    void RefreshImagePreset();
    void RefreshFinishingPreset();
    bool IsTileApplicable(const std::wstring& name) const;
    void ToggleBooleanSetting(const std::wstring& name, Anchor anchor) override;
    bool OpenDestinationWindow(Anchor anchor);
    // The colour management window; 1 when it changed settings, else 0.
    std::uint8_t OpenColorWindow(ResourceManager* resourceManager, Anchor anchor);
    // The windows of the composed tiles; each true when the window changed settings (false, with
    // a log line, when no window folder registered the window).
    bool OpenCutSizeWindow(ResourceManager* resourceManager, Anchor anchor);
    bool OpenPositioningWindow(ResourceManager* resourceManager, Anchor anchor);
    bool OpenScalingWindow(ResourceManager* resourceManager, Anchor anchor);
    bool OpenQualityWindow(ResourceManager* resourceManager, Anchor anchor);
    bool OpenStampingWindow(ResourceManager* resourceManager, Anchor anchor);
    bool OpenInkDetailsWindow(ResourceManager* resourceManager, Anchor anchor);
    // The windows the window folders build, by composed setting name (RegisterLengthWindows and
    // the like register them); the operations above run them.
    static ComposedWindowTable& ComposedWindows();
    // The window of a composed tile; the settings list (kind 1) of a discrete setting.
    void OpenComposedSettingWindow(
        const std::wstring& composedName, const std::vector<std::wstring>& settingNames, Anchor anchor) override;
    void OpenDiscreteSettingWindow(int kind, const std::wstring& settingName, Anchor anchor) override;
    // The plain value list of a setting, opened by setting windows.
    void OpenValueListWindow(int kind, const std::wstring& settingName, Anchor anchor);
    void OpenMediaSourceWindow(ResourceManager* resourceManager, Anchor anchor);
    void OpenPrintAreaWindow(Anchor anchor);
    // Replaces the open preset list by a new one (null when it could not be made).
    PresetList* ShowPresetList(const std::wstring& presetSettingName, const std::vector<int>& presetIds,
        Anchor anchor);
    // The help action of a setting's windows, made on first use; null without help topic.
    HelpCallback* GetHelpCallback(const std::wstring& settingName);
    // The list window of a setting's choices (the soft-proof mode list has a header item).
    void OpenListWindow(int kind, const std::wstring& settingName, DiscreteChoices choices, Anchor anchor);

    // Refresh, menus and small operations.
    void OpenAccountingWindow(const qelan::ActionEvent* event);
    int CheckPasswordPrint(const qelan::ActionEvent* event);
    void OpenHelpMenu(Anchor anchor);
    void OpenUserAuthentication(Anchor anchor);
    bool ApplyPreset(const std::wstring& presetSettingName, int presetId);
    bool UpdateCustomPreset(const std::wstring& presetSettingName, const std::wstring& presetName) override;
    // Deletes the custom preset of a preset list entry; false without preset presenter or model.
    bool DeleteCustomPreset(const std::wstring& presetSettingName, int entryId) override;
    void ShowUserName(std::wstring name);

    // The names the contradiction check uses: the preset card of a setting's preset group is
    // brought up to date, an overruled setting's tile is marked (the pending change handler
    // reports the commit through OnChangesApplied afterwards).
    void SyncPresetOfSetting(const std::wstring& name) override { RefreshPresetOf(name); }
    void HighlightTile(const std::wstring& name) override { MarkTileFirstItem(name); }

    // Texts and icons of the model's language.
    std::wstring Text(const std::wstring& key) const;
    std::uint16_t Icon(const std::wstring& key) const;

protected:
    friend class TileBuilder; // reads TileValueText

    // The body of the status-update thread: waits for the accounting downloads, then sends
    // "updateAccountingStatus" to the dialog's window (its handle taken on the dialog's thread
    // when the thread started: the platform refuses a send to a window that is gone).
    void RunStatusUpdate(plat::HWND window);
    vexa::IAccountingConfig* GetAccountingConfig() const;
    // The value text of the tile presenter with the "text.mediaSize." rule applied.
    std::wstring TileValueText(const std::wstring& name) const;
    // Remembers a preset's card title and icons, syncs the preset model, refreshes its card when
    // either changed.
    void SyncAndRefreshPreset(const std::wstring& group, PresetPresenter* presetPresenter, bool apply);
    // Runs the registered window of a composed setting.
    bool RunComposedWindow(const wchar_t* name, ResourceManager* resourceManager, Anchor anchor);
    // The preset presenter of a preset-bound setting, else null.
    PresetPresenter* BoundPresetPresenter(SettingStrategy* strategy) const;
    // The rule of a change: a setting outside presets is always written; a preset-bound one only
    // when `differs`, and its preset follows.
    void HandleChange(const std::wstring& name, const std::function<bool(SettingStrategy&)>& differs,
        const std::function<void(bool presetBound)>& write);

    std::map<std::wstring, std::unique_ptr<PresetPresenter>> m_subPresenters;
    std::map<std::wstring, int> m_valueSnapshot;
    std::map<std::wstring, std::wstring> m_companionSnapshot;
    bool m_liveUpdate { true };
    std::unique_ptr<DependentChangeHandler> m_pendingChange;
    std::map<std::wstring, std::unique_ptr<MorvuiTile>> m_tiles;
    Model* m_model { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    std::map<std::wstring, std::wstring> m_tileAliases;
    std::unique_ptr<WindowCallback> m_windowCallback;
    std::map<std::wstring, std::unique_ptr<PresetCard>> m_presetCards;
    // The preset list presenter of the open preset list; its type is erased so that the owner
    // of the class can keep it in its own folder.
    std::shared_ptr<void> m_windowPresenter;
    int m_mode { 0 };
    std::shared_ptr<HyperlinkCallback> m_hyperlinkCallback;
    std::shared_ptr<PrinterInfoCallback> m_printerInfoCallback;
    std::shared_ptr<PrinterInkInfoCallback> m_printerInkInfoCallback;
    std::shared_ptr<EmptyCallback> m_emptyCallback;
    std::shared_ptr<AccountingCallback> m_accountingCallback;
    std::unique_ptr<qelan::Item> m_currentItem;
    std::shared_ptr<TemplatePresenter> m_templatePresenter;
    std::shared_ptr<HelpSubMenu> m_helpMenuPresenter;
    std::shared_ptr<HelpCallback> m_mainHelpCallback;
    std::map<std::wstring, std::unique_ptr<HelpCallback>> m_helpCallbacks;
    std::map<int, std::wstring> m_stateSettings;
    std::thread m_updateThread;
    std::atomic<bool> m_stopUpdate { false };
    std::atomic<bool> m_updateDone { false };
};
