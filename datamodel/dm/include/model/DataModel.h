#pragma once
// The entry object of the data-model library, one per printer: it creates, owns and finally
// deletes the printer configuration, the print settings, the document settings and the
// capabilities. Callers create the printer configuration first; each factory replaces (and
// deletes) the object of its kind made before.
#include <memory>
#include <string>

#include "devmode/DevMode.h"
#include "plat/WinTypes.h"
#include "settings/Exceptions.h"

namespace vexa {

class Caps;
class DocumentSettings;
class ICaps;
class IDocumentSettings;
class IPrintSettings;
class IPrinterConfig;
class PrintSettings;
class PrinterConfig;

class PrinterConfigNeeded : public ConstructionFailure {
public:
    const char* what() const noexcept override { return "a printer configuration must be created"; }
};

// The operations in this order are the object's slots; callers in other libraries rely on it.
class IDataModel {
public:
    // From a DEVMODE with the driver's private part, read within its declared size.
    virtual IPrintSettings* CreatePrintSettings(const plat::DEVMODEW* devMode) = 0;
    virtual IDocumentSettings* CreateDocumentSettings(const wchar_t* jobFilePrefix, const wchar_t* dataFolder,
        const wchar_t* documentText)
        = 0;
    virtual ICaps* CreateCaps() = 0;
    // connectDevice: the device configuration may reach the printer; connectAccounting: the
    // connect step connects the accounting configuration too; connectNow: connect right after
    // construction; waitForAccounting: with connectAccounting, wait for its download.
    virtual IPrinterConfig* CreatePrinterConfig(bool connectDevice, bool connectAccounting, bool connectNow,
        bool waitForAccounting)
        = 0;
    virtual ~IDataModel() = default;
    virtual void SetUserData(void* data) = 0;
    virtual void* GetUserData() = 0;
    // Deletes the object and everything it owns.
    virtual void Release() = 0;
};

class DataModel : public IDataModel {
public:
    // By printer name (no handle), or by handle (empty name).
    explicit DataModel(const wchar_t* printerName);
    explicit DataModel(plat::HANDLE printerHandle);
    // Print settings, document settings, capabilities, then the printer configuration.
    ~DataModel() override;
    DataModel(const DataModel&) = delete;
    DataModel& operator=(const DataModel&) = delete;

    // PrinterConfigNeeded without a printer configuration; the settings' own failures pass on.
    IPrintSettings* CreatePrintSettings(const plat::DEVMODEW* devMode) override;
    // ConstructionFailure (also for a failed conversion of a DEVMODE file).
    IDocumentSettings* CreateDocumentSettings(const wchar_t* jobFilePrefix, const wchar_t* dataFolder,
        const wchar_t* documentText) override;
    // ConstructionFailure.
    ICaps* CreateCaps() override;
    // ConstructionFailure; when connecting fails, the configuration stays with the object.
    IPrinterConfig* CreatePrinterConfig(bool connectDevice, bool connectAccounting, bool connectNow,
        bool waitForAccounting) override;
    void SetUserData(void* data) override { m_userData = data; }
    void* GetUserData() override { return m_userData; }
    void Release() override;

    const std::wstring& GetPrinterName() const { return m_printerName; }
    plat::HANDLE GetPrinterHandle() const { return m_printerHandle; }

private:
    void RequirePrinterConfig() const;

    void* m_userData { nullptr };
    std::wstring m_printerName;
    std::unique_ptr<PrintSettings> m_printSettings;
    std::unique_ptr<DocumentSettings> m_documentSettings;
    std::unique_ptr<Caps> m_caps;
    std::unique_ptr<PrinterConfig> m_printerConfig;
    plat::HANDLE m_printerHandle { nullptr };
};

} // namespace vexa
