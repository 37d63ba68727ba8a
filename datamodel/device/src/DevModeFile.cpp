#include "device/DevModeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "device/DeviceExceptions.h"
#include "devmode/DevModeCheck.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "plat/Text.h"

namespace vexa {

namespace {

// No DEVMODE is larger than its two 16-bit size fields allow.
constexpr off_t MaximumDevModeFile = 2 * 65536;

[[noreturn]] void FileFailure()
{
    LogClient::Log(GetLogger(), L"DataModel", L"Conversion from file to devmode failed.", 2);
    throw ConversionFileToDevModeFailure();
}

// A base name names a file stem in the folder, never a path.
bool IsFileStem(const wchar_t* base)
{
    if (!base || !*base)
        return false;
    for (const wchar_t* c = base; *c; ++c) {
        if (*c == L'/' || *c == L'\\' || *c < 0x20 || *c == 0x7f)
            return false;
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

DevModeFile::DevModeFile(const wchar_t* baseName, const wchar_t* folder, int jobNumber)
{
    if (IsFileStem(baseName) && folder && *folder && jobNumber >= 1) {
        wchar_t name[300] = {};
        if (BuildJobFileName(name, std::size(name), baseName, 1, jobNumber, 1)) {
            m_path = folder;
            if (m_path.back() != L'/')
                m_path += L'/';
            m_path += name;
        }
    }
    if (m_path.empty())
        FileFailure();

    // Not through a link, and never blocking on something that is not a plain file.
    const FileDescriptor fd(::open(plat::ToUtf8(m_path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0
        || info.st_size > MaximumDevModeFile)
        FileFailure();
    std::vector<std::byte> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            FileFailure();
        done += static_cast<std::size_t>(got);
    }
    if (!isReadableDevMode(bytes))
        FileFailure();
    m_buffer = std::move(bytes);
}

} // namespace vexa
