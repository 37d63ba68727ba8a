/*
 * Lists the presets of one family under running numbers and answers, for a number, what to show
 * and which model value it stands for. GetEntries clears the list and three maps, then lets the
 * predefined, dynamic and custom steps file their presets with one shared counter; the caption,
 * icon and selection of an entry come from looking its id up in those maps, custom first. The
 * card's answers skip the maps and read the preset model's current value. The base files no
 * dynamic presets, so a derived class adds them by overriding the steps. Ids mean nothing until
 * the list is built, and a rebuild may renumber them.
 */
#include "presetui/PresetPresenter.h"

#include <algorithm>
#include <stdexcept>

#include "core/UiLog.h"
#include "uimodel/Model.h"
#include "plat/Text.h"
#include "uimodel/PresetModel.h"
#include "resources/ResourceManager.h"

namespace {

const wchar_t* const kSource = L" Preset presenter";
// The name under which the device reports its default fold template.
const wchar_t* const kDefaultFoldTemplate = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

// The data model's availability test; a preset it cannot find (an offered id without preset
// behind it) is left out of the list rather than ending the list build.
template <class F>
bool IsOffered(F&& available)
{
    try {
        return available();
    } catch (const std::exception& error) {
        UiLog::WriteNarrow(UiLog::kWarning, kSource, error.what());
        return false;
    }
}

} // namespace

// presetModel is used right here, so it must not be null; it is kept as a raw pointer and must
// outlive the presenter. Dynamic entries of a derived class first appear with the next GetEntries
// call.
PresetPresenter::PresetPresenter(std::wstring familyName, PresetModel* presetModel, int language)
    : m_familyName(std::move(familyName)), m_presetModel(presetModel), m_language(language)
{
    // Runs the base steps only: the derived class is not built yet.
    GetEntries();
}

PresetPresenter::~PresetPresenter() = default;

// Appends without clearing, so a second call adds to the first. The order of the families matters:
// when two of them report the same setting, the one named earlier wins in the Collect methods.
void PresetPresenter::Follow(Model* model, std::initializer_list<const wchar_t*> families)
{
    for (const wchar_t* family : families)
        m_followedModels.push_back(model ? model->FindPredefinedPreset(family) : nullptr);
}

std::wstring PresetPresenter::Text(const std::wstring& key) const
{
    return ResourceManager::GetInstance(m_language)->Text(key.c_str());
}

std::uint16_t PresetPresenter::Icon(const std::wstring& key) const
{
    return ResourceManager::GetInstance(m_language)->GetIconId(key.c_str());
}

void PresetPresenter::LogFailure(const wchar_t* source, const wchar_t* message)
{
    UiLog::Write(UiLog::kTrace, source, message);
}

std::wstring PresetPresenter::GetTitle() { return Text(L"text." + m_familyName); }

// The steps go from the most specific name to the most general, and the first that answers true
// ends the search. If a lookup throws before a text is assigned, the caption stays empty.
std::wstring PresetPresenter::GetCardCaption()
{
    std::wstring caption;
    try {
        if (!TryCustomCaption(caption) && !TryDynamicCaption(caption))
            GetPredefinedCaption(caption);
    } catch (const std::out_of_range&) {
        LogFailure(kSource, L"Preset value caption cannot be built");
    }
    return caption;
}

// The returned reference is to a member that the next call refills, so a caller that wants to keep
// the icons has to copy them.
const std::vector<std::uint16_t>& PresetPresenter::GetCardIcons()
{
    m_cardIcons.clear();
    m_cardIcons.push_back(
        Icon(L"icon." + m_familyName + L".card." + m_presetModel->ValueToName(m_presetModel->GetCurrentValue())));
    return m_cardIcons;
}

// With supported values 4, 1, 9, 6, custom value 1 and dynamic value 9, the predefined step files
// id 0 for 4 and id 1 for 6; two saved presets then become ids 2 and 3. All the maps are cleared
// together with the list, or an old id could still be found in the wrong one.
const std::vector<int>& PresetPresenter::GetEntries()
{
    m_entries.clear();
    m_predefinedEntries.clear();
    m_dynamicEntries.clear();
    m_customEntries.clear();
    int nextId = 0;
    AddPredefinedEntries(nextId);
    AddDynamicEntries(nextId);
    AddCustomEntries(nextId);
    return m_entries;
}

// Goes through the virtual GetEntries, so asking for the list entries also rebuilds and renumbers
// them.
const std::vector<int>& PresetPresenter::GetListEntries() { return GetEntries(); }

void PresetPresenter::AddPredefinedEntries(int& nextId)
{
    const int custom = m_presetModel->GetCustomValue();
    const int dynamic = m_presetModel->GetDynamicValue();
    for (int value : m_presetModel->GetSupportedValues()) {
        // The custom and dynamic values stand for whole groups whose members the later steps list
        // one by one, so they get no line of their own. A skipped value uses up no id.
        if (value == custom || value == dynamic || !IsOffered([&] { return m_presetModel->IsValueAvailable(value); }))
            continue;
        m_entries.push_back(nextId);
        m_predefinedEntries[nextId] = value;
        ++nextId;
    }
}

// An override must advance the counter for each entry it files; otherwise the custom entries that
// follow would take the same ids.
void PresetPresenter::AddDynamicEntries(int&) { }

std::vector<std::pair<std::wstring, bool>> PresetPresenter::InNameOrder(const std::map<std::wstring, bool>& presets)
{
    // Each name is converted once and sorted by its converted form. U+1F600 becomes D83D DE00 and
    // so comes before U+FF21, although its code point is the larger one.
    std::vector<std::pair<std::u16string, std::pair<std::wstring, bool>>> keyed;
    for (const auto& preset : presets)
        keyed.emplace_back(plat::ToUtf16(preset.first), preset);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::wstring, bool>> ordered;
    for (auto& [units, preset] : keyed)
        ordered.push_back(std::move(preset));
    return ordered;
}

void PresetPresenter::AddCustomEntries(int& nextId)
{
    for (const auto& [name, valid] : InNameOrder(m_presetModel->GetCustomPresets())) {
        // The name is captured through an initializer because a C++17 lambda cannot capture a
        // structured binding directly.
        if (!IsOffered([&, &name = name] { return m_presetModel->IsCustomPresetAvailable(name.c_str()); }))
            continue;
        m_entries.push_back(nextId);
        // An invalid preset is still listed; its flag makes IsEntryEnabled answer false, while it
        // remains deletable.
        m_customEntries[nextId] = { name, valid };
        ++nextId;
    }
}

// An id in none of the maps makes the predefined step throw, which ends here as an empty caption.
std::wstring PresetPresenter::GetEntryCaption(int id)
{
    std::wstring caption;
    try {
        if (!TryCustomEntryCaption(id, caption) && !TryDynamicEntryCaption(id, caption))
            GetPredefinedEntryCaption(id, caption);
    } catch (const std::out_of_range&) {
        LogFailure(kSource, L"List value caption cannot be built");
    }
    return caption;
}

std::uint16_t PresetPresenter::GetEntryIcon(int id)
{
    std::uint16_t icon = 0;
    try {
        if (!TryCustomEntryIcon(id, icon) && !TryDynamicEntryIcon(id, icon))
            GetPredefinedEntryIcon(id, icon);
    } catch (const std::out_of_range&) {
        LogFailure(kSource, L"List icon cannot be built");
        return 0;
    }
    return icon;
}

// A custom entry is compared by name, a dynamic one by the preset model and a predefined one by
// value. An unknown id counts as not selected.
bool PresetPresenter::IsEntrySelected(int id)
{
    try {
        if (const auto custom = m_customEntries.find(id); custom != m_customEntries.end()) {
            // The data model keeps the last custom name after a predefined preset is chosen: the
            // name counts only while the custom value is the current one.
            const wchar_t* current = m_presetModel->GetCustomPresetName();
            return m_presetModel->GetCurrentValue() == m_presetModel->GetCustomValue()
                && custom->second.name == (current ? current : L"");
        }
        if (const auto dynamic = m_dynamicEntries.find(id); dynamic != m_dynamicEntries.end())
            return m_presetModel->IsCurrentDynamicEntry(dynamic->second);
        return m_predefinedEntries.at(id) == m_presetModel->GetCurrentValue();
    } catch (const std::out_of_range&) {
        LogFailure(kSource, L"Value selection failed");
        return false;
    }
}

// Validity is recorded for custom entries alone, so any other id, even an unknown one, counts as
// valid.
bool PresetPresenter::IsEntryValid(int id)
{
    const auto custom = m_customEntries.find(id);
    return custom == m_customEntries.end() || custom->second.valid;
}

bool PresetPresenter::IsEntryDeletable(int id) { return IsCustomEntry(id); }

bool PresetPresenter::IsEntryEnabled(int id) { return IsEntryValid(id); }

bool PresetPresenter::IsDynamicEntry(int id) { return m_dynamicEntries.count(id) != 0; }

bool PresetPresenter::IsCustomEntry(int id) { return m_customEntries.count(id) != 0; }

int PresetPresenter::GetEntryValue(int id)
{
    // All custom entries share the one custom value; GetEntryCustomName tells them apart.
    if (IsCustomEntry(id))
        return m_presetModel->GetCustomValue();
    try {
        return m_predefinedEntries.at(id);
    } catch (const std::out_of_range&) {
        LogFailure(kSource, L"Value selection failed");
        return 0;
    }
}

// The id is ignored here: the answer is the computed values of the model's present state, held in
// a member until the next call.
const std::map<std::wstring, int>& PresetPresenter::GetEntryComputedValues(int)
{
    m_entryComputedValues = m_presetModel->GetComputedValues();
    return m_entryComputedValues;
}

const std::map<std::wstring, DynamicValue>& PresetPresenter::GetEntryDynamicValues(int)
{
    m_entryDynamicValues = m_presetModel->GetComputedDynamicValues();
    return m_entryDynamicValues;
}

const std::wstring& PresetPresenter::GetEntryCustomName(int id)
{
    // Static, so that the returned reference stays valid for ids without a custom name.
    static const std::wstring none;
    const auto custom = m_customEntries.find(id);
    return custom == m_customEntries.end() ? none : custom->second.name;
}

const std::map<std::wstring, int>& PresetPresenter::CollectFollowedComputedValues()
{
    m_followedComputedValues.clear();
    // merge keeps a key that is already there: a first family with A=1 and a second with A=2 and
    // B=3 give A=1 and B=3.
    for (PresetModel* followed : m_followedModels)
        if (followed)
            m_followedComputedValues.merge(followed->GetComputedValues());
    return m_followedComputedValues;
}

const std::map<std::wstring, int>& PresetPresenter::CollectFollowedValues()
{
    m_followedValues.clear();
    for (PresetModel* followed : m_followedModels)
        if (followed)
            m_followedValues.merge(followed->GetValues());
    return m_followedValues;
}

bool PresetPresenter::ChecksFollowedPresets() { return false; }

// Saving is offered while the settings are custom and have no name yet; a custom preset that
// carries a name is already saved.
bool PresetPresenter::CanSaveCustomPreset()
{
    const wchar_t* name = m_presetModel->GetCustomPresetName();
    return !m_presetModel->IsSaveBlocked() && m_presetModel->GetCurrentValue() == m_presetModel->GetCustomValue()
        && (!name || !*name);
}

bool PresetPresenter::SelectsDynamicPreset() { return false; }

bool PresetPresenter::GetEntryMediaType(int, int&, std::wstring&) { return false; }

bool PresetPresenter::GetEntryMediaSize(int, int&, std::wstring&) { return false; }

// Only a predefined caption counts as a clash, so the name of an existing custom preset comes back
// unchanged. If "Booklet" is a predefined caption and "Booklet(1)" is already saved, the result is
// "Booklet(2)". The captions come from the entries of the last list build.
std::wstring PresetPresenter::MakeUniqueCustomName(const std::wstring& proposed)
{
    bool clashes = false;
    for (const auto& [id, value] : m_predefinedEntries) {
        std::wstring caption;
        GetPredefinedEntryCaption(id, caption);
        if (caption == proposed) {
            clashes = true;
            break;
        }
    }
    if (!clashes)
        return proposed;
    const auto& custom = m_presetModel->GetCustomPresets();
    for (int n = 1;; ++n) {
        std::wstring candidate = proposed + L"(" + std::to_wstring(n) + L")";
        if (custom.count(candidate) == 0)
            return candidate;
    }
}

bool PresetPresenter::TryCustomEntryCaption(int id, std::wstring& out)
{
    const auto custom = m_customEntries.find(id);
    if (custom == m_customEntries.end())
        return false;
    out = custom->second.name;
    return true;
}

bool PresetPresenter::TryDynamicEntryCaption(int id, std::wstring& out)
{
    const auto dynamic = m_dynamicEntries.find(id);
    if (dynamic == m_dynamicEntries.end())
        return false;
    out = dynamic->second.name;
    return true;
}

// Never answers false: it is the last step of the chain, and an id it does not know ends in the
// exception of at().
bool PresetPresenter::GetPredefinedEntryCaption(int id, std::wstring& out)
{
    out = Text(L"text." + m_familyName + L"." + m_presetModel->ValueToName(m_predefinedEntries.at(id)));
    return true;
}

bool PresetPresenter::TryCustomEntryIcon(int id, std::uint16_t& out)
{
    if (!IsCustomEntry(id))
        return false;
    out = Icon(L"icon." + m_familyName + L".entry." + m_presetModel->ValueToName(m_presetModel->GetCustomValue()));
    return true;
}

bool PresetPresenter::TryDynamicEntryIcon(int id, std::uint16_t& out) { return TryCustomEntryIcon(id, out); }

bool PresetPresenter::GetPredefinedEntryIcon(int id, std::uint16_t& out)
{
    out = Icon(L"icon." + m_familyName + L".entry." + m_presetModel->ValueToName(m_predefinedEntries.at(id)));
    return true;
}

// Custom settings without a name fall through to the predefined caption, which then shows the text
// of the custom value itself.
bool PresetPresenter::TryCustomCaption(std::wstring& out)
{
    const wchar_t* name = m_presetModel->GetCustomPresetName();
    if (m_presetModel->GetCustomValue() != m_presetModel->GetCurrentValue() || !name || !*name)
        return false;
    out = name;
    return true;
}

bool PresetPresenter::TryDynamicCaption(std::wstring& out)
{
    const std::wstring name = m_presetModel->GetCurrentDynamicName();
    // Tested before IsDynamicSelected, so the default fold template gets its readable text even
    // where that method answers false, as it does in the base. The text key is fixed and does not
    // depend on the family.
    if (name == kDefaultFoldTemplate) {
        out = Text(L"text.finishingPreset.DEFAULTFOLDTEMPLATE");
        return true;
    }
    if (!IsDynamicSelected())
        return false;
    out = name;
    return true;
}

bool PresetPresenter::GetPredefinedCaption(std::wstring& out)
{
    out = Text(L"text." + m_familyName + L"." + m_presetModel->GetCurrentValueName());
    return true;
}

bool PresetPresenter::IsDynamicSelected() { return false; }
