#pragma once
// The image presets: print content, resolution, colour, print quality, mirroring and stamp.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "device/PresetFormatConverter.h"
#include "dm/CEnumerations.h"
#include "presets/FamilyPresetSetting.h"
#include "settings/ImageQualitySettings.h"

namespace vexa {

// The image family's member settings as its preset setting reaches them; the image settings
// family implements it.
class ImagePresetMembers {
public:
    using E = dm::CEnumerations;
    virtual ISetting<E::PRINT_CONTENT_ENUM>* getPrintContent() = 0;
    virtual IResolution* getResolution() = 0;
    virtual ISetting<E::COLOR_MODE_ENUM>* getColorMode() = 0;
    virtual ISetting<bool>* getMirror() = 0;
    virtual ISetting<bool>* getUseDefaultMirror() = 0;
    virtual ISetting<bool>* getStamp() = 0;
    virtual ISetting<E::STAMP_CONTENT_ENUM>* getStampContent() = 0;
    virtual ISetting<E::FONT_NAME_ENUM>* getStampFontName() = 0;
    virtual ISetting<E::STAMP_FONT_SIZE_ENUM>* getStampFontSize() = 0;
    virtual ISetting<E::STAMP_FONT_COLOR_ENUM>* getStampFontColor() = 0;
    virtual ISetting<E::STAMP_POSITION_ENUM>* getStampPosition() = 0;
    virtual ISetting<E::STAMP_LOCATION_ENUM>* getStampLocation() = 0;
    virtual ISetting<const wchar_t*>* getStampText() = 0;
    virtual ISetting<E::PRINT_QUALITY_ENUM>* getQualityMode() = 0;
    virtual ISetting<E::COLOR_FEEL_ENUM>* getColorFeel() = 0;
    virtual ISetting<E::RENDERING_INTENT_ENUM>* getRenderingIntent() = 0;
    virtual ISetting<E::RGB_PROFILE_ENUM>* getRgbProfile() = 0;

protected:
    ~ImagePresetMembers() = default;
};

// The seventeen values of an image preset.
struct ImageValues {
    using E = dm::CEnumerations;
    E::PRINT_CONTENT_ENUM printContent { E::PRINT_CONTENT_ENUM_NOT_APPLICABLE };
    E::RES_ENUM resolution { E::RES_ENUM_RES_AUTO };
    E::COLOR_MODE_ENUM colorMode { E::COLOR_MODE_ENUM_COLOR };
    bool mirror { false };
    bool stamp { false };
    E::STAMP_CONTENT_ENUM stampContent { E::STAMP_CONTENT_ENUM_DRAFT };
    E::FONT_NAME_ENUM stampFontName { E::FONT_NAME_ENUM_ARIAL };
    E::STAMP_FONT_SIZE_ENUM stampFontSize { E::STAMP_FONT_SIZE_ENUM_14_PT };
    E::STAMP_FONT_COLOR_ENUM stampFontColor { E::STAMP_FONT_COLOR_ENUM_Black };
    E::STAMP_POSITION_ENUM stampPosition { E::STAMP_POSITION_ENUM_TOP };
    E::STAMP_LOCATION_ENUM stampLocation { E::STAMP_LOCATION_ENUM_INSIDE_PAGE };
    std::wstring stampText;
    E::COLOR_FEEL_ENUM colorFeel { E::COLOR_FEEL_ENUM_NOT_APPLICABLE };
    E::RENDERING_INTENT_ENUM renderingIntent { E::RENDERING_INTENT_ENUM_NOT_APPLICABLE };
    E::RGB_PROFILE_ENUM rgbProfile { E::RGB_PROFILE_ENUM_NOT_APPLICABLE };
    E::PRINT_QUALITY_ENUM printQuality { E::PRINT_QUALITY_ENUM_NOT_APPLICABLE };
    bool useDefaultMirror { false };

    static ImageValues from(ImagePresetMembers& family);
};

// The caller's current stamp values, for the stamp-compatibility queries.
struct StampValues {
    bool stamp { false };
    dm::CEnumerations::FONT_NAME_ENUM stampFontName { dm::CEnumerations::FONT_NAME_ENUM_ARIAL };
    dm::CEnumerations::STAMP_FONT_SIZE_ENUM stampFontSize { dm::CEnumerations::STAMP_FONT_SIZE_ENUM_14_PT };
    dm::CEnumerations::STAMP_FONT_COLOR_ENUM stampFontColor { dm::CEnumerations::STAMP_FONT_COLOR_ENUM_Black };
    dm::CEnumerations::STAMP_LOCATION_ENUM stampLocation { dm::CEnumerations::STAMP_LOCATION_ENUM_INSIDE_PAGE };
    dm::CEnumerations::STAMP_POSITION_ENUM stampPosition { dm::CEnumerations::STAMP_POSITION_ENUM_TOP };
    int stampTextHash { 0 };
};

class ImagePreset : public Preset<dm::CEnumerations::IMAGE_PRESET_ENUM> {
public:
    using E = dm::CEnumerations;
    using Id = E::IMAGE_PRESET_ENUM;
    static constexpr std::int32_t Family = 3;

    class ImagePresetPool : public PresetPool<Id> {
    public:
        ImagePresetPool();
        // Ids among the allowed ones, ascending, whose presets are stamp-compatible.
        std::vector<Id> findStampCompatible(bool stamp, E::FONT_NAME_ENUM stampFontName,
            E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
            E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash,
            const std::vector<Id>& allowedIds) const;

    private:
        std::vector<Id> m_ids;
    };
    static const ImagePresetPool& pool();

    ImagePreset(std::wstring name, Id id, const ImageValues& values);
    // The seventeen values one by one; the print quality comes before the colour feel here.
    ImagePreset(std::wstring name, Id id, E::PRINT_CONTENT_ENUM printContent, E::RES_ENUM resolution,
        E::COLOR_MODE_ENUM colorMode, bool mirror, bool stamp, E::STAMP_CONTENT_ENUM stampContent,
        E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
        E::STAMP_POSITION_ENUM stampPosition, E::STAMP_LOCATION_ENUM stampLocation, std::wstring stampText,
        E::PRINT_QUALITY_ENUM printQuality, E::COLOR_FEEL_ENUM colorFeel, E::RENDERING_INTENT_ENUM renderingIntent,
        E::RGB_PROFILE_ENUM rgbProfile, bool useDefaultMirror);

    const ImageValues& values() const { return m_values; }
    void setValues(const ImageValues& values) { m_values = values; }

    bool matches(const ImageValues& current, bool skipQuality) const;
    bool isStampCompatible(const StampValues& stamp) const;

    void save(RegistryCustomPresetsService& store) override;
    void remove(RegistryCustomPresetsService& store) override;

    static std::unique_ptr<Preset<Id>> read(const TaggedRegistryValue& record);

private:
    ImageValues m_values;
};

// The image preset setting as the image family hands it out: the preset operations of every
// preset setting and two stamp queries. Both queries take the caller's current image values:
// resolution and colour mode, the stamp (flag, font name, font size, font colour, location,
// position, the HashWideString of its text), colour feel, rendering intent, RGB profile and
// whether the default mirror is used. Only the stamp values decide; the others are not used.
class IImagePreset : public virtual IPresetSetting<dm::CEnumerations::IMAGE_PRESET_ENUM> {
public:
    using E = dm::CEnumerations;
    using Id = E::IMAGE_PRESET_ENUM;
    // The built-in presets among the allowed ids, ascending; the list stays valid until the next
    // query.
    virtual const std::vector<Id>& getStampCompatiblePresets(int resolution, int colorMode, bool stamp,
        E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
        E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash, int colorFeel,
        int renderingIntent, int rgbProfile, bool useDefaultMirror)
        = 0;
    // The names of the custom presets, in the names-list order; valid until the next query.
    virtual const std::list<std::wstring>& getStampCompatibleCustomPresets(int resolution, int colorMode, bool stamp,
        E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
        E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash, int colorFeel,
        int renderingIntent, int rgbProfile, bool useDefaultMirror)
        = 0;
    virtual ~IImagePreset() = default;
};

class ImagePresetSetting : public FamilyPresetSetting<dm::CEnumerations::IMAGE_PRESET_ENUM>, public IImagePreset {
public:
    using E = dm::CEnumerations;
    using Id = dm::CEnumerations::IMAGE_PRESET_ENUM;

    ImagePresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed, ImagePresetMembers* imageSettings,
        PresetConfig<Id>* config);

    void apply(IDependencyHandler* handler) override;
    bool isPresetAvailable(Id id, bool printerDefaultsAllowed) override;
    bool isCustomPresetAvailable(const std::wstring& name, bool printerDefaultsAllowed) override;

    const std::vector<Id>& getStampCompatiblePresets(int resolution, int colorMode, bool stamp,
        E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
        E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash, int colorFeel,
        int renderingIntent, int rgbProfile, bool useDefaultMirror) override;
    const std::list<std::wstring>& getStampCompatibleCustomPresets(int resolution, int colorMode, bool stamp,
        E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
        E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash, int colorFeel,
        int renderingIntent, int rgbProfile, bool useDefaultMirror) override;

protected:
    IPreset<Id>* matchPoolPreset(Id id) override;
    IPreset<Id>* matchCustomPreset(const std::wstring& name) override;
    std::unique_ptr<Preset<Id>> createPreset(const std::wstring& name) override;
    void updatePreset(Preset<Id>& preset) override;

private:
    bool skipQuality();

    ImagePresetMembers* m_family { nullptr };
    std::vector<Id> m_compatibleIds;
    std::list<std::wstring> m_compatibleNames;
};

class ImagePresetFormatConverter : public PresetFormatConverter {
public:
    void convert(RegistryCustomPresetsService& store) override { convertFamily(store, ImagePreset::Family); }

protected:
    void convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord) override;
};

} // namespace vexa
