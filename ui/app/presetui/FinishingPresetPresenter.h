#pragma once
// The finishing family ("finishingPreset"). What the dialog needs of it today: the base entry
// list, captions and icons over the family's preset model, the media family followed, and the
// re-check of followed families after an entry is applied.
#include "presetui/PresetPresenter.h"

class FinishingPresetPresenter final : public PresetPresenter {
public:
    FinishingPresetPresenter(PresetModel* presetModel, int language, Model* model);
    bool ChecksFollowedPresets() override { return true; }

private:
    Model* m_model;
};
