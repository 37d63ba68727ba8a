#include "presetui/ImagePresetPresenter.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "model/Model.h"
#include "model/Strategies.h"
#include "presets/PresetModel.h"

namespace {

bool OneOf(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

} // namespace

ImagePresetPresenter::ImagePresetPresenter(PresetModel* presetModel, int language, Model* model)
    : PresetPresenter(L"imagePreset", presetModel, language), m_model(model)
{
    if (model) {
        auto* resolution = dynamic_cast<ResolutionStrategy*>(model->GetStrategy(L"resolution"));
        m_resolutionHasSpecialValue = resolution && resolution->GetSpecialValue() == -1;
    }
}

const std::vector<std::uint16_t>& ImagePresetPresenter::GetCardIcons()
{
    m_cardIcons.clear();
    try {
        const std::map<std::wstring, int> values = m_presetModel->GetValues();
        const auto& strategies = m_presetModel->GetSettingStrategies();
        auto text = [&](const wchar_t* setting, int value) { return strategies.at(setting)->ValueToText(value); };
        const int content = values.at(L"printContent");
        const int quality = values.at(L"printQuality");
        const int colorMode = values.at(L"colorMode");
        const std::wstring mirror = values.at(L"mirror") != 0 ? L"On" : L"Off";

        bool qualityBranch = false;
        bool printerDefault = false;
        if (m_resolutionHasSpecialValue) {
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card." + text(L"colorMode", colorMode)));
        } else if (content != 0) {
            m_cardIcons.push_back(
                Icon(L"icon.imagePreset.card.print.content." + text(L"printContent", content) + L"." + mirror));
            printerDefault = content == 8;
        } else if (quality != 0) {
            m_cardIcons.push_back(
                Icon(L"icon.imagePreset.card.print.quality." + text(L"printQuality", quality) + L"." + mirror));
            qualityBranch = true;
            printerDefault = quality == 34;
        } else {
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.default"));
        }

        if (!m_resolutionHasSpecialValue && colorMode == 0) {
            if (content != 0)
                m_cardIcons.push_back(Icon(
                    L"icon.imagePreset.card.print.content.color." + text(L"printContent", content) + L"." + mirror));
            else if (quality != 0)
                m_cardIcons.push_back(Icon(
                    L"icon.imagePreset.card.print.quality.color." + text(L"printQuality", quality) + L"." + mirror));
        }
        if (qualityBranch) {
            if (OneOf(quality, { 8, 9, 11, 15, 17, 19, 21 }))
                m_cardIcons.push_back(Icon(L"icon.imagePreset.card.plus"));
            else if (OneOf(quality, { 13, 33 }))
                m_cardIcons.push_back(Icon(L"icon.imagePreset.card.highspeed"));
        } else if (OneOf(content, { 5, 6 })) {
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.fineraster"));
        }
        if (OneOf(quality, { 1, 22 }))
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.print.quality.auto"));
        if (values.at(L"stampingStamp") != 0)
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.stamp"));
        if (printerDefault)
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.print.quality.printerdefault"));
    } catch (const std::out_of_range&) {
        LogFailure(L" Image preset presenter", L"Setting value retrieval failed");
        m_cardIcons.assign(1, Icon(L"icon.imagePreset.card.default"));
    }
    return m_cardIcons;
}

const std::vector<int>& ImagePresetPresenter::GetListEntries()
{
    m_listEntries.clear();
    m_predefinedEntries.clear();
    m_customEntries.clear();
    int nextId = 0;
    try {
        const std::map<std::wstring, int> values = m_presetModel->GetComputedValues();
        const PresetModel::Filter filter = { values.at(L"resolution"), values.at(L"colorMode"),
            values.at(L"stampingStamp"), values.at(L"stampingFontName"), values.at(L"stampingFontSize"),
            values.at(L"stampingFontColor"), values.at(L"stampingLocation"), values.at(L"stampingPosition"),
            values.at(L"stampingText"), values.at(L"colorFeel"), values.at(L"renderingIntent"),
            values.at(L"RGBprofile"), values.at(L"useDefaultMirror") > 0 ? 1 : 0 };
        const int custom = m_presetModel->GetCustomValue();
        const int dynamic = m_presetModel->GetDynamicValue();
        for (int value : m_presetModel->GetFilteredSupportedValues(filter)) {
            if (value == custom || value == dynamic)
                continue;
            m_listEntries.push_back(nextId);
            m_predefinedEntries[nextId++] = value;
        }
        for (const auto& [name, valid] : m_presetModel->GetFilteredCustomPresets(filter)) {
            m_listEntries.push_back(nextId);
            m_customEntries[nextId++] = { name, valid };
        }
    } catch (const std::out_of_range&) {
    }
    return m_listEntries;
}
