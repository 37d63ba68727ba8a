/*
 * Turns a setting's allowed values into the rows of a list window, each with id, icon, text,
 * selection mark and the value to apply. The plain builder skips dynamic values, the discrete
 * builder expands them into named entries and merges in what the printer reports, and the source
 * builder takes its texts from the caller. They begin by fetching the strategy and throw if it is
 * missing, so a returned list always comes from a real setting.
 */
#include "windows/ListWindowChoices.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "device/Media.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "settings/ModelGroups.h"

namespace {

constexpr int kManualFeed = 7;

[[noreturn]] void RefuseSetting()
{
    UiLog::Write(UiLog::kFailure, kPresenterSource, L"Discrete setting info/resource manager creation failed");
    throw MorvuiException("Discrete setting information could not be retrieved or resource manager creation failed");
}

// Never returns null: a missing strategy or one of another type is logged and thrown, which lets
// callers use the result unchecked.
DiscreteSettingStrategy* DiscreteStrategyLogged(Model& model, const std::wstring& name)
{
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Creating discrete setting window");
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(name));
    if (!strategy)
        RefuseSetting();
    return strategy;
}

std::unique_ptr<DiscreteChoice> Choice(int id, std::uint16_t icon, std::wstring text, bool selected, int value,
                                       int overrideValue = -1)
{
    qelan::Item item(id, icon, std::move(text), selected);
    return std::make_unique<DiscreteChoice>(std::move(item), value, overrideValue);
}

std::wstring ValueName(SettingStrategy& strategy, int value)
{
    // The name becomes part of resource keys, so a value without one still yields a usable key,
    // such as one ending in ".12" for 12.
    return strategy.TryValueToText(value).value_or(std::to_wstring(value));
}


// Custom media type position (from 1) -> the media type its name stands for (1 when none).
std::map<int, int> CustomTypeMap(MediaTypeStrategy& strategy)
{
    std::map<int, int> map;
    for (const DynamicValue& entry : strategy.GetDynamicValues()) {
        const int type = EnumerationValue(L"MEDIA_TYPE_ENUM", entry.name.c_str());
        // A negative result means the name is no known media type and maps to 1. If two entries
        // share an id, the later one wins.
        map[entry.id] = type < 0 ? 1 : type;
    }
    return map;
}

template<class List>
bool HasName(const List& list, const std::wstring& name)
{
    return std::any_of(list.begin(), list.end(), [&](const auto* entry) {
        // Null entries and entries without a name never match, so the comparison cannot read
        // through a null pointer.
        return entry && entry->getName() && name == entry->getName();
    });
}

} // namespace

std::wstring ListHeaderText(const ResourceManager& resources, const std::wstring& settingName, bool fallback)
{
    std::wstring header = resources.Text((L"text.general." + settingName + L".listHeader").c_str());
    if (header.empty() && fallback)
        header = resources.Text((L"text." + settingName).c_str());
    return header;
}

DiscreteChoices BuildValueListChoices(Model& model, ResourceManager& resources, const std::wstring& settingName)
{
    DiscreteSettingStrategy* strategy = DiscreteStrategyLogged(model, settingName);
    DiscreteChoices choices;
    int current = strategy->GetComputedValue();
    int position = 0;
    for (int v : strategy->GetAllowedValues()) {
        // The position advances before the dynamic test, so a skipped value uses up its id: of
        // three values with the second dynamic, the rows get offsets 0 and 2.
        int id = kFirstListItemId + position++;
        if (strategy->SelectsDynamicValue(v, false)) {
            UiLog::Write(
                UiLog::kWarning, kPresenterSource, L"Discrete setting - dynamic strategy value not hanfdled !!!");
            continue;
        }
        std::wstring name = ValueName(*strategy, v);
        choices.push_back(Choice(id, ValueIconId(resources, settingName, name),
                                 resources.Text((L"text." + settingName + L"." + name).c_str()), v == current, v));
    }
    return choices;
}

DiscreteChoices BuildDiscreteSettingChoices(Model& model, ResourceManager& resources, const std::wstring& settingName)
{
    vexa::IPrinterConfig* config = model.GetPrinterConfig();
    std::vector<std::int32_t> loadedTypes, loadedSizes;
    vexa::IPrinterConfig::DynamicMediaTypes printerTypes;
    // Without a configuration these lists stay empty, and no row is marked as loaded.
    if (config) {
        loadedTypes = config->GetMediaTypesForMediaSize(0, 0);
        loadedSizes = config->GetMediaSizesForMediaType(0, 0);
        printerTypes = config->GetDynamicMediaTypesForMediaSize(0, 0);
    }
    auto* mediaSource = dynamic_cast<MediaSourceStrategy*>(model.GetStrategy(ui_const::kMediaSource));
    // A model without a media source strategy has no manual feed to consider.
    bool manualFeed
        = settingName == ui_const::kMediaSize && mediaSource && mediaSource->GetComputedValue() == kManualFeed;
    DiscreteSettingStrategy* strategy = DiscreteStrategyLogged(model, settingName);

    std::map<int, int> overrides;
    auto* mediaType = dynamic_cast<MediaTypeStrategy*>(strategy);
    if (config && vexa::IsCommandProtocolModel(config->GetPrinterModel()) && model.HasResolutionSpecialValue()
        && settingName == ui_const::kMediaType && mediaType)
        overrides = CustomTypeMap(*mediaType);
    // With overrides present the allowed values are replaced by 0 and 1. An empty map, even on a
    // matching printer, keeps the ordinary values.
    std::vector<int> values = overrides.empty() ? strategy->GetAllowedValues() : std::vector<int> { 0, 1 };

    bool isSize = settingName == ui_const::kMediaSize, isType = settingName == ui_const::kMediaType;
    int current = strategy->GetComputedValue();
    DiscreteChoices choices;
    int n = 0;
    for (int v : values) {
        // Size 1 is not offered under manual feed, in line with the dependency rule that resets
        // it. Counting it still keeps the ids of later rows unchanged.
        if (manualFeed && v == 1) {
            ++n;
            continue;
        }
        if (strategy->SelectsDynamicValue(v, false)) {
            std::vector<DynamicValue> entries = strategy->GetDynamicValues();
            vexa::IPrinterConfig::DynamicMediaSizes printerSizes;
            if (config)
                printerSizes = config->GetDynamicMediaSizesForMediaType(0, 0);
            // Printer sizes come first in the printer's order, with the id of the entry of the
            // same name or else 1; entries the printer lacks follow. Entries 5 "A" and 6 "B" with
            // printer sizes "B" and "C" give 6 "B", 1 "C", 5 "A". With no entries at all the merge
            // is skipped.
            if (isSize && !entries.empty()) {
                std::vector<DynamicValue> merged;
                for (const auto* size : printerSizes) {
                    std::wstring name = size && size->getName() ? size->getName() : L"";
                    int id = 1;
                    for (const DynamicValue& entry : entries)
                        if (entry.name == name)
                            id = entry.id;
                    merged.push_back({ id, name });
                }
                for (const DynamicValue& entry : entries)
                    if (!HasName(printerSizes, entry.name))
                        merged.push_back(entry);
                entries = std::move(merged);
            }
            DynamicValue chosen = strategy->GetComputedDynamicValue();
            for (const DynamicValue& entry : entries) {
                bool loaded = HasName(printerTypes, entry.name) || HasName(printerSizes, entry.name);
                std::wstring icon = L"icon." + settingName + (loaded ? L".LOADED" : L".0");
                std::wstring text = entry.name;
                // A name that starts with this prefix is itself a resource key and gets
                // translated; other names are shown as they are.
                if (text.rfind(L"text.mediaSize.", 0) == 0)
                    text = resources.Text(entry.name.c_str());
                auto over = overrides.find(entry.id);
                // Dynamic rows keep the entry's own id, and the value only says "dynamic": 2 for
                // sizes, 1 otherwise. Id and name must both match for the selection, since several
                // merged sizes can share id 1. With an override of 12, EffectiveValue gives 12
                // instead of 1.
                choices.push_back(Choice(entry.id, resources.GetIconId(icon.c_str()), std::move(text),
                                         entry.id == chosen.id && entry.name == chosen.name, isSize ? 2 : 1,
                                         over == overrides.end() ? -1 : over->second));
                ++n;
            }
            // The dynamic value itself counts too: three entries met at n = 2 leave n = 6 for the
            // next fixed row.
            ++n;
            continue;
        }
        std::wstring name = ValueName(*strategy, v);
        std::wstring suffix = name;
        bool inSizes = std::find(loadedSizes.begin(), loadedSizes.end(), v) != loadedSizes.end();
        bool inTypes = std::find(loadedTypes.begin(), loadedTypes.end(), v) != loadedTypes.end();
        // The suffix picks only the icon; the text below still uses the value's own name.
        // ANY_LOADED gets the ANY icon even if its value is among the loaded sizes, and settings
        // other than size and type keep their own name.
        if ((isSize && inSizes && name != L"ANY_LOADED") || (isType && inTypes))
            suffix = L"LOADED";
        else if (isSize || isType)
            suffix = L"ANY";
        choices.push_back(Choice(kFirstListItemId + n, ValueIconId(resources, settingName, suffix),
                                 resources.Text((L"text." + settingName + L"." + name).c_str()), v == current, v));
        ++n;
    }
    return choices;
}

DiscreteChoices BuildMediaSourceChoices(Model& model, ResourceManager& resources,
                                        const std::function<std::wstring(int)>& sourceText)
{
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(ui_const::kMediaSource));
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Creating media source window");
    if (!strategy)
        RefuseSetting();
    int current = strategy->GetComputedValue();
    DiscreteChoices choices;
    for (int v : strategy->GetAllowedValues()) {
        // Sources without a text are left out, so an empty function produces an empty list.
        std::wstring text = sourceText ? sourceText(v) : std::wstring();
        if (text.empty())
            continue;
        std::wstring key = MediaSourceIconKey(model, v, ValueName(*strategy, v));
        // The id is built from the value, not the position, so left-out sources do not shift it:
        // source 7 is always kFirstListItemId + 7.
        choices.push_back(Choice(kFirstListItemId + v, resources.GetIconId(key.c_str()), std::move(text), v == current, v));
    }
    return choices;
}
