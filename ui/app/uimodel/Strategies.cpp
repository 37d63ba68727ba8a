/*
 * Maps the data-model settings for printer-reported entries, media size, media type, folding and
 * output to the ints and entries of the UI. DynamicEntryStrategy numbers the entries of a
 * pointer-valued setting from 1 and keeps that numbering in m_entries, which the media and folding
 * strategies use to decide whether an entry or a fixed value is in force. Those strategies write
 * two settings that must agree, so the order of the writes matters. Folding and output delivery
 * share the media deposit and the fold program, so a change through one shows in the other.
 */
#include "uimodel/Strategies.h"

#include "device/Media.h"
#include "plat/Text.h"
#include "settings/IPrinterConfig.h"
#include "units/ConversionService.h"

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

// Value 4 is withheld while the printer defaults are used; 7, 8 and 9 are withheld while they are
// not.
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
    // The data model's text hash, which its image-preset queries compare with the stamp text.
    return HashWideString(text);
}

// ---- printer-reported entries ----

namespace {

// A null entry and an entry without a name both give an empty text, since a wstring must not be
// built from a null pointer.
template <class Entry>
std::wstring NameOf(const Entry* entry)
{
    const wchar_t* name = entry ? entry->getName() : nullptr;
    return name ? name : L"";
}

} // namespace

// Rebuilds the list on each call, so ids handed out earlier may point to other entries if the
// device's list or the Offers answer has changed. Build, by contrast, runs this once and then
// keeps the result.
template <class Entry, class DynamicSetting>
std::vector<DynamicValue> DynamicEntryStrategy<Entry, DynamicSetting>::GetDynamicValues()
{
    m_entries.clear();
    std::vector<DynamicValue> out;
    int id = 1;
    std::vector<Entry*> listed;
    // Nulls go before Arrange, whose media-size version dereferences the entries.
    for (Entry* entry : m_dynamic->getAllowedValues()) {
        if (entry)
            listed.push_back(entry);
    }
    for (Entry* entry : Arrange(std::move(listed))) {
        std::wstring name = NameOf(entry);
        // A refused name uses up no id, so ids stay consecutive: of three entries with the second
        // refused, the first gets 1 and the third gets 2.
        if (!Offers(name))
            continue;
        m_entries[id] = entry;
        out.push_back({ id, std::move(name) });
        ++id;
    }
    m_entriesBuilt = true;
    return out;
}

template <class Entry, class DynamicSetting>
void DynamicEntryStrategy<Entry, DynamicSetting>::Build()
{
    if (!m_entriesBuilt)
        GetDynamicValues();
}

// Compares pointers, not names, so two entries with the same name keep separate ids. The answer 0
// covers both a null entry and one that is not in the list; being const, this cannot build the
// list itself.
template <class Entry, class DynamicSetting>
int DynamicEntryStrategy<Entry, DynamicSetting>::IdOf(const Entry* entry) const
{
    if (!entry)
        return 0;
    for (const auto& [id, candidate] : m_entries)
        if (candidate == entry)
            return id;
    return 0;
}

template <class Entry, class DynamicSetting>
DynamicValue DynamicEntryStrategy<Entry, DynamicSetting>::ValueOf(const Entry* entry) const
{
    if (int id = IdOf(entry))
        return { id, NameOf(entry) };
    return {};
}

template <class Entry, class DynamicSetting>
bool DynamicEntryStrategy<Entry, DynamicSetting>::HasDynamicEntries()
{
    Build();
    return !m_entries.empty();
}

// The current and previous values keep the last entry named while the setting holds none.
template <class Entry, class DynamicSetting>
DynamicValue DynamicEntryStrategy<Entry, DynamicSetting>::GetDynamicValue()
{
    if (DynamicValue entry = ValueOf(m_dynamic->getValue()); entry.id)
        m_dynamicValue = entry;
    return m_dynamicValue;
}

// Unlike GetDynamicValue, this remembers nothing: when the computed entry is null or not listed,
// the answer is {0, ""}.
template <class Entry, class DynamicSetting>
DynamicValue DynamicEntryStrategy<Entry, DynamicSetting>::GetComputedDynamicValue()
{
    Build();
    return ValueOf(m_dynamic->getComputedValue());
}

template <class Entry, class DynamicSetting>
DynamicValue DynamicEntryStrategy<Entry, DynamicSetting>::GetPreviousDynamicValue()
{
    if (DynamicValue entry = ValueOf(m_dynamic->getPreviousValue()); entry.id)
        m_previousDynamicValue = entry;
    return m_previousDynamicValue;
}

template <class Entry, class DynamicSetting>
bool DynamicEntryStrategy<Entry, DynamicSetting>::IsCurrentDynamicValue(const DynamicValue& value)
{
    // The null check is needed because GetDynamicValue goes on returning the remembered entry
    // after the setting is cleared, and that entry would otherwise still count as current.
    return m_dynamic->getValue() != nullptr && value == GetDynamicValue();
}

template <class Entry, class DynamicSetting>
Entry* DynamicEntryStrategy<Entry, DynamicSetting>::FindDynamicEntry(int id)
{
    Build();
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second;
}

template <class Entry, class DynamicSetting>
int DynamicEntryStrategy<Entry, DynamicSetting>::FindDynamicId(const Entry* entry)
{
    Build();
    return IdOf(entry);
}

// The member templates are defined in this source file, so a pair of entry and setting types used
// elsewhere needs its instantiation here to link.
template class DynamicEntryStrategy<vexa::IDynamicMediaSizeDescription, vexa::IDynamicMediaSize>;
template class DynamicEntryStrategy<vexa::IMedia, vexa::IDynamicMediaType>;
template class DynamicEntryStrategy<vexa::IFoldProgram, vexa::IFoldProgramSetting>;

// ---- media size ----

MediaSizeStrategy::MediaSizeStrategy(std::wstring name, const StrategyTraits& traits,
    vexa::IDiscreteSetting<dm::CEnumerations::FORMAT_ID_ENUM>* mediaSize, vexa::IDynamicMediaSize* dynamicMediaSize,
    const vexa::ISetting<bool>* usePrinterDefaults, const vexa::IPrinterConfig* printerConfig)
    : DynamicEntryStrategy(std::move(name), traits, dynamicMediaSize)
    , m_mediaSize(mediaSize)
    , m_usePrinterDefaults(usePrinterDefaults)
    , m_printerConfig(printerConfig)
{
}

std::vector<vexa::IDynamicMediaSizeDescription*> MediaSizeStrategy::Arrange(
    std::vector<vexa::IDynamicMediaSizeDescription*> listed)
{
    // The sizes a standard format serves come first, by that format's id (equal ids keep the
    // device's order), then the others in the device's order.
    std::multimap<int, vexa::IDynamicMediaSizeDescription*> matched;
    std::vector<vexa::IDynamicMediaSizeDescription*> unmatched;
    for (auto* size : listed) {
        int formatId = 0;
        // If the device lists A (no format), B (format 5), C (format 3) and D (format 5), the
        // result is C, B, D, A. GetDynamicValues numbers the entries in this order. Without a
        // printer configuration the device's order stays.
        if (m_printerConfig && m_printerConfig->FindFormatByWidth(size->getWidth(), formatId))
            matched.emplace(formatId, size);
        else
            unmatched.push_back(size);
    }
    std::vector<vexa::IDynamicMediaSizeDescription*> arranged;
    arranged.reserve(listed.size());
    for (const auto& entry : matched)
        arranged.push_back(entry.second);
    arranged.insert(arranged.end(), unmatched.begin(), unmatched.end());
    return arranged;
}

// Value 2 stands for a printer-reported size. With a list, it is returned only when the computed
// entry is in that list; a stored 2 without such an entry is answered with the default, so with
// default 5 the caller sees 5.
int MediaSizeStrategy::GetComputedValue()
{
    Build();
    const int value = static_cast<int>(m_mediaSize->getComputedValue());
    if (!m_entries.empty()) {
        if (IdOf(m_dynamic->getComputedValue()))
            return 2;
        return value == 2 ? static_cast<int>(m_mediaSize->getDefaultValue()) : value;
    }
    // With no entries a 2 has nothing to refer to, so the default is also written back. This read
    // can therefore change the setting.
    if (value == 2) {
        m_mediaSize->setValue(m_mediaSize->getDefaultValue());
        return static_cast<int>(m_mediaSize->getDefaultValue());
    }
    return value;
}

// With no entries the raw value goes out, 2 included, and nothing is written back, unlike in
// GetComputedValue.
int MediaSizeStrategy::GetUserValue()
{
    const int value = static_cast<int>(m_mediaSize->getValue());
    if (m_entries.empty())
        return value;
    if (IdOf(m_dynamic->getValue()))
        return 2;
    return value == 2 ? static_cast<int>(m_mediaSize->getDefaultValue()) : value;
}

int MediaSizeStrategy::GetPreviousValue()
{
    Build();
    const int value = static_cast<int>(m_mediaSize->getPreviousValue());
    if (m_entries.empty())
        return value;
    if (IdOf(m_dynamic->getPreviousValue()))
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
    // With a list, only the dynamic setting goes back to its previous state. If that leaves no
    // listed entry in force, the media size takes its default rather than its own previous value.
    m_dynamic->restorePrevious();
    if (!IdOf(m_dynamic->getComputedValue()))
        m_mediaSize->setValue(m_mediaSize->getDefaultValue());
}

void MediaSizeStrategy::SetValue(int value)
{
    m_mediaSize->setValue(static_cast<dm::CEnumerations::FORMAT_ID_ENUM>(value));
    // A fixed size drops the chosen entry. Value 2 leaves it alone, since SetDynamicValue supplies
    // the entry afterwards.
    if (value != 2)
        m_dynamic->setValue(nullptr);
}

std::vector<int> MediaSizeStrategy::GetAllowedValues()
{
    std::vector<int> values;
    for (auto value : m_mediaSize->getAllowedValues())
        values.push_back(static_cast<int>(value));
    // Value 1 is not offered while the printer defaults are used.
    if (Computes(m_usePrinterDefaults))
        RemoveFirst(values, 1);
    return values;
}

void MediaSizeStrategy::SetDynamicValue(const DynamicValue& value)
{
    auto it = m_entries.find(value.id);
    if (it == m_entries.end()) {
        m_dynamic->setValue(nullptr);
        return;
    }
    // A known entry is taken only while the media size computes to 2, so SetValue(2) has to come
    // first; otherwise the call has no effect. An id not in the list, such as 0, clears the entry
    // instead.
    if (m_mediaSize->getComputedValue() == 2)
        m_dynamic->setValue(it->second);
}

// ---- media type ----

MediaTypeStrategy::MediaTypeStrategy(std::wstring name, const StrategyTraits& traits, vexa::IMediaType* mediaType,
    vexa::IDynamicMediaType* dynamicMediaType, vexa::IPrinterConfig* printerConfig)
    : DynamicEntryStrategy(std::move(name), traits, dynamicMediaType)
    , m_mediaType(mediaType)
    , m_printerConfig(printerConfig)
{
}

// With a list the answer is just 1 (a listed entry is in force) or 0, and the media-type setting
// is not consulted. Without one the setting's own value counts, except that a 1 is reset to 0 in
// the data model, so this read can write.
int MediaTypeStrategy::GetComputedValue()
{
    Build();
    if (!m_entries.empty())
        return IdOf(m_dynamic->getComputedValue()) ? 1 : 0;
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
        return IdOf(m_dynamic->getValue()) ? 1 : 0;
    return static_cast<int>(m_mediaType->getValue());
}

int MediaTypeStrategy::GetPreviousValue()
{
    Build();
    if (!m_entries.empty())
        return IdOf(m_dynamic->getPreviousValue()) ? 1 : 0;
    return static_cast<int>(m_mediaType->getPreviousValue());
}

void MediaTypeStrategy::RestorePreviousValue()
{
    Build();
    if (m_entries.empty()) {
        m_mediaType->restorePrevious();
        return;
    }
    m_dynamic->restorePrevious();
    // If the restored entry is null or no longer listed, the type falls back to 0, so that it does
    // not go on pointing to an entry.
    if (!IdOf(m_dynamic->getComputedValue()))
        m_mediaType->setValue(dm::CEnumerations::MEDIA_TYPE_ENUM(0));
}

void MediaTypeStrategy::SetValue(int value)
{
    m_mediaType->setValue(static_cast<dm::CEnumerations::MEDIA_TYPE_ENUM>(value));
    // Value 1 keeps the entry. Another non-zero type keeps it only when the printer reports
    // entries: SetValue(5) then leaves it in place, while without entries 5 clears it. Value 0
    // clears it in both cases.
    if (value == 1 || (HasDynamicEntries() && value != 0))
        return;
    m_dynamic->setValue(nullptr);
}

std::vector<int> MediaTypeStrategy::GetAllowedValues()
{
    std::vector<int> values;
    for (auto value : m_mediaType->getAllowedValues())
        values.push_back(static_cast<int>(value));
    return values;
}

void MediaTypeStrategy::SetDynamicValue(const DynamicValue& value)
{
    auto it = m_entries.find(value.id);
    if (it == m_entries.end()) {
        m_dynamic->setValue(nullptr);
        return;
    }
    // Special handling lets an entry be set beside a type other than 1; without it, SetValue(1)
    // must come first.
    if (m_mediaType->getComputedValue() == 1 || IsSpecialHandling())
        m_dynamic->setValue(it->second);
}

// The wider rule needs the caller's flag, the strategy's own special handling and a non-empty list
// together. Then 5 counts as dynamic and 0 does not; in all other cases only 1 does.
bool MediaTypeStrategy::SelectsDynamicValue(int value, bool special)
{
    if (special && IsSpecialHandling() && HasDynamicEntries())
        return value != 0;
    return value == 1;
}

// Built on the first call and then kept; callers get a copy. Null media take no number, so for
// null, A, B the ids are A 1 and B 2.
std::map<int, dm::CEnumerations::MEDIA_TYPE_ENUM> MediaTypeStrategy::GetDynamicMediaTypeBases()
{
    if (!m_entryBaseTypesBuilt) {
        m_entryBaseTypes.clear();
        int id = 0;
        for (const vexa::IMedia* medium : m_dynamic->getAllowedValues()) {
            if (!medium)
                continue;
            const int base = EnumerationValue(L"MEDIA_TYPE_ENUM", medium->getQjtName());
            // EnumerationValue gives -1 for a null or unknown name, and such a medium gets base
            // type 1.
            m_entryBaseTypes[++id] = static_cast<dm::CEnumerations::MEDIA_TYPE_ENUM>(base < 0 ? 1 : base);
        }
        m_entryBaseTypesBuilt = true;
    }
    return m_entryBaseTypes;
}

// ---- folding ----

FoldingStrategy::FoldingStrategy(std::wstring name, const StrategyTraits& traits,
    vexa::IDiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* mediaDeposit, vexa::IFoldProgramSetting* foldProgram,
    const vexa::ISetting<bool>* usePrinterDefaults, bool unrestrictedFoldOff)
    : DynamicEntryStrategy(std::move(name), traits, foldProgram)
    , m_mediaDeposit(mediaDeposit)
    , m_usePrinterDefaults(usePrinterDefaults)
    , m_unrestrictedFoldOff(unrestrictedFoldOff)
{
}

// The printer-default program is listed only while the printer defaults are used. The check runs
// when the list is built, so a later change of that setting shows after the next GetDynamicValues
// call.
bool FoldingStrategy::Offers(const std::wstring& name)
{
    return Computes(m_usePrinterDefaults) || name != kPrinterDefaultProgram;
}

// Folding is on (1) only when the deposit computes to the folder. If programs are listed, one must
// also be selected; if none are, the folder alone is enough.
int FoldingStrategy::GetComputedValue()
{
    Build();
    if (m_mediaDeposit->getComputedValue() != kFolder)
        return 0;
    if (m_entries.empty())
        return 1;
    return m_dynamic->getComputedValue() ? 1 : 0;
}

void FoldingStrategy::SetValue(int value)
{
    if (value == 1) {
        m_mediaDeposit->setValue(kFolder);
        return;
    }
    // With the deposit elsewhere, folding is already off, and returning here keeps the output the
    // user chose.
    if (m_mediaDeposit->getComputedValue() != kFolder)
        return;
    for (auto candidate : m_mediaDeposit->getAllowedValues()) {
        const int c = static_cast<int>(candidate);
        // Takes the first allowed deposit other than 3 and 9: from 3, 9, 5 it picks 5. With
        // m_unrestrictedFoldOff the first one is taken whatever it is, here 3.
        if (c == 0 || m_unrestrictedFoldOff || (c != 3 && c != 9)) {
            m_mediaDeposit->setValue(candidate);
            break;
        }
    }
    m_dynamic->setValue(nullptr);
}

std::vector<int> FoldingStrategy::GetAllowedValues()
{
    const auto& allowed = m_mediaDeposit->getAllowedValues();
    if (std::find(allowed.begin(), allowed.end(), kFolder) != allowed.end())
        return { 1, 0 };
    return { 0 };
}

void FoldingStrategy::SetDynamicValue(const DynamicValue& value)
{
    auto it = m_entries.find(value.id);
    if (it == m_entries.end()) {
        // Cleared here too, because SetValue(0) returns before touching the program when the
        // deposit is not the folder.
        m_dynamic->setValue(nullptr);
        SetValue(0);
        return;
    }
    if (it->second)
        m_dynamic->setValue(it->second);
    SetValue(1);
}

bool FoldingStrategy::SelectsDynamicValue(int value, bool)
{
    if (value == 0)
        return false;
    // Calls GetDynamicValues rather than Build, so a non-zero value rebuilds and renumbers the
    // list.
    return !GetDynamicValues().empty();
}

// ---- output delivery ----

OutputDeliveryStrategy::OutputDeliveryStrategy(std::wstring name, const StrategyTraits& traits,
    const vexa::IPrinterConfig* printerConfig,
    vexa::IDiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* mediaDeposit, vexa::IFoldProgramSetting* foldProgram,
    const vexa::ISetting<bool>* usePrinterDefaults)
    : DiscreteSettingStrategy(std::move(name), traits)
    , m_printerConfig(printerConfig)
    , m_mediaDeposit(mediaDeposit)
    , m_foldProgram(foldProgram)
    , m_usePrinterDefaults(usePrinterDefaults)
{
}

int OutputDeliveryStrategy::GetPrinterDefaultOutput() const
{
    return m_printerConfig ? m_printerConfig->GetFallbackFinisherOnFoldOff() : 1;
}

// The folder is not shown as an output of its own: while it is in force, the printer's fallback
// finisher is reported, or 1 without a printer configuration.
int OutputDeliveryStrategy::GetValue() const
{
    const auto value = m_mediaDeposit->getComputedValue();
    return value == FoldingStrategy::kFolder ? GetPrinterDefaultOutput() : static_cast<int>(value);
}

int OutputDeliveryStrategy::GetComputedValue() { return GetValue(); }

int OutputDeliveryStrategy::GetUserValue()
{
    // Tests the computed deposit, not the user's, so the user value is also replaced while the
    // folder is in force.
    if (m_mediaDeposit->getComputedValue() == FoldingStrategy::kFolder)
        return GetPrinterDefaultOutput();
    return static_cast<int>(m_mediaDeposit->getValue());
}

void OutputDeliveryStrategy::SetValue(int value)
{
    // Value 3 is not among the offered values; it is replaced by the fallback output before the
    // deposit is written.
    if (value == 3)
        value = GetPrinterDefaultOutput();
    m_mediaDeposit->setValue(static_cast<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>(value));
    // Choosing an output also drops the fold program, so that none stays selected beside the new
    // deposit.
    m_foldProgram->setValue(nullptr);
}

std::vector<int> OutputDeliveryStrategy::GetAllowedValues()
{
    std::vector<int> values;
    const bool defaults = Computes(m_usePrinterDefaults);
    for (auto value : m_mediaDeposit->getAllowedValues()) {
        const int v = static_cast<int>(value);
        // From 1, 3, 9, 10 the list is 1, 9 while the printer defaults are used and just 1
        // otherwise.
        if (v == 3 || v == 10 || (v == 9 && !defaults))
            continue;
        values.push_back(v);
    }
    return values;
}
