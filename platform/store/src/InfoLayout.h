#pragma once
// Information blocks of the spooler: fixed records first, then the texts and blocks their
// members point at, all in the caller's buffer.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "plat/Errors.h"
#include "plat/WinTypes.h"

namespace plat {
struct DEVMODEW;
}

namespace plat::store {

// Builds the variable part of an information block behind its fixed records. Offsets are
// from the start of the caller's buffer.
class Layout {
public:
    static constexpr std::size_t None = static_cast<std::size_t>(-1);

    explicit Layout(std::size_t fixedSize) : m_fixed(fixedSize) { }

    std::size_t String(std::wstring_view text)
    {
        std::size_t offset = Align(alignof(wchar_t));
        Append(text.data(), text.size() * sizeof(wchar_t));
        const wchar_t zero = 0;
        Append(&zero, sizeof zero);
        return offset;
    }

    // Texts each ending in a zero, then one more zero.
    std::size_t MultiString(const std::vector<std::wstring>& texts)
    {
        std::size_t offset = Align(alignof(wchar_t));
        const wchar_t zero = 0;
        for (const auto& text : texts) {
            Append(text.data(), text.size() * sizeof(wchar_t));
            Append(&zero, sizeof zero);
        }
        if (texts.empty())
            Append(&zero, sizeof zero);
        Append(&zero, sizeof zero);
        return offset;
    }

    std::size_t Bytes(const std::vector<BYTE>& bytes)
    {
        std::size_t offset = Align(8);
        Append(bytes.data(), bytes.size());
        return offset;
    }

    std::size_t size() const { return m_fixed + m_tail.size(); }

    void CopyTail(BYTE* buffer) const
    {
        if (!m_tail.empty())
            std::memcpy(buffer + m_fixed, m_tail.data(), m_tail.size());
    }

    static wchar_t* Text(BYTE* buffer, std::size_t offset)
    {
        return offset == None ? nullptr : reinterpret_cast<wchar_t*>(buffer + offset);
    }
    static DEVMODEW* DevMode(BYTE* buffer, std::size_t offset)
    {
        return offset == None ? nullptr : reinterpret_cast<DEVMODEW*>(buffer + offset);
    }

private:
    std::size_t Align(std::size_t alignment)
    {
        while ((m_fixed + m_tail.size()) % alignment != 0)
            m_tail.push_back(0);
        return m_fixed + m_tail.size();
    }
    void Append(const void* data, std::size_t size)
    {
        auto bytes = static_cast<const BYTE*>(data);
        m_tail.insert(m_tail.end(), bytes, bytes + size);
    }

    std::size_t m_fixed;
    std::vector<BYTE> m_tail;
};

template <class T>
void Put(BYTE* buffer, std::size_t offset, const T& record)
{
    std::memcpy(buffer + offset, &record, sizeof record);
}

// Fills records into the caller's buffer: the size query rule of the spooler.
template <class Item, class Record>
LONG FillRecords(const std::vector<Item>& items, DWORD level, std::size_t recordSize, Record record, BYTE* buffer,
    DWORD bufferSize, DWORD* needed)
{
    Layout layout(recordSize * items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        record(layout, items[i], level, nullptr, i * recordSize);
    if (layout.size() > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    *needed = static_cast<DWORD>(layout.size());
    if (layout.size() == 0)
        return ERROR_SUCCESS; // nothing to list
    if (!buffer || bufferSize < layout.size())
        return ERROR_INSUFFICIENT_BUFFER;
    // Second pass with the buffer: the same layout, now written.
    Layout written(recordSize * items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        record(written, items[i], level, buffer, i * recordSize);
    written.CopyTail(buffer);
    return ERROR_SUCCESS;
}

} // namespace plat::store
