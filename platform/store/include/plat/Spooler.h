#pragma once
// The spooler of the platform: printers, their drivers and their printer data, kept in the
// store. The Win32-shaped functions give the results callers rely on (ERROR_INSUFFICIENT_BUFFER
// with the size needed, ERROR_MORE_DATA for printer data, GetLastError after a FALSE).
//
// A printer's data live in the registry key
//   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\<printer>\PrinterDriverData
// and can be read there directly as well.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/Errors.h"
#include "plat/WinTypes.h"

namespace plat {


using ACCESS_MASK = DWORD;

// The DEVMODE layout is defined with the driver's data; here it is an opaque block.
struct DEVMODEW;

inline constexpr ACCESS_MASK PRINTER_ACCESS_ADMINISTER = 0x00000004;
inline constexpr ACCESS_MASK PRINTER_ACCESS_USE = 0x00000008;
inline constexpr ACCESS_MASK PRINTER_ACCESS_MANAGE_LIMITED = 0x00000040;
inline constexpr ACCESS_MASK PRINTER_ALL_ACCESS = 0x000F000C;
inline constexpr ACCESS_MASK PRINTER_READ = 0x00020008;
inline constexpr ACCESS_MASK PRINTER_WRITE = 0x00020008;
inline constexpr ACCESS_MASK PRINTER_EXECUTE = 0x00020008;

inline constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
inline constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
inline constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;

inline constexpr DWORD PRINTER_ENUM_ICON8 = 0x00040000;

// The environment of the drivers here.
inline constexpr const wchar_t* DefaultEnvironment = L"Windows x64";

// Longest printer name, in UTF-16 units.
inline constexpr std::size_t MaxPrinterNameLength = 220;

struct PRINTER_DEFAULTSW {
    wchar_t* pDatatype { nullptr };
    DEVMODEW* pDevMode { nullptr };
    ACCESS_MASK DesiredAccess { 0 };
};

struct PRINTER_INFO_1W {
    DWORD Flags;
    wchar_t* pDescription;
    wchar_t* pName;
    wchar_t* pComment;
};

struct PRINTER_INFO_2W {
    wchar_t* pServerName; // null for a printer of this machine opened by its plain name
    wchar_t* pPrinterName;
    wchar_t* pShareName;
    wchar_t* pPortName;
    wchar_t* pDriverName;
    wchar_t* pComment;
    wchar_t* pLocation;
    DEVMODEW* pDevMode; // null when the printer has no default DEVMODE
    wchar_t* pSepFile;
    wchar_t* pPrintProcessor;
    wchar_t* pDatatype;
    wchar_t* pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

struct PRINTER_INFO_4W {
    wchar_t* pPrinterName;
    wchar_t* pServerName;
    DWORD Attributes;
};

struct PRINTER_INFO_5W {
    wchar_t* pPrinterName;
    wchar_t* pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
};

// Level 8 (global default) and level 9 (the user's default, here the same DEVMODE).
struct PRINTER_INFO_8W {
    DEVMODEW* pDevMode;
};
struct PRINTER_INFO_9W {
    DEVMODEW* pDevMode;
};

struct DRIVER_INFO_1W {
    wchar_t* pName;
};

struct DRIVER_INFO_2W {
    DWORD cVersion;
    wchar_t* pName;
    wchar_t* pEnvironment;
    wchar_t* pDriverPath;
    wchar_t* pDataFile;
    wchar_t* pConfigFile;
};

struct DRIVER_INFO_3W {
    DWORD cVersion;
    wchar_t* pName;
    wchar_t* pEnvironment;
    wchar_t* pDriverPath;
    wchar_t* pDataFile;
    wchar_t* pConfigFile;
    wchar_t* pHelpFile;
    wchar_t* pDependentFiles; // zero-separated list ending in two zeros
    wchar_t* pMonitorName;
    wchar_t* pDefaultDataType;
};

// A printer of this machine, or "\\host\printer" with this machine's host name. An unknown
// printer: FALSE with ERROR_INVALID_PRINTER_NAME. Without defaults the handle has
// PRINTER_ACCESS_USE.
BOOL OpenPrinterW(const wchar_t* printerName, HANDLE* printer, const PRINTER_DEFAULTSW* defaults);
BOOL ClosePrinter(HANDLE printer);

// Levels 1, 2, 4, 5, 8 and 9. A null or too small buffer: FALSE, ERROR_INSUFFICIENT_BUFFER and
// the size needed in *needed. Text members point into the buffer.
BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed);

// Levels 1, 2 and 3; a null environment is DefaultEnvironment.
BOOL GetPrinterDriverW(HANDLE printer, const wchar_t* environment, DWORD level, BYTE* buffer, DWORD bufferSize,
    DWORD* needed);

// The drivers of this machine (a null or empty server name), levels 1, 2 and 3; the
// environment "all" lists every environment.
BOOL EnumPrinterDriversW(const wchar_t* serverName, const wchar_t* environment, DWORD level, BYTE* buffer,
    DWORD bufferSize, DWORD* needed, DWORD* returned);

// Printer data. A too small or null buffer gives ERROR_MORE_DATA and the size needed, a
// missing value ERROR_FILE_NOT_FOUND. Writing and deleting need a handle opened with
// PRINTER_ACCESS_ADMINISTER and the administrator right (else ERROR_ACCESS_DENIED).
DWORD GetPrinterDataW(HANDLE printer, const wchar_t* valueName, DWORD* type, BYTE* data, DWORD size, DWORD* needed);
DWORD SetPrinterDataW(HANDLE printer, const wchar_t* valueName, DWORD type, const BYTE* data, DWORD size);
DWORD DeletePrinterDataW(HANDLE printer, const wchar_t* valueName);

// The Ex forms take the key "PrinterDriverData" or "PrinterDriverData\sub\..."; any other key
// gives ERROR_INVALID_PARAMETER.
DWORD GetPrinterDataExW(HANDLE printer, const wchar_t* keyName, const wchar_t* valueName, DWORD* type, BYTE* data,
    DWORD size, DWORD* needed);
DWORD SetPrinterDataExW(HANDLE printer, const wchar_t* keyName, const wchar_t* valueName, DWORD type,
    const BYTE* data, DWORD size);
DWORD DeletePrinterDataExW(HANDLE printer, const wchar_t* keyName, const wchar_t* valueName);

// Typed forms.

struct DriverInfo {
    std::wstring name;
    std::wstring environment { DefaultEnvironment };
    DWORD version { 3 };
    std::wstring driverPath;
    std::wstring dataFile;
    std::wstring configFile;
    std::wstring helpFile;
    std::vector<std::wstring> dependentFiles;
    std::wstring monitorName;
    std::wstring defaultDataType { L"RAW" };
};

struct PrinterInfo {
    std::wstring name;
    std::wstring serverName; // empty: this machine
    std::wstring shareName;
    std::wstring portName; // a port name such as "FILE:", or a file path
    std::wstring driverName;
    std::wstring comment;
    std::wstring location;
    DWORD attributes { PRINTER_ATTRIBUTE_LOCAL };
    std::optional<std::vector<BYTE>> devMode; // the default DEVMODE, opaque bytes
};

// Whether a text can be the name of a printer of this machine: not empty, at most
// MaxPrinterNameLength, no control character, "\" or ",", and not "." or "..".
bool IsValidPrinterName(std::wstring_view name);

// Adds or replaces the driver and adds the printer with its registry key, in one step.
// ERROR_ACCESS_DENIED without the administrator right, ERROR_INVALID_PRINTER_NAME,
// ERROR_PRINTER_ALREADY_EXISTS, ERROR_INVALID_PARAMETER for a bad driver.
LONG InstallPrinter(const PrinterInfo& printer, const DriverInfo& driver);
LONG InstallPrinterDriver(const DriverInfo& driver);
// The printers whose driver files installing `driver` would change: those of a driver of the
// same name (and environment) installed with another driver, data or configuration file.
std::vector<std::wstring> PrintersChangedByDriver(const DriverInfo& driver);
// Removes the printer and its registry key with everything below it (drivers stay).
LONG RemovePrinter(std::wstring_view name);

std::vector<PrinterInfo> ListPrinters();
std::optional<PrinterInfo> FindPrinter(std::wstring_view name);
// For a program given a printer's name: empty when a printer of that name can be opened (a
// shared printer on its server too), else "no printer named "NAME" (qelplat printer list names
// the printers)" or, when opening fails for another reason, "cannot open printer "NAME": WHY".
std::string PrinterNotOpenedMessage(std::wstring_view name);
std::optional<DriverInfo> FindPrinterDriver(std::wstring_view name, std::wstring_view environment = DefaultEnvironment);

// The printer and driver of an open handle (server name as the handle was opened).
std::optional<PrinterInfo> GetPrinterInfo(HANDLE printer);
std::optional<DriverInfo> GetPrinterDriverInfo(HANDLE printer, std::wstring_view environment = DefaultEnvironment);

// The registry path of a printer's data below HKEY_LOCAL_MACHINE.
std::wstring PrinterDataKeyPath(std::wstring_view printerName);

// An open printer that closes itself.
class PrinterHandle {
public:
    PrinterHandle() = default;
    explicit PrinterHandle(HANDLE printer) : m_printer(printer) { }
    ~PrinterHandle();
    PrinterHandle(PrinterHandle&& other) noexcept;
    PrinterHandle& operator=(PrinterHandle&& other) noexcept;
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;

    // ERROR_SUCCESS or the error of OpenPrinterW.
    LONG Open(std::wstring_view name, ACCESS_MASK access = PRINTER_ACCESS_USE);
    void Close();
    HANDLE get() const { return m_printer; }
    explicit operator bool() const { return m_printer != nullptr; }

private:
    HANDLE m_printer { nullptr };
};

} // namespace plat

// Spool jobs: StartDocPrinterW, WritePrinter, GetJobW, SetJobW, ...
#include "plat/SpoolJobs.h"
