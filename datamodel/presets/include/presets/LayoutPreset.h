#pragma once
// The layout presets: cut, edges, rotation, alignment, shifts and scaling.
#include <memory>
#include <string>
#include <vector>

#include "device/PresetFormatConverter.h"
#include "dm/CEnumerations.h"
#include "presets/FamilyPresetSetting.h"
#include "settings/Cut.h"

namespace vexa {

// The layout family's member settings as its preset setting reaches them; the layout settings
// family implements it (ILayoutSettings' getters override these with their own types).
class LayoutPresetMembers {
public:
    using E = dm::CEnumerations;
    virtual ISetting<E::ROTATION_ENUM>* getRotation() = 0;
    virtual ISetting<float>* getScaleX() = 0;
    virtual ISetting<float>* getScaleY() = 0;
    virtual ISetting<E::ALIGNMENT_ENUM>* getExplicitAlignment() = 0;
    virtual ISetting<bool>* getAlignmentEnabled() = 0;
    virtual ICut* getCut() = 0;
    virtual ISetting<int>* getLeadingEdge() = 0;
    virtual ISetting<bool>* getLeadingEdgeEnabled() = 0;
    virtual ISetting<int>* getTrailingEdge() = 0;
    virtual ISetting<bool>* getTrailingEdgeEnabled() = 0;
    virtual ISetting<int>* getHorizontalShift() = 0;
    virtual ISetting<bool>* getShiftEnabled() = 0;
    virtual ISetting<int>* getVerticalShift() = 0;
    virtual ISetting<E::SCALE_STRATEGY_ENUM>* getScaleStrategy() = 0;
    // PRINTER_MODEL_ENUM code of the printer configuration.
    virtual int getPrinterModel() const = 0;

protected:
    ~LayoutPresetMembers() = default;
};

// The fifteen values of a layout preset.
struct LayoutValues {
    using E = dm::CEnumerations;
    E::CUT_METHOD_ENUM cutMethod { E::CUT_METHOD_ENUM_STANDARD };
    std::int32_t cutLengthInMicrons { 0 };
    std::int32_t leadingEdgeInMicrons { 0 };
    std::int32_t trailingEdgeInMicrons { 0 };
    E::ROTATION_ENUM rotation { E::ROTATION_ENUM_RO_0 };
    E::ALIGNMENT_ENUM alignment { E::ALIGNMENT_ENUM_CENTER };
    std::int32_t HShift { 0 };
    std::int32_t VShift { 0 };
    E::SCALE_STRATEGY_ENUM scaleStrategy { E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM };
    float scaleX { 100.0f };
    float scaleY { 100.0f };
    bool alignmentEnabled { true };
    bool shiftEnabled { true };
    bool leadingEdgeEnabled { true };
    bool trailingEdgeEnabled { true };

    static LayoutValues from(LayoutPresetMembers& family);
    // Whether a preset of these values describes the current values.
    bool matches(const LayoutValues& current) const;
};

// The command-protocol models (their rows: IsCommandProtocolModel).
bool isIkvModel(int printerModel);

class LayoutPreset : public Preset<dm::CEnumerations::LAYOUT_PRESET_ENUM> {
public:
    using E = dm::CEnumerations;
    using Id = E::LAYOUT_PRESET_ENUM;
    static constexpr std::int32_t Family = 1;

    class LayoutPresetPool : public PresetPool<Id> {
    public:
        LayoutPresetPool();
    };
    static const LayoutPresetPool& pool();

    LayoutPreset(std::wstring name, Id id, const LayoutValues& values);
    // The fifteen values in the order of the stored record's readers: each edge with its flag,
    // the alignment with its flag, the shifts with theirs.
    LayoutPreset(std::wstring name, Id id, E::CUT_METHOD_ENUM cutMethod, std::int32_t cutLengthInMicrons,
        std::int32_t leadingEdgeInMicrons, bool leadingEdgeEnabled, std::int32_t trailingEdgeInMicrons,
        bool trailingEdgeEnabled, E::ROTATION_ENUM rotation, E::ALIGNMENT_ENUM alignment, bool alignmentEnabled,
        std::int32_t HShift, std::int32_t VShift, bool shiftEnabled, E::SCALE_STRATEGY_ENUM scaleStrategy, float scaleX,
        float scaleY);

    const LayoutValues& values() const { return m_values; }
    void setValues(const LayoutValues& values) { m_values = values; }

    void save(RegistryCustomPresetsService& store) override;
    void remove(RegistryCustomPresetsService& store) override;

    static std::unique_ptr<Preset<Id>> read(const TaggedRegistryValue& record);

private:
    LayoutValues m_values;
};

class LayoutPresetSetting : public FamilyPresetSetting<dm::CEnumerations::LAYOUT_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::LAYOUT_PRESET_ENUM;

    LayoutPresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed, LayoutPresetMembers* layoutSettings,
        PresetConfig<Id>* config);

    void apply(IDependencyHandler* handler) override;
    bool isPresetAvailable(Id id, bool printerDefaultsAllowed) override;
    bool isCustomPresetAvailable(const std::wstring& name, bool printerDefaultsAllowed) override;

protected:
    IPreset<Id>* matchPoolPreset(Id id) override;
    IPreset<Id>* matchCustomPreset(const std::wstring& name) override;
    std::unique_ptr<Preset<Id>> createPreset(const std::wstring& name) override;
    void updatePreset(Preset<Id>& preset) override;

private:
    bool isAvailable(const LayoutValues& values, bool printerDefaultsAllowed) const;

    LayoutPresetMembers* m_family { nullptr };
};

} // namespace vexa
