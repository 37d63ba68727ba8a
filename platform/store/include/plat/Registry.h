#pragma once
// The registry of the platform: HKEY_CURRENT_USER (one per user) and HKEY_LOCAL_MACHINE
// (shared), kept in the store of the platform root. Keys and value names compare without
// case, values are kept byte for byte with their type, and enumeration follows the order in
// which keys and values were first created.
//
// The free functions have the Win32 shape and results, so callers translate line by line;
// RegKey is the RAII form for new code.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/AccessRights.h"
#include "plat/Errors.h"
#include "plat/WinTypes.h"

namespace plat {

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

struct FILETIME {
    DWORD dwLowDateTime { 0 };
    DWORD dwHighDateTime { 0 };
};

// The predefined roots, with the handle values Windows gives them.
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(0x80000001)));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(0x80000002)));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Options and dispositions of RegCreateKeyExW.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1; // kept like a non-volatile key
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Windows limits, in UTF-16 units.
inline constexpr std::size_t MaxKeyNameLength = 255;
inline constexpr std::size_t MaxValueNameLength = 16383;

// Key paths use "\" between key names; a leading "\" or an empty name is refused
// (ERROR_BAD_PATHNAME). A null or empty path names the key itself.
LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM desired, PHKEY result);
LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* keyClass, DWORD options,
    REGSAM desired, void* securityAttributes, PHKEY result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);

// A null `data` with a size pointer is a size query (ERROR_SUCCESS and the size); a buffer
// too small gives ERROR_MORE_DATA and the size needed. Data come back exactly as stored.
LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValueW(HKEY key, const wchar_t* valueName);

// Refused with ERROR_ACCESS_DENIED when the key has subkeys.
LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey);
// The key with all its subkeys and values; with a null subKey, what is below the key.
LONG RegDeleteTreeW(HKEY key, const wchar_t* subKey);

// Sizes of names are in characters: on entry the buffer's capacity including the
// terminator, on success the name's length without it.
LONG RegEnumValueW(HKEY key, DWORD index, wchar_t* valueName, DWORD* valueNameSize, DWORD* reserved, DWORD* type,
    BYTE* data, DWORD* dataSize);
LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved, wchar_t* keyClass,
    DWORD* keyClassSize, FILETIME* lastWriteTime);

// Sets a value in a subkey, creating the subkey when missing, in one step.
LONG RegSetKeyValueW(HKEY key, const wchar_t* subKey, const wchar_t* valueName, DWORD type, const void* data,
    DWORD dataSize);
LONG RegDeleteKeyValueW(HKEY key, const wchar_t* subKey, const wchar_t* valueName);

// Only this machine has a registry: a null or empty name, "localhost" or the host's own
// name give a new handle to the local root; any other machine ERROR_BAD_NETPATH.
LONG RegConnectRegistryW(const wchar_t* machineName, HKEY key, PHKEY result);

// A registry value as read.
struct RegValue {
    std::wstring name;
    DWORD type { REG_NONE };
    std::vector<BYTE> data;
};

// An open key that closes itself.
class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY key) : m_key(key) { }
    ~RegKey();
    RegKey(RegKey&& other) noexcept;
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    LONG Open(HKEY parent, std::wstring_view path, REGSAM access);
    LONG Create(HKEY parent, std::wstring_view path, REGSAM access, DWORD* disposition = nullptr);
    void Close();

    HKEY get() const { return m_key; }
    HKEY release();
    explicit operator bool() const { return m_key != nullptr; }

    LONG QueryValue(std::wstring_view name, DWORD* type, std::vector<BYTE>& data) const;
    LONG SetValue(std::wstring_view name, DWORD type, const void* data, std::size_t size);
    LONG DeleteValue(std::wstring_view name);

    // A REG_SZ/REG_EXPAND_SZ value up to its first zero; nullopt when missing or of another type.
    std::optional<std::wstring> QueryString(std::wstring_view name) const;
    std::optional<DWORD> QueryDword(std::wstring_view name) const;
    LONG SetString(std::wstring_view name, std::wstring_view text);
    LONG SetDword(std::wstring_view name, DWORD value);

    // Values and subkey names in enumeration order (empty on failure).
    std::vector<RegValue> Values() const;
    std::vector<std::wstring> SubkeyNames() const;

private:
    HKEY m_key { nullptr };
};

} // namespace plat
