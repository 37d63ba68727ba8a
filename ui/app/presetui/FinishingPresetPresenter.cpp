#include "presetui/FinishingPresetPresenter.h"

FinishingPresetPresenter::FinishingPresetPresenter(PresetModel* presetModel, int language, Model* model)
    : PresetPresenter(L"finishingPreset", presetModel, language), m_model(model)
{
    Follow(model, { L"mediaPreset" });
}
