#pragma once
// Kernel-object handles: process-wide numbers, closed with CloseHandle.
// Events, semaphores, mutexes, file mappings, processes and threads share one table,
// so a handle value can be written down as a number and closed later (as Windows allows).
#include "plat/WinTypes.h"

#include <cstdint>

namespace plat {


// FALSE with ERROR_INVALID_HANDLE for a value that is not an open handle.
BOOL CloseHandle(HANDLE handle) noexcept;

// Owns one handle and closes it.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) noexcept : m_handle(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const noexcept { return m_handle; }
    HANDLE release() noexcept
    {
        HANDLE h = m_handle;
        m_handle = nullptr;
        return h;
    }
    void reset(HANDLE handle = nullptr) noexcept
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }
    bool valid() const noexcept { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    explicit operator bool() const noexcept { return valid(); }

private:
    HANDLE m_handle { nullptr };
};

} // namespace plat
