#include "families/Converter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/PrinterConfig.h"
#include "families/DevModeConversions.h"
#include "families/FinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "families/JobDevMode.h"
#include "device/CustomPageSizeConfig.h"
#include "registry/TaggedRegistryValue.h"
#include "units/FormatService.h"
#include "units/StandardFormat.h"
#include "settings/ModelGroups.h"

namespace vexa {

namespace {

template <class T>
T Clamp(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(std::trunc(value), low, high));
}

plat::DWORD Enum(int value) { return static_cast<plat::DWORD>(value); }

using E = dm::CEnumerations;
constexpr int kPaperNumberOffset = 258;

// The store's entry of that name, or null.
const ICustomPageSize* FindCustomPageSize(ICustomPageSizeConfig* store, const wchar_t* name)
{
    if (!store)
        return nullptr;
    try {
        return store->GetCustomPageSize(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void WritePageSize(const IOriginalSettings& original, ICustomPageSizeConfig* store, PlotDevMode& dm)
{
    const int format = original.getPageSize()->getComputedValue();
    try {
        writeStandardPageSize(dm, format);
        return;
    } catch (const InvalidFormatID&) {
    }
    if (format == E::FORMAT_ID_ENUM_CUSTOM) {
        if (const ICustomPageSize* found = FindCustomPageSize(store, original.getCustomPageSize()->GetName()))
            writeNamedPageSize(dm, found->GetIndex() + kPaperNumberOffset, found->GetName(), found->GetWidth(),
                found->GetLength());
    } else if (format == E::FORMAT_ID_ENUM_USER_DEFINED) {
        const IUserDefinedPageSize* size = original.getUserDefinedPageSize();
        writeNamedPageSize(dm, 0, size->GetName(), size->GetWidth(), size->GetLength());
    } else {
        writeStandardPageSize(dm, original.getPageSize()->getDefaultValue());
    }
}

void WriteScalingPageSize(const IOriginalSettings& original, ICustomPageSizeConfig* store, PlotDevMode& dm)
{
    const int format = original.getScalingPageSize()->getComputedValue();
    try {
        writeStandardScalingPageSize(dm, format);
        return;
    } catch (const InvalidFormatID&) {
    }
    if (format == E::FORMAT_ID_ENUM_CUSTOM) {
        if (const ICustomPageSize* found = FindCustomPageSize(store, original.getCustomScalingPageSize()->GetName()))
            writeNamedScalingPageSize(dm, found->GetIndex() + kPaperNumberOffset, found->GetName(),
                found->GetWidth(), found->GetLength());
    } else if (format == E::FORMAT_ID_ENUM_USER_DEFINED) {
        const IUserDefinedPageSize* size = original.getUserDefinedScalingPageSize();
        writeNamedScalingPageSize(dm, 0, size->GetName(), size->GetWidth(), size->GetLength());
    } else {
        writeStandardScalingPageSize(dm, original.getScalingPageSize()->getDefaultValue());
    }
}

double FirstDynamicMediaWidth(PrinterConfig& config)
{
    const auto& sizes = config.GetDynamicMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, 0);
    return sizes.empty() || !sizes.front() ? 0.0 : sizes.front()->getWidth();
}

double FormatWidth(int format) { return FormatService::GetFormat(format).GetSizeInMicrons().width; }

// The width in micrometres of the medium the media family names; none for a CUSTOM size
// without the printer's size description.
std::optional<double> MediaWidth(const IMediaSettings& media, PrinterConfig& config)
{
    const int size = media.getMediaSize()->getComputedValue();
    switch (size) {
    case E::FORMAT_ID_ENUM_CUSTOM: {
        const IDynamicMediaSizeDescription* description = media.getDynamicMediaSize()->getComputedValue();
        if (!description)
            return std::nullopt;
        return description->getWidth();
    }
    case E::FORMAT_ID_ENUM_ANY_LOADED:
        return FirstDynamicMediaWidth(config);
    case E::FORMAT_ID_ENUM_ANY: {
        const auto& sizes = config.GetMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, 0);
        if (sizes.empty())
            return 0.0;
        if (sizes.front() == E::FORMAT_ID_ENUM_CUSTOM)
            return FirstDynamicMediaWidth(config);
        return FormatWidth(sizes.front());
    }
    default:
        return FormatWidth(size);
    }
}

} // namespace

void writeOriginalFields(const IOriginalSettings& original, ICustomPageSizeConfig* store, PlotDevMode& dm)
{
    dm.dmPublic.dmOrientation = toDmOrientation(original.getPageOrientation()->getComputedValue());
    dm.scalingOrientation = toDmOrientation(original.getScalingPageOrientation()->getComputedValue());
    WritePageSize(original, store, dm);
    WriteScalingPageSize(original, store, dm);
    dm.printAreaFullSize = toFlag(isFullSize(original.getPrintArea()->getComputedValue()));
    dm.legendPosition = Enum(original.getLegendPosition()->getComputedValue());
    dm.applyMarginsInApplication = toFlag(original.getApplyMarginsInApplication()->getComputedValue());
    dm.preserveBorder = Enum(original.getPreserveBorder()->getComputedValue());
}

void applyScaleOverride(const IOriginalSettings& original, const ILayoutSettings& layout,
    const MediaWidthSource& source, PlotDevMode& dm)
{
    const bool portrait = original.getPageOrientation()->getComputedValue() == E::ORIENTATION_ENUM_PORTRAIT;
    std::optional<float> scale;
    switch (layout.getScaleStrategy()->getComputedValue()) {
    case E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE:
        scale = scaleToMediaSize(dm, portrait);
        break;
    case E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH: {
        if (!source.media || !source.config)
            return;
        std::optional<double> width;
        try {
            width = MediaWidth(*source.media, *source.config);
        } catch (const std::exception&) {
            // The scales stay as the layout family has them.
        }
        if (width)
            scale = scaleToMediaWidth(dm, *width, portrait);
        break;
    }
    default:
        break;
    }
    if (scale) {
        dm.xScalePercentage = *scale;
        dm.yScalePercentage = *scale;
    }
}

namespace {

// The standard format and its DEVMODE code; InvalidFormatID for a format without one (its paper
// number would be an invalid one that no family reads back).
const StandardFormat& WritableFormat(int formatId, std::int32_t& code)
{
    const StandardFormat& format = FormatService::GetFormat(formatId);
    code = mediaSizeToDevMode(formatId);
    if (code == 0)
        throw InvalidFormatID();
    return format;
}

} // namespace

void writeStandardPageSize(PlotDevMode& dm, int formatId)
{
    std::int32_t code = 0;
    const StandardFormat& format = WritableFormat(formatId, code);
    const FormatSize& microns = format.GetSizeInMicrons();
    dm.dmPublic.dmPaperSize = Clamp<plat::SHORT>(code + 258.0);
    dm.dmPublic.dmPaperWidth = Clamp<plat::SHORT>(microns.width / 100.0);
    dm.dmPublic.dmPaperLength = Clamp<plat::SHORT>(microns.length / 100.0);
    dm.pageWidth = Clamp<plat::LONG>(microns.width);
    dm.pageLength = Clamp<plat::LONG>(microns.length);
    // The form name is the format's portrait text, the one text the page-size setting finds a
    // format by when it reads the DEVMODE back.
    writeTextField(dm.dmPublic.dmFormName, format.GetPortraitText());
    writeTextField(dm.formName, format.GetPortraitText());
}

void writeNamedPageSize(PlotDevMode& dm, int paperNumber, const std::wstring& name, double widthMicrons,
    double lengthMicrons)
{
    dm.dmPublic.dmPaperSize = Clamp<plat::SHORT>(paperNumber);
    dm.dmPublic.dmPaperWidth = Clamp<plat::SHORT>(widthMicrons / 100.0);
    dm.dmPublic.dmPaperLength = Clamp<plat::SHORT>(lengthMicrons / 100.0);
    dm.pageWidth = Clamp<plat::LONG>(widthMicrons);
    dm.pageLength = Clamp<plat::LONG>(lengthMicrons);
    writeTextField(dm.dmPublic.dmFormName, name);
    writeTextField(dm.formName, name);
}

void writeStandardScalingPageSize(PlotDevMode& dm, int formatId)
{
    std::int32_t code = 0;
    const StandardFormat& format = WritableFormat(formatId, code);
    const FormatSize& microns = format.GetSizeInMicrons();
    dm.scalingPaperSize = Clamp<plat::SHORT>(code + 258.0);
    dm.scalingPaperWidth = Clamp<plat::LONG>(microns.width);
    dm.scalingPaperLength = Clamp<plat::LONG>(microns.length);
}

void writeNamedScalingPageSize(PlotDevMode& dm, int paperNumber, const std::wstring& name, double widthMicrons,
    double lengthMicrons)
{
    dm.scalingPaperSize = Clamp<plat::SHORT>(paperNumber);
    dm.scalingPaperWidth = Clamp<plat::LONG>(widthMicrons);
    dm.scalingPaperLength = Clamp<plat::LONG>(lengthMicrons);
    writeTextField(dm.scalingFormName, name);
}

std::optional<float> scaleToMediaSize(const PlotDevMode& dm, bool portrait)
{
    const double divisor = portrait ? dm.pageWidth : dm.pageLength;
    if (divisor <= 0)
        return std::nullopt;
    const double scaling = dm.scalingOrientation == 1 ? dm.scalingPaperWidth : dm.scalingPaperLength;
    return static_cast<float>(scaling / divisor * 100.0);
}

std::optional<float> scaleToMediaWidth(const PlotDevMode& dm, double mediaWidthMicrons, bool portrait)
{
    double divisor = dm.pageWidth;
    switch (dm.rotation) {
    case 0:
    case 2:
        divisor = portrait ? dm.pageWidth : dm.pageLength;
        break;
    case 1:
    case 3:
        divisor = portrait ? dm.pageLength : dm.pageWidth;
        break;
    case 8:
        divisor = dm.pageLength;
        break;
    default:
        break;
    }
    if (divisor <= 0 || !std::isfinite(mediaWidthMicrons))
        return std::nullopt;
    return static_cast<float>(mediaWidthMicrons / divisor * 100.0);
}

bool hasScaleOverride(int printerModel)
{
    return vexa::IsCommandProtocolModel(printerModel);
}

void writeMediaFields(const IMediaSettings& media, bool nameDynamicMedium, PlotDevMode& dm)
{
    static constexpr std::size_t kNameLength = 127;
    auto cut = [](const wchar_t* name) {
        const std::wstring text = name ? name : L"";
        return text.substr(0, std::min(text.size(), kNameLength));
    };
    dm.mediaSizeNumber = static_cast<plat::DWORD>(mediaSizeToDevMode(media.getMediaSize()->getComputedValue()));
    writeTextField(dm.dynamicMediaSizeName, L"");
    const IDynamicMediaSizeDescription* size = media.getDynamicMediaSize()->getComputedValue();
    if (media.getMediaSize()->getComputedValue() == dm::CEnumerations::FORMAT_ID_ENUM_CUSTOM && size)
        writeTextField(dm.dynamicMediaSizeName, cut(size->getQjtName()));
    dm.mediaSource = Enum(media.getMediaSource()->getComputedValue());
    dm.mediaTypeId = Enum(media.getMediaType()->getComputedValue());
    writeTextField(dm.dynamicMediaTypeName, L"");
    const IMedia* medium = media.getDynamicMediaType()->getComputedValue();
    if (medium && (media.getMediaType()->getComputedValue() == dm::CEnumerations::MEDIA_TYPE_ENUM_CUSTOM || nameDynamicMedium))
        writeTextField(dm.dynamicMediaTypeName, cut(medium->getQjtName()));
    dm.mediaPresetId = Enum(media.getMediaPreset()->getComputedValue());
}

void Converter::toDevMode(PlotDevMode& devmode) const
{
    // The printer configuration is only read here; its lists refill buffers of their own.
    PrinterConfig* config = const_cast<PrinterConfig*>(m_families.config);
    const int model = config ? config->GetPrinterModel() : 0;
    PlotDevMode work = devmode;
    if (m_families.job)
        writeJobFields(*m_families.job, work);
    if (m_families.image)
        writeImageFields(*m_families.image, config ? config->getLinesThickeningThreshold() : 0, work);
    if (m_families.original)
        writeOriginalFields(*m_families.original,
            config ? &config->GetUserConfig()->GetCustomPageSizeConfig() : nullptr, work);
    if (m_families.layout) {
        writeLayoutFields(*m_families.layout, work);
        if (m_families.original && hasScaleOverride(model))
            applyScaleOverride(*m_families.original, *m_families.layout, { m_families.media, config }, work);
    }
    if (m_families.media) {
        const bool nameDynamicMedium = m_families.image && hasScaleOverride(model)
            && m_families.image->getResolution()->getSpecialValue() == -1;
        writeMediaFields(*m_families.media, nameDynamicMedium, work);
    }
    if (m_families.finishing)
        writeFinishingFields(*m_families.finishing, work);
    const std::wstring givenName
        = m_families.job ? m_families.job->getFullyQualifiedGivenName()->getComputedValue() : L"";
    devmode = work;

    if (m_families.job && m_families.config) {
        TaggedRegistryValue value(L"UserName");
        value.SetString(L"UserNameValue", givenName);
        const wchar_t* printer = m_families.config->GetPrinterName();
        try {
            WriteTaggedValue(printer ? printer : L"", m_families.config->GetPrinterHandle(), value);
        } catch (const std::exception&) {
            // The given name is kept on a best-effort basis; the DEVMODE is written.
        }
    }
}

void Converter::toDevMode(std::span<std::byte> bytes) const
{
    PlotDevMode devmode = readDevMode(bytes);
    toDevMode(devmode);
    writeDevMode(devmode, bytes);
}

} // namespace vexa
