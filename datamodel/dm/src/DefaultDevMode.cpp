#include "model/DefaultDevMode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "device/PrinterConfig.h"
#include "device/XmlManagerLock.h"
#include "dmtables/DevModeValueMaps.h"
#include "families/DevModeConversions.h"
#include "families/JobDevMode.h"
#include "foundation/LogClient.h"
#include "device/PageSize.h"
#include "plat/DebugOutput.h"
#include "settings/Exceptions.h"
#include "units/FormatService.h"
#include "units/PageSizeFiltering.h"
#include "units/PaperSizeAlgorithm.h"
#include "Truncate.h"
#include "settings/ModelGroups.h"

namespace vexa {

namespace {

constexpr plat::DWORD kDefaultFields = 0x1890F;
constexpr const wchar_t* kFallbackFormName = L"A0 841x1189 mm";
constexpr std::size_t kUserNameLength = 20;

using dm_detail::Truncate;

// The default value of a setting element as an integer; a missing element reads 0.
template <class Element>
std::int32_t Default(const LtXmlLib20::CSmartPtr<Element>& element)
{
    return element ? static_cast<std::int32_t>(element->GetDefaultValue()) : 0;
}

template <class Element>
plat::DWORD Raw(const LtXmlLib20::CSmartPtr<Element>& element)
{
    return static_cast<plat::DWORD>(Default(element));
}

template <class Element>
plat::DWORD Flag(const LtXmlLib20::CSmartPtr<Element>& element)
{
    return element && element->GetDefaultValue() ? 1 : 0;
}

// The header and the constants every driver DEVMODE carries.
void WriteConstants(PlotDevMode& out)
{
    writeTextField(out.dmPublic.dmDeviceName, L"KPX2");
    out.dmPublic.dmSpecVersion = devmode::kSpecVersion;
    out.dmPublic.dmDriverVersion = devmode::kDriverVersion;
    out.dmPublic.dmSize = devmode::kPublicSize;
    out.dmPublic.dmDriverExtra = devmode::kDriverExtra;
    out.dmPublic.dmFields = kDefaultFields;
    out.dmPublic.dmScale = 100;
    out.dmPublic.dmDuplex = 1;
    out.privateSize = devmode::kPrivateFieldsSize;
    out.signature = devmode::kSignature;
    out.version = devmode::kPrivateVersion;
    out.flags = 1;
    out.ticketGeneration = 1;
    out.usePrinterDefaults = 0;
    out.constant432 = 0.0f;
    out.mirror = 9999;
    out.constant312 = 5;
    out.constant314 = 2;
    out.constant320 = 1;
    out.constant696 = 22;
    out.constant704 = 1;
    std::fill(std::begin(out.constants400), std::end(out.constants400), 1u);
    out.constant1076 = 1;
    out.constant2248 = 1;
    out.colorAdjustment = DefaultColorAdjustment();
}

// The page's defaults: the first format the filter admits, else the document's default.
void WritePage(plat::HANDLE printer, const dm::COriginal& original, PlotDevMode& out)
{
    const auto pageSize = original.GetPageSizeID();
    if (!pageSize)
        throw InvalidFormatID();
    std::vector<std::int32_t> supported;
    if (const auto values = pageSize->GetSupportedValue())
        for (const auto value : *values)
            supported.push_back(static_cast<std::int32_t>(value));
    const PageSizeFiltering filter(printer);
    const PageSizeList list(&filter, static_cast<std::int32_t>(pageSize->GetDefaultValue()), std::move(supported));
    FillPageFromFormat(out, list.selectedId);
}

void WriteDefaults(plat::HANDLE printer, const XmlManagerLock& document, PlotDevMode& out)
{
    const auto settings = document.getPrinterSettings();
    const auto editable = settings ? settings->GetEditableSettings() : nullptr;
    const auto fixed = settings ? settings->GetFixedSettings() : nullptr;
    if (!editable || !fixed)
        throw XmlManagerConstructionFailure();
    const auto layout = editable->GetLayout();
    const auto workflow = editable->GetWorkflow();
    const auto sorting = editable->GetSorting();
    const auto original = editable->GetOriginal();
    const auto image = editable->GetImage();
    const auto media = editable->GetMedia();
    const auto finishing = editable->GetFinishing();
    if (!layout || !workflow || !sorting || !original || !image || !media || !finishing)
        throw XmlManagerConstructionFailure();

    out.alignment = Raw(layout->GetAlignment());
    out.alignmentEnabled = Flag(layout->GetAlignmentEnabled());
    out.dmPublic.dmCopies = static_cast<plat::SHORT>(Default(workflow->GetCopies()));
    out.dmPublic.dmCollate = static_cast<plat::SHORT>(Flag(sorting->GetCollate()));
    out.pageOrder = Raw(sorting->GetPageOrder());
    out.dmPublic.dmOrientation = toDmOrientation(Default(original->GetOrientation()));
    out.scalingOrientation = toDmOrientation(Default(original->GetScalingOrientation()));
    out.printAreaFullSize = isFullSize(Default(original->GetPrintArea())) ? 1 : 0;

    const std::int32_t quality = Default(image->GetPrintQuality());
    const std::int32_t resolution = Default(image->GetResolutionInDpi());
    const std::int16_t dpi = convertResolution(resolution, quality);
    out.dmPublic.dmPrintQuality = dpi;
    out.dmPublic.dmYResolution = dpi;
    out.resolutionInDpi = convertResolution(resolution, 0);

    const std::int32_t colorMode = Default(image->GetColorMode());
    out.dmPublic.dmColor = convertColorMode(colorMode);
    if (out.dmPublic.dmColor == 2) {
        out.colorFeel = static_cast<plat::DWORD>(convertColorFeel(Default(image->GetColorFeel())));
        out.renderingIntent = static_cast<plat::DWORD>(convertRenderingIntent(Default(image->GetRenderingIntent())));
        out.rgbInputProfile = static_cast<plat::DWORD>(convertRgbProfile(Default(image->GetRGBInputProfile())));
    }
    out.colorMode = static_cast<plat::DWORD>(colorMode);

    out.mediaSizeNumber = static_cast<plat::DWORD>(mediaSizeToDevMode(Default(media->GetMediaSizeID())));
    out.mediaTypeId = Raw(media->GetMediaTypeID());
    out.mediaSource = Raw(media->GetMediaSource());

    out.rotation = rotationToDevMode(Default(layout->GetRotation()));
    out.xScalePercentage = static_cast<float>(Default(layout->GetXScalePercentage()));
    out.yScalePercentage = static_cast<float>(Default(layout->GetYScalePercentage()));
    out.mirror = Flag(layout->GetMirror()); // overwritten by the constants below
    out.mirrorEnabled = Flag(layout->GetMirrorEnabled());
    out.scaleStrategy = Raw(layout->GetScaleStrategy());
    out.horizontalShift = Default(layout->GetHorizontalShiftInMicrons());
    out.verticalShift = Default(layout->GetVerticalShiftInMicrons());
    out.shiftEnabled = Flag(layout->GetShiftEnabled());
    out.cutMethod = Raw(layout->GetCutMethod());
    out.cutLength = Raw(layout->GetCutLengthInMicrons());
    out.leadingEdge = Default(layout->GetLeadingEdgeInMicrons());
    out.leadingEdgeEnabled = Flag(layout->GetLeadingEdgeEnabled());
    out.trailingEdge = Default(layout->GetTrailingEdgeInMicrons());
    out.trailingEdgeEnabled = Flag(layout->GetTrailingEdgeEnabled());

    if (const auto width = original->GetPageWidthInMicrons())
        out.maxPageWidthTenthMm = static_cast<plat::DWORD>(width->GetMaxValue() / 100);
    out.softProofMode = Raw(workflow->GetSoftProofMode());
    out.printContent = static_cast<plat::DWORD>(printContentToDevMode(Default(image->GetPrintContent())));
    out.mediaDeposit = static_cast<plat::DWORD>(mediaDepositToDevMode(Default(finishing->GetMediaDeposit())));
    out.printerQuality = static_cast<plat::DWORD>(ConvertEnumQualityToMotorEnumQuality(quality));
    out.destination = Raw(workflow->GetDestination());
    writeTextField(out.userName, PrinterConfig::getUserName().substr(0, kUserNameLength));

    out.drawingMethod = Raw(finishing->GetDrawingMethod());
    out.foldDirection = Raw(finishing->GetFoldDirection());
    out.foldDeposit = Raw(finishing->GetFoldDeposit());
    out.binding = Raw(finishing->GetBinding());
    out.bindingEdge = Raw(finishing->GetBindingEdgeInMicrons());
    out.foldPacketWidth = Raw(finishing->GetFoldPacketWidthInMicrons());
    out.foldPacketLength = Raw(finishing->GetFoldPacketLengthInMicrons());
    out.useDefaultPackageSize = Flag(finishing->GetUseDefaultPackageSize());
    out.bindingEdgeForPunch = Default(finishing->GetBindingEdgeForPunchInMicrons()); // optional: 0

    out.legendPosition = Raw(original->GetLegendPosition());
    out.applyMarginsInApplication = Flag(original->GetApplyMarginsInApplication());
    const bool fullRaster = Flag(original->GetFullRasterMode()) != 0;
    out.fullRasterMode = fullRaster ? 1 : 0;
    out.extra180Rotation = Flag(layout->GetExtra180Rotation());

    WritePage(printer, *original, out);

    out.layoutPresetId = Raw(layout->GetLayoutPresetID());
    out.imagePresetNumber = static_cast<plat::DWORD>(imagePresetToDevMode(Default(image->GetImagePresetID())));
    out.finishingPresetId = Raw(finishing->GetFinishingPresetID());
    out.jobPresetId = Raw(sorting->GetJobPresetID());
    out.mediaPresetId = Raw(media->GetMediaPresetID());
    out.stampFontName = Raw(image->GetStampFontName());
    out.stampFontSize = Raw(image->GetStampFontSize());
    out.stampFontColor = Raw(image->GetStampFontColor());
    out.stampLocation = Raw(image->GetStampLocation());
    out.stampPosition = Raw(image->GetStampPosition());
    out.stampContent = Raw(image->GetStampContent());
    out.stamp = Flag(image->GetStamp());
    out.preserveBorder = Raw(original->GetPreserveBorder());
    const bool thickening = Flag(original->GetLinesThickening()) != 0;
    out.linesThickening = thickening ? 1 : 0;
    out.linesThickeningThreshold = thickening && !fullRaster ? fixed->GetLinesThickeningThresholdInMicrons() : 0;
    out.automaticRotationBehavior = Raw(layout->GetAutomaticRotationBehavior());

    WriteConstants(out);
    if (AnnouncesScale(static_cast<int>(fixed->GetPrinterModel())))
        out.dmPublic.dmFields |= plat::DM_SCALE;
}

} // namespace

plat::COLORADJUSTMENT DefaultColorAdjustment()
{
    return { 24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0 };
}

bool AnnouncesScale(int printerModel)
{
    return vexa::IsCommandProtocolModel(printerModel);
}

void FillPageFromFormat(PlotDevMode& out, int formatId)
{
    const StandardFormat& format = FormatService::GetFormat(formatId);
    const PaperSizeAlgorithm& algorithm = PaperSizeAlgorithm::Instance();
    out.dmPublic.dmPaperSize = static_cast<plat::SHORT>(
        algorithm.MakePaperNumber(static_cast<std::uint16_t>(mediaSizeToDevMode(formatId)), 0));
    const FormatSize tenths = format.GetSize(DelvoStrategy());
    out.dmPublic.dmPaperWidth = Truncate<plat::SHORT>(tenths.width);
    out.dmPublic.dmPaperLength = Truncate<plat::SHORT>(tenths.length);
    const FormatSize& microns = format.GetSizeInMicrons();
    out.pageWidth = Truncate<plat::LONG>(microns.width);
    out.pageLength = Truncate<plat::LONG>(microns.length);
    writeTextField(out.dmPublic.dmFormName, format.GetPortraitText());
    writeTextField(out.formName, format.GetPortraitText());
}

void FillScalingPageFromFormat(PlotDevMode& out, int formatId)
{
    const StandardFormat& format = FormatService::GetFormat(formatId);
    const PaperSizeAlgorithm& algorithm = PaperSizeAlgorithm::Instance();
    out.scalingPaperSize = static_cast<plat::SHORT>(
        algorithm.MakePaperNumber(static_cast<std::uint16_t>(mediaSizeToDevMode(formatId)), 0));
    const FormatSize& microns = format.GetSizeInMicrons();
    out.scalingPaperWidth = Truncate<plat::LONG>(microns.width);
    out.scalingPaperLength = Truncate<plat::LONG>(microns.length);
}

void SetFallbackPlotDevMode(PlotDevMode& out)
{
    std::memset(&out, 0, sizeof out);
    WriteConstants(out);
    out.resolutionInDpi = 300;
    out.printerQuality = 9999;
    out.cutMethod = 1;
    out.alignment = 4;
    out.xScalePercentage = 100.0f;
    out.yScalePercentage = 100.0f;
    out.printAreaFullSize = 1;
    writeTextField(out.scalingFormName, kFallbackFormName);
    out.scalingOrientation = 1;
    out.dmPublic.dmCopies = 1;
    out.dmPublic.dmDefaultSource = 256;
    out.dmPublic.dmCollate = 1;
    out.dmPublic.dmOrientation = 1;
    out.dmPublic.dmYResolution = 300;
    out.dmPublic.dmPrintQuality = 300;
    out.dmPublic.dmColor = 2;
    writeTextField(out.dmPublic.dmFormName, kFallbackFormName);
}

void SetDefPlotDevMode(plat::HANDLE printer, PlotDevMode& out)
{
    if (!printer)
        return;
    std::memset(&out, 0, sizeof out);
    try {
        const XmlManagerLock document(lookupDriverDataFile(nullptr, printer));
        WriteDefaults(printer, document, out);
    } catch (const XmlManagerConstructionFailure&) {
        plat::OutputDebugStringW(L"\r\n SetDefPlotDevMode catch(XmlManagerConstructionFailure&)");
        SetFallbackPlotDevMode(out);
        LogClient::Log(GetLogger(), L"DataModel", L"Construction of the Caps failed.", 2);
    }
}

} // namespace vexa
