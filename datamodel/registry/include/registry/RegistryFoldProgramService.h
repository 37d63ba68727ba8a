#pragma once
// The names of the printer's fold programs: "FoldProgramsNumber" (one byte) in the per-user key
// and in the shared data, and per program k a packed value "FoldProgram" + k (five digits at
// least) with the field "Program", in the shared data and in the per-user subkey
// "Folder\FoldProgram".
#include <cstdint>
#include <string>
#include <vector>

#include "registry/RegistryOperations.h"

class RegistryFoldProgramService {
public:
    RegistryFoldProgramService(const wchar_t* printerName, plat::HANDLE printer);
    virtual ~RegistryFoldProgramService();

    // Per-user first unless the shared data holds no host name; raises RegistryOperationFailure.
    const std::vector<std::wstring>& GetFoldPrograms();
    void SetFoldPrograms(const std::vector<std::wstring>& names);

    const std::vector<std::wstring>& ReadLocalFoldPrograms();
    const std::vector<std::wstring>& ReadSharedFoldPrograms();
    // The stored count, or else the number of consecutive values; 0 counted raises.
    std::int32_t GetSharedFoldProgramCount();
    std::int32_t CountSharedFoldPrograms();
    std::int32_t GetLocalFoldProgramCount();
    void DeleteFoldPrograms();
    void SetLocalFoldProgramCount(std::int32_t count);
    void SetSharedFoldProgramCount(std::int32_t count);

    // "FoldProgram" + k, padded with zeros to five digits.
    static std::wstring FoldProgramValueName(std::int32_t index);

private:
    RegistryOperations m_operations;
    std::vector<std::wstring> m_names;
};
