#pragma once
// A stored record of several fields: a registry value whose data is a packed text, one element
// per field, "<" name ">" value "</" name ">", in the order the fields were set. Stored as
// REG_BINARY, the UTF-16 units of the text without terminator.
//
// Getters look up the first element of a name and raise RegistryOperationFailure when it is
// missing or its text does not parse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/Spooler.h"
#include "registry/RegistryOperationFailure.h"

class TaggedRegistryValue {
public:
    // Capacity, in characters, of the buffers GetStringAll fills.
    static constexpr std::size_t StringAllCapacity = 260;

    explicit TaggedRegistryValue(std::wstring name) : m_name(std::move(name)) { }
    TaggedRegistryValue(std::wstring name, std::wstring text) : m_text(std::move(text)), m_name(std::move(name)) { }

    const std::wstring& GetName() const { return m_name; }
    // The whole packed text.
    const std::wstring& GetPackedText() const { return m_text; }
    void SetPackedText(std::wstring text) { m_text = std::move(text); }

    void SetString(const wchar_t* field, std::wstring_view value);
    void SetString(const wchar_t* field, const wchar_t* value);
    void SetInt(const wchar_t* field, std::int32_t value);
    void SetFloat(const wchar_t* field, float value);
    void SetBool(const wchar_t* field, std::uint8_t value);
    void SetIntList(const wchar_t* field, const std::vector<std::int32_t>& values);

    std::wstring GetText(const wchar_t* field) const;
    // Cut to capacity - 1 characters, always terminated (nothing written for capacity 0).
    void GetString(const wchar_t* field, wchar_t* buffer, std::size_t capacity) const;
    // The whole text with its terminator; a text that does not fit StringAllCapacity raises
    // and leaves the buffer unchanged.
    void GetStringAll(const wchar_t* field, wchar_t (&buffer)[StringAllCapacity]) const;
    void GetInt(const wchar_t* field, std::int32_t& value) const;
    void GetFloat(const wchar_t* field, float& value) const;
    void GetBool(const wchar_t* field, std::uint8_t& value) const;
    // Appends to `values`; integers parsed before a failure stay appended.
    void GetIntList(const wchar_t* field, std::vector<std::int32_t>& values) const;

private:
    std::wstring m_text;
    std::wstring m_name;
};

// The elements alone.
std::wstring StringToText(std::wstring_view field, std::wstring_view value);
std::wstring IntToText(std::wstring_view field, std::int32_t value);
std::wstring FloatToText(std::wstring_view field, float value);
std::wstring FlagToText(std::wstring_view field, std::uint8_t value);
std::wstring IntListToText(std::wstring_view field, const std::vector<std::int32_t>& values);

// The value texts of the field kinds.
std::wstring FormatTaggedFloat(float value);
std::wstring FormatTaggedIntList(const std::vector<std::int32_t>& values);

// The number of whole elements from the start of the text.
std::int32_t CountTaggedElements(std::wstring_view text);

// Reading and writing a packed value, each call with registry operations of its own for the
// printer. Reads raise RegistryOperationFailure; writes and deletions report nothing.
void ReadTaggedValue(const wchar_t* printerName, plat::HANDLE printer, TaggedRegistryValue& value);
void ReadTaggedLocalValue(const wchar_t* printerName, plat::HANDLE printer, TaggedRegistryValue& value);
void ReadTaggedSharedValue(const wchar_t* printerName, plat::HANDLE printer, TaggedRegistryValue& value,
    const wchar_t* suffix = nullptr);
// A missing value leaves the text unchanged; a missing subkey raises.
void ReadTaggedSubkeyValue(const wchar_t* printerName, plat::HANDLE printer, TaggedRegistryValue& value,
    const wchar_t* subkey);
void ReadTaggedValueFrom(const wchar_t* printerName, plat::HANDLE printer, TaggedRegistryValue& value,
    const wchar_t* suffix);
// Per-user, then shared; returns whether the per-user write was made.
bool WriteTaggedValue(const wchar_t* printerName, plat::HANDLE printer, const TaggedRegistryValue& value,
    const wchar_t* suffix = nullptr);
bool WriteTaggedLocalValue(const wchar_t* printerName, plat::HANDLE printer, const TaggedRegistryValue& value,
    const wchar_t* subkey = nullptr);
void WriteTaggedSharedValue(const wchar_t* printerName, plat::HANDLE printer, const TaggedRegistryValue& value,
    const wchar_t* suffix = nullptr);
void DeleteTaggedLocalValue(const wchar_t* printerName, plat::HANDLE printer, const TaggedRegistryValue& value);
void DeleteTaggedSharedValue(const wchar_t* printerName, plat::HANDLE printer, const wchar_t* valueName);
