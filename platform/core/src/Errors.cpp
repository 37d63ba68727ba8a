#include "plat/Errors.h"

#include <cerrno>

// Each module links its own copy of this library; the last error must still be one per thread
// for the whole process, as callers read what another module set. The variable is exported
// under one name (programs export it too, see the build), so every module binds to the first
// definition, the program's.
extern "C" {
__attribute__((visibility("default"))) thread_local plat::DWORD qelplat_last_error = 0;
}

namespace plat {

DWORD GetLastError() noexcept { return qelplat_last_error; }
void SetLastError(DWORD code) noexcept { qelplat_last_error = code; }

LONG ErrorFromErrno(int err) noexcept
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case ETIMEDOUT: return WAIT_TIMEOUT;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_WRITE_FAULT;
    case EIO: return ERROR_READ_FAULT;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    default: return ERROR_INVALID_FUNCTION;
    }
}

} // namespace plat
