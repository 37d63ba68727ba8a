#pragma once
// What the setting windows' rules (DependencyVerifierChain, ContradictionCheck) and the widget
// callbacks ask of the main dialog's presenter, which lies in a folder above: its tiles, its
// preset cards, the setting changes and windows a control starts, and the model queries the rules
// depend on. MorvuiPresenter implements it.
#include <string>
#include <vector>

class MorvuiTile;

namespace qelan {
struct ActionEvent;
}

// The placement record of the control that started an action; windows that follow are placed
// at it. Null where no control started the action.
using Anchor = const qelan::ActionEvent*;

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // 0 the driver dialog, 1 the soft-proof window.
    virtual int GetMode() const = 0;
    virtual MorvuiTile* FindTile(const std::wstring& name) const = 0;
    // The tile that shows a setting ("cutSize" for "cutMethod"), else the name itself.
    virtual std::wstring ResolveTileAlias(const std::wstring& name) const = 0;
    // Rewrites the tile of a setting. Tile state: 0 not enabled, 1 enabled and refreshed after a
    // change, 2 enabled and refreshed otherwise.
    virtual void UpdateTile(const std::wstring& name, bool enabled, bool afterChange) = 0;
    // Disables the preset card stored under the name; false without one.
    virtual bool DisablePresetCard(const std::wstring& name) = 0;
    virtual void RefreshPresetTile(const std::wstring& group) = 0;
    virtual void RefreshLayoutPreset() = 0;
    virtual void UpdatePrinterLink() = 0;

    // companion 1 is the new dynamic entry, companion 2 the one shown before; a null text: none.
    virtual void HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int companionId1 = 0,
        const wchar_t* companionText1 = nullptr, int companionId2 = 0, const wchar_t* companionText2 = nullptr)
        = 0;
    virtual void ToggleBooleanSetting(const std::wstring& name, Anchor anchor) = 0;
    // The window of a composed tile; the settings list (kind 1) of a discrete setting.
    virtual void OpenComposedSettingWindow(
        const std::wstring& composedName, const std::vector<std::wstring>& settingNames, Anchor anchor)
        = 0;
    virtual void OpenDiscreteSettingWindow(int kind, const std::wstring& settingName, Anchor anchor) = 0;

    virtual bool IsFoldingActive() const = 0;
    virtual bool IsFolderAssistantActive() const = 0;
    virtual bool IsUsePrinterDefaultsOn() const = 0;
    virtual int GetConnectOption2() const = 0;

    // The contradiction check's calls: the dependency rules of a changed setting run, the preset
    // card of a setting's preset group is brought up to date, an overruled setting's tile is
    // marked.
    virtual void VerifyDependencies(const std::wstring& name) = 0;
    virtual void SyncPresetOfSetting(const std::wstring& name) = 0;
    virtual void HighlightTile(const std::wstring& name) = 0;
    // Settings were written back behind the tiles (a contradiction cancelled): the soft-proof
    // window evaluates its page again and redraws it; the driver dialog has nothing to redo.
    virtual void OnSettingWindowApplied() { }
};
