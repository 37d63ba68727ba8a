#pragma once
// Rewrites the stored custom presets of the older form (enumeration values as decimal numbers)
// into the current one (enumeration texts), once, before a printer configuration is built.
//
// A record is rewritten only when every field of it converts; any other record (one already in
// the current form among them) stays as it is stored, so nothing is lost and a second run
// changes nothing.
#include <cstdint>
#include <string>

#include "registry/RegistryCustomPresetsService.h"

namespace vexa {

class PresetFormatConverter {
public:
    // Rewrites every stored record of the family; a store that cannot be read ends it.
    virtual void convert(RegistryCustomPresetsService& store) = 0;

protected:
    ~PresetFormatConverter() = default;
    // The common pass over the family's records.
    void convertFamily(RegistryCustomPresetsService& store, std::int32_t family);
    // Reads the old record's fields and appends the current ones to the new record; throws
    // RegistryOperationFailure (or the enumerations' invalid-value exception) when a field is
    // missing or does not convert.
    virtual void convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord) = 0;
};

// Families whose fields this converter knows: the job family ("id", "collate", "pageOrder") and
// the layout family (whose older records gain the four enable flags, set, which the reader needs).
class JobPresetFormatConverter : public PresetFormatConverter {
public:
    void convert(RegistryCustomPresetsService& store) override { convertFamily(store, 2); }

protected:
    void convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord) override;
};

class LayoutPresetFormatConverter : public PresetFormatConverter {
public:
    void convert(RegistryCustomPresetsService& store) override { convertFamily(store, 1); }

protected:
    void convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord) override;
};

// The converters of the other families (0 media, 3 image, 4 finishing) register a function that
// makes one converter and runs its convert; a family without one is left as it is.
using PresetFamilyConversion = void (*)(RegistryCustomPresetsService& store);
void registerPresetFamilyConversion(std::int32_t family, PresetFamilyConversion conversion);

// Converts the families in the order media, layout, image, job, finishing when the previous
// version text is exactly "2.90"; otherwise nothing. The driver version is not used.
void convertCustomPresets(RegistryCustomPresetsService& store, const std::wstring& driverVersion,
    const std::wstring& previousVersion);

} // namespace vexa
