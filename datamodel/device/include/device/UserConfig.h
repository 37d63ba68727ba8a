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
#include "device/CustomPageSizeConfig.h"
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

// The five custom-preset configurations of a printer's user, built media, layout, job, image,
// finishing (families 0 to 4) and destroyed in the reverse order.
class PresetConfigs {
public:
    PresetConfigs(const wchar_t* printerName, plat::HANDLE printerHandle)
        : media(printerName, printerHandle, 0)
        , layout(printerName, printerHandle, 1)
        , job(printerName, printerHandle, 2)
        , image(printerName, printerHandle, 3)
        , finishing(printerName, printerHandle, 4)
    {
    }

    // The custom media presets follow what the device has loaded now.
    void UpdateMediaPresets(DeviceConfig& device) { media.UpdateAvailability(device); }

    MediaPresetConfig media;
    LayoutPresetConfig layout;
    JobPresetConfig job;
    ImagePresetConfig image;
    FinishingPresetConfig finishing;
};

class UserConfig : public IUserConfig {
public:
    // Throws PrinterInfoFailure when the user name cannot be read, ConstructionFailure when the
    // printer's settings document cannot be loaded (the custom page sizes need it).
    UserConfig(const wchar_t* printerName, plat::HANDLE printerHandle);

    int GetLanguage() override
    {
        return OrZero([this] { return m_language.GetLanguage(); });
    }
    void SetLanguage(int language) override { m_language.WriteFlag(language); }
    int GetExpandCollapse() override
    {
        return OrZero([this] { return m_expandCollapse.GetExpandCollapse(); });
    }
    void SetExpandCollapse(int state) override { m_expandCollapse.WriteFlag(state); }
    CustomPageSizeConfig& GetCustomPageSizeConfig() override { return m_customPageSizes; }
    const CustomPageSizeConfig& GetCustomPageSizeConfig() const override { return m_customPageSizes; }
    int GetUnits() override
    {
        return OrZero([this] { return m_units.GetUnits(); });
    }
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
    bool GetFlag() override { return CanWriteSharedData(); }

    PresetConfigs& presetConfigs() { return m_presets; }
    MediaPresetConfig& mediaPresets() { return m_presets.media; }
    LayoutPresetConfig& layoutPresets() { return m_presets.layout; }
    JobPresetConfig& jobPresets() { return m_presets.job; }
    ImagePresetConfig& imagePresets() { return m_presets.image; }
    FinishingPresetConfig& finishingPresets() { return m_presets.finishing; }

private:
    static int ReadByte(RegistryService& service);
    // The stored value the read gives, or 0 when it is not stored.
    template <class Read>
    static int OrZero(Read read)
    {
        try {
            return read();
        } catch (const RegistryOperationFailure&) {
            return 0;
        }
    }

    RegistryHostNameService m_hostName;
    RegistryLanguageService m_language;
    RegistryExpandeCollapseService m_expandCollapse;
    RegistryUnitsService m_units;
    RegistryService m_excludeEmptyFeeders;
    RegistryService m_requireUserAuthentication;
    PresetConfigs m_presets;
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
