#include "model/DataModel.h"

#include <cstring>
#include <span>

#include "device/PresetFormatConverter.h"
#include "device/PrinterConfig.h"
#include "foundation/LogClient.h"
#include "model/Caps.h"
#include "model/DevModeValidation.h"
#include "plat/Text.h"
#include "registry/DriverVersionService.h"
#include "registry/RegistryCustomPresetsService.h"
#include "roots/DocumentSettings.h"
#include "roots/PrintSettings.h"

namespace vexa {

namespace {

constexpr const wchar_t* kCaller = L"DataModel";

void Log(const wchar_t* message, int level) { LogClient::Log(GetLogger(), kCaller, message, level); }

// An unexpected failure of a factory: logged with its text, answered as a construction failure.
[[noreturn]] void Unexpected(const char* what)
{
    const std::wstring message = plat::FromUtf8(what ? what : "unknown failure");
    LogClient::LogWithText(GetLogger(), kCaller, L"Unexpected failure: ", message.c_str(), 1);
    throw ConstructionFailure();
}

} // namespace

DataModel::DataModel(const wchar_t* printerName) : m_printerName(printerName ? printerName : L"") { }

DataModel::DataModel(plat::HANDLE printerHandle) : m_printerHandle(printerHandle) { }

DataModel::~DataModel()
{
    m_printSettings.reset();
    m_documentSettings.reset();
    m_caps.reset();
    m_printerConfig.reset();
}

void DataModel::Release() { delete this; }

void DataModel::RequirePrinterConfig() const
{
    if (!m_printerConfig) {
        Log(L"Construction failed due to a null printer config.", 2);
        throw PrinterConfigNeeded();
    }
}

IPrintSettings* DataModel::CreatePrintSettings(const plat::DEVMODEW* devMode)
{
    m_printSettings.reset();
    try {
        RequirePrinterConfig();
        const auto declared = DeclaredDevMode(devMode);
        m_printSettings = std::make_unique<PrintSettings>(
            *m_printerConfig, std::span<const std::byte>(reinterpret_cast<const std::byte*>(declared.data()),
                                  declared.size()));
        return m_printSettings.get();
    } catch (const ConstructionFailure&) {
        Log(L"Construction of the Print Settings failed.", 2);
        throw;
    } catch (const std::exception& failure) {
        Log(L"Construction of the Print Settings failed.", 2);
        Unexpected(failure.what());
    }
}

IDocumentSettings* DataModel::CreateDocumentSettings(const wchar_t* jobFilePrefix, const wchar_t* dataFolder,
    const wchar_t* documentText)
{
    m_documentSettings.reset();
    try {
        RequirePrinterConfig();
        m_documentSettings = std::make_unique<DocumentSettings>(*m_printerConfig, jobFilePrefix, dataFolder,
            documentText);
        return m_documentSettings.get();
    } catch (const ConstructionFailure&) {
        Log(L"The Document Settings cannot be created due to a bad object construction.", 1);
        throw ConstructionFailure();
    } catch (const ConversionFailure&) {
        Log(L"The Document Settings cannot be created due to an invalid conversion.", 1);
        throw ConstructionFailure();
    } catch (const std::exception& failure) {
        Log(L"The Document Settings cannot be created due to a bad object construction.", 1);
        Unexpected(failure.what());
    }
}

ICaps* DataModel::CreateCaps()
{
    m_caps.reset();
    try {
        RequirePrinterConfig();
        m_caps = std::make_unique<Caps>(m_printerConfig.get());
        return m_caps.get();
    } catch (const ConstructionFailure&) {
        Log(L"The capabilities manager cannot be created due to a bad object construction.", 1);
        throw ConstructionFailure();
    } catch (const std::exception& failure) {
        Log(L"The capabilities manager cannot be created due to a bad object construction.", 1);
        Unexpected(failure.what());
    }
}

IPrinterConfig* DataModel::CreatePrinterConfig(bool connectDevice, bool connectAccounting, bool connectNow,
    bool waitForAccounting)
{
    // The roots are built on the configuration and keep using it: they go with it.
    m_printSettings.reset();
    m_documentSettings.reset();
    m_caps.reset();
    m_printerConfig.reset();
    try {
        DriverVersionService versions(m_printerName.c_str(), m_printerHandle);
        if (versions.isUpgradeNeeded()) {
            RegistryCustomPresetsService presets(m_printerName.c_str(), m_printerHandle);
            convertCustomPresets(presets, versions.getDriverVersion(), versions.getPrinterVersion());
        }
        versions.updatePrinterVersion();
        m_printerConfig = std::make_unique<PrinterConfig>(m_printerName.c_str(), m_printerHandle, connectDevice,
            connectAccounting, waitForAccounting);
        if (connectNow)
            m_printerConfig->connect(m_printerConfig->GetDynamicDeviceConfig()->getHostName());
        return m_printerConfig.get();
    } catch (const ConstructionFailure&) {
        Log(L"Printer configuration cannot be created due to a bad object construction.", 1);
        throw ConstructionFailure();
    } catch (const std::exception& failure) {
        Log(L"Printer configuration cannot be created due to a bad object construction.", 1);
        Unexpected(failure.what());
    }
}

} // namespace vexa
