#pragma once
// The names of a per-user subkey of a printer (the Pivtray history): one REG_SZ value per name,
// named by the local time it was stored (17 digits, year to milliseconds), so the smallest value
// name is the oldest name. The same subkey is the timestamped list the document settings keep.
#include <string>
#include <vector>

#include "registry/RegistryTimestampedList.h"

class RegistryNameListService : public RegistryTimestampedList {
public:
    RegistryNameListService(const wchar_t* subkeyName, const wchar_t* printerName, plat::HANDLE printer);

    // The data of every value of the subkey, in the registry's enumeration order; raises
    // RegistryOperationFailure.
    std::vector<std::wstring> ReadNames() { return ReadAll(); }
    // The name with the smallest value name, deleted; the empty text when the values cannot be
    // listed or read.
    std::wstring RemoveOldest() { return PopOldest(); }
    // Writes the name (its characters, no terminator) under TimeStampName(); whether it was written.
    bool StoreName(const std::wstring& name);
    // The current local time as 17 decimal digits.
    static std::wstring TimeStampName() { return EntryName(); }

private:
    std::wstring m_subkey;
    RegistryOperations m_writer;
};
