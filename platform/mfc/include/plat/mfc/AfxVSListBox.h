#pragma once
// The editable list box: a list of texts with New, Remove, Move up and Move down buttons above
// it and in-place editing; derived classes hear of every change and may refuse a removal.
// It takes over a placeholder window (class "MfcVSListBox" in dialog templates) or makes one.
#include "plat/mfc/AfxControls.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::mfc {

inline constexpr UINT AFX_VSLISTBOX_BTN_NEW = 0x0001;
inline constexpr UINT AFX_VSLISTBOX_BTN_DELETE = 0x0002;
inline constexpr UINT AFX_VSLISTBOX_BTN_UP = 0x0004;
inline constexpr UINT AFX_VSLISTBOX_BTN_DOWN = 0x0008;

// The placeholder class; registered before any dialog is created.
void RegisterEditableListClass();

class CVSListBox : public CWnd {
public:
    bool Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    bool SetStandardButtons(UINT buttons = AFX_VSLISTBOX_BTN_NEW | AFX_VSLISTBOX_BTN_DELETE | AFX_VSLISTBOX_BTN_UP
                                | AFX_VSLISTBOX_BTN_DOWN);
    void EnableBrowseButton(bool enable = true) { m_browse = enable; }
    // Hides or shows the buttons (with the window's enabled state).
    void ShowButtons(bool show);
    // The size of a button's image: a button is that and a margin of 2 pixels around it (by
    // default 16 × 16 at 96 dpi, scaled). AdjustLayout places the buttons and the list anew.
    void SetButtonSize(SIZE size) { m_buttonSize = size; }
    SIZE GetButtonSize() const;
    void AdjustLayout() { Layout(); }
    // The buttons in their order: new, remove, move up, move down; null past them or before
    // the window exists.
    CButton* GetButton(int index);

    int AddItem(const std::wstring& text, DWORD_PTR data = 0, int index = -1);
    bool RemoveItem(int index); // without any notification
    int GetCount() const { return static_cast<int>(m_items.size()); }
    std::wstring GetItemText(int index) const;
    int GetSelItem() const { return m_selected; }
    bool EditItem(int index);

    // Notifications: a removal is done only when OnBeforeRemoveItem answers true.
    virtual bool OnBeforeRemoveItem(int) { return true; }
    virtual void OnAfterAddItem(int) {}
    virtual void OnAfterRenameItem(int) {}
    virtual void OnAfterMoveItemUp(int) {}
    virtual void OnAfterMoveItemDown(int) { }

    void PreSubclassWindow() override;
    // The button commands and the in-place edit's end; public for the message map thunks.
    void OnNew();
    void OnRemove();
    void OnUp();
    void OnDown();
    LRESULT OnEditDone(WPARAM commit, LPARAM);
    void OnListItemChanged(NMHDR* header, LRESULT* result);
    void OnSize(UINT, int, int) { Layout(); }

protected:
    DECLARE_MESSAGE_MAP()

private:
    struct Item {
        std::wstring text;
        DWORD_PTR data { 0 };
    };
    void Build();
    void Layout();
    void Refill();
    std::vector<Item> m_items;
    int m_selected { -1 };
    int m_editing { -1 };
    bool m_editingNew { false };
    bool m_browse { true };
    UINT m_buttons { AFX_VSLISTBOX_BTN_NEW | AFX_VSLISTBOX_BTN_DELETE | AFX_VSLISTBOX_BTN_UP | AFX_VSLISTBOX_BTN_DOWN };
    CListCtrl m_list;
    std::unique_ptr<CEdit> m_edit; // the in-place edit
    CButton m_new, m_remove, m_up, m_down;
    SIZE m_buttonSize {};
};

} // namespace plat::mfc
