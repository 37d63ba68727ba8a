#include "families/ImageSettings.h"

#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/DevModeConversions.h"
#include "families/JobDevMode.h"
#include "families/Utf8Text.h"
#include "registry/RegistryStampBehaviorService.h"
#include "settings/JobLayoutSwitchSettings.h"
#include "settings/PagePlacementSettings.h"
#include "settings/PrinterDefaultSettings.h"
#include "settings/SettingsFromDocument.h"
#include "settings/StampSettings.h"

#include "FamilySupport.h"

namespace vexa {

namespace {

using namespace family_support;

constexpr const wchar_t* kFamily = L"ImageSettings";

std::wstring EncodeStampText(const std::wstring& text) { return text.empty() ? std::wstring() : encodeUtf8Text(text); }

} // namespace

struct ImageSettings::Values {
    E::RES_ENUM resolution {};
    E::COLOR_MODE_ENUM colorMode {};
    bool mirror {};
    E::PRINT_CONTENT_ENUM printContent {};
    E::PRINT_QUALITY_ENUM quality {};
    bool fullRaster {};
    bool stamp {};
    E::STAMP_CONTENT_ENUM stampContent {};
    E::FONT_NAME_ENUM fontName {};
    E::STAMP_FONT_SIZE_ENUM fontSize {};
    E::STAMP_FONT_COLOR_ENUM fontColor {};
    E::STAMP_POSITION_ENUM position {};
    E::STAMP_LOCATION_ENUM location {};
    std::wstring stampText;
    E::STAMP_BEHAVIOR_ENUM behavior {};
    E::COLOR_FEEL_ENUM colorFeel {};
    E::RENDERING_INTENT_ENUM intent {};
    E::RGB_PROFILE_ENUM profile {};
    bool useDefaultMirror {};
};

ImageSettings::ImageSettings(PrinterConfig& config, std::span<const std::byte> devmode)
    : ImageSettings(config, readFamilyDevMode<ImageSettingsConstructionFailure>(kFamily, devmode))
{
}

ImageSettings::ImageSettings(PrinterConfig& config, const PlotDevMode& devmode) : m_config(&config) { build(devmode); }

ImageSettings::~ImageSettings() = default;

int ImageSettings::getPrinterModel() const { return m_config->GetPrinterModel(); }

ImageSettings::E::STAMP_BEHAVIOR_ENUM ImageSettings::getEffectiveStampBehavior(
    const dm::CStampBehaviorSetting* element) const
{
    const E::STAMP_BEHAVIOR_ENUM fallback = element ? element->GetDefaultValue() : E::STAMP_BEHAVIOR_ENUM_OPTIONAL;
    E::STAMP_BEHAVIOR_ENUM result = fallback;
    try {
        RegistryStampBehaviorService service(m_config->GetPrinterName(), m_config->GetPrinterHandle());
        result = static_cast<E::STAMP_BEHAVIOR_ENUM>(service.GetStampBehavior());
    } catch (const std::exception&) {
        result = fallback;
    }
    if (result == E::STAMP_BEHAVIOR_ENUM_OPTIONAL && hasScaleOverride(getPrinterModel()))
        result = element ? element->GetDefaultValue() : E::STAMP_BEHAVIOR_ENUM_NONE;
    return result;
}

void ImageSettings::applyStoredStamp(PlotDevMode& dm) const
{
    RegistryStampBehaviorService service(m_config->GetPrinterName(), m_config->GetPrinterHandle());
    if (service.CanWriteSharedData())
        return;
    const auto behavior = getEffectiveStampBehavior(nullptr);
    if (behavior != E::STAMP_BEHAVIOR_ENUM_MANDATORY
        && !(behavior == E::STAMP_BEHAVIOR_ENUM_OPTIONAL && dm.stamp == 0))
        return;
    StampRecord record;
    record.available = static_cast<std::int32_t>(dm.stamp);
    record.content = static_cast<std::int32_t>(dm.stampContent);
    record.fontName = static_cast<std::int32_t>(dm.stampFontName);
    record.fontSize = static_cast<std::int32_t>(dm.stampFontSize);
    record.fontColor = static_cast<std::int32_t>(dm.stampFontColor);
    record.location = static_cast<std::int32_t>(dm.stampLocation);
    record.position = static_cast<std::int32_t>(dm.stampPosition);
    const std::wstring text = readTextField(dm.stampText);
    text.copy(record.text, StampRecord::TextCapacity - 1);
    record.text[std::min(text.size(), StampRecord::TextCapacity - 1)] = L'\0';
    service.ReadStampSettings(record);
    dm.stamp = static_cast<plat::DWORD>(record.available);
    dm.stampContent = static_cast<plat::DWORD>(record.content);
    dm.stampFontName = static_cast<plat::DWORD>(record.fontName);
    dm.stampFontSize = static_cast<plat::DWORD>(record.fontSize);
    dm.stampFontColor = static_cast<plat::DWORD>(record.fontColor);
    dm.stampLocation = static_cast<plat::DWORD>(record.location);
    dm.stampPosition = static_cast<plat::DWORD>(record.position);
    record.text[StampRecord::TextCapacity - 1] = L'\0';
    writeTextField(dm.stampText, record.text);
}

void ImageSettings::build(PlotDevMode dm)
{
    namespace ds = document_settings;
    const auto document
        = Need<ImageSettingsConstructionFailure>(m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings());
    try {
        const auto image = Need(Need(document->GetEditableSettings())->GetImage());
        store("Resolution",
            ds::MakeResolution(*document, static_cast<E::RES_ENUM>(convertDpiToResolution(dm.resolutionInDpi))));
        store("colorMode", ds::MakeColorMode(*document, static_cast<E::COLOR_MODE_ENUM>(dm.colorMode)));
        store("colorFeel", ds::MakeColorFeel(*document, static_cast<E::COLOR_FEEL_ENUM>(dm.colorFeel)));
        store("renderingIntent",
            ds::MakeRenderingIntent(*document, static_cast<E::RENDERING_INTENT_ENUM>(dm.renderingIntent)));
        store("RGBInputProfile", ds::MakeRGBProfile(*document, static_cast<E::RGB_PROFILE_ENUM>(
                                                                    convertRgbProfileFromDevMode(dm.rgbInputProfile))));
        store("mirror", ds::MakeMirror(*document, isFlagSet(dm.mirror)));
        store("PrintContent", ds::MakePrintContent(*document,
                                  static_cast<E::PRINT_CONTENT_ENUM>(printContentFromDevMode(dm.printContent))));

        applyStoredStamp(dm);
        store("stampFontName", ds::MakeStampFontName(*document, static_cast<E::FONT_NAME_ENUM>(dm.stampFontName)));
        store("stampFontSize",
            ds::MakeStampFontSize(*document, static_cast<E::STAMP_FONT_SIZE_ENUM>(dm.stampFontSize)));
        store("stampFontColor",
            ds::MakeStampFontColor(*document, static_cast<E::STAMP_FONT_COLOR_ENUM>(dm.stampFontColor)));
        store("stampLocation",
            ds::MakeStampLocation(*document, static_cast<E::STAMP_LOCATION_ENUM>(dm.stampLocation)));
        store("stampPosition",
            ds::MakeStampPosition(*document, static_cast<E::STAMP_POSITION_ENUM>(dm.stampPosition)));
        store("stampContent", ds::MakeStampContent(*document, static_cast<E::STAMP_CONTENT_ENUM>(dm.stampContent)));
        const std::wstring text = readTextField(dm.stampText);
        store("stampText", ds::MakeStampText(text.c_str()));
        store("stamp", ds::MakeStamp(*document, isFlagSet(dm.stamp)));

        store("FullRasterMode", ds::MakeFullRasterMode(*document, isFlagSet(dm.fullRasterMode)));
        store("QualityMode", ds::MakeQualityMode(*document, static_cast<E::PRINT_QUALITY_ENUM>(
                                                                ConvertMotorEnumQualityToEnumQuality(dm.printerQuality))));
        store("LineThickening", ds::MakeLineThickening(*document, isFlagSet(dm.linesThickening)));

        const auto behaviorElement = image->GetStampBehavior();
        store("StampBehavior",
            ds::MakeStampBehavior(*document, getEffectiveStampBehavior(behaviorElement ? behaviorElement.Ptr() : nullptr)));
        store("MirrorEnabled", ds::MakeUseDefaultMirror(*document, isFlagSet(dm.mirrorEnabled)));

        const auto presetElement = Need(image->GetImagePresetID());
        const auto presets = Supported<E::IMAGE_PRESET_ENUM>(presetElement);
        store("ImagePreset",
            std::make_unique<ImagePresetSetting>(
                static_cast<E::IMAGE_PRESET_ENUM>(imagePresetFromDevMode(static_cast<std::int32_t>(dm.imagePresetNumber))),
                presetElement->GetDefaultValue(), presets, this, &m_config->GetUserConfig()->imagePresets()));
    } catch (...) {
        rethrowBuildFailure<ImageSettingsConstructionFailure>(kFamily);
    }
}

void ImageSettings::resetToDefaults()
{
    getResolution()->resetToDefault();
    getPrintContent()->resetToDefault();
    getColorMode()->resetToDefault();
    getFullRasterMode()->resetToDefault();
    getMirror()->resetToDefault();
    getStamp()->resetToDefault();
    getStampContent()->resetToDefault();
    getStampFontName()->resetToDefault();
    getStampFontSize()->resetToDefault();
    getStampFontColor()->resetToDefault();
    getStampLocation()->resetToDefault();
    getStampPosition()->resetToDefault();
    getStampText()->resetToDefault();
    getQualityMode()->resetToDefault();
    getColorFeel()->resetToDefault();
    getRenderingIntent()->resetToDefault();
    getRgbProfile()->resetToDefault();
    getLineThickening()->resetToDefault();
    getStampBehavior()->resetToDefault();
}

int ImageSettings::getStampMargin() { return std::max(m_config->GetTopMargin() / 1000, 5); }

void ImageSettings::saveStampSettings()
{
    RegistryStampBehaviorService service(m_config->GetPrinterName(), m_config->GetPrinterHandle());
    service.SetStampBehavior(getStampBehavior()->getComputedValue());
    if (!service.CanWriteSharedData())
        return;
    StampRecord record;
    record.available = getStamp()->getComputedValue() ? 1 : 0;
    record.fontName = getStampFontName()->getComputedValue();
    record.fontSize = getStampFontSize()->getComputedValue();
    record.fontColor = getStampFontColor()->getComputedValue();
    record.location = getStampLocation()->getComputedValue();
    record.position = getStampPosition()->getComputedValue();
    record.content = getStampContent()->getComputedValue();
    const std::wstring text = getStampText()->getComputedValue();
    const std::size_t length = std::min(text.size(), StampRecord::TextCapacity - 1);
    text.copy(record.text, length);
    record.text[length] = L'\0';
    service.WriteStampSettings(record);
}

ImageSettings::Values ImageSettings::currentValues(bool defaults) const
{
    const SettingValue value { defaults };
    Values v;
    v.resolution = value(getResolution());
    v.colorMode = value(getColorMode());
    v.mirror = value(getMirror());
    v.printContent = value(getPrintContent());
    v.quality = value(getQualityMode());
    v.fullRaster = value(getFullRasterMode());
    v.stamp = value(getStamp());
    // Stamp details of a stamp that is off are written as their defaults.
    auto detail = [&](const auto* setting) {
        return defaults || !v.stamp ? setting->getDefaultValue() : setting->getComputedValue();
    };
    v.stampContent = detail(getStampContent());
    v.fontName = detail(getStampFontName());
    v.fontSize = detail(getStampFontSize());
    v.fontColor = detail(getStampFontColor());
    v.position = detail(getStampPosition());
    v.location = detail(getStampLocation());
    v.stampText = detail(getStampText());
    v.behavior = value(getStampBehavior());
    v.colorFeel = value(getColorFeel());
    v.intent = value(getRenderingIntent());
    v.profile = value(getRgbProfile());
    v.useDefaultMirror = value(getUseDefaultMirror());
    return v;
}

ImageSettings::Tree ImageSettings::toTree() const { return valuesToTree(currentValues(false)); }

ImageSettings::Tree ImageSettings::defaultsToTree() const { return valuesToTree(currentValues(true)); }

ImageSettings::Tree ImageSettings::valuesToTree(const Values& v) const
{
    try {
        Tree t;
        tv::putEnum(t, L"settings.resolution", v.resolution, &E::RES_ENUMToString);
        tv::putEnum(t, L"settings.colorMode", v.colorMode, &E::COLOR_MODE_ENUMToString);
        tv::putValue(t, L"settings.mirror", v.mirror);
        tv::putEnum(t, L"settings.printContent", v.printContent, &E::PRINT_CONTENT_ENUMToString);
        tv::putEnum(t, L"settings.qualityMode", v.quality, &E::PRINT_QUALITY_ENUMToString);
        tv::putValue(t, L"settings.fullRasterMode", v.fullRaster);
        tv::putValue(t, L"settings.stamp", v.stamp);
        if (v.stamp) {
            tv::putEnum(t, L"settings.stampContent", v.stampContent, &E::STAMP_CONTENT_ENUMToString);
            tv::putEnum(t, L"settings.stampFontName", v.fontName, &E::FONT_NAME_ENUMToString);
            tv::putEnum(t, L"settings.stampFontSize", v.fontSize, &E::STAMP_FONT_SIZE_ENUMToString);
            tv::putEnum(t, L"settings.stampFontColor", v.fontColor, &E::STAMP_FONT_COLOR_ENUMToString);
            tv::putEnum(t, L"settings.stampPosition", v.position, &E::STAMP_POSITION_ENUMToString);
            tv::putEnum(t, L"settings.stampLocation", v.location, &E::STAMP_LOCATION_ENUMToString);
        }
        t.put(L"settings.stampText", EncodeStampText(v.stampText));
        tv::putEnum(t, L"settings.stampBehavior", v.behavior, &E::STAMP_BEHAVIOR_ENUMToString);
        if (v.colorMode == E::COLOR_MODE_ENUM_COLOR) {
            tv::putEnum(t, L"settings.colorFeel", v.colorFeel, &E::COLOR_FEEL_ENUMToString);
            if (v.colorFeel == E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR) {
                tv::putEnum(t, L"settings.renderingIntent", v.intent, &E::RENDERING_INTENT_ENUMToString);
                tv::putEnum(t, L"settings.rgbProfile", v.profile, &E::RGB_PROFILE_ENUMToString);
            }
        }
        tv::putValue(t, L"settings.useDefaultMirror", v.useDefaultMirror);
        return t;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

#define QEL_READ_ENUM(Getter, Path, Enum)                                                                   \
    Getter()->setValue(tv::readEnum(t, Path, Getter()->getComputedValue(), &E::Enum##ToString, &E::Enum##FromString))
#define QEL_READ_VALUE(Getter, Path) Getter()->setValue(tv::readValue(t, Path, Getter()->getComputedValue()))

void ImageSettings::fromTree(const Tree& t)
{
    try {
        QEL_READ_ENUM(getResolution, L"settings.resolution", RES_ENUM);
        QEL_READ_ENUM(getColorMode, L"settings.colorMode", COLOR_MODE_ENUM);
        QEL_READ_VALUE(getMirror, L"settings.mirror");
        QEL_READ_ENUM(getPrintContent, L"settings.printContent", PRINT_CONTENT_ENUM);
        QEL_READ_ENUM(getQualityMode, L"settings.qualityMode", PRINT_QUALITY_ENUM);
        QEL_READ_VALUE(getFullRasterMode, L"settings.fullRasterMode");
        QEL_READ_VALUE(getStamp, L"settings.stamp");
        QEL_READ_ENUM(getStampContent, L"settings.stampContent", STAMP_CONTENT_ENUM);
        QEL_READ_ENUM(getStampFontName, L"settings.stampFontName", FONT_NAME_ENUM);
        QEL_READ_ENUM(getStampFontSize, L"settings.stampFontSize", STAMP_FONT_SIZE_ENUM);
        QEL_READ_ENUM(getStampFontColor, L"settings.stampFontColor", STAMP_FONT_COLOR_ENUM);
        QEL_READ_ENUM(getStampPosition, L"settings.stampPosition", STAMP_POSITION_ENUM);
        QEL_READ_ENUM(getStampLocation, L"settings.stampLocation", STAMP_LOCATION_ENUM);
        const boost::optional<std::wstring> text = t.get_optional<std::wstring>(L"settings.stampText");
        const std::wstring decoded = text ? decodeUtf8Text(*text) : std::wstring(getStampText()->getComputedValue());
        getStampText()->setValue(decoded.c_str());
        QEL_READ_ENUM(getColorFeel, L"settings.colorFeel", COLOR_FEEL_ENUM);
        QEL_READ_ENUM(getRenderingIntent, L"settings.renderingIntent", RENDERING_INTENT_ENUM);
        QEL_READ_ENUM(getRgbProfile, L"settings.rgbProfile", RGB_PROFILE_ENUM);
        QEL_READ_VALUE(getUseDefaultMirror, L"settings.useDefaultMirror");
        RegistryStampBehaviorService service(m_config->GetPrinterName(), m_config->GetPrinterHandle());
        if (service.CanWriteSharedData())
            QEL_READ_ENUM(getStampBehavior, L"settings.stampBehavior", STAMP_BEHAVIOR_ENUM);
    } catch (...) {
        rethrowLoadFailure(kFamily, L"ImageSettings: load of image settings cannot be done.");
    }
}

#undef QEL_READ_ENUM
#undef QEL_READ_VALUE

bool ImageSettings::isEquivalent(const Tree& first, const Tree& second) const
{
    return first == second || matchesCurrentSettings(second);
}

bool ImageSettings::matchesCurrentSettings(const Tree& t) const
{
#define QEL_SAME_ENUM(Getter, Path, Enum)                                                                      \
    (tv::readEnum(t, Path, Getter()->getComputedValue(), &E::Enum##ToString, &E::Enum##FromString)           \
        == Getter()->getComputedValue())
#define QEL_SAME_VALUE(Getter, Path) (tv::readValue(t, Path, Getter()->getComputedValue()) == Getter()->getComputedValue())
    try {
        if (!QEL_SAME_ENUM(getResolution, L"settings.resolution", RES_ENUM)
            || !QEL_SAME_ENUM(getColorMode, L"settings.colorMode", COLOR_MODE_ENUM))
            return false;
        const bool mirror = QEL_SAME_VALUE(getMirror, L"settings.mirror");
        const bool useDefaultMirror = QEL_SAME_VALUE(getUseDefaultMirror, L"settings.useDefaultMirror");
        if (!mirror || !useDefaultMirror)
            return false;
        if (!QEL_SAME_ENUM(getPrintContent, L"settings.printContent", PRINT_CONTENT_ENUM)
            || !QEL_SAME_ENUM(getQualityMode, L"settings.qualityMode", PRINT_QUALITY_ENUM)
            || !QEL_SAME_VALUE(getFullRasterMode, L"settings.fullRasterMode"))
            return false;
        const bool stamp = tv::readValue(t, L"settings.stamp", getStamp()->getComputedValue());
        if (stamp != getStamp()->getComputedValue())
            return false;
        if (stamp) {
            if (!QEL_SAME_ENUM(getStampContent, L"settings.stampContent", STAMP_CONTENT_ENUM)
                || !QEL_SAME_ENUM(getStampFontName, L"settings.stampFontName", FONT_NAME_ENUM)
                || !QEL_SAME_ENUM(getStampFontSize, L"settings.stampFontSize", STAMP_FONT_SIZE_ENUM)
                || !QEL_SAME_ENUM(getStampFontColor, L"settings.stampFontColor", STAMP_FONT_COLOR_ENUM)
                || !QEL_SAME_ENUM(getStampPosition, L"settings.stampPosition", STAMP_POSITION_ENUM)
                || !QEL_SAME_ENUM(getStampLocation, L"settings.stampLocation", STAMP_LOCATION_ENUM))
                return false;
            const std::wstring current = getStampText()->getComputedValue();
            const boost::optional<std::wstring> text = t.get_optional<std::wstring>(L"settings.stampText");
            if (text && decodeUtf8Text(*text) != current)
                return false;
        }
        if (!QEL_SAME_ENUM(getColorFeel, L"settings.colorFeel", COLOR_FEEL_ENUM)
            || !QEL_SAME_ENUM(getRenderingIntent, L"settings.renderingIntent", RENDERING_INTENT_ENUM)
            || !QEL_SAME_ENUM(getRgbProfile, L"settings.rgbProfile", RGB_PROFILE_ENUM))
            return false;
        try {
            return QEL_SAME_ENUM(getStampBehavior, L"settings.stampBehavior", STAMP_BEHAVIOR_ENUM);
        } catch (const LtXmlLib20::CLtInvalidValueException&) {
            throw;
        } catch (const std::exception&) {
            return true;
        }
    } catch (...) {
        rethrowTreeFailure(kFamily);
    }
#undef QEL_SAME_ENUM
#undef QEL_SAME_VALUE
}

#define QEL_IMAGE_GETTER(Name, Interface, Class, Key, Text)                                                  \
    const Interface* ImageSettings::Name() const { return const_cast<ImageSettings*>(this)->Name(); }       \
    Interface* ImageSettings::Name() { return lookup<Class>(Key, Text); }

QEL_IMAGE_GETTER(getResolution, IResolution, Resolution, "Resolution", L"ImageSettings: Resolution setting cannot be found.")
QEL_IMAGE_GETTER(getColorMode, IDiscreteSetting<E::COLOR_MODE_ENUM>, ColorMode, "colorMode",
    L"ImageSettings: colorMode setting cannot be found.")
QEL_IMAGE_GETTER(getMirror, IDiscreteSetting<bool>, Mirror, "mirror", L"ImageSettings: mirror setting cannot be found.")
QEL_IMAGE_GETTER(getPrintContent, IDiscreteSetting<E::PRINT_CONTENT_ENUM>, PrintContent, "PrintContent",
    L"ImageSettings: Print content setting cannot be found.")
QEL_IMAGE_GETTER(getFullRasterMode, IDiscreteSetting<bool>, FullRasterMode, "FullRasterMode",
    L"ImageSettings: Full raster mode setting cannot be found.")
QEL_IMAGE_GETTER(getImagePreset, IPresetSetting<E::IMAGE_PRESET_ENUM>, ImagePresetSetting, "ImagePreset",
    L"ImageSettings: Image preset setting cannot be found.")
QEL_IMAGE_GETTER(getStamp, IDiscreteSetting<bool>, Stamp, "stamp", L"ImageSettings: stamp setting cannot be found.")
QEL_IMAGE_GETTER(getStampFontName, IDiscreteSetting<E::FONT_NAME_ENUM>, StampFontName, "stampFontName",
    L"ImageSettings: stamp font name setting cannot be found.")
QEL_IMAGE_GETTER(getStampFontSize, IDiscreteSetting<E::STAMP_FONT_SIZE_ENUM>, StampFontSize, "stampFontSize",
    L"ImageSettings: stamp font size setting cannot be found.")
QEL_IMAGE_GETTER(getStampFontColor, IDiscreteSetting<E::STAMP_FONT_COLOR_ENUM>, StampFontColor, "stampFontColor",
    L"ImageSettings: stamp font color setting cannot be found.")
QEL_IMAGE_GETTER(getStampLocation, IDiscreteSetting<E::STAMP_LOCATION_ENUM>, StampLocation, "stampLocation",
    L"ImageSettings: stamp font location setting cannot be found.")
QEL_IMAGE_GETTER(getStampPosition, IDiscreteSetting<E::STAMP_POSITION_ENUM>, StampPosition, "stampPosition",
    L"ImageSettings: stamp position setting cannot be found.")
QEL_IMAGE_GETTER(getStampContent, IDiscreteSetting<E::STAMP_CONTENT_ENUM>, StampContent, "stampContent",
    L"ImageSettings: stamp content setting cannot be found.")
QEL_IMAGE_GETTER(getStampText, ISetting<const wchar_t*>, StampText, "stampText",
    L"ImageSettings: stamp text setting cannot be found.")
QEL_IMAGE_GETTER(getQualityMode, IDiscreteSetting<E::PRINT_QUALITY_ENUM>, QualityMode, "QualityMode",
    L"ImageSettings: Quality mode setting cannot be found.")
QEL_IMAGE_GETTER(getColorFeel, IDiscreteSetting<E::COLOR_FEEL_ENUM>, ColorFeel, "colorFeel",
    L"ImageSettings: colorFeel setting cannot be found.")
QEL_IMAGE_GETTER(getRenderingIntent, IDiscreteSetting<E::RENDERING_INTENT_ENUM>, RenderingIntent, "renderingIntent",
    L"ImageSettings: rendering intent setting cannot be found.")
QEL_IMAGE_GETTER(getRgbProfile, IDiscreteSetting<E::RGB_PROFILE_ENUM>, RGBProfile, "RGBInputProfile",
    L"ImageSettings: RGB profile setting cannot be found.")
QEL_IMAGE_GETTER(getLineThickening, IDiscreteSetting<bool>, LineThickening, "LineThickening",
    L"ImageSettings: Line Thickening setting cannot be found.")
QEL_IMAGE_GETTER(getStampBehavior, IDiscreteSetting<E::STAMP_BEHAVIOR_ENUM>, StampBehavior, "StampBehavior",
    L"ImageSettings: Stamp behavior setting cannot be found.")
QEL_IMAGE_GETTER(getUseDefaultMirror, IDiscreteSetting<bool>, UseDefaultMirror, "MirrorEnabled",
    L"ImageSettings: use default mirror setting cannot be found.")

#undef QEL_IMAGE_GETTER

} // namespace vexa
