/*
 * Turns store error codes into Failure exceptions with readable text, opens the store for reading
 * commands, and converts between UTF-8 and wide strings.
 */
#include "Cli.h"

#include "plat/Errors.h"
#include "plat/Root.h"
#include "plat/Store.h"
#include "plat/Text.h"

namespace qelplat {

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
    // The result of opening waits until the root has been looked at, so a missing root is reported
    // as such and not as a missing store.
    if (const std::string missing = plat::MissingRootMessage(); !missing.empty())
        throw Failure(missing);
    if (code == plat::ERROR_FILE_NOT_FOUND)
        throw Failure("there is no store in " + root + " (qelplat init makes one)");
    Check(code, "store " + plat::StorePath().string());
}

std::wstring Wide(const std::string& text) { return plat::FromUtf8(text); }

std::string Narrow(const std::wstring& text) { return plat::ToUtf8(text); }

} // namespace qelplat
