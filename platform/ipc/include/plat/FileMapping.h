#pragma once
// File mappings backed by the platform (the page file on Windows), named as in plat/Sync.h.
// A new mapping is zero-filled. Creating an existing name opens it with its own size and
// sets ERROR_ALREADY_EXISTS. A view keeps the mapping alive after its handles are closed.
#include "plat/Errors.h"
#include "plat/Handle.h"

#include <cstddef>

namespace plat {

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD FILE_MAP_COPY = 0x0001;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// `file` must be INVALID_HANDLE_VALUE (mappings of files are not supported); the size must not be 0.
HANDLE CreateFileMappingW(HANDLE file, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow,
                          const wchar_t* name) noexcept;
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, const wchar_t* name) noexcept;

// The offset must be a multiple of 65536 (ERROR_MAPPED_ALIGNMENT); 0 bytes maps to the end.
void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                    std::size_t bytes) noexcept;
// Takes the address MapViewOfFile returned; anything else is ERROR_INVALID_ADDRESS.
BOOL UnmapViewOfFile(const void* base) noexcept;

// Owns one view and unmaps it.
class UniqueView {
public:
    UniqueView() = default;
    explicit UniqueView(void* base) noexcept : m_base(base) {}
    ~UniqueView() { reset(); }
    UniqueView(UniqueView&& other) noexcept : m_base(other.m_base) { other.m_base = nullptr; }
    UniqueView& operator=(UniqueView&& other) noexcept
    {
        if (this != &other) {
            reset(other.m_base);
            other.m_base = nullptr;
        }
        return *this;
    }
    UniqueView(const UniqueView&) = delete;
    UniqueView& operator=(const UniqueView&) = delete;

    void* get() const noexcept { return m_base; }
    void reset(void* base = nullptr) noexcept
    {
        if (m_base)
            UnmapViewOfFile(m_base);
        m_base = base;
    }
    explicit operator bool() const noexcept { return m_base != nullptr; }

private:
    void* m_base { nullptr };
};

} // namespace plat
