#pragma once
// The driver's default DEVMODE of a printer, built from the defaults of the printer's settings
// document, and the page fields of a standard format.
#include "devmode/DevMode.h"
#include "plat/WinTypes.h"

namespace vexa {

// Overwrites all 2624 bytes of `out` with the printer's defaults; nothing without a printer.
// When the settings document cannot be loaded, the built-in fallback DEVMODE is written instead.
// A default the converter cannot map (ConvertPrintSettingToDevModeFailure), a selected page that
// is no standard format (InvalidFormatID) and an unreadable user name (PrinterInfoFailure) pass
// out, with `out` partly filled.
void SetDefPlotDevMode(plat::HANDLE printer, PlotDevMode& out);

// The built-in DEVMODE used when the printer's settings document cannot be loaded.
void SetFallbackPlotDevMode(PlotDevMode& out);

// Paper number (no orientation bits), sizes in tenths of a millimetre and in microns, and both
// form names (the format's portrait text). InvalidFormatID for an id without a standard format.
void FillPageFromFormat(PlotDevMode& out, int formatId);
// The scaling page's paper number and size (microns, as every writer of the scaling page keeps
// it); the scaling form name is left as it is. InvalidFormatID as above.
void FillScalingPageFromFormat(PlotDevMode& out, int formatId);

// caSize 24, gammas and reference white 10000, everything else 0.
plat::COLORADJUSTMENT DefaultColorAdjustment();

// Whether the printer model's default DEVMODE announces DM_SCALE (the command-protocol models).
bool AnnouncesScale(int printerModel);

} // namespace vexa
