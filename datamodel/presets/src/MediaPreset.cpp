#include "presets/MediaPreset.h"

#include <algorithm>

#include "PresetSupport.h"
#include "dmtables/StoredValueMaps.h"
#include "device/DeviceConfig.h"
#include "device/DeviceExceptions.h"
#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "settings/DependencyHandler.h"
#include "settings/Exceptions.h"
#include "units/FormatService.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;
using namespace preset_support;

bool SameName(const wchar_t* a, const wchar_t* b) { return a && b && std::wstring(a) == b; }

bool FitsWidth(std::int32_t format, std::int32_t width)
{
    try {
        return FormatService::MatchesWidth(format, width);
    } catch (const std::exception&) {
        return false;
    }
}

// The older numbering of the media size in stored records; a number without a row is "ANY".
E::FORMAT_ID_ENUM OlderSize(std::int32_t number)
{
    return static_cast<E::FORMAT_ID_ENUM>(StoredMediaSizeMap.ValueOr(number, E::FORMAT_ID_ENUM_ANY));
}

// Writes the value when it differs, marking the setting's name in the handler first.
template <class T>
void SetIfDifferent(ISetting<T>* setting, T value, IDependencyHandler* handler, const wchar_t* name)
{
    if (setting->getValue() == value)
        return;
    if (handler)
        handler->Mark(name, 1);
    setting->setValue(value);
}

// The first allowed object whose job-ticket name is that of the preset's part, or none.
template <class T>
T* AllowedByName(IDiscreteSetting<T*>* setting, const T* part)
{
    if (!part)
        return nullptr;
    for (T* candidate : setting->getAllowedValues())
        if (candidate && SameName(candidate->getQjtName(), part->getQjtName()))
            return candidate;
    return nullptr;
}

void ConvertMedia(RegistryCustomPresetsService& store)
{
    MediaPresetFormatConverter converter;
    converter.convert(store);
}

} // namespace

bool dynamicSizeFitsFormat(std::int32_t format, const IDynamicMediaSizeDescription& description)
{
    try {
        std::vector<int> lengths(description.getStandardCutLengths().begin(), description.getStandardCutLengths().end());
        return FormatService::MatchesRoll(format, description.getWidth(), lengths);
    } catch (const std::exception&) {
        return false;
    }
}

bool feederServesMediaPreset(const IFeeder& feeder, const MediaPreset& p)
{
    const IMedia* pType = p.getDynamicMediaType();
    const IDynamicMediaSizeDescription* pSize = p.getDynamicMediaSize();
    const bool typeNameMatches = pType && SameName(pType->getQjtName(), feeder.getMediaQjtName());
    bool r = (feeder.getMediaType() == p.getMediaType() && feeder.getMediaSize() == p.getMediaSize())
        || (feeder.getMediaType() == E::MEDIA_TYPE_ENUM_CUSTOM && feeder.getMediaSize() == p.getMediaSize()
            && typeNameMatches);
    if (p.getMediaType() == E::MEDIA_TYPE_ENUM_CUSTOM)
        r = r && typeNameMatches;
    // A size description without a name leaves the match as it is.
    if (p.getMediaSize() == E::FORMAT_ID_ENUM_CUSTOM) {
        const wchar_t* sizeName = pSize ? pSize->getQjtName() : nullptr;
        if (!pSize)
            r = false;
        else if (sizeName && *sizeName)
            r = r && SameName(sizeName, feeder.getMediaSizeQjtName());
    }
    if (r)
        return true;
    return feeder.getMediaSize() == E::FORMAT_ID_ENUM_CUSTOM && p.getMediaSize() >= 3
        && FitsWidth(p.getMediaSize(), feeder.getMediaSizeWidth()) && feeder.getMediaType() == p.getMediaType()
        && (p.getMediaType() != E::MEDIA_TYPE_ENUM_CUSTOM || typeNameMatches);
}

MediaPreset::MediaPresetPool::MediaPresetPool()
{
    add(std::make_unique<MediaPreset>(L"", E::MEDIA_PRESET_ENUM_ANY_LOADED, E::MEDIA_TYPE_ENUM_ANY,
        E::FORMAT_ID_ENUM_ANY_LOADED, E::MEDIA_SOURCE_ENUM_ANY, std::nullopt, std::nullopt));
    add(std::make_unique<MediaPreset>(L"", E::MEDIA_PRESET_ENUM_FROM_CATALOG, E::MEDIA_TYPE_ENUM_ANY,
        E::FORMAT_ID_ENUM_ANY, E::MEDIA_SOURCE_ENUM_ANY, std::nullopt, std::nullopt));
}

const MediaPreset::MediaPresetPool& MediaPreset::pool()
{
    static const MediaPresetPool instance;
    return instance;
}

MediaPreset::MediaPreset(std::wstring name, Id id, Type mediaType, Size mediaSize, Source mediaSource,
    std::optional<std::wstring> dynamicMediaTypeName, std::optional<std::wstring> dynamicMediaSizeName)
    : Preset<Id>(std::move(name), id), m_mediaType(mediaType), m_mediaSize(mediaSize), m_mediaSource(mediaSource)
{
    if (dynamicMediaTypeName)
        m_dynamicMediaType = std::make_unique<Media>(L"", *dynamicMediaTypeName, true, true, Media::Attributes {});
    if (dynamicMediaSizeName)
        m_dynamicMediaSize
            = std::make_unique<DynamicMediaSizeDescription>(L"", *dynamicMediaSizeName, 0, std::vector<std::int32_t> {});
}

void MediaPreset::setValues(Type mediaType, Size mediaSize, Source mediaSource)
{
    m_mediaType = mediaType;
    m_mediaSize = mediaSize;
    m_mediaSource = mediaSource;
}

void MediaPreset::setDynamicMediaType(const IMedia* media)
{
    m_dynamicMediaType
        = std::make_unique<Media>(L"", media ? media->getQjtName() : L"", true, true, Media::Attributes {});
}

void MediaPreset::setDynamicMediaSize(const IDynamicMediaSizeDescription* size)
{
    m_dynamicMediaSize = std::make_unique<DynamicMediaSizeDescription>(
        L"", size ? size->getQjtName() : L"", 0, std::vector<std::int32_t> {});
}

bool MediaPreset::matchesMediaSize(Size z, const IDynamicMediaSizeDescription* d) const
{
    if (m_mediaSize == z) {
        if (z != E::FORMAT_ID_ENUM_CUSTOM)
            return true;
        return m_dynamicMediaSize && d && SameName(m_dynamicMediaSize->getQjtName(), d->getQjtName());
    }
    if (m_mediaSize <= E::FORMAT_ID_ENUM_ANY_LOADED || z <= E::FORMAT_ID_ENUM_ANY_LOADED)
        return false;
    if (z == E::FORMAT_ID_ENUM_CUSTOM && m_mediaSize >= 3)
        return d && dynamicSizeFitsFormat(m_mediaSize, *d);
    return false;
}

bool MediaPreset::matchesMediaType(Type t, const IMedia* m) const
{
    if (m_mediaType == E::MEDIA_TYPE_ENUM_CUSTOM)
        return t == E::MEDIA_TYPE_ENUM_CUSTOM && m_dynamicMediaType && m
            && SameName(m_dynamicMediaType->getQjtName(), m->getQjtName());
    return t == m_mediaType;
}

bool MediaPreset::matches(Type mediaType, Size mediaSize, Source mediaSource, const IMedia* dynamicMediaType,
    const IDynamicMediaSizeDescription* dynamicMediaSize) const
{
    return matchesMediaSize(mediaSize, dynamicMediaSize) && matchesMediaType(mediaType, dynamicMediaType)
        && matchesMediaSource(mediaSource);
}

void MediaPreset::refresh(DeviceConfig& deviceConfig)
{
    const DynamicDeviceConfig& dynamic = deviceConfig.dynamicDeviceConfig();
    bool available = true;
    if (m_mediaSource != E::MEDIA_SOURCE_ENUM_ANY && m_mediaSource != E::MEDIA_SOURCE_ENUM_MANUAL_FEED) {
        try {
            available = feederServesMediaPreset(*dynamic.getFeederById(m_mediaSource), *this);
        } catch (const ObjectNotFoundInCollection&) {
            available = true;
        }
        if (deviceConfig.getMediaSizesForMediaType(0, false, 0).empty())
            available = false;
    } else {
        if (m_mediaType == E::MEDIA_TYPE_ENUM_CUSTOM) {
            const auto& media = dynamic.getMedia();
            available = m_dynamicMediaType
                && std::any_of(media.begin(), media.end(), [&](const std::shared_ptr<IMedia>& medium) {
                       return medium && SameName(medium->getQjtName(), m_dynamicMediaType->getQjtName());
                   });
        }
        const auto& sizes = dynamic.getMediaSizeDescriptions();
        if (!sizes.empty()) {
            if (m_mediaSize == E::FORMAT_ID_ENUM_CUSTOM)
                available = available && m_dynamicMediaSize
                    && std::any_of(sizes.begin(), sizes.end(), [&](const std::shared_ptr<IDynamicMediaSizeDescription>& s) {
                           return s && SameName(s->getQjtName(), m_dynamicMediaSize->getQjtName());
                       });
            else if (m_mediaSize >= 3)
                available = available && findDynamicSizeForFormat(m_mediaSize, sizes) != nullptr;
        }
    }
    setAvailable(available);
}

void MediaPreset::save(RegistryCustomPresetsService& store)
{
    try {
        TaggedRegistryValue record(getName());
        record.SetString(L"id", E::MEDIA_PRESET_ENUMToString(getId()));
        record.SetString(L"mediaType", E::MEDIA_TYPE_ENUMToString(m_mediaType));
        record.SetString(L"mediaSize", E::FORMAT_ID_ENUMToString(m_mediaSize));
        record.SetString(L"mediaSource", E::MEDIA_SOURCE_ENUMToString(m_mediaSource));
        if (m_dynamicMediaType)
            record.SetString(L"dynamicMediaType", m_dynamicMediaType->getQjtName());
        if (m_dynamicMediaSize)
            record.SetString(L"dynamicMediaSize", m_dynamicMediaSize->getQjtName());
        store.SavePreset(Family, record);
    } catch (const RegistryOperationFailure&) {
    }
}

void MediaPreset::remove(RegistryCustomPresetsService& store)
{
    try {
        store.DeletePreset(Family, TaggedRegistryValue(getName()));
    } catch (const RegistryOperationFailure&) {
    }
}

std::unique_ptr<Preset<MediaPreset::Id>> MediaPreset::read(const TaggedRegistryValue& record)
{
    return ReadRecord(record, L"media", L"Media", [&]() -> std::unique_ptr<Preset<Id>> {
        auto optionalName = [&](const wchar_t* field) -> std::optional<std::wstring> {
            try {
                std::wstring text = Text(record, field);
                if (text.empty())
                    return std::nullopt;
                return text;
            } catch (const RegistryOperationFailure&) {
                return std::nullopt;
            }
        };
        return std::make_unique<MediaPreset>(record.GetName(),
            EnumField(record, L"id", &E::MEDIA_PRESET_ENUMFromString),
            EnumField(record, L"mediaType", &E::MEDIA_TYPE_ENUMFromString),
            EnumField(record, L"mediaSize", &E::FORMAT_ID_ENUMFromString),
            EnumField(record, L"mediaSource", &E::MEDIA_SOURCE_ENUMFromString), optionalName(L"dynamicMediaType"),
            optionalName(L"dynamicMediaSize"));
    });
}

MediaPresetSetting::MediaPresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed,
    MediaPresetMembers* mediaSettings, PresetConfig<Id>* config)
    : FamilyPresetSetting<Id>(L"Media", initial, defaultValue, allowed, config), m_family(mediaSettings)
{
    installPresetFamilies();
    synchronize(E::MEDIA_PRESET_ENUM_CUSTOM);
}

bool MediaPresetSetting::matchesCurrent(const MediaPreset& preset)
{
    MediaPresetMembers& f = *m_family;
    return preset.matches(f.getMediaType()->getValue(), f.getMediaSize()->getValue(), f.getMediaSource()->getValue(),
        f.getDynamicMediaType()->getValue(), f.getDynamicMediaSize()->getValue());
}

IPreset<MediaPresetSetting::Id>* MediaPresetSetting::matchPoolPreset(Id id)
{
    return matchingPoolPreset<MediaPreset>(MediaPreset::pool(), id, E::MEDIA_PRESET_ENUM_CUSTOM,
        [this](const MediaPreset& preset) { return matchesCurrent(preset); });
}

IPreset<MediaPresetSetting::Id>* MediaPresetSetting::matchCustomPreset(const std::wstring& name)
{
    return matchingCustomPreset<MediaPreset>(
        name, [this](const MediaPreset& preset) { return matchesCurrent(preset); });
}

std::unique_ptr<Preset<MediaPresetSetting::Id>> MediaPresetSetting::createPreset(const std::wstring& name)
{
    MediaPresetMembers& f = *m_family;
    const IMedia* type = f.getDynamicMediaType()->getValue();
    const IDynamicMediaSizeDescription* size = f.getDynamicMediaSize()->getValue();
    return std::make_unique<MediaPreset>(name, getComputedValue(), f.getMediaType()->getValue(),
        f.getMediaSize()->getValue(), f.getMediaSource()->getValue(), std::wstring(type ? type->getQjtName() : L""),
        std::wstring(size ? size->getQjtName() : L""));
}

void MediaPresetSetting::updatePreset(Preset<Id>& preset)
{
    if (auto* media = dynamic_cast<MediaPreset*>(&preset)) {
        MediaPresetMembers& f = *m_family;
        media->setValues(f.getMediaType()->getValue(), f.getMediaSize()->getValue(), f.getMediaSource()->getValue());
        media->setDynamicMediaType(f.getDynamicMediaType()->getValue());
        media->setDynamicMediaSize(f.getDynamicMediaSize()->getValue());
    }
}

void MediaPresetSetting::writeCustom(const MediaPreset& p, IDependencyHandler* handler)
{
    MediaPresetMembers& f = *m_family;
    SetIfDifferent<E::MEDIA_TYPE_ENUM>(f.getMediaType(), p.getMediaType(), handler, L"mediaType");
    SetIfDifferent<IMedia*>(f.getDynamicMediaType(), AllowedByName(f.getDynamicMediaType(), p.getDynamicMediaType()),
        handler, L"dynamicMediaType");
    try {
        SetIfDifferent<E::FORMAT_ID_ENUM>(f.getMediaSize(), p.getMediaSize(), handler, L"mediaSize");
        SetIfDifferent<IDynamicMediaSizeDescription*>(f.getDynamicMediaSize(),
            AllowedByName(f.getDynamicMediaSize(), p.getDynamicMediaSize()), handler, L"dynamicMediaSize");
    } catch (const InvalidValue&) {
        const auto& sizes = f.getMediaSize()->getAllowedValues();
        const bool customAllowed = std::find(sizes.begin(), sizes.end(), E::FORMAT_ID_ENUM_CUSTOM) != sizes.end();
        IDynamicMediaSizeDescription* fitting = customAllowed
            ? findDynamicSizeForFormat(p.getMediaSize(), f.getDynamicMediaSize()->getAllowedValues())
            : nullptr;
        if (!fitting)
            throw;
        SetIfDifferent<E::FORMAT_ID_ENUM>(f.getMediaSize(), E::FORMAT_ID_ENUM_CUSTOM, handler, L"mediaSize");
        SetIfDifferent<IDynamicMediaSizeDescription*>(f.getDynamicMediaSize(), fitting, handler, L"dynamicMediaSize");
    }
    SetIfDifferent<E::MEDIA_SOURCE_ENUM>(f.getMediaSource(), p.getMediaSource(), handler, L"mediaSource");
}

void MediaPresetSetting::apply(IDependencyHandler* handler)
{
    const Id value = getComputedValue();
    if (value == E::MEDIA_PRESET_ENUM_DYNAMIC)
        return;
    MediaPresetMembers& f = *m_family;
    if (value == E::MEDIA_PRESET_ENUM_CUSTOM) {
        const MediaPreset* preset = nullptr;
        try {
            preset = dynamic_cast<const MediaPreset*>(getConfig()->find(getPresetName()));
        } catch (const PresetConfig<Id>::PresetNotFound&) {
            return;
        }
        if (!preset)
            return;
        // Observers may replace the preset while its values are written: write a copy.
        MediaPreset copy(preset->getName(), preset->getId(), preset->getMediaType(), preset->getMediaSize(),
            preset->getMediaSource(),
            preset->getDynamicMediaType() ? std::optional<std::wstring>(preset->getDynamicMediaType()->getQjtName())
                                          : std::nullopt,
            preset->getDynamicMediaSize() ? std::optional<std::wstring>(preset->getDynamicMediaSize()->getQjtName())
                                          : std::nullopt);
        writeCustom(copy, handler);
        return;
    }
    const auto& p = dynamic_cast<const MediaPreset&>(*MediaPreset::pool().find(value));
    SetIfDifferent<E::MEDIA_TYPE_ENUM>(f.getMediaType(), p.getMediaType(), handler, L"mediaType");
    SetIfDifferent<E::FORMAT_ID_ENUM>(f.getMediaSize(), p.getMediaSize(), handler, L"mediaSize");
    SetIfDifferent<E::MEDIA_SOURCE_ENUM>(f.getMediaSource(), p.getMediaSource(), handler, L"mediaSource");
    SetIfDifferent<IMedia*>(f.getDynamicMediaType(), nullptr, handler, L"dynamicMediaType");
    SetIfDifferent<IDynamicMediaSizeDescription*>(f.getDynamicMediaSize(), nullptr, handler, L"dynamicMediaSize");
}

void MediaPresetFormatConverter::convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord)
{
    newRecord.SetString(L"id", E::MEDIA_PRESET_ENUMToString(static_cast<E::MEDIA_PRESET_ENUM>(Int(oldRecord, L"id"))));
    newRecord.SetString(
        L"mediaType", E::MEDIA_TYPE_ENUMToString(static_cast<E::MEDIA_TYPE_ENUM>(Int(oldRecord, L"mediaType"))));
    newRecord.SetString(L"mediaSize", E::FORMAT_ID_ENUMToString(OlderSize(Int(oldRecord, L"mediaSize"))));
    newRecord.SetString(
        L"mediaSource", E::MEDIA_SOURCE_ENUMToString(static_cast<E::MEDIA_SOURCE_ENUM>(Int(oldRecord, L"mediaSource"))));
}

namespace preset_support {
void InstallMedia()
{
    PresetConfig<E::MEDIA_PRESET_ENUM>::recordReader = &MediaPreset::read;
    registerPresetFamilyConversion(MediaPreset::Family, &ConvertMedia);
}
} // namespace preset_support

} // namespace vexa
