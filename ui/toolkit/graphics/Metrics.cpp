#include "graphics/Metrics.h"

#include "graphics/Dpi.h"

#include <mutex>

namespace qelan {
namespace {

Metrics g_metrics;
std::once_flag g_computed;

void Compute()
{
    Metrics m;
    m.font8 = ScaleFontX(8);
    m.font9 = ScaleFontX(9);
    m.font11 = ScaleFontX(11);
    m.font12 = ScaleFontX(12);
    m.font13 = ScaleFontX(13);
    m.font14 = ScaleFontX(14);
    m.font15 = ScaleFontX(15);
    m.font16 = ScaleFontX(16);
    m.font17 = ScaleFontX(17);
    m.font21 = ScaleFontX(21);
    m.font24 = ScaleFontX(24);
    m.pen1 = ScaleFontX(1);
    m.pen2 = ScaleFontX(2);
    m.scrollHeaderHeight = ScaleY(21);
    m.scrollFooterHeight = ScaleY(35);
    g_metrics = m;
}

} // namespace

void InitializeMetrics(int maximumScaleFactor)
{
    SetMaximumScale(maximumScaleFactor);
    bool first = false;
    std::call_once(g_computed, [&first] {
        Compute();
        first = true;
    });
    if (!first)
        Compute();
}

const Metrics& GetMetrics()
{
    std::call_once(g_computed, Compute);
    return g_metrics;
}

} // namespace qelan
