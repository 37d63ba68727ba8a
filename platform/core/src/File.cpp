/*
 * Gives Windows-style file calls on top of POSIX descriptors. Both CreateFileW overloads end in
 * CreateFileWithMode, which opens without truncating, checks what was opened, restores blocking
 * mode, takes a flock and only then cuts the file and stores its attributes. The File returned
 * owns the descriptor, with -1 meaning none, and the lock goes with it. Failures are reported
 * through the thread's last error; _access and _waccess use errno instead.
 */
#include "plat/File.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

#include "FileInternal.h"
#include "plat/Errors.h"
#include "plat/Text.h"

namespace plat {

namespace {

void SetErrno(int err)
{
    SetLastError(static_cast<DWORD>(ErrorFromErrno(err)));
}

// The attributes a file keeps in its extended attribute, as a decimal number.
constexpr DWORD kKeptAttributes
    = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY;
constexpr const char* kAttributesName = "user.plat.attributes";

// Gives a file this call made or replaced the kept attributes asked for; a file system without
// extended attributes keeps none, which is not a failure.
void KeepAttributes(int fd, DWORD flagsAndAttributes, bool created)
{
    const DWORD kept = flagsAndAttributes & kKeptAttributes;
    if (kept == 0) {
        if (!created)
            ::fremovexattr(fd, kAttributesName); // a replaced file loses what it kept
        return;
    }
    const std::string text = std::to_string(kept);
    ::fsetxattr(fd, kAttributesName, text.data(), text.size(), 0);
}

DWORD KeptAttributes(const std::string& path)
{
    char text[16] = {};
    // The last byte stays zero for strtoul. A longer value makes the call fail and counts as no
    // attributes.
    const ssize_t length = ::lgetxattr(path.c_str(), kAttributesName, text, sizeof text - 1);
    if (length <= 0)
        return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return end == text + length ? static_cast<DWORD>(value) & kKeptAttributes : 0;
}

int AccessFlags(DWORD access)
{
    const bool read = (access & GENERIC_READ) != 0;
    // Append mode applies only without GENERIC_WRITE; with both, writes go to the current
    // position. An access with none of these bits opens for reading.
    const bool append = (access & FILE_APPEND_DATA) != 0 && (access & GENERIC_WRITE) == 0;
    const bool write = (access & GENERIC_WRITE) != 0 || append;
    const int appending = append ? O_APPEND : 0;
    if (read && write)
        return O_RDWR | appending;
    return write ? O_WRONLY | appending : O_RDONLY;
}

// Opens without blocking (a FIFO in the way must not hang the caller), then switches blocking
// back on. Sets `created` when this call made the file.
int OpenForDisposition(const std::string& path, int flags, DWORD disposition, mode_t mode, bool& created)
{
    flags |= O_CLOEXEC | O_NONBLOCK;
    created = false;
    // CREATE_ALWAYS and OPEN_ALWAYS must tell a new file from an existing one: try to create it
    // exclusively, then to open it; a file removed or made between the two tries again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = -1;
        switch (disposition) {
        case CREATE_NEW:
            fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
            created = fd >= 0;
            return fd;
        case OPEN_EXISTING:
        case TRUNCATE_EXISTING:
            // No O_TRUNC here or below: the caller cuts the file after it has the lock.
            return ::open(path.c_str(), flags);
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
            if (fd >= 0) {
                created = true;
                return fd;
            }
            if (errno != EEXIST)
                return -1;
            fd = ::open(path.c_str(), flags);
            // ENOENT means the file vanished between the two opens, so the loop tries again. A
            // dangling symlink, when links are followed, also looks like this: EEXIST, then
            // ENOENT; the limit of eight rounds ends it with errno still ENOENT.
            if (fd >= 0 || errno != ENOENT)
                return fd;
            break;
        default:
            errno = EINVAL;
            return -1;
        }
    }
    return -1;
}

} // namespace

// Errors of this close are lost; Close() reports them.
File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }

File& File::operator=(File&& other) noexcept
{
    // Assigning a File to itself would otherwise close the descriptor and keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// Repeats short reads until count bytes or the end of the file. With 60 of 100 asked bytes left it
// returns TRUE_ and sets *read to 60, so the end shows only in the count. After an error *read
// holds what had arrived before it.
BOOL File::Read(void* buffer, DWORD count, DWORD* read)
{
    if (read)
        *read = 0;
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE_;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        ssize_t n = ::read(m_fd, out + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetErrno(errno);
            if (read)
                *read = total;
            return FALSE_;
        }
        if (n == 0)
            break;
        total += static_cast<DWORD>(n);
    }
    if (read)
        *read = total;
    return TRUE_;
}

BOOL File::Write(const void* buffer, DWORD count, DWORD* written)
{
    if (written)
        *written = 0;
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE_;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        ssize_t n = ::write(m_fd, in + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetErrno(errno);
            if (written)
                *written = total;
            return FALSE_;
        }
        total += static_cast<DWORD>(n);
    }
    if (written)
        *written = total;
    return TRUE_;
}

BOOL File::Seek(LONGLONG distance, DWORD method, LONGLONG* newPosition)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE_;
    }
    int whence;
    switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE_;
    }
    off_t position = ::lseek(m_fd, static_cast<off_t>(distance), whence);
    if (position < 0) {
        // The whence value is valid here, so EINVAL means a position before the start, such as -10
        // from the end of a 4-byte file. Going past the end is allowed.
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
        return FALSE_;
    }
    if (newPosition)
        *newPosition = position;
    return TRUE_;
}

BOOL File::GetSize(LONGLONG* size)
{
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        SetLastError(m_fd < 0 ? ERROR_INVALID_HANDLE : ErrorFromErrno(errno));
        return FALSE_;
    }
    if (size)
        *size = info.st_size;
    return TRUE_;
}

// Makes the current position the file's end: at 4 a 10-byte file is cut to 4 bytes, at 20 it grows
// with zeros. The position stays.
BOOL File::SetEnd()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE_;
    }
    off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(m_fd, position) != 0) {
        SetErrno(errno);
        return FALSE_;
    }
    return TRUE_;
}

BOOL File::Flush()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE_;
    }
    // EINVAL and EROFS come from files that cannot be synced, such as pipes, and count as flushed.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetErrno(errno);
        return FALSE_;
    }
    return TRUE_;
}

BOOL File::Close()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE_;
    }
    // The number is forgotten before the result is known: Linux frees it even when close is
    // interrupted, so a retry or the destructor could close a descriptor opened since by another
    // thread. EINTR counts as closed for the same reason.
    int rc = ::close(std::exchange(m_fd, -1));
    if (rc != 0 && errno != EINTR) {
        SetErrno(errno);
        return FALSE_;
    }
    return TRUE_;
}

// Takes ownership of fd, and closes it when the lock cannot be had. A shareMode of 0 asks for an
// exclusive lock, any other value for a shared one, without telling reading from writing. flock is
// advisory, so it holds off only those who also use flock, including other opens in this process.
File LockOpenedFile(int fd, DWORD shareMode)
{
    File file(fd);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return file;
    }
    const int lock = (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do
        rc = ::flock(fd, lock);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Kept because closing the descriptor in the next line may change errno.
        const int err = errno;
        file = File();
        SetLastError(err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorFromErrno(err));
    }
    return file;
}

File CreateFileWithMode(const std::filesystem::path& path, DWORD access, DWORD shareMode,
    DWORD disposition, DWORD flagsAndAttributes, mode_t mode)
{
    if (path.empty() || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return File();
    }
    const bool privateFile = (flagsAndAttributes & FILE_FLAG_PRIVATE_FILE) != 0;
    const bool noSymlink = privateFile || (flagsAndAttributes & FILE_FLAG_NO_SYMLINK) != 0;
    int flags = AccessFlags(access);
    if (noSymlink)
        flags |= O_NOFOLLOW;
    bool created = false;
    // A private file is made with owner bits only: 0666 & 0600 is 0600.
    const int fd = OpenForDisposition(path.string(), flags, disposition, privateFile ? mode & 0600 : mode, created);
    if (fd < 0) {
        if (errno == EEXIST && disposition == CREATE_NEW)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetErrno(errno);
        return File();
    }
    // Owns the descriptor until Release(), so the early returns before that close it.
    File opened(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        SetErrno(errno);
        return File();
    }
    // Opening a directory for reading succeeds, so it is refused here. A private file must belong
    // to the effective user and have one name, as a second hard link would reach the same data.
    if (S_ISDIR(info.st_mode) || (noSymlink && !S_ISREG(info.st_mode))
        || (privateFile && (info.st_uid != ::geteuid() || info.st_nlink != 1))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return File();
    }
    // Blocking mode comes back here, after the file type is checked, so later reads and writes
    // wait as usual.
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        SetErrno(errno);
        return File();
    }
    File file = LockOpenedFile(opened.Release(), shareMode);
    if (!file.IsValid())
        return file;
    // Cut only once the lock is held, so a holder's data is never lost.
    if (!created && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)
        && S_ISREG(info.st_mode) && ::ftruncate(file.Descriptor(), 0) != 0) {
        SetErrno(errno);
        return File();
    }
    // An existing file opened with OPEN_ALWAYS or TRUNCATE_EXISTING keeps the attributes it had.
    if (S_ISREG(info.st_mode) && (created || disposition == CREATE_ALWAYS))
        KeepAttributes(file.Descriptor(), flagsAndAttributes, created);
    // Success can leave ERROR_ALREADY_EXISTS, so callers must test the File, not the last error.
    const bool reportExisting = !created && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return file;
}

File CreateFileW(const std::filesystem::path& path, DWORD access, DWORD shareMode,
    DWORD disposition, DWORD flagsAndAttributes)
{
    return CreateFileWithMode(path, access, shareMode, disposition, flagsAndAttributes, 0666);
}

File CreateFileW(const wchar_t* path, DWORD access, DWORD shareMode, DWORD disposition,
    DWORD flagsAndAttributes)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return File();
    }
    return CreateFileW(std::filesystem::path(ToUtf8(path)), access, shareMode, disposition,
        flagsAndAttributes);
}

// Uses lstat, so a symlink is described itself, not its target.
DWORD GetFileAttributesW(const std::filesystem::path& path)
{
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0) {
        SetErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISLNK(info.st_mode))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    else if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if ((info.st_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (S_ISREG(info.st_mode))
        attributes |= KeptAttributes(path.string());
    SetLastError(ERROR_SUCCESS);
    // FILE_ATTRIBUTE_NORMAL stands only alone: a 0644 file with nothing kept gives it, a 0444 file
    // gives FILE_ATTRIBUTE_READONLY. The owner's write bit decides, not whether the caller may
    // write.
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFileAttributesW(const wchar_t* path)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(std::filesystem::path(ToUtf8(path)));
}

int _access(const char* path, int mode)
{
    if (!path || (mode != 0 && mode != 2 && mode != 4 && mode != 6)) {
        errno = EINVAL;
        return -1;
    }
    // Mode 6 becomes W_OK | R_OK, and both must be granted; 0 asks for existence only.
    const int wanted = mode == 0 ? F_OK : ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0);
    return ::access(path, wanted) == 0 ? 0 : -1;
}

int _waccess(const wchar_t* path, int mode)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    return _access(ToUtf8(path).c_str(), mode);
}

} // namespace plat
