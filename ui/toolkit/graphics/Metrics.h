#pragma once
// The toolkit's layout metrics: base values designed at 96 dpi, scaled once to the screen.
// Only the metrics of the windows and controls built so far are here.
namespace qelan {

struct Metrics {
    // Font sizes at 96 dpi, scaled as floats.
    float font8 { 8 }, font9 { 9 }, font11 { 11 }, font12 { 12 }, font13 { 13 }, font14 { 14 }, font15 { 15 },
        font16 { 16 }, font17 { 17 }, font21 { 21 }, font24 { 24 };
    float pen1 { 1 }, pen2 { 2 };
    int scrollHeaderHeight { 21 }; // vertical
    int scrollFooterHeight { 35 }; // vertical
    int thumbHeight { 17 };        // SM_CYVTHUMB
    int scrollHeight { 0 };        // work-area fit of the main dialog
    int scrollBarReserve { 0 };
};

// Caps the DPI scale, then computes every metric (again on a second call).
void InitializeMetrics(int maximumScaleFactor);
// The metrics; computed on first use when InitializeMetrics has not run.
const Metrics& GetMetrics();
bool IsWorkAreaTooSmall();

} // namespace qelan
