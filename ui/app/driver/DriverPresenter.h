#pragma once
// The presenter of the printing-preferences dialog: builds the dialog, the tiles of the UI
// definition and the driver's own components, answers their events, and runs the dialog. Every
// change goes at once into the caller's print settings; the run's result decides whether the
// caller keeps them.
#include <memory>
#include <string>

#include "driver/DriverActions.h"
#include "driver/DriverDialog.h"
#include "driver/PageSetupList.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/UiConstants.h"
#include "view/DialogActions.h"

class DriverModel;
class OptionsSubMenu;
class PaperSizeText;
class SettingStrategy;
class PageSizeStrategy;
class PageOrientationStrategy;
class ScalingXStrategy;
class ScalingYStrategy;
class SoftProofModeStrategy;
class LegendPositionStrategy;

class DriverPresenter final : public MorvuiPresenter {
public:
    DriverPresenter(DriverModel* model, std::wstring caption);
    ~DriverPresenter() override;

    // 0 OK, 1 Cancel, 2 closed by the program, 3 otherwise.
    int Run() override;
    void HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int companionId1 = 0,
        const wchar_t* companionText1 = nullptr, int companionId2 = 0, const wchar_t* companionText2 = nullptr) override;
    void SelectPreset(const std::wstring& presetSettingName, int presetId, Anchor anchor) override;
    void OpenPresetCard(const std::wstring& presetSettingName, const qelan::ActionEvent* event) override;
    void RefreshAllTiles() override;
    void TakeValueSnapshot() override;
    void OnChangesApplied() override {}
    void UpdateTile(const std::wstring& name, bool enabled, bool afterChange) override;
    // The operations above under the names the driver's actions know them by.
    using MorvuiPresenter::ApplyPreset;
    void ApplyValue(const std::wstring& name, int value, Anchor anchor = nullptr)
    {
        HandleSettingChange(name, value, anchor);
    }
    void ApplyPreset(const std::wstring& family, int entry, Anchor anchor) { SelectPreset(family, entry, anchor); }
    void OpenPresetList(const std::wstring& family, const qelan::ActionEvent* event) { OpenPresetCard(family, event); }
    void RefreshAll() { RefreshAllTiles(); }
    void SnapshotValues() { TakeValueSnapshot(); }

    // The page-setup list.
    void OpenPageSetupList(const qelan::ActionEvent* anchor);
    void ClosePageSetupList();
    // The entries of the list for the current page setup, ids from 500.
    PageSizeEntries BuildPageSetupEntries() const;
    // Format 2 first selects the custom page size of that name; then page size and orientation.
    void ApplyCustomPageSize(int formatId, int orientation, std::wstring name);

    // The custom page sizes window lies in a library above this one (custompage/), which sets
    // its opener (RegisterCustomPageWindows); without one, opening it logs that it is missing.
    using CustomPageSizesOpener
        = void (*)(DriverModel* model, DriverPresenter* presenter, const qelan::ActionEvent& anchor);
    static void SetCustomPageSizesWindow(CustomPageSizesOpener open);

    // Secondary windows and the options menu.
    void OpenPrintArea(const qelan::ActionEvent* anchor);
    void OpenCustomPageSizes(const qelan::ActionEvent* anchor);
    void OpenCustomPageSizesFromList(const qelan::ActionEvent* anchor);
    void OpenLegendPosition(const qelan::ActionEvent* anchor);
    void OpenOptionsMenu(const qelan::ActionEvent* anchor);

    // Texts of the driver components.
    std::wstring FormatPageSetupText(int orientation, int pageSize) const;
    std::wstring FormatScalingPageSetupText(int orientation, int pageSize) const;
    std::wstring FormatLegendLinkText(int position, bool enabled) const;
    std::wstring GetLegendLinkText(bool enabled) const;
    std::wstring FormatSoftProofText(int mode, bool enabled) const;
    std::wstring FormatPrintAreaText() const;

    DriverDialog& GetDriverDialog() { return m_dialog; }
    DriverModel* GetDriverModel() const { return m_driverModel; }
    PageSetupChangeCallback* GetPageSetupChange() const { return m_pageSetupChange.get(); }
    OptionsSubMenu* GetOptionsSubMenu() const { return m_optionsSubMenu.get(); }

    // The strategies of the page setup, scaling, soft-proof and legend settings; null (with a
    // warning) when the model has none.
    PageSizeStrategy* GetPageSizeStrategy() const;
    PageOrientationStrategy* GetPageOrientationStrategy() const;
    ScalingXStrategy* GetScalingXStrategy() const;
    ScalingYStrategy* GetScalingYStrategy() const;
    SoftProofModeStrategy* GetSoftProofModeStrategy() const;
    LegendPositionStrategy* GetLegendPositionStrategy() const;
    // Whether OK stores the accounting values: the job generates a ticket and the printer's
    // accounting asks for them.
    bool IsAccountStoreDue() const;

private:
    void CreateSpecificContent();
    SettingStrategy* Strategy(const wchar_t* name, const wchar_t* missing) const;
    std::wstring Text(const std::wstring& key) const;
    int ValueOf(const wchar_t* name, int fallback) const;
    // The finishing family allows the folder deposit (3) alone.
    bool FolderIsTheOnlyDeposit() const;
    bool IsLegendLinkEnabled() const;
    void UpdateScaling();

    std::wstring m_caption;
    DriverOKAction m_okAction;
    DriverCancelAction m_cancelAction;
    MenuCallback m_optionsMenu { this, nullptr, 0 };
    MenuCallback m_helpMenu { this, nullptr, 1 };
    MenuCallback m_userMenu { this, nullptr, 2 };
    DriverModel* m_driverModel { nullptr };
    DriverDialog m_dialog;
    PageSetupCallback m_pageSetup { this };
    OpenSecWindowCallback m_printAreaWindow { 0, this };
    OpenSecWindowCallback m_legendWindow { 3, this };
    OpenSecWindowCallback m_customPageSizesFromList { 2, this };
    std::unique_ptr<PageSetupChangeCallback> m_pageSetupChange;
    SoftProofModeCallback m_softProofMode { this, ui_const::kSoftProofMode };
    std::unique_ptr<OptionsSubMenu> m_optionsSubMenu;
};
