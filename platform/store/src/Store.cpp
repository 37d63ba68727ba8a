/*
 * Locates the store file under the platform root and opens it in two ways: InitStore creates what
 * is absent, while OpenStore refuses a missing root or file first and then hands over to
 * InitStore.
 */
#include "plat/Store.h"

#include "Database.h"
#include "plat/Errors.h"
#include "plat/Root.h"

namespace plat {

std::filesystem::path StorePath()
{
    return PlatformRootPath() / "store.db";
}

LONG InitStore()
{
    // Opening makes the database and its tables.
    return store::InTransaction(store::Transaction::Kind::Read, [](store::Database&) { return ERROR_SUCCESS; });
}

LONG OpenStore()
{
    const std::filesystem::path root = PlatformRootPath();
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        store::SetLastStoreMessage("store: the platform root " + root.string() + " does not exist");
        return ERROR_PATH_NOT_FOUND;
    }
    // Must precede InitStore, which would create the absent store.
    if (!std::filesystem::exists(root / "store.db", ec)) {
        store::SetLastStoreMessage("store: there is no store in " + root.string());
        return ERROR_FILE_NOT_FOUND;
    }
    return InitStore();
}

} // namespace plat
