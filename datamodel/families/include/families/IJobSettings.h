#pragma once
// The job family as the user interface and the converter see it.
#include "device/Preset.h"
#include "presets/JobPreset.h"
#include "dm/CEnumerations.h"
#include "settings/DiscreteSetting.h"
#include "settings/NumericSetting.h"
#include "settings/TextSetting.h"

namespace vexa {

class IJobSettings : public JobPresetMembers {
public:
    using E = dm::CEnumerations;

    virtual const INumericSetting<int>* getCopies() const = 0;
    virtual INumericSetting<int>* getCopies() = 0;
    virtual const IDiscreteSetting<E::PAGEORDER_ENUM>* getPageOrder() const = 0;
    virtual IDiscreteSetting<E::PAGEORDER_ENUM>* getPageOrder() = 0;
    virtual const IDiscreteSetting<bool>* getCollate() const = 0;
    virtual IDiscreteSetting<bool>* getCollate() = 0;
    virtual const IDiscreteSetting<E::SOFT_PROOF_MODE_ENUM>* getSoftProofMode() const = 0;
    virtual IDiscreteSetting<E::SOFT_PROOF_MODE_ENUM>* getSoftProofMode() = 0;
    virtual const IDiscreteSetting<E::DESTINATION_ENUM>* getDestination() const = 0;
    virtual IDiscreteSetting<E::DESTINATION_ENUM>* getDestination() = 0;
    virtual const ISetting<const wchar_t*>* getLoggedUser() const = 0;
    virtual const ISetting<const wchar_t*>* getFullyQualifiedLoggedUser() const = 0;
    virtual const ISetting<const wchar_t*>* getFullyQualifiedGivenName() const = 0;
    virtual ISetting<const wchar_t*>* getLoggedUser() = 0;
    virtual ISetting<const wchar_t*>* getFullyQualifiedLoggedUser() = 0;
    virtual ISetting<const wchar_t*>* getFullyQualifiedGivenName() = 0;
    virtual const IDiscreteSetting<bool>* getTicketGeneration() const = 0;
    virtual IDiscreteSetting<bool>* getTicketGeneration() = 0;
    virtual const IDiscreteSetting<bool>* getUsePrinterDefaults() const = 0;
    virtual IDiscreteSetting<bool>* getUsePrinterDefaults() = 0;
    // The soft-proof mode when tickets are generated, else OFF.
    virtual E::SOFT_PROOF_MODE_ENUM getEffectiveSoftProofMode() = 0;
    virtual const IPresetSetting<E::JOB_PRESET_ENUM>* getJobPreset() const = 0;
    virtual IPresetSetting<E::JOB_PRESET_ENUM>* getJobPreset() = 0;
    virtual const IDiscreteSetting<std::wstring>* getPivtraySetting() const = 0;
    virtual IDiscreteSetting<std::wstring>* getPivtraySetting() = 0;
    virtual const IDiscreteSetting<bool>* getPrioritizeAccounting() const = 0;
    virtual IDiscreteSetting<bool>* getPrioritizeAccounting() = 0;
    virtual const IDiscreteSetting<E::YES_NO_NA_ENUM>* getFolderAssistant() const = 0;
    virtual IDiscreteSetting<E::YES_NO_NA_ENUM>* getFolderAssistant() = 0;
    virtual void resetToDefaults() = 0;
    virtual ~IJobSettings() = default;
};

} // namespace vexa
