#pragma once
// Screen DPI scaling: every size is designed at 96 dpi and scaled to the screen, whose DPI is
// read once (optionally capped at a factor of 96 dpi).
#include "plat/Gdi.h"

namespace qelan {

// Caps the DPI at factor x 96 when set before the screen is read.
void SetMaximumScale(int factor);
inline bool SetMaximumDpiScale(int factor)
{
    SetMaximumScale(factor);
    return true;
}
void ReadScreenDpi();
// The next query reads the screen again.
void ResetScreenDpi();
int GetDpiX();
int GetDpiY();
int ScaleX(int n);
int ScaleY(int n);
// Font sizes and pen widths.
float ScaleFontX(float x);
inline float ScaleXf(float x) { return ScaleFontX(x); }
float ScaleYf(float x);
// Only a 12-pixel part of n grows with the resolution.
int ScaleXOffset(int n);
inline int ScaleOffset(int n) { return ScaleXOffset(n); }
bool IsVeryHighDpi();
// 0 when the main dialog fits the work area's height, else the height its scrolling middle part
// may take.
int GetMainDialogScrollHeight();
inline int ComputeWorkAreaFit() { return GetMainDialogScrollHeight(); }
// The top-left corner that keeps a w x h window at (x, y) inside the work area of the monitor it
// lands on; a window larger than the area keeps its top-left corner (and its caption) inside.
plat::POINT InsideWorkArea(int x, int y, int w, int h);

} // namespace qelan
