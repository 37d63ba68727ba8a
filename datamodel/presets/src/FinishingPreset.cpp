#include "presets/FinishingPreset.h"

#include <map>

#include "device/DeviceExceptions.h"
#include "PresetSupport.h"
#include "dmtables/StoredValueMaps.h"
#include "settings/DependencyHandler.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;
using namespace preset_support;

// The older numbering of the media deposit in stored records; a number without a row is "TDT".
E::MEDIA_DEPOSIT_ENUM OlderDeposit(std::int32_t number)
{
    return static_cast<E::MEDIA_DEPOSIT_ENUM>(StoredDepositMap.ValueOr(number, E::MEDIA_DEPOSIT_ENUM_TDT));
}

bool FoldTest(const FoldDetailsValues& v, IFoldDetails& group)
{
    try {
        if (group.getFoldOption().getValue() != v.foldOption)
            return false;
        if (v.foldOption == E::FOLD_DIRECTION_ENUM_FAN_FOLD) {
            if (group.getFoldMethod().getValue() != v.foldMethod || group.getFoldPacketWidth().getValue() != v.foldPacketWidth
                || group.getBinding().getValue() != v.binding)
                return false;
            if (v.binding == E::BINDING_ENUM_BINDING_STRIP)
                return group.getBindingEdge().getValue() == v.bindingEdgeSize;
            return v.binding == E::BINDING_ENUM_NONE;
        }
        if (v.foldOption == E::FOLD_DIRECTION_ENUM_CROSS_FOLD) {
            if (group.getFoldMethod().getValue() != v.foldMethod || group.getFoldDeposit().getValue() != v.foldDeposit
                || group.getBinding().getValue() != v.binding || group.getFoldPacketWidth().getValue() != v.foldPacketWidth
                || group.getFoldPacketLength().getValue() != v.foldPacketLength)
                return false;
            switch (v.binding) {
            case E::BINDING_ENUM_BINDING_STRIP:
                return group.getBindingEdge().getValue() == v.bindingEdgeSize;
            case E::BINDING_ENUM_REINFORCE_STRIP:
            case E::BINDING_ENUM_NONE:
                return true;
            case E::BINDING_ENUM_PUNCHING:
                return group.getBindingEdgeForPunch().getValue() == v.bindingEdgeForPunchSize;
            default:
                return false;
            }
        }
        return false;
    } catch (const ObjectNotFoundInCollection&) {
        return false;
    }
}

// Writes the value when it differs, marking the setting's name in the handler first.
template <class T>
void SetIfDifferent(ISetting<T>& setting, T value, IDependencyHandler* handler, const wchar_t* name)
{
    if (setting.getValue() == value)
        return;
    if (handler)
        handler->Mark(name, 1);
    setting.setValue(value);
}

void ConvertFinishing(RegistryCustomPresetsService& store)
{
    FinishingPresetFormatConverter converter;
    converter.convert(store);
}

} // namespace

std::shared_ptr<FoldDetailsValues> FoldDetailsValues::from(IFoldDetails& group)
{
    auto values = std::make_shared<FoldDetailsValues>();
    values->foldMethod = group.getFoldMethod().getValue();
    values->foldOption = group.getFoldOption().getValue();
    values->foldDeposit = group.getFoldDeposit().getValue();
    values->binding = group.getBinding().getValue();
    values->bindingEdgeSize = group.getBindingEdge().getValue();
    values->bindingEdgeForPunchSize = group.getBindingEdgeForPunch().getValue();
    values->foldPacketWidth = group.getFoldPacketWidth().getValue();
    values->foldPacketLength = group.getFoldPacketLength().getValue();
    values->useDefaultPackageSize = group.getUseDefaultPackageSize().getValue();
    return values;
}

FinishingPreset::FinishingPresetPool::FinishingPresetPool()
{
    const struct {
        Id id;
        const wchar_t* name;
        Deposit deposit;
    } rows[] = {
        { E::FINISHING_PRESET_ENUM_AUTO, L"Auto", E::MEDIA_DEPOSIT_ENUM_AUTO },
        { E::FINISHING_PRESET_ENUM_TOP_DELIVERED, L"Top delivered", E::MEDIA_DEPOSIT_ENUM_TDT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED, L"Flat delivered", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_LRT, L"Flat delivered LRT", E::MEDIA_DEPOSIT_ENUM_LOWER_RECEIVING_TRAY },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_EXT, L"Flat delivered EXT", E::MEDIA_DEPOSIT_ENUM_EXTERNAL_OUTPUT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_IRT, L"Flat delivered IRT", E::MEDIA_DEPOSIT_ENUM_IRT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_CDT, L"Flat delivered CDT", E::MEDIA_DEPOSIT_ENUM_CDT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_DOUBLE_DECKER, L"Flat delivered DOUBLE DECKER",
            E::MEDIA_DEPOSIT_ENUM_DOUBLE_DECKER },
        { E::FINISHING_PRESET_ENUM_FOLD_DELIVERED, L"Folder", E::MEDIA_DEPOSIT_ENUM_FOLDER },
        { E::FINISHING_PRESET_ENUM_PRINTER_DEFAULT, L"Printer default", E::MEDIA_DEPOSIT_ENUM_PRINTER_DEFAULT },
        { E::FINISHING_PRESET_ENUM_FRONT_DELIVERED, L"FinishingPreset: Front delivered", E::MEDIA_DEPOSIT_ENUM_FDT },
    };
    for (const auto& row : rows)
        add(std::make_unique<FinishingPreset>(row.name, row.id, row.deposit, nullptr));
}

const FinishingPreset::FinishingPresetPool& FinishingPreset::pool()
{
    static const FinishingPresetPool instance;
    return instance;
}

FinishingPreset::FinishingPreset(
    std::wstring name, Id id, Deposit mediaDeposit, std::shared_ptr<FoldDetailsValues> foldValues)
    : Preset<Id>(std::move(name), id), m_mediaDeposit(mediaDeposit), m_foldValues(std::move(foldValues))
{
}

void FinishingPreset::setValues(Deposit mediaDeposit, std::shared_ptr<FoldDetailsValues> foldValues)
{
    m_mediaDeposit = mediaDeposit;
    m_foldValues = std::move(foldValues);
}

bool FinishingPreset::matches(FinishingPresetMembers& family) const
{
    if (family.getMediaDeposit()->getValue() != m_mediaDeposit)
        return false;
    IFoldDetails* group = family.getFoldDetails();
    if (m_foldValues && group)
        return FoldTest(*m_foldValues, *group);
    return true;
}

void FinishingPreset::save(RegistryCustomPresetsService& store)
{
    try {
        TaggedRegistryValue record(getName());
        record.SetString(L"id", E::FINISHING_PRESET_ENUMToString(getId()));
        record.SetString(L"mediaDeposit", E::MEDIA_DEPOSIT_ENUMToString(m_mediaDeposit));
        if (const FoldDetailsValues* v = m_foldValues.get()) {
            record.SetString(L"foldMethod", E::DRAWING_METHOD_ENUMToString(v->foldMethod));
            record.SetString(L"foldOption", E::FOLD_DIRECTION_ENUMToString(v->foldOption));
            record.SetString(L"foldDeposit", E::FOLD_DEPOSIT_ENUMToString(v->foldDeposit));
            record.SetString(L"binding", E::BINDING_ENUMToString(v->binding));
            record.SetInt(L"bindingEdgeSize", v->bindingEdgeSize);
            record.SetInt(L"foldPacketWidth", v->foldPacketWidth);
            record.SetInt(L"foldPacketLength", v->foldPacketLength);
            record.SetBool(L"useDefaultPackageSize", v->useDefaultPackageSize ? 1 : 0);
            record.SetInt(L"bindingEdgeForPunchSize", v->bindingEdgeForPunchSize);
        }
        store.SavePreset(Family, record);
    } catch (const RegistryOperationFailure&) {
    }
}

void FinishingPreset::remove(RegistryCustomPresetsService& store)
{
    try {
        store.DeletePreset(Family, TaggedRegistryValue(getName()));
    } catch (const RegistryOperationFailure&) {
    }
}

std::unique_ptr<Preset<FinishingPreset::Id>> FinishingPreset::read(const TaggedRegistryValue& record)
{
    return ReadRecord(record, L"finishing", L"Finishing", [&]() -> std::unique_ptr<Preset<Id>> {
        const Id id = EnumField(record, L"id", &E::FINISHING_PRESET_ENUMFromString);
        const Deposit deposit = EnumField(record, L"mediaDeposit", &E::MEDIA_DEPOSIT_ENUMFromString);
        std::shared_ptr<FoldDetailsValues> fold;
        try {
            auto v = std::make_shared<FoldDetailsValues>();
            v->foldMethod = EnumField(record, L"foldMethod", &E::DRAWING_METHOD_ENUMFromString);
            v->foldOption = EnumField(record, L"foldOption", &E::FOLD_DIRECTION_ENUMFromString);
            v->foldDeposit = EnumField(record, L"foldDeposit", &E::FOLD_DEPOSIT_ENUMFromString);
            v->binding = EnumField(record, L"binding", &E::BINDING_ENUMFromString);
            v->bindingEdgeSize = Int(record, L"bindingEdgeSize");
            v->foldPacketWidth = Int(record, L"foldPacketWidth");
            v->foldPacketLength = Int(record, L"foldPacketLength");
            v->useDefaultPackageSize = Bool(record, L"useDefaultPackageSize");
            try {
                v->bindingEdgeForPunchSize = Int(record, L"bindingEdgeForPunchSize");
            } catch (const RegistryOperationFailure&) {
                v->bindingEdgeForPunchSize = 0;
            }
            fold = v;
        } catch (const RegistryOperationFailure&) {
            fold.reset(); // a preset without fold values
        }
        return std::make_unique<FinishingPreset>(record.GetName(), id, deposit, fold);
    });
}

FinishingPresetSetting::FinishingPresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed,
    FinishingPresetMembers* finishingSettings, PresetConfig<Id>* config)
    : FamilyPresetSetting<Id>(L"Finishing", initial, defaultValue, allowed, config), m_family(finishingSettings)
{
    installPresetFamilies();
    synchronize(E::FINISHING_PRESET_ENUM_CUSTOM);
}

bool FinishingPresetSetting::isDynamicPresetMatching()
{
    return m_family->getMediaDeposit()->getValue() == E::MEDIA_DEPOSIT_ENUM_FOLDER
        && m_family->getFoldProgramSetting()->getValue() != nullptr && m_family->getFoldDetails() == nullptr;
}

IPreset<FinishingPresetSetting::Id>* FinishingPresetSetting::matchPoolPreset(Id id)
{
    return matchingPoolPreset<FinishingPreset>(FinishingPreset::pool(), id, E::FINISHING_PRESET_ENUM_CUSTOM,
        [this](const FinishingPreset& preset) { return preset.matches(*m_family); });
}

IPreset<FinishingPresetSetting::Id>* FinishingPresetSetting::matchCustomPreset(const std::wstring& name)
{
    return matchingCustomPreset<FinishingPreset>(
        name, [this](const FinishingPreset& preset) { return preset.matches(*m_family); });
}

std::unique_ptr<Preset<FinishingPresetSetting::Id>> FinishingPresetSetting::createPreset(const std::wstring& name)
{
    IFoldDetails* group = m_family->getFoldDetails();
    return std::make_unique<FinishingPreset>(name, E::FINISHING_PRESET_ENUM_CUSTOM,
        m_family->getMediaDeposit()->getValue(), group ? FoldDetailsValues::from(*group) : nullptr);
}

void FinishingPresetSetting::updatePreset(Preset<Id>& preset)
{
    if (auto* finishing = dynamic_cast<FinishingPreset*>(&preset)) {
        IFoldDetails* group = m_family->getFoldDetails();
        finishing->setValues(
            m_family->getMediaDeposit()->getValue(), group ? FoldDetailsValues::from(*group) : nullptr);
    }
}

void FinishingPresetSetting::apply(IDependencyHandler* handler)
{
    const Id value = getComputedValue();
    if (value == E::FINISHING_PRESET_ENUM_DYNAMIC)
        return;
    try {
        const FinishingPreset* preset = nullptr;
        if (value == E::FINISHING_PRESET_ENUM_CUSTOM)
            preset = dynamic_cast<const FinishingPreset*>(getConfig()->find(getPresetName()));
        else
            preset = dynamic_cast<const FinishingPreset*>(FinishingPreset::pool().find(value));
        if (!preset)
            return;
        // The preset may be replaced while observers run: keep its values.
        const FinishingPreset::Deposit deposit = preset->getMediaDeposit();
        const std::shared_ptr<FoldDetailsValues> fold = preset->getFoldValues();
        IFoldDetails* group = m_family->getFoldDetails();
        if (group && fold) {
            SetIfDifferent(group->getFoldDeposit(), fold->foldDeposit, handler, L"foldDeposit");
            SetIfDifferent(group->getFoldMethod(), fold->foldMethod, handler, L"foldMethod");
            SetIfDifferent(group->getFoldOption(), fold->foldOption, handler, L"foldOption");
            SetIfDifferent(group->getBinding(), fold->binding, handler, L"binding");
            SetIfDifferent<int>(group->getBindingEdge(), fold->bindingEdgeSize, handler, L"bindingEdgeSize");
            SetIfDifferent<int>(
                group->getBindingEdgeForPunch(), fold->bindingEdgeForPunchSize, handler, L"bindingEdgeForPunchSize");
            SetIfDifferent<int>(group->getFoldPacketWidth(), fold->foldPacketWidth, handler, L"foldPacketWidth");
            SetIfDifferent<int>(group->getFoldPacketLength(), fold->foldPacketLength, handler, L"foldPacketLength");
        }
        SetIfDifferent(*m_family->getMediaDeposit(), deposit, handler, L"mediaDeposit");
        if (value != E::FINISHING_PRESET_ENUM_FOLD_DELIVERED)
            m_family->getFoldProgramSetting()->setValue(nullptr);
    } catch (const PresetConfig<Id>::PresetNotFound&) {
    }
}

bool FinishingPresetSetting::isAvailable(const FinishingPreset& preset, bool printerDefaultsAllowed) const
{
    if (printerDefaultsAllowed)
        return !(preset.getId() == E::FINISHING_PRESET_ENUM_FOLD_DELIVERED && m_family->getFoldProgramsSupport());
    if (preset.getMediaDeposit() == E::MEDIA_DEPOSIT_ENUM_PRINTER_DEFAULT)
        return false;
    if (const FoldDetailsValues* v = preset.getFoldValues().get())
        return v->foldMethod != E::DRAWING_METHOD_ENUM_PRINTER_DEFAULT && v->binding != E::BINDING_ENUM_PRINTER_DEFAULT
            && !v->useDefaultPackageSize;
    return true;
}

bool FinishingPresetSetting::isPresetAvailable(Id id, bool printerDefaultsAllowed)
{
    return isAvailable(dynamic_cast<const FinishingPreset&>(*FinishingPreset::pool().find(id)), printerDefaultsAllowed);
}

bool FinishingPresetSetting::isCustomPresetAvailable(const std::wstring& name, bool printerDefaultsAllowed)
{
    return isAvailable(dynamic_cast<const FinishingPreset&>(*getConfig()->find(name)), printerDefaultsAllowed);
}

void FinishingPresetFormatConverter::convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord)
{
    newRecord.SetString(L"id", E::FINISHING_PRESET_ENUMToString(static_cast<FinishingPreset::Id>(Int(oldRecord, L"id"))));
    newRecord.SetString(L"mediaDeposit", E::MEDIA_DEPOSIT_ENUMToString(OlderDeposit(Int(oldRecord, L"mediaDeposit"))));
}

namespace preset_support {
void InstallFinishing()
{
    PresetConfig<E::FINISHING_PRESET_ENUM>::recordReader = &FinishingPreset::read;
    registerPresetFamilyConversion(FinishingPreset::Family, &ConvertFinishing);
}
} // namespace preset_support

} // namespace vexa
