#pragma once
// The report list of rows of several columns: a painted header band, a hot row, and a single
// or multiple selection kept by the control itself.
#include "toolkit/components/Widget.h"
#include "toolkit/controls/Control.h"
#include "toolkit/controls/StaticControls.h"

#include "plat/mfc/AfxControls.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

// The selection after a click on row `clicked`: Shift extends (multi-select), Ctrl toggles
// (multi-select), otherwise the row alone.
std::set<int> ClickSelection(std::set<int> selected, int clicked, bool shift, bool ctrl, bool multiSelect);
// Column widths for `available` pixels: by the percentages when they fit the column count,
// else equal shares (at least 1); the last column takes what the others leave.
std::vector<int> ColumnWidths(const std::vector<int>& percentages, int columns, int available);
// The text of column `column` of a row (column 0 falls back to the extra text).
std::wstring CellText(const MultipleItem& row, int column);

// The list's column header: no background erase, double clicks do nothing.
class MultiColumnHeaderControl : public plat::mfc::CHeaderCtrl {
public:
    bool PreTranslateMessage(plat::MSG* message) override;

protected:
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnDoubleClickMsg(plat::WPARAM, plat::LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()
};

class MultiColumnListControl : public plat::mfc::CListCtrl, public Control {
public:
    MultiColumnListControl(IDoubleBuffer* host, Component* owner, const RECT& rect, MultipleItem header, int columns,
                           std::vector<MultipleItem> rows, std::function<void(std::vector<MultipleItem>&)> selection,
                           bool multiSelect);
    ~MultiColumnListControl() override;

    bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    void SetColumnWidthPercentages(std::vector<int> percentages);
    void SetRows(std::vector<MultipleItem> rows);
    void SetSelection(const std::vector<int>& rows);
    void SetEnabled(bool enabled);
    const std::set<int>& Selected() const { return m_selected; }
    int HotRow() const { return m_hot; }
    const std::vector<int>& Widths() const { return m_widths; }
    const std::vector<MultipleItem>& Rows() const { return m_rows; }
    bool HasHeader() const { return !m_noHeader; }

    void Draw() override;
    void SetRect(const RECT& rect) override;
    void LoadSkin() override { }
    void ApplyVisibility() override;
    bool TakeFocus(INavigate* from, int direction) override;
    bool PreTranslateMessage(plat::MSG* message) override;
    plat::HWND ControlWindow() const override { return m_hWnd; }
    void DrawItem(plat::DRAWITEMSTRUCT* item) override;
    // Applies a click on a row and reports the new selection.
    void ClickRow(int row);

protected:
    void LayOutColumns();
    void FillWindow();
    void Report();
    void PaintHeader(plat::HDC dc);
    // Joins the header band to the scroll bar of width `w` at the right of `rect`.
    void PatchScrollBarCorner(plat::HDC dc, const RECT& rect, int w);
    int RowHeight() const;
    std::wstring HeaderTitle(int column) const;
    bool Exists() const { return m_hWnd && plat::IsWindow(m_hWnd); }
    void OnClick(plat::NMHDR* header, plat::LRESULT* result);
    void OnHeaderTrack(plat::NMHDR*, plat::LRESULT* result) { *result = 1; }
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnLeaveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnKeyDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnFocusMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnGetDlgCodeMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnVScrollMsg(plat::WPARAM w, plat::LPARAM l);

    plat::COLORREF m_rowNormal { 0 }, m_frame { 0 }, m_text { 0 }, m_rowSelected { 0 }, m_rowSelectedHot { 0 };
    int m_columns { 1 };
    MultipleItem m_header;
    std::vector<MultipleItem> m_rows;
    std::vector<MultipleItem> m_selection;
    std::function<void(std::vector<MultipleItem>&)> m_callback;
    int m_hot { -1 };
    std::set<int> m_selected;
    RECT m_layout { 0, 0, 0, 0 };
    std::unique_ptr<Gp::Font> m_rowFont, m_headerFont, m_listFont;
    plat::HFONT m_rowGdiFont { nullptr }, m_headerGdiFont { nullptr }, m_listGdiFont { nullptr };
    bool m_laidOut { false };
    bool m_ctrl { false }, m_shift { false };
    plat::COLORREF m_grid { 0 }, m_headerBackground { 0 }, m_headerLine { 0 }, m_rowHot { 0 }, m_listBackground { 0 },
        m_headerText { 0 };
    RECT m_headerBand { 0, 0, 0, 0 }, m_listArea { 0, 0, 0, 0 };
    int m_reserve { 0 };
    std::vector<int> m_widths, m_percentages;
    bool m_multiSelect { false };
    MultiColumnHeaderControl m_headerWindow;
    bool m_noHeader { false };
    DECLARE_MESSAGE_MAP()

public:
    MultiColumnHeaderControl& HeaderWindow() { return m_headerWindow; }
    void SetColours(plat::COLORREF rowBackground, plat::COLORREF text, plat::COLORREF selected, plat::COLORREF selectedHot);
    void SetBorderColour(plat::COLORREF border) { m_frame = border; }
    plat::COLORREF RowBackground() const { return m_rowNormal; }
};

// The table component's list: the same control.
class TableControl : public MultiColumnListControl {
public:
    using MultiColumnListControl::MultiColumnListControl;
    // The active look: the window enabled or disabled when the flag changes, and drawn again.
    void SetActive(bool active) { SetEnabled(active); }
};

// The picture under a grid of buttons, ScaleX(150) x ScaleY(150) at the top left.
class TableButtonsBackgroundControl : public BaseStaticControl {
public:
    TableButtonsBackgroundControl(IDoubleBuffer* host, Component* owner);
    ~TableButtonsBackgroundControl() override;
    virtual int GetPictureWidth();
    virtual int GetPictureHeight();
    bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void SetImage(int imageId);
    bool HasPicture() const { return m_picture != nullptr; }
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override { }

private:
    std::unique_ptr<Gp::Bitmap> m_picture;
};

} // namespace qelan
