#include "registry/RegistrySetService.h"

#include "RegistryNames.h"
#include "plat/Text.h"

using namespace plat;
using namespace registry_detail;

namespace {

const BYTE* DataOf(const std::vector<BYTE>& bytes)
{
    static const BYTE none = 0;
    return bytes.empty() ? &none : bytes.data();
}

// The key up to its zero unit, and the payload between that unit and the two closing zero bytes.
void SplitMember(const std::vector<BYTE>& data, std::wstring& key, RegistrySetService::Payload& payload)
{
    std::size_t units = data.size() / 2;
    std::size_t keyUnits = 0;
    while (keyUnits < units && (data[2 * keyUnits] != 0 || data[2 * keyUnits + 1] != 0))
        ++keyUnits;
    key = FromUtf16LeBytes(data.data(), 2 * keyUnits);
    std::size_t start = 2 * keyUnits + 2;
    payload.clear();
    if (start >= data.size())
        return;
    payload.assign(data.begin() + static_cast<std::ptrdiff_t>(start), data.end());
    if (payload.size() >= 2 && payload[payload.size() - 1] == 0 && payload[payload.size() - 2] == 0)
        payload.resize(payload.size() - 2);
}

std::vector<BYTE> JoinMember(const std::wstring& key, const RegistrySetService::Payload& payload)
{
    std::vector<BYTE> data = ToUtf16LeBytes(key, true);
    data.insert(data.end(), payload.begin(), payload.end());
    data.push_back(0);
    data.push_back(0);
    return data;
}

} // namespace

RegistrySetService::RegistrySetService(const wchar_t* printerName, HANDLE printer) : m_operations(printerName, printer)
{
}

RegistrySetService::~RegistrySetService() = default;

std::wstring RegistrySetService::ValueName(const std::wstring& setName, std::int32_t index)
{
    return setName + L"_" + std::to_wstring(index);
}

void RegistrySetService::ReadSet(const std::wstring& setName, Place& place)
{
    place.members.clear();
    place.valuesRead = 0;
    for (std::int32_t index = 0; index >= 0; ++index) {
        std::wstring name = ValueName(setName, index);
        std::vector<BYTE> data;
        try {
            data = ReadWhole(m_operations, name.c_str(), place.shared);
        } catch (const RegistryOperationFailure&) {
            break;
        }
        ++place.valuesRead;
        std::wstring key;
        Payload payload;
        SplitMember(data, key, payload);
        place.members.emplace(std::move(key), std::move(payload)); // the first member of a key wins
    }
    if (place.valuesRead == 0)
        throw RegistryOperationFailure();
}

bool RegistrySetService::TryReadSet(const std::wstring& setName, Place& place)
{
    try {
        ReadSet(setName, place);
        return true;
    } catch (const RegistryOperationFailure&) {
        place.members.clear();
        place.valuesRead = 0;
        return false;
    }
}

void RegistrySetService::WriteSet(const std::wstring& setName, const MemberMap& members, Place& place)
{
    m_nextFreeName.clear();
    m_writtenCount = 0;
    std::int32_t index = 0;
    for (const auto& [key, payload] : members) {
        std::wstring name = ValueName(setName, index);
        std::vector<BYTE> data = JoinMember(key, payload);
        try {
            m_operations.Write(name.c_str(), data.data(), static_cast<DWORD>(data.size()), place.shared, REG_BINARY);
        } catch (const RegistryOperationFailure&) {
        }
        ++m_writtenCount;
        ++index;
    }
    m_nextFreeName = ValueName(setName, index);
    DeleteStale(setName, place, index);
}

// Values numbered from `from` on belong to a longer earlier set: left in place, they would come
// back into the set with the next write that reaches them.
void RegistrySetService::DeleteStale(const std::wstring& setName, Place& place, std::int32_t from)
{
    auto exists = [&](const std::wstring& name) {
        try {
            ReadWhole(m_operations, name.c_str(), place.shared);
            return true;
        } catch (const RegistryOperationFailure&) {
            return false;
        }
    };
    for (std::int32_t index = from; index >= 0; ++index) {
        std::wstring name = ValueName(setName, index);
        if (!exists(name))
            break;
        try {
            m_operations.Delete(name.c_str(), place.shared);
        } catch (const RegistryOperationFailure&) {
        }
        if (exists(name))
            break; // not allowed to delete here
    }
}

const BYTE* RegistrySetService::CopyToMemberBuffer(const Payload& payload, std::uint32_t* length)
{
    m_memberBuffer = payload;
    if (length)
        *length = static_cast<std::uint32_t>(m_memberBuffer.size());
    return DataOf(m_memberBuffer);
}

const RegistrySetService::MemberMap& RegistrySetService::GetLocalSet(const std::wstring& setName)
{
    ReadSet(setName, m_local);
    return m_local.members;
}

const RegistrySetService::MemberMap& RegistrySetService::GetSharedSet(const std::wstring& setName)
{
    ReadSet(setName, m_shared);
    return m_shared.members;
}

const BYTE* RegistrySetService::GetLocalMember(const std::wstring& setName, const std::wstring& key,
    std::uint32_t* length)
{
    m_memberBuffer.clear();
    ReadSet(setName, m_local);
    auto it = m_local.members.find(key);
    if (it == m_local.members.end()) {
        if (length)
            *length = 0;
        return nullptr;
    }
    return CopyToMemberBuffer(it->second, length);
}

const BYTE* RegistrySetService::GetSharedMember(const std::wstring& setName, const std::wstring& key,
    std::uint32_t* length)
{
    m_memberBuffer.clear();
    ReadSet(setName, m_shared);
    auto it = m_shared.members.find(key);
    if (it == m_shared.members.end()) {
        if (length)
            *length = 0;
        return nullptr;
    }
    return CopyToMemberBuffer(it->second, length);
}

void RegistrySetService::Add(Place& place, const std::wstring& setName, const std::wstring& key, const BYTE* payload,
    std::uint32_t length)
{
    TryReadSet(setName, place);
    place.members[key] = payload ? Payload(payload, payload + length) : Payload();
    WriteSet(setName, place.members, place);
}

void RegistrySetService::Merge(Place& place, const std::wstring& setName, const MemberMap& members)
{
    TryReadSet(setName, place);
    for (const auto& [key, payload] : members)
        place.members[key] = payload;
    WriteSet(setName, place.members, place);
}

void RegistrySetService::Remove(Place& place, const std::wstring& setName, const std::wstring& key)
{
    if (!TryReadSet(setName, place))
        return;
    place.members.erase(key);
    WriteSet(setName, place.members, place);
}

void RegistrySetService::RemoveMany(Place& place, const std::wstring& setName, const MemberMap& members)
{
    if (!TryReadSet(setName, place))
        return;
    for (const auto& member : members)
        place.members.erase(member.first);
    WriteSet(setName, place.members, place);
}

void RegistrySetService::Clear(Place& place, const std::wstring& setName)
{
    TryReadSet(setName, place);
    DeleteStale(setName, place, 0);
    place.members.clear();
    place.valuesRead = 0;
}

void RegistrySetService::AddLocalMember(const std::wstring& setName, const std::wstring& key, const BYTE* payload,
    std::uint32_t length)
{
    Add(m_local, setName, key, payload, length);
}

void RegistrySetService::AddSharedMember(const std::wstring& setName, const std::wstring& key, const BYTE* payload,
    std::uint32_t length)
{
    Add(m_shared, setName, key, payload, length);
}

void RegistrySetService::MergeLocalMembers(const std::wstring& setName, const MemberMap& members)
{
    Merge(m_local, setName, members);
}

void RegistrySetService::MergeSharedMembers(const std::wstring& setName, const MemberMap& members)
{
    Merge(m_shared, setName, members);
}

void RegistrySetService::RemoveLocalMember(const std::wstring& setName, const std::wstring& key)
{
    Remove(m_local, setName, key);
}

void RegistrySetService::RemoveSharedMember(const std::wstring& setName, const std::wstring& key)
{
    Remove(m_shared, setName, key);
}

void RegistrySetService::RemoveLocalMembers(const std::wstring& setName, const MemberMap& members)
{
    RemoveMany(m_local, setName, members);
}

void RegistrySetService::RemoveSharedMembers(const std::wstring& setName, const MemberMap& members)
{
    RemoveMany(m_shared, setName, members);
}

void RegistrySetService::ClearLocalSet(const std::wstring& setName) { Clear(m_local, setName); }

void RegistrySetService::ClearSharedSet(const std::wstring& setName) { Clear(m_shared, setName); }

void RegistrySetService::WriteLocalSet(const std::wstring& setName, const MemberMap& members)
{
    MemberMap copy = members;
    WriteSet(setName, copy, m_local);
}

void RegistrySetService::WriteSharedSet(const std::wstring& setName, const MemberMap& members)
{
    MemberMap copy = members;
    WriteSet(setName, copy, m_shared);
}

void RegistrySetService::ReadSubkeyMember(TaggedRegistryValue& value, const wchar_t* subkey)
{
    std::vector<BYTE> data;
    if (ReadWholeLocalSubkey(m_operations, subkey ? subkey : L"", value.GetName().c_str(), data))
        value.SetPackedText(TextOf(data));
}

void RegistrySetService::WriteSubkeyMember(const TaggedRegistryValue& value, const wchar_t* subkey)
{
    std::vector<BYTE> bytes = Utf16Bytes(value.GetPackedText(), false);
    m_operations.WriteLocalSubkeyValue(subkey, value.GetName().c_str(), DataOf(bytes),
        static_cast<DWORD>(bytes.size()), nullptr, false);
}

const BYTE* RegistrySetService::ReadBinary(const wchar_t* valueName, std::uint32_t* length)
{
    m_memberBuffer.clear();
    std::vector<BYTE> data;
    try {
        data = ReadWholeLocal(m_operations, valueName);
    } catch (const RegistryOperationFailure&) {
        data = ReadWholeShared(m_operations, valueName);
    }
    return CopyToMemberBuffer(data, length);
}

void RegistrySetService::WriteBinary(const wchar_t* valueName, const BYTE* data, std::uint32_t length)
{
    m_operations.WriteLocal(valueName, data, length, REG_BINARY);
    try {
        m_operations.WriteShared(valueName, data, length, nullptr, REG_BINARY);
    } catch (const RegistryOperationFailure&) {
    }
}
