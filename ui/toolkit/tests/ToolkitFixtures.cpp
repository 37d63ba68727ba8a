/*
 * Puts the toolkit's tests on a simulated screen, pointer and clock, and builds the windows, panes
 * and buffers they draw into. UseScreen and MainDialogTest::TearDown make the same three calls in
 * the same order, one to change the screen and the other to restore it. Painted reads pixels
 * through At, so the host's mask applies to both overloads.
 */
#include "ToolkitFixtures.h"

#include "SampleDialog.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"

#include "plat/UiDriver.h"

namespace qelan::test {

plat::RECT WindowRect(plat::HWND window)
{
    plat::RECT r { 0, 0, 0, 0 };
    plat::GetWindowRect(window, &r);
    return r;
}

plat::POINT CentreOf(plat::HWND window)
{
    plat::RECT r = WindowRect(window);
    return plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

void RestAt(plat::POINT p)
{
    plat::ui::MouseMove(p);
    // Handles the move before the clock advances; the second pump then runs what has come due.
    PumpModal();
    plat::ui::AdvanceClock(1);
    PumpModal();
}

void UseScreen(const plat::RECT& rect, const plat::RECT& work, int dpi)
{
    plat::ui::ScreenConfig screen;
    screen.monitors[0].rect = rect;
    screen.monitors[0].work = work;
    screen.monitors[0].dpi = static_cast<plat::UINT>(dpi);
    plat::ui::ConfigureScreen(screen);
    ResetScreenDpi();
    InitializeMetrics(4);
}

Component* ChildWithId(const PaneComponent* pane, int id)
{
    for (Component* c : pane->Children())
        if (c->GetId() == id)
            return c;
    return nullptr;
}

void MainDialogTest::TearDown()
{
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    ResetScreenDpi();
    InitializeMetrics(4);
    ToolkitTest::TearDown();
}

plat::POINT MainDialogTest::PartCentre(MainDialog& d, int part)
{
    plat::RECT w = WindowRect(d.m_hWnd);
    plat::RECT p = d.GetPartRect(part, w);
    // The part's rectangle counts from the window's corner: a window at 100 with a part from 10 to
    // 30 gives 120.
    return plat::POINT { w.left + (p.left + p.right) / 2, w.top + (p.top + p.bottom) / 2 };
}

BitmapHost::BitmapHost(int width, int height, plat::Gdiplus::ARGB mask)
    : m_mask(mask), m_bitmap(width, height, plat::Gdiplus::PixelFormat32bppARGB)
{
}

plat::Gdiplus::ARGB BitmapHost::At(int x, int y) const
{
    plat::Gdiplus::Color c;
    m_bitmap.GetPixel(x, y, &c);
    return c.GetValue() & m_mask;
}

// Stops at the first differing pixel; an empty box gives false. `colour` must already fit the
// mask: under kRgb, 0xFFFFFFFF would match no pixel.
bool BitmapHost::Painted(int left, int top, int width, int height, plat::Gdiplus::ARGB colour) const
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (At(x, y) != colour)
                return true;
    return false;
}

bool BitmapHost::Painted(const plat::Gdiplus::RectF& box, plat::Gdiplus::ARGB colour) const
{
    // Truncates both edges, not the width: X 1.6 and width 2.5 cover columns 1 to 3.
    const int left = static_cast<int>(box.X), top = static_cast<int>(box.Y);
    return Painted(
        left, top, static_cast<int>(box.X + box.Width) - left, static_cast<int>(box.Y + box.Height) - top, colour);
}

TablePane::TablePane(const RECT& rect)
{
    if (!window.CreateEx(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, rect, nullptr, 0))
        return;
    CGraphicalResourceManager::Create(nullptr);
    graphics = std::make_unique<CGraphicsManager>(window.m_hWnd);
    navigation = std::make_unique<CNavigationManager>(window.m_hWnd);
    pane = std::make_unique<PaneComponent>(graphics->GetDoubleBuffer(), navigation.get(), 17, nullptr, 2, nullptr);
}

TablePane::~TablePane()
{
    // The pane goes first because it was built on both managers, and the window last because they
    // were built on its handle.
    pane.reset();
    navigation.reset();
    graphics.reset();
    if (window.m_hWnd)
        window.DestroyWindow();
}

WindowCanvas::WindowCanvas(plat::HWND window, int width, int height)
    : window(window), manager(window), buffer(manager.GetDoubleBuffer()), root(buffer)
{
    root.SetRect(RECT { 0, 0, width, height });
}

} // namespace qelan::test
