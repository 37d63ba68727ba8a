#pragma once
// The image family ("imagePreset"): the card layers print content or quality, colour, mirroring
// and stamping; the soft-proof list keeps the presets that fit the current image values.
#include "presetui/PresetPresenter.h"

class ImagePresetPresenter final : public PresetPresenter {
public:
    ImagePresetPresenter(PresetModel* presetModel, int language, Model* model);
    const std::vector<std::uint16_t>& GetCardIcons() override;
    const std::vector<int>& GetListEntries() override;

private:
    std::vector<int> m_listEntries;
    Model* m_model { nullptr };
    // The printer decides the resolution: the card shows only the colour mode.
    bool m_resolutionHasSpecialValue { false };
};
