#include "presets/JobPreset.h"

#include "PresetSupport.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;
using namespace preset_support;

} // namespace

JobPreset::JobPresetPool::JobPresetPool()
{
    add(std::make_unique<JobPreset>(L"", E::JOB_PRESET_ENUM_SORT_BY_SET, true, E::PAGEORDER_ENUM_FRONT_TO_BACK));
    add(std::make_unique<JobPreset>(L"", E::JOB_PRESET_ENUM_SORT_BY_PAGE, false, E::PAGEORDER_ENUM_FRONT_TO_BACK));
}

const JobPreset::JobPresetPool& JobPreset::pool()
{
    static const JobPresetPool instance;
    return instance;
}

JobPreset::JobPreset(std::wstring name, Id id, bool collate, PageOrder pageOrder)
    : Preset<Id>(std::move(name), id), m_collate(collate), m_pageOrder(pageOrder)
{
}

void JobPreset::setValues(bool collate, PageOrder pageOrder)
{
    m_collate = collate;
    m_pageOrder = pageOrder;
}

void JobPreset::save(RegistryCustomPresetsService& store)
{
    try {
        TaggedRegistryValue record(getName());
        record.SetString(L"id", E::JOB_PRESET_ENUMToString(getId()));
        record.SetBool(L"collate", m_collate ? 1 : 0);
        record.SetString(L"pageOrder", E::PAGEORDER_ENUMToString(m_pageOrder));
        store.SavePreset(Family, record);
    } catch (const RegistryOperationFailure&) {
    }
}

void JobPreset::remove(RegistryCustomPresetsService& store)
{
    try {
        store.DeletePreset(Family, TaggedRegistryValue(getName()));
    } catch (const RegistryOperationFailure&) {
    }
}

std::unique_ptr<Preset<JobPreset::Id>> JobPreset::read(const TaggedRegistryValue& record)
{
    return ReadRecord(record, L"job", L"Job", [&]() -> std::unique_ptr<Preset<Id>> {
        return std::make_unique<JobPreset>(record.GetName(), EnumField(record, L"id", &E::JOB_PRESET_ENUMFromString),
            Bool(record, L"collate"), EnumField(record, L"pageOrder", &E::PAGEORDER_ENUMFromString));
    });
}

JobPresetSetting::JobPresetSetting(
    Id initial, Id defaultValue, const std::vector<Id>& allowed, JobPresetMembers* jobSettings, PresetConfig<Id>* config)
    : FamilyPresetSetting<Id>(L"Job", initial, defaultValue, allowed, config), m_family(jobSettings)
{
    installPresetFamilies();
    synchronize(E::JOB_PRESET_ENUM_CUSTOM);
}

bool JobPresetSetting::matchesCurrent(const JobPreset& preset) const
{
    return preset.matches(m_family->getCollate()->getValue(), m_family->getPageOrder()->getValue());
}

IPreset<JobPresetSetting::Id>* JobPresetSetting::matchPoolPreset(Id id)
{
    return matchingPoolPreset<JobPreset>(JobPreset::pool(), id, E::JOB_PRESET_ENUM_CUSTOM,
        [this](const JobPreset& preset) { return matchesCurrent(preset); });
}

IPreset<JobPresetSetting::Id>* JobPresetSetting::matchCustomPreset(const std::wstring& name)
{
    return matchingCustomPreset<JobPreset>(
        name, [this](const JobPreset& preset) { return matchesCurrent(preset); });
}

std::unique_ptr<Preset<JobPresetSetting::Id>> JobPresetSetting::createPreset(const std::wstring& name)
{
    return std::make_unique<JobPreset>(
        name, getComputedValue(), m_family->getCollate()->getValue(), m_family->getPageOrder()->getValue());
}

void JobPresetSetting::updatePreset(Preset<Id>& preset)
{
    if (auto* job = dynamic_cast<JobPreset*>(&preset))
        job->setValues(m_family->getCollate()->getValue(), m_family->getPageOrder()->getValue());
}

void JobPresetSetting::apply(IDependencyHandler*)
{
    const Id value = getComputedValue();
    const JobPreset* preset = nullptr;
    if (value == E::JOB_PRESET_ENUM_CUSTOM) {
        try {
            preset = dynamic_cast<const JobPreset*>(getConfig()->find(getPresetName()));
        } catch (const PresetConfig<Id>::PresetNotFound&) {
            return;
        }
    } else {
        preset = dynamic_cast<const JobPreset*>(JobPreset::pool().find(value));
    }
    if (!preset)
        return;
    m_family->getCollate()->setValue(preset->getCollate());
    m_family->getPageOrder()->setValue(preset->getPageOrder());
}

} // namespace vexa

namespace vexa::preset_support {
void InstallJob()
{
    PresetConfig<dm::CEnumerations::JOB_PRESET_ENUM>::recordReader = &JobPreset::read;
}
} // namespace vexa::preset_support
