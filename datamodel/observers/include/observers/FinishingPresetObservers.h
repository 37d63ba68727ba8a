#pragma once
// The finishing preset follows the finishing choices: after a change of the media deposit or of a
// fold setting it becomes the preset that matches the finishing family's values, or "CUSTOM"
// without a preset name when none matches.
#include "device/Preset.h"
#include "observers/DependencyObserver.h"

namespace vexa {

template <class E>
class FinishingPresetSettingObserver
    : public DependencyObserver<PresetSetting<dm::CEnumerations::FINISHING_PRESET_ENUM>, E> {
public:
    using Id = dm::CEnumerations::FINISHING_PRESET_ENUM;
    using Target = PresetSetting<Id>;

    // Marks the source touched and synchronises the preset; the new value itself is not used. A
    // matching dynamic preset leaves the preset as it is.
    void onValueChanged(E) override
    {
        this->markChange(m_sourceName, true);
        using Matching = IPreset<Id>;
        try {
            IPreset<Id>* preset = this->m_target->getMatchingPreset();
            this->m_target->setValue(preset->getId());
            this->m_target->setPresetName(preset->getName());
        } catch (const typename Matching::DynamicPresetIsMatching&) {
        } catch (const typename Matching::NoPresetIsMatching&) {
            this->m_target->setValue(dm::CEnumerations::FINISHING_PRESET_ENUM_CUSTOM);
            this->m_target->setPresetName(L"");
        }
    }

protected:
    FinishingPresetSettingObserver(Target* target, PrinterConfig* config, DependencyHandler* handler,
        const wchar_t* sourceName)
        : DependencyObserver<Target, E>(target, config, handler), m_sourceName(sourceName)
    {
    }

private:
    const wchar_t* m_sourceName;
};

#define QEL_FINISHING_PRESET_OBSERVER(Name, Value, SourceName)                                                \
    class Name : public FinishingPresetSettingObserver<Value> {                                                \
    public:                                                                                                    \
        Name(Target* target, PrinterConfig* config, DependencyHandler* handler)                                \
            : FinishingPresetSettingObserver(target, config, handler, SourceName)                              \
        {                                                                                                      \
        }                                                                                                      \
    }

QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromMediaDeposit, dm::CEnumerations::MEDIA_DEPOSIT_ENUM,
    L"mediaDeposit");
QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromFoldMethod, dm::CEnumerations::DRAWING_METHOD_ENUM,
    L"foldMethod");
QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromFoldOption, dm::CEnumerations::FOLD_DIRECTION_ENUM,
    L"foldOption");
QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromFoldDeposit, dm::CEnumerations::FOLD_DEPOSIT_ENUM,
    L"foldDeposit");
QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromFoldBinding, dm::CEnumerations::BINDING_ENUM,
    L"binding");
QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromFoldBindingEdgeSize, int, L"bindingEdgeSize");
QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromFoldBindingEdgeForPunchSize, int,
    L"bindingEdgeForPunchSize");
QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromFoldPacketWidth, int, L"foldPacketWidth");
QEL_FINISHING_PRESET_OBSERVER(FinishingPresetSettingObserverFromFoldPacketLength, int, L"foldPacketLength");

#undef QEL_FINISHING_PRESET_OBSERVER

} // namespace vexa
