/*
 * Writes job output through a Delivery object, called in the order Prepare, CopyFrom, Publish.
 * Prepare vets the target and leaves an open folder descriptor and a new temporary file, CopyFrom
 * fills and syncs that file, and Publish renames it within the same folder. Discard closes the
 * descriptors and removes an unpublished file; Prepare, Publish and the destructor go through it,
 * so one object can serve several deliveries in turn. Failures come back as Windows error codes
 * derived from errno.
 */
#include "Delivery.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "plat/Errors.h"
#include "plat/Root.h"
#include "plat/SpoolJobs.h"

namespace plat::store {

namespace {

std::string RandomHex()
{
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = (static_cast<std::uint64_t>(std::random_device {}()) << 32) ^ std::random_device {}();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

LONG WriteErrorFromErrno(int err) noexcept
{
    return err == ENOSPC || err == EDQUOT ? ERROR_DISK_FULL : ErrorFromErrno(err);
}

namespace {

LONG FileError(int err)
{
    if (err == ENOENT || err == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    return ErrorFromErrno(err);
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO is put there for the caller to translate;
        // otherwise a stale value would be reported.
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether `path` is `folder` or lies below it (both canonical).
bool Within(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // With folder /r/spool, the path /r/spool/a gives "a" and /r/spool itself gives ".", both
    // within; /r/out gives "../out", which is not.
    auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

LONG CheckOutsideSpoolFolder(const std::filesystem::path& target)
{
    std::error_code ec;
    auto spool = std::filesystem::canonical(SpoolFolder(), ec);
    if (ec)
        return FileError(ec.value());
    // Only the parent is resolved, because the rename replaces a link at the last name instead of
    // following it.
    auto folder = std::filesystem::weakly_canonical(target.parent_path(), ec);
    if (ec)
        return FileError(ec.value());
    if (Within(folder, spool))
        return ERROR_ACCESS_DENIED;
    // Nor over the store's own database files.
    auto root = std::filesystem::canonical(PlatformRoot(), ec);
    // The prefix also covers the -wal, -shm and -reserve files beside the database.
    if (!ec && folder == root && target.filename().string().starts_with("store.db"))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

Delivery::~Delivery() { Discard(); }

void Delivery::Discard() noexcept
{
    if (m_file >= 0)
        ::close(m_file);
    // The name is relative to m_dir, so the unlink has to come before that descriptor is closed.
    if (!m_published && !m_tempName.empty() && m_dir >= 0)
        ::unlinkat(m_dir, m_tempName.c_str(), 0);
    if (m_dir >= 0)
        ::close(m_dir);
    m_file = m_dir = -1;
    m_tempName.clear();
}

LONG Delivery::Prepare(const std::filesystem::path& target, std::uint32_t jobId)
{
    Discard();
    m_published = false;
    std::string name = target.filename().string();
    if (!target.is_absolute() || name.empty() || name == "." || name == "..")
        return ERROR_INVALID_NAME;
    if (LONG status = CheckOutsideSpoolFolder(target))
        return status;
    m_dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dir < 0)
        return FileError(errno);
    // A regular file (or a link, which the rename replaces) or nothing: never a folder, a device
    // or a pipe.
    struct stat info {};
    if (::fstatat(m_dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return ERROR_ACCESS_DENIED;
    } else if (errno != ENOENT) {
        return FileError(errno);
    }
    m_targetName = name;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = ".qelspool-" + std::to_string(jobId) + "-" + RandomHex() + ".tmp";
        // EEXIST leads to another random name, up to 16 tries; any other error ends Prepare at
        // once.
        m_file = ::openat(m_dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_file >= 0) {
            m_tempName = temp;
            return ERROR_SUCCESS;
        }
        if (errno != EEXIST)
            return FileError(errno);
    }
    return ERROR_FILE_EXISTS;
}

LONG Delivery::CopyFrom(int from)
{
    if (m_file < 0)
        return ERROR_INVALID_HANDLE;
    std::vector<char> buffer(1 << 20);
    off_t offset = 0;
    for (;;) {
        // pread takes an explicit offset, so the copy starts at byte 0 wherever the descriptor
        // stands and leaves its position unmoved.
        ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ErrorFromErrno(errno);
        if (n == 0)
            break;
        if (!WriteAll(m_file, buffer.data(), static_cast<std::size_t>(n)))
            return WriteErrorFromErrno(errno);
        offset += n;
    }
    // Synced before the rename, so that a crash cannot leave the target name on data that never
    // reached the disk.
    if (::fsync(m_file) != 0)
        return WriteErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

LONG Delivery::Publish()
{
    if (m_file < 0 || m_tempName.empty())
        return ERROR_INVALID_HANDLE;
    if (::renameat(m_dir, m_tempName.c_str(), m_dir, m_targetName.c_str()) != 0)
        return FileError(errno);
    // Set before Discard, which would otherwise try to unlink the temporary name.
    m_published = true;
    ::fsync(m_dir);
    Discard();
    return ERROR_SUCCESS;
}

} // namespace plat::store
