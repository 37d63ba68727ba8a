#include "registry/RegistryTimestampedList.h"

#include <algorithm>
#include <cwchar>

#include "RegistryNames.h"
#include "plat/Time.h"

using namespace plat;
using namespace registry_detail;

RegistryTimestampedList::RegistryTimestampedList(const wchar_t* printerName, HANDLE printer, const wchar_t* subkeyName)
    : m_subkeyName(subkeyName ? subkeyName : L"")
    , m_operations(printerName, printer)
{
}

RegistryTimestampedList::~RegistryTimestampedList() = default;

std::wstring RegistryTimestampedList::EntryName()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[32] = {};
    std::swprintf(name, std::size(name), L"%04u%02u%02u%02u%02u%02u%03u", unsigned(now.wYear), unsigned(now.wMonth),
        unsigned(now.wDay), unsigned(now.wHour), unsigned(now.wMinute), unsigned(now.wSecond),
        unsigned(now.wMilliseconds));
    return name;
}

bool RegistryTimestampedList::Add(const std::wstring& text)
{
    static const BYTE none = 0;
    std::vector<BYTE> bytes = Utf16Bytes(text, false);
    return m_operations.WriteLocalSubkeyValue(m_subkeyName.c_str(), EntryName().c_str(),
        bytes.empty() ? &none : bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, true);
}

bool RegistryTimestampedList::AddBounded(const std::wstring& text, std::int32_t limit)
{
    try {
        RemoveOldestIfAtLeast(limit);
    } catch (const RegistryOperationFailure&) {
    }
    return Add(text);
}

std::vector<std::wstring> RegistryTimestampedList::ReadAll()
{
    std::vector<std::wstring> texts;
    for (const auto& name : m_operations.ListLocalSubkeyValueNames(m_subkeyName.c_str(), nullptr))
        texts.push_back(m_operations.ReadLocalSubkeyText(m_subkeyName.c_str(), nullptr, name.c_str()));
    return texts;
}

std::int32_t RegistryTimestampedList::Count() { return static_cast<std::int32_t>(ReadAll().size()); }

// The whole entry, however long it is.
std::wstring RegistryTimestampedList::ReadEntry(const std::wstring& name)
{
    std::vector<BYTE> data;
    if (!ReadWholeLocalSubkey(m_operations, m_subkeyName.c_str(), name.c_str(), data))
        return std::wstring();
    return TextOf(data);
}

std::wstring RegistryTimestampedList::PopOldest()
{
    try {
        auto names = m_operations.ListLocalSubkeyValueNames(m_subkeyName.c_str(), nullptr);
        if (names.empty())
            return std::wstring();
        auto oldest = *std::min_element(names.begin(), names.end());
        std::wstring text = ReadEntry(oldest);
        m_operations.DeleteLocalSubkeyValue(m_subkeyName.c_str(), nullptr, oldest.c_str());
        return text;
    } catch (const RegistryOperationFailure&) {
        return std::wstring();
    }
}

bool RegistryTimestampedList::RemoveOldestIfAtLeast(std::int32_t limit)
{
    auto names = m_operations.ListLocalSubkeyValueNames(m_subkeyName.c_str(), nullptr);
    if (names.empty() || static_cast<std::int64_t>(names.size()) < limit)
        return false;
    auto oldest = *std::min_element(names.begin(), names.end());
    m_operations.DeleteLocalSubkeyValue(m_subkeyName.c_str(), nullptr, oldest.c_str());
    return true;
}

void RegistryTimestampedList::MoveToNewest(const std::wstring& text)
{
    try {
        for (const auto& name : m_operations.ListLocalSubkeyValueNames(m_subkeyName.c_str(), nullptr)) {
            if (ReadEntry(name) != text)
                continue;
            m_operations.DeleteLocalSubkeyValue(m_subkeyName.c_str(), nullptr, name.c_str());
            Add(text);
            return;
        }
    } catch (const RegistryOperationFailure&) {
    }
}
