#include "presets/LayoutPreset.h"

#include "PresetSupport.h"
#include "settings/ModelGroups.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;
using namespace preset_support;

template <class T>
void Set(ISetting<T>* setting, T value)
{
    setting->setValue(value);
}

} // namespace

bool isIkvModel(int printerModel)
{
    return vexa::IsCommandProtocolModel(printerModel);
}

LayoutValues LayoutValues::from(LayoutPresetMembers& family)
{
    LayoutValues v;
    ICut* cut = family.getCut();
    v.cutMethod = cut->getValue();
    v.cutLengthInMicrons = cut->getCutLength()->getValue();
    v.leadingEdgeInMicrons = family.getLeadingEdge()->getValue();
    v.leadingEdgeEnabled = family.getLeadingEdgeEnabled()->getValue();
    v.trailingEdgeInMicrons = family.getTrailingEdge()->getValue();
    v.trailingEdgeEnabled = family.getTrailingEdgeEnabled()->getValue();
    v.rotation = family.getRotation()->getValue();
    v.alignment = family.getExplicitAlignment()->getValue();
    v.alignmentEnabled = family.getAlignmentEnabled()->getValue();
    v.HShift = family.getHorizontalShift()->getValue();
    v.VShift = family.getVerticalShift()->getValue();
    v.shiftEnabled = family.getShiftEnabled()->getValue();
    v.scaleStrategy = family.getScaleStrategy()->getValue();
    v.scaleX = family.getScaleX()->getValue();
    v.scaleY = family.getScaleY()->getValue();
    return v;
}

bool LayoutValues::matches(const LayoutValues& c) const
{
    if (cutMethod != c.cutMethod)
        return false;
    if ((c.leadingEdgeEnabled && leadingEdgeInMicrons != c.leadingEdgeInMicrons) || leadingEdgeEnabled != c.leadingEdgeEnabled)
        return false;
    if ((c.trailingEdgeEnabled && trailingEdgeInMicrons != c.trailingEdgeInMicrons)
        || trailingEdgeEnabled != c.trailingEdgeEnabled)
        return false;
    if (rotation != c.rotation)
        return false;
    if ((c.alignmentEnabled && alignment != c.alignment) || alignmentEnabled != c.alignmentEnabled)
        return false;
    if ((c.shiftEnabled && (HShift != c.HShift || VShift != c.VShift)) || shiftEnabled != c.shiftEnabled)
        return false;
    if (scaleStrategy != c.scaleStrategy)
        return false;
    if (scaleStrategy == E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM && !(scaleX == c.scaleX && scaleY == c.scaleY))
        return false;
    if (cutMethod == E::CUT_METHOD_ENUM_CUSTOM && cutLengthInMicrons != c.cutLengthInMicrons)
        return false;
    return true;
}

LayoutPreset::LayoutPresetPool::LayoutPresetPool()
{
    const struct {
        Id id;
        const wchar_t* name;
        E::CUT_METHOD_ENUM cut;
        std::int32_t cutLength;
        E::ROTATION_ENUM rotation;
        E::ALIGNMENT_ENUM alignment;
        E::SCALE_STRATEGY_ENUM strategy;
        float scale;
        bool edges;
        bool alignmentEnabled;
        bool shift;
    } rows[] = {
        { E::LAYOUT_PRESET_ENUM_ONE_TO_ONE, L"1:1", E::CUT_METHOD_ENUM_SYNCHRO, 420000, E::ROTATION_ENUM_RO_AUTO,
            E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, 100.0f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_STANDARD_HALF_SIZE, L"", E::CUT_METHOD_ENUM_STANDARD, 420000, E::ROTATION_ENUM_RO_AUTO,
            E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, 70.71f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH, L"", E::CUT_METHOD_ENUM_SYNCHRO, 420000, E::ROTATION_ENUM_RO_0,
            E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH, 100.0f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA, L"", E::CUT_METHOD_ENUM_SYNCHRO, 420000,
            E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST, E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH,
            100.0f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_OPTIMIZED_FOR_FOLDING, L"", E::CUT_METHOD_ENUM_STANDARD, 420000, E::ROTATION_ENUM_RO_AUTO,
            E::ALIGNMENT_ENUM_TOP_RIGHT, E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, 100.0f, true, true, true },
        { E::LAYOUT_PRESET_ENUM_PRINTER_DEFAULT, L"", E::CUT_METHOD_ENUM_CUT_METHOD_PRINTER_DEFAULT, 420000,
            E::ROTATION_ENUM_RO_PRINTER_DEFAULT, E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_PRINTER_DEFAULT,
            100.0f, false, false, false },
        { E::LAYOUT_PRESET_ENUM_ONE_TO_ONE_SEF, L"LayoutPreset: 1:1 SEF", E::CUT_METHOD_ENUM_SYNCHRO, 0,
            E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST, E::ALIGNMENT_ENUM_CENTER, E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, 100.0f,
            false, true, false },
        { E::LAYOUT_PRESET_ENUM_FIT_TO_MEDIA_WIDTH_IKV, L"LayoutPreset: Fit to media width iKV",
            E::CUT_METHOD_ENUM_SYNCHRO, 0, E::ROTATION_ENUM_RO_0, E::ALIGNMENT_ENUM_CENTER,
            E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH, 100.0f, false, true, false },
        { E::LAYOUT_PRESET_ENUM_MAX_SCALE_TO_MEDIA_IKV, L"LayoutPreset: Max scale to media iKV",
            E::CUT_METHOD_ENUM_SYNCHRO, 0, E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST, E::ALIGNMENT_ENUM_CENTER,
            E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH, 100.0f, false, true, false },
    };
    for (const auto& row : rows) {
        LayoutValues v;
        v.cutMethod = row.cut;
        v.cutLengthInMicrons = row.cutLength;
        v.rotation = row.rotation;
        v.alignment = row.alignment;
        v.scaleStrategy = row.strategy;
        v.scaleX = v.scaleY = row.scale;
        v.leadingEdgeEnabled = v.trailingEdgeEnabled = row.edges;
        v.alignmentEnabled = row.alignmentEnabled;
        v.shiftEnabled = row.shift;
        add(std::make_unique<LayoutPreset>(row.name, row.id, v));
    }
}

const LayoutPreset::LayoutPresetPool& LayoutPreset::pool()
{
    static const LayoutPresetPool instance;
    return instance;
}

LayoutPreset::LayoutPreset(std::wstring name, Id id, const LayoutValues& values)
    : Preset<Id>(std::move(name), id), m_values(values)
{
}

LayoutPreset::LayoutPreset(std::wstring name, Id id, E::CUT_METHOD_ENUM cutMethod, std::int32_t cutLengthInMicrons,
    std::int32_t leadingEdgeInMicrons, bool leadingEdgeEnabled, std::int32_t trailingEdgeInMicrons,
    bool trailingEdgeEnabled, E::ROTATION_ENUM rotation, E::ALIGNMENT_ENUM alignment, bool alignmentEnabled,
    std::int32_t HShift, std::int32_t VShift, bool shiftEnabled, E::SCALE_STRATEGY_ENUM scaleStrategy, float scaleX,
    float scaleY)
    : Preset<Id>(std::move(name), id)
{
    m_values.cutMethod = cutMethod;
    m_values.cutLengthInMicrons = cutLengthInMicrons;
    m_values.leadingEdgeInMicrons = leadingEdgeInMicrons;
    m_values.leadingEdgeEnabled = leadingEdgeEnabled;
    m_values.trailingEdgeInMicrons = trailingEdgeInMicrons;
    m_values.trailingEdgeEnabled = trailingEdgeEnabled;
    m_values.rotation = rotation;
    m_values.alignment = alignment;
    m_values.alignmentEnabled = alignmentEnabled;
    m_values.HShift = HShift;
    m_values.VShift = VShift;
    m_values.shiftEnabled = shiftEnabled;
    m_values.scaleStrategy = scaleStrategy;
    m_values.scaleX = scaleX;
    m_values.scaleY = scaleY;
}

void LayoutPreset::save(RegistryCustomPresetsService& store)
{
    try {
        const LayoutValues& v = m_values;
        TaggedRegistryValue record(getName());
        record.SetString(L"id", E::LAYOUT_PRESET_ENUMToString(getId()));
        record.SetString(L"cutMethod", E::CUT_METHOD_ENUMToString(v.cutMethod));
        record.SetInt(L"cutLengthInMicrons", v.cutLengthInMicrons);
        record.SetInt(L"leadingEdgeInMicrons", v.leadingEdgeInMicrons);
        record.SetInt(L"trailingEdgeInMicrons", v.trailingEdgeInMicrons);
        record.SetString(L"rotation", E::ROTATION_ENUMToString(v.rotation));
        record.SetString(L"alignment", E::ALIGNMENT_ENUMToString(v.alignment));
        record.SetInt(L"HShift", v.HShift);
        record.SetInt(L"VShift", v.VShift);
        record.SetString(L"scaleStrategy", E::SCALE_STRATEGY_ENUMToString(v.scaleStrategy));
        record.SetFloat(L"scaleX", v.scaleX);
        record.SetFloat(L"scaleY", v.scaleY);
        record.SetBool(L"alignmentEnabled", v.alignmentEnabled ? 1 : 0);
        record.SetBool(L"shiftEnabled", v.shiftEnabled ? 1 : 0);
        record.SetBool(L"leadingEdgeEnabled", v.leadingEdgeEnabled ? 1 : 0);
        record.SetBool(L"trailingEdgeEnabled", v.trailingEdgeEnabled ? 1 : 0);
        store.SavePreset(Family, record);
    } catch (const RegistryOperationFailure&) {
    }
}

void LayoutPreset::remove(RegistryCustomPresetsService& store)
{
    try {
        store.DeletePreset(Family, TaggedRegistryValue(getName()));
    } catch (const RegistryOperationFailure&) {
    }
}

std::unique_ptr<Preset<LayoutPreset::Id>> LayoutPreset::read(const TaggedRegistryValue& record)
{
    return ReadRecord(record, L"layout", L"Layout", [&]() -> std::unique_ptr<Preset<Id>> {
        // In the record's order; the constructor takes each flag beside its value.
        const Id id = EnumField(record, L"id", &E::LAYOUT_PRESET_ENUMFromString);
        const auto cutMethod = EnumField(record, L"cutMethod", &E::CUT_METHOD_ENUMFromString);
        const std::int32_t cutLength = Int(record, L"cutLengthInMicrons");
        const std::int32_t leadingEdge = Int(record, L"leadingEdgeInMicrons");
        const std::int32_t trailingEdge = Int(record, L"trailingEdgeInMicrons");
        const auto rotation = EnumField(record, L"rotation", &E::ROTATION_ENUMFromString);
        const auto alignment = EnumField(record, L"alignment", &E::ALIGNMENT_ENUMFromString);
        const std::int32_t hShift = Int(record, L"HShift");
        const std::int32_t vShift = Int(record, L"VShift");
        const auto scaleStrategy = EnumField(record, L"scaleStrategy", &E::SCALE_STRATEGY_ENUMFromString);
        const float scaleX = Float(record, L"scaleX");
        const float scaleY = Float(record, L"scaleY");
        const bool alignmentEnabled = Bool(record, L"alignmentEnabled");
        const bool shiftEnabled = Bool(record, L"shiftEnabled");
        const bool leadingEdgeEnabled = Bool(record, L"leadingEdgeEnabled");
        const bool trailingEdgeEnabled = Bool(record, L"trailingEdgeEnabled");
        return std::make_unique<LayoutPreset>(record.GetName(), id, cutMethod, cutLength, leadingEdge,
            leadingEdgeEnabled, trailingEdge, trailingEdgeEnabled, rotation, alignment, alignmentEnabled, hShift,
            vShift, shiftEnabled, scaleStrategy, scaleX, scaleY);
    });
}

LayoutPresetSetting::LayoutPresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed,
    LayoutPresetMembers* layoutSettings, PresetConfig<Id>* config)
    : FamilyPresetSetting<Id>(L"Layout", initial, defaultValue, allowed, config), m_family(layoutSettings)
{
    installPresetFamilies();
    synchronize(E::LAYOUT_PRESET_ENUM_CUSTOM);
}

IPreset<LayoutPresetSetting::Id>* LayoutPresetSetting::matchPoolPreset(Id id)
{
    return matchingPoolPreset<LayoutPreset>(LayoutPreset::pool(), id, E::LAYOUT_PRESET_ENUM_CUSTOM,
        [this](const LayoutPreset& preset) { return preset.values().matches(LayoutValues::from(*m_family)); });
}

IPreset<LayoutPresetSetting::Id>* LayoutPresetSetting::matchCustomPreset(const std::wstring& name)
{
    return matchingCustomPreset<LayoutPreset>(
        name, [this](const LayoutPreset& preset) { return preset.values().matches(LayoutValues::from(*m_family)); });
}

std::unique_ptr<Preset<LayoutPresetSetting::Id>> LayoutPresetSetting::createPreset(const std::wstring& name)
{
    return std::make_unique<LayoutPreset>(name, getComputedValue(), LayoutValues::from(*m_family));
}

void LayoutPresetSetting::updatePreset(Preset<Id>& preset)
{
    if (auto* layout = dynamic_cast<LayoutPreset*>(&preset))
        layout->setValues(LayoutValues::from(*m_family));
}

void LayoutPresetSetting::apply(IDependencyHandler*)
{
    const Id value = getComputedValue();
    const LayoutPreset* preset = nullptr;
    if (value != E::LAYOUT_PRESET_ENUM_CUSTOM) {
        preset = dynamic_cast<const LayoutPreset*>(LayoutPreset::pool().find(value));
    } else {
        try {
            preset = dynamic_cast<const LayoutPreset*>(getConfig()->find(getPresetName()));
        } catch (const PresetConfig<Id>::PresetNotFound&) {
            return;
        }
    }
    if (!preset)
        return;
    const LayoutValues v = preset->values(); // observers may replace the preset meanwhile
    LayoutPresetMembers& f = *m_family;
    Set(static_cast<ISetting<E::CUT_METHOD_ENUM>*>(f.getCut()), v.cutMethod);
    if (v.cutMethod == E::CUT_METHOD_ENUM_CUSTOM)
        Set<int>(f.getCut()->getCutLength(), v.cutLengthInMicrons);
    Set(f.getLeadingEdge(), v.leadingEdgeInMicrons);
    Set(f.getLeadingEdgeEnabled(), v.leadingEdgeEnabled);
    Set(f.getTrailingEdge(), v.trailingEdgeInMicrons);
    Set(f.getTrailingEdgeEnabled(), v.trailingEdgeEnabled);
    Set(f.getRotation(), v.rotation);
    Set(f.getExplicitAlignment(), v.alignment);
    Set(f.getAlignmentEnabled(), v.alignmentEnabled);
    Set(f.getVerticalShift(), v.VShift);
    Set(f.getHorizontalShift(), v.HShift);
    Set(f.getShiftEnabled(), v.shiftEnabled);
    Set(f.getScaleStrategy(), v.scaleStrategy);
    if (v.scaleStrategy == E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM) {
        Set(f.getScaleX(), v.scaleX);
        Set(f.getScaleY(), v.scaleY);
    }
}

bool LayoutPresetSetting::isAvailable(const LayoutValues& v, bool printerDefaultsAllowed) const
{
    if (printerDefaultsAllowed)
        return v.rotation != E::ROTATION_ENUM_RO_AUTO;
    if (v.rotation == E::ROTATION_ENUM_RO_MEDIA_SAVING || v.rotation == E::ROTATION_ENUM_RO_PRODUCTIVE
        || v.rotation == E::ROTATION_ENUM_RO_PRINTER_DEFAULT || v.cutMethod == E::CUT_METHOD_ENUM_CUT_METHOD_PRINTER_DEFAULT
        || v.scaleStrategy == E::SCALE_STRATEGY_ENUM_SCALE_PRINTER_DEFAULT || !v.alignmentEnabled)
        return false;
    if (isIkvModel(m_family->getPrinterModel()))
        return true;
    return v.leadingEdgeEnabled && v.trailingEdgeEnabled && v.shiftEnabled;
}

bool LayoutPresetSetting::isPresetAvailable(Id id, bool printerDefaultsAllowed)
{
    return isAvailable(dynamic_cast<const LayoutPreset&>(*LayoutPreset::pool().find(id)).values(), printerDefaultsAllowed);
}

bool LayoutPresetSetting::isCustomPresetAvailable(const std::wstring& name, bool printerDefaultsAllowed)
{
    return isAvailable(dynamic_cast<const LayoutPreset&>(*getConfig()->find(name)).values(), printerDefaultsAllowed);
}

namespace preset_support {
void InstallLayout()
{
    PresetConfig<E::LAYOUT_PRESET_ENUM>::recordReader = &LayoutPreset::read;
}
} // namespace preset_support

} // namespace vexa
