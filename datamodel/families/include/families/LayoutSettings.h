#pragma once
// The layout family: rotation, scales, alignment, cut, edges, shifts, the extra half turn, the
// automatic rotation behaviour and the layout preset.
#include <algorithm>
#include <span>

#include "devmode/DevMode.h"
#include "families/ILayoutSettings.h"
#include "families/SettingsFamily.h"
#include "presets/LayoutPreset.h"

namespace vexa {

class PrinterConfig;

class LayoutSettings : public SettingsFamily, public ILayoutSettings {
public:
    // Throws LayoutSettingsConstructionFailure, also for a DEVMODE the families may not read.
    LayoutSettings(PrinterConfig& config, std::span<const std::byte> devmode);
    LayoutSettings(PrinterConfig& config, const PlotDevMode& devmode);
    ~LayoutSettings() override;

    void resetToDefaults() override;
    Tree toTree() const override;
    Tree defaultsToTree() const override;
    void fromTree(const Tree& familyTree) override;
    int getPrinterModel() const override;

    // Equal trees, or a second tree that matches the current settings.
    bool isEquivalent(const Tree& first, const Tree& second) const;
    bool matchesCurrentValues(const Tree& familyTree) const;
    bool scalingMatchesCurrentValues(const Tree& familyTree) const;
    bool cutMatchesCurrentValues(const Tree& familyTree) const;

    const IRotation* getRotation() const override;
    IRotation* getRotation() override;
    const INumericSetting<float>* getScaleX() const override;
    INumericSetting<float>* getScaleX() override;
    const IEnhancedNumericSetting<float>* getScaleY() const override;
    IEnhancedNumericSetting<float>* getScaleY() override;
    const IDiscreteSetting<E::ALIGNMENT_ENUM>* getExplicitAlignment() const override;
    IDiscreteSetting<E::ALIGNMENT_ENUM>* getExplicitAlignment() override;
    const IDiscreteSetting<bool>* getAlignmentEnabled() const override;
    IDiscreteSetting<bool>* getAlignmentEnabled() override;
    const ICut* getCut() const override;
    ICut* getCut() override;
    const IEnhancedNumericSetting<int>* getLeadingEdge() const override;
    IEnhancedNumericSetting<int>* getLeadingEdge() override;
    IDiscreteSetting<bool>* getLeadingEdgeEnabled() override;
    const IDiscreteSetting<bool>* getLeadingEdgeEnabled() const override;
    const IEnhancedNumericSetting<int>* getTrailingEdge() const override;
    IEnhancedNumericSetting<int>* getTrailingEdge() override;
    const IDiscreteSetting<bool>* getTrailingEdgeEnabled() const override;
    IDiscreteSetting<bool>* getTrailingEdgeEnabled() override;
    const IEnhancedNumericSetting<int>* getHorizontalShift() const override;
    IEnhancedNumericSetting<int>* getHorizontalShift() override;
    const IDiscreteSetting<bool>* getShiftEnabled() const override;
    IDiscreteSetting<bool>* getShiftEnabled() override;
    const IEnhancedNumericSetting<int>* getVerticalShift() const override;
    IEnhancedNumericSetting<int>* getVerticalShift() override;
    const IDiscreteSetting<E::SCALE_STRATEGY_ENUM>* getScaleStrategy() const override;
    IDiscreteSetting<E::SCALE_STRATEGY_ENUM>* getScaleStrategy() override;
    const IPresetSetting<E::LAYOUT_PRESET_ENUM>* getLayoutPreset() const override;
    IPresetSetting<E::LAYOUT_PRESET_ENUM>* getLayoutPreset() override;
    const IDiscreteSetting<bool>* getExtra180rotation() const override;
    IDiscreteSetting<bool>* getExtra180rotation() override;
    const IDiscreteSetting<E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM>* getAutomaticRotationBehavior() const override;
    IDiscreteSetting<E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM>* getAutomaticRotationBehavior() override;

private:
    struct Values;

    void build(const PlotDevMode& devmode);
    Values currentValues(bool defaults) const;
    Tree valuesToTree(bool defaults) const;

    PrinterConfig* m_config { nullptr };
};

} // namespace vexa
