#pragma once
// The layouts of the main driver dialog: the region panes (top bar, north-west, north-east and
// its tab form), the two settings tables (south-west, south-east), the custom page sizes pane,
// and the dialog-level manager that places the regions and walks the focus between them.
#include "toolkit/layout/PaneLayouts.h"

#include <map>
#include <vector>

namespace qelan {

class Component;
class IWindow;

class IMinMaxProvider {
public:
    virtual int GetMinWidth() = 0;

protected:
    ~IMinMaxProvider() = default;
};

// What the settings tables ask of their cards, expand/collapse button and roll-over frames.
class IImageAreaHolder {
public:
    virtual void SetImageAreaVisible(bool visible) = 0;

protected:
    ~IImageAreaHolder() = default;
};

class IHighlightTarget {
public:
    // Marks the span of `area` for `column` (0: none).
    virtual void SetHighlight(int column, const RECT& area) = 0;

protected:
    ~IHighlightTarget() = default;
};

class IHotFrame {
public:
    virtual void SetHot(bool hot) = 0;

protected:
    ~IHotFrame() = default;
};

// Top bar: 3..6 right-aligned (3 right-most), 7 left-aligned.
class NorthPaneLayoutManager : public PaneLayoutManager {
public:
    NorthPaneLayoutManager();
    void Arrange() override;
    int NextIndex(int index, int direction) override;
};

// Components stacked on each other under the tab strip height.
class NorthEastPaneLayoutManager : public PaneLayoutManager {
public:
    NorthEastPaneLayoutManager();
    bool ApplySizeVariant(bool large) override;
    bool StoreItem(int index, IDraw* drawable) override;
    void Arrange() override;
    bool Navigate(INavigate* current, int direction) override;

private:
    std::vector<Component*> m_components;
};

// 32 the tab header strip, 33 the tab content.
class NorthEastPaneTabLayoutManager : public PaneLayoutManager {
public:
    NorthEastPaneTabLayoutManager();
    bool ApplySizeVariant(bool large) override;
    void Arrange() override;
    int NextIndex(int index, int direction) override;
};

// Three arrangements chosen by the first index registered: 18..22, 11..15 or 24..26.
class NorthWestPaneLayoutManager : public PaneLayoutManager {
public:
    NorthWestPaneLayoutManager();
    bool RegisterItem(int index, IDraw* drawable) override;
    bool ApplySizeVariant(bool large) override;
    int GetPreferredWidth() override;
    void Arrange() override;
    int NextIndex(int index, int direction) override;
    int Variant() const { return m_variant; }

private:
    int m_variant { 0 };
};

// The settings tables: cards (or column heads) over a grid of tiles, roll-over frames and the
// expand/collapse button.
class TablePaneLayoutManager : public PaneLayoutManager {
public:
    using PaneLayoutManager::PaneLayoutManager;
    int GetPreferredHeight() override;
    int SetCollapsed(bool collapsed) override;
    // A tile that joins a collapsed table starts hidden.
    bool StoreItem(int index, IDraw* drawable) override;
    virtual int CountRows() = 0;
    virtual int CountVisibleRows(int column) = 0;
    virtual int ColumnCount() = 0;

protected:
    bool Has(int index) const;
    bool IsTile(int index) const;
    IDraw* Item(int index) const;
    virtual void UpdateGridTop() = 0;
    virtual void ShowCardImages(bool collapsed) = 0;
    int m_gridTop { 0 };
    int m_cardHeight { 0 };
    int m_buttonHeight { 0 };
    int m_frameMargin { 0 };
};

class SouthWestPaneLayoutManager : public TablePaneLayoutManager {
public:
    SouthWestPaneLayoutManager();
    int GetPreferredWidth() override;
    bool ApplySizeVariant(bool large) override;
    void Arrange() override;
    void HighlightItemRow(IDraw* drawable, bool on) override;
    void SetNavigationActive(bool active) override;
    bool AcceptsItem(IDraw* drawable) override;
    int NextIndex(int index, int direction) override;
    int CountRows() override;
    int CountVisibleRows(int column) override;
    int ColumnCount() override;

protected:
    void UpdateGridTop() override;
    void ShowCardImages(bool collapsed) override;
};

class SouthEastPaneLayoutManager : public TablePaneLayoutManager {
public:
    SouthEastPaneLayoutManager();
    int GetPreferredWidth() override;
    bool ApplySizeVariant(bool large) override;
    void Arrange() override;
    void HighlightItemRow(IDraw* drawable, bool on) override;
    void SetNavigationActive(bool active) override;
    int NextIndex(int index, int direction) override;
    int CountRows() override;
    int CountVisibleRows(int column) override;
    int ColumnCount() override;

protected:
    void UpdateGridTop() override;
    void ShowCardImages(bool collapsed) override;
    int m_headerOffset { 1 };
};

// The custom page sizes pane: 104..114 in a left column of fields and a right column.
class CustomPageSizesPaneLayoutManager : public PaneLayoutManager {
public:
    explicit CustomPageSizesPaneLayoutManager(int topOffset);
    void Arrange() override;
    int GetPreferredWidth() override;
    int GetPreferredHeight() override;

private:
    int m_top { 0 };
};

// The main dialog: header (1), the four tables (2..5) in two columns inside the container
// (12), the button bar (6), and the scroll container (13) on small screens.
class MainDriverDialogLayoutManager : public COXLayoutManager, public IMinMaxProvider {
public:
    MainDriverDialogLayoutManager();
    ~MainDriverDialogLayoutManager() override;

    virtual int GetNextPane(int pane, int* direction);
    bool Navigate(INavigate* from, int direction) override;
    void SetNavigationActive(bool active) override;
    void FocusDefaultItem() override;
    int GetMinWidth() override;

    void RegisterPane(int id, PaneComponent* pane) { m_panes[id] = pane; }
    void MeasureNonClient(plat::HWND dialog);
    void Initialise(plat::HWND dialog, IDraw* root, IWindow* window, int horizontalOverflow,
                    int bottomScrollBarHeight);
    int GetMinHeight();
    int SetExpanded(bool expanded);
    bool IsAttached() const { return IsBound(); }
    int NonClientWidth() const { return m_nonClientWidth; }
    int NonClientHeight() const { return m_nonClientHeight; }
    PaneComponent* Pane(int id) const;

private:
    PaneLayoutManager* LayoutOf(int id) const;
    int PreferredWidth(int id) const;
    int PreferredHeight(int id) const;
    int VerticalScrollAllowance() const;

    int m_minHeight { 0 };
    int m_nonClientHeight { 0 };
    int m_nonClientWidth { 0 };
    int m_columnGap { 0 };
    plat::HWND m_dialog { nullptr };
    std::map<int, PaneComponent*> m_panes;
    IWindow* m_window { nullptr };
    int m_bottomScrollBarHeight { 0 };
};

} // namespace qelan
