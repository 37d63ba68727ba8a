/*
 * Turns the setting groups of one print-settings object into named strategies and preset models,
 * and routes the reads and writes of the user interface through them. The Init methods file
 * strategies under setting names and then build the preset model that tracks some of them, so
 * filing has to come first. An update marks its setting in the dependency handler, writes through
 * the strategy and translates the marks found afterwards into the changed settings it returns.
 * Rules that span several settings, the conversion of lengths held in microns and access to the
 * user configuration rest on the same state.
 */
#include "uimodel/Model.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>
#include <cwchar>
#include <new>
#include <stdexcept>

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "families/FamilyExceptions.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "uimodel/Strategies.h"
#include "resources/NumberText.h"
#include "resources/UiConstants.h"
#include "roots/IPrintSettings.h"
#include "settings/DependencyHandler.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "units/ConversionService.h"
#include "units/PageSizeFiltering.h"
#include "settings/ModelGroups.h"

namespace {

const wchar_t kSource[] = L"Morvui Model";
using E = dm::CEnumerations;

// Constant answers per class, by preset family and the flags that differ from the base.
StrategyTraits Traits(const wchar_t* preset, bool bypass, bool softProof, bool ticket = true)
{
    // Flags not set here keep the defaults of StrategyTraits; the Init methods change further ones
    // on the copy they get. Traits(kMedia, false, true), for example, reads as: media preset,
    // preset tracking not bypassed, soft proof affected, ticket generation required.
    StrategyTraits traits;
    traits.preset = preset;
    traits.bypassesPresetTracking = bypass;
    traits.affectsSoftProof = softProof;
    traits.requiresTicketGeneration = ticket;
    return traits;
}

constexpr const wchar_t* kLayout = ui_const::kLayoutPreset;
constexpr const wchar_t* kMedia = ui_const::kMediaPreset;
constexpr const wchar_t* kImage = ui_const::kImagePreset;
constexpr const wchar_t* kJob = ui_const::kJobPreset;
constexpr const wchar_t* kFinishing = ui_const::kFinishingPreset;
constexpr const wchar_t* kNone = ui_const::kNoPreset;

} // namespace

// No strategy exists yet after this constructor; the Init methods that file them are called by the
// derived class. Without a printer configuration, or without a user configuration in it,
// m_language and m_units keep their initial values.
Model::Model(vexa::IPrinterConfig* printerConfig) : m_printerConfig(printerConfig)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Reading XML definitions...");
    m_uiDefinition = m_xmlManager.GetDefinition();
    if (m_printerConfig)
        if (vexa::IUserConfig* user = m_printerConfig->GetUserConfig()) {
            // Language and units are copied once. FormatLength works with this copy of the
            // language, not with the value the user configuration holds later.
            m_language = user->GetLanguage();
            m_units = user->GetUnits();
        }
}

// When the constructor of a derived class throws half way, this destructor still runs because the
// base is complete by then, so the strategies filed up to that point are released in the order
// below.
Model::~Model() { ReleaseStrategies(); }

void Model::ReleaseStrategies()
{
    // The changed settings hold plain strategy pointers, so they go before the strategies they
    // point to.
    m_changedSettings.clear();
    // The preset models refer to the strategies: they go first.
    m_presetModels.clear();
    m_strategies.clear();
}

// Collects the filed strategies among the names for a preset model. A name without a strategy is
// left out silently, which is how a finishing preset copes with a device that has no fold details.
// The pointers stay owned by m_strategies, so a tracked strategy must not be filed anew while the
// preset model lives.
PresetModel::Strategies Model::Tracked(std::initializer_list<const wchar_t*> names) const
{
    PresetModel::Strategies tracked;
    for (const wchar_t* name : names)
        if (SettingStrategy* strategy = GetStrategy(name))
            tracked[name] = strategy;
    return tracked;
}

PresetModel* Model::FindPredefinedPreset(const std::wstring& name) const
{
    auto it = m_presetModels.find(name);
    return it == m_presetModels.end() ? nullptr : it->second.get();
}

// Selects a predefined value of a preset and, with apply, writes its settings too. Failures are
// logged and not passed on, so the caller gets no sign of them. A value that SetValue refuses
// leaves the custom name untouched and skips ApplyPreset, because the exception passes over both.
void Model::UpdatePredefinedPreset(const std::wstring& preset, int id, const std::wstring& customName, bool apply)
{
    try {
        if (PresetModel* model = m_presetModels.at(preset).get()) {
            model->SetValue(id);
            model->SetCustomPresetName(customName);
            if (apply)
                model->ApplyPreset();
        }
    } catch (const std::out_of_range&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot update the requested predefined preset (out of range)");
    } catch (const vexa::InvalidValue&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot update the requested predefined preset (invalid value)");
    }
}

// Switches a preset to its dynamic value, the one for settings chosen individually. The two maps
// are used only with apply set; otherwise just the selection of the preset changes.
void Model::UpdateDynamicPreset(const std::wstring& preset, const std::map<std::wstring, int>& values,
    const std::map<std::wstring, DynamicValue>& dynamicValues, bool apply)
{
    try {
        if (PresetModel* model = m_presetModels.at(preset).get()) {
            model->SetValue(model->GetDynamicValue());
            // A dynamic preset has no custom name, so a name left from an earlier custom preset is
            // cleared.
            model->SetCustomPresetName(L"");
            if (apply) {
                UpdateSettingValues(values, dynamicValues);
                // The dynamic value is set a second time because the setting updates just made can
                // have an effect on the preset as well; the preset has to end on the dynamic value
                // whatever they did.
                model->SetValue(model->GetDynamicValue());
            }
        }
    } catch (const std::out_of_range&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot update the requested dynamic preset");
    } catch (const vexa::InvalidValue&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot update the requested dynamic preset");
    }
}

bool Model::SaveCustomPreset(const std::wstring& preset, const std::wstring& name)
{
    try {
        PresetModel* model = m_presetModels.at(preset).get();
        // A registered name with a null model gives false here, the same answer as a name that was
        // never registered, but without a log entry.
        return model && model->SaveCustomPreset(name);
    } catch (const std::out_of_range&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot update the requested custom preset");
        return false;
    }
}

// Applies a preset by name. Custom presets are looked up first, so a custom preset wins over a
// predefined one of the same name. The preset setting itself must be registered: at() throws
// std::out_of_range otherwise, and unlike in the update methods it goes on to the caller.
bool Model::ApplyPreset(const std::wstring& presetSetting, const std::wstring& presetName)
{
    PresetModel* model = m_presetModels.at(presetSetting).get();
    if (!model)
        return false;
    if (model->GetCustomPresets().count(presetName)) {
        // Every custom preset shares the one custom value; the name set next tells which of them
        // is meant.
        model->SetValue(model->GetCustomValue());
        model->SetCustomPresetName(presetName);
    } else {
        const std::vector<int> ids = model->GetSupportedValues();
        // Predefined presets are found by comparing the name of each supported id, so a preset
        // that is not supported at the moment cannot be applied by name.
        const auto named
            = std::find_if(ids.begin(), ids.end(), [&](int id) { return model->ValueToName(id) == presetName; });
        if (named == ids.end()) {
            UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot apply the requested preset: " + presetName);
            return false;
        }
        model->SetValue(*named);
        model->SetCustomPresetName(L"");
    }
    model->ApplyPreset();
    return true;
}

std::vector<vexa::ISettingChangeNotifier*> Model::GetSettingChangeNotifiers()
{
    std::vector<vexa::ISettingChangeNotifier*> notifiers;
    // Without a dependency handler the list is empty, not an error.
    if (vexa::IDependencyHandler* handler = GetDependencyHandler())
        for (vexa::Base* observer : handler->GetObservers())
            notifiers.push_back(observer);
    return notifiers;
}

// The result tells only that a preset model was there to ask, not that a preset of this name
// existed.
bool Model::DeleteCustomPreset(const std::wstring& preset, const wchar_t* name)
{
    PresetModel* model = m_presetModels.at(preset).get();
    if (!model)
        return false;
    model->DeleteCustomPreset(name);
    return true;
}

void Model::File(std::unique_ptr<SettingStrategy> strategy)
{
    // The name is read before the strategy is moved away. Filing a second strategy under the same
    // name destroys the first, so no preset model may be tracking the first one at that time.
    const std::wstring name = strategy->GetSettingName();
    m_strategies[name] = std::move(strategy);
}

// Gives null for a name that was never filed. The rules further down take null as a setting that
// does not restrict anything, while the updates turn it into an exception by way of
// StrategyOrThrow.
SettingStrategy* Model::GetStrategy(const std::wstring& name) const
{
    auto it = m_strategies.find(name);
    return it == m_strategies.end() ? nullptr : it->second.get();
}

// ---- registry ----

void Model::InitJobSettings(
    vexa::IJobSettings* job, vexa::IPresetSetting<dm::CEnumerations::JOB_PRESET_ENUM>* jobPreset)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Initializing job settings");
    // Both the setting and its text may be null; either case gives an empty string, since a
    // std::wstring must not be built from a null pointer.
    auto textOf = [](const vexa::ISetting<const wchar_t*>* setting) {
        const wchar_t* text = setting ? setting->getComputedValue() : nullptr;
        return std::wstring(text ? text : L"");
    };
    m_loggedUserName = textOf(job->getLoggedUser());
    m_fullyQualifiedLoggedUserName = textOf(job->getFullyQualifiedLoggedUser());
    // The name at the start is remembered only if the setting exists; otherwise
    // m_initialPivtrayName stays as it is.
    if (vexa::IDiscreteSetting<std::wstring>* pivtray = job->getPivtraySetting())
        m_initialPivtrayName = pivtray->getComputedValue();
    try {
        File(std::make_unique<ReverseOrderStrategy>(ui_const::kReverseOrder, Traits(kJob, false, false, false),
            job->getPageOrder(), ReverseOrderStrategy::Options { L"PAGEORDER_ENUM" }));
        File(
            std::make_unique<CollateStrategy>(ui_const::kCollate, Traits(kJob, false, false), job->getCollate(), true));
        File(std::make_unique<CopiesStrategy>(ui_const::kCopies, Traits(kNone, false, false), job->getCopies(), false));
        // Soft proof clears ignoresPrinterDefaults, so IsSettingAvailable also refuses it while
        // the printer defaults are in use. The legend position does the same; settings that keep
        // the flag return before that check.
        StrategyTraits softProof = Traits(kNone, false, false);
        softProof.restrictedByFolderAssistant = true;
        softProof.ignoresPrinterDefaults = false;
        File(std::make_unique<SoftProofModeStrategy>(ui_const::kSoftProofMode, softProof, job->getSoftProofMode(),
            SoftProofModeStrategy::Options { L"SOFT_PROOF_MODE_ENUM" }));
        StrategyTraits docBox = Traits(kNone, false, false);
        docBox.restrictedByFolderAssistant = true;
        File(std::make_unique<DocBoxDestinationStrategy>(ui_const::kDocBoxDestination, docBox, job->getDestination(),
            DocBoxDestinationStrategy::Options { L"DESTINATION_ENUM" }));
        File(std::make_unique<PivtrayNameStrategy>(
            ui_const::kPivtrayName, Traits(kJob, false, false), job->getPivtraySetting()));
        // Collate and reverse order must be filed by now, since Tracked finds only filed
        // strategies.
        auto filed = std::make_unique<JobPresetModel>(
            jobPreset, Tracked({ ui_const::kCollate, ui_const::kReverseOrder }), job->getUsePrinterDefaults());
        // The plain pointer stays valid after the move: only the ownership passes to
        // m_presetModels, the object stays where it is. It is needed again at the end of the
        // method.
        JobPresetModel* preset = filed.get();
        m_presetModels[ui_const::kJobPreset] = std::move(filed);
        File(std::make_unique<TicketGenerationStrategy>(
            ui_const::kTicketGeneration, Traits(kNone, false, true, false), job->getTicketGeneration(), true));
        File(std::make_unique<UsePrinterDefaultsStrategy>(
            ui_const::kUsePrinterDefaults, Traits(kNone, false, true, false), job->getUsePrinterDefaults(), true));
        File(std::make_unique<FullyQualifiedGivenUserNameStrategy>(
            ui_const::kFullyQualifiedGivenUserName, Traits(kNone, true, false), job->getFullyQualifiedGivenName()));
        File(std::make_unique<PrioritizeAccountingStrategy>(
            ui_const::kPiroritizeAccount, Traits(kNone, false, true), job->getPrioritizeAccounting(), true));
        File(std::make_unique<FolderAssistantStrategy>(ui_const::kFolderAssistantSetting, Traits(kNone, false, true),
            job->getFolderAssistant(), FolderAssistantStrategy::Options { L"YES_NO_NA_ENUM" }));
        // The job preset follows the current values.
        preset->SetValue(preset->GetMatchingPreset().id);
        // This runs after all job strategies are filed. The preset was just set to the one that
        // matches the current values.
        preset->ApplyPreset();
    } catch (const std::bad_alloc&) {
        // Each Init method turns the failures it expects into MorvuiException, so that a caller
        // building a model has one type to handle.
        throw MorvuiException("Cannot create strategy - out of memory");
    }
}

void Model::InitMediaSettings(vexa::IJobSettings* job, vexa::IMediaSettings* media,
    vexa::IPresetSetting<dm::CEnumerations::MEDIA_PRESET_ENUM>* mediaPreset)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Initializing media settings");
    try {
        // Size and type take a fixed setting and a dynamic one side by side, the dynamic one for
        // values outside the fixed list. The printer defaults setting comes from the job group,
        // which is why this method needs the job settings as well.
        File(std::make_unique<MediaSizeStrategy>(ui_const::kMediaSize, Traits(kMedia, false, true),
            media->getMediaSize(), media->getDynamicMediaSize(), job->getUsePrinterDefaults(), m_printerConfig));
        File(std::make_unique<MediaTypeStrategy>(ui_const::kMediaType, Traits(kMedia, false, true),
            media->getMediaType(), media->getDynamicMediaType(), m_printerConfig));
        File(std::make_unique<MediaSourceStrategy>(ui_const::kMediaSource, Traits(kMedia, false, true),
            media->getMediaSource(), MediaSourceStrategy::Options { L"MEDIA_SOURCE_ENUM" }));
        auto preset = std::make_unique<MediaPresetModel>(mediaPreset,
            Tracked({ ui_const::kMediaSize, ui_const::kMediaType, ui_const::kMediaSource }), GetDependencyHandler(),
            job->getUsePrinterDefaults());
        // The flag is set before the preset model is moved into the map, and only if the device
        // reports at least one cut sheet feeder; without a printer configuration it is not set.
        if (m_printerConfig && m_printerConfig->GetCutSheetFeederCount() > 0)
            preset->SetAnyLoadedFeeder(true);
        m_presetModels[ui_const::kMediaPreset] = std::move(preset);
    } catch (const std::bad_alloc&) {
        throw MorvuiException("Cannot create strategy - out of memory");
    } catch (const vexa::MediaSettingsConstructionFailure&) {
        // The media group can fail while its settings are fetched as well as by lack of memory;
        // both end as MorvuiException with a different text.
        throw MorvuiException("Cannot create strategy - ConstructionFailure");
    }
}

void Model::InitLayoutSettings(vexa::IJobSettings* job, vexa::ILayoutSettings* layout,
    vexa::IPresetSetting<dm::CEnumerations::LAYOUT_PRESET_ENUM>* layoutPreset)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Initializing layout settings");
    const vexa::ISetting<bool>* defaults = job->getUsePrinterDefaults();
    try {
        // InitJobSettings has filed a strategy under this name already, and this one replaces it.
        // That is harmless to the job preset, which tracks only collate and reverse order; the
        // layout preset below tracks the new object.
        File(std::make_unique<UsePrinterDefaultsStrategy>(
            ui_const::kUsePrinterDefaults, Traits(kNone, false, true, false), job->getUsePrinterDefaults(), true));
        // Rotation, alignment and both shifts are restricted by the folder assistant but allowed
        // along with it. For IsSettingAvailable this means they stay available while the assistant
        // is on, except when the computed folding value is 1.
        StrategyTraits rotation = Traits(kLayout, false, true);
        rotation.restrictedByFolderAssistant = true;
        rotation.allowedWithFolderAssistant = true;
        File(std::make_unique<RotationStrategy>(ui_const::kRotation, rotation, layout->getRotation(),
            RotationStrategy::Options { L"ROTATION_ENUM", true }, defaults));
        File(std::make_unique<ScalingXStrategy>(
            ui_const::kScaleXCustom, Traits(kLayout, true, true), layout->getScaleX(), false));
        File(std::make_unique<ScalingYStrategy>(
            ui_const::kScaleYCustom, Traits(kLayout, true, true), layout->getScaleY(), true));
        StrategyTraits alignment = Traits(kLayout, true, true);
        alignment.restrictedByFolderAssistant = true;
        alignment.allowedWithFolderAssistant = true;
        File(std::make_unique<AlignmentStrategy>(ui_const::kAlignment, alignment, layout->getExplicitAlignment(),
            AlignmentStrategy::Options { L"ALIGNMENT_ENUM" }));
        File(std::make_unique<AlignmentEnabledStrategy>(
            ui_const::kAlignmentEnabled, Traits(kLayout, true, true), layout->getAlignmentEnabled(), false));
        // Cut method and cut length are two strategies over the same cut setting, so writing one
        // touches the object the other reads.
        File(std::make_unique<CutMethodStrategy>(ui_const::kCutMethod, Traits(kLayout, true, true), layout->getCut(),
            CutMethodStrategy::Options { L"CUT_METHOD_ENUM", true, 3 }, defaults));
        File(std::make_unique<CutLengthStrategy>(ui_const::kCutLength, Traits(kLayout, true, true), layout->getCut()));
        File(std::make_unique<LeadingStripStrategy>(
            ui_const::kLeadingStrip, Traits(kLayout, true, true), layout->getLeadingEdge(), false));
        File(std::make_unique<LeadingStripEnabledStrategy>(
            ui_const::kLeadingStripEnabled, Traits(kLayout, true, true), layout->getLeadingEdgeEnabled(), false));
        File(std::make_unique<TrailingStripStrategy>(
            ui_const::kTrailingStrip, Traits(kLayout, true, true), layout->getTrailingEdge(), false));
        File(std::make_unique<TrailingStripEnabledStrategy>(
            ui_const::kTrailingStripEnabled, Traits(kLayout, true, true), layout->getTrailingEdgeEnabled(), false));
        File(std::make_unique<VerticalShiftStrategy>(
            ui_const::kShiftVertical, alignment, layout->getVerticalShift(), true));
        File(std::make_unique<HorizontalShiftStrategy>(
            ui_const::kShiftHorizontal, alignment, layout->getHorizontalShift(), true));
        File(std::make_unique<ShiftEnabledStrategy>(
            ui_const::kShiftEnabled, Traits(kLayout, true, true), layout->getShiftEnabled(), false));
        File(std::make_unique<ScaleModeStrategy>(ui_const::kScaleMode, Traits(kLayout, true, true),
            layout->getScaleStrategy(), ScaleModeStrategy::Options { L"SCALE_STRATEGY_ENUM", true, 3 }, defaults));
        File(std::make_unique<Extra180RotationStrategy>(
            ui_const::kExtra180Rotation, Traits(kNone, false, true), layout->getExtra180rotation(), true));
        File(std::make_unique<AutomaticRotationBehaviorStrategy>(ui_const::kAutomaticRotationBehavior,
            Traits(kNone, false, true), layout->getAutomaticRotationBehavior(),
            AutomaticRotationBehaviorStrategy::Options { L"AUTOMATIC_ROTATION_BEHAVIOR_ENUM" }));
        // The list must come after all the strategies above. Extra rotation and automatic rotation
        // are filed with no preset and are left out here, so they do not take part in matching or
        // applying a layout preset.
        m_presetModels[ui_const::kLayoutPreset] = std::make_unique<LayoutPresetModel>(layoutPreset,
            Tracked({ ui_const::kUsePrinterDefaults, ui_const::kRotation, ui_const::kScaleXCustom,
                ui_const::kScaleYCustom, ui_const::kAlignment, ui_const::kAlignmentEnabled, ui_const::kCutMethod,
                ui_const::kCutLength, ui_const::kLeadingStrip, ui_const::kLeadingStripEnabled, ui_const::kTrailingStrip,
                ui_const::kTrailingStripEnabled, ui_const::kShiftVertical, ui_const::kShiftHorizontal,
                ui_const::kShiftEnabled, ui_const::kScaleMode }),
            defaults);
    } catch (const std::bad_alloc&) {
        throw MorvuiException("Cannot create strategy - out of memory");
    }
}

void Model::InitImageSettings(vexa::IJobSettings* job, vexa::IImageSettings* image, vexa::IImagePreset* imagePreset)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Initializing image settings");
    const vexa::ISetting<bool>* defaults = job->getUsePrinterDefaults();
    try {
        vexa::IResolution* resolution = image->getResolution();
        File(std::make_unique<ResolutionStrategy>(
            ui_const::kResolution, Traits(kImage, true, false, false), resolution, resolution));
        File(std::make_unique<PrintContentStrategy>(ui_const::kPrintContent, Traits(kImage, true, false),
            image->getPrintContent(), PrintContentStrategy::Options { L"PRINT_CONTENT_ENUM", true, 8 }, defaults));
        File(std::make_unique<PrintQualityStrategy>(ui_const::kPrintQuality, Traits(kImage, true, false),
            image->getQualityMode(), PrintQualityStrategy::Options { L"PRINT_QUALITY_ENUM", true, 34 }, defaults));
        File(std::make_unique<FullRasterModeStrategy>(
            ui_const::kFullRasterMode, Traits(kNone, false, false, false), image->getFullRasterMode(), true));
        File(std::make_unique<LineThickeningStrategy>(
            ui_const::kLineThickening, Traits(kNone, false, true, false), image->getLineThickening(), true));
        File(std::make_unique<ColorModeStrategy>(ui_const::kColorMode, Traits(kImage, false, false, false),
            image->getColorMode(), ColorModeStrategy::Options { L"COLOR_MODE_ENUM" }));
        File(std::make_unique<ColorFeelStrategy>(ui_const::kColorFeel, Traits(kImage, false, false),
            image->getColorFeel(), ColorFeelStrategy::Options { L"COLOR_FEEL_ENUM", true, 8 }, defaults));
        File(std::make_unique<RGBProfileStrategy>(ui_const::kRgbProfile, Traits(kImage, false, false),
            image->getRgbProfile(), RGBProfileStrategy::Options { L"RGB_PROFILE_ENUM" }));
        File(std::make_unique<RenderingIntentStrategy>(ui_const::kRenderingIntent, Traits(kImage, false, false),
            image->getRenderingIntent(), RenderingIntentStrategy::Options { L"RENDERING_INTENT_ENUM" }));
        File(std::make_unique<MirrorStrategy>(
            ui_const::kMirror, Traits(kImage, false, true), image->getMirror(), false));
        File(std::make_unique<UseDefaultMirrorStrategy>(
            ui_const::kUseDefaultMirror, Traits(kImage, false, true), image->getUseDefaultMirror(), false));
        // The cast gives null if the filed strategy does not have the special value behavior, and
        // the flag is false then. ConfigureMediaTypeHandling reads the flag later, so the image
        // settings must be initialized before it is called.
        auto* special = dynamic_cast<SpecialValueBehaviorStrategy*>(GetStrategy(ui_const::kResolution));
        m_resolutionHasSpecialValue = special && special->GetSpecialValue() == -1;
        // All stamp settings that belong to the image preset share these traits; the stamp
        // behavior below belongs to no preset and gets its own, and it is not tracked either.
        const StrategyTraits stamp = Traits(kImage, true, false);
        File(std::make_unique<StampingStrategy>(ui_const::kStampingStamp, stamp, image->getStamp(), false));
        File(std::make_unique<StampFontNameStrategy>(ui_const::kStampingFontName, stamp, image->getStampFontName(),
            StampFontNameStrategy::Options { L"FONT_NAME_ENUM" }));
        File(std::make_unique<StampFontSizeStrategy>(ui_const::kStampingFontSize, stamp, image->getStampFontSize(),
            StampFontSizeStrategy::Options { L"STAMP_FONT_SIZE_ENUM" }));
        File(std::make_unique<StampFontColorStrategy>(ui_const::kStampingFontColor, stamp, image->getStampFontColor(),
            StampFontColorStrategy::Options { L"STAMP_FONT_COLOR_ENUM" }));
        File(std::make_unique<StampLocationStrategy>(ui_const::kStampingLocation, stamp, image->getStampLocation(),
            StampLocationStrategy::Options { L"STAMP_LOCATION_ENUM" }));
        File(std::make_unique<StampPositionStrategy>(ui_const::kStampingPosition, stamp, image->getStampPosition(),
            StampPositionStrategy::Options { L"STAMP_POSITION_ENUM" }));
        File(std::make_unique<StampTextStrategy>(ui_const::kStampingText, stamp, image->getStampText()));
        File(std::make_unique<StampBehaviorStrategy>(ui_const::kStampBehavior, Traits(kNone, false, true),
            image->getStampBehavior(), StampBehaviorStrategy::Options { L"STAMP_BEHAVIOR_ENUM" }));
        // Full raster mode and line thickening are filed without a preset and are not tracked, so
        // changing them leaves the image preset as it is.
        m_presetModels[ui_const::kImagePreset] = std::make_unique<ImagePresetModel>(imagePreset,
            Tracked({ ui_const::kResolution, ui_const::kPrintContent, ui_const::kPrintQuality, ui_const::kColorMode,
                ui_const::kColorFeel, ui_const::kRgbProfile, ui_const::kRenderingIntent, ui_const::kMirror,
                ui_const::kUseDefaultMirror, ui_const::kStampingStamp, ui_const::kStampingFontName,
                ui_const::kStampingFontSize, ui_const::kStampingFontColor, ui_const::kStampingLocation,
                ui_const::kStampingPosition, ui_const::kStampingText }),
            defaults);
    } catch (const std::bad_alloc&) {
        throw MorvuiException("Cannot create strategy - out of memory");
    }
}

// The original settings have no preset model of their own: this method files strategies and builds
// nothing on top of them.
void Model::InitOriginalSettings(vexa::IOriginalSettings* original)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Initializing original settings");
    try {
        File(std::make_unique<PrintAreaStrategy>(ui_const::kPrintArea, Traits(kImage, false, false),
            original->getPrintArea(), PrintAreaStrategy::Options { L"PRINT_AREA_ENUM" }));
        File(std::make_unique<PageSizeStrategy>(ui_const::kPageSize, Traits(kNone, false, true, false),
            original->getPageSize(), PageSizeStrategy::Options { L"FORMAT_ID_ENUM" }));
        File(std::make_unique<PageOrientationStrategy>(ui_const::kPageOrientation, Traits(kNone, false, true, false),
            original->getPageOrientation(), PageOrientationStrategy::Options { L"ORIENTATION_ENUM" }));
        File(std::make_unique<ScalingPageSizeStrategy>(ui_const::kScalingPageSize, Traits(kNone, false, true, false),
            original->getScalingPageSize(), ScalingPageSizeStrategy::Options { L"FORMAT_ID_ENUM" }));
        File(std::make_unique<ScalingPageOrientationStrategy>(ui_const::kScalingPageOrientation,
            Traits(kNone, false, true, false), original->getScalingPageOrientation(),
            ScalingPageOrientationStrategy::Options { L"ORIENTATION_ENUM" }));
        File(std::make_unique<MarginsStrategy>(
            ui_const::kMargins, Traits(kNone, false, false, false), original->getApplyMarginsInApplication(), true));
        // The legend is restricted by the folder assistant without the exception that rotation
        // has, so IsSettingAvailable refuses it whenever the assistant is on. It is also refused
        // while the printer defaults are in use.
        StrategyTraits legend = Traits(kFinishing, true, false);
        legend.restrictedByFolderAssistant = true;
        legend.ignoresPrinterDefaults = false;
        File(std::make_unique<LegendPositionStrategy>(ui_const::kLegendPosition, legend, original->getLegendPosition(),
            LegendPositionStrategy::Options { L"LEGEND_POSITION_ENUM" }));
        File(std::make_unique<PreserveBorderStrategy>(ui_const::kPreserveContent, Traits(kNone, false, false),
            original->getPreserveBorder(), PreserveBorderStrategy::Options { L"YES_NO_NA_ENUM" }));
    } catch (const std::bad_alloc&) {
        throw MorvuiException("Cannot create strategy - out of memory");
    }
}

bool Model::HasFoldDetails(vexa::IFinishingSettings* finishing) { return finishing->getFoldDetails() != nullptr; }

void Model::InitFinishingSettings(vexa::IJobSettings* job, vexa::IFinishingSettings* finishing,
    vexa::IPresetSetting<dm::CEnumerations::FINISHING_PRESET_ENUM>* finishingPreset)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Initializing finishing settings");
    const vexa::ISetting<bool>* defaults = job->getUsePrinterDefaults();
    try {
        // Output delivery and folding both work on the same pair, the media deposit and the fold
        // program, and so see each other's changes.
        File(std::make_unique<OutputDeliveryStrategy>(ui_const::kOutputDelivery, Traits(kFinishing, false, true),
            m_printerConfig, finishing->getMediaDeposit(), finishing->getFoldProgram(), defaults));
        File(std::make_unique<FoldingStrategy>(ui_const::kFolding, Traits(kFinishing, false, true),
            finishing->getMediaDeposit(), finishing->getFoldProgram(), defaults,
            m_printerConfig && m_printerConfig->GetConnectOption2()));
        // The details are null for a device without them. Then none of the fold strategies is
        // filed, and GetStrategy answers null for their names.
        if (HasFoldDetails(finishing)) {
            vexa::IFoldDetails* fold = finishing->getFoldDetails();
            File(std::make_unique<FoldMethodStrategy>(ui_const::kFoldMethod, Traits(kFinishing, true, false),
                &fold->getFoldMethod(), FoldMethodStrategy::Options { L"DRAWING_METHOD_ENUM", true, 4 }, defaults));
            File(std::make_unique<FoldOptionStrategy>(ui_const::kFoldOption, Traits(kFinishing, true, false),
                &fold->getFoldOption(), FoldOptionStrategy::Options { L"FOLD_DIRECTION_ENUM", true }));
            File(std::make_unique<FoldDepositStrategy>(ui_const::kFoldDeposit, Traits(kFinishing, true, false),
                &fold->getFoldDeposit(), FoldDepositStrategy::Options { L"FOLD_DEPOSIT_ENUM" }));
            // The settings are fetched one by one, so the order decides what remains: if the
            // binding edge is missing, binding stays filed and the punch edge and the package
            // sizes are left out. The fold method, option and deposit above are outside this
            // block, so a missing one of them is not absorbed.
            try {
                File(std::make_unique<BindingStrategy>(ui_const::kBinding, Traits(kFinishing, true, false),
                    &fold->getBinding(), BindingStrategy::Options { L"BINDING_ENUM", true, 4 }, defaults));
                File(std::make_unique<BindingEdgeValueStrategy>(
                    ui_const::kBindingEdge, Traits(kFinishing, true, true), &fold->getBindingEdge(), true));
                File(std::make_unique<BindingEdgeForPunchValueStrategy>(ui_const::kBindingEdgeForPunch,
                    Traits(kFinishing, true, true), &fold->getBindingEdgeForPunch(), false));
                File(std::make_unique<PackageWidthStrategy>(
                    ui_const::kFoldPackageWidth, Traits(kFinishing, true, true), &fold->getFoldPacketWidth(), false));
                File(std::make_unique<PackageLengthStrategy>(
                    ui_const::kFoldPackageLength, Traits(kFinishing, true, true), &fold->getFoldPacketLength(), false));
                File(std::make_unique<DefaultPackageSizeStrategy>(ui_const::kPrinterDefaultFoldPackageSize,
                    Traits(kFinishing, true, true), &fold->getUseDefaultPackageSize(), false));
            } catch (const vexa::ObjectNotFoundInCollection&) {
                // A fold-details group without one of these settings: the rest is left out.
            }
        }
        // The fold program may be null; the preset model then gets an empty list of allowed
        // programs. Tracked skips the strategies that were left out above.
        vexa::IFoldProgramSetting* foldProgram = finishing->getFoldProgram();
        m_presetModels[ui_const::kFinishingPreset] = std::make_unique<FinishingPresetModel>(finishingPreset,
            foldProgram, foldProgram ? foldProgram->getAllowedValues() : std::vector<vexa::IFoldProgram*> {},
            Tracked({ ui_const::kOutputDelivery, ui_const::kFolding, ui_const::kFoldMethod, ui_const::kFoldOption,
                ui_const::kFoldDeposit, ui_const::kBinding, ui_const::kBindingEdge, ui_const::kBindingEdgeForPunch,
                ui_const::kFoldPackageWidth, ui_const::kFoldPackageLength }),
            GetDependencyHandler(), defaults);
    } catch (const std::bad_alloc&) {
        throw MorvuiException("Cannot create strategy - out of memory");
    }
}

int Model::GetDeviceState() const { return m_printerConfig ? m_printerConfig->GetDeviceState() : 2; }

void Model::RefreshPrinterStatus(int first, int second, int third)
{
    if (m_printerConfig)
        m_printerConfig->RefreshStatus(first, second, third);
}

// Gives the printer's own naming value unchanged, or 0 when naming is ruled out: without a
// configuration, for the models that IsCommandProtocolModel accepts, and in device state 3.
int Model::IsPivtrayNamingEnabled() const
{
    if (!m_printerConfig)
        return 0;
    const int code = m_printerConfig->GetPrinterModel();
    if (vexa::IsCommandProtocolModel(code) || m_printerConfig->GetDeviceState() == 3)
        return 0;
    return m_printerConfig->GetPivtrayNaming();
}

// Turns on the special media type handling when both conditions hold: the model is one that
// IsCommandProtocolModel accepts, and the resolution has the special value -1. It needs the media
// type strategy and the resolution flag, so it runs after the media and the image settings.
void Model::ConfigureMediaTypeHandling()
{
    if (!m_printerConfig)
        return;
    const int code = m_printerConfig->GetPrinterModel();
    const bool model = vexa::IsCommandProtocolModel(code);
    if (model && m_resolutionHasSpecialValue)
        if (auto* mediaType = dynamic_cast<MediaTypeStrategy*>(GetStrategy(ui_const::kMediaType)))
            mediaType->SetSpecialHandling(true);
}

// ---- composed settings ----

std::wstring Model::GetComposedSettingId(const std::wstring& name) const
{
    // The name itself is the answer for a setting that is in no composed tile, or when there is no
    // definition. Callers can therefore use the result without a test.
    std::wstring result = name;
    if (!m_uiDefinition)
        return result;
    for (const LtXmlLib20::CSmartPtr<ui::CQelanTableColumn> column : *m_uiDefinition->GetSouthWestTable()->GetColumn())
        for (const LtXmlLib20::CSmartPtr<ui::CQelanTile> tile : *column->GetTile()) {
            if (tile->GetType() != ui::CEnumerations::TileType_ComposedTile)
                continue;
            // The search goes on after a match, so a setting listed in several composed tiles gets
            // the id of the last one.
            for (const std::wstring& id : *tile->GetSettingID())
                if (id == name)
                    result = tile->GetComposedSettingID();
        }
    return result;
}

// The way back from GetComposedSettingId. If several composed tiles carry the same id, the
// settings of all of them are joined in table order, column by column.
std::vector<std::wstring> Model::GetComposedSettings(const std::wstring& composedId) const
{
    std::vector<std::wstring> result;
    if (m_uiDefinition)
        for (const LtXmlLib20::CSmartPtr<ui::CQelanTableColumn> column :
            *m_uiDefinition->GetSouthWestTable()->GetColumn())
            for (const LtXmlLib20::CSmartPtr<ui::CQelanTile> tile : *column->GetTile())
                if (tile->GetType() == ui::CEnumerations::TileType_ComposedTile
                    && tile->GetComposedSettingID() == composedId)
                    for (const std::wstring& id : *tile->GetSettingID())
                        result.push_back(id);
    // An id without a composed tile stands for itself, so the list is never empty. A plain setting
    // goes through both methods and comes back as a list holding just its own name.
    if (result.empty())
        result.push_back(composedId);
    return result;
}

// ---- updates ----

SettingStrategy* Model::StrategyOrThrow(const std::wstring& name) const
{
    // Used where a missing strategy must stop the update; the failure is logged before it is
    // thrown. GetStrategy is the one to use where a missing setting is normal.
    SettingStrategy* strategy = GetStrategy(name);
    if (!strategy) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot update the requested setting");
        throw MorvuiException("SEVERE: Cannot update the requested setting");
    }
    return strategy;
}

void Model::BeginUpdate(const std::wstring& name, int state)
{
    // The old marks are cleared first, as CollectChangedSettings would otherwise report settings
    // of the previous update again. The handler knows settings by other names than the strategies,
    // so the name is translated here and back again when the marks are read.
    if (vexa::IDependencyHandler* handler = GetDependencyHandler()) {
        handler->ClearMarks();
        handler->Mark(XMLManager::GetMediaSettingName(name).c_str(), state);
    }
    // Emptied here already, so that an update that throws on the way does not leave the result of
    // the one before.
    m_changedSettings.clear();
}

void Model::CollectChangedSettings()
{
    // Rebuilds the list from the handler's marks. Without a handler it stays empty even if a value
    // was written. Marks whose translated name has no strategy are dropped.
    m_changedSettings.clear();
    vexa::IDependencyHandler* handler = GetDependencyHandler();
    if (!handler)
        return;
    for (const auto& [name, state] : handler->GetMarks())
        if (SettingStrategy* strategy = GetStrategy(XMLManager::ToUiSettingName(name)))
            m_changedSettings.emplace(strategy, state);
}

template <class F>
Model::Changes Model::Update(const std::wstring& name, const std::wstring& valueText, F&& set)
{
    // The setting is marked before the value is written. It is therefore reported as changed even
    // when the strategy refuses the value, which lets the caller show the value that is still in
    // force.
    BeginUpdate(name, 1);
    UiLog::Write(UiLog::kTrace, kSource, L"Updating setting value for: " + name + L" -> " + valueText);
    SettingStrategy* strategy = StrategyOrThrow(name);
    set(strategy);
    // Read only after the write, because the marks of dependent settings can appear only while the
    // value is being set.
    CollectChangedSettings();
    return m_changedSettings;
}

// A refused value is not an error for the caller: it is logged, the setting keeps its value and
// the changes are returned as usual. Only an unknown name throws.
Model::Changes Model::UpdateSettingValue(const std::wstring& name, int value)
{
    return Update(name, std::to_wstring(value), [&](SettingStrategy* strategy) {
        try {
            strategy->SetValue(value);
        } catch (const vexa::InvalidValue&) {
            UiLog::Write(
                UiLog::kAbsorbed, kSource, L"Cannot update the requested setting, continue with the current value");
        }
    });
}

Model::Changes Model::UpdateSettingValue(
    const std::wstring& name, int value, const DynamicValue& newValue, const DynamicValue& oldValue)
{
    return Update(name, std::to_wstring(value), [&](SettingStrategy* strategy) {
        try {
            strategy->SetValue(value);
            // The dynamic value is written only if the value just set selects one and if it
            // differs from the old one, which the caller supplies. If SetValue refuses the value,
            // the exception passes over this step and the dynamic value stays.
            if (strategy->SelectsDynamicValue(value, true) && !(newValue == oldValue))
                strategy->SetDynamicValue(newValue);
        } catch (const vexa::InvalidValue&) {
            UiLog::Write(
                UiLog::kAbsorbed, kSource, L"Cannot update the requested setting, continue with the current value");
        }
    });
}

Model::Changes Model::UpdateSettingValue(const std::wstring& name, const wchar_t* text)
{
    // A null text is taken as an empty one, both for the log and for the strategy.
    const std::wstring value = text ? text : L"";
    return Update(name, value, [&](SettingStrategy* strategy) {
        try {
            // This strategy takes its text through SetText, not through SetTextValue. The try
            // inside is there for its own log message and leaves the outer handler to the other
            // text settings.
            if (auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(strategy)) {
                try {
                    pivtray->SetText(value);
                } catch (const vexa::InvalidValue&) {
                    UiLog::Write(UiLog::kAbsorbed, kSource,
                        L"Cannot update the inbox name setting, continue with the current value");
                }
                return;
            }
            strategy->SetTextValue(value.c_str());
        } catch (const vexa::InvalidValue&) {
            UiLog::Write(UiLog::kAbsorbed, kSource,
                dynamic_cast<StampTextStrategy*>(strategy)
                    ? L"Cannot update the stamp text setting, continue with the current value"
                    : L"Cannot update the dynamic setting, continue with the current value");
        }
    });
}

// Writes several settings as one update. The marks are cleared once at the start and collected
// once at the end, so the result covers all of the writes; calling UpdateSettingValue in turn
// would clear them each time.
Model::Changes Model::UpdateSettingValues(
    const std::map<std::wstring, int>& values, const std::map<std::wstring, DynamicValue>& dynamicValues)
{
    vexa::IDependencyHandler* handler = GetDependencyHandler();
    if (handler)
        handler->ClearMarks();
    m_changedSettings.clear();
    const auto mark = [&](const std::wstring& name) {
        if (handler)
            handler->Mark(XMLManager::GetMediaSettingName(name).c_str(), 1);
    };
    for (const auto& [name, value] : values) {
        // An unknown name throws in the middle of the loop. The settings written before it keep
        // their new values, and the changes are not collected.
        SettingStrategy* strategy = StrategyOrThrow(name);
        // Settings that already have the value are neither marked nor written. With copies at 2
        // and a map that holds 2 for it, copies shows up in the result only if another write marks
        // it.
        if (strategy->GetUserValue() == value)
            continue;
        mark(name);
        try {
            strategy->SetValue(value);
        } catch (const vexa::InvalidValue&) {
            UiLog::Write(
                UiLog::kAbsorbed, kSource, L"Cannot update the requested setting, continue with the current value");
        }
    }
    // The dynamic values come second, after the plain values that can select them.
    for (const auto& [name, value] : dynamicValues) {
        SettingStrategy* strategy = StrategyOrThrow(name);
        if (strategy->IsCurrentDynamicValue(value))
            continue;
        mark(name);
        try {
            strategy->SetDynamicValue(value);
        } catch (const vexa::InvalidValue&) {
            UiLog::Write(
                UiLog::kAbsorbed, kSource, L"Cannot update the requested setting, continue with the current value");
        }
    }
    CollectChangedSettings();
    return m_changedSettings;
}

// ---- rules over several strategies ----

bool Model::IsSettingAvailable(SettingStrategy* strategy) const
{
    // The checks run in a fixed order: ticket generation, folder assistant, printer defaults. In
    // each of them, a controlling setting that has no strategy restricts nothing.
    if (!strategy)
        return false;
    // Without ticket generation, a computed value of 0, the settings that need a ticket are
    // unavailable whatever the other settings say.
    if (strategy->RequiresTicketGeneration())
        if (SettingStrategy* ticket = GetStrategy(ui_const::kTicketGeneration);
            ticket && ticket->GetComputedValue() == 0)
            return false;
    // This check looks at the value the user chose, while IsAllowedByJobOptions looks at the
    // computed one, so the two can differ when a dependency overrides the choice.
    if (strategy->IsRestrictedByFolderAssistant())
        if (SettingStrategy* assistant = GetStrategy(ui_const::kFolderAssistantSetting);
            assistant && assistant->GetUserValue() == 1) {
            if (!strategy->IsAllowedWithFolderAssistant())
                return false;
            // Reached only by settings that are allowed with the assistant. Rotation, for
            // instance, with the assistant at 1 is available for a computed folding value of 0 and
            // unavailable for 1.
            if (SettingStrategy* folding = GetStrategy(ui_const::kFolding); folding && folding->GetComputedValue() == 1)
                return false;
        }
    if (strategy->IgnoresPrinterDefaults())
        return true;
    // Only settings that clear ignoresPrinterDefaults come this far. Soft proof, with ticket
    // generation on and the assistant off, is available at 0 and unavailable at 1.
    SettingStrategy* defaults = GetStrategy(ui_const::kUsePrinterDefaults);
    return !defaults || defaults->GetComputedValue() == 0;
}

bool Model::IsAllowedByJobOptions(bool checkTicketGeneration, bool checkFolderAssistant) const
{
    // The caller picks which of the two job options count; with both flags false the answer is
    // true. A missing strategy allows.
    if (checkTicketGeneration)
        if (SettingStrategy* ticket = GetStrategy(ui_const::kTicketGeneration);
            ticket && ticket->GetComputedValue() == 0)
            return false;
    if (checkFolderAssistant)
        if (SettingStrategy* assistant = GetStrategy(ui_const::kFolderAssistantSetting))
            return assistant->GetComputedValue() != 1;
    return true;
}

bool Model::IsUserAuthenticationNeeded() const
{
    // All three must hold: ticket generation is not off, the user configuration demands
    // authentication, and the name convention is 1. The folder assistant is left out of the
    // question on purpose of the second argument.
    return IsAllowedByJobOptions(true, false) && IsUserAuthenticationRequired() && GetQJTUserNameConvention() == 1;
}

bool Model::IsFoldingOn() const
{
    // Any value but 0 counts as on; a model without the setting counts as off.
    SettingStrategy* s = GetStrategy(ui_const::kFolding);
    return s && s->GetComputedValue() != 0;
}

bool Model::IsLegendOn() const
{
    SettingStrategy* s = GetStrategy(ui_const::kLegendPosition);
    return s && s->GetComputedValue() != 0;
}

bool Model::IsAutomaticRotationOn() const
{
    // Only the value 1 counts as on here, while for folding and the legend any value but 0 does.
    SettingStrategy* s = GetStrategy(ui_const::kAutomaticRotationBehavior);
    return s && s->GetComputedValue() == 1;
}

// ---- the model of one print-settings object ----

PrintSettingsModel::PrintSettingsModel(vexa::IPrinterConfig* printerConfig, vexa::IPrintSettings* settings)
    : Model(printerConfig), m_settings(settings)
{
    // The Init calls have to be in this constructor and not in the one of Model: they call
    // GetDependencyHandler, which reaches this class only once the base is built and m_settings is
    // set. The settings object is kept as a plain pointer and must outlive the model.
    vexa::IJobSettings* job = settings->GetJobSettings();
    vexa::IMediaSettings* media = settings->GetMediaSettings();
    vexa::ILayoutSettings* layout = settings->GetLayoutSettings();
    vexa::IImageSettings* image = settings->GetImageSettings();
    vexa::IFinishingSettings* finishing = settings->GetFinishingSettings();
    // The order of the calls matters in two places: the layout settings replace the printer
    // defaults strategy that the job settings filed, and the last call reads what the media and
    // image settings left behind.
    InitJobSettings(job, job->getJobPreset());
    InitMediaSettings(job, media, media->getMediaPreset());
    InitLayoutSettings(job, layout, layout->getLayoutPreset());
    InitImageSettings(job, image, image->getImagePreset());
    InitOriginalSettings(settings->GetOriginalSettings());
    InitFinishingSettings(job, finishing, finishing->getFinishingPreset());
    ConfigureMediaTypeHandling();
}

vexa::IDependencyHandler* PrintSettingsModel::GetDependencyHandler() { return m_settings->GetDependencyHandler(); }

vexa::IOriginalSettings* PrintSettingsModel::GetOriginalSettings() { return m_settings->GetOriginalSettings(); }

// Resets the settings object directly, past the strategies and without an update, so the list of
// changed settings is not filled. A refused value is logged and absorbed.
void PrintSettingsModel::ApplyDefaultTemplate()
{
    try {
        m_settings->ResetToDefaults();
    } catch (const vexa::InvalidValue&) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot apply the default template, continue with the current value");
    }
}

// ---- lengths ----

namespace {

long long Round(double value)
{
    return std::llround(value); // halves away from zero
}

// Rounds to whole hundredths of an inch, as 254 microns make one. 210000 microns give 826.77,
// rounded to 827, so 8.27.
double Inches(int microns) { return static_cast<double>(Round(microns / 254.0)) / 100.0; }

} // namespace

// Metric lengths are shown in whole millimeters and ignore the decimals: 297500 microns become
// 298. Inches are already rounded to hundredths, so 210000 microns with four decimals read 8.2700.
std::wstring Model::FormatLength(int microns, int decimals) const
{
    // The decimals are limited to 0 to 10, and an int in microns has at most five digits before
    // the point in inches, so the text fits with room to spare.
    wchar_t text[64] = {};
    if (IsMetric())
        std::swprintf(text, std::size(text), L"%lld", Round(microns / 1000.0));
    else
        std::swprintf(text, std::size(text), L"%.*f", std::clamp(decimals, 0, 10), Inches(microns));
    return LocalizeDecimalSeparator(text, m_language);
}

float Model::ToDisplayLength(int microns) const
{
    // The same rounding as in FormatLength, so the number agrees with the text shown: whole
    // millimeters or hundredths of an inch.
    return IsMetric() ? static_cast<float>(Round(microns / 1000.0)) : static_cast<float>(Inches(microns));
}

int Model::ToDisplayLengthInt(int microns) const
{
    // Inches lose their fraction here instead of being rounded: 210000 microns give 8.27 and then
    // 8.
    return IsMetric() ? static_cast<int>(Round(microns / 1000.0)) : static_cast<int>(Inches(microns));
}

// Converts typed text to microns. INT_MIN stands for text that is no usable length, so callers
// must test for it before they calculate with the result.
int Model::ParseLength(const std::wstring& text) const
{
    double number = 0.0;
    try {
        // The separator is normalized first because the text may carry the decimal sign of the
        // user's language.
        number = ConversionService::ParseDouble(NormalizeDecimalSeparator(text).c_str());
    } catch (const ConversionService::InvalidConversion&) {
        return INT_MIN;
    }
    // An infinite value or one that is not a number must go before the range check: comparisons
    // with a NaN are false, so it would pass that check and reach the cast.
    if (!std::isfinite(number))
        return INT_MIN;
    // Millimeters are cut to whole ones, inches are rounded to the micron: 12.7 gives 12000 in
    // metric units, and 8.5 gives 215900 in inches.
    const double microns = IsMetric() ? std::trunc(number) * 1000.0 : std::round(number * 25400.0);
    // The check is made on the double, as casting a value outside the range of int is undefined.
    // The lower limit is one above INT_MIN, which keeps that value free as the failure mark. In
    // metric units 2147483 is the largest number accepted.
    if (microns < INT_MIN + 1.0 || microns > INT_MAX)
        return INT_MIN;
    return static_cast<int>(microns);
}

// ---- user configuration ----

namespace {

// Joins the two null cases, no printer configuration and no user configuration, into one. The
// getters below then answer false or 0, and the setters do nothing.
vexa::IUserConfig* User(vexa::IPrinterConfig* config) { return config ? config->GetUserConfig() : nullptr; }

} // namespace

bool Model::IsUserAuthenticationRequired() const
{
    vexa::IUserConfig* user = User(m_printerConfig);
    return user && user->GetRequireUserAuthentication();
}

void Model::SetUserAuthenticationRequired(bool required)
{
    if (vexa::IUserConfig* user = User(m_printerConfig))
        user->SetRequireUserAuthentication(required);
}

bool Model::GetExcludeEmptyFeeders() const
{
    vexa::IUserConfig* user = User(m_printerConfig);
    return user && user->GetExcludeEmptyFeeders();
}

void Model::SetExcludeEmptyFeeders(bool exclude)
{
    if (vexa::IUserConfig* user = User(m_printerConfig))
        user->SetExcludeEmptyFeeders(exclude);
}

bool Model::CanWriteSharedData() const
{
    vexa::IUserConfig* user = User(m_printerConfig);
    return user && user->CanWriteSharedData();
}

bool Model::IsNetworkPrinter() const
{
    vexa::IUserConfig* user = User(m_printerConfig);
    return user && user->IsRemotePrinter();
}

void Model::SetLanguage(int language)
{
    // Writes to the user configuration only. The copy in m_language is not touched here, so
    // FormatLength goes on with the language read at construction.
    if (vexa::IUserConfig* user = User(m_printerConfig))
        user->SetLanguage(language);
}

void Model::SetInchUnits()
{
    // In the user configuration 1 stands for inches and 0 for metric units. Like the language,
    // m_units is not changed by this call.
    if (vexa::IUserConfig* user = User(m_printerConfig))
        user->SetUnits(1);
}

void Model::SetMetricUnits()
{
    if (vexa::IUserConfig* user = User(m_printerConfig))
        user->SetUnits(0);
}

int Model::GetStoredLanguage() const
{
    vexa::IUserConfig* user = User(m_printerConfig);
    // The value the configuration holds now, which can differ from m_language after SetLanguage.
    // Without a user configuration it is 0.
    return user ? user->GetLanguage() : 0;
}

bool Model::GetPageSizeFilterValue(int formatId) const
{
    vexa::IUserConfig* user = User(m_printerConfig);
    // Without a user configuration no format counts as admitted.
    return user && static_cast<const vexa::IPageSizeFiltering&>(user->GetPageSizeFilter()).IsAdmitted(formatId);
}

void Model::SetPageSizeFilterValue(int formatId, bool on)
{
    if (vexa::IUserConfig* user = User(m_printerConfig)) {
        // The filter is changed in place through the reference and then handed back as a whole, so
        // that the user configuration learns of the change through its own setter.
        vexa::PageSizeFiltering& stored = user->GetPageSizeFilter();
        static_cast<vexa::IPageSizeFiltering&>(stored).SetAdmitted(formatId, on);
        const vexa::PageSizeFiltering& filter = stored;
        user->SetPageSizeFilter(filter);
    }
}

unsigned Model::GetQJTUserNameConvention() const
{
    return m_printerConfig ? m_printerConfig->GetQJTUserNameConvention() : 0;
}

bool Model::HasBackchannel() const { return m_printerConfig && m_printerConfig->HasBackchannel(); }

std::wstring Model::GetFullyQualifiedUserName() const
{
    // The name the user entered goes first. If it is empty, or its strategy is missing, the
    // logged-in user's name is used, which InitJobSettings read once when the model was built.
    auto* given
        = dynamic_cast<FullyQualifiedGivenUserNameStrategy*>(GetStrategy(ui_const::kFullyQualifiedGivenUserName));
    std::wstring name = given ? given->GetValue() : std::wstring();
    return name.empty() ? m_fullyQualifiedLoggedUserName : name;
}
