#pragma once
// The finishing presets: media deposit and, for folded output, the fold values.
#include <memory>
#include <string>
#include <vector>

#include "dm/CEnumerations.h"
#include "device/PresetFormatConverter.h"
#include "presets/FamilyPresetSetting.h"
#include "settings/FoldDetails.h"

namespace vexa {

class IFoldProgram;

// The finishing family's member settings as its preset setting reaches them; the finishing
// settings family implements it.
class FinishingPresetMembers {
public:
    virtual ISetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() = 0;
    virtual ISetting<IFoldProgram*>* getFoldProgramSetting() = 0;
    // None when the printer has no fold details.
    virtual IFoldDetails* getFoldDetails() = 0;
    // Whether the family was built with fold programs supported.
    virtual bool getFoldProgramsSupport() const = 0;

protected:
    ~FinishingPresetMembers() = default;
};

struct FoldDetailsValues {
    dm::CEnumerations::DRAWING_METHOD_ENUM foldMethod { dm::CEnumerations::DRAWING_METHOD_ENUM_NOT_APPLICABLE };
    dm::CEnumerations::FOLD_DIRECTION_ENUM foldOption { dm::CEnumerations::FOLD_DIRECTION_ENUM_NOT_APPLICABLE };
    dm::CEnumerations::FOLD_DEPOSIT_ENUM foldDeposit { dm::CEnumerations::FOLD_DEPOSIT_ENUM_NOT_APPLICABLE };
    dm::CEnumerations::BINDING_ENUM binding { dm::CEnumerations::BINDING_ENUM_NONE };
    std::int32_t bindingEdgeSize { 0 };
    std::int32_t bindingEdgeForPunchSize { 0 };
    std::int32_t foldPacketWidth { 0 };
    std::int32_t foldPacketLength { 0 };
    bool useDefaultPackageSize { false };

    // The current values of a fold-details group.
    static std::shared_ptr<FoldDetailsValues> from(IFoldDetails& group);
};

class FinishingPreset : public Preset<dm::CEnumerations::FINISHING_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::FINISHING_PRESET_ENUM;
    using Deposit = dm::CEnumerations::MEDIA_DEPOSIT_ENUM;
    static constexpr std::int32_t Family = 4;

    class FinishingPresetPool : public PresetPool<Id> {
    public:
        FinishingPresetPool();
    };
    static const FinishingPresetPool& pool();

    FinishingPreset(std::wstring name, Id id, Deposit mediaDeposit, std::shared_ptr<FoldDetailsValues> foldValues);

    // Whether the preset's values equal the family's current values.
    bool matches(FinishingPresetMembers& family) const;

    Deposit getMediaDeposit() const { return m_mediaDeposit; }
    const std::shared_ptr<FoldDetailsValues>& getFoldValues() const { return m_foldValues; }
    void setValues(Deposit mediaDeposit, std::shared_ptr<FoldDetailsValues> foldValues);

    void save(RegistryCustomPresetsService& store) override;
    void remove(RegistryCustomPresetsService& store) override;

    static std::unique_ptr<Preset<Id>> read(const TaggedRegistryValue& record);

private:
    Deposit m_mediaDeposit;
    std::shared_ptr<FoldDetailsValues> m_foldValues;
};

class FinishingPresetSetting : public FamilyPresetSetting<dm::CEnumerations::FINISHING_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::FINISHING_PRESET_ENUM;

    FinishingPresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed,
        FinishingPresetMembers* finishingSettings, PresetConfig<Id>* config);

    void apply(IDependencyHandler* handler) override;
    bool isPresetAvailable(Id id, bool printerDefaultsAllowed) override;
    bool isCustomPresetAvailable(const std::wstring& name, bool printerDefaultsAllowed) override;

protected:
    bool isDynamicPresetMatching() override;
    IPreset<Id>* matchPoolPreset(Id id) override;
    IPreset<Id>* matchCustomPreset(const std::wstring& name) override;
    std::unique_ptr<Preset<Id>> createPreset(const std::wstring& name) override;
    void updatePreset(Preset<Id>& preset) override;

private:
    bool isAvailable(const FinishingPreset& preset, bool printerDefaultsAllowed) const;

    FinishingPresetMembers* m_family { nullptr };
};

class FinishingPresetFormatConverter : public PresetFormatConverter {
public:
    void convert(RegistryCustomPresetsService& store) override { convertFamily(store, FinishingPreset::Family); }

protected:
    void convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord) override;
};

} // namespace vexa
