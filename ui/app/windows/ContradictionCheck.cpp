/*
 * Reports settings that were overruled by a setting change or a preset, and undoes the change if
 * the user cancels. Run first folds delivery entries into folding entries, because counting,
 * message text and tile highlighting all read the same map of affected settings. It then builds
 * the text from the previous and current values, shows the modal warning and acts on the answer.
 * The message must be built before any restore, while the strategies still hold both values.
 */
#include "windows/ContradictionCheck.h"

#include <algorithm>

#include "uimodel/Model.h"
#include "windows/DialogHost.h"
#include "uimodel/PresetModel.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "view/MorvuiDialog.h"

namespace {

constexpr int kFolderDelivery = 3;

// Replacement text keys for folding values, several of which share one wording: 1 and 3 read as
// delivered folded, 2 and 4 as delivered flat.
const std::map<std::wstring, std::wstring>& Aliases()
{
    static const std::map<std::wstring, std::wstring> aliases {
        { L"text.folding.1", L"text.finishingPreset.FOLD_DELIVERED" },
        { L"text.folding.2", L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD" },
        { L"text.folding.3", L"text.finishingPreset.FOLD_DELIVERED" },
        { L"text.folding.4", L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD" },
    };
    return aliases;
}

bool Is(const SettingStrategy* strategy, const wchar_t* name)
{
    return strategy && strategy->GetSettingName() == name;
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Falls back to the number when the value has no name: value 2 of "folding" without a name gives
// "text.folding.2", the form the alias table looks up.
std::wstring ValueKey(SettingStrategy* strategy, int value)
{
    const std::wstring name = strategy->TryValueToText(value).value_or(std::to_wstring(value));
    return L"text." + strategy->GetSettingName() + L"." + name;
}

} // namespace

ContradictionCheck::ContradictionCheck(SettingStrategy* changed, PresetModel* preset, DialogHost* presenter,
    MorvuiDialog* dialog, Model* model, Changes affected, int language)
    : m_changed(changed)
    , m_preset(preset)
    , m_presenter(presenter)
    , m_dialog(dialog)
    , m_model(model)
    , m_affected(std::move(affected))
    , m_language(language)
{
}

std::wstring ContradictionCheck::Text(const std::wstring& key) const
{
    return ResourceManager::GetInstance(m_language)->Text(key.c_str());
}

std::wstring ContradictionCheck::AliasKey(const std::wstring& key)
{
    auto it = Aliases().find(key);
    return it == Aliases().end() ? key : it->second;
}

// The mark plays no part here, so a setting that is affected but not overruled counts too;
// IsOverruled is the stricter test.
bool ContradictionCheck::Concerns(const std::wstring& name) const
{
    if (m_changed && m_changed->GetSettingName() == name)
        return true;
    return std::any_of(m_affected.begin(), m_affected.end(),
                       [&name](const auto& entry) { return entry.first && entry.first->GetSettingName() == name; });
}

int ContradictionCheck::CountOverruled() const
{
    std::uint16_t count = 0;
    for (const auto& [strategy, mark] : m_affected)
        if (mark == 0)
            ++count;
    return count;
}

bool ContradictionCheck::IsOverruled(const std::wstring& name) const
{
    return std::any_of(m_affected.begin(), m_affected.end(), [&name](const auto& entry) {
        return entry.second == 0 && entry.first && entry.first->GetSettingName() == name;
    });
}

// Only the map changes here, not the settings' values. A folding entry that already exists keeps
// its own mark, since emplace does not overwrite; otherwise the delivery's mark is carried over.
// Inserting into a map leaves the iterator valid, and erase returns the next entry to visit.
template<class Take>
void ContradictionCheck::MoveDeliveryToFolding(Take take)
{
    // Without a folding setting there is nothing to report the delivery as: it stays.
    SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding);
    if (!folding)
        return;
    for (auto it = m_affected.begin(); it != m_affected.end();) {
        if (Is(it->first, ui_const::kOutputDelivery) && take(it->first)) {
            m_affected.emplace(folding, it->second);
            it = m_affected.erase(it);
        } else {
            ++it;
        }
    }
}

// A delivery that was set to kFolderDelivery before the change is reported as a folding change.
void ContradictionCheck::ReassignFolderDelivery()
{
    MoveDeliveryToFolding([](SettingStrategy* delivery) { return delivery->GetPreviousValue() == kFolderDelivery; });
}

// If the user changed folding itself, every delivery entry moves. Otherwise only those leaving
// folder delivery move, and after a preset the rest follow when folding now has value 1. This has
// to run before the overruled entries are counted or listed.
void ContradictionCheck::MergeFoldingEntries()
{
    if (Is(m_changed, ui_const::kFolding)) {
        MoveDeliveryToFolding([](SettingStrategy*) { return true; });
        return;
    }
    ReassignFolderDelivery();
    if (m_changed)
        return;
    SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding);
    if (folding && folding->GetValue() == 1)
        MoveDeliveryToFolding([](SettingStrategy*) { return true; });
}

// Adds exactly one text per call; AppendOverruledText relies on that when it picks a message by
// the number of texts.
void ContradictionCheck::AddValueTexts(SettingStrategy* strategy, std::vector<std::wstring>& texts,
                                       bool previous) const
{
    int value = previous ? strategy->GetPreviousValue() : strategy->GetValue();
    // Dynamic values carry their own name, so no text key is looked up for them.
    if (strategy->IsDynamicValue(value, false)) {
        texts.push_back(previous ? strategy->GetPreviousDynamicValue().name : strategy->GetDynamicValue().name);
        return;
    }
    std::wstring key = ValueKey(strategy, value);
    // Previous values go through the alias table, current ones only for folding whose previous
    // value was dynamic. A previous folding value with key "text.folding.2" is thus shown with the
    // text of "text.finishingPreset.FLAT_DELIVERED_NO_FOLD".
    bool alias = previous
        || (Is(strategy, ui_const::kFolding) && strategy->IsDynamicValue(strategy->GetPreviousValue(), false));
    texts.push_back(Text(alias ? AliasKey(key) : key));
}

// The map is ordered by pointer, so the order of the list can differ between runs of the program.
std::vector<SettingStrategy*> ContradictionCheck::ListOverruled(const std::vector<std::wstring>& excluded) const
{
    std::vector<SettingStrategy*> list;
    for (const auto& [strategy, mark] : m_affected)
        if (mark == 0 && strategy && !Contains(excluded, strategy->GetSettingName()))
            list.push_back(strategy);
    return list;
}

// Folding contributes only its new text, other settings an old and a new one. Folding alone gives
// 1 text, one other setting 2, two others 4; folding plus one other gives 3 and falls to the
// generic message.
void ContradictionCheck::AppendOverruledText(const std::vector<SettingStrategy*>& list, std::wstring& message) const
{
    std::vector<std::wstring> oldTexts, newTexts;
    for (SettingStrategy* strategy : list) {
        if (!Is(strategy, ui_const::kFolding))
            AddValueTexts(strategy, oldTexts, true);
        AddValueTexts(strategy, newTexts, false);
    }
    // All old texts come first, then all new ones: settings A and B fill the placeholders as old
    // A, old B, new A, new B.
    std::vector<std::wstring> texts = oldTexts;
    texts.insert(texts.end(), newTexts.begin(), newTexts.end());
    const wchar_t* key = nullptr;
    switch (texts.size()) {
    case 0:
        return;
    case 1:
        key = L"text.general.contradiction.foldDeactivated";
        break;
    case 2:
        key = L"text.general.contradiction.OneSettingToBeOverruled";
        break;
    case 4:
        key = L"text.general.contradiction.TwoSettingsToBeOverruled";
        break;
    default:
        message += Text(L"text.general.contradiction.GenericToBeOverruledMessage");
        return;
    }
    message += ResourceManager::FormatText(Text(key), texts);
}

// The message is an optional line on why media and finishing clash, followed by the overruled
// settings. The lines are assigned, not appended, so when both clashes hold the delivery line
// replaces the folding line.
std::wstring ContradictionCheck::BuildMessage() const
{
    std::wstring message;
    std::wstring tdtLine = ResourceManager::FormatText(Text(L"text.general.contradiction.mediaNotTDTable"),
                                                       { Text(L"text.outputDelivery.TDT") });
    std::wstring foldLine = Text(L"text.general.contradiction.mediaNotFoldable");
    bool media = IsOverruled(ui_const::kMediaSize) || IsOverruled(ui_const::kMediaType);
    auto sourceTests = [&] {
        if (IsOverruled(ui_const::kFolding) && media)
            message = foldLine + L"\n";
        if (IsOverruled(ui_const::kOutputDelivery) && media)
            message = tdtLine + L"\n";
    };
    // Settings the user chose directly are left out of the list: the changed one, or all those of
    // the preset. For a media source, size and type are left out instead.
    std::vector<std::wstring> excluded;
    if (m_changed) {
        const std::wstring& n = m_changed->GetSettingName();
        bool isMedia = n == ui_const::kMediaSize || n == ui_const::kMediaType;
        if (isMedia && IsOverruled(ui_const::kFolding))
            message = foldLine + L"\n";
        if (isMedia && IsOverruled(ui_const::kOutputDelivery))
            message = tdtLine + L"\n";
        if (n == ui_const::kFolding && media)
            message = foldLine + L"\n";
        if (n == ui_const::kOutputDelivery && media)
            message = tdtLine + L"\n";
        if (n == ui_const::kMediaSource) {
            sourceTests();
            excluded = { ui_const::kMediaSize, ui_const::kMediaType };
        } else {
            excluded = { n };
        }
    } else if (m_preset) {
        sourceTests();
        for (const auto& [name, strategy] : m_preset->GetSettingStrategies())
            excluded.push_back(name);
    }
    std::vector<SettingStrategy*> list = ListOverruled(excluded);
    if (!list.empty())
        AppendOverruledText(list, message);
    return message;
}

// The changed setting goes back first and its dependencies are checked, then the affected ones get
// their own previous values. The presenter is told once, after everything is restored.
void ContradictionCheck::RestorePreviousValues()
{
    if (m_changed) {
        m_changed->RestorePrevious();
        m_presenter->VerifyDependencies(m_changed->GetSettingName());
        m_presenter->SyncPresetOfSetting(m_changed->GetSettingName());
    }
    for (const auto& [strategy, mark] : m_affected) {
        strategy->RestorePrevious();
        m_presenter->SyncPresetOfSetting(strategy->GetSettingName());
    }
    m_presenter->OnSettingWindowApplied();
}

void ContradictionCheck::Run(const qelan::ActionEvent& anchor)
{
    MergeFoldingEntries();
    bool accepted = false;
    if (CountOverruled() != 0) {
        if (!m_changed)
            m_dialog->SetExpandState(1);
        // Tiles show the new values and highlights before the modal warning opens, so the user
        // sees them while deciding.
        for (const auto& [strategy, mark] : m_affected) {
            m_presenter->UpdateTile(strategy->GetSettingName(), true, true);
            m_presenter->SyncPresetOfSetting(strategy->GetSettingName());
            if (mark == 0)
                m_presenter->HighlightTile(strategy->GetSettingName());
        }
        std::wstring title = Text(L"text.general.title.warning");
        std::wstring message = BuildMessage();
        m_dialog->CloseDialoguette();
        int answer = m_dialog->ShowContradiction(title, message, anchor);
        // 0 keeps the new values and 1 puts the old ones back. Any other answer restores nothing
        // but still counts as not accepted for the refresh below.
        if (answer == 0)
            accepted = true;
        else if (answer == 1)
            RestorePreviousValues();
    }
    // After acceptance, entries with mark 1 and the changed setting's tile are not updated again.
    // In all other cases, including when nothing was overruled and no warning appeared, every
    // affected tile is updated.
    for (const auto& [strategy, mark] : m_affected)
        if (!accepted || mark != 1)
            m_presenter->UpdateTile(strategy->GetSettingName(), true, true);
    if (!accepted && m_changed)
        m_presenter->UpdateTile(m_changed->GetSettingName(), true, true);
}
