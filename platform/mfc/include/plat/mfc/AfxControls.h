/*
 * Wraps the standard controls: a typical method packs its arguments into one window message, sends
 * it through CWnd::SendMessage and casts the answer back, while scroll bars use the scroll
 * functions. Text, rows, selection and positions live in the window rather than in the object, so
 * a method means something only once a window is attached, by Create or by subclassing. Owner
 * drawing and list box keys travel the other way: the parent's notification is reflected to the
 * child and ends in a virtual method here.
 */
#pragma once
// The control classes: thin wrappers that send the controls' messages.
#include "plat/mfc/AfxWnd.h"

#include <string>

namespace plat::mfc {

class CButton : public CWnd {
public:
    bool Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        // Qualified because this Create hides the base's; an unqualified call with six arguments
        // would not compile.
        return CWnd::Create(WC_BUTTON, caption, style, rect, parent, id);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // Owner-drawn buttons draw here (reflected WM_DRAWITEM).
    virtual void DrawItem(DRAWITEMSTRUCT*) {}
};

// A button showing bitmaps of its states.
class CBitmapButton : public CButton {
public:
    // Only stores the handles: nothing is repainted, and no destructor here deletes the bitmaps,
    // so they must outlive their use by the button.
    void SetBitmaps(HBITMAP normal, HBITMAP pushed) { m_normal = normal, m_pushed = pushed; }
    // Needs the BS_OWNERDRAW style, since other buttons paint themselves and send no WM_DRAWITEM.
    void DrawItem(DRAWITEMSTRUCT* item) override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    HBITMAP m_normal { nullptr };
    HBITMAP m_pushed { nullptr };
};

class CStatic : public CWnd {
public:
    bool Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF)
    {
        return CWnd::Create(WC_STATIC, text, style, rect, parent, id);
    }
};

class CEdit : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_EDIT, L"", style, rect, parent, id); }
    // Positions count characters; 0 and -1 select the whole text, and a start of -1 drops the
    // selection.
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void GetSel(int& start, int& end) const
    {
        // The message's return value packs both ends into 16 bits each, so the full positions are
        // fetched through these two DWORDs.
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    void SetLimitText(UINT limit) { SendMessage(EM_SETLIMITTEXT, limit); }
    bool SetReadOnly(bool readOnly = true) { return SendMessage(EM_SETREADONLY, readOnly) != 0; }
};

// Has no Create of its own; the inherited one needs the class name, or the object takes over a
// dialog's list box.
class CListBox : public CWnd {
public:
    // Returns the new row, which in a sorted list need not be the last, or a negative code on
    // failure.
    int AddString(const wchar_t* text)
    {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // Answers the number of rows left, not the removed row; rows behind it move down by one.
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    std::wstring GetText(int index) const;
    // A key of a list with LBS_WANTKEYBOARDINPUT (the reflected WM_VKEYTOITEM): -2 handled, -1
    // the list box's own handling, n >= 0 that handling from row n.
    virtual int VKeyToItem(UINT key, UINT index);
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CComboBox : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_COMBOBOX, L"", style, rect, parent, id); }
    int AddString(const wchar_t* text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // An index of -1 appends. Unlike AddString, this does not sort the list even when the control
    // has CBS_SORT.
    int InsertString(int index, const wchar_t* text)
    {
        return static_cast<int>(
            SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // Passing -1 clears the selection and also returns -1, so that answer is no failure there. The
    // parent gets no CBN_SELCHANGE for a change made this way.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    // A failure is -1 converted to DWORD_PTR, so stored data of that same value cannot be told
    // from an error.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
    void ShowDropDown(bool show = true) { SendMessage(CB_SHOWDROPDOWN, show); }
};

class CSliderCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(TRACKBAR_CLASSW, L"", style, rect, parent, id); }
    // Both ends share one LPARAM, 16 bits each: 0 to 100 is sent as 0x00640000. Limits must
    // therefore fit 16 bits.
    void SetRange(int min, int max, bool redraw = false) { SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(min, max)); }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // Takes effect only on a trackbar created with TBS_AUTOTICKS.
    void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq)); }
    int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
};

class CSpinButtonCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(UPDOWN_CLASSW, L"", style, rect, parent, id);
    }
};

class CScrollBar : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_SCROLLBAR, L"", style, rect, parent, id); }
    bool SetScrollInfo(SCROLLINFO* info, bool redraw = true) { return ::plat::SetScrollInfo(m_hWnd, SB_CTL, info, redraw) != 0 || true; }
    // SB_CTL is used because the window itself is the bar. The caller's fMask is overwritten by
    // the mask argument, whose default asks for every field.
    bool GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const
    {
        info->fMask = mask;
        return ::plat::GetScrollInfo(m_hWnd, SB_CTL, info) != 0;
    }
    int SetScrollPos(int pos, bool redraw = true) { return ::plat::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
};

// Adds nothing to CWnd; it gives GetHeaderCtrl a type to return.
class CHeaderCtrl : public CWnd {
public:
};

// The list view in report mode.
class CListCtrl : public CWnd {
public:
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_LISTVIEWW, L"", style, rect, parent, id); }
    int InsertColumn(int index, const wchar_t* heading, int format = LVCFMT_LEFT, int width = -1)
    {
        LVCOLUMNW col;
        // A negative width leaves LVCF_WIDTH out, so the cx set below is ignored. A width of 0 is
        // still sent and makes a column that cannot be seen.
        col.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
        col.fmt = format;
        col.cx = width;
        // The structure serves reading and writing alike, hence the non-const pointer; inserting
        // only reads the text.
        col.pszText = const_cast<wchar_t*>(heading);
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col)));
    }
    bool GetColumn(int index, LVCOLUMNW* col) const { return SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(col)) != 0; }
    // The width travels in the low word and so has to fit 16 bits.
    bool SetColumnWidth(int index, int width) { return SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0)) != 0; }
    int GetColumnWidth(int index) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index))); }
    // An index past the end appends. The row returned can differ from the one asked for when the
    // list sorts itself; -1 means failure.
    int InsertItem(int index, const wchar_t* text)
    {
        LVITEMW item;
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<wchar_t*>(text);
        return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    bool SetItemText(int index, int subItem, const wchar_t* text)
    {
        LVITEMW item;
        // This message takes the row from wParam and needs no mask. Subitem 0 is the row's own
        // label, 1 the text in the second column; the row must exist already.
        item.iSubItem = subItem;
        item.pszText = const_cast<wchar_t*>(text);
        return SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    bool DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }
    bool EnsureVisible(int index, bool partialOk) { return SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk) != 0; }
    bool GetItemRect(int index, RECT* rect, UINT) const { return SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0; }
    // The caller fills info->pt in client coordinates; the answer is the row there or -1, with
    // details written back into info.
    int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    bool SetBkColor(COLORREF color) { return SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)) != 0; }
    // The zero mask in wParam makes the call replace the whole set of extended styles, so bits
    // left out are switched off. The previous set is returned.
    DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style))); }
    // The list's own header; a wrapper when no object is attached to it.
    CHeaderCtrl* GetHeaderCtrl() const;
    // Owner-drawn rows draw here (reflected WM_DRAWITEM).
    virtual void DrawItem(DRAWITEMSTRUCT*) {}
};

} // namespace plat::mfc
