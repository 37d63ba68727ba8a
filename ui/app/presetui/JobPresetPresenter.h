#pragma once
// The job family ("jobPreset"): a custom combination shows collation and page order on its card.
#include "presetui/PresetPresenter.h"

class JobPresetPresenter final : public PresetPresenter {
public:
    JobPresetPresenter(PresetModel* presetModel, int language);
    const std::vector<std::uint16_t>& GetCardIcons() override;
};
