/*
 * Connects a preset family's presenter with its card in the dialog. The constructor takes icons,
 * caption and title from the presenter and creates the component with two callbacks, one that
 * opens the preset card and one that saves a custom preset under a typed name. If creation fails
 * m_component stays null, and the other methods then do without it.
 */
#include "presetui/PresetCard.h"

#include <algorithm>

#include "core/UiLog.h"
#include "presetui/PresetHost.h"
#include "presetui/PresetPresenter.h"
#include "view/MorvuiDialog.h"

namespace {

qelan::Item CardItem(int id, const std::vector<std::uint16_t>& icons, const std::wstring& caption)
{
    qelan::Item item(id, 0, caption);
    item.values = icons;
    return item;
}

} // namespace

int ClickPresetCardCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"PresetCardCallback", L"Executing event");
    if (m_presenter)
        m_presenter->OpenPresetCard(m_family, event);
    return 0;
}

int SavePresetCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<std::wstring>* event)
{
    UiLog::Write(UiLog::kTrace, L"SavePresetCallback", L"Executing event");
    // Only a change with reason 3 is handled as a save; other events are answered with 2 and
    // change nothing.
    if (!event || event->reason != 3)
        return 2;
    const std::wstring& name = event->newValue;
    // all_of is true for an empty range, so an empty name is refused just like one made only of
    // spaces.
    if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c == L' '; }))
        return 1;
    PresetPresenter* presetPresenter = m_presenter ? m_presenter->FindSubPresenter(m_family) : nullptr;
    // The typed name is made unique first, and the tile is refreshed only after the update has
    // succeeded.
    if (!presetPresenter || !m_presenter->UpdateCustomPreset(m_family, presetPresenter->MakeUniqueCustomName(name)))
        return 1;
    m_presenter->RefreshPresetTile(m_family);
    return 0;
}

PresetCard::PresetCard(const std::wstring& family, PresetHost* presenter, MorvuiDialog* dialog, unsigned cardId,
    std::int16_t kind, bool style, bool enabled)
    : m_clickCallback(family, presenter), m_saveCallback(family, presenter), m_enabled(enabled)
{
    PresetPresenter* presetPresenter = presenter ? presenter->FindSubPresenter(family) : nullptr;
    if (cardId == 0 || !presetPresenter || !dialog) {
        UiLog::Write(UiLog::kFailure, L"PresetCard", L"Preset card creation failed");
        return;
    }
    qelan::Item item = CardItem(static_cast<int>(cardId), presetPresenter->GetCardIcons(), presetPresenter->GetCardCaption());
    // A disabled card shows the not-applicable text without icons, but keeps its title.
    if (!enabled) {
        item.text = presenter->GetNotApplicableText();
        item.values.clear();
    }
    // The component gets the addresses of the callback members, so this object must stay alive and
    // in place while they can be called.
    m_component = dialog->CreatePresetCard(kind, static_cast<int>(cardId), presetPresenter->GetTitle(), item,
        &m_clickCallback, style ? 1 : 0, presetPresenter->CanSaveCustomPreset(), &m_saveCallback);
    if (m_component)
        m_component->SetEnabled(enabled);
}

PresetCard::~PresetCard() = default;

std::wstring PresetCard::GetCaption() const
{
    if (!m_component)
        return {};
    const qelan::ItemList items = m_component->GetValue();
    return items.empty() ? std::wstring() : items.front().text;
}

void PresetCard::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_component)
        m_component->SetEnabled(enabled);
}

void PresetCard::Update(const std::wstring& caption, const std::vector<std::uint16_t>& icons, bool saveable)
{
    if (!m_component)
        return;
    m_component->SetItem(CardItem(1, icons, caption), 5);
    m_component->SetRenameEnabled(saveable);
}
