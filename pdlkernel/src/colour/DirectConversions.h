#pragma once
// Colour conversions without profiles: fixed arithmetic, byte inversion and small palettes,
// each from one raster into another already described by the caller. Every routine answers 1
// when done and 0 when a raster does not have the expected description or is too small for
// the input's lines and pixels.
#include "framework/IRasterBuffer.h"

class InkGenerator;

// Colour-mode codes of rasters.
enum ColourMode : int { ModeRgb = 1, ModeCmy = 3, ModeCmyk = 4, ModeXyz = 7, ModeLab = 9, ModeGrey = 11, ModeBilevel = 12 };

using DirectConversion = int (*)(InkGenerator&, IRasterBuffer& input, IRasterBuffer& output);

namespace direct {

int cmy24ToGrey(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmy24ToGreyMinIsBlack(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmyk32ToGrey(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmy24ToRgb24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int rgb24ToCmy24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int greyToGreyMinIsBlack(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int greyToRgb24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int greyToCmy24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int bilevelToGreyMinIsBlack(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int bilevelToRgb24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int bilevelToCmy24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int bilevelToCmyk32(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmy3ToCmyk4(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmy3ToGrey(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmy3ToGreyMinIsBlack(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmy3ToRgb24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmyk4ToGrey(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmyk4ToGreyMinIsBlack(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int cmyk4ToRgb24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
// Ink generation: CMY 8-bit to CMYK 8-bit, the output laid out like the input.
int cmy24ToCmyk32(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);
int unsupportedConversion(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out);

// 8-bit rasters of 3 or 4 components between pixel and line interleaving; the destination is
// described from the source (band flags, origin and colour mode too).
int pixelToLineInterleaved(IRasterBuffer& source, IRasterBuffer& destination);
int lineToPixelInterleaved(IRasterBuffer& source, IRasterBuffer& destination);
// False for plane interleaving (3).
bool checkInterleaving(IRasterBuffer& raster);

} // namespace direct
