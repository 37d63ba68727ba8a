#pragma once
// A list of texts in a per-user subkey, one REG_BINARY value per text (UTF-16, no terminator),
// named by the local time it was added: 17 digits, year to milliseconds, so names sort by age.
#include <cstdint>
#include <string>
#include <vector>

#include "registry/RegistryOperations.h"

class RegistryTimestampedList {
public:
    RegistryTimestampedList(const wchar_t* printerName, plat::HANDLE printer, const wchar_t* subkeyName);
    virtual ~RegistryTimestampedList();

    bool Add(const std::wstring& text);
    // Removes the oldest entry first when the list holds at least `limit` entries.
    bool AddBounded(const std::wstring& text, std::int32_t limit);
    // In enumeration order; raises RegistryOperationFailure.
    std::vector<std::wstring> ReadAll();
    std::int32_t Count();
    // The oldest text, deleted; the empty text when there is none or it cannot be read.
    std::wstring PopOldest();
    // Raises RegistryOperationFailure when the subkey cannot be listed.
    bool RemoveOldestIfAtLeast(std::int32_t limit);
    // The first entry holding the text gets a new, newest name.
    void MoveToNewest(const std::wstring& text);

    // The entry name for the current local time.
    static std::wstring EntryName();

private:
    std::wstring ReadEntry(const std::wstring& name);

    std::wstring m_subkeyName;
    RegistryOperations m_operations;
};
