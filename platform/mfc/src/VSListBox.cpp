// The editable list box over a list view without header, four buttons and an edit field that
// opens over the row being edited.
#include "plat/mfc/AfxVSListBox.h"

#include <mutex>

namespace plat::mfc {

namespace {

// Builds a small list editor out of child windows and keeps its entries in m_items, from which
// Refill rebuilds the visible list. Selecting a row sets m_selected, the index that the buttons
// act on. Editing opens one shared edit field over the row, with m_editing holding the row and
// m_editingNew telling a fresh entry from a rename. The field reports its end by posting
// kEditDone, and OnEditDone then stores, restores or removes the entry and calls the matching
// OnAfter method.
constexpr UINT kListId = 1;
constexpr UINT kEditId = 2;
constexpr UINT kNewId = 11;
constexpr UINT kRemoveId = 12;
constexpr UINT kUpId = 13;
constexpr UINT kDownId = 14;
constexpr UINT kEditDone = WM_APP + 0x3F0; // wParam: 1 keep the text, 0 drop it

// The in-place edit: Enter keeps, Escape drops, leaving it keeps.
class InlineEdit : public CEdit {
public:
    // Asking for all keys stops IsDialogMessage from turning Enter and Escape into the dialog's OK
    // and Cancel while a row is being edited.
    LRESULT OnDialogCode(WPARAM, LPARAM) { return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_HASSETSEL; }
    LRESULT OnKey(WPARAM key, LPARAM lParam)
    {
        if (key == static_cast<WPARAM>(VK_RETURN) || key == static_cast<WPARAM>(VK_ESCAPE)) {
            // Posted rather than sent, so this key handler has returned before OnEditDone hides
            // the field. Enter gives wParam 1, Escape 0.
            GetParent()->PostMessage(kEditDone, key == static_cast<WPARAM>(VK_RETURN));
            return 0;
        }
        return DefWindowProc(WM_KEYDOWN, key, lParam);
    }
    LRESULT OnLeave(WPARAM w, LPARAM l)
    {
        // Once hidden, the field has no edit left to finish, so a focus loss then posts nothing.
        if (IsWindowVisible())
            GetParent()->PostMessage(kEditDone, 1);
        return DefWindowProc(WM_KILLFOCUS, w, l);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(InlineEdit, CEdit)
ON_MESSAGE(WM_GETDLGCODE, OnDialogCode)
ON_MESSAGE(WM_KEYDOWN, OnKey)
ON_MESSAGE(WM_KILLFOCUS, OnLeave)
END_MESSAGE_MAP()

} // namespace

// Called before templates are built as well as from Create, hence the once flag. The class has
// just the default procedure; the behaviour arrives when a CVSListBox attaches to the window.
void RegisterEditableListClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = ::plat::DefWindowProcW;
        wc.hbrBackground = reinterpret_cast<void*>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = L"MfcVSListBox";
        RegisterClassW(&wc);
    });
}

BEGIN_MESSAGE_MAP(CVSListBox, CWnd)
ON_BN_CLICKED(kNewId, OnNew)
ON_BN_CLICKED(kRemoveId, OnRemove)
ON_BN_CLICKED(kUpId, OnUp)
ON_BN_CLICKED(kDownId, OnDown)
ON_MESSAGE(kEditDone, OnEditDone)
ON_NOTIFY(LVN_ITEMCHANGED, kListId, OnListItemChanged)
ON_WM_SIZE()
END_MESSAGE_MAP()

bool CVSListBox::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    RegisterEditableListClass();
    return CWnd::Create(L"MfcVSListBox", caption, style, rect, parent, id);
}

// Reached both when the control is created and when an existing window is subclassed, so the
// children appear either way. m_hWnd is already set here, as the children need it for their
// parent.
void CVSListBox::PreSubclassWindow()
{
    Build();
}

void CVSListBox::Build()
{
    // The sizes come later: Layout places the list and buttons, EditItem places the field.
    CRect none(0, 0, 0, 0);
    m_list.Create(WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS, none,
                  this, kListId);
    m_list.InsertColumn(0, L"", LVCFMT_LEFT, 100);
    m_edit = std::make_unique<InlineEdit>();
    // Created without WS_VISIBLE, so it stays out of sight until EditItem shows it.
    m_edit->Create(WS_BORDER | ES_AUTOHSCROLL, none, this, kEditId);
    struct ButtonRow {
        CButton* button;
        UINT id;
        UINT flag;
        const wchar_t* label;
    } buttons[] = { { &m_new, kNewId, AFX_VSLISTBOX_BTN_NEW, L"+" },
                    { &m_remove, kRemoveId, AFX_VSLISTBOX_BTN_DELETE, L"x" },
                    { &m_up, kUpId, AFX_VSLISTBOX_BTN_UP, L"^" },
                    { &m_down, kDownId, AFX_VSLISTBOX_BTN_DOWN, L"v" } };
    // Buttons that are switched off are created as well, hidden, so that SetStandardButtons can
    // show them later.
    for (const auto& b : buttons)
        b.button->Create(b.label, ((m_buttons & b.flag) ? WS_VISIBLE : 0) | BS_PUSHBUTTON, none, this, b.id);
    HFONT font = reinterpret_cast<HFONT>(GetParent() ? GetParent()->SendMessage(WM_GETFONT) : 0);
    for (CWnd* w : { static_cast<CWnd*>(&m_list), static_cast<CWnd*>(m_edit.get()), static_cast<CWnd*>(&m_new),
                     static_cast<CWnd*>(&m_remove), static_cast<CWnd*>(&m_up), static_cast<CWnd*>(&m_down) })
        w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
    Layout();
}

void CVSListBox::Layout()
{
    if (!m_list.m_hWnd)
        return;
    CRect c;
    GetClientRect(&c);
    const SIZE image = GetButtonSize();
    const int width = image.cx + 4, bar = image.cy + 4;
    int x = c.right;
    // Placed from the right edge inwards, which reads new, remove, up, down from the left. With
    // 16-pixel images and a client width of 200 they land at 120, 140, 160 and 180. A hidden
    // button takes no room. The style bit is tested because IsWindowVisible would also fail while
    // a parent is hidden.
    for (CButton* b : { &m_down, &m_up, &m_remove, &m_new })
        if (b->GetStyle() & WS_VISIBLE) {
            x -= width;
            b->MoveWindow(x, 0, width, bar);
        }
    m_list.MoveWindow(0, bar, c.Width(), std::max(0, c.Height() - bar));
    // Leaves room for a vertical scroll bar, so that its appearance does not make the column too
    // wide.
    m_list.SetColumnWidth(0, std::max(0, c.Width() - GetSystemMetrics(SM_CXVSCROLL) - 4));
}

SIZE CVSListBox::GetButtonSize() const
{
    if (m_buttonSize.cx > 0 && m_buttonSize.cy > 0)
        return m_buttonSize;
    // Without a full custom size the side is 16 pixels scaled by DPI: 24 at 144.
    const int side = MulDiv(16, m_hWnd ? GetDpiForWindow(m_hWnd) : 96, 96);
    return SIZE { side, side };
}

// Indexes run 0 to 3 as new, remove, up, down. Others, and buttons not created yet, give null.
CButton* CVSListBox::GetButton(int index)
{
    CButton* buttons[] = { &m_new, &m_remove, &m_up, &m_down };
    if (index < 0 || index >= 4 || !buttons[index]->m_hWnd)
        return nullptr;
    return buttons[index];
}

bool CVSListBox::SetStandardButtons(UINT buttons)
{
    // Stored even without windows; Build reads it when it creates the buttons.
    m_buttons = buttons;
    if (m_new.m_hWnd) {
        m_new.ShowWindow((buttons & AFX_VSLISTBOX_BTN_NEW) ? SW_SHOW : SW_HIDE);
        m_remove.ShowWindow((buttons & AFX_VSLISTBOX_BTN_DELETE) ? SW_SHOW : SW_HIDE);
        m_up.ShowWindow((buttons & AFX_VSLISTBOX_BTN_UP) ? SW_SHOW : SW_HIDE);
        m_down.ShowWindow((buttons & AFX_VSLISTBOX_BTN_DOWN) ? SW_SHOW : SW_HIDE);
        Layout();
    }
    return true;
}

void CVSListBox::ShowButtons(bool show)
{
    SetStandardButtons(show ? (AFX_VSLISTBOX_BTN_NEW | AFX_VSLISTBOX_BTN_DELETE | AFX_VSLISTBOX_BTN_UP | AFX_VSLISTBOX_BTN_DOWN) : 0);
}

void CVSListBox::Refill()
{
    if (!m_list.m_hWnd)
        return;
    m_list.DeleteAllItems();
    for (int i = 0; i < GetCount(); ++i)
        m_list.InsertItem(i, m_items[static_cast<std::size_t>(i)].text.c_str());
    // Deleting the rows dropped the list's selection but not m_selected, so the highlight is put
    // back from there.
    if (m_selected >= 0) {
        LVITEMW state;
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = state.stateMask;
        m_list.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(m_selected), reinterpret_cast<LPARAM>(&state));
    }
}

int CVSListBox::AddItem(const std::wstring& text, DWORD_PTR data, int index)
{
    // With three entries, -1, 3 and 9 all append at index 3.
    int at = index < 0 || index > GetCount() ? GetCount() : index;
    m_items.insert(m_items.begin() + at, Item { text, data });
    Refill();
    return at;
}

bool CVSListBox::RemoveItem(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_items.erase(m_items.begin() + index);
    // Removing the selected last entry moves the selection to the new last one; removing the sole
    // entry leaves -1, meaning none.
    if (m_selected >= GetCount())
        m_selected = GetCount() - 1;
    Refill();
    return true;
}

std::wstring CVSListBox::GetItemText(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].text : std::wstring();
}

bool CVSListBox::EditItem(int index)
{
    if (index < 0 || index >= GetCount() || !m_edit || !m_edit->m_hWnd)
        return false;
    m_editing = index;
    RECT row;
    m_list.GetItemRect(index, &row, LVIR_BOUNDS);
    CRect r(row);
    // The row rectangle is in the list's coordinates, but the field is a child of this window, so
    // it is converted by way of the screen.
    m_list.ClientToScreen(&r);
    ScreenToClient(&r);
    m_edit->MoveWindow(&r);
    m_edit->SetWindowText(GetItemText(index));
    m_edit->ShowWindow(SW_SHOW);
    m_edit->SetFocus();
    m_edit->SetSel(0, -1);
    return true;
}

void CVSListBox::OnNew()
{
    int at = AddItem(L"");
    m_selected = at;
    // Tells OnEditDone to remove the entry again if no text is kept.
    m_editingNew = true;
    EditItem(at);
}

void CVSListBox::OnRemove()
{
    int i = m_selected;
    if (i < 0 || i >= GetCount())
        return;
    if (OnBeforeRemoveItem(i))
        RemoveItem(i);
}

void CVSListBox::OnUp()
{
    int i = m_selected;
    if (i <= 0 || i >= GetCount())
        return;
    std::swap(m_items[static_cast<std::size_t>(i)], m_items[static_cast<std::size_t>(i - 1)]);
    m_selected = i - 1;
    Refill();
    // The callback gets the entry's new index, after the list shows the new order.
    OnAfterMoveItemUp(i - 1);
}

void CVSListBox::OnDown()
{
    int i = m_selected;
    if (i < 0 || i + 1 >= GetCount())
        return;
    std::swap(m_items[static_cast<std::size_t>(i)], m_items[static_cast<std::size_t>(i + 1)]);
    m_selected = i + 1;
    Refill();
    OnAfterMoveItemDown(i + 1);
}

LRESULT CVSListBox::OnEditDone(WPARAM commit, LPARAM)
{
    // One edit can post twice, by Enter and then by losing focus. The first message clears
    // m_editing, and the second ends here.
    if (m_editing < 0)
        return 0;
    // Cleared before the field is hidden and the focus moved, since either may lead to another
    // kEditDone.
    int i = std::exchange(m_editing, -1);
    bool added = std::exchange(m_editingNew, false);
    std::wstring text = m_edit->GetWindowText();
    m_edit->ShowWindow(SW_HIDE);
    // An existing entry whose text is emptied or dropped keeps its old text.
    if (commit && !text.empty()) {
        m_items[static_cast<std::size_t>(i)].text = text;
        Refill();
        added ? OnAfterAddItem(i) : OnAfterRenameItem(i);
    } else if (added) {
        RemoveItem(i); // a new entry left empty or dropped is no entry
    }
    m_list.SetFocus();
    return 0;
}

// The entry the user selects (a click or the keyboard) is the one the buttons act on.
void CVSListBox::OnListItemChanged(NMHDR* header, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    // Only a newly gained selection counts. Losing one leaves m_selected alone, so Refill can
    // clear the rows without forgetting the entry.
    if (nm && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
        m_selected = nm->iItem;
    *result = 0;
}

} // namespace plat::mfc
