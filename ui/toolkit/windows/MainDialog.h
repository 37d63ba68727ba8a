#pragma once
// The printing-preferences main window: header, four table panes in two columns inside a
// container, the OK/Cancel bar, the expand/collapse of the lower tables, the information
// window, and the placement text the caller keeps between runs.
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/Widget.h"
#include "toolkit/layout/MainLayouts.h"
#include "toolkit/windows/MainWindow.h"
#include "toolkit/windows/SettingsDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qelan {

class CGraphicsManager;
class CNavigationManager;
class Drawable;
class InfoWindow;
class PaneComponent;
class PushButtonComponent;
class RollOverComponent;
class DropDownPopup;
class ExpandCollapseButtonComponent;
class IExpandCollapse;
class IMenuButton;

// "_:t:T_l:L_b:B_r:R"; false for any other text (keys missing, extra colons, trailing
// characters after a number, an empty rectangle).
bool ParsePlacement(const std::wstring& text, plat::RECT& rect);
std::wstring FormatPlacement(const plat::RECT& rect);

class MainDialog : public MainWindow, public IMainDialog, public virtual IStatefulWidget<ItemList>, public Widget {
public:
    MainDialog(bool showLogo, const std::wstring& captionText, int iconId, const std::wstring& title,
               ItemsActionCallback* onOk, ItemsActionCallback* onBeforeOk, ItemsActionCallback* onCancel,
               plat::mfc::CWnd* parent);
    ~MainDialog() override;

    virtual bool ClosePopup(plat::POINT screenPoint, bool testPoint);

    // Window
    bool GetDialogFlag() override { return false; }
    int OnCancelRequest() override;
    int OnOkRequest() override;
    void SetNavigationActive(bool active) override;
    void OnClientResizing(const plat::RECT& client) override;
    void OnClientResized(const plat::RECT& client) override;
    void RurorContent() override;
    bool PaintsFrameActive() override { return GetDialogFlag(); }
    // Both notifications carry ClosePopup's arguments: wParam the screen point (x in the low, y in
    // the high 32 bits), lParam the point test. A control's press posts 0, 0: close at once.
    void OnUserMessage16(WPARAM w, LPARAM l) override { ClosePopup(PopupPoint(w), l != 0); }
    void OnUserMessage80(WPARAM w, LPARAM l) override { ClosePopup(PopupPoint(w), l != 0); }
    static plat::POINT PopupPoint(WPARAM w)
    {
        return plat::POINT { static_cast<std::int32_t>(static_cast<std::uint32_t>(w & 0xFFFFFFFFu)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>((w >> 32) & 0xFFFFFFFFu)) };
    }
    bool OnInitDialog() override;
    bool PreTranslateMessage(plat::MSG* message) override;

    // MainWindow
    bool CanResize() override { return m_horizontalOverflow == 0; }
    int ScrollVertical(int amount) override;
    int ScrollHorizontal(int amount) override;
    void ExecuteCommand(const std::string& command) override;

    // IMainDialog
    bool ExchangeFramePainting(bool on) override;
    void ShowInfoWindow(const std::wstring& text, plat::POINT screenPoint, Component* source) override;
    void CloseAnyPopup() override { ClosePopup(plat::POINT { 0, 0 }, false); }
    // A drop-down list under the request's control (a kind 7 pop-up); a pick reaches the callback.
    void OpenDropDownList(const ActionEvent& request, ItemList items, ItemsChangedCallback* callback) override;
    void ClosePopup() override { ClosePopup(plat::POINT { 0, 0 }, false); }
    int ShowModal() override;
    void Close() override { CloseFromAnyThread(); }
    void SetOkEnabled(bool enabled) override;
    void BringToForegroundOnShow() override { SetForegroundOnFirstShow(true); }
    void SetCancelEnabled(bool enabled) override;
    bool RestorePlacement(const std::wstring& placement) override;
    void SetFontSelector(int selector) override;
    std::wstring GetPlacement() override;
    IWidget* GetPane(int which) override;
    IPushButton* GetDialogButton(bool cancel) override;
    IExpandCollapse* GetExpandCollapseButton(int which) override;
    void SetExpanded(bool expanded) override;
    bool IsExpanded() override;
    IDialog* GetActiveDialog() override;
    void SetCaptionText(const std::wstring& text) override { SetCaption(text); }
    void SetDrawingEnabled(bool enabled) override;
    void OpenSettingsListPopup(int kind, const IDialogHeaderProperties& header, const ActionEvent& event,
                               const Item* info, ItemList items, ItemsChangedCallback* selection,
                               ItemDeleteCallback* deleteCallback, IWidget* source) override;

    // Its value is always empty.
    ItemList GetValue() override { return {}; }
    void SetValue(ItemList) override { }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() override;
    void SetName(const std::wstring&) override { }
    void SetVisible(bool) override { }

    void SetCommandHandler(std::function<void(const std::string&)> handler) { m_commandHandler = std::move(handler); }
    MainDriverDialogLayoutManager& Layout() { return m_layout; }
    CGraphicsManager* GraphicsManager() const { return m_graphics.get(); }
    CNavigationManager* NavigationManager() const { return m_navigation.get(); }
    PaneComponent* Pane(int which) const;
    bool IsScrolled() const { return m_resizing; }
    // In scrolled mode: how far the content is scrolled down, and how far it can go.
    int VerticalScrollPosition() const { return m_verticalScroll ? m_verticalScroll->position : 0; }
    int VerticalScrollLimit() const;
    // On a work area narrower than the dialog: how far the tables are scrolled sideways, how far
    // they can go, and the width of the visible band (0 when the dialog fits).
    int HorizontalScrollPosition() const { return m_horizontalScroll ? m_horizontalScroll->position : 0; }
    int HorizontalScrollLimit() const;
    int HorizontalOverflow() const { return m_horizontalOverflow; }
    bool IsInitialised() const { return m_initialised; }
    InfoWindow* OpenInfoWindow() const { return m_infoWindow.get(); }
    DropDownPopup* OpenPopup() const { return m_popups.Current(); }
    // The window factories' destroy functions delete through here.
    void DeleteThis() { delete this; }

private:
    // The content scrolled in scrolled mode: the windows inside the container move, the back
    // buffer keeps the whole content and shows the band at `position`.
    struct ScrollArea {
        plat::HWND content { nullptr };
        int visible { 0 };
        int extent { 0 };
        int position { 0 };
        bool vertical { true };
    };
    int ScrollBy(ScrollArea* area, int amount);
    void SetScrollRange(const ScrollArea& area);
    // Resizes the whole content to the client height, keeping its full width (sideways scrolling).
    void LayOutFullWidth();
    // The content's width: the client's, or the full width while the dialog scrolls sideways.
    int ContentWidth(const plat::RECT& client) const;
    plat::LRESULT OnCloseMsg(WPARAM, LPARAM);
    plat::LRESULT OnReleasePopupsMsg(WPARAM, LPARAM);
    // The client height that holds the whole content.
    int FullClientHeight();
    // Lays the content out at its full height: the button bar's frame keeps its place under the
    // visible band while the bar is drawn at the bottom of the back buffer.
    void LayOutScrolled(int width);
    void UpdateScrollRange();
    // Scrolls so that `r` (content coordinates) lies in the visible band; true when it scrolled.
    bool ScrollIntoView(const plat::RECT& r);
    void CentreOnWorkArea();
    int Execute(ItemsActionCallback* callback);

    MainDriverDialogLayoutManager m_layout;
    PaneComponent* m_containerPane { nullptr };
    PaneComponent* m_headerPane { nullptr };
    PaneComponent* m_buttonPane { nullptr };
    PaneComponent* m_tablePanes[4] { nullptr, nullptr, nullptr, nullptr }; // owned by the container
    PaneComponent* m_scrollContainerPane { nullptr };
    RollOverComponent* m_rollOvers[5] {};
    PushButtonComponent* m_okButton { nullptr };
    PushButtonComponent* m_cancelButton { nullptr };
    // What the OK and Cancel buttons run: this window's requests.
    DialogOkCallback m_okAction { this };
    DialogCancelCallback m_cancelAction { this };
    bool m_initialised { false };
    std::unique_ptr<ExpandCollapseCallback> m_expandCollapseAction;
    ExpandCollapseButtonComponent* m_expandSouthWest { nullptr };
    ExpandCollapseButtonComponent* m_expandSouthEast { nullptr };
    bool m_okEnabled { true }, m_cancelEnabled { true };
    std::wstring m_placement;
    ItemsActionCallback* m_onOk { nullptr };
    ItemsActionCallback* m_onBeforeOk { nullptr };
    ItemsActionCallback* m_onCancel { nullptr };
    std::unique_ptr<CScrollGraphicsManager> m_graphics;
    std::unique_ptr<CNavigationManager> m_navigation;
    std::unique_ptr<InfoWindow> m_infoWindow;
    PopupShelf m_popups;
    std::unique_ptr<ItemsActionCallback> m_settingsListClose;  // closes the pop-up, keeps the dialog
    IMenuButton* m_popupMenuButton { nullptr };                 // shows state 1 while its pop-up is open
    ITemplateButton* m_popupTemplateButton { nullptr };
    bool m_infoWindowOpen { false };
    std::unique_ptr<Drawable> m_root;
    bool m_resizing { false };
    std::unique_ptr<ScrollArea> m_verticalScroll;
    std::unique_ptr<ScrollArea> m_horizontalScroll;
    int m_horizontalOverflow { 0 };
    std::function<void(const std::string&)> m_commandHandler;
    DECLARE_MESSAGE_MAP()
};

} // namespace qelan
