#pragma once
// File mappings backed by the platform (the page file on Windows), named as in plat/Sync.h,
// and unnamed mappings of open files. A new page-file mapping is zero-filled. Creating an
// existing name opens it with its own size and sets ERROR_ALREADY_EXISTS. A view keeps the
// mapping alive after its handles are closed, and a mapping of a file keeps the file open.
#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/Handle.h"

#include <cstddef>

namespace plat {

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD PAGE_EXECUTE_READ = 0x20;
inline constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;
inline constexpr DWORD FILE_MAP_COPY = 0x0001;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_EXECUTE = 0x0020;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// GetSystemInfo, the two fields the mappings need: the page size, and the allocation
// granularity (65536) of which every view's offset is a multiple.
struct SYSTEM_INFO {
    DWORD dwPageSize { 0 };
    DWORD dwAllocationGranularity { 0 };
};
void GetSystemInfo(SYSTEM_INFO* info) noexcept;

// A page-file mapping: `file` must be INVALID_HANDLE_VALUE, the protection PAGE_READONLY or
// PAGE_READWRITE, and the size must not be 0.
HANDLE CreateFileMappingW(HANDLE file, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow,
                          const wchar_t* name) noexcept;
// A mapping of an open file (unnamed: a name is ERROR_INVALID_PARAMETER). The protection is
// PAGE_READONLY, PAGE_READWRITE, PAGE_EXECUTE_READ or PAGE_EXECUTE_READWRITE, and the file must
// be open for reading, and for writing too where the protection writes (else ERROR_ACCESS_DENIED).
// A size of 0 is the file's size, and an empty file cannot be mapped (ERROR_FILE_INVALID); a
// larger size extends a file the protection writes, and is ERROR_ACCESS_DENIED for one it
// does not. The mapping keeps its own reference to the open file: closing `file` ends neither.
HANDLE CreateFileMappingW(
    const File& file, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow, const wchar_t* name) noexcept;
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, const wchar_t* name) noexcept;

// The offset must be a multiple of the allocation granularity (ERROR_MAPPED_ALIGNMENT); 0 bytes
// maps to the end. FILE_MAP_WRITE needs a mapping that writes and FILE_MAP_EXECUTE one that
// executes (else ERROR_ACCESS_DENIED). FILE_MAP_COPY (alone or with FILE_MAP_EXECUTE) is a
// copy-on-write view of a file mapping: its writes stay in the view, never reach the file;
// page-file mappings have no copy-on-write views (ERROR_INVALID_PARAMETER).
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
