#include "toolkit/windows/MainDialog.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/MenuButton.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/RangeControls.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/graphics/Metrics.h"
#include "toolkit/windows/Navigation.h"
#include "toolkit/windows/Tooltip.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <vector>

namespace qelan {

namespace {

constexpr int kMainTemplate = 3000;
constexpr plat::UINT kSifDisableNoScroll = 0x8; // the platform layer has no name for it

// The shared action of both expand/collapse buttons.
class CExpandCollapseAction : public ExpandCollapseCallback {
public:
    explicit CExpandCollapseAction(IMainDialog* dialog)
        : m_dialog(dialog)
    {
    }
    int Execute(IStatefulWidget<bool>*, ChangeEvent<bool>* event) override
    {
        m_dialog->SetExpanded(event->newValue);
        return 0;
    }

private:
    IMainDialog* m_dialog;
};

bool ReadInt(const std::wstring& text, int& value)
{
    if (text.empty())
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    long v = std::wcstol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || v < -0x7FFFFFFFL || v > 0x7FFFFFFFL)
        return false;
    value = static_cast<int>(v);
    return true;
}

// The press notices (WM_USER+16) still on their way up to `dialog` from its controls. A popup
// that a click opens must not be closed by the notice of that click's own press: when press and
// release come in the same instant, the release opens the popup before the press's notice has
// climbed to the dialog. Notices for other windows are posted again.
void DropPendingPressNotices(plat::HWND dialog)
{
    std::vector<plat::MSG> others;
    plat::MSG m;
    while (plat::PeekMessageW(&m, nullptr, kMsgPressed, kMsgPressed, plat::PM_REMOVE))
        if (m.hwnd != dialog && !plat::IsChild(dialog, m.hwnd))
            others.push_back(m);
    for (const plat::MSG& other : others)
        plat::PostMessageW(other.hwnd, other.message, other.wParam, other.lParam);
}

} // namespace

bool ParsePlacement(const std::wstring& text, plat::RECT& rect)
{
    if (text.rfind(L"_:", 0) != 0)
        return false;
    std::map<std::wstring, std::wstring> values;
    std::size_t at = 2;
    while (at <= text.size()) {
        std::size_t next = text.find(L'_', at);
        std::wstring part = text.substr(at, next == std::wstring::npos ? std::wstring::npos : next - at);
        if (!part.empty()) {
            std::size_t colon = part.find(L':');
            if (colon == std::wstring::npos || part.find(L':', colon + 1) != std::wstring::npos)
                return false;
            values.emplace(part.substr(0, colon), part.substr(colon + 1));
        }
        if (next == std::wstring::npos)
            break;
        at = next + 1;
    }
    int t = 0, l = 0, b = 0, r = 0;
    if (!values.count(L"t") || !values.count(L"l") || !values.count(L"b") || !values.count(L"r"))
        return false;
    if (!ReadInt(values[L"t"], t) || !ReadInt(values[L"l"], l) || !ReadInt(values[L"b"], b) || !ReadInt(values[L"r"], r))
        return false;
    if (t >= b || l >= r)
        return false;
    rect = plat::RECT { l, t, r, b };
    return true;
}

std::wstring FormatPlacement(const plat::RECT& r)
{
    return L"_:t:" + std::to_wstring(r.top) + L"_l:" + std::to_wstring(r.left) + L"_b:" + std::to_wstring(r.bottom)
        + L"_r:" + std::to_wstring(r.right);
}

BEGIN_MESSAGE_MAP(MainDialog, MainWindow)
ON_MESSAGE(plat::WM_CLOSE, OnCloseMsg)
ON_MESSAGE(PopupShelf::kReleaseMessage, OnReleasePopupsMsg)
END_MESSAGE_MAP()

MainDialog::MainDialog(bool showLogo, const std::wstring& captionText, int iconId, const std::wstring& title,
                       ItemsActionCallback* onOk, ItemsActionCallback* onBeforeOk, ItemsActionCallback* onCancel,
                       plat::mfc::CWnd* parent)
    : MainWindow(kMainTemplate, showLogo, captionText, iconId, title, parent)
    , m_onOk(onOk)
    , m_onBeforeOk(onBeforeOk)
    , m_onCancel(onCancel)
{
    // A dialog that scrolls keeps its whole content in the back buffer and shows a band of it;
    // whether it scrolls sideways is known only once its panes are measured, so the manager can
    // always show a band (the whole content when nothing scrolls).
    m_graphics = std::make_unique<CScrollGraphicsManager>(nullptr);
    m_navigation = std::make_unique<CNavigationManager>(nullptr);
    m_navigation->SetNavigateLayout(&m_layout);
    m_navigation->SetScrollIntoView([this](IDraw* element) { return ScrollIntoView(*element->GetRect()); });
    m_root = std::make_unique<Drawable>(m_graphics->GetDoubleBuffer());
    IDoubleBuffer* buffer = m_graphics->GetDoubleBuffer();
    CNavigationManager* navigation = m_navigation.get();
    m_headerPane = new PaneComponent(buffer, navigation, 16, nullptr, 1, this);
    m_containerPane = new PaneComponent(buffer, navigation, 22, nullptr, 12, this);
    if (GetMetrics().scrollHeight > 0)
        m_containerPane->SetScrollCallbacks([this](int amount) { ScrollVertical(amount); }, nullptr);
    for (int i = 0; i < 4; ++i)
        m_tablePanes[i] = new PaneComponent(buffer, navigation, 17 + i, m_containerPane, 2 + i, this);
    if (GetMetrics().scrollHeight > 0)
        m_scrollContainerPane = new PaneComponent(buffer, navigation, 23, nullptr, 13, this);
    m_buttonPane = new PaneComponent(buffer, navigation, 21, m_scrollContainerPane, 6, this);
    auto addButton = [&](bool cancel) {
        Item item(0, 0, cancel ? L"Cancel" : L"OK");
        auto* button = new PushButtonComponent(buffer, navigation, cancel ? plat::IDCANCEL : plat::IDOK, m_buttonPane,
            item, cancel ? static_cast<ItemsActionCallback*>(&m_cancelAction) : &m_okAction);
        if (!m_buttonPane->AddComponent(button, cancel ? 95 : 94)) {
            delete button;
            return static_cast<PushButtonComponent*>(nullptr);
        }
        return button;
    };
    m_okButton = addButton(false);
    m_cancelButton = addButton(true);
    PaneComponent* southWest = m_tablePanes[2];
    PaneComponent* southEast = m_tablePanes[3];
    for (int i = 0; i < 5; ++i) {
        PaneComponent* pane = i < 4 ? southWest : southEast;
        int position = i < 4 ? 67 + i : 85;
        m_rollOvers[i] = new RollOverComponent(buffer, navigation, 49 + i, pane, position);
        if (!pane->AddComponent(m_rollOvers[i], position)) {
            delete m_rollOvers[i];
            m_rollOvers[i] = nullptr;
        }
    }
    m_expandCollapseAction = std::make_unique<CExpandCollapseAction>(this);
    m_expandSouthWest = new ExpandCollapseButtonComponent(buffer, navigation, 33, southWest, m_expandCollapseAction.get());
    southWest->AddComponent(m_expandSouthWest, 66);
    m_expandSouthEast = new ExpandCollapseButtonComponent(buffer, navigation, 34, southEast, m_expandCollapseAction.get());
    southEast->AddComponent(m_expandSouthEast, 84);
    southWest->GetLayoutManager()->SetCollapsed(true);
    southEast->GetLayoutManager()->SetCollapsed(true);
    m_expandSouthWest->SetValue(false);
    m_expandSouthEast->SetValue(false);
}

MainDialog::~MainDialog()
{
    ClosePopup(plat::POINT { 0, 0 }, false);
    OnReleasePopupsMsg(0, 0);
    delete m_headerPane;
    if (m_scrollContainerPane)
        delete m_scrollContainerPane; // owns the button bar
    else
        delete m_buttonPane;
    delete m_containerPane; // owns the table panes
    m_expandCollapseAction.reset();
    m_navigation.reset();
    m_graphics.reset();
    m_root.reset();
}

PaneComponent* MainDialog::Pane(int which) const
{
    switch (which) {
    case 1: return m_headerPane;
    case 2:
    case 3:
    case 4:
    case 5: return m_tablePanes[which - 2];
    case 6: return m_buttonPane;
    case 12: return m_containerPane;
    case 13: return m_scrollContainerPane;
    default: return nullptr;
    }
}

IWidget* MainDialog::GetPane(int which)
{
    return which >= 1 && which <= 6 ? static_cast<IPane*>(Pane(which)) : nullptr;
}

IPushButton* MainDialog::GetDialogButton(bool cancel)
{
    return cancel ? static_cast<IPushButton*>(m_cancelButton) : static_cast<IPushButton*>(m_okButton);
}

IExpandCollapse* MainDialog::GetExpandCollapseButton(int which)
{
    return which == 5 ? static_cast<IExpandCollapse*>(m_expandSouthEast) : static_cast<IExpandCollapse*>(m_expandSouthWest);
}

bool MainDialog::IsExpanded() { return m_expandSouthEast && m_expandSouthEast->GetValue(); }

void MainDialog::SetEnabled(bool enabled)
{
    if (m_hWnd)
        EnableWindow(enabled);
}

bool MainDialog::IsEnabled() { return m_hWnd && IsWindowEnabled(); }

bool MainDialog::ExchangeFramePainting(bool on)
{
    bool previous = m_paintsFrame;
    SetFramePainting(on);
    return previous;
}

void MainDialog::SetDrawingEnabled(bool enabled) { m_graphics->GetDoubleBuffer()->SetDrawingEnabled(enabled); }

void MainDialog::SetFontSelector(int selector) { CGraphicalResourceManager::SetFontSelectorForAllThreads(selector); }

void MainDialog::SetNavigationActive(bool active) { m_navigation->SetKeyboardMode(active); }

void MainDialog::ExecuteCommand(const std::string& command) { m_commandHandler(command); }

void MainDialog::SetOkEnabled(bool enabled)
{
    m_okEnabled = enabled;
    if (m_okButton)
        m_okButton->SetEnabled(enabled);
    Window::SetOkEnabled(enabled);
}

void MainDialog::SetCancelEnabled(bool enabled)
{
    m_cancelEnabled = enabled;
    if (m_cancelButton)
        m_cancelButton->SetEnabled(enabled);
    Window::SetClosable(enabled);
}

int MainDialog::Execute(ItemsActionCallback* callback)
{
    if (!callback)
        return 0; // nobody to ask: no veto
    ActionEvent event;
    event.dialog = this;
    event.source = static_cast<IStatefulWidget<ItemList>*>(this);
    return callback->Execute(this, &event);
}

int MainDialog::OnOkRequest()
{
    if (m_onBeforeOk) {
        int answer = Execute(m_onBeforeOk);
        if (answer != 0 && answer != 1)
            return answer;
    }
    int veto = Execute(m_onOk);
    if (veto != 0)
        return veto;
    m_placement = GetPlacement();
    CDialog::OnOK();
    return 0;
}

int MainDialog::OnCancelRequest()
{
    int veto = Execute(m_onCancel);
    if (veto != 0)
        return veto;
    m_placement = GetPlacement();
    CDialog::OnCancel();
    return 0;
}

plat::LRESULT MainDialog::OnCloseMsg(WPARAM, LPARAM)
{
    // WM_CLOSE (Close from any thread, Alt+F4) is a Cancel request with its veto.
    if (m_closable)
        OnCancelRequest();
    return 0;
}

int MainDialog::ShowModal()
{
    plat::INT_PTR result = DoModal();
    return result == plat::IDOK ? 0 : result == plat::IDCANCEL ? 1 : 2;
}

bool MainDialog::PreTranslateMessage(plat::MSG* message)
{
    switch (message->message) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
        // A press inside the open pop-up is its own.
        if (DropDownPopup* popup = m_popups.Current();
            popup && popup->m_hWnd && (message->hwnd == popup->m_hWnd || plat::IsChild(popup->m_hWnd, message->hwnd)))
            break;
        if (ClosePopup(plat::POINT { 0, 0 }, false))
            return true;
        break;
    case plat::WM_NCLBUTTONDOWN:
    case plat::WM_NCRBUTTONDOWN:
    case plat::WM_NCMBUTTONDOWN:
        if (ClosePopup(PointOf(message->lParam), true))
            return true;
        break;
    default:
        break;
    }
    return MainWindow::PreTranslateMessage(message);
}

IDialog* MainDialog::GetActiveDialog()
{
    if (auto* child = dynamic_cast<IDialog*>(ChildWindow()))
        return child;
    if (DropDownPopup* popup = m_popups.Current())
        return popup;
    if (!m_hWnd)
        return nullptr;
    plat::HWND active = plat::GetActiveWindow();
    if (!active || active == m_hWnd || plat::GetWindow(active, plat::GW_OWNER) != m_hWnd)
        return nullptr;
    return dynamic_cast<IDialog*>(plat::mfc::CWnd::FromHandlePermanent(active));
}

void MainDialog::OpenDropDownList(const ActionEvent& request, ItemList items, ItemsChangedCallback* callback)
{
    ClosePopup(plat::POINT { 0, 0 }, false);
    if (!m_hWnd || !callback)
        return;
    if (m_popups.OpenDropDown(this, this, request, std::move(items), callback))
        DropPendingPressNotices(m_hWnd);
}

namespace {
// The close button of a settings-list pop-up whose header brings no close callback: the pop-up
// goes, the dialog stays (a non-zero answer).
class SettingsListCloseCallback : public ItemsActionCallback {
public:
    explicit SettingsListCloseCallback(MainDialog* dialog)
        : m_dialog(dialog)
    {
    }
    int Execute(IStatefulWidget<ItemList>*, ActionEvent*) override
    {
        m_dialog->ClosePopup(plat::POINT { 0, 0 }, false);
        return 2;
    }

private:
    MainDialog* m_dialog;
};
} // namespace

void MainDialog::OpenSettingsListPopup(int kind, const IDialogHeaderProperties& header, const ActionEvent& event,
                                       const Item* info, ItemList items, ItemsChangedCallback* selection,
                                       ItemDeleteCallback* deleteCallback, IWidget* source)
{
    ClosePopup(plat::POINT { 0, 0 }, false);
    if (!m_hWnd)
        return;
    if (!m_settingsListClose)
        m_settingsListClose = std::make_unique<SettingsListCloseCallback>(this);
    const IDialogHeaderProperties shown(*header.GetItem(),
                                        header.GetCloseCallback() ? header.GetCloseCallback() : m_settingsListClose.get(),
                                        header.GetFirstCallback());
    auto popup = std::make_unique<DropDownPopup>(this, this, kind, shown, event.parentArea, event.controlRect);
    if (!popup->OpenList(info, std::move(items), selection, deleteCallback))
        return;
    m_popups.Show(std::move(popup));
    DropPendingPressNotices(m_hWnd);
    if (kind == 4)
        if ((m_popupMenuButton = dynamic_cast<IMenuButton*>(source)) != nullptr)
            m_popupMenuButton->SetState(1);
    if (kind == 3)
        if ((m_popupTemplateButton = dynamic_cast<ITemplateButton*>(source)) != nullptr)
            m_popupTemplateButton->SetState(1);
}

plat::LRESULT MainDialog::OnReleasePopupsMsg(WPARAM, LPARAM)
{
    m_popups.Release();
    return 0;
}

bool MainDialog::ClosePopup(plat::POINT screenPoint, bool testPoint)
{
    if (DropDownPopup* popup = m_popups.Current()) {
        if (testPoint && popup->m_hWnd) {
            plat::RECT r { 0, 0, 0, 0 };
            plat::GetWindowRect(popup->m_hWnd, &r);
            if (plat::PtInRect(&r, screenPoint))
                return false;
        }
        m_popups.Close(*this);
        if (m_popupMenuButton)
            m_popupMenuButton->SetState(5);
        if (m_popupTemplateButton)
            m_popupTemplateButton->SetState(5);
        m_popupMenuButton = nullptr;
        m_popupTemplateButton = nullptr;
        if (m_hWnd && m_initialised)
            RurorContent();
        return true;
    }
    if (m_infoWindowOpen && m_infoWindow) {
        if (testPoint && m_infoWindow->m_hWnd) {
            plat::RECT r { 0, 0, 0, 0 };
            plat::GetWindowRect(m_infoWindow->m_hWnd, &r);
            if (plat::PtInRect(&r, screenPoint))
                return false;
        }
        if (m_infoWindow->m_hWnd && plat::IsWindow(m_infoWindow->m_hWnd)) {
            m_infoWindow->ShowWindow(plat::SW_HIDE);
            m_infoWindow->DestroyWindow();
        }
        m_infoWindow.reset();
        m_infoWindowOpen = false;
        return true;
    }
    return false;
}

void MainDialog::ShowInfoWindow(const std::wstring& text, plat::POINT screenPoint, Component*)
{
    ClosePopup(plat::POINT { 0, 0 }, false);
    m_infoWindow = std::make_unique<InfoWindow>(text, screenPoint, this);
    m_infoWindow->Show();
    m_infoWindowOpen = true;
}

std::wstring MainDialog::GetPlacement()
{
    if (!m_hWnd || !plat::IsWindow(m_hWnd))
        return m_placement;
    plat::RECT r { 0, 0, 0, 0 };
    GetWindowRect(&r);
    return FormatPlacement(r);
}

void MainDialog::CentreOnWorkArea()
{
    plat::RECT work { 0, 0, 0, 0 };
    plat::SystemParametersInfoW(plat::SPI_GETWORKAREA, 0, &work, 0);
    plat::RECT w { 0, 0, 0, 0 };
    GetWindowRect(&w);
    int width = w.right - w.left, height = w.bottom - w.top;
    const int v = GetMetrics().scrollHeight;
    plat::UINT flags = plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER;
    if (v > 0 || m_horizontalOverflow > 0) {
        m_resizing = true;
        if (v > 0 && !m_verticalScroll && m_containerPane->GetPaneControl()) {
            m_verticalScroll = std::make_unique<ScrollArea>();
            m_verticalScroll->content = m_containerPane->GetPaneControl()->m_hWnd;
            m_verticalScroll->visible = v;
        }
        if (v > 0)
            height = m_layout.NonClientHeight() + v + ScaleY(21) + ScaleY(35);
        if (m_horizontalOverflow > 0) {
            width = m_layout.NonClientWidth() + m_horizontalOverflow;
            if (!m_horizontalScroll && m_containerPane->GetPaneControl()) {
                m_horizontalScroll = std::make_unique<ScrollArea>();
                m_horizontalScroll->content = m_containerPane->GetPaneControl()->m_hWnd;
                m_horizontalScroll->visible = m_horizontalOverflow;
                m_horizontalScroll->vertical = false;
                const RECT* root = m_root->GetRect();
                m_horizontalScroll->extent = root->right - root->left;
                SetScrollRange(*m_horizontalScroll);
            }
        }
    } else {
        flags |= plat::SWP_NOSIZE;
    }
    // Centred in the work area, wherever it starts (a panel may take the screen's top or left).
    int left = static_cast<int>(work.left) + std::max(0, static_cast<int>((work.right - work.left) - width) / 2);
    int top = static_cast<int>(work.top) + std::max(0, static_cast<int>((work.bottom - work.top) - height) / 2);
    SetWindowPos(nullptr, left, top, width, height, flags);
}

bool MainDialog::RestorePlacement(const std::wstring& placement)
{
    plat::RECT r { 0, 0, 0, 0 };
    bool valid = ParsePlacement(placement, r);
    if (valid) {
        int vx = plat::GetSystemMetrics(plat::SM_XVIRTUALSCREEN), vy = plat::GetSystemMetrics(plat::SM_YVIRTUALSCREEN);
        int vw = plat::GetSystemMetrics(plat::SM_CXVIRTUALSCREEN), vh = plat::GetSystemMetrics(plat::SM_CYVIRTUALSCREEN);
        valid = r.left >= vx && r.top >= vy && r.right <= vx + vw && r.bottom <= vy + vh;
        bool primary = r.left >= 0 && r.top >= 0 && r.right < plat::GetSystemMetrics(plat::SM_CXFULLSCREEN)
            && r.bottom < plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
        if (valid && primary) {
            plat::RECT work { 0, 0, 0, 0 };
            plat::SystemParametersInfoW(plat::SPI_GETWORKAREA, 0, &work, 0);
            valid = r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
        }
    }
    if (!valid) {
        if (m_hWnd && plat::IsWindow(m_hWnd))
            CentreOnWorkArea();
        return false;
    }
    m_placement = placement;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
    return true;
}

bool MainDialog::OnInitDialog()
{
    // The panes and controls are made and arranged without drawing; the first paint draws the
    // content once.
    m_graphics->SetWindow(m_hWnd);
    m_graphics->GetDoubleBuffer()->HoldDrawing(true);
    m_navigation->SetWindow(m_hWnd);
    MainWindow::OnInitDialog();
    m_layout.RegisterPane(1, m_headerPane);
    m_layout.RegisterPane(12, m_containerPane);
    for (int i = 0; i < 4; ++i)
        m_layout.RegisterPane(2 + i, m_tablePanes[i]);
    if (m_scrollContainerPane)
        m_layout.RegisterPane(13, m_scrollContainerPane);
    m_layout.RegisterPane(6, m_buttonPane);
    m_layout.MeasureNonClient(m_hWnd);

    // The widths are known before the windows exist, so the container gets its sideways scroll
    // bar when it is made.
    plat::RECT work { 0, 0, 0, 0 };
    m_horizontalOverflow = 0;
    if (plat::SystemParametersInfoW(plat::SPI_GETWORKAREA, 0, &work, 0)
        && work.right - work.left < m_layout.GetMinWidth())
        m_horizontalOverflow = (work.right - work.left) - 2 * ScaleX(4);
    int scrollBar = m_horizontalOverflow > 0 ? plat::GetSystemMetrics(plat::SM_CYHSCROLL) + 1 : 0;
    m_graphics->SetContentWidth(m_horizontalOverflow);
    m_graphics->SetBottomReserve(scrollBar);
    if (m_horizontalOverflow > 0) {
        std::function<void(int)> vertical;
        if (GetMetrics().scrollHeight > 0)
            vertical = [this](int amount) { ScrollVertical(amount); };
        m_containerPane->SetScrollCallbacks(vertical, [this](int amount) { ScrollHorizontal(amount); });
    }
    m_containerPane->SetHorizontalScrollBarHeight(scrollBar);

    const RECT provisional { 5, 5, 15, 15 };
    m_headerPane->CreateAt(m_hWnd, provisional);
    m_containerPane->CreateAt(m_hWnd, provisional);
    plat::HWND container = m_containerPane->GetPaneControl() ? m_containerPane->GetPaneControl()->m_hWnd : m_hWnd;
    for (PaneComponent* pane : m_tablePanes)
        pane->CreateAt(container, provisional);
    if (m_scrollContainerPane)
        m_scrollContainerPane->CreateAt(m_hWnd, provisional);
    plat::HWND barParent = m_scrollContainerPane && m_scrollContainerPane->GetPaneControl()
        ? m_scrollContainerPane->GetPaneControl()->m_hWnd
        : m_hWnd;
    m_buttonPane->CreateAt(barParent, provisional);

    m_layout.Initialise(m_hWnd, m_root.get(), this, m_horizontalOverflow, scrollBar);
    m_containerPane->ArrangeChildren();
    for (PaneComponent* pane : m_tablePanes)
        pane->ArrangeChildren();
    Window::SetOkEnabled(m_okEnabled);
    Window::SetClosable(m_cancelEnabled);
    if (m_scrollContainerPane)
        m_scrollContainerPane->ArrangeChildren();
    m_buttonPane->ArrangeChildren();
    m_headerPane->ArrangeChildren();
    RestorePlacement(m_placement);
    m_graphics->GetDoubleBuffer()->HoldDrawing(false);
    Show(true);
    m_initialised = true;
    ExecuteCommand("startUpdateThread");
    m_navigation->FocusInitial();
    return false;
}

void MainDialog::SetExpanded(bool expanded)
{
    if (!m_initialised) {
        m_expandSouthWest->SetValue(expanded);
        m_expandSouthEast->SetValue(expanded);
        m_tablePanes[2]->GetLayoutManager()->SetCollapsed(!expanded);
        m_tablePanes[3]->GetLayoutManager()->SetCollapsed(!expanded);
        return;
    }
    DoubleBuffer* buffer = m_graphics->GetDoubleBuffer();
    SetDrawingEnabled(false);
    buffer->HoldDrawing(true);
    m_expandSouthEast->SetValue(expanded);
    m_expandSouthWest->SetValue(expanded);
    int keep = VerticalScrollPosition(), keepSideways = HorizontalScrollPosition();
    ScrollVertical(-keep); // the layout works on the unscrolled windows
    ScrollHorizontal(-keepSideways);
    m_layout.SetExpanded(expanded);
    if (m_verticalScroll) {
        plat::RECT client { 0, 0, 0, 0 };
        GetClientRect(&client);
        LayOutScrolled(ContentWidth(client));
        ScrollVertical(keep);
    } else if (m_horizontalScroll) {
        LayOutFullWidth();
    }
    ScrollHorizontal(keepSideways);
    buffer->HoldDrawing(false);
    m_graphics->SetDrawingEnabledFlag(true);
    RurorContent(); // draws everything once and presents it
}

int MainDialog::FullClientHeight() { return m_layout.GetMinHeight() - m_layout.NonClientHeight(); }

int MainDialog::VerticalScrollLimit() const
{
    return m_verticalScroll ? std::max(0, m_verticalScroll->extent - m_verticalScroll->visible) : 0;
}

int MainDialog::HorizontalScrollLimit() const
{
    return m_horizontalScroll ? std::max(0, m_horizontalScroll->extent - m_horizontalScroll->visible) : 0;
}

void MainDialog::UpdateScrollRange()
{
    const RECT* root = m_root->GetRect();
    m_verticalScroll->extent = (root->bottom - root->top) - ScaleY(35) - ScaleY(21);
    SetScrollRange(*m_verticalScroll);
}

void MainDialog::SetScrollRange(const ScrollArea& area)
{
    ScrollBarControl* bar = m_containerPane->GetScrollBar(area.vertical);
    if (!bar || !bar->m_hWnd)
        return;
    plat::SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS | kSifDisableNoScroll;
    info.nMin = 0;
    info.nMax = area.extent - 1;
    info.nPage = static_cast<plat::UINT>(area.visible);
    info.nPos = area.position;
    bar->SetScrollInfo(&info, true);
}

int MainDialog::ContentWidth(const plat::RECT& client) const
{
    if (!m_horizontalScroll)
        return client.right - client.left;
    const RECT* root = m_root->GetRect();
    return root->right - root->left;
}

void MainDialog::LayOutFullWidth()
{
    plat::RECT client { 0, 0, 0, 0 };
    GetClientRect(&client);
    int width = ContentWidth(client), height = client.bottom - client.top;
    m_root->SetRect(plat::RECT { 0, 0, width, height });
    m_graphics->ResizeBuffer(m_root.get());
    if (m_layout.IsAttached())
        m_layout.ApplyContainerSize(width, height);
}

void MainDialog::LayOutScrolled(int width)
{
    int keep = m_verticalScroll->position, keepSideways = HorizontalScrollPosition();
    ScrollVertical(-keep);
    ScrollHorizontal(-keepSideways);
    int full = FullClientHeight();
    m_root->SetRect(plat::RECT { 0, 0, width, full });
    m_graphics->ResizeBuffer(m_root.get());
    UpdateScrollRange();
    if (m_layout.IsAttached())
        m_layout.ApplyContainerSize(width, full);
    // The bar's frame stays under the visible band; as a component it stands at the bottom of
    // the content, so the bar inside it is placed at the frame's top.
    if (m_scrollContainerPane) {
        int h = m_buttonPane->GetLayoutManager() ? m_buttonPane->GetLayoutManager()->GetPreferredHeight() : 0;
        m_scrollContainerPane->Component::SetRect(plat::RECT { 0, full - h, width, full });
        if (PaneControl* bar = m_buttonPane->GetPaneControl()) {
            RECT r = *m_buttonPane->GetRect();
            bar->SetRect(RECT { 0, 0, 0, 0 });
            bar->SetRect(r);
        }
    }
    ScrollVertical(keep);
    ScrollHorizontal(keepSideways);
}

bool MainDialog::ScrollIntoView(const plat::RECT& r)
{
    if (!m_verticalScroll && !m_horizontalScroll)
        return false;
    const RECT* root = m_root->GetRect();
    if (r.bottom <= ScaleY(21) || r.top >= root->bottom - ScaleY(35))
        return false; // in the fixed header or button bar
    bool scrolled = false;
    if (m_verticalScroll) {
        int top = ScaleY(21) + m_verticalScroll->position, bottom = top + m_verticalScroll->visible;
        if (m_horizontalScroll)
            bottom -= plat::GetSystemMetrics(plat::SM_CYHSCROLL) + 1;
        if (r.bottom > bottom)
            scrolled = ScrollVertical(r.bottom - bottom) != 0;
        else if (r.top < top)
            scrolled = ScrollVertical(r.top - top) != 0;
    }
    if (m_horizontalScroll) {
        int left = m_horizontalScroll->position, right = left + m_horizontalOverflow;
        if (m_verticalScroll)
            right -= plat::GetSystemMetrics(plat::SM_CXVSCROLL) + 1;
        if (r.right > right)
            scrolled = ScrollHorizontal(r.right - right) != 0 || scrolled;
        else if (r.left < left)
            scrolled = ScrollHorizontal(r.left - left) != 0 || scrolled;
    }
    return scrolled;
}

int MainDialog::ScrollVertical(int amount) { return ScrollBy(m_verticalScroll.get(), amount); }

int MainDialog::ScrollHorizontal(int amount) { return ScrollBy(m_horizontalScroll.get(), amount); }

int MainDialog::ScrollBy(ScrollArea* scroll, int amount)
{
    if (!scroll)
        return 0;
    ScrollArea& area = *scroll;
    int target = std::clamp(area.position + amount, 0, std::max(0, area.extent - area.visible));
    int applied = target - area.position;
    if (applied == 0)
        return 0;
    area.position = target;
    if (ScrollBarControl* bar = m_containerPane->GetScrollBar(area.vertical); bar && bar->m_hWnd)
        bar->SetScrollPos(target, true);
    // The windows inside the content move up (left) by what was applied (down or right for a
    // negative amount).
    int dx = area.vertical ? 0 : applied, dy = area.vertical ? applied : 0;
    for (plat::HWND child = plat::GetWindow(area.content, plat::GW_CHILD); child;
         child = plat::GetWindow(child, plat::GW_HWNDNEXT)) {
        plat::RECT r { 0, 0, 0, 0 };
        plat::GetWindowRect(child, &r);
        plat::POINT at { r.left, r.top };
        plat::ScreenToClient(area.content, &at);
        plat::SetWindowPos(child, nullptr, at.x - dx, at.y - dy, 0, 0,
                           plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    }
    m_graphics->Scroll(applied, area.vertical);
    return 1;
}

void MainDialog::OnClientResizing(const plat::RECT& client)
{
    if (m_verticalScroll) {
        LayOutScrolled(ContentWidth(client));
        return;
    }
    if (m_resizing && m_horizontalOverflow > 0)
        return; // the content keeps its full width; the window shows a band of it
    m_root->SetRect(plat::RECT { 0, 0, client.right - client.left, client.bottom - client.top });
    m_graphics->ResizeBuffer(m_root.get());
}

void MainDialog::OnClientResized(const plat::RECT& client)
{
    if (m_layout.IsAttached() && !m_resizing)
        m_layout.ApplyContainerSize(client.right - client.left, client.bottom - client.top);
    m_graphics->Present(nullptr);
}

void MainDialog::RurorContent()
{
    if (Gp::Graphics* g = m_graphics->GetDoubleBuffer()->GetGraphics(m_root.get())) {
        const RECT* r = m_root->GetRect();
        Gp::SolidBrush fill { Gp::Color(
            CGraphicalResourceManager::GetInstance()->GetGdiplusColor(0x80000001u, 1, 2)) };
        g->FillRectangle(&fill, r->left, r->top, r->right - r->left, r->bottom - r->top);
    }
    m_headerPane->Draw();
    if (m_containerPane)
        m_containerPane->Draw();
    else
        for (PaneComponent* pane : m_tablePanes)
            pane->Draw();
    m_buttonPane->Draw();
    m_graphics->Present(nullptr);
}

} // namespace qelan
