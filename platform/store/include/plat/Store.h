#pragma once
// The store of the platform: one SQLite database in the platform root that holds the
// registry, the printers and their drivers. Several processes use it at once; every
// operation is one short transaction.
#include <filesystem>

#include "plat/WinTypes.h"

namespace plat {

// The database file of the current platform root.
std::filesystem::path StorePath();

// Creates the root and the store when missing and checks that the store can be used.
// ERROR_SUCCESS, or the error that keeps the store from being opened.
LONG InitStore();

} // namespace plat
