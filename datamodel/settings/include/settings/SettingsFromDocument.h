#pragma once
// The typed settings built from the printer model's settings document: the default and the
// allowed values (or the range) from the setting's element under "printerSettings" /
// "editableSettings", the initial value from the caller (the family, from the job's DEVMODE).
//
// Elements with a special value that the document does not give get the special value 0, written
// into the document, and the setting is built with 0. A document without the element throws
// vexa::ConstructionFailure.
#include <memory>
#include <vector>

#include "dm/Binding.h"
#include "settings/Cut.h"
#include "settings/FinishingSettingClasses.h"
#include "settings/ImageQualitySettings.h"
#include "settings/JobLayoutSwitchSettings.h"
#include "settings/JobProofSettings.h"
#include "settings/LayoutGeometrySettings.h"
#include "settings/MediaSettings.h"
#include "settings/PagePlacementSettings.h"
#include "settings/PrinterDefaultSettings.h"
#include "settings/StampSettings.h"

namespace vexa::document_settings {

using E = dm::CEnumerations;
using Document = dm::CPrinterSettings;

// The element's special value; 0, also written into the element, when it has none.
int SpecialValueOf(dm::CEnhancedNumericSetting& element);
int SpecialValueOf(dm::CResolutionSetting& element);
int SpecialValueOf(dm::CPrintContentSetting& element);

// Job, colour and layout switches.
std::unique_ptr<AlignmentEnabled> MakeAlignmentEnabled(Document& document, bool initial);
std::unique_ptr<ApplyMarginsInApplication> MakeApplyMarginsInApplication(Document& document, bool initial);
std::unique_ptr<AutomaticRotationBehavior> MakeAutomaticRotationBehavior(Document& document,
    E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM initial);
std::unique_ptr<Collate> MakeCollate(Document& document, bool initial);
std::unique_ptr<ColorFeel> MakeColorFeel(Document& document, E::COLOR_FEEL_ENUM initial);
std::unique_ptr<ColorMode> MakeColorMode(Document& document, E::COLOR_MODE_ENUM initial);
std::unique_ptr<Copies> MakeCopies(Document& document, int initial);
// The allowed destinations follow the printer's destination mode (DESTINATION_MODE_ENUM): 0 and
// 1 allow "INBOX_PLUS_PRINT" and "INBOX_ONLY" respectively (the default), each with
// "PASSWORD_PRINT" when the element supports it; 3 allows "DIRECTPRINT_ONLY" alone; any other
// mode the element's default and list.
std::unique_ptr<Destination> MakeDestination(Document& document, E::DESTINATION_ENUM initial, int destinationMode);
std::unique_ptr<ShiftH> MakeShiftH(Document& document, int initial);
std::unique_ptr<Cut> MakeCut(Document& document, E::CUT_METHOD_ENUM initialMethod, int initialLength);

// Page, layout and print content.
std::unique_ptr<ExplicitAlignment> MakeExplicitAlignment(Document& document, E::ALIGNMENT_ENUM initial);
std::unique_ptr<Extra180rotation> MakeExtra180rotation(Document& document, bool initial);
std::unique_ptr<Mirror> MakeMirror(Document& document, bool initial);
std::unique_ptr<PageOrder> MakePageOrder(Document& document, E::PAGEORDER_ENUM initial);
std::unique_ptr<PageOrientation> MakePageOrientation(Document& document, E::ORIENTATION_ENUM initial);
std::unique_ptr<PageOrientation> MakeScalingPageOrientation(Document& document, E::ORIENTATION_ENUM initial);
std::unique_ptr<PreserveBorder> MakePreserveBorder(Document& document, E::YES_NO_NA_ENUM initial);
std::unique_ptr<PrintArea> MakePrintArea(Document& document, E::PRINT_AREA_ENUM initial);
std::unique_ptr<PrintContent> MakePrintContent(Document& document, E::PRINT_CONTENT_ENUM initial);
std::unique_ptr<QualityMode> MakeQualityMode(Document& document, E::PRINT_QUALITY_ENUM initial);

// Finishing classes outside the fold-details group.
std::unique_ptr<folderAssistant> MakeFolderAssistant(Document& document, E::YES_NO_NA_ENUM initial);
std::unique_ptr<FullRasterMode> MakeFullRasterMode(Document& document, bool initial);

// Image quality.
std::unique_ptr<Resolution> MakeResolution(Document& document, E::RES_ENUM initial);
std::unique_ptr<RenderingIntent> MakeRenderingIntent(Document& document, E::RENDERING_INTENT_ENUM initial);
std::unique_ptr<RGBProfile> MakeRGBProfile(Document& document, E::RGB_PROFILE_ENUM initial);
std::unique_ptr<LineThickening> MakeLineThickening(Document& document, bool initial);

// Layout geometry.
std::unique_ptr<Rotation> MakeRotation(Document& document, E::ROTATION_ENUM initial);
std::unique_ptr<ScaleX> MakeScaleX(Document& document, float initial);
// With the special value -1 of "yScalePercentage" the vertical scale starts as the horizontal
// one: from initialX with the default and range of "xScalePercentage".
std::unique_ptr<ScaleY> MakeScaleY(Document& document, float initialY, float initialX);
std::unique_ptr<ScaleStrategy> MakeScaleStrategy(Document& document, E::SCALE_STRATEGY_ENUM initial);
std::unique_ptr<LeadingEdge> MakeLeadingEdge(Document& document, int initial);
std::unique_ptr<ShiftV> MakeShiftV(Document& document, int initial);
std::unique_ptr<LeadingEdgeEnabled> MakeLeadingEdgeEnabled(Document& document, bool initial);
std::unique_ptr<TrailingEdgeEnabled> MakeTrailingEdgeEnabled(Document& document, bool initial);
std::unique_ptr<ShiftEnabled> MakeShiftEnabled(Document& document, bool initial);

// Printer-default switches and the legend position.
std::unique_ptr<UsePrinterDefaults> MakeUsePrinterDefaults(Document& document, bool initial);
// The document holds the use-default-mirror setting as layout/mirrorEnabled.
std::unique_ptr<UseDefaultMirror> MakeUseDefaultMirror(Document& document, bool initial);
std::unique_ptr<LegendPosition> MakeLegendPosition(Document& document, E::LEGEND_POSITION_ENUM initial);

// Stamp.
std::unique_ptr<Stamp> MakeStamp(Document& document, bool initial);
std::unique_ptr<StampBehavior> MakeStampBehavior(Document& document, E::STAMP_BEHAVIOR_ENUM initial);
std::unique_ptr<StampContent> MakeStampContent(Document& document, E::STAMP_CONTENT_ENUM initial);
std::unique_ptr<StampFontColor> MakeStampFontColor(Document& document, E::STAMP_FONT_COLOR_ENUM initial);
std::unique_ptr<StampFontName> MakeStampFontName(Document& document, E::FONT_NAME_ENUM initial);
std::unique_ptr<StampFontSize> MakeStampFontSize(Document& document, E::STAMP_FONT_SIZE_ENUM initial);
std::unique_ptr<StampLocation> MakeStampLocation(Document& document, E::STAMP_LOCATION_ENUM initial);
std::unique_ptr<StampPosition> MakeStampPosition(Document& document, E::STAMP_POSITION_ENUM initial);
// No element: the default is the empty text. A null text throws vexa::SettingConstructionFailure.
std::unique_ptr<StampText> MakeStampText(const wchar_t* initial);

// Soft proof, ticket generation and trailing edge.
std::unique_ptr<SoftProofMode> MakeSoftProofMode(Document& document, E::SOFT_PROOF_MODE_ENUM initial);
std::unique_ptr<TicketGeneration> MakeTicketGeneration(Document& document, bool initial);
std::unique_ptr<TrailingEdge> MakeTrailingEdge(Document& document, int initial);

} // namespace vexa::document_settings
