#pragma once
// Collections of named byte strings of a printer.
//
// A set S is stored as the REG_BINARY values S_0, S_1, ... (no gaps) in the per-user key
// ("local") or in the printer's shared data ("shared"). Member value: the key in UTF-16 with a
// zero unit, the payload, two zero bytes. Members are written in key order; on reading the
// first member of a key wins and the payload comes back exactly as written.
//
// A subkey member is one TaggedRegistryValue stored under its name in a per-user subkey.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "registry/RegistryOperations.h"
#include "registry/TaggedRegistryValue.h"

class RegistrySetService {
public:
    using Payload = std::vector<plat::BYTE>;
    using MemberMap = std::map<std::wstring, Payload>;

    RegistrySetService(const wchar_t* printerName, plat::HANDLE printer);
    virtual ~RegistrySetService();

    // The service's map of that place, read anew. Raises RegistryOperationFailure when not even
    // S_0 can be read.
    const MemberMap& GetLocalSet(const std::wstring& setName);
    const MemberMap& GetSharedSet(const std::wstring& setName);
    // A copy of the member's payload, valid until the next member or binary read; null when the
    // key is not in the set. A set that cannot be read raises.
    const plat::BYTE* GetLocalMember(const std::wstring& setName, const std::wstring& key, std::uint32_t* length);
    const plat::BYTE* GetSharedMember(const std::wstring& setName, const std::wstring& key, std::uint32_t* length);

    // Update operations: read the set (a missing set counts as empty), change it, rewrite it.
    // They never raise.
    void AddLocalMember(const std::wstring& setName, const std::wstring& key, const plat::BYTE* payload,
        std::uint32_t length);
    void AddSharedMember(const std::wstring& setName, const std::wstring& key, const plat::BYTE* payload,
        std::uint32_t length);
    void MergeLocalMembers(const std::wstring& setName, const MemberMap& members);
    void MergeSharedMembers(const std::wstring& setName, const MemberMap& members);
    void RemoveLocalMember(const std::wstring& setName, const std::wstring& key);
    void RemoveSharedMember(const std::wstring& setName, const std::wstring& key);
    void RemoveLocalMembers(const std::wstring& setName, const MemberMap& members);
    void RemoveSharedMembers(const std::wstring& setName, const MemberMap& members);
    void ClearLocalSet(const std::wstring& setName);
    void ClearSharedSet(const std::wstring& setName);
    // Writes the map as the whole set; values left from a longer set are deleted.
    void WriteLocalSet(const std::wstring& setName, const MemberMap& members);
    void WriteSharedSet(const std::wstring& setName, const MemberMap& members);

    // The packed text stored under the value's name in the per-user subkey (a plain per-user
    // value without subkey). A subkey that cannot be opened raises; a missing value leaves the
    // text unchanged.
    void ReadSubkeyMember(TaggedRegistryValue& value, const wchar_t* subkey);
    // The subkey is created when missing; without subkey a plain per-user value is written.
    void WriteSubkeyMember(const TaggedRegistryValue& value, const wchar_t* subkey);

    // Plain byte values: per-user first, then shared.
    const plat::BYTE* ReadBinary(const wchar_t* valueName, std::uint32_t* length);
    void WriteBinary(const wchar_t* valueName, const plat::BYTE* data, std::uint32_t length);

    // S + "_" + index.
    static std::wstring ValueName(const std::wstring& setName, std::int32_t index);
    // After a set write: the name following the last value written.
    const std::wstring& GetNextFreeName() const { return m_nextFreeName; }

private:
    // Per place: the map, and how many values the last read found.
    struct Place {
        MemberMap members;
        std::int32_t valuesRead { 0 };
        bool shared { false };
    };

    void ReadSet(const std::wstring& setName, Place& place);
    bool TryReadSet(const std::wstring& setName, Place& place);
    void WriteSet(const std::wstring& setName, const MemberMap& members, Place& place);
    void DeleteStale(const std::wstring& setName, Place& place, std::int32_t from);
    const plat::BYTE* CopyToMemberBuffer(const Payload& payload, std::uint32_t* length);

    void Add(Place& place, const std::wstring& setName, const std::wstring& key, const plat::BYTE* payload,
        std::uint32_t length);
    void Merge(Place& place, const std::wstring& setName, const MemberMap& members);
    void Remove(Place& place, const std::wstring& setName, const std::wstring& key);
    void RemoveMany(Place& place, const std::wstring& setName, const MemberMap& members);
    void Clear(Place& place, const std::wstring& setName);

    RegistryOperations m_operations;
    std::wstring m_nextFreeName;
    Payload m_memberBuffer;
    Place m_local;
    Place m_shared { {}, 0, true };
    std::int32_t m_writtenCount { 0 };
};
