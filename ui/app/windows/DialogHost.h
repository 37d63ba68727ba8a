#pragma once
// What the setting windows' rules (DependencyVerifierChain, ContradictionCheck) ask of the main
// dialog's presenter, which lies in a folder above: its tiles, its preset cards and the model
// queries the rules depend on. MorvuiPresenter implements it.
#include <string>

class MorvuiTile;

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // 0 the driver dialog, kSoftProofMode the soft-proof window.
    virtual int GetMode() const = 0;
    virtual MorvuiTile* FindTile(const std::wstring& name) const = 0;
    // Rewrites the tile of a setting. Tile state: 0 not enabled, 1 enabled and refreshed after a
    // change, 2 enabled and refreshed otherwise.
    virtual void UpdateTile(const std::wstring& name, bool enabled, bool afterChange) = 0;
    // Disables the preset card stored under the name; false without one.
    virtual bool DisablePresetCard(const std::wstring& name) = 0;
    virtual void RefreshPresetTile(const std::wstring& group) = 0;
    virtual void RefreshLayoutPreset() = 0;

    virtual bool IsFoldingActive() const = 0;
    virtual bool IsFolderAssistantActive() const = 0;
    virtual bool IsUsePrinterDefaultsOn() const = 0;
    virtual int GetConnectOption2() const = 0;

    // The contradiction check's calls: the dependency rules of a changed setting run, the preset
    // card of a setting's preset group is brought up to date, an overruled setting's tile is
    // marked, the values the check put back are restored.
    virtual void VerifyDependencies(const std::wstring& name) = 0;
    virtual void SyncPresetOfSetting(const std::wstring& name) = 0;
    virtual void HighlightTile(const std::wstring& name) = 0;
    virtual void OnValuesRestored() = 0;
};
