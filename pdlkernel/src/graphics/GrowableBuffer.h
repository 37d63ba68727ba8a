#pragma once
#include <cstdint>

// The descriptor of a buffer the kernel grows on request: requested size, current size, block.
struct GrowableBuffer {
    int32_t requested { 0 };
    int32_t current { 0 };
    void* buffer { nullptr };
};
