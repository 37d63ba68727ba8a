#include "Database.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "JobRows.h"
#include "plat/DebugOutput.h"
#include "plat/Root.h"
#include "plat/Text.h"

namespace plat::store {

namespace {

// How long a writer waits for another process's transaction.
constexpr int BusyTimeoutMs = 10000;

// Schema version 1: registry and printers; 2 adds the spool jobs; 3 records each job's writer.
// Versions only add tables and columns, so a store is brought up to date by making what is
// missing.
constexpr int SchemaVersion = 3;

const char* const SchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    written INTEGER NOT NULL DEFAULT 0,
    UNIQUE(parent, fold));
CREATE INDEX IF NOT EXISTS reg_keys_order ON reg_keys(parent, id);
CREATE TABLE IF NOT EXISTS reg_values(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, fold));
CREATE INDEX IF NOT EXISTS reg_values_order ON reg_values(key, id);
CREATE TABLE IF NOT EXISTS drivers(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    environment TEXT NOT NULL,
    env_fold TEXT NOT NULL,
    version INTEGER NOT NULL,
    driver_path TEXT NOT NULL,
    data_file TEXT NOT NULL,
    config_file TEXT NOT NULL,
    help_file TEXT NOT NULL,
    dependent_files TEXT NOT NULL,
    monitor TEXT NOT NULL,
    default_datatype TEXT NOT NULL,
    UNIQUE(fold, env_fold));
CREATE TABLE IF NOT EXISTS printers(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    fold TEXT NOT NULL UNIQUE,
    share TEXT NOT NULL,
    port TEXT NOT NULL,
    driver TEXT NOT NULL,
    comment TEXT NOT NULL,
    location TEXT NOT NULL,
    attributes INTEGER NOT NULL,
    devmode BLOB);
CREATE TABLE IF NOT EXISTS jobs(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    printer INTEGER NOT NULL,
    document TEXT NOT NULL,
    datatype TEXT NOT NULL,
    output TEXT NOT NULL,
    parameters TEXT NOT NULL,
    notify TEXT NOT NULL,
    status_text TEXT NOT NULL,
    priority INTEGER NOT NULL,
    state INTEGER NOT NULL,
    size INTEGER NOT NULL,
    pages INTEGER NOT NULL,
    uid INTEGER NOT NULL,
    user TEXT NOT NULL,
    machine TEXT NOT NULL,
    submitted INTEGER NOT NULL,
    finished INTEGER NOT NULL,
    delivered TEXT NOT NULL,
    error INTEGER NOT NULL,
    devmode BLOB,
    writer INTEGER NOT NULL DEFAULT 0,
    writer_start INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS jobs_printer ON jobs(printer, id);
)sql";

[[noreturn]] void Fail(sqlite3* db, int rc, const char* what)
{
    std::string message = std::string("store: ") + what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw StoreError(ERROR_TIMEOUT, message);
    if (primary == SQLITE_NOMEM)
        throw StoreError(ERROR_NOT_ENOUGH_MEMORY, message);
    if (primary == SQLITE_FULL)
        throw StoreError(ERROR_DISK_FULL, message + " (the disk is full)");
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH)
        throw StoreError(ERROR_ACCESS_DENIED, message);
    throw StoreError(ERROR_REGISTRY_IO_FAILED, message);
}

std::string Octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

[[noreturn]] void Refuse(const std::filesystem::path& path, const std::string& why)
{
    throw StoreError(ERROR_ACCESS_DENIED, "store: " + path.string() + " " + why + "; the store is not opened");
}

// Owned by the effective user, and no write right for group or others.
void CheckOwner(const std::filesystem::path& path, const struct stat& st)
{
    if (st.st_uid != ::geteuid())
        Refuse(path, "belongs to user " + std::to_string(st.st_uid) + ", not to this user");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        Refuse(path, "may be written by other users (mode " + Octal(st.st_mode) + ")");
}

// What another user could prepare must not become this user's store: the root is a folder
// of this user that nobody else may write, and every store file that exists is a plain file
// of this user that nobody else may write. Nothing is changed when a check fails.
void CheckStoreFiles(const std::filesystem::path& database)
{
    const std::filesystem::path root = database.parent_path();
    struct stat st {};
    // The root may be reached through a link (a temporary folder often is); what it names counts.
    if (::stat(root.c_str(), &st) != 0)
        throw StoreError(ErrorFromErrno(errno), "store: the root " + root.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        Refuse(root, "is not a folder");
    CheckOwner(root, st);
    for (const char* suffix : { "", "-wal", "-shm", "-reserve" }) {
        const std::filesystem::path file = database.string() + suffix;
        if (::lstat(file.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            throw StoreError(ErrorFromErrno(errno), "store: " + file.string() + ": " + std::strerror(errno));
        }
        if (S_ISLNK(st.st_mode))
            Refuse(file, "is a symbolic link");
        if (!S_ISREG(st.st_mode))
            Refuse(file, "is not a regular file");
        CheckOwner(file, st);
    }
}

// A new store file is private (SQLite gives its -wal and -shm the database's mode). A -wal or
// -shm left read-only by a read-only period would refuse every write once the database is
// writable again: it gets its owner's write right back.
void PrepareStoreFiles(const std::filesystem::path& database)
{
    const int fd = ::open(database.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST)
        throw StoreError(ErrorFromErrno(errno), "store: " + database.string() + " cannot be created: "
            + std::strerror(errno));
    if (::access(database.c_str(), W_OK) != 0)
        return; // read-only: SQLite opens it so
    for (const char* suffix : { "-wal", "-shm" }) {
        const std::filesystem::path file = database.string() + suffix;
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) != 0)
            continue;
        if (::chmod(file.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0)
            throw StoreError(ERROR_ACCESS_DENIED, "store: " + file.string() + " is read-only and its mode cannot be "
                + "restored: " + std::strerror(errno));
    }
}

// The reserve gets its blocks where the disk has them; a disk that has not leaves it as it is
// (the store opens all the same).
void MakeReserve(const std::filesystem::path& database) noexcept
{
    const int fd = ::open(ReservePath(database).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && (st.st_size < static_cast<off_t>(ReserveBytes) || st.st_blocks * 512 < static_cast<off_t>(ReserveBytes))) {
        int rc = 0;
        do {
            rc = ::posix_fallocate(fd, 0, static_cast<off_t>(ReserveBytes));
        } while (rc == EINTR);
    }
    ::close(fd);
}

// A plain buffer: a thread_local with a destructor would keep a library that links the store
// from ever being unloaded.
thread_local char t_lastMessage[1024];

std::mutex& StoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct Slot {
    std::unique_ptr<Database> db;
    pid_t pid { 0 };
};

Slot& CurrentSlot()
{
    static Slot slot;
    return slot;
}

} // namespace

Statement::~Statement()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Statement& Statement::Bind(int index, std::int64_t value)
{
    if (int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK)
        Fail(sqlite3_db_handle(m_stmt), rc, "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text)
{
    if (int rc = sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        rc != SQLITE_OK)
        Fail(sqlite3_db_handle(m_stmt), rc, "bind");
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const std::uint8_t> bytes)
{
    // A zero-length blob bound from a null pointer would be NULL.
    int rc = bytes.empty() ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                           : sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        Fail(sqlite3_db_handle(m_stmt), rc, "bind");
    return *this;
}

Statement& Statement::BindNull(int index)
{
    if (int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        Fail(sqlite3_db_handle(m_stmt), rc, "bind");
    return *this;
}

bool Statement::Step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(sqlite3_db_handle(m_stmt), rc, "step");
}

void Statement::Run()
{
    while (Step()) {
    }
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string Statement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    int size = sqlite3_column_bytes(m_stmt, column);
    if (!text || size <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> Statement::Blob(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    int size = sqlite3_column_bytes(m_stmt, column);
    if (!data || size <= 0)
        return {};
    auto bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

Database::Database(const std::filesystem::path& path) : m_path(path) { }

Database::~Database()
{
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    if (m_db)
        sqlite3_close_v2(m_db);
}

bool OnReadOnlyFileSystem(const std::filesystem::path& folder)
{
    struct statvfs fs {};
    return ::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

// Nothing can change a store on a read-only file system, and SQLite cannot make the shared
// memory file WAL mode reads need there: the store is read as immutable.
void Database::OpenReadOnly()
{
    m_readOnly = true;
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0)
        throw StoreError(ERROR_FILE_NOT_FOUND, "store: " + m_path.string()
            + " does not exist and the file system is read-only");
    // A log left by a process that ended without its checkpoint holds the latest writes: SQLite
    // then has to read it, which it can only where the shared memory file exists.
    std::error_code ec;
    const auto log = std::filesystem::path(m_path.string() + "-wal");
    const bool logged = std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) > 0;
    std::string uri = "file:";
    for (char c : m_path.string()) {
        static const char hex[] = "0123456789abcdef";
        if (c == '%' || c == '?' || c == '#')
            uri += { '%', hex[(c >> 4) & 0xf], hex[c & 0xf] };
        else
            uri += c;
    }
    if (!logged)
        uri += "?immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &m_db,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK)
        Fail(m_db, rc, "open");
    sqlite3_extended_result_codes(m_db, 1);
    auto version = Prepare("PRAGMA user_version");
    if (!version.Step() || version.Int(0) < SchemaVersion)
        throw StoreError(ERROR_REGISTRY_IO_FAILED, "store: " + m_path.string()
            + " is of an older version and the file system is read-only");
}

void Database::Open()
{
    CheckStoreFiles(m_path);
    if (OnReadOnlyFileSystem(m_path.parent_path())) {
        OpenReadOnly();
        return;
    }
    PrepareStoreFiles(m_path);
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK)
        Fail(m_db, rc, "open");
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);

    // Switching to WAL needs a moment alone with the file; another process opening the
    // store for the first time may hold it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            std::string mode;
            if (rc == SQLITE_ROW) {
                if (auto t = sqlite3_column_text(stmt, 0))
                    mode = reinterpret_cast<const char*>(t);
                rc = SQLITE_OK;
            }
            sqlite3_finalize(stmt);
            if (rc == SQLITE_OK && mode != "wal")
                throw StoreError(ERROR_REGISTRY_IO_FAILED, "store: cannot use WAL mode on " + m_path.string());
        }
        if (rc == SQLITE_OK)
            break;
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline)
            Fail(m_db, rc, "journal mode");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Exec("PRAGMA synchronous=NORMAL");
    MakeReserve(m_path);
    MakeSchema();
    // Opening the spool clears the jobs whose writers died. A store that cannot be written
    // (a read-only disk) is still opened; its jobs wait for a later open.
    try {
        Exec("BEGIN IMMEDIATE");
        RemoveDeadJobs(*this, std::nullopt);
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Database::MakeSchema()
{
    {
        auto version = Prepare("PRAGMA user_version");
        if (version.Step() && version.Int(0) >= SchemaVersion)
            return;
    }
    Exec("BEGIN IMMEDIATE");
    try {
        Exec(SchemaSql);
        bool hasWriter = false;
        {
            auto columns = Prepare("SELECT name FROM pragma_table_info('jobs')");
            while (columns.Step())
                hasWriter = hasWriter || columns.Text(0) == "writer";
        }
        if (!hasWriter) {
            Exec("ALTER TABLE jobs ADD COLUMN writer INTEGER NOT NULL DEFAULT 0");
            Exec("ALTER TABLE jobs ADD COLUMN writer_start INTEGER NOT NULL DEFAULT 0");
        }
        auto version = Prepare("PRAGMA user_version");
        if (version.Step() && version.Int(0) < SchemaVersion)
            Exec(("PRAGMA user_version=" + std::to_string(SchemaVersion)).c_str());
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

Statement Database::Prepare(const char* sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return Statement(it->second);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt)
        Fail(m_db, rc, "prepare");
    m_statements.emplace(sql, stmt);
    return Statement(stmt);
}

std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

int Database::Changes() const { return sqlite3_changes(m_db); }

void Database::Exec(const char* sql)
{
    if (int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        Fail(m_db, rc, "exec");
}

Database& Database::Current()
{
    Slot& slot = CurrentSlot();
    std::filesystem::path path = PlatformRoot() / "store.db";
    pid_t pid = ::getpid();
    if (slot.db && slot.pid != pid) {
        // A connection inherited through fork belongs to the parent: leave it alone.
        (void)slot.db.release();
    }
    if (slot.db && slot.db->path() != path)
        slot.db.reset();
    if (!slot.db) {
        auto db = std::unique_ptr<Database>(new Database(path));
        db->Open();
        slot.db = std::move(db);
        slot.pid = pid;
    }
    return *slot.db;
}

std::filesystem::path ReservePath(const std::filesystem::path& database) { return database.string() + "-reserve"; }

bool ReleaseReserve() noexcept
{
    try {
        const int fd = ::open(ReservePath(PlatformRoot() / "store.db").c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st { };
        const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_blocks > 0;
        const bool released = held && ::ftruncate(fd, 0) == 0;
        ::close(fd);
        return released;
    } catch (...) {
        return false;
    }
}

void SetLastStoreMessage(std::string message) noexcept
{
    try {
        if (!message.empty())
            OutputDebugStringW((FromUtf8(message) + L"\n").c_str());
        const std::size_t length = std::min(message.size(), sizeof t_lastMessage - 1);
        std::memcpy(t_lastMessage, message.data(), length);
        t_lastMessage[length] = '\0';
    } catch (...) {
    }
}

} // namespace plat::store

namespace plat {

std::string LastStoreMessage() { return std::string(store::t_lastMessage); }

} // namespace plat

namespace plat::store {

Transaction::Transaction(Kind kind) : m_lock(StoreMutex())
{
    m_db = &Database::Current();
    if (kind != Kind::Read && m_db->readOnly())
        throw StoreError(ERROR_WRITE_PROTECT, "store: " + m_db->path().string() + " is on a read-only file system");
    m_db->Exec(kind != Kind::Read ? "BEGIN IMMEDIATE" : "BEGIN");
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        sqlite3_exec(m_db->m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit()
{
    m_db->Exec("COMMIT");
    m_open = false;
}

} // namespace plat::store
