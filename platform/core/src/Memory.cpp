#include "plat/Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "plat/Errors.h"

namespace plat {

void* LocalAlloc(UINT flags, std::size_t bytes)
{
    const std::size_t size = bytes ? bytes : 1;
    void* memory = (flags & LMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (!memory)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

void* LocalFree(void* memory)
{
    std::free(memory);
    return nullptr;
}

namespace {

// Copies through a pipe: the kernel answers a source or destination page that cannot be read or
// written with EFAULT instead of a signal. For where process_vm_writev is not allowed.
bool CopyThroughPipe(std::uint8_t* destination, const std::uint8_t* source, std::size_t length)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    bool copied = true;
    while (copied && length > 0) {
        // Less than the pipe's capacity, so the write never waits for a reader.
        const std::size_t part = std::min<std::size_t>(length, 4096);
        copied = ::write(ends[1], source, part) == static_cast<ssize_t>(part)
            && ::read(ends[0], destination, part) == static_cast<ssize_t>(part);
        destination += part;
        source += part;
        length -= part;
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return copied;
}

} // namespace

BOOL CopyMemoryGuarded(void* destination, const void* source, std::size_t length)
{
    auto* to = static_cast<std::uint8_t*>(destination);
    const auto* from = static_cast<const std::uint8_t*>(source);
    while (length > 0) {
        // The kernel copies within this process and answers a bad page with EFAULT.
        const std::size_t part = std::min<std::size_t>(length, std::size_t { 1 } << 30);
        iovec local { const_cast<std::uint8_t*>(from), part };
        iovec remote { to, part };
        const ssize_t written = ::process_vm_writev(::getpid(), &local, 1, &remote, 1, 0);
        if (written < 0 && (errno == ENOSYS || errno == EPERM)) {
            if (CopyThroughPipe(to, from, length))
                return TRUE_;
            SetLastError(ERROR_NOACCESS);
            return FALSE_;
        }
        if (written != static_cast<ssize_t>(part)) {
            SetLastError(ERROR_NOACCESS);
            return FALSE_;
        }
        to += part;
        from += part;
        length -= part;
    }
    return TRUE_;
}

} // namespace plat
