#pragma once
// The user's temporary folder (GetTempPathW) and files of fixed name in it.
//
// The folder is TMPDIR when that is set, not empty and a directory (not a link) of the user that
// group and others cannot write; otherwise a
// per-user folder /tmp/qelkpx2-<uid>/, created with mode 0700 and used only when it is a real
// directory (not a symbolic link), owned by the user and writable by nobody else.
#include <filesystem>
#include <optional>
#include <string_view>

#include "plat/File.h"
#include "plat/WinTypes.h"

namespace plat {

// The folder with its trailing '/', or nullopt with the last error set.
std::optional<std::wstring> TempFolderPath();

// GetTempPathW: with room for the folder and its terminating zero, copies it and returns its
// length; otherwise writes nothing and returns the size needed including the zero (so a call
// with no buffer asks for the size). 0 on failure, with the last error set.
DWORD GetTempPathW(DWORD size, wchar_t* buffer);

// Makes sure `dir` is a private folder of this user: creates it with mode 0700 when missing
// (the parent must exist), then checks it is a directory and not a symbolic link, owned by the
// effective user, with no write right for group or others. FALSE with ERROR_ACCESS_DENIED (or
// the creation's error) when not.
BOOL EnsurePrivateFolder(const std::filesystem::path& dir);

// Opens the file `name` (one path component: no '/', not "." or "..") in the temporary folder
// without following a symbolic link: CREATE_NEW creates it exclusively (O_EXCL), the other
// dispositions as CreateFileW does, refusing a link, anything but a regular file, a file of
// another user and one with more than one link (FILE_FLAG_PRIVATE_FILE). New files
// get mode 0600. The share mode and the kept attributes (FILE_ATTRIBUTE_HIDDEN,
// FILE_ATTRIBUTE_TEMPORARY, ...) work as in CreateFileW.
File OpenTempFile(
    std::wstring_view name, DWORD access, DWORD shareMode, DWORD disposition, DWORD attributes = FILE_ATTRIBUTE_NORMAL);

} // namespace plat
