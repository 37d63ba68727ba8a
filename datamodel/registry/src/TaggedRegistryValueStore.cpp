#include "RegistryNames.h"
#include "registry/RegistryOperations.h"
#include "registry/TaggedRegistryValue.h"

using namespace plat;
using namespace registry_detail;

namespace {

std::wstring WithSuffix(const std::wstring& name, const wchar_t* suffix) { return suffix ? name + suffix : name; }

bool IsEmpty(const wchar_t* text) { return !text || !*text; }

const BYTE* DataOf(const std::vector<BYTE>& bytes)
{
    static const BYTE none = 0;
    return bytes.empty() ? &none : bytes.data();
}

bool WriteLocalHalf(RegistryOperations& operations, const TaggedRegistryValue& value, const wchar_t* subkey)
{
    std::vector<BYTE> bytes = Utf16Bytes(value.GetPackedText(), false);
    auto size = static_cast<DWORD>(bytes.size());
    if (IsEmpty(subkey))
        return operations.WriteLocal(value.GetName().c_str(), DataOf(bytes), size, REG_BINARY);
    return operations.WriteLocalSubkeyValue(subkey, value.GetName().c_str(), DataOf(bytes), size, nullptr, true);
}

void WriteSharedHalf(RegistryOperations& operations, const TaggedRegistryValue& value, const wchar_t* suffix)
{
    std::vector<BYTE> bytes = Utf16Bytes(value.GetPackedText(), false);
    std::wstring name = WithSuffix(value.GetName(), suffix);
    try {
        operations.WriteShared(name.c_str(), DataOf(bytes), static_cast<DWORD>(bytes.size()), nullptr, REG_BINARY);
    } catch (const RegistryOperationFailure&) {
        // Writes report nothing.
    }
}

void ReadLocalHalf(RegistryOperations& operations, TaggedRegistryValue& value)
{
    value.SetPackedText(TextOf(ReadWholeLocal(operations, value.GetName().c_str())));
}

void ReadSharedHalf(RegistryOperations& operations, TaggedRegistryValue& value, const wchar_t* suffix)
{
    std::wstring name = WithSuffix(value.GetName(), suffix);
    value.SetPackedText(TextOf(ReadWholeShared(operations, name.c_str())));
}

} // namespace

void ReadTaggedValue(const wchar_t* printerName, HANDLE printer, TaggedRegistryValue& value)
{
    RegistryOperations operations(printerName, printer);
    try {
        ReadLocalHalf(operations, value);
    } catch (const RegistryOperationFailure&) {
        ReadSharedHalf(operations, value, nullptr);
    }
}

void ReadTaggedLocalValue(const wchar_t* printerName, HANDLE printer, TaggedRegistryValue& value)
{
    RegistryOperations operations(printerName, printer);
    ReadLocalHalf(operations, value);
}

void ReadTaggedSharedValue(const wchar_t* printerName, HANDLE printer, TaggedRegistryValue& value,
    const wchar_t* suffix)
{
    RegistryOperations operations(printerName, printer);
    ReadSharedHalf(operations, value, suffix);
}

void ReadTaggedSubkeyValue(const wchar_t* printerName, HANDLE printer, TaggedRegistryValue& value,
    const wchar_t* subkey)
{
    RegistryOperations operations(printerName, printer);
    std::vector<BYTE> data;
    if (ReadWholeLocalSubkey(operations, subkey, value.GetName().c_str(), data))
        value.SetPackedText(TextOf(data));
}

void ReadTaggedValueFrom(const wchar_t* printerName, HANDLE printer, TaggedRegistryValue& value,
    const wchar_t* suffix)
{
    try {
        ReadTaggedSubkeyValue(printerName, printer, value, suffix);
    } catch (const RegistryOperationFailure&) {
        ReadTaggedSharedValue(printerName, printer, value, suffix);
    }
}

bool WriteTaggedValue(const wchar_t* printerName, HANDLE printer, const TaggedRegistryValue& value,
    const wchar_t* suffix)
{
    RegistryOperations operations(printerName, printer);
    bool written = WriteLocalHalf(operations, value, suffix);
    WriteSharedHalf(operations, value, suffix);
    return written;
}

bool WriteTaggedLocalValue(const wchar_t* printerName, HANDLE printer, const TaggedRegistryValue& value,
    const wchar_t* subkey)
{
    RegistryOperations operations(printerName, printer);
    return WriteLocalHalf(operations, value, subkey);
}

void WriteTaggedSharedValue(const wchar_t* printerName, HANDLE printer, const TaggedRegistryValue& value,
    const wchar_t* suffix)
{
    RegistryOperations operations(printerName, printer);
    WriteSharedHalf(operations, value, suffix);
}

void DeleteTaggedLocalValue(const wchar_t* printerName, HANDLE printer, const TaggedRegistryValue& value)
{
    RegistryOperations operations(printerName, printer);
    operations.DeleteLocal(value.GetName().c_str());
}

void DeleteTaggedSharedValue(const wchar_t* printerName, HANDLE printer, const wchar_t* valueName)
{
    RegistryOperations operations(printerName, printer);
    try {
        operations.DeleteShared(valueName);
    } catch (const RegistryOperationFailure&) {
    }
}
