#pragma once
// Checks of names taken from the store before they become parts of key paths or file names,
// and whole-value reads bounded by the size the store reports.
#include <string>
#include <string_view>
#include <vector>

#include "plat/WinTypes.h"

class RegistryOperationsSharedValues;
class RegistryOperationsLocalValue;
class RegistryOperations;

namespace registry_detail {

// One registry key name: not empty, no "\", no zero, at most 255 units.
bool IsOneKeyName(std::wstring_view name);

// A printer's unique identifier that may name a key and begin a file name: one key name,
// no "/" and no control character, not "." or "..".
bool IsSafeUniqueId(std::wstring_view id);

// A value read whole: size query, then a buffer of that size. A missing or empty value, or
// one that no longer fits when it is read, raises RegistryOperationFailure.
std::vector<plat::BYTE> ReadWholeLocal(RegistryOperationsLocalValue& operations, const wchar_t* valueName);
std::vector<plat::BYTE> ReadWholeShared(RegistryOperationsSharedValues& operations, const wchar_t* valueName,
    const wchar_t* subkey = nullptr);
std::vector<plat::BYTE> ReadWhole(RegistryOperations& operations, const wchar_t* valueName, bool shared);
// A value of a per-user subkey: a subkey that cannot be opened raises; a missing value
// gives false.
bool ReadWholeLocalSubkey(RegistryOperationsLocalValue& operations, const wchar_t* path, const wchar_t* valueName,
    std::vector<plat::BYTE>& data);

// UTF-16LE bytes up to the first zero unit or the end.
std::wstring TextOf(const std::vector<plat::BYTE>& data);
std::vector<plat::BYTE> Utf16Bytes(std::wstring_view text, bool withTerminator);

} // namespace registry_detail
