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

#include "FamilyRows.h"
#include "FamilySupport.h"

namespace vexa {

namespace {

using namespace family_support;

constexpr const wchar_t* kFamily = L"ImageSettings";

std::wstring EncodeStampText(const std::wstring& text) { return text.empty() ? std::wstring() : encodeUtf8Text(text); }

// A type per row of the family's setting table.
namespace rows {
#define FAMILY_SETTING QEL_FAMILY_ROW_TYPE
#include "ImageSettings.inc"
#undef FAMILY_SETTING
} // namespace rows

// The stamp's fields that the printer's stored stamp record holds: QEL_STAMP_FIELD(row, record
// field, DEVMODE field).
#define QEL_STAMP_FIELDS                                                                                               \
    QEL_STAMP_FIELD(Stamp, available, stamp)                                                                           \
    QEL_STAMP_FIELD(StampContent, content, stampContent)                                                               \
    QEL_STAMP_FIELD(StampFontName, fontName, stampFontName)                                                            \
    QEL_STAMP_FIELD(StampFontSize, fontSize, stampFontSize)                                                            \
    QEL_STAMP_FIELD(StampFontColor, fontColor, stampFontColor)                                                         \
    QEL_STAMP_FIELD(StampLocation, location, stampLocation)                                                            \
    QEL_STAMP_FIELD(StampPosition, position, stampPosition)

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
    if (behavior != E::STAMP_BEHAVIOR_ENUM_MANDATORY && !(behavior == E::STAMP_BEHAVIOR_ENUM_OPTIONAL && dm.stamp == 0))
        return;
    readStoredStamp(dm);
}

void ImageSettings::readStoredStamp(PlotDevMode& dm) const
{
    RegistryStampBehaviorService service(m_config->GetPrinterName(), m_config->GetPrinterHandle());
    StampRecord record;
#define QEL_STAMP_FIELD(Row, Record, Field) record.Record = static_cast<std::int32_t>(dm.Field);
    QEL_STAMP_FIELDS
#undef QEL_STAMP_FIELD
    const std::wstring text = readTextField(dm.stampText);
    text.copy(record.text, StampRecord::TextCapacity - 1);
    record.text[std::min(text.size(), StampRecord::TextCapacity - 1)] = L'\0';
    service.ReadStampSettings(record);
#define QEL_STAMP_FIELD(Row, Record, Field) dm.Field = static_cast<plat::DWORD>(record.Record);
    QEL_STAMP_FIELDS
#undef QEL_STAMP_FIELD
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
        store<rows::Resolution>(
            ds::MakeResolution(*document, static_cast<E::RES_ENUM>(convertDpiToResolution(dm.resolutionInDpi))));
        store<rows::ColorMode>(ds::MakeColorMode(*document, static_cast<E::COLOR_MODE_ENUM>(dm.colorMode)));
        store<rows::ColorFeel>(ds::MakeColorFeel(*document, static_cast<E::COLOR_FEEL_ENUM>(dm.colorFeel)));
        store<rows::RenderingIntent>(
            ds::MakeRenderingIntent(*document, static_cast<E::RENDERING_INTENT_ENUM>(dm.renderingIntent)));
        store<rows::RgbProfile>(ds::MakeRGBProfile(
            *document, static_cast<E::RGB_PROFILE_ENUM>(convertRgbProfileFromDevMode(dm.rgbInputProfile))));
        store<rows::Mirror>(ds::MakeMirror(*document, isFlagSet(dm.mirror)));
        store<rows::PrintContent>(ds::MakePrintContent(
            *document, static_cast<E::PRINT_CONTENT_ENUM>(printContentFromDevMode(dm.printContent))));

        applyStoredStamp(dm);
        store<rows::StampFontName>(ds::MakeStampFontName(*document, static_cast<E::FONT_NAME_ENUM>(dm.stampFontName)));
        store<rows::StampFontSize>(
            ds::MakeStampFontSize(*document, static_cast<E::STAMP_FONT_SIZE_ENUM>(dm.stampFontSize)));
        store<rows::StampFontColor>(
            ds::MakeStampFontColor(*document, static_cast<E::STAMP_FONT_COLOR_ENUM>(dm.stampFontColor)));
        store<rows::StampLocation>(
            ds::MakeStampLocation(*document, static_cast<E::STAMP_LOCATION_ENUM>(dm.stampLocation)));
        store<rows::StampPosition>(
            ds::MakeStampPosition(*document, static_cast<E::STAMP_POSITION_ENUM>(dm.stampPosition)));
        store<rows::StampContent>(ds::MakeStampContent(*document, static_cast<E::STAMP_CONTENT_ENUM>(dm.stampContent)));
        const std::wstring text = readTextField(dm.stampText);
        store<rows::StampText>(ds::MakeStampText(text.c_str()));
        store<rows::Stamp>(ds::MakeStamp(*document, isFlagSet(dm.stamp)));

        store<rows::FullRasterMode>(ds::MakeFullRasterMode(*document, isFlagSet(dm.fullRasterMode)));
        store<rows::QualityMode>(ds::MakeQualityMode(
            *document, static_cast<E::PRINT_QUALITY_ENUM>(ConvertMotorEnumQualityToEnumQuality(dm.printerQuality))));
        store<rows::LineThickening>(ds::MakeLineThickening(*document, isFlagSet(dm.linesThickening)));

        const auto behaviorElement = image->GetStampBehavior();
        store<rows::StampBehavior>(ds::MakeStampBehavior(
            *document, getEffectiveStampBehavior(behaviorElement ? behaviorElement.Ptr() : nullptr)));
        store<rows::UseDefaultMirror>(ds::MakeUseDefaultMirror(*document, isFlagSet(dm.mirrorEnabled)));

        const auto presetElement = Need(image->GetImagePresetID());
        const auto presets = Supported<E::IMAGE_PRESET_ENUM>(presetElement);
        store<rows::ImagePreset>(std::make_unique<ImagePresetSetting>(
            static_cast<E::IMAGE_PRESET_ENUM>(imagePresetFromDevMode(static_cast<std::int32_t>(dm.imagePresetNumber))),
            presetElement->GetDefaultValue(), presets, this, &m_config->GetUserConfig()->imagePresets()));
    } catch (...) {
        rethrowBuildFailure<ImageSettingsConstructionFailure>(kFamily);
    }
}

void ImageSettings::resetToDefaults()
{
#define FAMILY_SETTING QEL_FAMILY_ROW_RESET
#include "ImageSettings.inc"
#undef FAMILY_SETTING
}

int ImageSettings::getStampMargin() { return std::max(m_config->GetTopMargin() / 1000, 5); }

void ImageSettings::saveStampSettings()
{
    RegistryStampBehaviorService service(m_config->GetPrinterName(), m_config->GetPrinterHandle());
    service.SetStampBehavior(getStampBehavior()->getComputedValue());
    if (!service.CanWriteSharedData())
        return;
    StampRecord record;
#define QEL_STAMP_FIELD(Row, Record, Field)                                                                            \
    record.Record = static_cast<std::int32_t>(rowSetting<rows::Row>()->getComputedValue());
    QEL_STAMP_FIELDS
#undef QEL_STAMP_FIELD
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
        putRow<rows::Resolution>(t, v.resolution);
        putRow<rows::ColorMode>(t, v.colorMode);
        putRow<rows::Mirror>(t, v.mirror);
        putRow<rows::PrintContent>(t, v.printContent);
        putRow<rows::QualityMode>(t, v.quality);
        putRow<rows::FullRasterMode>(t, v.fullRaster);
        putRow<rows::Stamp>(t, v.stamp);
        if (v.stamp) {
            putRow<rows::StampContent>(t, v.stampContent);
            putRow<rows::StampFontName>(t, v.fontName);
            putRow<rows::StampFontSize>(t, v.fontSize);
            putRow<rows::StampFontColor>(t, v.fontColor);
            putRow<rows::StampPosition>(t, v.position);
            putRow<rows::StampLocation>(t, v.location);
        }
        t.put(rows::StampText::path, EncodeStampText(v.stampText));
        putRow<rows::StampBehavior>(t, v.behavior);
        if (v.colorMode == E::COLOR_MODE_ENUM_COLOR) {
            putRow<rows::ColorFeel>(t, v.colorFeel);
            if (v.colorFeel == E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR) {
                putRow<rows::RenderingIntent>(t, v.intent);
                putRow<rows::RgbProfile>(t, v.profile);
            }
        }
        putRow<rows::UseDefaultMirror>(t, v.useDefaultMirror);
        return t;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

void ImageSettings::fromTree(const Tree& t)
{
    try {
        readRow<rows::Resolution>(t);
        readRow<rows::ColorMode>(t);
        readRow<rows::Mirror>(t);
        readRow<rows::PrintContent>(t);
        readRow<rows::QualityMode>(t);
        readRow<rows::FullRasterMode>(t);
        readRow<rows::Stamp>(t);
        readRow<rows::StampContent>(t);
        readRow<rows::StampFontName>(t);
        readRow<rows::StampFontSize>(t);
        readRow<rows::StampFontColor>(t);
        readRow<rows::StampPosition>(t);
        readRow<rows::StampLocation>(t);
        const boost::optional<std::wstring> text = t.get_optional<std::wstring>(rows::StampText::path);
        const std::wstring decoded = text ? decodeUtf8Text(*text) : std::wstring(getStampText()->getComputedValue());
        getStampText()->setValue(decoded.c_str());
        readRow<rows::ColorFeel>(t);
        readRow<rows::RenderingIntent>(t);
        readRow<rows::RgbProfile>(t);
        readRow<rows::UseDefaultMirror>(t);
        RegistryStampBehaviorService service(m_config->GetPrinterName(), m_config->GetPrinterHandle());
        if (service.CanWriteSharedData())
            readRow<rows::StampBehavior>(t);
    } catch (...) {
        rethrowLoadFailure(kFamily, L"ImageSettings: load of image settings cannot be done.");
    }
}

bool ImageSettings::isEquivalent(const Tree& first, const Tree& second) const
{
    return first == second || matchesCurrentSettings(second);
}

bool ImageSettings::matchesCurrentSettings(const Tree& t) const
{
    try {
        if (!sameInTree<rows::Resolution>(t) || !sameInTree<rows::ColorMode>(t))
            return false;
        const bool mirror = sameInTree<rows::Mirror>(t);
        const bool useDefaultMirror = sameInTree<rows::UseDefaultMirror>(t);
        if (!mirror || !useDefaultMirror)
            return false;
        if (!sameInTree<rows::PrintContent>(t) || !sameInTree<rows::QualityMode>(t)
            || !sameInTree<rows::FullRasterMode>(t))
            return false;
        const bool stamp = treeValue<rows::Stamp>(t);
        if (stamp != getStamp()->getComputedValue())
            return false;
        if (stamp) {
            if (!sameInTree<rows::StampContent>(t) || !sameInTree<rows::StampFontName>(t)
                || !sameInTree<rows::StampFontSize>(t) || !sameInTree<rows::StampFontColor>(t)
                || !sameInTree<rows::StampPosition>(t) || !sameInTree<rows::StampLocation>(t))
                return false;
            const std::wstring current = getStampText()->getComputedValue();
            const boost::optional<std::wstring> text = t.get_optional<std::wstring>(rows::StampText::path);
            if (text && decodeUtf8Text(*text) != current)
                return false;
        }
        if (!sameInTree<rows::ColorFeel>(t) || !sameInTree<rows::RenderingIntent>(t)
            || !sameInTree<rows::RgbProfile>(t))
            return false;
        try {
            return sameInTree<rows::StampBehavior>(t);
        } catch (const LtXmlLib20::CLtInvalidValueException&) {
            throw;
        } catch (const std::exception&) {
            return true;
        }
    } catch (...) {
        rethrowTreeFailure(kFamily);
    }
}

#define FAMILY_SETTING(...) QEL_FAMILY_ROW_GETTERS(ImageSettings, __VA_ARGS__)
#include "ImageSettings.inc"
#undef FAMILY_SETTING

} // namespace vexa
