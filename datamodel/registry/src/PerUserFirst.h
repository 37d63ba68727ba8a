#pragma once
// The reading rule of the stored device configuration: without a host name in the printer's
// shared data, the shared data only; otherwise the per-user key first, then the shared data.
#include "registry/RegistryOperations.h"

namespace registry_detail {

template <typename ReadFunction>
auto ReadPerUserFirst(const RegistryOperations& operations, ReadFunction read) -> decltype(read(false))
{
    if (operations.HasNoHostName())
        return read(true);
    try {
        return read(false);
    } catch (const RegistryOperationFailure&) {
        return read(true);
    }
}

// Per-user or shared write that reports nothing.
inline void WriteQuietly(RegistryOperations& operations, const wchar_t* valueName, const plat::BYTE* data,
    plat::DWORD size, bool shared)
{
    static const plat::BYTE none = 0;
    try {
        operations.Write(valueName, data ? data : &none, size, shared, plat::REG_BINARY);
    } catch (const RegistryOperationFailure&) {
    }
}

inline void DeleteQuietly(RegistryOperations& operations, const wchar_t* valueName, bool shared)
{
    try {
        operations.Delete(valueName, shared);
    } catch (const RegistryOperationFailure&) {
    }
}

} // namespace registry_detail
