#pragma once
// The finishing family as the user interface, the observers, the preset and the converter see it.
#include "device/Preset.h"
#include "dm/CEnumerations.h"
#include "presets/FinishingPreset.h"
#include "settings/DiscreteSetting.h"
#include "settings/FinishingSettingClasses.h"
#include "settings/FoldDetails.h"

namespace vexa {

class IFinishingSettings : public FinishingPresetMembers {
public:
    using E = dm::CEnumerations;

    virtual const IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() const = 0;
    IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() override = 0;
    virtual const IPresetSetting<E::FINISHING_PRESET_ENUM>* getFinishingPreset() const = 0;
    virtual IPresetSetting<E::FINISHING_PRESET_ENUM>* getFinishingPreset() = 0;
    virtual const IFoldProgramSetting* getFoldProgram() const = 0;
    virtual IFoldProgramSetting* getFoldProgram() = 0;
    // Null when the printer model has no fold details.
    virtual const IFoldDetails* getFoldDetails() const = 0;
    IFoldDetails* getFoldDetails() override = 0;

    // The preset's view of the fold program: the same setting as getFoldProgram.
    ISetting<IFoldProgram*>* getFoldProgramSetting() override = 0;
    // Whether the family was built with fold programs supported (the printer's default fold
    // program is offered then).
    bool getFoldProgramsSupport() const override = 0;

    virtual void resetToDefaults() = 0;
    virtual ~IFinishingSettings() = default;
};

} // namespace vexa
