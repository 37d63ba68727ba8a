#pragma once
// The job presets: collate and page order.
#include <memory>
#include <string>
#include <vector>

#include "dm/CEnumerations.h"
#include "presets/FamilyPresetSetting.h"
#include "settings/Setting.h"

namespace vexa {

// The job family's member settings as its preset setting reaches them; the job settings family
// implements it (its getters look the settings up by name on every call).
class JobPresetMembers {
public:
    virtual ISetting<bool>* getCollate() = 0;
    virtual ISetting<dm::CEnumerations::PAGEORDER_ENUM>* getPageOrder() = 0;

protected:
    ~JobPresetMembers() = default;
};

class JobPreset : public Preset<dm::CEnumerations::JOB_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::JOB_PRESET_ENUM;
    using PageOrder = dm::CEnumerations::PAGEORDER_ENUM;
    static constexpr std::int32_t Family = 2;

    class JobPresetPool : public PresetPool<Id> {
    public:
        JobPresetPool();
    };
    static const JobPresetPool& pool();

    JobPreset(std::wstring name, Id id, bool collate, PageOrder pageOrder);

    bool matches(bool collate, PageOrder pageOrder) const { return collate == m_collate && pageOrder == m_pageOrder; }
    bool getCollate() const { return m_collate; }
    PageOrder getPageOrder() const { return m_pageOrder; }
    void setValues(bool collate, PageOrder pageOrder);

    void save(RegistryCustomPresetsService& store) override;
    void remove(RegistryCustomPresetsService& store) override;

    // The stored record's reader (none when a field is missing or does not convert).
    static std::unique_ptr<Preset<Id>> read(const TaggedRegistryValue& record);

private:
    bool m_collate { true };
    PageOrder m_pageOrder { dm::CEnumerations::PAGEORDER_ENUM_FRONT_TO_BACK };
};

class JobPresetSetting : public FamilyPresetSetting<dm::CEnumerations::JOB_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::JOB_PRESET_ENUM;

    JobPresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed, JobPresetMembers* jobSettings,
        PresetConfig<Id>* config);

    void apply(IDependencyHandler* handler) override;
    bool isPresetAvailable(Id, bool) override { return true; }
    bool isCustomPresetAvailable(const std::wstring&, bool) override { return true; }

protected:
    IPreset<Id>* matchPoolPreset(Id id) override;
    IPreset<Id>* matchCustomPreset(const std::wstring& name) override;
    std::unique_ptr<Preset<Id>> createPreset(const std::wstring& name) override;
    void updatePreset(Preset<Id>& preset) override;

private:
    bool matchesCurrent(const JobPreset& preset) const;

    JobPresetMembers* m_family { nullptr };
};

} // namespace vexa
