/*
 * Builds the image preset's card icons, a main picture followed by additions, and its list of
 * predefined and custom entries. The card is drawn from the user's values, while the list is
 * filtered by the computed ones. Both read settings with at(), so a single absent setting ends the
 * build with out_of_range: the card then falls back to its default icon and the list stays empty.
 */
#include "presetui/ImagePresetPresenter.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "uimodel/PresetModel.h"
#include "resources/UiConstants.h"

namespace {

bool OneOf(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

} // namespace

ImagePresetPresenter::ImagePresetPresenter(PresetModel* presetModel, int language, Model* model)
    : PresetPresenter(ui_const::kImagePreset, presetModel, language), m_model(model)
{
    if (model) {
        auto* resolution = dynamic_cast<ResolutionStrategy*>(model->GetStrategy(ui_const::kResolution));
        // Determined once at construction, so a strategy whose special value changes later does
        // not alter the card.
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
        const int content = values.at(ui_const::kPrintContent);
        const int quality = values.at(ui_const::kPrintQuality);
        const int colorMode = values.at(ui_const::kColorMode);
        const std::wstring mirror = values.at(ui_const::kMirror) != 0 ? L"On" : L"Off";

        bool qualityBranch = false;
        bool printerDefault = false;
        // Exactly one main picture is chosen, and content takes precedence over quality: content 5
        // with quality 13 shows the content picture. A resolution special value overrides both
        // with the color mode picture.
        if (m_resolutionHasSpecialValue) {
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card." + text(ui_const::kColorMode, colorMode)));
        } else if (content != 0) {
            m_cardIcons.push_back(
                Icon(L"icon.imagePreset.card.print.content." + text(ui_const::kPrintContent, content) + L"." + mirror));
            printerDefault = content == 8;
        } else if (quality != 0) {
            m_cardIcons.push_back(
                Icon(L"icon.imagePreset.card.print.quality." + text(ui_const::kPrintQuality, quality) + L"." + mirror));
            qualityBranch = true;
            printerDefault = quality == 34;
        } else {
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.default"));
        }

        // Color mode 0 adds a second picture. It repeats the content-before-quality order from
        // above so that both pictures describe the same setting.
        if (!m_resolutionHasSpecialValue && colorMode == 0) {
            if (content != 0)
                m_cardIcons.push_back(Icon(L"icon.imagePreset.card.print.content.color."
                    + text(ui_const::kPrintContent, content) + L"." + mirror));
            else if (quality != 0)
                m_cardIcons.push_back(Icon(L"icon.imagePreset.card.print.quality.color."
                    + text(ui_const::kPrintQuality, quality) + L"." + mirror));
        }
        // Quality additions apply only if quality supplied the main picture: quality 13 adds the
        // high-speed icon with content 0, but with content 5 the fine-raster icon appears instead.
        // The content test also holds when color mode supplied the main picture.
        if (qualityBranch) {
            if (OneOf(quality, { 8, 9, 11, 15, 17, 19, 21 }))
                m_cardIcons.push_back(Icon(L"icon.imagePreset.card.plus"));
            else if (OneOf(quality, { 13, 33 }))
                m_cardIcons.push_back(Icon(L"icon.imagePreset.card.highspeed"));
        } else if (OneOf(content, { 5, 6 })) {
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.fineraster"));
        }
        // Independent of the branch taken, so quality 1 adds this icon even beside a content
        // picture.
        if (OneOf(quality, { 1, 22 }))
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.print.quality.auto"));
        if (values.at(ui_const::kStampingStamp) != 0)
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.stamp"));
        if (printerDefault)
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.print.quality.printerdefault"));
    } catch (const std::out_of_range&) {
        LogFailure(L" Image preset presenter", L"Setting value retrieval failed");
        // Replaces icons already pushed before the failure, for instance when only the stamp
        // setting is absent, so a partial set is never shown.
        m_cardIcons.assign(1, Icon(L"icon.imagePreset.card.default"));
    }
    return m_cardIcons;
}

const std::vector<int>& ImagePresetPresenter::GetListEntries()
{
    // Ids restart at 0 on each call, so the list and both maps are emptied together; ids kept from
    // an earlier list may now mean another entry.
    m_listEntries.clear();
    m_predefinedEntries.clear();
    m_customEntries.clear();
    int nextId = 0;
    try {
        const std::map<std::wstring, int> values = m_presetModel->GetComputedValues();
        // The values are matched to the filter's members by position, so their order matters. The
        // mirror default is reduced to a flag: 2 becomes 1, and 0 or a negative value becomes 0.
        const PresetModel::Filter filter = { values.at(ui_const::kResolution), values.at(ui_const::kColorMode),
            values.at(ui_const::kStampingStamp), values.at(ui_const::kStampingFontName),
            values.at(ui_const::kStampingFontSize), values.at(ui_const::kStampingFontColor),
            values.at(ui_const::kStampingLocation), values.at(ui_const::kStampingPosition),
            values.at(ui_const::kStampingText), values.at(ui_const::kColorFeel), values.at(ui_const::kRenderingIntent),
            values.at(ui_const::kRgbProfile), values.at(ui_const::kUseDefaultMirror) > 0 ? 1 : 0 };
        const int custom = m_presetModel->GetCustomValue();
        const int dynamic = m_presetModel->GetDynamicValue();
        for (int value : m_presetModel->GetFilteredSupportedValues(filter)) {
            // Skipped values use up no id: if the supported values are 3, the custom value and 6,
            // then 3 gets id 0 and 6 gets id 1.
            if (value == custom || value == dynamic)
                continue;
            m_listEntries.push_back(nextId);
            m_predefinedEntries[nextId++] = value;
        }
        // Custom presets continue the same numbering. Those marked not valid are listed too, with
        // the flag kept beside the name.
        for (const auto& [name, valid] : InNameOrder(m_presetModel->GetFilteredCustomPresets(filter))) {
            m_listEntries.push_back(nextId);
            m_customEntries[nextId++] = { name, valid };
        }
    } catch (const std::out_of_range&) {
    }
    return m_listEntries;
}
