/*
 * Turns the finishing preset's current value and its list entries into captions, icons and setting
 * values, and adds the fold programs to the list. AddDynamicEntries stores what each program sets
 * in maps keyed by entry id; the value getters look there first and leave other ids to the base
 * class. IsFlatNoFold supplies the flat-delivery wording and icons for both the card and the
 * entries. Its answer rests on m_predefinedEntries, so the same value can be shown differently
 * once the list holds other entries.
 */
#include "presetui/FinishingPresetPresenter.h"

#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "uimodel/PresetModel.h"
#include "resources/UiConstants.h"

namespace {

constexpr int kTopDelivered = 0, kFoldDelivered = 5, kPrinterDefault = 11;
const wchar_t* const kDefaultFoldTemplate = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

} // namespace

FinishingPresetPresenter::FinishingPresetPresenter(PresetModel* presetModel, int language, Model* model)
    : PresetPresenter(ui_const::kFinishingPreset, presetModel, language), m_model(model)
{
    Follow(model, { ui_const::kMediaPreset });
}

bool FinishingPresetPresenter::IsFlatNoFold(int value) const
{
    // These three values have a meaning of their own and are never renamed, whatever the list
    // holds.
    if (value == kTopDelivered || value == kFoldDelivered || value == kPrinterDefault)
        return false;
    // Value 7 is flat when the entries hold 5 and 7, but not when they hold 0, 5 and 7, because a
    // 0 settles the answer at once. An empty list gives false.
    bool fold = false;
    for (const auto& [id, entry] : m_predefinedEntries) {
        if (entry == kTopDelivered)
            return false;
        fold = fold || entry == kFoldDelivered;
    }
    return fold;
}

std::wstring FinishingPresetPresenter::GetCardCaption()
{
    std::wstring caption = PresetPresenter::GetCardCaption();
    const int current = m_presetModel->GetCurrentValue();
    // The dynamic value has to be ruled out first: IsFlatNoFold excludes only its three fixed
    // values, so a chosen fold program could otherwise be captioned as flat delivery.
    if (current != m_presetModel->GetDynamicValue() && IsFlatNoFold(current))
        caption = Text(L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD");
    return caption;
}

std::wstring FinishingPresetPresenter::FoldIconKey() const
{
    // Each cast gives null both for an absent strategy and for one of another type, and one null
    // among the three is enough for an empty key.
    auto* method = dynamic_cast<FoldMethodStrategy*>(m_model->GetStrategy(ui_const::kFoldMethod));
    auto* direction = dynamic_cast<FoldOptionStrategy*>(m_model->GetStrategy(ui_const::kFoldOption));
    auto* binding = dynamic_cast<BindingStrategy*>(m_model->GetStrategy(ui_const::kBinding));
    if (!method || !direction || !binding)
        return {};
    const int methodValue = method->GetComputedValue();
    // Method 4 has a single picture, so direction and binding play no part in its key.
    if (methodValue == 4)
        return L"icon.finishingPreset.card.printerDefault.fold";
    // A value outside its enumeration raises the enumeration's error.
    return L"icon.finishingPreset.card." + EnumerationText(L"DRAWING_METHOD_ENUM", methodValue) + L"."
        + EnumerationText(L"FOLD_DIRECTION_ENUM", direction->GetComputedValue()) + L"."
        + EnumerationText(L"BINDING_ENUM", binding->GetComputedValue());
}

const std::vector<std::uint16_t>& FinishingPresetPresenter::GetCardIcons()
{
    const int current = m_presetModel->GetCurrentValue();
    // The card shows the same folded picture for whichever fold program is selected, and the
    // folding settings are not consulted.
    if (current == m_presetModel->GetDynamicValue()) {
        m_cardIcons.assign(1, Icon(L"icon.finishingPreset.card.FOLD_DELIVERED"));
        return m_cardIcons;
    }
    // Has to run before the branches below, which replace the contents of m_cardIcons. When
    // neither branch applies, the icons are returned as this call left them.
    PresetPresenter::GetCardIcons();
    if (IsFlatNoFold(current)) {
        m_cardIcons.assign(1, Icon(L"icon.finishingPreset.card.no.fold"));
    } else if (m_model->IsFoldingOn()) {
        // Without a fold method there is nothing to compose, so the general folded picture is
        // used. If only the direction or binding is absent, FoldIconKey returns an empty key and
        // the card ends up with no icon.
        if (!dynamic_cast<FoldMethodStrategy*>(m_model->GetStrategy(ui_const::kFoldMethod))) {
            m_cardIcons.assign(1, Icon(L"icon.finishingPreset.card.FOLD_DELIVERED"));
        } else {
            // The key is built before the list is cleared, so an enumeration error leaves the
            // earlier icons in place.
            const std::wstring key = FoldIconKey();
            m_cardIcons.clear();
            if (!key.empty())
                m_cardIcons.push_back(Icon(key));
        }
    }
    return m_cardIcons;
}

std::wstring FinishingPresetPresenter::GetEntryCaption(int id)
{
    std::wstring caption = PresetPresenter::GetEntryCaption(id);
    const auto predefined = m_predefinedEntries.find(id);
    // Only predefined entries are reworded; the caption of any other id stays as the base class
    // gave it.
    if (predefined == m_predefinedEntries.end())
        return caption;
    if (predefined->second == kPrinterDefault)
        return Text(L"text.finishingPreset.PRINTER_DEFAULT");
    if (IsFlatNoFold(predefined->second))
        return Text(L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD");
    return caption;
}

std::uint16_t FinishingPresetPresenter::GetEntryIcon(int id)
{
    const std::uint16_t icon = PresetPresenter::GetEntryIcon(id);
    const auto predefined = m_predefinedEntries.find(id);
    if (predefined != m_predefinedEntries.end() && IsFlatNoFold(predefined->second))
        return Icon(L"icon.finishingPreset.entry.no.fold");
    return icon;
}

const std::map<std::wstring, int>& FinishingPresetPresenter::GetEntryComputedValues(int id)
{
    const auto dynamic = m_dynamicEntryComputedValues.find(id);
    if (dynamic == m_dynamicEntryComputedValues.end())
        return PresetPresenter::GetEntryComputedValues(id);
    // The returned reference is to one member reused for every fold program, so the next call for
    // another program overwrites it. A caller comparing two entries must copy the first map.
    // GetEntryDynamicValues works the same way.
    m_entryComputedValues = dynamic->second;
    return m_entryComputedValues;
}

const std::map<std::wstring, DynamicValue>& FinishingPresetPresenter::GetEntryDynamicValues(int id)
{
    const auto dynamic = m_dynamicEntryDynamicValues.find(id);
    if (dynamic == m_dynamicEntryDynamicValues.end())
        return PresetPresenter::GetEntryDynamicValues(id);
    m_entryDynamicValues = dynamic->second;
    return m_entryDynamicValues;
}

bool FinishingPresetPresenter::SelectsDynamicPreset()
{
    auto* folding = dynamic_cast<FoldingStrategy*>(m_model->GetStrategy(ui_const::kFolding));
    // Judged by the user's own folding value rather than the computed one; without a folding
    // strategy the answer is no.
    return folding && folding->SelectsDynamicValue(folding->GetUserValue(), false);
}

void FinishingPresetPresenter::AddDynamicEntries(int& nextId)
{
    // Cleared ahead of the early returns, so that programs from an earlier list cannot answer for
    // ids that now belong to other entries.
    m_dynamicEntryComputedValues.clear();
    m_dynamicEntryDynamicValues.clear();
    // A presenter without a model has no fold-program entries.
    if (!m_model)
        return;
    auto* folding = dynamic_cast<FoldingStrategy*>(m_model->GetStrategy(ui_const::kFolding));
    // With fewer than two allowed values folding cannot be switched, so no program is offered.
    if (!folding || folding->GetAllowedValues().size() < 2)
        return;
    const std::vector<DynamicValue> programs = folding->GetDynamicValues();
    auto* delivery = dynamic_cast<OutputDeliveryStrategy*>(m_model->GetStrategy(ui_const::kOutputDelivery));
    // Without an output-delivery strategy a program would be applied with an undefined
    // delivery: no fold-program entries then.
    if (!delivery)
        return;
    const int deliveryValue = delivery->GetPrinterDefaultOutput();
    for (const DynamicValue& program : programs) {
        m_entries.push_back(nextId);
        m_dynamicEntries[nextId] = program;
        // The entry's plain values switch folding on and set the delivery; the program itself goes
        // into the second map under the same folding key. Both maps need the same id, or the entry
        // would apply only half of its settings.
        m_dynamicEntryComputedValues[nextId]
            = { { ui_const::kFolding, 1 }, { ui_const::kOutputDelivery, deliveryValue } };
        m_dynamicEntryDynamicValues[nextId] = { { ui_const::kFolding, program } };
        // The counter belongs to the caller and must move past each id used: starting at 4, two
        // programs take 4 and 5 and leave 6.
        ++nextId;
    }
}

bool FinishingPresetPresenter::TryDynamicEntryCaption(int id, std::wstring& out)
{
    const auto dynamic = m_dynamicEntries.find(id);
    if (dynamic == m_dynamicEntries.end())
        return false;
    // One particular program name is replaced by a text looked up for display; other names are
    // shown unchanged.
    out = dynamic->second.name == kDefaultFoldTemplate ? Text(L"text.finishingPreset.DEFAULTFOLDTEMPLATE")
                                                       : dynamic->second.name;
    return true;
}

bool FinishingPresetPresenter::TryDynamicEntryIcon(int id, std::uint16_t& out)
{
    if (!IsDynamicEntry(id))
        return false;
    out = Icon(L"icon.finishingPreset.entry.FOLD_DELIVERED");
    return true;
}

bool FinishingPresetPresenter::IsDynamicSelected()
{
    return m_presetModel->GetDynamicValue() == m_presetModel->GetCurrentValue();
}
