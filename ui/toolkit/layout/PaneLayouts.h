#pragma once
// Pane layout managers: children registered under navigation indexes, turned into side rules
// by Arrange; the button bar; the vertical stack of dialog rows; and the settings dialog's
// layout of its panes.
#include "toolkit/layout/LayoutManager.h"

#include <functional>
#include <map>
#include <vector>

namespace qelan {

class DialogComponent;
class PaneComponent;

class PaneLayoutManager : public COXLayoutManager {
public:
    PaneLayoutManager(int preferredWidth, int lowerBound, int upperBound);
    PaneLayoutManager();

    virtual bool RegisterItem(int index, IDraw* drawable);
    virtual void Arrange() { }
    virtual void BindAndRefresh(plat::HWND window, IDraw* drawable);
    virtual RECT GetItemRect(int index);
    virtual int SetCollapsed(bool collapsed);
    virtual int GetPreferredWidth() { return m_preferredWidth; }
    virtual int GetPreferredHeight() { return m_collapsed ? m_collapsedHeight : m_expandedHeight; }
    virtual bool ApplySizeVariant(bool) { return false; }
    virtual void SetCardMode(bool on) { m_cardMode = on; }
    virtual bool IsCollapsed() { return m_collapsed; }
    virtual void FitAvailableHeight(int) { }
    virtual bool StoreItem(int index, IDraw* drawable);
    virtual void HighlightItemRow(IDraw*, bool) { }
    virtual int NextIndex(int index, int direction);
    virtual bool AcceptsItem(IDraw*) { return true; }

    bool Navigate(INavigate* current, int direction) override;
    const std::map<int, IDraw*>& Items() const { return m_items; }

protected:
    std::map<int, IDraw*> m_items;
    int m_denominator { 100000 };
    int m_preferredWidth { 0 };
    int m_collapsedHeight { 0 };
    int m_expandedHeight { 0 };
    bool m_collapsed { false };
    bool m_cardMode { false };
    int m_lower { 71 };
    int m_upper { 45 };
};

class SimplePaneLayoutManager : public PaneLayoutManager {
};

// The button bar: 88-92 from the left, 93-95 from the right, 96-98 centred.
class SouthPaneLayoutManager : public PaneLayoutManager {
public:
    SouthPaneLayoutManager();
    void Arrange() override;
    int GetPreferredWidth() override;
    int NextIndex(int index, int direction) override;
    void FocusDefaultItem() override;
    // Settings-dialog kind 6 takes narrower margins and fixed button widths.
    virtual void ApplyDialogKind(int kind);

private:
    int ItemWidth(IDraw* drawable);
    int m_gap { 8 };
    int m_fixedWidth { 0 };
    int m_topMargin { 6 };
    int m_bottomMargin { 5 };
};

// Dialog rows stacked from top to bottom under position 101, with aligned columns.
class VerticalStackPaneLayoutManager : public PaneLayoutManager {
public:
    VerticalStackPaneLayoutManager(int top, int left, int right);
    virtual bool Insert(int position, DialogComponent* component);
    virtual void AlignColumns();
    void Arrange() override;
    int GetPreferredHeight() override;
    int GetPreferredWidth() override;
    bool Navigate(INavigate* current, int direction) override;
    const std::vector<DialogComponent*>& Rows() const { return m_rows; }

    // Rows taller than the pane scroll: the pane's own size keeps the offset within the rows,
    // and `scrolled` hears of every change (offset, visible height, height of all rows).
    bool ApplyContainerSize(int width, int height) override;
    void ScrollBy(int delta);
    int GetScrollOffset() const { return m_offset; }
    int GetVisibleHeight() const { return m_visibleHeight; }
    void SetScrollListener(std::function<void(int offset, int visible, int total)> scrolled)
    {
        m_scrolled = std::move(scrolled);
    }
    // The width a scroll bar takes at the right when the rows do not fit.
    void SetScrollBarWidth(int width) { m_barWidth = width; }
    // Only a pane whose window is held to the work area scrolls.
    void SetScrollable(bool scrollable) { m_scrollable = scrollable; }

private:
    bool Overflows() const { return m_scrollable && m_visibleHeight > 0 && GetContentHeight() > m_visibleHeight; }
    int GetContentHeight() const;
    // The offset at a row's top edge, at least `wanted` and within the rows.
    int SnappedOffset(int wanted) const;

    std::vector<DialogComponent*> m_rows;
    int m_top { 0 };
    int m_left { 0 };
    int m_right { 0 };
    int m_offset { 0 };
    int m_visibleWidth { 0 };
    int m_visibleHeight { 0 };
    int m_barWidth { 0 };
    bool m_scrollable { false };
    std::function<void(int, int, int)> m_scrolled;
};

// Codes: 1 top bar, 2-5 the main dialog's regions and tables, 6 button bar, 7-9 vertical
// stacks, 10 the tabbed north-east region, 11 custom page sizes, 12 and 13 simple; any other
// code gives a top bar.
PaneLayoutManager* CreatePaneLayoutManager(int code);

class SettingsDialogLayoutManager : public COXLayoutManager {
public:
    explicit SettingsDialogLayoutManager(int kind)
        : m_kind(kind)
    {
    }
    virtual PaneComponent* GetContentPane();
    virtual int NextPaneIndex(int index, int direction);
    virtual int GetDialogWidth();

    void RegisterPane(int index, PaneComponent* pane) { m_panes[index] = pane; }
    void SetMinimumWidth(int width) { m_minimumWidth = width; }
    void Initialize(plat::HWND window, IDraw* drawable);
    void ArrangePanes();
    void FitWindow(plat::HWND dialog);
    int GetDialogHeight();
    void FocusDefaultItem() override;
    bool Navigate(INavigate* current, int direction) override;
    // For tests of the width rule.
    void SetNonClientSize(int width, int height) { m_nonClientWidth = width, m_nonClientHeight = height; }

protected:
    PaneComponent* Pane(int index);
    std::map<int, PaneComponent*> m_panes;
    int m_nonClientHeight { 0 };
    int m_nonClientWidth { 0 };
    int m_kind { 0 };
    int m_minimumWidth { 0 };
};

// Fits widths into `available` when their sum exceeds it: those below `share` keep theirs, the
// others split the rest equally (at most); `share` 0 means available / count. Unsigned: a
// remainder that wraps shrinks nothing.
std::vector<unsigned> ShareWidths(std::vector<unsigned> widths, unsigned available, unsigned share = 0);

// The custom page sizes window: content pane under 11, a fixed width.
class CustomPageSizesDialogLayoutManager : public SettingsDialogLayoutManager {
public:
    CustomPageSizesDialogLayoutManager()
        : SettingsDialogLayoutManager(0)
    {
    }
    PaneComponent* GetContentPane() override { return Pane(11); }
    int NextPaneIndex(int index, int direction) override;
    int GetDialogWidth() override;
};

// Two content panes side by side (8 left, 9 right) over the button bar (6).
class DualPaneSettingsDialogLayoutManager : public COXLayoutManager {
public:
    DualPaneSettingsDialogLayoutManager();
    void RegisterPane(int index, PaneComponent* pane) { m_panes[index] = pane; }
    void Initialize(plat::HWND window, IDraw* drawable);
    int GetDialogWidth();
    int GetDialogHeight();
    void FitWindow(plat::HWND window);
    void FocusDefaultItem() override;
    bool Navigate(INavigate* current, int direction) override;
    static int NextPaneIndex(int index, int direction);
    // The left pane's right edge rule (proportion of 100000).
    static int SplitOffset();

private:
    PaneComponent* Pane(int index);
    int m_nonClientHeight { 0 };
    int m_nonClientWidth { 0 };
    std::map<int, PaneComponent*> m_panes;
    [[maybe_unused]] int m_splitDenominator { 100000 };
};

} // namespace qelan
