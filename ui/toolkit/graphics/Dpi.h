#pragma once
// The DPI service: every size is designed at 96 dpi and scaled once to the screen. The DPI is
// read on the first use of a scale function and kept for the process.
namespace qelan {

int ScaleX(int n);
int ScaleY(int n);
float ScaleFontX(float n);
// The 12-pixel part of n scales, the rest does not.
int ScaleXOffset(int n);
// Caps the DPI at factor * 96; takes effect only before the DPI is first read.
void SetMaximumScale(int factor);
int DpiX();
int DpiY();

} // namespace qelan
