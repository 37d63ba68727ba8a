#pragma once
// What the data model keeps for the current user of a printer: persisted preferences, the
// user's stores (job templates, Pivtray history, the five custom-preset configurations) and
// three values that live in memory only.
#include <cstdint>
#include <string>

#include "device/IUserConfig.h"
#include "device/PivtrayConfig.h"
#include "device/Preset.h"
#include "device/TemplateConfig.h"
#include "dm/CEnumerations.h"
#include "model/CustomPageSizeConfig.h"
#include "registry/RegistryExpandeCollapseService.h"
#include "registry/RegistryHostNameService.h"
#include "registry/RegistryLanguageService.h"
#include "registry/RegistryService.h"
#include "registry/RegistryUnitsService.h"
#include "units/PageSizeFiltering.h"

namespace vexa {

using MediaPresetConfig = PresetConfig<dm::CEnumerations::MEDIA_PRESET_ENUM>;
using LayoutPresetConfig = PresetConfig<dm::CEnumerations::LAYOUT_PRESET_ENUM>;
using JobPresetConfig = PresetConfig<dm::CEnumerations::JOB_PRESET_ENUM>;
using ImagePresetConfig = PresetConfig<dm::CEnumerations::IMAGE_PRESET_ENUM>;
using FinishingPresetConfig = PresetConfig<dm::CEnumerations::FINISHING_PRESET_ENUM>;

class UserConfig : public IUserConfig {
public:
    // Throws PrinterInfoFailure when the user name cannot be read, ConstructionFailure when the
    // printer's settings document cannot be loaded (the custom page sizes need it).
    UserConfig(const wchar_t* printerName, plat::HANDLE printerHandle);

    int GetLanguage() override { return ReadByte(m_language); }
    void SetLanguage(int language) override { m_language.WriteFlag(language); }
    int GetExpandCollapse() override { return ReadByte(m_expandCollapse); }
    void SetExpandCollapse(int state) override { m_expandCollapse.WriteFlag(state); }
    CustomPageSizeConfig& GetCustomPageSizeConfig() override { return m_customPageSizes; }
    const CustomPageSizeConfig& GetCustomPageSizeConfig() const override { return m_customPageSizes; }
    int GetUnits() override { return ReadByte(m_units); }
    void SetUnits(int units) override { m_units.WriteFlag(units); }
    PageSizeFiltering& GetPageSizeFilter() override;
    void SetPageSizeFilter(const PageSizeFiltering& filter) override;
    bool CanWriteSharedData() override { return m_language.CanWriteSharedData(); }
    bool IsRemotePrinter() override;
    TemplateConfig& GetTemplateConfig() override { return m_templates; }
    bool GetExcludeEmptyFeeders() override { return ReadByte(m_excludeEmptyFeeders) != 0; }
    void SetExcludeEmptyFeeders(bool exclude) override { m_excludeEmptyFeeders.WriteFlag(exclude ? 1 : 0); }
    bool GetRequireUserAuthentication() override { return ReadByte(m_requireUserAuthentication) != 0; }
    void SetRequireUserAuthentication(bool require) override { m_requireUserAuthentication.WriteFlag(require ? 1 : 0); }
    PivtrayConfig& GetPivtrayConfig() override { return m_pivtray; }
    std::wstring GetPasswordDigest() const override { return m_passwordDigest; }
    void SetPasswordDigest(const std::wstring& digest) override { m_passwordDigest = digest; }
    void SetDestination(int destination) override { m_destination = destination; }
    int GetDestination() const override { return m_destination; }
    void SetAccountingWindowFlag(std::uint8_t flag) override { m_accountingWindowFlag = flag; }
    std::uint8_t GetAccountingWindowFlag() const override { return m_accountingWindowFlag; }

    MediaPresetConfig& mediaPresets() { return m_mediaPresets; }
    LayoutPresetConfig& layoutPresets() { return m_layoutPresets; }
    JobPresetConfig& jobPresets() { return m_jobPresets; }
    ImagePresetConfig& imagePresets() { return m_imagePresets; }
    FinishingPresetConfig& finishingPresets() { return m_finishingPresets; }

private:
    static int ReadByte(RegistryService& service);

    RegistryHostNameService m_hostName;
    RegistryLanguageService m_language;
    RegistryExpandeCollapseService m_expandCollapse;
    RegistryUnitsService m_units;
    RegistryService m_excludeEmptyFeeders;
    RegistryService m_requireUserAuthentication;
    MediaPresetConfig m_mediaPresets;
    LayoutPresetConfig m_layoutPresets;
    JobPresetConfig m_jobPresets;
    ImagePresetConfig m_imagePresets;
    FinishingPresetConfig m_finishingPresets;
    std::wstring m_printerName;
    PageSizeFiltering m_pageSizeFilter;
    TemplateConfig m_templates;
    plat::HANDLE m_printerHandle { nullptr };
    PivtrayConfig m_pivtray;
    CustomPageSizeConfig m_customPageSizes;
    std::wstring m_passwordDigest;
    int m_destination { 0 };
    std::uint8_t m_accountingWindowFlag { 0 };
};

} // namespace vexa
