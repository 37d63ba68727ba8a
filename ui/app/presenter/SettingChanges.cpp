// Setting changes of the presenter: the write through the model, the preset that follows it, the
// handler of the dependent changes, and the refresh of the tiles and preset cards.
#include "presenter/MorvuiPresenter.h"

#include <functional>

#include "core/UiLog.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/DependentChangeHandler.h"
#include "presetui/FinishingPresetPresenter.h"
#include "presetui/LayoutPresetPresenter.h"
#include "presetui/PresetCard.h"
#include "presetui/PresetPresenter.h"
#include "presetui/TemplatePresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "view/MorvuiDialog.h"
#include "view/MorvuiTile.h"
#include "view/MorvuiTilePresenter.h"
#include "windows/DependencyVerifier.h"

namespace {

// Prefix by which TileValueText recognises a value text that is itself a resource key and still
// has to be looked up.
const wchar_t kMediaSizeKey[] = L"text.mediaSize.";

// A null text means there is no companion, and the id is dropped with it: Companion(5, nullptr)
// gives a default DynamicValue, not one with id 5.
DynamicValue Companion(int id, const wchar_t* text)
{
    return text ? DynamicValue { id, text } : DynamicValue {};
}

} // namespace

// Null means that no preset follows the setting: the strategy is missing, it is excluded from
// presets, or its group has no presenter. Callers take that as the sign to skip all preset work.
PresetPresenter* MorvuiPresenter::BoundPresetPresenter(SettingStrategy* strategy) const
{
    if (!strategy || strategy->IsPresetExcluded())
        return nullptr;
    return FindSubPresenter(strategy->GetPresetGroup());
}

// Common path of number and text changes; the callers supply the comparison and the write. A
// setting that no preset follows is written even if its value is unchanged, because differs is
// consulted only when a preset is bound. An unknown or inapplicable setting is dropped without a
// write.
void MorvuiPresenter::HandleChange(const std::wstring& name, const std::function<bool(SettingStrategy&)>& differs,
    const std::function<void(bool presetBound)>& write)
{
    SettingStrategy* strategy = m_model->GetStrategy(name);
    if (!strategy) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"Cannot retrieve setting strategy");
        return;
    }
    if (!m_model->IsSettingApplicable(strategy))
        return;
    PresetPresenter* preset = BoundPresetPresenter(strategy);
    if (!preset) {
        write(false);
        VerifyDependencies(name);
        return;
    }
    if (!differs(*strategy))
        return;
    // Group, caption and icons are copied before the write because they are compared with the
    // presenter's answers afterwards. Read later, they would already reflect the change and the
    // card would not be refreshed.
    const std::wstring group = strategy->GetPresetGroup();
    const std::wstring title = preset->GetCaption();
    const std::vector<std::uint16_t> icons = preset->GetCardIcons();
    write(true);
    VerifyDependencies(name);
    // The preset is synchronised after the dependency check, so that it takes in what the check
    // may have changed as well as the write itself. NeedsReset is likewise asked only at this
    // point.
    SyncPresetModel(group, preset->NeedsReset(), true);
    if (preset->GetCaption() != title || preset->GetCardIcons() != icons)
        RefreshPresetTile(group);
}

void MorvuiPresenter::HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int companionId1,
    const wchar_t* companionText1, int companionId2, const wchar_t* companionText2)
{
    HandleChange(
        name,
        [&](SettingStrategy& strategy) {
            // An equal number is not enough to skip the write: when IsDynamicValue accepts the
            // value, the change goes through even if the same number was requested before.
            return value != strategy.GetRequestedValue() || strategy.IsDynamicValue(value, true);
        },
        [&](bool presetBound) {
            // Companions go with a setting its preset follows only.
            if (presetBound)
                ApplySettingValue(name, value, anchor, Companion(companionId1, companionText1),
                    Companion(companionId2, companionText2));
            else
                ApplySettingValue(name, value, anchor, {}, {});
        });
}

void MorvuiPresenter::HandleTextSettingChange(const std::wstring& name, const wchar_t* text, Anchor anchor)
{
    // The requested value of a strategy is a number, so the new text is compared through its hash.
    HandleChange(
        name, [&](SettingStrategy& strategy) { return TextStrategy::Hash(text) != strategy.GetRequestedValue(); },
        [&](bool) { ApplySettingText(name, text, anchor); });
}

void MorvuiPresenter::ApplySettingValue(const std::wstring& name, int value, Anchor anchor,
    const DynamicValue& companion1, const DynamicValue& companion2)
{
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Handling setting (" + name + L")");
    // The model is written while the arguments are evaluated, so the new value is in place before
    // CreateChangeHandler starts and drops the previous handler. The map returned by the model
    // tells the new handler which strategies the write affected.
    CreateChangeHandler(name, m_model->ApplySettingValue(name, value, companion1, companion2), anchor);
}

void MorvuiPresenter::ApplySettingText(const std::wstring& name, const wchar_t* text, Anchor anchor)
{
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Handling setting (" + name + L")");
    CreateChangeHandler(name, m_model->UpdateSettingValue(name, text), anchor);
}

// The name is looked up as a setting first and as a predefined preset only if that fails, so the
// handler receives exactly one of the two. A name that is neither leaves m_pendingChange empty.
void MorvuiPresenter::CreateChangeHandler(const std::wstring& name, const std::map<SettingStrategy*, int>& changes,
    Anchor anchor)
{
    // The handler of the previous change goes first, whether or not a new one is made.
    m_pendingChange.reset();
    SettingStrategy* strategy = m_model->GetStrategy(name);
    PresetModel* preset = strategy ? nullptr : m_model->FindPredefinedPreset(name);
    if (!strategy && !preset)
        return;
    // The handler is stored in the member rather than in a local variable, so it remains alive
    // after Process returns, until the member is reset or replaced.
    m_pendingChange = std::make_unique<DependentChangeHandler>(
        strategy, preset, this, m_dialog, m_model, changes, m_model->GetLanguage());
    m_pendingChange->Process(anchor);
}

void MorvuiPresenter::VerifyDependencies(const std::wstring& name)
{
    {
        DependencyVerifierChain chain(m_model, this);
        chain.Run(name);
        // The stamping tile depends on the value and applicability of another setting, which may
        // have changed, so its enabled state is worked out anew after each run of the chain.
        UpdateStampingTile();
    }
}

// ---- tiles ----

std::wstring MorvuiPresenter::TileValueText(const std::wstring& name) const
{
    const std::wstring text
        = MorvuiTilePresenter(*m_model).GetValueText(name, ResourceManager::GetInstance(m_model->GetLanguage()));
    // rfind with position 0 can match only at the very start, which makes this a prefix test that
    // does not search the rest of the text.
    return text.rfind(kMediaSizeKey, 0) == 0 ? Text(text) : text;
}

void MorvuiPresenter::UpdateTile(const std::wstring& name, bool enabled, bool afterChange)
{
    if (MorvuiTile* tile = FindTile(name)) {
        // 0 is a disabled tile, 1 an enabled tile after a change, 2 an enabled tile that is merely
        // refreshed. Disabled wins: enabled = false with afterChange = true gives 0.
        const int state = !enabled ? 0 : afterChange ? 1 : 2;
        MorvuiTilePresenter tiles(*m_model);
        const bool softProof = m_mode == 1;
        if (tile->IsDiscreteTile()) {
            tile->SetToggleValue(TileValueText(name),
                tiles.GetValueIcon(name, ResourceManager::GetInstance(m_model->GetLanguage())), state);
        } else if (tile->IsComposedToggleTile()) {
            tile->SetToggleValue(tiles.GetTileTitle(name, softProof), tiles.GetTileIcon(name, softProof), state);
        } else if (tile->IsNumericTile()) {
            if (SettingStrategy* strategy = m_model->GetStrategy(name))
                tile->SetSpinnerValue(strategy->GetValue(), state);
        } else if (tile->IsContainerTile()) {
            tile->SetContainerValue(tiles.GetTileTitle(name, softProof), tiles.GetTileIcon(name, softProof));
            // SetContainerValue takes no state, so a container tile has to be enabled or disabled
            // separately.
            tile->SetEnabled(enabled);
            // The destination lists are rebuilt only after a change. An empty second list is not
            // passed on, so the tile keeps the second items it had.
            if (name == ui_const::kDocBoxDestination && afterChange) {
                tile->SetFirstCheckBoxItems(BuildDestinationItems(*m_model));
                const qelan::ItemList second = BuildSecondDestinationItems(*m_model);
                if (!second.empty())
                    tile->SetSecondCheckBoxItems(second);
            }
        }
    }
    // Runs for every call, even when no tile has this name, so any tile update clears the template
    // name.
    if (m_templatePresenter)
        m_templatePresenter->SetTemplateName(L"");
}

// Refreshes a tile and, if the setting belongs to a composite under another name, the composite's
// tile too. Each keeps its present enabled state. The fallback true for a missing tile has no
// visible effect, since UpdateTile then finds no tile to change.
void MorvuiPresenter::UpdateTileAndComposite(const std::wstring& name)
{
    const MorvuiTile* tile = FindTile(name);
    UpdateTile(name, tile ? tile->IsEnabled() : true, true);
    const std::wstring composite = m_model->GetCompositeName(name);
    if (composite != name) {
        const MorvuiTile* compositeTile = FindTile(composite);
        UpdateTile(composite, compositeTile ? compositeTile->IsEnabled() : true, true);
    }
    VerifyDependencies(name);
}

// Names without a rule are applicable. For collating and stamping, a missing strategy also counts
// as applicable, because there is no value that speaks against it. With 1 copy the collate tile is
// off, with 3 it is on.
bool MorvuiPresenter::IsTileApplicable(const std::wstring& name) const
{
    if (name == ui_const::kCollate) {
        SettingStrategy* copies = m_model->GetStrategy(ui_const::kCopies);
        return !copies || copies->GetValue() != 1;
    }
    if (name == ui_const::kDocBoxDestination) {
        const int state = m_model->GetDeviceState();
        return state == 1 || state == 2;
    }
    if (name == ui_const::kColorMode)
        return m_mode != 1;
    if (name == ui_const::kStamping) {
        if (m_mode == 1)
            return false;
        SettingStrategy* behavior = m_model->GetStrategy(ui_const::kStampBehavior);
        return !behavior || behavior->GetValue() == 2;
    }
    return true;
}

// ---- presets ----

void MorvuiPresenter::SyncAndRefreshPreset(const std::wstring& group, PresetPresenter* preset, bool apply)
{
    const PresetCard* card = FindPresetCard(group);
    // The text on the card is the reference, not the presenter's caption. A card that is out of
    // step, for instance one still showing the not-applicable text, is thus refreshed even if the
    // synchronisation changes nothing.
    const std::wstring title = card ? card->GetText() : preset->GetCaption();
    const std::vector<std::uint16_t> icons = preset->GetCardIcons();
    SyncPresetModel(group, preset->NeedsReset(), apply);
    if (preset->GetCaption() != title || preset->GetCardIcons() != icons)
        RefreshPresetTile(group);
}

void MorvuiPresenter::RefreshPresetOf(const std::wstring& name)
{
    SettingStrategy* strategy = m_model->GetStrategy(name);
    // A non-null presenter implies a non-null strategy, so the strategy can be used below without
    // a further check.
    if (PresetPresenter* preset = BoundPresetPresenter(strategy))
        SyncAndRefreshPreset(strategy->GetPresetGroup(), preset, false);
}

void MorvuiPresenter::RefreshPresetTile(const std::wstring& group)
{
    PresetPresenter* preset = FindSubPresenter(group);
    PresetCard* card = FindPresetCard(group);
    if (!preset || !card)
        return;
    // A disabled card shows the not-applicable text and no icons, but still receives the matching
    // flag. The enabled state must therefore be set before this method is called.
    if (card->IsEnabled())
        card->SetValue(preset->GetCaption(), preset->GetCardIcons(), preset->IsMatching());
    else
        card->SetValue(GetNotApplicableText(), {}, preset->IsMatching());
}

void MorvuiPresenter::RefreshPresetTiles()
{
    for (const auto& [family, preset] : m_subPresenters)
        RefreshPresetTile(family);
}

// Brings the model's preset into line with the current settings. With reset, the preset's computed
// values are handed over; without it, the id and name of the preset that matches now. The apply
// flag is passed through to the model: HandleChange sends true, the refresh methods false.
void MorvuiPresenter::SyncPresetModel(const std::wstring& presetName, bool reset, bool apply)
{
    PresetModel* preset = m_model->FindPredefinedPreset(presetName);
    if (!preset) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"Cannot retrieve preset model");
        return;
    }
    if (reset) {
        m_model->ResetPredefinedPreset(presetName, preset->GetComputedValues(), preset->GetComputedDynamicValues(),
            apply);
    } else {
        const DynamicValue current = preset->GetMatchingPreset();
        m_model->UpdatePredefinedPreset(presetName, current.id, current.name, apply);
    }
}

void MorvuiPresenter::UpdateLayoutTiles()
{
    // This one flag governs the rotation tile, the positioning tile and the layout card. It stays
    // false if the rotation tile or its strategy is missing, and the other two are then disabled
    // as well.
    bool rotation = false;
    SettingStrategy* rotationStrategy = m_model->GetStrategy(ui_const::kRotation);
    if (MorvuiTile* tile = FindTile(ui_const::kRotation); tile && rotationStrategy) {
        rotation = m_model->IsSettingApplicable(rotationStrategy);
        if (rotation)
            tile->SetToggleValue(TileValueText(ui_const::kRotation),
                MorvuiTilePresenter(*m_model).GetValueIcon(ui_const::kRotation,
                    ResourceManager::GetInstance(m_model->GetLanguage())),
                2);
        else
            tile->SetToggleValue(GetNotApplicableText(), Icon(L"icon.qjtSetting.NOT_APPLICABLE"), 0);
        tile->SetEnabled(rotation);
    }
    if (MorvuiTile* tile = FindTile(ui_const::kPositioning)) {
        MorvuiTilePresenter tiles(*m_model);
        if (rotation)
            tile->SetToggleValue(
                tiles.GetTileTitle(ui_const::kPositioning, true), tiles.GetTileIcon(ui_const::kPositioning, true), 2);
        else
            tile->SetToggleValue(GetNotApplicableText(), Icon(L"icon.qjtSetting.NOT_APPLICABLE"), 0);
        tile->SetEnabled(rotation);
    }
    if (PresetPresenter* preset = FindSubPresenter(ui_const::kLayoutPreset)) {
        if (PresetCard* card = FindPresetCard(ui_const::kLayoutPreset)) {
            const std::wstring title = card->GetText();
            const std::vector<std::uint16_t> icons = preset->GetCardIcons();
            // Has to come before RefreshPresetTile, which chooses between the caption and the
            // not-applicable text by the card's enabled state.
            card->SetEnabled(rotation);
            SyncPresetModel(ui_const::kLayoutPreset, preset->NeedsReset(), false);
            if (preset->GetCaption() != title || preset->GetCardIcons() != icons)
                RefreshPresetTile(ui_const::kLayoutPreset);
        } else {
            // Without a card RefreshPresetTile returns at once, so this call brings only the
            // preset model up to date.
            SyncAndRefreshPreset(ui_const::kLayoutPreset, preset, false);
        }
    }
}

void MorvuiPresenter::ReloadAllTiles(Model* model)
{
    if (!model)
        return;
    // Container tiles match neither branch and keep their contents. The other tiles are loaded as
    // a plain refresh, with state 2 when enabled, not as the result of a change.
    for (const auto& [name, tile] : m_tiles) {
        if (tile->IsDiscreteTile() || tile->IsComposedToggleTile()) {
            UpdateTile(name, IsTileApplicable(name), false);
        } else if (tile->IsNumericTile()) {
            if (SettingStrategy* strategy = model->GetStrategy(name))
                tile->SetSpinnerValue(strategy->GetValue(), 2);
        }
    }
    for (const auto& [name, card] : m_presetCards)
        if (PresetPresenter* preset = FindSubPresenter(name))
            card->SetValue(preset->GetCaption(), preset->GetCardIcons(), preset->IsMatching());
    // One run after both loops is enough, and it must come last: it ends in UpdateStampingTile,
    // whose decision on the stamping tile would otherwise be followed by the reload of that tile.
    VerifyDependencies(ui_const::kEmptySettingName);
}

void MorvuiPresenter::RefreshImagePreset()
{
    if (PresetPresenter* preset = FindSubPresenter(ui_const::kImagePreset))
        SyncAndRefreshPreset(ui_const::kImagePreset, preset, false);
}

// Repaints the card without synchronising the preset model, unlike RefreshImagePreset. A missing
// presenter gives a null cast and nothing happens.
void MorvuiPresenter::RefreshLayoutPreset()
{
    // The layout preset presenter reads its values and title from its model when asked.
    if (dynamic_cast<LayoutPresetPresenter*>(FindSubPresenter(ui_const::kLayoutPreset)))
        RefreshPresetTile(ui_const::kLayoutPreset);
}

void MorvuiPresenter::RefreshFinishingPreset()
{
    if (dynamic_cast<FinishingPresetPresenter*>(FindSubPresenter(ui_const::kFinishingPreset)))
        RefreshPresetTile(ui_const::kFinishingPreset);
    // The folding tile is refreshed whether or not a finishing preset presenter exists.
    if (MorvuiTile* tile = FindTile(ui_const::kFolding)) {
        MorvuiTilePresenter tiles(*m_model);
        tile->SetToggleValue(tiles.GetTileTitle(ui_const::kFolding, true),
            tiles.GetValueIcon(ui_const::kFolding, ResourceManager::GetInstance(m_model->GetLanguage())), 2);
    }
}

void MorvuiPresenter::UpdateMediaSizeTile()
{
    // IsTileApplicable has no rule for the media size, so the tile is updated as enabled after a
    // change, which is state 1.
    UpdateTile(ui_const::kMediaSize, IsTileApplicable(ui_const::kMediaSize), true);
}

void MorvuiPresenter::UpdateStampingTile()
{
    MorvuiTile* tile = FindTile(ui_const::kStamping);
    if (!tile)
        return;
    SettingStrategy* behavior = m_model->GetStrategy(ui_const::kStampBehavior);
    // The null test on behavior must stay in front, as the later terms use the pointer. Outside
    // mode 1 and with an applicable setting, behavior value 2 enables the tile even if
    // GetUserConfigValue gives false; with another value the user configuration decides.
    tile->SetEnabled(behavior && m_model->IsSettingApplicable(behavior) && m_mode != 1
        && (GetUserConfigValue() || behavior->GetValue() == 2));
}

// ---- small operations ----

void MorvuiPresenter::ToggleBooleanSetting(const std::wstring& name, Anchor anchor)
{
    // The cast gives null both for an unknown name and for a strategy that is not discrete, and
    // the toggle then does nothing.
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(name));
    if (!strategy)
        return;
    const std::vector<int> values = strategy->GetSupportedValues();
    // Both entries are indexed below, and with more than two values there would be no single
    // opposite to switch to.
    if (values.size() != 2) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterSource, L"Boolean tile does not have exactly two values!");
        return;
    }
    // With the values { 4, 7 }, a current 4 becomes 7 and a current 7 becomes 4; a current value
    // that is neither also becomes 4.
    const int value = strategy->GetValue() == values[0] ? values[1] : values[0];
    // Going through HandleSettingChange makes a bound preset and the dependent settings follow, as
    // with any other change.
    HandleSettingChange(name, value, anchor);
}

bool MorvuiPresenter::OpenDestinationWindow(Anchor anchor)
{
    // Switches the destination setting to its other value. The result is true even if the toggle
    // was refused.
    ToggleBooleanSetting(ui_const::kDocBoxDestination, anchor);
    return true;
}
