#pragma once
// The registry's keys and values in the store, by key id. Every function runs inside a
// Transaction of the caller.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"
#include "plat/WinTypes.h"

namespace plat::store {

using KeyId = std::int64_t;

// A root that has no row yet: nothing is found below it.
inline constexpr KeyId NoKey = -1;

enum class Hive { CurrentUser, LocalMachine };

// The length of a text in UTF-16 units, as Windows counts its limits.
std::size_t Utf16Length(std::wstring_view text);

// The form names are compared in: upper case by Unicode's simple mapping, the same in every
// process whatever its locale, as UTF-8.
std::string FoldName(std::wstring_view name);

// Splits a key path at "\". Empty path: no names. A leading "\" or an empty name gives
// ERROR_BAD_PATHNAME; a name over 255 UTF-16 units or with a zero ERROR_INVALID_PARAMETER.
LONG SplitKeyPath(std::wstring_view path, std::vector<std::wstring>& names);
// ERROR_SUCCESS for a usable value name (at most 16383 UTF-16 units, no zero).
LONG CheckValueName(std::wstring_view name);
// Longest value data accepted.
inline constexpr std::size_t MaxValueSize = 32u * 1024u * 1024u;

// The root of a hive (HKEY_CURRENT_USER is the calling user's), NoKey when not made yet.
KeyId FindRoot(Database& db, Hive hive);
KeyId EnsureRoot(Database& db, Hive hive);

bool KeyExists(Database& db, KeyId key);
std::optional<KeyId> FindChild(Database& db, KeyId parent, std::wstring_view name);
// The key at names below start; nullopt when one is missing.
std::optional<KeyId> Walk(Database& db, KeyId start, const std::vector<std::wstring>& names);
// The same, creating what is missing; `created` tells whether anything was.
KeyId WalkCreate(Database& db, KeyId start, const std::vector<std::wstring>& names, bool& created);
bool HasChildren(Database& db, KeyId key);
// Deletes the key and its values (the caller has checked it has no subkeys).
void DeleteKey(Database& db, KeyId key);
// Deletes everything below the key: subkeys at any depth and the key's own values.
void DeleteBelow(Database& db, KeyId key);

struct StoredValue {
    std::wstring name;
    DWORD type { 0 };
    std::vector<std::uint8_t> data;
};

std::optional<StoredValue> GetValue(Database& db, KeyId key, std::wstring_view name);
// Sets a value; an existing one keeps its place and the case of its name.
void PutValue(Database& db, KeyId key, std::wstring_view name, DWORD type, std::span<const std::uint8_t> data);
bool RemoveValue(Database& db, KeyId key, std::wstring_view name);
std::optional<StoredValue> ValueAt(Database& db, KeyId key, DWORD index);

struct ChildKey {
    std::wstring name;
    std::int64_t written { 0 };
};
std::optional<ChildKey> ChildAt(Database& db, KeyId key, DWORD index);

std::vector<StoredValue> ListValues(Database& db, KeyId key);
std::vector<ChildKey> ListChildren(Database& db, KeyId key);

// Whether a machine name ("\\host", "host", empty) names this machine.
bool IsThisMachine(std::wstring_view name);

// The time of the last change, as a Windows FILETIME count.
std::int64_t NowFileTime();

} // namespace plat::store
