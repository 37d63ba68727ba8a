#pragma once
// Drawing of the host's on-demand raster images: pixels fetched at the reduction the printer
// driver allows, in bands of at most 4 MiB, sent to the printer DC as DIBs stretched to the
// target, with the key colour and the clip region made transparent through masks.
#include "heidi/GDI_Plotter_Device.h"

class Optimized_GDI_Plotter_Device;

namespace qelgdi {

// Corners A (left, top, depth) and B (right, bottom, depth) in device coordinates, y upwards.
// Lets no error escape: errors go to the device's error handler.
void DrawImage(Optimized_GDI_Plotter_Device& device, HT_Rendition* rendition, const int* a, const int* b,
               HT_Image* image) noexcept;

} // namespace qelgdi
