#include "families/LayoutSettings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "device/PrinterConfig.h"
#include "families/DevModeConversions.h"
#include "families/Converter.h"
#include "families/JobDevMode.h"
#include "settings/JobLayoutSwitchSettings.h"
#include "settings/JobProofSettings.h"
#include "settings/PagePlacementSettings.h"
#include "settings/SettingsFromDocument.h"

#include "FamilyRows.h"
#include "FamilySupport.h"

namespace vexa {

namespace {

using namespace family_support;

constexpr const wchar_t* kFamily = L"LayoutSettings";

// The scale as the DEVMODE holds it; a value that is no number at all counts as 100 percent.
float ScaleOf(float stored) { return std::isfinite(stored) ? stored : 100.0F; }

// A type per row of the family's setting table.
namespace rows {
#define FAMILY_SETTING QEL_FAMILY_ROW_TYPE
#include "LayoutSettings.inc"
#undef FAMILY_SETTING
} // namespace rows

// The cut's length in the trees, written and read while the cut is custom.
constexpr const wchar_t* kCutLengthPath = L"settings.cutLength";

// A row's DEVMODE field from its setting (`setting` gives it), where the table writes it.
template <class Row>
void WriteDevModeRow(PlotDevMode& dm, const auto& setting)
{
    if constexpr (requires { Row::devmodeWritten; })
        Row::toDevMode(dm, setting()->getComputedValue());
}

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
        store<rows::Rotation>(ds::MakeRotation(*document, rotation));
        store<rows::ScaleX>(ds::MakeScaleX(*document, ScaleOf(dm.xScalePercentage)));
        store<rows::ScaleY>(ds::MakeScaleY(*document, ScaleOf(dm.yScalePercentage), ScaleOf(dm.xScalePercentage)));
        store<rows::Cut>(
            ds::MakeCut(*document, static_cast<E::CUT_METHOD_ENUM>(dm.cutMethod), static_cast<int>(dm.cutLength)));
#define FAMILY_SETTING(Row, ...) storeFromDevMode<rows::Row>(*document, dm);
#include "LayoutSettings.inc"
#undef FAMILY_SETTING

        ICutLengthSetting* length = getCut()->getCutLength();
        length->addDeductedSetting(getLeadingEdge());
        length->addDeductedSetting(getTrailingEdge());

        const auto presetElement = Need(layout->GetLayoutPresetID());
        const auto presets = Supported<E::LAYOUT_PRESET_ENUM>(presetElement);
        store<rows::LayoutPreset>(
            std::make_unique<LayoutPresetSetting>(static_cast<E::LAYOUT_PRESET_ENUM>(dm.layoutPresetId),
                presetElement->GetDefaultValue(), presets, this, &m_config->GetUserConfig()->layoutPresets()));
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

void LayoutSettings::resetToDefaults() {
#define FAMILY_SETTING QEL_FAMILY_ROW_RESET
#include "LayoutSettings.inc"
#undef FAMILY_SETTING
}

LayoutSettings::Tree LayoutSettings::toTree() const
{
    return valuesToTree(false);
}

LayoutSettings::Tree LayoutSettings::defaultsToTree() const { return valuesToTree(true); }

// The family's values as its trees hold them, a member per row of the table and the cut's length.
struct LayoutSettings::Values {
#define FAMILY_SETTING(Row, ...) RecordValue<rows::Row> Row {};
#include "LayoutSettings.inc"
#undef FAMILY_SETTING
    int cutLength {};
};

LayoutSettings::Values LayoutSettings::currentValues(bool defaults) const
{
    const SettingValue value { defaults };
    Values v;
#define FAMILY_SETTING(Row, ...) recordRow<rows::Row>(v.Row, value);
#include "LayoutSettings.inc"
#undef FAMILY_SETTING
    v.cutLength = value(const_cast<LayoutSettings*>(this)->getCut()->getCutLength());
    return v;
}

LayoutSettings::Tree LayoutSettings::valuesToTree(bool defaults) const
{
    const Values v = currentValues(defaults);
    try {
        Tree tree;
        // The cut's length follows the cut.
        const auto cutLength = [&]<class Row>(std::type_identity<Row>) {
            if constexpr (std::is_same_v<Row, rows::Cut>) {
                if (v.Cut == E::CUT_METHOD_ENUM_CUSTOM)
                    tv::putValue(tree, kCutLengthPath, v.cutLength);
            }
        };
#define FAMILY_SETTING(Row, ...)                                                                                       \
    writeRow<rows::Row>(tree, v, v.Row);                                                                               \
    cutLength(std::type_identity<rows::Row> {});
#include "LayoutSettings.inc"
#undef FAMILY_SETTING
        return tree;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

void LayoutSettings::fromTree(const Tree& t)
{
    try {
        const auto current = [this] { return currentValues(false); };
        // The cut's length follows the cut.
        const auto cutLength = [&]<class Row>(std::type_identity<Row>) {
            if constexpr (std::is_same_v<Row, rows::Cut>) {
                if (getCut()->getComputedValue() == E::CUT_METHOD_ENUM_CUSTOM) {
                    ICutLengthSetting* length = getCut()->getCutLength();
                    length->setValue(tv::readValue(t, kCutLengthPath, length->getComputedValue()));
                }
            }
        };
#define FAMILY_SETTING(Row, ...)                                                                                       \
    loadRow<rows::Row>(t, current);                                                                                    \
    cutLength(std::type_identity<rows::Row> {});
#include "LayoutSettings.inc"
#undef FAMILY_SETTING
        // A text that names no behaviour fails the read; a refused or otherwise failing one is dropped.
        const auto behavior = treeValue<rows::AutomaticRotationBehavior>(t);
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
    if (treeValue<rows::ScaleStrategy>(t) != strategy)
        return false;
    if (strategy != E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM)
        return true;
    const float x = getScaleX()->getComputedValue();
    const float y = getScaleY()->getComputedValue();
    const float treeX = treeValue<rows::ScaleX>(t);
    const float treeY = treeValue<rows::ScaleY>(t);
    return std::trunc(x) == std::trunc(treeX) && std::trunc(y) == std::trunc(treeY);
}

bool LayoutSettings::cutMatchesCurrentValues(const Tree& t) const
{
    const auto method = getCut()->getComputedValue();
    if (treeValue<rows::Cut>(t) != method)
        return false;
    if (method != E::CUT_METHOD_ENUM_CUSTOM)
        return true;
    const int length = const_cast<LayoutSettings*>(this)->getCut()->getCutLength()->getComputedValue();
    return static_cast<float>(length) == static_cast<float>(tv::readValue(t, kCutLengthPath, length));
}

bool LayoutSettings::matchesCurrentValues(const Tree& t) const
{
    const bool scaling = scalingMatchesCurrentValues(t);
    const bool cut = cutMatchesCurrentValues(t);
    if (!scaling || !cut)
        return false;
    try {
        // Every value is read before any is compared: a text that names no value fails the whole
        // comparison (logged).
        const bool same[] = { sameInTree<rows::Rotation>(t), sameInTree<rows::ExplicitAlignment>(t),
            sameInTree<rows::AlignmentEnabled>(t), sameInTree<rows::LeadingEdge>(t),
            sameInTree<rows::LeadingEdgeEnabled>(t), sameInTree<rows::TrailingEdge>(t),
            sameInTree<rows::TrailingEdgeEnabled>(t), sameInTree<rows::HorizontalShift>(t),
            sameInTree<rows::VerticalShift>(t), sameInTree<rows::ShiftEnabled>(t),
            sameInTree<rows::Extra180rotation>(t) };
        bool sameBehavior = true;
        try {
            sameBehavior = sameInTree<rows::AutomaticRotationBehavior>(t);
        } catch (const LtXmlLib20::CLtInvalidValueException&) {
            throw;
        } catch (const std::exception&) {
            sameBehavior = true;
        }
        return sameBehavior && std::all_of(std::begin(same), std::end(same), [](bool b) { return b; });
    } catch (...) {
        logTreeFailure(kFamily);
        return false;
    }
}

// Getters. The const overloads look up the same settings.
#define FAMILY_SETTING(...) QEL_FAMILY_ROW_GETTERS(LayoutSettings, __VA_ARGS__)
#include "LayoutSettings.inc"
#undef FAMILY_SETTING

void writeLayoutFields(const ILayoutSettings& layout, PlotDevMode& dm)
{
    dm.rotation = rotationToDevMode(layout.getRotation()->getComputedValue());
    dm.xScalePercentage = layout.getScaleX()->getComputedValue();
    dm.yScalePercentage = layout.getScaleY()->getComputedValue();
    dm.cutMethod = static_cast<plat::DWORD>(layout.getCut()->getComputedValue());
    dm.cutLength = static_cast<plat::DWORD>(const_cast<ICut*>(layout.getCut())->getCutLength()->getComputedValue());
#define FAMILY_SETTING(Row, Getter, ...) WriteDevModeRow<rows::Row>(dm, [&] { return layout.Getter(); });
#include "LayoutSettings.inc"
#undef FAMILY_SETTING
    dm.layoutPresetId = static_cast<plat::DWORD>(layout.getLayoutPreset()->getComputedValue());
}

} // namespace vexa
