/*
 * Picks the card icons for the job family: a custom combination gets one icon whose key is spelled
 * from collation and page order, while other values and a missing setting fall back to the base
 * class icons.
 */
#include "presetui/JobPresetPresenter.h"

#include <stdexcept>

#include "uimodel/PresetModel.h"
#include "resources/UiConstants.h"

JobPresetPresenter::JobPresetPresenter(PresetModel* presetModel, int language)
    : PresetPresenter(ui_const::kJobPreset, presetModel, language)
{
}

const std::vector<std::uint16_t>& JobPresetPresenter::GetCardIcons()
{
    m_cardIcons.clear();
    const int current = m_presetModel->GetCurrentValue();
    if (current != m_presetModel->GetCustomValue())
        return PresetPresenter::GetCardIcons();
    try {
        const std::map<std::wstring, int> values = m_presetModel->GetComputedValues();
        const std::wstring order = values.at(ui_const::kReverseOrder) == 0 ? L"FRONT_TO_BACK" : L"BACK_TO_FRONT";
        const std::wstring collate = values.at(ui_const::kCollate) != 0 ? L"ON" : L"OFF";
        // Collate 1 with reverse order 0 gives a key ending in ".ON.FRONT_TO_BACK".
        m_cardIcons.push_back(
            Icon(L"icon.jobPreset.card." + m_presetModel->ValueToName(current) + L"." + collate + L"." + order));
    } catch (const std::out_of_range&) {
        LogFailure(L" Job preset presenter", L"Setting value retrieval failed");
        return PresetPresenter::GetCardIcons();
    }
    return m_cardIcons;
}
