#pragma once
// Combo boxes over the native combo box: the plain one (an owner-drawn list, or an editable
// field whose typing filters the list), the media one (bold text before the first comma and an
// icon per entry) and the sorted one. The shared base holds the colours, the frame, the focus
// frame, the keys and the height of the opened list.
#include "toolkit/components/Widget.h"
#include "toolkit/controls/Control.h"

#include "plat/mfc/AfxControls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

// Rows of an opened list: the room below a box in the upper half of the monitor, above one in
// the lower half, else the mean of both; less 5 pixels, in rows of `rowHeight`, held to 10..30.
int DropDownRows(const RECT& monitor, const RECT& box, int rowHeight);
// The empty entry: id 0, value 0, empty text.
Item EmptyComboItem();

class ComboBoxBaseControl : public plat::mfc::CComboBox, public Control {
public:
    ComboBoxBaseControl(IDoubleBuffer* host, Component* owner, std::function<void(Item)> chosen, bool autoWidth,
                        unsigned textElement);
    ~ComboBoxBaseControl() override;

    virtual bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    virtual void DrawOverlay(Gp::Graphics* graphics);
    virtual void SetItems(const ItemList& items) = 0;
    virtual void SetSelectedItem(const Item& item) = 0;
    virtual Item GetSelectedItem() = 0;
    void SetEnabled(bool enabled);
    const ItemList& Items() const { return m_items; }
    int SelectedIndex() const { return m_selected; }
    int WidestText() const { return m_widest; }
    plat::COLORREF InnerFrameColor() const { return m_innerFrame; }
    plat::COLORREF OuterFrameColor() const { return m_outerFrame; }
    plat::COLORREF CurrentBackground() const { return m_currentBackground; }

    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override;
    int GetContentWidth() override;
    void ApplyVisibility() override;
    bool TakeFocus(INavigate* from, int direction) override;
    bool IsFocusable() override { return true; }
    bool PreTranslateMessage(plat::MSG* message) override;
    plat::HWND ControlWindow() const override { return m_hWnd; }

protected:
    virtual plat::DWORD ComboStyles() const;
    // Draws a list row or the selection field.
    void DrawItem(plat::DRAWITEMSTRUCT* item);
    virtual void DrawRowText(plat::DRAWITEMSTRUCT* item, const std::wstring& text, plat::COLORREF textColor,
                             plat::COLORREF background, int rowState, int rowMouse);
    virtual void OnChosen();
    void OnDropDown();
    void OnSetFocusNotify();
    void OnKillFocusNotify();
    void DrawFrame(plat::HDC dc);
    int MeasureWidth(const std::wstring& text, Gp::Font* font);
    bool Exists() const { return m_hWnd && plat::IsWindow(m_hWnd); }
    // Selects row m_selected of the window and scrolls it to the top of the list.
    void ShowSelectedRow();
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnPaintMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnHoverMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnLeaveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnKeyDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnGetDlgCodeMsg(plat::WPARAM, plat::LPARAM);
    // The field's colours: the current text and background, and the brush of the background.
    plat::HBRUSH OnFieldColours(plat::HDC dc);
    void ReplaceBrush(plat::COLORREF colour);

    ItemList m_items;
    plat::COLORREF m_normalBackground { 0 }, m_focusedBackground { 0 }, m_disabledBackground { 0 },
        m_currentBackground { 0 };
    plat::COLORREF m_normalText { 0 }, m_disabledText { 0 }, m_currentText { 0 };
    plat::COLORREF m_innerFrame { 0 }, m_outerFrame { 0 };
    plat::HBRUSH m_brush { nullptr }; // answered to the field's colour messages
    std::unique_ptr<Gp::Font> m_font;
    plat::HFONT m_nativeFont { nullptr };
    int m_selected { -1 };
    std::function<void(Item)> m_chosen;
    int m_widest { 0 };
    bool m_autoWidth { false };
    unsigned m_textElement { 42 };
    DECLARE_MESSAGE_MAP()
};

class ComboBoxControl : public ComboBoxBaseControl {
public:
    ComboBoxControl(IDoubleBuffer* host, Component* owner, std::function<void(Item)> chosen, bool autoWidth,
                    bool editable);
    void SetItems(const ItemList& items) override;
    void SetSelectedItem(const Item& item) override;
    Item GetSelectedItem() override;
    bool IsEditable() const { return m_editable; }
    // Shows the entries whose text begins with `filter` (any case); empty shows all.
    void Filter(const std::wstring& filter);

protected:
    plat::DWORD ComboStyles() const override;
    void OnChosen() override;
    void OnEditChange();
    void OnEditUpdate() { }
    void OnOpen();
    int ItemIndexOfRow(int row) const;

private:
    bool m_editable { false };
    bool m_quiet { false }; // the program changes the field: not the user's typing
    DECLARE_MESSAGE_MAP()
};

class MediaComboBoxControl : public ComboBoxBaseControl {
public:
    MediaComboBoxControl(IDoubleBuffer* host, Component* owner, std::function<void(Item)> chosen, bool autoWidth);
    ~MediaComboBoxControl() override;
    void SetItems(const ItemList& items) override;
    void SetSelectedItem(const Item& item) override;
    Item GetSelectedItem() override;
    virtual void ClearItems();
    void ApplyVisibility() override { }
    // The parts an entry's text is drawn in: bold before the first comma, the rest normal.
    struct TextParts {
        std::wstring emphasis, rest;
        bool split { false };
    };
    static TextParts Split(const std::wstring& text);

protected:
    void DrawRowText(plat::DRAWITEMSTRUCT* item, const std::wstring& text, plat::COLORREF textColor,
                     plat::COLORREF background, int rowState, int rowMouse) override;
    void OnChosen() override;
    plat::LRESULT OnDestroyMsg(plat::WPARAM, plat::LPARAM);

private:
    int EntryWidth(const std::wstring& text);
    std::unique_ptr<Gp::Font> m_emphasisFont;
    DECLARE_MESSAGE_MAP()
};

// Rows sorted by the native control; each row carries the index of its item.
class ComboBoxSortedControl : public ComboBoxBaseControl {
public:
    ComboBoxSortedControl(IDoubleBuffer* host, Component* owner, std::function<void(Item)> chosen, bool autoWidth);
    void SetItems(const ItemList& items) override;
    void SetSelectedItem(const Item& item) override;
    Item GetSelectedItem() override;
    // The inner frame lights while highlighted, the outer one while frame-highlighted.
    void SetHighlighted(bool on) { SetStateFlag3(on); }
    void SetFrameHighlighted(bool on) { SetStateFlag4(on); }

protected:
    plat::DWORD ComboStyles() const override;
    void OnChosen() override;
};

} // namespace qelan
