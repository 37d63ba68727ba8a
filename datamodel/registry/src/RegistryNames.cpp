#include "RegistryNames.h"

#include "plat/Text.h"
#include "registry/RegistryOperations.h"

using namespace plat;

namespace registry_detail {

namespace {

[[noreturn]] void Fail() { throw RegistryOperationFailure(); }

// The size query and the read that follows; the value may not grow in between.
template <typename ReadFunction>
std::vector<BYTE> ReadWith(ReadFunction read)
{
    DWORD size = 0;
    read(nullptr, &size);
    if (size == 0)
        Fail();
    std::vector<BYTE> data(size, 0);
    DWORD got = size;
    read(data.data(), &got);
    if (got == 0 || got > size)
        Fail();
    data.resize(got);
    return data;
}

} // namespace

bool IsOneKeyName(std::wstring_view name)
{
    return !name.empty() && name.size() <= MaxKeyNameLength && name.find(L'\\') == std::wstring_view::npos
        && name.find(L'\0') == std::wstring_view::npos;
}

bool IsSafeUniqueId(std::wstring_view id)
{
    if (!IsOneKeyName(id) || id == L"." || id == L"..")
        return false;
    for (wchar_t c : id)
        if (c == L'/' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::vector<BYTE> ReadWholeLocal(RegistryOperationsLocalValue& operations, const wchar_t* valueName)
{
    return ReadWith([&](BYTE* buffer, DWORD* size) { operations.ReadLocal(valueName, buffer, size, nullptr); });
}

std::vector<BYTE> ReadWholeShared(RegistryOperationsSharedValues& operations, const wchar_t* valueName,
    const wchar_t* subkey)
{
    return ReadWith([&](BYTE* buffer, DWORD* size) { operations.ReadShared(valueName, buffer, size, subkey); });
}

std::vector<BYTE> ReadWhole(RegistryOperations& operations, const wchar_t* valueName, bool shared)
{
    return shared ? ReadWholeShared(operations, valueName) : ReadWholeLocal(operations, valueName);
}

bool ReadWholeLocalSubkey(RegistryOperationsLocalValue& operations, const wchar_t* path, const wchar_t* valueName,
    std::vector<BYTE>& data)
{
    data.clear();
    RegKey key = operations.OpenLocalSubkey(path, UserReadKeyAccess);
    DWORD size = 0;
    if (!key || RegQueryValueExW(key.get(), valueName, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return false;
    data.assign(size, 0);
    DWORD got = size;
    if (RegQueryValueExW(key.get(), valueName, nullptr, nullptr, data.data(), &got) != ERROR_SUCCESS || got > size)
        Fail();
    data.resize(got);
    return true;
}

std::wstring TextOf(const std::vector<BYTE>& data) { return FromUtf16LeBytes(data.data(), data.size()); }

std::vector<BYTE> Utf16Bytes(std::wstring_view text, bool withTerminator)
{
    return ToUtf16LeBytes(text, withTerminator);
}

} // namespace registry_detail
