#include "settings/SettingsFromDocument.h"

#include <algorithm>

namespace vexa::document_settings {

namespace {

template <class T>
using Ptr = LtXmlLib20::CSmartPtr<T>;

template <class T>
Ptr<T> Need(Ptr<T> element)
{
    if (!element)
        throw ConstructionFailure();
    return element;
}

Ptr<dm::CEditableSettings> Editable(Document& document)
{
    return Need(document.GetEditableSettings());
}

Ptr<dm::CSorting> Sorting(Document& document)
{
    return Need(Editable(document)->GetSorting());
}

Ptr<dm::CWorkflow> Workflow(Document& document)
{
    return Need(Editable(document)->GetWorkflow());
}

Ptr<dm::COriginal> Original(Document& document)
{
    return Need(Editable(document)->GetOriginal());
}

Ptr<dm::CLayout> Layout(Document& document)
{
    return Need(Editable(document)->GetLayout());
}

Ptr<dm::CImage> Image(Document& document)
{
    return Need(Editable(document)->GetImage());
}

Ptr<dm::CFinishing> Finishing(Document& document)
{
    return Need(Editable(document)->GetFinishing());
}

// A discrete setting from its element's default and supported-value collection.
template <class S, class Element, class T>
std::unique_ptr<S> FromCollection(const Ptr<Element>& element, T initial)
{
    const Ptr<Element> e = Need(element);
    return std::make_unique<S>(initial, e->GetDefaultValue(), e->GetSupportedValue());
}

template <class S, class T>
std::unique_ptr<S> FromRange(const Ptr<dm::CNumericSetting>& element, T initial)
{
    const Ptr<dm::CNumericSetting> e = Need(element);
    return std::make_unique<S>(initial, static_cast<T>(e->GetDefaultValue()), static_cast<T>(e->GetMinValue()),
        static_cast<T>(e->GetMaxValue()));
}

template <class S>
std::unique_ptr<S> FromEnhancedRange(const Ptr<dm::CEnhancedNumericSetting>& element, int initial)
{
    const Ptr<dm::CEnhancedNumericSetting> e = Need(element);
    const int special = SpecialValueOf(*e);
    return std::make_unique<S>(initial, e->GetDefaultValue(), e->GetMinValue(), e->GetMaxValue(), special, 0);
}

template <class Element>
int SpecialValueOrZero(Element& element)
{
    try {
        return element.GetSpecialValue();
    } catch (const LtXmlLib20::CLtInvalidStateException&) {
        element.SetSpecialValue(0);
        return 0;
    }
}

} // namespace

int SpecialValueOf(dm::CEnhancedNumericSetting& element)
{
    return SpecialValueOrZero(element);
}

int SpecialValueOf(dm::CResolutionSetting& element)
{
    return SpecialValueOrZero(element);
}

int SpecialValueOf(dm::CPrintContentSetting& element)
{
    return SpecialValueOrZero(element);
}

std::unique_ptr<AlignmentEnabled> MakeAlignmentEnabled(Document& document, bool initial)
{
    return FromCollection<AlignmentEnabled>(Layout(document)->GetAlignmentEnabled(), initial);
}

std::unique_ptr<ApplyMarginsInApplication> MakeApplyMarginsInApplication(Document& document, bool initial)
{
    return FromCollection<ApplyMarginsInApplication>(Original(document)->GetApplyMarginsInApplication(), initial);
}

std::unique_ptr<AutomaticRotationBehavior> MakeAutomaticRotationBehavior(Document& document,
    E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM initial)
{
    return FromCollection<AutomaticRotationBehavior>(Layout(document)->GetAutomaticRotationBehavior(), initial);
}

std::unique_ptr<Collate> MakeCollate(Document& document, bool initial)
{
    return FromCollection<Collate>(Sorting(document)->GetCollate(), initial);
}

std::unique_ptr<ColorFeel> MakeColorFeel(Document& document, E::COLOR_FEEL_ENUM initial)
{
    return FromCollection<ColorFeel>(Image(document)->GetColorFeel(), initial);
}

std::unique_ptr<ColorMode> MakeColorMode(Document& document, E::COLOR_MODE_ENUM initial)
{
    return FromCollection<ColorMode>(Image(document)->GetColorMode(), initial);
}

std::unique_ptr<Copies> MakeCopies(Document& document, int initial)
{
    return FromRange<Copies>(Workflow(document)->GetCopies(), initial);
}

std::unique_ptr<Destination> MakeDestination(Document& document, E::DESTINATION_ENUM initial, int destinationMode)
{
    const auto element = Need(Workflow(document)->GetDestination());
    const auto supported = element->GetSupportedValue();
    std::vector<E::DESTINATION_ENUM> all;
    if (supported)
        all.assign(supported->begin(), supported->end());
    const bool password = std::find(all.begin(), all.end(), E::DESTINATION_ENUM_PASSWORD_PRINT) != all.end();

    E::DESTINATION_ENUM defaultValue = element->GetDefaultValue();
    std::vector<E::DESTINATION_ENUM> allowed;
    if (destinationMode == 0 || destinationMode == 1) {
        defaultValue = destinationMode == 0 ? E::DESTINATION_ENUM_INBOX_PLUS_PRINT : E::DESTINATION_ENUM_INBOX_ONLY;
        allowed.push_back(defaultValue);
        if (password)
            allowed.push_back(E::DESTINATION_ENUM_PASSWORD_PRINT);
    } else if (destinationMode == 3) {
        defaultValue = E::DESTINATION_ENUM_DIRECTPRINT_ONLY;
        allowed.push_back(defaultValue);
    } else {
        allowed = all;
    }
    return std::make_unique<Destination>(initial, defaultValue, std::move(allowed));
}

std::unique_ptr<ShiftH> MakeShiftH(Document& document, int initial)
{
    return FromEnhancedRange<ShiftH>(Layout(document)->GetHorizontalShiftInMicrons(), initial);
}

std::unique_ptr<Cut> MakeCut(Document& document, E::CUT_METHOD_ENUM initialMethod, int initialLength)
{
    const auto layout = Layout(document);
    const auto method = Need(layout->GetCutMethod());
    const auto length = Need(layout->GetCutLengthInMicrons());
    return std::make_unique<Cut>(initialMethod, method->GetDefaultValue(), method->GetSupportedValue(), initialLength,
        length->GetDefaultValue(), length->GetMinValue(), length->GetMaxValue());
}

std::unique_ptr<ExplicitAlignment> MakeExplicitAlignment(Document& document, E::ALIGNMENT_ENUM initial)
{
    return FromCollection<ExplicitAlignment>(Layout(document)->GetAlignment(), initial);
}

std::unique_ptr<Extra180rotation> MakeExtra180rotation(Document& document, bool initial)
{
    return FromCollection<Extra180rotation>(Layout(document)->GetExtra180Rotation(), initial);
}

std::unique_ptr<Mirror> MakeMirror(Document& document, bool initial)
{
    return FromCollection<Mirror>(Layout(document)->GetMirror(), initial);
}

std::unique_ptr<PageOrder> MakePageOrder(Document& document, E::PAGEORDER_ENUM initial)
{
    return FromCollection<PageOrder>(Sorting(document)->GetPageOrder(), initial);
}

std::unique_ptr<PageOrientation> MakePageOrientation(Document& document, E::ORIENTATION_ENUM initial)
{
    return FromCollection<PageOrientation>(Original(document)->GetOrientation(), initial);
}

std::unique_ptr<PageOrientation> MakeScalingPageOrientation(Document& document, E::ORIENTATION_ENUM initial)
{
    return FromCollection<PageOrientation>(Original(document)->GetScalingOrientation(), initial);
}

std::unique_ptr<PreserveBorder> MakePreserveBorder(Document& document, E::YES_NO_NA_ENUM initial)
{
    return FromCollection<PreserveBorder>(Original(document)->GetPreserveBorder(), initial);
}

std::unique_ptr<PrintArea> MakePrintArea(Document& document, E::PRINT_AREA_ENUM initial)
{
    return FromCollection<PrintArea>(Original(document)->GetPrintArea(), initial);
}

std::unique_ptr<PrintContent> MakePrintContent(Document& document, E::PRINT_CONTENT_ENUM initial)
{
    const auto element = Need(Image(document)->GetPrintContent());
    const int special = SpecialValueOf(*element);
    return std::make_unique<PrintContent>(initial, element->GetDefaultValue(), element->GetSupportedValue(), special);
}

std::unique_ptr<QualityMode> MakeQualityMode(Document& document, E::PRINT_QUALITY_ENUM initial)
{
    return FromCollection<QualityMode>(Image(document)->GetPrintQuality(), initial);
}

std::unique_ptr<folderAssistant> MakeFolderAssistant(Document& document, E::YES_NO_NA_ENUM initial)
{
    return FromCollection<folderAssistant>(Finishing(document)->GetOFAOption(), initial);
}

std::unique_ptr<FullRasterMode> MakeFullRasterMode(Document& document, bool initial)
{
    return FromCollection<FullRasterMode>(Original(document)->GetFullRasterMode(), initial);
}

std::unique_ptr<Resolution> MakeResolution(Document& document, E::RES_ENUM initial)
{
    const auto element = Need(Image(document)->GetResolutionInDpi());
    const int special = SpecialValueOf(*element);
    return std::make_unique<Resolution>(initial, element->GetDefaultValue(), element->GetSupportedValue(), special);
}

std::unique_ptr<RenderingIntent> MakeRenderingIntent(Document& document, E::RENDERING_INTENT_ENUM initial)
{
    return FromCollection<RenderingIntent>(Image(document)->GetRenderingIntent(), initial);
}

std::unique_ptr<RGBProfile> MakeRGBProfile(Document& document, E::RGB_PROFILE_ENUM initial)
{
    return FromCollection<RGBProfile>(Image(document)->GetRGBInputProfile(), initial);
}

std::unique_ptr<LineThickening> MakeLineThickening(Document& document, bool initial)
{
    return FromCollection<LineThickening>(Original(document)->GetLinesThickening(), initial);
}

std::unique_ptr<Rotation> MakeRotation(Document& document, E::ROTATION_ENUM initial)
{
    return FromCollection<Rotation>(Layout(document)->GetRotation(), initial);
}

std::unique_ptr<ScaleX> MakeScaleX(Document& document, float initial)
{
    return FromRange<ScaleX>(Layout(document)->GetXScalePercentage(), initial);
}

std::unique_ptr<ScaleY> MakeScaleY(Document& document, float initialY, float initialX)
{
    const auto layout = Layout(document);
    const auto y = Need(layout->GetYScalePercentage());
    const int special = SpecialValueOf(*y);
    if (special == -1) {
        const auto x = Need(layout->GetXScalePercentage());
        return std::make_unique<ScaleY>(initialX, static_cast<float>(x->GetDefaultValue()),
            static_cast<float>(x->GetMinValue()), static_cast<float>(x->GetMaxValue()), -1, 0);
    }
    return std::make_unique<ScaleY>(initialY, static_cast<float>(y->GetDefaultValue()),
        static_cast<float>(y->GetMinValue()), static_cast<float>(y->GetMaxValue()), special, 0);
}

std::unique_ptr<ScaleStrategy> MakeScaleStrategy(Document& document, E::SCALE_STRATEGY_ENUM initial)
{
    return FromCollection<ScaleStrategy>(Layout(document)->GetScaleStrategy(), initial);
}

std::unique_ptr<LeadingEdge> MakeLeadingEdge(Document& document, int initial)
{
    return FromEnhancedRange<LeadingEdge>(Layout(document)->GetLeadingEdgeInMicrons(), initial);
}

std::unique_ptr<ShiftV> MakeShiftV(Document& document, int initial)
{
    return FromEnhancedRange<ShiftV>(Layout(document)->GetVerticalShiftInMicrons(), initial);
}

std::unique_ptr<LeadingEdgeEnabled> MakeLeadingEdgeEnabled(Document& document, bool initial)
{
    return FromCollection<LeadingEdgeEnabled>(Layout(document)->GetLeadingEdgeEnabled(), initial);
}

std::unique_ptr<TrailingEdgeEnabled> MakeTrailingEdgeEnabled(Document& document, bool initial)
{
    return FromCollection<TrailingEdgeEnabled>(Layout(document)->GetTrailingEdgeEnabled(), initial);
}

std::unique_ptr<ShiftEnabled> MakeShiftEnabled(Document& document, bool initial)
{
    return FromCollection<ShiftEnabled>(Layout(document)->GetShiftEnabled(), initial);
}

std::unique_ptr<UsePrinterDefaults> MakeUsePrinterDefaults(Document& document, bool initial)
{
    return FromCollection<UsePrinterDefaults>(Workflow(document)->GetUsePrinterDefaults(), initial);
}

std::unique_ptr<UseDefaultMirror> MakeUseDefaultMirror(Document& document, bool initial)
{
    return FromCollection<UseDefaultMirror>(Layout(document)->GetMirrorEnabled(), initial);
}

std::unique_ptr<LegendPosition> MakeLegendPosition(Document& document, E::LEGEND_POSITION_ENUM initial)
{
    return FromCollection<LegendPosition>(Original(document)->GetLegendPosition(), initial);
}

std::unique_ptr<Stamp> MakeStamp(Document& document, bool initial)
{
    return FromCollection<Stamp>(Image(document)->GetStamp(), initial);
}

std::unique_ptr<StampBehavior> MakeStampBehavior(Document& document, E::STAMP_BEHAVIOR_ENUM initial)
{
    return FromCollection<StampBehavior>(Image(document)->GetStampBehavior(), initial);
}

std::unique_ptr<StampContent> MakeStampContent(Document& document, E::STAMP_CONTENT_ENUM initial)
{
    return FromCollection<StampContent>(Image(document)->GetStampContent(), initial);
}

std::unique_ptr<StampFontColor> MakeStampFontColor(Document& document, E::STAMP_FONT_COLOR_ENUM initial)
{
    return FromCollection<StampFontColor>(Image(document)->GetStampFontColor(), initial);
}

std::unique_ptr<StampFontName> MakeStampFontName(Document& document, E::FONT_NAME_ENUM initial)
{
    return FromCollection<StampFontName>(Image(document)->GetStampFontName(), initial);
}

std::unique_ptr<StampFontSize> MakeStampFontSize(Document& document, E::STAMP_FONT_SIZE_ENUM initial)
{
    return FromCollection<StampFontSize>(Image(document)->GetStampFontSize(), initial);
}

std::unique_ptr<StampLocation> MakeStampLocation(Document& document, E::STAMP_LOCATION_ENUM initial)
{
    return FromCollection<StampLocation>(Image(document)->GetStampLocation(), initial);
}

std::unique_ptr<StampPosition> MakeStampPosition(Document& document, E::STAMP_POSITION_ENUM initial)
{
    return FromCollection<StampPosition>(Image(document)->GetStampPosition(), initial);
}

std::unique_ptr<StampText> MakeStampText(const wchar_t* initial)
{
    return std::make_unique<StampText>(initial, L"");
}

std::unique_ptr<SoftProofMode> MakeSoftProofMode(Document& document, E::SOFT_PROOF_MODE_ENUM initial)
{
    return FromCollection<SoftProofMode>(Workflow(document)->GetSoftProofMode(), initial);
}

std::unique_ptr<TicketGeneration> MakeTicketGeneration(Document& document, bool initial)
{
    return FromCollection<TicketGeneration>(Workflow(document)->GetTicketGeneration(), initial);
}

std::unique_ptr<TrailingEdge> MakeTrailingEdge(Document& document, int initial)
{
    return FromEnhancedRange<TrailingEdge>(Layout(document)->GetTrailingEdgeInMicrons(), initial);
}

} // namespace vexa::document_settings
