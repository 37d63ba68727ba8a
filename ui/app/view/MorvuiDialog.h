#pragma once
// The application-side owner of one toolkit main dialog: title, buttons and menu buttons, the
// tiles placed by column into the two tile panes, the information pane (printer and accounting
// pages), the list and small modal windows of the main dialog, the modal run and the close on
// request. Base of the driver dialog and the soft-proof dialog.
#include "view/DialogActions.h"
#include "view/MorvuiTile.h"

#include "toolkit/components/ContainerTile.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/LayoutButton.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/MenuButton.h"
#include "toolkit/components/TileValueComponents.h"
#include "toolkit/windows/SettingsDialog.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class MorvuiDialog {
public:
    MorvuiDialog(const wchar_t* title, std::wstring printerModelKey, std::wstring userName, int userMenu,
                 qelan::ItemsActionCallback* okAction, qelan::ItemsActionCallback* secondAction,
                 qelan::ItemsActionCallback* cancelAction, bool accountingPage, bool accountingComplete,
                 qelan::ItemsActionCallback* helpMenuCallback, qelan::ItemsActionCallback* userMenuCallback,
                 int language);
    virtual ~MorvuiDialog();
    MorvuiDialog(const MorvuiDialog&) = delete;
    MorvuiDialog& operator=(const MorvuiDialog&) = delete;

    // Tiles. A column above 5 gives null; the handles belong to the caller.
    MorvuiTile* AddDestinationTile(int column, int tileId, const std::wstring& title, const qelan::Item& current,
                                   const qelan::ItemList& comboItems, const qelan::ItemList& firstCheckItems,
                                   const qelan::ItemList& secondCheckItems, qelan::ItemsChangedCallback* comboCallback,
                                   qelan::ItemsChangedCallback* firstCheckCallback,
                                   qelan::ItemsChangedCallback* secondCheckCallback,
                                   const std::wstring& narrationSuffix, bool enabled);
    MorvuiTile* AddComposedTile(int column, int tileId, const std::wstring& title, const qelan::Item& current,
                                qelan::ItemsActionCallback* callback, bool container, bool enabled);
    MorvuiTile* AddDiscreteTile(int column, int tileId, const std::wstring& title, const qelan::Item& current,
                                qelan::ItemsActionCallback* callback, bool enabled);
    MorvuiTile* AddNumericTile(int column, int tileId, const std::wstring& title, int minimum, int maximum, int value,
                               qelan::IntChangedCallback* callback, const std::wstring& narration, bool enabled);
    int GetTilePaneIndex(int column) const;
    // The position of the next tile of the column; 0 (logged) when the column is full or unknown.
    unsigned GetTilePosition(int column);
    int GetTileCount(int column) const;

    // Preset cards (kinds 0-3 in pane 4, kind 4 in pane 5), the template button.
    // With `save` the card offers saving while `saveable` (and as its presenter says later).
    qelan::IPresetCard* AddPresetCard(int kind, int value, const std::wstring& title, const qelan::Item& item,
                                      void* context, int flag, bool saveable, qelan::ItemsActionCallback* callback,
                                      qelan::PresetNameCallback* save = nullptr);
    // With `rename` the button offers a rename box whose name goes to it.
    void AddTemplateButton(qelan::ItemsActionCallback* callback, qelan::TemplateNameCallback* rename);
    void UpdateTemplateButton(const std::wstring& value, bool flag);

    bool IsExpanded() const;
    void Expand();
    void Collapse();
    void SetTilePanesOption();

    // List windows of the main dialog.
    void CloseSubMenuList();
    void CloseSubMenu();
    void OpenSubMenuList(const qelan::ItemList& entries, qelan::ItemsChangedCallback* callback,
                         const qelan::ActionEvent& placement);
    // Type 0 (with the current item), 2 and 3 (with the second callback, a delete request) or
    // any other; an empty list opens nothing.
    void OpenDiscreteSettingWindow(int type, const std::wstring& title, std::vector<qelan::Item*> items,
                                   const qelan::ActionEvent& anchor, qelan::ItemsChangedCallback* selection,
                                   qelan::ItemDeleteCallback* second, unsigned short iconId,
                                   const qelan::Item& current, qelan::ItemsActionCallback* help);
    // The print-area window, built by the folder of the window that registers it: the value texts
    // of the print area, the margins and the preserved content with their current values, the
    // printer's top margin, placed at `anchor` in the dialog's language. Its result (0 OK, 1
    // Cancel, 2 no window) and the three chosen values (-1: nothing chosen).
    using PrintAreaRunner
        = int (*)(const std::wstring& title, const std::map<int, std::wstring>& printAreas, int printArea,
            const std::map<int, std::wstring>& margins, int margin, const std::map<int, std::wstring>& preserveContents,
            int preserveContent, int topMargin, const qelan::ActionEvent& anchor, int language, bool applicable,
            int& chosenPrintArea, int& chosenMargins, int& chosenPreserveContent);
    static void SetPrintAreaRunner(PrintAreaRunner runner);
    int OpenPrintAreaWindow(std::map<int, std::wstring> printAreas, int printArea, std::map<int, std::wstring> margins,
        int margin, std::map<int, std::wstring> preserveContents, int preserveContent, const std::wstring& title,
        int& chosenPrintArea, int& chosenMargins, int& chosenPreserveContent, int topMargin,
        const qelan::ActionEvent& anchor, bool applicable);
    // 0 OK, 1 Cancel, 2 no window.
    int ShowContradictionDialog(
        const std::wstring& title, const std::wstring& message, const plat::RECT& placement, const plat::RECT& anchor);

    // Information pane.
    void BuildInfoArea(const std::wstring& statusText, const std::wstring& iconKey1, const std::wstring& iconKey2,
                       const std::wstring& iconKey3, const std::wstring& iconKey4, const std::wstring& infoText,
                       qelan::ItemsActionCallback* infoCallback, qelan::ItemsActionCallback* accountingCallback,
                       qelan::ItemsActionCallback* printerCallback, bool downloading, bool noHeader);
    void SetPrinterStatus(const std::wstring& statusText, const std::wstring& iconKey1, const std::wstring& iconKey2,
                          const std::wstring& iconKey3, const std::wstring& iconKey4);
    void UpdateAccountingStatus(bool available, bool complete, bool downloading);
    void SetUserName(const std::wstring& userName);

    // The handler runs on the dialog's thread for a WM_USER sent to its window with the address
    // of the command; the sender waits, so the command needs to live only until the send
    // returns. `handler` is emptied.
    void SetCommandHandler(std::function<void(const std::string&)>& handler);
    // Sends the command to the main dialog's window and waits for its handler. It reads the
    // window handle, so it is called on the dialog's thread; another thread sends to its own
    // copy of the handle (GetWindowHandle).
    void SendCommand(const char* command);
    // The main dialog's window, null while it has none. Read only on the dialog's thread, which
    // clears it as the window closes; a thread that sends commands keeps its own copy of the
    // handle, and the platform refuses a send once the window is gone.
    plat::HWND GetWindowHandle() const;
    // From another thread: marks the dialog disposed and closes it.
    void Dispose();
    // 0 OK, 1 Cancel, 2 closed by Dispose, 3 otherwise. Throws without a main dialog.
    int Show();

    // The same operations under the names other windows call them by.
    int Run() { return Show(); }
    void CloseList() { CloseSubMenu(); }
    void ClosePopup() { CloseSubMenu(); }
    void CloseDialoguette() { CloseSubMenu(); }
    void SetExpandState(int state);
    int ShowContradiction(const std::wstring& title, const std::wstring& message, const qelan::ActionEvent& anchor);
    qelan::IPresetCard* CreatePresetCard(short kind, int cardId, const std::wstring& title, const qelan::Item& item,
                                         qelan::ItemsActionCallback* click, int style, bool saveable,
                                         qelan::PresetNameCallback* save);
    void CreateTemplateButton(qelan::ItemsActionCallback* buttonCallback, qelan::TemplateNameCallback* saveCallback);
    void SetTemplateTitle(const std::wstring& text, bool isCustom) { UpdateTemplateButton(text, isCustom); }

    qelan::IMainDialog* GetMainDialog() const { return m_mainDialog; }
    int GetLanguage() const { return m_language; }
    const wchar_t* GetTitle() const { return m_title; }
    bool IsDisposed() const { return m_disposed; }
    bool IsAccountingComplete() const { return m_accountingComplete; }
    qelan::ILayoutButton* GetPrinterLayoutButton() const { return m_printerLayoutButton; }
    qelan::ILayoutButton* GetAccountingLayoutButton() const { return m_accountingLayoutButton; }
    qelan::ITemplateButton* GetTemplateButton() const { return m_templateButton; }
    qelan::IMenuButton* GetUserMenuButton() const { return m_userMenuButton; }
    unsigned short GetAccountingPageIndex() const { return m_accountingPageIndex; }

protected:
    // The main dialog's pane of that index, or null.
    qelan::IWidget* GetPane(int index) const;

private:
    void CreateMainDialog();

    qelan::IMainDialog* m_mainDialog { nullptr };
    int m_language { 17 };
    const wchar_t* m_title { L"" };
    std::map<int, int> m_tileCounts;
    qelan::ItemsActionCallback* m_okAction { nullptr };
    qelan::ItemsActionCallback* m_secondAction { nullptr };
    qelan::ItemsActionCallback* m_cancelAction { nullptr };
    DriverCancelAction m_ownCancelAction;
    qelan::ILayoutButton* m_printerLayoutButton { nullptr };
    qelan::ILayoutButton* m_accountingLayoutButton { nullptr };
    bool m_accountingPageWanted { false };
    bool m_accountingComplete { false };
    std::atomic<bool> m_disposed { false };
    unsigned short m_accountingPageIndex { 0 };
    std::wstring m_printerModelKey;
    std::wstring m_userName;
    int m_userMenuWanted { 0 };
    qelan::ItemsActionCallback* m_helpMenuCallback { nullptr };
    qelan::ItemsActionCallback* m_userMenuCallback { nullptr };
    qelan::ITemplateButton* m_templateButton { nullptr };
    qelan::IMenuButton* m_userMenuButton { nullptr };
};
