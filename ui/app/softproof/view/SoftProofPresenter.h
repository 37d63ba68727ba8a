#pragma once
// The presenter of the soft-proof window. Built and run on the soft-proof thread; the gateway's
// communication thread calls RefreshPreview (from a worker), UpdateNavigation and Stop meanwhile.
// Locks in this order: page, preview, then the ready flag and the model's own lock. The preview
// lock is waited for with a way out: a worker gives up when the presenter stops or its wait runs
// out, and the components' posts it makes under the lock are bounded, so the window's thread
// never waits for good.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "accountingwin/PasswordPrintPresenter.h"
#include "driver/DriverActions.h"
#include "presenter/MorvuiPresenter.h"
#include "softproof/view/ProofModelPort.h"
#include "softproof/view/SoftProofDialog.h"
#include "view/DialogActions.h"

class AccountingOKAction;
class AccountingPresenter;
class SoftProofPresenter;

// The navigation bar's buttons: kind 0 first page, 1 previous, 2 next, 3 last, 4 the warning
// toggle; any other kind does nothing.
class NavigationBarCallback final : public qelan::ItemsActionCallback {
public:
    NavigationBarCallback(SoftProofPresenter* presenter, int kind) : m_presenter(presenter), m_kind(kind) { }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override;

private:
    SoftProofPresenter* m_presenter { nullptr };
    int m_kind { 0 };
};

// The page navigator: the page number it reports becomes the page shown.
class PageNavigatorCallback final : public qelan::ICallback<int, qelan::ChangeEvent<int>> {
public:
    explicit PageNavigatorCallback(SoftProofPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<int>*, qelan::ChangeEvent<int>* event) override;

private:
    SoftProofPresenter* m_presenter { nullptr };
};

// A click on the warning area shows or hides the warning.
class WarningDialoguetteCallback final : public qelan::ItemsActionCallback {
public:
    explicit WarningDialoguetteCallback(SoftProofPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override;

private:
    SoftProofPresenter* m_presenter { nullptr };
};

class SoftProofPresenter final : public MorvuiPresenter {
public:
    // `ready` tells the gateway that the window may now be asked to close (called once, at the
    // end of construction).
    SoftProofPresenter(SoftProofModelPort& model, ProofPagesPort& pages, std::function<void()> ready,
        std::wstring title, bool withAccounting);
    ~SoftProofPresenter() override;

    // 0 OK, 1 cancel, 2 closed by Stop, 3 otherwise.
    int Run() override;
    // Window's thread: the value of a tile changed.
    void HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int companionId1 = 0,
        const wchar_t* companionText1 = nullptr, int companionId2 = 0, const wchar_t* companionText2 = nullptr) override;
    void SelectPreset(const std::wstring& presetSettingName, int presetId, Anchor anchor) override;
    void OpenPresetCard(const std::wstring& presetSettingName, const qelan::ActionEvent* event) override;
    // The operations above under the names the soft proof's actions know them by.
    using MorvuiPresenter::ApplyPreset;
    void ApplyValue(const std::wstring& name, int value, Anchor anchor = nullptr)
    {
        HandleSettingChange(name, value, anchor);
    }
    void ApplyPreset(const std::wstring& family, int entry, Anchor anchor) { SelectPreset(family, entry, anchor); }
    void OpenPresetList(const std::wstring& family, const qelan::ActionEvent* event) { OpenPresetCard(family, event); }
    void OnChangesApplied() override {}
    // A setting window has applied its values.
    void OnSettingUpdated(const std::wstring& name) override;

    // Any thread: ends Run with 2 and lets waiting workers go.
    void Stop();

    // Navigation (window's thread).
    void GoFirst();
    void GoPrevious();
    void GoNext();
    void GoLast();
    void ToggleWarning();
    // 0 keeps the shown page. Any thread.
    void UpdateNavigation(std::uint32_t page, bool fromWorker = false);
    void SelectPage(std::uint32_t page);
    // Draws page n when it is the one on display (and, from a worker, once Run has shown the
    // first page). Throws MorvuiException for a page never added.
    void RefreshPreview(std::uint32_t page, bool fromWorker);
    // The preview image laid out at a new size: the current page drawn again to fill it (not
    // while this thread is drawing it, which reads the new size itself).
    void RedrawResizedPreview();
    void RefreshWarnings(bool fromWorker);

    // Setting and preset changes.
    void OnSettingChanged(const std::wstring& name);
    void OnSettingWindowApplied() override;
    void RefreshChangedTiles(const std::map<std::wstring, int>& ids, const std::map<std::wstring, std::wstring>& texts);
    // A preset family's maps before and after a preset was applied: every setting of the after
    // values whose value or text moved gets its tiles refreshed (for a media or finishing preset,
    // a setting of those two families has its dependencies verified instead); a setting missing
    // from one of the maps is skipped. True when a setting moved. Texts: setting name -> text
    // (the preset model's) or -> value as asked for (the preset presenter's followed families).
    template <class Texts>
    bool RefreshDifferingTiles(const std::wstring& family, const std::map<std::wstring, int>& valuesBefore,
        const Texts& textsBefore, const std::map<std::wstring, int>& valuesAfter, const Texts& textsAfter);

    bool IsReady() const { return m_ready.load(); }
    // From here on thumbnails from the communication thread refresh the preview.
    void MarkReady() { m_ready.store(true); }
    SoftProofDialog& GetSoftProofDialog() { return m_dialog; }
    SoftProofModelPort& GetProofModel() { return m_proofModel; }
    const MenuCallback& GetHelpMenu() const { return m_helpMenu; }
    const MenuCallback& GetUserMenu() const { return m_userMenu; }
    // How long a worker waits for the preview lock before it gives up.
    void SetPreviewWait(std::chrono::milliseconds wait) { m_previewWait = wait; }

private:
    static std::unique_ptr<AccountingPresenter> EmbeddedAccounting(Model& model, MorvuiPresenter* opener);
    // The accounting OK action with accounting, else the driver's OK.
    qelan::ItemsActionCallback* GetOkAction();
    void CreateSpecificContent();
    // The navigation bar's callbacks, the page navigator's and the Info button's help.
    void CreateNavigationCallbacks();
    void ReleaseNavigationCallbacks();
    bool LockPreview(bool fromWorker);
    std::wstring WarningText(int kind) const;
    std::wstring Text(const wchar_t* key) const;

    SoftProofModelPort& m_proofModel;
    DriverOKAction m_okAction;
    // With accounting (mode 2, a printer with an accounting configuration): OK asks for the
    // accounting window while the job's accounting is not complete; the embedded presenter holds
    // the state that OK checks.
    std::unique_ptr<AccountingPresenter> m_accounting;
    std::unique_ptr<AccountingOKAction> m_accountingOkAction;
    DriverCancelAction m_cancelAction;
    // Before OK: a password-print job asks for its password first.
    PasswordPrintAction m_passwordPrintAction { this };
    // The menu buttons serve this presenter as their second one, with no first (so no options
    // menu).
    MenuCallback m_helpMenu { nullptr, this, 1 };
    MenuCallback m_userMenu { nullptr, this, 2 };
    std::wstring m_title;
    SoftProofDialog m_dialog;
    ProofPagesPort& m_pages;
    std::unique_ptr<PageNavigatorCallback> m_pageNavigator;
    std::unique_ptr<NavigationBarCallback> m_navigation[5]; // first, previous, next, last, warning
    std::unique_ptr<WarningDialoguetteCallback> m_dialoguette;
    std::unique_ptr<HelpCallback> m_help; // the Info button's
    bool m_withAccounting { false };
    std::atomic<bool> m_warningShown { false };
    std::atomic<bool> m_ready { false };
    std::atomic<bool> m_stopping { false };
    std::mutex m_pageMutex;
    std::mutex m_previewMutex;
    std::atomic<std::thread::id> m_previewOwner {}; // the thread drawing the preview, if any
    std::chrono::milliseconds m_previewWait { 2000 };
};
