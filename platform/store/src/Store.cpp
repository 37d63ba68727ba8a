#include "plat/Store.h"

#include "Database.h"
#include "plat/Root.h"

namespace plat {

std::filesystem::path StorePath()
{
    return PlatformRoot() / "store.db";
}

LONG InitStore()
{
    // Opening makes the database and its tables.
    return store::InTransaction(store::Transaction::Kind::Read, [](store::Database&) { return ERROR_SUCCESS; });
}

} // namespace plat
