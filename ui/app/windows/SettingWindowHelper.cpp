/*
 * Builds a settings dialog, fills its content pane with rows and lets callers reach those rows by
 * number afterwards. The constructor creates the dialog and wires its buttons; the Add methods
 * then fetch the pane, make a component in it, set it up and mostly enter it in the id table.
 * Setters and getters look the id up there and cast the widget to the kind they need, so a row has
 * to be added before it can be changed or read. The destructor takes the dialog down while the
 * callbacks owned by the helper still exist.
 */
#include "windows/SettingWindowHelper.h"

#include "windows/HelpCallback.h"
#include "windows/Narration.h"
#include "toolkit/components/Bars.h"
#include "toolkit/components/Panes.h"
#include "toolkit/components/TableComponents.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
#include "resources/ResourceManager.h"
#include "view/DialogActions.h"

namespace {

// Every row is created with this one position, so it does not tell rows apart; their ids do.
constexpr unsigned kStackPosition = 101;
constexpr int kContentPane = 7;
// A footer button has a position, given here, and a separate number: 0 for OK, 1 for Cancel or
// Close. AddButton takes both, GetButton takes the number.
constexpr int kOkPosition = 94;
constexpr int kCancelPosition = 95;
// Caption buttons are numbered apart from the footer: 0 is the close button here, while footer
// button 0 is OK.
constexpr int kHelpButton = 1;
constexpr int kCloseButton = 0;

std::wstring CheckBoxNarration(ResourceManager* resources, const std::wstring& text, bool checked)
{
    std::wstring narration;
    BuildCheckBoxNarration(resources, narration, checked, text);
    return narration;
}

std::wstring RadioNarration(ResourceManager* resources, const std::wstring& text, bool selected)
{
    std::wstring narration;
    BuildRadioNarration(resources, narration, selected, text);
    return narration;
}

// The text a check box or radio row is narrated with: its label, else its first choice's text.
std::wstring NarratedText(const std::wstring& label, const std::vector<DiscreteChoice*>& choices)
{
    // With an empty label the list must have an entry, since at(0) throws std::out_of_range on an
    // empty vector. A null choice, or one without an item, gives an empty text.
    if (!label.empty())
        return label;
    const DiscreteChoice* first = choices.at(0);
    return first && first->item ? first->item->text : std::wstring();
}

// A missing choice becomes the empty item instead of being dropped, so the items of a combo box or
// radio row keep the positions of their choices: { A, null, C } gives three items, the second one
// empty.
qelan::Item ItemOf(const DiscreteChoice* choice)
{
    return choice && choice->item ? *choice->item : SettingWindowHelper::EmptyItem();
}

} // namespace

qelan::Item SettingWindowHelper::EmptyItem()
{
    return qelan::Item(0, 0, L"", false, false, true); // not selected, no delete mark, enabled
}

SettingWindowHelper::SettingWindowHelper(int language, const std::wstring& helpTopic, const std::wstring& title,
    const qelan::ActionEvent& anchor, int iconId, bool showIcon, bool closeOnly, const std::wstring& okText,
    qelan::ItemsActionCallback* okAction, qelan::ItemsActionCallback* cancelAction)
    : m_language(language)
    , m_resources(ResourceManager::GetInstance(language))
    , m_helpCallback(std::make_unique<HelpCallback>(language, helpTopic))
{
    // Without the icon the caller's `iconId` is ignored: `showIcon` false and `iconId` 12 give
    // kind 1 and icon -1.
    int kind = showIcon ? 0 : 1;
    int icon = showIcon ? iconId : -1;
    m_window = qelan::CreateStackedSettingsDialog(kind, icon, title, anchor.parentArea, anchor.controlRect,
                                                  anchor.dialog);
    // Nothing is wired without a window. Content() then answers null, which stops the Add methods
    // before they create anything.
    if (!m_window)
        return;
    // Both actions are settled before any button is wired, because the caption's close button and
    // the footer share the cancel action. A standard action made here is owned by the helper; one
    // passed in is only forwarded, and the helper neither stores nor deletes it.
    if (!cancelAction) {
        m_cancelAction = std::make_unique<DriverCancelAction>();
        cancelAction = m_cancelAction.get();
    }
    if (!okAction) {
        m_okAction = std::make_unique<DriverOKAction>();
        okAction = m_okAction.get();
    }
    m_window->SetCaptionButtonVisible(kHelpButton, true);
    m_window->SetCaptionButtonCallback(kHelpButton, m_helpCallback.get());
    m_window->SetCaptionButtonVisible(kCloseButton, true);
    m_window->SetCaptionButtonCallback(kCloseButton, cancelAction);
    m_window->SetButtonBarVisible(true);
    // The single button takes Cancel's number, position and action, so it acts like the caption's
    // close button. No button 0 is added in this case, so code that asks for it must accept null.
    if (closeOnly) {
        m_window->AddButton(1, cancelAction, kCancelPosition);
        if (qelan::IPushButton* close = m_window->GetButton(1))
            close->SetItem(qelan::Item(0, 0, Text(L"text.general.close")));
        return;
    }
    m_window->AddButton(0, okAction, kOkPosition);
    m_window->AddButton(1, cancelAction, kCancelPosition);
    // `okText` changes the caption only; the button keeps number 0 and the OK action.
    if (qelan::IPushButton* ok = m_window->GetButton(0))
        ok->SetItem(qelan::Item(0, 0, okText.empty() ? Text(L"text.general.ok") : okText));
    if (qelan::IPushButton* cancel = m_window->GetButton(1))
        cancel->SetItem(qelan::Item(0, 0, Text(L"text.general.cancel")));
}

SettingWindowHelper::~SettingWindowHelper()
{
    // The table holds borrowed pointers, so it is emptied before the window goes. The window is
    // destroyed in the destructor's body because members are destroyed after it: the help, OK and
    // Cancel actions are still alive while the dialog is torn down.
    m_controls.clear();
    qelan::DestroySettingsDialog(m_window);
}

std::wstring SettingWindowHelper::Text(const wchar_t* key) const
{
    // Without a resource manager a text is empty rather than an error, so the window can still be
    // built.
    return m_resources ? m_resources->Text(key) : std::wstring();
}

int SettingWindowHelper::ShowModal()
{
    if (!m_window)
        return 2;
    int result = m_window->ShowModal();
    // Results 0 and 1 pass through and the rest is folded into 2: 5 and -1 both become 2, which
    // leaves callers three outcomes to handle.
    return result == 0 || result == 1 ? result : 2;
}

void SettingWindowHelper::Relayout()
{
    if (m_window)
        m_window->Relayout();
}

void SettingWindowHelper::EnableOkButton(bool enabled)
{
    if (m_window)
        m_window->SetOkEnabled(enabled);
}

qelan::IWidget* SettingWindowHelper::GetControl(int id) const
{
    // Unlike operator[], find adds no null entry for an unknown id.
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// A dynamic_cast of a null pointer gives null too, so an unknown id and a widget of another kind
// end alike and callers need one test. The body stands here and not in the header, so other source
// files cannot instantiate it.
template<class T>
T* SettingWindowHelper::Find(int id) const
{
    return dynamic_cast<T*>(GetControl(id));
}

// The pane is fetched anew on each call instead of being kept. Null stands for a missing window as
// well as a missing pane, so the Add methods get by with this one test.
qelan::IPane* SettingWindowHelper::Content() const
{
    return m_window ? m_window->GetPane(kContentPane) : nullptr;
}

// The table does not own the widgets. Registering an id twice replaces the earlier entry, and the
// first widget can then no longer be reached by id. Null is skipped, so the result of a failed
// creation may be passed in directly.
void SettingWindowHelper::Register(int id, qelan::IWidget* widget)
{
    if (widget)
        m_controls[id] = widget;
}

// Each call uses up a number of the counter, even when the caller gives an id or there is no pane.
// In a new frame AddMargin(0), AddMargin(50) and AddMargin(0) get the ids 9990, 50 and 9992.
// Presenters should keep their own ids out of the range from 9990 up, or entries would replace
// each other.
void SettingWindowHelper::AddGap(int id, int gapKind)
{
    int own = m_nextControlId++;
    if (id == 0)
        id = own;
    if (qelan::IPane* pane = Content())
        Register(id, qelan::CreateMarginDialogComponent(pane, kStackPosition, id, gapKind));
}

void SettingWindowHelper::AddSmallMargin(int id) { AddGap(id, 1); }

void SettingWindowHelper::AddMargin(int id) { AddGap(id, 0); }

// The header is not entered in the id table, so GetControl and the setters cannot find it. A
// caption that has to be hidden or renamed later needs AddLabel or AddGroupHeader.
void SettingWindowHelper::AddHeader(int id, const std::wstring& text)
{
    if (qelan::IPane* pane = Content())
        if (auto* header = qelan::CreateHeaderDialogComponent(pane, kStackPosition, id))
            header->SetLabel(text, false);
}

void SettingWindowHelper::AddLabel(int id, const std::wstring& text)
{
    qelan::IPane* pane = Content();
    // Without a pane the null goes to Register, which ignores it, so no early return is needed.
    Register(id, pane ? qelan::CreateStaticTextDialogComponent(pane, kStackPosition, id, text, 2) : nullptr);
}

void SettingWindowHelper::AddGroupHeader(int id, const std::wstring& caption)
{
    qelan::IPane* pane = Content();
    auto* header = pane ? qelan::CreateGroupHeaderDialogComponent(pane, kStackPosition, id) : nullptr;
    if (!header)
        return;
    header->SetLabel(caption, false);
    header->SetName(caption);
    Register(id, header);
}

void SettingWindowHelper::AddImage(int id, std::uint16_t imageId)
{
    qelan::IPane* pane = Content();
    auto* image = pane ? qelan::CreateImageDialogComponent(pane, kStackPosition, id, imageId) : nullptr;
    if (!image)
        return;
    Register(id, image);
    image->SetValue(imageId);
}

void SettingWindowHelper::AddButton(int id, qelan::ItemsActionCallback* callback, const std::wstring& text)
{
    qelan::IPane* pane = Content();
    auto* button = pane ? qelan::CreateButtonDialogComponent(pane, kStackPosition, id, callback) : nullptr;
    if (!button)
        return;
    // The button's only entry is the empty item with a text, so the item's id is 0. The control is
    // told apart by `id`, not by its item.
    qelan::Item item = EmptyItem();
    item.text = text;
    button->SetItems({ item });
    Register(id, button);
}

// The component is returned so that the caller can go on setting it up. It is null when no row was
// made, so it must be tested before use.
qelan::ICheckBoxDialogComponent* SettingWindowHelper::AddCheckBox(int id, const std::wstring& label,
                                                                  qelan::ItemsChangedCallback* callback,
                                                                  const std::vector<DiscreteChoice*>& choices,
                                                                  const DiscreteChoice* checkedChoice,
                                                                  bool centreLabel)
{
    qelan::IPane* pane = Content();
    auto* check = pane ? qelan::CreateCheckBoxDialogComponent(pane, kStackPosition, id, callback) : nullptr;
    if (!check)
        return nullptr;
    Register(id, check);
    check->SetLabel(label, false);
    check->SetVerticalCentering(centreLabel);
    const DiscreteChoice* first = choices.empty() ? nullptr : choices.front();
    qelan::ItemList items { ItemOf(first) };
    // A check box shows its unchecked and its checked entry; one choice serves as both.
    if (choices.size() < 2)
        items.push_back(ItemOf(first));
    check->SetItems(items);
    // Being checked is expressed by a value that is not empty: the checked choice's item, or else
    // an empty list. IsChecked relies on this, so an unchecked box must not be given an item here.
    check->SetValue(checkedChoice ? qelan::ItemList { ItemOf(checkedChoice) } : qelan::ItemList {});
    check->SetText(CheckBoxNarration(m_resources, NarratedText(label, choices), checkedChoice != nullptr));
    return check;
}

void SettingWindowHelper::AddCheckBoxWithIllustration(int id, const std::wstring& label,
                                                      qelan::ItemsChangedCallback* callback,
                                                      const qelan::ItemList& items)
{
    qelan::IPane* pane = Content();
    auto* check = pane ? qelan::CreateCheckBoxWithIllustrationDialogComponent(pane, kStackPosition, id, callback)
                       : nullptr;
    if (!check)
        return;
    Register(id, check);
    check->SetLabel(label, false);
    check->SetItems(items);
    // The state is read from the first item alone, which must have id 1 and be selected. A first
    // item with id 0, or a selected item further down, is narrated as unchecked. This decides only
    // the narration; the box gets the items as they are.
    bool checked = !items.empty() && items.front().id == 1 && items.front().selected;
    check->SetText(CheckBoxNarration(m_resources, label, checked));
}

void SettingWindowHelper::AddComboBox(const std::vector<DiscreteChoice*>& choices, int id,
                                      qelan::ItemsChangedCallback* callback, const qelan::Item* selectedItem,
                                      const std::wstring& label, bool enabled)
{
    qelan::IPane* pane = Content();
    auto* combo = pane ? qelan::CreateComboBoxDialogComponent(pane, kStackPosition, id, callback, false, false)
                       : nullptr;
    if (!combo)
        return;
    combo->SetLabel(label, false);
    // Check boxes and radio rows put a composed narration here; a combo box gets its plain label.
    combo->SetText(label);
    Register(id, combo);
    qelan::ItemList items;
    for (const DiscreteChoice* choice : choices)
        items.push_back(ItemOf(choice));
    combo->SetItems(items);
    // The selection follows the items it belongs to. With a null `selectedItem` no value is set,
    // and the component keeps whatever it shows by itself.
    if (selectedItem)
        combo->SetValue({ *selectedItem });
    combo->SetEnabled(enabled);
}

// The row is one control with a list of items and a single narration for all of them. That text
// says selected as soon as `selectedChoice` is not null, whichever choice it is.
qelan::IRadioButtonDialogComponent* SettingWindowHelper::AddRadioButtons(int id, const std::wstring& label,
                                                                         qelan::ItemsChangedCallback* callback,
                                                                         const std::vector<DiscreteChoice*>& choices,
                                                                         const DiscreteChoice* selectedChoice,
                                                                         bool centreLabel)
{
    qelan::IPane* pane = Content();
    auto* radio = pane ? qelan::CreateRadioButtonDialogComponent(pane, kStackPosition, id, callback) : nullptr;
    if (!radio)
        return nullptr;
    Register(id, radio);
    radio->SetLabel(label, false);
    radio->SetVerticalCentering(centreLabel);
    qelan::ItemList items;
    for (const DiscreteChoice* choice : choices)
        items.push_back(ItemOf(choice));
    radio->SetItems(items);
    radio->SetValue(selectedChoice ? qelan::ItemList { ItemOf(selectedChoice) } : qelan::ItemList {});
    radio->SetText(RadioNarration(m_resources, NarratedText(label, choices), selectedChoice != nullptr));
    return radio;
}

qelan::IEditBoxDialogComponent* SettingWindowHelper::AddEditBox(int id, const std::wstring& label,
                                                                const std::wstring& text,
                                                                qelan::TextChangedCallback* callback,
                                                                const std::wstring& hint, const std::wstring& name,
                                                                const std::wstring& narration)
{
    qelan::IPane* pane = Content();
    auto* edit = pane ? qelan::CreateEditBoxDialogComponent(pane, kStackPosition, id, label, text, callback, 0)
                      : nullptr;
    if (!edit)
        return nullptr;
    Register(id, edit);
    edit->SetLabel(label, false);
    // An empty hint, name or narration counts as not given: its setter is skipped and the
    // component keeps what it has, so these parameters cannot be used to blank a text.
    if (!hint.empty())
        edit->SetHint(hint);
    if (!name.empty())
        edit->SetName(name);
    if (!narration.empty())
        edit->SetText(narration);
    return edit;
}

// Table and buttons share the id table. Each button is entered under its own id, so PressButton
// and SetButtonItem can address it, and the table follows under `id`. These ids have to differ:
// the table is registered last and would take over the entry of a button with the same id.
void SettingWindowHelper::AddTableButtons(int id, int imageId, std::uint16_t rows, std::uint16_t columns,
                                          const std::vector<TableButton>& buttons, const std::wstring& label)
{
    qelan::IPane* pane = Content();
    auto* table = pane ? qelan::CreateTableButtonsComponent(pane, kStackPosition, id, imageId, rows, columns)
                       : nullptr;
    if (!table)
        return;
    table->SetLabel(label, false);
    for (const TableButton& button : buttons) {
        qelan::IPushButton* made
            = qelan::CreateTableBitmapButton(table, button.id, button.row, button.column, button.item, button.callback);
        // A button that could not be made is left out and the remaining ones are still created.
        if (!made)
            continue;
        made->SetVisible(button.visible);
        Register(button.id, made);
    }
    Register(id, table);
}

void SettingWindowHelper::AddMultiColumnList(int id, qelan::MultipleItem header, int columns, qelan::RowList rows,
    qelan::RowsChangedCallback* callback, std::vector<int> columnWidths)
{
    qelan::IPane* pane = Content();
    auto* list = pane ? qelan::CreateMultiColumnListComponent(pane, kStackPosition, id, std::move(header), columns,
                                                              std::move(rows), callback, 0)
                      : nullptr;
    // The widths are set through the concrete class, so the interface pointer is cast first. A
    // missing list gives null here as well, and the widths are then dropped.
    if (auto* component = dynamic_cast<qelan::MultiColumnListComponent*>(list); component && !columnWidths.empty())
        component->SetColumnWidthPercentages(std::move(columnWidths));
    // The id table stores IWidget pointers, hence the cast; if it gives null, nothing is
    // registered.
    Register(id, dynamic_cast<qelan::IWidget*>(list));
}

void SettingWindowHelper::AddTable(int id, const std::wstring& label, qelan::MultipleItem columns, int columnCount,
                                   qelan::RowList rows, qelan::RowsChangedCallback* callback)
{
    qelan::IPane* pane = Content();
    // Columns and rows are moved into the call, so the parameters must not be read after it.
    auto* table = pane ? qelan::CreateTableDialogComponent(pane, kStackPosition, id, std::move(columns), columnCount,
                                                           std::move(rows), label, callback)
                       : nullptr;
    Register(id, dynamic_cast<qelan::IWidget*>(table));
}

// The map is sorted by button id, so the buttons are created in ascending order however the caller
// inserted them: ids 12 and 3 give 3, then 12. Reordering a toolbar means changing its ids.
void SettingWindowHelper::AddToolbar(int id, std::map<int, ToolbarButton> buttons)
{
    qelan::IPane* pane = Content();
    qelan::IBarComponent* bar = pane ? qelan::CreateToolbar(pane, static_cast<int>(kStackPosition), id) : nullptr;
    if (!bar)
        return;
    for (const auto& [buttonId, button] : buttons) {
        qelan::IPushButton* made = qelan::CreateBarPushButton(bar, buttonId, button.item, button.callback);
        if (!made)
            continue;
        made->SetName(button.name);
        Register(buttonId, made);
    }
    Register(id, bar);
}

void SettingWindowHelper::AddInkDetails(int id, const qelan::InkLevels& inks,
                                        std::vector<qelan::InkDetailsEntry> entries, bool symbolicBlack)
{
    qelan::IPane* pane = Content();
    if (!pane)
        return;
    std::array<std::wstring, 4> names { Text(L"text.general.inkdetails.black"), Text(L"text.general.inkdetails.cyan"),
                                        Text(L"text.general.inkdetails.magenta"),
                                        Text(L"text.general.inkdetails.yellow") };
    auto* details = qelan::CreateInkDetailsDialogComponent(pane, kStackPosition, id, inks, std::move(entries),
                                                           symbolicBlack, names);
    if (!details)
        return;
    Register(id, details);
    // A pane exists only with a window, so `m_window` needs no test here. A window made with
    // `closeOnly` was given no button 0, hence the null check; its button 1 merely gets the same
    // Close text again.
    if (qelan::IPushButton* ok = m_window->GetButton(0))
        ok->SetVisible(false);
    // Only the caption changes: the button keeps the cancel action it was created with.
    if (qelan::IPushButton* close = m_window->GetButton(1))
        close->SetItem(qelan::Item(0, 0, Text(L"text.general.close")));
}

// This setter and the next two need no more than an IWidget, so they reach every registered
// control, including tables, toolbars and their single buttons.
void SettingWindowHelper::SetControlEnabled(int id, bool enabled)
{
    if (qelan::IWidget* widget = GetControl(id))
        widget->SetEnabled(enabled);
}

void SettingWindowHelper::SetControlVisible(int id, bool visible)
{
    if (qelan::IWidget* widget = GetControl(id))
        widget->SetVisible(visible);
}

void SettingWindowHelper::SetControlName(int id, const std::wstring& text)
{
    if (qelan::IWidget* widget = GetControl(id))
        widget->SetName(text);
}

bool SettingWindowHelper::IsChecked(int id) const
{
    auto* check = Find<qelan::ICheckBoxDialogComponent>(id);
    // False also covers an id that is unknown or not a check box, so it does not prove that the
    // box exists.
    return check && !check->GetValue().empty();
}

void SettingWindowHelper::SetChecked(int id, const qelan::ItemList& items)
{
    auto* check = Find<qelan::ICheckBoxDialogComponent>(id);
    if (!check)
        return;
    check->SetValue(items);
    // The narration contains the state, so it is rebuilt whenever the value changes here;
    // otherwise the old state would still be read aloud.
    check->SetText(CheckBoxNarration(m_resources, check->GetLabel(), !items.empty()));
}

void SettingWindowHelper::SetIllustration(int id, const std::vector<std::uint16_t>& illustration)
{
    if (auto* check = Find<qelan::ICheckBoxWithIllustrationDialogComponent>(id))
        check->SetIllustration(illustration);
}

qelan::Item SettingWindowHelper::GetSelectedItem(int id) const
{
    auto* combo = Find<qelan::IComboBoxDialogComponent>(id);
    if (!combo)
        return EmptyItem();
    qelan::ItemList selection = combo->GetValue();
    // No combo box and no selection both end in the empty item, so callers cannot tell them apart
    // by its id 0. Of several selected items the first is returned.
    return selection.empty() ? EmptyItem() : selection.front();
}

void SettingWindowHelper::SetComboBoxItems(int id, const qelan::ItemList& items)
{
    auto* combo = Find<qelan::IComboBoxDialogComponent>(id);
    if (!combo)
        return;
    combo->SetItems(items);
    // The new selection comes from the items' own `selected` flags: of items 1, 2 and 3 with 2
    // flagged, the value becomes { 2 }. With none flagged an empty list is set, so the old
    // selection is not carried over to the new items.
    qelan::ItemList selection;
    for (const qelan::Item& item : items)
        if (item.selected)
            selection.push_back(item);
    combo->SetValue(selection);
    combo->SetText(combo->GetLabel());
}

std::wstring SettingWindowHelper::GetText(int id) const
{
    auto* edit = Find<qelan::IEditBoxDialogComponent>(id);
    // An empty result means either an empty field or no edit box under this id.
    return edit ? edit->GetValue() : std::wstring();
}

void SettingWindowHelper::SetText(int id, const std::wstring& text)
{
    if (auto* edit = Find<qelan::IEditBoxDialogComponent>(id))
        edit->SetValue(text);
}

void SettingWindowHelper::SetImage(int id, std::uint16_t imageId)
{
    if (auto* image = Find<qelan::IImageDialogComponent>(id))
        image->SetValue(imageId);
}

void SettingWindowHelper::SetButtonItem(int id, const qelan::Item& item)
{
    // The buttons registered by AddTableButtons and AddToolbar are of this type, so both can be
    // given a new item here.
    if (auto* button = Find<qelan::IPushButton>(id))
        button->SetItem(item);
}

namespace {

// The pictures of the stamp position buttons: chosen inside and outside, not chosen inside and
// outside.
struct StampPositionPictures {
    int id;
    const wchar_t* selectedInside;
    const wchar_t* selectedOutside;
    const wchar_t* inside;
    const wchar_t* outside;
};

// The keys are written out because they follow no single pattern: the pictures for not chosen,
// inside end in "i" for 8809 to 8811, as in "tli", but 8812 has "br" and 8814 "ct". The centre
// button 8813 looks the same inside and outside. A new button needs its own row, or it gets the
// fallback pictures.
constexpr StampPositionPictures kStampPositionPictures[] = {
    { 8809, L"icon.stamping.top-inside", L"icon.stamping.top-outside", L"icon.stamp32.tli", L"icon.stamp32.tlo" },
    { 8810, L"icon.stamping.bottom-inside", L"icon.stamping.bottom-outside", L"icon.stamp32.bli", L"icon.stamp32.blo" },
    { 8811, L"icon.stamping.top-right-inside", L"icon.stamping.top-right-outside", L"icon.stamp32.tri",
        L"icon.stamp32.tro" },
    { 8812, L"icon.stamping.bottom-right-inside", L"icon.stamping.bottom-right-outside", L"icon.stamp32.br",
        L"icon.stamp32.bro" },
    { 8813, L"icon.stamping.center", L"icon.stamping.center", L"icon.stamp32.c", L"icon.stamp32.c" },
    { 8814, L"icon.stamping.center-top-inside", L"icon.stamping.center-top-outside", L"icon.stamp32.ct",
        L"icon.stamp32.cto" },
    { 8815, L"icon.stamping.center-bottom-inside", L"icon.stamping.center-bottom-outside", L"icon.stamp32.cb",
        L"icon.stamp32.cbo" },
    { 8816, L"icon.stamping.center-left-inside", L"icon.stamping.center-left-outside", L"icon.stamp32.cl",
        L"icon.stamp32.clo" },
    { 8817, L"icon.stamping.center-right-inside", L"icon.stamping.center-right-outside", L"icon.stamp32.cr",
        L"icon.stamp32.cro" },
};

const wchar_t* StampPositionPicture(int id, bool selected, bool outside)
{
    // For 8811, chosen and outside give "icon.stamping.top-right-outside", not chosen and inside
    // give "icon.stamp32.tri".
    for (const StampPositionPictures& p : kStampPositionPictures)
        if (p.id == id)
            return selected ? (outside ? p.selectedOutside : p.selectedInside) : (outside ? p.outside : p.inside);
    // An id without a row gets the inside pictures of 8809; `outside` plays no part here.
    return selected ? L"icon.stamping.top-inside" : L"icon.stamp32.tli";
}

} // namespace

void SettingWindowHelper::SetButtonState(int id, int state)
{
    if (auto* button = Find<qelan::IPushButton>(id))
        button->SetState(state);
}

void SettingWindowHelper::PressButton(int id) { SetButtonState(id, 1); }

void SettingWindowHelper::ReleaseButton(int id) { SetButtonState(id, 5); }

// Other buttons are not touched, so moving the choice takes two calls: for example
// ShowStampPositionUnselected for 8809, then ShowStampPositionSelected for 8811.
void SettingWindowHelper::ShowStampPositionSelected(int id, bool outside)
{
    PressButton(id);
    const std::uint16_t picture = m_resources ? m_resources->GetIconId(StampPositionPicture(id, true, outside)) : 0;
    // The item carries the button's id, and its selected flag stays false: the choice shows in the
    // draw state and the picture alone. The whole item is replaced, so a text set on the button
    // earlier is not kept.
    SetButtonItem(id, qelan::Item(id, picture, L"", false, false, true));
}

void SettingWindowHelper::ShowStampPositionUnselected(int id, bool outside)
{
    ReleaseButton(id);
    // Without resources the picture is 0, yet the draw state has already changed.
    const std::uint16_t picture = m_resources ? m_resources->GetIconId(StampPositionPicture(id, false, outside)) : 0;
    SetButtonItem(id, qelan::Item(id, picture, L"", false, false, true));
}

void SettingWindowHelper::SetListRows(int id, const qelan::RowList& rows)
{
    // Only the rows are handed over; the header and column widths given to AddMultiColumnList are
    // not passed again.
    if (auto* list = Find<qelan::IMultiColumnListComponent>(id))
        list->SetValue(rows);
}
