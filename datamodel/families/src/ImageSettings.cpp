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

// A row's DEVMODE field from its setting (`setting` gives it), where the table writes it.
template <class Row>
void WriteDevModeRow(PlotDevMode& dm, const auto& setting)
{
    if constexpr (requires { Row::devmodeWritten; })
        Row::toDevMode(dm, setting()->getComputedValue());
}

} // namespace

// The family's values as its trees hold them, a member per row of the table.
struct ImageSettings::Values {
#define FAMILY_SETTING(Row, ...) RecordValue<rows::Row> Row {};
#include "ImageSettings.inc"
#undef FAMILY_SETTING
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
        // The stamp's fields of the DEVMODE may be replaced by the printer's stored stamp.
        applyStoredStamp(dm);
#define FAMILY_SETTING(Row, ...) storeFromDevMode<rows::Row>(*document, dm);
#include "ImageSettings.inc"
#undef FAMILY_SETTING
        const std::wstring text = readTextField(dm.stampText);
        store<rows::StampText>(ds::MakeStampText(text.c_str()));

        const auto behaviorElement = image->GetStampBehavior();
        store<rows::StampBehavior>(ds::MakeStampBehavior(
            *document, getEffectiveStampBehavior(behaviorElement ? behaviorElement.Ptr() : nullptr)));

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
#define FAMILY_SETTING(Row, ...) recordRow<rows::Row>(v.Row, value);
#include "ImageSettings.inc"
#undef FAMILY_SETTING
    // The text of a stamp that is off is written as its default.
    if (!v.Stamp)
        v.StampText = getStampText()->getDefaultValue();
    return v;
}

ImageSettings::Tree ImageSettings::toTree() const { return valuesToTree(currentValues(false)); }

ImageSettings::Tree ImageSettings::defaultsToTree() const { return valuesToTree(currentValues(true)); }

ImageSettings::Tree ImageSettings::valuesToTree(const Values& v) const
{
    try {
        Tree t;
#define FAMILY_SETTING(Row, ...) writeRow<rows::Row>(t, v, v.Row);
#include "ImageSettings.inc"
#undef FAMILY_SETTING
        return t;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

void ImageSettings::fromTree(const Tree& t)
{
    try {
#define FAMILY_SETTING(Row, ...) loadRow<rows::Row>(t);
#include "ImageSettings.inc"
#undef FAMILY_SETTING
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

void writeImageFields(const IImageSettings& image, std::uint32_t threshold, PlotDevMode& dm)
{
    const int dpi
        = convertResolution(image.getResolution()->getComputedValue(), image.getQualityMode()->getComputedValue());
    dm.dmPublic.dmPrintQuality = static_cast<plat::SHORT>(dpi);
    dm.dmPublic.dmYResolution = static_cast<plat::SHORT>(dpi);
    dm.dmPublic.dmColor = convertColorMode(image.getColorMode()->getComputedValue());
    if (dm.dmPublic.dmColor == 2) {
        dm.colorFeel = static_cast<plat::DWORD>(convertColorFeel(image.getColorFeel()->getComputedValue()));
        dm.renderingIntent
            = static_cast<plat::DWORD>(convertRenderingIntent(image.getRenderingIntent()->getComputedValue()));
        dm.rgbInputProfile = static_cast<plat::DWORD>(convertRgbProfile(image.getRgbProfile()->getComputedValue()));
    }
    dm.resolutionInDpi = convertResolution(image.getResolution()->getValue(), 0);
#define FAMILY_SETTING(Row, Getter, ...) WriteDevModeRow<rows::Row>(dm, [&] { return image.Getter(); });
#include "ImageSettings.inc"
#undef FAMILY_SETTING
    dm.imagePresetNumber = static_cast<plat::DWORD>(imagePresetToDevMode(image.getImagePreset()->getComputedValue()));
    writeTextField(dm.stampText, image.getStampText()->getComputedValue());
    dm.stampSecondCopy = dm.stamp;
    dm.linesThickeningThreshold
        = dm.linesThickening == 1 && dm.fullRasterMode == 0 ? static_cast<plat::LONG>(threshold) : 0;
}

} // namespace vexa
