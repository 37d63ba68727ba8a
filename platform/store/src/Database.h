#pragma once
// The SQLite connection of this process to the store, and short transactions on it.
// One connection per process and root; a mutex keeps one transaction at a time.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plat/Errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace plat::store {

// A failure of the store, with the Windows error callers get for it.
class StoreError : public std::runtime_error {
public:
    StoreError(LONG code, const std::string& message) : std::runtime_error(message), m_code(code) { }
    LONG code() const { return m_code; }

private:
    LONG m_code;
};

// A prepared statement borrowed from the cache; reset when it goes out of scope.
class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : m_stmt(stmt) { }
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::span<const std::uint8_t> bytes);
    Statement& BindNull(int index);

    // True while there is a row.
    bool Step();
    // Runs a statement that returns no row.
    void Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<std::uint8_t> Blob(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* m_stmt;
};

class Database {
public:
    ~Database();

    Statement Prepare(const char* sql);
    std::int64_t LastInsertId() const;
    int Changes() const;
    void Exec(const char* sql);

    const std::filesystem::path& path() const { return m_path; }
    // The root is on a read-only file system: the store was opened for reading only.
    bool readOnly() const { return m_readOnly; }

    // The connection for the current root, opened (and the schema made) on first use.
    // Call only with the lock of Transaction held.
    static Database& Current();

private:
    friend class Transaction;
    explicit Database(const std::filesystem::path& path);
    void Open();
    void OpenReadOnly();
    void MakeSchema();

    std::filesystem::path m_path;
    sqlite3* m_db { nullptr };
    bool m_readOnly { false };
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

// The store keeps room in reserve beside its database (`store.db-reserve`, ReserveBytes of
// blocks, made when a process opens the store where there is room): when the disk is full, the
// writes that end a job (its deletion, its end or failure recorded) release it and try once
// more, so that a job that ran out of room is still aborted or recorded rather than left
// behind. The next process to open the store where there is room makes it again.
inline constexpr std::size_t ReserveBytes = 128 * 1024;
std::filesystem::path ReservePath(const std::filesystem::path& database);
// Frees the reserve's blocks; false when it held none.
bool ReleaseReserve() noexcept;

// One short transaction: BEGIN IMMEDIATE for writes, a plain BEGIN for reads. Rolled back
// unless committed. Holds the process's store lock while it lives. Ending is a write that ends
// a job: on a full disk it may use the store's reserve (InTransaction).
class Transaction {
public:
    enum class Kind { Read, Write, Ending };
    explicit Transaction(Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& db() { return *m_db; }
    void Commit();

private:
    std::unique_lock<std::mutex> m_lock;
    Database* m_db { nullptr };
    bool m_open { false };
};

// Keeps the text of this thread's last store failure (plat::LastStoreMessage).
void SetLastStoreMessage(std::string message) noexcept;

// Runs f() and turns what it throws into an error code: store failures into theirs (their text
// kept for LastStoreMessage), anything else into ERROR_REGISTRY_IO_FAILED.
template <class F>
LONG Guarded(F&& f) noexcept
{
    SetLastStoreMessage({});
    try {
        return f();
    } catch (const StoreError& e) {
        SetLastStoreMessage(e.what());
        return e.code();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// Runs f(db) in a transaction, guarded as above. f returns a status; ERROR_SUCCESS
// commits, anything else rolls back.
// An Ending transaction that finds the disk full releases the store's reserve and runs once
// more (f must give the same result when run again after a rollback).
template <class F>
LONG InTransaction(Transaction::Kind kind, F&& f) noexcept
{
    const auto once = [&] {
        return Guarded([&]() -> LONG {
            Transaction tx(kind);
            LONG status = f(tx.db());
            if (status == ERROR_SUCCESS)
                tx.Commit();
            return status;
        });
    };
    LONG status = once();
    if (status == ERROR_DISK_FULL && kind == Transaction::Kind::Ending && ReleaseReserve())
        status = once();
    return status;
}

} // namespace plat::store
