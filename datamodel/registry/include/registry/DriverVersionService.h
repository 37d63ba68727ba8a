#pragma once
// Bookkeeping for settings migration after a driver upgrade: the installed driver version
// ("DriverVersion", shared data), the version this user's settings were brought up to
// ("DriverVersion", per-user key) and the upgrade flag ("UpgradeInfo", shared data, one byte).
// Versions compare as texts, unit by unit. Every operation writes debug lines.
#include <string>

#include "registry/RegistryService.h"

class DriverVersionService {
public:
    // The version of this build.
    static constexpr const wchar_t* CurrentVersion = L"2.21.0";
    // Taken for a version that cannot be read.
    static constexpr const wchar_t* FallbackVersion = L"2.90";

    explicit DriverVersionService(plat::HANDLE printerHandle);
    explicit DriverVersionService(const wchar_t* printerName);
    DriverVersionService(const wchar_t* printerName, plat::HANDLE printerHandle);
    ~DriverVersionService();

    std::wstring getDriverVersion();
    std::wstring getPrinterVersion();
    bool getUpgradeInfo();
    bool isUpgradeNeeded();
    void setDriverVersion(const std::wstring& version);
    void setPrinterVersion(const std::wstring& version);
    void setUpgradeInfo(bool upgraded);
    void setInstallInfo();
    void setUpgradeInfo();
    void updatePrinterVersion();

private:
    plat::HANDLE printerHandle { nullptr };
    std::wstring printerName;
    RegistryService upgradeInfoValue;
    RegistryService driverVersionValue;
};
