#pragma once
// The job family: copies, collation, page order, ticket generation, printer defaults, soft proof,
// destination, the users, the Pivtray name, accounting priority, folder assistance, job preset.
#include <algorithm>
#include <span>

#include "devmode/DevMode.h"
#include "families/IJobSettings.h"
#include "families/SettingsFamily.h"
#include "presets/JobPreset.h"

namespace vexa {

class PrinterConfig;

// Whether accounting takes priority: false by default, allowed as ticket generation.
class PrioritizeAccounting : public DiscreteSetting<bool> {
public:
    PrioritizeAccounting(bool initial, bool defaultValue, const std::vector<bool>& allowed)
        : DiscreteSetting<bool>(initial, defaultValue, allowed.cbegin(), allowed.cend())
    {
    }
};

class JobSettings : public SettingsFamily, public IJobSettings {
public:
    // Throws JobSettingsConstructionFailure, also for a DEVMODE the families may not read.
    JobSettings(PrinterConfig& config, std::span<const std::byte> devmode);
    JobSettings(PrinterConfig& config, const PlotDevMode& devmode);
    // Detaches the destination and Pivtray settings from the printer configuration.
    ~JobSettings() override;

    void resetToDefaults() override;
    Tree toTree() const override;
    Tree defaultsToTree() const override;
    void fromTree(const Tree& familyTree) override;

    // Plain equality of the two subtrees.
    bool isEquivalent(const Tree& first, const Tree& second) const { return first == second; }

    const INumericSetting<int>* getCopies() const override;
    INumericSetting<int>* getCopies() override;
    const IDiscreteSetting<E::PAGEORDER_ENUM>* getPageOrder() const override;
    IDiscreteSetting<E::PAGEORDER_ENUM>* getPageOrder() override;
    const IDiscreteSetting<bool>* getCollate() const override;
    IDiscreteSetting<bool>* getCollate() override;
    const IDiscreteSetting<E::SOFT_PROOF_MODE_ENUM>* getSoftProofMode() const override;
    IDiscreteSetting<E::SOFT_PROOF_MODE_ENUM>* getSoftProofMode() override;
    const IDiscreteSetting<E::DESTINATION_ENUM>* getDestination() const override;
    IDiscreteSetting<E::DESTINATION_ENUM>* getDestination() override;
    const ISetting<const wchar_t*>* getLoggedUser() const override;
    const ISetting<const wchar_t*>* getFullyQualifiedLoggedUser() const override;
    const ISetting<const wchar_t*>* getFullyQualifiedGivenName() const override;
    ISetting<const wchar_t*>* getLoggedUser() override;
    ISetting<const wchar_t*>* getFullyQualifiedLoggedUser() override;
    ISetting<const wchar_t*>* getFullyQualifiedGivenName() override;
    const IDiscreteSetting<bool>* getTicketGeneration() const override;
    IDiscreteSetting<bool>* getTicketGeneration() override;
    const IDiscreteSetting<bool>* getUsePrinterDefaults() const override;
    IDiscreteSetting<bool>* getUsePrinterDefaults() override;
    E::SOFT_PROOF_MODE_ENUM getEffectiveSoftProofMode() override;
    const IPresetSetting<E::JOB_PRESET_ENUM>* getJobPreset() const override;
    IPresetSetting<E::JOB_PRESET_ENUM>* getJobPreset() override;
    const IDiscreteSetting<std::wstring>* getPivtraySetting() const override;
    IDiscreteSetting<std::wstring>* getPivtraySetting() override;
    const IDiscreteSetting<bool>* getPrioritizeAccounting() const override;
    IDiscreteSetting<bool>* getPrioritizeAccounting() override;
    const IDiscreteSetting<E::YES_NO_NA_ENUM>* getFolderAssistant() const override;
    IDiscreteSetting<E::YES_NO_NA_ENUM>* getFolderAssistant() override;

private:
    void build(const PlotDevMode& devmode);
    Tree valuesToTree(bool defaults) const;
    void detach() noexcept;

    PrinterConfig* m_config { nullptr };
};

} // namespace vexa
