#pragma once
// A table address in a parameter: two unsigned values, the low and the high 32 bits.
#include "framework/IParameter.h"

#include <cstdint>

inline void setAddressValue(IParameter& p, const void* address)
{
    const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
    p.SetUnsigned(0, static_cast<uint32_t>(a));
    p.SetUnsigned(1, static_cast<uint32_t>(a >> 32));
}

inline void* addressValue(IParameter& p)
{
    if (p.GetCount() < 2)
        return nullptr;
    const uint64_t a = static_cast<uint64_t>(p.GetUnsigned(1)) << 32 | p.GetUnsigned(0);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(a));
}
