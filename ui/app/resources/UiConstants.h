#pragma once
// Constants the user interface shares: setting names, help topics, stamp fonts, the UI-definition
// file name, the parts of the printer's web address and a few lookup maps. All are built before
// any UI code runs and only read afterwards.
#include <array>
#include <map>
#include <string>

namespace ui_const {

// Setting names, in declaration order. "folding" is declared twice (kFolding, kFoldingAgain).
inline const std::wstring kEmptySettingName;
inline const std::wstring kAlignmentEnabled = L"alignmentEnabled";
inline const std::wstring kAlignment = L"alignment";
inline const std::wstring kAutomaticRotationBehavior = L"automaticRotationBehavior";
inline const std::wstring kBindingEdgeForPunch = L"bindingEdgeForPunch";
inline const std::wstring kBindingEdge = L"bindingEdge";
inline const std::wstring kBinding = L"binding";
inline const std::wstring kCollate = L"collate";
inline const std::wstring kColorFeel = L"colorFeel";
inline const std::wstring kColorMode = L"colorMode";
inline const std::wstring kCutSize = L"cutSize";
inline const std::wstring kFolding = L"folding";
inline const std::wstring kInkDetails = L"inkdetails";
inline const std::wstring kPositioning = L"positioning";
inline const std::wstring kQuality = L"quality";
inline const std::wstring kScaling = L"scaling";
inline const std::wstring kCopies = L"copies";
inline const std::wstring kCutLength = L"cutLength";
inline const std::wstring kCutMethod = L"cutMethod";
inline const std::wstring kDocBoxDestination = L"docBoxDestination";
inline const std::wstring kDynamicMediaType = L"dynamicMediaType";
inline const std::wstring kExtra180Rotation = L"extra180rotation";
inline const std::wstring kFoldDeposit = L"foldDeposit";
inline const std::wstring kFolderAssistantSetting = L"folderAssistantSetting";
inline const std::wstring kFoldingAgain = L"folding";
inline const std::wstring kFoldMethod = L"foldMethod";
inline const std::wstring kFoldOption = L"foldOption";
inline const std::wstring kFoldPackageLength = L"foldPackageLength";
inline const std::wstring kFoldPackageWidth = L"foldPackageWidth";
inline const std::wstring kFullyQualifiedGivenUserName = L"fullyQualifiedGivenUserName";
inline const std::wstring kFullRasterMode = L"fullRasterMode";
inline const std::wstring kLeadingStripEnabled = L"leadingStripEnabled";
inline const std::wstring kLeadingStrip = L"leadingStrip";
inline const std::wstring kLegendPosition = L"legendPosition";
inline const std::wstring kLineThickening = L"lineThickening";
inline const std::wstring kMargins = L"margins";
inline const std::wstring kMediaSize = L"mediaSize";
inline const std::wstring kMediaSource = L"mediaSource";
inline const std::wstring kMediaType = L"mediaType";
inline const std::wstring kMirror = L"mirror";
inline const std::wstring kOutputDelivery = L"outputDelivery";
inline const std::wstring kPageOrientation = L"pageOrientation";
inline const std::wstring kPageSizeHeight = L"pageSizeHeight";
inline const std::wstring kPageSize = L"pageSize";
inline const std::wstring kPageSizeName = L"pageSizeName";
inline const std::wstring kPageSizeWidth = L"pageSizeWidth";
inline const std::wstring kPreserveContent = L"preserveContent";
inline const std::wstring kFinishingPreset = L"finishingPreset";
inline const std::wstring kImagePreset = L"imagePreset";
inline const std::wstring kJobPreset = L"jobPreset";
inline const std::wstring kLayoutPreset = L"layoutPreset";
inline const std::wstring kMediaPreset = L"mediaPreset";
inline const std::wstring kNoPreset = L"noPreset";
inline const std::wstring kPrintArea = L"printArea";
inline const std::wstring kPrintContent = L"printContent";
inline const std::wstring kPrintPriority = L"printPriority";
inline const std::wstring kPrintQuality = L"printQuality";
inline const std::wstring kPiroritizeAccount = L"piroritizeAccount";
inline const std::wstring kRenderingIntent = L"renderingIntent";
inline const std::wstring kResolution = L"resolution";
inline const std::wstring kReverseOrder = L"reverseOrder";
inline const std::wstring kRgbProfile = L"RGBprofile";
inline const std::wstring kRotation = L"rotation";
inline const std::wstring kScaleMode = L"scaleMode";
inline const std::wstring kScalingPageOrientation = L"scalingPageOrientation";
inline const std::wstring kScalingPageSize = L"scalingPageSize";
inline const std::wstring kScaleXCustom = L"scaleXCustom";
inline const std::wstring kScaleYCustom = L"scaleYCustom";
inline const std::wstring kShiftEnabled = L"shiftEnabled";
inline const std::wstring kShiftHorizontal = L"shiftHorizontal";
inline const std::wstring kShiftVertical = L"shiftVertical";
inline const std::wstring kPivtrayName = L"pivtrayName";
inline const std::wstring kSoftProofMode = L"softProofMode";
inline const std::wstring kStampingFontColor = L"stampingFontColor";
inline const std::wstring kStampingFontName = L"stampingFontName";
inline const std::wstring kStampingFontSize = L"stampingFontSize";
inline const std::wstring kStamping = L"stamping";
inline const std::wstring kStampingLocation = L"stampingLocation";
inline const std::wstring kStampingPosition = L"stampingPosition";
inline const std::wstring kStampingStamp = L"stampingStamp";
inline const std::wstring kStampingText = L"stampingText";
inline const std::wstring kStampBehavior = L"stampBehavior";
inline const std::wstring kTicketGeneration = L"ticketGeneration";
inline const std::wstring kTrailingStripEnabled = L"trailingStripEnabled";
inline const std::wstring kTrailingStrip = L"trailingStrip";
inline const std::wstring kPrinterDefaultFoldPackageSize = L"printerDefaultFoldPackageSize";
inline const std::wstring kUseDefaultMirror = L"useDefaultMirror";
inline const std::wstring kUsePrinterDefaults = L"usePrinterDefaults";

// Help topics of the windows.
inline const std::wstring kHelpDriverDialog = L"M130244";
inline const std::wstring kHelpMenu = L"M026238";
inline const std::wstring kHelpSoftProof = L"GUID-23134452-2E2B-4077-80B1-56F19031FEF5";
inline const std::wstring kHelpAccounting = L"M131757";
inline const std::wstring kHelpPasswordPrint = L"GUID-524FE0FE-68A4-4356-BA4C-BBAB92D01F8F";
inline const std::wstring kHelpUserAuthentication = L"GUID-85E34F36-C968-4292-9E5E-B195DF979960";
inline const std::wstring kHelpAdvancedOptions = L"IS7424IN239";
inline const std::wstring kHelpRegionalSettings = L"IS7424IN242";
inline const std::wstring kHelpCustomPageSizes = L"M133728";
inline const std::wstring kHelpPrintArea = L"M130247";
inline const std::wstring kHelpLegendPosition = L"GUID-A0E3F21A-EA13-4AF8-BEA8-2A676BE80409";
inline const std::wstring kHelpJobTemplates = L"M132562";

// Face names of the stamp font values 0 to 7.
inline const std::array<std::wstring, 8> kStampFonts = { L"Arial", L"MS Gothic", L"SimSun", L"Gulim", L"Arial WGL",
    L"Heisei Kaku Gothic", L"Sung Light GB 18030", L"Hangul Round Gothic Medium" };

// The UI-definition file, in the folder of the UI library.
inline const std::wstring kUiDefinitionFile = L"qelkpx2uischema.xml";

// Parts of the printer's web address.
inline const std::wstring kHttp = L"http://";
inline const std::wstring kHttps = L"https://";
inline const std::wstring kHomePage = L"/home.jsp";
inline const std::wstring kOpenFolderQuery = L"?openPT=";

// Text key of a folding value -> text key of the finishing preset that describes it.
inline const std::map<std::wstring, std::wstring> kFoldingTexts = {
    { L"text.folding.0", L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD" },
    { L"text.folding.1", L"text.finishingPreset.FOLD_DELIVERED" },
    { L"text.folding.2", L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD" },
    { L"text.folding.3", L"text.finishingPreset.FOLD_DELIVERED" },
    { L"text.folding.4", L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD" },
};

// Printer status code -> icon key.
inline const std::map<int, std::wstring> kStatusIcons = {
    { 1, L"icon.status.printer.attention" },
    { 2, L"icon.status.printer.ready" },
    { 3, L"icon.status.printer.inactive" },
};

// Condition code reported while the printer needs attention -> text key.
inline const std::map<int, std::wstring> kAttentionTexts = {
    { 3, L"text.general.waitingformedia" },
    { 4, L"text.general.userintervention" },
    { 5, L"text.general.userintervention" },
    { 6, L"text.general.printerInfo.switchedOff" },
    { 7, L"text.general.printerInfo.warmingUp" },
    { 8, L"text.general.printerInfo.doorOpen" },
    { 9, L"text.general.printerInfo.paperJam" },
    { 10, L"text.general.outoftoner" },
};

// Navigation orders of the south pane's slots 88 to 98.
inline constexpr std::array<int, 11> kSouthPaneOrder = { 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98 };
inline constexpr std::array<int, 11> kSouthPaneAlternateOrder = { 93, 94, 95, 88, 89, 90, 91, 92, 96, 97, 98 };

inline const std::wstring kLineBreak = L"\r\n";
inline const std::wstring kNoText;
inline const std::wstring kNoPresetName;

// A folding value's text key as the finishing preset's text key; other keys unchanged.
std::wstring FoldingTextKey(const std::wstring& key);
// The icon key of a printer status; empty for a code without one.
std::wstring StatusIconKey(int status);
// The text key of an attention condition; empty for a code without one.
std::wstring AttentionTextKey(int condition);

} // namespace ui_const
