#pragma once
// The store of the platform: one SQLite database in the platform root that holds the
// registry, the printers and their drivers. Several processes use it at once; every
// operation is one short transaction.
#include <filesystem>
#include <string>

#include "plat/WinTypes.h"

namespace plat {

// The database file of the current platform root.
std::filesystem::path StorePath();

// Creates the root and the store when missing and checks that the store can be used.
// ERROR_SUCCESS, or the error that keeps the store from being opened.
// The store is refused (ERROR_ACCESS_DENIED, nothing changed) when the root is not a folder of
// the effective user or others may write it, or when store.db, store.db-wal or store.db-shm is
// a link, not a plain file, another user's, or writable by others. Store files are made 0600.
LONG InitStore();

// Opens the store that exists, creating neither the root nor the store: ERROR_PATH_NOT_FOUND
// when the root is missing, ERROR_FILE_NOT_FOUND when the store is. On a read-only file system
// the store is opened for reading; a write then fails with ERROR_WRITE_PROTECT.
LONG OpenStore();

// Why this thread's last store call failed ("store: /root/store.db may be written by other
// users (mode 0666); ..."), or empty when it did not fail in the store itself.
std::string LastStoreMessage();

} // namespace plat
