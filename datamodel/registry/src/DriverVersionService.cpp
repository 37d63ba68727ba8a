#include "registry/DriverVersionService.h"

#include <vector>

#include "plat/DebugOutput.h"
#include "plat/Text.h"

using namespace plat;

namespace {

void Debug(const wchar_t* text) { OutputDebugStringW(text); }

void Debug(const std::wstring& text) { OutputDebugStringW(text.c_str()); }

// A text value read whole through the service: size query, then a buffer of that size.
template <typename ReadFunction>
std::wstring ReadText(ReadFunction read)
{
    DWORD size = 0;
    read(nullptr, &size);
    if (size == 0)
        throw RegistryOperationFailure();
    std::vector<BYTE> data(size, 0);
    DWORD got = size;
    read(data.data(), &got);
    if (got == 0 || got > size)
        throw RegistryOperationFailure();
    return FromUtf16LeBytes(data.data(), got);
}

} // namespace

DriverVersionService::DriverVersionService(HANDLE printerHandle_) : DriverVersionService(nullptr, printerHandle_) { }

DriverVersionService::DriverVersionService(const wchar_t* printerName_) : DriverVersionService(printerName_, nullptr) { }

DriverVersionService::DriverVersionService(const wchar_t* printerName_, HANDLE printerHandle_)
    : printerHandle(printerHandle_)
    , printerName(printerName_ ? printerName_ : L"")
    , upgradeInfoValue(printerName.c_str(), printerHandle, L"UpgradeInfo")
    , driverVersionValue(printerName.c_str(), printerHandle, L"DriverVersion")
{
}

DriverVersionService::~DriverVersionService() = default;

std::wstring DriverVersionService::getDriverVersion()
{
    Debug(L"virell: getDriverVersion()");
    std::wstring version = FallbackVersion;
    try {
        version = ReadText([&](BYTE* buffer, DWORD* size) { driverVersionValue.ReadSharedBuffer(buffer, size); });
    } catch (const RegistryOperationFailure&) {
        Debug(L"virell: get driver version, exception");
    }
    Debug(version);
    Debug(L"virell: getDriverVersion() done");
    return version;
}

std::wstring DriverVersionService::getPrinterVersion()
{
    Debug(L"virell: getPrinterVersion");
    std::wstring version = FallbackVersion;
    try {
        version = ReadText([&](BYTE* buffer, DWORD* size) { driverVersionValue.ReadBuffer(buffer, size); });
    } catch (const RegistryOperationFailure&) {
        Debug(L"virell: getprinterversion registryexception");
    }
    Debug(version);
    Debug(L"virell: getPrinterVersion done");
    return version;
}

bool DriverVersionService::getUpgradeInfo()
{
    bool upgraded = false;
    try {
        upgraded = upgradeInfoValue.ReadSharedByte() == 1;
    } catch (const RegistryOperationFailure&) {
        Debug(L"virell: getUpgradeInfo exception");
    }
    Debug(upgraded ? L"virell: getUpgradeInfo true" : L"virell: getUpgradeInfo false");
    return upgraded;
}

bool DriverVersionService::isUpgradeNeeded()
{
    bool needed = false;
    if (getUpgradeInfo()) {
        std::wstring driverVersion = getDriverVersion();
        std::wstring printerVersion = getPrinterVersion();
        needed = printerVersion < driverVersion;
    }
    Debug(needed ? L"virell: isUpgradeNeeded = true" : L"virell: isUpgradeNeeded = false");
    return needed;
}

void DriverVersionService::setDriverVersion(const std::wstring& version)
{
    Debug(L"virell: setDriverVErsion");
    Debug(version);
    driverVersionValue.WriteSharedString(version.c_str());
}

void DriverVersionService::setPrinterVersion(const std::wstring& version)
{
    Debug(L"virell: setPrinterVersion()");
    Debug(version);
    driverVersionValue.WriteLocalString(version.c_str());
}

void DriverVersionService::setUpgradeInfo(bool upgraded)
{
    Debug(upgraded ? L"virell: setUpgradeInfo = true" : L"virell: setUpgradeInfo = false");
    upgradeInfoValue.WriteSharedFlag(upgraded ? 1 : 0);
}

void DriverVersionService::setInstallInfo()
{
    Debug(L"virell: setInstallInfo");
    setDriverVersion(CurrentVersion);
    setUpgradeInfo(false);
}

void DriverVersionService::setUpgradeInfo()
{
    Debug(L"virell: setUpgradeInfo");
    setDriverVersion(CurrentVersion);
    setUpgradeInfo(true);
}

void DriverVersionService::updatePrinterVersion()
{
    Debug(L"virell: updatePrinterVersion");
    if (getPrinterVersion() < std::wstring(CurrentVersion))
        setPrinterVersion(CurrentVersion);
}
