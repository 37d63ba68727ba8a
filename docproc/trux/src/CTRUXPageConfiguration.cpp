// The "SetConfiguration" command of a page: its settings in the words and numbers of the
// command protocol. Lengths travel in units of 10 micrometres.
#include <algorithm>
#include <cmath>

#include "device/Media.h"
#include "docproc/IDocument.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "settings/ModelGroups.h"
#include "trux/CTRUXTicket.h"
#include "trux/TRUXTables.h"
#include "settings/CustomPageSize.h"
#include "units/FormatService.h"

namespace {

constexpr int kManualFeed = 7;
constexpr int kCustomFormat = 2;

std::string Hundredths(double micrometres)
{
    return std::to_string(static_cast<long long>(std::trunc(micrometres / 10.0)));
}

const char* InputBin(int source)
{
    switch (source) {
    case 1: return "inputbin_p2";
    case 2: return "inputbin_p3";
    case kManualFeed: return "inputbin_p1";
    case 8:
    case 9:
    case 10: return "roll_auto";
    default: return "auto";
    }
}

const char* PrintPurpose(int colorMode, int content)
{
    if (colorMode == 2)
        return "cad";
    switch (content) {
    case 2: return "proof";
    case 3: return "photo";
    case 4: return "cad";
    case 5:
    case 6:
    case 7: return "photo";
    default: return "auto";
    }
}

const char* ColorModeIntent(int colorMode, int intent)
{
    if (colorMode == 1)
        return "monochrome";
    if (colorMode == 2)
        return "mono_bilevel";
    switch (intent) {
    case 3: return "PRO";
    case 4: return "Poster";
    case 6: return "none";
    default: return "auto";
    }
}

FormatSize StandardSize(int id)
{
    return MicronStrategy {}.SizeOf(FormatService::GetFormat(id));
}

std::string Limited(double value, std::uint32_t minimum, std::uint32_t maximum)
{
    const std::uint32_t number = value >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(std::trunc(value));
    return std::to_string(std::max(minimum, std::min(number, maximum)));
}

} // namespace

std::unique_ptr<TRUXHeaderCommand> CTRUXTicket::BuildPageConfiguration(IDocument* document, std::uint32_t page)
{
    vexa::IPageSettings* settings = nullptr;
    try {
        settings = document->GetDocumentSettings()->FindPageSettings(page);
    } catch (const vexa::ObjectNotFoundInCollection&) {
        return nullptr;
    }
    vexa::IMediaSettings* media = settings->GetMediaSettings();
    vexa::ILayoutSettings* layout = settings->GetLayoutSettings();
    vexa::IImageSettings* image = settings->GetImageSettings();
    vexa::IOriginalSettings* original = settings->GetOriginalSettings();
    vexa::IFinishingSettings* finishing = settings->GetFinishingSettings();

    const int source = media->getMediaSource()->getComputedValue();
    const int model = document->GetPrinterConfig()->GetPrinterModel();
    const int scaleStrategy = layout->getScaleStrategy()->getValue();
    const int mediaType = media->getMediaType()->getComputedValue();
    const bool alignmentEnabled = layout->getAlignmentEnabled()->getComputedValue();
    const int rotation = layout->getRotation()->getComputedValue();
    const int setRotation = layout->getRotation()->getValue();
    const int orientation = original->getPageOrientation()->getComputedValue();
    const int colorMode = image->getColorMode()->getComputedValue();
    const bool centered = alignmentEnabled && layout->getExplicitAlignment()->getComputedValue() == 4;
    const int quality = image->getQualityMode()->getComputedValue();
    const int content = image->getPrintContent()->getComputedValue();
    const int intent = image->getRenderingIntent()->getComputedValue();
    const vexa::IMedia* dynamicMedia = media->getDynamicMediaType()->getComputedValue();
    const int pageSize = original->getPageSize()->getComputedValue();
    const int cut = layout->getCut()->getComputedValue();
    const int cutLength = layout->getCut()->getCutLength()->getComputedValue();
    const int mediaSize = media->getMediaSize()->getComputedValue();
    const vexa::IDynamicMediaSizeDescription* dynamicSize = media->getDynamicMediaSize()->getValue();
    const vexa::ICustomPageSize* customSize = original->getCustomPageSize();
    const float scale = layout->getScaleX()->getComputedValue();
    const int deposit = finishing->getMediaDeposit()->getComputedValue();

    const bool lengthAcross = (orientation == 0 && (rotation == 1 || rotation == 3)) || setRotation == 6
        || (orientation == 1 && (setRotation == 0 || setRotation == 2));

    auto command = std::make_unique<TRUXHeaderCommand>("SetConfiguration");
    command->Add("jobID", "00000002");
    command->Add("media_center", centered ? "ON" : "OFF");
    command->Add("inputbin", InputBin(source));
    command->Add("printquality", std::string(trux::PrintQualityText(quality)));
    command->Add("print_purpose", PrintPurpose(colorMode, content));
    command->Add("printcolormode", colorMode == 0 ? "color" : "monochrome");
    command->Add("printcolormode_intent", ColorModeIntent(colorMode, intent));

    const bool photographic = mediaType >= 83 && mediaType <= 88;
    const std::string paperType = mediaType == 0 ? "auto" : photographic ? "photographic" : "custom-media-type-duvak-custom";
    command->Add("papertype", paperType);
    if (paperType != "auto") {
        if (mediaType == 1) {
            if (dynamicMedia)
                command->AddWide("custom_papertype", dynamicMedia->getName());
        } else {
            const std::string_view group = trux::MediaTypeIdentifierGroup(mediaType);
            std::string identifier;
            if (!group.empty())
                identifier = "00000000-0000-0000-0000-" + std::string(12 - group.size(), '0') + std::string(group);
            command->Add("custom_papertype", "custom-media-type-duvak-" + identifier);
        }
    }
    command->Add("papersize", "UserDefinitionSize");

    double width = 0;
    double length = 0;
    std::string widthText;
    std::string lengthText;
    if (scaleStrategy == 1) {
        if (mediaSize != kCustomFormat)
            width = StandardSize(mediaSize).width;
        else
            width = dynamicSize ? dynamicSize->getWidth() : 0;
        length = cutLength;
        widthText = Hundredths(width);
        lengthText = Hundredths(length);
        command->Add("rollfit", "ON");
    } else if (pageSize == kCustomFormat) {
        width = (lengthAcross ? customSize->GetLength() : customSize->GetWidth()) * scale / 100.0;
        length = source == kManualFeed ? customSize->GetLength() : cutLength;
        const trux::SizeLimits* limits = trux::ModelSizeLimits(model);
        if (limits && width / 10 > 0 && length / 10 > 0) {
            widthText = Limited(width / 10, limits->widthMin, limits->widthMax);
            lengthText = source == kManualFeed ? Limited(length / 10, limits->manualLengthMin, limits->manualLengthMax)
                                               : Limited(length / 10, limits->lengthMin, limits->lengthMax);
        }
    } else {
        const FormatSize size = StandardSize(pageSize);
        width = (lengthAcross ? size.length : size.width) * scale / 100.0;
        length = source == kManualFeed ? size.length : cutLength;
        widthText = Hundredths(width);
        lengthText = Hundredths(length);
    }
    command->Add("papersize_custom_width", widthText);
    command->Add("papersize_custom_height", lengthText);
    command->Add("printarea_left", "300");
    command->Add("printarea_top", "300");
    command->Add("printarea_width", Hundredths(width - 6000));
    command->Add("printarea_height", Hundredths(length - 3000 - (source == kManualFeed ? 20000 : 3000)));
    command->Add("borderlessprint", "OFF");
    command->Add("cutting_type", cut == 2 || cut < 0 || cut > 3 ? "none" : "cut");
    command->Add("cutspeed", "auto");
    if (vexa::IsCommandProtocolLineModel(model))
        command->Add("outputbin",
            deposit == 0 ? (source == kManualFeed ? "auto" : "outputbin_p1") : deposit == 8 ? "outputbin_p2" : "auto");
    return command;
}
