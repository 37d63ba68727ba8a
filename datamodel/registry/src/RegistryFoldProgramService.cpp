#include "registry/RegistryFoldProgramService.h"

#include <cwchar>

#include "PerUserFirst.h"
#include "RegistryNames.h"
#include "registry/TaggedRegistryValue.h"

using namespace plat;
using namespace registry_detail;

namespace {
constexpr const wchar_t* CountName = L"FoldProgramsNumber";
constexpr const wchar_t* FolderKey = L"Folder";
constexpr const wchar_t* ProgramsKey = L"FoldProgram";
constexpr const wchar_t* ProgramField = L"Program";
} // namespace

RegistryFoldProgramService::RegistryFoldProgramService(const wchar_t* printerName, HANDLE printer)
    : m_operations(printerName, printer)
{
}

RegistryFoldProgramService::~RegistryFoldProgramService() = default;

std::wstring RegistryFoldProgramService::FoldProgramValueName(std::int32_t index)
{
    wchar_t digits[16] = {};
    std::swprintf(digits, std::size(digits), L"%05d", index);
    return std::wstring(ProgramsKey) + digits;
}

const std::vector<std::wstring>& RegistryFoldProgramService::GetFoldPrograms()
{
    m_names.clear();
    if (m_operations.HasNoHostName())
        return ReadSharedFoldPrograms();
    try {
        return ReadLocalFoldPrograms();
    } catch (const RegistryOperationFailure&) {
        return ReadSharedFoldPrograms();
    }
}

void RegistryFoldProgramService::SetFoldPrograms(const std::vector<std::wstring>& names)
{
    DeleteFoldPrograms();
    auto count = static_cast<std::int32_t>(names.size());
    SetLocalFoldProgramCount(count);
    SetSharedFoldProgramCount(count);
    const std::wstring localKey = RegistryOperations::JoinSubkeyPath(FolderKey, ProgramsKey);
    for (std::int32_t k = 0; k < count; ++k) {
        const std::wstring valueName = FoldProgramValueName(k);
        TaggedRegistryValue value(valueName);
        value.SetString(ProgramField, names[static_cast<std::size_t>(k)]);
        std::vector<BYTE> bytes = Utf16Bytes(value.GetPackedText(), false);
        WriteQuietly(m_operations, valueName.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), true);
        m_operations.WriteLocalSubkeyValue(localKey.c_str(), valueName.c_str(), bytes.data(),
            static_cast<DWORD>(bytes.size()), nullptr, false);
    }
}

const std::vector<std::wstring>& RegistryFoldProgramService::ReadLocalFoldPrograms()
{
    m_names.clear();
    const std::wstring localKey = RegistryOperations::JoinSubkeyPath(FolderKey, ProgramsKey);
    for (const auto& name : m_operations.ListLocalSubkeyValueNames(FolderKey, ProgramsKey)) {
        std::vector<BYTE> data;
        ReadWholeLocalSubkey(m_operations, localKey.c_str(), name.c_str(), data);
        TaggedRegistryValue value(name, TextOf(data));
        m_names.push_back(value.GetText(ProgramField));
    }
    return m_names;
}

const std::vector<std::wstring>& RegistryFoldProgramService::ReadSharedFoldPrograms()
{
    m_names.clear();
    try {
        std::int32_t count = GetSharedFoldProgramCount();
        for (std::int32_t k = 0; k < count; ++k) {
            const std::wstring valueName = FoldProgramValueName(k);
            // The whole value, however long the name: never cut to a fixed buffer.
            TaggedRegistryValue value(valueName, TextOf(ReadWholeShared(m_operations, valueName.c_str())));
            m_names.push_back(value.GetText(ProgramField));
        }
    } catch (const RegistryOperationFailure&) {
        m_names.clear();
        throw;
    }
    return m_names;
}

std::int32_t RegistryFoldProgramService::GetSharedFoldProgramCount()
{
    BYTE count = 0;
    DWORD size = 1;
    try {
        m_operations.ReadShared(CountName, &count, &size);
        return count;
    } catch (const RegistryOperationFailure&) {
    }
    std::int32_t counted = CountSharedFoldPrograms();
    if (counted == 0)
        throw RegistryOperationFailure();
    return counted;
}

std::int32_t RegistryFoldProgramService::CountSharedFoldPrograms()
{
    std::int32_t count = 0;
    for (;; ++count) {
        try {
            ReadWholeShared(m_operations, FoldProgramValueName(count).c_str());
        } catch (const RegistryOperationFailure&) {
            break;
        }
    }
    return count;
}

std::int32_t RegistryFoldProgramService::GetLocalFoldProgramCount()
{
    BYTE count = 0;
    DWORD size = 1;
    m_operations.ReadLocal(CountName, &count, &size, nullptr);
    return count;
}

void RegistryFoldProgramService::DeleteFoldPrograms()
{
    SetLocalFoldProgramCount(0);
    m_operations.DeleteLocalSubkeyOf(FolderKey, ProgramsKey);
    try {
        std::int32_t count = GetSharedFoldProgramCount();
        SetSharedFoldProgramCount(0);
        for (std::int32_t k = 0; k < count; ++k)
            m_operations.DeleteShared(FoldProgramValueName(k).c_str());
    } catch (const RegistryOperationFailure&) {
    }
}

void RegistryFoldProgramService::SetLocalFoldProgramCount(std::int32_t count)
{
    m_operations.DeleteLocal(CountName);
    const BYTE byte = static_cast<BYTE>(count & 0xFF);
    m_operations.WriteLocal(CountName, &byte, 1, REG_BINARY);
}

void RegistryFoldProgramService::SetSharedFoldProgramCount(std::int32_t count)
{
    DeleteQuietly(m_operations, CountName, true);
    const BYTE byte = static_cast<BYTE>(count & 0xFF);
    WriteQuietly(m_operations, CountName, &byte, 1, true);
}
