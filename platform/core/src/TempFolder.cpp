#include "plat/TempFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FileInternal.h"
#include "plat/Errors.h"
#include "plat/Text.h"

namespace plat {

namespace {

std::wstring WithTrailingSeparator(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.back() != '/')
        folder.push_back('/');
    return FromUtf8(folder);
}

// A directory (not a link) of the effective user that group and others cannot write.
bool IsPrivateFolder(const std::filesystem::path& dir)
{
    // Checked through a descriptor that did not follow a link.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE_;
    }
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    ::close(fd);
    return ok;
}

// TMPDIR counts only when it is as private as the per-user folder: in a folder others may
// write, a file of ours (the log) could be planted or replaced.
std::optional<std::string> TmpdirFolder()
{
    const char* value = std::getenv("TMPDIR");
    if (!value || !*value)
        return std::nullopt;
    std::error_code ec;
    auto folder = std::filesystem::absolute(value, ec);
    if (ec || !IsPrivateFolder(folder))
        return std::nullopt;
    return folder.string();
}

} // namespace

BOOL EnsurePrivateFolder(const std::filesystem::path& dir)
{
    if (dir.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(static_cast<DWORD>(ErrorFromErrno(errno)));
        return FALSE_;
    }
    if (!IsPrivateFolder(dir)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE_;
    }
    return TRUE_;
}

std::optional<std::wstring> TempFolderPath()
{
    try {
        if (auto folder = TmpdirFolder())
            return WithTrailingSeparator(*folder);
        // Formatted by hand: std::to_string would put a unique symbol into every deliverable.
        char own[64];
        std::snprintf(own, sizeof own, "/tmp/qelkpx2-%u", static_cast<unsigned>(::geteuid()));
        if (!EnsurePrivateFolder(own))
            return std::nullopt;
        return WithTrailingSeparator(own);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return std::nullopt;
    }
}

DWORD GetTempPathW(DWORD size, wchar_t* buffer)
{
    auto folder = TempFolderPath();
    if (!folder)
        return 0;
    const auto length = static_cast<DWORD>(folder->size());
    if (!buffer || size <= length)
        return length + 1;
    std::wmemcpy(buffer, folder->c_str(), length + 1);
    SetLastError(ERROR_SUCCESS);
    return length;
}

File OpenTempFile(std::wstring_view name, DWORD access, DWORD shareMode, DWORD disposition, DWORD attributes)
{
    if (name.empty() || name == L"." || name == L".." || name.find(L'/') != std::wstring_view::npos
        || name.find(L'\0') != std::wstring_view::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return File();
    }
    auto folder = TempFolderPath();
    if (!folder)
        return File();
    const std::filesystem::path path = ToUtf8(*folder + std::wstring(name));
    return CreateFileWithMode(path, access, shareMode, disposition, attributes | FILE_FLAG_PRIVATE_FILE, 0600);
}

} // namespace plat
