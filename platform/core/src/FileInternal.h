#pragma once
#include <sys/types.h>
#include <unistd.h>

#include "plat/File.h"

namespace plat {

// A descriptor closed when the object ends.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd) : m_fd(fd) { }
    ~OwnedDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now; false when the close reports an error (a write that did not reach the file).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// CreateFileW with the permission bits a new file gets (less the umask).
File CreateFileWithMode(const std::filesystem::path& path, DWORD access, DWORD shareMode,
    DWORD disposition, DWORD flagsAndAttributes, mode_t mode);

} // namespace plat
