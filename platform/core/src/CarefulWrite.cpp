#include "plat/CarefulWrite.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "FileInternal.h"
#include "plat/Errors.h"

namespace plat {
namespace {

// Longest part of the target's name kept in the temporary name, so that it stays within the
// file system's 255 bytes.
constexpr std::size_t kNameKept = 200;

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// ".<name>.<16 hex digits>": hidden, beside the target, a new name at each call.
std::string TemporaryName(const std::string& name)
{
    static std::atomic<std::uint64_t> counter { 0 };
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
            ^ (static_cast<std::uint64_t>(::getpid()) << 32);
    random ^= counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
    return "." + name.substr(0, kNameKept) + "." + hex;
}

// The new file while it is written: removed unless it was renamed into place.
class NewFile {
public:
    NewFile(int folder, std::string name, int fd) : m_folder(folder), m_name(std::move(name)), m_fd(fd) { }
    ~NewFile()
    {
        if (!m_placed) {
            const int saved = errno;
            m_fd.close();
            ::unlinkat(m_folder, m_name.c_str(), 0);
            errno = saved;
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return m_fd.get(); }
    bool close() { return m_fd.close(); }
    bool renameTo(const std::string& target)
    {
        m_placed = ::renameat(m_folder, m_name.c_str(), m_folder, target.c_str()) == 0;
        return m_placed;
    }

private:
    int m_folder;
    std::string m_name;
    OwnedDescriptor m_fd;
    bool m_placed { false };
};

WriteOutcome Fail(WriteOutcome outcome, int error)
{
    SetLastError(static_cast<DWORD>(ErrorFromErrno(error)));
    return outcome;
}

} // namespace

WriteOutcome ReplaceFileCarefully(const std::filesystem::path& target, std::filesystem::perms permissions,
    const std::function<bool(const WriteChunk& write)>& fill)
{
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_NAME));
        return WriteOutcome::CannotCreate;
    }
    const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
    const OwnedDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return Fail(WriteOutcome::CannotCreate, errno);
    std::string temporary;
    int fd = -1;
    // A name taken meanwhile (or a link planted under it) is passed over for another.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryName(name);
        fd = ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(WriteOutcome::CannotCreate, errno);
    NewFile file(folder.get(), temporary, fd);
    bool written = true;
    const bool filled = fill([&](const unsigned char* data, std::size_t size) {
        written = written && WriteAll(file.fd(), data, size);
        return written;
    });
    if (!written)
        return Fail(WriteOutcome::Failed, errno);
    if (!filled) {
        SetLastError(static_cast<DWORD>(ERROR_CANCELLED));
        return WriteOutcome::Stopped;
    }
    // Exactly the asked permissions (the umask may have taken some), set before the file has
    // its name.
    const auto mode = static_cast<mode_t>(permissions & std::filesystem::perms::all);
    if (::fchmod(file.fd(), mode) != 0 || ::fsync(file.fd()) != 0 || !file.close())
        return Fail(WriteOutcome::Failed, errno);
    if (!file.renameTo(name))
        return Fail(WriteOutcome::Failed, errno);
    // The rename itself reaches the disk with the folder; the file is in place either way.
    ::fsync(folder.get());
    SetLastError(static_cast<DWORD>(ERROR_SUCCESS));
    return WriteOutcome::Written;
}

WriteOutcome WriteSecretFile(const std::filesystem::path& path, const void* data, std::size_t size)
{
    return ReplaceFileCarefully(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        [&](const WriteChunk& write) { return write(static_cast<const unsigned char*>(data), size); });
}

} // namespace plat
