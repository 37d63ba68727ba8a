#pragma once
// What the preset cards, the preset list and the template window ask of the main dialog's
// presenter, which lies in a folder above: its preset presenters, the presets chosen, saved and
// deleted, and the tiles refreshed after a template. MorvuiPresenter implements it.
#include <string>

#include "windows/DialogHost.h"

class Model;
class PresetPresenter;

class PresetHost : public DialogHost {
public:
    virtual Model* GetModel() const = 0;
    virtual std::wstring GetNotApplicableText() const = 0;
    virtual PresetPresenter* FindSubPresenter(const std::wstring& name) const = 0;
    virtual void SelectPreset(const std::wstring& presetSettingName, int presetId, Anchor anchor) = 0;
    virtual void OpenPresetCard(const std::wstring& presetSettingName, const qelan::ActionEvent* event) = 0;
    virtual bool UpdateCustomPreset(const std::wstring& presetSettingName, const std::wstring& presetName) = 0;
    // Deletes the custom preset of a preset list entry; false without preset presenter or model.
    virtual bool DeleteCustomPreset(const std::wstring& presetSettingName, int entryId) = 0;
    virtual void RefreshAllTiles() = 0;
    virtual void TakeValueSnapshot() = 0;
    // Every preset card from its family's current preset (after the settings changed at once).
    virtual void RefreshPresetTiles() = 0;
    // The media-size tile's text and icon from the current media size.
    virtual void UpdateMediaSizeTile() = 0;
};
