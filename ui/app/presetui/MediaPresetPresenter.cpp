/*
 * Offers the media loaded in the feeders as extra list entries and describes the current medium on
 * the card. AddDynamicEntries walks the allowed media sources and records each distinct medium
 * under a fresh id in three parallel maps: setting values, named size and named type. The caption,
 * icon, value and selection methods look an id up there and pass others to the base class or
 * report no match. CurrentMediumMatches is the shared test behind the card caption, the save
 * permission and the choice of the dynamic preset; it lets out_of_range escape, so its callers
 * catch it.
 */
#include "presetui/MediaPresetPresenter.h"

#include <algorithm>
#include <stdexcept>

#include "device/Feeder.h"
#include "device/Media.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "uimodel/PresetModel.h"
#include "resources/UiConstants.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"

namespace {

constexpr int kCustomSize = 2;       // FORMAT_ID_ENUM CUSTOM
constexpr int kAnyType = 0;          // MEDIA_TYPE_ENUM ANY
constexpr int kCustomType = 1;       // MEDIA_TYPE_ENUM CUSTOM
constexpr int kAnySource = 0;        // MEDIA_SOURCE_ENUM ANY
constexpr int kManualFeed = 7;       // MEDIA_SOURCE_ENUM MANUAL_FEED
constexpr int kRollFeeder = 0;
constexpr int kSheetFeeder = 1;
constexpr int kEmptyFeederState = 3;
const wchar_t* const kSizeKeyPrefix = L"text.mediaSize.";

template <class List, class Entry>
bool Holds(const List& list, const Entry* entry)
{
    // Entries match by identity or by equals. A null entry is never held, and null elements of the
    // list are skipped.
    return entry && std::any_of(list.begin(), list.end(), [&](const Entry* e) { return e && (e == entry || e->equals(*entry)); });
}

// The named medium of an entry, if it has one.
bool TakeNamed(const std::map<int, DynamicValue>& named, int id, int& value, std::wstring& name)
{
    // On a miss value and name keep what the caller put in them, so only the return value tells
    // whether they are valid.
    const auto entry = named.find(id);
    if (entry == named.end())
        return false;
    value = entry->second.id;
    name = entry->second.name;
    return true;
}

} // namespace

MediaPresetPresenter::MediaPresetPresenter(PresetModel* presetModel, int language, Model* model)
    : PresetPresenter(ui_const::kMediaPreset, presetModel, language),
      m_printerConfig(model ? model->GetPrinterConfig() : nullptr), m_model(model)
{
    Follow(model, { ui_const::kLayoutPreset, ui_const::kFinishingPreset });
    // Runs in this constructor body because virtual calls made from the base constructor would not
    // reach the overrides of this class.
    GetEntries();
}

MediaPresetPresenter::~MediaPresetPresenter() = default;

void MediaPresetPresenter::AddDynamicEntries(int& nextId)
{
    // The maps are emptied before the early return below, so a rebuild without a source strategy
    // or printer configuration leaves no media of the previous run behind.
    m_dynamicEntryValues.clear();
    m_dynamicEntries.clear();
    m_dynamicMediaSizes.clear();
    auto* source
        = dynamic_cast<DiscreteSettingStrategy*>(m_model ? m_model->GetStrategy(ui_const::kMediaSource) : nullptr);
    // A source strategy can only have come from the model, so m_model is known to be set from here
    // on.
    if (!source || !m_printerConfig)
        return;
    auto* sizes = dynamic_cast<MediaSizeStrategy*>(m_model->GetStrategy(ui_const::kMediaSize));
    auto* types = dynamic_cast<MediaTypeStrategy*>(m_model->GetStrategy(ui_const::kMediaType));
    const bool excludeEmpty = m_model->GetExcludeEmptyFeeders();
    for (int value : source->GetAllowedValues()) {
        vexa::IFeeder* feeder = nullptr;
        try {
            // An allowed source need not have a feeder: the lookup then throws, and only that
            // source is skipped.
            feeder = m_printerConfig->GetFeeder(value);
        } catch (const vexa::ObjectNotFoundInCollection&) {
            continue;
        }
        if (!feeder || (feeder->getKind() != kRollFeeder && feeder->getKind() != kSheetFeeder))
            continue;
        // Empty feeders are left out only on request of the model; otherwise their medium is
        // listed like the others.
        if (excludeEmpty && feeder->getState() == kEmptyFeederState)
            continue;
        const int size = feeder->getMediaSize();
        const int type = feeder->getMediaType();
        DynamicValue namedSize;
        bool sizeFound = false;
        // CUSTOM alone does not tell which size is loaded, so the feeder's size name is searched
        // among the printer's dynamic sizes for this type. Without a hit the entry is still added,
        // but has no named size.
        if (size == kCustomSize && sizes) {
            const std::wstring name = feeder->getMediaSizeName() ? feeder->getMediaSizeName() : L"";
            for (vexa::IDynamicMediaSizeDescription* d : m_printerConfig->GetDynamicMediaSizesForMediaType(type, 0)) {
                if (d && d->getName() && name == d->getName()) {
                    namedSize = { sizes->FindDynamicId(d), name };
                    sizeFound = true;
                    break;
                }
            }
        }
        DynamicValue namedType;
        bool typeFound = false;
        // The same search for a custom type, this time among the dynamic types the printer lists
        // for the loaded size.
        if (type == kCustomType && types) {
            const std::wstring name = feeder->getMediaTypeText() ? feeder->getMediaTypeText() : L"";
            for (vexa::IMedia* m : m_printerConfig->GetDynamicMediaTypesForMediaSize(size, 0)) {
                if (m && m->getName() && name == m->getName()) {
                    namedType = { types->FindDynamicId(m), name };
                    typeFound = true;
                    break;
                }
            }
        }
        // Two feeders with the same medium yield one entry. The test comes before nextId is
        // advanced, so a skipped feeder uses up no id.
        if (FindDuplicateEntry(size, type, sizeFound, typeFound, namedSize.name, namedType.name))
            continue;
        const int id = nextId++;
        // Names are stored only when found; a missing key in these maps means that the entry has
        // no named size or type.
        if (sizeFound)
            m_dynamicMediaSizes[id] = namedSize;
        if (typeFound)
            m_dynamicEntries[id] = namedType;
        // The source is stored as ANY and not as the feeder it was found in, so that choosing the
        // entry selects a medium without tying it to one feeder.
        m_dynamicEntryValues[id] = { { ui_const::kMediaSize, size }, { ui_const::kMediaType, type },
            { ui_const::kMediaSource, kAnySource } };
        m_entries.push_back(id);
    }
}

bool MediaPresetPresenter::FindDuplicateEntry(int size, int type, bool namedSizeFound, bool namedTypeFound,
    const std::wstring& namedSize, const std::wstring& namedType) const
{
    for (const auto& [id, values] : m_dynamicEntryValues) {
        if (values.at(ui_const::kMediaSize) != size || values.at(ui_const::kMediaType) != type)
            continue;
        // Names tell two media apart only if both have one: custom sizes "A" and "B" of the same
        // type are distinct, but a stored entry without a name counts as a duplicate of either.
        if (namedSizeFound) {
            const auto other = m_dynamicMediaSizes.find(id);
            if (other != m_dynamicMediaSizes.end() && other->second.name != namedSize)
                continue;
        }
        if (namedTypeFound) {
            const auto other = m_dynamicEntries.find(id);
            if (other != m_dynamicEntries.end() && other->second.name != namedType)
                continue;
        }
        return true;
    }
    return false;
}

bool MediaPresetPresenter::IsDynamicEntry(int id) { return m_dynamicEntryValues.count(id) != 0; }

int MediaPresetPresenter::GetEntryValue(int id)
{
    // The dynamic entries share one preset value; what sets them apart is their id and the setting
    // values stored under it.
    return IsDynamicEntry(id) ? m_presetModel->GetDynamicValue() : PresetPresenter::GetEntryValue(id);
}

const std::map<std::wstring, int>& MediaPresetPresenter::GetEntryComputedValues(int id)
{
    const auto entry = m_dynamicEntryValues.find(id);
    if (entry == m_dynamicEntryValues.end())
        return PresetPresenter::GetEntryComputedValues(id);
    // The result refers to a member that the next call for a dynamic entry overwrites, so a caller
    // that needs two entries at once must copy the first.
    m_entryComputedValues = entry->second;
    return m_entryComputedValues;
}

bool MediaPresetPresenter::GetEntryMediaType(int id, int& value, std::wstring& name)
{
    return TakeNamed(m_dynamicEntries, id, value, name);
}

bool MediaPresetPresenter::GetEntryMediaSize(int id, int& value, std::wstring& name)
{
    return TakeNamed(m_dynamicMediaSizes, id, value, name);
}

std::wstring MediaPresetPresenter::SizeText(int size) const
{
    SettingStrategy* sizes = m_model->GetStrategy(ui_const::kMediaSize);
    // Without a strategy the number itself completes the key, so size 12 would look up
    // "text.mediaSize.12".
    return Text(kSizeKeyPrefix + (sizes ? sizes->ValueToText(size) : std::to_wstring(size)));
}

std::wstring MediaPresetPresenter::TypeText(int type) const
{
    SettingStrategy* types = m_model->GetStrategy(ui_const::kMediaType);
    return Text(L"text.mediaType." + (types ? types->ValueToText(type) : std::to_wstring(type)));
}

bool MediaPresetPresenter::TryDynamicEntryCaption(int id, std::wstring& out)
{
    const auto entry = m_dynamicEntryValues.find(id);
    if (entry == m_dynamicEntryValues.end())
        return false;
    const int size = entry->second.at(ui_const::kMediaSize);
    const int type = entry->second.at(ui_const::kMediaType);
    std::wstring sizePart;
    if (size == kCustomSize) {
        const auto named = m_dynamicMediaSizes.find(id);
        if (named != m_dynamicMediaSizes.end())
            sizePart = named->second.name;
        // rfind at position 0 tests for a prefix: a size name that is itself a text key is
        // translated, while another name is shown as it stands.
        if (sizePart.rfind(kSizeKeyPrefix, 0) == 0)
            sizePart = Text(sizePart);
    } else {
        sizePart = SizeText(size);
    }
    std::wstring typePart;
    if (type == kCustomType) {
        const auto named = m_dynamicEntries.find(id);
        if (named != m_dynamicEntries.end())
            typePart = named->second.name;
    } else {
        typePart = TypeText(type);
    }
    out = sizePart + L" " + typePart;
    return true;
}

bool MediaPresetPresenter::TryDynamicEntryIcon(int id, std::uint16_t& out)
{
    if (!IsDynamicEntry(id))
        return false;
    // The icon is chosen by the shared dynamic value, so these entries look alike whatever medium
    // they hold.
    out = Icon(L"icon.mediaPreset.entry." + m_presetModel->ValueToName(m_presetModel->GetDynamicValue()));
    return true;
}

bool MediaPresetPresenter::IsEntrySelected(int id)
{
    const auto entry = m_dynamicEntryValues.find(id);
    if (entry == m_dynamicEntryValues.end())
        return PresetPresenter::IsEntrySelected(id);
    try {
        // The comparison uses the values as set, not the computed ones, and the source must be ANY
        // as well: the same size and type with a specific source does not select the entry.
        const std::map<std::wstring, int> values = m_presetModel->GetValues();
        for (const wchar_t* setting : { ui_const::kMediaSize, ui_const::kMediaType, ui_const::kMediaSource })
            if (values.at(setting) != entry->second.at(setting))
                return false;
        const auto namedType = m_dynamicEntries.find(id);
        // CUSTOM equals CUSTOM for two different media, so an entry with a named type must also
        // match the strategy's dynamic value. The size gets the same check below.
        if (entry->second.at(ui_const::kMediaType) == kCustomType && namedType != m_dynamicEntries.end()) {
            SettingStrategy* types = m_model->GetStrategy(ui_const::kMediaType);
            if (!types || !(types->GetDynamicValue() == namedType->second))
                return false;
        }
        const auto namedSize = m_dynamicMediaSizes.find(id);
        if (entry->second.at(ui_const::kMediaSize) == kCustomSize && namedSize != m_dynamicMediaSizes.end()) {
            SettingStrategy* sizes = m_model->GetStrategy(ui_const::kMediaSize);
            if (!sizes || !(sizes->GetDynamicValue() == namedSize->second))
                return false;
        }
        return true;
    } catch (const std::out_of_range&) {
        LogFailure(L" Media preset presenter", L"Value selection failed");
        return false;
    }
}

bool MediaPresetPresenter::IsMediaCombinationSupported(int size, int type)
{
    // Type ANY names no concrete medium, so it is reported as unsupported before the printer is
    // asked.
    if (type == kAnyType || !m_printerConfig)
        return false;
    auto* sizes = dynamic_cast<MediaSizeStrategy*>(m_model->GetStrategy(ui_const::kMediaSize));
    auto* types = dynamic_cast<MediaTypeStrategy*>(m_model->GetStrategy(ui_const::kMediaType));
    if (type == kCustomType) {
        if (!types)
            return false;
        // For custom values the arguments say only CUSTOM; the actual medium comes from the
        // strategies' computed dynamic values. The answer therefore depends on the current state
        // of the model and not on size and type alone.
        const vexa::IMedia* media = types->FindDynamicEntry(types->GetComputedDynamicValue().id);
        if (!media)
            return false;
        if (size == kCustomSize) {
            if (!sizes)
                return false;
            // With both custom, the printer must list the current dynamic size for this very
            // dynamic type.
            return Holds(m_printerConfig->GetDynamicMediaSizesForDynamicMediaType(media, 0),
                sizes->FindDynamicEntry(sizes->GetComputedDynamicValue().id));
        }
        const auto& list = m_printerConfig->GetMediaSizesForDynamicMediaType(media, 0);
        return std::find(list.begin(), list.end(), size) != list.end();
    }
    if (size == kCustomSize) {
        if (!sizes)
            return false;
        return Holds(m_printerConfig->GetDynamicMediaSizesForMediaType(type, 0),
            sizes->FindDynamicEntry(sizes->GetComputedDynamicValue().id));
    }
    const auto& list = m_printerConfig->GetMediaSizesForMediaType(type, 0);
    return std::find(list.begin(), list.end(), size) != list.end();
}

bool MediaPresetPresenter::IsKnownDynamicMediaSize(const DynamicValue& value) const
{
    return std::any_of(m_dynamicMediaSizes.begin(), m_dynamicMediaSizes.end(),
        [&](const auto& entry) { return entry.second == value; });
}

bool MediaPresetPresenter::IsKnownDynamicMediaType(const DynamicValue& value) const
{
    return std::any_of(m_dynamicEntries.begin(), m_dynamicEntries.end(),
        [&](const auto& entry) { return entry.second == value; });
}

bool MediaPresetPresenter::CurrentMediumMatches()
{
    const std::map<std::wstring, int> computed = m_presetModel->GetComputedValues();
    const std::map<std::wstring, int> values = m_presetModel->GetValues();
    const int size = computed.at(ui_const::kMediaSize);
    const int type = computed.at(ui_const::kMediaType);
    // Set and computed values must agree, so a size that was computed differently from what was
    // set is no match. The printer is queried last, only after the cheap comparisons have passed.
    return values.at(ui_const::kMediaSize) == size && values.at(ui_const::kMediaType) == type
        && computed.at(ui_const::kMediaSource) == kAnySource && IsMediaCombinationSupported(size, type);
}

std::wstring MediaPresetPresenter::GetCardCaption()
{
    const int current = m_presetModel->GetCurrentValue();
    // Only the dynamic and the custom value can stand for a loaded medium; other presets keep the
    // caption of the base class.
    if (current != m_presetModel->GetDynamicValue() && current != m_presetModel->GetCustomValue())
        return PresetPresenter::GetCardCaption();
    try {
        if (!CurrentMediumMatches())
            return PresetPresenter::GetCardCaption();
        // A match requires a printer configuration, which was taken from the model, so m_model is
        // used without a test from here on.
        const std::map<std::wstring, int> computed = m_presetModel->GetComputedValues();
        const int size = computed.at(ui_const::kMediaSize);
        const int type = computed.at(ui_const::kMediaType);
        std::wstring caption;
        bool custom = false;
        if (size == kCustomSize) {
            SettingStrategy* sizes = m_model->GetStrategy(ui_const::kMediaSize);
            const DynamicValue named = sizes ? sizes->GetComputedDynamicValue() : DynamicValue {};
            // A custom size is named only if a dynamic entry holds the same value; otherwise the
            // whole caption becomes the generic custom text, even if the type has a name.
            if (sizes && IsKnownDynamicMediaSize(named))
                caption = named.name.rfind(kSizeKeyPrefix, 0) == 0 ? Text(named.name) : named.name;
            else
                custom = true;
        } else {
            caption = SizeText(size);
        }
        caption += L" ";
        if (type == kCustomType) {
            SettingStrategy* types = m_model->GetStrategy(ui_const::kMediaType);
            const DynamicValue named = types ? types->GetComputedDynamicValue() : DynamicValue {};
            if (types && IsKnownDynamicMediaType(named))
                caption += named.name;
            else
                custom = true;
        } else {
            caption += TypeText(type);
        }
        return custom ? Text(L"text.mediaPreset.CUSTOM") : caption;
    } catch (const std::out_of_range&) {
        LogFailure(L"Media preset presenter", L"Media size and type retrieval failed");
        return {};
    }
}

const std::vector<std::uint16_t>& MediaPresetPresenter::GetCardIcons()
{
    m_cardIcons.clear();
    try {
        const int source = m_presetModel->GetComputedValues().at(ui_const::kMediaSource);
        // Manual feed is settled before the feeder lookup and gets the plain sheet picture without
        // an orientation.
        if (source == kManualFeed) {
            m_cardIcons.push_back(Icon(L"icon.mediaPreset.card.sheet"));
            return m_cardIcons;
        }
        vexa::IFeeder* feeder = nullptr;
        if (source != kAnySource && m_printerConfig) {
            try {
                feeder = m_printerConfig->GetFeeder(source);
            } catch (const vexa::ObjectNotFoundInCollection&) {
                // No feeder of that source: the family's own picture.
            }
        }
        // Only a sheet feeder gets a picture by orientation. Roll feeders, source ANY and a source
        // without a feeder go to the base class.
        if (feeder && feeder->getKind() == kSheetFeeder) {
            m_cardIcons.push_back(Icon(
                feeder->getOrientation() == 1 ? L"icon.mediaPreset.card.sheet.LANDSCAPE" : L"icon.mediaPreset.card.sheet.PORTRAIT"));
            return m_cardIcons;
        }
        return PresetPresenter::GetCardIcons();
    } catch (const std::out_of_range&) {
        LogFailure(L" Media preset presenter", L"Setting value retrieval failed");
        m_cardIcons.clear();
        m_cardIcons.push_back(Icon(L"icon.mediaPreset.card.default"));
    }
    return m_cardIcons;
}

bool MediaPresetPresenter::CanSaveCustomPreset()
{
    // Fetched before the try block so that the handler can still return the base class answer when
    // a setting is missing.
    const bool saveable = PresetPresenter::CanSaveCustomPreset();
    try {
        // A medium that matches is already covered by the dynamic preset, so saving it as a custom
        // one is not offered.
        return CurrentMediumMatches() ? false : saveable;
    } catch (const std::out_of_range&) {
        LogFailure(L"Media preset presenter", L"Media size and type retrieval failed");
        return saveable;
    }
}

bool MediaPresetPresenter::SelectsDynamicPreset()
{
    try {
        return CurrentMediumMatches();
    } catch (const std::out_of_range&) {
        LogFailure(L"Media preset presenter", L"Media size and type retrieval failed");
        // A missing setting counts as no match, so the dynamic preset is not selected on
        // incomplete values.
        return false;
    }
}
