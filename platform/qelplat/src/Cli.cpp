#include "Cli.h"

#include "plat/Errors.h"
#include "plat/Root.h"
#include "plat/Store.h"
#include "plat/Text.h"

namespace qelplat {

std::string ErrorText(plat::LONG code)
{
    using namespace plat;
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_INVALID_HANDLE: return "invalid handle";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory";
    case ERROR_INVALID_PARAMETER: return "invalid parameter";
    case ERROR_BAD_PATHNAME: return "bad key path (empty key name or leading \\)";
    case ERROR_KEY_DELETED: return "the key has been deleted";
    case ERROR_TIMEOUT: return "the store is busy (time-out)";
    case ERROR_REGISTRY_IO_FAILED: return "the store cannot be read or written";
    case ERROR_INVALID_PRINTER_NAME: return "no such printer, or not a valid printer name";
    case ERROR_PRINTER_ALREADY_EXISTS: return "a printer of that name exists";
    case ERROR_UNKNOWN_PRINTER_DRIVER: return "unknown printer driver";
    case ERROR_PATH_NOT_FOUND: return "the folder does not exist";
    case ERROR_INVALID_NAME: return "not a valid file name";
    case ERROR_SHARING_VIOLATION: return "in use";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_WRITE_PROTECT: return "the file system is read-only";
    case ERROR_WRITE_FAULT: return "cannot be written (disk full?)";
    case ERROR_PRINT_CANCELLED: return "the job was deleted";
    case ERROR_INVALID_DATATYPE: return "data type not supported (only RAW)";
    default: return "error " + std::to_string(code);
    }
}

void Check(plat::LONG code, const std::string& what)
{
    if (code == plat::ERROR_SUCCESS)
        return;
    // The store's own account says which file or folder is at fault.
    const std::string detail = plat::LastStoreMessage();
    throw Failure(what + ": " + ErrorText(code) + (detail.empty() ? "" : " (" + detail + ")"));
}

void OpenExistingStore()
{
    const plat::LONG code = plat::OpenStore();
    const std::string root = plat::PlatformRootPath().string();
    if (code == plat::ERROR_PATH_NOT_FOUND)
        throw Failure("the platform root " + root + " does not exist (qelplat init makes it)");
    if (code == plat::ERROR_FILE_NOT_FOUND)
        throw Failure("there is no store in " + root + " (qelplat init makes one)");
    Check(code, "store " + plat::StorePath().string());
}

std::wstring Wide(const std::string& text) { return plat::FromUtf8(text); }

std::string Narrow(const std::wstring& text) { return plat::ToUtf8(text); }

} // namespace qelplat
