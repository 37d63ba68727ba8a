/*
 * Ties dialog controls to nodes of the configuration tree. A manager's Load fills its control from
 * a node. Changes, whether made by the user or by a setter, pass through NotifyChanged, which lets
 * the manager store the control's state into the node before the dialog is told. Loading a check
 * box or combo box therefore also triggers a store once the manager is attached, and the Load
 * methods are ordered with that in mind.
 */
#include "dsui/EditableControls.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>

#include "dsui/HostNameConnection.h"
#include "toolkit/graphics/Dpi.h"
#include "plat/Controls.h"
#include "plat/Gdi.h"
#include "plat/Icons.h"
#include "plat/WinUser.h"

namespace EditableDeviceSettings {

namespace {

// Tests the control's own style bit, so a control on a hidden parent still counts as visible,
// unlike with IsWindowVisible.
bool Visible(const plat::mfc::CWnd& window)
{
    return window.m_hWnd && plat::IsWindow(window.m_hWnd)
        && (plat::GetWindowLongW(window.m_hWnd, plat::GWL_STYLE) & plat::WS_VISIBLE);
}

void ShowControl(plat::mfc::CWnd& window, bool show)
{
    if (window.m_hWnd)
        window.ShowWindow(show ? plat::SW_SHOW : plat::SW_HIDE);
}

void Enable(plat::mfc::CWnd& window, bool enabled)
{
    if (window.m_hWnd)
        window.EnableWindow(enabled);
}

} // namespace

void Control::NotifyChanged(int id)
{
    // The store comes first so that the dialog's handler already finds the new value in the tree.
    if (m_manager)
        m_manager->Store(id);
    if (m_dialog)
        m_dialog->OnControlChanged(id);
}

BEGIN_MESSAGE_MAP(CheckBox, plat::mfc::CButton)
ON_CONTROL_REFLECT(plat::BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

void CheckBox::SetText(const std::wstring& text)
{
    if (m_hWnd)
        SetWindowText(text);
}

bool CheckBox::IsChecked() { return m_hWnd && GetCheck() == static_cast<int>(plat::BST_CHECKED); }

void CheckBox::SetChecked(bool checked)
{
    if (!m_hWnd)
        return;
    SetCheck(checked ? 1 : 0);
    // Windows sends no click notification for a check set by code, so the change is reported here.
    NotifyChanged(GetDlgCtrlID());
}

void CheckBox::Show(bool show) { ShowControl(*this, show); }
bool CheckBox::IsVisible() const { return Visible(*this); }
void CheckBox::SetEnabled(bool enabled) { Enable(*this, enabled); }
void CheckBox::OnClicked() { NotifyChanged(GetDlgCtrlID()); }

BEGIN_MESSAGE_MAP(ComboBox, plat::mfc::CComboBox)
ON_CONTROL_REFLECT(plat::CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

int ComboBox::AddItem(const std::wstring& text)
{
    if (!m_hWnd)
        return -1;
    // Index -1 appends without sorting, even in a sorted box, so indexes handed out earlier stay
    // valid as keys in ComboBoxManager.
    const int index = InsertString(-1, text.c_str());
    // The opened list is as wide as its longest entry (with the room of its scroll bar), so no
    // entry is cut where the closed box is narrower.
    if (index >= 0 && !text.empty()) {
        if (plat::HDC dc = plat::GetDC(m_hWnd)) {
            // A fresh device context has the system font selected; measuring needs the font the
            // box draws with.
            auto font = reinterpret_cast<plat::HGDIOBJ>(SendMessage(plat::WM_GETFONT, 0, 0));
            plat::HGDIOBJ previous = font ? plat::SelectObject(dc, font) : nullptr;
            plat::SIZE size {};
            const bool measured
                = plat::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) != 0;
            if (previous)
                plat::SelectObject(dc, previous);
            plat::ReleaseDC(m_hWnd, dc);
            // A text 120 pixels wide with a 17 pixel scroll bar asks for 145. The width is only
            // ever raised, so the longest entry decides.
            const int wanted = size.cx + 8 + plat::GetSystemMetrics(plat::SM_CXVSCROLL);
            if (measured && wanted > static_cast<int>(SendMessage(plat::CB_GETDROPPEDWIDTH, 0, 0)))
                SendMessage(plat::CB_SETDROPPEDWIDTH, static_cast<plat::WPARAM>(wanted), 0);
        }
    }
    return index;
}

void ComboBox::SetSelection(int index)
{
    if (!m_hWnd)
        return;
    SetCurSel(index);
    // Selecting by code sends no CBN_SELCHANGE, hence the explicit report.
    NotifyChanged(GetDlgCtrlID());
}

int ComboBox::GetSelection() const { return m_hWnd ? GetCurSel() : -1; }
void ComboBox::Show(bool show) { ShowControl(*this, show); }
bool ComboBox::IsVisible() const { return Visible(*this); }
void ComboBox::SetEnabled(bool enabled) { Enable(*this, enabled); }
void ComboBox::OnSelChange() { NotifyChanged(GetDlgCtrlID()); }

void StaticText::Show(bool show) { ShowControl(*this, show); }
bool StaticText::IsVisible() const { return Visible(*this); }
void StaticText::SetEnabled(bool enabled) { Enable(*this, enabled); }

int SmallIconSize() { return qelan::ScaleX(16); }

List::~List()
{
    // The buttons only borrow the icons set with BM_SETIMAGE, so the list has to destroy them.
    for (plat::HICON icon : m_buttonIcons)
        plat::DestroyIcon(icon);
}

void List::SetButtonImages()
{
    if (!m_hWnd)
        return;
    const int side = SmallIconSize();
    SetButtonSize(plat::SIZE { side, side });
    constexpr int Bitmaps[] = { 130, 129, 131, 128 }; // new, remove, up, down
    plat::HDC screen = plat::GetDC(nullptr);
    bool complete = true;
    // Stops at the first image that fails; the layout is then not adjusted, though icons already
    // set remain.
    for (int i = 0; i < 4 && complete; ++i) {
        plat::mfc::CButton* button = GetButton(i);
        plat::HBITMAP bitmap = static_cast<plat::HBITMAP>(plat::LoadImageW(
            dsui::LibraryModule(), plat::MAKEINTRESOURCEW(Bitmaps[i]), plat::IMAGE_BITMAP, side, side, 0));
        plat::HBITMAP mask = bitmap ? plat::CreateCompatibleBitmap(screen, side, side) : nullptr;
        plat::ICONINFO info;
        info.hbmMask = mask;
        info.hbmColor = bitmap;
        plat::HICON icon = mask && button ? plat::CreateIconIndirect(&info) : nullptr;
        // CreateIconIndirect copies both bitmaps, so they are deleted whether or not the icon was
        // made.
        for (plat::HBITMAP made : { bitmap, mask })
            if (made)
                plat::DeleteObject(made);
        complete = icon != nullptr;
        if (icon) {
            m_buttonIcons.push_back(icon);
            button->SendMessage(plat::BM_SETIMAGE, plat::IMAGE_ICON, reinterpret_cast<plat::LPARAM>(icon));
        }
    }
    plat::ReleaseDC(nullptr, screen);
    if (complete)
        AdjustLayout();
}

void List::AddItem(const std::wstring& text)
{
    if (m_hWnd)
        CVSListBox::AddItem(text);
}

std::wstring List::GetItemText() const
{
    // After the last entry is removed, m_lastIndex equals the count, and the result is an empty
    // string.
    return m_lastIndex >= 0 && m_lastIndex < GetCount() ? CVSListBox::GetItemText(m_lastIndex) : std::wstring();
}

std::vector<std::wstring> List::GetItems() const
{
    std::vector<std::wstring> items;
    for (int i = 0; i < GetCount(); ++i)
        items.push_back(CVSListBox::GetItemText(i));
    return items;
}

void List::Show(bool show) { ShowControl(*this, show); }
bool List::IsVisible() const { return Visible(*this); }

void List::SetEnabled(bool enabled)
{
    Enable(*this, enabled);
    if (m_hWnd)
        ShowButtons(enabled);
}

// Removed here, once, and reported; the list box itself must not remove it
// again.
bool List::OnBeforeRemoveItem(int index)
{
    RemoveItem(index);
    // Reported after the removal so that ListManager's Store rebuilds its node without the entry.
    Touched(index);
    return false;
}

void List::Touched(int index)
{
    m_lastIndex = index;
    NotifyChanged(GetDlgCtrlID());
}

void CheckBoxManager::Load()
{
    m_box.SetText(m_node.get<std::wstring>(L"name"));
    m_box.SetChecked(dsui::ReadTruth(m_node));
    m_box.Show(true);
}

void CheckBoxManager::Store(int) { m_node.put(L"isChecked", m_box.IsChecked() ? L"true" : L"false"); }

void ComboBoxManager::Load()
{
    if (m_withEmptyEntry) {
        const int index = m_combo.AddItem(L"");
        if (index >= 0)
            m_ids[index] = L"";
    }
    const std::wstring value = m_node.get_value<std::wstring>();
    int chosen = -1;
    for (const auto& [key, item] : m_catalog) {
        (void)key;
        const std::wstring id = item.get<std::wstring>(L"<xmlattr>.id");
        const int index = m_combo.AddItem(item.get<std::wstring>(L"name"));
        if (index < 0)
            continue;
        m_ids[index] = id;
        if (id == value)
            chosen = index;
    }
    // Selecting triggers Store, so m_ids has to be filled by now. With no match the selection is
    // -1, which has no id, and the node keeps its value.
    m_combo.SetSelection(chosen);
    m_combo.Show(true);
}

void ComboBoxManager::Store(int)
{
    const auto it = m_ids.find(m_combo.GetSelection());
    if (it != m_ids.end())
        m_node.put_value(it->second);
}

void ListManager::SetDuplicateMessage(std::wstring caption, std::wstring text)
{
    m_caption = std::move(caption);
    m_text = std::move(text);
}

void ListManager::Load()
{
    for (const auto& [key, entry] : m_node) {
        (void)key;
        m_list.AddItem(entry.get<std::wstring>(L"name"));
    }
    m_list.Show(true);
}

void ListManager::Store(int)
{
    const int index = m_list.GetLastIndex();
    const std::wstring text = m_list.GetItemText();
    const std::vector<std::wstring> before = m_list.GetItems();
    // The touched entry is itself in the list, so a count above 1 means a duplicate. That entry is
    // removed, and the earlier one stays. The message appears only when SetDuplicateMessage
    // supplied both texts.
    if (std::count(before.begin(), before.end(), text) > 1) {
        if (!m_caption.empty() && !m_text.empty())
            plat::MessageBoxW(nullptr, m_text.c_str(), m_caption.c_str(), plat::MB_OK);
        m_list.RemoveItem(index);
    }
    // The node is emptied and rebuilt from the list, so order and contents match what is shown.
    // Each entry's text becomes both its name and its id.
    m_node.put_value(std::wstring());
    m_node.clear();
    for (const std::wstring& entry : m_list.GetItems()) {
        dsui::ConfigTree child;
        child.put(L"name", entry);
        child.put(L"<xmlattr>.id", entry);
        m_node.push_back({ m_entryKey, std::move(child) });
    }
}

void StaticTextManager::Load()
{
    if (m_setText)
        m_window.SetWindowText(m_node.get_value<std::wstring>());
    m_window.ShowWindow(plat::SW_SHOW);
}

} // namespace EditableDeviceSettings
