/*
 * Implements the Windows registry calls on top of a transactional key store, and forwards several
 * of them to another machine's print server for keys of that machine. An HKEY is a number in a
 * process-wide table that maps to a hive, a key id and the granted rights, or to a remote host and
 * path. A typical call checks its arguments, looks the handle up, checks rights and names, then
 * runs a lambda inside one store transaction. RegKey owns one such handle and goes through the
 * same internal helpers, so both interfaces follow the same rules.
 */
#include "plat/Registry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "Database.h"
#include "RegistryTree.h"
#include "plat/Administrator.h"
#include "plat/Text.h"
#include "plat/ProcessWide.h"
#include "plat/RemoteStore.h"

namespace plat {

namespace {
// A reply with fewer texts than expected reads as an empty string instead of indexing past the
// end.
std::wstring Text(const remote::Message& message, std::size_t index)
{
    return index < message.texts.size() ? FromUtf16(message.texts[index]) : std::wstring();
}
} // namespace

using store::Database;
using store::Guarded;
using store::Hive;
using store::KeyId;
using store::StoredValue;
using store::Transaction;

namespace {

// What an HKEY stands for, in one of two forms: a local key (hive and id) or a remote one (host
// and path). In a remote entry `id` stays nullopt and does not mean a local root, so test
// IsRemote() before using it.
struct KeyHandle {
    Hive hive { Hive::CurrentUser };
    std::optional<KeyId> id; // nullopt: the root of the hive
    // In local entries this holds plain KEY_ bits, since GrantedAccess has replaced the generic
    // ones. A remote entry made by OpenKey keeps the mask exactly as the caller asked for it.
    REGSAM access { 0 };
    // A key of another machine's HKEY_LOCAL_MACHINE: its print server and the key's path there.
    std::wstring remoteHost;
    // Empty for the handle RegConnectRegistryW makes; OpenKey joins the opened path to it for
    // every handle below.
    std::wstring remotePath;
    bool IsRemote() const { return !remoteHost.empty(); }
};

// An empty side adds no backslash: `A\B` and `C` give `A\B\C`, an empty base and `C` give `C`, and
// `A\B` with an empty path stays `A\B`.
std::wstring JoinPath(const std::wstring& base, std::wstring_view path)
{
    if (base.empty())
        return std::wstring(path);
    if (path.empty())
        return base;
    return base + L"\\" + std::wstring(path);
}

// One call to the server of a remote key; the path is the key's own joined with `subPath`.
LONG RemoteKeyCall(const KeyHandle& handle, remote::Op op, std::wstring_view subPath, std::wstring_view name,
    remote::Message& reply, std::uint32_t n0 = 0, std::uint32_t n1 = 0, std::vector<std::uint8_t> data = {})
{
    // The path is texts[0] and the value name texts[1]. The meaning of n0 and n1 depends on the
    // operation: RegOpen sends the desired access and a create flag of 0 or 1, RegSet the value
    // type in n0, the enumerations the index in n0.
    remote::Message request;
    request.op = static_cast<std::uint32_t>(op);
    request.n0 = n0;
    request.n1 = n1;
    request.texts = { ToUtf16(JoinPath(handle.remotePath, subPath)), ToUtf16(name) };
    request.data = std::move(data);
    // The status goes back unchanged, and no right of the handle is checked on this side. Callers
    // read `reply` only after ERROR_SUCCESS.
    return remote::Call(handle.remoteHost, request, reply);
}

// The rights OpenKey refuses on a hive that may not be written. KEY_WRITE would not do as the
// mask: it shares READ_CONTROL with KEY_READ, so a plain read request would be refused too.
constexpr REGSAM WriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// The mutex guards both the map and the counter; hold it for any access to either.
struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, KeyHandle> handles;
    // Only counts up, giving 0x1000, 0x1004, 0x1008 and so on. The number of a closed handle is
    // not handed out again, so a stale HKEY fails in Lookup instead of reaching some other key.
    // Null is no entry, which lets RegKey use it for "no key".
    std::uintptr_t next { 0x1000 };
};

// One table for the process, as the printer handles.
HandleTable& Handles()
{
    return ProcessWide<HandleTable>("plat.store.key-handles");
}

// Returns a copy, so the caller works without the lock and a close on another thread does not pull
// the entry away in mid-call. The two predefined keys have no table entry and carry
// KEY_ALL_ACCESS; whether their hive may really be written is left to MayWrite.
std::optional<KeyHandle> Lookup(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return KeyHandle { Hive::CurrentUser, std::nullopt, KEY_ALL_ACCESS, {}, {} };
    if (key == HKEY_LOCAL_MACHINE)
        return KeyHandle { Hive::LocalMachine, std::nullopt, KEY_ALL_ACCESS, {}, {} };
    auto& table = Handles();
    std::lock_guard lock(table.mutex);
    auto it = table.handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == table.handles.end())
        return std::nullopt;
    return it->second;
}

// Opening the same key twice gives two independent handles, and each needs its own RegCloseKey.
HKEY AddHandle(const KeyHandle& handle)
{
    auto& table = Handles();
    std::lock_guard lock(table.mutex);
    std::uintptr_t value = table.next;
    table.next += 4;
    table.handles.emplace(value, handle);
    return reinterpret_cast<HKEY>(value);
}

// False for a number that is not in the table, such as a handle closed before. Only the table
// entry goes; the stored key is not touched.
bool RemoveHandle(HKEY key)
{
    auto& table = Handles();
    std::lock_guard lock(table.mutex);
    return table.handles.erase(reinterpret_cast<std::uintptr_t>(key)) == 1;
}

// Turns generic bits into KEY_ bits so that later checks can test those alone; GENERIC_READ |
// KEY_WOW64_64KEY, for example, becomes KEY_READ. MAXIMUM_ALLOWED shrinks to KEY_READ where
// writing is not allowed and so still opens, while GENERIC_ALL becomes KEY_ALL_ACCESS there and
// OpenKey refuses it.
REGSAM GrantedAccess(REGSAM desired, bool mayWrite)
{
    REGSAM access = desired & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    if (access & GENERIC_READ)
        access |= KEY_READ;
    if (access & GENERIC_WRITE)
        access |= KEY_WRITE;
    if (access & GENERIC_EXECUTE)
        access |= KEY_EXECUTE;
    if (access & GENERIC_ALL)
        access |= KEY_ALL_ACCESS;
    if (access & MAXIMUM_ALLOWED)
        access |= mayWrite ? KEY_ALL_ACCESS : KEY_READ;
    return access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
}

// Writing HKEY_LOCAL_MACHINE needs the administrator right.
bool MayWrite(Hive hive) { return hive == Hive::CurrentUser || IsAdministrator(); }

// The key a handle stands for, inside a transaction.
LONG Base(Database& db, const KeyHandle& handle, bool create, KeyId& key)
{
    // The result of FindRoot is passed on unchecked with ERROR_SUCCESS, so a callback run without
    // `create` may be given store::NoKey as its base; RegDeleteTreeW tests for it.
    if (!handle.id) {
        key = create ? store::EnsureRoot(db, handle.hive) : store::FindRoot(db, handle.hive);
        return ERROR_SUCCESS;
    }
    // A handle can outlive its key, because deleting a key leaves the handle table alone. The
    // check is therefore made on every use, and `create` does not bring a deleted key back.
    if (!store::KeyExists(db, *handle.id))
        return ERROR_KEY_DELETED;
    key = *handle.id;
    return ERROR_SUCCESS;
}

// Makes null and the empty string the same: a null value name means the value with the empty name,
// a null subkey the key itself.
std::wstring_view View(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

// Runs f(db, key) in a transaction on the key a handle stands for (made first when `create`).
template <class F>
LONG InKey(const KeyHandle& handle, Transaction::Kind kind, bool create, F&& f)
{
    // What has no remote form is not run on this machine's keys in its place.
    if (handle.IsRemote())
        return ERROR_NOT_SUPPORTED;
    // Finding the base key and running `f` share one transaction, so the key that was checked is
    // the key `f` works on. A failing Base returns before `f` runs.
    return store::InTransaction(kind, [&](Database& db) -> LONG {
        KeyId base = store::NoKey;
        if (LONG status = Base(db, handle, create, base))
            return status;
        return f(db, base);
    });
}

// The key `names` leads to below base (base itself for no names).
std::optional<KeyId> Below(Database& db, KeyId base, const std::vector<std::wstring>& names)
{
    return names.empty() ? std::optional<KeyId>(base) : store::Walk(db, base, names);
}

// The size rule of value data: a null buffer asks for the size, a small one gets
// ERROR_MORE_DATA with the size needed.
LONG CopyData(const std::vector<std::uint8_t>& bytes, BYTE* data, DWORD* dataSize)
{
    const auto size = static_cast<DWORD>(bytes.size());
    // With 6 bytes stored, a null buffer gives success and size 6, a 4-byte buffer gives
    // ERROR_MORE_DATA and size 6 with nothing copied, and a 10-byte buffer receives 6 bytes and
    // size 6. `dataSize` must not be null; callers skip the call when it is.
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes.
    if (data && size > 0)
        std::memcpy(data, bytes.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

// Copies a name with its terminator when it fits `*size` characters; the size is then the
// name's length.
LONG CopyName(const std::wstring& name, wchar_t* out, DWORD* size)
{
    // The size passed in counts the terminator, the size handed back does not: `abc` needs 4 and
    // reports 3. Unlike CopyData, a name that does not fit leaves `*size` unchanged, so the caller
    // does not learn the length needed.
    if (name.size() + 1 > *size)
        return ERROR_MORE_DATA;
    std::wmemcpy(out, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The item `fetch` finds in the key of a handle that has `right`; ERROR_NO_MORE_ITEMS when none.
template <class Item, class Fetch>
LONG ItemAt(HKEY key, REGSAM right, Item& item, Fetch&& fetch)
{
    auto handle = Lookup(key);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    // Passes if any bit of `right` is granted, which is exact only for a single bit; callers pass
    // one.
    if (!(handle->access & right))
        return ERROR_ACCESS_DENIED;
    return InKey(*handle, Transaction::Kind::Read, false, [&](Database& db, KeyId base) -> LONG {
        // `fetch` answers with something like an optional, and `item` is assigned only when it
        // holds a value.
        auto found = fetch(db, base);
        if (!found)
            return ERROR_NO_MORE_ITEMS;
        item = std::move(*found);
        return ERROR_SUCCESS;
    });
}

// The handle `key` stands for and the key names of `path` below it.
LONG HandleAndPath(HKEY key, std::wstring_view path, std::optional<KeyHandle>& handle, std::vector<std::wstring>& names)
{
    // An empty `names` on success means the key itself, a case callers treat separately from a
    // path below it.
    handle = Lookup(key);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    return store::SplitKeyPath(path, names);
}

// What a call that writes below a handle checks first: the handle, the key path and (when
// given) the value name, and the right to write. Fills `handle` and the path's key `names`.
LONG CheckWrite(HKEY key, std::wstring_view subKey, const std::wstring_view* valueName,
    std::optional<KeyHandle>& handle, std::vector<std::wstring>& names)
{
    if (LONG status = HandleAndPath(key, subKey, handle, names))
        return status;
    // Malformed paths and names are reported before missing rights, so a bad name gives its own
    // error even on a hive that may not be written.
    if (LONG status = valueName ? store::CheckValueName(*valueName) : ERROR_SUCCESS)
        return status;
    // KEY_SET_VALUE is asked of the handle only when the call acts on the handle's own key. With a
    // path, the hive's write right decides here, and RegSetKeyValueW adds its own test before it
    // creates keys.
    if (!MayWrite(handle->hive) || (names.empty() && !(handle->access & KEY_SET_VALUE)))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Opens the key `path` below `key`; with `create`, makes what is missing (when the hive may be
// written and the handle may create subkeys).
LONG OpenKey(HKEY key, std::wstring_view path, REGSAM desired, HKEY* result, bool create = false,
    DWORD* disposition = nullptr)
{
    std::optional<KeyHandle> handle;
    std::vector<std::wstring> names;
    if (LONG status = HandleAndPath(key, path, handle, names))
        return status;
    if (handle->IsRemote()) {
        remote::Message reply;
        // The server decides whether the key exists and may be opened. What is kept here is just
        // another table entry with the longer path.
        if (LONG status = RemoteKeyCall(*handle, remote::Op::RegOpen, path, L"", reply, desired, create ? 1 : 0))
            return status;
        *result = AddHandle(KeyHandle { Hive::LocalMachine, std::nullopt, desired, handle->remoteHost,
            JoinPath(handle->remotePath, path) });
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    const bool mayWrite = MayWrite(handle->hive);
    const REGSAM access = GrantedAccess(desired, mayWrite);
    // Refused before any transaction starts, so without the administrator right a write request on
    // HKEY_LOCAL_MACHINE gives ERROR_ACCESS_DENIED whether or not the key exists.
    if (!mayWrite && (access & WriteRights))
        return ERROR_ACCESS_DENIED;
    std::optional<KeyId> target;
    bool created = false;
    const auto kind = create ? Transaction::Kind::Write : Transaction::Kind::Read;
    // EnsureRoot may write, so the root is made only when the caller creates and the hive may be
    // written.
    LONG status = InKey(*handle, kind, create && mayWrite, [&](Database& db, KeyId base) -> LONG {
        if (names.empty()) {
            // Takes the handle's id and not `base`, so a second handle on a root still has
            // nullopt. RegDeleteKeyW recognises a root by that and refuses to delete it.
            target = handle->id;
            return ERROR_SUCCESS;
        }
        target = store::Walk(db, base, names);
        // An existing key is opened even when `create` is set, and `created` stays false, which
        // the disposition reports.
        if (target)
            return ERROR_SUCCESS;
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        // The parent's KEY_CREATE_SUB_KEY matters only once something is missing; creating a key
        // that already exists works through a read-only parent handle.
        if (!mayWrite || !(handle->access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        target = store::WalkCreate(db, base, names, created);
        return ERROR_SUCCESS;
    });
    // The handle is added only after the transaction has succeeded, so a failed open leaves no
    // table entry and does not touch `*result` or `*disposition`.
    if (status != ERROR_SUCCESS)
        return status;
    *result = AddHandle(KeyHandle { handle->hive, target, access, {}, {} });
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// The checks of a call on one value through a handle: the handle, the right the call needs
// (KEY_SET_VALUE also needs the right to write the hive), the value name.
LONG CheckValueCall(const std::optional<KeyHandle>& handle, REGSAM right, std::wstring_view name)
{
    if (!handle)
        return ERROR_INVALID_HANDLE;
    // The hive is tested again on each write because a predefined key carries KEY_ALL_ACCESS
    // without having passed the check in OpenKey.
    if (!(handle->access & right) || (right == KEY_SET_VALUE && !MayWrite(handle->hive)))
        return ERROR_ACCESS_DENIED;
    return store::CheckValueName(name);
}

// Shared by RegQueryValueExW and RegKey::QueryValue. `value` is left alone on failure, and the
// remote branch fills only type and data, not the name.
LONG QueryValue(HKEY key, std::wstring_view name, StoredValue& value)
{
    auto handle = Lookup(key);
    // Remote keys branch off before CheckValueCall, so the rights and the name are left to the
    // server. The same holds in SetValue and DeleteValue.
    if (handle && handle->IsRemote()) {
        remote::Message reply;
        if (LONG status = RemoteKeyCall(*handle, remote::Op::RegQuery, L"", name, reply))
            return status;
        value.type = reply.n0;
        value.data = std::move(reply.data);
        return ERROR_SUCCESS;
    }
    if (LONG status = CheckValueCall(handle, KEY_QUERY_VALUE, name))
        return status;
    return InKey(*handle, Transaction::Kind::Read, false, [&](Database& db, KeyId base) -> LONG {
        auto found = store::GetValue(db, base, name);
        if (!found)
            return ERROR_FILE_NOT_FOUND;
        value = std::move(*found);
        return ERROR_SUCCESS;
    });
}

LONG SetValue(HKEY key, std::wstring_view name, DWORD type, const void* data, std::size_t size)
{
    auto handle = Lookup(key);
    if (handle && handle->IsRemote()) {
        // Null data with size 0 is a valid empty value; null with a size is refused before the
        // pointer is used to build the byte range.
        if ((!data && size > 0) || size > store::MaxValueSize)
            return ERROR_INVALID_PARAMETER;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        remote::Message reply;
        return RemoteKeyCall(*handle, remote::Op::RegSet, L"", name, reply, type, 0,
            std::vector<std::uint8_t>(bytes, bytes + size));
    }
    if (LONG status = CheckValueCall(handle, KEY_SET_VALUE, name))
        return status;
    if ((!data && size > 0) || size > store::MaxValueSize)
        return ERROR_INVALID_PARAMETER;
    // The span borrows the caller's buffer without copying it.
    std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), size);
    // `create` is true so that a value can be written directly on a hive root that does not exist
    // yet.
    return InKey(*handle, Transaction::Kind::Write, true, [&](Database& db, KeyId base) -> LONG {
        store::PutValue(db, base, name, type, bytes);
        return ERROR_SUCCESS;
    });
}

LONG DeleteValue(HKEY key, std::wstring_view name)
{
    auto handle = Lookup(key);
    if (handle && handle->IsRemote()) {
        remote::Message reply;
        return RemoteKeyCall(*handle, remote::Op::RegDeleteValue, L"", name, reply);
    }
    if (LONG status = CheckValueCall(handle, KEY_SET_VALUE, name))
        return status;
    // Without `create`, a delete does not make a missing root just to find nothing in it.
    return InKey(*handle, Transaction::Kind::Write, false, [&](Database& db, KeyId base) -> LONG {
        return store::RemoveValue(db, base, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

} // namespace

LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD, REGSAM desired, PHKEY result)
{
    // `*result` is cleared before the attempt, so after a failure the caller holds null and not an
    // old handle. The unnamed options argument is ignored.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded([&] { return OpenKey(key, View(subKey), desired, result); });
}

LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD, wchar_t*, DWORD, REGSAM desired, void*, PHKEY result,
    DWORD* disposition)
{
    // Unlike RegOpenKeyExW, a null subkey is an error here, though an empty string is accepted and
    // yields another handle on the same key. Class, options and security attributes are ignored.
    if (!result || !subKey)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded([&] { return OpenKey(key, subKey, desired, result, true, disposition); });
}

LONG RegCloseKey(HKEY key)
{
    // The predefined keys have no table entry to remove, so closing them succeeds, does nothing,
    // and leaves them usable.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return Guarded([&] { return RemoveHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; });
}

LONG RegFlushKey(HKEY key)
{
    // Every change is committed when its call returns.
    return Guarded([&] { return Lookup(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; });
}

LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize)
{
    // CopyData reads `*dataSize` whenever there is a buffer, so a buffer without a size is
    // refused.
    if (reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        StoredValue value;
        if (LONG status = QueryValue(key, View(valueName), value))
            return status;
        // Written before the data is copied, so a caller that gets ERROR_MORE_DATA still learns
        // the type. With a null `dataSize` the call tells only whether the value exists and its
        // type.
        if (type)
            *type = value.type;
        return dataSize ? CopyData(value.data, data, dataSize) : ERROR_SUCCESS;
    });
}

LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    return Guarded([&] { return SetValue(key, View(valueName), type, data, dataSize); });
}

LONG RegDeleteValueW(HKEY key, const wchar_t* valueName)
{
    return Guarded([&] { return DeleteValue(key, View(valueName)); });
}

LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        std::optional<KeyHandle> handle;
        std::vector<std::wstring> names;
        if (LONG status = HandleAndPath(key, subKey, handle, names))
            return status;
        if (!MayWrite(handle->hive))
            return ERROR_ACCESS_DENIED;
        return InKey(*handle, Transaction::Kind::Write, false, [&](Database& db, KeyId base) -> LONG {
            KeyId target = base;
            // An empty string names the handle's own key. After the delete its handle stays in the
            // table, and later calls through it get ERROR_KEY_DELETED from Base until it is
            // closed.
            if (names.empty()) {
                if (!handle->id)
                    return ERROR_ACCESS_DENIED; // a root stays
            } else {
                auto found = store::Walk(db, base, names);
                if (!found)
                    return ERROR_FILE_NOT_FOUND;
                target = *found;
            }
            // A key that still has subkeys is refused; RegDeleteTreeW is the call that removes
            // them too. Test and delete share a transaction, so no subkey can appear between them.
            if (store::HasChildren(db, target))
                return ERROR_ACCESS_DENIED;
            store::DeleteKey(db, target);
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteTreeW(HKEY key, const wchar_t* subKey)
{
    return Guarded([&]() -> LONG {
        std::optional<KeyHandle> handle;
        std::vector<std::wstring> names;
        if (LONG status = CheckWrite(key, View(subKey), nullptr, handle, names))
            return status;
        return InKey(*handle, Transaction::Kind::Write, false, [&](Database& db, KeyId base) -> LONG {
            // With no path, what is below the key goes but the key itself stays. A root that was
            // never made has nothing below it, and that counts as success.
            if (names.empty()) {
                if (base != store::NoKey)
                    store::DeleteBelow(db, base);
                return ERROR_SUCCESS;
            }
            auto found = store::Walk(db, base, names);
            if (!found)
                return ERROR_FILE_NOT_FOUND;
            // Clears what lies below first, then removes the key itself, the reverse of how a path
            // is built.
            store::DeleteBelow(db, *found);
            store::DeleteKey(db, *found);
            return ERROR_SUCCESS;
        });
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, wchar_t* valueName, DWORD* valueNameSize, DWORD* reserved, DWORD* type,
    BYTE* data, DWORD* dataSize)
{
    if (!valueName || !valueNameSize || reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        StoredValue value;
        // Looked up here only to choose between the remote and the local branch; ItemAt does its
        // own lookup and reports an unknown handle.
        if (auto handle = Lookup(key); handle && handle->IsRemote()) {
            remote::Message reply;
            if (LONG status = RemoteKeyCall(*handle, remote::Op::RegEnumValue, L"", L"", reply, index))
                return status;
            value.name = Text(reply, 0);
            value.type = reply.n0;
            value.data = std::move(reply.data);
        } else if (LONG status = ItemAt(key, KEY_QUERY_VALUE, value,
                       [&](Database& db, KeyId base) { return store::ValueAt(db, base, index); })) {
            return status;
        }
        // The name comes first, so if it does not fit, type and data stay untouched. If only the
        // data does not fit, `*valueNameSize` has already been changed: a 256-character buffer
        // that received `abc` now says 3, and a retry must set it back to 256 because 4 are
        // needed.
        if (LONG named = CopyName(value.name, valueName, valueNameSize))
            return named;
        if (type)
            *type = value.type;
        return dataSize ? CopyData(value.data, data, dataSize) : ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved, wchar_t* keyClass,
    DWORD* keyClassSize, FILETIME* lastWriteTime)
{
    if (!name || !nameSize || reserved || (keyClass && !keyClassSize))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        store::ChildKey child;
        if (auto handle = Lookup(key); handle && handle->IsRemote()) {
            remote::Message reply;
            if (LONG status = RemoteKeyCall(*handle, remote::Op::RegEnumKey, L"", L"", reply, index))
                return status;
            // The server's reply supplies only the name, so `child.written` keeps the value it was
            // constructed with.
            child.name = Text(reply, 0);
        } else if (LONG status = ItemAt(key, KEY_ENUMERATE_SUB_KEYS, child,
                       [&](Database& db, KeyId base) { return store::ChildAt(db, base, index); })) {
            return status;
        }
        if (LONG named = CopyName(child.name, name, nameSize))
            return named;
        // No class is kept for keys, so callers get an empty one of length 0.
        if (keyClass && *keyClassSize > 0)
            keyClass[0] = L'\0';
        if (keyClassSize)
            *keyClassSize = 0;
        if (lastWriteTime) {
            // FILETIME holds the 64-bit time as two halves: 0x0000000500000007 gives low 7 and
            // high 5.
            auto t = static_cast<std::uint64_t>(child.written);
            lastWriteTime->dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
            lastWriteTime->dwHighDateTime = static_cast<DWORD>(t >> 32);
        }
        return ERROR_SUCCESS;
    });
}

LONG RegSetKeyValueW(HKEY key, const wchar_t* subKey, const wchar_t* valueName, DWORD type, const void* data,
    DWORD dataSize)
{
    return Guarded([&]() -> LONG {
        std::optional<KeyHandle> handle;
        std::vector<std::wstring> names;
        std::wstring_view name = View(valueName);
        if (LONG status = CheckWrite(key, View(subKey), &name, handle, names))
            return status;
        if ((!data && dataSize > 0) || dataSize > store::MaxValueSize)
            return ERROR_INVALID_PARAMETER;
        std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), dataSize);
        // Making the missing keys and writing the value happen in one transaction, unlike a create
        // followed by a separate set.
        return InKey(*handle, Transaction::Kind::Write, true, [&](Database& db, KeyId base) -> LONG {
            KeyId target = base;
            if (!names.empty()) {
                if (auto found = store::Walk(db, base, names)) {
                    target = *found;
                } else {
                    // Asked only when the path is missing, so an existing subkey can be written
                    // through a handle without this right.
                    if (!(handle->access & KEY_CREATE_SUB_KEY))
                        return ERROR_ACCESS_DENIED;
                    bool created = false;
                    target = store::WalkCreate(db, base, names, created);
                }
            }
            store::PutValue(db, target, name, type, bytes);
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteKeyValueW(HKEY key, const wchar_t* subKey, const wchar_t* valueName)
{
    return Guarded([&]() -> LONG {
        std::optional<KeyHandle> handle;
        std::vector<std::wstring> names;
        std::wstring_view name = View(valueName);
        if (LONG status = CheckWrite(key, View(subKey), &name, handle, names))
            return status;
        return InKey(*handle, Transaction::Kind::Write, false, [&](Database& db, KeyId base) -> LONG {
            // A missing key and a missing value both end in ERROR_FILE_NOT_FOUND, so the caller
            // cannot tell them apart.
            auto target = Below(db, base, names);
            if (!target)
                return ERROR_FILE_NOT_FOUND;
            return store::RemoveValue(db, *target, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
    });
}

LONG RegConnectRegistryW(const wchar_t* machineName, HKEY key, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded([&]() -> LONG {
        if (!store::IsThisMachine(View(machineName))) {
            // Another machine: its print server answers for its HKEY_LOCAL_MACHINE.
            const std::wstring host = remote::RemoteHost(View(machineName));
            if (key != HKEY_LOCAL_MACHINE)
                return ERROR_INVALID_HANDLE;
            // A round trip before the handle is made, so a machine that does not answer fails here
            // and not at the first use of the key.
            remote::Message hello, reply;
            hello.op = static_cast<std::uint32_t>(remote::Op::Hello);
            if (LONG status = remote::Call(host, hello, reply))
                return status;
            *result = AddHandle(KeyHandle { Hive::LocalMachine, std::nullopt, KEY_ALL_ACCESS, host, L"" });
            return ERROR_SUCCESS;
        }
        // For this machine the predefined key becomes an ordinary table entry, which the caller
        // has to close, unlike the predefined key itself.
        if (key != HKEY_LOCAL_MACHINE && key != HKEY_CURRENT_USER)
            return ERROR_INVALID_HANDLE;
        Hive hive = key == HKEY_LOCAL_MACHINE ? Hive::LocalMachine : Hive::CurrentUser;
        *result = AddHandle(KeyHandle { hive, std::nullopt, KEY_ALL_ACCESS, {}, {} });
        return ERROR_SUCCESS;
    });
}

// RegKey

RegKey::~RegKey() { Close(); }

// `other` is left with null, so only one object closes the handle.
RegKey::RegKey(RegKey&& other) noexcept : m_key(other.release()) { }

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    // Without this test a self-move would close the key and then store null.
    if (this != &other) {
        Close();
        m_key = other.release();
    }
    return *this;
}

LONG RegKey::Open(HKEY parent, std::wstring_view path, REGSAM access)
{
    // The old key is closed first, so a failed open leaves the object empty and not on its former
    // key. For the same reason `parent` must not be the handle this object holds: it would be gone
    // before OpenKey looks it up. Create works alike.
    Close();
    HKEY key = nullptr;
    LONG status = Guarded([&] { return OpenKey(parent, path, access, &key); });
    if (status == ERROR_SUCCESS)
        m_key = key;
    return status;
}

LONG RegKey::Create(HKEY parent, std::wstring_view path, REGSAM access, DWORD* disposition)
{
    Close();
    HKEY key = nullptr;
    LONG status = Guarded([&] { return OpenKey(parent, path, access, &key, true, disposition); });
    if (status == ERROR_SUCCESS)
        m_key = key;
    return status;
}

void RegKey::Close()
{
    // Clearing the member makes a second Close, or the destructor after it, do nothing.
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
}

// Hands ownership to the caller, who must then close the handle with RegCloseKey.
HKEY RegKey::release()
{
    HKEY key = m_key;
    m_key = nullptr;
    return key;
}

LONG RegKey::QueryValue(std::wstring_view name, DWORD* type, std::vector<BYTE>& data) const
{
    return Guarded([&]() -> LONG {
        StoredValue value;
        // The qualifier is needed: inside the class, the plain name finds this member and hides
        // the free function. `type` and `data` are written only on success.
        if (LONG status = plat::QueryValue(m_key, name, value))
            return status;
        if (type)
            *type = value.type;
        data = std::move(value.data);
        return ERROR_SUCCESS;
    });
}

LONG RegKey::SetValue(std::wstring_view name, DWORD type, const void* data, std::size_t size)
{
    return Guarded([&] { return plat::SetValue(m_key, name, type, data, size); });
}

LONG RegKey::DeleteValue(std::wstring_view name)
{
    return Guarded([&] { return plat::DeleteValue(m_key, name); });
}

std::optional<std::wstring> RegKey::QueryString(std::wstring_view name) const
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // A missing value, another type and a failed call all give nullopt. REG_EXPAND_SZ text is
    // returned without its variables being expanded here.
    if (QueryValue(name, &type, data) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    return FromUtf16LeBytes(data.data(), data.size());
}

std::optional<DWORD> RegKey::QueryDword(std::wstring_view name) const
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // Exactly 4 bytes are required, which also keeps the indexing below within the data.
    if (QueryValue(name, &type, data) != ERROR_SUCCESS || type != REG_DWORD || data.size() != 4)
        return std::nullopt;
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678. Widening to DWORD before the
    // shift keeps a top byte of 0x80 or more out of the sign bit of an int.
    return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16
        | static_cast<DWORD>(data[3]) << 24;
}

LONG RegKey::SetString(std::wstring_view name, std::wstring_view text)
{
    // The conversion runs before SetValue enters its own Guarded, so it is wrapped here as well.
    return Guarded([&] {
        auto bytes = ToUtf16LeBytes(text, true);
        return SetValue(name, REG_SZ, bytes.data(), bytes.size());
    });
}

LONG RegKey::SetDword(std::wstring_view name, DWORD value)
{
    // Split by shifts and not copied from memory, so the stored order matches QueryDword whatever
    // the machine's byte order.
    const BYTE bytes[4] = { static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
        static_cast<BYTE>(value >> 24) };
    return SetValue(name, REG_DWORD, bytes, sizeof bytes);
}

namespace {

// Everything a handle with `right` may list, read in one transaction; nothing on any failure.
template <class Item, class List>
std::vector<Item> ListAll(HKEY key, REGSAM right, List&& list)
{
    std::vector<Item> items;
    // The result has no room for a status, so a closed handle, a missing right, a deleted key and
    // an exception all look like an empty key.
    try {
        auto handle = Lookup(key);
        if (!handle || !(handle->access & right))
            return items;
        InKey(*handle, Transaction::Kind::Read, false, [&](Database& db, KeyId base) -> LONG {
            list(db, base, items);
            return ERROR_SUCCESS;
        });
    } catch (...) {
        // Drops what was read before the exception, so the caller does not take a partial list for
        // the whole.
        items.clear();
    }
    return items;
}

} // namespace

namespace {

// The items of a remote key, one call each, up to the first failure or the end.
template <class Item, class Take>
std::optional<std::vector<Item>> ListRemote(HKEY key, remote::Op op, Take&& take)
{
    std::optional<KeyHandle> handle;
    try {
        handle = Lookup(key);
    } catch (...) {
    }
    // nullopt means "not a remote key" and sends the caller on to ListAll. A remote key with no
    // items gives an empty vector instead, which must not fall back to the local store.
    if (!handle || !handle->IsRemote())
        return std::nullopt;
    std::vector<Item> items;
    // The bound ends the loop even if the server never reports an end. Each index is a separate
    // call, so unlike ListAll the result is no single snapshot: a change on the server between
    // calls can shift the items.
    for (std::uint32_t index = 0; index < 65536; ++index) {
        remote::Message reply;
        if (RemoteKeyCall(*handle, op, L"", L"", reply, index) != ERROR_SUCCESS)
            break;
        items.push_back(take(reply));
    }
    return items;
}

} // namespace

std::vector<RegValue> RegKey::Values() const
{
    if (auto values = ListRemote<RegValue>(m_key, remote::Op::RegEnumValue, [](remote::Message& reply) {
            return RegValue { Text(reply, 0), reply.n0, std::vector<BYTE>(reply.data.begin(), reply.data.end()) };
        }))
        return *values;
    return ListAll<RegValue>(m_key, KEY_QUERY_VALUE, [](Database& db, KeyId base, std::vector<RegValue>& values) {
        // The listed values are temporaries of this call, so names and data are moved out instead
        // of copied.
        for (auto& value : store::ListValues(db, base))
            values.push_back(RegValue { std::move(value.name), value.type, std::move(value.data) });
    });
}

std::vector<std::wstring> RegKey::SubkeyNames() const
{
    if (auto names = ListRemote<std::wstring>(
            m_key, remote::Op::RegEnumKey, [](remote::Message& reply) { return Text(reply, 0); }))
        return *names;
    return ListAll<std::wstring>(
        m_key, KEY_ENUMERATE_SUB_KEYS, [](Database& db, KeyId base, std::vector<std::wstring>& names) {
            for (auto& child : store::ListChildren(db, base))
                names.push_back(std::move(child.name));
        });
}

} // namespace plat
