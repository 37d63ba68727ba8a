/*
 * Turns the media part of a print job's DEVMODE into linked settings for source, size, type and
 * preset, and moves those values to and from a property tree. Construction runs in one fixed
 * order: a feeder named by the source may first replace the requested type and size, then sizes,
 * media and types are settled against the printer's document and its dynamic catalogue, and the
 * preset comes last. A size or medium from the catalogue is held as a pair, an enum value beside a
 * pointer to the catalogue object, so both halves must be kept in step. Loading a tree follows the
 * same order of source, size and type. The printer configuration is shared by pointer and is
 * consulted again after construction.
 */
#include "families/MediaSettings.h"

#include <algorithm>

#include "device/PrinterConfig.h"
#include "families/DevModeConversions.h"
#include "families/JobDevMode.h"
#include "settings/SettingsFromDocument.h"

#include "FamilyRows.h"
#include "FamilySupport.h"
#include "settings/ModelGroups.h"

namespace vexa {

namespace {

using namespace family_support;

constexpr const wchar_t* kFamily = L"MediaSettings";
// Names in the DEVMODE are kept to this many characters.
constexpr std::size_t kNameLength = 127;

// A name of 130 characters becomes its first 127, and a shorter one is unchanged. The cut is
// applied to names read from the DEVMODE, not to names taken from a feeder.
std::wstring CutName(const std::wstring& name) { return name.substr(0, std::min(name.size(), kNameLength)); }

// Building a std::wstring from a null pointer is undefined, so names that may be null go through
// here first.
std::wstring TextOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// A type per row of the family's setting table.
namespace rows {
// The same table is expanded three times in this source, for row types here and later for resets
// and getters. The macro has to be undefined after each expansion so that the next one can give it
// another meaning.
#define FAMILY_SETTING QEL_FAMILY_ROW_TYPE
#include "MediaSettings.inc"
#undef FAMILY_SETTING
} // namespace rows

} // namespace

// Working values of a construction. They start as the DEVMODE's request and are corrected step by
// step, so the order in which build changes and reads them matters.
struct MediaSettings::Initial {
    E::MEDIA_TYPE_ENUM type {};
    E::FORMAT_ID_ENUM size {};
    E::MEDIA_SOURCE_ENUM source {};
    std::wstring typeName;
    std::wstring sizeName;
    E::MEDIA_PRESET_ENUM preset {};
};

MediaSettings::MediaSettings(PrinterConfig& config, std::span<const std::byte> devmode)
    : MediaSettings(config, readFamilyDevMode<MediaSettingsConstructionFailure>(kFamily, devmode))
{
}

// The configuration is not owned. It has to outlive this object, because tree loads and size
// lookups go back to it.
MediaSettings::MediaSettings(PrinterConfig& config, const PlotDevMode& devmode) : m_config(&config) { build(devmode); }

MediaSettings::~MediaSettings() = default;

int MediaSettings::getPrinterModel() const { return m_config->GetPrinterModel(); }

// True when the document's resolution carries the special value -1. A missing document, image or
// resolution counts as no, so callers need no check of their own.
bool MediaSettings::hasAutoResolution() const
{
    CSmartPtr<dm::CPrinterSettings> document = m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings();
    if (!document)
        return false;
    const auto editable = document->GetEditableSettings();
    const auto image = editable ? editable->GetImage() : CSmartPtr<dm::CImage>();
    const auto resolution = image ? image->GetResolutionInDpi() : CSmartPtr<dm::CResolutionSetting>();
    if (!resolution)
        return false;
    try {
        return resolution->GetSpecialValue() == -1;
    } catch (const LtXmlLib20::CLtInvalidStateException&) {
        // A resolution without a special value is no automatic resolution.
        return false;
    }
}

void MediaSettings::build(const PlotDevMode& dm)
{
    // This stands outside the try block, so a failure here does not pass through
    // rethrowBuildFailure.
    const auto document
        = Need<MediaSettingsConstructionFailure>(m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings());
    DynamicDeviceConfig& dynamic = m_config->deviceConfig().dynamicDeviceConfig();
    try {
        const auto media = Need(Need(document->GetEditableSettings())->GetMedia());
        const auto sourceElement = Need(media->GetMediaSource());

        Initial initial;
        initial.type = static_cast<E::MEDIA_TYPE_ENUM>(dm.mediaTypeId);
        // The size number needs a translation from its DEVMODE form, while type, source and preset
        // are plain casts.
        initial.size = static_cast<E::FORMAT_ID_ENUM>(mediaSizeFromDevMode(static_cast<std::int32_t>(dm.mediaSizeNumber)));
        initial.source = static_cast<E::MEDIA_SOURCE_ENUM>(dm.mediaSource);
        initial.typeName = CutName(readTextField(dm.dynamicMediaTypeName));
        initial.sizeName = CutName(readTextField(dm.dynamicMediaSizeName));
        initial.preset = static_cast<E::MEDIA_PRESET_ENUM>(dm.mediaPresetId);

        // A feeder named by the source brings what is loaded in it.
        if (initial.source != E::MEDIA_SOURCE_ENUM_ANY && initial.source != E::MEDIA_SOURCE_ENUM_MANUAL_FEED) {
            try {
                const IFeeder* feeder = m_config->GetFeeder(initial.source);
                initial.type = static_cast<E::MEDIA_TYPE_ENUM>(feeder->getMediaType());
                // The feeder's own name replaces the requested one only for a CUSTOM type. The
                // size below follows the same rule.
                if (initial.type == E::MEDIA_TYPE_ENUM_CUSTOM)
                    initial.typeName = TextOrEmpty(feeder->getMediaQjtName());
                initial.size = static_cast<E::FORMAT_ID_ENUM>(feeder->getMediaSize());
                if (initial.size == E::FORMAT_ID_ENUM_CUSTOM)
                    initial.sizeName = TextOrEmpty(feeder->getMediaSizeQjtName());
            } catch (const ObjectNotFoundInCollection&) {
                // When the feeder lookup itself throws, type and size have not been touched yet
                // and keep the DEVMODE's request. The source alone falls back to the document's
                // default.
                initial.source = sourceElement->GetDefaultValue();
            }
        }

        store<rows::MediaSource>(std::make_unique<MediaSource>(
            initial.source, sourceElement->GetDefaultValue(), sourceElement->GetSupportedValue()));

        const bool loadedSizesReported = !m_config->GetMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, 0).empty();
        // The description is looked up by name only now, because the feeder step above may have
        // replaced the size name.
        createSizeSettings(initial, dynamic.findMediaSizeDescription(initial.sizeName.c_str()), loadedSizesReported);

        // Allowed media: the loaded ones first, then the rest of the catalogue.
        const auto& catalog = dynamic.getMedia();
        DynamicMediaType::Objects allowedMedia;
        if (!catalog.empty()) {
            // The loaded media come as raw pointers, but the allowed list shares ownership, so
            // each one is matched by address to its catalogue entry and skipped if it has none.
            // With catalogue A, B, C and C loaded, the result is C, A, B.
            const std::vector<IMedia*> loaded = m_config->GetDynamicMediaTypesForMediaSize(E::FORMAT_ID_ENUM_ANY, 0);
            for (IMedia* medium : loaded) {
                const auto found = std::find_if(catalog.begin(), catalog.end(),
                    [medium](const std::shared_ptr<IMedia>& entry) { return entry.get() == medium; });
                if (found != catalog.end())
                    allowedMedia.push_back(*found);
            }
            for (const auto& entry : catalog)
                if (!Contains(loaded, entry.get()))
                    allowedMedia.push_back(entry);
        }
        IMedia* namedMedium = dynamic.findMedia(initial.typeName.c_str());
        // The pointer to the stored setting is kept because the type step below may still give it
        // another medium.
        auto* dynamicType
            = store<rows::DynamicMediaType>(std::make_unique<DynamicMediaType>(namedMedium, nullptr, allowedMedia));

        // Media types.
        const auto typeElement = Need(media->GetMediaTypeID());
        const auto supportedTypes = Supported<E::MEDIA_TYPE_ENUM>(typeElement);
        const E::MEDIA_TYPE_ENUM typeDefault = typeElement->GetDefaultValue();
        const std::vector<std::int32_t> loadedTypes = m_config->GetMediaTypesForMediaSize(E::FORMAT_ID_ENUM_ANY, 0);
        // CUSTOM means nothing without a medium to go with it, so an unmatched name falls back to
        // the document's default type.
        if (!namedMedium && initial.type == E::MEDIA_TYPE_ENUM_CUSTOM)
            initial.type = typeDefault;
        std::vector<E::MEDIA_TYPE_ENUM> types;
        // Without a catalogue, or without CUSTOM among the supported types, the static types are
        // listed: ANY first if supported, then the loaded ones, then the rest. Supported ANY, A,
        // B, C with C loaded gives ANY, C, A, B.
        if (catalog.empty() || !Contains(supportedTypes, E::MEDIA_TYPE_ENUM_CUSTOM)) {
            if (Contains(supportedTypes, E::MEDIA_TYPE_ENUM_ANY))
                types.push_back(E::MEDIA_TYPE_ENUM_ANY);
            // A feeder loaded with ANY does not list ANY a second time.
            for (std::int32_t loadedType : loadedTypes)
                if (!Contains(types, static_cast<E::MEDIA_TYPE_ENUM>(loadedType)))
                    types.push_back(static_cast<E::MEDIA_TYPE_ENUM>(loadedType));
            for (E::MEDIA_TYPE_ENUM type : supportedTypes)
                if (type != E::MEDIA_TYPE_ENUM_ANY && !Contains(loadedTypes, static_cast<std::int32_t>(type)))
                    types.push_back(type);
        } else {
            // With a catalogue the concrete medium is chosen through the dynamic setting, so ANY
            // and CUSTOM are enough unless the condition below adds the media that also have a
            // static type.
            types = { E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_CUSTOM };
            if (vexa::IsCommandProtocolModel(getPrinterModel()) && hasAutoResolution()) {
                int added = 0;
                for (const auto& entry : catalog) {
                    try {
                        types.push_back(E::MEDIA_TYPE_ENUMFromString(entry->getQjtName()));
                        // Counted after the conversion, so a medium whose name is no known type is
                        // neither listed nor logged as added.
                        ++added;
                    } catch (const LtXmlLib20::CLtInvalidValueException&) {
                        // A medium without a type of its own is chosen by name only.
                    }
                }
                LogClient::LogWithNumber(GetLogger(), L"DataModel",
                    L"MediaSettings: Adding dynamic media types to filtered static ones.", added, 2);
                // The job asks for a static type and names no catalogue medium. The type's text is
                // compared with the media names: a match becomes the dynamic medium while the type
                // stays as it is, and no match turns the type into ANY.
                if (initial.type != E::MEDIA_TYPE_ENUM_ANY && !namedMedium) {
                    std::wstring text;
                    try {
                        text = E::MEDIA_TYPE_ENUMToString(initial.type);
                    } catch (const LtXmlLib20::CLtInvalidValueException&) {
                    }
                    IMedia* match = nullptr;
                    // Loaded media come first in this list, so the first match prefers a loaded
                    // medium. An empty text, left when the type has no name, matches nothing.
                    for (const auto& entry : allowedMedia)
                        if (!text.empty() && text == entry->getQjtName()) {
                            match = entry.get();
                            break;
                        }
                    if (match)
                        dynamicType->setValue(match);
                    else
                        initial.type = E::MEDIA_TYPE_ENUM_ANY;
                }
            }
        }
        store<rows::MediaType>(std::make_unique<MediaType>(initial.type, typeDefault, types));

        const auto presetElement = Need(media->GetMediaPresetID());
        const auto presets = restrictSupportedValues(
            Supported<E::MEDIA_PRESET_ENUM>(presetElement), loadedSizesReported, E::MEDIA_PRESET_ENUM_ANY_LOADED);
        // The default is fixed to FROM_CATALOG instead of being read from the document. The
        // setting receives this family while build is still running, so it is created after the
        // source, size and type settings are in place.
        store<rows::MediaPreset>(std::make_unique<MediaPresetSetting>(initial.preset, E::MEDIA_PRESET_ENUM_FROM_CATALOG,
            presets, this, &m_config->GetUserConfig()->mediaPresets()));
    } catch (...) {
        rethrowBuildFailure<MediaSettingsConstructionFailure>(kFamily);
    }
}

// Settles the size and its catalogue description together and stores both settings. `named` is the
// description found for the requested name, or null.
void MediaSettings::createSizeSettings(Initial& initial, IDynamicMediaSizeDescription* named, bool loadedSizesReported)
{
    CSmartPtr<dm::CPrinterSettings> document = m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings();
    const auto sizeElement = Need(Need(Need(document)->GetEditableSettings())->GetMedia())->GetMediaSizeID();
    const auto element = Need(sizeElement);
    const auto filtered = restrictSupportedValues(
        Supported<E::FORMAT_ID_ENUM>(element), loadedSizesReported, E::FORMAT_ID_ENUM_ANY_LOADED);
    // When no loaded sizes are reported, the document's default is passed over in favour of ANY.
    const E::FORMAT_ID_ENUM sizeDefault = loadedSizesReported ? element->GetDefaultValue() : E::FORMAT_ID_ENUM_ANY;
    const auto& catalog = m_config->deviceConfig().dynamicDeviceConfig().getMediaSizeDescriptions();

    E::FORMAT_ID_ENUM size = initial.size;
    IDynamicMediaSizeDescription* description = named;
    // CUSTOM without a description cannot be resolved. The default that replaces it still goes
    // through the catalogue match below.
    if (!named && size == E::FORMAT_ID_ENUM_CUSTOM)
        size = sizeDefault;
    // A standard format that fits a catalogue size is turned into CUSTOM plus that description.
    // Format 7 with a match becomes CUSTOM, format 7 without one stays 7, and format 2 is not
    // looked up.
    if (size >= 3 && containsCustomSize(filtered)) {
        if (IDynamicMediaSizeDescription* found = findCatalogSizeForFormat(size)) {
            description = found;
            size = E::FORMAT_ID_ENUM_CUSTOM;
        }
    }
    store<rows::DynamicMediaSize>(std::make_unique<DynamicMediaSize>(description, nullptr, catalog));

    std::vector<E::FORMAT_ID_ENUM> sizes;
    // With a usable catalogue the individual formats are not listed, since CUSTOM and the
    // description setting stand for them.
    if (!catalog.empty() && containsCustomSize(filtered)) {
        sizes.push_back(E::FORMAT_ID_ENUM_ANY);
        if (loadedSizesReported)
            sizes.push_back(E::FORMAT_ID_ENUM_ANY_LOADED);
        sizes.push_back(E::FORMAT_ID_ENUM_CUSTOM);
    } else if (!filtered.empty()) {
        const std::vector<std::int32_t> loaded = m_config->GetMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, 0);
        // ANY and ANY_LOADED lead the list unless the loaded sizes already contain them, which
        // would list them twice. With 7 and 9 loaded and 5, 7, 9 supported, the order is ANY,
        // ANY_LOADED, 7, 9, 5.
        if (!Contains(loaded, static_cast<std::int32_t>(E::FORMAT_ID_ENUM_ANY)))
            sizes.push_back(E::FORMAT_ID_ENUM_ANY);
        if (!Contains(loaded, static_cast<std::int32_t>(E::FORMAT_ID_ENUM_ANY_LOADED)) && loadedSizesReported)
            sizes.push_back(E::FORMAT_ID_ENUM_ANY_LOADED);
        for (std::int32_t value : loaded)
            sizes.push_back(static_cast<E::FORMAT_ID_ENUM>(value));
        for (E::FORMAT_ID_ENUM value : filtered)
            if (!Contains(sizes, value))
                sizes.push_back(value);
    }
    // The list stays empty when no size is left after the restriction.
    store<rows::MediaSize>(std::make_unique<MediaSize>(size, sizeDefault, sizes));
}

void MediaSettings::resetToDefaults() {
#define FAMILY_SETTING QEL_FAMILY_ROW_RESET
#include "MediaSettings.inc"
#undef FAMILY_SETTING
}

// One writer serves both current values and defaults, so the two trees have the same layout.
SettingsFamily::Tree MediaSettings::valuesToTree(bool defaults) const
{
    const SettingValue value { defaults };
    const auto source = value(getMediaSource());
    const auto size = value(getMediaSize());
    const auto type = value(getMediaType());
    const IMedia* medium = value(getDynamicMediaType());
    const IDynamicMediaSizeDescription* description = value(getDynamicMediaSize());
    try {
        Tree tree;
        putRow<rows::MediaSource>(tree, source);
        putRow<rows::MediaSize>(tree, size);
        putRow<rows::MediaType>(tree, type);
        // A null medium leaves its entry out of the tree instead of writing an empty name. The
        // size description below is treated alike.
        if (medium)
            tree.put(rows::DynamicMediaType::path, TextOrEmpty(medium->getQjtName()));
        if (description)
            tree.put(rows::DynamicMediaSize::path, TextOrEmpty(description->getQjtName()));
        return tree;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

SettingsFamily::Tree MediaSettings::toTree() const { return valuesToTree(false); }

SettingsFamily::Tree MediaSettings::defaultsToTree() const { return valuesToTree(true); }

void MediaSettings::readSizeFromTree(const Tree& t)
{
    DeviceConfig& device = m_config->deviceConfig();
    try {
        // The tree is read into locals and the settings are written last, so a size that cannot be
        // read or is refused leaves the description untouched as well.
        const auto read = treeValue<rows::MediaSize>(t);
        E::FORMAT_ID_ENUM size = read;
        IDynamicMediaSizeDescription* description = nullptr;
        // A standard format is looked up in the catalogue when CUSTOM is among the printer's
        // sizes. If nothing fits, the size takes its default and the description is cleared.
        // Otherwise the size is kept as read and the description is found by name.
        if (read >= 3
            && Contains(device.getMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, false, 0),
                static_cast<std::int32_t>(E::FORMAT_ID_ENUM_CUSTOM))) {
            description = findCatalogSizeForFormat(read);
            size = description ? E::FORMAT_ID_ENUM_CUSTOM : getMediaSize()->getDefaultValue();
        } else {
            const std::wstring name = t.get<std::wstring>(rows::DynamicMediaSize::path, L"");
            description = device.dynamicDeviceConfig().findMediaSizeDescription(name.c_str());
        }
        getMediaSize()->setValue(size);
        getDynamicMediaSize()->setValue(description);
    } catch (const InvalidValue&) {
        // What was set before stays.
    }
}

void MediaSettings::fromTree(const Tree& t)
{
    DynamicDeviceConfig& dynamic = m_config->deviceConfig().dynamicDeviceConfig();
    try {
        const auto source = treeValue<rows::MediaSource>(t);
        // ANY and manual feed name no particular feeder, so they are accepted without a lookup.
        bool known = source == E::MEDIA_SOURCE_ENUM_ANY || source == E::MEDIA_SOURCE_ENUM_MANUAL_FEED;
        if (!known) {
            try {
                known = dynamic.getFeederById(source) != nullptr;
            } catch (const ObjectNotFoundInCollection&) {
                known = false;
            }
        }
        // A feeder this printer does not have leaves the current source in place, and the rest of
        // the tree still loads.
        if (known)
            getMediaSource()->setValue(source);

        readSizeFromTree(t);

        readRow<rows::MediaType>(t);
        const std::wstring name = t.get<std::wstring>(rows::DynamicMediaType::path, L"");
        getDynamicMediaType()->setValue(dynamic.findMedia(name.c_str()));
    } catch (...) {
        // There is no rollback here: settings written before the failure keep their new values.
        rethrowLoadFailure(kFamily, L"MediaSettings: load of media settings cannot be done.");
    }
}

// The second test compares `second` with this object's current size and does not look at `first`,
// so swapping the arguments can change the answer.
bool MediaSettings::isEquivalent(const Tree& first, const Tree& second) const
{
    return first == second || matchesCurrentDynamicSize(second);
}

// Lets a tree with a standard format count as equal to a current CUSTOM size when that format
// leads to the very description now selected. An unreadable size, or a format below 3, is no
// match.
bool MediaSettings::matchesCurrentDynamicSize(const Tree& t) const
{
    const auto current = getMediaSize()->getComputedValue();
    if (current != E::FORMAT_ID_ENUM_CUSTOM)
        return false;
    E::FORMAT_ID_ENUM format {};
    try {
        format = treeValue<rows::MediaSize>(t);
    } catch (const std::exception&) {
        return false;
    }
    if (format < 3)
        return false;
    IDynamicMediaSizeDescription* size = getDynamicMediaSize()->getComputedValue();
    if (!size)
        return false;
    IDynamicMediaSizeDescription* found = findCatalogSizeForFormat(format);
    return found && found == size;
}

// The first fitting entry in catalogue order wins, and null means none fits. The pointer carries
// no ownership and is valid only while the configuration keeps the description.
IDynamicMediaSizeDescription* MediaSettings::findCatalogSizeForFormat(E::FORMAT_ID_ENUM format) const
{
    const auto catalog = m_config->deviceConfig().dynamicDeviceConfig().getMediaSizeDescriptions();
    for (const auto& description : catalog)
        if (description && formatMatchesSizeDescription(format, *description))
            return description.get();
    return nullptr;
}

bool MediaSettings::feederMatchesPreset(const IFeeder& feeder, const MediaPreset& preset)
{
    return feederServesMediaPreset(feeder, preset);
}

bool MediaSettings::formatMatchesSizeDescription(E::FORMAT_ID_ENUM format,
    const IDynamicMediaSizeDescription& description)
{
    return dynamicSizeFitsFormat(format, description);
}

// Searches the list the caller passes, where findCatalogSizeForFormat searches the printer's own
// catalogue.
IDynamicMediaSizeDescription* MediaSettings::findSizeDescriptionForFormat(E::FORMAT_ID_ENUM format,
    std::vector<IDynamicMediaSizeDescription*> descriptions)
{
    return findDynamicSizeForFormat(format, descriptions);
}

bool MediaSettings::containsCustomSize(const std::vector<E::FORMAT_ID_ENUM>& sizes)
{
    return Contains(sizes, E::FORMAT_ID_ENUM_CUSTOM);
}

#define FAMILY_SETTING(...) QEL_FAMILY_ROW_GETTERS(MediaSettings, __VA_ARGS__)
#include "MediaSettings.inc"
#undef FAMILY_SETTING

} // namespace vexa
