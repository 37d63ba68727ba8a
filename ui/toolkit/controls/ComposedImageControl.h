#pragma once
// A picture overlaid from the layers of image items, fitted to the control: a picture taller
// than the control shows its vertical middle, a wider one is cut in its middle with a marker
// on the seam. Items may arrive from other threads through the posting handshake.
#include "toolkit/controls/StaticControls.h"

#include <atomic>
#include <vector>

namespace qelan {

class ImageItem;

inline constexpr plat::UINT kMsgAddImageItem = plat::WM_USER + 49;

class ComposedImageControl : public BaseStaticControl {
public:
    ComposedImageControl(IDoubleBuffer* host, Component* owner);
    ~ComposedImageControl() override;
    // Position is (top, left); ScaleX(100) square until laid out.
    bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id);
    using BaseStaticControl::Create;
    void AddItem(ImageItem* item);
    // Posts the item to the window's thread; false (and the caller gives its slot back) when
    // there is no window to take it.
    bool PostAddItem(ImageItem* item);
    void ClearComposition() override { m_bitmaps.clear(); }
    // On the window's thread: the posted adds not yet delivered are dropped (their slots given
    // back), so the items they name may go.
    void DropUndelivered();
    // Gives one posting slot back (and the idle flag when all are back).
    void GiveSlotBack() { Acknowledge(); }
    void LoadSkin() override;
    void Draw() override;
    void Redraw() override;
    void SetRect(const RECT& rect) override;
    int GetHorizontalOverflow() const { return m_horizontalOverflow; }
    int GetVerticalOverflow() const { return m_verticalOverflow; }
    std::size_t LayerCount() const { return m_bitmaps.size(); }

protected:
    plat::LRESULT OnAddItemMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnDestroyMsg(plat::WPARAM, plat::LPARAM);

private:
    std::vector<plat::Gdiplus::Bitmap*> m_bitmaps; // borrowed from the items
    plat::Gdiplus::ARGB m_background { 0xFF000000 };
    int m_horizontalOverflow { 0 };
    int m_verticalOverflow { 0 };
    std::atomic<int> m_inFlight { 0 }; // posted items not handled yet
    DECLARE_MESSAGE_MAP()
};

} // namespace qelan
