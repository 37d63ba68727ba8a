#pragma once
// The stored accounting data (per-user "Accounting") and the name of the accounting file.
#include <cstdint>
#include <memory>
#include <string>

#include "registry/RegistryOperations.h"

class RegistryAccountService {
public:
    RegistryAccountService(const wchar_t* printerName, plat::HANDLE printer);
    virtual ~RegistryAccountService();

    // UniqueID + "_" + n + "_ac.qelkpx2"; valid until the next call. Raises
    // RegistryOperationFailure when the identifier cannot be read or is no plain file name.
    const wchar_t* GetAccountFileName(std::int32_t number);
    // The data, owned by the service until the next read or its destruction; returns the size.
    std::uint32_t ReadAccounting(const plat::BYTE** data);
    bool WriteAccounting(const plat::BYTE* data, plat::DWORD size);
    void DeleteAccounting();

private:
    RegistryOperations m_operations;
    std::wstring m_fileName;
    std::wstring m_printerName;
    plat::HANDLE m_printer { nullptr };
    std::unique_ptr<plat::BYTE[]> m_accountData;
};
