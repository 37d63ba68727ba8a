#pragma once
// The original family: the document as the application laid it out. Its allowed page sizes are
// the settings document's, narrowed by the user's page-size filter; custom page sizes come from
// the printer's store, user-defined ones only from the DEVMODE.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "devmode/DevMode.h"
#include "families/IOriginalSettings.h"
#include "families/SettingsFamily.h"

namespace dm {
class CPrinterSettings;
}

namespace vexa {

class PrinterConfig;

class OriginalSettings : public SettingsFamily, public IOriginalSettings {
public:
    // The allowed page sizes and their default.
    struct AllowedPageSizes {
        std::vector<E::FORMAT_ID_ENUM> values;
        E::FORMAT_ID_ENUM defaultValue {};
    };

    // Throws OriginalSettingsConstructionFailure, also for a DEVMODE the families may not read.
    OriginalSettings(PrinterConfig& config, std::span<const std::byte> devmode);
    OriginalSettings(PrinterConfig& config, const PlotDevMode& devmode);
    ~OriginalSettings() override;

    void resetToDefaults() override;
    Tree toTree() const override;
    Tree defaultsToTree() const override;
    void fromTree(const Tree& familyTree) override;
    void refreshPageSizes() override;

    bool isEquivalent(const Tree& first, const Tree& second) const;

    // The document's supported page sizes that the filter shows (unknown ids always), and the
    // default: the document's when listed, else the first shown format, else the first value.
    static AllowedPageSizes buildAllowedPageSizes(const std::vector<std::int32_t>& supported,
        std::int32_t documentDefault, const IPageSizeFiltering& filter);
    // True when the format is a known standard format whose group the filter shows.
    static bool isShownFormat(const IPageSizeFiltering& filter, std::int32_t formatId);

    const IPageSize* getPageSize() const override;
    IPageSize* getPageSize() override;
    const IDiscreteSetting<E::ORIENTATION_ENUM>* getPageOrientation() const override;
    IDiscreteSetting<E::ORIENTATION_ENUM>* getPageOrientation() override;
    const IPageSize* getScalingPageSize() const override;
    IPageSize* getScalingPageSize() override;
    const IDiscreteSetting<E::ORIENTATION_ENUM>* getScalingPageOrientation() const override;
    IDiscreteSetting<E::ORIENTATION_ENUM>* getScalingPageOrientation() override;
    const IDiscreteSetting<E::PRINT_AREA_ENUM>* getPrintArea() const override;
    IDiscreteSetting<E::PRINT_AREA_ENUM>* getPrintArea() override;
    const IDiscreteSetting<bool>* getApplyMarginsInApplication() const override;
    IDiscreteSetting<bool>* getApplyMarginsInApplication() override;
    const ICustomPageSize* getCustomPageSize() const override;
    ICustomPageSize* getCustomPageSize() override;
    const IUserDefinedPageSize* getUserDefinedPageSize() const override;
    IUserDefinedPageSize* getUserDefinedPageSize() override;
    const ICustomPageSize* getCustomScalingPageSize() const override;
    ICustomPageSize* getCustomScalingPageSize() override;
    const IUserDefinedPageSize* getUserDefinedScalingPageSize() const override;
    IUserDefinedPageSize* getUserDefinedScalingPageSize() override;
    const IDiscreteSetting<E::LEGEND_POSITION_ENUM>* getLegendPosition() const override;
    IDiscreteSetting<E::LEGEND_POSITION_ENUM>* getLegendPosition() override;
    const IDiscreteSetting<E::YES_NO_NA_ENUM>* getPreserveBorder() const override;
    IDiscreteSetting<E::YES_NO_NA_ENUM>* getPreserveBorder() override;

private:
    struct TreeValues;

    void build(const PlotDevMode& devmode);
    AllowedPageSizes allowedPageSizes(const IPageSizeFiltering& filter) const;
    AllowedPageSizes currentAllowedPageSizes() const;
    Tree writeTree(const TreeValues& values) const;
    void loadTree(const Tree& familyTree);

    PrinterConfig* m_config { nullptr };
};

} // namespace vexa
