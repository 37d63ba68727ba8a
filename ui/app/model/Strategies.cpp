#include "model/Strategies.h"

#include "device/Media.h"

using strategy_detail::Computes;
using strategy_detail::RemoveFirst;

std::wstring BoolStrategy::ValueToText(int value)
{
    if (m_upperCase)
        return value ? L"ON" : L"OFF";
    return value ? L"On" : L"Off";
}

std::vector<int> BoolStrategy::GetAllowedValues()
{
    std::vector<int> values;
    for (bool value : m_setting->getAllowedValues())
        values.push_back(value ? 1 : 0);
    return values;
}

std::vector<int> RotationStrategy::GetAllowedValues()
{
    std::vector<int> values = EnumStrategy::GetAllowedValues();
    if (Computes(m_usePrinterDefaults)) {
        RemoveFirst(values, 4);
    } else {
        for (int value : { 7, 8, 9 })
            RemoveFirst(values, value);
    }
    return values;
}

int TextStrategy::Hash(const wchar_t* text)
{
    // FNV-1a over the characters: equal texts give equal values.
    std::uint32_t hash = 2166136261u;
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        hash ^= static_cast<std::uint32_t>(*p);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// ---- media size ----

MediaSizeStrategy::MediaSizeStrategy(std::wstring name, const StrategyTraits& traits,
    vexa::IDiscreteSetting<dm::CEnumerations::FORMAT_ID_ENUM>* mediaSize, vexa::IDynamicMediaSize* dynamicMediaSize,
    const vexa::ISetting<bool>* usePrinterDefaults)
    : DiscreteSettingStrategy(std::move(name), traits), m_mediaSize(mediaSize), m_dynamicMediaSize(dynamicMediaSize),
      m_usePrinterDefaults(usePrinterDefaults)
{
}

void MediaSizeStrategy::Build()
{
    if (!m_entriesBuilt)
        GetDynamicValues();
}

std::vector<DynamicValue> MediaSizeStrategy::GetDynamicValues()
{
    m_entries.clear();
    std::vector<DynamicValue> out;
    int id = 1;
    for (vexa::IDynamicMediaSizeDescription* entry : m_dynamicMediaSize->getAllowedValues()) {
        if (!entry)
            continue;
        m_entries[id] = entry;
        out.push_back({ id, entry->getName() ? entry->getName() : L"" });
        ++id;
    }
    m_entriesBuilt = true;
    return out;
}

int MediaSizeStrategy::IdOf(const vexa::IDynamicMediaSizeDescription* entry) const
{
    if (!entry)
        return 0;
    for (const auto& [id, candidate] : m_entries)
        if (candidate == entry)
            return id;
    return 0;
}

int MediaSizeStrategy::GetComputedValue()
{
    Build();
    const int value = static_cast<int>(m_mediaSize->getComputedValue());
    if (!m_entries.empty()) {
        if (IdOf(m_dynamicMediaSize->getComputedValue()))
            return 2;
        return value == 2 ? static_cast<int>(m_mediaSize->getDefaultValue()) : value;
    }
    if (value == 2) {
        m_mediaSize->setValue(m_mediaSize->getDefaultValue());
        return static_cast<int>(m_mediaSize->getDefaultValue());
    }
    return value;
}

int MediaSizeStrategy::GetUserValue()
{
    const int value = static_cast<int>(m_mediaSize->getValue());
    if (m_entries.empty())
        return value;
    if (IdOf(m_dynamicMediaSize->getValue()))
        return 2;
    return value == 2 ? static_cast<int>(m_mediaSize->getDefaultValue()) : value;
}

int MediaSizeStrategy::GetPreviousValue()
{
    Build();
    const int value = static_cast<int>(m_mediaSize->getPreviousValue());
    if (m_entries.empty())
        return value;
    if (IdOf(m_dynamicMediaSize->getPreviousValue()))
        return 2;
    return value == 2 ? static_cast<int>(m_mediaSize->getDefaultValue()) : value;
}

void MediaSizeStrategy::RestorePreviousValue()
{
    Build();
    if (m_entries.empty()) {
        m_mediaSize->restorePrevious();
        return;
    }
    m_dynamicMediaSize->restorePrevious();
    if (!IdOf(m_dynamicMediaSize->getComputedValue()))
        m_mediaSize->setValue(m_mediaSize->getDefaultValue());
}

void MediaSizeStrategy::SetValue(int value)
{
    m_mediaSize->setValue(static_cast<dm::CEnumerations::FORMAT_ID_ENUM>(value));
    if (value != 2)
        m_dynamicMediaSize->setValue(nullptr);
}

std::vector<int> MediaSizeStrategy::GetAllowedValues()
{
    std::vector<int> values;
    for (auto value : m_mediaSize->getAllowedValues())
        values.push_back(static_cast<int>(value));
    if (Computes(m_usePrinterDefaults))
        RemoveFirst(values, 1);
    return values;
}

DynamicValue MediaSizeStrategy::GetDynamicValue()
{
    auto* entry = m_dynamicMediaSize->getValue();
    if (int id = IdOf(entry))
        m_dynamicValue = { id, entry->getName() };
    return m_dynamicValue;
}

DynamicValue MediaSizeStrategy::GetComputedDynamicValue()
{
    Build();
    auto* entry = m_dynamicMediaSize->getComputedValue();
    if (int id = IdOf(entry))
        return { id, entry->getName() };
    return {};
}

DynamicValue MediaSizeStrategy::GetPreviousDynamicValue()
{
    auto* entry = m_dynamicMediaSize->getPreviousValue();
    if (int id = IdOf(entry))
        m_previousDynamicValue = { id, entry->getName() };
    return m_previousDynamicValue;
}

void MediaSizeStrategy::SetDynamicValue(const DynamicValue& value)
{
    auto it = m_entries.find(value.id);
    if (it == m_entries.end()) {
        m_dynamicMediaSize->setValue(nullptr);
        return;
    }
    if (m_mediaSize->getComputedValue() == 2)
        m_dynamicMediaSize->setValue(it->second);
}

bool MediaSizeStrategy::IsCurrentDynamicValue(const DynamicValue& value)
{
    return m_dynamicMediaSize->getValue() != nullptr && value == GetDynamicValue();
}

vexa::IDynamicMediaSizeDescription* MediaSizeStrategy::FindDynamicEntry(int id)
{
    Build();
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second;
}

int MediaSizeStrategy::FindDynamicId(const vexa::IDynamicMediaSizeDescription* entry)
{
    Build();
    return IdOf(entry);
}

// ---- media type ----

MediaTypeStrategy::MediaTypeStrategy(std::wstring name, const StrategyTraits& traits, vexa::IMediaType* mediaType,
    vexa::IDynamicMediaType* dynamicMediaType, vexa::IPrinterConfig* printerConfig)
    : DiscreteSettingStrategy(std::move(name), traits), m_mediaType(mediaType), m_dynamicMediaType(dynamicMediaType),
      m_printerConfig(printerConfig)
{
}

void MediaTypeStrategy::Build()
{
    if (!m_entriesBuilt)
        GetDynamicValues();
}

std::vector<DynamicValue> MediaTypeStrategy::GetDynamicValues()
{
    m_entries.clear();
    std::vector<DynamicValue> out;
    int id = 1;
    for (vexa::IMedia* medium : m_dynamicMediaType->getAllowedValues()) {
        if (!medium)
            continue;
        m_entries[id] = medium;
        out.push_back({ id, medium->getName() ? medium->getName() : L"" });
        ++id;
    }
    m_entriesBuilt = true;
    return out;
}

int MediaTypeStrategy::IdOf(const vexa::IMedia* entry) const
{
    if (!entry)
        return 0;
    for (const auto& [id, candidate] : m_entries)
        if (candidate == entry)
            return id;
    return 0;
}

bool MediaTypeStrategy::HasDynamicEntries()
{
    Build();
    return !m_entries.empty();
}

int MediaTypeStrategy::GetComputedValue()
{
    Build();
    if (!m_entries.empty())
        return IdOf(m_dynamicMediaType->getComputedValue()) ? 1 : 0;
    const int value = static_cast<int>(m_mediaType->getComputedValue());
    if (value == 1) {
        m_mediaType->setValue(dm::CEnumerations::MEDIA_TYPE_ENUM(0));
        return 0;
    }
    return value;
}

int MediaTypeStrategy::GetUserValue()
{
    if (!m_entries.empty())
        return IdOf(m_dynamicMediaType->getValue()) ? 1 : 0;
    return static_cast<int>(m_mediaType->getValue());
}

int MediaTypeStrategy::GetPreviousValue()
{
    Build();
    if (!m_entries.empty())
        return IdOf(m_dynamicMediaType->getPreviousValue()) ? 1 : 0;
    return static_cast<int>(m_mediaType->getPreviousValue());
}

void MediaTypeStrategy::RestorePreviousValue()
{
    Build();
    if (m_entries.empty()) {
        m_mediaType->restorePrevious();
        return;
    }
    m_dynamicMediaType->restorePrevious();
    if (!IdOf(m_dynamicMediaType->getComputedValue()))
        m_mediaType->setValue(dm::CEnumerations::MEDIA_TYPE_ENUM(0));
}

void MediaTypeStrategy::SetValue(int value)
{
    m_mediaType->setValue(static_cast<dm::CEnumerations::MEDIA_TYPE_ENUM>(value));
    if (value == 1 || (HasDynamicEntries() && value != 0))
        return;
    m_dynamicMediaType->setValue(nullptr);
}

std::vector<int> MediaTypeStrategy::GetAllowedValues()
{
    std::vector<int> values;
    for (auto value : m_mediaType->getAllowedValues())
        values.push_back(static_cast<int>(value));
    return values;
}

DynamicValue MediaTypeStrategy::GetDynamicValue()
{
    auto* entry = m_dynamicMediaType->getValue();
    if (int id = IdOf(entry))
        m_dynamicValue = { id, entry->getName() };
    return m_dynamicValue;
}

DynamicValue MediaTypeStrategy::GetComputedDynamicValue()
{
    Build();
    auto* entry = m_dynamicMediaType->getComputedValue();
    if (int id = IdOf(entry))
        return { id, entry->getName() };
    return {};
}

DynamicValue MediaTypeStrategy::GetPreviousDynamicValue()
{
    auto* entry = m_dynamicMediaType->getPreviousValue();
    if (int id = IdOf(entry))
        m_previousDynamicValue = { id, entry->getName() };
    return m_previousDynamicValue;
}

void MediaTypeStrategy::SetDynamicValue(const DynamicValue& value)
{
    auto it = m_entries.find(value.id);
    if (it == m_entries.end()) {
        m_dynamicMediaType->setValue(nullptr);
        return;
    }
    if (m_mediaType->getComputedValue() == 1 || IsSpecialHandling())
        m_dynamicMediaType->setValue(it->second);
}

bool MediaTypeStrategy::IsCurrentDynamicValue(const DynamicValue& value)
{
    return m_dynamicMediaType->getValue() != nullptr && value == GetDynamicValue();
}

bool MediaTypeStrategy::SelectsDynamicValue(int value, bool special)
{
    if (special && IsSpecialHandling() && HasDynamicEntries())
        return value != 0;
    return value == 1;
}

vexa::IMedia* MediaTypeStrategy::FindDynamicEntry(int id)
{
    Build();
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second;
}

int MediaTypeStrategy::FindDynamicId(const vexa::IMedia* entry)
{
    Build();
    return IdOf(entry);
}

// ---- folding ----

FoldingStrategy::FoldingStrategy(std::wstring name, const StrategyTraits& traits,
    vexa::IDiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* mediaDeposit, vexa::IFoldProgramSetting* foldProgram,
    const vexa::ISetting<bool>* usePrinterDefaults, bool unrestrictedFoldOff)
    : DiscreteSettingStrategy(std::move(name), traits), m_mediaDeposit(mediaDeposit), m_foldProgram(foldProgram),
      m_usePrinterDefaults(usePrinterDefaults), m_unrestrictedFoldOff(unrestrictedFoldOff)
{
}

std::vector<DynamicValue> FoldingStrategy::GetDynamicValues()
{
    m_foldPrograms.clear();
    std::vector<DynamicValue> out;
    const std::vector<vexa::IFoldProgram*> programs = m_foldProgram->getAllowedValues();
    int id = 1;
    for (vexa::IFoldProgram* program : programs) {
        if (!program)
            continue;
        const std::wstring name = program->getName() ? program->getName() : L"";
        if (!Computes(m_usePrinterDefaults) && name == kPrinterDefaultProgram)
            continue;
        m_foldPrograms[id] = program;
        out.push_back({ id, name });
        ++id;
    }
    m_foldProgramsLoaded = true;
    return out;
}

DynamicValue FoldingStrategy::EntryOf(vexa::IFoldProgram* program) const
{
    if (program)
        for (const auto& [id, candidate] : m_foldPrograms)
            if (candidate == program)
                return { id, program->getName() ? program->getName() : L"" };
    return {};
}

int FoldingStrategy::GetComputedValue()
{
    if (!m_foldProgramsLoaded)
        GetDynamicValues();
    if (m_mediaDeposit->getComputedValue() != kFolder)
        return 0;
    if (m_foldPrograms.empty())
        return 1;
    return m_foldProgram->getComputedValue() ? 1 : 0;
}

void FoldingStrategy::SetValue(int value)
{
    if (value == 1) {
        m_mediaDeposit->setValue(kFolder);
        return;
    }
    if (m_mediaDeposit->getComputedValue() != kFolder)
        return;
    for (auto candidate : m_mediaDeposit->getAllowedValues()) {
        const int c = static_cast<int>(candidate);
        if (c == 0 || m_unrestrictedFoldOff || (c != 3 && c != 9)) {
            m_mediaDeposit->setValue(candidate);
            break;
        }
    }
    m_foldProgram->setValue(nullptr);
}

std::vector<int> FoldingStrategy::GetAllowedValues()
{
    const auto& allowed = m_mediaDeposit->getAllowedValues();
    if (std::find(allowed.begin(), allowed.end(), kFolder) != allowed.end())
        return { 1, 0 };
    return { 0 };
}

DynamicValue FoldingStrategy::GetDynamicValue()
{
    DynamicValue entry = EntryOf(m_foldProgram->getValue());
    if (entry.id)
        m_dynamicValue = entry;
    return m_dynamicValue;
}

DynamicValue FoldingStrategy::GetComputedDynamicValue()
{
    if (!m_foldProgramsLoaded)
        GetDynamicValues();
    return EntryOf(m_foldProgram->getComputedValue());
}

DynamicValue FoldingStrategy::GetPreviousDynamicValue()
{
    DynamicValue entry = EntryOf(m_foldProgram->getPreviousValue());
    if (entry.id)
        m_previousDynamicValue = entry;
    return m_previousDynamicValue;
}

void FoldingStrategy::SetDynamicValue(const DynamicValue& value)
{
    auto it = m_foldPrograms.find(value.id);
    if (it == m_foldPrograms.end()) {
        m_foldProgram->setValue(nullptr);
        SetValue(0);
        return;
    }
    if (it->second)
        m_foldProgram->setValue(it->second);
    SetValue(1);
}

bool FoldingStrategy::IsCurrentDynamicValue(const DynamicValue& value)
{
    return m_foldProgram->getValue() != nullptr && value == GetDynamicValue();
}

bool FoldingStrategy::SelectsDynamicValue(int value, bool)
{
    if (value == 0)
        return false;
    return !GetDynamicValues().empty();
}

// ---- output delivery ----

OutputDeliveryStrategy::OutputDeliveryStrategy(std::wstring name, const StrategyTraits& traits, int fallbackFinisher,
    vexa::IDiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* mediaDeposit, vexa::IFoldProgramSetting* foldProgram,
    const vexa::ISetting<bool>* usePrinterDefaults)
    : DiscreteSettingStrategy(std::move(name), traits), m_fallbackFinisher(fallbackFinisher), m_mediaDeposit(mediaDeposit),
      m_foldProgram(foldProgram), m_usePrinterDefaults(usePrinterDefaults)
{
}

int OutputDeliveryStrategy::GetValue() const
{
    const auto value = m_mediaDeposit->getComputedValue();
    return value == FoldingStrategy::kFolder ? m_fallbackFinisher : static_cast<int>(value);
}

int OutputDeliveryStrategy::GetComputedValue()
{
    return GetValue();
}

int OutputDeliveryStrategy::GetUserValue()
{
    if (m_mediaDeposit->getComputedValue() == FoldingStrategy::kFolder)
        return m_fallbackFinisher;
    return static_cast<int>(m_mediaDeposit->getValue());
}

void OutputDeliveryStrategy::SetValue(int value)
{
    if (value == 3)
        value = m_fallbackFinisher;
    m_mediaDeposit->setValue(static_cast<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>(value));
    m_foldProgram->setValue(nullptr);
}

std::vector<int> OutputDeliveryStrategy::GetAllowedValues()
{
    std::vector<int> values;
    const bool defaults = Computes(m_usePrinterDefaults);
    for (auto value : m_mediaDeposit->getAllowedValues()) {
        const int v = static_cast<int>(value);
        if (v == 3 || v == 10 || (v == 9 && !defaults))
            continue;
        values.push_back(v);
    }
    return values;
}
