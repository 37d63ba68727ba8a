#pragma once
// What the toolkit's tests share beyond the kit: the pointer at rest, a screen of one monitor,
// the main dialog's fixture, a drawing host over a plain bitmap, a test with a host window, a
// table pane in a window of its own, and a window's back buffer with its root drawable.
#include "ToolkitTestSupport.h"

#include "toolkit/components/Panes.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Drawable.h"
#include "toolkit/windows/MainDialog.h"
#include "toolkit/windows/Navigation.h"

#include "plat/GdiPlus.h"
#include "plat/mfc/AfxWnd.h"

#include <memory>

namespace qelan::test {

// The window rectangle of `window` on the screen, and its centre.
plat::RECT WindowRect(plat::HWND window);
plat::POINT CentreOf(plat::HWND window);

// Moves the pointer to `p` and lets it rest there long enough for a hover.
void RestAt(plat::POINT p);

// One monitor of `rect` with the work area `work` at `dpi`; the toolkit's scale and metrics
// follow it.
void UseScreen(const plat::RECT& rect, const plat::RECT& work, int dpi = 96);

// The child of `pane` with the id `id`, or null.
Component* ChildWithId(const PaneComponent* pane, int id);

// A test of the main dialog: the screen, scale and metrics a test changes are given back.
class MainDialogTest : public ToolkitTest {
protected:
    void TearDown() override;
    // The centre of the frame part `part` of `d` on the screen.
    static plat::POINT PartCentre(MainDialog& d, int part);
};

// A double buffer over a plain bitmap of `width` x `height`: controls draw into it without a
// window. `mask` chooses the channels its pixels are read with (kRgb: alpha left out).
class BitmapHost : public IDoubleBuffer {
public:
    static constexpr plat::Gdiplus::ARGB kArgb = 0xFFFFFFFF, kRgb = 0xFFFFFF;

    BitmapHost(int width, int height, plat::Gdiplus::ARGB mask = kArgb);
    void Present(IDraw*) override { ++presented; }
    void SetDrawingEnabled(bool) override { }
    plat::Gdiplus::Graphics* GetGraphics(IDraw*) override { return &m_graphics; }
    void Resize(IDraw*) override { }
    void SaveToPng(const std::wstring&) override { }
    plat::Gdiplus::ARGB At(int x, int y) const;
    // Whether any pixel of the box differs from `colour`.
    bool Painted(int left, int top, int width, int height, plat::Gdiplus::ARGB colour) const;
    bool Painted(const plat::Gdiplus::RectF& box, plat::Gdiplus::ARGB colour) const;

    int presented { 0 };

private:
    plat::Gdiplus::ARGB m_mask;
    plat::Gdiplus::Bitmap m_bitmap;
    plat::Gdiplus::Graphics m_graphics { &m_bitmap };
};

// A test with `host`, a visible top-level window of the plain class and of `Host`'s kind, of
// `Width` x `Height` at the screen's origin, on the screen's own scale.
template <class Host = plat::mfc::CWnd, int Width = 400, int Height = 300>
class HostWindowTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ResetScreenDpi();
        ASSERT_TRUE(host.CreateEx(
            0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, Width, Height }, nullptr, 0));
    }
    void TearDown() override
    {
        if (host.m_hWnd)
            host.DestroyWindow();
        ToolkitTest::TearDown();
    }

    Host host;
};

// A table pane of its own (id 17, layout 2) over its window's graphics and navigation managers,
// in a visible window of the plain class at `rect`, with the thread's resource manager made.
struct TablePane {
    explicit TablePane(const RECT& rect = RECT { 0, 0, 700, 300 });
    ~TablePane();
    TablePane(const TablePane&) = delete;
    TablePane& operator=(const TablePane&) = delete;
    bool Created() const { return pane != nullptr; }

    plat::mfc::CWnd window;
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CNavigationManager> navigation;
    std::unique_ptr<PaneComponent> pane;
};

// The back buffer of `window` (a client area of `width` x `height`) and a root drawable over all
// of it, as controls without a component draw.
struct WindowCanvas {
    WindowCanvas(plat::HWND window, int width, int height);
    plat::Gdiplus::Graphics* Graphics() { return buffer->GetGraphics(&root); }

    plat::HWND window;
    CGraphicsManager manager;
    DoubleBuffer* buffer;
    Drawable root;
};

} // namespace qelan::test
