#pragma once
// The layout family ("layoutPreset"): the card layers media, strips and cut, alignment, rotation,
// shift and scaling; it follows the media family.
#include "presetui/PresetPresenter.h"

class LayoutPresetPresenter final : public PresetPresenter {
public:
    LayoutPresetPresenter(PresetModel* presetModel, int language, Model* model);
    const std::vector<std::uint16_t>& GetCardIcons() override;
    bool ChecksFollowedPresets() override { return true; }

private:
    void AddMediaIcons(const std::map<std::wstring, int>& values);
    void AddAlignmentIcons(const std::map<std::wstring, int>& values);
    void AddRotationIcons(const std::map<std::wstring, int>& values);
    void AddScaleIcons(const std::map<std::wstring, int>& values);
    void Add(const wchar_t* part);

    Model* m_model { nullptr };
};
