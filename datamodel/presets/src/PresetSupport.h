#pragma once
// Record helpers of the family presets.
#include <cstdint>
#include <string>

#include "registry/RegistryOperationFailure.h"
#include "registry/TaggedRegistryValue.h"

namespace vexa::preset_support {

inline std::wstring Text(const TaggedRegistryValue& record, const wchar_t* field) { return record.GetText(field); }

inline std::int32_t Int(const TaggedRegistryValue& record, const wchar_t* field)
{
    std::int32_t value = 0;
    record.GetInt(field, value);
    return value;
}

inline bool Bool(const TaggedRegistryValue& record, const wchar_t* field)
{
    std::uint8_t value = 0;
    record.GetBool(field, value);
    return value != 0;
}

inline float Float(const TaggedRegistryValue& record, const wchar_t* field)
{
    float value = 0;
    record.GetFloat(field, value);
    return value;
}

// Enumeration text of a field, read back through the schema's conversion.
template <class Enum>
Enum EnumField(const TaggedRegistryValue& record, const wchar_t* field, Enum (*fromString)(const wchar_t*))
{
    return fromString(Text(record, field).c_str());
}

// A record with a field missing or unreadable is rejected with this trace to the debugger
// output ("media", "layout", "job", "image" or "finishing").
void TraceRejectedRecord(const wchar_t* family);
// A record whose text is no value of its enumeration is skipped and logged, so that one bad
// stored record does not keep the printer configuration from being built.
void LogSkippedRecord(const wchar_t* family, const std::wstring& name);

// A family's stored record read by `make` (which builds the preset from its fields), or none:
// a field missing or unreadable rejects it (TraceRejectedRecord with `family`), any other failure
// skips it (LogSkippedRecord with `logFamily` and the record's name).
template <class Make>
auto ReadRecord(const TaggedRegistryValue& record, const wchar_t* family, const wchar_t* logFamily, Make make)
    -> decltype(make())
{
    try {
        return make();
    } catch (const RegistryOperationFailure&) {
        TraceRejectedRecord(family);
        return nullptr;
    } catch (...) {
        LogSkippedRecord(logFamily, record.GetName());
        return nullptr;
    }
}

} // namespace vexa::preset_support
