#include "families/LayoutSettings.h"

#include <cmath>

#include "device/PrinterConfig.h"
#include "families/DevModeConversions.h"
#include "families/JobDevMode.h"
#include "settings/JobLayoutSwitchSettings.h"
#include "settings/JobProofSettings.h"
#include "settings/PagePlacementSettings.h"
#include "settings/SettingsFromDocument.h"

#include "FamilySupport.h"

namespace vexa {

namespace {

using namespace family_support;

constexpr const wchar_t* kFamily = L"LayoutSettings";

// The scale as the DEVMODE holds it; a value that is no number at all counts as 100 percent.
float ScaleOf(float stored) { return std::isfinite(stored) ? stored : 100.0F; }

} // namespace

LayoutSettings::LayoutSettings(PrinterConfig& config, std::span<const std::byte> devmode)
    : LayoutSettings(config, readFamilyDevMode<LayoutSettingsConstructionFailure>(kFamily, devmode))
{
}

LayoutSettings::LayoutSettings(PrinterConfig& config, const PlotDevMode& devmode) : m_config(&config)
{
    build(devmode);
}

LayoutSettings::~LayoutSettings() = default;

void LayoutSettings::build(const PlotDevMode& dm)
{
    namespace ds = document_settings;
    const auto document
        = Need<LayoutSettingsConstructionFailure>(m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings());
    try {
        const auto layout = Need(Need(document->GetEditableSettings())->GetLayout());

        // A rotation code the map lacks keeps the document's default.
        E::ROTATION_ENUM rotation = Need(layout->GetRotation())->GetDefaultValue();
        const plat::LONG code = dm.rotation;
        if (isKnownRotationCode(code))
            rotation = static_cast<E::ROTATION_ENUM>(rotationFromDevMode(code));
        store("rotation", ds::MakeRotation(*document, rotation));
        store("scaleX", ds::MakeScaleX(*document, ScaleOf(dm.xScalePercentage)));
        store("scaleY", ds::MakeScaleY(*document, ScaleOf(dm.yScalePercentage), ScaleOf(dm.xScalePercentage)));
        store("explicitAlignment",
            ds::MakeExplicitAlignment(*document, static_cast<E::ALIGNMENT_ENUM>(dm.alignment)));
        store("alignmentEnabled", ds::MakeAlignmentEnabled(*document, isFlagSet(dm.alignmentEnabled)));
        store("cut", ds::MakeCut(*document, static_cast<E::CUT_METHOD_ENUM>(dm.cutMethod),
                         static_cast<int>(dm.cutLength)));
        store("leadingEdge", ds::MakeLeadingEdge(*document, dm.leadingEdge));
        store("leadingEdgeEnabled", ds::MakeLeadingEdgeEnabled(*document, isFlagSet(dm.leadingEdgeEnabled)));
        store("trailingEdge", ds::MakeTrailingEdge(*document, dm.trailingEdge));
        store("trailingEdgeEnabled", ds::MakeTrailingEdgeEnabled(*document, isFlagSet(dm.trailingEdgeEnabled)));

        ICutLengthSetting* length = getCut()->getCutLength();
        length->addDeductedSetting(getLeadingEdge());
        length->addDeductedSetting(getTrailingEdge());

        store("horizontalShift", ds::MakeShiftH(*document, dm.horizontalShift));
        store("verticalShift", ds::MakeShiftV(*document, dm.verticalShift));
        store("shiftEnabled", ds::MakeShiftEnabled(*document, isFlagSet(dm.shiftEnabled)));
        store("scaleStrategy",
            ds::MakeScaleStrategy(*document, static_cast<E::SCALE_STRATEGY_ENUM>(dm.scaleStrategy)));

        const auto presetElement = Need(layout->GetLayoutPresetID());
        const auto presets = Supported<E::LAYOUT_PRESET_ENUM>(presetElement);
        store("layoutPreset",
            std::make_unique<LayoutPresetSetting>(static_cast<E::LAYOUT_PRESET_ENUM>(dm.layoutPresetId),
                presetElement->GetDefaultValue(), presets, this, &m_config->GetUserConfig()->layoutPresets()));

        store("extra180rotation", ds::MakeExtra180rotation(*document, isFlagSet(dm.extra180Rotation)));
        store("AutomaticRotationBehavior",
            ds::MakeAutomaticRotationBehavior(*document,
                static_cast<E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM>(dm.automaticRotationBehavior)));
    } catch (const CollectionException&) {
        // Null on storing, or missing when the cut length is linked to the edges.
        logFailure(L"LayoutSettings: Construction of a setting failed.");
        throw LayoutSettingsConstructionFailure();
    } catch (const ConstructionFailure&) {
        // A document without its layout settings: the family's own failure, as the others.
        logFailure(L"LayoutSettings: A setting cannot be created correctly.");
        throw LayoutSettingsConstructionFailure();
    }
}

int LayoutSettings::getPrinterModel() const { return m_config->GetPrinterModel(); }

void LayoutSettings::resetToDefaults()
{
    getRotation()->resetToDefault();
    getScaleX()->resetToDefault();
    getScaleY()->resetToDefault();
    getExplicitAlignment()->resetToDefault();
    getAlignmentEnabled()->resetToDefault();
    getCut()->resetToDefault();
    getCut()->getCutLength()->resetToDefault();
    getLeadingEdge()->resetToDefault();
    getLeadingEdgeEnabled()->resetToDefault();
    getTrailingEdge()->resetToDefault();
    getTrailingEdgeEnabled()->resetToDefault();
    getHorizontalShift()->resetToDefault();
    getVerticalShift()->resetToDefault();
    getShiftEnabled()->resetToDefault();
    getScaleStrategy()->resetToDefault();
    getExtra180rotation()->resetToDefault();
    getAutomaticRotationBehavior()->resetToDefault();
}

LayoutSettings::Tree LayoutSettings::toTree() const { return valuesToTree(false); }

LayoutSettings::Tree LayoutSettings::defaultsToTree() const { return valuesToTree(true); }

LayoutSettings::Tree LayoutSettings::valuesToTree(bool defaults) const
{
    const SettingValue value { defaults };
    const auto rotation = value(getRotation());
    const auto strategy = value(getScaleStrategy());
    const float scaleX = value(getScaleX());
    const float scaleY = value(getScaleY());
    const auto alignment = value(getExplicitAlignment());
    const bool alignmentEnabled = value(getAlignmentEnabled());
    const auto cutMethod = value(getCut());
    const int cutLength = value(const_cast<LayoutSettings*>(this)->getCut()->getCutLength());
    const int leadingEdge = value(getLeadingEdge());
    const bool leadingEdgeEnabled = value(getLeadingEdgeEnabled());
    const int trailingEdge = value(getTrailingEdge());
    const bool trailingEdgeEnabled = value(getTrailingEdgeEnabled());
    const int horizontalShift = value(getHorizontalShift());
    const int verticalShift = value(getVerticalShift());
    const bool shiftEnabled = value(getShiftEnabled());
    const bool extra180 = value(getExtra180rotation());
    const auto behavior = value(getAutomaticRotationBehavior());

    try {
        Tree tree;
        tv::putEnum(tree, L"settings.rotation", rotation, &E::ROTATION_ENUMToString);
        tv::putEnum(tree, L"settings.scaleStrategy", strategy, &E::SCALE_STRATEGY_ENUMToString);
        if (strategy == E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM) {
            tv::putValue(tree, L"settings.scaleX", scaleX);
            tv::putValue(tree, L"settings.scaleY", scaleY);
        }
        tv::putEnum(tree, L"settings.explicitAlignment", alignment, &E::ALIGNMENT_ENUMToString);
        tv::putValue(tree, L"settings.alignmentEnabled", alignmentEnabled);
        tv::putEnum(tree, L"settings.cutMethod", cutMethod, &E::CUT_METHOD_ENUMToString);
        if (cutMethod == E::CUT_METHOD_ENUM_CUSTOM)
            tv::putValue(tree, L"settings.cutLength", cutLength);
        tv::putValue(tree, L"settings.leadingEdge", leadingEdge);
        tv::putValue(tree, L"settings.leadingEdgeEnabled", leadingEdgeEnabled);
        tv::putValue(tree, L"settings.trailingEdge", trailingEdge);
        tv::putValue(tree, L"settings.trailingEdgeEnabled", trailingEdgeEnabled);
        tv::putValue(tree, L"settings.horizontalShift", horizontalShift);
        tv::putValue(tree, L"settings.verticalShift", verticalShift);
        tv::putValue(tree, L"settings.shiftEnabled", shiftEnabled);
        tv::putValue(tree, L"settings.extra180rotation", extra180);
        tv::putEnum(tree, L"settings.automaticRotationBehavior", behavior,
            &E::AUTOMATIC_ROTATION_BEHAVIOR_ENUMToString);
        return tree;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

void LayoutSettings::fromTree(const Tree& t)
{
    try {
        getRotation()->setValue(tv::readEnum(t, L"settings.rotation", getRotation()->getComputedValue(),
            &E::ROTATION_ENUMToString, &E::ROTATION_ENUMFromString));
        getScaleStrategy()->setValue(tv::readEnum(t, L"settings.scaleStrategy",
            getScaleStrategy()->getComputedValue(), &E::SCALE_STRATEGY_ENUMToString,
            &E::SCALE_STRATEGY_ENUMFromString));
        if (getScaleStrategy()->getComputedValue() == E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM) {
            getScaleX()->setValue(tv::readValue(t, L"settings.scaleX", getScaleX()->getComputedValue()));
            getScaleY()->setValue(tv::readValue(t, L"settings.scaleY", getScaleY()->getComputedValue()));
        }
        getExplicitAlignment()->setValue(tv::readEnum(t, L"settings.explicitAlignment",
            getExplicitAlignment()->getComputedValue(), &E::ALIGNMENT_ENUMToString, &E::ALIGNMENT_ENUMFromString));
        getAlignmentEnabled()->setValue(
            tv::readValue(t, L"settings.alignmentEnabled", getAlignmentEnabled()->getComputedValue()));
        getCut()->setValue(tv::readEnum(t, L"settings.cutMethod", getCut()->getComputedValue(),
            &E::CUT_METHOD_ENUMToString, &E::CUT_METHOD_ENUMFromString));
        if (getCut()->getComputedValue() == E::CUT_METHOD_ENUM_CUSTOM) {
            ICutLengthSetting* length = getCut()->getCutLength();
            length->setValue(tv::readValue(t, L"settings.cutLength", length->getComputedValue()));
        }
        getLeadingEdge()->setValue(tv::readValue(t, L"settings.leadingEdge", getLeadingEdge()->getComputedValue()));
        getLeadingEdgeEnabled()->setValue(
            tv::readValue(t, L"settings.leadingEdgeEnabled", getLeadingEdgeEnabled()->getComputedValue()));
        getTrailingEdge()->setValue(
            tv::readValue(t, L"settings.trailingEdge", getTrailingEdge()->getComputedValue()));
        getTrailingEdgeEnabled()->setValue(
            tv::readValue(t, L"settings.trailingEdgeEnabled", getTrailingEdgeEnabled()->getComputedValue()));
        getHorizontalShift()->setValue(
            tv::readValue(t, L"settings.horizontalShift", getHorizontalShift()->getComputedValue()));
        getVerticalShift()->setValue(
            tv::readValue(t, L"settings.verticalShift", getVerticalShift()->getComputedValue()));
        getShiftEnabled()->setValue(tv::readValue(t, L"settings.shiftEnabled", getShiftEnabled()->getComputedValue()));
        getExtra180rotation()->setValue(
            tv::readValue(t, L"settings.extra180rotation", getExtra180rotation()->getComputedValue()));
        // A text that names no behaviour fails the read; a refused or otherwise failing one is dropped.
        const auto behavior = tv::readEnum(t, L"settings.automaticRotationBehavior",
            getAutomaticRotationBehavior()->getComputedValue(), &E::AUTOMATIC_ROTATION_BEHAVIOR_ENUMToString,
            &E::AUTOMATIC_ROTATION_BEHAVIOR_ENUMFromString);
        try {
            getAutomaticRotationBehavior()->setValue(behavior);
        } catch (const std::exception&) {
        }
    } catch (...) {
        rethrowLoadFailure(kFamily, L"LayoutSettings: load of layout settings cannot be done.");
    }
}

bool LayoutSettings::isEquivalent(const Tree& first, const Tree& second) const
{
    return first == second || matchesCurrentValues(second);
}

bool LayoutSettings::scalingMatchesCurrentValues(const Tree& t) const
{
    const auto strategy = getScaleStrategy()->getComputedValue();
    if (tv::readEnum(t, L"settings.scaleStrategy", strategy, &E::SCALE_STRATEGY_ENUMToString,
            &E::SCALE_STRATEGY_ENUMFromString) != strategy)
        return false;
    if (strategy != E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM)
        return true;
    const float x = getScaleX()->getComputedValue();
    const float y = getScaleY()->getComputedValue();
    const float treeX = tv::readValue(t, L"settings.scaleX", x);
    const float treeY = tv::readValue(t, L"settings.scaleY", y);
    return std::trunc(x) == std::trunc(treeX) && std::trunc(y) == std::trunc(treeY);
}

bool LayoutSettings::cutMatchesCurrentValues(const Tree& t) const
{
    const auto method = getCut()->getComputedValue();
    if (tv::readEnum(t, L"settings.cutMethod", method, &E::CUT_METHOD_ENUMToString, &E::CUT_METHOD_ENUMFromString)
        != method)
        return false;
    if (method != E::CUT_METHOD_ENUM_CUSTOM)
        return true;
    const int length = const_cast<LayoutSettings*>(this)->getCut()->getCutLength()->getComputedValue();
    return static_cast<float>(length) == static_cast<float>(tv::readValue(t, L"settings.cutLength", length));
}

bool LayoutSettings::matchesCurrentValues(const Tree& t) const
{
    const bool scaling = scalingMatchesCurrentValues(t);
    const bool cut = cutMatchesCurrentValues(t);
    if (!scaling || !cut)
        return false;
    try {
        const auto rotation = getRotation()->getComputedValue();
        const auto alignment = getExplicitAlignment()->getComputedValue();
        const bool alignmentEnabled = getAlignmentEnabled()->getComputedValue();
        const int leadingEdge = getLeadingEdge()->getComputedValue();
        const bool leadingEdgeEnabled = getLeadingEdgeEnabled()->getComputedValue();
        const int trailingEdge = getTrailingEdge()->getComputedValue();
        const bool trailingEdgeEnabled = getTrailingEdgeEnabled()->getComputedValue();
        const int horizontalShift = getHorizontalShift()->getComputedValue();
        const int verticalShift = getVerticalShift()->getComputedValue();
        const bool shiftEnabled = getShiftEnabled()->getComputedValue();
        const bool extra180 = getExtra180rotation()->getComputedValue();
        const auto behavior = getAutomaticRotationBehavior()->getComputedValue();

        const auto treeRotation = tv::readEnum(t, L"settings.rotation", rotation, &E::ROTATION_ENUMToString,
            &E::ROTATION_ENUMFromString);
        const auto treeAlignment = tv::readEnum(t, L"settings.explicitAlignment", alignment,
            &E::ALIGNMENT_ENUMToString, &E::ALIGNMENT_ENUMFromString);
        const bool treeAlignmentEnabled = tv::readValue(t, L"settings.alignmentEnabled", alignmentEnabled);
        const int treeLeadingEdge = tv::readValue(t, L"settings.leadingEdge", leadingEdge);
        const bool treeLeadingEdgeEnabled = tv::readValue(t, L"settings.leadingEdgeEnabled", leadingEdgeEnabled);
        const int treeTrailingEdge = tv::readValue(t, L"settings.trailingEdge", trailingEdge);
        const bool treeTrailingEdgeEnabled = tv::readValue(t, L"settings.trailingEdgeEnabled", trailingEdgeEnabled);
        const int treeHorizontalShift = tv::readValue(t, L"settings.horizontalShift", horizontalShift);
        const int treeVerticalShift = tv::readValue(t, L"settings.verticalShift", verticalShift);
        const bool treeShiftEnabled = tv::readValue(t, L"settings.shiftEnabled", shiftEnabled);
        const bool treeExtra180 = tv::readValue(t, L"settings.extra180rotation", extra180);
        auto treeBehavior = behavior;
        try {
            treeBehavior = tv::readEnum(t, L"settings.automaticRotationBehavior", behavior,
                &E::AUTOMATIC_ROTATION_BEHAVIOR_ENUMToString, &E::AUTOMATIC_ROTATION_BEHAVIOR_ENUMFromString);
        } catch (const LtXmlLib20::CLtInvalidValueException&) {
            throw;
        } catch (const std::exception&) {
            treeBehavior = behavior;
        }
        return treeRotation == rotation && treeAlignment == alignment && treeAlignmentEnabled == alignmentEnabled
            && treeLeadingEdge == leadingEdge && treeLeadingEdgeEnabled == leadingEdgeEnabled
            && treeTrailingEdge == trailingEdge && treeTrailingEdgeEnabled == trailingEdgeEnabled
            && treeHorizontalShift == horizontalShift && treeVerticalShift == verticalShift
            && treeShiftEnabled == shiftEnabled && treeExtra180 == extra180 && treeBehavior == behavior;
    } catch (...) {
        logTreeFailure(kFamily);
        return false;
    }
}

// Getters. The const overloads forward to the others.
#define QEL_LAYOUT_GETTER(Name, Interface, Class, Key, Text)                                    \
    const Interface* LayoutSettings::Name() const { return const_cast<LayoutSettings*>(this)->Name(); } \
    Interface* LayoutSettings::Name() { return lookup<Class>(Key, Text); }

QEL_LAYOUT_GETTER(getRotation, IRotation, Rotation, "rotation", L"LayoutSettings: Rotation setting cannot be found.")
QEL_LAYOUT_GETTER(getScaleX, INumericSetting<float>, ScaleX, "scaleX", L"LayoutSettings: ScaleX setting cannot be found.")
QEL_LAYOUT_GETTER(getScaleY, IEnhancedNumericSetting<float>, ScaleY, "scaleY",
    L"LayoutSettings: ScaleY setting cannot be found.")
QEL_LAYOUT_GETTER(getExplicitAlignment, IDiscreteSetting<E::ALIGNMENT_ENUM>, ExplicitAlignment, "explicitAlignment",
    L"LayoutSettings: ExplicitAlignment setting cannot be found.")
QEL_LAYOUT_GETTER(getAlignmentEnabled, IDiscreteSetting<bool>, AlignmentEnabled, "alignmentEnabled",
    L"LayoutSettings: alignment enabled setting cannot be found.")
QEL_LAYOUT_GETTER(getCut, ICut, Cut, "cut", L"LayoutSettings: Cut setting cannot be found.")
QEL_LAYOUT_GETTER(getLeadingEdge, IEnhancedNumericSetting<int>, LeadingEdge, "leadingEdge",
    L"LayoutSettings: leading edge setting cannot be found.")
QEL_LAYOUT_GETTER(getLeadingEdgeEnabled, IDiscreteSetting<bool>, LeadingEdgeEnabled, "leadingEdgeEnabled",
    L"LayoutSettings: leading edge enabled setting cannot be found.")
QEL_LAYOUT_GETTER(getTrailingEdge, IEnhancedNumericSetting<int>, TrailingEdge, "trailingEdge",
    L"LayoutSettings: trailing edge setting cannot be found.")
QEL_LAYOUT_GETTER(getTrailingEdgeEnabled, IDiscreteSetting<bool>, TrailingEdgeEnabled, "trailingEdgeEnabled",
    L"LayoutSettings: trailing edge enabled setting cannot be found.")
QEL_LAYOUT_GETTER(getHorizontalShift, IEnhancedNumericSetting<int>, ShiftH, "horizontalShift",
    L"LayoutSettings: horizontal shift setting cannot be found.")
QEL_LAYOUT_GETTER(getShiftEnabled, IDiscreteSetting<bool>, ShiftEnabled, "shiftEnabled",
    L"LayoutSettings: shift enabled setting cannot be found.")
QEL_LAYOUT_GETTER(getVerticalShift, IEnhancedNumericSetting<int>, ShiftV, "verticalShift",
    L"LayoutSettings: vertical shift setting cannot be found.")
QEL_LAYOUT_GETTER(getScaleStrategy, IDiscreteSetting<E::SCALE_STRATEGY_ENUM>, ScaleStrategy, "scaleStrategy",
    L"LayoutSettings: scale strategy setting cannot be found.")
QEL_LAYOUT_GETTER(getLayoutPreset, IPresetSetting<E::LAYOUT_PRESET_ENUM>, LayoutPresetSetting, "layoutPreset",
    L"LayoutSettings: layout preset setting cannot be found.")
QEL_LAYOUT_GETTER(getExtra180rotation, IDiscreteSetting<bool>, Extra180rotation, "extra180rotation",
    L"LayoutSettings: extra180rotation setting cannot be found.")
QEL_LAYOUT_GETTER(getAutomaticRotationBehavior, IDiscreteSetting<E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM>,
    AutomaticRotationBehavior, "AutomaticRotationBehavior",
    L"LayoutSettings: AutomaticRotationBehavior setting cannot be found.")

#undef QEL_LAYOUT_GETTER

} // namespace vexa
