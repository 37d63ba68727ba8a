#pragma once
// The constraint layout engine: each edge of each placed drawable follows an edge of another
// drawable or of the container, at a pixel offset or at a proportion of the base's extent.
#include "toolkit/graphics/Drawable.h"

#include "plat/WinUser.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace qelan {

class INavigate;

class INavigateLayout {
public:
    virtual bool Navigate(INavigate* current, int direction) = 0;
    virtual void SetNavigationActive(bool /*active*/) { }
    virtual void FocusDefaultItem() { }

protected:
    ~INavigateLayout() = default;
};

class COXLayoutManager : public INavigateLayout {
public:
    enum Side { Top = 1, Bottom = 2, Left = 4, Right = 8 };
    enum Kind { SameEdge = 1, OppositeEdge = 2, Proportional = 3 };
    static constexpr int kUnset = 0x7FFF;

    COXLayoutManager() = default;
    COXLayoutManager(plat::HWND window, IDraw* container);
    virtual ~COXLayoutManager();

    bool Navigate(INavigate*, int) override { return false; }

    void Bind(plat::HWND window, IDraw* container);
    void Unbind();
    bool IsBound() const { return m_window != nullptr; }
    void SetProportionBase(int base);
    bool SetSideRule(IDraw* drawable, int sides, int kind, int offset, IDraw* base);
    // False when the drawable has no item or is the base of any item's side.
    bool RemoveLayoutItem(IDraw* drawable);
    virtual bool RefreshLayout();
    virtual bool ApplyContainerSize(int width, int height);

    plat::HWND Window() const { return m_window; }
    IDraw* Container() const { return m_container; }

private:
    struct SideRule {
        IDraw* base { nullptr };
        int nearOffset { kUnset };
        int farOffset { kUnset };
        int resolved { kUnset };
        std::size_t baseIndex { 0 };
        bool HasRule() const { return nearOffset != kUnset || farOffset != kUnset; }
    };
    struct LayoutItem {
        int id { 0 };
        IDraw* drawable { nullptr };
        SideRule sides[4]; // top, bottom, left, right
    };

    LayoutItem* Find(IDraw* drawable);
    LayoutItem* FindId(int id, std::size_t* index = nullptr);
    LayoutItem* Add(IDraw* drawable);
    int ResolveSide(LayoutItem& item, int side);
    bool SolveLayout();

    plat::HWND m_window { nullptr };
    IDraw* m_container { nullptr };
    int m_proportionBase { 100 };
    int m_width { 0 };
    int m_height { 0 };
    std::vector<std::unique_ptr<LayoutItem>> m_items;
    // The index in m_items of the first item of each id: a pane of thousands of rows is laid out
    // in time linear in its rows.
    std::unordered_map<int, std::size_t> m_index;
};

} // namespace qelan
