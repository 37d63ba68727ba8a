#pragma once
// The root of one set of print settings: the six families built from the printer configuration
// and a DEVMODE, their dependency handler, the DEVMODE write-back, and the tree form with which
// the job-template store saves, finds and applies templates.
//
// Tree form: "families" with the children "jobSettings", "layoutSettings", "mediaSettings",
// "originalSettings", "imageSettings", "finishingSettings" (each the family's own subtree), then
// "Version" 3.
#include <cstddef>
#include <span>

#include <boost/property_tree/ptree.hpp>

#include "device/TemplateConfig.h"
#include "families/DriverSettings.h"
#include "roots/IPrintSettings.h"
#include "roots/RootExceptions.h"

namespace vexa {

class PrinterConfig;

class PrintSettings : public IPrintSettings, public DriverSettings, public ITemplateSettings {
public:
    using Tree = boost::property_tree::wptree;

    static constexpr int TreeVersion = 3;

    // Builds the families (the DEVMODE is read only here), registers with the printer
    // configuration's template store, wires the dependencies and brings them in line.
    // Throws PrintSettingsConstructionFailure for a family that cannot be built; nothing built
    // stays behind and the template store is left as it was.
    PrintSettings(PrinterConfig& config, std::span<const std::byte> devmode);
    // Withdraws from the template store; the handler goes before the families.
    ~PrintSettings() override;
    PrintSettings(const PrintSettings&) = delete;
    PrintSettings& operator=(const PrintSettings&) = delete;

    // IPrintSettings
    void ToDevMode(std::span<std::byte> devmode) override;
    IJobSettings* GetJobSettings() override;
    ILayoutSettings* GetLayoutSettings() override;
    IMediaSettings* GetMediaSettings() override;
    IOriginalSettings* GetOriginalSettings() override;
    IImageSettings* GetImageSettings() override;
    IFinishingSettings* GetFinishingSettings() override;
    void ResetToDefaults() override;
    DependencyHandler* GetDependencyHandler() const override;

    // The current (computed) values; ConstructionFailure from a family passes on.
    Tree& ToPtree(Tree& tree);
    Tree& DefaultsToPtree(Tree& tree);
    // True when each of the six family subtrees of `other` matches the current one. "Version"
    // is not compared. ConstructionFailure (logged) for a missing family child.
    bool Matches(const Tree& current, const Tree& other) override;
    // Sets the families, in the order job ... finishing, from their subtrees; a missing entry
    // keeps its setting. ConstructionFailure (logged) for a missing family child or a value
    // that cannot be read; families set before the failure stay set.
    void FromPtree(const Tree& tree);

    // ITemplateSettings
    Tree ToPtree() override;
    Tree ToDefaultPtree() override;
    void ApplyPtree(const Tree& tree) override;

    PrinterConfig& GetPrinterConfig() const { return *m_config; }

private:
    PrinterConfig* m_config;
};

} // namespace vexa
