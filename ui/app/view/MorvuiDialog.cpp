#include "view/MorvuiDialog.h"

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "resources/ResourceManager.h"

#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
#include "toolkit/graphics/Metrics.h"
#include "plat/Window.h"

#include <algorithm>

namespace {

const wchar_t* const kSource = L"MorvuiDialog";

void Log(int level, const wchar_t* message) { UiLog::Write(level, kSource, message); }

// Position ids of the tiles of each column, by the column's tile count. Column 5 fills the two
// places of the right pane's second head (82, 83) and then that column's rows under it (74 to 80,
// shown with the expanded pane), so a tile of the definition beyond the head is placed, not refused.
constexpr int kTilePlaces = 6;
constexpr unsigned kTilePositions[6][kTilePlaces] = {
    { 46, 50, 54, 58, 0, 0 },
    { 47, 51, 55, 59, 0, 0 },
    { 48, 52, 56, 60, 0, 0 },
    { 49, 53, 57, 61, 0, 0 },
    { 73, 75, 77, 79, 0, 0 },
    { 82, 83, 74, 76, 78, 80 },
};
constexpr unsigned kPresetCardPositions[5] = { 62, 63, 64, 65, 81 };

// A one-line item: id, one value, the text, not selected, then off, on, on.
qelan::Item LineItem(int id, std::uint16_t value, const std::wstring& text)
{
    return qelan::Item(id, value, text, false, false, true);
}

} // namespace

MorvuiDialog::MorvuiDialog(const wchar_t* title, std::wstring printerModelKey, std::wstring userName, int userMenu,
                           qelan::ItemsActionCallback* okAction, qelan::ItemsActionCallback* secondAction,
                           qelan::ItemsActionCallback* cancelAction, bool accountingPage, bool accountingComplete,
                           qelan::ItemsActionCallback* helpMenuCallback, qelan::ItemsActionCallback* userMenuCallback,
                           int language)
    : m_language(language)
    , m_title(title ? title : L"")
    , m_okAction(okAction)
    , m_secondAction(secondAction)
    , m_cancelAction(cancelAction)
    , m_accountingPageWanted(accountingPage)
    , m_accountingComplete(accountingComplete)
    , m_printerModelKey(std::move(printerModelKey))
    , m_userName(std::move(userName))
    , m_userMenuWanted(userMenu)
    , m_helpMenuCallback(helpMenuCallback)
    , m_userMenuCallback(userMenuCallback)
{
    Log(UiLog::kTrace, L"Creating Morvui Dialog");
    qelan::InitializeMetrics(4);
    for (int column = 0; column <= 5; ++column)
        m_tileCounts[column] = 0;
    CreateMainDialog();
}

void MorvuiDialog::CreateMainDialog()
{
    Log(UiLog::kTrace, L"Creating ZWK...");
    ResourceManager* resources = ResourceManager::GetInstance(m_language);
    const int iconId = resources->GetIconId(L"icon.application.icon");
    m_mainDialog = qelan::CreateMainDialog(true, m_title, iconId, m_title, m_okAction, m_secondAction, m_cancelAction,
                                           nullptr);
    if (!m_mainDialog) {
        Log(UiLog::kFailure, L"ZWK creation failed");
        return;
    }
    if (qelan::IPushButton* ok = m_mainDialog->GetDialogButton(false))
        ok->SetItem(LineItem(0, 0, resources->GetText(L"text.general.ok")));
    if (qelan::IPushButton* cancel = m_mainDialog->GetDialogButton(true))
        cancel->SetItem(LineItem(0, 0, resources->GetText(L"text.general.cancel")));
    qelan::IWidget* menuPane = m_mainDialog->GetPane(1);
    if (qelan::IMenuButton* help = qelan::CreateMenuButtonComponent(menuPane, 3, 1206, m_helpMenuCallback))
        help->SetItemText(resources->GetText(L"text.menu.help"));
    if (m_userMenuWanted) {
        m_userMenuButton = qelan::CreateMenuButtonComponent(menuPane, 5, 1211, m_userMenuCallback);
        if (m_userMenuButton) {
            m_userMenuButton->SetItemText(m_userName);
            m_userMenuButton->SetName(resources->GetText(L"text.menu.userAuthentication.edit"));
        }
    }
    qelan::IExpandCollapse* south = m_mainDialog->GetExpandCollapseButton(4);
    qelan::IExpandCollapse* southEast = m_mainDialog->GetExpandCollapseButton(5);
    if (south && southEast) {
        for (qelan::IExpandCollapse* expander : { south, southEast }) {
            expander->SetStateText(true, resources->GetText(L"text.general.showmore"));
            expander->SetStateText(false, resources->GetText(L"text.general.showless"));
        }
    }
    Log(UiLog::kTrace, L"ZWK creation succeeded");
}

MorvuiDialog::~MorvuiDialog()
{
    Log(UiLog::kTrace, L"Destructing Morvui Dialog and release of ZWK...");
    if (m_mainDialog) {
        qelan::DestroyMainDialog(m_mainDialog);
        m_mainDialog = nullptr;
    }
    Log(UiLog::kTrace, L"Finished release of ZWK and destructing Morvui Dialog");
}

qelan::IWidget* MorvuiDialog::GetPane(int index) const { return m_mainDialog ? m_mainDialog->GetPane(index) : nullptr; }

int MorvuiDialog::GetTilePaneIndex(int column) const { return column >= 0 && column <= 3 ? 4 : 5; }

unsigned MorvuiDialog::GetTilePosition(int column)
{
    const int count = GetTileCount(column);
    unsigned position = 0;
    if (column >= 0 && column <= 5 && count >= 0 && count < kTilePlaces)
        position = kTilePositions[column][count];
    if (position == 0)
        Log(UiLog::kWarning, L"Invalid column for tile position definition!");
    return position;
}

int MorvuiDialog::GetTileCount(int column) const
{
    auto found = m_tileCounts.find(column);
    return found == m_tileCounts.end() ? 0 : found->second;
}

MorvuiTile* MorvuiDialog::AddDestinationTile(int column, int tileId, const std::wstring& title,
                                             const qelan::Item& current, const qelan::ItemList& comboItems,
                                             const qelan::ItemList& firstCheckItems,
                                             const qelan::ItemList& secondCheckItems,
                                             qelan::ItemsChangedCallback* comboCallback,
                                             qelan::ItemsChangedCallback* firstCheckCallback,
                                             qelan::ItemsChangedCallback* secondCheckCallback,
                                             const std::wstring& narrationSuffix, bool enabled)
{
    if (column > 5) {
        Log(UiLog::kWarning, L"Invalid column, cannot add tile");
        return nullptr;
    }
    if (!comboCallback || !firstCheckCallback)
        return nullptr;
    Log(UiLog::kTrace, L"Adding complex destination tile");
    const int paneIndex = GetTilePaneIndex(column);
    const unsigned position = GetTilePosition(column);
    qelan::IWidget* pane = GetPane(paneIndex);
    qelan::IContainerTile* container = nullptr;
    if (pane) {
        container = qelan::CreateContainerTileComponent(pane, position, tileId, { LineItem(0, 0, title) }, nullptr);
        if (!container)
            Log(UiLog::kWarning, L"ZWK tile creation failed");
    }
    if (!container) {
        Log(UiLog::kFailure, L"Could not create composed tile");
        throw MorvuiException("Morvui composed tile could not be created.");
    }
    qelan::Item value = current;
    value.text.clear();
    qelan::IStaticContent* staticContent = qelan::CreateStaticContentComponent(container, 118, tileId, { value });
    if (qelan::IComboBox* combo = qelan::CreateComboBoxComponent(container, 119, tileId, comboItems, comboCallback)) {
        combo->SetText(title + narrationSuffix);
        combo->SetEnabled(enabled);
    }
    qelan::ICheckBox* second = nullptr;
    if (!secondCheckItems.empty())
        second = qelan::CreateCheckBoxComponent(container, 121, tileId, secondCheckItems, secondCheckCallback);
    qelan::ICheckBox* first = qelan::CreateCheckBoxComponent(container, 120, tileId, firstCheckItems, firstCheckCallback);
    if (first) {
        // The check box's narration: its label and its ticked state.
        std::wstring label;
        bool ticked = false;
        auto selected = std::find_if(firstCheckItems.begin(), firstCheckItems.end(),
                                     [](const qelan::Item& item) { return item.selected; });
        if (selected != firstCheckItems.end()) {
            label = selected->text;
            ticked = selected == firstCheckItems.begin();
        } else if (!firstCheckItems.empty()) {
            label = firstCheckItems.front().text;
        }
        ResourceManager* resources = ResourceManager::GetInstance(m_language);
        first->SetText(title + label + L" " + resources->GetText(L"text.narration.checkboxControl") + L" "
                       + resources->GetText(ticked ? L"text.narration.checkboxcontrolChecked"
                                                   : L"text.narration.checkboxControlUnchecked"));
        first->SetEnabled(enabled);
    }
    ++m_tileCounts[column];
    container->SetEnabled(enabled);
    auto* tile = new MorvuiTile(container, staticContent);
    tile->AddWidget(first);
    tile->AddWidget(second);
    return tile;
}

MorvuiTile* MorvuiDialog::AddComposedTile(int column, int tileId, const std::wstring& title,
                                          const qelan::Item& current, qelan::ItemsActionCallback* callback,
                                          bool container, bool enabled)
{
    if (column > 5) {
        Log(UiLog::kWarning, L"Invalid column, cannot add tile");
        return nullptr;
    }
    Log(UiLog::kTrace, L"Adding composed tile");
    const int paneIndex = GetTilePaneIndex(column);
    const unsigned position = GetTilePosition(column);
    qelan::IWidget* pane = GetPane(paneIndex);
    auto fail = [] {
        Log(UiLog::kFailure, L"Could not create composed tile");
        throw MorvuiException("Morvui composed tile could not be created.");
    };
    if (!pane)
        fail();
    if (container) {
        qelan::IContainerTile* tile =
            qelan::CreateContainerTileComponent(pane, position, tileId, { LineItem(0, 0, title) }, callback);
        if (!tile) {
            Log(UiLog::kWarning, L"ZWK tile creation failed");
            fail();
        }
        tile->SetText(title + L" " + current.text);
        qelan::IStaticContent* staticContent = qelan::CreateStaticContentComponent(tile, 117, tileId, { current });
        ++m_tileCounts[column];
        tile->SetEnabled(enabled);
        auto* handle = new MorvuiTile(tile, staticContent);
        handle->AddWidget(tile);
        handle->AddWidget(staticContent);
        return handle;
    }
    qelan::IToggleTile* toggle = qelan::CreateToggleTileComponent(pane, position, tileId, title, current, callback);
    if (!toggle) {
        Log(UiLog::kWarning, L"ZWK tile creation failed");
        fail();
    }
    ++m_tileCounts[column];
    toggle->SetEnabled(enabled);
    return new MorvuiTile(toggle, MorvuiTile::kComposedToggle);
}

MorvuiTile* MorvuiDialog::AddDiscreteTile(int column, int tileId, const std::wstring& title,
                                          const qelan::Item& current, qelan::ItemsActionCallback* callback,
                                          bool enabled)
{
    if (column > 5) {
        Log(UiLog::kWarning, L"Invalid column, cannot add tile");
        return nullptr;
    }
    Log(UiLog::kTrace, L"Adding discrete tile");
    const int paneIndex = GetTilePaneIndex(column);
    const unsigned position = GetTilePosition(column);
    qelan::IToggleTile* toggle = nullptr;
    if (qelan::IWidget* pane = GetPane(paneIndex)) {
        toggle = qelan::CreateToggleTileComponent(pane, position, tileId, title, current, callback);
        if (toggle) {
            ++m_tileCounts[column];
            toggle->SetEnabled(enabled);
        } else {
            Log(UiLog::kWarning, L"ZWK tile creation failed");
        }
    }
    auto* tile = new (std::nothrow) MorvuiTile(toggle, MorvuiTile::kDiscrete);
    if (!tile) {
        Log(UiLog::kFailure, L"Could not create discrete tile");
        throw MorvuiException("Morvui discrete tile could not be created.");
    }
    return tile;
}

MorvuiTile* MorvuiDialog::AddNumericTile(int column, int tileId, const std::wstring& title, int minimum, int maximum,
                                         int value, qelan::IntChangedCallback* callback, const std::wstring& narration,
                                         bool enabled)
{
    if (column > 5) {
        Log(UiLog::kWarning, L"Invalid column, cannot add tile");
        return nullptr;
    }
    Log(UiLog::kTrace, L"Adding numeric tile");
    const int paneIndex = GetTilePaneIndex(column);
    const unsigned position = GetTilePosition(column);
    qelan::ISpinnerTile* spinner = nullptr;
    if (qelan::IWidget* pane = GetPane(paneIndex)) {
        spinner = qelan::CreateSpinnerTileComponent(pane, position, tileId, title, minimum, maximum, value, callback);
        if (spinner) {
            ++m_tileCounts[column];
            if (!narration.empty())
                spinner->SetText(narration);
            spinner->SetEnabled(enabled);
        } else {
            Log(UiLog::kWarning, L"ZWK tile creation failed");
        }
    }
    auto* tile = new (std::nothrow) MorvuiTile(spinner);
    if (!tile) {
        Log(UiLog::kTrace, L"Could not create numeric tile");
        throw MorvuiException("Morvui numeric tile could not be created.");
    }
    return tile;
}

qelan::IPresetCard* MorvuiDialog::AddPresetCard(int kind, int value, const std::wstring& title,
                                                const qelan::Item& item, void* /*context*/, int flag, bool saveable,
                                                qelan::ItemsActionCallback* callback, qelan::PresetNameCallback* save)
{
    if (!m_mainDialog || kind < 0 || kind > 4)
        return nullptr;
    qelan::IWidget* pane = GetPane(kind == 4 ? 5 : 4);
    if (!pane)
        return nullptr;
    qelan::IPresetCard* card
        = qelan::CreatePresetCardComponent(pane, kPresetCardPositions[kind], value, title, flag, item, callback, save);
    if (!card)
        return nullptr;
    card->SetEnabled(true);
    card->SetRenameEnabled(saveable);
    return card;
}

qelan::IPresetCard* MorvuiDialog::CreatePresetCard(short kind, int cardId, const std::wstring& title,
                                                   const qelan::Item& item, qelan::ItemsActionCallback* click,
                                                   int style, bool saveable, qelan::PresetNameCallback* save)
{
    return AddPresetCard(kind, cardId, title, item, nullptr, style, saveable, click, save);
}

void MorvuiDialog::AddTemplateButton(qelan::ItemsActionCallback* callback, qelan::TemplateNameCallback* rename)
{
    qelan::IWidget* pane = GetPane(6);
    if (!pane)
        return;
    m_templateButton = qelan::CreateTemplateButtonComponent(pane, 88, 1209, callback, rename);
    if (m_templateButton)
        m_templateButton->SetRenameEnabled(rename != nullptr);
}

void MorvuiDialog::CreateTemplateButton(
    qelan::ItemsActionCallback* buttonCallback, qelan::TemplateNameCallback* saveCallback)
{
    AddTemplateButton(buttonCallback, saveCallback);
}

void MorvuiDialog::UpdateTemplateButton(const std::wstring& value, bool flag)
{
    if (!m_templateButton)
        return;
    m_templateButton->SetTemplate(value, flag);
    m_templateButton->SetFlag(flag);
}

bool MorvuiDialog::IsExpanded() const { return m_mainDialog && m_mainDialog->IsExpanded(); }

void MorvuiDialog::Expand()
{
    if (m_mainDialog)
        m_mainDialog->SetExpanded(true);
}

void MorvuiDialog::Collapse()
{
    if (m_mainDialog)
        m_mainDialog->SetExpanded(false);
}

void MorvuiDialog::SetExpandState(int state)
{
    if (state)
        Expand();
    else
        Collapse();
}

void MorvuiDialog::SetTilePanesOption()
{
    auto* south = dynamic_cast<qelan::IPane*>(GetPane(4));
    auto* southEast = dynamic_cast<qelan::IPane*>(GetPane(5));
    if (south && southEast) {
        south->SetLayoutOption(true);
        southEast->SetLayoutOption(true);
    }
}

void MorvuiDialog::CloseSubMenuList()
{
    Log(UiLog::kTrace, L"closeSubMenuList");
    CloseSubMenu();
}

void MorvuiDialog::CloseSubMenu()
{
    if (m_mainDialog)
        m_mainDialog->ClosePopup();
}

void MorvuiDialog::OpenSubMenuList(const qelan::ItemList& entries, qelan::ItemsChangedCallback* callback,
                                   const qelan::ActionEvent& placement)
{
    Log(UiLog::kTrace, L"openSubMenuList");
    if (!m_mainDialog)
        return;
    const qelan::IDialogHeaderProperties header(LineItem(0, 0, L"Menu"), nullptr, nullptr);
    m_mainDialog->OpenMenuPopup(header, placement, entries, callback);
}

void MorvuiDialog::OpenDiscreteSettingWindow(int type, const std::wstring& title, std::vector<qelan::Item*> items,
                                             const qelan::ActionEvent& anchor, qelan::ItemsChangedCallback* selection,
                                             qelan::ItemDeleteCallback* second, unsigned short iconId,
                                             const qelan::Item& current, qelan::ItemsActionCallback* help)
{
    Log(UiLog::kTrace, L"Opening up discrete setting window");
    qelan::ItemList list;
    for (const qelan::Item* item : items)
        if (item)
            list.push_back(*item);
    if (list.empty() || !m_mainDialog)
        return;
    const qelan::IDialogHeaderProperties header(LineItem(0, iconId, title), nullptr, help);
    switch (type) {
    case 0: // the current choice shown above the list
        m_mainDialog->OpenInfoListPopup(header, anchor, current, std::move(list), selection);
        break;
    case 2:
        m_mainDialog->OpenListPopup(header, anchor, anchor.source, std::move(list), selection, second);
        break;
    case 3:
        m_mainDialog->OpenTemplatePopup(header, anchor, anchor.source, std::move(list), selection, second);
        break;
    default:
        m_mainDialog->OpenListPopup(header, anchor, std::move(list), selection);
        break;
    }
}

namespace {
std::atomic<MorvuiDialog::PrintAreaRunner> g_printAreaRunner { nullptr };
} // namespace

void MorvuiDialog::SetPrintAreaRunner(PrintAreaRunner runner) { g_printAreaRunner = runner; }

int MorvuiDialog::OpenPrintAreaWindow(std::map<int, std::wstring> printAreas, int printArea,
    std::map<int, std::wstring> margins, int margin, std::map<int, std::wstring> preserveContents, int preserveContent,
    const std::wstring& title, int& chosenPrintArea, int& chosenMargins, int& chosenPreserveContent, int topMargin,
    const qelan::ActionEvent& anchor, bool applicable)
{
    chosenPrintArea = -1;
    chosenMargins = -1;
    chosenPreserveContent = -1;
    PrintAreaRunner run = g_printAreaRunner.load();
    if (!run) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"The print area window is not available");
        return 2;
    }
    return run(title, printAreas, printArea, margins, margin, preserveContents, preserveContent, topMargin, anchor,
        m_language, applicable, chosenPrintArea, chosenMargins, chosenPreserveContent);
}

int MorvuiDialog::ShowContradictionDialog(const std::wstring& title, const std::wstring& message,
                                          const plat::RECT& placement, const plat::RECT& anchor)
{
    qelan::ISettingsDialog* window = qelan::CreateStackedSettingsDialog(6, 0, title, placement, anchor, m_mainDialog);
    DriverOKAction okAction;
    DriverCancelAction cancelAction;
    if (!window)
        return 2;
    ResourceManager* resources = ResourceManager::GetInstance(m_language);
    window->SetButtonBarVisible(true);
    window->AddButton(0, &okAction, 94);
    if (qelan::IPushButton* ok = window->GetButton(0))
        ok->SetItem(LineItem(0, 0, resources->GetText(L"text.general.ok")));
    window->AddButton(1, &cancelAction, 95);
    if (qelan::IPushButton* cancel = window->GetButton(1))
        cancel->SetItem(LineItem(0, 0, resources->GetText(L"text.general.cancel")));
    if (qelan::IPane* pane = window->GetPane(7)) {
        qelan::CreateStaticTextDialogComponent(pane, 101, 1210, message, 6);
        pane->SetText(message + L" " + resources->GetText(L"text.narration.cancelOrApproveContradiction"));
    }
    const int result = window->ShowModal();
    qelan::DestroySettingsDialog(window);
    return result;
}

int MorvuiDialog::ShowContradiction(const std::wstring& title, const std::wstring& message,
                                    const qelan::ActionEvent& anchor)
{
    return ShowContradictionDialog(title, message, anchor.parentArea, anchor.controlRect);
}

void MorvuiDialog::BuildInfoArea(const std::wstring& statusText, const std::wstring& iconKey1,
                                 const std::wstring& iconKey2, const std::wstring& iconKey3,
                                 const std::wstring& iconKey4, const std::wstring& infoText,
                                 qelan::ItemsActionCallback* infoCallback,
                                 qelan::ItemsActionCallback* accountingCallback,
                                 qelan::ItemsActionCallback* printerCallback, bool downloading, bool noHeader)
{
    auto* infoPane = dynamic_cast<qelan::PaneComponent*>(GetPane(3));
    if (!infoPane)
        return;
    ResourceManager* resources = ResourceManager::GetInstance(m_language);
    // The header is the information text beside the information icon, or empty without a header;
    // the line item is the information text, which the area shows as its button when there is an
    // information callback. Without a header and without a callback the header still carries the
    // text (without icon), so the information is shown.
    const bool headerText = !noHeader || !infoCallback;
    const qelan::Item header
        = LineItem(0, noHeader ? 0 : resources->GetIconId(L"icon.general.infoHeaderIcon"), headerText ? infoText : L"");
    const qelan::ItemList lines { LineItem(0, 0, infoText) };

    const std::wstring printerTitle =
        resources->GetText((L"text.printerModel." + m_printerModelKey).c_str());
    const short printerPage = infoPane->AddTab(printerTitle);
    if (qelan::IPane* page = infoPane->GetTab(printerPage)) {
        qelan::CreateInfoAreaDialogComponent(page, 32, 1202, header, lines, infoCallback, nullptr);
        m_printerLayoutButton = qelan::CreateLayoutButtonComponent(page, 33, 1203, printerCallback,
                                                                   &m_ownCancelAction);
        if (m_printerLayoutButton) {
            SetPrinterStatus(statusText, iconKey1, iconKey2, iconKey3, iconKey4);
            m_printerLayoutButton->SetImage(
                resources->GetIconId((L"icon.printerModel." + m_printerModelKey).c_str()), 5);
            infoPane->SelectTab(printerPage);
        }
    }
    if (!m_accountingPageWanted)
        return;
    m_accountingPageIndex = static_cast<unsigned short>(infoPane->AddTab(resources->GetText(L"text.general.accounting")));
    if (qelan::IPane* page = infoPane->GetTab(m_accountingPageIndex)) {
        qelan::CreateInfoAreaDialogComponent(page, 32, 1202, header, lines, infoCallback, nullptr);
        m_accountingLayoutButton = qelan::CreateLayoutButtonComponent(page, 33, 1207, accountingCallback,
                                                                      &m_ownCancelAction);
        if (m_accountingLayoutButton) {
            UpdateAccountingStatus(true, m_accountingComplete, downloading);
            m_accountingLayoutButton->SetImage(resources->GetIconId(L"icon.accounting.large"), 5);
        }
    }
}

void MorvuiDialog::SetPrinterStatus(const std::wstring& statusText, const std::wstring& iconKey1,
                                    const std::wstring& iconKey2, const std::wstring& iconKey3,
                                    const std::wstring& iconKey4)
{
    if (!m_printerLayoutButton)
        return;
    ResourceManager* resources = ResourceManager::GetInstance(m_language);
    m_printerLayoutButton->SetDescription(statusText, 3);
    const std::wstring* keys[] = { &iconKey1, &iconKey2, &iconKey3, &iconKey4 };
    for (int cell = 3; cell <= 6; ++cell) {
        const std::wstring& key = *keys[cell - 3];
        if (!key.empty())
            m_printerLayoutButton->SetIcon(cell, resources->GetIconId(key.c_str()));
    }
}

void MorvuiDialog::UpdateAccountingStatus(bool available, bool complete, bool downloading)
{
    m_accountingComplete = complete;
    auto* infoPane = dynamic_cast<qelan::PaneComponent*>(GetPane(3));
    if (!m_accountingLayoutButton || !infoPane)
        return;
    ResourceManager* resources = ResourceManager::GetInstance(m_language);
    auto text = [resources](const wchar_t* key) { return std::wstring(resources->GetText(key)); };
    const bool incomplete = !downloading && available && !complete;
    std::wstring status;
    if (downloading)
        status = text(L"text.accounting.download.info");
    else if (!available)
        status = text(L"text.accounting.no.info");
    else if (complete)
        status = text(L"text.accounting.complete") + L" " + text(L"text.accounting.complete.descr");
    else
        status = text(L"text.accounting.incomplete") + L" " + text(L"text.accounting.incomplete.descr");
    m_accountingLayoutButton->SetDescription(status, 3);
    if (incomplete) {
        infoPane->SetTabIcon(m_accountingPageIndex, resources->GetIconId(L"icon.accounting.status.ko"));
        infoPane->SelectTab(m_accountingPageIndex);
    } else {
        infoPane->ClearTabIcon(m_accountingPageIndex);
    }
}

void MorvuiDialog::SetUserName(const std::wstring& userName)
{
    m_userName = userName;
    if (m_userMenuButton)
        m_userMenuButton->SetItemText(m_userName);
}

void MorvuiDialog::SetCommandHandler(std::function<void(const std::string&)>& handler)
{
    if (auto* dialog = dynamic_cast<qelan::MainDialog*>(m_mainDialog))
        dialog->SetCommandHandler(handler);
    handler = nullptr;
}

void MorvuiDialog::SendCommand(const char* command)
{
    if (!command)
        return;
    if (plat::HWND window = GetWindowHandle())
        plat::SendMessageW(window, plat::WM_USER, reinterpret_cast<plat::WPARAM>(command), 0);
}

plat::HWND MorvuiDialog::GetWindowHandle() const
{
    auto* dialog = dynamic_cast<qelan::MainDialog*>(m_mainDialog);
    return dialog ? dialog->m_hWnd : nullptr;
}

void MorvuiDialog::Dispose()
{
    Log(UiLog::kTrace, L"Disposing Morvui Dialog");
    if (m_mainDialog) {
        m_disposed = true;
        m_mainDialog->Close();
    }
}

int MorvuiDialog::Show()
{
    Log(UiLog::kTrace, L"Performing show operation on ZWK");
    if (!m_mainDialog) {
        Log(UiLog::kFailure, L"Could not create ZWK main dialog");
        throw MorvuiException("Could not create the ZWK main dialog.");
    }
    const int result = m_mainDialog->ShowModal();
    if (result == 0)
        return 0;
    if (result == 1)
        return m_disposed ? 2 : 1;
    return 3;
}
