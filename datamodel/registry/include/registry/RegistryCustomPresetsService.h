#pragma once
// The user's custom presets of one printer: per-user subkey "CustomPresets" with one subkey per
// preset family ("Media", "Layout", "Job", "Image", "Finishing" for 0-4), one REG_BINARY value
// per preset, named by the preset and holding its packed text.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "registry/RegistryOperations.h"
#include "registry/TaggedRegistryValue.h"

class RegistryCustomPresetsService {
public:
    using PresetList = std::vector<std::unique_ptr<TaggedRegistryValue>>;

    RegistryCustomPresetsService(const wchar_t* printerName, plat::HANDLE printer);
    ~RegistryCustomPresetsService();

    // The family's presets in enumeration order, valid until the next load; presets with empty
    // data are skipped. Raises RegistryOperationFailure when the family has no subkey or no value.
    const PresetList& LoadPresets(std::int32_t family);
    void SavePreset(std::int32_t family, const TaggedRegistryValue& preset);
    void DeletePreset(std::int32_t family, const TaggedRegistryValue& preset);

private:
    const std::wstring& Section(std::int32_t family);

    std::map<std::int32_t, std::wstring> m_sections;
    PresetList m_presets;
    RegistryOperations m_operations;
};
