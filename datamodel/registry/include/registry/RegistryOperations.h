#pragma once
// Access to the two stores of a printer's persisted values:
// - the per-user store: HKEY_CURRENT_USER\Printers\Information\qPrint\<UniqueID> and its subkeys;
// - the shared store: the printer's data through the spooler, with the printer's
//   PrinterDriverData key of the machine registry as fall-back.
//
// Reads raise RegistryOperationFailure when a value is missing or empty; writes and deletions
// report nothing (a shared write that arrived nowhere is logged and kept in
// SharedWriteFailures), and shared writes are skipped when the write test says the user may not
// change the printer. Sizes are byte counts.
#include <string>
#include <vector>

#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "registry/RegistryOperationFailure.h"

// Per-user key of every printer: this path followed by the printer's "UniqueID".
inline constexpr const wchar_t* UserKeyPathPrefix = L"Printers\\Information\\qPrint\\";
inline constexpr const wchar_t* PrinterKeyPathPrefix = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
inline constexpr const wchar_t* PrinterDataKeyName = L"PrinterDriverData";

// Access rights of the per-user keys.
inline constexpr plat::REGSAM UserReadKeyAccess = 0x2001F; // KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY
inline constexpr plat::REGSAM UserWriteKeyAccess = plat::KEY_WRITE;

// The printer handle and name, and the shared store.
class RegistryOperationsSharedValues {
public:
    RegistryOperationsSharedValues(const wchar_t* printerName, plat::HANDLE printer);
    virtual ~RegistryOperationsSharedValues();
    RegistryOperationsSharedValues(const RegistryOperationsSharedValues&) = delete;
    RegistryOperationsSharedValues& operator=(const RegistryOperationsSharedValues&) = delete;

    // Opens the printer by name when there is no handle yet; a name that cannot be opened
    // raises. Returns whether this object opened the handle.
    bool OpenPrinter(plat::ACCESS_MASK access);

    // Reads a value of the printer's data into `buffer` (null: size query). On return `size`
    // holds the size the store reported; a buffer too small is no failure, the caller
    // compares sizes. Without any printer handle nothing is read and nothing raised.
    void ReadShared(const wchar_t* valueName, plat::BYTE* buffer, plat::DWORD* size, const wchar_t* subkey = nullptr);
    void WriteShared(const wchar_t* valueName, const plat::BYTE* data, plat::DWORD size, const wchar_t* subkey,
        plat::DWORD type);
    void DeleteShared(const wchar_t* valueName);

    // Whether the user may write this printer's shared data; tested once per printer and process.
    bool CanWriteSharedData();

    // The printer's PrinterDriverData key (or its subkey) of the machine registry; an empty
    // key when the printer's information cannot be obtained. A failed open raises.
    plat::RegKey OpenPrinterKey(bool forWrite, const wchar_t* subkey);
    bool IsRemotePrinter();

    // Names of the values of the printer's machine-registry key that begin with `prefix`.
    std::vector<std::wstring> ListSharedValueNames(const wchar_t* prefix);
    // Deletes a subkey of the printer's PrinterDriverData key; failures are ignored.
    void DeleteSharedSubkey(const wchar_t* subkey);

    plat::HANDLE GetPrinterHandle() const { return m_printer; }
    const std::wstring& GetPrinterName() const { return m_printerName; }

protected:
    // The printer's name as the write-test result is kept under; empty when unknown.
    std::wstring PrinterCacheName() const;
    // The name the spooler gives the printer of the handle; empty without one.
    std::wstring PrinterNameOfHandle() const;

private:
    struct PrinterKeyPlace {
        std::wstring keyName;
        std::wstring serverName;
        bool remote { false };
    };
    bool QueryPrinterKeyPlace(PrinterKeyPlace& place);
    // Unreached: neither the spooler nor the printer's key gave an answer about the rights (a
    // print server that is gone, a refusal for another reason than access), which is not kept.
    enum class Probe { Allowed, Refused, Unreached };
    Probe ProbeWrite();
    void ClosePrinterIfOpenedHere();
    // Logs the value as not written and keeps the reason in SharedWriteFailures.
    void NotWritten(const wchar_t* valueName, plat::LONG status) const;

    plat::HANDLE m_printer { nullptr };
    std::wstring m_printerName;
    bool m_openedHere { false };
    // The last write test reached neither the spooler nor the printer's key, and what the
    // spooler answered it.
    bool m_probeUnreached { false };
    plat::LONG m_probeStatus { 0 };
};

// The per-user key of the printer, opened on first need and kept.
class RegistryOperationsLocalValue : public RegistryOperationsSharedValues {
public:
    RegistryOperationsLocalValue(const wchar_t* printerName, plat::HANDLE printer);
    ~RegistryOperationsLocalValue() override;

    // "Printers\Information\qPrint\" + the printer's "UniqueID"; the prefix alone without
    // printer name and handle. Raises when the identifier cannot be read or is no key name.
    std::wstring GetUserKeyPath();

    // A null buffer is a size query (size must be 0 then). Raises when the key or value is
    // missing or empty; a buffer too small is no failure (size holds the size needed).
    void ReadLocal(const wchar_t* valueName, plat::BYTE* buffer, plat::DWORD* size, plat::DWORD* type);
    bool WriteLocal(const wchar_t* valueName, const plat::BYTE* data, plat::DWORD size, plat::DWORD type);
    void DeleteLocal(const wchar_t* valueName);
    void DeleteLocalSubkey(const wchar_t* subkey);
    void DeleteLocalSubkeyOf(const wchar_t* path, const wchar_t* subkey);

    static std::wstring JoinSubkeyPath(const wchar_t* first, const wchar_t* second);

    // Below the read key; raises when it cannot be opened. A null path gives an empty key.
    plat::RegKey OpenLocalSubkey(const wchar_t* path, plat::REGSAM access);
    // Below the write key; an empty key when the creation fails, raises when the write key
    // itself cannot be opened.
    plat::RegKey CreateLocalSubkey(const wchar_t* path);
    // Opens the subkey (failure raises) and queries the value; the query's status is returned
    // and `size` holds what the store reported.
    plat::LONG ReadLocalSubkeyValue(const wchar_t* path, const wchar_t* valueName, plat::BYTE* buffer,
        plat::DWORD* size);
    std::wstring ReadLocalSubkeyText(const wchar_t* first, const wchar_t* second, const wchar_t* valueName);
    std::vector<std::wstring> ListLocalSubkeyValueNames(const wchar_t* first, const wchar_t* second);
    bool WriteLocalSubkeyValue(const wchar_t* subkey, const wchar_t* valueName, const plat::BYTE* data,
        plat::DWORD size, const wchar_t* parentPath, bool flush);
    void DeleteLocalSubkeyValue(const wchar_t* first, const wchar_t* second, const wchar_t* valueName);

private:
    plat::HKEY ReadKey();
    plat::HKEY WriteKey();

    plat::RegKey m_writeKey;
    plat::RegKey m_readKey;
};

class RegistryOperations : public RegistryOperationsLocalValue {
public:
    // The name is copied, the handle borrowed. Reads "HostName" once, ignoring a failure.
    explicit RegistryOperations(const wchar_t* printerName, plat::HANDLE printer = nullptr);
    explicit RegistryOperations(plat::HANDLE printer);
    ~RegistryOperations() override;

    void ReadHostName();
    bool HasNoHostName() const { return m_hostName.empty(); }

    // shared = true: the shared store (no subkey), false: the per-user store.
    void Delete(const wchar_t* valueName, bool shared);
    void Read(const wchar_t* valueName, plat::BYTE* buffer, plat::DWORD* size, bool shared, plat::DWORD* type);
    void Write(const wchar_t* valueName, const plat::BYTE* data, plat::DWORD size, bool shared, plat::DWORD type);

protected:
    std::wstring m_hostName;
};
