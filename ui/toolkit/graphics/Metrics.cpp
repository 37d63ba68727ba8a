/*
 * Computes the scaled layout metrics once, either from InitializeMetrics or on the first
 * GetMetrics call, and hands out the stored copy.
 */
#include "toolkit/graphics/Metrics.h"

#include "toolkit/graphics/Dpi.h"

#include "plat/WinUser.h"

namespace qelan {
namespace {

Metrics g_metrics;
bool g_computed = false;

void Compute()
{
    Metrics m;
    m.font8 = ScaleXf(8);
    m.font9 = ScaleXf(9);
    m.font11 = ScaleXf(11);
    m.font12 = ScaleXf(12);
    m.font13 = ScaleXf(13);
    m.font14 = ScaleXf(14);
    m.font15 = ScaleXf(15);
    m.font16 = ScaleXf(16);
    m.font17 = ScaleXf(17);
    m.font21 = ScaleXf(21);
    m.font24 = ScaleXf(24);
    m.pen1 = ScaleXf(1);
    m.pen2 = ScaleXf(2);
    m.scrollHeaderHeight = ScaleY(21);
    m.scrollFooterHeight = ScaleY(35);
    m.thumbHeight = plat::GetSystemMetrics(plat::SM_CYVTHUMB);
    m.scrollHeight = ComputeWorkAreaFit();
    // Width of the scroll bar plus one pixel, needed only when the main dialog has to scroll.
    m.scrollBarReserve = m.scrollHeight >= 1 ? plat::GetSystemMetrics(plat::SM_CXVSCROLL) + 1 : 0;
    g_metrics = m;
    g_computed = true;
}

} // namespace

void InitializeMetrics(int maximumScaleFactor)
{
    // The cap must precede Compute, whose first scaling call reads the screen DPI; once read, the
    // DPI ignores a new cap.
    SetMaximumDpiScale(maximumScaleFactor);
    Compute();
}

const Metrics& GetMetrics()
{
    if (!g_computed)
        Compute();
    return g_metrics;
}

bool IsWorkAreaTooSmall() { return GetMetrics().scrollHeight > 0; }

} // namespace qelan
