/*
 * Keeps the registry as rows of two SQL tables: reg_keys links each key to its parent by id, and
 * reg_values hangs values on a key. A path is split into names, each name is folded, and Walk or
 * WalkCreate steps from a root through FindChild to a key id, which the value and listing
 * functions then take. Roots are rows with parent 0. Readers answer NoKey with nothing found,
 * while PutValue and WalkCreate need a real id, so a writer starts at EnsureRoot and a reader at
 * FindRoot.
 */
#include "RegistryTree.h"

#include <chrono>
#include <climits>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <unistd.h>

#include "plat/Errors.h"
#include "plat/Text.h"

namespace plat::store {

namespace {

// The user id is part of the fold, so the HKEY_CURRENT_USER roots of two users can stand in the
// same table: uid 1000 gives "HKEY_CURRENT_USER:1000". The name column keeps the plain name.
std::string RootFold(Hive hive)
{
    if (hive == Hive::LocalMachine)
        return "HKEY_LOCAL_MACHINE";
    return "HKEY_CURRENT_USER:" + std::to_string(::getuid());
}

} // namespace

// Takes one wchar_t as one code point. A code point above U+FFFF needs two units in UTF-16, so "a"
// followed by U+1F600 gives 3.
std::size_t Utf16Length(std::wstring_view text)
{
    std::size_t n = 0;
    for (wchar_t c : text)
        n += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return n;
}

std::string FoldName(std::wstring_view name)
{
    return ToUtf8(FoldCase(name));
}

LONG SplitKeyPath(std::wstring_view path, std::vector<std::wstring>& names)
{
    // On an error names keeps the parts accepted so far, so it is only meaningful after
    // ERROR_SUCCESS.
    names.clear();
    if (path.empty())
        return ERROR_SUCCESS;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find(L'\\', start);
        std::wstring_view name = end == std::wstring_view::npos ? path.substr(start) : path.substr(start, end - start);
        // Catches a leading, doubled or trailing backslash. For "A\" the first round takes "A" and
        // start becomes 2, the end of the text, so the second round finds an empty name.
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        if (Utf16Length(name) > 255 || name.find(L'\0') != std::wstring_view::npos)
            return ERROR_INVALID_PARAMETER;
        names.emplace_back(name);
        // Tested after the insertion, so 512 names pass and the 513th fails.
        if (names.size() > 512)
            return ERROR_INVALID_PARAMETER;
        if (end == std::wstring_view::npos)
            return ERROR_SUCCESS;
        start = end + 1;
    }
}

LONG CheckValueName(std::wstring_view name)
{
    if (Utf16Length(name) > 16383 || name.find(L'\0') != std::wstring_view::npos)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

std::int64_t NowFileTime()
{
    using namespace std::chrono;
    // A FILETIME counts steps of 100 nanoseconds from 1601 and the system clock counts from 1970;
    // the constant added below is the distance between the two in those steps.
    auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return since1970 + 116444736000000000LL;
}

KeyId FindRoot(Database& db, Hive hive)
{
    auto st = db.Prepare("SELECT id FROM reg_keys WHERE parent = 0 AND fold = ?1");
    st.Bind(1, RootFold(hive));
    return st.Step() ? st.Int(0) : NoKey;
}

KeyId EnsureRoot(Database& db, Hive hive)
{
    KeyId id = FindRoot(db, hive);
    if (id != NoKey)
        return id;
    // The root is made on first use, so the caller's transaction must be one that may write.
    auto st = db.Prepare("INSERT INTO reg_keys(parent, name, fold, written) VALUES(0, ?1, ?2, ?3)");
    st.Bind(1, hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER");
    st.Bind(2, RootFold(hive));
    st.Bind(3, NowFileTime());
    st.Run();
    return db.LastInsertId();
}

bool KeyExists(Database& db, KeyId key)
{
    auto st = db.Prepare("SELECT 1 FROM reg_keys WHERE id = ?1");
    st.Bind(1, key);
    return st.Step();
}

std::optional<KeyId> FindChild(Database& db, KeyId parent, std::wstring_view name)
{
    if (parent == NoKey)
        return std::nullopt;
    // Both sides are folded, which makes the lookup blind to case without the database having to
    // know Unicode.
    auto st = db.Prepare("SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2");
    st.Bind(1, parent).Bind(2, FoldName(name));
    if (!st.Step())
        return std::nullopt;
    return st.Int(0);
}

std::optional<KeyId> Walk(Database& db, KeyId start, const std::vector<std::wstring>& names)
{
    KeyId key = start;
    for (const auto& name : names) {
        auto child = FindChild(db, key, name);
        if (!child)
            return std::nullopt;
        key = *child;
    }
    // With no names and a root not made yet the loop never runs and key is still NoKey; without
    // this test -1 would be returned as a found key.
    if (key == NoKey)
        return std::nullopt;
    return key;
}

// start must be a real key. FindChild finds nothing below NoKey, so the first name would be
// inserted with parent -1, where no root leads to it. With no names the result is start itself and
// created stays false.
KeyId WalkCreate(Database& db, KeyId start, const std::vector<std::wstring>& names, bool& created)
{
    created = false;
    KeyId key = start;
    for (const auto& name : names) {
        if (auto child = FindChild(db, key, name)) {
            key = *child;
            continue;
        }
        // The spelling given is stored for display and its fold for lookups. The new row's id is
        // the parent of the next name, so the names have to be made from the top down.
        auto st = db.Prepare("INSERT INTO reg_keys(parent, name, fold, written) VALUES(?1, ?2, ?3, ?4)");
        st.Bind(1, key).Bind(2, ToUtf8(name)).Bind(3, FoldName(name)).Bind(4, NowFileTime());
        st.Run();
        key = db.LastInsertId();
        created = true;
    }
    return key;
}

bool HasChildren(Database& db, KeyId key)
{
    auto st = db.Prepare("SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1");
    st.Bind(1, key);
    return st.Step();
}

// The two deletions belong together, and the caller's transaction makes them one. A subkey left
// below would keep a parent id that no longer exists.
void DeleteKey(Database& db, KeyId key)
{
    db.Prepare("DELETE FROM reg_values WHERE key = ?1").Bind(1, key).Run();
    db.Prepare("DELETE FROM reg_keys WHERE id = ?1").Bind(1, key).Run();
}

void DeleteBelow(Database& db, KeyId key)
{
    // The values go first. The query finds the subkeys through reg_keys, so with those rows
    // deleted it would have nothing to follow, and the subkeys' values would stay behind. Both
    // statements leave the key's own row in place.
    db.Prepare(R"sql(
        WITH RECURSIVE below(id) AS (
            SELECT id FROM reg_keys WHERE parent = ?1
            UNION ALL SELECT k.id FROM reg_keys k JOIN below b ON k.parent = b.id)
        DELETE FROM reg_values WHERE key = ?1 OR key IN below)sql")
        .Bind(1, key)
        .Run();
    db.Prepare(R"sql(
        WITH RECURSIVE below(id) AS (
            SELECT id FROM reg_keys WHERE parent = ?1
            UNION ALL SELECT k.id FROM reg_keys k JOIN below b ON k.parent = b.id)
        DELETE FROM reg_keys WHERE id IN below)sql")
        .Bind(1, key)
        .Run();
}

std::optional<StoredValue> GetValue(Database& db, KeyId key, std::wstring_view name)
{
    if (key == NoKey)
        return std::nullopt;
    // The name returned is the stored spelling, not the one asked for: a value stored as "Port"
    // and read as "PORT" comes back as "Port".
    auto st = db.Prepare("SELECT name, type, data FROM reg_values WHERE key = ?1 AND fold = ?2");
    st.Bind(1, key).Bind(2, FoldName(name));
    if (!st.Step())
        return std::nullopt;
    return StoredValue { FromUtf8(st.Text(0)), static_cast<DWORD>(st.Int(1)), st.Blob(2) };
}

void PutValue(Database& db, KeyId key, std::wstring_view name, DWORD type, std::span<const std::uint8_t> data)
{
    // The conflict clause needs a unique constraint on (key, fold). The update leaves id alone,
    // and ValueAt and ListValues order by id, so a rewritten value keeps its index.
    auto st = db.Prepare(R"sql(
        INSERT INTO reg_values(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)
        ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data)sql");
    st.Bind(1, key).Bind(2, ToUtf8(name)).Bind(3, FoldName(name)).Bind(4, static_cast<std::int64_t>(type));
    st.BindBlob(5, data);
    st.Run();
    db.Prepare("UPDATE reg_keys SET written = ?2 WHERE id = ?1").Bind(1, key).Bind(2, NowFileTime()).Run();
}

bool RemoveValue(Database& db, KeyId key, std::wstring_view name)
{
    if (key == NoKey)
        return false;
    db.Prepare("DELETE FROM reg_values WHERE key = ?1 AND fold = ?2").Bind(1, key).Bind(2, FoldName(name)).Run();
    // Must be asked before the UPDATE below, which would replace the count with its own. A value
    // that was not there leaves the key's time unchanged.
    if (db.Changes() == 0)
        return false;
    db.Prepare("UPDATE reg_keys SET written = ?2 WHERE id = ?1").Bind(1, key).Bind(2, NowFileTime()).Run();
    return true;
}

std::optional<StoredValue> ValueAt(Database& db, KeyId key, DWORD index)
{
    if (key == NoKey)
        return std::nullopt;
    // The index counts from 0 in the order of ListValues. It is a position, not an identity: once
    // value 0 is removed, the former value 1 answers to 0, so a loop that deletes while counting
    // up skips entries.
    auto st = db.Prepare("SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    st.Bind(1, key).Bind(2, static_cast<std::int64_t>(index));
    if (!st.Step())
        return std::nullopt;
    return StoredValue { FromUtf8(st.Text(0)), static_cast<DWORD>(st.Int(1)), st.Blob(2) };
}

std::optional<ChildKey> ChildAt(Database& db, KeyId key, DWORD index)
{
    if (key == NoKey)
        return std::nullopt;
    // The same order as ListChildren, with the same shift of positions after a deletion.
    auto st = db.Prepare("SELECT name, written FROM reg_keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    st.Bind(1, key).Bind(2, static_cast<std::int64_t>(index));
    if (!st.Step())
        return std::nullopt;
    return ChildKey { FromUtf8(st.Text(0)), st.Int(1) };
}

std::vector<StoredValue> ListValues(Database& db, KeyId key)
{
    std::vector<StoredValue> values;
    if (key == NoKey)
        return values;
    auto st = db.Prepare("SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id");
    st.Bind(1, key);
    while (st.Step())
        values.push_back(StoredValue { FromUtf8(st.Text(0)), static_cast<DWORD>(st.Int(1)), st.Blob(2) });
    return values;
}

std::vector<ChildKey> ListChildren(Database& db, KeyId key)
{
    std::vector<ChildKey> children;
    if (key == NoKey)
        return children;
    auto st = db.Prepare("SELECT name, written FROM reg_keys WHERE parent = ?1 ORDER BY id");
    st.Bind(1, key);
    while (st.Step())
        children.push_back(ChildKey { FromUtf8(st.Text(0)), st.Int(1) });
    return children;
}

bool IsThisMachine(std::wstring_view name)
{
    if (name.size() >= 2 && name[0] == L'\\' && name[1] == L'\\')
        name.remove_prefix(2);
    if (name.empty())
        return true;
    if (EqualsNoCase(name, L"localhost") || name == L"127.0.0.1" || name == L"::1")
        return true;
    char host[HOST_NAME_MAX + 1] {};
    // One byte less than the array is offered, so the zero-filled last byte ends the string even
    // if the host name was cut.
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return false;
    std::wstring full = FromUtf8(host);
    // Matches the full host name or its first label: on "box.lan" both "box.lan" and "box" count.
    // Without a dot find gives npos and substr takes the whole name.
    return EqualsNoCase(name, full) || EqualsNoCase(name, full.substr(0, full.find(L'.')));
}

} // namespace plat::store
