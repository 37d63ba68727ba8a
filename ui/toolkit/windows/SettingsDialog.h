#pragma once
// Secondary windows with an owner-drawn frame (border, caption, caption buttons) and the
// settings dialogs built on them: a content pane, an optional button bar, requests that the
// creator's callbacks may veto, and placement next to an anchor.
#include "toolkit/components/Widget.h"
#include "toolkit/windows/Window.h"

#include "plat/GdiPlus.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

class CGraphicsManager;
class CNavigationManager;
class Drawable;
class PaneComponent;
class Component;
class SettingsDialogLayoutManager;
class IPane;
class IPushButton;
class PushButtonComponent;
class IAlertAreaDialogComponent;
using ItemDeleteCallback = ICallback<ItemList, ChangeEvent<Item>>;
class DropDownPopup;

class IDialog {
public:
    virtual bool ExchangeFramePainting(bool on) = 0;
    // Opens a drop-down pop-up under the request's control rectangle (screen coordinates)
    // listing the items; a pick reaches the callback (old value: the items, new value: the pick).
    // An open pop-up is closed first.
    virtual void OpenDropDownList(const ActionEvent&, ItemList, ItemsChangedCallback*) { }
    void ShowDropDownList(const ActionEvent& request, ItemList items, ItemsChangedCallback* callback)
    {
        OpenDropDownList(request, std::move(items), callback);
    }
    // Closes whatever pop-up the dialog shows; nothing when there is none.
    virtual void CloseAnyPopup() { }
    // Hides the open pop-up and destroys it once the current message is handled.
    virtual void ClosePopup() { }
    virtual ~IDialog() = default;
};

// A window's OK and Cancel requests as callback objects, so that a button can run them: the
// execution answers what the request answered.
class DialogOkCallback : public ItemsActionCallback {
public:
    explicit DialogOkCallback(Window* window) : m_window(window) { }
    int Execute(IStatefulWidget<ItemList>*, ActionEvent*) override { return m_window ? m_window->OnOkRequest() : 0; }

private:
    Window* m_window;
};

class DialogCancelCallback : public ItemsActionCallback {
public:
    explicit DialogCancelCallback(Window* window) : m_window(window) { }
    int Execute(IStatefulWidget<ItemList>*, ActionEvent*) override
    {
        return m_window ? m_window->OnCancelRequest() : 0;
    }

private:
    Window* m_window;
};

class IExpandCollapse;

// The header of a settings-list pop-up: its title, icon, and the callbacks of its help (first)
// and close buttons (null: none, respectively the owner's plain closing).
class IDialogHeaderProperties {
public:
    IDialogHeaderProperties(Item item, ItemsActionCallback* closeCallback, ItemsActionCallback* firstCallback)
        : m_item(std::move(item))
        , m_closeCallback(closeCallback)
        , m_firstCallback(firstCallback)
    {
    }
    virtual ~IDialogHeaderProperties() = default;
    // Its text is the title, its first image id the icon (0 without one).
    const Item* GetItem() const { return &m_item; }
    ItemsActionCallback* GetCloseCallback() const { return m_closeCallback; }
    ItemsActionCallback* GetFirstCallback() const { return m_firstCallback; }

private:
    Item m_item;
    ItemsActionCallback* m_closeCallback;
    ItemsActionCallback* m_firstCallback;
};

// The main dialog as its creator sees it.
class IMainDialog : public IDialog {
public:
    // The information window for a component.
    virtual void ShowInfoWindow(const std::wstring& text, plat::POINT screenPoint, Component* source) = 0;
    // 0 OK, 1 Cancel, 2 anything else.
    virtual int ShowModal() = 0;
    // From any thread.
    virtual void Close() = 0;
    virtual void SetOkEnabled(bool enabled) = 0;
    virtual void BringToForegroundOnShow() = 0;
    virtual void SetCancelEnabled(bool enabled) = 0;
    // False (and the window centred) when the text is no valid placement on this screen.
    virtual bool RestorePlacement(const std::wstring& placement) = 0;
    virtual void SetFontSelector(int selector) = 0;
    virtual std::wstring GetPlacement() = 0;
    // 1 header, 2 north-west, 3 north-east, 4 south-west, 5 south-east, 6 button bar.
    virtual IWidget* GetPane(int which) = 0;
    virtual IPushButton* GetDialogButton(bool cancel) = 0;
    // 5 the south-east button, anything else the south-west one.
    virtual IExpandCollapse* GetExpandCollapseButton(int which) = 0;
    virtual void SetExpanded(bool expanded) = 0;
    virtual bool IsExpanded() = 0;
    // The dialog on top of this one: the toolkit window opened over it, else the open pop-up,
    // else the window it owns that is active; null when there is none.
    virtual IDialog* GetActiveDialog() = 0;
    virtual void SetCaptionText(const std::wstring& text) = 0;
    virtual void SetDrawingEnabled(bool enabled) = 0;

    // A settings-list pop-up of `kind` (0 to 4) placed by the event's parent area and control
    // rectangle: the header, the information band when `info` is given (its first value is its
    // icon), then the list; a pick reaches `selection`, a deletion `deleteCallback`. An
    // open pop-up is closed first. The menu or template button given as `source` shows state 1
    // until the pop-up closes.
    virtual void OpenSettingsListPopup(int /*kind*/, const IDialogHeaderProperties& /*header*/,
                                       const ActionEvent& /*event*/, const Item* /*info*/, ItemList /*items*/, ItemsChangedCallback* /*selection*/,
                                       ItemDeleteCallback* /*deleteCallback*/, IWidget* /*source*/)
    {
    }
    // The header built from a title, an icon and its two callbacks.
    void OpenPopupWithHeader(int kind, const ActionEvent& event, const std::wstring& title, ItemList items,
                             ItemsChangedCallback* selection, IWidget* source, ItemsActionCallback* firstCallback,
                             ItemsActionCallback* closeCallback, int iconId, const Item* info)
    {
        Item item(0, static_cast<std::uint16_t>(iconId), title, false, false, true);
        OpenSettingsListPopup(kind, IDialogHeaderProperties(item, closeCallback, firstCallback), event, info,
                              std::move(items), selection, nullptr, source);
    }
    void OpenListPopup(const IDialogHeaderProperties& header, const ActionEvent& event, ItemList items,
                       ItemsChangedCallback* selection, ItemDeleteCallback* deleteCallback = nullptr)
    {
        OpenSettingsListPopup(1, header, event, nullptr, std::move(items), selection, deleteCallback, nullptr);
    }
    // The information band's item with `icon` as its picture.
    void OpenInfoListPopup(const IDialogHeaderProperties& header, const ActionEvent& event, const Item& info, int icon,
                           ItemList items, ItemsChangedCallback* selection)
    {
        Item shown = info;
        if (shown.values.empty())
            shown.values.push_back(0);
        shown.values.front() = static_cast<std::uint16_t>(icon);
        OpenSettingsListPopup(0, header, event, &shown, std::move(items), selection, nullptr, nullptr);
    }
    void OpenInfoListPopup(const IDialogHeaderProperties& header, const ActionEvent& event, const Item& info,
                           ItemList items, ItemsChangedCallback* selection)
    {
        OpenSettingsListPopup(0, header, event, &info, std::move(items), selection, nullptr, nullptr);
    }
    void OpenMenuPopup(const IDialogHeaderProperties& header, const ActionEvent& event, ItemList items,
                       ItemsChangedCallback* selection)
    {
        OpenSettingsListPopup(4, header, event, nullptr, std::move(items), selection, nullptr, event.source);
    }
    void OpenListPopup(const IDialogHeaderProperties& header, const ActionEvent& event, IWidget* source,
                       ItemList items, ItemsChangedCallback* selection, ItemDeleteCallback* deleteCallback = nullptr)
    {
        OpenSettingsListPopup(2, header, event, nullptr, std::move(items), selection, deleteCallback, source);
    }
    void OpenTemplatePopup(const IDialogHeaderProperties& header, const ActionEvent& event, IWidget* source,
                           ItemList items, ItemsChangedCallback* selection, ItemDeleteCallback* deleteCallback = nullptr)
    {
        OpenSettingsListPopup(3, header, event, nullptr, std::move(items), selection, deleteCallback, source);
    }
};

class ISettingsDialog : public IDialog, public virtual IStatefulWidget<ItemList> {
public:
    virtual int ShowModal() = 0;
    virtual void Close() = 0;
    // Close from another thread, waiting at most `milliseconds` for the window to come up;
    // false when it did not (nothing is sent then).
    virtual bool CloseWithin(unsigned milliseconds) = 0;
    virtual void SetOkEnabled(bool enabled) = 0;
    virtual void RequestForeground() = 0;
    virtual void SetClosable(bool closable) = 0;
    virtual void SetAlternateColours(bool on) = 0;
    virtual void SetButtonBarVisible(bool show) = 0;
    virtual void AddButton(int index, ItemsActionCallback* callback, int position) = 0;
    virtual void SetCaptionButtonVisible(int button, bool visible) = 0;
    virtual void SetCaptionButtonImage(int button, int block) = 0;
    virtual void SetButtonCallback(int index, ItemsActionCallback* callback) = 0;
    virtual void SetCaptionButtonCallback(int button, ItemsActionCallback* callback) = 0;
    virtual IPane* GetPane(int position) = 0;
    virtual IPushButton* GetButton(int index) = 0;
    virtual void Relayout() = 0;
};

// The three-button dialog has the settings dialog's operations; index 2 of the button
// operations is its Restore button.
using ISettingsDialog3b = ISettingsDialog;

class IWarningDialog {
public:
    virtual int ShowModal() = 0;
    virtual ~IWarningDialog() = default;
    virtual void Close() = 0;
};

class IErrorDialog {
public:
    virtual int ShowModal() = 0;
    virtual ~IErrorDialog() = default;
    virtual void Close() = 0;
};

// The pop-up a dialog shows and the pop-ups it has closed. A pick closes a pop-up from inside the
// pop-up's own list: its window is hidden at once, and window and object go when the owner's
// window handles the release message.
class PopupShelf {
public:
    static constexpr plat::UINT kReleaseMessage = plat::WM_USER + 96;
    PopupShelf();
    ~PopupShelf();
    PopupShelf(const PopupShelf&) = delete;
    PopupShelf& operator=(const PopupShelf&) = delete;

    DropDownPopup* Current() const { return m_current.get(); }
    // Opens a drop-down list under the request's control and shows it; false if it did not open.
    bool OpenDropDown(plat::mfc::CWnd* parent, IDialog* owner, const ActionEvent& request, ItemList items,
        ItemsChangedCallback* callback);
    void Show(std::unique_ptr<DropDownPopup> popup);
    // Hides the pop-up shown and keeps it until the owner's release message; false without one.
    bool Close(plat::mfc::CWnd& owner);
    // The release message: the closed pop-ups' windows are destroyed, their objects deleted.
    void Release();
    // The owner goes: every pop-up object is deleted.
    void Discard();

private:
    std::unique_ptr<DropDownPopup> m_current;
    std::vector<std::unique_ptr<DropDownPopup>> m_closed;
};

class SecondaryWindow : public Window {
public:
    // Caption areas.
    enum Area { kHeaderIcon, kTitle, kThird, kHelp, kClose, kStrip, kBand, kClient };

    SecondaryWindow(int kind, int templateId, int headerIconId, const std::wstring& captionTitle, int windowIconId,
                    const std::wstring& windowTitle, plat::mfc::CWnd* parent);
    ~SecondaryWindow() override;

    virtual void OnThirdButton() { }
    virtual void OnHelpButton() { }
    virtual void OnCloseButton() { }

    void SetNavigationActive(bool) override { }
    void RedrawFrame(int parts) override;
    bool PreTranslateMessage(plat::MSG* message) override;
    bool OnInitDialog() override;

    int Kind() const { return m_kind; }
    int CloseState() const { return m_closeState; }
    int HelpState() const { return m_helpState; }
    plat::RECT AreaRect(Area area);
    void SetAlternateColourFlag(bool on) { m_alternateColours = on; }

protected:
    // A request of this window put to its creator's callback, the event naming `dialog` and
    // `source` (the widget the callback is given): 0 lets it go on (also without a callback),
    // anything else is the callback's veto.
    static int Request(ItemsActionCallback* callback, IDialog* dialog, IStatefulWidget<ItemList>* source);
    // Ends the dialog with OK (or Cancel) unless `veto` is non-zero; answers the veto.
    int EndUnlessVetoed(int veto, bool ok);
    void LoadButtonImages(int button, int block);
    void UpdateAreas();
    void DrawBorder(plat::HDC dc, int w, int h);
    void DrawCaption(Gp::Graphics* g);
    void DrawCaptionButtons(Gp::Graphics* g);
    void ResetButtonStates();
    LRESULT OnNcHitTestMsg(WPARAM, LPARAM);
    LRESULT OnNcButtonDownMsg(WPARAM, LPARAM);
    LRESULT OnNcButtonUpMsg(WPARAM, LPARAM);
    LRESULT OnNcMouseMoveMsg(WPARAM, LPARAM);
    LRESULT OnNcMouseLeaveMsg(WPARAM, LPARAM);

    int m_kind { 0 };
    int m_closeState { 2 }, m_helpState { 2 }, m_thirdState { 2 };
    int m_captionDrawState { 1 };
    plat::RECT m_frameRect { 0, 0, 0, 0 };
    int m_pressedButton { 0 };
    std::map<int, plat::RECT> m_areas;
    std::unique_ptr<Gp::Bitmap> m_backBuffer;
    std::unique_ptr<Gp::Bitmap> m_headerImage;
    std::unique_ptr<Gp::Bitmap> m_images[3][4]; // third, help, close × normal, disabled, pressed, hover
    bool m_hasHeaderIcon { false };
    bool m_closeVisible { true }, m_helpVisible { true }, m_thirdVisible { false };
    int m_blocks[3] { 0, 0, 0 };
    bool m_alternateColours { false };
    int m_headerIconId { 0 };
    std::wstring m_captionTitle;
    int m_anchorOverlap { 0 };
    DECLARE_MESSAGE_MAP()
};

class SettingsDialog : public SecondaryWindow, public ISettingsDialog, public IWarningDialog, public IErrorDialog,
                       public Widget {
public:
    SettingsDialog(int kind, int headerIconId, const std::wstring& captionTitle, int windowIconId,
                   const std::wstring& windowTitle, const plat::RECT& placement, const plat::RECT& anchor,
                   plat::mfc::CWnd* parent, bool modalAllowed);
    ~SettingsDialog() override;

    // Window
    bool GetDialogFlag() override { return m_dialogFlag; }
    int OnCancelRequest() override;
    int OnOkRequest() override;
    void SetNavigationActive(bool active) override;
    void OnClientResizing(const plat::RECT& client) override;
    void OnClientResized(const plat::RECT& client) override;
    // The frame painting saved at the show given back, the dialog flag cleared, and the panes
    // drawn and presented again.
    void RefreshContent();
    void RurorContent() override;
    bool PaintsFrameActive() override { return false; }
    void OnThirdButton() override;
    void OnHelpButton() override;
    void OnCloseButton() override;
    bool OnInitDialog() override;
    bool PreTranslateMessage(plat::MSG* message) override;
    virtual int GetKind() { return m_kind; }
    virtual void PopulateContent() = 0;

    // ISettingsDialog
    int ShowModal() override;
    void Close() override;
    bool CloseWithin(unsigned milliseconds) override;
    void SetOkEnabled(bool enabled) override;
    void RequestForeground() override { SetForegroundOnFirstShow(true); }
    void SetClosable(bool closable) override;
    void SetAlternateColours(bool on) override { SetAlternateColourFlag(on); }
    void SetButtonBarVisible(bool show) override;
    void AddButton(int index, ItemsActionCallback* callback, int position) override;
    void SetCaptionButtonVisible(int button, bool visible) override;
    void SetCaptionButtonImage(int button, int block) override;
    void SetButtonCallback(int index, ItemsActionCallback* callback) override;
    void SetCaptionButtonCallback(int button, ItemsActionCallback* callback) override;
    IPushButton* GetButton(int index) override;
    void Relayout() override;
    // Opens the drop-down pop-up of a combo box in the dialog: a settings dialog's combo boxes open
    // their lists only through their dialog, so a dialog that did nothing here would leave every
    // combo box of a setting window unable to open.
    void OpenDropDownList(const ActionEvent& request, ItemList items, ItemsChangedCallback* callback) override;
    // The pop-up a combo box of the dialog opened (a settings dialog holds one, as the main
    // dialog does).
    void CloseAnyPopup() override { ClosePopup(); }
    void ClosePopup() override;
    // The open drop-down pop-up, or null.
    DropDownPopup* Popup() const { return m_popups.Current(); }
    ItemList GetValue() override { return {}; }
    void SetValue(ItemList) override { }

    // IWidget: enable, name and visibility requests are ignored.
    void SetEnabled(bool) override { }
    bool IsEnabled() override { return true; }
    void SetName(const std::wstring&) override { }
    void SetVisible(bool) override { }

    CGraphicsManager* GraphicsManager() const { return m_graphics.get(); }
    CNavigationManager* NavigationManager() const { return m_navigation.get(); }
    PaneComponent* ContentPane() const { return m_contentPane; }
    PaneComponent* ButtonPane() const { return m_buttonPane; }

protected:
    int Request(ItemsActionCallback* callback);
    void Place();
    plat::LRESULT OnCloseMsg(WPARAM, LPARAM);
    plat::LRESULT OnReleasePopupsMsg(WPARAM, LPARAM);

    std::unique_ptr<CGraphicsManager> m_graphics;
    PopupShelf m_popups;
    std::unique_ptr<CNavigationManager> m_navigation;
    PaneComponent* m_contentPane { nullptr };
    std::unique_ptr<SettingsDialogLayoutManager> m_layout;
    PaneComponent* m_buttonPane { nullptr };
    bool m_hasButtonPane { false };
    PushButtonComponent* m_okButton { nullptr };
    PushButtonComponent* m_cancelButton { nullptr };
    bool m_okEnabledFlag { true };
    bool m_closableFlag { true };
    ItemsActionCallback* m_thirdCallback { nullptr };
    ItemsActionCallback* m_helpCallback { nullptr };
    ItemsActionCallback* m_closeCallback { nullptr };
    ItemsActionCallback* m_okCallback { nullptr };
    ItemsActionCallback* m_cancelCallback { nullptr };
    // The OK and Cancel buttons run the dialog's requests through these.
    DialogOkCallback m_okAction { this };
    DialogCancelCallback m_cancelAction { this };
    bool m_dialogFlag { false };
    std::unique_ptr<Drawable> m_root;
    bool m_modalAllowed { true };
    plat::RECT m_placement { 0, 0, 0, 0 };
    plat::RECT m_anchor { 0, 0, 0, 0 };
    bool m_savedFramePainting { true };
    // WM_CLOSE gives the frame painting saved at the show back (the dual-pane dialog keeps its own).
    bool m_restoresFrameOnClose { true };
    // Kind 2 at the anchor's bottom without the parent's limit, kinds 1, 5 and 6 without the
    // screen's top as lower bound (the three-button dialog).
    bool m_unboundedPlacement { false };
    DECLARE_MESSAGE_MAP()
};

// The general settings dialog: a stack pane of dialog rows (pane 7) over the button bar (6).
class StackedSettingsDialog : public SettingsDialog {
public:
    StackedSettingsDialog(int kind, int headerIconId, const std::wstring& captionTitle, int windowIconId,
                          const std::wstring& windowTitle, const plat::RECT& placement, const plat::RECT& anchor,
                          plat::mfc::CWnd* parent, bool modalAllowed);
    bool ExchangeFramePainting(bool on) override;
    IPane* GetPane(int position) override;
    void PopulateContent() override;
    // The window factories' destroy functions delete through here.
    void DeleteThis() { delete this; }
};

// A settings dialog whose button bar may hold a third button, Restore (index 2, control id 4),
// which runs the alternate OK request: its callback may veto, otherwise the dialog ends as with
// OK. Placed as the settings dialog except: kind 2 ends at the anchor's bottom whatever the
// parent, kinds 1, 5 and 6 may start above y 0 (on a monitor whose work area does).
class DialogRestoreCallback;

class SettingsDialog3b : public SettingsDialog {
public:
    SettingsDialog3b(int kind, int headerIconId, const std::wstring& captionTitle, int windowIconId,
        const std::wstring& windowTitle, const plat::RECT& placement, const plat::RECT& anchor, plat::mfc::CWnd* parent,
        bool modalAllowed);
    void AddButton(int index, ItemsActionCallback* callback, int position) override;
    void SetButtonCallback(int index, ItemsActionCallback* callback) override;
    IPushButton* GetButton(int index) override;
    int OnAlternateOkRequest() override;
    // The Restore button's click callback, owned by the dialog: runs OnAlternateOkRequest.
    DialogRestoreCallback* RestoreAction() const { return m_restoreAction.get(); }
    ~SettingsDialog3b() override;

private:
    std::unique_ptr<DialogRestoreCallback> m_restoreAction;
    PushButtonComponent* m_restoreButton { nullptr };
    ItemsActionCallback* m_restoreCallback { nullptr };
};

// The three-button dialog with the stacked dialog's content: a stack pane of dialog rows
// (pane 7) over the button bar (6), at least as wide as the anchor.
class StackedSettingsDialog3b : public SettingsDialog3b {
public:
    StackedSettingsDialog3b(int kind, int headerIconId, const std::wstring& captionTitle, int windowIconId,
        const std::wstring& windowTitle, const plat::RECT& placement, const plat::RECT& anchor, plat::mfc::CWnd* parent,
        bool modalAllowed);
    bool ExchangeFramePainting(bool on) override;
    IPane* GetPane(int position) override;
    void PopulateContent() override;
    void DeleteThis() { delete this; }
};

class IDualPaneSettingsDialog : public IDialog {
public:
    virtual int ShowModal() = 0;
    virtual void Close() = 0;
    virtual void SetOkEnabled(bool enabled) = 0;
    virtual void SetClosable(bool closable) = 0;
    // 6 the button bar, 8 the left pane, 9 the right pane.
    virtual IPane* GetPane(int position) = 0;
    virtual void SetCaptionButtonCallback(int button, ItemsActionCallback* callback) = 0;
    virtual ~IDualPaneSettingsDialog() = default;
};

class DualPaneSettingsDialogLayoutManager;
class IListBoxComponent;

// The drop-down pop-up of a settings dialog or of the main dialog: a kind 7 stacked dialog
// without button bar holding one drop-down list (position 101, id 100). Escape asks its owner
// to close it.
// A pop-up of a dialog: kind 7 is a drop-down list under its control, kinds 0 to 4 a settings
// list with a header (title, icon, help and close buttons), an optional information area and the
// list (a menu list for kind 4).
class DropDownPopup : public StackedSettingsDialog {
public:
    DropDownPopup(plat::mfc::CWnd* parent, IDialog* owner, const plat::RECT& anchor);
    DropDownPopup(plat::mfc::CWnd* parent, IDialog* owner, int kind, const IDialogHeaderProperties& header,
                  const plat::RECT& placement, const plat::RECT& anchor);
    bool Open(ItemList items, ItemsChangedCallback* callback);
    // Kinds 0 to 4: the information band (id 80) when `info` is given, then the list (id 100).
    bool OpenList(const Item* info, ItemList items, ItemsChangedCallback* selection, ItemDeleteCallback* deleteCallback);
    void OnCloseButton() override;
    bool OnInitDialog() override;
    IListBoxComponent* List() const { return m_list; }
    IAlertAreaDialogComponent* InfoArea() const { return m_info; }

private:
    bool CreateWindow();
    plat::mfc::CWnd* m_parent;
    IDialog* m_owner;
    IListBoxComponent* m_list { nullptr };
    IAlertAreaDialogComponent* m_info { nullptr };
};

// Two stack panes side by side over a fixed OK and Cancel bar: a secondary window of its own,
// not a settings dialog. The OK and Cancel requests ask the creator's callbacks, which may veto;
// the close button asks the Cancel callback. Its keys are the secondary window's: Escape is a
// Cancel request while the dialog may close, Enter does nothing, and F1 is no key of its own.
// As a widget it has no items and ignores enable, name and visibility requests.
class DualPaneSettingsDialog : public SecondaryWindow,
                               public virtual IStatefulWidget<ItemList>,
                               public IDualPaneSettingsDialog,
                               public Widget {
public:
    DualPaneSettingsDialog(int headerIconId, const std::wstring& title, const std::wstring& okText,
                           const std::wstring& cancelText, ItemsActionCallback* okCallback,
                           ItemsActionCallback* cancelCallback, plat::mfc::CWnd* parent);
    ~DualPaneSettingsDialog() override;

    // Window
    bool GetDialogFlag() override { return m_dialogFlag; }
    int OnCancelRequest() override;
    int OnOkRequest() override;
    void SetNavigationActive(bool active) override;
    void OnClientResizing(const plat::RECT& client) override;
    void OnClientResized(const plat::RECT& client) override;
    // The dialog flag cleared, both panes and the button bar drawn and presented again.
    void RefreshContent();
    void RurorContent() override;
    bool PaintsFrameActive() override { return false; }
    void OnThirdButton() override;
    void OnHelpButton() override;
    // The Cancel request; the close callback is kept and not asked.
    void OnCloseButton() override;
    bool OnInitDialog() override;

    // IDualPaneSettingsDialog: always modal (0 OK, 1 Cancel, 2 otherwise); Close from any thread.
    int ShowModal() override;
    void Close() override;
    void SetOkEnabled(bool enabled) override;
    void SetClosable(bool closable) override;
    // 6 the button bar, 8 the left pane, 9 the right pane.
    IPane* GetPane(int position) override;
    // 0 or 3 the close button, 1 help, 2 the third button.
    void SetCaptionButtonCallback(int button, ItemsActionCallback* callback) override;
    bool ExchangeFramePainting(bool on) override
    {
        bool previous = m_paintsFrame;
        SetFramePainting(on);
        return previous;
    }
    void OpenDropDownList(const ActionEvent& request, ItemList items, ItemsChangedCallback* callback) override;
    void CloseAnyPopup() override { ClosePopup(); }
    void ClosePopup() override;

    ItemList GetValue() override { return {}; }
    void SetValue(ItemList) override { }
    void SetEnabled(bool) override { }
    bool IsEnabled() override { return true; }
    void SetName(const std::wstring&) override { }
    void SetVisible(bool) override { }

    PaneComponent* LeftPane() const { return m_leftPane; }
    PaneComponent* RightPane() const { return m_rightPane; }

private:
    int Request(ItemsActionCallback* callback);
    PushButtonComponent* AddButton(
        int controlId, int position, const std::wstring& text, DialogOkCallback* ok, DialogCancelCallback* cancel);
    plat::LRESULT OnReleasePopupsMsg(WPARAM, LPARAM);

    ItemsActionCallback* m_thirdCallback { nullptr };
    ItemsActionCallback* m_helpCallback { nullptr };
    ItemsActionCallback* m_closeCallback { nullptr };
    DialogOkCallback m_okAction { this };
    DialogCancelCallback m_cancelAction { this };
    PushButtonComponent* m_okButton { nullptr };
    PushButtonComponent* m_cancelButton { nullptr };
    PaneComponent* m_buttonPane { nullptr };
    PaneComponent* m_leftPane { nullptr };
    PaneComponent* m_rightPane { nullptr };
    std::wstring m_okText;
    std::wstring m_cancelText;
    ItemsActionCallback* m_okCallback { nullptr };
    ItemsActionCallback* m_cancelCallback { nullptr };
    std::unique_ptr<CGraphicsManager> m_graphics;
    std::unique_ptr<CNavigationManager> m_navigation;
    bool m_dialogFlag { false };
    std::unique_ptr<Drawable> m_root;
    std::unique_ptr<DualPaneSettingsDialogLayoutManager> m_dualLayout;
    PopupShelf m_popups;
    DECLARE_MESSAGE_MAP()
};

} // namespace qelan
