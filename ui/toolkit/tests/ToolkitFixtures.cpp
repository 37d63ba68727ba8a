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
    return plat::POINT { w.left + (p.left + p.right) / 2, w.top + (p.top + p.bottom) / 2 };
}

} // namespace qelan::test
