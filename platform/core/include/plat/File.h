#pragma once
// Files opened the CreateFileW way, with Windows share modes.
//
// Share modes map to flock(2) on the open file: share mode 0 takes an exclusive lock, any other
// share mode a shared one, both without waiting. An open that cannot get its lock fails with
// ERROR_SHARING_VIOLATION, so a file opened with share mode 0 keeps out every other opener and
// cannot be opened while anyone else has it open. Each open is its own holder, also within one
// process. The exclusion holds among openers that use this API or flock(1)/flock(2); other
// programs that open the file without flock are not kept out.
#include <filesystem>
#include <utility>

#include "plat/AccessRights.h"
#include "plat/WinTypes.h"

namespace plat {

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

// FILE_APPEND_DATA: every write goes whole to the end of the file, also among several writers.
inline constexpr DWORD FILE_APPEND_DATA = 0x0004;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
// Ours: refuse (ERROR_CANT_RESOLVE_FILENAME) when the last component of the path is a symbolic
// link, and refuse anything but a regular file (ERROR_ACCESS_DENIED).
inline constexpr DWORD FILE_FLAG_NO_SYMLINK = 0x00200000;
// Ours: FILE_FLAG_NO_SYMLINK, and refuse (ERROR_ACCESS_DENIED) a file that is not the effective
// user's or that has more than one link (a name another user could reach it by); a file it makes
// gets mode 0600. For files of fixed name in a folder others may have prepared, such as a log.
inline constexpr DWORD FILE_FLAG_PRIVATE_FILE = 0x00400000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

// An open file. Move-only; closes on destruction. Every operation returns TRUE or FALSE and
// sets the thread's last error as its Windows counterpart does.
class File {
public:
    File() = default;
    explicit File(int fd) : m_fd(fd) { }
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // Gives up the descriptor without closing it.
    int Release() { return std::exchange(m_fd, -1); }

    // ReadFile: reads up to `count` bytes; at the end of the file TRUE with fewer (or 0) bytes.
    BOOL Read(void* buffer, DWORD count, DWORD* read);
    // WriteFile: writes all `count` bytes at the current position, or fails.
    BOOL Write(const void* buffer, DWORD count, DWORD* written);
    // SetFilePointerEx: a position before the start fails with ERROR_NEGATIVE_SEEK.
    BOOL Seek(LONGLONG distance, DWORD method, LONGLONG* newPosition = nullptr);
    // GetFileSizeEx.
    BOOL GetSize(LONGLONG* size);
    // SetEndOfFile: cuts or extends the file at the current position.
    BOOL SetEnd();
    // FlushFileBuffers: the data reaches the disk.
    BOOL Flush();
    // CloseHandle.
    BOOL Close();

private:
    int m_fd { -1 };
};

// CreateFileW. On success the last error is ERROR_ALREADY_EXISTS when CREATE_ALWAYS or
// OPEN_ALWAYS found the file, else ERROR_SUCCESS. New files get mode 0666 less the umask.
// A file is cut by CREATE_ALWAYS or TRUNCATE_EXISTING only once its lock is held.
// A file this call makes, or replaces with CREATE_ALWAYS, takes the hidden, system, archive and
// temporary attributes of `flagsAndAttributes` (kept in the file's extended attribute
// "user.plat.attributes"; a replaced file loses those it had). On a file system without extended
// attributes the file is made without them and the call still succeeds, as these attributes only
// tell readers how to show or keep the file.
File CreateFileW(const wchar_t* path, DWORD access, DWORD shareMode, DWORD disposition,
    DWORD flagsAndAttributes);
File CreateFileW(const std::filesystem::path& path, DWORD access, DWORD shareMode,
    DWORD disposition, DWORD flagsAndAttributes);

// GetFileAttributesW: the attributes of the file or folder at `path` itself (a symbolic link is
// FILE_ATTRIBUTE_REPARSE_POINT and not followed): FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY
// for a file its owner may not write, the kept ones CreateFileW gave it; FILE_ATTRIBUTE_NORMAL
// alone when none applies. INVALID_FILE_ATTRIBUTES with the last error when it cannot be read
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED).
DWORD GetFileAttributesW(const wchar_t* path);
DWORD GetFileAttributesW(const std::filesystem::path& path);

// _access / _waccess: 0 when `path` exists and this process may use it as `mode` asks (0 exists,
// 2 write, 4 read, 6 read and write), else -1 with errno (EACCES, ENOENT; EINVAL for another mode
// or no path).
int _access(const char* path, int mode);
int _waccess(const wchar_t* path, int mode);

// The last part of CreateFileW, for callers that need their own open(2) flags: an
// open file descriptor (taken over by the result) gets the lock of `shareMode`.
File LockOpenedFile(int fd, DWORD shareMode);

} // namespace plat
