#pragma once
// The finishing family: media deposit, fold program, the fold details where the printer model
// has them, and the finishing preset. Its allowed values come from the settings document,
// narrowed by what the printer has (TDT, folder, CDT, two-tray stacker) and by the fold programs
// it reports, fixed when the family is built.
#include <memory>
#include <span>
#include <vector>

#include "devmode/DevMode.h"
#include "families/IFinishingSettings.h"
#include "families/SettingsFamily.h"
#include "settings/MediaSettings.h"

namespace vexa {

class PrinterConfig;

class FinishingSettings : public SettingsFamily, public IFinishingSettings {
public:
    // The fold program that lets the printer use its own default fold program.
    static constexpr const wchar_t* kDefaultFoldProgramName = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

    // Throws FinishingSettingsConstructionFailure, also for a DEVMODE the families may not read.
    // The printer runs fold programs when the configuration's fold-programs support is 1.
    FinishingSettings(PrinterConfig& config, std::span<const std::byte> devmode);
    FinishingSettings(PrinterConfig& config, const PlotDevMode& devmode);
    ~FinishingSettings() override;

    void resetToDefaults() override;
    Tree toTree() const override;
    Tree defaultsToTree() const override;
    void fromTree(const Tree& familyTree) override;

    // Equal trees, or a second tree that names the current deposit (and, for the folder, the
    // current fold details).
    bool isEquivalent(const Tree& first, const Tree& second) const;
    bool matchesCurrentValues(const Tree& familyTree) const;

    const IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() const override;
    IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() override;
    const IPresetSetting<E::FINISHING_PRESET_ENUM>* getFinishingPreset() const override;
    IPresetSetting<E::FINISHING_PRESET_ENUM>* getFinishingPreset() override;
    const IFoldProgramSetting* getFoldProgram() const override;
    IFoldProgramSetting* getFoldProgram() override;
    const IFoldDetails* getFoldDetails() const override;
    IFoldDetails* getFoldDetails() override;

    ISetting<IFoldProgram*>* getFoldProgramSetting() override;
    bool getFoldProgramsSupport() const override { return m_foldProgramsSupported; }

private:
    void build(const PlotDevMode& devmode);
    Tree writeTree(bool defaults) const;
    // A reported fold program of that name, else the default fold program by its name, else null
    // (always for an empty name).
    IFoldProgram* resolveFoldProgram(const std::wstring& name) const;
    // The fold-details group, or null when the printer model has none.
    FoldDetails* foldDetailsGroup() const;

    PrinterConfig* m_config { nullptr };
    bool m_foldProgramsSupported { false };
    std::shared_ptr<IFoldProgram> m_defaultFoldProgram;
};

// The finishing family's fields: 376, 1368 and 1976; with fold details also 384, 392, 396,
// 2232-2244, 2512 and 2544 (without them these keep their content). The fold program's name is
// cut to 127 characters.
void writeFinishingFields(const IFinishingSettings& finishing, PlotDevMode& devmode);

} // namespace vexa
