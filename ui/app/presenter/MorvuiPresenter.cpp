#include "presenter/MorvuiPresenter.h"

#include "model/Model.h"

#include <stdexcept>

#include "core/UiLog.h"
#include "presetui/PresetPresenter.h"

MorvuiPresenter::MorvuiPresenter(Model* model, MorvuiDialog* dialog, int mode)
    : m_model(model), m_dialog(dialog), m_mode(mode)
{
    m_tileAliases[L"cutMethod"] = L"cutSize";
    m_stateSettings[1] = L"quality";
}

MorvuiPresenter::~MorvuiPresenter()
{
    if (m_updateThread.joinable())
        m_updateThread.join();
}

void MorvuiPresenter::onChange(int stateId) { RefreshTileById(stateId); }
int MorvuiPresenter::RefreshTileById(int stateId) { return stateId == 0 ? -1 : 0; }
void MorvuiPresenter::HandleTextSettingChange(const std::wstring&, const wchar_t*, Anchor) {}
void MorvuiPresenter::HandleSettingChange(const std::wstring&, int, Anchor, int, const wchar_t*, int, const wchar_t*) {}
void MorvuiPresenter::OnSettingUpdated(const std::wstring&) {}
void MorvuiPresenter::RefreshAllTiles() {}
void MorvuiPresenter::TakeValueSnapshot() {}
void MorvuiPresenter::UpdateTile(const std::wstring&, bool, bool) {}
void MorvuiPresenter::CreateSubPresenters() {}
void MorvuiPresenter::DeleteSubPresenters() {}
PresetPresenter* MorvuiPresenter::FindSubPresenter(const std::wstring& name) const
{
    auto it = m_subPresenters.find(name);
    return it == m_subPresenters.end() ? nullptr : it->second;
}
void MorvuiPresenter::CreatePresetCard(const std::wstring&, short, bool) {}
void MorvuiPresenter::SetPresetCard(const std::wstring&, PresetCard*) {}
PresetCard* MorvuiPresenter::FindPresetCard(const std::wstring& name) const
{
    auto it = m_presetCards.find(name);
    return it == m_presetCards.end() ? nullptr : it->second;
}
void MorvuiPresenter::AddTile(const std::wstring& name, MorvuiTile* tile) { m_tiles[name] = tile; }
MorvuiTile* MorvuiPresenter::FindTile(const std::wstring& name) const
{
    auto it = m_tiles.find(name);
    return it == m_tiles.end() ? nullptr : it->second;
}
std::wstring MorvuiPresenter::ResolveTileAlias(const std::wstring& name) const
{
    auto it = m_tileAliases.find(name);
    return it == m_tileAliases.end() ? name : it->second;
}
void MorvuiPresenter::MarkTileFirstItem(const std::wstring&) {}
std::wstring MorvuiPresenter::GetNotApplicableText() const { return {}; }
void MorvuiPresenter::OnCommand(const std::string&) {}
bool MorvuiPresenter::IsFoldingActive() const { return false; }
bool MorvuiPresenter::HasFoldingChoice() const { return false; }
bool MorvuiPresenter::IsFolderAssistantActive() const { return false; }
bool MorvuiPresenter::IsUsePrinterDefaultsOn() const { return false; }
bool MorvuiPresenter::HasAccountingInfo() const { return false; }
bool MorvuiPresenter::IsAccountingComplete() const { return true; }
bool MorvuiPresenter::IsAccountingDownloadRunning() const { return false; }
int MorvuiPresenter::GetConnectOption1() const { return 0; }
int MorvuiPresenter::GetConnectOption2() const { return 0; }
bool MorvuiPresenter::GetUserConfigValue() const { return false; }
bool MorvuiPresenter::IsExpanded() const { return false; }
void MorvuiPresenter::Expand() {}
void MorvuiPresenter::Collapse() {}
void MorvuiPresenter::SetTilePanesOption(int) {}
void MorvuiPresenter::BuildMainView(Model*, MorvuiDialog*, MorvuiPresenter*) {}
void MorvuiPresenter::LoadColumn(TileLoadContext&, const ui::CQelanTableColumn&) {}
void MorvuiPresenter::LoadTile(TileLoadContext&, const ui::CQelanTile&) {}
void MorvuiPresenter::LoadBooleanTile(TileLoadContext&, const ui::CQelanTile&) {}
void MorvuiPresenter::LoadDiscreteTile(TileLoadContext&, const ui::CQelanTile&, bool) {}
void MorvuiPresenter::LoadNumericTile(TileLoadContext&, const ui::CQelanTile&) {}
void MorvuiPresenter::LoadStringTile(TileLoadContext&, const ui::CQelanTile&) {}
void MorvuiPresenter::LoadComposedTile(TileLoadContext&, const ui::CQelanTile&) {}
void MorvuiPresenter::LoadDestinationTile(TileLoadContext&, const std::wstring&, int, const std::wstring&,
    const qelan::Item&, const std::map<std::wstring, std::wstring>&, const std::wstring&) {}
void MorvuiPresenter::LoadFoldingTile(TileLoadContext&, const std::wstring&, int, const std::wstring&,
    const qelan::Item&, const std::map<std::wstring, std::wstring>&) {}
void MorvuiPresenter::GetPrinterInfoTexts(Model*, std::wstring&, std::wstring&, std::wstring&, std::wstring&,
    std::wstring&) {}
std::wstring MorvuiPresenter::BuildPrinterLink() const { return {}; }
void MorvuiPresenter::UpdatePrinterLink() {}
void MorvuiPresenter::UpdateDestinationTile() {}
bool MorvuiPresenter::HasFoldingValues() const { return false; }
bool MorvuiPresenter::IsStampingAvailable() const { return false; }
void MorvuiPresenter::ApplySettingValue(const std::wstring&, int, Anchor, const DynamicValue&, const DynamicValue&) {}
void MorvuiPresenter::ApplySettingText(const std::wstring&, const wchar_t*, Anchor) {}
void MorvuiPresenter::CreateChangeHandler(const std::wstring&, const std::map<SettingStrategy*, int>&, Anchor) {}
void MorvuiPresenter::VerifyDependencies(const std::wstring&) {}
void MorvuiPresenter::UpdateTileAndComposite(const std::wstring&) {}
void MorvuiPresenter::UpdateLayoutTiles() {}
void MorvuiPresenter::UpdateStampingTile() {}
void MorvuiPresenter::ReloadAllTiles(Model*) {}
void MorvuiPresenter::RefreshPresetOf(const std::wstring&) {}
void MorvuiPresenter::RefreshPresetTile(const std::wstring&) {}
void MorvuiPresenter::SyncPresetModel(const std::wstring&, bool, bool) {}
void MorvuiPresenter::RefreshLayoutPreset() {}
void MorvuiPresenter::RefreshImagePreset() {}
void MorvuiPresenter::RefreshFinishingPreset() {}
bool MorvuiPresenter::IsTileApplicable(const std::wstring&) const { return true; }
void MorvuiPresenter::ToggleBooleanSetting(const std::wstring&, Anchor) {}
bool MorvuiPresenter::OpenDestinationWindow(Anchor) { return true; }
std::uint8_t MorvuiPresenter::OpenColorWindow(ResourceManager*, Anchor) { return 0; }
void MorvuiPresenter::OpenComposedSettingWindow(const std::wstring&, const std::vector<std::wstring>&, Anchor) {}
void MorvuiPresenter::OpenDiscreteSettingWindow(int, const std::wstring&, Anchor) {}
void MorvuiPresenter::OpenAccountingWindow(const qelan::ActionEvent*) {}
int MorvuiPresenter::CheckPasswordPrint(const qelan::ActionEvent*) { return 1; }
void MorvuiPresenter::OpenHelpMenu(Anchor) {}
void MorvuiPresenter::OpenUserAuthentication(Anchor) {}
bool MorvuiPresenter::ApplyPreset(const std::wstring&, int) { return false; }
bool MorvuiPresenter::UpdateCustomPreset(const std::wstring&, const std::wstring&) { return false; }
bool MorvuiPresenter::DeleteCustomPreset(const std::wstring& presetSettingName, int entryId)
{
    PresetPresenter* presetPresenter = FindSubPresenter(presetSettingName);
    if (!presetPresenter) {
        UiLog::Write(1, L"MorvuiPresenter", L"Cannot retrieve preset presenter");
        return false;
    }
    try {
        return m_model->DeleteCustomPreset(presetSettingName, presetPresenter->GetEntryCustomName(entryId).c_str());
    } catch (const std::out_of_range&) {
        return false;
    }
}
void MorvuiPresenter::ShowUserName(std::wstring) {}
void MorvuiPresenter::RunStatusUpdate() {}
vexa::IAccountingConfig* MorvuiPresenter::GetAccountingConfig() const { return nullptr; }
std::wstring MorvuiPresenter::TileValueText(const std::wstring&) const { return {}; }
void MorvuiPresenter::SyncAndRefreshPreset(const std::wstring&, PresetPresenter*, bool) {}
PresetPresenter* MorvuiPresenter::BoundPresetPresenter(SettingStrategy*) const { return nullptr; }
