#pragma once
// Bump allocation over the memory the kernel lends a frame: blocks in multiples of 4 bytes,
// nothing returned singly; `reset` starts the frame over.
#include <cstddef>
#include <cstdint>

namespace qz::raster {

class FrameArena {
public:
    FrameArena() = default;
    FrameArena(void* memory, size_t bytes) { attach(memory, bytes); }

    void attach(void* memory, size_t bytes)
    {
        m_base = static_cast<uint8_t*>(memory);
        m_size = memory ? bytes : 0;
        m_used = 0;
    }
    void reset() { m_used = 0; }
    // Null when the lent memory is used up. Blocks are 8-byte aligned when the base is.
    void* allocate(size_t bytes)
    {
        const size_t need = (bytes + 7) / 8 * 8;
        if (!m_base || need > m_size - m_used)
            return nullptr;
        void* p = m_base + m_used;
        m_used += need;
        return p;
    }
    size_t used() const { return m_used; }
    size_t capacity() const { return m_size; }

private:
    uint8_t* m_base { nullptr };
    size_t m_size { 0 };
    size_t m_used { 0 };
};

} // namespace qz::raster
