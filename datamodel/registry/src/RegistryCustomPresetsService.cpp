#include "registry/RegistryCustomPresetsService.h"

#include "RegistryNames.h"

using namespace plat;

namespace {
constexpr const wchar_t* PresetsKey = L"CustomPresets";
}

RegistryCustomPresetsService::RegistryCustomPresetsService(const wchar_t* printerName, HANDLE printer)
    : m_sections { { 0, L"Media" }, { 1, L"Layout" }, { 2, L"Job" }, { 3, L"Image" }, { 4, L"Finishing" } }
    , m_operations(printerName, printer)
{
}

RegistryCustomPresetsService::~RegistryCustomPresetsService() { m_presets.clear(); }

const std::wstring& RegistryCustomPresetsService::Section(std::int32_t family) { return m_sections[family]; }

const RegistryCustomPresetsService::PresetList& RegistryCustomPresetsService::LoadPresets(std::int32_t family)
{
    const std::wstring& section = Section(family);
    try {
        auto names = m_operations.ListLocalSubkeyValueNames(PresetsKey, section.c_str());
        if (names.empty())
            throw RegistryOperationFailure();
        m_presets.clear();
        for (const auto& name : names) {
            std::wstring text = m_operations.ReadLocalSubkeyText(PresetsKey, section.c_str(), name.c_str());
            if (!text.empty())
                m_presets.push_back(std::make_unique<TaggedRegistryValue>(name, std::move(text)));
        }
    } catch (const RegistryOperationFailure&) {
        m_presets.clear();
        throw;
    }
    return m_presets;
}

void RegistryCustomPresetsService::SavePreset(std::int32_t family, const TaggedRegistryValue& preset)
{
    static const BYTE none = 0;
    const std::wstring& section = Section(family);
    std::vector<BYTE> bytes = registry_detail::Utf16Bytes(preset.GetPackedText(), false);
    m_operations.WriteLocalSubkeyValue(section.c_str(), preset.GetName().c_str(), bytes.empty() ? &none : bytes.data(),
        static_cast<DWORD>(bytes.size()), PresetsKey, true);
}

void RegistryCustomPresetsService::DeletePreset(std::int32_t family, const TaggedRegistryValue& preset)
{
    const std::wstring& section = Section(family);
    m_operations.DeleteLocalSubkeyValue(PresetsKey, section.c_str(), preset.GetName().c_str());
}
