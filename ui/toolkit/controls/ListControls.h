#pragma once
// The owner-drawn list box of the list components: icons, up to two lines of text, row state
// colours, and a delete button on removable rows once a row has been hot for a second. The
// menu list is its variant with a square icon cell and no deletion.
#include "toolkit/components/Widget.h"
#include "toolkit/controls/Control.h"

#include "plat/mfc/AfxControls.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

// Timer of the delete delay and its length.
inline constexpr plat::UINT_PTR kDeleteDelayTimer = 4526;
inline constexpr plat::UINT kDeleteDelayMs = 1000;

// Answers whether the row may go; the owner then removes exactly that item.
using ListDeleteRequest = std::function<bool(const Item& item, int row)>;

class ListBoxControl : public plat::mfc::CListBox, public Control {
public:
    // `items` belongs to the owner and outlives the control; rows are its elements in order.
    ListBoxControl(IDoubleBuffer* host, Component* owner, std::function<void(ItemList)> selection,
                   ListDeleteRequest deleteRequest, const ItemList* items, int itemHeight);
    ~ListBoxControl() override;

    // The focus frame inside `r` (1 pixel in at the sides and top, 2 at the bottom) while focus
    // cues are shown; nothing when `draw` is false. The rows do not draw it.
    virtual void DrawFocusFrame(plat::HDC dc, const RECT& r, bool draw);
    virtual float GetVisibleRowCount() { return 5.5f; }
    virtual RECT GetIconRect(const RECT& row);
    virtual RECT GetTextRect(const RECT& row, const RECT& icon);
    virtual void DrawIcons(plat::HDC dc, const RECT& cell, int itemId, bool hot, bool enabled);
    virtual void DrawItemText(plat::HDC dc, const std::wstring& text, RECT r, bool action, bool hot, bool enabled,
                              bool selected, plat::COLORREF background);
    virtual void DrawBelowLastItem(plat::HDC dc, const RECT& row);
    virtual plat::COLORREF GetTopLineColor(bool selected, bool hot, bool pressed);
    virtual plat::COLORREF GetBottomLineColor(bool hot, bool pressed);
    virtual int GetExtraWidth();
    virtual int GetTextIndent();

    plat::COLORREF GetBackgroundColor(bool selected, bool hot, bool pressed) const;
    plat::COLORREF GetTextColor(bool enabled, bool selected, bool hot) const;
    void SetCurSel(int row);
    // The width the list needs for its rows: the widest text as measured with the control's font,
    // or as the rows draw it when that is wider.
    int MeasureWidth();
    // Fills the native rows from the items (again after the owner replaced them).
    void FillItems();
    void RequestDelete(int row);
    void FireSelection(int row);
    int FindByFirstLetter(wchar_t ch);
    void StopDeleteDelay();
    // The new hot row for a navigation key, or the old one.
    int HotRowAfterKey(int key) const;
    bool DeleteButtonShown() const { return m_deleteShown; }
    int HotRow() const { return m_hot; }
    int RowCount() const { return Exists() ? GetCount() : 0; }
    int ItemHeight() const { return m_itemHeight; }
    static RECT DeleteButtonRect(const RECT& row);

    // Makes the list box window (when no dialog provides one) with the list styles.
    bool CreateList(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    void Draw() override;
    void SetRect(const RECT& rect) override;
    void LoadSkin() override { }
    bool TakeFocus(INavigate*, int) override;
    bool PreTranslateMessage(plat::MSG* message) override;
    // A navigation key (the list's parent hands it over, reflected): moves the hot row, Delete
    // asks to delete it; always -1, so the list box's own key handling follows.
    int VKeyToItem(plat::UINT key, plat::UINT index) override;
    plat::HWND ControlWindow() const override { return m_hWnd; }

    // The size of a row the list box adds: the list's row height, ScaleX(150) wide.
    void MeasureItem(plat::MEASUREITEMSTRUCT* item);
    // A list box taken over: no row clicked yet, visual styles off (the classic scroll bar).
    void PreSubclassWindow() override;

protected:
    void DrawItem(plat::DRAWITEMSTRUCT* item);
    // The text a row draws for an item's text, and the list's width for its texts as drawn (-1
    // without a window or rows).
    virtual std::wstring DrawnText(const std::wstring& text) const;
    int DrawnWidth();
    void DrawDeleteButton(plat::HDC dc, const RECT& row, int index, bool action, bool hot);
    void SelectTextStyle(plat::HDC dc, bool enabled, bool selected, bool hot);
    void StartDeleteDelay();
    void InvalidateRow(int row);
    RECT RowRect(int row) const;
    int RowAt(plat::POINT p) const;
    bool Exists() const { return m_hWnd && plat::IsWindow(m_hWnd); }
    const Item* ItemOf(int row) const;
    void OnSelChange();
    plat::LRESULT OnButtonDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnButtonUpMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnHoverMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnLeaveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTimerMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnDestroyMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnPaintMsg(plat::WPARAM, plat::LPARAM);

    const ItemList* m_items { nullptr };
    std::function<void(ItemList)> m_selection;
    ListDeleteRequest m_deleteRequest;
    bool m_firstPaint { true };
    int m_pressed { -1 };
    int m_clicked { -1 };
    int m_hot { -1 };
    int m_deleteHot { -1 };
    int m_deletePressed { -1 };
    std::unique_ptr<Gp::Font> m_font;
    plat::HFONT m_gdiFont { nullptr };
    plat::COLORREF m_rowNormal { 0 }, m_rowHot { 0 }, m_rowPressed { 0 }, m_rowSelected { 0 }, m_rowSelectedHot { 0 };
    plat::COLORREF m_separator { 0 }, m_textNormal { 0 }, m_textHot { 0 }, m_textSelected { 0 }, m_textDisabled { 0 };
    plat::COLORREF m_face[3] {}, m_light[3] {}, m_dark[3] {};
    plat::HICON m_deleteIcon { nullptr };
    int m_itemHeight { 0 };
    std::map<std::uint16_t, plat::HICON> m_enabledIcons, m_disabledIcons;
    plat::UINT_PTR m_timer { 0 };
    bool m_deleteShown { false };
    std::mutex m_lock;
    DECLARE_MESSAGE_MAP()
};

class MenuListControl : public ListBoxControl {
public:
    MenuListControl(IDoubleBuffer* host, Component* owner, std::function<void(ItemList)> selection,
                    const ItemList* items, int itemHeight);
    float GetVisibleRowCount() override { return 15.0f; }
    RECT GetIconRect(const RECT& row) override;
    RECT GetTextRect(const RECT& row, const RECT& icon) override;
    void DrawIcons(plat::HDC dc, const RECT& cell, int itemId, bool hot, bool enabled) override;
    void DrawBelowLastItem(plat::HDC, const RECT&) override { }
    plat::COLORREF GetTopLineColor(bool selected, bool hot, bool pressed) override;
    plat::COLORREF GetBottomLineColor(bool hot, bool pressed) override;
    int GetExtraWidth() override { return m_itemHeight; }
    int GetTextIndent() override;

private:
    plat::COLORREF m_edge { 0 }, m_edgeHot { 0 }, m_inside { 0 }, m_insideHot { 0 }, m_hotSeparator { 0 };
};

} // namespace qelan

namespace qelan {

// The list of a drop-down pop-up: flat rows without icons or deletion, eleven rows visible, a
// separator only under the row that is hot or pressed.
class DropDownListControl : public ListBoxControl {
public:
    DropDownListControl(IDoubleBuffer* host, Component* owner, std::function<void(ItemList)> selection,
                        const ItemList* items);
    float GetVisibleRowCount() override { return 11.0f; }
    RECT GetIconRect(const RECT&) override { return RECT { 0, 0, 0, 0 }; }
    RECT GetTextRect(const RECT& row, const RECT&) override;
    void DrawIcons(plat::HDC, const RECT&, int, bool, bool) override { }
    void DrawItemText(plat::HDC dc, const std::wstring& text, RECT r, bool action, bool hot, bool enabled, bool selected,
                      plat::COLORREF background) override;
    void DrawBelowLastItem(plat::HDC, const RECT&) override { }
    std::wstring DrawnText(const std::wstring& text) const override { return text; }
    plat::COLORREF GetTopLineColor(bool, bool hot, bool pressed) override { return GetBottomLineColor(hot, pressed); }
    plat::COLORREF GetBottomLineColor(bool hot, bool pressed) override;
    int GetExtraWidth() override { return 0; }
    int GetTextIndent() override;

private:
    plat::COLORREF m_dropSeparator { 0 };
};

} // namespace qelan
